// The failures that encoding and decoding raise. Callers catch bond::Exception
// for "the bytes or text were not a valid record", so every decoding problem
// derives from it.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace bond {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The data describe something the schema or the format does not allow.
class CoreException : public Exception {
 public:
  using Exception::Exception;
};

// The input ended before the data it announced.
class StreamException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace bond
