#include "gui/twsourcegui/widgets/CustomSpinBox.h"

#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The unit names, translated once per process.
const QStringList& UnitNames() {
    static const QStringList names = {QCoreApplication::translate("CustomSpinBox", "mm"),
                                      QCoreApplication::translate("CustomSpinBox", "inch"),
                                      QCoreApplication::translate("CustomSpinBox", "pixel")};
    return names;
}

}  // namespace

CustomSpinBox::CustomSpinBox(QWidget* parent)
    : SettingStyleSheetWidget(parent), m_ValueId(0), m_UnitId(0), m_Guard(false), m_LastValue(0), m_Kind(0),
      m_Decimals(0), m_SingleStep(0), m_Maximum(0), m_Minimum(0) {
    setObjectName(QStringLiteral("CustomSpinBox"));
    resize(306, 103);
    setWindowTitle(QStringLiteral("Form"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_Frame = new QFrame(this);
    m_Frame->setObjectName(QStringLiteral("frame"));
    auto* inner = new QVBoxLayout(m_Frame);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);

    m_NumberPage = new QFrame(m_Frame);
    m_NumberPage->setObjectName(QStringLiteral("fram_SpinBox"));
    auto* numberRow = new QHBoxLayout(m_NumberPage);
    numberRow->setObjectName(QStringLiteral("horizontalLayout"));
    numberRow->setSpacing(5);
    numberRow->setContentsMargins(5, 0, 5, 0);
    m_SpinBox = new QDoubleSpinBox(m_NumberPage);
    m_SpinBox->setObjectName(QStringLiteral("DoubleSpinBox"));
    m_SpinBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_SpinBox->setMinimumHeight(30);
    m_SpinBox->setFont(FormFont());
    m_SpinBox->setMouseTracking(true);
    m_SpinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_SpinBox->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_SpinBox->setKeyboardTracking(false);
    m_SpinBox->setDecimals(0);
    m_SpinBox->setMaximum(100000000);
    m_Combo = new QComboBox(m_NumberPage);
    m_Combo->setObjectName(QStringLiteral("ComboBox"));
    m_Combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_Combo->setFixedWidth(78);
    m_Combo->setMinimumHeight(30);
    m_Combo->setFont(FormFont());
    m_Combo->addItems({QCoreApplication::translate("CustomSpinBox", "mm"),
                       QCoreApplication::translate("CustomSpinBox", "inch"),
                       QCoreApplication::translate("CustomSpinBox", "pixel")});
    m_Combo->setCurrentIndex(2);
    numberRow->addWidget(m_SpinBox);
    numberRow->addWidget(m_Combo);

    m_TextPage = new QFrame(m_Frame);
    m_TextPage->setObjectName(QStringLiteral("frame_LineEdit"));
    auto* textRow = new QHBoxLayout(m_TextPage);
    textRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    textRow->setSpacing(5);
    textRow->setContentsMargins(5, 0, 5, 0);
    m_LineEdit = new QLineEdit(m_TextPage);
    m_LineEdit->setObjectName(QStringLiteral("LineEdit"));
    m_LineEdit->setMinimumHeight(30);
    m_LineEdit->setFont(FormFont());
    m_LineEdit->setMaxLength(250);
    textRow->addWidget(m_LineEdit);

    inner->addWidget(m_NumberPage);
    inner->addWidget(m_TextPage);
    outer->addWidget(m_Frame);
    QMetaObject::connectSlotsByName(this);

    if (layoutDirection() == Qt::RightToLeft) m_LineEdit->setAlignment(m_LineEdit->alignment() | Qt::AlignRight);
    twsourcegui::ApplyEnglishLocale(m_SpinBox);
}

void CustomSpinBox::ApplyStyleSheet() { m_Frame->setStyleSheet(StyleSheet(StyleSheetId::SpinBoxStyleSheet)); }

void CustomSpinBox::SetKind(int kind) {
    m_Kind = kind;
    if (kind == 8) {
        m_NumberPage->show();
        m_Combo->show();
        m_Combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_TextPage->hide();
    } else if (kind >= 10 && kind <= 14) {
        m_NumberPage->show();
        m_Combo->hide();
        m_TextPage->hide();
    } else if (kind == 15) {
        m_NumberPage->hide();
        m_TextPage->show();
    }
    for (QWidget* w : {static_cast<QWidget*>(m_SpinBox), static_cast<QWidget*>(m_Combo),
                       static_cast<QWidget*>(m_LineEdit)}) {
        w->installEventFilter(this);
        w->setFocusPolicy(Qt::StrongFocus);
    }
}

void CustomSpinBox::SetRange(int decimals, double singleStep, double value, double maximum, double minimum) {
    m_Guard = true;
    if (decimals != m_Decimals || singleStep != m_SingleStep || maximum != m_Maximum || minimum != m_Minimum) {
        m_Decimals = decimals;
        m_SingleStep = singleStep;
        m_Maximum = maximum;
        m_Minimum = minimum;
        m_SpinBox->setDecimals(decimals);
        m_SpinBox->setSingleStep(singleStep);
        m_SpinBox->setMaximum(maximum);
        m_SpinBox->setMinimum(minimum);
    }
    m_LastValue = value;
    m_SpinBox->setValue(value);
    m_Guard = false;
}

void CustomSpinBox::SetValue(double value) {
    m_LastValue = value;
    m_Guard = true;
    m_SpinBox->setValue(value);
    m_Guard = false;
}

void CustomSpinBox::SetMaximum(double maximum) {
    if (maximum == m_Maximum) return;
    m_Maximum = maximum;
    m_SpinBox->setMaximum(maximum);
}

double CustomSpinBox::Value() const { return m_SpinBox->value(); }
double CustomSpinBox::Maximum() const { return m_SpinBox->maximum(); }
double CustomSpinBox::Minimum() const { return m_SpinBox->minimum(); }

void CustomSpinBox::SetComboIndex(int index) {
    m_Guard = true;
    // The entries of SetComboItems carry their unit codes and leave out the
    // units not offered, so a unit index is found by its code (a unit not
    // offered selects none); the form's entries carry none and stand in code
    // order.
    const bool coded = m_Combo->count() > 0 && m_Combo->itemData(0).isValid();
    m_Combo->setCurrentIndex(coded ? m_Combo->findData(index) : index);
    m_Guard = false;
}

void CustomSpinBox::SetComboItems(const QList<bool>& offered) {
    m_Guard = true;
    m_Combo->clear();
    const QStringList& names = UnitNames();
    for (int i = 0; i < offered.size() && i < names.size(); ++i)
        if (offered[i]) m_Combo->addItem(names[i], i);
    m_Guard = false;
}

void CustomSpinBox::SetText(const QString& text) {
    m_Guard = true;
    if (m_LineEdit->text() != text) m_LineEdit->setText(text);
    m_Guard = false;
}

void CustomSpinBox::InsertText(const QString& text) {
    m_LineEdit->insert(text);
    if (!m_Guard) emit ValueChanged(m_ValueId, m_LineEdit->text(), true);
}

void CustomSpinBox::SetInputMask(const QString& pattern) {
    m_LineEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

void CustomSpinBox::SetPartToolTip(int kind, const QString& text) {
    if (kind == 8) m_SpinBox->setToolTip(text);
    if (kind == 9) m_Combo->setToolTip(text);
}

QString CustomSpinBox::GetValueText() const {
    switch (m_Kind) {
    case 8: case 10: case 13: return m_SpinBox->text() + " [" + m_Combo->currentText() + "]";
    case 11: case 12: case 14: return m_SpinBox->text();
    case 15: return m_LineEdit->text();
    default: return QString();
    }
}

void CustomSpinBox::on_ComboBox_currentIndexChanged(int index) {
    if (m_Guard) return;
    const QVariant data = m_Combo->itemData(index);
    emit ValueChanged(m_UnitId, data.isValid() ? data.toInt() : 0);
}

void CustomSpinBox::on_DoubleSpinBox_valueChanged(double value) {
    m_LastValue = value;
    if (!m_Guard) emit ValueChanged(m_ValueId, value, m_Combo->currentIndex());
}

void CustomSpinBox::on_LineEdit_editingFinished() {
    if (!m_Guard) emit ValueChanged(m_ValueId, m_LineEdit->text(), true);
}

void CustomSpinBox::on_LineEdit_textChanged() {
    if (!m_Guard) emit ValueChanged(m_ValueId, m_LineEdit->text(), false);
}

void CustomSpinBox::Focus(QWidget* target, Qt::FocusReason reason) {
    target->setFocus(reason);
    target->setAttribute(Qt::WA_KeyboardFocusChange);
}

void CustomSpinBox::focusInEvent(QFocusEvent* event) {
    const bool numbers = m_NumberPage->isVisible();
    const bool text = m_TextPage->isVisible();
    if (event->reason() == Qt::TabFocusReason) {
        if (numbers)
            Focus(m_SpinBox, Qt::TabFocusReason);
        else if (text)
            Focus(m_LineEdit, Qt::TabFocusReason);
        event->accept();
        return;
    }
    if (event->reason() == Qt::BacktabFocusReason) {
        if (numbers)
            Focus(m_Combo->isVisible() ? static_cast<QWidget*>(m_Combo) : m_SpinBox, Qt::BacktabFocusReason);
        else if (text)
            Focus(m_LineEdit, Qt::BacktabFocusReason);
        event->accept();
        return;
    }
    SettingStyleSheetWidget::focusInEvent(event);
}

// Keys the inner controls pass up (Return after editing) end here, so they
// never reach the window's default button.
void CustomSpinBox::keyPressEvent(QKeyEvent* event) { event->accept(); }

bool CustomSpinBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        if (m_SpinBox->hasFocus()) return false;
        if (parentWidget()) QCoreApplication::sendEvent(parentWidget(), event);
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
    const bool forward = key == Qt::Key_Tab;
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QWidget* target = nullptr;
    if (watched == m_SpinBox)
        target = forward && m_Combo->isVisible() ? static_cast<QWidget*>(m_Combo) : FindFocusTarget(this, forward, true);
    else if (watched == m_Combo)
        target = forward ? FindFocusTarget(this, true, true) : m_SpinBox;
    else if (watched == m_LineEdit)
        target = FindFocusTarget(this, forward, true);
    if (!target) return false;
    Focus(target, reason);
    return true;
}
