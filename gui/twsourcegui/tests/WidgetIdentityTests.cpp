// What every custom control shares (offscreen): the style-sheet table per
// colour theme, the style sheet applied once at the first show, the focus
// target of a composite control, the rich-text tool tips, and the window
// slots that the ValueChanged family reaches.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/widgets/ColorTheme.h"
#include "gui/twsourcegui/widgets/SettingStyleSheet.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace widget_identity_tests {

namespace {

using guitest::App;

struct ThemeGuard {
    ~ThemeGuard() { ColorThemeIndex = 0; }
};

TEST(StyleSheets, ThemeOneLeavesOnlyTheSingleEntries) {
    for (int i = 0; i <= static_cast<int>(StyleSheetId::StatusBarStyleSheet); ++i) {
        const auto id = static_cast<StyleSheetId>(i);
        const bool single = id == StyleSheetId::Lv1ButtonRtlStyleSheet || id == StyleSheetId::StatusBarStyleSheet;
        EXPECT_FALSE(StyleSheetOfTheme(id, 0).isEmpty()) << i;
        EXPECT_EQ(StyleSheetOfTheme(id, 1).isEmpty(), !single) << i;
    }
    ThemeGuard guard;
    ColorThemeIndex = 1;
    EXPECT_TRUE(StyleSheet(StyleSheetId::Lv1ButtonStyleSheet).isEmpty());
    EXPECT_FALSE(StyleSheet(StyleSheetId::Lv1ButtonRtlStyleSheet).isEmpty());
    ColorThemeIndex = 0;
    EXPECT_EQ(StyleSheet(StyleSheetId::GreyFrameStyleSheet), QStringLiteral("QFrame{background-color: rgb(200,200,200);}"));
    const QString main = StyleSheet(StyleSheetId::MainWindowStyleSheet);
    for (const char* name : {"QWidget#MultiStreamSettingContents", "QWidget#EndorserContents", "QFrame#line_I_4",
                             "QComboBox#ProfileCombo"})
        EXPECT_TRUE(main.contains(name)) << name;
    // The right-to-left slider fills from the right: its page gradients are exchanged.
    const QString ltr = StyleSheet(StyleSheetId::SliderStyleSheet);
    const QString rtl = StyleSheet(StyleSheetId::SliderRtlStyleSheet);
    const auto blueOn = [](const QString& s, const char* page) {
        const int at = s.indexOf(page);
        return s.indexOf("103,164,244", at) < s.indexOf("}", at);
    };
    EXPECT_TRUE(blueOn(ltr, "::sub-page:horizontal{"));
    EXPECT_TRUE(blueOn(rtl, "::add-page:horizontal{"));
}

// A button that takes the flat look of the theme when it applies its sheet.
class FlatButton : public SettingStyleSheetPushButton {
public:
    void ApplyStyleSheet() override {
        ++applied;
        setStyleSheet(StyleSheet(StyleSheetId::FlatButtonStyleSheet));
    }
    int applied = 0;
};

TEST(SettingStyleSheet, AppliedOnceAtTheFirstShowWithTheThemeOfThatMoment) {
    App();
    ThemeGuard guard;
    FlatButton early;  // made in theme 0, first shown in theme 1
    FlatButton neverShown;
    ColorThemeIndex = 1;
    early.show();
    EXPECT_EQ(early.applied, 1);
    EXPECT_TRUE(early.styleSheet().isEmpty());
    ColorThemeIndex = 0;
    early.hide();
    early.show();
    early.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(early.applied, 1);
    EXPECT_TRUE(early.styleSheet().isEmpty());  // a later theme change does not restyle it
    EXPECT_EQ(neverShown.applied, 0);
    FlatButton late;
    late.show();
    EXPECT_EQ(late.styleSheet(), StyleSheet(StyleSheetId::FlatButtonStyleSheet));
}

TEST(FindFocusTarget, SkipsWhatCannotTakeTheFocus) {
    App();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* start = new QLineEdit;
    auto* label = new QLabel("label");
    auto* disabled = new QPushButton("disabled");
    disabled->setEnabled(false);
    auto* hidden = new QCheckBox("hidden");
    auto* edit = new QLineEdit;  // focusable, but not an input control the search stops at
    auto* group = new QGroupBox("group");
    group->setFocusPolicy(Qt::TabFocus);
    auto* check = new QCheckBox("check");
    for (QWidget* w : {static_cast<QWidget*>(start), static_cast<QWidget*>(label), static_cast<QWidget*>(disabled),
                       static_cast<QWidget*>(hidden), static_cast<QWidget*>(edit), static_cast<QWidget*>(group),
                       static_cast<QWidget*>(check)})
        layout->addWidget(w);
    window.show();
    hidden->hide();
    EXPECT_EQ(FindFocusTarget(start, true, true), group);
    EXPECT_EQ(FindFocusTarget(start, true, false), check);
    EXPECT_EQ(FindFocusTarget(check, false, true), group);
    EXPECT_EQ(FindFocusTarget(check, false, false), check);  // nothing else qualifies: back to the start

    QWidget alone;
    auto* only = new QLineEdit(&alone);
    alone.show();
    EXPECT_EQ(FindFocusTarget(only, true, true), only);
}

TEST(WidgetHelpers, ToolTipsAreRichTextAndTheFontIsTheGuiFamily) {
    App();
    QLabel label;
    SetLabelTextAndToolTip(&label, "Resolution");
    EXPECT_EQ(label.text(), QStringLiteral("Resolution"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("<qt/>Resolution"));
    QWidget widget;
    SetWidgetToolTip(&widget, "Tip");
    EXPECT_EQ(widget.toolTip(), QStringLiteral("<qt/>Tip"));
    EXPECT_EQ(GuiFont().family(), QStringLiteral("Meiryo"));
    EXPECT_FALSE(GuiFont().italic());
}

TEST(ValueChangedFamily, TheWindowHasASlotForEverySignature) {
    const char* const slotNames[] = {
        "Lv3_ValueChange_Slot(QtUiUniqueID)",
        "Lv3_ValueChange_Slot(QtUiUniqueID,int)",
        "Lv3_ValueChange_Slot(QtUiUniqueID,double)",
        "Lv3_ValueChange_Slot(QtUiUniqueID,double,int)",
        "Lv3_ValueChange_Slot(QtUiUniqueID,QString,bool)",
        "Lv3_ValueChange_Slot(QtUiUniqueID,_TW_UINT16_*,_TW_UINT16_)",
    };
    for (const char* slot : slotNames)
        EXPECT_GE(AddHookMode::staticMetaObject.indexOfSlot(QMetaObject::normalizedSignature(slot)), 0) << slot;
    EXPECT_GE(AddHookMode::staticMetaObject.indexOfSignal("Action_ValueChanged(QtUiUniqueID)"), 0);
    // The group box is connected under a form with a space, which names the same signature.
    EXPECT_EQ(QMetaObject::normalizedSignature("ValueChanged(QtUiUniqueID, int)"),
              QByteArray("ValueChanged(QtUiUniqueID,int)"));
}

}  // namespace

}  // namespace widget_identity_tests
