// The settings GUI's scan-flow dialogs against a source opened on the
// simulated scanner through the real scanctl and support library: the
// save-profile dialog writes the source's settings into the real profile
// store, as a new profile or over one, and lists what the store holds; the
// endorser tokens chosen from the input-assistance menus reach the string
// capabilities through the detailed window's value flow.
#include "source/tests/RealStackSource.h"

#include "source/engine/ScanSetting.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"
#include "gui/twsourcegui/dialogs/Ui_SettingFileDlgEx.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/tests/ModalSteps.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include <string>
#include <utility>
#include <vector>

namespace {

using ProfileList = std::vector<std::pair<uint32_t, std::string>>;
using guitest::RunSteps;
using realstack::RealStackSource;

void App() {
    static int argc = 1;
    static char name[] = "twsource_gui_dialog_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

Ui_SettingFileDlgEx* Form(QWidget* w) { return static_cast<SettingFileDlgEx*>(w)->GetForm(); }

class GuiDialogStack : public RealStackSource {
public:
    void SetUp() override {
        App();
        RealStackSource::SetUp();
        InitGuiSettingsPaths(0, TWLG_ENGLISH);
    }
    QT_UI* Ui() { return static_cast<QT_UI*>(ds->m_UI); }
    // The store's profiles as id and name.
    ProfileList Profiles() {
        CScanSetting store(ds.get(), TWLG_ENGLISH, 1);
        void* block = nullptr;
        uint32_t count = 0;
        ProfileList out;
        if (store.EnumA(1, &block, &count) != 0) return out;
        const auto* records = static_cast<const SettingEnumRecord*>(block);
        for (uint32_t i = 0; i < count; ++i)
            out.push_back({records[i].id, static_cast<const char*>(records[i].name)});
        plat::GlobalFree(block);
        return out;
    }
};

// A new profile takes the first free id and the description as typed; the
// next run lists it and can overwrite it, with a new description, holding
// the settings of that moment.
TEST_F(GuiDialogStack, SavedProfilesReachTheStore) {
    SettingFileDlgEx dialog(Ui(), nullptr);
    EXPECT_EQ(dialog.GetMode(), SettingFileDlgEx::kSaveAsOnly);
    EXPECT_EQ(dialog.GetMaxId(), 999u);
    RunSteps({{"SettingFileDlgEx", [](QWidget* w) {
                   Form(w)->DescriptionSaveAsEdit->setText("Office");
                   Form(w)->OKButton->click();
               }}});
    int32_t id = -1;
    ASSERT_TRUE(dialog.Run(&id));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Profiles(), (ProfileList{{0, "Current Setting"}, {1, "Office"}}));

    // Grey at 200 dpi, then written over profile 1 with a new description.
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    std::vector<std::string> boxes;
    RunSteps({{"SettingFileDlgEx",
               [](QWidget* w) {
                   Ui_SettingFileDlgEx* f = Form(w);
                   EXPECT_EQ(f->SettingFileComboBox->currentText(), "001 : Office");
                   f->OverwriteButton->click();
                   f->DescriptionCheckBox->click();
                   f->DescriptionOverwriteEdit->setText(" Grey office ");
                   f->OKButton->click();
               }},
              guitest::AnswerBox(&boxes)});
    ASSERT_TRUE(dialog.Run(&id));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Save: The existing profile will be overwritten.\nContinue?"});
    EXPECT_EQ(Profiles(), (ProfileList{{0, "Current Setting"}, {1, "Grey office"}}));

    // A description the store cannot hold in its names file is refused: the
    // run reports no saved profile and the store is as it was.
    boxes.clear();
    RunSteps({{"SettingFileDlgEx",
               [](QWidget* w) {
                   Form(w)->DescriptionSaveAsEdit->setText(QString::fromUtf8("Photos \xF0\x9F\x93\xB7"));
                   Form(w)->OKButton->click();
               }},
              guitest::AnswerBox(&boxes)});
    id = -1;
    EXPECT_FALSE(dialog.Run(&id));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Save: Failed to save the profile.\nDetail code: 0x00000459"});
    EXPECT_EQ(Profiles(), (ProfileList{{0, "Current Setting"}, {1, "Grey office"}}));

    // The profile holds grey: back in colour, loading it brings grey back.
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    CScanSetting store(ds.get(), TWLG_ENGLISH, 1);
    ASSERT_EQ(store.Load(1), 0u);
    EXPECT_EQ(GuiNow(ICAP_PIXELTYPE), TWPT_GRAY);
}

// The tokens chosen from the detailed window's input-assistance menus reach
// the imprinter and the digital-endorser strings through its fields; each
// button writes only into the field beside it.
TEST_F(GuiDialogStack, ChosenEndorserTokensReachTheStringCapabilities) {
    AddHookMode window(Ui(), nullptr);
    Ui_AddHookModeClass& form = *window.GetForm();
    const struct {
        CustomToolButton* button;
        CustomSpinBox* field;
        CustomSpinBox* other;
        TW_UINT16 cap;
    } fields[] = {
        {form.ImprinterInputAssistanceToolButton, form.ImprinterStringEdit, form.EndorserStringEdit, CAP_PRINTERSTRING},
        {form.DigitalEndorserInputAssistanceToolButton, form.EndorserStringEdit, form.ImprinterStringEdit,
         ICAP_EXT_DIGITALENDORSERSTRING}};
    int tried = 0;
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field->objectName().toStdString());
        // A TWAIN application in English: Year to Counter, without the era.
        ASSERT_EQ(f.button->menu()->actions().size(), 8);
        EXPECT_EQ(f.button->menu()->actions().at(0)->menu()->actions().size(), 2);
        if (!ds->findCapability(f.cap, false, CALLMODE_GUI)) continue;
        ++tried;
        QLineEdit* edit = f.field->findChild<QLineEdit*>("LineEdit");
        QLineEdit* otherEdit = f.other->findChild<QLineEdit*>("LineEdit");
        edit->setText("No.");
        const QString otherText = otherEdit->text();
        // Counter, then Separator: "Number ( 123456 )" and "Char ( / )".
        for (const auto& [menu, entry] : {std::pair{7, 3}, std::pair{6, 1}}) {
            QMenu* sub = f.button->menu()->actions().at(menu)->menu();
            QMetaObject::invokeMethod(f.button->menu(), "triggered", Qt::DirectConnection,
                                      Q_ARG(QAction*, sub->actions().at(entry)));
        }
        EXPECT_EQ(NowText(f.cap), "No.%06ud/");
        EXPECT_EQ(otherEdit->text(), otherText);
    }
    EXPECT_GT(tried, 0) << "the model has neither string";
}

}  // namespace
