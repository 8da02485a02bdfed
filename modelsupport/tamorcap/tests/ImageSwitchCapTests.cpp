// The image-processing switches: automatic deskew, rotation and border
// detection, blank pages, noise filter, overscan, filter, light source.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

class ImageSwitch : public CapsTest {};

// The three automatic switches: what MSG_GETDEFAULT answers, set and reset
// (through CAP_CapsOperation: not every one is in the master models' list).
TEST_F(ImageSwitch, AutomaticSwitchesDefaultsAndReset) {
    struct Row {
        TW_UINT16 capId;
        bool defaultIsReset;  // MSG_GETDEFAULT answers the reset value, not FALSE
    };
    const Row rows[] = {{ICAP_AUTOMATICDESKEW, false},
                        {ICAP_AUTOMATICROTATE, true},
                        {ICAP_AUTOMATICBORDERDETECTION, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.capId);
        Cap c(row.capId);
        const TW_UINT32 on = 1;
        CAP_InitCapability(row.capId, &on);  // TRUE becomes current and reset value
        CAP_CapsOperation(MSG_GETDEFAULT, c.get());
        EXPECT_EQ(One(Read(c)), row.defaultIsReset ? 1u : 0u);
        c.Clear();
        OneValue(c, TWTY_BOOL, 0);
        CAP_CapsOperation(MSG_SET, c.get());
        EXPECT_EQ(CurrentU32(row.capId), 0u);
        c.Clear();
        CAP_CapsOperation(MSG_RESET, c.get());
        EXPECT_EQ(One(Read(c)), 1u);  // the reset value, as a one value
        EXPECT_EQ(CurrentU32(row.capId), 1u);
        const TW_UINT32 off = 0;
        CAP_InitCapability(row.capId, &off);
    }
}

TEST_F(ImageSwitch, BooleanListForNewerApplications) {
    // A 1.9 application gets a one value, a 2.x application the list.
    Cap c(ICAP_AUTOMATICROTATE);
    Dispatch(MSG_GET, c, 1);
    EXPECT_EQ(Read(c).conType, TWON_ONEVALUE);
    Dispatch(MSG_GET, c, 2);
    const Answer a = Read(c);
    EXPECT_EQ(a.conType, TWON_ENUMERATION);
    EXPECT_EQ(a.items, (std::vector<TW_UINT32>{1, 0}));
    EXPECT_EQ(a.current, 1u);
    // An enumeration sets the item at its current index.
    Enumeration(c, TWTY_BOOL, {0, 1}, 1, 0);
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU32(ICAP_AUTOMATICROTATE), 1u);
    EXPECT_EQ(Ask(ICAP_AUTOMATICROTATE, MSG_GET).current, 0u);
    Enumeration(c, TWTY_BOOL, {0, 2}, 1, 0);
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_CHECKSTATUS);
    Range(c, TWTY_BOOL, 0, 1, 1, 0, 0);
    EXPECT_EQ(Dispatch(MSG_SET, c).cc, TWCC_CAPBADOPERATION);
}

TEST_F(ImageSwitch, BlankPagesClampToTheRange) {
    const Answer range = Ask(ICAP_AUTODISCARDBLANKPAGES, MSG_GET);
    EXPECT_EQ(range.conType, TWON_RANGE);
    EXPECT_EQ(range.itemType, TWTY_INT32);
    EXPECT_EQ(range.items, (std::vector<TW_UINT32>{0xFFFFFFFE, 0xFFFFFFFF, 1, 0xFFFFFFFE, 0xFFFFFFFE}));
    Status s = SetOne(ICAP_AUTODISCARDBLANKPAGES, TWTY_INT32, 1024);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(static_cast<TW_INT32>(CurrentU32(ICAP_AUTODISCARDBLANKPAGES)), TWBP_AUTO);
    EXPECT_EQ(SetOne(ICAP_AUTODISCARDBLANKPAGES, TWTY_INT32, static_cast<TW_UINT32>(TWBP_DISABLE)).rc,
              TWRC_SUCCESS);
    EXPECT_EQ(static_cast<TW_INT32>(One(Ask(ICAP_AUTODISCARDBLANKPAGES, MSG_GETCURRENT))), TWBP_DISABLE);
}

TEST_F(ImageSwitch, NoiseFilterAndOverscan) {
    EXPECT_EQ(Ask(ICAP_NOISEFILTER, MSG_GET).items, std::vector<TW_UINT32>{TWNF_NONE});
    EXPECT_EQ(SetOne(ICAP_NOISEFILTER, TWTY_UINT16, TWNF_AUTO).rc, TWRC_CHECKSTATUS);

    EXPECT_EQ(Ask(ICAP_OVERSCAN, MSG_GET).items.size(), 5u);
    // 128 through the custom id means every side; both ids answer alike.
    ASSERT_EQ(SetOne(0x80CE, TWTY_UINT16, 128).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(ICAP_OVERSCAN, MSG_GETCURRENT)), TWOV_ALL);
    EXPECT_EQ(One(Ask(0x80CE, MSG_GETCURRENT)), TWOV_ALL);
    EXPECT_EQ(SetOne(ICAP_OVERSCAN, TWTY_UINT16, 128).rc, TWRC_CHECKSTATUS);  // only through 0x80CE

    // An overscan chosen by the application ends the length detection.
    ASSERT_EQ(SetOne(0x8108, TWTY_UINT16, 7).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_OVERSCAN, TWTY_UINT16, TWOV_AUTO).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(0x8108), 0);
    EXPECT_EQ(CurrentU16(0x800A), 160);  // the dependants keep their values
}

TEST_F(ImageSwitch, FilterAgainstTheModelsAllowedList) {
    EXPECT_EQ(Ask(ICAP_FILTER, MSG_GET).conType, TWON_ARRAY);
    EXPECT_EQ(One(Ask(ICAP_FILTER, MSG_GETDEFAULT)), TWFT_NONE);
    Cap c(ICAP_FILTER);
    unsigned char* p = c.Block(TWON_ARRAY, 6 + 4);
    Put(p, TWTY_UINT16);
    Put(p + 2, TW_UINT32{2});
    Put(p + 6, TWFT_RED);
    Put(p + 8, TWFT_GREEN);
    c.Done();
    Status s = Dispatch(MSG_SET, c);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(Ask(ICAP_FILTER, MSG_GET).items, std::vector<TW_UINT32>{TWFT_RED});

    // The master models have the custom filters, not white.
    s = SetOne(ICAP_FILTER, TWTY_UINT16, TWFT_WHITE);
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(SetOne(ICAP_FILTER, TWTY_UINT16, 0x8002).rc, TWRC_SUCCESS);
    PatchModel([](ScannerTableEntry& m) { m.DropoutFlags |= 0x08; });
    Ask(ICAP_FILTER, MSG_RESET);
    EXPECT_EQ(SetOne(ICAP_FILTER, TWTY_UINT16, TWFT_WHITE).rc, TWRC_SUCCESS);

    // Compliance bit 0x40: MSG_GET answers the first filter alone.
    UseModel(0x24, 0x40);
    EXPECT_EQ(One(Ask(ICAP_FILTER, MSG_GET)), TWFT_NONE);
    // scanctl's filters join the allowed list.
    struct {
        TW_UINT32 count;
        TW_UINT16 filters[2];
    } published{2, {TWFT_CYAN, TWFT_BLUE}};
    CAP_InitCapability(ICAP_FILTER, &published);
    EXPECT_EQ(One(Ask(ICAP_FILTER, MSG_GETCURRENT)), TWFT_CYAN);
    EXPECT_EQ(SetOne(ICAP_FILTER, TWTY_UINT16, TWFT_CYAN).rc, TWRC_SUCCESS);
    decltype(published) out{};
    CAP_GetSettingData(ICAP_FILTER, &out);
    EXPECT_EQ(out.count, 1u);
    EXPECT_EQ(out.filters[0], TWFT_CYAN);
}

TEST_F(ImageSwitch, LightSource) {
    EXPECT_EQ(Ask(ICAP_LIGHTSOURCE, MSG_GET).items,
              (std::vector<TW_UINT32>{TWLS_NONE, TWLS_RED, TWLS_GREEN, TWLS_BLUE}));
    Cap c(ICAP_LIGHTSOURCE);
    Enumeration(c, TWTY_UINT16, {TWLS_RED, TWLS_BLUE}, 1, 0);
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    int limited = 0;
    CAP_GetLimitationMode(ICAP_LIGHTSOURCE, &limited);
    EXPECT_EQ(limited, 1);
    EXPECT_EQ(CurrentU16(ICAP_LIGHTSOURCE), TWLS_BLUE);
    Ask(ICAP_LIGHTSOURCE, MSG_RESET);
    EXPECT_EQ(Ask(ICAP_LIGHTSOURCE, MSG_GET).items.size(), 4u);

    // A model list of one item takes scanctl's value.
    tamorcap::U16ListData& list = *tamorcap::ValueTables(0).lists[tamorcap::kListLightSource];
    const tamorcap::U16ListData saved = list;
    list.count = 1;
    list.initial = {1, 0, 0};
    UseModel(0x24);
    const TW_UINT16 white = TWLS_WHITE;
    CAP_InitCapability(ICAP_LIGHTSOURCE, &white);
    EXPECT_EQ(Ask(ICAP_LIGHTSOURCE, MSG_GET).items, std::vector<TW_UINT32>{TWLS_WHITE});
    Ask(ICAP_LIGHTSOURCE, MSG_RESET);  // a one-item list is not reloaded
    EXPECT_EQ(CurrentU16(ICAP_LIGHTSOURCE), TWLS_WHITE);
    list = saved;
}

}  // namespace
