#include "gui/twsourcegui/mainwindow/GuiObjectParts.h"

#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"

#include "platform/base/Paths.h"

#include <QWindow>

#include <cstdio>
#include <string>

// ---- host widget ----

QWinWidget::QWinWidget(void* applicationWindow) : QWidget(nullptr), m_ApplicationWindow(applicationWindow) {}

// ---- operation panel ----

OperationPannelTimer::OperationPannelTimer(CTWAINDS_Vondra* source, QObject* receiver)
    : QTimer(nullptr), m_Source(source), m_Skip(0) {
    if (receiver && receiver->metaObject()->indexOfSlot("OperationPannelEvent(uint)") >= 0)
        connect(this, SIGNAL(OperationPannelActivated(uint)), receiver, SLOT(OperationPannelEvent(uint)));
    connect(this, &QTimer::timeout, this, &OperationPannelTimer::Tick);
    setInterval(1000);
    m_Since.start();
    start();
}

void OperationPannelTimer::Restart() {
    m_Skip = 0;
    m_Since.restart();
    start();
}

void OperationPannelTimer::Tick() {
    // After a long gap (the process was held up) the panel's state is
    // stale: this tick and the nine after it are skipped.
    if (m_Since.restart() > 10000) m_Skip = 10;
    if (m_Skip > 0) {
        --m_Skip;
        return;
    }
    uint32_t events = 0;
    try {
        events = GuiCapValue(m_Source, 0xA045).GetItem();
    } catch (const CapException&) {
        return;
    }
    if (events) emit OperationPannelActivated(events);
}
