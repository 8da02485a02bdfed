// The collector's dialog, offscreen: "Unknown" everywhere before a run, the
// values on the tab pages after "Get Information", the buttons locked while a
// run shows its box, the output box unchecked, the current adapter's values
// after an all-adapters run, and the about box.
#include "tools/devinfoc/DevinfocApp.h"
#include "tools/devinfoc/MainDialog.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"
#include "simscanner/SimScanner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace devinfoc::dialog_tests {
namespace {

namespace fs = std::filesystem;

// Runs during static initialisation, before the first test. SetUp asserts the result, so a library
// that could not be held stops a test before its dialog is built.
const bool kLibraryHeld = plat::test::HoldTreeLibrary("devinfoc/RztScInfo.so");

// The dialog works on the fixture's own app and data. A test may therefore change app after SetUp,
// as with target = "ALL", and the next click on button "1" uses it; app.exitCode can be read once
// the click returns.
class DevinfocDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt picks its platform when the application object is constructed, so the variable is set
        // before PrepareWidgetThread. The last argument replaces a value already in the
        // environment; with KORVANE_SCREENSHOT_DIR set, that value is kept.
        if (!std::getenv("KORVANE_SCREENSHOT_DIR")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(plat::PrepareWidgetThread());
        ASSERT_TRUE(kLibraryHeld);
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        // The success mark and the list of shown boxes live outside the fixture. Without clearing
        // them, one test's success or boxes would reach the next.
        ClearSuccessSeenForTests();
        out = plat::test::MakeTempDir("out");
        app.folder = out;
        app.baseName = "dlg";
        library = plat::LoadLibraryA("RztScInfo.dll");
        ASSERT_NE(library, nullptr);
        app.library = library;
        // Folder and base name must be set by now because they become paths on the dialog: out and
        // "dlg" give out/dlg.xml in label 1012 and out/dlg.log in 1017.
        InitDialogData(data, app);
        dialog = CreateMainDialog(app, data);
        w = dialog->Window();
    }
    void TearDown() override {
        // The window goes before the library that its app refers to; w dangles from here on.
        dialog.reset();
        plat::FreeLibrary(library);
        plat::SetMessageBoxHeadless(false);
        // SetUp does not turn this off, so it is undone here, which also covers a test left early
        // by an ASSERT.
        plat::SetMessageBoxShowOffscreen(false);
    }
    template <class T>
    T* In(const char* id) {
        // findChild gives null unless both the object name and the type T match, and the callers
        // dereference the result at once.
        return w->findChild<T*>(id);
    }
    std::string Text(const char* id) { return In<QLabel>(id)->text().toStdString(); }

    std::string out;
    plat::HMODULE library = nullptr;
    AppOptions app;
    MainDialogData data;
    // Declared after app and data so that it is destroyed before them.
    std::unique_ptr<MainDialogWindow> dialog;
    QWidget* w = nullptr;
};

TEST_F(DevinfocDialog, ShowsTheValuesAfterGetInformation) {
    // A child of a window that was never shown reports isVisible() as false, so without this the
    // checks on 1016 and 1013 would prove nothing.
    w->show();
    EXPECT_EQ(w->windowTitle().toStdString(), "Device Infomation collector");
    auto* tabs = In<QTabWidget>("1051");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(3).toStdString(), "DriverVersion");
    EXPECT_EQ(Text("1012"), out + "/dlg.xml");
    EXPECT_EQ(Text("1017"), out + "/dlg.log");
    for (const char* id : {"1001", "1002", "1010", "1062", "1008", "1003", "1014", "1018"}) EXPECT_EQ(Text(id), "Unknown") << id;
    EXPECT_FALSE(In<QCheckBox>("1016")->isVisible());
    EXPECT_FALSE(In<QPushButton>("1013")->isVisible());
    EXPECT_TRUE(In<QCheckBox>("1000")->isChecked());
    EXPECT_FALSE(In<QCheckBox>("1021")->isChecked());
    plat::test::TakeWindowShot(w, "devinfoc_before");

    // click() returns only when the run is over, so the labels can be read on the next line.
    In<QPushButton>("1")->click();
    EXPECT_EQ(Text("1001"), "SIMSCAN DX100");
    EXPECT_EQ(Text("1002"), "KVR1234560A");
    EXPECT_EQ(Text("1052"), "SCSI");
    EXPECT_TRUE(In<QCheckBox>("1054")->isChecked());
    EXPECT_FALSE(In<QCheckBox>("1054")->isEnabled());
    EXPECT_EQ(Text("1011"), "Not Available");
    EXPECT_FALSE(In<QCheckBox>("1020")->isChecked());
    EXPECT_EQ(Text("1003"), "Success to connect with the scanner!!");
    EXPECT_EQ(Text("1014"), "Success to create log file");
    EXPECT_EQ(Text("1018"), "There is no scanner error");
    EXPECT_TRUE(fs::exists(out + "/dlg.xml"));
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    tabs->setCurrentIndex(0);
    plat::test::TakeWindowShot(w, "devinfoc_device_info");
    tabs->setCurrentIndex(3);
    plat::test::TakeWindowShot(w, "devinfoc_driver_version");

    // The about box of the window's menu.
    QTimer::singleShot(0, [] {
        // The timer is queued before about->trigger(), because that call stays in the box's own
        // event loop. The timer fires there, finds the visible top-level widget "100" and presses
        // its button "1", which lets trigger() return.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "100" && top->isVisible()) {
                plat::test::TakeWindowShot(top, "devinfoc_about");
                top->findChild<QPushButton*>("1")->click();
            }
    });
    QAction* about = w->findChild<QAction*>("16");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text().toStdString(), "Version Info(&A)...");
    about->trigger();
}

// The error box of a failed run is shown over the dialog while its buttons
// and visible check boxes are locked; they come back after it.
TEST_F(DevinfocDialog, ARunLocksTheControlsUntilItsBoxIsAnswered) {
    w->show();
    plat::SetMessageBoxHeadless(false);
    plat::SetMessageBoxShowOffscreen(true);
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    std::vector<bool> enabled;
    std::string boxText;
    QTimer* poll = new QTimer(w);
    QObject::connect(poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                boxText = box->text().toStdString();
                // The lock has to be sampled before the box is answered, since the answer lets the
                // run finish and unlock the controls. One sampling adds four entries, so the later
                // comparison with four false values also fails if a second box is met.
                for (const char* id : {"1", "2", "1000", "1021"}) enabled.push_back(w->findChild<QWidget*>(id)->isEnabled());
                box->buttons().front()->click();
            }
    });
    poll->start(5);
    In<QPushButton>("1")->click();
    // The timer belongs to w and outlives this function, while its lambda refers to locals, so it
    // must stop before they go.
    poll->stop();
    EXPECT_EQ(boxText, "Scanner not found or Scanner in use");
    EXPECT_EQ(enabled, std::vector<bool>(4, false));
    for (const char* id : {"1", "2", "1000", "1021"}) EXPECT_TRUE(w->findChild<QWidget*>(id)->isEnabled()) << id;
    EXPECT_EQ(Text("1003"), "Scanner not found or Scanner in use");
    EXPECT_EQ(app.exitCode, 1);
    // The simulated scanner's state is not part of the fixture, so later tests need it connected
    // again. The checks since the disconnect are EXPECTs, which do not leave the test before this
    // line.
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
}

TEST_F(DevinfocDialog, TheOutputBoxUncheckedWritesNoReport) {
    In<QCheckBox>("1000")->setChecked(false);
    In<QPushButton>("1")->click();
    EXPECT_EQ(Text("1014"), "Not creating log file");
    EXPECT_FALSE(fs::exists(out + "/dlg.xml"));
    EXPECT_EQ(Text("1001"), "SIMSCAN DX100");
    // The box stays as the user left it.
    EXPECT_FALSE(In<QCheckBox>("1000")->isChecked());
}

// A device status longer than its line (status 13) does not keep the next
// run from reading the options: no textless warning, the unchecked output
// box is taken.
TEST_F(DevinfocDialog, ALongDeviceStatusLeavesTheOptionsReadable) {
    const std::string folder = AdapterSettingsFolder();
    ASSERT_TRUE(plat::CreateDirectories(folder));
    const std::string file = folder + rzt::kAdapterSettingsFile;
    plat::WritePrivateProfileString("Common", "Total", "1", file.c_str());
    plat::WritePrivateProfileString("1", "IP", "10.0.0.1", file.c_str());
    app.adapterOption = true;
    app.target = "10.9.9.9";  // no adapter answers to it
    In<QPushButton>("1")->click();
    // An ASSERT, because with a shorter status the second run would prove nothing.
    ASSERT_GT(Text("1003").size(), 64u);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Text("1003").rfind("Can not communicate with Quillon.", 0), 0u);
    EXPECT_TRUE(fs::exists(out + "/dlg.xml"));
    // Removed so that the later check speaks for the second run alone.
    fs::remove(out + "/dlg.xml");
    In<QCheckBox>("1000")->setChecked(false);
    In<QPushButton>("1")->click();
    EXPECT_EQ(Text("1014"), "Not creating log file");
    EXPECT_FALSE(fs::exists(out + "/dlg.xml"));
    const auto boxes = plat::ShownMessageBoxes();
    // One box for each run. A textless warning would show up as a third box or as a text that
    // differs from label 1003.
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) EXPECT_EQ(box.text, Text("1003"));
}

TEST_F(DevinfocDialog, AnAllAdaptersRunShowsTheCurrentAdapter) {
    const std::string ini = plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini");
    plat::WritePrivateProfileString("Devices", "Count", "3", ini.c_str());
    const char* models[] = {"36", "37", "38"};  // DX100, DX110, DX200
    for (int i = 0; i < 3; ++i) plat::WritePrivateProfileString(("Device" + std::to_string(i)).c_str(), "Model", models[i], ini.c_str());
    const std::string folder = AdapterSettingsFolder();
    ASSERT_TRUE(plat::CreateDirectories(folder));
    const std::string file = folder + rzt::kAdapterSettingsFile;
    for (const auto& [section, key, value] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"Common", "Total", "3"}, {"Common", "Current", "2"}, {"Common", "Select", "2"},
             {"1", "IP", "10.0.0.1"}, {"2", "IP", "10.0.0.2"}, {"3", "IP", "10.0.0.3"}})
        plat::WritePrivateProfileString(section, key, value, file.c_str());
    app.adapterOption = true;
    app.target = "ALL";
    In<QPushButton>("1")->click();
    EXPECT_EQ(Text("1001"), "SIMSCAN DX110");
    EXPECT_EQ(Text("1034"), "10.0.0.2");
    EXPECT_TRUE(In<QCheckBox>("1038")->isChecked());
    // The default 0 tells a lost key from one that kept its 2 through the run.
    EXPECT_EQ(plat::GetPrivateProfileInt("Common", "Current", 0, file.c_str()), 2u);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

}  // namespace
}  // namespace devinfoc::dialog_tests
