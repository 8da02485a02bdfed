// The resolution preset dialog.
#include "vazazu/scanctl/dialogs/ResoDlg.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

// Runs the modal dialog that edits the nine preset resolutions kept in WorkingParam. DoModal
// builds the widgets, fills the combos from PresetResolutionList and selects the stored presets;
// OnOK copies the selections back, while Default changes just the combos, so a later Cancel still
// leaves the record as it was. Between record and combos the presets travel as nine words in the
// record's order, which ComboOfPreset maps to control ids. The helpers find their combos through
// window_, so they work only while DoModal has it set. After OK, RunResolutionPresetDialog has the
// main dialog show the new state.
WORD SubstituteResolutionFlag = 0;

namespace {

// The combo of a preset in the record's order (black and white, grayscale,
// colour for Best, then Better, then Normal).
int ComboOfPreset(int preset) {
    // Within a level the control ids run colour, grayscale, black and white, the reverse of the
    // record's order, hence 2 - kind. Preset 3 (Better, black and white) gives level 1 and kind 0,
    // so its combo is 1255 + 3 + 2 = 1260.
    const int level = preset / 3;  // 0 Best, 1 Better, 2 Normal
    const int kind = preset % 3;   // 0 bw, 1 gray, 2 colour
    return kCtlResoBestColor + level * 3 + (2 - kind);
}

// The index is level x 3 + kind, as ComboOfPreset splits it. WritePresets must keep the same
// order, or OK would store a value under another preset.
void ReadPresets(const ImageSlotParam& r, WORD out[9]) {
    const WORD v[9] = {r.SuperFineBW, r.SuperFineGray, r.SuperFineColor, r.FineBW,    r.FineGray,
                       r.FineColor,   r.NormalBW,      r.NormalGray,     r.NormalColor};
    std::copy(v, v + 9, out);
}

void WritePresets(ImageSlotParam& r, const WORD v[9]) {
    r.SuperFineBW = v[0], r.SuperFineGray = v[1], r.SuperFineColor = v[2];
    r.FineBW = v[3], r.FineGray = v[4], r.FineColor = v[5];
    r.NormalBW = v[6], r.NormalGray = v[7], r.NormalColor = v[8];
}

// A multi-image combination of the image-output mode: a code of 3-18 and
// neither special-mode bit.
bool MultiImageCombination() {
    const WORD mode = GetImageOutputMode();
    // The mask drops the two top bits, so the range test alone would accept a mode that carries
    // one of them; that is why the special-mode flags are tested on the unmasked word.
    const WORD code = mode & 0x3FFF;
    return code >= 3 && code <= 18 && (mode & (kOutputModeFlag4000 | kOutputModeFlag8000)) == 0;
}

// The lists run from the highest resolution down. SelectPresets falls back on a combo's first
// entry, so reordering a list also changes which value replaces a preset the model does not offer.
const std::vector<WORD> kList400{400, 300, 240, 200};
const std::vector<WORD> kList300{300, 200, 120, 100, 80, 75};
const std::vector<WORD> kList800{800, 700, 600, 500, 400, 300, 240, 200, 150, 100};
const std::vector<WORD> kList600Short{600, 400, 300, 240, 200, 150, 100};
const std::vector<WORD> kList1200{1200, 600, 500, 400, 300, 240, 200, 150, 100, 75};
const std::vector<WORD> kList600{600, 500, 400, 300, 240, 200, 150, 100, 75};
const std::vector<WORD> kList400Six{400, 300, 240, 200, 150, 100};
const std::vector<WORD> kList400Seven{400, 300, 240, 200, 150, 100, 75};

}  // namespace

std::vector<WORD> PresetResolutionList() {
    const WORD kind = dlgmodel::ScannerKind();
    switch (kind) {
    case 2: return kList300;
    case 4:
    case 9: {
        const WORD index = dlgmodel::ModelIndex();
        switch (index) {
        case 2: case 3: case 5: case 6: case 7: case 8: case 9: case 13:
            return dlgmodel::HighResolutionWord1() || dlgmodel::HighResolutionWord2() ? kList800 : kList600Short;
        case 18:
            return dlgmodel::Has1200DpiOption() && (GetImageOutputMode() & (kOutputModeFlag8000 | kOutputModeFlag4000)) == 0
                       ? kList1200
                       : kList600;
        // An index not named above gets an empty list; the combos then have no entries and
        // SelectPresets leaves them without a selection.
        default: return {};
        }
    }
    case 7: case 8: case 10: case 11: case 13: case 14: case 16: return kList600;
    case 12: return kList400Six;
    case 15: return MultiImageCombination() ? kList400Seven : kList600;
    default: return kList400;  // 0, 1, 3, 5, 6 and the kinds above 16
    }
}

CResoDlg::CResoDlg(void* parent) : parent_(parent) {}

void CResoDlg::FillCombos() {
    const WORD kind = dlgmodel::ScannerKind();
    if (kind < 13 || kind > 16) SubstituteResolutionFlag = 0;
    const std::vector<WORD> list = PresetResolutionList();
    // On kind 3 with this option the grayscale combos (presets 1, 4 and 7) offer 200 dpi alone,
    // out of the default list 400, 300, 240, 200.
    const bool gray200 = kind == 3 && dlgmodel::HasGray200Option();
    for (int preset = 0; preset < 9; ++preset) {
        auto* combo = FindCtl<QComboBox>(window_, ComboOfPreset(preset));
        combo->clear();
        ClearComboExImages(combo);
        const bool grayOnly200 = gray200 && preset % 3 == 1;
        for (WORD r : list) {
            if (r == 0 || (grayOnly200 && r != 200)) continue;
            AddComboExItem(combo, QStringLiteral("%1 x %1").arg(r), r);
        }
    }
}

void CResoDlg::SelectPresets(const WORD presets[9], bool bestRow) {
    const bool multi = MultiImageCombination();
    for (int preset = 0; preset < 9; ++preset) {
        // The limit is applied before the lookup: a stored Best preset of 1200 is looked up as
        // 600, or as 400 in a multi-image combination. A value that is not in the list, 0
        // included, selects the first entry.
        WORD value = presets[preset];
        if (multi) value = std::min<WORD>(value, 400);
        else if (bestRow && preset < 3) value = std::min<WORD>(value, 600);
        auto* combo = FindCtl<QComboBox>(window_, ComboOfPreset(preset));
        if (!SelectComboExItemByData(value, combo)) combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
}

int CResoDlg::DoModal() {
    if (!plat::PrepareWidgetThread()) return plat::IDCANCEL;
    QDialog dialog(static_cast<QWidget*>(parent_));
    dialog.setObjectName(QStringLiteral("dlg212"));
    dialog.setWindowTitle(QStringLiteral("Resolution Setting"));
    // Must be set before FillCombos and SelectPresets, which search this window for their combos.
    window_ = &dialog;
    auto* grid = new QGridLayout(&dialog);
    const int captionIds[3] = {kCtlResoBestCaption, kCtlResoBetterCaption, kCtlResoNormalCaption};
    const char* rows[3] = {"Color:", "Grayscale:", "Black && White:"};
    for (int level = 0; level < 3; ++level) {
        auto* caption = new QLabel(&dialog);
        caption->setObjectName(CtlName(captionIds[level]));
        grid->addWidget(caption, 0, level + 1);
    }
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[row]), &dialog), row + 1, 0);
        for (int level = 0; level < 3; ++level) {
            // The row counts colour, grayscale, black and white, so it is the id offset within a
            // level and agrees with ComboOfPreset: row 2 under Better is 1260 again.
            auto* combo = MakeCombo(&dialog, kCtlResoBestColor + level * 3 + row);
            grid->addWidget(combo, row + 1, level + 1);
        }
    }
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = AddPushButton(&dialog, buttons, kCtlResoOk, "OK");
    ok->setDefault(true);
    QPushButton* cancel = AddPushButton(&dialog, buttons, kCtlResoCancel, "Cancel");
    QPushButton* defaults = AddPushButton(&dialog, buttons, kCtlResoDefault, "Default");
    grid->addLayout(buttons, 4, 0, 1, 4);
    SetLabelBuddies(&dialog);
    // OnInitDialog: the captions, the lists and the presets.
    for (int level = 0; level < 3; ++level)
        FindCtl<QLabel>(&dialog, captionIds[level])->setText(DsText(7511 + level));
    FillCombos();
    WORD presets[9];
    ReadPresets(WorkingParam, presets);
    SelectPresets(presets, true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(plat::IDCANCEL); });
    QObject::connect(defaults, &QPushButton::clicked, &dialog, [this] { OnDefault(); });
    const int result = dialog.exec();
    // The dialog lives on this stack frame, so the pointer is cleared before it dangles. Results
    // other than IDOK, such as closing the window with Escape, count as Cancel.
    window_ = nullptr;
    return result == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

void CResoDlg::OnDefault() {
    const std::string text = LoadDsString(6208) + GetDsCodeSuffix(0, 6208);
    const int answer = ShowMessageText(text, plat::OwnerHandleOfWidget(window_),
                                       plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_TOPMOST);
    if (answer != plat::IDYES) return;
    // Without defaults for the model the presets stay 0, a value no combo lists, so the first
    // entries are selected.
    WORD presets[9] = {};
    if (const WORD* defaults = dlgmodel::DefaultPresets()) std::copy(defaults, defaults + 9, presets);
    SelectPresets(presets, false);
}

void CResoDlg::OnOK() {
    WORD presets[9];
    for (int preset = 0; preset < 9; ++preset) {
        const DWORD data = GetComboExSelData(FindCtl<QComboBox>(window_, ComboOfPreset(preset)));
        // A combo without a selection is stored as 0 instead of a truncated marker value.
        presets[preset] = data == kComboNoSelection ? 0 : static_cast<WORD>(data);
    }
    WritePresets(WorkingParam, presets);
    window_->done(plat::IDOK);
}

int RunResolutionPresetDialog(QWidget* owner) {
    CResoDlg dialog(owner);
    const int result = dialog.DoModal();
    if (result == plat::IDOK) CSourceDlg::Instance().RefreshAfterChange(0, 1);
    return result;
}
