// The Gray page of the advanced image dialog: the lists it offers for a
// model and a record, the custom gamma edit and its clamp, the gamma
// pattern download, what Commit and the defaults write, and the custom
// dropout colours edited through the real luttool.
#include "ImagePageFixture.h"

#include "vazazu/scanctl/dialogs/ImageDensityDlg.h"
#include "vazazu/scanctl/settings/DefaultSlotRecords.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using scanctltest::ImagePageTest;

namespace {

class GrayPage : public ImagePageTest {
protected:
    void SetUp() override {
        ImagePageTest::SetUp();
        // A colour model with every gamma kind, reverse, dropout colours with
        // white and custom colours, and the white level follower.
        CurrentModelRecord.ImageFlags = 0x1FF;
        CurrentModelRecord.GammaFlags = 0x2 | 0x4 | 0x10 | 0x20;
        CurrentModelRecord.DropoutFlags = 0x8 | 0x10 | 0x4000 | 0x8000;
        CurrentModelRecord.BackgroundSupport = 1;
        CurrentModelRecord.FamilyCode = 13;
        WorkingParam.ImageComposition = 0;
        WorkingParam.DropOutColor = 2;
        WorkingParamEx.GammaPattern = 0;
        WorkingParamEx.GammaCorrection = 2.2;
    }
    void Open() {
        page = std::make_unique<CImageDensityDlg>();
        ASSERT_TRUE(page->Create(host_.get()));
    }
    QComboBox* Combo(int id) { return Ctl<QComboBox>(page->Window(), id); }
    QLineEdit* Edit() { return Ctl<QLineEdit>(page->Window(), kCtlCustomGamma); }
    bool Enabled(int id) { return Ctl<QWidget>(page->Window(), id)->isEnabled(); }
    std::unique_ptr<CImageDensityDlg> page;
};

TEST_F(GrayPage, ListsFollowTheModelAndTheRecord) {
    Open();
    EXPECT_EQ(Items(Combo(kCtlGammaPattern)), (std::vector<unsigned>{0, 1, 2, 4, 5}));
    EXPECT_EQ(Items(Combo(kCtlWlf)), (std::vector<unsigned>{2, 1, 0}));
    EXPECT_EQ(Items(Combo(kCtlDropout)), (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Edit()->text(), "2.2");
    EXPECT_EQ(Ctl<QScrollBar>(page->Window(), kCtlCustomGammaSpin)->value(), 22);
    EXPECT_FALSE(Enabled(kCtlCustomGamma));  // only with the Custom pattern
    page.reset();

    // Without the White bit a stored white becomes None before the list is shown.
    CurrentModelRecord.DropoutFlags = 0x4000;
    WorkingParam.DropOutColor = 5;
    Open();
    EXPECT_EQ(Items(Combo(kCtlDropout)), (std::vector<unsigned>{2, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(Selected(Combo(kCtlDropout)), 6u);
    EXPECT_EQ(+WorkingParam.DropOutColor, 6);
    page.reset();

    // SEE on a halftone image offers neither None nor the custom colours.
    WorkingParam.ImageComposition = 1;
    WorkingParamEx.SEE = 1;
    WorkingParam.DropOutColor = 8;
    Open();
    EXPECT_EQ(Items(Combo(kCtlDropout)), (std::vector<unsigned>{2, 3, 4}));
    EXPECT_EQ(Selected(Combo(kCtlDropout)), 2u);
    EXPECT_EQ(page->ModeCode(), 3);
    page.reset();

    // A colour image: no gamma pattern, no dropout (with the warning icon).
    WorkingParamEx.SEE = 0;
    WorkingParam.ImageComposition = 5;
    Open();
    EXPECT_FALSE(Enabled(kCtlGammaPattern));
    EXPECT_FALSE(Enabled(kCtlDropout));
    EXPECT_FALSE(Ctl<QLabel>(page->Window(), kCtlDropoutWarning)->isHidden());
    page.reset();

    // Black and white on the panel and the dial: gamma controls locked;
    // the white-level-follower lock shows Disable.
    WorkingParam.ImageComposition = 0;
    WorkingParamEx.ScannerPanel = WorkingParamEx.ScannerDial = 1;
    CurrentModelRecord.CapabilityWord3 = 0x100;
    Open();
    EXPECT_FALSE(Enabled(kCtlGammaPattern));
    EXPECT_TRUE(Enabled(kCtlDropout));
    EXPECT_TRUE(Ctl<QLabel>(page->Window(), kCtlDropoutWarning)->isHidden());
    EXPECT_EQ(Selected(Combo(kCtlWlf)), 0u);
    EXPECT_EQ(+WorkingParam.BackGroundCompensate, 1);
    EXPECT_EQ(+WorkingParam.BackGroundAuto, 1);
}

TEST_F(GrayPage, CustomGammaIsClampedAndRefusedOutOfRange) {
    WorkingParamEx.GammaPattern = 5;
    Open();
    EXPECT_TRUE(Enabled(kCtlCustomGamma));
    const struct {
        const char* typed;
        const char* shown;
        bool refused;
    } cases[] = {{"12", "10.0", true}, {"0.04", "0.1", true}, {"1.5", "1.5", false}, {"10", "10.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Edit()->setText(c.typed);
        emit Edit()->textEdited(c.typed);
        EXPECT_EQ(page->ValidateCustomGamma() != nullptr, c.refused);
        EXPECT_EQ(Edit()->text(), c.shown);
    }
    // The spin steps in tenths and writes the text.
    Ctl<QScrollBar>(page->Window(), kCtlCustomGammaSpin)->setValue(37);
    EXPECT_EQ(Edit()->text(), "3.7");
    page->Commit();
    EXPECT_DOUBLE_EQ(WorkingParamEx.GammaCorrection, 3.7);
}

TEST_F(GrayPage, DownloadPatternAsksForTheFileFirst) {
    Open();
    // Cancelled: the previous pattern stays selected and in the record.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "dlg106" && w->isVisible()) static_cast<QDialog*>(w)->reject();
    });
    ASSERT_TRUE(Choose(Combo(kCtlGammaPattern), 4));
    EXPECT_EQ(Selected(Combo(kCtlGammaPattern)), 0u);
    EXPECT_EQ(+WorkingParamEx.GammaPattern, 0);
    // Accepted: written at once.
    const std::string file = plat::JoinPath(plat::test::MakeTempDir("graypattern"), "curve.gma");
    plat::test::WriteFile(file, "256,256");
    std::snprintf(WorkingParamEx.DownloadGamma1, sizeof WorkingParamEx.DownloadGamma1, "%s", file.c_str());
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "dlg106" && w->isVisible()) w->findChild<QPushButton*>("ctl1")->click();
    });
    ASSERT_TRUE(Choose(Combo(kCtlGammaPattern), 4));
    EXPECT_EQ(+WorkingParamEx.GammaPattern, 4);
    // Custom enables the edit.
    ASSERT_TRUE(Choose(Combo(kCtlGammaPattern), 5));
    EXPECT_EQ(+WorkingParamEx.GammaPattern, 5);
    EXPECT_TRUE(Enabled(kCtlCustomGamma));
}

TEST_F(GrayPage, CommitWritesTheControlsAndDefaultsComeBack) {
    CurrentModelRecord.ImageFlags |= 0x4;
    // The model's default tone record: its flag set, the Bright gamma 1.8.
    static const WORD kTone[16] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 18};
    CurrentModelRecord.DefaultTables[1] = kTone;
    Open();
    Choose(Combo(kCtlWlf), 1);
    Ctl<QCheckBox>(page->Window(), kCtlReverse)->setChecked(true);
    Choose(Combo(kCtlDropout), 4);
    EXPECT_EQ(+WorkingParam.DropOutColor, 2);  // only Commit writes it
    Edit()->setText("1.6");
    page->Commit();
    EXPECT_EQ(+WorkingParam.BackGroundCompensate, 0);
    EXPECT_EQ(+WorkingParam.BackGroundAuto, 1);
    EXPECT_EQ(+WorkingParam.ReverseImageForm, 1);
    EXPECT_EQ(+WorkingParam.DropOutColor, 4);
    EXPECT_EQ(+WorkingParamEx.GammaRed, 16);
    EXPECT_EQ(+WorkingParamEx.GammaBlue, 16);

    // The defaults of a fresh settings file for this model.
    RefreshDefaultSlotRecords();
    WorkingParamEx.GammaPattern = 2;
    page->LoadDefaults();
    EXPECT_EQ(WorkingParamEx.GammaPattern, DefaultSlotParamEx.GammaPattern);
    EXPECT_EQ(WorkingParam.DropOutColor, DefaultSlotParam.DropOutColor);
    EXPECT_EQ(WorkingParam.ReverseImageForm, DefaultSlotParam.ReverseImageForm);
    EXPECT_EQ(WorkingParam.BackGroundAuto, DefaultSlotParam.BackGroundAuto);
    EXPECT_EQ(Selected(Combo(kCtlDropout)), WorkingParam.DropOutColor);
}

// The custom dropout colours through the real luttool, installed in the
// driver folder above scanctl's own.
class CustomDropoutColour : public GrayPage {
protected:
    void SetUp() override {
        GrayPage::SetUp();
        root = plat::test::MakeTempDir("lutroot");
        fs::create_directory(root + "/scanctl");
        fs::create_directory(root + "/settings");
        fs::copy_file(fs::path(SCANCTL_BIN_DIR).parent_path() / "luttool.so", root + "/luttool.so");
        ScanctlModule().moduleFolder = root + "/scanctl";
        g_SettingsPath = root + "/settings/Kvrtw32.ini";
        WorkingParam.DropOutColor = 3;
        Open();
    }
    // Presses Apply (1) or Cancel (2) of luttool's dialog once it is up.
    void AnswerEditor(int button) {
        QTimer::singleShot(0, [this, button] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != "CDropoutDlg" || !w->isVisible()) continue;
                editorShown = true;
                w->findChild<QPushButton*>(QString("ctl%1").arg(button))->click();
            }
        });
    }
    std::string Settings(const std::string& name) const { return root + "/settings/" + name; }
    static std::string Text(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string root;
    bool editorShown = false;
};

TEST_F(CustomDropoutColour, AnAcceptedEditIsWrittenToTheSettingsFolder) {
    AnswerEditor(1);
    ASSERT_TRUE(Choose(Combo(kCtlDropout), 8));  // Custom2
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(std::string(LutNames().names[1]), Settings("custom1.lut"));
    EXPECT_EQ(Text(Settings("custom1.lut")).substr(0, 9), "4096,256,");
    EXPECT_FALSE(fs::exists(Settings("customWork.lut")));
    // The editor was given picture source 2: it keeps its picture under
    // "sample2", in the user's settings under the state root (never beside
    // the library).
    EXPECT_NE(Text(plat::test::CurrentStateRoot() + "/AppData/Roaming/Korvane/luttool/QELED.INI").find("sample2="),
              std::string::npos);
    EXPECT_FALSE(fs::exists(root + "/QELED.INI"));
    EXPECT_EQ(page->RememberedDropoutColour(), 8);
    EXPECT_EQ(+WorkingParam.DropOutColor, 3);
    page->Commit();
    EXPECT_EQ(+WorkingParam.DropOutColor, 8);
    // Not writable by other users.
    EXPECT_EQ(fs::status(Settings("custom1.lut")).permissions() & fs::perms::others_write, fs::perms::none);

    // A stored path elsewhere is read, but the accepted edit goes to
    // custom1.lut in the settings folder and the entry is reset to it.
    const std::string elsewhere = root + "/elsewhere.lut";
    plat::test::WriteFile(elsewhere, Text(Settings("custom1.lut")));
    fs::remove(Settings("custom1.lut"));
    std::snprintf(LutNames().names[1], sizeof LutNames().names[1], "%s", elsewhere.c_str());
    editorShown = false;
    AnswerEditor(1);
    Choose(Combo(kCtlDropout), 3);
    ASSERT_TRUE(Choose(Combo(kCtlDropout), 8));
    EXPECT_TRUE(editorShown);
    EXPECT_TRUE(fs::exists(Settings("custom1.lut")));
    EXPECT_EQ(std::string(LutNames().names[1]), Settings("custom1.lut"));
}

TEST_F(CustomDropoutColour, ACancelledEditOrAMissingLibraryKeepsThePreviousColour) {
    AnswerEditor(2);
    ASSERT_TRUE(Choose(Combo(kCtlDropout), 7));
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(Selected(Combo(kCtlDropout)), 3u);
    EXPECT_FALSE(fs::exists(Settings("custom0.lut")));
    EXPECT_FALSE(fs::exists(Settings("customWork.lut")));
    EXPECT_EQ(page->RememberedDropoutColour(), 3);

    // No luttool in the driver folder: the choice returns silently.
    fs::remove(root + "/luttool.so");
    editorShown = false;
    ASSERT_TRUE(Choose(Combo(kCtlDropout), 9));
    EXPECT_FALSE(editorShown);
    EXPECT_EQ(Selected(Combo(kCtlDropout)), 3u);
    EXPECT_EQ(+WorkingParam.DropOutColor, 3);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
