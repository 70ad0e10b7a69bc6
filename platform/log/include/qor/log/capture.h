// Records the lines of the global log while it exists, so that tests can
// assert exact log lines. Attaches to the logging core when constructed and
// detaches when destroyed; lines from any thread are kept in the order the
// core delivered them.
#pragma once

#include <string>
#include <vector>

#include <boost/log/sinks/sink.hpp>
#include <boost/smart_ptr/shared_ptr.hpp>

#include "qor/log/severity.h"

namespace qor::log {

struct captured_line {
  severity_level severity;
  std::string text;  // UTF-8

  bool operator==(const captured_line&) const = default;
};

class capture {
 public:
  capture();
  ~capture();
  capture(const capture&) = delete;
  capture& operator=(const capture&) = delete;

  std::vector<captured_line> lines() const;
  // The texts alone, for tests that do not look at severities.
  std::vector<std::string> texts() const;
  void clear();

 private:
  class backend;
  boost::shared_ptr<backend> backend_;
  boost::shared_ptr<boost::log::sinks::sink> sink_;
};

}  // namespace qor::log
