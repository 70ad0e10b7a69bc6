// The schema files are UTF-8; wide strings need their code points, narrow
// strings their bytes.
#pragma once

#include <cstdint>
#include <string>

namespace bondc {

bool is_valid_code_point(uint32_t code_point);  // in range and not a surrogate
void append_utf8(std::string& out, uint32_t code_point);
bool utf8_to_code_points(const std::string& bytes, std::u32string& out);

}  // namespace bondc
