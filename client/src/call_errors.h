// The two ways a call can fail for a client, kept apart because scripts react
// to them differently: the server answered with an error, or there was no
// server to answer.
#pragma once

#include <stdexcept>
#include <string>

namespace feactl {

// The server replied with an error status; what() is its error text.
class CallFailed : public std::runtime_error {
 public:
  CallFailed(int status, std::string type, const std::string& message)
      : std::runtime_error(message), status_(status), type_(std::move(type)) {}
  int status() const { return status_; }
  const std::string& type() const { return type_; }  // e.g. "operation_failed"

 private:
  int status_;
  std::string type_;
};

// No connection, or it broke before a whole reply arrived.
class CannotConnect : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace feactl
