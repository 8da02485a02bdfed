// The Quality page.
#include "vazazu/scanctl/dialogs/ImageEmpDlg.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/settings/DefaultSlotRecords.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

// The buttons of the group in group order, with their captions and values.
constexpr struct {
    int id;
    const char* caption;
    // The emphasis value that Refresh assigns to the button's position in the group. The 0 occurs
    // twice, for "&None" and for the hidden Edge Extract button.
    int value;
} kButtons[] = {
    {kCtlEmpNone, "&None", 0},
    {kCtlEmpHigh, "Emphasis &High", 3},
    {kCtlEmpMid, "Emphasis &Mid", 2},
    {kCtlEmpLow, "Emphasis &Low", 1},
    {kCtlEmpEdgeExtract, "Edge E&xtract", 0},
    {kCtlEmpDescreen1, "De-Screen Level &1", 5},
    {kCtlEmpDescreen2, "De-Screen Level &2", 6},
    {kCtlEmpDescreen3, "De-Screen Level &3", 7},
    {kCtlEmpDescreen4, "De-Screen Level &4", 8},
};

}  // namespace

CImageEmpDlg::CImageEmpDlg()
    : CImagePage(167), group_(std::make_unique<CIRadButton>()), wlf_(std::make_unique<CIComboBoxEx>()) {}
CImageEmpDlg::~CImageEmpDlg() = default;

// The widgets belong to the page through their Qt parent; group_ and wlf_ only attach to them. The
// radios enter the group in table order.
void CImageEmpDlg::BuildControls(QWidget& page) {
    QWidget* w = &page;
    auto* grid = new QGridLayout(w);
    grid->addWidget(new QLabel(QStringLiteral("Image Emphasis"), w), 0, 0, 1, 2);
    std::vector<QAbstractButton*> buttons;
    int row = 1;
    for (const auto& b : kButtons) {
        QRadioButton* radio = MakeRadio(w, b.id, b.caption);
        // The hidden button still joins the group, so the De-Screen buttons behind it keep their
        // positions.
        if (b.id == kCtlEmpEdgeExtract) radio->hide();
        grid->addWidget(radio, row++, 0, 1, 2);
        buttons.push_back(radio);
    }
    group_->Attach(buttons);
    grid->addWidget(new QLabel(QStringLiteral("More "), w), row++, 0, 1, 2);
    grid->addWidget(MakeLabel(w, kCtlEmpWlfLabel, "&White Level Follower:"), row, 0);
    QComboBox* combo = MakeCombo(w, kCtlEmpWlf);
    wlf_->Attach(combo);
    grid->addWidget(combo, row++, 1);
    grid->addWidget(MakeCheck(w, kCtlEmpReverse, "&Reverse"), row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
}

// Loads the page from the working records. The button values must be assigned before
// WriteControls, which selects a button by value. A reverse setting cleared here reaches the
// record only with Commit.
void CImageEmpDlg::Refresh() {
    // 1. Every button by its position in the group.
    for (const auto& b : kButtons) {
        const int position = group_->GetRadioGroupIndex(b.id);
        if (position < 0) {
            DestroyParentWindow();
            return;
        }
        group_->SetPositionValue(position, b.value);
    }
    // emphasis is the colour emphasis word of the record.
    emphasis_ = WorkingParamEx.SaveColorEmphasis;
    // 2.
    reverse_ = WorkingParam.ReverseImageForm != 0 ? 1 : 0;
    WriteControls();
    // 3.
    FillWhiteLevelFollower(*wlf_);
    // 4.
    for (const auto& b : kButtons)
        if (b.id != kCtlEmpNone) EnableCtl(window_, b.id, false);
    // 5.
    auto* box = FindCtl<QCheckBox>(window_, kCtlEmpReverse);
    const WORD m = WorkingParam.ImageComposition;
    const bool allowed = dlgmodel::Feature(2);
    // Rule 9 is asked first and rule 3 counts only when it does not hold. Under rule 3 mode 6
    // loses the reverse setting, while mode 1 keeps it.
    bool cleared = false;
    if (dlgmodel::ReverseRule9())
        cleared = IsColourImageMode(m) || (GetImageOutputMode() & (kOutputModeFlag4000 | kOutputModeFlag8000)) != 0;
    else if (dlgmodel::ReverseRule3())
        cleared = m == 2 || (m >= 5 && m <= 8);
    // Value and box are cleared together, because ReadControls would otherwise bring the old tick
    // back.
    if (cleared) {
        reverse_ = 0;
        box->setChecked(false);
    }
    // Without feature 2 the box is only disabled: a stored reverse stays ticked and Commit writes
    // it back.
    box->setEnabled(!cleared && allowed);
    // 6.
    const bool wlf = dlgmodel::WlfSupport() != 0;
    EnableCtl(window_, kCtlEmpWlfLabel, wlf);
    EnableCtl(window_, kCtlEmpWlf, wlf);
}

void CImageEmpDlg::ReadControls() {
    emphasis_ = group_->GetRadioGroupValue();
    reverse_ = FindCtl<QCheckBox>(window_, kCtlEmpReverse)->isChecked() ? 1 : 0;
}

// A record value of 4, for example, has no row in kButtons and shows as "&None", so the next
// Commit replaces it with the value of that button.
void CImageEmpDlg::WriteControls() {
    // A value no button stands for selects "&None".
    if (!group_->SetRadioGroupValue(emphasis_)) FindCtl<QRadioButton>(window_, kCtlEmpNone)->setChecked(true);
    FindCtl<QCheckBox>(window_, kCtlEmpReverse)->setChecked(reverse_ != 0);
}

void CImageEmpDlg::Commit() {
    ReadControls();
    ImageSlotParam& w = WorkingParam;
    // A negative value is not stored, and the record keeps its previous emphasis.
    if (emphasis_ >= 0) WorkingParamEx.SaveColorEmphasis = static_cast<WORD>(emphasis_);
    // The white-level-follower lock is not applied on this page.
    StoreWhiteLevelFollower(static_cast<int>(GetComboExSelData(*wlf_)));
    w.ReverseImageForm = static_cast<WORD>(reverse_);
    const WORD m = w.ImageComposition;
    // The rules are applied again by the mode the record holds now, which may have changed since
    // the box was last set up.
    if (dlgmodel::ReverseRule9()) {
        if (IsColourImageMode(m)) w.ReverseImageForm = 0;
    } else if (dlgmodel::ReverseRule3()) {
        if (m == 2 || (m >= 5 && m <= 8)) w.ReverseImageForm = 0;
    }
}

// The defaults go through the working records and not straight to the controls, so that Refresh
// applies the mode rules to them as well.
void CImageEmpDlg::LoadDefaults() {
    CopyDefaultFields({&ImageSlotParamEx::SaveColorEmphasis});
    LoadWhiteLevelFollowerDefaults();
    CopyDefaultFields({&ImageSlotParam::ReverseImageForm});
    Refresh();
}
