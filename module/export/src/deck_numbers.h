#pragma once

#include <cstdint>
#include <string>

namespace tessarin::model::fea {

// The decks are read by programs that expect '.' as the decimal point and no
// grouping, whatever locale the server runs in, so numbers are never written
// through a stream.

// Plain decimal.
void append_integer(std::string& text, std::int64_t value);

// Fixed notation with exactly four digits after the point: 1 -> "1.0000".
void append_fixed(std::string& text, double value);

}  // namespace tessarin::model::fea
