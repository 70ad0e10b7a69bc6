// maybe<T>: the holder of a field whose schema default is `nothing`. Unlike an
// optional field, "nothing" is distinct from every value, so a maybe that
// holds its type's zero value is still written.
#pragma once

#include <optional>
#include <utility>

#include <bond/core/exception.h>

namespace bond {

template <typename T>
class maybe {
 public:
  using value_type = T;

  maybe() = default;
  maybe(const T& value) : value_(value) {}
  maybe(T&& value) : value_(std::move(value)) {}
  maybe& operator=(const T& value) { value_ = value; return *this; }
  maybe& operator=(T&& value) { value_ = std::move(value); return *this; }

  bool is_nothing() const { return !value_.has_value(); }
  void set_nothing() { value_.reset(); }
  T& set_value() { if (!value_) value_.emplace(); return *value_; }

  const T& value() const { check(); return *value_; }
  T& value() { check(); return *value_; }

  friend bool operator==(const maybe& a, const maybe& b) { return a.value_ == b.value_; }

 private:
  void check() const {
    if (!value_) throw CoreException("Field value is 'nothing'");
  }
  std::optional<T> value_;
};

}  // namespace bond
