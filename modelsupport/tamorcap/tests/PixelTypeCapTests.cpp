// Pixel type and the capabilities that depend on it (bit depth, JPEG pixel
// type), bit-depth reduction, halftones, the custom halftone and the fixed
// pixel-format capabilities.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

class PixelType : public CapsTest {
protected:
    // Returns the status instead of asserting, because many callers expect a refusal and check its
    // code.
    Status SetU16(TW_UINT16 capId, TW_UINT16 value) {
        Cap c(capId);
        OneValue(c, TWTY_UINT16, value);
        return Dispatch(MSG_SET, c);
    }
    void TearDown() override {
        // BitDepthMustFitThePixelType clears this global. Restoring it here also covers a test
        // that an ASSERT ends early.
        tamorcap::g_compressionFollowsImageType = 1;
        CapsTest::TearDown();
    }
};

// What a pixel type brings with it, by compliance flags.
TEST_F(PixelType, DependenciesFollowThePixelType) {
    struct Row {
        TW_UINT32 compliance;
        TW_UINT16 pixelType;
        std::vector<TW_UINT32> bitDepths;
        TW_UINT16 bitDepth;
        TW_UINT16 jpegPixelType;
    };
    // Bit 0x02 changes the colour row only: RGB offers 24 bits instead of 8. The JPEG type becomes
    // RGB for RGB and gray for the other pixel types, black and white included.
    const Row rows[] = {
        {0, TWPT_BW, {1}, 1, TWPT_GRAY},
        {0, TWPT_GRAY, {4, 8}, 8, TWPT_GRAY},
        {0, TWPT_RGB, {8}, 8, TWPT_RGB},
        {0, TWPT_PALETTE, {4, 8}, 8, TWPT_GRAY},
        {0x02, TWPT_BW, {1}, 1, TWPT_GRAY},
        {0x02, TWPT_GRAY, {4, 8}, 8, TWPT_GRAY},
        {0x02, TWPT_RGB, {24}, 24, TWPT_RGB},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "compliance " << row.compliance << " pixel type " << row.pixelType);
        UseModel(0x24, row.compliance);
        ASSERT_EQ(SetU16(ICAP_PIXELTYPE, row.pixelType).rc, TWRC_SUCCESS);
        const Answer depths = Ask(ICAP_BITDEPTH, MSG_GET);
        EXPECT_EQ(depths.items, row.bitDepths);
        // The answer's current field is an index, not a depth: for gray the list is {4, 8} and
        // index 1 gives 8. With at() a bad index throws instead of reading past the list.
        EXPECT_EQ(depths.items.at(depths.current), row.bitDepth);
        EXPECT_EQ(CurrentU16(ICAP_BITDEPTH), row.bitDepth);
        EXPECT_EQ(CurrentU16(ICAP_JPEGPIXELTYPE), row.jpegPixelType);
        // The pixel type moves only the current JPEG type; both choices stay on offer.
        EXPECT_EQ(Ask(ICAP_JPEGPIXELTYPE, MSG_GET).items, (std::vector<TW_UINT32>{TWPT_GRAY, TWPT_RGB}));
    }
}

TEST_F(PixelType, NarrowedPixelTypesNarrowTheJpegTypes) {
    Cap c(ICAP_PIXELTYPE);
    // Index 1 makes RGB current. Both types the JPEG list can hold are still present, so that list
    // does not shrink yet; it does below, when RGB alone is left.
    Enumeration(c, TWTY_UINT16, {TWPT_GRAY, TWPT_RGB}, 1, 0);
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(ICAP_PIXELTYPE), TWPT_RGB);
    EXPECT_EQ(Ask(ICAP_JPEGPIXELTYPE, MSG_GET).items, (std::vector<TW_UINT32>{TWPT_GRAY, TWPT_RGB}));
    int limited = 0;
    CAP_GetLimitationMode(ICAP_PIXELTYPE, &limited);
    EXPECT_EQ(limited, 1);
    // The start value -1 is neither answer, so the 1 expected below must have been written by the
    // call.
    int isCurrent = -1;
    const TW_UINT16 bw = TWPT_BW, rgb = TWPT_RGB;
    EXPECT_EQ(CAP_CheckItemExist(ICAP_PIXELTYPE, &bw, &isCurrent), 0);
    EXPECT_EQ(CAP_CheckItemExist(ICAP_PIXELTYPE, &rgb, &isCurrent), 1);
    EXPECT_EQ(isCurrent, 1);

    Enumeration(c, TWTY_UINT16, {TWPT_RGB}, 0, 0);
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    const Answer jpeg = Ask(ICAP_JPEGPIXELTYPE, MSG_GET);
    EXPECT_EQ(jpeg.items, std::vector<TW_UINT32>{TWPT_RGB});
    // A value outside the narrowed list is refused and nothing changes.
    EXPECT_EQ(SetU16(ICAP_PIXELTYPE, TWPT_GRAY).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(CurrentU16(ICAP_PIXELTYPE), TWPT_RGB);
    // An index equal to the count: CHECKSTATUS, list unchanged.
    Enumeration(c, TWTY_UINT16, {TWPT_RGB}, 1, 0);
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(Ask(ICAP_PIXELTYPE, MSG_GET).items, std::vector<TW_UINT32>{TWPT_RGB});
}

TEST_F(PixelType, BitDepthMustFitThePixelType) {
    Status s = SetU16(ICAP_BITDEPTH, 4);  // black and white offers only 1
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(CurrentU16(ICAP_BITDEPTH), 1);

    // Without the compression cascade scanctl's pixel type leaves the
    // bit-depth list as it was; a depth from it that does not fit is refused.
    tamorcap::g_compressionFollowsImageType = 0;
    // The bit-depth list is still {1} from black and white, so depth 1 passes the list check and
    // fails only against RGB. That second check answers TWRC_FAILURE with TWCC_CAPBADOPERATION,
    // not the TWRC_CHECKSTATUS of a value missing from the list.
    const TW_UINT16 rgb = TWPT_RGB;
    CAP_SetUpdatingData(ICAP_PIXELTYPE, &rgb);
    s = SetU16(ICAP_BITDEPTH, 1);
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
    EXPECT_EQ(CurrentU16(ICAP_BITDEPTH), 1);

    // 8 bits on a black-and-white pixel type switch it to gray.
    ASSERT_EQ(SetU16(ICAP_PIXELTYPE, TWPT_GRAY).rc, TWRC_SUCCESS);
    const TW_UINT16 bw = TWPT_BW;
    CAP_SetUpdatingData(ICAP_PIXELTYPE, &bw);
    EXPECT_EQ(SetU16(ICAP_BITDEPTH, 8).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(ICAP_PIXELTYPE), TWPT_GRAY);
}

TEST_F(PixelType, EightBitColourUnderComplianceBit02) {
    UseModel(0x24, 0x02);
    ASSERT_EQ(SetU16(ICAP_PIXELTYPE, TWPT_RGB).rc, TWRC_SUCCESS);
    EXPECT_EQ(Ask(ICAP_BITDEPTH, MSG_GET).items, std::vector<TW_UINT32>{24});
    // 8 is accepted although the list holds only 24, an exception to the rule that a depth must be
    // in the list.
    ASSERT_EQ(SetU16(ICAP_BITDEPTH, 8).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(ICAP_BITDEPTH), 8);
    const TW_UINT16 depth24 = 24;
    CAP_SetUpdatingData(ICAP_BITDEPTH, &depth24);
    EXPECT_EQ(CurrentU16(ICAP_BITDEPTH), 8);  // the application chose 8
}

TEST_F(PixelType, JpegPixelTypeBringsThePixelTypeAlong) {
    UseModel(0x24, 0x02);
    ASSERT_EQ(SetU16(ICAP_PIXELTYPE, TWPT_GRAY).rc, TWRC_SUCCESS);
    // Gray stands at 8 bits, while colour under bit 0x02 needs 24. The pixel type therefore moves
    // to RGB and takes the depth along.
    ASSERT_EQ(SetU16(ICAP_JPEGPIXELTYPE, TWPT_RGB).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(ICAP_PIXELTYPE), TWPT_RGB);  // 8-bit gray does not fit 24-bit colour
    EXPECT_EQ(CurrentU16(ICAP_BITDEPTH), 24);
    // Without bit 0x02, 8 bits fit colour and the pixel type stays.
    UseModel(0x24);
    ASSERT_EQ(SetU16(ICAP_PIXELTYPE, TWPT_GRAY).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetU16(ICAP_JPEGPIXELTYPE, TWPT_RGB).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(ICAP_PIXELTYPE), TWPT_GRAY);
    EXPECT_EQ(CurrentU16(ICAP_JPEGPIXELTYPE), TWPT_RGB);
}

TEST_F(PixelType, PublishedValuesBecomeTheResetValues) {
    const TW_UINT16 gray = TWPT_GRAY, diffusion = TWBR_DIFFUSION;
    CAP_InitCapability(ICAP_PIXELTYPE, &gray);
    CAP_InitCapability(ICAP_BITDEPTHREDUCTION, &diffusion);
    // Moves the pixel type off the published gray so that CAP_ResetAll has something to undo.
    ASSERT_EQ(SetU16(ICAP_PIXELTYPE, TWPT_RGB).rc, TWRC_SUCCESS);
    CAP_ResetAll();
    EXPECT_EQ(CurrentU16(ICAP_PIXELTYPE), TWPT_GRAY);
    EXPECT_EQ(CurrentU16(ICAP_BITDEPTH), 8);
    EXPECT_EQ(CurrentU16(ICAP_BITDEPTHREDUCTION), TWBR_DIFFUSION);
    const Answer a = Ask(ICAP_PIXELTYPE, MSG_GETDEFAULT);
    EXPECT_EQ(a.items, std::vector<TW_UINT32>{TWPT_GRAY});
    // Publishing one reduction sets the reset value without narrowing the list: 0 to 3 all remain.
    // The third argument may be null when the caller does not need to know which one is current.
    for (TW_UINT16 reduction = 0; reduction < 4; ++reduction) {
        EXPECT_EQ(CAP_CheckItemExist(ICAP_BITDEPTHREDUCTION, &reduction, nullptr), 1);
    }
}

TEST_F(PixelType, HalftonesByNameAndByIndex) {
    Answer a = Ask(ICAP_HALFTONES, MSG_GET);
    EXPECT_EQ(a.itemType, TWTY_STR32);
    EXPECT_EQ(a.strings, (std::vector<std::string>{"Dither Pattern 0", "Dither Pattern 1", "Dither Pattern 2",
                                                   "Dither Pattern 3"}));
    Cap c(ICAP_HALFTONES);
    // 36 bytes are the 2-byte item type and the 34 bytes of a TW_STR32, so the name starts at p +
    // 2.
    unsigned char* p = c.Block(TWON_ONEVALUE, 36);
    Put(p, TWTY_STR32);
    std::strcpy(reinterpret_cast<char*>(p + 2), "Dither Pattern 2");
    c.Done();
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    // The name is matched against the list, and its position is what gets stored.
    EXPECT_EQ(CurrentU16(ICAP_HALFTONES), 2);
    EXPECT_EQ(Ask(ICAP_HALFTONES, MSG_GETCURRENT).strings, std::vector<std::string>{"Dither Pattern 2"});

    StringEnumeration(c, {"Dither Pattern 0", "Dither Pattern 3"}, 1, 0);
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    const TW_UINT16 two = 2, three = 3;
    int isCurrent = -1;
    // After the narrowing two numberings are in use. CAP_CheckItemExist takes the pattern's number
    // in the full list, so 3 is found and current, while CurrentU16 below gives the position in
    // the narrowed list, which is 1.
    EXPECT_EQ(CAP_CheckItemExist(ICAP_HALFTONES, &two, &isCurrent), 0);
    EXPECT_EQ(CAP_CheckItemExist(ICAP_HALFTONES, &three, &isCurrent), 1);
    EXPECT_EQ(isCurrent, 1);
    const TW_UINT16 beyond = 5;
    CAP_SetUpdatingData(ICAP_HALFTONES, &beyond);  // ignored
    EXPECT_EQ(CurrentU16(ICAP_HALFTONES), 1);

    // Refused: more names than the list, an index outside the names, another
    // item type.
    StringEnumeration(c, {"a", "b", "c"}, 0, 0);
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_CHECKSTATUS);
    StringEnumeration(c, {"a", "b"}, 2, 0);
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_CHECKSTATUS);
    OneValue(c, TWTY_UINT16, 1);
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_CHECKSTATUS);
    // One look at the end covers the three refusals: none of them may have touched the narrowed
    // list.
    EXPECT_EQ(Ask(ICAP_HALFTONES, MSG_GET).strings, (std::vector<std::string>{"Dither Pattern 0", "Dither Pattern 3"}));
    int limited = 0;
    CAP_GetLimitationMode(ICAP_HALFTONES, &limited);
    EXPECT_EQ(limited, 1);
}

TEST_F(PixelType, CustomHalftonePatternStaysInItsBuffer) {
    Cap c(ICAP_CUSTHALFTONE);
    // Builds a packed array container: 2 bytes of item type, 4 bytes of count, then the n items
    // from offset 6. The cast keeps the count at 4 bytes. The items run through the digits '0' to
    // '9', so a length of 3 gives "012".
    auto array = [&](size_t n) {
        unsigned char* p = c.Block(TWON_ARRAY, 6 + n);
        Put(p, TWTY_UINT8);
        Put(p + 2, static_cast<TW_UINT32>(n));
        for (size_t i = 0; i < n; ++i) p[6 + i] = static_cast<unsigned char>(0x30 + i % 10);
        c.Done();
    };
    array(3);
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    // 262 bytes hold 261 characters and the terminator, the longest pattern CAP_GetSettingData
    // writes in this test.
    char pattern[262] = {};
    CAP_GetSettingData(ICAP_CUSTHALFTONE, pattern);
    EXPECT_STREQ(pattern, "012");
    EXPECT_EQ(Ask(ICAP_CUSTHALFTONE, MSG_GETCURRENT).items, (std::vector<TW_UINT32>{'0', '1', '2'}));
    array(300);
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_CHECKSTATUS);
    CAP_GetSettingData(ICAP_CUSTHALFTONE, pattern);
    EXPECT_STREQ(pattern, "012");
    std::string longPattern(400, 'x');
    // The two ways in treat a long pattern differently: the application's 300 items are refused
    // and the old pattern stays, while an update with 400 characters is cut to 261.
    CAP_SetUpdatingData(ICAP_CUSTHALFTONE, longPattern.c_str());
    CAP_GetSettingData(ICAP_CUSTHALFTONE, pattern);
    EXPECT_EQ(std::strlen(pattern), 261u);
    EXPECT_TRUE(Ask(ICAP_CUSTHALFTONE, MSG_RESET).items.empty());
}

TEST_F(PixelType, FixedPixelFormats) {
    EXPECT_EQ(Ask(ICAP_PIXELFLAVOR, MSG_GET).items, (std::vector<TW_UINT32>{TWPF_CHOCOLATE, TWPF_VANILLA}));
    EXPECT_EQ(SetU16(ICAP_PIXELFLAVOR, TWPF_VANILLA).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(ICAP_PIXELFLAVOR), TWPF_VANILLA);
    EXPECT_EQ(SetU16(ICAP_PIXELFLAVORCODES, TWPF_VANILLA).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(Ask(ICAP_BITORDER, MSG_GETCURRENT).items, std::vector<TW_UINT32>{TWBO_MSBFIRST});
    Cap c(ICAP_PLANARCHUNKY);
    Enumeration(c, TWTY_UINT16, {TWPC_PLANAR}, 0, 0);
    // Success does not mean that the value was taken: planar is still missing from the list
    // afterwards, and the capability does not count as limited.
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    int limited = -1;
    CAP_GetLimitationMode(ICAP_PLANARCHUNKY, &limited);
    EXPECT_EQ(limited, 0);
    const TW_UINT16 planar = TWPC_PLANAR;
    EXPECT_EQ(CAP_CheckItemExist(ICAP_PLANARCHUNKY, &planar, nullptr), 0);
}

TEST_F(PixelType, ScanctlReplacesTheBitOrderCodes) {
    TW_UINT16 lsb = TWBO_LSBFIRST;
    // Codes 1 and 2 both put the given value in place of the list, and the value outlasts
    // CAP_ResetAll, unlike one set by the application.
    EXPECT_EQ(CAP_Escape(ICAP_BITORDERCODES, 1, &lsb), 1);
    EXPECT_EQ(Ask(ICAP_BITORDERCODES, MSG_GET).items, std::vector<TW_UINT32>{TWBO_LSBFIRST});
    CAP_ResetAll();
    EXPECT_EQ(CurrentU16(ICAP_BITORDERCODES), TWBO_LSBFIRST);  // the model list itself changed
    TW_UINT16 msb = TWBO_MSBFIRST;
    EXPECT_EQ(CAP_Escape(ICAP_BITORDERCODES, 2, &msb), 1);
    EXPECT_EQ(CurrentU16(ICAP_BITORDERCODES), TWBO_MSBFIRST);
    // Code 3 also returns 1 but leaves the list alone, so the return value does not tell whether
    // anything changed.
    EXPECT_EQ(CAP_Escape(ICAP_BITORDERCODES, 3, &lsb), 1);
    EXPECT_EQ(CurrentU16(ICAP_BITORDERCODES), TWBO_MSBFIRST);
}

}  // namespace
