// The navigation and choice buttons (offscreen): value buttons report the
// user's choice and never check themselves, their list checks, shows,
// links and lays them out, and the levels colour their labels.
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/widgets/ColorTheme.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace navigation_buttons_tests {

namespace {

using guitest::App;

// The event goes straight to the widget and is handled before this returns. No release follows, so
// whatever a test sees afterwards was caused by the press alone.
void Press(QWidget* w, Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The key is delivered to the given widget whether or not it has the focus; a key that the widget
// ignores is passed on to its parents.
void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// A setting with four value buttons (ids 200-203) on a page of a window.
struct Setting {
    // The window owns the page, the setting and the value buttons as child widgets; the other
    // members only point to them. Being declared first, it is destroyed last, after the list and
    // the reports.
    QWidget window;
    QWidget* page = new QWidget(&window);
    Lv2CustomButton* setting = new Lv2CustomButton(&window);
    std::vector<Lv3CustomButton*> buttons;
    // The list takes at most four buttons, which is why the fifth Add() in the constructor must
    // return false.
    PushButtonList list{4};
    std::vector<QtUiUniqueID> reports;

    Setting() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(setting);
        layout->addWidget(page);
        new QVBoxLayout(page);
        list.SetValueButton(setting);
        for (int i = 0; i < 4; ++i) {
            auto* b = new Lv3CustomButton(page);
            page->layout()->addWidget(b);
            // The id follows the index, so buttons[2] reports 202.
            b->id = 200 + i;
            // In button texts "&&" stands for a literal ampersand, so the first button reads
            // "Value & 0" wherever its text is given back.
            b->SetText(QString("Value && %1").arg(i));
            // The lambda holds this object's address, so a Setting must stay where it was
            // constructed; a copy would leave the reports going to the original.
            QObject::connect(b, &Lv3CustomButton::ValueChanged, [this](QtUiUniqueID id) { reports.push_back(id); });
            EXPECT_TRUE(list.Add(b));
            buttons.push_back(b);
        }
        EXPECT_FALSE(list.Add(buttons[0]));  // full
        // Enabled and offered are separate sets of flags. All four are enabled here, and each test
        // then chooses which ones are offered.
        list.SetEnabledList({true, true, true, true});
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

// A section icon drawn larger than its place is scaled to it whole, not cut.
TEST(Lv2CustomButton, TheIconFitsItsPlace) {
    App();
    Lv2CustomButton button;
    button.SetIcon(QStringLiteral(":/AddHookMode/Resources/Vondra Icons/Icon_32/Icon_PaperSize.png"));
    auto* icon = button.findChild<QLabel*>(QStringLiteral("label_Lv2Icon"));
    ASSERT_NE(icon, nullptr);
    // A null pixmap measures 0 by 0 and would pass the size checks below, so it is ruled out
    // first.
    ASSERT_FALSE(icon->pixmap().isNull());
    EXPECT_LE(icon->pixmap().width(), icon->maximumWidth());
    EXPECT_LE(icon->pixmap().height(), icon->maximumWidth());
}

TEST(Lv3CustomButton, OnlyALeftClickReportsAndNothingChecksItself) {
    App();
    Setting s;
    // The flags say which buttons are offered, and the second argument is the index of the checked
    // one.
    s.list.SetValidList({true, true, true, true}, 0);
    Press(s.buttons[2], Qt::RightButton);
    EXPECT_TRUE(s.reports.empty());
    EXPECT_FALSE(s.buttons[2]->hasFocus());
    Press(s.buttons[2], Qt::LeftButton);
    EXPECT_EQ(s.reports, std::vector<QtUiUniqueID>{202});
    // The click only reports 202. The check stays on button 0, since moving it is left to the
    // program.
    EXPECT_FALSE(s.buttons[2]->isChecked());
    EXPECT_TRUE(s.buttons[0]->isChecked());
    Key(s.buttons[2], Qt::Key_Space);  // no toggle either
    EXPECT_FALSE(s.buttons[2]->isChecked());
}

TEST(PushButtonList, UpAndDownMoveBetweenOfferedEnabledButtonsAndStopAtTheEnds) {
    App();
    Setting s;
    s.list.SetValidList({true, true, false, true}, 0);
    EXPECT_EQ(s.setting->GetValueText(), QStringLiteral("Value & 0"));
    s.buttons[1]->setFocus(Qt::MouseFocusReason);
    // Reports made up to this point are dropped, so that only those caused by the keys are
    // counted.
    s.reports.clear();
    Key(s.buttons[1], Qt::Key_Down);  // the next one is hidden: to the fourth
    EXPECT_EQ(s.reports, std::vector<QtUiUniqueID>{203});
    EXPECT_TRUE(s.buttons[3]->hasFocus());
    Key(s.buttons[3], Qt::Key_Down);  // the last: the focus stays, nothing new
    EXPECT_EQ(s.reports.size(), 1u);
    EXPECT_TRUE(s.buttons[3]->hasFocus());
    // Going up from button 3 passes over the hidden button 2 as well, so 201 is reported.
    Key(s.buttons[3], Qt::Key_Up);
    EXPECT_EQ(s.reports.back(), 201);

    // A disabled entry is not linked.
    s.list.SetEnabledList({true, false, true, true});
    s.list.Refresh();
    // Buttons 0, 1 and 3 are offered and 0, 2 and 3 are enabled. Only 0 and 3 are both, so they
    // become neighbours: two count as enabled and valid, three as valid.
    EXPECT_EQ(s.buttons[0]->GetDownNeighbour(), s.buttons[3]);
    EXPECT_EQ(s.list.CountEnabledValid(), 2);
    EXPECT_EQ(s.list.CountValid(), 3);
}

TEST(PushButtonList, AnInvalidSelectionStaysCheckedAndTheOnlyTabStop) {
    App();
    Setting s;
    // Index 1 is selected though it is not offered. The button is hidden but keeps its check, so
    // the setting's current value is not lost.
    s.list.SetValidList({true, false, true, true}, 1);
    EXPECT_TRUE(s.buttons[1]->isHidden());
    EXPECT_TRUE(s.buttons[1]->isChecked());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.buttons[static_cast<size_t>(i)]->focusPolicy(), i == 1 ? Qt::StrongFocus : Qt::NoFocus);
    std::vector<Lv3CustomButton*> seen;
    // The walk through the list visits offered buttons only, so it passes over button 1 even
    // though that is the checked one.
    for (s.list.First(); !s.list.AtEnd(); s.list.Next()) seen.push_back(s.list.Current());
    EXPECT_EQ(seen, (std::vector<Lv3CustomButton*>{s.buttons[0], s.buttons[2], s.buttons[3]}));
    EXPECT_EQ(s.list.CollectValueRows(), (QStringList{"Value & 0", "Value & 2", "Value & 3"}));
}

TEST(PushButtonList, OfferedButtonsLieInTwoColumns) {
    App();
    Setting s;
    s.list.SetValidListAndLayout({true, true, true, false}, 0);  // three: the third alone in column 1
    // Setting gave the page a vertical box layout. The cast succeeds only if the list has replaced
    // it with a grid.
    auto* grid = qobject_cast<QGridLayout*>(s.page->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), s.buttons[0]);
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), s.buttons[1]);
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), s.buttons[2]);
    EXPECT_EQ(grid->itemAtPosition(1, 0), nullptr);
    EXPECT_EQ(grid->horizontalSpacing(), 5);
    EXPECT_EQ(grid->verticalSpacing(), 0);
    // A button that is not offered has no cell in the grid but remains a child of the page, which
    // still owns it.
    EXPECT_EQ(s.buttons[3]->parentWidget(), s.page);
}

TEST(NavigationButtons, LabelColoursFollowTheCheckedStateAndTheTheme) {
    App();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* page = new Lv1CustomButton;
    auto* value = new Lv3CustomButton;
    auto* bottom = new BottomButton;
    auto* top = new TopButton;
    // The buttons were created without a parent; adding them to the layout makes them children of
    // the window, which then deletes them. The casts give the braced list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(page), static_cast<QWidget*>(value), static_cast<QWidget*>(bottom),
                       static_cast<QWidget*>(top)})
        layout->addWidget(w);
    window.show();
    page->click();  // an ordinary checkable button, recoloured once shown
    EXPECT_TRUE(page->isChecked());
    EXPECT_EQ(page->findChild<QLabel*>("Lv1Label")->styleSheet(),
              QStringLiteral("QLabel{color:rgb(255,255,255);}QLabel:disabled{color:rgb(120,120,120);}"));
    value->SetChecked(true);
    EXPECT_EQ(value->findChild<QLabel*>("Lv3Label")->styleSheet(),
              QStringLiteral("QLabel{color:rgb(1,30,245);}QLabel:disabled{color:rgb(120,120,120);}"));
    ColorThemeIndex = 1;
    // The button is already checked, yet the call must still work out the label colour again: it
    // goes from rgb(1,30,245) to the other theme's rgb(254, 160, 25).
    value->SetChecked(true);
    EXPECT_EQ(value->findChild<QLabel*>("Lv3Label")->styleSheet(),
              QStringLiteral("QLabel{color: rgb(254, 160, 25);}QLabel:disabled{color:rgb(120,120,120);}"));
    // The index is global, so it is put back before the remaining checks and for the tests that
    // follow.
    ColorThemeIndex = 0;
    EXPECT_EQ(bottom->styleSheet(), StyleSheet(StyleSheetId::BottomButtonStyleSheet));
    EXPECT_EQ(bottom->font().family(), QStringLiteral("Meiryo"));
    EXPECT_EQ(top->styleSheet(), StyleSheet(StyleSheetId::FlatButtonStyleSheet));
}

TEST(FindFocusTarget, TabSkipsUncheckedLevelButtonsAndStopsAtCheckedOnes) {
    App();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new CustomSpinBox;
    auto* setting = new Lv2CustomButton;
    // setChecked() has no effect on a button that is not checkable, so the second half of the test
    // depends on this.
    setting->setCheckable(true);
    auto* second = new CustomSpinBox;
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(setting), static_cast<QWidget*>(second)}) {
        // All three accept the Tab focus, so when the setting is skipped it is because of its
        // unchecked state and not its focus policy.
        w->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(w);
    }
    window.show();
    // Tab order follows the order in which the widgets joined the window: first, setting, second.
    // The unchecked setting is passed over here; once checked, it is the next stop.
    EXPECT_EQ(FindFocusTarget(first, true, true), second);
    setting->setChecked(true);
    EXPECT_EQ(FindFocusTarget(first, true, true), setting);
}

}  // namespace

}  // namespace navigation_buttons_tests
