#include "deck_numbers.h"

#include <charconv>
#include <limits>

namespace tessarin::model::fea {

void append_integer(std::string& text, std::int64_t value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, written.ptr);
}

void append_fixed(std::string& text, double value) {
    // Room for the largest double in full: its integer digits, sign, point
    // and the four decimals.
    char digits[std::numeric_limits<double>::max_exponent10 + 8];
    const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
    text.append(digits, written.ptr);
}

}  // namespace tessarin::model::fea
