// The scan-flow dialogs of the settings GUI on a table of source functions
// that records what they ask of the source: the progress dialog and its
// owner, and the placement every dialog of the GUI shares. The dialogs on
// the real source, through the data source manager, are tested with the
// source.
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/dialogs/AssistedScanInterfaceObject.h"
#include "gui/twsourcegui/dialogs/CancelDialog.h"
#include "gui/twsourcegui/dialogs/CancelScanThread.h"
#include "gui/twsourcegui/dialogs/SelectingScanMode.h"
#include "gui/twsourcegui/dialogs/Ui_CancelDialog.h"
#include "gui/twsourcegui/dialogs/Ui_SelectingScanMode.h"
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"
#include "gui/twsourcegui/dialogs/Ui_SettingFileDlgEx.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/tests/ModalSteps.h"

#include "gui/twsourcegui/tests/GuiObjectFixture.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Sync.h"
#include "platform/twain/TwainTypes.h"
#include "platform/twain/TwainValues.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace scan_flow_dialog_tests {

namespace {

std::vector<std::string> g_calls;
uint32_t g_writeError = 0;  // of the next settings file written
uint32_t g_loadError = 0;
int g_store;

std::string Base(const char* path) { return std::filesystem::path(path).filename().string(); }

SourceFunctions Functions() {
    SourceFunctions f{};
    f.setCancelFlg = [](CTWAINDS_Vondra*, bool cancel) { g_calls.push_back(cancel ? "cancel" : "uncancel"); };
    f.getCustomDSDataFromFile = [](CTWAINDS_Vondra*, const char* path, int32_t*) {
        g_calls.push_back(std::string("write ") + Base(path));
        if (!g_writeError) std::ofstream(path) << "settings";
        return g_writeError;
    };
    f.setCustomDSDataFromFile = [](CTWAINDS_Vondra*, const char* path, int32_t*) {
        g_calls.push_back(std::string("apply ") + Base(path));
        return 0u;
    };
    f.profileOpen = [](CTWAINDS_Vondra*, uint16_t, uint32_t) -> void* { return &g_store; };
    f.profileClose = [](void*) {};
    f.profileGetCurrentID = [](void*, uint32_t* id) { return *id = 3, 0u; };
    f.profileLoad = [](void*, uint32_t id) { return g_calls.push_back("load " + std::to_string(id)), g_loadError; };
    f.profileEnumA = [](void*, uint32_t, void** list, uint32_t* count) {
        *list = nullptr;
        *count = 0;
        return g_calls.push_back("list"), 0u;
    };
    f.profileGetMaxID = [](void*, uint32_t* id) { return *id = 99, 0u; };
    f.profileSaveW = [](void*, uint32_t id, const char16_t* name, uint32_t) {
        g_calls.push_back("save " + std::to_string(id) + " " + QString::fromUtf16(name).toStdString());
        return 0u;
    };
    return f;
}

class ScanFlowDialogs : public guitest::GuiObjectFixture {
protected:
    void SetUp() override {
        g_calls.clear();
        g_writeError = g_loadError = 0;
        Start(Functions());
    }
};

// ---- progress dialog ----

// (A picture of the dialog under Xvfb.)
TEST_F(ScanFlowDialogs, ScreenshotScanModeShowsThePageAndCancelsOnlyTheScan) {
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    CancelScanThread owner(ui, nullptr);
    owner.SetParentWidget(&window);
    owner.ShowCancelDialog(0, true);
    CancelDialog* dialog = owner.GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(owner.GetDialogWindowId(), static_cast<void*>(plat::OwnerHandleOfWidget(dialog)));
    Ui_CancelDialog* form = dialog->GetForm();
    EXPECT_EQ(dialog->windowTitle(), ui->GetMessageTitle());
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowFlags() & (Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
              Qt::WindowFlags(Qt::Tool));
    EXPECT_EQ(form->label_Message->text(), "Now Scanning");
    EXPECT_TRUE(form->label_PageNo->isVisible());
    EXPECT_EQ(form->label_PageNo->text(), "");
    EXPECT_TRUE(form->CancelScanButton->isVisible());
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());  // fixed once shown
    // The busy animation: 12 frames of 32 x 32 at half speed.
    QMovie* movie = dialog->GetMovie();
    EXPECT_TRUE(movie->isValid());
    EXPECT_EQ(movie->frameCount(), 12);
    EXPECT_EQ(movie->speed(), 50);
    EXPECT_EQ(movie->state(), QMovie::Running);
    EXPECT_EQ(movie->currentImage().size(), QSize(32, 32));
    EXPECT_EQ(form->BusyIconLabel->movie(), movie);

    owner.SetPageNo(1);
    EXPECT_EQ(form->label_PageNo->text(), "Page: 1");
    plat::test::TakeWindowShot(dialog, "twsourcegui_progress_dialog");
    // Cancel twice: the flag is set twice and the dialog stays.
    form->CancelScanButton->click();
    form->CancelScanButton->click();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cancel", "cancel"}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(form->CancelScanButton->isEnabled());
    // Esc and a close request leave it open.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &esc);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(owner.GetDialog(), dialog);

    owner.HideCancelDialog();
    EXPECT_EQ(owner.GetDialog(), nullptr);
    EXPECT_EQ(owner.GetDialogWindowId(), nullptr);
    owner.HideCancelDialog();  // again: nothing
    owner.SetPageNo(2);        // without a dialog: nothing
}

TEST_F(ScanFlowDialogs, PreviewModeHasNoPageLineAndNoCancel) {
    CancelScanThread owner(ui, nullptr);
    owner.ShowCancelDialog(1, false);
    ASSERT_NE(owner.GetDialog(), nullptr);
    Ui_CancelDialog* form = owner.GetDialog()->GetForm();
    EXPECT_EQ(owner.GetDialog()->parentWidget(), nullptr);
    EXPECT_EQ(form->label_Message->text(), "Now Scanning");
    EXPECT_FALSE(form->label_PageNo->isVisible());
    EXPECT_FALSE(form->CancelButtonFrame->isVisible());
    // The owner's destructor deletes the dialog still shown.
}

TEST_F(ScanFlowDialogs, ActivationFromAnotherThreadWaitsForTheGuiThread) {
    CancelScanThread owner(ui, nullptr);
    QWidget other;
    other.show();
    // Without a dialog: nothing, on either thread.
    emit owner.activateSignal();
    owner.ShowCancelDialog(0, true);
    CancelDialog* dialog = owner.GetDialog();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_NE(QApplication::activeWindow(), dialog);
    std::thread worker([&] { emit owner.activateSignal(); });
    worker.join();
    EXPECT_NE(QApplication::activeWindow(), dialog);  // queued, not run yet
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), dialog);
    // Hidden: nothing.
    dialog->hide();
    other.activateWindow();
    QApplication::processEvents();
    emit owner.activateSignal();
    EXPECT_NE(QApplication::activeWindow(), dialog);
}

// The GUI object shows the progress dialog over the window the user sees
// and holds that window while the dialog is up.
TEST_F(ScanFlowDialogs, TheGuiObjectDrivesTheDialog) {
    TW_USERINTERFACE request{0, 0, nullptr};
    ASSERT_EQ(ui->DisplayTWAINGUI(request, false, true, 1), 0);
    void* handle = ui->ShowCancelDialog();
    ASSERT_NE(ui->GetProgressOwner()->GetDialog(), nullptr);
    EXPECT_EQ(handle, ui->GetProgressOwner()->GetDialogWindowId());
    EXPECT_TRUE(ui->IsProgressShown());
    ui->SetPageNo(3);
    EXPECT_EQ(ui->GetProgressOwner()->GetDialog()->GetForm()->label_PageNo->text(), "Page: 3");
    ui->CancelScan();
    EXPECT_EQ(ui->GetProgressOwner()->GetDialog(), nullptr);
    EXPECT_FALSE(ui->IsProgressShown());
    ui->ShowPreviewingDialog();
    ASSERT_NE(ui->GetProgressOwner()->GetDialog(), nullptr);
    EXPECT_FALSE(ui->GetProgressOwner()->GetDialog()->GetForm()->CancelButtonFrame->isVisible());
    // Taking the GUI down deletes the dialog still shown.
    ui->DestroyTWAINGUI();
    EXPECT_EQ(ui->GetProgressOwner(), nullptr);
}

// ---- placement ----

// The dialog is centred horizontally over its reference window and kept
// inside the work area: right edge first, then left edge; its top stays.
TEST_F(ScanFlowDialogs, DialogsAreCentredOverTheirWindowInsideTheWorkArea) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const int workRight = work.left() + work.width();
    struct Case {
        const char* what;
        int windowLeft, windowWidth;
    };
    const Case cases[] = {
        {"middle", work.left() + 100, 400},
        {"near the right edge", workRight - 120, 200},
        {"near the left edge", work.left() - 150, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setGeometry(c.windowLeft, work.top() + 50, c.windowWidth, 300);
        window.show();
        CancelDialog dialog(ui, &window);
        dialog.Open(0, true);
        const QRect w = window.frameGeometry(), d = dialog.frameGeometry();
        const int centre = (w.left() + w.left() + w.width()) / 2, half = d.width() / 2;
        int x = centre - half;
        if (centre + half > workRight) x = workRight - 2 * half;
        if (x < work.left()) x = work.left();
        EXPECT_EQ(d.left(), x);
        if (c.windowLeft > workRight - 200) {
            EXPECT_EQ(d.left() + 2 * half, workRight);
        }
        if (c.windowLeft < work.left()) {
            EXPECT_EQ(d.left(), work.left());
        }
    }
}

// ---- scan-mode dialog ----

// Runs action on the dialog once its modal run has begun.
void WhenShown(QDialog* dialog, std::function<void()> action) {
    QTimer::singleShot(0, dialog, [dialog, action] {
        if (dialog->isVisible()) return action();
        WhenShown(dialog, action);
    });
}

TEST_F(ScanFlowDialogs, ScanModeDialogHasItsFormAndTexts) {
    QWidget window;
    window.show();
    SelectingScanMode dialog("Drevin IP", nullptr);
    Ui_SelectingScanMode* form = dialog.GetForm();
    EXPECT_EQ(dialog.objectName(), "SelectingScanMode");
    EXPECT_EQ(dialog.windowTitle(), "Drevin IP");
    EXPECT_EQ(dialog.size(), QSize(420, 270));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowMaximizeButtonHint, Qt::WindowFlags());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form->TitleLabel->text(), "Select scan mode.");
    EXPECT_EQ(form->ScanButton->text(), "Scan");
    EXPECT_EQ(form->AssistedScanButton->text(), "Assisted Scan");
    EXPECT_EQ(form->CancelButton->text(), "Cancel");
    EXPECT_FALSE(form->AssistedScanButton->autoDefault());
    EXPECT_FALSE(form->CancelButton->autoDefault());
    EXPECT_EQ(form->AssistedScanButton->toolTip(), "<qt/>Scan and adjusts image quality page by page.");
    EXPECT_EQ(form->CancelButton->toolTip(), "<qt/>Close the window without scanning.");
    EXPECT_EQ(form->ScanButton->toolTip(), "<qt/>SIGScanButton");  // no catalogue installed
    EXPECT_EQ(dialog.GetResult(), 0);
    dialog.SetMessage("Choose.");
    EXPECT_EQ(form->MessageLabel->text(), "Choose.");
    const Qt::WindowFlags flags = dialog.windowFlags();
    dialog.SetParentWidget(&window);
    EXPECT_EQ(dialog.parentWidget(), &window);
    EXPECT_EQ(dialog.windowFlags(), flags);
}

// Every way out ends the run as accepted; the choice is in GetResult.
TEST_F(ScanFlowDialogs, EveryWayOutOfTheScanModeDialogGivesItsChoice) {
    using Press = std::function<void(SelectingScanMode&)>;
    const auto key = [](int k) {
        return [k](SelectingScanMode& d) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(&d, &e);
        };
    };
    const auto panel = [](uint v) { return [v](SelectingScanMode& d) { d.OperationPannelEvent(v); }; };
    const struct {
        const char* what;
        Press press;
        int result;
    } cases[] = {
        {"Scan", [](SelectingScanMode& d) { d.GetForm()->ScanButton->click(); }, 0},
        {"Assisted Scan", [](SelectingScanMode& d) { d.GetForm()->AssistedScanButton->click(); }, 1},
        {"Cancel", [](SelectingScanMode& d) { d.GetForm()->CancelButton->click(); }, 2},
        {"close button", [](SelectingScanMode& d) { d.close(); }, 2},
        {"Escape", key(Qt::Key_Escape), 2},
        {"Return", key(Qt::Key_Return), 0},
        {"Enter", key(Qt::Key_Enter), 0},
        {"Return on Cancel", [](SelectingScanMode& d) {
             d.GetForm()->CancelButton->setFocus();
             QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(d.GetForm()->CancelButton, &e);
         }, 0},
        {"panel Scan", panel(1), 0},
        {"panel flatbed cover", panel(4), 0},
        {"panel Send to", panel(2), 1},
        {"panel Scan and Send to", panel(3), 0},
        {"panel other bits", panel(8), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelectingScanMode dialog("Drevin IP", nullptr);
        int run = -1;
        bool stillOpen = false;
        WhenShown(&dialog, [&] {
            // Any other key does nothing.
            QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &other);
            stillOpen = dialog.isVisible();
            c.press(dialog);
        });
        run = dialog.exec();
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(run, QDialog::Accepted);
        EXPECT_EQ(dialog.GetResult(), c.result);
    }
}


// ---- assisted-scan bridge ----

// The event a pipe thread waits on, signalled or not.
struct Event {
    Event() : handle(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr)) {}
    ~Event() { plat::CloseHandle(handle); }
    bool Signalled() const { return plat::WaitForSingleObject(handle, 0) == plat::WAIT_OBJECT_0; }
    plat::HANDLE handle;
};

// The profile base: a settings file in the temporary folder, made once and
// written again, applied by every request; deleted at the end.
TEST_F(ScanFlowDialogs, ProfileBaseIsOneFileWrittenOnceAndApplied) {
    AssistedScanInterfaceObject bridge(ui, nullptr);
    g_calls.clear();
    EXPECT_EQ(bridge.DeleteProfileBaseFile(), 2u);  // nothing prepared
    ASSERT_EQ(bridge.PrepareProfileBaseFile(), 0u);
    const std::string path = bridge.GetProfileBasePath();
    EXPECT_EQ(Base(path.c_str()).rfind("KVB", 0), 0u);
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::path(plat::GetTempPath()).parent_path());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(bridge.HasProfileBase());
    const std::string name = Base(path.c_str());
    for (int request = 0; request < 2; ++request) {
        Event done;
        DWORD result = 99;
        bridge.SetProfileBase_Assist(&result, done.handle);
        EXPECT_EQ(result, 0u);
        EXPECT_TRUE(done.Signalled());
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"write " + name, "apply " + name, "apply " + name}));
    // A later preparation writes the same file again.
    ASSERT_EQ(bridge.PrepareProfileBaseFile(), 0u);
    EXPECT_EQ(bridge.GetProfileBasePath(), path);
    EXPECT_EQ(bridge.DeleteProfileBaseFile(), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(bridge.HasProfileBase());
    EXPECT_STREQ(bridge.GetProfileBasePath(), "");
}

// Without a prepared base, a request loads the current profile and makes
// the base from it; the load's error and the write's error are reported,
// the write's first; a failed write leaves no file.
TEST_F(ScanFlowDialogs, ProfileBaseWithoutAnAssistedScanStart) {
    TW_USERINTERFACE request{0, 0, nullptr};
    ASSERT_EQ(ui->DisplayTWAINGUI(request, false, true, 1), 0);
    ui->SetCurrentProfileIndex(4);
    const struct {
        uint32_t load, write, result;
    } cases[] = {{0, 0, 0}, {87, 0, 87}, {87, 5, 5}, {0, 5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.load) + " " + std::to_string(c.write));
        AssistedScanInterfaceObject bridge(ui, nullptr);
        g_loadError = c.load;
        g_writeError = c.write;
        g_calls.clear();
        Event done;
        DWORD result = 99;
        bridge.SetProfileBase_Assist(&result, done.handle);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(done.Signalled());
        ASSERT_GE(g_calls.size(), 2u);
        EXPECT_EQ(g_calls[0], "load 4");
        EXPECT_EQ(g_calls[1].rfind("write KVB", 0), 0u);
        EXPECT_TRUE(bridge.HasProfileBase());
        EXPECT_EQ(std::string(bridge.GetProfileBasePath()).empty(), c.write != 0);
        if (!c.write) {
            EXPECT_TRUE(std::filesystem::exists(bridge.GetProfileBasePath()));
        }
    }
}

// A save request runs the save dialog, after the profile password when the
// rights ask for it (the password dialog refuses until it exists); the
// event is signalled on every path, and the current profile stays.
TEST_F(ScanFlowDialogs, SaveRequestsRunTheSaveDialog) {
    TW_USERINTERFACE request{0, 0, nullptr};
    ASSERT_EQ(ui->DisplayTWAINGUI(request, false, true, 1), 0);
    ui->SetCurrentProfileIndex(3);
    AssistedScanInterfaceObject bridge(ui, nullptr);
    EXPECT_FALSE(bridge.GetSaveDialog()->isEnabled());
    bool enabledWhileShown = false;
    guitest::RunSteps({{"SettingFileDlgEx", [&](QWidget* w) {
                            enabledWhileShown = w->isEnabled();
                            Ui_SettingFileDlgEx* f = static_cast<SettingFileDlgEx*>(w)->GetForm();
                            f->DescriptionSaveAsEdit->setText("Adjusted");
                            f->OKButton->click();
                        }}});
    g_calls.clear();
    {
        Event done;
        bridge.SaveProfile_Assist(done.handle);
        EXPECT_TRUE(done.Signalled());
    }
    EXPECT_TRUE(enabledWhileShown);
    EXPECT_FALSE(bridge.GetSaveDialog()->isEnabled());
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "save 1 Adjusted"), g_calls.end());
    EXPECT_EQ(g_calls.back(), "list");  // the windows' lists are read again
    EXPECT_EQ(ui->GetCurrentProfileIndex(), 3);

    // Cancelled: nothing saved, the lists stay.
    guitest::RunSteps({{"SettingFileDlgEx", [](QWidget* w) { w->close(); }}});
    g_calls.clear();
    {
        Event done;
        bridge.SaveProfile_Assist(done.handle);
        EXPECT_TRUE(done.Signalled());
    }
    EXPECT_EQ(std::count_if(g_calls.begin(), g_calls.end(), [](const std::string& c) { return c.rfind("save", 0) == 0; }), 0);

    // The password is asked for and refused: no dialog, the event all the same.
    {
        GuiSystemSettings s;
        s.setValue("Config/SettingFileSetting", 1);
    }
    g_calls.clear();
    Event done;
    guitest::RunSteps({{"PasswordDialog", [](QWidget* d) { d->findChild<QPushButton*>("CancelButton")->click(); }}});
    bridge.SaveProfile_Assist(done.handle);
    EXPECT_TRUE(done.Signalled());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(ui->IsProfilePasswordEntered());
    // Entered before: no password, the dialog runs.
    ui->SetProfilePasswordEntered();
    bool shown = false;
    guitest::RunSteps({{"SettingFileDlgEx", [&](QWidget* w) {
                            shown = true;
                            w->close();
                        }}});
    Event again;
    bridge.SaveProfile_Assist(again.handle);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(again.Signalled());
}

}  // namespace

}  // namespace scan_flow_dialog_tests
