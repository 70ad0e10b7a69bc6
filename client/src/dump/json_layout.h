// The dump's two layouts of a compact JSON value (the server's form, without
// blanks): on one line, or one value a line. Only blanks and line breaks are
// added, so every token, and with it every number, stays as it was written.
#pragma once

#include <string>
#include <string_view>

namespace feactl::dump {

// {"a":1,"b":[1,2]} as {"a": 1, "b": [1, 2]}.
void append_one_line(std::string& out, std::string_view compact);

// Each member or element on a line of its own, `indent` blanks deeper than
// the line the value starts on. A container that holds only plain values
// and fits on a short line stays on one, so that a point is {"x": 1, "y": 2,
// "z": 3} rather than five lines.
void append_expanded(std::string& out, std::string_view compact, int indent);

}  // namespace feactl::dump
