// The detailed settings window's ending commands and stream state through
// the data source manager, on the simulated scanner with the real scanctl,
// support library and pipeline core: in settings-only mode the title bar's
// close returns the source to the profile the dialog opened with while OK
// keeps the changes; a stream of multi image output set not to be output
// loses its stream button, is remembered while the image-mode section is
// open and is given up once the user leaves it; a text typed in a field
// reaches the source as it is typed.
#include "source/core/CustomVocabulary.h"
#include "source/tests/stack/EndToEndSession.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

namespace {

using e2e::g_notices;

class MainWindowCommands : public e2e::EndToEnd {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "twsource_gui_dialog_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        e2e::EndToEnd::SetUp();
        g_notices.clear();
    }
    // The application's MSG_GETCURRENT of a one value (a FIX32's whole part).
    int32_t Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return -1;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        if (b.size() < 4) return -1;
        const uint16_t type = static_cast<uint16_t>(b[0] | b[1] << 8);
        if (type == TWTY_FIX32) return static_cast<int16_t>(b[2] | b[3] << 8);
        return b[2] | b[3] << 8;
    }
    // The source enabled with its interface (msg MSG_ENABLEDS or
    // MSG_ENABLEDSUIONLY); its detailed settings window, shown.
    AddHookMode* EnableWithTheWindow(TW_UINT16 msg = MSG_ENABLEDS) {
        TW_USERINTERFACE ui{};
        ui.ShowUI = 1;
        EXPECT_EQ(Call(DAT_USERINTERFACE, msg, &ui), TWRC_SUCCESS) << Status();
        enabled_ = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<AddHookMode*>(w)) {
                if (window->GetOwnerUi()->GetDialogKind() != 2) window->GetOwnerUi()->EasyModetoBasicMode();
                return window->isVisible() ? window : nullptr;
            }
        return nullptr;
    }
    // The application's MSG_GETCURRENT of a one-value string.
    std::string CurrentText(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return "?";
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        if (b.size() <= 2) return "";
        const char* text = reinterpret_cast<const char*>(&b[2]);
        return std::string(text, strnlen(text, b.size() - 2));
    }
    void Disable() {
        TW_USERINTERFACE ui{};
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << Status();
        enabled_ = false;
    }
    // The level-3 buttons take their choice on the press of the left button.
    static void Press(QWidget* w) { QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }
};

// Settings only: OK keeps what was changed in the window and confirms it
// (MSG_CLOSEDSOK); the title bar's close loads the profile the dialog
// opened with again (the working settings OK stored) and asks to close
// (MSG_CLOSEDSREQ).
TEST_F(MainWindowCommands, SettingsOnlyOkKeepsTheChangesAndTheTitleBarCloseDropsThem) {
    const struct {
        const char* choice;
        int32_t resolution;
        bool ok;
        int32_t resolutionAfter;
        TW_UINT16 notice;
    } sessions[] = {
        {"dpi150Button", 150, true, 150, MSG_CLOSEDSOK},   // kept, and stored as the working settings
        {"dpi300Button", 300, false, 150, MSG_CLOSEDSREQ},  // dropped: back to the stored 150
        {"dpi400Button", 400, true, 400, MSG_CLOSEDSOK},
    };
    for (const auto& s : sessions) {
        SCOPED_TRACE(s.choice);
        g_notices.clear();
        AddHookMode* window = EnableWithTheWindow(MSG_ENABLEDSUIONLY);
        ASSERT_NE(window, nullptr);
        Press(window->findChild<QWidget*>(QLatin1String(s.choice)));
        ASSERT_EQ(Current(ICAP_XRESOLUTION), s.resolution);
        if (s.ok) window->GetForm()->CloseButton->click();
        else EXPECT_FALSE(window->close());
        EXPECT_EQ(g_notices, std::vector<TW_UINT16>{s.notice});
        EXPECT_EQ(Current(ICAP_XRESOLUTION), s.resolutionAfter);
        Disable();
    }
}

// Multi image output with its 2nd image set not to be output: the 2nd
// stream button goes (computing this leaves the edited stream as it was);
// while the image-mode section stays open the window remembers the stream
// and edits the 1st; leaving the section gives it up and the stream tabs
// show the stream now edited.
TEST_F(MainWindowCommands, AStreamNotOutputIsRememberedUntilTheImageModeSectionIsLeft) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    Press(f.MultiImageButton);
    ASSERT_EQ(GuiMultiImageState(window).GetMultiImageMode(), 3);
    f.MultiStreamTabBar->setCurrentIndex(2);  // as the user's click: the 3rd image in grey
    Press(f.MultiGrayButton);
    f.MultiStreamTabBar->setCurrentIndex(1);
    ASSERT_EQ(GuiMultiImageState(window).GetStreamKind(), 2);
    Press(f.MultiDontOutputButton);
    EXPECT_TRUE(window->currentStreamUnused);
    EXPECT_EQ(window->currentStreamKind, 2);
    EXPECT_EQ(GuiMultiImageState(window).GetStreamKind(), 1);
    EXPECT_EQ(f.MultiStreamTabBar->currentIndex(), 1);

    window->RefreshStreamButtons();
    EXPECT_FALSE(f.FrontMultiStream1Button->isHidden());
    EXPECT_TRUE(f.FrontMultiStream2Button->isHidden());
    EXPECT_FALSE(f.FrontMultiStream3Button->isHidden());
    EXPECT_EQ(GuiMultiImageState(window).GetStreamKind(), 1);

    f.ResolutionButton->click();
    EXPECT_FALSE(window->currentStreamUnused);
    EXPECT_EQ(window->currentStreamKind, 1);
    EXPECT_EQ(f.MultiStreamTabBar->currentIndex(), 0);
    EXPECT_EQ(GuiMultiImageState(window).GetStreamKind(), 1);
}

// The digital endorser's text typed in the window reaches the source with
// every key and once more when the edit is finished, the field keeping what
// was typed; a typed text selects the working settings.
TEST_F(MainWindowCommands, TheEndorserTextReachesTheSourceAsItIsTyped) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    window->GetForm()->Lv1EndorserButton->click();
    auto* field = window->findChild<CustomSpinBox*>(QStringLiteral("EndorserStringEdit"));
    ASSERT_NE(field, nullptr);
    auto* edit = field->findChild<QLineEdit*>(QStringLiteral("LineEdit"));
    ASSERT_NE(edit, nullptr);
    window->GetOwnerUi()->SetCurrentProfileIndex(3);
    edit->clear();
    QTest::keyClicks(edit, "Box 7");
    EXPECT_EQ(CurrentText(ICAP_EXT_DIGITALENDORSERSTRING), "Box 7");
    EXPECT_EQ(edit->text(), "Box 7");
    EXPECT_EQ(window->GetOwnerUi()->GetCurrentProfileIndex(), 0);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(CurrentText(ICAP_EXT_DIGITALENDORSERSTRING), "Box 7");
    EXPECT_EQ(edit->text(), "Box 7");
}

}  // namespace
