// A model or setup that the solver cannot take: every reason found, each
// naming the entity it is about, reported before anything runs or is stored.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace feasolve {

class ModelRefused : public std::runtime_error {
 public:
  explicit ModelRefused(std::vector<std::string> reasons)
      : std::runtime_error(joined(reasons)), reasons_(std::move(reasons)) {}
  const std::vector<std::string>& reasons() const { return reasons_; }

 private:
  static std::string joined(const std::vector<std::string>& reasons) {
    std::string text;
    for (const auto& reason : reasons) text += (text.empty() ? "" : "\n") + reason;
    return text;
  }
  std::vector<std::string> reasons_;
};

}  // namespace feasolve
