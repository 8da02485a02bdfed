// The About page of the later builds: each build's mini driver by device
// type and interface, and the versions of the files the page finds.
#include "panel/shellext/AboutPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/base/Paths.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shellext;

// Checks the mini driver name chosen for a build, device type and interface, first straight from
// the lookup and then through a started About page. The selected build and the page set are shared
// by the whole process, so StartPage selects the build, reopens the device and runs the device
// check before it creates the page. The expected version comes from a real module copied into the
// system folder under the mini driver's name.
TEST(LaterAboutFiles, EachBuildListsItsMiniDriverByTypeAndInterface) {
    const struct {
        const char* build;
        WORD type;
        bool usb;
        const char* file;
    } cases[] = {
        {"pirnopanel", 17, true, "%s/pirnocapu-x64.dll"},  {"pirnopanel", 18, false, "%s/KVRSCMUSD.DLL"},
        {"raskopanel", 16, false, "%s/raskocap-x64.dll"},  {"raskopanel", 13, true, "%s/KVRFEUSB-x64.DLL"},
        {"resmapanel", 16, true, "%s/resmacapu-x64.dll"},  {"resmapanel", 15, true, "%s/KVRZAUSB.DLL"},
        {"sotekpanel", 15, false, "%s/KVRSCMUSD.DLL"},     {"sotekpanel", 15, true, "%s/sotekcapu-x64.dll"},
        {"trivopanel", 15, false, "%s/trivocap-x64.dll"},  {"jorvapanel", 15, true, "%s/jorvacapu-x64.dll"},
        {"ulmarpanel", 14, false, "%s/ulmarcap-x64.dll"},  {"ulmarpanel", 15, true, "%s/KVRSCMUSB-x64.DLL"},
        {"sotekpanel", 8, true, "%s/KVRPEUSB-x64.DLL"},    {"trivopanel", 9, true, "%s/KVRFEUSB-x64.DLL"},
        {"jorvapanel", 9, false, "%s/KVRSCMUSD-x64.DLL"},  {"raskopanel", 17, true, "%s/KVRSCMUSB-x64.DLL"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SelectBuild(c.build));
        EXPECT_STREQ(MiniDriverFileFormat(c.type, c.usb), c.file) << c.build << " " << c.type << " " << c.usb;
    }
    // A plain TEST has no TearDown, so the default build is put back here for the tests that
    // follow.
    SelectBuild("dulvapanel");
}

class LaterAboutPageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner()); }
    void TearDown() override {
        ReleaseStiDevice();
        SelectBuild("dulvapanel");
        std::error_code ec;
        // The error code overload keeps a file that is already gone from throwing during cleanup.
        for (const std::string& f : placed_) std::filesystem::remove(f, ec);
    }
    std::unique_ptr<AboutPage> StartPage(const char* build, const std::string& lines) {
        // The build comes first because the device type is looked up in the selected build's table
        // when the device is opened.
        EXPECT_TRUE(SelectBuild(build));
        shellext_test::UseNamedDevice("Model=36\n" + lines);
        // A test may call StartPage twice; the device of the earlier call has to be let go before
        // the new description can take effect.
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        RunDeviceCheck();
        auto page = std::make_unique<AboutPage>();
        page->Start(nullptr);
        return page;
    }
    // A module with a version resource installed under this name in the
    // system folder.
    void PlaceVersionedFile(const std::string& name) {
        const std::string folder = SystemFolderPath();
        std::filesystem::create_directories(folder);
        const std::string to = plat::JoinPath(folder, name);
        // The quarnpanel module serves only as a carrier of a version resource. Overwriting lets
        // the copy succeed when a file of that name is already there.
        std::filesystem::copy_file(KORVANE_QUARNPANEL_PATH, to, std::filesystem::copy_options::overwrite_existing);
        placed_.push_back(to);
    }
    static QString Text(QWidget* page, int id) { return page->findChild<QLabel*>(QString::number(id))->text(); }
    // isHidden reports whether the control itself was hidden; isVisible would also be false for as
    // long as the page is not on the screen.
    static bool Shown(QWidget* page, int id) { return !page->findChild<QWidget*>(QString::number(id))->isHidden(); }

    std::vector<std::string> placed_;
};

TEST_F(LaterAboutPageTest, TheSotekTypeFifteenListsItsOwnMiniDriverOnUsbOnly) {
    PlaceVersionedFile("sotekcapu-x64.so");
    {
        auto page = StartPage("sotekpanel", "DeviceName=Sotek 8120\nPortName=\\\\.\\Usbscan0");
        ASSERT_EQ(ThePageSet().deviceType, 15);
        EXPECT_EQ(Text(page->Widget(), 1035), "2.5.000.7");  // the file installed under the USB name
        EXPECT_TRUE(Shown(page->Widget(), 1012));
        EXPECT_FALSE(Shown(page->Widget(), 1011));
        EXPECT_TRUE(Shown(page->Widget(), 1024));
    }
    // Only the port name differs from the first case. The type is still 15, but the lookup now
    // gives KVRSCMUSD.DLL, so the USB file still in the folder does not count.
    auto page = StartPage("sotekpanel", "DeviceName=Sotek 8120\nPortName=SCSI0");
    EXPECT_EQ(Text(page->Widget(), 1035), "not found");  // KVRSCMUSD.DLL is not installed
    EXPECT_FALSE(Shown(page->Widget(), 1012));
    EXPECT_TRUE(Shown(page->Widget(), 1011));
}

TEST_F(LaterAboutPageTest, AnOlderTypeTakesTheInterfaceFromItsModelRow) {
    PlaceVersionedFile("KVRSCMUSD-x64.so");
    // A type-9 product whose capability row is not USB only: a USB port
    // name does not make it a USB device.
    auto page = StartPage("trivopanel", "DeviceName=Kestro 9010\nPortName=\\\\.\\Usbscan0");
    ASSERT_EQ(ThePageSet().deviceType, 9);
    // For type 9 over USB trivopanel names KVRFEUSB-x64.DLL, which this test does not place.
    // Finding a version therefore shows that the non-USB name was used.
    EXPECT_EQ(Text(page->Widget(), 1035), "2.5.000.7");
    EXPECT_FALSE(Shown(page->Widget(), 1012));
    EXPECT_TRUE(Shown(page->Widget(), 1011));
}

}  // namespace
