#pragma once

#include <string>

// Pieces of XML past the bounds every XML file of the program is held to
// (src/base/XmlBounds.h), for the tests of each file's reader. The parser
// checks an element's attributes against each other: 300,000 of them (3.5
// MB) once took its reader minutes of CPU.
namespace xml_past_bounds {

// ` a0="" a1="" ...` to go inside a start tag.
inline std::string manyAttributes(int count = 300000)
{
    std::string out;
    out.reserve(std::size_t(count) * 12);
    for (int i = 0; i < count; ++i)
        out += " a" + std::to_string(i) + "=\"\"";
    return out;
}

} // namespace xml_past_bounds
