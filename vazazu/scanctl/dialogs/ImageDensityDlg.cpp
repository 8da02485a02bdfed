// The Gray page and the custom dropout colours.
#include "vazazu/scanctl/dialogs/ImageDensityDlg.h"

#include "companions/luttool/LutToolApi.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/dialogs/PatternListDlgs.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/settings/DefaultSlotRecords.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Edits the gamma, white level, dropout colour and reverse settings of the working records.
// Refresh fills the lists from the records and then sets what is enabled, while Commit clamps the
// gamma text and stores most values. The gamma pattern is stored as soon as it is picked, and
// filling the dropout list can correct the stored colour. Gamma lives both in an edit field and a
// scroll bar, with updating_ keeping the two from triggering each other. Custom colours are edited
// by the luttool library on a work copy of a table file.
constexpr int kSpinLow = 1;     // tenths
// Gamma is handled as whole tenths, so 1 to 100 stands for 0.1 to 10.0.
constexpr int kSpinHigh = 100;
constexpr int kCustomPattern = 5;
constexpr int kDownloadPattern = 4;
constexpr int kBrightPattern = 6;

// luttool's entry point, kept once bound (the library stays loaded).
QeletExecuteFn g_LutExecute = nullptr;

// Both ends belong to the range.
bool InRange(int v, int low, int high) { return v >= low && v <= high; }

std::string FormatTenths(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The folder of the current main settings file.
std::string CurrentSettingsFolder() { return g_SettingsPath.empty() ? SettingsFolder() : plat::DirName(g_SettingsPath); }

// A failed copy is dropped silently and raises no filesystem exception, so callers go on whether
// or not the target was written.
void CopyOver(const std::string& from, const std::string& to) {
    std::error_code ignored;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ignored);
}

}  // namespace

std::string LutToolLibraryPath() {
    // luttool is installed in the driver folder, the parent of scanctl's own.
    return plat::JoinPath(plat::DirName(ScanctlModule().moduleFolder), "luttool.dll");
}

// The combo wrappers exist from construction, but they have no widget until BuildControls attaches
// one. Filling a list before that has nothing to work on.
CImageDensityDlg::CImageDensityDlg()
    : CImagePage(134),
      gammaPattern_(std::make_unique<CIComboBoxEx>()),
      wlf_(std::make_unique<CIComboBoxEx>()),
      dropout_(std::make_unique<CIComboBoxEx>()),
      secondCombo_(std::make_unique<CIComboBoxEx>()) {}

CImageDensityDlg::~CImageDensityDlg() = default;

void CImageDensityDlg::BuildControls(QWidget& page) {
    QWidget* w = &page;
    auto* grid = new QGridLayout(w);
    auto label = [w](int id, const char* text) { return MakeLabel(w, id, text); };
    auto combo = [w](int id) { return MakeCombo(w, id); };
    grid->addWidget(label(kCtlGammaGroupLabel, "Gamma"), 0, 0, 1, 3);
    grid->addWidget(label(kCtlGammaPatternLabel, "&Gamma Pattern:"), 1, 0);
    QComboBox* pattern = combo(kCtlGammaPattern);
    gammaPattern_->Attach(pattern);
    grid->addWidget(pattern, 1, 1, 1, 2);
    grid->addWidget(label(kCtlCustomGammaLabel, "&Custom:"), 2, 0);
    customGammaEdit_ = new CNumEdit(w, true, false);
    customGammaEdit_->setObjectName(CtlName(kCtlCustomGamma));
    grid->addWidget(customGammaEdit_, 2, 1);
    auto* spin = new QScrollBar(Qt::Vertical, w);
    spin->setObjectName(CtlName(kCtlCustomGammaSpin));
    // Turns the vertical bar round so that the largest gamma is at the top and the up direction
    // raises the value.
    spin->setInvertedAppearance(true);
    spin->setInvertedControls(true);
    spin->setFixedHeight(customGammaEdit_->sizeHint().height());
    grid->addWidget(spin, 2, 2);
    grid->addWidget(label(0, "More "), 3, 0, 1, 3);
    grid->addWidget(label(kCtlWlfLabel, "&White Level Follower:"), 4, 0);
    QComboBox* wlf = combo(kCtlWlf);
    wlf_->Attach(wlf);
    grid->addWidget(wlf, 4, 1, 1, 2);
    grid->addWidget(label(kCtlDropoutLabel, "&Dropout Color:"), 5, 0);
    QComboBox* drop = combo(kCtlDropout);
    dropout_->Attach(drop);
    grid->addWidget(drop, 5, 1);
    grid->addWidget(MakeWarningIcon(w, kCtlDropoutWarning), 5, 2);
    grid->addWidget(MakeCheck(w, kCtlReverse, "&Reverse"), 6, 0, 1, 3);
    grid->setRowStretch(7, 1);

    QObject::connect(pattern, &QComboBox::activated, w, [this] { OnGammaPatternChange(); });
    QObject::connect(customGammaEdit_, &QLineEdit::textEdited, w, [this] { OnCustomGammaChange(); });
    QObject::connect(customGammaEdit_, &QLineEdit::editingFinished, w, [this] { OnCustomGammaKillFocus(); });
    // Qt emits valueChanged for setValue too, unlike activated and textEdited, which follow user
    // actions. The flag keeps a value set by the code from rewriting the text being typed.
    QObject::connect(spin, &QScrollBar::valueChanged, w, [this](int v) {
        if (!updating_) OnCustomGammaSpin(v);
    });
    QObject::connect(drop, &QComboBox::activated, w, [this] { OnDropoutColourChange(); });
}

void CImageDensityDlg::OnInitDialog() { Refresh(); }

void CImageDensityDlg::Refresh() {
    const ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    // SEE takes precedence over automatic separation, and both over the stored composition. With
    // SEE on and composition 2 the code is 3, and a composition other than 1, 2 or 8 gives 0.
    if (x.SEE != 0)
        modeCode_ = 3;
    else if (x.AutoSeparation != 0)
        modeCode_ = 4;
    else if (w.ImageComposition == 2 || w.ImageComposition == 1 || w.ImageComposition == 8)
        modeCode_ = w.ImageComposition;
    else
        modeCode_ = 0;
    rememberedGamma_ = x.GammaPattern;
    FillGammaPattern();
    FillWhiteLevelFollower(*wlf_);
    FillDropoutColor();
    reverse_ = w.ReverseImageForm != 0 ? 1 : 0;
    // FillGammaPattern has prepared the gamma text and the line above the reverse value, so the
    // controls can be written now. The enabling step comes last because it reads the selected list
    // entries.
    WriteControls();
    OnModeChanged(modeCode_);
}

// Rebuilds the pattern list for the current image mode and chooses an entry that is really
// offered. The substitute affects the selection alone; the pattern in the record is not rewritten
// here.
void CImageDensityDlg::FillGammaPattern() {
    CIComboBoxEx& c = *gammaPattern_;
    c.ResetContent();
    const ImageSlotParam& w = WorkingParam;
    // Under carrier sheet mode 1, or with a nonzero mode 3 state, the five standard patterns are
    // left out and the custom pattern is the one candidate.
    if (!IsCarrierSheetMode1(w) && GetCarrierSheetMode3State() == 0) {
        static constexpr struct {
            WORD value;
            uint32_t stringId;
        } kPatterns[] = {{0, 7231}, {1, 7232}, {2, 7233}, {4, 7235}, {6, 7237}};
        for (const auto& p : kPatterns)
            if (IsControlEnabledForMode(p.value, w)) AddComboExItemRes(c, p.stringId, p.value);
    }
    if (IsControlEnabledForMode(kCustomPattern, w)) AddComboExItemRes(c, 7236, kCustomPattern);
    auto offered = [&](DWORD v) { return FindComboExItemByData(c, v) >= 0; };
    // A stored pattern that is not offered falls back to custom if gamma flag 5 is set, otherwise
    // to 0. Pattern 1 under a carrier sheet therefore shows as 5 or 0, and if that is missing from
    // the list as well, the selection stays empty.
    const WORD fallback = dlgmodel::GammaFlag(5) ? kCustomPattern : 0;
    WORD value = WorkingParamEx.GammaPattern;
    switch (value) {
    case 0: if (!offered(0)) value = fallback; break;
    case 1: case 2: case 4: if (!offered(value)) value = fallback; break;
    case 5: if (!offered(5)) value = 0; break;
    case 6: if (!offered(6)) value = offered(0) ? 0 : fallback; break;
    default: break;  // 3 and 7 or more stay as they are
    }
    if (!SelectComboExItemByData(value, c)) c.Combo()->setCurrentIndex(-1);
    // Four characters are enough for the largest value, "10.0".
    customGammaEdit_->setMaxLength(4);
    auto* spin = FindCtl<QScrollBar>(window_, kCtlCustomGammaSpin);
    updating_ = true;
    spin->setRange(kSpinLow, kSpinHigh);
    // The cast cuts off decimals, so 0.05 is added to lift a product just below a whole number:
    // 21.99 becomes 22.04 and then 22.
    spin->setValue(static_cast<int>(WorkingParamEx.GammaCorrection * 10 + 0.05));
    updating_ = false;
    customGammaText_ = FormatTenths(WorkingParamEx.GammaCorrection);
}

// Builds the colour list and corrects the stored colour along the way whenever its entry is not
// offered. The corrections run in sequence and feed each other. With value 5, no white entry and
// no colour capability, 5 turns into 6, and 6 then turns into the standard colour.
void CImageDensityDlg::FillDropoutColor() {
    CIComboBoxEx& c = *dropout_;
    c.ResetContent();
    ClearComboExImages(c);
    ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    const DWORD dw = dlgmodel::DropoutWord();
    const bool panel = (dw & 0x8000) != 0;
    const bool white = (dw & 0x8) != 0;
    // The replacement colour is 1 if that entry exists and otherwise 2, which is added on every
    // model.
    const WORD standard = panel ? 1 : 2;
    WORD value = w.DropOutColor;
    // 1.
    if (panel)
        AddComboExItemRes(c, 7408, 1);
    else if (value == 1)
        value = 2;
    // 2.
    AddComboExItemRes(c, 25, 2, kIconGreen);
    AddComboExItemRes(c, 24, 3, kIconRed);
    AddComboExItemRes(c, 26, 4, kIconBlue);
    // 3.
    if (white)
        AddComboExItemRes(c, 129, 5, kIconWhite);
    else if (value == 5)
        value = 6;
    // 4. SEE on a halftone image offers neither None nor the custom colours.
    const bool seeHalftone = x.SEE != 0 && w.ImageComposition == 1 && !dlgmodel::Option(0x4000);
    if (dlgmodel::ColourCapable() && dlgmodel::ScannerKind() != 12) {
        // These carrier sheet modes leave out entry 6 and force the standard colour, replacing
        // even a valid choice such as 3.
        if ((IsCarrierSheetMode1(w) && !dlgmodel::Option(0x100000)) || IsCarrierSheetMode2()) {
            value = standard;
        } else if (!seeHalftone) {
            AddComboExItemRes(c, 27, 6, kIconWhite);
        } else if (value == 6) {
            value = standard;
        }
    } else if (value == 6) {
        value = white ? 5 : standard;
    }
    // 5.
    if ((dw & 0x4000) != 0 || dlgmodel::Option(0x400)) {
        if (!seeHalftone) {
            AddComboExItemRes(c, 7036, 7, kIconCustomColour);
            AddComboExItemRes(c, 7037, 8, kIconCustomColour);
            AddComboExItemRes(c, 7038, 9, kIconCustomColour);
        } else if (InRange(value, 7, 10)) {
            // Custom colours are not offered here, so 7 to 10 become 0, which the next step turns
            // into the standard colour.
            value = 0;
        }
    }
    // 6.
    if (value == 0) value = standard;
    // Writes the corrected colour back at once, so that code reading the record before Commit sees
    // the same colour as the list.
    w.DropOutColor = value;
    // A value without an entry, such as 7 when custom colours are not offered, leaves the box
    // blank. Commit then keeps the record's value.
    if (!SelectComboExItemByData(value, c)) c.Combo()->setCurrentIndex(-1);
    rememberedDropout_ = value;
}

// Sets the gamma controls in layers: model and image mode first, then the custom fields, which
// also need pattern 5 to be selected. Call it again after each change of the pattern.
void CImageDensityDlg::EnableGammaControls() {
    const WORD m = WorkingParam.ImageComposition;
    bool allowed = dlgmodel::Feature(6);
    if (IsColourImageMode(m)) allowed = false;
    if (dlgmodel::ToneCapability() != 0 && (m == 2 || m == 8)) allowed = false;
    for (int id : {kCtlGammaPatternLabel, kCtlGammaPattern, kCtlGammaGroupLabel}) EnableCtl(window_, id, allowed);
    const bool custom = allowed && GetComboExSelData(*gammaPattern_) == kCustomPattern;
    for (int id : {kCtlCustomGammaLabel, kCtlCustomGamma, kCtlCustomGammaSpin}) EnableCtl(window_, id, custom);
    const ImageSlotParamEx& x = WorkingParamEx;
    // Comes last because it overrides the states set above: with the panel and dial both on, or
    // with the software option application, gamma cannot be edited here.
    if ((x.ScannerPanel != 0 && x.ScannerDial != 0) || SoftwareOptionApp())
        for (int id : {kCtlGammaPattern, kCtlCustomGamma, kCtlCustomGammaSpin, kCtlGammaPatternLabel, kCtlCustomGammaLabel})
            EnableCtl(window_, id, false);
}

// The mode code is just stored; the enabling functions read the composition from the working
// record. The record must therefore hold the new mode before this is called.
void CImageDensityDlg::OnModeChanged(WORD modeCode) {
    modeCode_ = modeCode;
    EnableGammaControls();
    const bool wlf = dlgmodel::WlfSupport() != 0;
    EnableCtl(window_, kCtlWlfLabel, wlf);
    EnableCtl(window_, kCtlWlf, wlf);
    EnableDropout();
    EnableReverse();
}

void CImageDensityDlg::EnableDropout() {
    const bool enabled = !IsColourImageMode(WorkingParam.ImageComposition) && dlgmodel::DropoutWord() != 0;
    EnableCtl(window_, kCtlDropoutLabel, enabled);
    EnableCtl(window_, kCtlDropout, enabled);
    // The warning icon is shown exactly when the dropout list is disabled.
    ShowCtl(window_, kCtlDropoutWarning, !enabled);
}

// Applies one of three rules, with rule 9 tested before rule 3. Without either, the box simply
// follows feature 2 and keeps its tick.
void CImageDensityDlg::EnableReverse() {
    auto* box = FindCtl<QCheckBox>(window_, kCtlReverse);
    if (!box) return;
    const WORD m = WorkingParam.ImageComposition;
    const bool allowed = dlgmodel::Feature(2);
    // Clears the value together with the box, because Commit reads the box again and would
    // otherwise store a reverse setting the mode does not permit.
    auto clearAndDisable = [&] {
        reverse_ = 0;
        box->setChecked(false);
        box->setEnabled(false);
    };
    if (dlgmodel::ReverseRule9()) {
        if (IsColourImageMode(m) || (GetImageOutputMode() & (kOutputModeFlag4000 | kOutputModeFlag8000)) != 0)
            clearAndDisable();
        else
            box->setEnabled(allowed);
        return;
    }
    if (dlgmodel::ReverseRule3()) {
        const DWORD dw = dlgmodel::DropoutWord();
        const DWORD sel = GetComboExSelData(*dropout_);
        // With nothing selected in the list, the colour in the record decides.
        const DWORD dc = sel == 0xFFFFFFFF ? WorkingParam.DropOutColor : sel;
        // Reverse needs a mode other than 2 and 5 to 8, and a colour that permits it. Mode 1 with
        // colour 2 passes, whereas colour 6 passes only if bit 0x10 of the dropout word is set,
        // and colours 7 to 10 need bit 0x4000.
        const bool follows = m != 5 && dc != 5 && !(dc == 6 && (dw & 0x10) == 0) &&
                             !(InRange(static_cast<int>(dc), 7, 10) && (dw & 0x4000) == 0) &&
                             m != 2 && m != 6 && m != 7 && m != 8;
        if (follows)
            box->setEnabled(allowed);
        else
            clearAndDisable();
        return;
    }
    box->setEnabled(allowed);
}

// Copies the text and the reverse box into the members without checking them, so out-of-range
// gamma has to be clamped beforehand.
void CImageDensityDlg::ReadControls() {
    customGammaText_ = customGammaEdit_->text().toStdString();
    reverse_ = FindCtl<QCheckBox>(window_, kCtlReverse)->isChecked() ? 1 : 0;
}

void CImageDensityDlg::WriteControls() {
    updating_ = true;
    customGammaEdit_->setText(QString::fromStdString(customGammaText_));
    FindCtl<QCheckBox>(window_, kCtlReverse)->setChecked(reverse_ != 0);
    updating_ = false;
}

void CImageDensityDlg::OnGammaPatternChange() {
    DWORD value = GetComboExSelData(*gammaPattern_);
    // With no entry selected, the last accepted pattern is put back and handled as if it had been
    // picked.
    if (value == 0xFFFFFFFF) {
        SelectComboExItemByData(rememberedGamma_, *gammaPattern_);
        value = rememberedGamma_;
    }
    if (value == kDownloadPattern) {
        CDlGammaDlg download(window_);
        // Pattern 4 counts only once its dialog is confirmed. Cancelling restores the previous
        // entry and returns before the record is touched.
        if (download.DoModal() != plat::IDOK) {
            SelectComboExItemByData(rememberedGamma_, *gammaPattern_);
            return;
        }
    }
    // Reads the selection from the list and not from the record, so it may run before the new
    // pattern is stored.
    EnableGammaControls();
    rememberedGamma_ = static_cast<WORD>(value);
    WorkingParamEx.GammaPattern = static_cast<WORD>(value);
}

// Moves the scroll bar while the user types and leaves the text alone. Typing 2.5 gives position
// 25; typing 25 gives 250, which the bar limits to 100, and the text is corrected when editing
// finishes.
void CImageDensityDlg::OnCustomGammaChange() {
    if (updating_) return;
    const std::string text = customGammaEdit_->text().toStdString();
    const int position = static_cast<int>(std::atof(text.c_str()) * 10) & 0xFFFF;
    updating_ = true;
    FindCtl<QScrollBar>(window_, kCtlCustomGammaSpin)->setValue(position);
    updating_ = false;
}

// Turns a bar position into text, for example 22 into "2.2", limiting it to 1 to 100 first.
void CImageDensityDlg::OnCustomGammaSpin(int position) {
    position = std::max(kSpinLow, std::min(kSpinHigh, position));
    customGammaText_ = FormatTenths(position / 10.0);
    updating_ = true;
    customGammaEdit_->setText(QString::fromStdString(customGammaText_));
    updating_ = false;
}

// Rewrites the text and the bar to a valid value and returns true if the input was out of range.
// "25" gives 250, becomes "10.0" and returns true. Empty text reads as 0, becomes "0.1" and also
// returns true. "2.57" is cut to 25, becomes "2.5" and returns false, since dropping decimals does
// not count as clamping.
bool CImageDensityDlg::ClampCustomGamma() {
    const std::string text = customGammaEdit_->text().toStdString();
    int v = static_cast<int>(std::atof(text.c_str()) * 10);
    const bool clamped = v > kSpinHigh || v < kSpinLow;
    v = std::max(kSpinLow, std::min(kSpinHigh, v));
    updating_ = true;
    FindCtl<QScrollBar>(window_, kCtlCustomGammaSpin)->setValue(v);
    customGammaText_ = FormatTenths(v / 10.0);
    customGammaEdit_->setText(QString::fromStdString(customGammaText_));
    updating_ = false;
    return clamped;
}

void CImageDensityDlg::OnCustomGammaKillFocus() {
    if (!updating_) ClampCustomGamma();
}

// Returns the edit field if its value had to be corrected, otherwise null. The correction is
// already made by then, so a second call returns null.
QWidget* CImageDensityDlg::ValidateCustomGamma() { return ClampCustomGamma() ? customGammaEdit_ : nullptr; }

void CImageDensityDlg::Commit() {
    ImageSlotParam& w = WorkingParam;
    ImageSlotParamEx& x = WorkingParamEx;
    // 1.
    ClampCustomGamma();
    // Has to follow the clamping, so that the members take the corrected text.
    ReadControls();
    // 2.
    float f = 0;
    std::sscanf(customGammaText_.c_str(), "%f", &f);
    x.GammaCorrection = std::atof(customGammaText_.c_str());
    // 3.
    const WORD m = w.ImageComposition;
    // The three colour gammas are written if the model's flag asks for them and the mode is
    // neither 2, 8 nor a colour mode. In other cases they keep their previous values.
    if (dlgmodel::GammaRecordFlag() && m != 2 && !IsColourImageMode(m) && m != 8) {
        double v = f;
        // Pattern 6 replaces the typed gamma with the model's own value, also given in tenths.
        if (GetComboExSelData(*gammaPattern_) == kBrightPattern) v = dlgmodel::BrightGammaTenths() / 10.0;
        x.GammaRed = x.GammaGreen = x.GammaBlue = static_cast<WORD>(v * 10 + 0.05);
    }
    // 4.
    StoreWhiteLevelFollower(dlgmodel::WlfLocked() ? 0 : static_cast<int>(GetComboExSelData(*wlf_)));
    // 5.
    const DWORD drop = GetComboExSelData(*dropout_);
    // An empty selection leaves the stored colour unchanged instead of writing 0xFFFF.
    if (drop != 0xFFFFFFFF) w.DropOutColor = static_cast<WORD>(drop);
    w.ReverseImageForm = static_cast<WORD>(reverse_);
    // 6.
    SaveCarrierSheetBackup();
}

void CImageDensityDlg::LoadDefaults() {
    ImageSlotParamEx& x = WorkingParamEx;
    const WORD o = GetImageOutputMode();
    // Drops the two top flag bits, leaving the plain mode number for the range tests.
    const WORD code = o & 0x3FFF;
    const DWORD flags = dlgmodel::OutputModeFlags();
    // Keeps the user's gamma pattern in some output modes. With flag 8000 set, mode 20 keeps it
    // while bit 0x20 of the flags is clear, and mode 25 is in none of the ranges and takes the
    // default.
    const bool keepPattern =
        SoftwareOptionApp() ||
        ((o & kOutputModeFlag8000) != 0 &&
         ((InRange(code, 3, 18) && (flags & 0x40) == 0) ||
          ((InRange(code, 19, 21) || InRange(code, 26, 28) || InRange(code, 45, 50)) && (flags & 0x20) == 0)));
    if (!keepPattern) x.GammaPattern = DefaultSlotParamEx.GammaPattern;
    x.GammaCorrection = DefaultSlotParamEx.GammaCorrection;
    CopyDefaultFields({&ImageSlotParamEx::GammaRed, &ImageSlotParamEx::GammaGreen, &ImageSlotParamEx::GammaBlue});
    CopyDefaultFields({&ImageSlotParam::DropOutColor, &ImageSlotParam::ReverseImageForm});
    LoadWhiteLevelFollowerDefaults();
    // Refills the page from the records, so it must come after all the defaults have been copied.
    // It can still replace a default dropout colour that this model does not offer.
    Refresh();
}

void CImageDensityDlg::OnDropoutColourChange() {
    DWORD value = GetComboExSelData(*dropout_);
    if (value == 0xFFFFFFFF || value == 0) {
        SelectComboExItemByData(static_cast<DWORD>(rememberedDropout_), *dropout_);
        value = static_cast<DWORD>(rememberedDropout_);
    }
    // Colours from 7 up open the editor first. If that fails or is cancelled, the old entry is
    // already selected again, and returning here keeps the remembered colour unchanged.
    if (value >= 7 && !EditCustomColour(value)) return;
    // 10.
    rememberedDropout_ = static_cast<int>(value);
    const WORD m = WorkingParam.ImageComposition;
    // Adjusts the reverse box straight after a colour change under rule 3. Modes 2, 8 and the
    // colour modes are skipped, so the state set by EnableReverse stands.
    if (dlgmodel::ReverseRule3() && !dlgmodel::ReverseRule9() && m != 2 && !IsColourImageMode(m) && m != 8) {
        auto* box = FindCtl<QCheckBox>(window_, kCtlReverse);
        if (value == 5 || value == 6) {
            reverse_ = 0;
            box->setChecked(false);
            box->setEnabled(false);
        } else {
            box->setEnabled(true);
        }
    }
}

// Lets luttool edit one custom colour table and returns true once the result is adopted. The value
// must be at least 7, as it is turned into an index into the name table; the list offers 7 to 9.
bool CImageDensityDlg::EditCustomColour(DWORD value) {
    // Used if luttool cannot be loaded or bound: the record and the list both return to the last
    // accepted colour.
    auto refuse = [&] {
        WorkingParam.DropOutColor = static_cast<WORD>(rememberedDropout_);
        SelectComboExItemByData(static_cast<DWORD>(rememberedDropout_), *dropout_);
        return false;
    };
    // 3.-4. luttool, kept loaded once it was bound.
    plat::HMODULE library = plat::LoadLibraryA(LutToolLibraryPath().c_str());
    if (!library) return refuse();
    auto execute = reinterpret_cast<QeletExecuteFn>(plat::GetProcAddress(library, kQeletExecute));
    if (!execute) {
        // Releases the library if the entry point is missing. On success it stays loaded, because
        // g_LutExecute keeps pointing into it.
        plat::FreeLibrary(library);
        return refuse();
    }
    g_LutExecute = execute;
    // 5.-6.
    const std::string folder = CurrentSettingsFolder();
    // Colours 7, 8 and 9 give 0, 1 and 2, and so custom0.lut, custom1.lut and custom2.lut.
    const int n = static_cast<int>(value) - 7;
    char name[32];
    std::snprintf(name, sizeof name, "custom%d.lut", n);
    const std::string custom = plat::JoinPath(folder, name);
    char* entry = LutNames().names[n];
    // An empty name is filled with the default custom path. A name that is already set stays and
    // supplies the starting table, even if it lies elsewhere.
    if (entry[0] == '\0') std::snprintf(entry, sizeof LutNames().names[n], "%s", custom.c_str());
    // The length is bounded by the array, so a name that fills it without a terminating zero is
    // not read past its end.
    const std::string source(entry, strnlen(entry, sizeof LutNames().names[n]));
    // 7.
    const std::string work = plat::JoinPath(folder, "customWork.lut");
    // luttool gets a copy, so cancelling leaves the user's table as it was.
    CopyOver(source, work);
    // 8.
    LutCallRecord record{};
    record.size = kLutCallRecordSize;
    record.reserved = 0;
    // This number counts from 1, unlike the file index: colour 7 gives "INI:1" but uses
    // custom0.lut.
    std::snprintf(record.pictureSource, sizeof record.pictureSource, "INI:%lu", static_cast<unsigned long>(value - 6));
    std::snprintf(record.lutFile, sizeof record.lutFile, "%s", work.c_str());
    record.showDialog = 1;
    record.colourCount = dlgmodel::Option(0x1000000) ? 3 : 1;
    LutCallHeader header{};
    header.kind = 1;
    header.record = &record;
    const int result = g_LutExecute(&header, 0);
    // 9.
    std::error_code ignored;
    // Any result other than done counts as a cancel: the old colour is selected again, the work
    // copy is deleted and the custom file is left untouched.
    if (result != kLutResultDone) {
        SelectComboExItemByData(static_cast<DWORD>(rememberedDropout_), *dropout_);
        std::filesystem::remove(work, ignored);
        return false;
    }
    CopyOver(work, custom);
    // From now on the name refers to the custom file, even if the starting table came from another
    // path, so the next edit continues from this result.
    std::snprintf(entry, sizeof LutNames().names[n], "%s", custom.c_str());
    // The file stays writable by its owner only (readable by all).
    std::filesystem::permissions(custom,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 ignored);
    // The work copy may go only after it has been copied to the custom file above.
    std::filesystem::remove(work, ignored);
    return true;
}
