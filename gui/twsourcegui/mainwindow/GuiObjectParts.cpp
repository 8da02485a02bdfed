/*
 * Polls a source capability on a repeating timer and signals each nonzero status to the receiver,
 * which is also the timer's parent. Ticks that arrive after a long gap start a pause in polling. A
 * small host widget that keeps the application's window pointer is constructed here too.
 */
#include "gui/twsourcegui/mainwindow/GuiObjectParts.h"

#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"

#include "platform/base/Paths.h"

#include <QWindow>

#include <chrono>
#include <cstdio>
#include <string>

// ---- host widget ----

QWinWidget::QWinWidget(void* applicationWindow) : QWidget(nullptr), m_ApplicationWindow(applicationWindow) {}

// ---- operation panel ----

namespace {

int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    // The added 1 keeps a clock reading of 0 apart from m_PreviousTick's 0, which means no earlier
    // tick.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

}  // namespace

OperationPannelTimer::OperationPannelTimer(CTWAINDS_Vondra* source, QObject* receiver, Clock clock)
    : QTimer(receiver),
      m_Source(source),
      m_LastStatus(0),
      m_Interval(1000),
      m_PreviousTick(0),
      m_SkipCount(0),
      m_Clock(clock ? clock : &SteadyMilliseconds) {
    setInterval(m_Interval);
    start();
    connect(this, SIGNAL(timeout()), this, SLOT(TimerEvent()));
    // Receivers without this slot are accepted and simply get no signal.
    if (receiver && receiver->metaObject()->indexOfSlot("OperationPannelEvent(uint)") >= 0)
        connect(this, SIGNAL(OperationPannelActivated(uint)), receiver, SLOT(OperationPannelEvent(uint)));
}

OperationPannelTimer::~OperationPannelTimer() { stop(); }

void OperationPannelTimer::Restart() {
    // Time spent stopped must not count as a gap; a pause already running continues.
    m_PreviousTick = 0;
    start();
}

void OperationPannelTimer::TimerEvent() {
    const int64_t now = m_Clock();
    if (m_SkipCount != 0) --m_SkipCount;
    else if (m_PreviousTick != 0 && now - m_PreviousTick > 10000) m_SkipCount = 10;
    m_PreviousTick = now;
    if (m_SkipCount > 0) return;
    try {
        m_LastStatus = GuiCapValue(m_Source, 0xA045).GetItem();
    } catch (const CapException&) {
        return;
    }
    // The container is released before the receiver runs: its slot may
    // scan, or run a dialog, inside this tick.
    if (m_LastStatus != 0) emit OperationPannelActivated(m_LastStatus);
}
