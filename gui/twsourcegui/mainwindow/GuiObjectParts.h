// The objects the GUI object owns beside the settings windows while the
// source is enabled: the host widget around the application's window, the
// owner of the scan's progress dialog, the timer that polls the scanner's
// operation panel, the scan-mode dialog and the assisted scan's bridge.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/dialogs/AssistedScanInterfaceObject.h"
#include "gui/twsourcegui/dialogs/CancelScanThread.h"
#include "gui/twsourcegui/dialogs/SelectingScanMode.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class QT_UI;

// Stands for the application's window (hParent): the GUI's windows and
// dialogs are placed over it.
class TWSOURCEGUI_API QWinWidget : public QWidget {
    Q_OBJECT
public:
    explicit QWinWidget(void* applicationWindow);
    void* ApplicationWindow() const { return m_ApplicationWindow; }
    // Forgets the application's window.
    void Detach() { m_ApplicationWindow = nullptr; }

private:
    void* m_ApplicationWindow;
};

// Polls the scanner's operation panel (custom capability 0xA045) once a
// second and reports pressed buttons to the receiver's
// OperationPannelEvent(unsigned int) slot.
class TWSOURCEGUI_API OperationPannelTimer : public QTimer {
    Q_OBJECT
public:
    OperationPannelTimer(CTWAINDS_Vondra* source, QObject* receiver);
    // Starts again without skipping ticks.
    void Restart();

signals:
    void OperationPannelActivated(unsigned int events);

private slots:
    void Tick();

private:
    CTWAINDS_Vondra* m_Source;
    QElapsedTimer m_Since;
    int m_Skip;
};
