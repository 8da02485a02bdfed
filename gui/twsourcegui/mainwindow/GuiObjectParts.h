// The objects the GUI object owns beside the settings windows while the
// source is enabled: the host widget around the application's window, the
// owner of the scan's progress dialog, the timer that polls the scanner's
// operation panel, the scan-mode dialog and the assisted scan's bridge.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/dialogs/AssistedScanInterfaceObject.h"
#include "gui/twsourcegui/dialogs/CancelScanThread.h"
#include "gui/twsourcegui/dialogs/SelectingScanMode.h"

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
// second on the GUI thread and hands every non-zero status, unchanged, to
// the receiver's OperationPannelEvent(unsigned int) slot. After a gap of
// more than ten seconds between two ticks (the GUI thread was held up) the
// tick that notices it and the nine after it do not poll. A status that
// cannot be read is passed over silently.
class TWSOURCEGUI_API OperationPannelTimer : public QTimer {
    Q_OBJECT
public:
    // Milliseconds of a clock that only moves forward; never 0.
    using Clock = int64_t (*)();

    // Starts polling at once; the receiver is the timer's parent. Tests
    // give their own clock (null: the process's steady clock).
    OperationPannelTimer(CTWAINDS_Vondra* source, QObject* receiver, Clock clock = nullptr);
    ~OperationPannelTimer() override;
    // Starts again without measuring a gap on the next tick (a modal
    // dialog kept the timer stopped); the skip counter keeps its value.
    void Restart();
    uint32_t GetLastStatus() const { return m_LastStatus; }

signals:
    void OperationPannelActivated(unsigned int events);

public slots:
    // One tick: the gap rule, then one read of the panel's status.
    void TimerEvent();

private:
    CTWAINDS_Vondra* m_Source;
    uint32_t m_LastStatus;
    int m_Interval;
    int64_t m_PreviousTick;  // 0: no previous tick
    int m_SkipCount;
    Clock m_Clock;
};
