// A numeric field with an optional unit selector (mm, inch, pixel), or a
// text field, as the registration kind of its item (8 to 15) asks. User
// changes are reported with ValueChanged(QtUiUniqueID,double,int) (value
// and unit entry), ValueChanged(QtUiUniqueID,int) (unit code) and
// ValueChanged(QtUiUniqueID,QString,bool) (text, editing finished); the
// setters report nothing.
#pragma once

#include "gui/twsourcegui/widgets/SettingStyleSheet.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QList>
#include <QString>

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLineEdit;

class TWSOURCEGUI_API CustomSpinBox : public SettingStyleSheetWidget {
    Q_OBJECT
public:
    explicit CustomSpinBox(QWidget* parent = nullptr);

    void ApplyStyleSheet() override;
    void SetValueId(QtUiUniqueID id) { m_ValueId = id; }
    void SetUnitId(QtUiUniqueID id) { m_UnitId = id; }
    QtUiUniqueID ValueId() const { return m_ValueId; }
    QtUiUniqueID UnitId() const { return m_UnitId; }
    // Shows the pages of the kind: 8 numeric with units, 10-14 numeric, 15
    // text; 9 changes nothing.
    void SetKind(int kind);
    int Kind() const { return m_Kind; }
    void SetRange(int decimals, double singleStep, double value, double maximum, double minimum);
    void SetValue(double value);
    // Reports the value when the spin box clamps it to a lower maximum.
    void SetMaximum(double maximum);
    double Value() const;
    double Maximum() const;
    double Minimum() const;
    double LastValue() const { return m_LastValue; }
    // Selects the entry of a unit index (see SetComboItems), silently.
    void SetComboIndex(int index);
    // One entry per unit code (0 mm, 1 inch, 2 pixel) whose flag is set.
    void SetComboItems(const QList<bool>& offered);
    void SetText(const QString& text);
    // Inserts at the cursor and reports the whole text as finished.
    void InsertText(const QString& text);
    void SetInputMask(const QString& pattern);
    // Kind 8: the number's tip; kind 9: the unit selector's tip.
    void SetPartToolTip(int kind, const QString& text);
    void SetUnitText(const QString& text) { m_UnitText = text; }
    // The caption under which the current-value list names the field.
    void SetReportCaption(const QString& text) { m_ReportCaption = text; }
    QString GetReportCaption() const { return m_ReportCaption; }
    QString GetUnitText() const { return m_UnitText; }
    // The value for the current-value list: "<number> [<unit>]", the number
    // or the text, by kind; empty for kind 9.
    QString GetValueText() const;

signals:
    void ValueChanged(QtUiUniqueID id, double value, int unitIndex);
    void ValueChanged(QtUiUniqueID id, int unit);
    void ValueChanged(QtUiUniqueID id, QString text, bool finished);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_ComboBox_currentIndexChanged(int index);
    void on_DoubleSpinBox_valueChanged(double value);
    void on_LineEdit_editingFinished();
    void on_LineEdit_textChanged();

private:
    void Focus(QWidget* target, Qt::FocusReason reason);

    QtUiUniqueID m_ValueId;
    QtUiUniqueID m_UnitId;
    bool m_Guard;
    double m_LastValue;
    int m_Kind;
    int m_Decimals;
    double m_SingleStep;
    double m_Maximum;
    double m_Minimum;
    QFrame* m_Frame;
    QFrame* m_NumberPage;
    QDoubleSpinBox* m_SpinBox;
    QComboBox* m_Combo;
    QFrame* m_TextPage;
    QLineEdit* m_LineEdit;
    QString m_UnitText;
    QString m_ReportCaption;
};
