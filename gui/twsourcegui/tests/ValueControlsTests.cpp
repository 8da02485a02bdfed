// The value controls (offscreen): sliders with their spin box, spin boxes
// with units or text, check-box lists and group boxes. What the user does
// is reported with the item id; what the program sets is not.
#include "gui/twsourcegui/helpers/QIntSlider.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/QDoubleSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace value_controls_tests {

namespace {

using guitest::App;

// Types the text into the widget as key presses.
void Type(QWidget* widget, const QString& text) {
    // Each character goes out as its own event with an unknown key code, so only the event's text
    // carries it. sendEvent returns after the widget has handled the event, so results can be
    // checked right after the call.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Keeps the arguments of every call as one tuple, in call order. Connect it through std::ref:
// connect stores a copy of the functor it is given, and without the reference the calls would be
// recorded in that copy.
template <typename... Args>
struct Spy {
    std::vector<std::tuple<Args...>> calls;
    void operator()(Args... args) { calls.emplace_back(args...); }
};

TEST(CustomSlider, UserMovesReportAndSettersDoNot) {
    App();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* slider = new CustomSlider;
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    layout->addWidget(slider);
    layout->addWidget(ok);
    slider->id = 57;
    std::vector<std::pair<QtUiUniqueID, int>> ints;
    std::vector<std::pair<QtUiUniqueID, double>> doubles;
    // ValueChanged is overloaded for whole and fractional values, so qOverload has to name the
    // signature. Two separate lists show which of the two signals fired.
    QObject::connect(slider, qOverload<QtUiUniqueID, int>(&CustomSlider::ValueChanged),
                     [&](QtUiUniqueID id, int v) { ints.emplace_back(id, v); });
    QObject::connect(slider, qOverload<QtUiUniqueID, double>(&CustomSlider::ValueChanged),
                     [&](QtUiUniqueID id, double v) { doubles.emplace_back(id, v); });
    bool okPressed = false;
    QObject::connect(ok, &QPushButton::clicked, [&] { okPressed = true; });
    window.show();

    slider->SetIntRange(1, 255, 1, 10, 128, 100);
    slider->SetIntValue(90);
    // A fractional value switches the control away from its whole-number page, and the next
    // SetIntValue repeats the earlier 90. Neither the page change nor the repeated value may
    // produce a report.
    slider->SetDoubleValue(2.2);
    EXPECT_FALSE(slider->IsIntPage());
    slider->SetIntValue(90);
    EXPECT_TRUE(ints.empty());
    EXPECT_TRUE(doubles.empty());

    auto* bar = slider->findChild<QIntSlider*>("verticalSliderInt");
    auto* box = slider->findChild<QSpinBox*>("IntSpinBox");
    ASSERT_TRUE(bar && box);
    // While the slider is held down, each new position counts as the user's move. 91 and 92 give
    // one report each, and the release adds none because the value no longer changes.
    bar->setSliderDown(true);  // a drag: one report per position
    bar->setSliderPosition(91);
    bar->setSliderPosition(92);
    bar->setSliderDown(false);
    EXPECT_EQ(ints, (std::vector<std::pair<QtUiUniqueID, int>>{{57, 91}, {57, 92}}));
    EXPECT_EQ(box->value(), 90);  // the box waits for the owner's refresh

    // Typing 200 and Return moves the slider and reports once; the window's
    // default button is not pressed.
    ints.clear();
    box->setFocus();
    // With the old 90 selected, the typed digits replace it instead of being inserted beside it.
    box->selectAll();
    Type(box, "200");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    EXPECT_EQ(bar->value(), 200);
    // Three digits were typed but there is one report: the intermediate 2 and 20 must not reach
    // the owner.
    EXPECT_EQ(ints, (std::vector<std::pair<QtUiUniqueID, int>>{{57, 200}}));
    EXPECT_FALSE(okPressed);

    slider->SetDoubleValue(1.6);
    auto* gamma = slider->findChild<QDoubleSlider*>("verticalSliderDouble");
    ASSERT_NE(gamma, nullptr);
    // The slider counts in hundredths. In binary floating point 0.29 * 100 is 28.999999999999996,
    // so cutting off the fraction would give 28 and the value has to be rounded.
    gamma->setValue(0.29);
    EXPECT_EQ(gamma->value(), 29);  // not 28
    ASSERT_EQ(doubles.size(), 1u);
    EXPECT_DOUBLE_EQ(doubles[0].second, 0.29);
    // The text still shows the 1.6 set by the program, although the slider was moved to 0.29. As
    // with the whole-number box, the display changes when the owner sets the value.
    EXPECT_EQ(slider->GetValueText(), QStringLiteral("1.60"));
}

TEST(QIntSlider, AClickOnTheGrooveTakesTheValueThere) {
    App();
    QIntSlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(1, 255);
    slider.resize(400, 20);
    // The range 1 to 255 spans 254 steps over 400 pixels: 300 / 400 * 254 + 1 = 191.5.
    EXPECT_EQ(slider.ValueAtPoint(QPoint(300, 5)), 192);  // 191.5 goes away from zero
    // A point before the groove's start is held at the minimum instead of giving a value below the
    // range.
    EXPECT_EQ(slider.ValueAtPoint(QPoint(-10, 5)), 1);
    slider.setLayoutDirection(Qt::RightToLeft);
    // Right to left, the distance counts from the right edge: x = 100 is 300 pixels in, so the
    // value is the same as above.
    EXPECT_EQ(slider.ValueAtPoint(QPoint(100, 5)), 192);
}

TEST(CustomSpinBox, KindsValuesUnitsAndTexts) {
    App();
    CustomSpinBox spin;
    // The control reports under two ids: numbers and texts carry the value id 120, unit choices
    // the unit id 121.
    spin.SetValueId(120);
    spin.SetUnitId(121);
    Spy<QtUiUniqueID, double, int> numbers;
    Spy<QtUiUniqueID, int> units;
    Spy<QtUiUniqueID, QString, bool> texts;
    QObject::connect(&spin, qOverload<QtUiUniqueID, double, int>(&CustomSpinBox::ValueChanged), std::ref(numbers));
    QObject::connect(&spin, qOverload<QtUiUniqueID, int>(&CustomSpinBox::ValueChanged), std::ref(units));
    QObject::connect(&spin, qOverload<QtUiUniqueID, QString, bool>(&CustomSpinBox::ValueChanged), std::ref(texts));
    spin.show();

    // A unit entry chosen before the list is filled has no code: 0.
    spin.findChild<QComboBox*>("ComboBox")->setCurrentIndex(0);
    ASSERT_EQ(units.calls.size(), 1u);
    EXPECT_EQ(units.calls[0], std::make_tuple(121, 0));

    spin.SetKind(10);
    // The flags stand for mm, inch and pixel in that order, so pixel is left out here and unit
    // index 1 selects inch.
    spin.SetComboItems({true, true, false});
    spin.SetComboIndex(1);
    spin.SetRange(2, 0.01, 8.5, 100, 0);
    spin.SetValue(8.5);
    spin.SetRange(2, 0.01, 9.25, 100, 0);  // only the value is new
    EXPECT_DOUBLE_EQ(spin.Value(), 9.25);
    spin.SetValue(8.5);
    // Neither filling the unit list, selecting a unit, setting the range nor setting the value has
    // reported; the single unit call is the one made before the list was filled.
    EXPECT_TRUE(numbers.calls.empty());
    EXPECT_EQ(units.calls.size(), 1u);
    EXPECT_EQ(spin.GetValueText(), QStringLiteral("8.50 [inch]"));

    spin.findChild<QComboBox*>("ComboBox")->setCurrentIndex(0);
    EXPECT_EQ(units.calls.back(), std::make_tuple(121, 0));
    // Changing the inner box directly takes the same path as the user's input, so unlike SetValue
    // it is reported.
    spin.findChild<QDoubleSpinBox*>("DoubleSpinBox")->setValue(12);
    ASSERT_EQ(numbers.calls.size(), 1u);
    EXPECT_EQ(numbers.calls[0], std::make_tuple(120, 12.0, 0));
    // Lowering the maximum is the program's act but still reports: the inner box has to move from
    // 12 to 5, and the owner learns the new value this way.
    spin.SetMaximum(5);  // below the value: clamped and reported
    ASSERT_EQ(numbers.calls.size(), 2u);
    EXPECT_DOUBLE_EQ(std::get<1>(numbers.calls[1]), 5);
    EXPECT_DOUBLE_EQ(spin.LastValue(), 5);

    spin.SetKind(15);
    spin.SetText("No.");
    EXPECT_TRUE(texts.calls.empty());
    auto* edit = spin.findChild<QLineEdit*>("LineEdit");
    edit->setFocus();
    // Setting a line edit's text leaves the cursor at its end, so the typed letter follows "No.".
    Type(edit, "A");
    ASSERT_EQ(texts.calls.size(), 1u);
    EXPECT_EQ(texts.calls[0], std::make_tuple(120, QStringLiteral("No.A"), false));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    // The flag tells a finished entry from one in progress: typing sends the text with false, and
    // Return sends the same text again with true.
    EXPECT_EQ(texts.calls.back(), std::make_tuple(120, QStringLiteral("No.A"), true));
    // Inserted text is reported as a finished entry without a Return, although the program inserts
    // it; SetText above stays silent.
    spin.InsertText("[C]");
    EXPECT_EQ(texts.calls.back(), std::make_tuple(120, QStringLiteral("No.A[C]"), true));
    EXPECT_EQ(spin.GetValueText(), QStringLiteral("No.A[C]"));
    // The pattern is a regular expression and is installed as a validator on the line edit.
    spin.SetInputMask("[A-Z]*");
    EXPECT_NE(edit->validator(), nullptr);
}

// A unit index selects its unit's entry when units before it are not
// offered; the form's entries, which carry no codes, stand in code order.
TEST(CustomSpinBox, UnitIndexSelectsItsUnitWhenOthersAreNotOffered) {
    App();
    CustomSpinBox spin;
    auto* combo = spin.findChild<QComboBox*>("ComboBox");
    // No SetComboItems call has been made yet, so the index is taken as the entry's position.
    spin.SetComboIndex(1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("inch"));
    // One control runs through all cases, so each SetComboItems must replace the previous list. In
    // the first case the list holds inch and pixel; position 1 would be pixel, but unit 1 must
    // find inch. In the last case inch is not offered, and the selection is cleared instead of
    // falling on a neighbour.
    const struct {
        QList<bool> offered;
        int unit;
        const char* shown;  // empty: no entry selected
    } cases[] = {
        {{false, true, true}, 1, "inch"},
        {{false, true, true}, 2, "pixel"},
        {{true, false, true}, 2, "pixel"},
        {{true, false, true}, 0, "mm"},
        {{true, false, true}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        spin.SetComboItems(c.offered);
        spin.SetComboIndex(c.unit);
        EXPECT_EQ(combo->currentText().toStdString(), c.shown);
    }
}

TEST(CheckBoxList, ReportsTheCheckedValuesOfValidBoxes) {
    App();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Declared after the window, the list is destroyed first, while the boxes owned by the window
    // still exist. Its capacity is 3, so the fourth Add is refused.
    CheckBoxList list(3);
    list.id = 300;
    QCheckBox* boxes[4];
    for (int i = 0; i < 4; ++i) layout->addWidget(boxes[i] = new QCheckBox(QString::number(i)));
    EXPECT_TRUE(list.Add(boxes[0], 10));
    EXPECT_TRUE(list.Add(boxes[1], 20));
    EXPECT_TRUE(list.Add(boxes[2], 30));
    EXPECT_FALSE(list.Add(boxes[3], 40));  // full
    std::vector<std::vector<_TW_UINT16_>> reports;
    QObject::connect(&list, &CheckBoxList::ValueChanged, [&](QtUiUniqueID id, _TW_UINT16_* values, _TW_UINT16_ n) {
        EXPECT_EQ(id, 300);
        // The signal passes a bare pointer and a count, so the values are copied out during the
        // call.
        reports.emplace_back(values, values + n);
    });
    window.show();
    const _TW_UINT16_ valid[] = {10, 20};
    list.SetValidValues(valid, 2);
    EXPECT_FALSE(boxes[2]->isEnabled());
    const _TW_UINT16_ all[] = {10, 20, 30};
    list.SetCheckedValues(all, 3);
    EXPECT_FALSE(boxes[2]->isChecked());  // never checks an invalid box
    EXPECT_TRUE(reports.empty());
    // Box 30 is hidden although 30 is in the array passed here: it is still invalid from the
    // SetValidValues call above.
    list.HideInvalidValues(all, 3);
    EXPECT_TRUE(boxes[2]->isHidden());
    EXPECT_FALSE(boxes[0]->isHidden());

    const _TW_UINT16_ three[] = {10, 20, 30};
    // Value 30 has to become valid again before it can be checked.
    list.SetValidValues(three, 3);
    list.SetCheckedValues(three, 3);
    // One click reports all values still checked, not just the changed one. They come without a
    // gap where 20 was: 10, 30.
    boxes[1]->click();  // the second of three off
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::vector<_TW_UINT16_>{10, 30}));
    EXPECT_EQ(list.CheckedCount(), 2);
}

TEST(CustomGroupBox, ClicksReportOnAndOff) {
    App();
    CustomGroupBox group;
    group.setCheckable(true);
    group.setTitle("Multifeed");
    group.id = 471;
    std::vector<int> reports;
    QObject::connect(&group, &CustomGroupBox::ValueChanged, [&](QtUiUniqueID id, int v) {
        EXPECT_EQ(id, 471);
        reports.push_back(v);
    });
    group.SetCheckedSilently(1);
    EXPECT_TRUE(group.isChecked());
    // A value of 2 means off as well, so the argument must not be treated as a plain true or
    // false.
    group.SetCheckedSilently(2);
    EXPECT_FALSE(group.isChecked());
    EXPECT_TRUE(reports.empty());
    // Emitting the signal does not itself toggle the box. The group is off at this point, yet the
    // report is 1, so the value comes from the signal's argument.
    emit group.clicked(true);  // as the user's click on the title's box
    emit group.clicked(false);
    EXPECT_EQ(reports, (std::vector<int>{1, 0}));
    group.SetCheckedSilently(1);
    EXPECT_EQ(group.ValueText(), QStringLiteral("On"));
    EXPECT_EQ(group.Title(), QStringLiteral("Multifeed"));
}

}  // namespace

}  // namespace value_controls_tests
