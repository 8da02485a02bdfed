// The GUI object's start-up, its windows and dialogs, and its profiles, on a
// table of source functions that records what the GUI asks of the source.
// The same object through the data source manager is tested with the source.
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/mainwindow/EasyMode.h"
#include "gui/twsourcegui/mainwindow/GuiObjectParts.h"

#include "platform/config/Registry.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainTypes.h"
#include "platform/twain/TwainValues.h"

#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "platform/testsupport/WindowShot.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
    // One profile, the store's current one.
    f.profileEnumA = [](void*, uint32_t, void** list, uint32_t* count) {
        static const char name[] = "Office";
        auto* entry = static_cast<QtUiProfileEntry*>(std::calloc(1, sizeof(QtUiProfileEntry)));
        std::memcpy(entry->head, "SEH1", 4);
        entry->id = g.currentId;
        entry->flags = 1;
        entry->name = name;
        std::memcpy(entry->tail, "SET1", 4);
        *list = entry;
        *count = 1;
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

void SetConfig(const char* key, int value) {
    GuiSystemSettings s;
    s.setValue(key, value);
}

class GuiObjectWindows : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        g = Fake{};
        std::strcpy(g.device.ProductName, "Model 7 #2");
        SetSourceFunctions(Functions());
        ui = static_cast<QT_UI*>(CreateUI(nullptr));
        InitGuiSettingsPaths(0, TWLG_ENGLISH);
    }
    void TearDown() override {
        DestroyUI(ui);
        QFile::remove(CurrentGuiSettingsPaths().common);
        QFile::remove(CurrentGuiSettingsPaths().user);
        SetSourceFunctions(SourceFunctions{});
    }
    int16_t Enable(uint16_t showUI, bool setupOnly = false, bool indicators = true, int32_t environment = 1) {
        TW_USERINTERFACE request{showUI, 0, nullptr};
        return ui->DisplayTWAINGUI(request, setupOnly, indicators, environment);
    }
    QT_UI* ui = nullptr;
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
    EXPECT_EQ(ui->GetProgressOwner()->DialogParent(), ui->GetEasyModeInstance());
    EXPECT_NE(ui->GetPanelTimer(), nullptr);
    EXPECT_EQ(ui->GetDsOperationMode(), DS_OPERATION_NORMAL);
    // The user switches to the detailed window and back.
    ui->EasyModetoBasicMode();
    EXPECT_EQ(ui->GetDialogKind(), 2);
    EXPECT_FALSE(ui->GetEasyModeInstance()->isVisible());
    EXPECT_TRUE(ui->GetAddHookModeInstance()->isVisible());
    EXPECT_EQ(ui->GetProgressOwner()->DialogParent(), ui->GetAddHookModeInstance());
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
    EXPECT_NE(ui->ShowCancelDialog(), nullptr);
    EXPECT_TRUE(ui->IsProgressShown());
    EXPECT_FALSE(simple->isEnabled());
    ui->CancelScan();
    EXPECT_FALSE(ui->IsProgressShown());
    EXPECT_TRUE(simple->isEnabled());
    EXPECT_EQ(ui->GetProgressOwner()->DialogHandle(), nullptr);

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
    ASSERT_EQ(Enable(1), 0);
    // The windows opened with the store's current profile.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"load 4"}));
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
        shown = w->findChild<QLabel*>("TextLabel")->text();
        w->findChild<QPushButton*>("AssistedScanButton")->click();
    });
    EXPECT_EQ(ui->ExecScanModeDialog(), SELECT_SCAN_ASSISTED);
    EXPECT_EQ(shown, QT_UI::ScanModeText(5));
    WhenShown([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });  // Escape or closing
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
    const std::vector<std::string> admin = {"save 0", "current 6", "close"}, other = {"current 4", "close"};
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
    EXPECT_EQ(g.calls, (std::vector<std::string>{"save 0", "current 7", "close"}));
    // An enable without the window stores nothing.
    g.showUI = 0;
    ASSERT_EQ(Enable(0), 0);
    g.calls.clear();
    ui->DestroyTWAINGUI();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"close"}));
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

}  // namespace

namespace {

TEST(Screenshot, ScanModeDialog) {
    App();
    SelectingScanMode dialog("Drevin IP");
    dialog.SetText(QT_UI::ScanModeText(7));
    dialog.show();
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 3);
    plat::test::TakeWindowShot(&dialog, "twsourcegui_scan_mode");
}

}  // namespace
