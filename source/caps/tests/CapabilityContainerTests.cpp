// List containers: reply layouts byte by byte, MSG_SET of applications'
// containers (constraints, selections, refusals), and the index bookkeeping.
#include "source/caps/CapabilityContainer.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/tests/TwainBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace capstest;

namespace {

constexpr TW_UINT16 kCap = 0x1101;
constexpr TW_UINT32 kAllMsgs = 31;

// The second argument of AddItem marks the selected item, so 2 at index 1 is both the current
// value and the default. Each call builds a new container, which lets a test change its own copy
// freely.
std::unique_ptr<CTWAINContainerInt> IntEnum123() {
    auto c = std::make_unique<CTWAINContainerInt>(kCap, TWTY_UINT16, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
    c->AddItem(1, false);
    c->AddItem(2, true);
    c->AddItem(3, false);
    return c;
}

// Holds a factory instead of a container, so that each row starts from a newly built one.
struct ReplyCase {
    const char* name;
    std::function<std::unique_ptr<CTWAINContainer>()> make;
    TW_UINT16 msg;
    std::vector<uint8_t> expected;  // empty: no handle
};

// An enumeration reply is item type, count, current index, default index and items; an array
// leaves out the indexes, and a one value is the type and a single item. Nothing is padded, so an
// enumeration's items start at byte 14.
TEST(CapabilityContainerTest, RepliesAreLaidOutByteByByte) {
    auto int8Array = [] {
        auto c = std::make_unique<CTWAINContainerInt>(kCap, TWTY_INT8, TWON_ARRAY, TARGET_DEVICE, 7, 0, kAllMsgs);
        c->AddItem(0xFFFFFFFF, true);
        c->AddItem(5, false);
        c->AddItem(0x1234, false);  // written cut to its 8-bit width
        return c;
    };
    // The inner lambda captures conType by value because it is called after this outer call has
    // returned. -0.1 is the selected item and appears in the replies as Whole -1 and Frac 58982.
    auto fix32 = [](TW_UINT16 conType) {
        return [conType] {
            auto c = std::make_unique<CTWAINContainerFix32>(kCap, conType, TARGET_DEVICE, 7, 0, kAllMsgs);
            c->AddItem(1.5f, false);
            c->AddItem(-0.1f, true);
            return c;
        };
    };
    // Both variants hold the same two items; the flag only decides whether MSG_GET lists them or
    // returns just the current one.
    auto boolean = [](bool enumerated) {
        return [enumerated] {
            auto c = std::make_unique<CTWAINContainerBool>(kCap, enumerated, TARGET_DEVICE, 7, 0, kAllMsgs);
            c->AddItem(true, true);
            c->AddItem(false, false);
            return c;
        };
    };
    auto str32 = [] {
        auto c = std::make_unique<CTWAINContainerString>(kCap, TWTY_STR32, TWON_ONEVALUE, TARGET_DEVICE, 7, 0, kAllMsgs);
        c->AddItem("AB", true);
        return c;
    };
    auto str128Enum = [] {
        auto c = std::make_unique<CTWAINContainerString>(kCap, TWTY_STR128, TWON_ENUMERATION, TARGET_DEVICE, 7, 0,
                                                         kAllMsgs);
        c->AddItem("x", false);
        c->AddItem("yy", true);
        return c;
    };
    // Frames are held in 1/1200 inch and converted for the reply: 600/1200 is 0.5 and 10200/1200
    // is 8.5. The resolution of 200 has no effect while the unit is inches.
    auto frameInches = [] {
        auto c = std::make_unique<CTWAINContainerFrame>(kCap, TWON_ONEVALUE, TARGET_DEVICE, 7, 0, kAllMsgs);
        c->SetUnitInfo(TWUN_INCHES, 200.0f, 200.0f);
        c->AddItem(0.0f, 600.0f, 10200.0f, 13200.0f, true);  // 1/1200 inch: 0, 0.5, 8.5, 11 inches
        return c;
    };
    auto framePixels = [] {
        auto c = std::make_unique<CTWAINContainerFrame>(kCap, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
        c->AddItem(0.0f, 0.0f, 1200.0f, 600.0f, true);  // pixels at 100 dpi (the initial units)
        return c;
    };
    auto int32One = [] {
        auto c = std::make_unique<CTWAINContainerInt>(kCap, TWTY_INT32, TWON_ONEVALUE, TARGET_DEVICE, 7, 0, kAllMsgs);
        c->AddItem(0x12345678, true);
        return c;
    };

    // The container classes answer the same message differently. An integer array returns its
    // whole list even for MSG_GETCURRENT and MSG_SET, while a TW_FIX32 array returns one value for
    // MSG_GETCURRENT and no handle for MSG_SET. An integer one value also answers MSG_SET.
    const std::vector<ReplyCase> cases = {
        {"int enum get", IntEnum123, MSG_GET,
         Bytes().u16(TWTY_UINT16).u32(3).u32(1).u32(1).u16(1).u16(2).u16(3)},
        {"int enum current", IntEnum123, MSG_GETCURRENT, OneValue(TWTY_UINT16, 2)},
        {"int enum default", IntEnum123, MSG_GETDEFAULT, OneValue(TWTY_UINT16, 2)},
        {"int enum other msg", IntEnum123, MSG_RESET, {}},
        {"int8 array get", int8Array, MSG_GET, Bytes().u16(TWTY_INT8).u32(3).u8(0xFF).u8(5).u8(0x34)},
        {"int8 array current", int8Array, MSG_GETCURRENT, Bytes().u16(TWTY_INT8).u32(3).u8(0xFF).u8(5).u8(0x34)},
        {"int8 array other msg", int8Array, MSG_SET, Bytes().u16(TWTY_INT8).u32(3).u8(0xFF).u8(5).u8(0x34)},
        {"int32 onevalue any msg", int32One, MSG_SET, OneValue(TWTY_INT32, 0x12345678)},
        {"fix32 enum get", fix32(TWON_ENUMERATION), MSG_GET,
         Bytes().u16(TWTY_FIX32).u32(2).u32(1).u32(1).fix(1, 0x8000).fix(-1, 58982)},
        {"fix32 enum default", fix32(TWON_ENUMERATION), MSG_GETDEFAULT, Bytes().u16(TWTY_FIX32).fix(-1, 58982)},
        {"fix32 array current is a one value", fix32(TWON_ARRAY), MSG_GETCURRENT,
         Bytes().u16(TWTY_FIX32).fix(-1, 58982)},
        {"fix32 array other msg", fix32(TWON_ARRAY), MSG_SET, {}},
        {"bool plain get", boolean(false), MSG_GET, OneValue(TWTY_BOOL, 1)},
        {"bool enumerated get", boolean(true), MSG_GET,
         Bytes().u16(TWTY_BOOL).u32(2).u32(0).u32(0).u16(1).u16(0)},
        {"bool other msg", boolean(false), MSG_SET, {}},
        {"str32 onevalue", str32, MSG_GET, Bytes().u16(TWTY_STR32).str("AB", 34)},
        {"str128 enum", str128Enum, MSG_GET,
         Bytes().u16(TWTY_STR128).u32(2).u32(1).u32(1).str("x", 130).str("yy", 130)},
        {"frame onevalue in inches", frameInches, MSG_GET,
         Bytes().u16(TWTY_FRAME).fix(0, 0).fix(0, 0x8000).fix(8, 0x8000).fix(11, 0)},
        {"frame enum in pixels", framePixels, MSG_GET,
         Bytes().u16(TWTY_FRAME).u32(1).u32(0).u32(0).fix(0, 0).fix(0, 0).fix(100, 0).fix(50, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = c.make();
        // A null handle and an empty expected vector compare equal here, which is how the rows
        // without a reply are checked.
        EXPECT_EQ(Take(container->GetContainer(c.msg, 0)), c.expected);
    }
}

// GetConType has to agree with what GetContainer builds for the same message. Switching a boolean
// container to enumerated therefore changes the type for MSG_GET but not for MSG_GETCURRENT, and
// an integer array reports TWON_ARRAY even for MSG_GETDEFAULT.
TEST(CapabilityContainerTest, ConTypeFollowsTheReply) {
    CTWAINContainerBool b(kCap, false, TARGET_DEVICE, 7, 0, kAllMsgs);
    EXPECT_EQ(b.GetConType(MSG_GET), TWON_ONEVALUE);
    b.SetEnumerated(true);
    EXPECT_EQ(b.GetConType(MSG_GET), TWON_ENUMERATION);
    EXPECT_EQ(b.GetConType(MSG_GETCURRENT), TWON_ONEVALUE);
    CTWAINContainerInt a(kCap, TWTY_UINT16, TWON_ARRAY, TARGET_DEVICE, 7, 0, kAllMsgs);
    EXPECT_EQ(a.GetConType(MSG_GETDEFAULT), TWON_ARRAY);
    EXPECT_TRUE(a.IsMsgSupported(MSG_RESET));
    // Built with the message mask 13, the container refuses MSG_SET and MSG_QUERYSUPPORT. The
    // pixel type argument 2 enables type 2 but not 5, which has no bit in common with it.
    CTWAINContainerInt readOnly(kCap, TWTY_UINT16, TWON_ENUMERATION, TARGET_FRONT, 2, 0, 13);
    EXPECT_FALSE(readOnly.IsMsgSupported(MSG_SET));
    EXPECT_FALSE(readOnly.IsMsgSupported(MSG_QUERYSUPPORT));
    EXPECT_TRUE(readOnly.IsPixelTypeEnabled(2));
    EXPECT_FALSE(readOnly.IsPixelTypeEnabled(5));
}

TEST(CapabilityContainerTest, EnumerationConstraintNarrowsTheCurrentView) {
    auto c = IntEnum123();
    TW_UINT16 cc = 99;
    // The application's order is kept, 3 before 1, and its current index 1 selects the value 1.
    // Indexes in the reply refer to this new list, not to the full one.
    AppCap constraint(kCap, TWON_ENUMERATION, Bytes().u16(TWTY_UINT16).u32(2).u32(1).u32(0).u16(3).u16(1));
    EXPECT_EQ(c->Set(&constraint.cap, &cc, 0), TWRC_SUCCESS);
    EXPECT_EQ(cc, TWCC_SUCCESS);
    // The default 2 is no longer allowed: DefaultIndex 0.
    EXPECT_EQ(Take(c->GetContainer(MSG_GET, 0)),
              std::vector<uint8_t>(Bytes().u16(TWTY_UINT16).u32(2).u32(1).u32(0).u16(3).u16(1)));
    // The default value itself survives the constraint, so DefaultIndex 0 in the reply above does
    // not mean that 3 became the default.
    EXPECT_EQ(Take(c->GetContainer(MSG_GETDEFAULT, 0)), OneValue(TWTY_UINT16, 2));

    // 2 is in the full list but not in the constraint, and a one value is checked against the
    // constrained list. The same container succeeds once Reset has brought the full list back.
    AppCap two(kCap, TWON_ONEVALUE, OneValue(TWTY_UINT16, 2));
    EXPECT_EQ(c->Set(&two.cap, &cc, 0), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BADVALUE);
    EXPECT_TRUE(c->Reset());
    EXPECT_EQ(c->Set(&two.cap, &cc, 0), TWRC_SUCCESS);
    TW_UINT32 v = 0;
    EXPECT_TRUE(c->GetCurrent(v));
    EXPECT_EQ(v, 2u);
}

TEST(CapabilityContainerTest, OneValueIsCutToTheItemTypeButEnumerationItemsAreNot) {
    CTWAINContainerInt c(kCap, TWTY_UINT16, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
    c.AddItem(4, true);
    c.AddItem(5, false);
    TW_UINT16 cc = 0;
    // 0x10005 cut to 16 bits is 5, which is found at index 1. As an enumeration item it is
    // compared uncut as 65541 and matches nothing. The wider UINT32 type itself is accepted here,
    // unlike in a range container.
    AppCap one(kCap, TWON_ONEVALUE, OneValue(TWTY_UINT32, 0x10005));
    EXPECT_EQ(c.Set(&one.cap, &cc, 0), TWRC_SUCCESS);
    EXPECT_EQ(c.GetCurrentIndex(), 1);
    AppCap list(kCap, TWON_ENUMERATION, Bytes().u16(TWTY_UINT32).u32(1).u32(0).u32(0).u32(0x10005));
    EXPECT_EQ(c.Set(&list.cap, &cc, 0), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BADVALUE);
}

// Malformed or unacceptable containers are refused with their condition code
// and leave the container exactly as it was.
TEST(CapabilityContainerTest, MalformedContainersAreRefusedAndNothingIsStored) {
    // Converts to the base pointer so that all the factories fit the one function type in the
    // table. The other factories need std::move for this, since a unique_ptr cannot be copied.
    auto intEnum = [] { return std::unique_ptr<CTWAINContainer>(IntEnum123()); };
    auto intOne = [] {
        auto c = std::make_unique<CTWAINContainerInt>(kCap, TWTY_UINT16, TWON_ONEVALUE, TARGET_DEVICE, 7, 0, kAllMsgs);
        c->AddItem(7, true);
        return std::unique_ptr<CTWAINContainer>(std::move(c));
    };
    auto fixEnum = [] {
        auto c = std::make_unique<CTWAINContainerFix32>(kCap, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
        c->AddItem(1.0f, true);
        c->AddItem(2.0f, false);
        return std::unique_ptr<CTWAINContainer>(std::move(c));
    };
    auto boolEnum = [] {
        auto c = std::make_unique<CTWAINContainerBool>(kCap, true, TARGET_DEVICE, 7, 0, kAllMsgs);
        c->AddItem(true, true);
        return std::unique_ptr<CTWAINContainer>(std::move(c));
    };
    auto frameEnum = [] {
        auto c = std::make_unique<CTWAINContainerFrame>(kCap, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
        c->AddItem(0.0f, 0.0f, 100.0f, 100.0f, true);
        return std::unique_ptr<CTWAINContainer>(std::move(c));
    };
    auto strEnum = [] {
        auto c = std::make_unique<CTWAINContainerString>(kCap, TWTY_STR255, TWON_ENUMERATION, TARGET_DEVICE, 7, 0,
                                                         kAllMsgs);
        c->AddItem("A", true);
        return std::unique_ptr<CTWAINContainer>(std::move(c));
    };
    // The condition code tells the kinds of refusal apart: TWCC_CAPBADOPERATION for a container
    // type that does not suit the capability, TWCC_BADVALUE for bad contents or item types,
    // TWCC_BUMMER for a null handle. Sizes are checked against the memory: a count of 1000 with
    // two items behind it fails, and so does a UINT16 one value with only two bytes, because its
    // item field is always 32 bits wide.
    const struct {
        const char* name;
        std::function<std::unique_ptr<CTWAINContainer>()> make;
        TW_UINT16 conType;
        std::vector<uint8_t> bytes;  // empty: null handle
        TW_UINT16 cc;
    } cases[] = {
        {"value outside the full list", intEnum, TWON_ENUMERATION,
         Bytes().u16(TWTY_UINT16).u32(2).u32(0).u32(0).u16(1).u16(9), TWCC_BADVALUE},
        {"current index not below the count", intEnum, TWON_ENUMERATION,
         Bytes().u16(TWTY_UINT16).u32(1).u32(1).u32(0).u16(1), TWCC_BADVALUE},
        {"count beyond its memory", intEnum, TWON_ENUMERATION,
         Bytes().u16(TWTY_UINT16).u32(1000).u32(0).u32(0).u16(1).u16(2), TWCC_BADVALUE},
        {"enumeration header cut short", intEnum, TWON_ENUMERATION, Bytes().u16(TWTY_UINT16).u32(1),
         TWCC_BADVALUE},
        {"one value cut short", intOne, TWON_ONEVALUE, Bytes().u16(TWTY_UINT16).u16(3), TWCC_BADVALUE},
        {"item type mismatch", intEnum, TWON_ONEVALUE, Bytes().u16(TWTY_FIX32).fix(2, 0), TWCC_BADVALUE},
        {"enumeration to a one-value container", intOne, TWON_ENUMERATION,
         Bytes().u16(TWTY_UINT16).u32(1).u32(0).u32(0).u16(7), TWCC_CAPBADOPERATION},
        {"array to an enumeration container", intEnum, TWON_ARRAY, Bytes().u16(TWTY_UINT16).u32(1).u16(1),
         TWCC_CAPBADOPERATION},
        {"range to a list container", intEnum, TWON_RANGE,
         Bytes().u16(TWTY_UINT16).u32(1).u32(3).u32(1).u32(1).u32(1), TWCC_CAPBADOPERATION},
        {"null handle", intEnum, TWON_ONEVALUE, {}, TWCC_BUMMER},
        {"fix32 value not in the list", fixEnum, TWON_ONEVALUE, Bytes().u16(TWTY_FIX32).fix(1, 1), TWCC_BADVALUE},
        {"fix32 given as integer", fixEnum, TWON_ONEVALUE, OneValue(TWTY_INT32, 1), TWCC_BADVALUE},
        {"bool value not in the list", boolEnum, TWON_ONEVALUE, OneValue(TWTY_BOOL, 0), TWCC_BADVALUE},
        {"bool as int32", boolEnum, TWON_ONEVALUE, OneValue(TWTY_INT32, 1), TWCC_BADVALUE},
        {"frame count beyond its memory", frameEnum, TWON_ENUMERATION,
         Bytes().u16(TWTY_FRAME).u32(2).u32(0).u32(0).fix(0, 0).fix(0, 0).fix(1, 0).fix(1, 0), TWCC_BADVALUE},
        {"frame as fix32", frameEnum, TWON_ONEVALUE, Bytes().u16(TWTY_FIX32).fix(1, 0).fix(1, 0).fix(1, 0).fix(1, 0).fix(1, 0),
         TWCC_BADVALUE},
        {"shorter string type in an enumeration", strEnum, TWON_ENUMERATION,
         Bytes().u16(TWTY_STR32).u32(1).u32(0).u32(0).str("A", 34), TWCC_BADVALUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = c.make();
        // The reply is recorded before Set so that a half-applied change shows up afterwards. The
        // default needs its own record because a one-value reply to MSG_GET shows only the current
        // value.
        const auto before = Take(container->GetContainer(MSG_GET, 0));
        const auto beforeDefault = Take(container->GetContainer(MSG_GETDEFAULT, 0));
        AppCap app(kCap, c.conType, c.bytes);
        // Starts as TWCC_SUCCESS, so a refusal that forgets to write the condition code fails the
        // check below.
        TW_UINT16 cc = 0;
        EXPECT_EQ(container->Set(&app.cap, &cc, 0), TWRC_FAILURE);
        EXPECT_EQ(cc, c.cc);
        EXPECT_EQ(Take(container->GetContainer(MSG_GET, 0)), before);
        EXPECT_EQ(Take(container->GetContainer(MSG_GETDEFAULT, 0)), beforeDefault);
    }
}

TEST(CapabilityContainerTest, OneValueAndArrayContainersTakeValuesUnchecked) {
    CTWAINContainerInt one(kCap, TWTY_INT16, TWON_ONEVALUE, TARGET_DEVICE, 7, 0, kAllMsgs);
    one.AddItem(1, true);
    TW_UINT16 cc = 0;
    // Being a one-value container, it accepts -2 although its only item is 1. The reply carries
    // the value sign-extended over the whole 32-bit item field, and the default keeps the old 1.
    AppCap v(kCap, TWON_ONEVALUE, OneValue(TWTY_INT8, 0xFE));  // -2 sign-extended
    EXPECT_EQ(one.Set(&v.cap, &cc, 0), TWRC_SUCCESS);
    EXPECT_EQ(Take(one.GetContainer(MSG_GETCURRENT, 0)), OneValue(TWTY_INT16, 0xFFFFFFFE));
    EXPECT_EQ(Take(one.GetContainer(MSG_GETDEFAULT, 0)), OneValue(TWTY_INT16, 1));

    CTWAINContainerInt arr(kCap, TWTY_UINT32, TWON_ARRAY, TARGET_DEVICE, 7, 0, kAllMsgs);
    arr.AddItem(1, true);
    // The two 16-bit items replace the list and are widened to the container's 32-bit type in the
    // reply. The default list is kept apart from the current one, so it still holds the single
    // item 1.
    AppCap a(kCap, TWON_ARRAY, Bytes().u16(TWTY_UINT16).u32(2).u16(70).u16(80));
    EXPECT_EQ(arr.Set(&a.cap, &cc, 0), TWRC_SUCCESS);
    EXPECT_EQ(Take(arr.GetContainer(MSG_GET, 0)), std::vector<uint8_t>(Bytes().u16(TWTY_UINT32).u32(2).u32(70).u32(80)));
    EXPECT_EQ(Take(arr.GetContainer(MSG_GETDEFAULT, 0)), std::vector<uint8_t>(Bytes().u16(TWTY_UINT32).u32(1).u32(1)));
}

TEST(CapabilityContainerTest, StringsAreAcceptedByLengthAndCut) {
    CTWAINContainerString c(kCap, TWTY_STR255, TWON_ONEVALUE, TARGET_DEVICE, 7, 0, kAllMsgs);
    c.AddItem("old", true);
    TW_UINT16 cc = 0;
    // A one value may use a shorter string type than the container, which an enumeration may not.
    // The text ends at its first zero byte, so the rest of the 34-byte field does not reach the
    // stored string.
    AppCap shorter(kCap, TWON_ONEVALUE, Bytes().u16(TWTY_STR32).str("profile", 34));
    EXPECT_EQ(c.Set(&shorter.cap, &cc, 0), TWRC_SUCCESS);
    std::string text;
    EXPECT_TRUE(c.GetCurrent(text));
    EXPECT_EQ(text, "profile");

    // An array item without a terminating zero is cut to 128 characters.
    CTWAINContainerString arr(kCap, TWTY_STR128, TWON_ARRAY, TARGET_DEVICE, 7, 0, kAllMsgs);
    AppCap full(kCap, TWON_ARRAY, Bytes().u16(TWTY_STR128).u32(1).str(std::string(130, 'a'), 130));
    EXPECT_EQ(arr.Set(&full.cap, &cc, 0), TWRC_SUCCESS);
    // Must stop the test on failure, since the next line would otherwise read the first element of
    // an empty list.
    ASSERT_EQ(arr.GetValueList().size(), 1u);
    EXPECT_EQ(arr.GetValueList()[0], std::string(128, 'a'));
}

// The tolerance is exclusive: edges 1.9 away from the default still match it and give index 1,
// while exactly 2.0 does not match and falls back to index 0.
TEST(CapabilityContainerTest, FramesMatchTheDefaultWithinTwoTwelveHundredths) {
    for (const auto& [offset, expectedDefault] : {std::pair{1.9f, 1u}, std::pair{2.0f, 0u}}) {
        CTWAINContainerFrame c(kCap, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
        c.SetUnitInfo(0x8000, 0.0f, 0.0f);  // exchanged in 1/1200 inch
        c.AddItem(100.0f, 100.0f, 1000.0f, 1000.0f, true);
        const TW_FIX32 e = FloatToFIX32(100.0f + offset), f = FloatToFIX32(1000.0f + offset);
        auto fx = [](Bytes& b, TW_FIX32 x) { b.fix(x.Whole, x.Frac); };
        Bytes app;
        // An all-zero frame comes first so that a match at index 1 can be told from the fallback
        // index 0. The header asks for current index 1, which the container does not follow.
        app.u16(TWTY_FRAME).u32(2).u32(1).u32(0).fix(0, 0).fix(0, 0).fix(0, 0).fix(0, 0);
        // The comma operator runs these calls from left to right, so the bytes follow in the order
        // left, top, right, bottom, with all four edges moved by the same offset.
        fx(app, e), fx(app, e), fx(app, f), fx(app, f);
        AppCap cap(kCap, TWON_ENUMERATION, app);
        TW_UINT16 cc = 0;
        // Neither frame equals the one added above, yet the list is accepted: a frame enumeration
        // is not checked against the full list as an integer one is.
        ASSERT_EQ(c.Set(&cap.cap, &cc, 0), TWRC_SUCCESS);
        const auto reply = Take(c.GetContainer(MSG_GET, 0));
        // 14 bytes are the item type and three 32-bit fields; a shorter reply would make the
        // copies below read past its end.
        ASSERT_GE(reply.size(), 14u);
        TW_UINT32 defaultIndex, currentIndex;
        // The current index follows the 2-byte type and the 4-byte count, at offset 6. Copying
        // avoids a misaligned 32-bit read.
        std::memcpy(&currentIndex, reply.data() + 6, 4);
        std::memcpy(&defaultIndex, reply.data() + 10, 4);
        EXPECT_EQ(currentIndex, 0u) << offset;  // a frame enumeration selects its first frame
        EXPECT_EQ(defaultIndex, expectedDefault) << offset;
    }
}

TEST(CapabilityContainerTest, FrameOneValueNeedsADefault) {
    CTWAINContainerFrame c(kCap, TWON_ONEVALUE, TARGET_DEVICE, 7, 0, kAllMsgs);
    AppCap app(kCap, TWON_ONEVALUE, Bytes().u16(TWTY_FRAME).fix(0, 0).fix(0, 0).fix(10, 0).fix(10, 0));
    TW_UINT16 cc = 0;
    EXPECT_EQ(c.Set(&app.cap, &cc, 0), TWRC_SUCCESS);  // nothing happens while there is no default
    EXPECT_TRUE(c.GetValueList().empty());
    // SetFrame supplies the default that was missing, and the same application container that had
    // no effect before is now stored.
    c.SetFrame(0.0f, 0.0f, 1200.0f, 1200.0f);
    EXPECT_EQ(c.Set(&app.cap, &cc, 0), TWRC_SUCCESS);
    FrameValue cur;
    ASSERT_TRUE(c.GetCurrent(cur));
    EXPECT_FLOAT_EQ(cur.right, 120.0f);  // 10 pixels at 100 dpi = 0.1 inch
}

TEST(CapabilityContainerTest, SwapTwiceRestoresAndCopyNeedsTheSameKind) {
    auto a = IntEnum123();
    CTWAINContainerInt b(kCap, TWTY_UINT16, TWON_ENUMERATION, TARGET_BACK, 7, 0, kAllMsgs);
    b.AddItem(9, true);
    // Recorded before the swap; each container must then give the other's reply, and a second swap
    // must bring both back.
    const auto aGet = Take(a->GetContainer(MSG_GET, 0)), bGet = Take(b.GetContainer(MSG_GET, 0));
    EXPECT_TRUE(a->Swap(&b));
    EXPECT_EQ(Take(a->GetContainer(MSG_GET, 0)), bGet);
    EXPECT_EQ(Take(b.GetContainer(MSG_GET, 0)), aGet);
    // Only values and selections change places. The stream belongs to the container itself, so b
    // stays on TARGET_BACK while holding the items of a.
    EXPECT_EQ(b.GetStream(), TARGET_BACK);  // base fields stay
    EXPECT_TRUE(a->Swap(&b));
    EXPECT_EQ(Take(a->GetContainer(MSG_GET, 0)), aGet);
    EXPECT_EQ(Take(b.GetContainer(MSG_GET, 0)), bGet);

    // Both have the same capability and container type but different classes, so CopyTo and Swap
    // refuse and a keeps its contents.
    CTWAINContainerFix32 other(kCap, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
    EXPECT_FALSE(a->CopyTo(&other));
    EXPECT_FALSE(a->Swap(&other));
    EXPECT_EQ(Take(a->GetContainer(MSG_GET, 0)), aGet);
}

TEST(CapabilityContainerTest, RemoveItemKeepsTheSelectionSensible) {
    auto c = IntEnum123();  // current 2 (index 1)
    // RemoveItem takes a value, not an index. Removing 1 moves 2 from index 1 to index 0, and the
    // current index has to move with it to keep 2 selected.
    c->RemoveItem(1);       // before the current item
    EXPECT_EQ(c->GetCurrentIndex(), 0);
    c->RemoveItem(2);  // the current item: the default is gone too, so index 0
    EXPECT_EQ(c->GetCurrentIndex(), 0);
    EXPECT_EQ(c->GetValueList(), std::vector<TW_UINT32>{3});
    // An empty list has the current index -1, and a request for the current value then yields a
    // null handle.
    c->Clear();
    EXPECT_EQ(c->GetCurrentIndex(), -1);
    EXPECT_EQ(c->GetContainer(MSG_GETCURRENT, 0), nullptr);  // no item to read
    // The first item added to the empty list becomes current even though it is not marked as
    // selected, so the reply below can return 8.
    c->AddItem(8, false);
    EXPECT_EQ(Take(c->GetContainer(MSG_GETCURRENT, 0)), OneValue(TWTY_UINT16, 8));
}

}  // namespace
