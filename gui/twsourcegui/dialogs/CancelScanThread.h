// The owner of the GUI's one progress dialog: it creates the dialog over
// the window the user sees, shows the page number, hides and deletes it.
// A plain object of the GUI thread (no thread of its own, despite its
// name): the data source calls it from its transfer handlers on that
// thread; only activateSignal may come from another thread, and is then
// delivered when the GUI thread handles its posted events.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QObject>

#include <cstdint>

class CancelDialog;
class QT_UI;
class QWidget;

class TWSOURCEGUI_API CancelScanThread : public QObject {
    Q_OBJECT
public:
    CancelScanThread(QT_UI* ui, QWidget* parent);
    // Deletes a dialog still shown, without activating anything.
    ~CancelScanThread() override;

    // The parent of the next dialog (not owned).
    void SetParentWidget(QWidget* parent) { m_Parent = parent; }
    QWidget* GetParentWidget() const { return m_Parent; }
    // Creates and shows the dialog: mode 0 a scan, 1 a preview, with the
    // Cancel button when showCancel. Where widgets cannot be made on the
    // calling thread (another thread owns the toolkit, or the application
    // has none and no window can be seen) the platform's progress window
    // stands in, which writes its lines to the terminal when not seen.
    void ShowCancelDialog(int32_t mode, bool showCancel);
    // The window handle of the dialog shown (the handle by which it owns
    // boxes of the platform layer); null without a dialog.
    void* GetDialogWindowId() const;
    // Shows the page number when a dialog exists.
    void SetPageNo(int32_t page);
    // Activates the window that was active when the dialog was shown, then
    // deletes the dialog. A second call does nothing.
    void HideCancelDialog();
    CancelDialog* GetDialog() const { return m_Dialog; }

signals:
    void activateSignal();

public slots:
    // Brings a shown dialog to the front; nothing without one.
    void activateSlot();

private:
    void CloseTerminalProgress();

    CancelDialog* m_Dialog;
    void* m_Terminal = nullptr;
    bool m_TerminalPages = false;
    QT_UI* m_Ui;
    QWidget* m_Parent;
};
