// Transfer mechanism, compression and its cascade from the pixel type,
// file format, JPEG quality, the CCITT parameters, undefined image size,
// job control and the extended image information list.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

class Transfer : public CapsTest {
protected:
    void TearDown() override {
        tamorcap::g_compressionFollowsImageType = 1;
        CapsTest::TearDown();
    }
};

// The enumerations: what MSG_GET offers and what MSG_SET takes or refuses.
TEST_F(Transfer, EnumerationsOfferTheirListsAndRefuseOthers) {
    struct Row {
        TW_UINT16 capId;
        std::vector<TW_UINT32> offered;
        TW_UINT16 accepted;
        TW_UINT16 refused;
    };
    const Row rows[] = {
        {ICAP_XFERMECH, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}, TWSX_MEMORY, TWSX_MEMFILE},
        {ICAP_IMAGEFILEFORMAT, {TWFF_TIFF, TWFF_BMP, TWFF_JFIF, TWFF_TIFFMULTI}, TWFF_JFIF, TWFF_PNG},
        {ICAP_UNITS, {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS}, TWUN_PIXELS, TWUN_PICAS},
    };
    for (TW_UINT16 model : {0x24, 0x26, 0xFFFF}) {
        UseModel(model);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "model " << model << " cap " << row.capId);
            const Answer get = Ask(row.capId, MSG_GET);
            EXPECT_EQ(get.conType, TWON_ENUMERATION);
            EXPECT_EQ(get.items, row.offered);
            EXPECT_EQ(One(Ask(row.capId, MSG_GETDEFAULT)), row.offered[0]);
            EXPECT_EQ(SetOne(row.capId, TWTY_UINT16, row.accepted).rc, TWRC_SUCCESS);
            EXPECT_EQ(One(Ask(row.capId, MSG_GETCURRENT)), row.accepted);
            const Status s = SetOne(row.capId, TWTY_UINT16, row.refused);
            EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
            EXPECT_EQ(s.cc, TWCC_BADVALUE);
            EXPECT_EQ(CurrentU16(row.capId), row.accepted);
        }
    }
    int isCurrent = -1;
    const TW_UINT16 jfif = TWFF_JFIF, png = TWFF_PNG;
    EXPECT_EQ(CAP_CheckItemExist(ICAP_IMAGEFILEFORMAT, &jfif, &isCurrent), 1);
    EXPECT_EQ(isCurrent, 1);
    EXPECT_EQ(CAP_CheckItemExist(ICAP_IMAGEFILEFORMAT, &png, &isCurrent), 0);
}

TEST_F(Transfer, XferMechRemembersAnApplicationsChoiceUntilPublished) {
    const TW_UINT16 native = TWSX_NATIVE;
    CAP_InitCapability(ICAP_XFERMECH, &native);
    int set = -1;
    CAP_CheckSetCaps(ICAP_XFERMECH, &set);
    EXPECT_EQ(set, 0);
    ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY).rc, TWRC_SUCCESS);
    CAP_CheckSetCaps(ICAP_XFERMECH, &set);
    EXPECT_EQ(set, 1);
    CAP_ResetAll();
    CAP_CheckSetCaps(ICAP_XFERMECH, &set);
    EXPECT_EQ(set, 1);
    CAP_InitCapability(ICAP_XFERMECH, &native);
    CAP_CheckSetCaps(ICAP_XFERMECH, &set);
    EXPECT_EQ(set, 0);
}

// The compression list by pixel type and bit depth while it follows the
// image type; the model list when it does not.
TEST_F(Transfer, CompressionFollowsTheImageType) {
    const std::vector<TW_UINT32> bilevel = {TWCP_NONE, TWCP_GROUP31D, TWCP_GROUP31DEOL, TWCP_GROUP32D, TWCP_GROUP4};
    const std::vector<TW_UINT32> jpeg = {TWCP_NONE, TWCP_JPEG};
    struct Row {
        TW_UINT32 compliance;
        TW_UINT16 pixelType;
        std::vector<TW_UINT32> list;
    };
    const Row rows[] = {
        {0, TWPT_BW, bilevel},       {0, TWPT_GRAY, jpeg},   {0, TWPT_RGB, jpeg},
        {0, TWPT_PALETTE, {TWCP_NONE}}, {0x02, TWPT_RGB, jpeg}, {0x02, TWPT_GRAY, jpeg},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "compliance " << row.compliance << " pixel type " << row.pixelType);
        UseModel(0x24, row.compliance);
        ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, row.pixelType).rc, TWRC_SUCCESS);
        const Answer a = Ask(ICAP_COMPRESSION, MSG_GET);
        EXPECT_EQ(a.items, row.list);
        EXPECT_EQ(a.current, 0u);
    }
    // Gray at 4 bits has no JPEG.
    UseModel(0x24);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, 4).rc, TWRC_SUCCESS);
    EXPECT_EQ(Ask(ICAP_COMPRESSION, MSG_GET).items, std::vector<TW_UINT32>{TWCP_NONE});

    // A bilevel compression falls back to none when gray comes.
    UseModel(0x24);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_COMPRESSION, TWTY_UINT16, TWCP_GROUP4).rc, TWRC_SUCCESS);
    EXPECT_EQ(SetOne(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG).rc, TWRC_CHECKSTATUS);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY).rc, TWRC_SUCCESS);
    EXPECT_EQ(Ask(ICAP_COMPRESSION, MSG_GET).items, jpeg);
    EXPECT_EQ(CurrentU16(ICAP_COMPRESSION), TWCP_NONE);
    // JPEG chosen under gray stays when colour comes.
    ASSERT_EQ(SetOne(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(ICAP_COMPRESSION), TWCP_JPEG);

    // Without the cascade the whole model list stays.
    tamorcap::g_compressionFollowsImageType = 0;
    UseModel(0x24);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY).rc, TWRC_SUCCESS);
    EXPECT_EQ(Ask(ICAP_COMPRESSION, MSG_GET).items.size(), 6u);
    EXPECT_EQ(SetOne(ICAP_COMPRESSION, TWTY_UINT16, TWCP_GROUP4).rc, TWRC_SUCCESS);
}

TEST_F(Transfer, JpegQualityNamesAndRange) {
    const Answer range = Ask(ICAP_JPEGQUALITY, MSG_GET);
    EXPECT_EQ(range.conType, TWON_RANGE);
    EXPECT_EQ(range.itemType, TWTY_INT16);
    EXPECT_EQ(range.items, (std::vector<TW_UINT32>{0, 100, 1, 65, 65}));
    struct Case {
        TW_UINT32 compliance;
        TW_INT16 value;
        TW_UINT16 rc;
        TW_UINT16 cc;
        TW_INT16 stored;
    };
    const Case cases[] = {
        {0, TWJQ_HIGH, TWRC_SUCCESS, TWCC_SUCCESS, 90},       {0, TWJQ_LOW, TWRC_SUCCESS, TWCC_SUCCESS, 50},
        {0, TWJQ_MEDIUM, TWRC_SUCCESS, TWCC_SUCCESS, 75},     {0x10, TWJQ_HIGH, TWRC_SUCCESS, TWCC_SUCCESS, 50},
        {0x10, TWJQ_LOW, TWRC_SUCCESS, TWCC_SUCCESS, 90},     {0, 67, TWRC_SUCCESS, TWCC_SUCCESS, 67},
        {0, 150, TWRC_CHECKSTATUS, TWCC_BADVALUE, 100},       {0, -20, TWRC_CHECKSTATUS, TWCC_BADVALUE, 0},
        {0, TWJQ_UNKNOWN, TWRC_FAILURE, TWCC_BADVALUE, 65},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "compliance " << k.compliance << " value " << k.value);
        UseModel(0x24, k.compliance);
        const Status s = SetOne(ICAP_JPEGQUALITY, TWTY_INT16, static_cast<TW_UINT16>(k.value));
        EXPECT_EQ(s.rc, k.rc);
        if (k.rc != TWRC_SUCCESS) {
            EXPECT_EQ(s.cc, k.cc);
        }
        EXPECT_EQ(static_cast<TW_INT16>(CurrentU16(ICAP_JPEGQUALITY)), k.stored);
    }
    // A range is mapped the same way and checked against the model range.
    UseModel(0x24);
    Cap c(ICAP_JPEGQUALITY);
    Range(c, TWTY_INT16, 10, 90, 1, 50, static_cast<TW_UINT16>(TWJQ_MEDIUM));
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    EXPECT_EQ(Ask(ICAP_JPEGQUALITY, MSG_GET).items, (std::vector<TW_UINT32>{10, 90, 1, 50, 75}));
    Cap wrong(ICAP_JPEGQUALITY);
    Enumeration(wrong, TWTY_INT16, {50}, 0, 0);
    EXPECT_EQ(Dispatch(MSG_SET, wrong).cc, TWCC_CAPBADOPERATION);
    EXPECT_EQ(One(Ask(ICAP_JPEGQUALITY, MSG_RESET)), 0xEEEEEEEE);  // the range comes back
    EXPECT_EQ(static_cast<TW_INT16>(CurrentU16(ICAP_JPEGQUALITY)), 65);
}

TEST_F(Transfer, CcittKFactorAndTimeFillKeepTheirModelValue) {
    EXPECT_EQ(SetOne(ICAP_CCITTKFACTOR, TWTY_UINT16, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(ICAP_CCITTKFACTOR, MSG_GET)), 0u);
    EXPECT_EQ(One(Ask(ICAP_CCITTKFACTOR, MSG_GETDEFAULT)), 4u);
    const TW_UINT16 seven = 7;
    CAP_InitCapability(ICAP_CCITTKFACTOR, &seven);
    EXPECT_EQ(One(Ask(ICAP_CCITTKFACTOR, MSG_GETDEFAULT)), 4u);  // the model value never changes
    EXPECT_EQ(One(Ask(ICAP_CCITTKFACTOR, MSG_RESET)), 4u);

    Cap range(ICAP_CCITTKFACTOR);
    Range(range, TWTY_UINT16, 0, 5, 1, 1, 1);
    EXPECT_EQ(Dispatch(MSG_SET, range).cc, TWCC_CAPBADOPERATION);

    // The master models do not list time fill; scanctl reaches it directly.
    Status s{};
    Ask(ICAP_TIMEFILL, MSG_GET, &s);
    EXPECT_EQ(s.cc, TWCC_CAPUNSUPPORTED);
    Cap fill(ICAP_TIMEFILL);
    OneValue(fill, TWTY_UINT16, 9);
    CAP_CapsOperation(MSG_SET, fill.get());
    CAP_CapsOperation(MSG_GETDEFAULT, fill.get());
    EXPECT_EQ(One(Read(fill)), 9u);  // time fill answers the current value
    UseModel(0x24, 0x20);
    CAP_CapsOperation(MSG_RESET, fill.get());
    EXPECT_EQ(One(Read(fill)), 1u);
}

TEST_F(Transfer, UndefinedImageSizeByModelAndProtocol) {
    // A TWAIN 1.x application gets the current value, a 2.x one the list.
    Cap c(ICAP_UNDEFINEDIMAGESIZE);
    Dispatch(MSG_GET, c, 1);
    EXPECT_EQ(Read(c).conType, TWON_ONEVALUE);
    Dispatch(MSG_GET, c, 2);
    Answer a = Read(c);
    EXPECT_EQ(a.conType, TWON_ENUMERATION);
    EXPECT_EQ(a.items, (std::vector<TW_UINT32>{1, 0}));
    EXPECT_EQ(a.current, 1u);

    ASSERT_EQ(SetOne(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU32(ICAP_UNDEFINEDIMAGESIZE), 1u);
    EXPECT_EQ(One(Ask(ICAP_UNDEFINEDIMAGESIZE, MSG_GETDEFAULT)), 0u);  // always FALSE
    EXPECT_EQ(Ask(ICAP_UNDEFINEDIMAGESIZE, MSG_GET).current, 0u);
    const TW_UINT16 on = 1;
    CAP_InitCapability(ICAP_UNDEFINEDIMAGESIZE, &on);
    EXPECT_EQ(Ask(ICAP_UNDEFINEDIMAGESIZE, MSG_GET).def, 0u);
    EXPECT_EQ(One(Ask(ICAP_UNDEFINEDIMAGESIZE, MSG_GETDEFAULT)), 0u);

    // A model without bits 0x02 and 0x800 of its page mask refuses it.
    PatchModel([](ScannerTableEntry& m) { m.AutoDetectMask = 0x0D; });
    Status s = SetOne(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 1);
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
    EXPECT_EQ(CurrentU32(ICAP_UNDEFINEDIMAGESIZE), 0u);  // the one value leaves FALSE
    PatchModel([](ScannerTableEntry& m) { m.AutoDetectMask = 0x800; });
    EXPECT_EQ(SetOne(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
}

// Setting or resetting undefined image size returns the length detection to
// its default; the length detection in turn sets it.
TEST_F(Transfer, UndefinedImageSizeAndLengthDetection) {
    ASSERT_EQ(SetOne(0x8108, TWTY_UINT16, 7).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU32(ICAP_UNDEFINEDIMAGESIZE), 1u);
    ASSERT_EQ(SetOne(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(0x8108), 0);
    ASSERT_EQ(SetOne(0x8108, TWTY_UINT16, 5).rc, TWRC_SUCCESS);
    Ask(ICAP_UNDEFINEDIMAGESIZE, MSG_RESET);
    EXPECT_EQ(CurrentU16(0x8108), 0);
}

TEST_F(Transfer, JobControlAndExtendedImageInfo) {
    // This build has no job-control list: every message is refused, by the
    // class itself as well as by the supported check.
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_SET, MSG_RESET, MSG_QUERYSUPPORT}) {
        Cap c(CAP_JOBCONTROL);
        tamorcap::g_capResult = TWRC_SUCCESS;
        CAP_CapsOperation(msg, c.get());
        EXPECT_EQ(tamorcap::g_capResult, TWRC_FAILURE) << msg;
        EXPECT_EQ(tamorcap::g_capCondition, TWCC_CAPUNSUPPORTED) << msg;
    }
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
        const Answer a = Ask(ICAP_SUPPORTEDEXTIMAGEINFO, msg);
        EXPECT_EQ(a.conType, TWON_ARRAY);
        EXPECT_EQ(a.items, (std::vector<TW_UINT32>{0x122B, 0x122C, 0x123A, 0x123B, 0x123C, 0x123D, 0x123E, 0x123F,
                                                   0x1245}));
    }
    Status s{};
    Ask(ICAP_SUPPORTEDEXTIMAGEINFO, MSG_RESET, &s);
    EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
    TW_UINT32 mask = 0;
    Query(ICAP_SUPPORTEDEXTIMAGEINFO, &mask);
    EXPECT_EQ(mask, 13u);
}

}  // namespace
