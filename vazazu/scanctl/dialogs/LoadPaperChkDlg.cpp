// The load-paper dialog.
#include "vazazu/scanctl/dialogs/LoadPaperChkDlg.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"

#include "platform/base/Time.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr WORD kLoadPaperChkDlgNoPaper = 273;
// How long the application's thread may take to put the window up; a
// thread busy elsewhere would otherwise hold the reading side for good.
constexpr auto kLoadPaperChkDlgApplicationPickUp = std::chrono::seconds(10);

// The window's side of one run, shared by the watching thread and the
// thread that shows the window.
struct WindowState {
    std::mutex lock;
    std::condition_variable changed;
    bool taken = false;      // the showing thread took the request up
    bool withdrawn = false;  // the watcher gave up waiting for that
    bool cancelled = false;  // Cancel, Escape or the window's close
    QPointer<QDialog> dialog;  // touched on the showing thread only
};

std::atomic<QDialog*> g_loadPaperChkDlg_shown{nullptr};

// Makes and shows the window (on the thread that owns the widgets).
void ShowWindow(const std::shared_ptr<WindowState>& state) {
    auto* dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setObjectName(QStringLiteral("dlg805"));
    dialog->setWindowTitle(QStringLiteral("Drevin IP"));
    auto* layout = new QVBoxLayout(dialog);
    auto* text = new QLabel(QStringLiteral("The feeder is empty. Load paper to go on scanning."), dialog);
    text->setObjectName(CtlName(kCtlLoadPaperText));
    layout->addWidget(text);
    QPushButton* cancel = AddPushButton(dialog, layout, kCtlLoadPaperCancel, "Cancel");
    auto cancelled = [state] {
        std::lock_guard<std::mutex> g(state->lock);
        state->cancelled = true;
        state->changed.notify_all();
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, cancelled);
    QObject::connect(dialog, &QDialog::rejected, dialog, cancelled);  // Escape, close
    state->dialog = dialog;
    g_loadPaperChkDlg_shown = dialog;
    dialog->show();
    dialog->raise();
}

void CloseWindow(const std::shared_ptr<WindowState>& state) {
    if (QDialog* dialog = state->dialog.data()) {
        if (g_loadPaperChkDlg_shown == dialog) g_loadPaperChkDlg_shown = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
    state->dialog = nullptr;
}

// True when the hardware status says the feeder holds paper.
bool FeederHoldsPaper(void* device) {
    BYTE status[10] = {};
    return supportlib::SC_GetHardwareStatus(device, sizeof status, status) == 0 && (status[3] & 0x80) == 0;
}

}  // namespace

CLoadPaperChkDlg::CLoadPaperChkDlg(void* device, DWORD waitSeconds) : device_(device), waitSeconds_(waitSeconds) {}

QDialog* CLoadPaperChkDlg::Shown() { return g_loadPaperChkDlg_shown.load(); }

bool CLoadPaperChkDlg::DoModal() {
    result = kLoadPaperChkDlgNoPaper;
    auto state = std::make_shared<WindowState>();
    // On the application's thread the window is its own; from another
    // thread it is handed to the application's thread, which must take it
    // up within its bound.
    const bool here = !plat::IsMessageBoxHeadless() && plat::PrepareWidgetThread();
    if (here) {
        ShowWindow(state);
    } else {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || !plat::WindowsShownOnApplicationThread()) return false;
        QMetaObject::invokeMethod(
            app,
            [state] {
                {
                    std::lock_guard<std::mutex> g(state->lock);
                    if (state->withdrawn) return;
                    state->taken = true;
                }
                ShowWindow(state);
                state->changed.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> g(state->lock);
        if (!state->changed.wait_for(g, kLoadPaperChkDlgApplicationPickUp, [&] { return state->taken; })) {
            state->withdrawn = true;
            return false;
        }
    }
    // The watch: the feeder is looked at every poll until paper comes, the
    // user cancels, the read is asked to stop or the wait runs out.
    const ULONGLONG end = plat::GetTickCount64() + static_cast<ULONGLONG>(waitSeconds_) * 1000;
    const auto poll = std::chrono::milliseconds(ScanBounds().paperPollMs ? ScanBounds().paperPollMs : 1);
    for (;;) {
        if (here) plat::PumpWaitingMessages();
        {
            std::unique_lock<std::mutex> g(state->lock);
            if (!here) state->changed.wait_for(g, poll, [&] { return state->cancelled; });
            if (state->cancelled) break;
        }
        if (IsReadStopRequested()) break;
        if (FeederHoldsPaper(device_)) {
            const WORD loaded = ObjectPositionWithCheck(device_, 1);
            // A sheet pulled back out before the feed: the wait goes on.
            if (loaded != kLoadPaperChkDlgNoPaper) {
                result = loaded;
                break;
            }
        }
        if (plat::GetTickCount64() >= end) break;
        if (here) plat::WaitForWidgetEvents(static_cast<unsigned>(poll.count()));
    }
    if (here) {
        CloseWindow(state);
    } else {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [state] { CloseWindow(state); },
                                  Qt::QueuedConnection);
    }
    return true;
}
