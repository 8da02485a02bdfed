// The Diagnosis page against the simulated scanner: the self test's
// outcome as the page reports it, the date it keeps in the registry and
// shows on the next start, and the roads of a device that is gone, a user
// who may not diagnose and a missing outside diagnosis library.
#include "panel/shellext/DiagnosisPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/MessageBox.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace shellext;

const std::string kHeader = "Scanner device detected next hardware error.";
const std::string kContact = "Contact hardware administrator or user support.";
const std::string kRemovePaper = "Diagnostic one more time, after removed paper on ADF.";

TEST(DiagnosisResult, TextsByCode) {
    struct Case {
        int code;
        std::string text;
    } const cases[] = {
        {-1, "General failure.\r\nAbort diagnostic."},
        {0, "Hardware error not detected."},
        {0x038001, kHeader + "\r\n\r\nJAM\r\n\r\n" + kRemovePaper},
        {0x048001, kHeader + "\r\n\r\nBlown carrier fuse\r\n\r\n" + kContact},
        {0x0B4300, kHeader + "\r\n\r\nMessage err\r\n\r\n" + kContact},
        {0x052C02, kHeader + "\r\n\r\nWrong window combination\r\n\r\n" + kContact},
        {0x077777, kHeader + "\r\n\r\nUnknown Error\r\n\r\n" + kContact},
        // What the self test's sense state gives for sense key 3.
        {3, kHeader + "\r\n\r\nUnknown Error\r\n\r\n" + kContact},
        // A flag bit is masked away before the look-up.
        {0x430000 | 0x8001, kHeader + "\r\n\r\nJAM\r\n\r\n" + kRemovePaper},
    };
    for (const Case& c : cases) EXPECT_EQ(DiagnosisResultText(c.code), c.text) << std::hex << c.code;
    EXPECT_EQ(DiagnosisErrorText(0x400000), "No paper on ADF");  // reachable only unmasked
}

class DiagnosisPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
        plat::ClearShownMessageBoxes();
        // No date kept yet for the device.
        RegKeyHelper reg;
        reg.Init(nullptr);
        reg.SetStringValue(2092, "SIMSCAN DX100", "", 1, 1);
        reg.SetStringValue(2092, "SIMSCAN VM100", "", 1, 1);
    }
    void TearDown() override { ReleaseStiDevice(); }
    static void UseDevice(const std::string& lines) { shellext_test::UseNamedDevice(lines); }
    // A started page of a new sheet.
    static std::unique_ptr<DiagnosisPage> StartPage(int admin = 1) {
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        RunDeviceCheck();
        ThePageSet().adminFlag = admin;
        auto page = std::make_unique<DiagnosisPage>();
        page->Start(nullptr);
        return page;
    }
    static QPushButton* Diagnose(DiagnosisPage& p) { return p.Widget()->findChild<QPushButton*>("4003"); }
};

TEST_F(DiagnosisPageTest, RunsTheSelfTestAndKeepsTheDate) {
    UseDevice("Model=36");
    std::string date;
    {
        auto page = StartPage();
        EXPECT_EQ(page->Report(), "not diagnosis yet.");
        ASSERT_TRUE(Diagnose(*page)->isEnabled());
        Diagnose(*page)->click();
        EXPECT_EQ(page->Report(), "Hardware error not detected.");
        plat::test::SaveCheckedScreenshot(*page->Widget(), "shellext-diagnosis-page");
        RegKeyHelper reg;
        reg.Init(nullptr);
        char stored[33] = {};
        ASSERT_TRUE(reg.QueryString(2092, "SIMSCAN DX100", stored, sizeof stored));
        date = stored;
        EXPECT_FALSE(date.empty());
    }
    auto again = StartPage();
    EXPECT_EQ(again->Report(), "not diagnosis yet.\r\nlast diagnosis date: " + date);
}

TEST_F(DiagnosisPageTest, ReportsTheSenseTheSelfTestLeaves) {
    // Sense key 3: the page's sense state is 3, the error text unknown.
    UseDevice("Model=36\nSelfTestSense=3,0x80,1");
    auto page = StartPage();
    Diagnose(*page)->click();
    EXPECT_EQ(page->Report(), kHeader + "\r\n\r\nUnknown Error\r\n\r\n" + kContact);
    // Any other sense key is a failed diagnosis: no date kept.
    UseDevice("Model=36\nSelfTestSense=4,0x80,1");
    RegKeyHelper reg;
    reg.Init(nullptr);
    reg.SetStringValue(2092, "SIMSCAN DX100", "", 1, 1);
    auto other = StartPage();
    Diagnose(*other)->click();
    EXPECT_EQ(other->Report(), "General failure.\r\nAbort diagnostic.");
    char stored[33] = {};
    reg.QueryString(2092, "SIMSCAN DX100", stored, sizeof stored);
    EXPECT_STREQ(stored, "");
}

TEST_F(DiagnosisPageTest, ADeviceGoneGivesAGeneralFailure) {
    UseDevice("Model=36");
    auto page = StartPage();
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                      "[Devices]\nCount=0\n"));
    Diagnose(*page)->click();
    ASSERT_FALSE(plat::ShownMessageBoxes().empty());
    EXPECT_EQ(plat::ShownMessageBoxes().back().text,
              "Specified device can't use now.\nCheck device power-on, or is used by other application.");
    EXPECT_EQ(page->Report(), "General failure.\r\nAbort diagnostic.");
}

TEST_F(DiagnosisPageTest, OnlyAnAdministratorMayDiagnose) {
    UseDevice("Model=36");
    auto page = StartPage(0);
    EXPECT_FALSE(Diagnose(*page)->isEnabled());
    EXPECT_EQ(page->Report(), "not diagnosis yet.");
}

// Device type 15 uses the outside library when it is installed; it is not
// in this package, and the page runs the self test itself.
TEST_F(DiagnosisPageTest, WithoutTheOutsideLibraryTypeFifteenRunsTheSelfTest) {
    UseDevice("Model=17");
    auto page = StartPage();
    ASSERT_EQ(ThePageSet().deviceType, 15);
    EXPECT_FALSE(page->LibraryLoaded());
    DiagwerkLibrary library;
    EXPECT_EQ(LoadDiagwerk(library), -1);
    Diagnose(*page)->click();
    EXPECT_EQ(page->Report(), "Hardware error not detected.");
}

}  // namespace

namespace {

using namespace shellext;

// The master's page hands type 15 to the outside library when it is
// installed; ulmarpanel's page never loads it.
TEST(LaterDiagnosisPage, UlmarNeverLoadsTheOutsideLibrary) {
    ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
    // The library goes into a folder of this test's own, so that the other
    // tests, which run beside it, find none.
    DiagwerkFolderOverride() = plat::test::MakeTempDir("xqp");
    const std::string path = DiagwerkPath();
    ASSERT_FALSE(path.empty());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(KORVANE_DIAGWERK_DOUBLE_PATH, path, std::filesystem::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(shellext_test::UseNamedDevice("Model=17"));  // type 15
    for (const char* build : {"dulvapanel", "sotekpanel", "ulmarpanel"}) {
        ASSERT_TRUE(SelectBuild(build));
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        ThePageSet().deviceType = 15;
        RunDeviceCheck();
        ThePageSet().adminFlag = 1;
        auto page = std::make_unique<DiagnosisPage>();
        page->Start(nullptr);
        const bool ulmar = std::string(build) == "ulmarpanel";
        EXPECT_EQ(page->LibraryLoaded(), !ulmar) << build;
        page->Widget()->findChild<QPushButton*>("4003")->click();
        EXPECT_EQ(page->Report(), ulmar ? "Hardware error not detected." : "diagnosed by the library\r\n\r\n") << build;
        page.reset();
        ReleaseStiDevice();
    }
    SelectBuild("dulvapanel");
    std::filesystem::remove(path);
    DiagwerkFolderOverride().clear();
}

}  // namespace
