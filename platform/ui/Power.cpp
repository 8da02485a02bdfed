// The execution state over the session bus (see Power.h).
#include "platform/ui/Power.h"

#include "platform/base/Errors.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace plat {

namespace {
thread_local EXECUTION_STATE t_state = ES_CONTINUOUS;
}  // namespace

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags) {
    if (flags & (ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED)) {
        // Sent without waiting for an answer: the caller is often a wait loop
        // of the application's thread.
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QDBusMessage poke =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                           QStringLiteral("/org/freedesktop/ScreenSaver"),
                                           QStringLiteral("org.freedesktop.ScreenSaver"),
                                           QStringLiteral("SimulateUserActivity"));
        if (!bus.isConnected() || !bus.send(poke)) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return 0;
        }
    }
    const EXECUTION_STATE previous = t_state;
    if (flags & ES_CONTINUOUS) t_state = flags;
    return previous;
}

}  // namespace plat
