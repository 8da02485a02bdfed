// Message pumping on Qt: the thread that owns the application object
// processes its pending events; other threads have no message queue here.
#include "platform/ui/MessagePump.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>

#include <atomic>

namespace plat {
namespace {

// Notes Enter and Escape key presses delivered to any object of the
// application; the presses go on to their receiver unchanged.
class StopKeyFilter : public QObject {
public:
    std::atomic<int> presses{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) ++presses;
        }
        return QObject::eventFilter(watched, event);
    }
};

StopKeyFilter* InstalledFilter(QCoreApplication* app) {
    static StopKeyFilter* filter = nullptr;
    static QCoreApplication* owner = nullptr;
    if (owner != app) {
        filter = new StopKeyFilter;
        filter->setParent(app);
        app->installEventFilter(filter);
        owner = app;
    }
    return filter;
}

}  // namespace

void PumpWaitingMessages() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread()) return;
    InstalledFilter(app);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TakeStopKeyPress() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread()) return false;
    StopKeyFilter* filter = InstalledFilter(app);
    int n = filter->presses.load();
    while (n > 0 && !filter->presses.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}

void DiscardStopKeyPresses() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread()) return;
    InstalledFilter(app)->presses = 0;
}

}  // namespace plat
