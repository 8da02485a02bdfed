// The zoom control of the assisted-scan window ("MagnificationCombo"): a
// number field in percent laid over a menu button with fixed
// magnifications. Every new magnification is reported as a factor
// (percent / 100) through setValue(double).
#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QActionGroup;
class QDoubleSpinBox;
class QMenu;
class QToolButton;

class MagnificationComboBox : public QWidget {
    Q_OBJECT
public:
    // englishUi: the program runs with the English user interface (the
    // number field then reads and writes a decimal point).
    explicit MagnificationComboBox(QWidget* parent = nullptr, bool englishUi = false);

    // The number field's value in percent.
    double Value() const;
    // Sets the field to factor * 100 without a signal; returns the value.
    double SetFactor(double factor);
    // Sets the field to factor * 100, reports it and checks its menu entry.
    void SetFactorAndNotify(double factor);
    // The next fixed magnification below (above) the field's value, if any.
    void StepDown();
    void StepUp();
    void ClearMenuCheck();
    bool HasInputFocus() const;

    const QList<QAction*>& Actions() const { return actions; }
    QDoubleSpinBox* SpinBox() const { return spinBox; }
    QToolButton* ToolButton() const { return toolButton; }

signals:
    void setValue(double factor);

public slots:
    void on_MagnificationSpinBox_editingFinished();
    void on_Action_triggered(QAction* action);

private:
    void CheckEntryFor(double factor);
    void Choose(QAction* action);

    QToolButton* toolButton;
    QDoubleSpinBox* spinBox;
    QList<QAction*> actions;  // the fixed magnifications, then a null entry
    QActionGroup* actionGroup;
    QMenu* menu;
    double lastValue = 0;
};
