// The About page: the driver files' versions as the installed tree has
// them (the extension module's own version through the property-sheet
// host), the interface's rows, the default support link and its hover
// colour.
#include "panel/shellext/AboutPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ShellExt.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace shellext;

TEST(AboutFiles, MiniDriverAndClassDriverFolderByTypeAndInterface) {
    struct Case {
        WORD type;
        bool usb;
        const char* file;
    } const cases[] = {
        {20, true, "%s/dulvau-x64.dll"},  {20, false, "%s/dulva-x64.dll"},  {17, false, "%s/dulva-x64.dll"},
        {15, true, "%s/KVRZAUSB.DLL"},    {15, false, "%s/KVRSCMUSD.DLL"},  {8, true, "%s/KVRPEUSB-x64.DLL"},
        {9, true, "%s/KVRFEUSB-x64.DLL"}, {9, false, "%s/KVRSCMUSD-x64.DLL"}, {6, true, "%s/KVRSCMUSB-x64.DLL"},
        {21, false, "%s/KVRSCMUSD-x64.DLL"},
    };
    for (const Case& c : cases) EXPECT_STREQ(MiniDriverFileFormat(c.type, c.usb), c.file) << c.type << c.usb;
    EXPECT_EQ(ClassDriverFolder("/w/system32"), "/w/system32/Drivers");
    EXPECT_EQ(ClassDriverFolder("/w/system"), "/w/system32/Drivers");
}

class AboutPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
    }
    void TearDown() override { ReleaseStiDevice(); }
    static void UseDevice(const std::string& lines) { shellext_test::UseNamedDevice(lines); }
    static std::unique_ptr<AboutPage> StartPage() {
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        RunDeviceCheck();
        auto page = std::make_unique<AboutPage>();
        page->Start(nullptr);
        return page;
    }
    static QString Text(QWidget* page, int id) { return page->findChild<QLabel*>(QString::number(id))->text(); }
    static bool Shown(QWidget* page, int id) { return !page->findChild<QLabel*>(QString::number(id))->isHidden(); }
};

TEST_F(AboutPageTest, TheExtensionInASheetShowsItsOwnVersion) {
    UseDevice("Model=36");
    ASSERT_NO_FATAL_FAILURE(shellext_test::RegisterDulvaPanel());
    plat::PropertySheet sheet("SimScanner Properties");
    ASSERT_EQ(plat::OpenDeviceSheetExtensions(sheet, CLSID_DeviceUiClass, "SimScanner-0000", plat::WiaItemTypeRoot), 1);
    sheet.Show();
    ASSERT_EQ(sheet.PageTemplate(3), 103u);
    ASSERT_TRUE(sheet.SelectPage(3));
    QWidget* page = plat::WidgetOfWindow(sheet.PageWindow(3));
    ASSERT_NE(page, nullptr);
    if (sheet.Window()) plat::test::SaveCheckedScreenshot(*sheet.Window(), "shellext-about-page");
    EXPECT_EQ(Text(page, 1036), "2.8.002.1");
    EXPECT_EQ(Text(page, 1033), "not found");  // no such file in this tree
    EXPECT_EQ(Text(page, 1014), "https://www.korvane.example/support/");
    sheet.PressButton(plat::PSBTN_CANCEL);
}

TEST_F(AboutPageTest, TheInterfaceChoosesTheMapperRow) {
    UseDevice("Model=19\nPortName=\\\\.\\Usbscan0");  // type 20 on USB
    {
        auto page = StartPage();
        ASSERT_EQ(ThePageSet().deviceType, 20);
        EXPECT_TRUE(Shown(page->Widget(), 1012));
        EXPECT_FALSE(Shown(page->Widget(), 1011));
        EXPECT_EQ(Text(page->Widget(), 1035), "not found");
    }
    UseDevice("Model=19");
    auto page = StartPage();
    EXPECT_FALSE(Shown(page->Widget(), 1012));
    EXPECT_TRUE(Shown(page->Widget(), 1011));
    // The device's scanner library is not installed in this tree.
    EXPECT_EQ(Text(page->Widget(), 1034), "not found");
}

TEST_F(AboutPageTest, TheLinkTakesTheHoverColourAndGivesItBack) {
    UseDevice("Model=36");
    auto page = StartPage();
    EXPECT_EQ(page->LinkTarget(), "https://www.korvane.example/support/");
    QLabel* link = page->Widget()->findChild<QLabel*>("1014");
    EXPECT_EQ(link->size(), link->sizeHint());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(link, &enter);
    EXPECT_TRUE(page->LinkHovered());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    // While the pointer is on the link the timer's tick keeps the colour;
    // once it left, the tick gives the blue back.
    page->OnTimer(1);
    EXPECT_TRUE(page->LinkHovered());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    page->OnTimer(1);
    EXPECT_FALSE(page->LinkHovered());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

}  // namespace
