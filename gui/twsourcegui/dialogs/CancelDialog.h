// The progress dialog of a scan or a preview: the busy animation, "Now
// Scanning", the page being transferred and, in a scan, the Cancel button
// that asks the data source to stop. It has no close button and ignores
// Esc and close requests: it goes when the data source hides it.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/mainwindow/QWidgetPatch.h"

#include <QDialog>

class QMovie;
class QT_UI;
class Ui_CancelDialog;

class TWSOURCEGUI_API CancelDialog : public QDialog, public QWidgetPatch {
    Q_OBJECT
public:
    // A tool window over parent (none: a top-level window placed by the
    // system), titled with the GUI's message title.
    CancelDialog(QT_UI* ui, QWidget* parent);
    ~CancelDialog() override;

    // Shows the dialog modally without a local event loop: mode 0 a scan
    // (with the page line), 1 a preview (without it); the Cancel button
    // exactly when showCancel. The size is fixed once shown.
    void Open(int32_t mode, bool showCancel);
    // "Page:" and the number on the page line.
    void SetPageNo(int32_t page);
    Ui_CancelDialog* GetForm() const { return m_Form; }
    QMovie* GetMovie() const { return m_Movie; }

public slots:
    // Esc and close requests leave the dialog open.
    void reject() override;
    // Sets the data source's cancel flag; the dialog stays until hidden.
    void on_CancelScanButton_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QT_UI* m_Ui;
    QMovie* m_Movie;
    Ui_CancelDialog* m_Form;
};
