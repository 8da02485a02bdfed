// Widget availability on Qt.
#include "platform/ui/Widgets.h"
#include "platform/ui/DisplayCheck.h"

#include <QApplication>
#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

namespace {

bool WidgetsIsMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

// A platform Qt can start on without aborting the process: one that needs
// no display server, or a display server that takes the connection.
bool PlatformAvailable() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = qpa ? qpa : "";
    if (platform == "offscreen" || platform == "minimal") return true;
    return WindowPlatformAvailable();
}

// ---- the window thread of the library's own ----

class OwnWidgetThread;
OwnWidgetThread& OwnThread();

// The thread and its application object; stopped when the process ends.
class OwnWidgetThread {
public:
    ~OwnWidgetThread() { Stop(); }

    void Stop() {
        std::unique_lock<std::mutex> g(lock_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        if (app_ && !ended_) QMetaObject::invokeMethod(app_, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        // A thread held inside a call into its host (a callback that never
        // returns) is left to the end of the process.
        if (ready_.wait_for(g, std::chrono::seconds(5), [this] { return ended_; })) {
            g.unlock();
            thread_.join();
        } else {
            thread_.detach();
        }
    }

    bool Start() {
        std::unique_lock<std::mutex> g(lock_);
        if (app_) return true;
        if (started_ || QCoreApplication::instance() || !WindowPlatformAvailable()) return false;
        started_ = true;
        thread_ = std::thread([this] { Run(); });
        ready_.wait(g, [this] { return app_ != nullptr || ended_; });
        // Stopped before the toolkit's objects made so far are destroyed at
        // exit (the handlers run in the reverse order of their making).
        if (app_) std::atexit([] { OwnThread().Stop(); });
        return app_ != nullptr;
    }

    bool Runs() {
        std::lock_guard<std::mutex> g(lock_);
        return app_ != nullptr && !ended_ && app_ == QCoreApplication::instance();
    }

    bool OnThread() {
        std::lock_guard<std::mutex> g(lock_);
        return app_ != nullptr && std::this_thread::get_id() == thread_.get_id();
    }

    void Call(const std::function<void()>& work) {
        QCoreApplication* app = nullptr;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (app_ && std::this_thread::get_id() != thread_.get_id() && !ended_) app = app_;
        }
        if (!app) {
            work();
            return;
        }
        struct Done {
            std::mutex lock;
            std::condition_variable cv;
            bool done = false;
            std::exception_ptr failure;
        };
        auto done = std::make_shared<Done>();
        QMetaObject::invokeMethod(
            app,
            [&work, done] {
                std::exception_ptr failure;
                try {
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
                std::lock_guard<std::mutex> g(done->lock);
                done->failure = failure;
                done->done = true;
                done->cv.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> g(done->lock);
        done->cv.wait(g, [&] { return done->done; });
        // What work threw reaches its caller, as if it had run here.
        if (done->failure) std::rethrow_exception(done->failure);
    }

private:
    // Qt warns when its application object is made off the thread that
    // first used it; on Linux the object may live on any one thread, so
    // that notice alone is left out while the object is made.
    static void Filter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.startsWith(QStringLiteral("WARNING: QApplication was not created in the main() thread"))) return;
        if (previous_) previous_(type, context, text);
        else std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }

    void Run() {
        static int argc = 1;
        static char name[] = "korvane";
        static char* argv[] = {name, nullptr};
        previous_ = qInstallMessageHandler(&Filter);
        auto* app = new QApplication(argc, argv);
        qInstallMessageHandler(previous_);
        // The host's windows come and go; the loop runs until Stop.
        app->setQuitOnLastWindowClosed(false);
        {
            std::lock_guard<std::mutex> g(lock_);
            app_ = app;
        }
        ready_.notify_all();
        for (;;) {
            app->exec();
            std::lock_guard<std::mutex> g(lock_);
            if (stopping_) break;
        }
        // The object stays, as one made on the main thread does: the
        // process is ending, and the toolkit's end at exit may already have
        // begun.
        std::lock_guard<std::mutex> g(lock_);
        ended_ = true;
        ready_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable ready_;
    std::thread thread_;
    QApplication* app_ = nullptr;
    bool started_ = false, stopping_ = false, ended_ = false;
    static inline QtMessageHandler previous_ = nullptr;
};

OwnWidgetThread& OwnThread() {
    static OwnWidgetThread thread;
    return thread;
}

}  // namespace

bool StartOwnWidgetThread() { return OwnThread().Start(); }

bool OwnWidgetThreadRuns() { return OwnThread().Runs(); }

bool OnOwnWidgetThread() { return OwnThread().OnThread(); }

void CallOnOwnWidgetThread(const std::function<void()>& work) { OwnThread().Call(work); }

bool PrepareWidgetThread() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app) return qobject_cast<QApplication*>(app) != nullptr && app->thread() == QThread::currentThread();
    if (!WidgetsIsMainThread() || !PlatformAvailable()) return false;
    PrepareWidgetProcess();
    static int argc = 1;
    static char name[] = "korvane";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return true;
}

bool HasWidgetApplication() {
    QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<QApplication*>(app) != nullptr && app->thread() == QThread::currentThread();
}

void ProcessWidgetEvents() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForWidgetEvents(unsigned ms) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread()) return;
    // The timer bounds the wait: its event wakes the dispatcher.
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(static_cast<int>(ms));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void WakeWidgetThread() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app->thread())) d->wakeUp();
}

}  // namespace plat
