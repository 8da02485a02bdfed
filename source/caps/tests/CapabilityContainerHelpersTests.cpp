// Value helpers: TW_FIX32 rounding, unit conversion, item sizes, item-type
// compatibility and reading the selected value of a reply container.
#include "source/caps/CapabilityContainerHelpers.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/tests/TwainBytes.h"

#include <gtest/gtest.h>

using namespace capstest;

namespace {

// The value is scaled by 65536 and rounded, then split into a signed upper half and an unsigned
// lower half, so Frac adds upward from Whole even for negative values. For -0.1 the product
// -6553.6 rounds to -6554, stored as Whole -1 and Frac 65536 - 6554 = 58982.
TEST(ValueHelpersTest, Fix32RoundsHalvesAwayFromZero) {
    const struct {
        float value;
        int16_t whole;
        uint16_t frac;
        float back;
    } cases[] = {
        {1.5f, 1, 32768, 1.5f},           {-1.5f, -2, 32768, -1.5f},
        {0.1f, 0, 6554, 0.1000061f},      {-0.1f, -1, 58982, -0.1000061f},
        {0.0f, 0, 0, 0.0f},               {2.25f, 2, 16384, 2.25f},
        {-0.5f / 65536, -1, 65535, -1.0f / 65536},  // half a unit below zero goes away from zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const TW_FIX32 f = FloatToFIX32(c.value);
        EXPECT_EQ(f.Whole, c.whole);
        EXPECT_EQ(f.Frac, c.frac);
        // One step of a TW_FIX32 is 1/65536, about 1.5e-5, so this tolerance still fails a result
        // that is a single step off.
        EXPECT_NEAR(FIX32ToFloat(f), c.back, 1e-6);
    }
}

// 8.5 inches times 1200 is 10200, and 72 points are 1 inch and therefore 6 picas. A resolution of
// 0 acts differently by direction: a pixel source keeps its number, while a pixel target yields 0.
TEST(ValueHelpersTest, ConvertUnitsThroughInches) {
    const struct {
        float value;
        int from, to;
        float resolution, expected;
    } cases[] = {
        {8.5f, TWUN_INCHES, UNITS_1200DPI, 300.0f, 10200.0f},
        {100.0f, TWUN_PIXELS, TWUN_INCHES, 200.0f, 0.5f},
        {1.0f, TWUN_CENTIMETERS, UNITS_1200DPI, 0.0f, 472.44095f},
        {100.0f, TWUN_PIXELS, TWUN_INCHES, 0.0f, 100.0f},  // no resolution: pixels taken as inches
        {5.0f, TWUN_MILLIMETERS, TWUN_INCHES, 0.0f, 5.0f},
        {1200.0f, UNITS_1200DPI, TWUN_PIXELS, 0.0f, 0.0f},  // to pixels without resolution
        {1200.0f, UNITS_1200DPI, TWUN_PIXELS, 300.0f, 300.0f},
        {1.0f, TWUN_INCHES, TWUN_TWIPS, 0.0f, 1440.0f},
        {72.0f, TWUN_POINTS, TWUN_PICAS, 0.0f, 6.0f},
        {7.0f, TWUN_PIXELS, TWUN_PIXELS, 0.0f, 7.0f},  // equal units: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.from << "->" << c.to);
        EXPECT_NEAR(ConvertUnits(c.value, c.from, c.to, c.resolution), c.expected, 1e-3);
    }
}

// The fixed string types are larger than their names say: TWTY_STR32 takes 34 bytes and
// TWTY_STR255 takes 256. TWTY_UNI512 needs two bytes per character, and TWTY_HANDLE reports 0, so
// the result is not a usable stride for it.
TEST(ValueHelpersTest, ItemSizes) {
    const std::pair<TW_UINT16, TW_UINT32> cases[] = {
        {TWTY_INT8, 1},      {TWTY_UINT8, 1},     {TWTY_INT16, 2},   {TWTY_UINT16, 2},
        {TWTY_BOOL, 2},      {TWTY_INT32, 4},     {TWTY_UINT32, 4},  {TWTY_FIX32, 4},
        {TWTY_FRAME, 16},    {TWTY_STR32, 34},    {TWTY_STR64, 66},  {TWTY_STR128, 130},
        {TWTY_STR255, 256},  {TWTY_STR1024, 1026}, {TWTY_UNI512, 1024}, {TWTY_HANDLE, 0}};
    for (const auto& [type, size] : cases) {
        EXPECT_EQ(GetItemSize(type), size) << type;
        EXPECT_EQ(CTWAINContainer::GetItemSize(type), size) << type;
    }
}

// The order of the arguments matters: a narrower or equally wide integer fits the container's
// type, a wider one does not. TWTY_BOOL counts as a 16-bit integer, TWTY_FIX32 pairs only with
// itself here, and TWTY_STR1024 is refused even for itself.
TEST(ValueHelpersTest, ItemTypeCompatibility) {
    const struct {
        TW_UINT16 container, item;
        bool ok;
    } cases[] = {
        {TWTY_INT32, TWTY_INT16, true},  {TWTY_INT16, TWTY_INT32, false}, {TWTY_INT8, TWTY_UINT8, true},
        {TWTY_UINT8, TWTY_INT16, false}, {TWTY_BOOL, TWTY_UINT16, true},  {TWTY_UINT32, TWTY_BOOL, true},
        {TWTY_UINT32, TWTY_FIX32, false}, {TWTY_FIX32, TWTY_FIX32, true}, {TWTY_FIX32, TWTY_INT32, false},
        {TWTY_FRAME, TWTY_FRAME, true},  {TWTY_STR32, TWTY_STR64, false}, {TWTY_STR255, TWTY_STR32, true},
        {TWTY_STR128, TWTY_STR255, false}, {TWTY_STR1024, TWTY_STR1024, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsItemTypeCompatible(c.container, c.item), c.ok) << c.container << " " << c.item;
}

// Enumerations are read through their current index at the width of the item type: 0xFFFE as INT16
// is -2, returned as 4294967294, while the UINT8 0xF0 stays 240. A one value is not cut, so
// 0x12345 survives although its type is UINT16.
TEST(ValueHelpersTest, CurrentValueOfAReplyContainer) {
    const struct {
        const char* name;
        TW_UINT16 conType;
        std::vector<uint8_t> bytes;
        bool ok;
        TW_UINT32 value;
    } cases[] = {
        {"int16 enumeration sign-extends", TWON_ENUMERATION,
         Bytes().u16(TWTY_INT16).u32(2).u32(1).u32(0).u16(3).u16(0xFFFE), true, 4294967294u},
        {"uint8 enumeration", TWON_ENUMERATION, Bytes().u16(TWTY_UINT8).u32(2).u32(0).u32(0).u8(0xF0).u8(1), true,
         0xF0},
        {"one value unchanged", TWON_ONEVALUE, OneValue(TWTY_UINT16, 0x12345), true, 0x12345},
        {"range current value", TWON_RANGE, Bytes().u16(TWTY_INT32).u32(1).u32(9).u32(1).u32(2).u32(7), true, 7},
        {"fix32 one value", TWON_ONEVALUE, OneValue(TWTY_FIX32, 0x10000), false, 0},
        {"string enumeration", TWON_ENUMERATION, Bytes().u16(TWTY_STR32).u32(1).u32(0).u32(0).str("a", 34), false, 0},
        {"current index past the items", TWON_ENUMERATION, Bytes().u16(TWTY_INT32).u32(5).u32(3).u32(0).u32(1),
         false, 0},
        {"array", TWON_ARRAY, Bytes().u16(TWTY_INT32).u32(1).u32(1), false, 0},
        {"null handle", TWON_ONEVALUE, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppCap cap(0x1101, c.conType, c.bytes);
        // Refused rows also expect 0, so a failing call must not leave a partly read item here.
        TW_UINT32 value = 0;
        EXPECT_EQ(GetCapabilityCurrentValue(&cap.cap, &value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

}  // namespace
