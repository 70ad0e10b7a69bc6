/*
 * Writes any bytes as a quoted JSON string. append_json_string walks the text one byte at a time:
 * ASCII is copied, quote and backslash get a backslash, and control bytes and DEL go through
 * append_escaped_code_unit. From a byte at or above 0x80, utf8_sequence_length decides whether a
 * well-formed sequence starts there, and that sequence is copied whole. A byte that starts none is
 * escaped on its own, so malformed input cannot make the output invalid JSON.
 */
#include "json_text.h"

#include <cstdint>

namespace qor::rpc4 {
namespace {

void append_escaped_code_unit(std::string& out, unsigned value) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u00";
    out += hex[(value >> 4) & 0xf];
    out += hex[value & 0xf];
}

// Length of the well-formed UTF-8 sequence starting at text[i], or 0. Rejects
// overlong forms, surrogates and code points above U+10FFFF, as a JSON reader
// expecting UTF-8 would.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    std::size_t length;
    std::uint32_t min_value;
    std::uint32_t value;
    // Lead bytes 0xc0 and 0xc1 are excluded because they could only start overlong two-byte forms;
    // 0xf5 and above would pass U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, min_value = 0x80, value = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, min_value = 0x800, value = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, min_value = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text counts as malformed.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = at(i + k);
        if ((next & 0xc0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3f);
    }
    // For example, ED A0 80 decodes to (0xd << 12) | (0x20 << 6) | 0 = 0xd800, a surrogate, so it
    // is rejected.
    if (value < min_value || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
    return length;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            append_escaped_code_unit(out, c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t length = utf8_sequence_length(text, i)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            append_escaped_code_unit(out, c);
            ++i;
        }
    }
    out += '"';
}

}  // namespace qor::rpc4
