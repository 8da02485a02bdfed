// The error-type code: the clear rules and the joining hardware codes of the
// three model groups, and the models the guide knows.
#include "tools/fixguide/ErrorType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace fixguide {
namespace {

// One model of each group: C is the default simulated scanner's.
constexpr const char* kGroupA = "SIMSCAN XT100";
constexpr const char* kGroupB = "SIMSCAN XT100A";
constexpr const char* kGroupC = "SIMSCAN DX100";

TEST(ErrorType, CodesByGroupWithTheirClearRules) {
    struct Case {
        const char* product;
        uint8_t cls, asc, ascq, hw;
        uint32_t code;
        bool cleared;
    };
    const Case cases[] = {
        {kGroupC, 0x83, 0x80, 0x02, 0x41, 0x41038002, false},  // 0x41 joins 0x038002 in group C
        {kGroupA, 0x83, 0x80, 0x02, 0x41, 0x038002, false},    // not in group A
        {kGroupA, 0x83, 0x80, 0x03, 0x41, 0, true},            // no paper: no error in any group
        {kGroupB, 0x03, 0x80, 0x03, 0x00, 0, true},
        {kGroupC, 0x03, 0x80, 0x13, 0x00, 0, true},            // the whole byte: 0x03 clears ...
        {kGroupC, 0x83, 0x80, 0x13, 0x00, 0x038013, false},    // ... 0x83 does not
        {kGroupB, 0x13, 0x80, 0x04, 0x00, 0, true},            // low nibble 3, hardware 0
        {kGroupC, 0x13, 0x80, 0x04, 0x00, 0, true},
        {kGroupA, 0x13, 0x80, 0x04, 0x00, 0x138004, false},
        {kGroupC, 0x83, 0x80, 0x04, 0x20, 0, true},            // group C only
        {kGroupB, 0x83, 0x80, 0x04, 0x20, 0x038004, false},
        {kGroupC, 0x83, 0x80, 0x32, 0x24, 0, true},
        {kGroupB, 0x83, 0x80, 0x20, 0x00, 0, true},
        {kGroupA, 0x83, 0x80, 0x20, 0x00, 0x038020, false},
        {kGroupA, 0x06, 0x00, 0x00, 0x00, 0, true},
        {kGroupA, 0x02, 0x00, 0x00, 0x00, 0, true},
        {kGroupA, 0x84, 0x80, 0x05, 0x10, 0x10048005, false},  // bit 7 never reaches the code
        {kGroupB, 0x04, 0x80, 0x05, 0x10, 0x10048005, false},
        {kGroupB, 0x83, 0x80, 0x01, 0x4A, 0x038001, false},    // 0x4A joins 0x038002, not 0x038001
        {kGroupB, 0x83, 0x80, 0x02, 0x4A, 0x4A038002, false},
        {kGroupC, 0x83, 0x80, 0x07, 0x55, 0x55038007, false},  // the double feed's panel notice
        {kGroupC, 0x85, 0x2C, 0x00, 0xFA, 0xFA052C00, false},
        {kGroupC, 0x8B, 0x80, 0x01, 0xFC, 0xFC0B8001, false},
        {kGroupA, 0x8B, 0x80, 0x01, 0xFC, 0x0B8001, false},
    };
    for (const Case& c : cases) {
        uint8_t record[288] = {};
        record[20] = c.cls;
        record[21] = c.asc;
        record[22] = c.ascq;
        record[23] = c.hw;
        record[30] = 0x77;
        const uint32_t code = ComputeErrorType(c.product, record);
        SCOPED_TRACE(std::string(c.product) + " " + ErrorTypeKey(code));
        EXPECT_EQ(code, c.code);
        if (c.cleared) {
            EXPECT_EQ(record[20] | record[21] | record[22], 0);
        } else {
            EXPECT_EQ(record[20], c.cls);
        }
        EXPECT_EQ(record[23], c.hw);
        EXPECT_EQ(record[30], 0x77);
    }
    EXPECT_EQ(ErrorTypeKey(0x41038002), "41038002");
    EXPECT_EQ(ErrorTypeKey(0x038002), "00038002");
    EXPECT_EQ(ErrorTypeKey(0), "00000000");
}

TEST(ErrorType, GroupsAndKnownModels) {
    EXPECT_EQ(GroupOf(kGroupB), CodeGroup::B);  // B's prefixes come before A's shorter one
    EXPECT_EQ(GroupOf("SIMSCAN XT100 plus"), CodeGroup::A);
    EXPECT_EQ(GroupOf(kGroupC), CodeGroup::C);
    EXPECT_EQ(GroupOf("anything"), CodeGroup::C);
    for (const char* known : {"SIMSCAN DX100", "SIMSCAN DX100Z", "SIMSCAN XT100A", "SIMSCAN PS500"})
        EXPECT_TRUE(IsSupportedModel(known)) << known;
    for (const char* unknown : {"simscan XT100", "Dummy", "Korvane SIMSCAN", "SIMSCAN", ""})
        EXPECT_FALSE(IsSupportedModel(unknown)) << unknown;
    EXPECT_TRUE(RztDeviceID("SIMSCAN DX100").IsModel("SIMSCAN DX"));
    EXPECT_FALSE(RztDeviceID("SIMSCAN").IsModel("SIMSCAN DX"));
}

}  // namespace
}  // namespace fixguide
