// The container and value routines of the capability classes: item-type
// matching, list narrowing, range setters and the fixed-point and unit
// conversions.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/caps/CapContainers.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;
using namespace tamorcap;

// Tries item types 0 to 13 against each expected type; 0 means a match and 1 a mismatch. Integer
// types accept narrower or equally wide integers of either sign, and strings accept shorter
// strings, but TWTY_STR1024 accepts nothing, not even itself.
TEST(CapContainers, ItemTypeMatchFollowsTheFamilies) {
    struct Row {
        TW_UINT16 expected;
        std::vector<TW_UINT16> accepted;
    };
    const Row rows[] = {
        {TWTY_UINT8, {0, 3}},          {TWTY_INT16, {0, 1, 3, 4, 6}}, {TWTY_UINT16, {0, 1, 3, 4, 6}},
        {TWTY_BOOL, {0, 1, 3, 4, 6}},  {TWTY_UINT32, {0, 1, 2, 3, 4, 5, 6}}, {TWTY_FIX32, {7}},
        {TWTY_FRAME, {8}},             {TWTY_STR32, {9}},             {TWTY_STR64, {9, 10}},
        {TWTY_STR255, {9, 10, 11, 12}}, {TWTY_STR1024, {}},
    };
    for (const Row& row : rows) {
        for (TW_UINT16 given = 0; given <= 13; ++given) {
            Cap c(ICAP_PIXELTYPE);
            OneValue(c, given, 0);
            const bool fits = std::find(row.accepted.begin(), row.accepted.end(), given) != row.accepted.end();
            EXPECT_EQ(MatchContainerItemType(c.get(), row.expected), fits ? 0 : 1)
                << "expected " << row.expected << " given " << given;
        }
    }
    // No container was filled in, which counts as a mismatch.
    Cap none(ICAP_PIXELTYPE);
    EXPECT_EQ(MatchContainerItemType(none.get(), TWTY_UINT16), 1);
    Cap odd(ICAP_PIXELTYPE);  // an unknown container type counts as item type 0
    OneValue(odd, TWTY_STR32, 0);
    // The string item type written above would not match TWTY_UINT16, so the 0 expected below
    // shows that it is ignored once the container type is unknown.
    odd->ConType = 9;
    EXPECT_EQ(MatchContainerItemType(odd.get(), TWTY_UINT16), 0);
}

TEST(CapContainers, FixedPointConversions) {
    // The packed form holds Whole in the low 16 bits and Frac, in units of 1/65536, in the high
    // 16. Whole -50 is 0xFFCE, and 300.5 has Frac 0x8000.
    EXPECT_EQ(FloatToFix32Signed(-50.0), 0x0000FFCEu);  // Whole -50, Frac 0
    EXPECT_EQ(FloatToFix32(-50.0), 0x0001FFCEu);        // the reference conversion misses by one
    EXPECT_EQ(FloatToFix32(300.5), (0x8000u << 16) | 300u);
    // Frac is unsigned, so a negative fraction needs the next lower Whole: -2.25 is -3 + 0.75.
    EXPECT_DOUBLE_EQ(Fix32ToFloat(FloatToFix32Signed(-2.25)), -2.25);
    const TW_FIX32 f{-1, 1};
    // Whole -1 with Frac 1 is just above -1 as a number, so 65535 shows that this conversion does
    // not round the numeric value.
    EXPECT_EQ(Fix32ToLong(&f), 65535);
}

TEST(CapContainers, UnitConversionGoesThroughInches) {
    EXPECT_DOUBLE_EQ(ConvertUnits(2.54, TWUN_CENTIMETERS, TWUN_INCHES, 0), 1.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(1.0, TWUN_INCHES, TWUN_POINTS, 0), 72.0);
    // 12 picas are 2 inches at 6 to the inch, and 2 inches are 2880 twips at 1440 to the inch.
    EXPECT_DOUBLE_EQ(ConvertUnits(12.0, TWUN_PICAS, TWUN_TWIPS, 0), 2880.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(600.0, TWUN_PIXELS, TWUN_INCHES, 300), 2.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(600.0, TWUN_PIXELS, TWUN_INCHES, 0), 600.0);  // no resolution: unchanged
    // Unit code 0x8000 counts 12000 to the inch.
    EXPECT_DOUBLE_EQ(ConvertUnits(24000.0, 0x8000, TWUN_INCHES, 0), 2.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(5.0, TWUN_POINTS, TWUN_POINTS, 0), 5.0);
}

TEST(CapContainers, EnumerationSubsetStoresOnlyAWholeValidList) {
    WORD items[4] = {0, 1, 2, 3};
    EnumHeader header{4, 0, 0};
    struct Case {
        std::vector<TW_UINT32> list;
        TW_UINT32 cur, def;
        int result;
    };
    // The second entry of each list differs from the 1 in items[1], so a list stored before it was
    // refused would show in the checks below. Result 1 is kept for a value that is not offered; a
    // bad count or index gives 2.
    const Case cases[] = {
        {{1, 2, 3, 0, 1}, 0, 0, 2},  // more than the active list
        {{1, 7}, 0, 0, 1},           // 7 is not offered
        {{1, 2}, 2, 0, 2},           // current index past the list
        {{1, 2}, 0, 2, 2},           // default index past the list
    };
    for (const Case& k : cases) {
        Cap c(ICAP_PIXELTYPE);
        Enumeration(c, TWTY_UINT16, k.list, k.cur, k.def);
        // The header and items are shared by all the cases and not restored, so each case relies
        // on the previous one having left them alone.
        EXPECT_EQ(SetEnumerationSubset(c.get(), &header, items, 4), k.result);
        EXPECT_EQ(header.count, 4u);
        EXPECT_EQ(items[1], 1);
    }
    Cap c(ICAP_PIXELTYPE);
    // The list is stored in the order given, not in the order of the active list, and the current
    // index 1 therefore selects the value 1.
    Enumeration(c, TWTY_UINT8, {2, 1}, 1, 0);  // 8-bit items fit
    EXPECT_EQ(SetEnumerationSubset(c.get(), &header, items, 4), 0);
    EXPECT_EQ(header.count, 2u);
    EXPECT_EQ(header.current, 1u);
    EXPECT_EQ(items[0], 2);
    EXPECT_EQ(items[1], 1);
}

class Fix32RangeTest : public CapsTest {};

TEST_F(Fix32RangeTest, SnapsToTheStepAndReportsCoercion) {
    // The fields are minimum, maximum, step, default and current value, the same order in which
    // Range takes them.
    const DoubleRange model{-100, 100, 1, 0, 0};
    DoubleRange current{-100, 100, 1, 0, 0};
    Cap c(ICAP_BRIGHTNESS);
    Range(c, TWTY_FIX32, FloatToFix32Signed(-100), FloatToFix32Signed(100), FloatToFix32Signed(1),
          FloatToFix32Signed(0), FloatToFix32Signed(-50));
    EXPECT_EQ(SetFix32Range(c.get(), model, &current, ICAP_BRIGHTNESS), 0);
    EXPECT_EQ(current.cur, -50.0);

    // Steps count from the minimum: 7.3 lies 107.3 above -100, which is 53.65 steps of 2, and the
    // nearest whole count, 54, gives 8. The result 2 reports the change, yet the range is stored.
    Range(c, TWTY_FIX32, FloatToFix32Signed(-100), FloatToFix32Signed(100), FloatToFix32Signed(2),
          FloatToFix32Signed(0), FloatToFix32Signed(7.3));
    EXPECT_EQ(SetFix32Range(c.get(), model, &current, ICAP_BRIGHTNESS), 2);
    EXPECT_EQ(current.cur, 8.0);
    EXPECT_EQ(current.step, 2.0);

    // A default of -1 packed takes the model default.
    Range(c, TWTY_FIX32, FloatToFix32Signed(-100), FloatToFix32Signed(100), FloatToFix32Signed(1), 0xFFFFFFFF,
          FloatToFix32Signed(3));
    EXPECT_EQ(SetFix32Range(c.get(), model, &current, ICAP_BRIGHTNESS), 0);
    EXPECT_EQ(current.def, 0.0);
}

TEST_F(Fix32RangeTest, RefusedRangesStoreNothing) {
    const DoubleRange model{-100, 100, 1, 0, 0};
    const DoubleRange before{-100, 100, 1, 0, 5};
    struct Case {
        double min, max, step, cur;
    };
    // The cases are a minimum above the maximum, a zero step, a negative step, a current value
    // past the maximum and a very small step. 0.0001 is about 6.6 units of 1/65536, so it does not
    // pack to zero and differs from the second case.
    const Case cases[] = {{10, -10, 1, 0}, {-10, 10, 0, 0}, {-10, 10, -1, 0}, {-10, 10, 1, 20}, {-10, 10, 0.0001, 0}};
    for (const Case& k : cases) {
        DoubleRange current = before;
        Cap c(ICAP_BRIGHTNESS);
        Range(c, TWTY_FIX32, FloatToFix32Signed(k.min), FloatToFix32Signed(k.max), FloatToFix32Signed(k.step),
              FloatToFix32Signed(0), FloatToFix32Signed(k.cur));
        // A coerced range returns 2 as well, so the result alone does not prove a refusal; the
        // untouched current value and minimum do.
        EXPECT_EQ(SetFix32Range(c.get(), model, &current, ICAP_BRIGHTNESS), 2) << k.min << " " << k.max;
        EXPECT_EQ(current.cur, 5.0);
        EXPECT_EQ(current.min, -100.0);
    }
}

TEST(CapContainers, Int16RangeKeepsWithinTheModel) {
    // The elements are minimum, maximum, step, default and current value.
    const int16_t model[5] = {0, 100, 1, 65, 65};
    int16_t current[5] = {0, 100, 1, 65, 65};
    Cap c(ICAP_JPEGQUALITY);
    Range(c, TWTY_INT16, 10, 90, 1, 0xFFFFFFFF, 50);
    // Unlike the fixed-point setter, which returns 0 when it takes the model's default, this one
    // returns 2 although the other values are stored.
    EXPECT_EQ(SetInt16Range(model, c.get(), current), 2);  // the default came from the model
    EXPECT_EQ(current[0], 10);
    EXPECT_EQ(current[1], 90);
    EXPECT_EQ(current[3], 65);
    EXPECT_EQ(current[4], 50);
    Range(c, TWTY_INT16, 10, 90, 0, 50, 50);
    EXPECT_EQ(SetInt16Range(model, c.get(), current), 2);  // step 0: nothing stored
    EXPECT_EQ(current[2], 1);
}

TEST(CapContainers, BoundedOneValueStoresEvenWhenOutOfBound) {
    OneValueStore store{TWTY_UINT16, {}};
    Cap c(0x9001);
    OneValue(c, TWTY_UINT16, 3);
    // The bound is inclusive: 3 breaks a bound of 2, while 2 itself passes further down. A result
    // of 2 does not mean that the old value was kept.
    EXPECT_EQ(SetBoundedOneValue(c.get(), 2, &store), 2);
    EXPECT_EQ(store.value[0], 3);
    OneValue(c, TWTY_UINT16, 2);
    EXPECT_EQ(SetBoundedOneValue(c.get(), 2, &store), 0);
    store.itemType = TWTY_INT16;
    OneValue(c, TWTY_INT16, 0xFFFF);  // -1 breaks a signed bound
    EXPECT_EQ(SetBoundedOneValue(c.get(), 2, &store), 2);
}

TEST(CapContainers, BuildersWriteTheTwainLayouts) {
    Cap c(ICAP_HALFTONES);
    BuildStringOneValue(c.get(), TWTY_STR32, "Dither Pattern 2");
    Answer a = Read(c);
    EXPECT_EQ(a.conType, TWON_ONEVALUE);
    ASSERT_EQ(a.strings.size(), 1u);
    EXPECT_EQ(a.strings[0], "Dither Pattern 2");
    // The size is 2 bytes of item type plus the 34 bytes of a TW_STR32.
    EXPECT_EQ(plat::GlobalSize(c->hContainer), 36u);

    c.Clear();
    const int16_t values[5] = {-5, 5, 1, 0, -2};
    BuildShortRange(values, TWTY_INT16, c.get());
    a = Read(c);
    ASSERT_EQ(a.items.size(), 5u);
    EXPECT_EQ(a.items[0], 0xFFFFFFFBu);  // sign-extended
    EXPECT_EQ(a.items[4], 0xFFFFFFFEu);

    c.Clear();
    const double items[3] = {1.5, 2, 3};
    // The braces give the count, the current index and the default index. Each item is divided by
    // the last argument, so 1.5 is stored as 0.75.
    BuildFix32EnumerationScaled(items, TWTY_FIX32, {3, 1, 0}, c.get(), 2);
    a = Read(c);
    ASSERT_EQ(a.items.size(), 3u);
    EXPECT_DOUBLE_EQ(Unfix(a.items[0]), 0.75);
    EXPECT_EQ(a.current, 1u);
}

TEST(CapContainers, BitDepthRebuildFollowsThePixelType) {
    Cap c(ICAP_BITDEPTH);
    Enumeration(c, TWTY_UINT16, {1, 4, 8}, 2, 0);
    // Gray drops depth 1 and keeps 4 and 8. The current and default indexes both move to the depth
    // passed in, 8, which is now at index 1.
    RebuildBitDepthEnumeration(TWPT_GRAY, 8, c.get());
    Answer a = Read(c);
    EXPECT_EQ(a.items, (std::vector<TW_UINT32>{4, 8}));
    EXPECT_EQ(a.current, 1u);
    EXPECT_EQ(a.def, 1u);
    // Filtering for RGB would leave only 8, and a depth missing from the filtered list cancels the
    // whole rebuild.
    RebuildBitDepthEnumeration(TWPT_RGB, 24, c.get());  // 24 is not in {8}: unchanged
    EXPECT_EQ(Read(c).items, (std::vector<TW_UINT32>{4, 8}));
    EXPECT_EQ(MaxOfDoubles(nullptr, 3), 0.0);
    // With negative values only, a search that started from 0 would wrongly return 0; an empty or
    // null list does give 0.
    const double negatives[2] = {-3, -1.5};
    EXPECT_EQ(MaxOfDoubles(negatives, 2), -1.5);
    EXPECT_EQ(MaxOfDoubles(negatives, 0), 0.0);
}

}  // namespace
