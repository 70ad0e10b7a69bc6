/*
 * Lays out compact JSON text by scanning it, relying on there being no blanks between tokens. A
 * scalar ends at the next ',', ']' or '}', and strings are skipped with their escapes, so brackets
 * and commas inside them are left alone. append_expanded first writes a value on one line and
 * keeps that if it is short and flat. Otherwise it undoes the line and recurses into each member.
 */
#include "json_layout.h"

namespace feactl::dump {
namespace {

constexpr std::size_t short_line = 100;

// The end of the string whose opening quote is at `at`.
std::size_t string_end(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == '"') return i + 1;
  }
  // An unterminated string runs to the end of the text rather than failing.
  return text.size();
}

// The end of the value that starts at `at`.
std::size_t value_end(std::string_view text, std::size_t at) {
  if (text[at] == '"') return string_end(text, at);
  if (text[at] != '{' && text[at] != '[') {
    std::size_t i = at;
    while (i < text.size() && text[i] != ',' && text[i] != ']' && text[i] != '}') ++i;
    return i;
  }
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    // Jumps to the string's last character so that the loop's ++i lands just past it.
    if (c == '"') i = string_end(text, i) - 1;
    else if (c == '{' || c == '[') ++depth;
    else if ((c == '}' || c == ']') && --depth == 0) return i + 1;
  }
  return text.size();
}

// An empty container inside counts as a plain value.
bool holds_containers(std::string_view container) {
  for (std::size_t i = 1; i + 1 < container.size(); ++i) {
    const char c = container[i];
    if (c == '"') i = string_end(container, i) - 1;
    else if ((c == '{' && container[i + 1] != '}') || (c == '[' && container[i + 1] != ']')) return true;
  }
  return false;
}

}  // namespace

void append_one_line(std::string& out, std::string_view compact) {
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    if (c == '"') {
      const std::size_t end = string_end(compact, i);
      out.append(compact.substr(i, end - i));
      i = end - 1;
      continue;
    }
    out += c;
    // Only separators outside strings get a blank, since strings were copied whole above.
    if (c == ',' || c == ':') out += ' ';
  }
}

void append_expanded(std::string& out, std::string_view compact, int indent) {
  const char open = compact.empty() ? '\0' : compact.front();
  if (open != '{' && open != '[') return out.append(compact), void();
  const std::size_t line_start = out.size();
  append_one_line(out, compact);
  // The one-line form stays for an empty container, or for a flat one of at most short_line
  // characters. The length counts only this value, not the indent or key before it.
  if (compact.size() == 2 || (!holds_containers(compact) && out.size() - line_start <= short_line)) return;
  // Otherwise the one-line attempt is cut off again.
  out.resize(line_start);

  const std::string inner(indent + 2, ' ');
  out += open;
  out += '\n';
  std::size_t i = 1;
  while (i < compact.size() - 1) {
    out += inner;
    if (open == '{') {
      const std::size_t key_end = string_end(compact, i);
      out.append(compact.substr(i, key_end - i));
      out += ": ";
      // Compact text puts the colon right after the key's closing quote.
      i = key_end + 1;  // past the colon
    }
    const std::size_t end = value_end(compact, i);
    append_expanded(out, compact.substr(i, end - i), indent + 2);
    i = end;
    // After the last item compact[i] is the closing bracket, so no comma is written.
    if (compact[i] == ',') {
      out += ',';
      ++i;
    }
    out += '\n';
  }
  out.append(indent, ' ');
  out += compact.back();
}

}  // namespace feactl::dump
