// The save-profile dialog on a table of source functions whose profile store
// lists the profiles a case gives and records the saves: the mode and the
// id a new profile gets, the messages, the overwrite with and without a new
// description, and the store's refusals. The dialog on the real store is
// tested with the source.
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"
#include "gui/twsourcegui/dialogs/Ui_SettingFileDlgEx.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "source/engine/ScanSetting.h"

#include "gui/twsourcegui/tests/GuiObjectFixture.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/tests/ModalSteps.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainValues.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QValidator>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace save_profile_dialog_tests {

namespace {

// Runs the save-profile dialog against a fake profile store whose whole state sits in g. The
// fixture resets g and hands over a function table that reads its profiles and answers from g and
// writes the open flags and save attempts back. A test sets g first, then builds a dialog, because
// the list, the current profile and the open flags are taken up during construction. Modal runs
// are driven by steps queued beforehand, and the test then compares the message texts, the id and
// the recorded saves.
struct Store {
    std::vector<guitest::FakeProfile> profiles{{0, "Current Setting"}};
    uint32_t maxId = 99;
    bool enumFails = false;
    uint32_t saveResult = 0;
    int32_t dsType = 0;
    uint32_t openFlags = 99;
    std::vector<std::string> saves;
} g;
// Only the address is used: a non-null handle for the opened store.
int g_store;

// The lambdas capture nothing and reach the state of the running case through g, so a test can
// change the store's answers after the table has been handed over.
SourceFunctions Functions() {
    SourceFunctions f{};
    // Keeps the flags for the test. The starting value 99 differs from both expected values, 0 and
    // 1, so a store that was never opened cannot pass for either.
    f.profileOpen = [](CTWAINDS_Vondra*, uint16_t, uint32_t flags) -> void* { return g.openFlags = flags, &g_store; };
    f.profileClose = [](void*) {};
    f.profileEnumA = [](void*, uint32_t, void** list, uint32_t* count) -> uint32_t {
        // Fails before list and count are written, so the caller gets nothing but the error code.
        if (g.enumFails) return 5;
        *list = guitest::ProfileBlock(g.profiles, count);
        return 0;
    };
    // Frees with std::free, so a block passed back here must have been allocated by malloc or its
    // relatives.
    f.profileFree = [](void* p) { std::free(p); };
    f.profileGetMaxID = [](void*, uint32_t* id) { return *id = g.maxId, 0u; };
    f.profileSaveW = [](void*, uint32_t id, const char16_t* name, uint32_t) {
        // The brackets make blanks around a name visible, as in "1 [ Plan B ]". The entry is added
        // before the result is returned, so a refused save is recorded as well.
        g.saves.push_back(std::to_string(id) + " [" + QString::fromUtf16(name).toStdString() + "]");
        return g.saveResult;
    };
    f.getDsType = [](CTWAINDS_Vondra*) { return g.dsType; };
    return f;
}

using guitest::RunSteps;
using guitest::Step;

// The cast is unchecked: w must be the save dialog, which is why the steps that call this are the
// ones named "SettingFileDlgEx".
Ui_SettingFileDlgEx* Form(QWidget* w) { return static_cast<SettingFileDlgEx*>(w)->GetForm(); }

// The text of the answered box is added to texts, which therefore has to outlive the modal run.
Step Box(std::vector<std::string>* texts, QMessageBox::StandardButton answer = QMessageBox::Ok) {
    return guitest::AnswerBox(texts, answer);
}

class SaveProfileDialog : public guitest::GuiObjectFixture {
protected:
    // The reset comes before Start so that nothing of an earlier case, such as a refusal or a
    // recorded save, is seen by the new GUI object.
    void SetUp() override {
        g = Store{};
        Start(Functions());
    }
};

TEST_F(SaveProfileDialog, FormTextsAndToolTips) {
    SettingFileDlgEx dialog(ui, nullptr);
    Ui_SettingFileDlgEx* f = dialog.GetForm();
    EXPECT_EQ(dialog.windowTitle(), "Save");
    EXPECT_EQ(f->SaveAsButton->text(), "Save as a new profile.");
    EXPECT_EQ(f->SaveAsButton->accessibleName(), "Save as a new profile.");
    EXPECT_EQ(f->OverwriteButton->text(), "Overwrite an existing profile.");
    EXPECT_EQ(f->SettingFileLabel->text(), "Profile:");
    EXPECT_EQ(f->DescriptionCheckBox->text(), "Change Description");
    EXPECT_EQ(f->OKButton->text(), "OK");
    EXPECT_EQ(f->DescriptionSaveAsEdit->maxLength(), 128);
    // Without a text catalogue the tool tip shows its key.
    EXPECT_EQ(f->SaveAsButton->toolTip(), "<qt/>SaveAsButton");
    EXPECT_EQ(f->CancelButton->toolTip(), "<qt/>CancelButton");
    // Equal limits mean that the user cannot resize the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(g.openFlags, 1u);  // "Config/SettingFileSetting" 2: anybody writes
    {
        GuiSystemSettings s;
        s.setValue("Config/SettingFileSetting", 0);
    }
    // A second dialog is needed because the setting is turned into open flags at construction; the
    // first one has already opened the store with 1.
    SettingFileDlgEx adminOnly(ui, nullptr);
    EXPECT_EQ(g.openFlags, 0u);  // the store's own rights check decides
}

// Which mode a run opens in, the id a new profile takes, and the choice
// shown first, by the profiles the store holds.
TEST_F(SaveProfileDialog, ModeAndNewIdFollowTheStore) {
    struct Case {
        const char* what;
        std::vector<uint32_t> ids;  // besides 0
        uint32_t maxId;
        int32_t current;
        // Mode 0 offers both choices with save-as selected, 2 offers save-as only and 3 overwrite
        // only. The target is the id a new profile would take.
        int32_t mode, target;
        const char* shown;  // the combo's current entry
    };
    // With ids 1, 2 and 4 the target is 3, the lowest gap, not 5. With 1 to 3 in use and a maximum
    // of 3 no id is free, so only overwriting is left. A current profile of 0 is not in the combo,
    // so the first entry is shown instead.
    const Case cases[] = {
        {"only the working settings", {}, 99, 0, 2, 1, ""},
        {"ids 1, 2 and 4", {1, 2, 4}, 99, 4, 0, 3, "004 : P4"},
        {"all ids in use", {1, 2, 3}, 3, 2, 3, 3, "002 : P2"},
        {"current is the working settings", {1, 2}, 99, 0, 0, 3, "001 : P1"},
        {"highest id 1", {}, 1, 0, 2, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.profiles = {{0, "Current Setting"}};
        for (uint32_t id : c.ids) g.profiles.push_back({id, "P" + std::to_string(id)});
        g.maxId = c.maxId;
        ui->SetCurrentProfileIndex(c.current);
        SettingFileDlgEx dialog(ui, nullptr);
        Ui_SettingFileDlgEx* f = dialog.GetForm();
        EXPECT_EQ(dialog.GetMode(), c.mode);
        EXPECT_EQ(dialog.GetTargetId(), c.target);
        // Id 0, the working settings, is in the store's list but is not offered for overwriting.
        EXPECT_EQ(f->SettingFileComboBox->count(), static_cast<int>(c.ids.size()));
        EXPECT_EQ(f->SettingFileComboBox->currentText().toStdString(), c.shown);
        if (!c.ids.empty()) {
            EXPECT_EQ(f->SettingFileComboBox->itemData(0, Qt::ToolTipRole).toString(),
                      f->SettingFileComboBox->itemText(0));
        }
        const bool overwriteOnly = c.mode == 3, saveAsOnly = c.mode == 2;
        EXPECT_EQ(f->SaveAsButton->isEnabled(), !overwriteOnly);
        EXPECT_EQ(f->OverwriteButton->isEnabled(), !saveAsOnly);
        EXPECT_EQ(f->OverwriteButton->isChecked(), overwriteOnly);
        EXPECT_EQ(f->DescriptionSaveAsEdit->isEnabled(), !overwriteOnly);
        // In mode 0 the combo stays disabled although overwriting is possible, because save-as is
        // the selected choice; it follows the selection, not the mode.
        EXPECT_EQ(f->SettingFileComboBox->isEnabled(), overwriteOnly);
        // Disabled even in mode 3: the edit also needs the description check box to be ticked.
        EXPECT_FALSE(f->DescriptionOverwriteEdit->isEnabled());
    }
}

// A new profile: an empty or blank description is refused with the dialog
// left open; the description is saved as typed.
TEST_F(SaveProfileDialog, SaveAsNewNeedsADescriptionAndKeepsItAsTyped) {
    SettingFileDlgEx dialog(ui, nullptr);
    std::vector<std::string> boxes;
    const auto ok = [](QWidget* w) { Form(w)->OKButton->click(); };
    // The steps are queued before Run, which returns only when the dialog has closed. They follow
    // the order in which windows come up: each refused OK brings a box and then the same dialog
    // again.
    RunSteps({{"SettingFileDlgEx", ok},
              Box(&boxes),
              {"SettingFileDlgEx",
               [](QWidget* w) {
                   Form(w)->DescriptionSaveAsEdit->setText("   ");
                   Form(w)->OKButton->click();
               }},
              Box(&boxes),
              {"SettingFileDlgEx",
               [](QWidget* w) {
                   // After the refusal the focus is on the empty field, so the user can type at
                   // once.
                   EXPECT_EQ(w->focusWidget(), Form(w)->DescriptionSaveAsEdit);
                   // Blanks count only for the refusal: three blanks are turned down, but the
                   // blanks around this text reach the store.
                   Form(w)->DescriptionSaveAsEdit->setText(" Plan B ");
                   Form(w)->OKButton->click();
               }}});
    int32_t id = -1;
    EXPECT_TRUE(dialog.Run(&id));
    // The store holds only id 0, so the first free id is 1.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Save: Description not specified.", "Save: Description not specified."}));
    EXPECT_EQ(g.saves, std::vector<std::string>{"1 [ Plan B ]"});
    EXPECT_FALSE(ui->IsMessageBoxOpen());
}

// Overwriting keeps the profile's name unless a new description is given,
// which is saved trimmed; the question can be declined.
TEST_F(SaveProfileDialog, OverwriteKeepsOrReplacesTheDescription) {
    g.profiles = {{0, "Current Setting"}, {1, "Letters"}, {2, "Photos"}};
    // Set before the dialog is built, so that profile 2 is preselected and the first run need not
    // touch the combo.
    ui->SetCurrentProfileIndex(2);
    SettingFileDlgEx dialog(ui, nullptr);
    std::vector<std::string> boxes;
    // The first question is answered with Cancel, which leads back to the dialog with overwriting
    // still selected; the second OK asks again and then saves.
    RunSteps({{"SettingFileDlgEx",
               [](QWidget* w) {
                   Form(w)->OverwriteButton->click();
                   EXPECT_TRUE(Form(w)->SettingFileComboBox->isEnabled());
                   EXPECT_FALSE(Form(w)->DescriptionSaveAsEdit->isEnabled());
                   Form(w)->OKButton->click();
               }},
              Box(&boxes, QMessageBox::Cancel),
              {"SettingFileDlgEx", [](QWidget* w) { Form(w)->OKButton->click(); }},
              Box(&boxes)});
    int32_t id = -1;
    EXPECT_TRUE(dialog.Run(&id));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Save: The existing profile will be overwritten.\nContinue?");
    // One entry for two questions: the declined one saved nothing. The name comes from the store's
    // list, as no description was typed.
    EXPECT_EQ(g.saves, std::vector<std::string>{"2 [Photos]"});

    // A new description: blanks are refused, the rest is trimmed. The run
    // starts afresh in save-as mode.
    g.saves.clear();
    boxes.clear();
    RunSteps({{"SettingFileDlgEx",
               [](QWidget* w) {
                   Ui_SettingFileDlgEx* f = Form(w);
                   EXPECT_TRUE(f->SaveAsButton->isChecked());
                   f->OverwriteButton->click();
                   // Entry 0 is profile 1, "Letters", since the working settings are not listed.
                   f->SettingFileComboBox->setCurrentIndex(0);
                   f->DescriptionCheckBox->click();
                   EXPECT_TRUE(f->DescriptionOverwriteEdit->isEnabled());
                   f->DescriptionOverwriteEdit->setText("  ");
                   f->OKButton->click();
               }},
              Box(&boxes),
              {"SettingFileDlgEx",
               [](QWidget* w) {
                   Form(w)->DescriptionOverwriteEdit->setText("  Mail  ");
                   Form(w)->OKButton->click();
               }},
              Box(&boxes)});
    EXPECT_TRUE(dialog.Run(&id));
    EXPECT_EQ(id, 1);
    // Only the first box is the refusal; the OK with a usable description brings up a second one
    // before the save.
    EXPECT_EQ(boxes.front(), "Save: Description not specified.");
    // Unlike a new profile's description, this one loses its outer blanks.
    EXPECT_EQ(g.saves, std::vector<std::string>{"1 [Mail]"});
}

// The store refuses: its code is shown and the dialog still reports the id;
// without an enumeration nothing can be saved as new.
// A save the store refuses is reported and closes the dialog, but the run
// reports no saved profile, so that no caller takes the id for one.
TEST_F(SaveProfileDialog, RefusalsOfTheStoreAreReported) {
    const struct {
        const char* what;
        bool enumFails;
        uint32_t result;
        const char* box;
        // Whether the store is asked to save at all. It also decides how the run ends: a refused
        // attempt closes the dialog, while a save turned down beforehand leaves it open.
        bool tried;
    } cases[] = {
        {"access denied", false, 5, "Save: Failed to save the profile.\nDetail code: 0x00000005", true},
        {"no free id", false, 259, "Save: Unable to save any further profile.", true},
        {"no enumeration", true, 0, "Save: Unable to save any further profile.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g.enumFails = c.enumFails;
        g.saveResult = c.result;
        g.saves.clear();
        SettingFileDlgEx dialog(ui, nullptr);
        if (c.enumFails) {
            // The failed enumeration leaves the maximum id at 0, so target 1 lies above it and the
            // save is turned down without calling the store.
            EXPECT_EQ(dialog.GetMode(), 0);
            EXPECT_EQ(dialog.GetMaxId(), 0u);
            EXPECT_EQ(dialog.GetTargetId(), 1);
        }
        std::vector<std::string> boxes;
        std::vector<Step> steps = {{"SettingFileDlgEx",
                                    [](QWidget* w) {
                                        Form(w)->DescriptionSaveAsEdit->setText("Scans");
                                        Form(w)->OKButton->click();
                                    }},
                                   Box(&boxes)};
        // The dialog is still open after the box here, so the run needs a Cancel to end.
        if (!c.tried) steps.push_back({"SettingFileDlgEx", [](QWidget* w) { Form(w)->CancelButton->click(); }});
        RunSteps(steps);
        int32_t id = -1;
        EXPECT_FALSE(dialog.Run(&id));
        // The starting value is untouched, so a caller cannot mistake the target for a stored
        // profile.
        EXPECT_EQ(id, -1);
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        // The fake records an attempt before refusing it, hence one entry even for a failed save.
        EXPECT_EQ(g.saves.size(), c.tried ? 1u : 0u);
        EXPECT_FALSE(dialog.isVisible());
    }
    // Refused over an existing profile too; a later run that stores says so.
    g = Store{};
    // No current profile is set, so the combo's first entry, id 2, is the one overwritten.
    g.profiles.push_back({2, "Letters"});
    g.saveResult = 5;
    SettingFileDlgEx dialog(ui, nullptr);
    std::vector<std::string> boxes;
    const Step overwrite = {"SettingFileDlgEx", [](QWidget* w) {
                                Form(w)->OverwriteButton->click();
                                Form(w)->OKButton->click();
                            }};
    // Two boxes come up: the overwrite question, then the store's refusal.
    RunSteps({overwrite, Box(&boxes), Box(&boxes)});
    int32_t id = -1;
    EXPECT_FALSE(dialog.Run(&id));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(boxes.back(), "Save: Failed to save the profile.\nDetail code: 0x00000005");
    // The same dialog is run again, which shows that the earlier failure does not stick to it.
    g.saveResult = 0;
    RunSteps({overwrite, Box(&boxes)});
    EXPECT_TRUE(dialog.Run(&id));
    EXPECT_EQ(id, 2);
    // The first entry is the refused attempt, the second the one that was stored.
    EXPECT_EQ(g.saves, (std::vector<std::string>{"2 [Letters]", "2 [Letters]"}));
}

TEST_F(SaveProfileDialog, CancelEscapeAndCloseSaveNothing) {
    SettingFileDlgEx dialog(ui, nullptr);
    const std::function<void(QWidget*)> ways[] = {
        [](QWidget* w) { Form(w)->CancelButton->click(); },
        [](QWidget* w) {
            // The key goes straight to the dialog, so the case does not depend on which widget has
            // the focus.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w, &esc);
        },
        [](QWidget* w) { w->close(); },
    };
    for (const auto& way : ways) {
        RunSteps({{"SettingFileDlgEx", way}});
        // An arbitrary value that must survive: a run without a save does not write the id.
        int32_t id = 7;
        EXPECT_FALSE(dialog.Run(&id));
        EXPECT_EQ(id, 7);
    }
    EXPECT_TRUE(g.saves.empty());
}

// An ISIS application types printable ASCII only into both descriptions.
TEST_F(SaveProfileDialog, IsisDescriptionsArePrintableAscii) {
    for (const int32_t dsType : {0, 1}) {
        // Set before construction, since the validators are already in place when the dialog has
        // been built.
        g.dsType = dsType;
        SettingFileDlgEx dialog(ui, nullptr);
        for (QLineEdit* edit : {dialog.GetForm()->DescriptionSaveAsEdit, dialog.GetForm()->DescriptionOverwriteEdit}) {
            if (dsType == 0) {
                EXPECT_EQ(edit->validator(), nullptr);
                continue;
            }
            ASSERT_NE(edit->validator(), nullptr);
            // The two bytes are the UTF-8 form of U+00E9, a letter outside ASCII.
            QString text = QString::fromUtf8("Caf\xC3\xA9");
            int pos = 0;
            // Invalid, not Intermediate: a line edit lets intermediate text be typed but rejects
            // invalid text.
            EXPECT_EQ(edit->validator()->validate(text, pos), QValidator::Invalid);
            // Holds both ends of the printable range, the blank (0x20) and the tilde (0x7E).
            text = "Plan ~ 7";
            EXPECT_EQ(edit->validator()->validate(text, pos), QValidator::Acceptable);
        }
    }
}

TEST_F(SaveProfileDialog, ScreenshotSaveProfileDialog) {
    g.profiles = {{0, "Current Setting"}, {1, "Letters"}};
    SettingFileDlgEx dialog(ui, nullptr);
    // Shown without Run, so control comes back at once and the picture can be taken while the
    // dialog is up.
    dialog.show();
    plat::test::TakeWindowShot(&dialog, "twsourcegui_save_profile");
}

}  // namespace

}  // namespace save_profile_dialog_tests
