// The Device Set page on an offscreen widget against the simulated
// scanner: it shows the counters it reads, clears the pick roller, and on
// Apply writes it to the scanner, where a new start of the page reads it.
#include "panel/shellext/DeviceSetPage.h"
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
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace shellext;

class DeviceSetPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
        ASSERT_NO_FATAL_FAILURE(shellext_test::WriteDevice0("Model=36"));
        plat::ClearShownMessageBoxes();
        DeviceSetData() = DeviceSetPageData{};
        DeviceSetData().powerMinutes = 15;
        OpenSheet();
        // Known counters: pick roller 3 x 500, pad 9 x 500.
        PageRecord& r = PageRecordOf(kPageDeviceSet);
        const BYTE pick[] = {0x3C, 2, 3, 0}, pad[] = {0x7C, 2, 9, 0};
        ASSERT_EQ(RunDiagnosticCommand(&r, kDiagEepromWrite, pick, sizeof pick), 1);
        ASSERT_EQ(RunDiagnosticCommand(&r, kDiagEepromWrite, pad, sizeof pad), 1);
        ASSERT_EQ(RunDiagnosticCommand(&r, kDiagEepromCommit, nullptr, 0), 1);
    }
    void TearDown() override { ReleaseStiDevice(); }
    // The sheet's page set for the device, as AddPages leaves it.
    static void OpenSheet() { shellext_test::OpenDeviceSetSheet(); }
    static QString Text(DeviceSetPage& p, int id) { return p.Widget()->findChild<QLineEdit*>(QString::number(id))->text(); }
    static void Click(DeviceSetPage& p, int id) { p.Widget()->findChild<QPushButton*>(QString::number(id))->click(); }
};

TEST_F(DeviceSetPageTest, ClearsThePickRollerAndWritesItOnApply) {
    {
        DeviceSetPage page;
        ASSERT_TRUE(page.Start());
        EXPECT_EQ(Text(page, 3018), "1500");
        EXPECT_EQ(Text(page, 1029), "4500");
        EXPECT_FALSE(page.Changed());
        plat::test::SaveCheckedScreenshot(*page.Widget(), "shellext-device-set");
        Click(page, 3010);
        EXPECT_TRUE(page.Changed());
        EXPECT_EQ(Text(page, 3018), "0");

        // Cancelled: nothing is written, the page stays changed.
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        EXPECT_EQ(page.Apply(), 0);
        EXPECT_TRUE(page.Changed());
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        ASSERT_EQ(page.Apply(), 1);
        EXPECT_FALSE(page.Changed());
        EXPECT_EQ(plat::ShownMessageBoxes().back().text, "Write to EEPROM\nOK?");
        page.End();
    }
    // A new start of the page reads what the scanner keeps.
    OpenSheet();
    DeviceSetPage again;
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(Text(again, 3018), "0");
    EXPECT_EQ(Text(again, 1029), "4500");
}

TEST_F(DeviceSetPageTest, ClearingAZeroCounterChangesNothing) {
    DeviceSetPage page;
    ASSERT_TRUE(page.Start());
    Click(page, 3010);
    ASSERT_TRUE(page.Changed());
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    ASSERT_EQ(page.Apply(), 1);
    Click(page, 3010);  // already 0
    EXPECT_FALSE(page.Changed());
    EXPECT_EQ(page.Apply(), 0);  // nothing to apply
}

}  // namespace
