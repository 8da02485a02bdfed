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

// ---- assisted scan ----

AssistedScanInterfaceObject::AssistedScanInterfaceObject(QT_UI* ui, QWidget* host) : QObject(host), m_Ui(ui) {}

AssistedScanInterfaceObject::~AssistedScanInterfaceObject() { DeleteBase(); }

uint32_t AssistedScanInterfaceObject::SaveBase() {
    DeleteBase();
    const SourceFunctions& s = twsourcegui::Source();
    const std::string path = plat::GetTempFileName(plat::GetTempPath(), "KVB");
    if (path.empty()) return 82;  // ERROR_CANNOT_MAKE
    int32_t detail = 0;
    const uint32_t error = s.getCustomDSDataFromFile ? s.getCustomDSDataFromFile(m_Ui->GetDS(), path.c_str(), &detail)
                                                     : 120;  // ERROR_CALL_NOT_IMPLEMENTED
    if (error) {
        std::remove(path.c_str());
        return error;
    }
    m_Base = path;
    return 0;
}

uint32_t AssistedScanInterfaceObject::DeleteBase() {
    if (m_Base.empty()) return 2;  // ERROR_FILE_NOT_FOUND
    const int failed = std::remove(m_Base.c_str());
    m_Base.clear();
    return failed ? 2 : 0;
}
