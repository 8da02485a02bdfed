// The GUI object's start-up, its windows and dialogs, and its profiles, on a
// table of source functions that records what the GUI asks of the source.
// The same object through the data source manager is tested with the source.
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/dialogs/PasswordDialog.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/helpers/PasswordHash.h"
#include "gui/twsourcegui/dialogs/ConfigDialog.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/easymode/Ui_EasyModeClass.h"
#include "gui/twsourcegui/mainwindow/EasyMode.h"
#include "gui/twsourcegui/mainwindow/GuiObjectParts.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "source/engine/ScanSetting.h"

#include "platform/config/Registry.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainTypes.h"
#include "platform/twain/TwainValues.h"

#include "gui/twsourcegui/tests/GuiObjectFixture.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/tests/ModalSteps.h"
#include "platform/testsupport/WindowShot.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStatusBar>
#include <QFrame>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace gui_object_windows_tests {

namespace {

struct Fake {
    std::vector<std::string> calls;
    uint32_t currentId = 4;
    uint32_t loadError = 0;
    uint32_t openFlags = 99;
    uint16_t showUI = 1;
    bool previewing = false;
    bool startOk = true;
    uint32_t trigger = 0;  // 0xA03C
    int32_t dsType = 0;
    TW_IDENTITY device{};
    std::vector<guitest::FakeProfile> profiles{{0, "Current Setting"}};
} g;
int g_store;  // the opaque store's address

SourceFunctions Functions() {
    SourceFunctions f{};
    f.profileOpen = [](CTWAINDS_Vondra*, uint16_t, uint32_t flags) -> void* {
        g.openFlags = flags;
        return &g_store;
    };
    f.profileClose = [](void*) { g.calls.push_back("close"); };
    f.profileGetCurrentID = [](void*, uint32_t* id) { return *id = g.currentId, 0u; };
    f.profileSetCurrentID = [](void*, uint32_t id) { return g.calls.push_back("current " + std::to_string(id)), 0u; };
    f.profileEnumA = [](void*, uint32_t, void** list, uint32_t* count) {
        *list = guitest::ProfileBlock(g.profiles, count);
        return 0u;
    };
    f.profileFree = [](void* p) { std::free(p); };
    f.profileGetMaxID = [](void*, uint32_t* id) { return *id = 99, 0u; };
    f.profileSaveW = [](void*, uint32_t id, const char16_t*, uint32_t) {
        return g.calls.push_back("save " + std::to_string(id)), 0u;
    };
    f.profileLoad = [](void*, uint32_t id) { return g.calls.push_back("load " + std::to_string(id)), g.loadError; };
    f.getShowUI = [](CTWAINDS_Vondra*) { return g.showUI; };
    f.isPreviewing = [](CTWAINDS_Vondra*) { return g.previewing; };
    f.startScanning = [](CTWAINDS_Vondra*) { return g.calls.push_back("start"), g.startOk; };
    f.doXferReadyEvent = [](CTWAINDS_Vondra*) { return g.calls.push_back("xferready"), true; };
    f.doCloseDSRequestEvent = [](CTWAINDS_Vondra*) { return g.calls.push_back("closereq"), true; };
    f.doCloseDSOkEvent = [](CTWAINDS_Vondra*) { return g.calls.push_back("closeok"), true; };
    f.getDsType = [](CTWAINDS_Vondra*) { return g.dsType; };
    f.deviceIdentity = []() -> const TW_IDENTITY* { return &g.device; };
    f.dsmLock = [](void* h) { return h; };
    f.dsmUnlock = [](void*) {};
    f.dsmFree = [](void* h) { std::free(h); };
    f.getCapContainer = [](CTWAINDS_Vondra*, void* data) -> int16_t {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        if (cap->Cap != 0xA03C) return TWRC_FAILURE;
        cap->ConType = TWON_ONEVALUE;
        auto* b = static_cast<uint8_t*>(std::calloc(1, 6));
        b[0] = TWTY_UINT16;
        std::memcpy(b + 2, &g.trigger, 4);
        cap->hContainer = b;
        return TWRC_SUCCESS;
    };
    return f;
}

using guitest::App;

// Runs action on the next modal dialog or box that shows.
void WhenShown(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        if (QWidget* modal = QApplication::activeModalWidget()) return action(modal);
        WhenShown(action);
    });
}

void SetConfig(const char* key, const QVariant& value) {
    GuiSystemSettings s;
    s.setValue(key, value);
}

class GuiObjectWindows : public guitest::GuiObjectFixture {
protected:
    void SetUp() override {
        g = Fake{};
        std::strcpy(g.device.ProductName, "Model 7 #2");
        Start(Functions());
    }
    int16_t Enable(uint16_t showUI, bool setupOnly = false, bool indicators = true, int32_t environment = 1) {
        TW_USERINTERFACE request{showUI, 0, nullptr};
        return ui->DisplayTWAINGUI(request, setupOnly, indicators, environment);
    }
};

TEST_F(GuiObjectWindows, EnableWithoutAnythingCreatesNothing) {
    EXPECT_EQ(Enable(0, false, false, 0), 0);
    EXPECT_EQ(ui->GetProgressOwner(), nullptr);
    EXPECT_EQ(ui->SystemSettings(), nullptr);
    EXPECT_EQ(ui->GetCScanSettingInstance(), nullptr);
    ui->DestroyTWAINGUI();
    EXPECT_TRUE(g.calls.empty());
    // Without a window but with indicators: the progress owner, settings
    // and store, no windows and no current window.
    EXPECT_EQ(Enable(0), 0);
    EXPECT_NE(ui->GetProgressOwner(), nullptr);
    EXPECT_NE(ui->GetCScanSettingInstance(), nullptr);
    EXPECT_EQ(ui->GetEasyModeInstance(), nullptr);
    EXPECT_EQ(ui->GetCurrentParent(), nullptr);
    EXPECT_EQ(ui->GetCurrentHandle(), nullptr);
    EXPECT_EQ(ui->GetPanelTimer(), nullptr);
}

TEST_F(GuiObjectWindows, WindowShownIsTheConfiguredKind) {
    // The default kind (simple) on the first enable.
    ASSERT_EQ(Enable(1), 0);
    ASSERT_NE(ui->GetEasyModeInstance(), nullptr);
    ASSERT_NE(ui->GetAddHookModeInstance(), nullptr);
    EXPECT_EQ(ui->GetDialogKind(), 1);
    EXPECT_TRUE(ui->GetEasyModeInstance()->isVisible());
    EXPECT_FALSE(ui->GetAddHookModeInstance()->isVisible());
    EXPECT_EQ(ui->GetCurrentParent(), ui->GetEasyModeInstance());
    EXPECT_EQ(ui->GetProgressOwner()->GetParentWidget(), ui->GetEasyModeInstance());
    EXPECT_NE(ui->GetPanelTimer(), nullptr);
    EXPECT_EQ(ui->GetDsOperationMode(), DS_OPERATION_NORMAL);
    // The user switches to the detailed window and back.
    ui->EasyModetoBasicMode();
    EXPECT_EQ(ui->GetDialogKind(), 2);
    EXPECT_FALSE(ui->GetEasyModeInstance()->isVisible());
    EXPECT_TRUE(ui->GetAddHookModeInstance()->isVisible());
    EXPECT_EQ(ui->GetProgressOwner()->GetParentWidget(), ui->GetAddHookModeInstance());
    ASSERT_TRUE(ui->saveUISettings());
    ui->DestroyTWAINGUI();
    EXPECT_EQ(ui->GetEasyModeInstance(), nullptr);

    // Showing the previous kind is off: the default kind again, though the
    // user last had the detailed one; then on.
    ASSERT_EQ(Enable(1), 0);
    EXPECT_EQ(ui->GetDialogKind(), 1);
    ui->DestroyTWAINGUI();
    SetConfig("Config/ShowPreviousDialog", 1);
    ASSERT_EQ(Enable(1), 0);
    EXPECT_EQ(ui->GetDialogKind(), 2);
    EXPECT_TRUE(ui->GetAddHookModeInstance()->isVisible());
    ui->DestroyTWAINGUI();
    SetConfig("Config/ShowPreviousDialog", 0);
    SetConfig("Config/DefaultDialog", 2);
    // Setting up only shows the window even with ShowUI 0.
    ASSERT_EQ(Enable(0, true, false, 1), 0);
    EXPECT_EQ(ui->GetDialogKind(), 2);
    EXPECT_EQ(ui->GetDsOperationMode(), DS_OPERATION_SETUPONLY);
    EXPECT_TRUE(ui->GetAddHookModeInstance()->isVisible());
}

TEST_F(GuiObjectWindows, ProgressDialogHoldsTheWindowWhileItIsUp) {
    ASSERT_EQ(Enable(1), 0);
    QWidget* simple = ui->GetEasyModeInstance();
    // The window's content is held, the window itself stays enabled.
    QWidget* content = ui->GetEasyModeInstance()->GetForm()->EasyModeFrame;
    EXPECT_NE(ui->ShowCancelDialog(), nullptr);
    EXPECT_TRUE(ui->IsProgressShown());
    EXPECT_FALSE(content->isEnabled());
    ui->CancelScan();
    EXPECT_FALSE(ui->IsProgressShown());
    EXPECT_TRUE(content->isEnabled());
    EXPECT_EQ(ui->GetProgressOwner()->GetDialog(), nullptr);

    // The progress dialog is not brought forward during an assisted scan.
    int activations = 0;
    QObject::connect(ui->GetProgressOwner(), &CancelScanThread::activateSignal, [&] { ++activations; });
    ui->ActivateCancelDialog();
    ui->OpenAssistedScan();
    EXPECT_TRUE(ui->IsAssistScanning());
    EXPECT_FALSE(simple->isEnabled());
    ui->ActivateCancelDialog();
    EXPECT_EQ(activations, 1);
    ui->CloseAssistedScan();
    EXPECT_FALSE(ui->IsAssistScanning());
    EXPECT_TRUE(simple->isEnabled());
}

TEST_F(GuiObjectWindows, ScanStartsOnlyWhenNothingElseRuns) {
    g.profiles = {{0, "Current Setting"}, {4, "Office", 1}};
    ASSERT_EQ(Enable(1), 0);
    // Both windows opened with the store's current profile.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"load 4", "load 4"}));
    g.calls.clear();
    g.previewing = true;
    ui->Scan();
    EXPECT_TRUE(g.calls.empty());
    g.previewing = false;
    ui->Scan();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"start", "xferready"}));
    EXPECT_TRUE(ui->IsProgressShown());  // the scan's progress stays up
    EXPECT_FALSE(ui->IsBusy());
    g.calls.clear();
    g.startOk = false;
    ui->Scan();  // refused: the dialog closes and the application is asked to close
    EXPECT_EQ(g.calls, (std::vector<std::string>{"start", "closereq"}));
    EXPECT_FALSE(ui->IsProgressShown());
}

TEST_F(GuiObjectWindows, ScanModeDialogExplainsTheScannersButtons) {
    EXPECT_EQ(QT_UI::ScanModeText(5),
              "To scan all pages continuously, click [Scan] button or press [Scan] button on scanner. You can also "
              "open and close the flatbed to start scanning.\n\nTo scan and adjusts image quality page by page, "
              "click [Assisted Scan] button.\n\nClick [Cancel] button to close the window without scanning.");
    EXPECT_EQ(QT_UI::ScanModeText(2),
              "To scan all pages continuously, click [Scan] button.\n\nTo scan and adjusts image quality page by "
              "page, click [Assisted Scan] button or press [Send to] button on scanner.\n\nClick [Cancel] button "
              "to close the window without scanning.");
    ASSERT_EQ(Enable(0), 0);
    g.trigger = 5;
    QString shown;
    WhenShown([&](QWidget* w) {
        shown = w->findChild<QLabel*>("MessageLabel")->text();
        w->findChild<QPushButton*>("AssistedScanButton")->click();
    });
    EXPECT_EQ(ui->ExecScanModeDialog(), SELECT_SCAN_ASSISTED);
    EXPECT_EQ(shown, QT_UI::ScanModeText(5));
    WhenShown([](QWidget* w) { w->close(); });  // the window's close button
    EXPECT_EQ(ui->ExecScanModeDialog(), SELECT_SCAN_CANCEL);
    // The scanner's Scan button answers the dialog.
    WhenShown([](QWidget* w) { QMetaObject::invokeMethod(w, "OperationPannelEvent", Q_ARG(unsigned int, 1u)); });
    EXPECT_EQ(ui->ExecScanModeDialog(), SELECT_SCAN_NORMAL);
}

TEST_F(GuiObjectWindows, ContinueQuestionIsYesOnlyWithYes) {
    ASSERT_EQ(Enable(0), 0);
    g.trigger = 1;
    QString shown;
    WhenShown([&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        shown = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(ui->ExecCustomMessageBox());
    EXPECT_EQ(shown, "Continue Scanning?\nTo continue scanning, set the papers and click [Yes] or press [Scan] button "
                     "on scanner.\nTo finish scanning, click [No].");
    WhenShown([](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::No)->click(); });
    EXPECT_FALSE(ui->ExecCustomMessageBox());
    WhenShown([](QWidget* w) { w->close(); });
    EXPECT_FALSE(ui->ExecCustomMessageBox());
}

// The notice that the assisted scan must be closed first (a picture under
// Xvfb); without the windows nothing is shown.
TEST_F(GuiObjectWindows, ScreenshotCloseAssistedScanNotice) {
    ui->ShowCloseAssistMessage();
    ASSERT_EQ(Enable(1), 0);
    QString text, style;
    bool open = false;
    WhenShown([&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        text = box->text();
        open = ui->IsMessageBoxOpen();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->parentWidget(), ui->GetEasyModeInstance());
        style = box->button(QMessageBox::Ok)->styleSheet();
        plat::test::TakeWindowShot(box, "twsourcegui_close_assisted_scan");
        box->button(QMessageBox::Ok)->click();
    });
    ui->ShowCloseAssistMessage();
    EXPECT_EQ(text, "Please close Assisted Scan first.");
    EXPECT_TRUE(open);
    EXPECT_FALSE(ui->IsMessageBoxOpen());
    EXPECT_TRUE(style.contains("min-height:23px;font-family:Meiryo"));
}

TEST_F(GuiObjectWindows, ProfileRightsDecideWhatClosingStores) {
    // Administrators only: the store grants writes itself (flags 0).
    SetConfig("Config/SettingFileSetting", 0);
    ASSERT_EQ(Enable(1), 0);
    EXPECT_EQ(g.openFlags, 0u);
    EXPECT_EQ(ui->GetInitialProfileIndex(), 4);
    ui->SetCurrentProfileIndex(6);
    g.calls.clear();
    ui->DestroyTWAINGUI();
    // The assisted scan's save dialog closes its own store first, the
    // detailed window's with the window, before the GUI object's store.
    const std::vector<std::string> admin = {"close", "save 0", "current 6", "close", "close"},
                                   other = {"close", "current 4", "close", "close"};
    EXPECT_EQ(g.calls, ui->IsUserAdmin() ? admin : other);

    // After the password: allowed until the object goes.
    SetConfig("Config/SettingFileSetting", 1);
    ASSERT_EQ(Enable(1), 0);
    EXPECT_EQ(g.openFlags, 1u);
    EXPECT_FALSE(ui->IsProfileUpdateEnabled());
    ui->SetProfilePasswordEntered();
    EXPECT_TRUE(ui->IsProfileUpdateEnabled());
    ui->SetCurrentProfileIndex(7);
    g.calls.clear();
    ui->DestroyTWAINGUI();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"close", "save 0", "current 7", "close", "close"}));
    // An enable without the window stores nothing.
    g.showUI = 0;
    ASSERT_EQ(Enable(0), 0);
    g.calls.clear();
    ui->DestroyTWAINGUI();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"close", "close"}));
}

TEST_F(GuiObjectWindows, ReloadingAProfileReportsItsError) {
    ASSERT_EQ(Enable(1), 0);
    ui->SetCurrentProfileIndex(0);
    EXPECT_TRUE(ui->ReloadCurrentProfile());
    ui->SetCurrentProfileIndex(3);
    g.loadError = 2;
    QString text;
    bool open = false;
    WhenShown([&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        text = box->text();
        open = ui->IsMessageBoxOpen();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_FALSE(ui->ReloadCurrentProfile());
    EXPECT_EQ(text, "Failed to load the profile.0x00000002");
    EXPECT_TRUE(open);
    EXPECT_FALSE(ui->IsMessageBoxOpen());
}

TEST_F(GuiObjectWindows, InitialSettingsFileFollowsTheModelsRegistryEntry) {
    // Without an entry: the installation's default file.
    ui->GetDefaultSettingPath();
    const std::filesystem::path standard = ui->InitialSettingsFile();
    const std::string suffix = standard.filename() == "KVRVDSTI_0409.xml" ? "_0409.xml" : ".xml";
    EXPECT_EQ(standard.filename().string(), "KVRVDSTI" + suffix);
    // The instance suffix " #2" is not part of the model key; the file the
    // entry names is taken only when it exists.
    const std::string key = "Software\\Korvane\\Vondra\\ScanSetting\\DefaultFiles";
    plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, key, "Model 7", "Model7Defaults");
    ui->GetDefaultSettingPath();
    EXPECT_EQ(std::filesystem::path(ui->InitialSettingsFile()), standard);
    const std::filesystem::path named = standard.parent_path() / ("Model7Defaults" + suffix);
    std::ofstream(named) << "<x/>";
    ui->GetDefaultSettingPath();
    EXPECT_EQ(std::filesystem::path(ui->InitialSettingsFile()), named);
    std::filesystem::remove(named);
}

// ---- the simple window ----

EasyMode* Simple(QT_UI* ui) { return ui->GetEasyModeInstance(); }
Ui_EasyModeClass* SimpleForm(QT_UI* ui) { return ui->GetEasyModeInstance()->GetForm(); }

// The bottom bar by operation mode and application kind.
TEST_F(GuiObjectWindows, SimpleWindowButtonsFollowTheOperationMode) {
    ASSERT_EQ(Enable(1), 0);
    Ui_EasyModeClass* f = SimpleForm(ui);
    EXPECT_EQ(Simple(ui)->windowTitle(), ui->GetWindowTitle());
    EXPECT_TRUE(Simple(ui)->isVisible());
    EXPECT_TRUE(f->ScanButton->isVisible() && f->ScanButton->isEnabled() && f->ScanButton->isDefault());
    EXPECT_TRUE(f->AssistedScanButton->isVisible());
    EXPECT_EQ(f->CloseButton->text(), "Close");
    EXPECT_EQ(f->CloseButton->accessibleName(), "Close");
    EXPECT_TRUE(f->ResetButton->isVisible());
    EXPECT_FALSE(f->CancelButton->isVisible());
    EXPECT_EQ(f->BottomSpacer, nullptr);  // the buttons fill the bar
    EXPECT_EQ(f->ScanButton->toolTip(), "<qt/>Start scanning by using current setting.");
    EXPECT_EQ(f->BasicModeButton->toolTip(), "<qt/>Switch to Normal mode.");
    EXPECT_EQ(f->BasicModeButton->accessibleName(), "Switch to Normal mode.");
    EXPECT_FALSE(f->statusbar->isVisible());
    ui->DestroyTWAINGUI();

    ASSERT_EQ(Enable(0, true, false, 1), 0);
    f = SimpleForm(ui);
    EXPECT_TRUE(f->ScanButton->isVisible());
    EXPECT_FALSE(f->ScanButton->isEnabled());
    EXPECT_EQ(f->ScanButton->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(f->AssistedScanButton->isEnabled());
    EXPECT_EQ(f->CloseButton->text(), "OK");
    EXPECT_EQ(f->CloseButton->accessibleName(), "OK");
    EXPECT_TRUE(f->CloseButton->isDefault());
    EXPECT_FALSE(f->ResetButton->isVisible());
    EXPECT_TRUE(f->CancelButton->isVisible());
    ui->DestroyTWAINGUI();

    // The ISIS connector: no scan buttons, the others behind the spacer.
    g.dsType = 1;
    ASSERT_EQ(Enable(1), 0);
    f = SimpleForm(ui);
    EXPECT_FALSE(f->ScanButton->isVisible());
    EXPECT_FALSE(f->AssistedScanButton->isVisible());
    EXPECT_NE(f->BottomSpacer, nullptr);
}

TEST_F(GuiObjectWindows, ScreenshotSimpleWindow) {
    g.profiles = {{0, "Current Setting"}, {1, "Letters", 1}};
    ASSERT_EQ(Enable(1), 0);
    plat::test::TakeWindowShot(Simple(ui), "twsourcegui_simple_window");
}

// Return presses the default command of the mode (a short animated press);
// other keys do nothing.
TEST_F(GuiObjectWindows, SimpleWindowKeys) {
    for (const bool setupOnly : {false, true}) {
        SCOPED_TRACE(setupOnly);
        ASSERT_EQ(Enable(1, setupOnly), 0);
        g.calls.clear();
        for (const int key : {Qt::Key_A, Qt::Key_Return}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(Simple(ui), &press);
        }
        QElapsedTimer wait;
        wait.start();
        while (g.calls.empty() && wait.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(g.calls.empty());
        EXPECT_EQ(g.calls.front(), setupOnly ? "save 0" : "start");  // OK settles the profile; Scan starts
        EXPECT_EQ(g.calls.back(), setupOnly ? "closeok" : "xferready");
        ui->DestroyTWAINGUI();
    }
}

// The profile list: the profile the store marks is loaded at start and
// becomes the initial one; a choice loads its profile, row 0 the working
// settings loads nothing, and a profile that does not load is reported.
TEST_F(GuiObjectWindows, SimpleWindowLoadsTheProfileChosen) {
    g.profiles = {{0, "Current Setting"}, {2, "Office", 1}, {5, "Photo"}};
    ASSERT_EQ(Enable(1), 0);
    QComboBox* combo = SimpleForm(ui)->ProfileCombo;
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), "002 : Office");
    EXPECT_EQ(combo->itemData(1, Qt::ToolTipRole).toString(), "002 : Office");
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(ui->GetInitialProfileIndex(), 2);
    EXPECT_EQ(ui->GetCurrentProfileIndex(), 2);
    // Each window's list loads the profile the store marks.
    EXPECT_EQ(std::count(g.calls.begin(), g.calls.end(), "load 2"), 2);
    g.calls.clear();
    Simple(ui)->on_ProfileCombo_activated(2);
    EXPECT_EQ(g.calls, std::vector<std::string>{"load 5"});
    EXPECT_EQ(ui->GetCurrentProfileIndex(), 5);
    g.calls.clear();
    Simple(ui)->on_ProfileCombo_activated(0);
    EXPECT_TRUE(g.calls.empty());
    EXPECT_EQ(ui->GetCurrentProfileIndex(), 0);
    Simple(ui)->on_ProfileCombo_activated(100);  // beyond the highest id: ignored
    EXPECT_TRUE(g.calls.empty());
    g.loadError = 2;
    QString text;
    WhenShown([&](QWidget* w) {
        text = static_cast<QMessageBox*>(w)->text();
        static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    Simple(ui)->on_ProfileCombo_activated(1);
    EXPECT_EQ(text, "Failed to load the profile.\nDetail code: 0x00000002");
    EXPECT_EQ(ui->GetCurrentProfileIndex(), 0);
    // A setting changed in the detailed window: the working settings.
    ui->SetCurrentProfileIndex(5);
    Simple(ui)->ProfileChanged();
    EXPECT_EQ(ui->GetCurrentProfileIndex(), 0);
    EXPECT_EQ(combo->currentIndex(), 0);
}

// Close, Cancel, Escape and the close button by operation mode; the window
// never closes itself, the application is asked to.
TEST_F(GuiObjectWindows, SimpleWindowClosesThroughTheApplication) {
    ASSERT_EQ(Enable(1), 0);
    ui->SetCurrentProfileIndex(6);
    g.calls.clear();
    SimpleForm(ui)->CloseButton->click();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"save 0", "current 6", "closereq"}));
    EXPECT_EQ(ui->GetInitialProfileIndex(), 6);
    // Escape and the close button: the same, and the window stays.
    for (int way = 0; way < 2; ++way) {
        g.calls.clear();
        if (way == 0) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(Simple(ui), &esc);
            QCoreApplication::sendPostedEvents(Simple(ui), QEvent::Close);
        } else {
            Simple(ui)->close();
        }
        EXPECT_EQ(g.calls, (std::vector<std::string>{"save 0", "current 6", "closereq"})) << way;
        EXPECT_TRUE(Simple(ui)->isVisible());
    }
    // While an assisted scan runs: refused with the notice.
    ui->OpenAssistedScan();
    g.calls.clear();
    QString notice;
    WhenShown([&](QWidget* w) {
        notice = static_cast<QMessageBox*>(w)->text();
        static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    Simple(ui)->close();
    EXPECT_EQ(notice, "Please close Assisted Scan first.");
    EXPECT_TRUE(g.calls.empty());
    ui->CloseAssistedScan();
    ui->DestroyTWAINGUI();

    // Settings only: OK confirms, Cancel reloads the initial profile; a
    // reload that fails makes the working settings current.
    ASSERT_EQ(Enable(0, true, false, 1), 0);
    ui->SetCurrentProfileIndex(6);
    g.calls.clear();
    SimpleForm(ui)->CloseButton->click();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"save 0", "current 6", "closeok"}));
    for (const uint32_t loadError : {0u, 2u}) {
        g.loadError = loadError;
        g.calls.clear();
        SimpleForm(ui)->CancelButton->click();
        QCoreApplication::sendPostedEvents(Simple(ui), QEvent::Close);
        const std::vector<std::string> ok = {"load 6", "closereq"}, failed = {"load 6", "current 0", "closereq"};
        EXPECT_EQ(g.calls, loadError ? failed : ok);
    }
}

TEST_F(GuiObjectWindows, SimpleWindowResetsToTheInitialProfile) {
    ASSERT_EQ(Enable(1), 0);
    ui->SetCurrentProfileIndex(0);
    const struct {
        QMessageBox::StandardButton answer;
        uint32_t loadError;
        std::vector<std::string> calls;
        int32_t current;
        const char* failure;
    } cases[] = {
        {QMessageBox::Cancel, 0, {}, 0, ""},
        {QMessageBox::Ok, 2, {"load 4"}, 0, "Failed to reset."},
        {QMessageBox::Ok, 0, {"load 4", "save 0"}, 4, ""},
    };
    for (const auto& c : cases) {
        g.loadError = c.loadError;
        g.calls.clear();
        std::vector<std::string> boxes;
        std::vector<guitest::Step> steps = {guitest::AnswerBox(&boxes, c.answer)};
        if (*c.failure) steps.push_back(guitest::AnswerBox(&boxes));
        guitest::RunSteps(steps);
        SimpleForm(ui)->ResetButton->click();
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Reset: Reset the changed setting.\nContinue?");
        if (*c.failure) {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_NE(boxes[1].find(c.failure), std::string::npos);
        }
        EXPECT_EQ(g.calls, c.calls);
        EXPECT_EQ(ui->GetCurrentProfileIndex(), c.current);
    }
}

// A new password is taken only when both fields agree and hold letters and
// digits alone; each refusal empties the fields and leaves the dialog open
// (cancelled at the end); a run that is cancelled keeps the earlier one.
TEST_F(GuiObjectWindows, NewPasswordsMustAgreeAndUseLettersAndDigits) {
    const auto create = [](const char* first, const char* second) {
        return guitest::Step{"PasswordDialog", [first, second](QWidget* d) {
                                 d->findChild<QLineEdit*>("PasswordEdit")->setText(first);
                                 d->findChild<QLineEdit*>("ConfirmPasswordEdit")->setText(second);
                                 d->findChild<QPushButton*>("OKButton")->click();
                             }};
    };
    const guitest::Step cancel{"PasswordDialog",
                               [](QWidget* d) { d->findChild<QPushButton*>("CancelButton")->click(); }};
    const std::string incorrect = "Password: The password is incorrect. Please enter a password again.";
    PasswordDialog dialog(ui, nullptr);
    std::vector<std::string> boxes;
    guitest::RunSteps({create("ab cd", "ab cd"), guitest::AnswerBox(&boxes), create("abc", "abd"),
                       guitest::AnswerBox(&boxes), create("   ", "   "), guitest::AnswerBox(&boxes), cancel});
    EXPECT_FALSE(dialog.Run(kProfilePassword, kCreatePassword));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Password: Use only available characters.\nAvailable characters: "
                                               "alphanumeric characters [a-z],[A-Z],[0-9]",
                                               incorrect, incorrect}));
    EXPECT_FALSE(dialog.HasSettingFilePassword());
    boxes.clear();
    guitest::RunSteps({create("Key9", "Key9"), guitest::AnswerBox(&boxes)});
    EXPECT_TRUE(dialog.Run(kProfilePassword, kCreatePassword));
    EXPECT_EQ(boxes, std::vector<std::string>{"Password: The password has been created."});
    guitest::RunSteps({cancel});
    EXPECT_FALSE(dialog.Run(kProfilePassword, kCreatePassword));
    // Held as a salted digest, which the configuration writes as it is.
    QString stored;
    dialog.GetSettingFilePassword(&stored);
    EXPECT_TRUE(twsourcegui::IsStoredPasswordDigest(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains("Key9"));
    EXPECT_TRUE(twsourcegui::StoredPasswordMatches(stored, "Key9", false));
    EXPECT_FALSE(dialog.HasDialogSwitchPassword());
    // The new password verifies; the other kind has none, so nothing does.
    guitest::RunSteps({guitest::EnterPassword("Key9")});
    EXPECT_TRUE(dialog.Run(kProfilePassword, kVerifyPassword));
    guitest::RunSteps({guitest::EnterPassword("Key9"), guitest::AnswerBox(&boxes), cancel});
    EXPECT_FALSE(dialog.Run(kSwitchPassword, kVerifyPassword));
    EXPECT_FALSE(ui->IsMessageBoxOpen());
}

// The installation's master password opens both restrictions, also when
// another password is stored (here as its digest); a stored password is
// compared with its case; with no master password set only the stored one
// opens.
TEST_F(GuiObjectWindows, MasterPasswordOpensBothRestrictions) {
    SetConfig("Config/SettingFileString", twsourcegui::MakeStoredPassword("Key9"));
    const guitest::Step cancel{"PasswordDialog",
                               [](QWidget* d) { d->findChild<QPushButton*>("CancelButton")->click(); }};
    std::vector<std::string> boxes;
    {
        PasswordDialog dialog(ui, nullptr);
        guitest::RunSteps({guitest::EnterPassword("Open12Sesa"), guitest::AnswerBox(&boxes), cancel});
        EXPECT_FALSE(dialog.Run(kProfilePassword, kVerifyPassword));
        guitest::RunSteps({guitest::EnterPassword("key9"), guitest::AnswerBox(&boxes), cancel});
        EXPECT_FALSE(dialog.Run(kProfilePassword, kVerifyPassword));
        EXPECT_EQ(boxes.size(), 2u);
    }
    ASSERT_EQ(plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Vondra\\twsourceGui",
                                   "MasterPassword", "Open12Sesa"),
              0);
    PasswordDialog dialog(ui, nullptr);
    for (int32_t kind : {kProfilePassword, kSwitchPassword}) {
        SCOPED_TRACE(kind);
        guitest::RunSteps({guitest::EnterPassword("Open12Sesa")});
        EXPECT_TRUE(dialog.Run(kind, kVerifyPassword));
    }
    guitest::RunSteps({guitest::EnterPassword("Key9")});
    EXPECT_TRUE(dialog.Run(kProfilePassword, kVerifyPassword));
    guitest::RunSteps({guitest::EnterPassword("open12Sesa"), guitest::AnswerBox(&boxes), cancel});
    EXPECT_FALSE(dialog.Run(kSwitchPassword, kVerifyPassword));
}

// The configuration dialog on an ISIS source whose scanner reports no
// buttons and no crop-rotation capability, over a settings file without
// Config keys: three categories, only the ISIS message row, no operator
// panel and no rotation section; the defaults are shown; saving writes the
// ISIS message key but neither the TWAIN message keys, the JPEG key, the
// button keys nor the rotation key; Cancel writes nothing.
TEST_F(GuiObjectWindows, ConfigurationOnIsisWritesOnlyWhatTheSourceHas) {
    g.dsType = 1;
    {
        GuiSystemSettings s;
        s.remove("Config");
    }
    const auto keys = [] {
        GuiSystemSettings s;
        s.beginGroup("Config");
        QStringList k = s.childKeys();
        k.sort();
        return k;
    };
    ConfigDialog dialog(ui, nullptr);
    auto* list = dialog.findChild<QListWidget*>("listWidget");
    ASSERT_EQ(list->count(), 3);
    EXPECT_FALSE(dialog.findChild<QFrame*>("ShowErrorMsgUIFrame")->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.findChild<QFrame*>("ShowErrorMsgNoUIFrame")->isVisibleTo(&dialog));
    auto* stack = dialog.findChild<QStackedWidget*>("stackedWidget");
    list->setCurrentRow(1);
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_TRUE(dialog.findChild<QFrame*>("ShowErrorMsgISISFrame")->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.findChild<QGroupBox*>("OperationPanelGroupBox")->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.findChild<QFrame*>("ScanningAreaFrame")->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.findChild<QComboBox*>("DialogColorThemeCombo")->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.findChild<QComboBox*>("DefaultDialogSettingCombo")->currentText(), "Simple dialog");
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("PreviousDialogCheckBox")->isChecked());
    for (const char* name : {"DialogSwitchSettingCombo", "SettingFileSettingCombo"})
        EXPECT_EQ(dialog.findChild<QComboBox*>(name)->currentText(), "All users") << name;
    EXPECT_EQ(dialog.findChild<QComboBox*>("ShowErrorMsgISISComboBox")->currentText(), "Display");
    EXPECT_EQ(dialog.findChild<QComboBox*>("TabCropEnabledComboBox")->currentText(), "Output");
    EXPECT_EQ(dialog.findChild<QComboBox*>("DefaultDialogSettingCombo")->itemData(1, Qt::ToolTipRole).toString(),
              "<qt/>Specify [Normal dialog] as the main dialog.");

    // Cancel leaves the file as it was.
    guitest::RunSteps({{"ConfigDialog", [](QWidget* d) { d->findChild<QPushButton*>("CancelButton")->click(); }}});
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(keys().isEmpty());
    guitest::RunSteps({{"ConfigDialog", [](QWidget* d) { d->findChild<QPushButton*>("OKButton")->click(); }}});
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(keys(), QStringList({"DefaultDialog", "DeskewMode", "DialogSwitchSetting", "DialogSwitchString",
                                   "SettingFileSetting", "SettingFileString", "ShowErrorMsgISIS", "ShowPreviousDialog",
                                   "TabCropEnabled"}));
    GuiSystemSettings s;
    EXPECT_EQ(s.value("Config/DialogSwitchSetting").toInt(), 2);
    EXPECT_EQ(s.value("Config/TabCropEnabled").toInt(), 1);
    EXPECT_EQ(s.value("Config/SettingFileString").toString(), "");
}

// The permission choices: "Password secured" creates the password (a
// cancelled creation keeps the permission in force); going back to "All
// users" asks for it and removes it; the password is written as a salted
// digest, and the file's other keys stay.
TEST_F(GuiObjectWindows, ConfigurationPermissionsAndTheirPasswords) {
    SetConfig("Config/DialogSwitchSetting", 0);
    SetConfig("Config/SettingFileSetting", 2);
    SetConfig("Config/AlwaysISIS", 7);
    ConfigDialog dialog(ui, nullptr);
    auto* switching = dialog.findChild<QComboBox*>("DialogSwitchSettingCombo");
    auto* profiles = dialog.findChild<QComboBox*>("SettingFileSettingCombo");
    auto* profileButton = dialog.findChild<QPushButton*>("SettingFilePasswordButton");
    EXPECT_EQ(switching->currentText(), "Administrator only");
    EXPECT_FALSE(profileButton->isEnabled());
    const guitest::Step cancel{"PasswordDialog",
                               [](QWidget* d) { d->findChild<QPushButton*>("CancelButton")->click(); }};
    const auto create = [](const char* text) {
        return guitest::Step{"PasswordDialog", [text](QWidget* d) {
                                 d->findChild<QLineEdit*>("PasswordEdit")->setText(text);
                                 d->findChild<QLineEdit*>("ConfirmPasswordEdit")->setText(text);
                                 d->findChild<QPushButton*>("OKButton")->click();
                             }};
    };
    std::vector<std::string> boxes;
    // A cancelled creation: "Administrator only" stays.
    guitest::RunSteps({cancel});
    switching->setCurrentIndex(2);
    dialog.on_DialogSwitchSettingCombo_activated(2);
    EXPECT_EQ(switching->currentText(), "Administrator only");
    // Profiles: a password made, then changed through the button.
    guitest::RunSteps({create("Key9"), guitest::AnswerBox(&boxes)});
    profiles->setCurrentIndex(2);
    dialog.on_SettingFileSettingCombo_activated(2);
    EXPECT_TRUE(profileButton->isEnabled());
    guitest::RunSteps({guitest::EnterPassword("Key9"), create("Lock7"), guitest::AnswerBox(&boxes)});
    profileButton->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Password: The password has been created.",
                                               "Password: The password has been created."}));
    // Switching: made, then given up again with its password.
    guitest::RunSteps({create("Swap42"), guitest::AnswerBox(&boxes)});
    switching->setCurrentIndex(2);
    dialog.on_DialogSwitchSettingCombo_activated(2);
    guitest::RunSteps({guitest::EnterPassword("Swap42")});
    switching->setCurrentIndex(0);
    dialog.on_DialogSwitchSettingCombo_activated(0);
    EXPECT_FALSE(dialog.GetPasswordDialog()->HasDialogSwitchPassword());
    ASSERT_EQ(dialog.SaveValues(), 0);

    GuiSystemSettings s;
    EXPECT_EQ(s.value("Config/DialogSwitchSetting").toInt(), 2);
    EXPECT_EQ(s.value("Config/DialogSwitchString").toString(), "");
    EXPECT_EQ(s.value("Config/SettingFileSetting").toInt(), 1);
    const QString stored = s.value("Config/SettingFileString").toString();
    EXPECT_TRUE(twsourcegui::IsStoredPasswordDigest(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains("Lock7"));
    EXPECT_TRUE(twsourcegui::StoredPasswordMatches(stored, "Lock7", false));
    EXPECT_FALSE(twsourcegui::StoredPasswordMatches(stored, "Key9", false));
    EXPECT_EQ(s.value("Config/AlwaysISIS").toInt(), 7);
    // The new password opens the profile restriction.
    PasswordDialog password(ui, nullptr);
    guitest::RunSteps({guitest::EnterPassword("Lock7")});
    EXPECT_TRUE(password.Run(kProfilePassword, kVerifyPassword));
}

// The switch to the detailed window: asked for the password when the
// configuration says so; cancelled, the simple window stays; the right
// password switches.
TEST_F(GuiObjectWindows, SimpleWindowSwitchesToTheDetailedWindow) {
    SetConfig("Config/DialogSwitchSetting", 1);
    SetConfig("Config/DialogSwitchString", twsourcegui::MakeStoredPassword("Swap42"));
    ASSERT_EQ(Enable(1), 0);
    guitest::RunSteps({{"PasswordDialog", [](QWidget* d) { d->findChild<QPushButton*>("CancelButton")->click(); }}});
    SimpleForm(ui)->BasicModeButton->click();
    EXPECT_EQ(ui->GetDialogKind(), 1);
    EXPECT_TRUE(Simple(ui)->isVisible());
    guitest::RunSteps({guitest::EnterPassword("Swap42")});
    SimpleForm(ui)->BasicModeButton->click();
    EXPECT_TRUE(ui->IsSwitchPasswordEntered());
    EXPECT_EQ(ui->GetDialogKind(), 2);
    EXPECT_FALSE(Simple(ui)->isVisible());
    // And back, started by the detailed window.
    ui->BasicModetoEasyMode();
    EXPECT_EQ(ui->GetDialogKind(), 1);
    EXPECT_TRUE(Simple(ui)->isVisible());
}

}  // namespace

namespace {

TEST(Screenshot, ScanModeDialog) {
    App();
    SelectingScanMode dialog("Drevin IP", nullptr);
    dialog.SetMessage(QT_UI::ScanModeText(7));
    dialog.show();
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 3);
    plat::test::TakeWindowShot(&dialog, "twsourcegui_scan_mode");
}

}  // namespace

}  // namespace gui_object_windows_tests
