// The question a Scan command asks when the source's scan mode says so:
// scan every page, run an assisted scan that adjusts the image quality page
// by page, or cancel. The dialog only records the choice (GetResult after
// exec); the caller acts on it. The scanner's operation panel can answer
// it too.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/mainwindow/QWidgetPatch.h"

#include <QDialog>

#include <cstdint>

class Ui_SelectingScanMode;

class TWSOURCEGUI_API SelectingScanMode : public QDialog, public QWidgetPatch {
    Q_OBJECT
public:
    SelectingScanMode(const QString& title, QWidget* parent);
    ~SelectingScanMode() override;

    // The widget becomes the window the dialog is centred over and its
    // parent; the window flags stay.
    void SetParentWidget(QWidget* parent);
    void SetMessage(const QString& text);
    // The choice (SELECT_SCAN_MODE): 0 scan, 1 assisted scan, 2 cancel.
    int32_t GetResult() const { return result; }
    Ui_SelectingScanMode* GetForm() const { return m_Form; }

public slots:
    // The Scan button (bit 0) or the flatbed cover (bit 2) choose Scan,
    // the Send-to button alone (bit 1) the assisted scan, any other value
    // Scan.
    void OperationPannelEvent(uint events);
    void on_ScanButton_clicked();
    void on_AssistedScanButton_clicked();
    void on_CancelButton_clicked();

protected:
    // Escape cancels, Return and Enter choose Scan; other keys do nothing.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Choose(int32_t choice);

    Ui_SelectingScanMode* m_Form;
    int32_t result;
};
