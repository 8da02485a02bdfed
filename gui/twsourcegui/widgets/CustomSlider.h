// A slider with a spin box beside it, on an integer page (brightness-like
// settings) or a double page (gamma, 0.10 to 10.00). A user move reports
// ValueChanged(QtUiUniqueID,int) or ValueChanged(QtUiUniqueID,double); the
// spin box follows the slider only when the owner refreshes the control,
// and the setters report nothing.
#pragma once

#include "gui/twsourcegui/widgets/SettingStyleSheet.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QString>

class QDoubleSlider;
class QDoubleSpinBox;
class QFrame;
class QIntSlider;
class QLabel;
class QSpinBox;
class QStackedWidget;

class TWSOURCEGUI_API CustomSlider : public SettingStyleSheetWidget, public QtUiUniqueIdClass {
    Q_OBJECT
public:
    explicit CustomSlider(QWidget* parent = nullptr);

    void ApplyStyleSheet() override;
    void SetLabels(const QString& caption, const QString& left, const QString& centre, const QString& right);
    QString GetCaption() const;
    // The displayed number of the page shown.
    QString GetValueText() const;
    void SetIntRange(int minimum, int maximum, int singleStep, int pageStep, int tickInterval, int value);
    void SetIntValue(int value);
    void SetDoubleValue(double value);
    bool IsIntPage() const;

signals:
    void ValueChanged(QtUiUniqueID id, int value);
    void ValueChanged(QtUiUniqueID id, double value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_verticalSliderInt_valueChanged(int position);
    void on_verticalSliderDouble_valueChanged(double value);

private:
    void Focus(QWidget* target, Qt::FocusReason reason);

    QFrame* m_Main;
    QStackedWidget* m_Pages;
    QWidget* m_DoublePage;
    QWidget* m_IntPage;
    QLabel* m_Title;
    QLabel* m_Left;
    QLabel* m_Centre;
    QLabel* m_Right;
    QSpinBox* m_IntSpinBox;
    QIntSlider* m_IntSlider;
    QDoubleSpinBox* m_DoubleSpinBox;
    QDoubleSlider* m_DoubleSlider;
    bool m_Guard;
};
