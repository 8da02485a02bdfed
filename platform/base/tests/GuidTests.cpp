/*
 * Tests turning GUID text into its fields and back. Braces are optional and either letter case is
 * read, while formatting gives braces and capitals.
 */
#include "platform/base/Guid.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plat;

TEST(Guid, ParseAndFormat) {
    GUID g{};
    ASSERT_TRUE(GuidFromString("{360E436E-CD1B-4AE3-A87B-07D0F3BCD095}", &g));
    EXPECT_EQ(g.Data1, 0x360E436Eu);
    EXPECT_EQ(g.Data2, 0xCD1B);
    EXPECT_EQ(g.Data3, 0x4AE3);
    // Data4 holds single bytes in text order: the fourth group, A87B, gives the first two and the
    // last group the other six.
    const BYTE d4[8] = {0xA8, 0x7B, 0x07, 0xD0, 0xF3, 0xBC, 0xD0, 0x95};
    EXPECT_EQ(std::memcmp(g.Data4, d4, 8), 0);
    EXPECT_EQ(GuidToString(g), "{360E436E-CD1B-4AE3-A87B-07D0F3BCD095}");

    GUID lower{};
    ASSERT_TRUE(GuidFromString("360e436e-cd1b-4ae3-a87b-07d0f3bcd095", &lower));
    EXPECT_EQ(lower, g);

    const char* bad[] = {
        "",
        "{360E436E-CD1B-4AE3-A87B-07D0F3BCD095",    // no closing brace
        "{360E436E-CD1B-4AE3-A87B-07D0F3BCD09}",    // one digit short
        "{360E436E-CD1B-4AE3-A87B07D0-F3BCD095}",   // dash misplaced
        "{360E436E-CD1B-4AE3-A87B-07D0F3BCD09G}",   // not hex
        "(360E436E-CD1B-4AE3-A87B-07D0F3BCD095)",
    };
    for (const char* text : bad) {
        // Starting from a filled GUID shows up a parser that clears its output before failing.
        GUID out = g;
        EXPECT_FALSE(GuidFromString(text, &out)) << text;
        EXPECT_EQ(out, g) << "untouched on failure";
    }
}
