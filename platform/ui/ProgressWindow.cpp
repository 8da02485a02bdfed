// The progress window on Qt Widgets, or on the terminal (see ProgressWindow.h).
#include "platform/ui/ProgressWindow.h"

#include "platform/base/Errors.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiRules.h"
#include "platform/window/Window.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace plat {
namespace {

// One open window's record. The map of open windows and calls in progress share it, while button
// and command handlers hold it weakly, so it can go once the window is closed. The QPointers turn
// null when the dialog is deleted, and they stay null for a window that is not displayed.
struct Progress {
    std::string caption;
    ProgressCancelHandler onCancel;
    bool displayed = false;
    QPointer<QDialog> dialog;
    QPointer<QLabel> line;
};

// Guards g_open and g_events. It is not recursive and Record takes it, so it must be released
// before a call to Record or to a cancel handler, which may itself set the line or read the
// events.
std::mutex g_progressWindow_lock;
std::map<HWND, std::shared_ptr<Progress>> g_open;
std::vector<ProgressWindowEvent> g_events;

// Keeps one step twice: in the event list under the lock, then in the ui log after the lock is
// released. A line "Page 3" on a displayed window captioned "Scan" logs: ProgressWindow line shown
// caption="Scan" text="Page 3".
void Record(const Progress& p, const char* what, const std::string& text) {
    {
        std::lock_guard<std::mutex> g(g_progressWindow_lock);
        g_events.push_back(ProgressWindowEvent{p.caption, what, text, p.displayed});
    }
    ui_rules::AppendUiLog(std::string("ProgressWindow ") + what + (p.displayed ? " shown" : " unshown") + " caption=\"" +
                          ui_rules::OneLine(p.caption) + "\" text=\"" + ui_rules::OneLine(text) + "\"");
}

// Tells the terminal what a window nobody sees would show.
void Tell(const Progress& p, const std::string& text) {
    if (p.displayed || ui_rules::Silenced() || text.empty()) return;
    std::fprintf(stderr, "%s: %s\n", p.caption.c_str(), ui_rules::OneLine(text).c_str());
}

// Returns a shared reference, so the record outlives a close on another thread that erases it from
// the map meanwhile.
std::shared_ptr<Progress> Find(HWND window) {
    std::lock_guard<std::mutex> g(g_progressWindow_lock);
    const auto it = g_open.find(window);
    return it == g_open.end() ? nullptr : it->second;
}

// Both ways to cancel meet here, the button's click and a posted IDCANCEL. The step is recorded
// before the handler runs, so it comes ahead of the steps the handler causes.
void Cancelled(const std::shared_ptr<Progress>& p) {
    Record(*p, "cancelled", "");
    if (p->onCancel) p->onCancel();
}

// Runs f on the dialog's own thread (at once when that is this thread).
template <class F>
void OnDialog(const Progress& p, F f) {
    // Without a dialog nothing runs, which lets callers treat windows on screen and on the
    // terminal alike. From another thread f is queued and runs later, so it must own what it uses
    // and check the dialog again.
    if (p.dialog) QMetaObject::invokeMethod(p.dialog.data(), f, Qt::AutoConnection);
}

void Build(const std::shared_ptr<Progress>& p, const std::string& message, bool cancelButton) {
    auto* dialog = new QDialog(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    dialog->setWindowTitle(QString::fromUtf8(p->caption.c_str()));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QString::fromUtf8(message.c_str()), dialog));
    auto* line = new QLabel(dialog);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    if (cancelButton) {
        auto* row = new QHBoxLayout;
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
        row->addStretch();
        row->addWidget(cancel);
        row->addStretch();
        layout->addLayout(row);
        std::weak_ptr<Progress> weak = p;
        QObject::connect(cancel, &QPushButton::clicked, dialog, [weak] {
            if (auto held = weak.lock()) Cancelled(held);
        });
    }
    p->dialog = dialog;
    p->line = line;
    dialog->show();
    dialog->activateWindow();
    dialog->repaint();
    // The size is frozen as laid out for the message and an empty line; a longer line set later
    // does not resize the window.
    dialog->setFixedSize(dialog->size());
}

}  // namespace

HWND ShowProgressWindow(const char* caption, const char* message, bool cancelButton, ProgressCancelHandler onCancel) {
    auto p = std::make_shared<Progress>();
    p->caption = caption ? caption : "";
    p->onCancel = std::move(onCancel);
    const std::string text = message ? message : "";
    std::weak_ptr<Progress> weak = p;
    HWND window = CreateCommandWindow(kProgressWindowClass, p->caption.c_str(), [weak, cancelButton](WORD id) {
        if (id != IDCANCEL || !cancelButton) return;
        if (auto held = weak.lock()) Cancelled(held);
    });
    // The command window comes first: when it fails, no dialog has been built and no step
    // recorded, and its error is left for the caller.
    if (!window) return nullptr;
    p->displayed = ui_rules::PrepareToShow();
    if (p->displayed) {
        Build(p, text, cancelButton);
        SetWindowActivateHandler(window, [weak] {
            if (auto held = weak.lock()) OnDialog(*held, [held] {
                    if (held->dialog) {
                        held->dialog->raise();
                        held->dialog->activateWindow();
                    }
                });
        });
    }
    {
        std::lock_guard<std::mutex> g(g_progressWindow_lock);
        g_open[window] = p;
    }
    Record(*p, "opened", text);
    Tell(*p, text);
    return window;
}

BOOL SetProgressWindowLine(HWND window, const char* line) {
    auto p = Find(window);
    if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Copied because the update may run on the dialog's thread after the caller's buffer is gone.
    // Null clears the line; that is still recorded, but prints nothing on the terminal.
    const std::string text = line ? line : "";
    OnDialog(*p, [p, text] {
        if (p->line) p->line->setText(QString::fromUtf8(text.c_str()));
    });
    Record(*p, "line", text);
    Tell(*p, text);
    return TRUE;
}

BOOL ActivateProgressWindow(HWND window) {
    auto p = Find(window);
    if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    OnDialog(*p, [p] {
        // Checked when the call runs, as the dialog may have been deleted since it was queued; a
        // hidden dialog is not raised.
        if (p->dialog && p->dialog->isVisible()) {
            p->dialog->raise();
            p->dialog->activateWindow();
        }
    });
    Record(*p, "activated", "");
    return TRUE;
}

BOOL CloseProgressWindow(HWND window) {
    std::shared_ptr<Progress> p;
    {
        // Taking the record out of the map under the lock lets just one of several closing calls
        // go on; the others get the invalid-handle error. The lock is released before
        // DestroyWindow, since a Cancel still being answered needs it to record its step.
        std::lock_guard<std::mutex> g(g_progressWindow_lock);
        const auto it = g_open.find(window);
        if (it != g_open.end()) {
            p = it->second;
            g_open.erase(it);
        }
    }
    if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // No Cancel runs once this returns: the answering thread has ended.
    DestroyWindow(window);
    // Run on the dialog's thread, never from inside one of its own signals.
    OnDialog(*p, [p] { delete p->dialog.data(); });
    Record(*p, "closed", "");
    return TRUE;
}

std::vector<ProgressWindowEvent> ProgressWindowEvents() {
    std::lock_guard<std::mutex> g(g_progressWindow_lock);
    return g_events;
}

void ClearProgressWindowEvents() {
    std::lock_guard<std::mutex> g(g_progressWindow_lock);
    g_events.clear();
}

}  // namespace plat
