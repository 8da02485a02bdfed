// The Device Info page against the simulated scanner: its list of what the
// scanner reports, the product-name rules, and the dump file.
#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DeviceInfoPage.h"
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/MessageBox.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using namespace shellext;


// Builds a 96-byte inquiry buffer with the product name at byte 16. The field is 16 bytes wide,
// padded with spaces and not null-terminated; a longer name is cut to fit.
std::vector<BYTE> Inquiry(const char* product) {
    std::vector<BYTE> q(96, 0);
    std::memset(q.data() + 16, ' ', 16);
    std::memcpy(q.data() + 16, product, std::min<size_t>(16, std::strlen(product)));
    return q;
}

// Two names fill all 16 bytes, so their last letters end exactly at the field's edge: "dij" counts
// as a suffix, "dj" does not. The dump name drops the padding, and "SIMSCAN DX100", which ends in
// digits, shrinks to "S".
TEST(ProductName, SuffixAndDumpNameFollowTheTrailingLetters) {
    struct Case {
        const char* product;
        int suffixI;
        const char* dumpName;
    } cases[] = {
        {"abcdef", 0, "abcdef"},
        {"ABCDEFGHIJKLMdij", 1, "ABCDEFGHIJKLMdij"},
        {"ABCDEFGHIJKLMNdj", 0, "ABCDEFGHIJKLMNdj"},
        {"SIMSCAN DX100", 0, "S"},
        {"Model 3000ex  ", 0, "Model 3000ex"},
    };
    for (const Case& c : cases) {
        const auto q = Inquiry(c.product);
        EXPECT_EQ(ProductIdHasSuffixI(q.data()), c.suffixI) << c.product;
        EXPECT_EQ(DumpProductName(q.data()), c.dumpName) << c.product;
    }
}

// The page set, the page records and the page data are shared by all tests in the process, so each
// test starts from fresh settings data and releases the device at its end.
class DeviceInfoPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
        DeviceSetData() = DeviceSetPageData{};
    }
    void Open(const char* ini) {
        ASSERT_NO_FATAL_FAILURE(shellext_test::WriteDevice0(ini));
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        // Both records need the newly opened device: the settings test sends its EEPROM commands
        // through the Device Set record, not the Device Info one.
        for (DevicePageKind k : {kPageDeviceInfo, kPageDeviceSet}) PageRecordOf(k).sti = ThePageSet().sti;
        RunDeviceCheck();
        ASSERT_EQ(ThePageSet().deviceState, 0);
    }
    void TearDown() override { ReleaseStiDevice(); }
    // The value of a label in the list, after opening every group once.
    static std::string Value(QTreeWidget* list, const char* label) {
        // Works on the list object of the started page, so the page has to be started before a
        // value is looked up.
        CTreeList& t = *DeviceInfoData().list;
        // A hit further down returns with its group still open, so a later call may find its label
        // here without a click.
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->text(0) == label) return list->topLevelItem(row)->text(1).toStdString();
        }
        // Open the groups one after another and look at their children.
        for (int head = 0; head < t.RowCount(); ++head) {
            t.ClickRow(head);
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                if (list->topLevelItem(row)->text(0) == label) return list->topLevelItem(row)->text(1).toStdString();
            // A second click on the same head closes the group again. From an all-closed list, the
            // next head is then at head + 1 and RowCount() is back to the number of groups.
            t.ClickRow(head);
        }
        // Tells a missing label apart from a row whose value is empty.
        return "<none>";
    }
};

TEST_F(DeviceInfoPageTest, ListsTheScannersIdentityAndFunctions) {
    Open("Model=36");
    auto page = CreateDeviceInfoPageWidget();
    ASSERT_TRUE(StartDeviceInfoPage(page.get()));
    auto* list = page->findChild<QTreeWidget*>("1004");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), "Function");
    // Counted before the first Value call, because opening a group adds its children to the rows.
    EXPECT_EQ(DeviceInfoData().list->RowCount(), 10);  // ten closed groups
    plat::test::SaveCheckedScreenshot(*page, "shellext-device-info");
    // Vendor and product are shown at their full inquiry widths of 8 and 16 characters, trailing
    // spaces included.
    EXPECT_EQ(Value(list, "Vendor Identification"), "Korvane ");
    EXPECT_EQ(Value(list, "Product Identification"), "SIMSCAN DX100   ");
    EXPECT_EQ(Value(list, "Interface"), "SCSI/USB");
    EXPECT_EQ(Value(list, "Max Paper Size"), "A4/Legal Size");
    EXPECT_EQ(Value(list, "Window Width"), "5100 pixel");
    EXPECT_EQ(Value(list, "On Board IPC"), "No");
    EXPECT_EQ(Value(list, "Serial Number"), "Not Defined");
}

TEST_F(DeviceInfoPageTest, ShowsDateAndSerialFromTheSettingImage) {
    Open("Model=36");
    // Date bytes 0, 2, 4 and serial 0x003039 in the scanner's settings.
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    // Address 96, a count of 7, then the seven data bytes. The serial is stored high byte first:
    // 0x3039 is 12345, shown padded to eight digits.
    const BYTE bytes[] = {96, 7, 0, 2, 4, 0, 0, 0x30, 0x39};
    ASSERT_EQ(RunDiagnosticCommand(&r, kDiagEepromWrite, bytes, sizeof bytes), 1);
    // The commit comes before the page is created, so the page starts with the new bytes already
    // in place.
    ASSERT_EQ(RunDiagnosticCommand(&r, kDiagEepromCommit, nullptr, 0), 1);
    auto page = CreateDeviceInfoPageWidget();
    ASSERT_TRUE(StartDeviceInfoPage(page.get()));
    auto* list = page->findChild<QTreeWidget*>("1004");
    EXPECT_EQ(Value(list, "Initial Use"), "00/02/04");
    EXPECT_EQ(Value(list, "Serial Number"), "00012345");
}

TEST_F(DeviceInfoPageTest, WritesTheDumpOnlyIntoAnExistingFolder) {
    Open("Model=36");
    auto page = CreateDeviceInfoPageWidget();
    ASSERT_TRUE(StartDeviceInfoPage(page.get()));
    const std::string windows = plat::test::MakeTempDir("windows");
    const std::string folder = plat::JoinPath(windows, "twain_32/Kvrscan32/DUMP");
    EXPECT_EQ(DumpEepromToFileIn(windows), 0);
    EXPECT_FALSE(std::filesystem::exists(folder));  // never created here
    std::filesystem::create_directories(folder);
    ASSERT_EQ(DumpEepromToFileIn(windows), 1);
    // The product is SIMSCAN DX100, whose dump name is "S", which gives EEPS.bin.
    const std::string dump = plat::test::ReadFile(plat::JoinPath(folder, "EEPS.bin"));
    ASSERT_EQ(dump.size(), kEepromDumpSize);
    // The cast matters where char is signed: 0xFF would otherwise compare as -1.
    EXPECT_EQ(static_cast<BYTE>(dump[20]), 0xFF);
    EXPECT_EQ(static_cast<BYTE>(dump[21]), 0x01);
    EXPECT_EQ(dump[52], 100);
    // Standard inquiry data holds the vendor name at byte 8; comparing seven characters leaves out
    // its padding space.
    EXPECT_EQ(dump.substr(1284 + 8, 7), "Korvane");
}

}  // namespace
