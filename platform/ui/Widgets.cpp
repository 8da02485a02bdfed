// Widget availability on Qt.
#include "platform/ui/Widgets.h"
#include "platform/ui/DisplayCheck.h"

#include <QApplication>
#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <string>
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

}  // namespace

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
