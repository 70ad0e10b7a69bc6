// Every error bondc reports points at a place in a schema file, in the
// "file:line:column: error: message" form that editors and build logs
// recognise.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace bondc {

struct Location {
  std::string file;
  int line = 0;    // 1-based; 0 when the error concerns the file as a whole
  int column = 0;  // 1-based, counted in bytes
};

struct Diagnostic {
  Location location;
  std::string message;
};

std::string format(const Diagnostic& diagnostic);

// Thrown where going on makes no sense (a syntax error, an unreadable file);
// checks that can continue collect their findings instead.
class CompileError : public std::runtime_error {
 public:
  explicit CompileError(Diagnostic diagnostic);
  const Diagnostic& diagnostic() const { return diagnostic_; }

 private:
  Diagnostic diagnostic_;
};

}  // namespace bondc
