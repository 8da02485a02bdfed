// Against the scanctl double, for what the real stack cannot be made to show:
// scanctl's larger hardware status record, a refused vendor DAT passed on to
// the application with its report, and the over/under crop views of a model
// whose scanctl offers them.
#include "source/tests/SettingTestSource.h"

#include "source/core/CustomVocabulary.h"
#include "source/core/VendorRecords.h"
#include "source/caps/CapabilityContainerRange.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;

class VendorDouble : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        ASSERT_TRUE(plat::test::WriteFile(kModuleDir + "/vdScanner.id", "12,Alpha\n"));
        ASSERT_TRUE(plat::test::WriteFile(kModuleDir + "/vdwReadThreadParam.ini", "[Common]\nMessageLevel=2\n"));
        ASSERT_NO_FATAL_FAILURE(s.Open(731));
    }
    void TearDown() override {
        unsetenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS");
        for (const char* f : {"vdScanner.id", "vdwReadThreadParam.ini"}) std::remove((kModuleDir + "/" + f).c_str());
    }
    TW_UINT16 Status() {
        TW_STATUS st{};
        st.ConditionCode = 0xEEEE;
        EXPECT_EQ(s.Call(DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
        return st.ConditionCode;
    }
    settingtest::OpenSource s;
};

// scanctl writes its full 32-byte status under the renamed id; the
// application's 10- and 12-byte records get their fields and nothing more.
TEST_F(VendorDouble, HardwareStatusFillsOnlyTheApplicationsRecord) {
    setenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS", "128,2", 1);  // no paper, manual feed
    struct Row {
        TW_UINT16 dat;
        size_t size;
    };
    for (const Row r : {Row{DAT_EXT_HWSTATUS, sizeof(tagTW_EXT_HWSTATUS)},
                        Row{DAT_EXT_HWSTATUS2, sizeof(tagTW_EXT_HWSTATUS2)}}) {
        SCOPED_TRACE(r.dat);
        std::vector<uint8_t> record(r.size + 22, 0xA5);
        const TW_UINT16 rc = s.Call(r.dat, MSG_GET, record.data());
        if (r.dat == DAT_EXT_HWSTATUS2) {
            // The double does not answer 0x8016: its refusal reaches the application.
            EXPECT_EQ(rc, TWRC_FAILURE);
            EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
        } else {
            ASSERT_EQ(rc, TWRC_SUCCESS);
            EXPECT_EQ(record[3], 0x80);
            EXPECT_EQ(record[4], 2);
        }
        for (size_t i = r.size; i < record.size(); ++i) ASSERT_EQ(record[i], 0xA5) << i;
    }
}

// A refusal of scanctl keeps its return and condition codes and is reported
// at message level 2 with the worker's location.
TEST_F(VendorDouble, RefusedDatsReachTheApplicationWithScanctlsCode) {
    struct Row {
        TW_UINT16 dat, msg;
        const char* location;
    };
    const Row rows[] = {
        {DAT_INQUIRY, MSG_GET, "-0807D1 )"},
        {DAT_EXT_CONSUMABLECOUNTER, MSG_GET, "-080AAA )"},
        {DAT_EXT_RESETCOUNT, MSG_SET, "-080AFD )"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.location);
        plat::ClearShownMessageBoxes();
        uint8_t record[128] = {};
        EXPECT_EQ(s.Call(r.dat, r.msg, record), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
        const auto boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // Class 4, code rc << 16 | condition code.
        EXPECT_NE(boxes[0].text.find(std::string("( 04-00010009") + r.location), std::string::npos) << boxes[0].text;
    }
}

// The margin's signed view is the settings window's: set and read there.
// scanctl lists the two device views for the source to offer them.
class OverUnderCrop : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS", "80D7,80D8", 1);
        ASSERT_TRUE(plat::test::WriteFile(kModuleDir + "/vdScanner.id", "12,Alpha\n"));
    }
    void TearDown() override {
        unsetenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS");
        std::remove((kModuleDir + "/vdScanner.id").c_str());
    }
    void Open() { s.Open(732); }
    TW_UINT16 GuiSet(TW_UINT16 capId, const std::vector<uint8_t>& record) {
        capstest::AppCap a(capId, TWON_ONEVALUE, record);
        return static_cast<TW_UINT16>(s.ds->dat_capability(MSG_SET, &a.cap, CALLMODE_GUI));
    }
    CTWAINContainer* C(TW_UINT16 id) { return s.ds->findCapability(id, true, CALLMODE_GUI); }
    TW_UINT32 Int(TW_UINT16 id) {
        TW_UINT32 v = 0xDEAD;
        CTWAINContainer* c = C(id);
        if (c && c->GetContainerKind() == CONTAINER_KIND_INT) static_cast<CTWAINContainerInt*>(c)->GetCurrent(v);
        return v;
    }
    double Margin() {
        float v = -1000.0f;
        CTWAINContainer* c = C(ICAP_EXT_OVUDCROP);
        if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
            static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(v);
        return v;
    }
    settingtest::OpenSource s;
};

TEST_F(OverUnderCrop, TheTwoViewsStayEqual) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto fix = [](double v) {
        const double whole = std::floor(v);
        return capstest::Bytes().u16(TWTY_FIX32).fix(static_cast<int16_t>(whole),
                                                     static_cast<uint16_t>((v - whole) * 65536));
    };
    auto u16 = [](TW_UINT32 v) { return capstest::OneValue(TWTY_UINT16, v); };
    struct Case {
        const char* what;
        TW_UINT16 cap;
        std::vector<uint8_t> record;
        TW_UINT32 mode, size;
        double margin;
        TW_UINT16 rc = TWRC_SUCCESS;
    };
    const Case cases[] = {
        // The margin's range has whole steps: the value kept is cut toward zero.
        {"negative margin -2.7", ICAP_EXT_OVUDCROP, fix(-2.7), 2, 2, -2},
        {"positive margin 5.9, kept within the range", ICAP_EXT_OVUDCROP, fix(5.9), 1, 5, 5, TWRC_CHECKSTATUS},
        {"zero margin", ICAP_EXT_OVUDCROP, fix(0), 0, 0, 0},
        {"mode 2 with size 3", ICAP_EXT_OVER_UNDER_CROP, u16(2), 2, 3, -3},
        {"size 5 in mode 2", ICAP_EXT_OVER_UNDER_CROPSIZE, u16(5), 2, 5, -5},
        {"size 0", ICAP_EXT_OVER_UNDER_CROPSIZE, u16(0), 2, 0, 0},
        {"mode off", ICAP_EXT_OVER_UNDER_CROP, u16(0), 0, 0, 0},
    };
    ASSERT_EQ(GuiSet(ICAP_EXT_OVER_UNDER_CROPSIZE, u16(3)), TWRC_SUCCESS) << CTWAINDS_Vondra::getConditionCode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(GuiSet(c.cap, c.record), c.rc) << CTWAINDS_Vondra::getConditionCode();
        EXPECT_EQ(Int(ICAP_EXT_OVER_UNDER_CROP), c.mode);
        EXPECT_EQ(Int(ICAP_EXT_OVER_UNDER_CROPSIZE), c.size);
        EXPECT_DOUBLE_EQ(Margin(), c.margin);
        if (c.cap == ICAP_EXT_OVUDCROP) {
            ASSERT_EQ(GuiSet(ICAP_EXT_OVER_UNDER_CROPSIZE, u16(3)), TWRC_SUCCESS);
        }
    }
}

// Models 64 and 65 find the page length with border detection: turning
// undefined image size on turns it off again and border detection on.
TEST(EdgeRulesOfModel64, UndefinedSizeGivesWayToBorderDetection) {
    plat::SetMessageBoxHeadless(true);
    ASSERT_TRUE(plat::test::WriteFile(kModuleDir + "/vdScanner.id", "64,Model 64\n"));
    TW_IDENTITY helper = settingtest::App(598);
    tagTW_EXT_SCANNERINFO info{64, 0, 0, 1};
    ASSERT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_SUCCESS);
    TW_IDENTITY app = settingtest::App(733), src{};
    auto ds = std::make_unique<CTWAINDS_Vondra>(app);
    ASSERT_EQ(ds->Initialize(), 0);
    ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    auto set = [&](TW_UINT16 id, TW_UINT16 type, TW_UINT32 v) {
        capstest::AppCap a(id, TWON_ONEVALUE, capstest::OneValue(type, v));
        return ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &a.cap);
    };
    auto current = [&](TW_UINT16 id) {
        TW_UINT32 v = 0xDEAD;
        CTWAINContainer* c = ds->findCapability(id, true, CALLMODE_GUI);
        if (c && c->GetContainerKind() == CONTAINER_KIND_INT) static_cast<CTWAINContainerInt*>(c)->GetCurrent(v);
        if (c && c->GetContainerKind() == CONTAINER_KIND_BOOL) {
            bool b = false;
            static_cast<CTWAINContainerBool*>(c)->GetCurrent(b);
            v = b;
        }
        return v;
    };
    // Overscan on turns border detection off first.
    ASSERT_EQ(set(ICAP_OVERSCAN, TWTY_UINT16, TWOV_ALL), TWRC_SUCCESS);
    ASSERT_EQ(current(ICAP_AUTOMATICBORDERDETECTION), 0u);
    EXPECT_EQ(set(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 1), TWRC_SUCCESS);
    EXPECT_EQ(current(ICAP_UNDEFINEDIMAGESIZE), 0u);
    EXPECT_EQ(current(ICAP_AUTOMATICBORDERDETECTION), 1u);
    EXPECT_EQ(current(ICAP_AUTOMATICDESKEW), 0u);
    EXPECT_EQ(current(ICAP_OVERSCAN), 0u);
    ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
    std::remove((kModuleDir + "/vdScanner.id").c_str());
}

// With virtual duplex on, model 16 keeps its settings when the SDK gives it
// custom data: the set succeeds and changes nothing.
TEST(CustomDataOfModel16, TheSdkWithVirtualDuplexChangesNothing) {
    plat::SetMessageBoxHeadless(true);
    setenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS", "8033", 1);
    ASSERT_TRUE(plat::test::WriteFile(kModuleDir + "/vdScanner.id", "16,Model 16\n"));
    TW_IDENTITY helper = settingtest::App(598);
    tagTW_EXT_SCANNERINFO info{16, 0, 0, 1};
    ASSERT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_SUCCESS);
    TW_IDENTITY app = settingtest::App(734), src{};
    std::strcpy(app.ProductName, "Korvane Morvath SDK");
    auto ds = std::make_unique<CTWAINDS_Vondra>(app);
    ASSERT_EQ(ds->Initialize(), 0);
    ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    auto call = [&](TW_UINT16 dat, TW_UINT16 msg, void* data) { return ds->DS_Entry(&app, DG_CONTROL, dat, msg, data); };
    {
        capstest::AppCap a(CAP_EXT_VIRTUALDUPLEX, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 1));
        ASSERT_EQ(call(DAT_CAPABILITY, MSG_SET, &a.cap), TWRC_SUCCESS);
    }
    TW_CUSTOMDSDATA before{};
    ASSERT_EQ(call(DAT_CUSTOMDSDATA, MSG_GET, &before), TWRC_SUCCESS);
    const TW_HANDLE beforeHandle = before.hData;
    const std::vector<uint8_t> document = capstest::Take(beforeHandle);
    // Not a document at all, and still accepted without a change.
    const std::vector<uint8_t> junk(32, 'x');
    TW_CUSTOMDSDATA given{static_cast<TW_UINT32>(junk.size()), capstest::MakeHandle(junk)};
    EXPECT_EQ(call(DAT_CUSTOMDSDATA, MSG_SET, &given), TWRC_SUCCESS);
    const TW_HANDLE givenHandle = given.hData;
    _DSM_Free(givenHandle);
    TW_CUSTOMDSDATA after{};
    ASSERT_EQ(call(DAT_CUSTOMDSDATA, MSG_GET, &after), TWRC_SUCCESS);
    const TW_HANDLE afterHandle = after.hData;
    EXPECT_EQ(capstest::Take(afterHandle), document);
    ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
    unsetenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS");
    std::remove((kModuleDir + "/vdScanner.id").c_str());
}

}  // namespace
