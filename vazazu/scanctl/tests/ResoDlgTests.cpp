// The resolution preset dialog: the resolutions of each scanner kind and
// model, the presets as the combos show them (limited in the Best row and
// in multi-image output), "Default" asked first, OK storing and Cancel not,
// and the main dialog's "..." shown with "Predefi&ne"; the labels of both
// dialogs show their mnemonics ("Black && White:" as "Black & White:").
#include "vazazu/scanctl/dialogs/ResoDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"

#include "platform/testsupport/WindowShot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <vector>

namespace {

using dlgtest::Find;
using dlgtest::Press;

constexpr int kBestColor = 1255, kBestGray = 1256, kBestBw = 1257, kBetterGray = 1259, kNormalColor = 1261,
              kNormalGray = 1262;

std::vector<unsigned> Items(QDialog& d, int id) {
    auto* combo = Find<QComboBox>(&d, id);
    std::vector<unsigned> out;
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemData(i).toUInt());
    return out;
}
unsigned Selected(QDialog& d, int id) { return Find<QComboBox>(&d, id)->currentData().toUInt(); }

class ResolutionPresets : public dlgtest::DialogState {
protected:
    void SetPresets(std::initializer_list<WORD> v) {
        const WORD* p = v.begin();
        ImageSlotParam& w = WorkingParam;
        w.SuperFineBW = p[0], w.SuperFineGray = p[1], w.SuperFineColor = p[2];
        w.FineBW = p[3], w.FineGray = p[4], w.FineColor = p[5];
        w.NormalBW = p[6], w.NormalGray = p[7], w.NormalColor = p[8];
    }
    // Switches the model to a multi-image combination of the output mode.
    void MultiImage() {
        CurrentModelRecord.CapabilityWord1 = 0x2000000;
        WorkingParam.Multistream = 1;
        const WORD mode = GetImageOutputMode();
        ASSERT_TRUE((mode & 0x3FFF) >= 3 && (mode & 0x3FFF) <= 18 && (mode & 0xC000) == 0) << mode;
    }
};

TEST_F(ResolutionPresets, ListsOfTheScannerKindsAndModels) {
    struct Case {
        WORD kind, index;
        DWORD highResolution;
        DWORD capability;
        std::vector<WORD> list;
    } cases[] = {
        {0, 0, 0, 0, {400, 300, 240, 200}},
        {17, 0, 0, 0, {400, 300, 240, 200}},
        {2, 0, 0, 0, {300, 200, 120, 100, 80, 75}},
        {4, 5, 0, 0, {600, 400, 300, 240, 200, 150, 100}},
        {9, 13, 1, 0, {800, 700, 600, 500, 400, 300, 240, 200, 150, 100}},
        {4, 18, 0, 0x20, {1200, 600, 500, 400, 300, 240, 200, 150, 100, 75}},
        {4, 18, 0, 0, {600, 500, 400, 300, 240, 200, 150, 100, 75}},
        {4, 1, 0, 0, {}},
        {14, 0, 0, 0, {600, 500, 400, 300, 240, 200, 150, 100, 75}},
        {12, 0, 0, 0, {400, 300, 240, 200, 150, 100}},
        {15, 0, 0, 0, {600, 500, 400, 300, 240, 200, 150, 100, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.index));
        CurrentModelRecord.FamilyCode = c.kind;
        CurrentModelRecord.BufferMode = c.index;
        CurrentModelRecord.Reserved212 = c.highResolution;
        CurrentModelRecord.CapabilityWord3 = c.capability;
        EXPECT_EQ(PresetResolutionList(), c.list);
    }
    CurrentModelRecord.FamilyCode = 15;
    MultiImage();
    EXPECT_EQ(PresetResolutionList(), (std::vector<WORD>{400, 300, 240, 200, 150, 100, 75}));
}

// Kind 0 with a Best colour preset of 600: not listed, the first item shows.
// A Best preset of 800 shows as 600 while a Normal one of 800 stays; the
// grayscale combos of kind 3 with the grayscale-200 option hold 200 only.
TEST_F(ResolutionPresets, PresetsAsTheCombosShowThem) {
    CurrentModelRecord.FamilyCode = 0;
    SetPresets({300, 200, 600, 300, 200, 240, 200, 200, 200});
    CResoDlg kind0(nullptr);
    unsigned bestColor = 0, bestBw = 0, normalColor = 0;
    QString caption;
    dlgtest::RunDialog(kind0, [&](QDialog& d) {
        bestColor = Selected(d, kBestColor);
        bestBw = Selected(d, kBestBw);
        normalColor = Selected(d, kNormalColor);
        caption = Find<QLabel>(&d, 1274)->text();
        EXPECT_EQ(Find<QComboBox>(&d, kBestColor)->currentText(), "400 x 400");
        plat::test::TakeWindowShot(&d, "scanctl_resolution_presets");
    });
    EXPECT_EQ(bestColor, 400u);
    EXPECT_EQ(bestBw, 300u);
    EXPECT_EQ(normalColor, 200u);
    EXPECT_EQ(caption, "Better");

    CurrentModelRecord.FamilyCode = 9;
    CurrentModelRecord.BufferMode = 2;
    CurrentModelRecord.Reserved212 = 1;
    SetPresets({800, 800, 800, 800, 800, 800, 800, 800, 800});
    // The model's defaults are selected as they are: a Best default of 800 stays.
    static const WORD defaults[9] = {800, 800, 800, 600, 600, 600, 400, 400, 400};
    CurrentModelRecord.Table350 = defaults;
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    CResoDlg high(nullptr);
    dlgtest::RunDialog(high, [&](QDialog& d) {
        EXPECT_EQ(Selected(d, kBestGray), 600u);
        EXPECT_EQ(Selected(d, kNormalGray), 800u);
        Press(&d, kCtlResoDefault);
        EXPECT_EQ(Selected(d, kBestGray), 800u);
        EXPECT_EQ(Selected(d, kNormalGray), 400u);
    });
    CurrentModelRecord.Table350 = nullptr;

    CurrentModelRecord.FamilyCode = 3;
    CurrentModelRecord.CapabilityWord3 = 0x80;  // the grayscale-200 option (option byte)
    CResoDlg gray200(nullptr);
    dlgtest::RunDialog(gray200, [&](QDialog& d) {
        EXPECT_EQ(Items(d, kBestGray), (std::vector<unsigned>{200}));
        EXPECT_EQ(Items(d, kBestColor), (std::vector<unsigned>{400, 300, 240, 200}));
    });
}

TEST_F(ResolutionPresets, MultiImageOutputShowsAtMost400) {
    CurrentModelRecord.FamilyCode = 14;
    MultiImage();
    SetPresets({600, 600, 600, 600, 600, 600, 600, 600, 600});
    CResoDlg dialog(nullptr);
    dlgtest::RunDialog(dialog, [&](QDialog& d) { EXPECT_EQ(Selected(d, kBetterGray), 400u); });
}

// "Default" asks first: No changes nothing, Yes selects the model's
// defaults; only OK stores, a combo without a selection stores 0.
TEST_F(ResolutionPresets, DefaultAsksAndOnlyOkStores) {
    CurrentModelRecord.FamilyCode = 14;
    static const WORD defaults[9] = {200, 150, 240, 240, 200, 150, 100, 100, 100};
    CurrentModelRecord.Table350 = defaults;
    SetPresets({300, 300, 300, 300, 300, 300, 300, 300, 300});
    plat::PushHeadlessMessageBoxAnswer(plat::IDNO);
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    CResoDlg dialog(nullptr);
    unsigned afterNo = 0, afterYes = 0;
    int result = dlgtest::RunDialog(dialog, [&](QDialog& d) {
        Press(&d, kCtlResoDefault);
        afterNo = Selected(d, kBestColor);
        Press(&d, kCtlResoDefault);
        afterYes = Selected(d, kBestColor);
        EXPECT_EQ(+WorkingParam.SuperFineColor, 300);  // nothing stored yet
        Press(&d, kCtlResoCancel);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(afterNo, 300u);
    EXPECT_EQ(afterYes, 240u);  // the default colour Best preset
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 2u);
    const auto box = plat::ShownMessageBoxes()[0];
    EXPECT_EQ(box.text.rfind("Return to default value. Continue?", 0), 0u);
    EXPECT_EQ(box.type & (plat::MB_TYPEMASK | plat::MB_ICONMASK), plat::MB_YESNO | plat::MB_ICONWARNING);
    EXPECT_EQ(+WorkingParam.SuperFineColor, 300);

    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    CResoDlg again(nullptr);
    result = dlgtest::RunDialog(again, [&](QDialog& d) {
        Press(&d, kCtlResoDefault);
        Find<QComboBox>(&d, kNormalColor)->setCurrentIndex(-1);
        Press(&d, kCtlResoOk);
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(+WorkingParam.SuperFineBW, 200);
    EXPECT_EQ(+WorkingParam.SuperFineGray, 150);
    EXPECT_EQ(+WorkingParam.FineBW, 240);
    EXPECT_EQ(+WorkingParam.NormalGray, 100);
    EXPECT_EQ(+WorkingParam.NormalColor, 0);
}

// An unlisted model of kinds 4 and 9: empty combos, OK stores 0 everywhere.
// Kinds other than 13 to 16 clear the main dialog's substitute flag.
TEST_F(ResolutionPresets, EmptyListStoresZeroAndTheSubstituteFlag) {
    CurrentModelRecord.FamilyCode = 4;
    CurrentModelRecord.BufferMode = 1;
    SetPresets({300, 300, 300, 300, 300, 300, 300, 300, 300});
    SubstituteResolutionFlag = 1;
    CResoDlg dialog(nullptr);
    dlgtest::RunDialog(dialog, [&](QDialog& d) { Press(&d, kCtlResoOk); });
    EXPECT_EQ(SubstituteResolutionFlag, 0);
    EXPECT_EQ(+WorkingParam.SuperFineColor, 0);
    EXPECT_EQ(+WorkingParam.NormalBW, 0);
    CurrentModelRecord.FamilyCode = 13;
    SubstituteResolutionFlag = 1;
    CResoDlg kept(nullptr);
    dlgtest::RunDialog(kept, [&](QDialog& d) { Press(&d, kCtlResoCancel); });
    EXPECT_EQ(SubstituteResolutionFlag, 1);
    SubstituteResolutionFlag = 0;
}

// The main dialog's "..." beside "Predefi&ne" is there while the box is
// ticked and opens the dialog; after OK the presets are the records'.
TEST_F(ResolutionPresets, MainDialogOpensItBesidePredefine) {
    CurrentModelRecord.FamilyCode = 14;
    SetPresets({300, 300, 300, 300, 300, 300, 300, 300, 300});
    ASSERT_TRUE(CSourceDlg::Instance().Create());
    CSourceDlg::Instance().Show();
    auto* window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    auto* button = Find<QPushButton>(window, kCtlPresetResolutions);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(dlgtest::LabelsShowingAmpersands(window), std::vector<std::string>{});
    Find<QCheckBox>(window, kCtlPredefine)->setChecked(true);
    EXPECT_TRUE(button->isVisible());
    dlgtest::ClickIntoDialog(
        button, "dlg212",
        [](QDialog& d) {
            EXPECT_EQ(dlgtest::LabelsShowingAmpersands(&d), std::vector<std::string>{});
            auto* combo = Find<QComboBox>(&d, kBestColor);
            combo->setCurrentIndex(combo->findData(600));
            Press(&d, kCtlResoOk);
        });
    EXPECT_EQ(+WorkingParam.SuperFineColor, 600);
    Find<QCheckBox>(window, kCtlPredefine)->setChecked(false);
    EXPECT_FALSE(button->isVisible());
    CSourceDlg::Instance().Destroy();
}

}  // namespace
