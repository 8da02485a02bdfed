// The endorser input-assistance menus: their sub-menus and entries for each
// application kind and language, the token each entry inserts, and the
// insertion at the cursor of a string field, which reports its whole text.
#include "gui/twsourcegui/endorser/EndorserInputAssistance.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"

#include "gui/twsourcegui/tests/GuiTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <string>
#include <vector>

namespace input_assistance_tests {

namespace {

// "Title: entry, entry" for each sub-menu.
std::vector<std::string> Menus(CustomToolButton& button) {
    std::vector<std::string> out;
    for (QAction* sub : button.menu()->actions()) {
        std::string line = sub->text().toStdString() + ":";
        for (QAction* a : sub->menu()->actions()) line += " [" + a->text().toStdString() + "]";
        out.push_back(line);
    }
    return out;
}

// Chooses the entry text of the sub-menu title, as a click in the open
// sub-menu does: the button's menu reports the action.
void Choose(CustomToolButton& button, const QString& title, const QString& text) {
    for (QAction* sub : button.menu()->actions())
        if (sub->text() == title)
            for (QAction* a : sub->menu()->actions())
                if (a->text() == text) {
                    QMetaObject::invokeMethod(button.menu(), "triggered", Qt::DirectConnection, Q_ARG(QAction*, a));
                    return;
                }
    ADD_FAILURE() << "no entry " << title.toStdString() << "/" << text.toStdString();
}

TEST(InputAssistance, MenusFollowTheApplicationKindAndLanguage) {
    guitest::App();
    QWidget owner;
    EndorserInputAssistanceToolButton english(&owner), japanese(&owner), isis(&owner), other(&owner);
    SetupInputAssistanceMenu(&english, 0, 9);
    SetupInputAssistanceMenu(&japanese, 0, 17);
    SetupInputAssistanceMenu(&isis, 1, 17);
    SetupInputAssistanceMenu(&other, 2, 9);
    const std::vector<std::string> twain = {
        "Year: [AD 4 digits ( 2012,2013 ...)] [AD 2 digits ( 12,13 ...)]",
        "Month: [Number ( 1,2 ... )] [Number ( 01,02 ... )] [String ( JAN,FEB ... )]",
        "Date: [Number ( 1,2 ... )] [Number ( 01,02 ... )]",
        "Hour: [Number ( 0,1,2 ... )] [Number ( 00,01,02 ... )]",
        "Minute: [Number ( 0,1,2 ... )] [Number ( 00,01,02 ... )]",
        "JulianDate: [JulianDate]",
        "Separator: [Char ( , )] [Char ( / )] [Char ( . )] [Char ( : )]",
        "Counter: [Number ( 123 )] [Number ( 1234 )] [Number ( 12345 )] [Number ( 123456 )] [Number ( 1234567 )] "
        "[Number ( 12345678 )]",
    };
    EXPECT_EQ(Menus(english), twain);
    std::vector<std::string> era = twain;
    era[0] = "Year: [AD 4 digits ( 2012,2013 ...)] [AD 2 digits ( 12,13 ...)] [JC ( H24,H25 ...)]";
    EXPECT_EQ(Menus(japanese), era);
    EXPECT_EQ(Menus(isis),
              (std::vector<std::string>{
                  "Counter: [Number ( 123 )] [Number ( 1234 )] [Number ( 12345 )] [Number ( 123456 )] "
                  "[Number ( 1234567 )] [Number ( 12345678 )]",
                  "Date: [12/31/2012] [31/12/2012] [2012/12/31] [12/31/12] [12/12/31] [31/Dec/12] [31/Dec/2012] "
                  "[Dec 31 12] [Dec 31 2012] [JulianDate]"}));
    EXPECT_TRUE(other.menu()->actions().isEmpty());
    for (QAction* sub : english.menu()->actions())
        for (QAction* a : sub->menu()->actions()) EXPECT_FALSE(a->isCheckable());
}

// Each entry inserts its own token, with the same text in two sub-menus
// inserting different tokens; a selection is replaced.
TEST(InputAssistance, EntriesInsertTheirTokensAtTheCursor) {
    guitest::App();
    QWidget owner;
    EndorserInputAssistanceToolButton twain(&owner), isis(&owner);
    SetupInputAssistanceMenu(&twain, 0, 17);
    SetupInputAssistanceMenu(&isis, 1, 9);
    CustomSpinBox field(&owner);
    field.SetKind(15);
    field.SetValueId(470);
    std::vector<QString> reported;
    QObject::connect(&field, qOverload<QtUiUniqueID, QString, bool>(&CustomSpinBox::ValueChanged),
                     [&](QtUiUniqueID id, QString text, bool finished) {
                         EXPECT_EQ(id, 470);
                         // Typing reports unfinished texts; an insertion ends with the whole text.
                         if (finished) reported.push_back(text);
                     });
    for (CustomToolButton* b : {&twain, &isis})
        QObject::connect(b, &CustomToolButton::ToolButtonTriggered,
                         [&](ToolButtonID id, bool) { InsertInputAssistanceToken(&field, id); });
    auto* edit = field.findChild<QLineEdit*>("LineEdit");
    ASSERT_NE(edit, nullptr);
    Choose(twain, "Month", "Number ( 1,2 ... )");
    Choose(twain, "Date", "Number ( 1,2 ... )");
    Choose(twain, "Year", "JC ( H24,H25 ...)");
    Choose(twain, "Separator", "Char ( / )");
    EXPECT_EQ(edit->text(), "%M%D%YYY/");
    // The cursor after "%M": a token goes there; a selection is replaced.
    edit->setCursorPosition(2);
    Choose(twain, "Counter", "Number ( 12345 )");
    EXPECT_EQ(edit->text(), "%M%05ud%D%YYY/");
    edit->setSelection(0, 2);
    Choose(isis, "Date", "12/31/2012");
    EXPECT_EQ(edit->text(), "%0/Y%05ud%D%YYY/");
    edit->setCursorPosition(0);
    Choose(isis, "Date", "JulianDate");
    EXPECT_EQ(edit->text(), "%9Y%0/Y%05ud%D%YYY/");
    EXPECT_EQ(reported.size(), 7u);
    EXPECT_EQ(reported.back(), edit->text());
    // Every id of the table has a token and a text; none beyond it.
    for (ToolButtonID id = 1; id <= 39; ++id) {
        EXPECT_STRNE(InputAssistanceToken(id), "") << id;
        EXPECT_FALSE(InputAssistanceLabel(id).isEmpty()) << id;
    }
    EXPECT_STREQ(InputAssistanceToken(0), "");
    EXPECT_STREQ(InputAssistanceToken(40), "");
    EXPECT_STREQ(InputAssistanceToken(30), "%0/Y");
    EXPECT_STREQ(InputAssistanceToken(37), "%7Y");
}

}  // namespace

}  // namespace input_assistance_tests
