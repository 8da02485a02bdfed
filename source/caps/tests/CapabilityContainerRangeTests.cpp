// Range containers: TW_RANGE replies, clamping and rounding of set values,
// narrowing with a range, reset and swap.
#include "source/caps/CapabilityContainerRange.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/tests/TwainBytes.h"

#include <gtest/gtest.h>

using namespace capstest;

namespace capability_container_range_tests {

namespace {

constexpr TW_UINT16 kCap = 0x1118;

// The five numbers of a TW_RANGE are 32-bit words whatever the item type is, in the order minimum,
// maximum, step, default, current. With the type in front and no padding this makes 22 bytes.
std::vector<uint8_t> Range(uint16_t itemType, uint32_t mn, uint32_t mx, uint32_t step, uint32_t def, uint32_t cur) {
    return Bytes().u16(itemType).u32(mn).u32(mx).u32(step).u32(def).u32(cur);
}

// Packs a TW_FIX32 into one word with Whole in the low half, so that it comes first in
// little-endian memory. Whole passes through uint16_t because sign extension of a negative value
// would overwrite Frac: -0.5 is Whole -1 and Frac 0x8000, giving 0x8000FFFF.
uint32_t Fix(float v) {
    const TW_FIX32 f = FloatToFIX32(v);
    return static_cast<uint32_t>(static_cast<uint16_t>(f.Whole)) | (uint32_t{f.Frac} << 16);
}

// An adjusted value is still stored, and the caller learns of it through TWRC_CHECKSTATUS with
// TWCC_BADVALUE. With minimum 5 and step 10, 17 becomes 10 and not 15.
TEST(RangeContainerTest, IntOneValueIsClampedAndRoundedTowardZeroToTheStep) {
    const struct {
        int32_t min, value, stored;
        TW_UINT16 rc;
    } cases[] = {
        {0, 57, 50, TWRC_CHECKSTATUS}, {0, 150, 100, TWRC_CHECKSTATUS}, {0, 60, 60, TWRC_SUCCESS},
        {5, 17, 10, TWRC_CHECKSTATUS},  // steps count from 0, not from the minimum
        {0, -5, 0, TWRC_CHECKSTATUS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CTWAINContainerIntRange r(kCap, TWTY_INT32, c.min, 100, 10, 50, TARGET_DEVICE, 7, 0, 31);
        AppCap app(kCap, TWON_ONEVALUE, OneValue(TWTY_INT32, static_cast<uint32_t>(c.value)));
        // 99 is neither expected code, so a successful Set must write the condition code too.
        TW_UINT16 cc = 99;
        EXPECT_EQ(r.Set(&app.cap, &cc, 0), c.rc);
        EXPECT_EQ(cc, c.rc == TWRC_SUCCESS ? TWCC_SUCCESS : TWCC_BADVALUE);
        TW_INT32 v = 0;
        r.GetCurrent(v);
        EXPECT_EQ(v, c.stored);
    }
}

TEST(RangeContainerTest, IntValuesCompareAtTheItemWidth) {
    // A UINT16 range 0..40000: 0xFFFF is above the maximum, not a negative value.
    CTWAINContainerIntRange r(kCap, TWTY_UINT16, 0, 40000, 1, 100, TARGET_DEVICE, 7, 0, 31);
    // At 16 unsigned bits this is 65535, which is above 40000 and is clamped to it. Read as -1 it
    // would end at the minimum 0 instead.
    AppCap app(kCap, TWON_ONEVALUE, OneValue(TWTY_UINT16, 0xFFFF));
    TW_UINT16 cc = 0;
    EXPECT_EQ(r.Set(&app.cap, &cc, 0), TWRC_CHECKSTATUS);
    TW_INT32 v = 0;
    r.GetCurrent(v);
    EXPECT_EQ(v, 40000);
    EXPECT_TRUE(r.IsGreater(0xFFFF, 1));
    CTWAINContainerIntRange s(kCap, TWTY_INT16, -100, 100, 1, 0, TARGET_DEVICE, 7, 0, 31);
    EXPECT_FALSE(s.IsGreater(0xFFFF, 1));  // -1 at 16 bits
    // The value 5 would fit into 16 bits; the declared item type alone decides the refusal.
    AppCap wide(kCap, TWON_ONEVALUE, OneValue(TWTY_INT32, 5));
    EXPECT_EQ(s.Set(&wide.cap, &cc, 0), TWRC_FAILURE);  // a wider integer type is refused
    EXPECT_EQ(cc, TWCC_BADVALUE);
}

TEST(RangeContainerTest, IntRangeNarrowsTheCurrentView) {
    CTWAINContainerIntRange r(kCap, TWTY_UINT16, 0, 100, 10, 10, TARGET_FRONT, 7, 0, 31);
    TW_UINT16 cc = 0;
    // The default of 0 sent here is ignored, since an application may narrow the limits and choose
    // the current value but cannot move the default.
    AppCap narrow(kCap, TWON_RANGE, Range(TWTY_UINT16, 20, 80, 10, 0, 40));
    EXPECT_EQ(r.Set(&narrow.cap, &cc, 0), TWRC_SUCCESS);
    // MSG_GET shows the narrowed range; the default stays even though it lies outside.
    EXPECT_EQ(Take(r.GetContainer(MSG_GET, 0)), Range(TWTY_UINT16, 20, 80, 10, 10, 40));
    EXPECT_EQ(Take(r.GetContainer(MSG_GETDEFAULT, 0)), OneValue(TWTY_UINT16, 10));
    EXPECT_EQ(Take(r.GetContainer(MSG_GETCURRENT, 0)), OneValue(TWTY_UINT16, 40));
    EXPECT_EQ(r.GetContainer(MSG_RESET, 0), nullptr);

    // A maximum above the full one is replaced by the current maximum.
    AppCap wide(kCap, TWON_RANGE, Range(TWTY_UINT16, 30, 500, 10, 0, 50));
    // 500 exceeds the full maximum 100, yet the replacement is 80, the limit left by the previous
    // narrowing. The minimum 30 and the current value 50 are taken as sent.
    EXPECT_EQ(r.Set(&wide.cap, &cc, 0), TWRC_CHECKSTATUS);
    EXPECT_EQ(cc, TWCC_BADVALUE);
    EXPECT_EQ(Take(r.GetContainer(MSG_GET, 0)), Range(TWTY_UINT16, 30, 80, 10, 10, 50));

    // Refusals change nothing: step 0, minimum above maximum, range smaller than the step.
    for (const auto& bad : {Range(TWTY_UINT16, 30, 80, 0, 0, 50), Range(TWTY_UINT16, 80, 30, 10, 0, 50),
                            Range(TWTY_UINT16, 30, 35, 10, 0, 30)}) {
        AppCap app(kCap, TWON_RANGE, bad);
        EXPECT_EQ(r.Set(&app.cap, &cc, 0), TWRC_FAILURE);
        EXPECT_EQ(cc, TWCC_BADVALUE);
        EXPECT_EQ(Take(r.GetContainer(MSG_GET, 0)), Range(TWTY_UINT16, 30, 80, 10, 10, 50));
    }
    // A container of the wrong kind gives TWCC_CAPBADOPERATION, whereas a range with unusable
    // contents, such as the one below holding two of its five words, gives TWCC_BADVALUE.
    AppCap enumeration(kCap, TWON_ENUMERATION, Bytes().u16(TWTY_UINT16).u32(1).u32(0).u32(0).u16(1));
    EXPECT_EQ(r.Set(&enumeration.cap, &cc, 0), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_CAPBADOPERATION);
    AppCap shortRange(kCap, TWON_RANGE, Bytes().u16(TWTY_UINT16).u32(1).u32(2));
    EXPECT_EQ(r.Set(&shortRange.cap, &cc, 0), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BADVALUE);

    // Reset drops the narrowed limits and puts the current value back to the default 10.
    EXPECT_TRUE(r.Reset());
    EXPECT_EQ(Take(r.GetContainer(MSG_GET, 0)), Range(TWTY_UINT16, 0, 100, 10, 10, 10));
}

// Cutting 12.7 to 12 is reported as plain success here, unlike in the integer range, where
// rounding to the step gives TWRC_CHECKSTATUS. Only a value outside the limits does so here, and
// its sign picks the end: 5 in 10..100 becomes 100, not the nearer 10.
TEST(RangeContainerTest, Fix32OneValueOutOfRangeGoesToAnEndByItsSign) {
    const struct {
        float min, max, value, stored;
        TW_UINT16 rc;
    } cases[] = {
        {-1000, 1000, 12.7f, 12.0f, TWRC_SUCCESS},   {-1000, 1000, -12.7f, -12.0f, TWRC_SUCCESS},
        {-1000, 1000, 1500, 1000, TWRC_CHECKSTATUS}, {-1000, 1000, -1500, -1000, TWRC_CHECKSTATUS},
        {10, 100, 5, 100, TWRC_CHECKSTATUS},  // positive and out of range: always the maximum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CTWAINContainerFix32Range r(kCap, c.min, c.max, 1.0f, 0.0f, TARGET_DEVICE, 7, 0, 31);
        AppCap app(kCap, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix(c.value)));
        TW_UINT16 cc = 99;
        EXPECT_EQ(r.Set(&app.cap, &cc, 0), c.rc);
        EXPECT_EQ(cc, c.rc == TWRC_SUCCESS ? TWCC_SUCCESS : TWCC_BADVALUE);
        float v = 0;
        r.GetCurrent(v);
        EXPECT_FLOAT_EQ(v, c.stored);
    }
}

TEST(RangeContainerTest, Fix32RangeRoundsTheValueToTheStepInThousandths) {
    const struct {
        const char* name;
        float step, value;
        TW_UINT16 rc;
        float stored;
    } cases[] = {
        {"0.3 rounds 1.0 to 0.9", 0.3f, 1.0f, TWRC_CHECKSTATUS, 0.9f},
        {"0.25 rounds 0.875 half away from zero", 0.25f, 0.875f, TWRC_CHECKSTATUS, 1.0f},
        {"negative value", 0.25f, -0.875f, TWRC_CHECKSTATUS, -1.0f},
        {"a multiple stays", 0.5f, 1.5f, TWRC_SUCCESS, 1.5f},
        {"step 0", 0.0f, 1.0f, TWRC_FAILURE, 0.0f},
        {"negative step", -0.5f, 1.0f, TWRC_FAILURE, 0.0f},
        {"step below half a thousandth", 0.0002f, 1.0f, TWRC_FAILURE, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTWAINContainerFix32Range r(kCap, -10.0f, 10.0f, 1.0f, 0.0f, TARGET_DEVICE, 7, 0, 31);
        AppCap app(kCap, TWON_RANGE, Range(TWTY_FIX32, Fix(-5), Fix(5), Fix(c.step), Fix(0), Fix(c.value)));
        TW_UINT16 cc = 0;
        EXPECT_EQ(r.Set(&app.cap, &cc, 0), c.rc);
        float v = 0, mn = 0, mx = 0, st = 0;
        r.GetCurrent(v);
        r.GetRange(mn, mx, st);
        EXPECT_NEAR(v, c.stored, 1e-5);
        // A refusal must keep the old limits and step as well as the value. An adjusted value, in
        // contrast, still lets the new limits -5 and 5 take effect.
        if (c.rc == TWRC_FAILURE) {
            EXPECT_EQ(cc, TWCC_BADVALUE);
            EXPECT_EQ(mn, -10.0f);  // nothing changed
            EXPECT_EQ(st, 1.0f);
        } else {
            EXPECT_EQ(mn, -5.0f);
            EXPECT_EQ(mx, 5.0f);
        }
    }
}

TEST(RangeContainerTest, Fix32ReplyAndResetAndSwap) {
    CTWAINContainerFix32Range a(kCap, -1.5f, 100.0f, 0.5f, 2.0f, TARGET_DEVICE, 7, 0, 31);
    CTWAINContainerFix32Range b(kCap, 0.0f, 1.0f, 0.1f, 0.5f, TARGET_DEVICE, 7, 0, 31);
    // Both replies are recorded before the first swap, because they are the reference for every
    // later comparison in this test.
    const auto aGet = Take(a.GetContainer(MSG_GET, 0)), bGet = Take(b.GetContainer(MSG_GET, 0));
    EXPECT_EQ(aGet, std::vector<uint8_t>(
                        Bytes().u16(TWTY_FIX32).fix(-2, 0x8000).fix(100, 0).fix(0, 0x8000).fix(2, 0).fix(2, 0)));
    EXPECT_TRUE(a.Swap(&b));
    EXPECT_EQ(Take(a.GetContainer(MSG_GET, 0)), bGet);
    EXPECT_TRUE(a.Swap(&b));
    EXPECT_EQ(Take(a.GetContainer(MSG_GET, 0)), aGet);
    EXPECT_EQ(Take(b.GetContainer(MSG_GET, 0)), bGet);

    AppCap narrow(kCap, TWON_RANGE, Range(TWTY_FIX32, Fix(0), Fix(10), Fix(1), Fix(0), Fix(3)));
    TW_UINT16 cc = 0;
    // Narrowing first gives Reset something to undo: limits 0..10 and value 3 must return to
    // -1.5..100 and 2.
    EXPECT_EQ(a.Set(&narrow.cap, &cc, 0), TWRC_SUCCESS);
    EXPECT_TRUE(a.Reset());
    EXPECT_EQ(Take(a.GetContainer(MSG_GET, 0)), aGet);

    // CopyTo needs a target of the same kind; an integer range is refused although it is a range
    // too.
    CTWAINContainerIntRange other(kCap, TWTY_INT32, 0, 1, 1, 0, TARGET_DEVICE, 7, 0, 31);
    EXPECT_FALSE(a.CopyTo(&other));
    // Clear succeeds but leaves the limits, step and values of a range as they are, so the reply
    // does not change.
    EXPECT_TRUE(a.Clear());
    EXPECT_EQ(Take(a.GetContainer(MSG_GET, 0)), aGet);
}

}  // namespace

}  // namespace capability_container_range_tests
