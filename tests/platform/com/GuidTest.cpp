/*
 * Checks that GUID text is written in upper case with braces, and read in either case with or
 * without them.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

TEST(Guid, FormatsAndParsesWithBraces)
{
    const GUID clsid{0xFD501041, 0x8EBE, 0x11CE, {0x81, 0x83, 0x00, 0xAA, 0x00, 0x57, 0x7D, 0xA1}};
    EXPECT_EQ(guidToString(clsid), "{FD501041-8EBE-11CE-8183-00AA00577DA1}");
    EXPECT_EQ(guidFromString("{fd501041-8ebe-11ce-8183-00aa00577da1}"), clsid);
    EXPECT_EQ(guidFromString("FD501041-8EBE-11CE-8183-00AA00577DA1"), clsid);
    // Empty text, an unclosed brace, a wrong separator and a non-hex digit each give no value.
    for (const char* bad : {"", "{FD501041-8EBE-11CE-8183-00AA00577DA1", "{FD501041X8EBE-11CE-8183-00AA00577DA1}",
                            "{FD501041-8EBE-11CE-8183-00AA00577DAZ}"})
        EXPECT_FALSE(guidFromString(bad).has_value()) << bad;
}
