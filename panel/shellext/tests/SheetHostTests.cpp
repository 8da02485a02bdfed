// The scanner's property sheet as a user meets it: the sheet host of the
// platform layer loads the registered extension module through the COM
// layer, the extension adds its pages, and the Device Set page runs in the
// sheet against the simulated scanner: its changes light the sheet's Apply
// button, Apply writes to the scanner (a new sheet reads it back), an
// apply the user cancels keeps Apply available, and a scanner that went
// away closes the sheet.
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
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QKeyEvent>
#include <QDialog>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace shellext;

void UseDevice(const char* lines) { shellext_test::WriteDevice0(lines); }

// Runs the event loop until the condition holds; false when it still does
// not after a generous bound (the events come at once).
bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class SheetHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
        plat::ClearShownMessageBoxes();
        // The installer's registration of the module.
        ASSERT_NO_FATAL_FAILURE(shellext_test::RegisterDulvaPanel());
    }
    // Known counters on the scanner (pick roller 3 x 500), written with
    // this test's own copy of the extension's commands.
    static void SetPickRoller(BYTE steps) {
        shellext_test::OpenSimDevice();
        PageRecordOf(kPageDeviceSet).sti = ThePageSet().sti;
        RunDeviceCheck();
        ASSERT_EQ(ThePageSet().deviceState, 0);
        const BYTE pick[] = {0x3C, 2, steps, 0};
        ASSERT_EQ(RunDiagnosticCommand(&PageRecordOf(kPageDeviceSet), kDiagEepromWrite, pick, sizeof pick), 1);
        ASSERT_EQ(RunDiagnosticCommand(&PageRecordOf(kPageDeviceSet), kDiagEepromCommit, nullptr, 0), 1);
        ReleaseStiDevice();
    }
    static int CommittedPickSteps() {
        uint8_t b[2] = {0xFF, 0xFF};
        if (SimScannerGetMemory(0, 1, 0x3C, b, 2) != 0) return -1;
        return b[0] | b[1] << 8;
    }
    // A sheet for the device, as the system opens it for the scanner.
    std::unique_ptr<plat::PropertySheet> Open() {
        auto sheet = std::make_unique<plat::PropertySheet>("SimScanner Properties");
        EXPECT_EQ(plat::OpenDeviceSheetExtensions(*sheet, CLSID_DeviceUiClass, "SimScanner-0000",
                                                  plat::WiaItemTypeRoot),
                  1);
        sheet->Show();
        return sheet;
    }
    static int IndexOf(plat::PropertySheet& s, UINT templateId) {
        for (int i = 0; i < s.PageCount(); ++i)
            if (s.PageTemplate(i) == templateId) return i;
        return -1;
    }
    static QWidget* DeviceSet(plat::PropertySheet& s) {
        const int i = IndexOf(s, 1027);
        if (i < 0 || !s.SelectPage(i)) return nullptr;
        return plat::WidgetOfWindow(s.PageWindow(i));
    }
    template <class T>
    static T* Control(QWidget* page, int id) {
        return page->findChild<T*>(QString::number(id));
    }
};

TEST_F(SheetHost, LoadsTheRegisteredExtensionAndAppliesTheDeviceSetPageToTheScanner) {
    UseDevice("Model=36");  // device type 13: counters, pick roller, lamp timer
    SetPickRoller(3);
    {
        auto sheet = Open();
        ASSERT_EQ(sheet->PageCount(), 4);
        EXPECT_EQ(sheet->PageTemplate(0), 1021u);
        EXPECT_EQ(sheet->PageTemplate(3), 103u);
        auto* tabs = sheet->Window()->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        const char* const captions[] = {"Diagnosis", "Device Info", "Device Set", "About"};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(tabs->tabText(i), captions[i]);
        QWidget* page = DeviceSet(*sheet);
        ASSERT_NE(page, nullptr);
        // The sheet opened on the empty first page grows to fit this one.
        EXPECT_GE(page->height(), page->minimumSizeHint().height());
        EXPECT_GE(page->width(), page->minimumSizeHint().width());
        if (sheet->Window()) plat::test::SaveCheckedScreenshot(*sheet->Window(), "shellext-property-sheet");
        // Type 13 with an imprinter, without a flatbed: brake-roller
        // wording, lamp time shown but not editable, no slider, the ink
        // line and its Clear button offered.
        EXPECT_EQ(Control<QLabel>(page, 1042)->text(), "Brake Roller:");
        EXPECT_EQ(Control<QLabel>(page, 3021)->text(), "Pick Roller :");
        EXPECT_EQ(Control<QLabel>(page, 3022)->text(), "");
        EXPECT_EQ(Control<QLabel>(page, 3023)->text(), "Remaining Ink:");
        EXPECT_FALSE(Control<QLineEdit>(page, 1032)->isHidden());
        EXPECT_FALSE(Control<QLineEdit>(page, 1032)->isEnabled());
        EXPECT_TRUE(Control<QSlider>(page, 202)->isHidden());
        EXPECT_TRUE(Control<QPushButton>(page, 3012)->isEnabled());
        EXPECT_FALSE(sheet->ApplyEnabled());

        EXPECT_EQ(Control<QLineEdit>(page, 3018)->text(), "1500");
        Control<QPushButton>(page, 3010)->click();
        EXPECT_EQ(Control<QLineEdit>(page, 3018)->text(), "0");
        EXPECT_TRUE(sheet->ApplyEnabled());

        // The user cancels the confirmation: nothing is written, and Apply
        // comes back once the page marks itself changed again.
        const size_t before = plat::ShownMessageBoxes().size();
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        ASSERT_TRUE(sheet->PressButton(plat::PSBTN_APPLYNOW));
        ASSERT_EQ(plat::ShownMessageBoxes().size(), before + 1);
        EXPECT_EQ(plat::ShownMessageBoxes().back().text, "Write to EEPROM\nOK?");
        EXPECT_TRUE(WaitFor([&] { return sheet->ApplyEnabled(); }));
        EXPECT_EQ(CommittedPickSteps(), 3);

        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        ASSERT_TRUE(sheet->PressButton(plat::PSBTN_OK));
        EXPECT_FALSE(sheet->IsOpen());
        EXPECT_EQ(CommittedPickSteps(), 0);
    }
    // A new sheet reads the cleared counter back from the scanner.
    auto again = Open();
    QWidget* page = DeviceSet(*again);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Control<QLineEdit>(page, 3018)->text(), "0");
    again->PressButton(plat::PSBTN_CANCEL);
}

// The quarn build's own module on a Quarn model (type 18 of its own table):
// an apply of another change keeps the power-saving minutes the scanner
// holds in byte 0x40, and a new sheet reads the same bytes back.
TEST_F(SheetHost, TheQuarnModelWritesItsPowerSavingTimeOnApply) {
    plat::HMODULE module = plat::LoadLibraryA(KORVANE_QUARNPANEL_PATH);
    ASSERT_NE(module, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(plat::GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), plat::S_OK);
    plat::CLSID device{};
    for (const BuildProfile* p = BuildProfiles(); p->name; ++p)
        if (std::string(p->name) == "quarnpanel") device = p->deviceUiClass;
    UseDevice("Model=36\nProduct=Quarn 7060\nDeviceName=Quarn 7060");
    {
        shellext_test::OpenSimDevice();
        PageRecordOf(kPageDeviceSet).sti = ThePageSet().sti;
        RunDeviceCheck();
        const BYTE minutes[] = {0x40, 1, 30, 0};
        ASSERT_EQ(RunDiagnosticCommand(&PageRecordOf(kPageDeviceSet), kDiagEepromWrite, minutes, sizeof minutes), 1);
        ASSERT_EQ(RunDiagnosticCommand(&PageRecordOf(kPageDeviceSet), kDiagEepromCommit, nullptr, 0), 1);
        ReleaseStiDevice();
    }
    auto committed = [](uint32_t at) {
        uint8_t b = 0xEE;
        return SimScannerGetMemory(0, 1, at, &b, 1) == 0 ? b : -1;
    };
    auto open = [&] {
        auto sheet = std::make_unique<plat::PropertySheet>("SimScanner Properties");
        EXPECT_EQ(plat::OpenDeviceSheetExtensions(*sheet, device, "SimScanner-0000", plat::WiaItemTypeRoot), 1);
        sheet->Show();
        return sheet;
    };
    const int pickBefore = committed(0x3C);
    {
        auto sheet = open();
        ASSERT_EQ(sheet->PageCount(), 4);  // a listed model: the device pages
        QWidget* page = DeviceSet(*sheet);
        ASSERT_NE(page, nullptr);
        // The build's own Quarn type: the pad and pick-roller rows, and the
        // power-saving time on the trackbar.
        EXPECT_EQ(Control<QLabel>(page, 1042)->text(), "Pad :");
        EXPECT_EQ(Control<QLabel>(page, 3021)->text(), "Pick Roller :");
        EXPECT_FALSE(Control<QSlider>(page, 202)->isHidden());
        Control<QSlider>(page, 202)->setValue(8);
        EXPECT_EQ(Control<QLineEdit>(page, 3025)->text(), "40");
        ASSERT_TRUE(sheet->ApplyEnabled());
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        ASSERT_TRUE(sheet->PressButton(plat::PSBTN_OK));
        EXPECT_FALSE(sheet->IsOpen());
    }
    EXPECT_EQ(committed(0x40), 40);
    EXPECT_EQ(committed(0x3C), pickBefore);
    auto again = open();
    ASSERT_NE(DeviceSet(*again), nullptr);
    EXPECT_EQ(Control<QLineEdit>(DeviceSet(*again), 3025)->text(), "40");  // read back from the device
    again->PressButton(plat::PSBTN_CANCEL);
    EXPECT_EQ(committed(0x40), 40);
}

TEST_F(SheetHost, AScannerGoneBeforeTheDeviceSetPageStartsClosesTheSheet) {
    UseDevice("Model=36");
    auto sheet = Open();
    ASSERT_EQ(sheet->PageCount(), 4);
    // The sheet's device is no longer there.
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                      "[Devices]\nCount=0\n"));
    const int i = IndexOf(*sheet, 1027);
    ASSERT_TRUE(sheet->SelectPage(i));
    ASSERT_FALSE(plat::ShownMessageBoxes().empty());
    EXPECT_EQ(plat::ShownMessageBoxes().back().text,
              "Specified device can't use now.\nCheck device power-on, or is used by other application.");
    plat::WidgetOfWindow(sheet->PageWindow(i))->repaint();
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
}

// A sheet that got no page leaves nothing behind in the loaded module: the
// next sheet of the same host looks its own device up.
TEST_F(SheetHost, ASheetWithoutPagesLeavesTheNextSheetItsOwnDevice) {
    UseDevice("Model=36\nDeviceName=Unknown 1");  // not in the model table
    {
        plat::PropertySheet first("SimScanner Properties");
        plat::OpenDeviceSheetExtensions(first, CLSID_DeviceUiClass, "SimScanner-0000", plat::WiaItemTypeRoot);
        EXPECT_EQ(first.PageCount(), 0);
    }
    UseDevice("Model=36");  // SIMSCAN DX100 now
    auto sheet = Open();
    ASSERT_EQ(sheet->PageCount(), 4);
    ASSERT_NE(DeviceSet(*sheet), nullptr);
    EXPECT_TRUE(sheet->IsOpen());
    sheet->PressButton(plat::PSBTN_CANCEL);
}

// The Offset button of the Device Set page in a sheet of the loaded module:
// the dialog shows the scanner's offsets, OK writes them to the scanner
// after the confirmation, and a new sheet's dialog shows what it keeps.
TEST_F(SheetHost, TheOffsetDialogInASheetWritesTheScannerAndANewSheetShowsIt) {
    UseDevice("Model=36");  // type 13 without flatbed: ADF(front) and ADF(back)
    auto committed = [](uint32_t at) {
        uint8_t b = 0xEE;
        return SimScannerGetMemory(0, 1, at, &b, 1) == 0 ? b : -1;
    };
    const int before = committed(53);
    ASSERT_GE(before, 0);
    // Runs the dialog of the page's Offset button, worked by `drive`; the
    // dialog is shown (the host is offscreen), the boxes it asks are not.
    auto runOffset = [](QWidget* page, const std::function<void(QWidget&)>& drive) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            plat::SetMessageBoxShowOffscreen(false);
            plat::SetMessageBoxHeadless(true);
            if (!d || d->objectName() != "205") return;
            ran = true;
            drive(*d);
            if (d->isVisible()) static_cast<QDialog*>(d)->reject();
        });
        plat::SetMessageBoxHeadless(false);
        plat::SetMessageBoxShowOffscreen(true);
        Control<QPushButton>(page, 4017)->click();
        plat::SetMessageBoxShowOffscreen(false);
        plat::SetMessageBoxHeadless(true);
        return ran;
    };
    auto step = [](QWidget& d, int editId, Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier), release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(d.findChild<QLineEdit*>(QString::number(editId)), &press);
        QCoreApplication::sendEvent(d.findChild<QLineEdit*>(QString::number(editId)), &release);
    };
    std::string shown;
    {
        auto sheet = Open();
        QWidget* page = DeviceSet(*sheet);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(runOffset(page, [&](QWidget& d) {
            shown = d.findChild<QLineEdit*>("1030")->text().toStdString();
            // Main offset of ADF(front) one step down, or up at the lower end.
            step(d, 1030, shown == "-4" ? Qt::Key_Up : Qt::Key_Down);
            plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
            d.findChild<QPushButton*>("1")->click();
            EXPECT_FALSE(d.isVisible());
        }));
        EXPECT_EQ(plat::ShownMessageBoxes().back().text, "Write to EEPROM\nOK?");
        sheet->PressButton(plat::PSBTN_CANCEL);
    }
    const int wanted = std::stoi(shown) + (shown == "-4" ? 1 : -1);
    const int after = committed(53);
    EXPECT_EQ(after & 0xF0, before & 0xF0);  // the sub offset as it was
    EXPECT_EQ(after & 0x0F, (wanted < 0 ? 0x08 : 0) | std::abs(wanted));
    auto again = Open();
    QWidget* page = DeviceSet(*again);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runOffset(page, [&](QWidget& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("1030")->text(), QString::number(wanted));
    }));
    again->PressButton(plat::PSBTN_CANCEL);
}

}  // namespace
