#pragma once

#include <cstddef>
#include <string>

namespace ov::common::tools {

// Lower-case hexadecimal MD5 of a block of bytes, of a string, or of a whole
// file (empty when the file cannot be read).
std::string md5_hex(const void* data, std::size_t size);
std::string md5_hex(const std::string& bytes);
std::string md5_file_hex(const std::string& path);

} // namespace ov::common::tools
