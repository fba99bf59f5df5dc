#pragma once

#include <string>

namespace ov::common::tools {

// The hardware address of the first non-loopback interface that has one, as
// twelve upper-case hexadecimal digits with no separators; empty when the
// machine has none.
std::string get_mac_address();

} // namespace ov::common::tools
