// Message boxes on Qt Widgets, with the headless rules of MessageBox.h.
#include "platform/ui/MessageBox.h"
#include "platform/ui/DisplayCheck.h"
#include "platform/ui/UiRules.h"
#include "platform/ui/Widgets.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/window/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace plat {
namespace {

struct Button {
    int id;
    const char* label;
    QMessageBox::ButtonRole role;
};

struct ButtonSet {
    UINT type;
    Button buttons[3];
    int count;
};

constexpr ButtonSet kButtonSets[] = {
    {MB_OK, {{IDOK, "OK", QMessageBox::AcceptRole}}, 1},
    {MB_OKCANCEL, {{IDOK, "OK", QMessageBox::AcceptRole}, {IDCANCEL, "Cancel", QMessageBox::RejectRole}}, 2},
    {MB_ABORTRETRYIGNORE,
     {{IDABORT, "Abort", QMessageBox::RejectRole},
      {IDRETRY, "Retry", QMessageBox::AcceptRole},
      {IDIGNORE, "Ignore", QMessageBox::AcceptRole}},
     3},
    {MB_YESNOCANCEL,
     {{IDYES, "Yes", QMessageBox::YesRole}, {IDNO, "No", QMessageBox::NoRole},
      {IDCANCEL, "Cancel", QMessageBox::RejectRole}},
     3},
    {MB_YESNO, {{IDYES, "Yes", QMessageBox::YesRole}, {IDNO, "No", QMessageBox::NoRole}}, 2},
    {MB_RETRYCANCEL, {{IDRETRY, "Retry", QMessageBox::AcceptRole}, {IDCANCEL, "Cancel", QMessageBox::RejectRole}}, 2},
    {MB_CANCELTRYCONTINUE,
     {{IDCANCEL, "Cancel", QMessageBox::RejectRole},
      {IDTRYAGAIN, "Try Again", QMessageBox::AcceptRole},
      {IDCONTINUE, "Continue", QMessageBox::AcceptRole}},
     3},
};

const ButtonSet& ButtonsOf(UINT type) {
    for (const auto& set : kButtonSets)
        if (set.type == (type & MB_TYPEMASK)) return set;
    return kButtonSets[0];
}

int DefaultIndex(const ButtonSet& set, UINT type) {
    int index = static_cast<int>((type & MB_DEFMASK) >> 8);
    return index < set.count ? index : 0;
}

std::mutex g_messageBox_lock;
std::vector<ShownMessageBox> g_shown;
std::deque<int> g_answers;
std::atomic<bool> g_forcedHeadless{false};
std::atomic<bool> g_showOffscreen{false};
std::atomic<DWORD> g_headlessWaitMs{0};
std::atomic<void (*)(const std::string&)> g_terminalSink{nullptr};

bool IsMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

bool IsInvisiblePlatform(const std::string& platform) {
    return platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0;
}

// An X display that Qt's xcb platform cannot connect to makes Qt abort the
// process: a local display whose socket is missing, or a server that refuses
// the connection (no server behind the socket, no authorisation).
bool X11DisplayReachable() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    if (display[0] == ':') {
        const int number = std::atoi(display + 1);
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        struct stat st{};
        if (::stat(socket.c_str(), &st) != 0) return false;
    }
    return X11DisplayAccepts(display);
}

bool WaylandDisplayReachable() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!display || !*display) return false;
    if (display[0] == '/') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st{};
    return ::stat((std::string(runtime) + "/" + display).c_str(), &st) == 0;
}

// Whether a platform plugin could show a window someone sees (or, with
// SetMessageBoxShowOffscreen, any window at all).
bool DisplayAvailable() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    std::string platform = qpa ? qpa : "";
    if (!platform.empty()) {
        if (IsInvisiblePlatform(platform)) return g_showOffscreen.load();
        if (platform.rfind("xcb", 0) == 0) return X11DisplayReachable();
        if (platform.rfind("wayland", 0) == 0) return WaylandDisplayReachable();
        return true;  // eglfs, linuxfb, vnc, ...
    }
    return X11DisplayReachable() || WaylandDisplayReachable();
}

// The number of top-level windows of the application that are visible,
// kept up to date on the application's thread (read from any thread): a box
// asked for on another thread is shown while one of them is up.
std::atomic<int> g_windowsUp{0};

class WindowWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t == QEvent::Show || t == QEvent::Hide) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow()) {
                int up = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && !(t == QEvent::Hide && w == widget) && !qobject_cast<QMessageBox*>(w)) ++up;
                g_windowsUp = up;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Installed on each application object as it is made, on its thread.
void WatchWindows() {
    auto* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app)) return;
    auto* watch = new WindowWatch;
    watch->setParent(app);
    app->installEventFilter(watch);
}
Q_COREAPP_STARTUP_FUNCTION(WatchWindows)

// Whether a box on the application's thread would be seen by someone.
bool VisiblePlatform() {
    return !IsInvisiblePlatform(QGuiApplication::platformName().toStdString()) || g_showOffscreen.load();
}

// True when a box asked for now on another thread than the application's
// is shown on the application's thread: a display, and a window of the
// application up.
bool ShowOnApplicationThread() {
    if (g_forcedHeadless.load()) return false;
    const char* env = std::getenv("KORVANE_UI_HEADLESS");
    if (env && *env && std::string(env) != "0") return false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !qobject_cast<QApplication*>(app) || app->thread() == QThread::currentThread()) return false;
    return VisiblePlatform() && g_windowsUp.load() > 0;
}

// True when a box asked for now on the calling thread would not be shown.
bool HeadlessNow() {
    if (g_forcedHeadless.load()) return true;
    const char* env = std::getenv("KORVANE_UI_HEADLESS");
    if (env && *env && std::string(env) != "0") return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (app) {
        if (!qobject_cast<QApplication*>(app)) return true;
        if (IsInvisiblePlatform(QGuiApplication::platformName().toStdString()) && !g_showOffscreen.load())
            return true;
        return app->thread() != QThread::currentThread();
    }
    return !DisplayAvailable() || !IsMainThread();
}

// Decides whether the box is shown; creates the QApplication when it is due.
bool PrepareToShow() {
    if (HeadlessNow()) return false;
    if (!QCoreApplication::instance()) {
        // Kept for the life of the process: the program, not this library,
        // owns the end of the GUI toolkit.
        static int argc = 1;
        static char name[] = "korvane";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    return true;
}

std::string OneLine(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\r') continue;
        if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// A box's text as terminal lines: its line breaks kept, every line after
// the first indented under the caption, blank lines and trailing blanks left out.
std::string TerminalText(const std::string& caption, const std::string& text) {
    std::string out = caption + ":";
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        line.erase(line.find_last_not_of(" \t") + 1);
        const size_t lead = line.find_first_not_of(" \t");
        if (lead != std::string::npos) {
            out += (first ? " " : "\n  ") + line.substr(first ? 0 : lead);
            first = false;
        }
        start = end + 1;
    }
    return out + "\n";
}

// The ui log stays open between lines (a scan writes one per page): it is
// reopened when the state root changes or the file at its path is no longer
// the one held (removed or replaced), and each line is flushed at once, so
// that readers and other processes appending to it see whole lines.
class UiLogFile {
public:
    void Append(const std::string& line) {
        std::lock_guard<std::mutex> g(lock_);
        const std::string folder = StateFolder("eventlog");
        if (folder.empty()) return;
        const std::string path = JoinPath(folder, "ui.log");
        if (!StillOpen(path)) Reopen(path);
        if (file_ == nullptr) return;
        std::fputs(line.c_str(), file_);
        std::fflush(file_);
    }

private:
    bool StillOpen(const std::string& path) const {
        struct stat st{};
        return file_ != nullptr && path == path_ && ::stat(path.c_str(), &st) == 0 && st.st_dev == dev_ &&
               st.st_ino == ino_;
    }
    void Reopen(const std::string& path) {
        if (file_ != nullptr) std::fclose(file_);
        path_ = path;
        file_ = std::fopen(path.c_str(), "ae");
        struct stat st{};
        if (file_ != nullptr && ::fstat(fileno(file_), &st) == 0) {
            dev_ = st.st_dev;
            ino_ = st.st_ino;
        } else if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }

    std::mutex lock_;
    std::string path_;
    std::FILE* file_ = nullptr;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

void AppendLogLine(const std::string& body) {
    static UiLogFile* log = new UiLogFile;  // never destroyed: lines may be written during exit
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    char head[64];
    std::snprintf(head, sizeof head, "%s [%d] ", stamp, static_cast<int>(::getpid()));
    log->Append(head + body + "\n");
}

void WriteUiLog(const ShownMessageBox& box) {
    char head[64];
    std::snprintf(head, sizeof head, "MessageBox %s type=0x%08X answer=%d", box.displayed ? "shown" : "answered",
                  box.type, box.answer);
    AppendLogLine(std::string(head) + " caption=\"" + OneLine(box.caption) + "\" text=\"" + OneLine(box.text) + "\"");
}

QString DisplayText(const std::string& utf8) {
    std::string s;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            s += '\n';
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else {
            s += utf8[i];
        }
    }
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The widgets whose handles own boxes, each while it lives.
std::mutex g_ownerLock;
std::map<HWND, QPointer<QWidget>>& Owners() {
    static std::map<HWND, QPointer<QWidget>> owners;
    return owners;
}

// The live widget of an owner handle on the calling thread, else null.
QWidget* OwnerWidget(HWND owner) {
    if (!owner) return nullptr;
    std::lock_guard<std::mutex> g(g_ownerLock);
    auto it = Owners().find(owner);
    if (it == Owners().end()) return nullptr;
    QWidget* w = it->second.data();
    if (!w) Owners().erase(it);
    return w && w->thread() == QThread::currentThread() ? w : nullptr;
}

int ShowBox(const std::string& text, const std::string& caption, UINT type, const ButtonSet& set, int defaultIndex,
            QWidget* owner) {
    QMessageBox box(owner);
    box.setWindowTitle(DisplayText(caption));
    box.setText(DisplayText(text));
    box.setTextFormat(Qt::PlainText);
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (type & MB_RTLREADING) box.setLayoutDirection(Qt::RightToLeft);
    if (type & MB_RIGHT) {
        if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    QPushButton* buttons[3] = {};
    QPushButton* cancel = nullptr;
    for (int i = 0; i < set.count; ++i) {
        buttons[i] = box.addButton(QString::fromUtf8(set.buttons[i].label), set.buttons[i].role);
        if (set.buttons[i].id == IDCANCEL) cancel = buttons[i];
    }
    box.setDefaultButton(buttons[defaultIndex]);
    box.setEscapeButton(cancel ? cancel : buttons[defaultIndex]);
    // A posted button id presses that button on the box's own thread; a
    // press still queued when the box goes is dropped with it.
    // IDABORT closes any box with that answer, as the dialog manager does.
    bool aborted = false;
    HWND window = CreateCommandWindow(kMessageBoxClass, caption.c_str(), [&box, &set, &buttons, &aborted](WORD id) {
        QMetaObject::invokeMethod(
            &box,
            [&box, &set, &buttons, &aborted, id] {
                if (!box.isVisible()) return;
                if (id == IDABORT) {
                    aborted = true;
                    box.done(IDABORT);
                    return;
                }
                for (int i = 0; i < set.count; ++i)
                    if (set.buttons[i].id == id) buttons[i]->click();
            },
            Qt::QueuedConnection);
    });
    box.exec();
    if (window) DestroyWindow(window);
    if (aborted) return IDABORT;
    QAbstractButton* clicked = box.clickedButton();
    for (int i = 0; i < set.count; ++i)
        if (clicked == buttons[i]) return set.buttons[i].id;
    return cancel ? IDCANCEL : set.buttons[defaultIndex].id;
}

// Keeps a box that is not shown up as a window for the headless wait; the id
// of the button pressed through it, 0 for none.
int WaitForPress(const std::string& caption, const ButtonSet& set) {
    struct Press {
        std::mutex lock;
        std::condition_variable cv;
        int id = 0;
    } press;
    HWND window = CreateCommandWindow(kMessageBoxClass, caption.c_str(), [&press, &set](WORD id) {
        for (int i = 0; i < set.count; ++i) {
            if (set.buttons[i].id != id && id != IDABORT) continue;
            std::lock_guard<std::mutex> g(press.lock);
            if (!press.id) press.id = id;
            press.cv.notify_all();
        }
    });
    if (!window) return 0;
    {
        std::unique_lock<std::mutex> g(press.lock);
        press.cv.wait_for(g, std::chrono::milliseconds(g_headlessWaitMs.load()), [&] { return press.id != 0; });
    }
    DestroyWindow(window);  // the handler has ended when this returns
    std::lock_guard<std::mutex> g(press.lock);
    return press.id;
}

// How long a box asked for on another thread waits for the application's
// thread to take it up; a thread busy in a wait that dispatches no events
// would otherwise hold the caller for good. Once up, the box waits for the
// user.
constexpr auto kApplicationPickUp = std::chrono::seconds(10);

// Shows the box on the application's thread for a caller on another thread:
// true with the button pressed in `answer`, false when it was not shown
// there (no window up any more, or the thread did not take it up in time).
bool ShowOnApplicationThread(const std::string& text, const std::string& caption, UINT type, const ButtonSet& set,
                             int defaultIndex, HWND owner, int& answer) {
    struct Request {
        std::mutex lock;
        std::condition_variable cv;
        bool taken = false, withdrawn = false, done = false, shown = false;
        int answer = 0;
    };
    auto request = std::make_shared<Request>();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [request, text, caption, type, &set, defaultIndex, owner] {
            {
                std::lock_guard<std::mutex> g(request->lock);
                if (request->withdrawn) return;
                request->taken = true;
            }
            bool up = false;
            for (QWidget* w : QApplication::topLevelWidgets()) up = up || (w->isVisible() && !qobject_cast<QMessageBox*>(w));
            int pressed = 0;
            const bool show = up && VisiblePlatform() && !g_forcedHeadless.load();
            if (show) pressed = ShowBox(text, caption, type, set, defaultIndex, OwnerWidget(owner));
            std::lock_guard<std::mutex> g(request->lock);
            request->shown = show;
            request->answer = pressed;
            request->done = true;
            request->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> g(request->lock);
    if (!request->cv.wait_for(g, kApplicationPickUp, [&] { return request->taken; })) {
        request->withdrawn = true;
        return false;
    }
    request->cv.wait(g, [&] { return request->done; });
    answer = request->answer;
    return request->shown;
}

}  // namespace

bool WindowsShownOnApplicationThread() { return ShowOnApplicationThread(); }

HWND OwnerHandleOfWidget(QWidget* widget) {
    if (!widget) return nullptr;
    HWND handle = reinterpret_cast<HWND>(widget);
    std::lock_guard<std::mutex> g(g_ownerLock);
    Owners()[handle] = widget;
    return handle;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    ShownMessageBox record;
    record.text = text ? text : "";
    record.caption = caption ? caption : "";
    record.owner = owner;
    record.type = type;
    const ButtonSet& set = ButtonsOf(type);
    int defaultIndex = DefaultIndex(set, type);

    if (PrepareToShow()) {
        record.answer = ShowBox(record.text, record.caption, type, set, defaultIndex, OwnerWidget(owner));
        record.displayed = true;
    } else if (ShowOnApplicationThread() &&
               ShowOnApplicationThread(record.text, record.caption, type, set, defaultIndex, owner, record.answer)) {
        record.displayed = true;
    } else {
        const int pressed = WaitForPress(record.caption, set);
        record.answer = pressed ? pressed : set.buttons[defaultIndex].id;
        std::lock_guard<std::mutex> guard(g_messageBox_lock);
        if (!pressed && !g_answers.empty()) {
            int wanted = g_answers.front();
            g_answers.pop_front();
            for (int i = 0; i < set.count; ++i)
                if (set.buttons[i].id == wanted) record.answer = wanted;
        } else if (!pressed && !g_forcedHeadless.load()) {
            // A program that cannot show the box (no display, or asked from a
            // thread without windows) tells its user on the terminal. Nobody
            // can put the condition right, so a retry would only bring the
            // same box back without end: such a box is cancelled.
            const std::string lines = TerminalText(record.caption, record.text);
            if (auto* sink = g_terminalSink.load())
                sink(lines);
            else
                std::fputs(lines.c_str(), stderr);
            if ((type & MB_TYPEMASK) == MB_RETRYCANCEL) record.answer = IDCANCEL;
        }
    }
    WriteUiLog(record);
    std::lock_guard<std::mutex> guard(g_messageBox_lock);
    g_shown.push_back(record);
    return record.answer;
}

int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
    std::string t = text ? Utf16ToUtf8(text) : std::string();
    std::string c = caption ? Utf16ToUtf8(caption) : std::string();
    return MessageBoxA(owner, t.c_str(), c.c_str(), type);
}

namespace ui_rules {
bool PrepareToShow() { return plat::PrepareToShow(); }
bool Silenced() { return g_forcedHeadless.load(); }
void AppendUiLog(const std::string& body) { AppendLogLine(body); }
std::string OneLine(const std::string& text) { return plat::OneLine(text); }
}  // namespace ui_rules

void SetMessageBoxHeadless(bool headless) { g_forcedHeadless = headless; }

void SetMessageBoxShowOffscreen(bool show) { g_showOffscreen = show; }

void SetMessageBoxTerminalSink(void (*sink)(const std::string&)) { g_terminalSink = sink; }

void SetHeadlessMessageBoxWait(DWORD ms) { g_headlessWaitMs = ms; }

bool IsMessageBoxHeadless() { return HeadlessNow(); }

bool DisplayReachable() { return X11DisplayReachable() || WaylandDisplayReachable(); }

std::string DisplayProblem() {
    if (DisplayReachable()) return "";
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasX = x && *x, hasWayland = wayland && *wayland;
    if (!hasX && !hasWayland) return "no display is set (DISPLAY or WAYLAND_DISPLAY)";
    std::string why;
    if (hasX) why = std::string("the X display ") + x + " (DISPLAY) refuses the connection";
    if (hasWayland) why += std::string(why.empty() ? "" : ", and ") + "the Wayland display " + wayland +
                           " (WAYLAND_DISPLAY) is not there";
    return why;
}

bool WindowPlatformAvailable() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = qpa ? qpa : "";
    if (platform.rfind("xcb", 0) == 0) return X11DisplayReachable();
    if (platform.rfind("wayland", 0) == 0) return WaylandDisplayReachable();
    if (!platform.empty()) return true;
    return DisplayReachable();
}

void PushHeadlessMessageBoxAnswer(int id) {
    std::lock_guard<std::mutex> guard(g_messageBox_lock);
    g_answers.push_back(id);
}

std::vector<ShownMessageBox> ShownMessageBoxes() {
    std::lock_guard<std::mutex> guard(g_messageBox_lock);
    return g_shown;
}

void ClearShownMessageBoxes() {
    std::lock_guard<std::mutex> guard(g_messageBox_lock);
    g_shown.clear();
    g_answers.clear();
}

}  // namespace plat

extern "C" PLAT_API int plat_MessageBoxA(plat::HWND owner, const char* text, const char* caption, plat::UINT type) {
    return plat::MessageBoxA(owner, text, caption, type);
}
