// Message pumping on Qt: the thread that owns the application object
// processes its pending events; other threads have no message queue here.
#include "platform/ui/MessagePump.h"

#include <QCoreApplication>
#include <QThread>

namespace plat {

void PumpWaitingMessages() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace plat
