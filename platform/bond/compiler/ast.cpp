/*
 * Builds the display text for types and declarations. A type's spelling recurses into its
 * arguments, and a declaration's dotted name is prefixed by its file's namespace, so `file` must
 * be set.
 */
#include "ast.h"

namespace bondc {

std::string TypeRef::spelling() const {
  std::string text = name;
  if (arguments.empty()) return text;
  text += '<';
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += ", ";
    text += arguments[i].spelling();
  }
  return text + '>';
}

std::string Declaration::qualified_name() const {
  std::string text;
  for (const std::string& part : file->namespace_parts) text += part + '.';
  return text + name;
}

}  // namespace bondc
