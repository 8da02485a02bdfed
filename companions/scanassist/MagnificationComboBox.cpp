/*
 * Keeps a percent field and a menu of fixed magnifications in step and reports changes as factors.
 * Typing, menu picks and stepping end in setValue, while SetFactor changes the field silently and
 * leaves the menu's check mark alone. lastValue holds the field value that was last dealt with;
 * the paths that set the field refresh it, so a later editingFinished is reported only when the
 * user has really entered something different.
 */
#include "companions/scanassist/MagnificationComboBox.h"

#include "gui/twsourcegui/widgets/StyleSheets.h"

#include <QAction>
#include <QActionGroup>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace {

struct Magnification {
    const char* text;
    double factor;
};
// StepUp takes the first larger entry and StepDown, coming from the end, the first smaller one, so
// the factors must stay in ascending order.
constexpr Magnification kMagnifications[] = {{"10%", 0.1}, {"25%", 0.25}, {"50%", 0.5},  {"75%", 0.75},
                                             {"100%", 1},   {"150%", 1.5}, {"200%", 2},   {"400%", 4},
                                             {"600%", 6},   {"800%", 8},   {"1000%", 10}};

// A factor that comes back from the field as percent / 100 may differ from the table in its last
// bits. The tolerance is far below 0.0001, the factor of one hundredth of a percent, so
// neighbouring field values stay distinct.
bool SameFactor(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace

MagnificationComboBox::MagnificationComboBox(QWidget* parent, bool englishUi) : QWidget(parent) {
    setObjectName(QStringLiteral("MagnificationComboBox"));
    resize(116, 29);
    setMinimumSize(116, 29);
    setMaximumWidth(116);
    setWindowTitle(QStringLiteral("Form"));
    QFont font;
    font.setFamilies({QStringLiteral("メイリオ")});
    toolButton = new QToolButton(this);
    toolButton->setObjectName(QStringLiteral("MagnificationToolButton"));
    toolButton->setGeometry(16, 1, 100, 26);
    toolButton->setFixedSize(100, 26);
    toolButton->setFont(font);
    toolButton->setFocusPolicy(Qt::NoFocus);
    toolButton->setPopupMode(QToolButton::MenuButtonPopup);
    toolButton->setAutoRaise(false);
    toolButton->setArrowType(Qt::DownArrow);
    toolButton->setText(QStringLiteral("..."));
    toolButton->setStyleSheet(QStringLiteral(
        "border-top-left-radius:0px;\nborder-bottom-left-radius:0px;\nborder-top-right-radius:3px;\n"
        "border-bottom-right-radius:3px;\nborder-width:2px;\n"));
    spinBox = new QDoubleSpinBox(this);
    spinBox->setObjectName(QStringLiteral("MagnificationSpinBox"));
    spinBox->setGeometry(16, 2, 84, 23);
    spinBox->setFixedSize(84, 23);
    spinBox->setFont(font);
    spinBox->setFocusPolicy(Qt::StrongFocus);
    spinBox->setFrame(true);
    spinBox->setAlignment(Qt::AlignCenter);
    spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Values set from code are clamped too: SetFactor(20) asks for 2000 and leaves 1000, which is
    // why the methods read the field back.
    spinBox->setRange(1, 1000);
    spinBox->setSuffix(QStringLiteral("%"));

    // The split button takes the look of the current colour theme.
    toolButton->setStyleSheet(StyleSheet(StyleSheetId::SplitToolButtonStyleSheet));
    clearFocus();
    spinBox->clearFocus();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The field covers x 16 to 100 in both layouts. Left to right, the button spans 16 to 116 and
    // its last 16 pixels stay uncovered; right to left it spans 0 to 100 and shows its first 16.
    toolButton->move(rightToLeft ? 0 : 16, 1);
    actionGroup = new QActionGroup(this);
    actionGroup->setExclusive(true);
    menu = new QMenu(this);
    QFont menuFont;
    menuFont.setFamilies({QStringLiteral("Meiryo")});
    menu->setFont(menuFont);
    for (const Magnification& m : kMagnifications) {
        // Right to left, the sign goes in front and the digits follow the locale: 0.25 becomes
        // "%25".
        const QString text = rightToLeft ? QStringLiteral("%") + locale().toString(m.factor * 100, 'f', 0)
                                         : tr(m.text);
        auto* action = new QAction(text, this);
        action->setCheckable(true);
        action->setData(m.factor);
        actionGroup->addAction(action);
        menu->addAction(action);
        actions.append(action);
    }
    // Loops over this list must skip the null entry before they read an action's data.
    actions.append(nullptr);
    toolButton->setMenu(menu);
    if (englishUi) spinBox->setLocale(QLocale(QLocale::English, QLocale::AnyTerritory));
    connect(spinBox, &QDoubleSpinBox::editingFinished, this,
            &MagnificationComboBox::on_MagnificationSpinBox_editingFinished);
    connect(menu, &QMenu::triggered, this, &MagnificationComboBox::on_Action_triggered);
}

double MagnificationComboBox::Value() const { return spinBox->value(); }

bool MagnificationComboBox::HasInputFocus() const { return spinBox->hasFocus(); }

// The group unchecks an entry only when another is checked, so a value without an entry, such as
// 120%, would otherwise keep the old mark.
void MagnificationComboBox::ClearMenuCheck() {
    if (QAction* checked = actionGroup->checkedAction()) checked->setChecked(false);
}

void MagnificationComboBox::CheckEntryFor(double factor) {
    for (QAction* a : actions) {
        if (a && SameFactor(a->data().toDouble(), factor)) {
            a->setChecked(true);
            return;
        }
    }
}

// The result is the field's own rounded value: 0.33333 is stored and returned as 33.33.
double MagnificationComboBox::SetFactor(double factor) {
    spinBox->setValue(factor * 100);
    lastValue = spinBox->value();
    return lastValue;
}

void MagnificationComboBox::SetFactorAndNotify(double factor) {
    ClearMenuCheck();
    spinBox->setValue(factor * 100);
    // Reports the rounded field value, not the argument, so that listeners and the display agree.
    emit setValue(spinBox->value() / 100);
    lastValue = spinBox->value();
    CheckEntryFor(spinBox->value() / 100);
}

// Checking an action from code does not fire the menu's triggered signal, so the factor has to be
// reported here.
void MagnificationComboBox::Choose(QAction* action) {
    action->setChecked(true);
    spinBox->setValue(action->data().toDouble() * 100);
    lastValue = spinBox->value();
    emit setValue(action->data().toDouble());
}

// From 120% the backward walk passes 1000 to 150 and chooses 100; at 10% or below nothing is
// smaller and the field stays.
void MagnificationComboBox::StepDown() {
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        if (*it && (*it)->data().toDouble() * 100 < spinBox->value()) {
            Choose(*it);
            return;
        }
    }
}

// From 120% this chooses 150; at 1000% nothing changes and no signal is sent.
void MagnificationComboBox::StepUp() {
    for (QAction* a : actions) {
        if (a && a->data().toDouble() * 100 > spinBox->value()) {
            Choose(a);
            return;
        }
    }
}

void MagnificationComboBox::on_MagnificationSpinBox_editingFinished() {
    const double value = spinBox->value();
    // editingFinished also comes when the field merely loses focus, so an unchanged value must not
    // be reported again.
    if (value == lastValue) return;
    ClearMenuCheck();
    CheckEntryFor(value / 100);
    emit setValue(value / 100);
    lastValue = value;
}

void MagnificationComboBox::on_Action_triggered(QAction* action) {
    if (!action) return;
    spinBox->setValue(action->data().toDouble() * 100);
    lastValue = spinBox->value();
    emit setValue(action->data().toDouble());
}
