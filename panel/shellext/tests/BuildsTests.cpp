// The per-model builds of the extension: each module registers its own
// classes under its own device class and carries its version; the device
// types of its model table and of an unlisted device; and the command
// variants of the builds (parameter-list length, power-saving byte, the
// counter in the vendor block), checked on the simulated scanner.
#include "panel/shellext/DeviceInfoPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/ShellExt.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/com/Registration.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "simscanner/SimScanner.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace shellext;

TEST(Builds, EveryBuildHasIdentifiersOfItsOwn) {
    std::set<std::string> ids;
    int builds = 0;
    for (const BuildProfile* p = BuildProfiles(); p->name; ++p, ++builds)
        for (const plat::GUID* g : {&p->wiaUiExtension, &p->shellExt, &p->deviceUiClass, &p->typeLibrary})
            EXPECT_TRUE(ids.insert(plat::GuidToString(*g)).second) << p->name;
    EXPECT_EQ(builds, 19);
    EXPECT_EQ(shellext_test::FindBuild("ostivpanel")->unlistedType, 20);
    EXPECT_EQ(shellext_test::FindBuild("quarnpanel")->unlistedType, 20);
    EXPECT_EQ(shellext_test::FindBuild("kemlopanel")->unlistedType, 21);
    EXPECT_FALSE(InSet(shellext_test::FindBuild("ostivpanel")->tableTypes, 20));
    EXPECT_TRUE(InSet(shellext_test::FindBuild("quarnpanel")->tableTypes, 18));
}

class BuildsOnScanner : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
    }
    void TearDown() override {
        ReleaseStiDevice();
        SelectBuild("dulvapanel");
    }
    static void UseDevice(const std::string& lines) { shellext_test::UseNamedDevice(lines); }
    static void Open() {
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        PageRecordOf(kPageDeviceSet).sti = ThePageSet().sti;
        RunDeviceCheck();
    }
    static std::vector<SimScannerLoggedCommand> Log() {
        std::vector<SimScannerLoggedCommand> log(64);
        uint32_t n = 0;
        EXPECT_EQ(SimScannerGetCommandLog(0, log.data(), static_cast<uint32_t>(log.size()), &n, 1), 0);
        log.resize(n);
        return log;
    }
    static HRESULT Register(const char* path) {
        plat::HMODULE module = plat::LoadLibraryA(path);
        EXPECT_NE(module, nullptr) << path;
        if (!module) return plat::E_FAIL;
        auto reg = reinterpret_cast<HRESULT (*)()>(plat::GetProcAddress(module, "DllRegisterServer"));
        return reg ? reg() : plat::E_FAIL;
    }
};

// The ostiv build's module in a sheet: it registers under its own device
// class with its version, and a device without a row of a type it lists
// (type 20 stands for unlisted there) gets no page.
TEST_F(BuildsOnScanner, AnOstivModuleOffersNoPageForADeviceItDoesNotList) {
    ASSERT_EQ(Register(KORVANE_OSTIVPANEL_PATH), plat::S_OK);
    char version[64] = {};
    GetFileVersionString(KORVANE_OSTIVPANEL_PATH, version);
    EXPECT_STREQ(version, "2.5.000.14");
    const BuildProfile* ostiv = shellext_test::FindBuild("ostivpanel");
    UseDevice("Model=24");  // SIMSCAN HK100, type 19: listed
    {
        plat::PropertySheet sheet("SimScanner Properties");
        ASSERT_EQ(plat::OpenDeviceSheetExtensions(sheet, ostiv->deviceUiClass, "SimScanner-0000", plat::WiaItemTypeRoot),
                  1);
        EXPECT_EQ(sheet.PageCount(), 4);
        sheet.Show();
        sheet.PressButton(plat::PSBTN_CANCEL);
    }
    UseDevice("Model=19");  // SIMSCAN GT100: a type-20 row elsewhere
    {
        plat::PropertySheet sheet("SimScanner Properties");
        ASSERT_EQ(plat::OpenDeviceSheetExtensions(sheet, ostiv->deviceUiClass, "SimScanner-0000", plat::WiaItemTypeRoot),
                  1);
        EXPECT_EQ(sheet.PageCount(), 0);
    }
    // In this process the same rule.
    UseDevice("Model=19");
    ASSERT_TRUE(SelectBuild("ostivpanel"));
    Open();
    EXPECT_EQ(ThePageSet().deviceType, 20);
    EXPECT_EQ(ThePageSet().modelRow, -1);
    EXPECT_EQ(ThePageSet().deviceState, 1);
    SelectBuild("dulvapanel");
    Open();
    EXPECT_EQ(ThePageSet().deviceType, 20);
    EXPECT_EQ(ThePageSet().deviceState, 0);
}

TEST_F(BuildsOnScanner, KemloKeepsTheOneByteLengthForTypeTwenty) {
    ASSERT_EQ(Register(KORVANE_KEMLOPANEL_PATH), plat::S_OK);
    ASSERT_TRUE(SelectBuild("kemlopanel"));
    std::vector<BYTE> data(300, 0);
    UseDevice("Model=24");  // type 19: a 16-bit length
    Open();
    ASSERT_EQ(ThePageSet().deviceType, 19);
    Log();
    RunDiagnosticCommand(&PageRecordOf(kPageDeviceSet), kDiagEepromWrite, data.data(), 300);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].cdb[0], 0x1D);
    EXPECT_EQ(log[0].cdb[3], 0x01);
    EXPECT_EQ(log[0].cdb[4], (316 & 0xFF));
    UseDevice("Model=19");  // type 20: at most 255 bytes, nothing longer is sent
    Open();
    ASSERT_EQ(ThePageSet().deviceType, 20);
    Log();
    EXPECT_EQ(RunDiagnosticCommand(&PageRecordOf(kPageDeviceSet), kDiagEepromWrite, data.data(), 300), 0);
    EXPECT_TRUE(Log().empty());
    BYTE small[] = {0, 1, 7, 0};
    ASSERT_EQ(RunDiagnosticCommand(&PageRecordOf(kPageDeviceSet), kDiagEepromWrite, small, sizeof small), 1);
    log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].cdb[3], 0);
}

TEST_F(BuildsOnScanner, KemloSendsTheVendorBlockAsReadOnTypeThirteen) {
    UseDevice("Model=36");  // type 13
    Open();
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    BYTE block[kVendorBlockSize] = {};
    ASSERT_EQ(ReadVendorBlock(&r, block), 1);
    const BYTE b0 = block[0], b1 = block[1];
    ASSERT_TRUE(SelectBuild("kemlopanel"));
    ASSERT_EQ(WriteVendorBlock(&r, block, 0x1234), 1);
    BYTE again[kVendorBlockSize] = {};
    ASSERT_EQ(ReadVendorBlock(&r, again), 1);
    EXPECT_EQ(again[0], b0);
    EXPECT_EQ(again[1], b1);
    SelectBuild("dulvapanel");
    ASSERT_EQ(WriteVendorBlock(&r, again, 0x1234), 1);
    ASSERT_EQ(ReadVendorBlock(&r, block), 1);
    EXPECT_EQ(block[0], 0x34);
    EXPECT_EQ(block[1], 0x12);
}

TEST_F(BuildsOnScanner, QuarnWritesThePlainPowerSavingByteForTypeEighteen) {
    UseDevice("Model=36");
    Open();
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    ASSERT_TRUE(SelectBuild("quarnpanel"));
    struct Case {
        DeviceType type;
        WORD minutes;
        WORD sent;
    } const cases[] = {{14, 30, 0x86}, {18, 30, 0x1E}, {18, 5, 0x0F}, {16, 5, 0x83}};
    for (const Case& c : cases) {
        ThePageSet().deviceType = c.type;
        ASSERT_EQ(WritePowerSaveModePage(&r, c.minutes), 1);
        WORD back = 0;
        ASSERT_EQ(ReadPowerSaveModePage(&r, &back), 1);
        EXPECT_EQ(back, c.sent) << c.type << " " << c.minutes;
    }
    // The quarn build sends no power-saving page on type 19, dulvapanel does.
    ThePageSet().deviceType = 19;
    Log();
    EXPECT_EQ(WritePowerSaveModePage(&r, 30), 1);
    EXPECT_TRUE(Log().empty());
}

}  // namespace
