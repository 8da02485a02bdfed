// The batch-detection dialog.
#include "vazazu/scanctl/dialogs/JobControlDlg.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// How long the application's thread may take to put the window up; a
// thread busy elsewhere would otherwise hold the reading side for good.
constexpr auto kApplicationPickUp = std::chrono::seconds(10);
// How often the waiting reader looks at the read's stop request.
constexpr auto kStopPoll = std::chrono::milliseconds(20);

std::atomic<QDialog*> g_shown{nullptr};

// Fills `dialog` with the text and buttons; `chose` gets the button's value
// and how the dialog ends.
void BuildDialog(QDialog& dialog, bool clearing, const std::function<void(DWORD, int)>& chose) {
    dialog.setObjectName(QStringLiteral("dlg133"));
    dialog.setWindowTitle(QStringLiteral("Batch Detection"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Detect JobSeparation Sheet."), &dialog));
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](int id, const char* text, DWORD value, int end) {
        QPushButton* b = AddPushButton(&dialog, buttons, id, text);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, &dialog, [chose, value, end] { chose(value, end); });
        return b;
    };
    QPushButton* clear = button(kCtlJobClear, "C&lear", kCtlJobClear, plat::IDOK);
    QPushButton* ignore = button(kCtlJobIgnore, "&Ignore", kCtlJobIgnore, plat::IDOK);
    button(kCtlJobCancel, "Cancel", kCtlJobCancel, plat::IDCANCEL);
    QPushButton* chosen = clearing ? clear : ignore;
    chosen->setDefault(true);
    QTimer::singleShot(0, chosen, [chosen] { chosen->setFocus(); });
}

// The window's side of a run handed to the application's thread.
struct HandOff {
    std::mutex lock;
    std::condition_variable changed;
    bool taken = false;      // the application's thread took the request up
    bool withdrawn = false;  // the reader gave up waiting for that
    bool answered = false;
    DWORD result = 0;
    QPointer<QDialog> dialog;  // touched on the application's thread only
};

void Answer(const std::shared_ptr<HandOff>& state, DWORD value) {
    std::lock_guard<std::mutex> g(state->lock);
    if (state->answered) return;
    state->answered = true;
    state->result = value;
    state->changed.notify_all();
}

void CloseHandedWindow(const std::shared_ptr<HandOff>& state) {
    if (QDialog* dialog = state->dialog.data()) {
        if (g_shown == dialog) g_shown = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
    state->dialog = nullptr;
}

// On the application's thread: makes and shows the window of `state`.
void ShowHandedWindow(const std::shared_ptr<HandOff>& state, QWidget* parent, bool clearing) {
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    BuildDialog(*dialog, clearing, [state](DWORD value, int) {
        Answer(state, value);
        CloseHandedWindow(state);
    });
    // Escape and the window's close are its Cancel.
    QObject::connect(dialog, &QDialog::rejected, dialog, [state] {
        Answer(state, kCtlJobCancel);
        CloseHandedWindow(state);
    });
    // A window taken down with its parent (the source's dialog closed by a
    // disable) is no longer shown.
    QObject::connect(dialog, &QObject::destroyed, [dialog] {
        QDialog* expected = dialog;
        g_shown.compare_exchange_strong(expected, nullptr);
    });
    state->dialog = dialog;
    g_shown = dialog;
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace

CJobControlDlg::CJobControlDlg(void* parent, bool clearing) : parent_(parent), clearing_(clearing) {}

QDialog* CJobControlDlg::Shown() { return g_shown.load(); }

int CJobControlDlg::DoModal() {
    result = 0;
    if (plat::PrepareWidgetThread()) {
        QDialog dialog(static_cast<QWidget*>(parent_));
        BuildDialog(dialog, clearing_, [this, &dialog](DWORD value, int end) {
            result = value;
            dialog.done(end);
        });
        QObject::connect(&dialog, &QDialog::rejected, &dialog, [this] {
            if (result == 0) result = kCtlJobCancel;
        });
        window_ = &dialog;
        g_shown = &dialog;
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
        const int end = dialog.exec();
        g_shown = nullptr;
        window_ = nullptr;
        return end == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
    }
    // From another thread the window is handed to the application's thread,
    // which must take it up within its bound.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !plat::WindowsShownOnApplicationThread()) return -1;
    auto state = std::make_shared<HandOff>();
    QPointer<QWidget> parent(static_cast<QWidget*>(parent_));
    const bool clearing = clearing_;
    QMetaObject::invokeMethod(
        app,
        [state, parent, clearing] {
            {
                std::lock_guard<std::mutex> g(state->lock);
                if (state->withdrawn || state->answered) return;
                state->taken = true;
            }
            ShowHandedWindow(state, parent.data(), clearing);
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> g(state->lock);
    if (!state->changed.wait_for(g, kApplicationPickUp, [&] { return state->taken; })) {
        state->withdrawn = true;
        return -1;
    }
    // The answer, or a stop of the read (a disable, a reset, the read
    // cancel), which nobody would otherwise end.
    while (!state->changed.wait_for(g, kStopPoll, [&] { return state->answered; })) {
        if (IsReadStopRequested()) {
            g.unlock();
            Answer(state, kCtlJobCancel);
            QMetaObject::invokeMethod(app, [state] { CloseHandedWindow(state); }, Qt::QueuedConnection);
            g.lock();
            break;
        }
    }
    result = state->result;
    return result == kCtlJobCancel ? plat::IDCANCEL : plat::IDOK;
}
