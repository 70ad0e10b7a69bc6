/*
 * Renders a diagnostic as the file name, then line and column when the line is known, then the
 * message; CompileError keeps both that text and the diagnostic itself.
 */
#include "diagnostic.h"

namespace bondc {

std::string format(const Diagnostic& diagnostic) {
  const Location& at = diagnostic.location;
  std::string text = at.file;
  if (at.line > 0) text += ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
  return text + ": error: " + diagnostic.message;
}

CompileError::CompileError(Diagnostic diagnostic)
    : std::runtime_error(format(diagnostic)), diagnostic_(std::move(diagnostic)) {}

}  // namespace bondc
