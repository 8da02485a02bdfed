// The job and cache page of the Option dialog.
#include "vazazu/scanctl/dialogs/FuncOptDlg.h"

#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <cstdio>

// Edits the cache, batch, multifeed, pre-pick, paper-protection and blank-page settings.
// OnInitDialog loads the working records into members and controls; the handlers then move values
// with the two Exchange methods. The cache list depends on the output mode, the blank-page check
// and the multifeed choice, so a change there can rebuild it, and lastCacheChoice keeps the code
// to return to. ApplyEnablingRules comes last because it reads the finished selections. Validate
// corrects the memory size, and Commit writes the three records and, unless the output mode is 0,
// the multi-image slots.
WORD lastCacheChoice = 0;
// Set to 1 whenever the cache list is refilled or the user picks a cache mode.
DWORD CacheChangedFlag = 0;

namespace {

// This bit lifts the limits of carrier-sheet mode 1 on paper protection, pre-pick and the cache
// controls; mode 2 disables those regardless.
bool Wide() { return (dlgmodel::OptionWord() & 0x100000) != 0; }
bool Carrier1() { return IsCarrierSheetMode1(WorkingParam); }
bool Carrier2() { return IsCarrierSheetMode2(); }
bool Carrier3() { return GetCarrierSheetMode3State() != 0; }
bool AnyCarrier() { return Carrier1() || Carrier2() || Carrier3(); }

// Each slider step is 0.2, so position 7 shows "1.4" and 15 shows "3.0"; 0 shows dashes.
QString RatioText(int position) {
    if (position == 0) return QStringLiteral("--");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", position * 0.2);
    return QString::fromUtf8(text);
}

QString SensitivityText(int value) {
    if (value == 0) return QStringLiteral("--");
    char text[16];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return QString::fromUtf8(text);
}

}  // namespace

// Codes 0 to 2 are ReadAhead without scanner memory, 3 and 4 are with it. With memory, ReadAhead 0
// and 1 both give 3, so storing that code again writes ReadAhead 0.
WORD CacheCodeOfRecord(const ImageSlotParam& s) {
    if (s.HardwareCache != 0) return s.ReadAhead == 2 ? 4 : 3;
    return s.ReadAhead == 2 ? 2 : s.ReadAhead == 1 ? 1 : 0;
}

// Each table row is the pair (cache mode, scanner memory) of a code: code 4 gives 2 and 1. A code
// above 4 leaves both outputs untouched, so callers should preset them.
void CacheFieldsOfCode(WORD code, WORD* cacheMode, WORD* scannerMemory) {
    static constexpr WORD kFields[5][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}};
    if (code > 4) return;
    *cacheMode = kFields[code][0];
    *scannerMemory = kFields[code][1];
}

void CFuncOptDlg::BuildControls(QWidget& page) {
    auto* grid = new QGridLayout(&page);
    // The lambdas share this counter by reference. label and combo leave it alone so that more
    // controls can join the row; check and sliderRow advance it.
    int row = 0;
    auto label = [&](int id, const char* text) {
        auto* l = MakeLabel(&page, id, text);
        grid->addWidget(l, row, 0);
        return l;
    };
    auto combo = [&](int id) {
        auto* c = MakeCombo(&page, id);
        grid->addWidget(c, row, 1, 1, 2);
        return c;
    };
    label(kCtlOptCacheLabel, "&Cache Mode:");
    combo(kCtlOptCache);
    ++row;
    label(kCtlOptMemoryLabel, "&Memory Size:");
    auto* memory = new CNumEdit(&page, false, false);
    memory->setObjectName(CtlName(kCtlOptMemory));
    grid->addWidget(memory, row, 1);
    auto* spin = new QScrollBar(Qt::Vertical, &page);
    spin->setObjectName(CtlName(kCtlOptMemorySpin));
    // Puts the smallest value at the bottom of the vertical bar. Its range is set later, in
    // FillCacheCombo.
    spin->setInvertedAppearance(true);
    grid->addWidget(spin, row, 2);
    auto* mb = MakeLabel(&page, kCtlOptMegabytes, "MB");
    grid->addWidget(mb, row++, 3);
    label(kCtlOptBatchLabel, "Batch &Detection: ");
    combo(kCtlOptBatch);
    grid->addWidget(MakeWarningIcon(&page, kCtlOptBatchIcon), row++, 3);
    label(kCtlOptMultifeedLabel, "Multi&feed Detection:");
    combo(kCtlOptMultifeed);
    grid->addWidget(MakeWarningIcon(&page, kCtlOptMultifeedIcon), row++, 3);
    label(kCtlOptPrePickLabel, "&Pre-Pick:");
    combo(kCtlOptPrePick);
    grid->addWidget(MakeWarningIcon(&page, kCtlOptPrePickIcon), row++, 3);
    auto check = [&](int id, const char* text, int iconId) {
        auto* c = MakeCheck(&page, id, text);
        grid->addWidget(c, row, 1, 1, 2);
        if (iconId) grid->addWidget(MakeWarningIcon(&page, iconId), row, 3);
        ++row;
        return c;
    };
    check(kCtlOptOverSkew, "Check &Over-skew", kCtlOptOverSkewIcon);
    // Never shown: the pre-pick choice is made in the combo, and Commit doesn't read this check.
    auto* prePick = check(kCtlOptPrePickCheck, "Enable Pre-Pick", 0);
    prePick->setTristate(true);
    prePick->setVisible(false);
    check(kCtlOptPaperProtection, "P&aper Protection", kCtlOptProtectionIcon);
    auto* group = MakeLabel(&page, kCtlOptBlankGroup, "Blank Page Skip");
    grid->addWidget(group, row++, 0);
    check(kCtlOptBlankSkip, "Blank Pa&ge Skip", kCtlOptBlankIcon);
    auto sliderRow = [&](int labelId, const char* text, int sliderId, int textId, int percentId) {
        label(labelId, text);
        auto* s = new QSlider(Qt::Horizontal, &page);
        s->setObjectName(CtlName(sliderId));
        grid->addWidget(s, row, 1);
        auto* t = new QLineEdit(&page);
        t->setObjectName(CtlName(textId));
        t->setReadOnly(true);
        t->setMaximumWidth(48);
        grid->addWidget(t, row, 2);
        auto* p = MakeLabel(&page, percentId, "%");
        grid->addWidget(p, row++, 3);
        // Programmatic changes fire this signal too, which is why the code that sets ranges or
        // values blocks the sliders' signals.
        QObject::connect(s, &QSlider::valueChanged, &page, [this] { OnSliderMoved(); });
    };
    sliderRow(kCtlOptBlackLabel, "&Black Dots Ratio:", kCtlOptBlackSlider, kCtlOptBlackText, kCtlOptBlackPercent);
    sliderRow(kCtlOptWhiteLabel, "&White Dots Ratio:", kCtlOptWhiteSlider, kCtlOptWhiteText, kCtlOptWhitePercent);
    auto* ends = new QHBoxLayout;
    for (auto [id, text] : {std::pair{kCtlOptLow, "Low"}, std::pair{kCtlOptHigh, "High"}}) {
        auto* l = MakeLabel(&page, id, text);
        ends->addWidget(l);
    }
    grid->addLayout(ends, row++, 1);

    // activated, like clicked on the check box below, comes only from the user, so filling and
    // selecting in code doesn't run these handlers.
    QObject::connect(Ctl<QComboBox>(kCtlOptCache), &QComboBox::activated, &page, [this] { OnCacheChange(); });
    QObject::connect(Ctl<QComboBox>(kCtlOptMultifeed), &QComboBox::activated, &page, [this] { OnMultifeedChange(); });
    QObject::connect(Ctl<QComboBox>(kCtlOptPrePick), &QComboBox::activated, &page,
                     [this] { OnPrePickOrBatchChange(kCtlOptPrePick); });
    QObject::connect(Ctl<QComboBox>(kCtlOptBatch), &QComboBox::activated, &page,
                     [this] { OnPrePickOrBatchChange(kCtlOptBatch); });
    QObject::connect(Ctl<QCheckBox>(kCtlOptBlankSkip), &QCheckBox::clicked, &page, [this] { OnBlankSkipClicked(); });
    // The link runs one way: moving the bar rewrites the edit, but typing doesn't move the bar
    // until ExchangeToControls runs.
    QObject::connect(spin, &QScrollBar::valueChanged, &page, [this](int value) {
        Ctl<QLineEdit>(kCtlOptMemory)->setText(QString::number(value));
    });
}

bool CFuncOptDlg::ReadsMultiLevelImage(const ImageSlotParam& s, const ImageSlotParamEx& x) const {
    return ::ReadsMultiLevelImage(priority_, s, x);
}

// Decides whether the blank-page setting is one sensitivity value (true) or two dot ratios. The
// priority is a parameter so that a choice not yet stored can be tested.
bool ReadsMultiLevelImage(int priority, const ImageSlotParam& s, const ImageSlotParamEx& x) {
    const WORD mode = s.ImageComposition;
    // Only compositions 0 and 1 need the tests below; 2 and 5 to 8 are multi-level at once, and
    // the remaining values are not.
    if (mode != 0 && mode != 1) return mode == 2 || (mode >= 5 && mode <= 8);
    const DWORD dropout = dlgmodel::DropoutWord();
    const WORD colour = s.DropOutColor & 0xFF;
    // Dropout colours 5 and 6 count only while the matching device bit is clear. Just the low byte
    // is compared, so 0x0105 counts as 5.
    bool r = (colour == 5 && (dropout & 0x8) == 0) || (colour == 6 && (dropout & 0x10) == 0);
    if (IsCarrierSheetMode1(s) || IsCarrierSheetMode2()) r = true;
    if (GetAutoSizeSkewKind(s) == 6 && NeedsGrayReadForCropping(priority, s, x)) r = true;
    if (s.SpeedPriorityRes == 2 && dlgmodel::QualityWord() != 0) r = true;
    const WORD halftone = s.HalfTone & 0xFF;
    // Halftones 7 to 10 settle the answer alone while this device bit is clear.
    if ((dropout & 0x4000) == 0 && halftone >= 7 && halftone <= 10) return true;
    return r || (GetImageOutputMode() & kOutputModeFlag8000) != 0 || IsSlotSpecialReadCase(s, x, 0, 0);
}

// Lays the rotation page's unsaved choices over a copy of the working record, so the blank-page
// form follows them while WorkingParam stays unchanged. Priority 0 to 2 is stored as 2 to 4.
ImageSlotParam CFuncOptDlg::WorkingWithPageChoices() const {
    ImageSlotParam copy = WorkingParam;
    copy.BorderDetection = static_cast<WORD>(detection_);
    copy.BorderDetectionAcc = static_cast<WORD>(priority_ + 2);
    copy.Rotation = static_cast<WORD>(rotation_);
    return copy;
}

// Uses the cached multiLevel_, so that member must be refreshed before the form or its texts are
// drawn.
bool CFuncOptDlg::SensitivityForm() const {
    return multiLevel_ || (GetImageOutputMode() & kOutputModeFlag4000) != 0;
}

BOOL CFuncOptDlg::OnInitDialog() {
    const ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    // The stored code becomes the first choice to return to after a rebuild of the cache list.
    lastCacheChoice = CacheCodeOfRecord(w);
    detection_ = w.BorderDetection;
    // Stored 2 to 4 becomes 0 to 2, and other values are pulled in: 0 gives 0 and 7 gives 2. This
    // must precede the multi-level test below, which passes priority_ on.
    priority_ = std::min(std::max(0, w.BorderDetectionAcc - 2), 2);
    rotation_ = w.Rotation;
    blankSkip_ = x.BlankSkipEnable != 0;
    if (ReadsMultiLevelImage(w, x) || (GetImageOutputMode() & kOutputModeFlag4000) != 0) {
        // In the sensitivity form the black slider carries this value, and the white one isn't
        // used.
        black_ = x.SkipRateColors;
    } else {
        black_ = w.SkipRateBlack;
        white_ = w.SkipRateWhite;
    }
    // The order matters: the cache list reads the multifeed selection made here, the slider ranges
    // must be set before their values, and the enabling rules read the finished controls.
    FillCombos();
    SetBlankPageForm();
    FillCacheCombo();
    ExchangeToControls();
    ApplyEnablingRules();
    return plat::TRUE;
}

void CFuncOptDlg::FillCombos() {
    const ImageSlotParam& w = WorkingParam;
    auto* batch = Ctl<QComboBox>(kCtlOptBatch);
    batch->clear();
    for (DWORD i = 0; i < 5; ++i) AddComboExItemRes(batch, 7260 + i, i);
    SelectComboExItemByData(w.JobSeparation, batch);

    auto* multifeed = Ctl<QComboBox>(kCtlOptMultifeed);
    multifeed->clear();
    const WORD caps = dlgmodel::MultifeedCaps();
    AddComboExItemRes(multifeed, 57, 0);
    // Choice 1 needs its device bit and is left out in carrier-sheet modes 1 and 3.
    if ((caps & 0x1) != 0 && !Carrier1() && !Carrier3()) AddComboExItemRes(multifeed, 58, 1);
    // This changes only the texts of choices 2 and 4; their stored codes stay the same.
    const bool ultrasonic = (dlgmodel::ScannerKind() == 13 && dlgmodel::ModelIndex() == 17) ||
                            (dlgmodel::FeatureFlags() & 0x2200) != 0 || (dlgmodel::OptionByte() & 0x4) != 0;
    AddComboExItemRes(multifeed, ultrasonic ? 97 : 59, 2);
    AddComboExItemRes(multifeed, 60, 3);
    AddComboExItemRes(multifeed, ultrasonic ? 98 : 61, 4);
    if ((caps & 0x400) != 0 && ModuleSettings().InformMFOccurred != 0) {
        AddComboExItemRes(multifeed, 811, 5);
        AddComboExItemRes(multifeed, 812, 6);
        AddComboExItemRes(multifeed, 813, 7);
    }
    // A stored 1 that the device can't do is selected as 0.
    const WORD feed = w.DoubleFeed == 1 && (caps & 0x1) == 0 ? 0 : w.DoubleFeed;
    SelectComboExItemByData(feed, multifeed);

    auto* prePick = Ctl<QComboBox>(kCtlOptPrePick);
    prePick->clear();
    // Panel kind 3 loses choice 0 unless the feature bit 0x200 is set.
    if (dlgmodel::PanelKind() != 3 || (dlgmodel::FeatureFlags() & 0x200) != 0) AddComboExItemRes(prePick, 7322, 0);
    AddComboExItemRes(prePick, 7320, 1);
    AddComboExItemRes(prePick, 7321, 2);
    SelectComboExItemByData(w.EnablePrePick, prePick);
    Ctl<QCheckBox>(kCtlOptPrePickCheck)->setCheckState(Qt::PartiallyChecked);  // state 2

    Ctl<QCheckBox>(kCtlOptOverSkew)->setChecked(w.CheckOverSkew != 0);
    Ctl<QCheckBox>(kCtlOptPaperProtection)->setChecked(w.PaperProtection != 0);
    passThrough_ = w.ContinuousManualFeed != 0 ? 1 : 0;  // written back as 0 or 1
}

void CFuncOptDlg::SetBlankPageForm() {
    multiLevel_ = ReadsMultiLevelImage(WorkingWithPageChoices(), WorkingParamEx);
    auto* blackSlider = Ctl<QSlider>(kCtlOptBlackSlider);
    auto* whiteSlider = Ctl<QSlider>(kCtlOptWhiteSlider);
    const bool sensitivity = SensitivityForm();
    // Setting a range can move a slider's value and fire OnSliderMoved, which would overwrite
    // black_ and white_ from the controls before they are shown.
    const bool was = blackSlider->blockSignals(true);
    const bool wasWhite = whiteSlider->blockSignals(true);
    if (sensitivity) {
        blackSlider->setRange(0, 5);
        blackSlider->setTickInterval(1);
        blackSlider->setPageStep(1);
        // The sensitivity scale ends at 5, so a ratio position of 12 carried over from the other
        // form becomes 5.
        black_ = std::min(black_, 5);
    } else {
        for (QSlider* s : {blackSlider, whiteSlider}) {
            s->setRange(0, 15);
            s->setTickInterval(1);
            s->setPageStep(4);
        }
    }
    // Puts back the earlier blocking state instead of simply unblocking, so a caller's own
    // blocking survives.
    blackSlider->blockSignals(was);
    whiteSlider->blockSignals(wasWhite);
    ShowControls({kCtlOptWhiteSlider, kCtlOptWhiteLabel, kCtlOptWhiteText, kCtlOptBlackPercent, kCtlOptWhitePercent},
                 !sensitivity);
    ShowControls({kCtlOptLow, kCtlOptHigh}, sensitivity);
    Ctl<QLabel>(kCtlOptBlackLabel)->setText(DsText(sensitivity ? 8693 : 8694));
    // Redrawn because the same position reads differently in each form: 3 is "3" as a sensitivity
    // and "0.6" as a ratio.
    ShowSliderTexts();
}

void CFuncOptDlg::ShowSliderTexts() {
    Ctl<QLineEdit>(kCtlOptBlackText)->setText(SensitivityForm() ? SensitivityText(black_) : RatioText(black_));
    Ctl<QLineEdit>(kCtlOptWhiteText)->setText(RatioText(white_));
}

void CFuncOptDlg::FillCacheCombo() {
    const ImageSlotParam& w = WorkingParam;
    auto* cache = Ctl<QComboBox>(kCtlOptCache);
    cache->clear();
    const WORD mode = GetImageOutputMode();
    // Strips the two flag bits 0x4000 and 0x8000, leaving the plain mode number.
    const WORD code = mode & 0x3FFF;
    // For these modes the list holds choice 4 alone, whatever the record says.
    if (dlgmodel::ScannerKind() == 15 && (mode & 0x8000) == 0 && code >= 19 && code <= 21) {
        AddComboExItemRes(cache, 7417, 4);
        cache->setCurrentIndex(0);
    } else {
        // Read from the combo instead of the record, so an unsaved multifeed choice already
        // counts.
        const DWORD feed = GetComboExSelData(Ctl<QComboBox>(kCtlOptMultifeed));
        const bool multifeedOn = feed != kComboNoSelection && feed != 0;
        // The scanner's memory is withdrawn when a multifeed check meets carrier-sheet mode 1 or
        // 2, unless the wide bit is set.
        const bool scannerMemory =
            dlgmodel::ScannerMemoryWord() != 0 && !((Carrier1() || Carrier2()) && multifeedOn && !Wide());
        // Blank-page skip, a non-zero output mode or this duplex setup limits the list to choices
        // 2 and 4, the two with ReadAhead 2.
        const bool ramOnly = blankSkip_ || mode != 0 || (dlgmodel::DuplexKind() == 2 && w.SetSameDuplex && w.DoubleSide);
        if (ramOnly) {
            AddComboExItemRes(cache, 7407, 2);
            if (scannerMemory) AddComboExItemRes(cache, 7417, 4);
            // If the record asks for scanner memory but 4 isn't listed, the first entry, 2, is
            // taken.
            if (!SelectComboExItemByData(w.HardwareCache != 0 ? 4 : 2, cache)) cache->setCurrentIndex(0);
        } else {
            AddComboExItemRes(cache, 7405, 0);
            AddComboExItemRes(cache, 7406, 1);
            AddComboExItemRes(cache, 7407, 2);
            if (scannerMemory) {
                AddComboExItemRes(cache, 7415, 3);
                AddComboExItemRes(cache, 7417, 4);
            }
            SelectComboExItemByData(CacheCodeOfRecord(w), cache);
        }
    }
    CacheChangedFlag = 1;
    // Three digits still allow 999; Validate enforces the limit of 200.
    Ctl<QLineEdit>(kCtlOptMemory)->setMaxLength(3);
    auto* spin = Ctl<QScrollBar>(kCtlOptMemorySpin);
    // If the new range moved the bar, its signal would replace the text in the memory edit.
    const bool was = spin->blockSignals(true);
    spin->setRange(1, 200);
    spin->blockSignals(was);
    // Only the member is reloaded here. The edit keeps its text until ExchangeToControls, and the
    // next ExchangeFromControls reads the edit again.
    memory_ = WorkingParam.CacheSize;
}

void CFuncOptDlg::ExchangeToControls() {
    for (auto [id, value] : {std::pair{kCtlOptBlackSlider, black_}, std::pair{kCtlOptWhiteSlider, white_}}) {
        auto* s = Ctl<QSlider>(id);
        // Without blocking, setting the black slider would run OnSliderMoved, which reads both
        // sliders and would replace white_ with the old position before it is shown.
        const bool was = s->blockSignals(true);
        s->setValue(value);
        s->blockSignals(was);
    }
    ShowSliderTexts();
    Ctl<QLineEdit>(kCtlOptMemory)->setText(QString::number(memory_));
    auto* spin = Ctl<QScrollBar>(kCtlOptMemorySpin);
    // The bar can't show a value outside 1 to 200; unblocked, it would write its clamped number
    // over the edit's text.
    const bool was = spin->blockSignals(true);
    spin->setValue(static_cast<int>(std::clamp<unsigned>(memory_, 1, 200)));
    spin->blockSignals(was);
    Ctl<QCheckBox>(kCtlOptBlankSkip)->setChecked(blankSkip_);
}

void CFuncOptDlg::ExchangeFromControls() {
    black_ = Ctl<QSlider>(kCtlOptBlackSlider)->value();
    white_ = Ctl<QSlider>(kCtlOptWhiteSlider)->value();
    bool ok = false;
    const unsigned memory = Ctl<QLineEdit>(kCtlOptMemory)->text().toUInt(&ok);
    // Empty or unreadable text becomes 0, which Validate then raises to 1.
    memory_ = ok ? memory : 0;
    blankSkip_ = Ctl<QCheckBox>(kCtlOptBlankSkip)->isChecked();
}

void CFuncOptDlg::ApplyEnablingRules() {
    const bool carrier1 = Carrier1(), carrier2 = Carrier2();
    const bool wide = Wide();
    // Batch detection.
    const bool batch = dlgmodel::BatchWord() != 0 && !AnyCarrier();
    EnableControls({kCtlOptBatchLabel, kCtlOptBatch}, batch);
    Ctl<QWidget>(kCtlOptBatchIcon)->setVisible(!batch);
    // Multifeed detection.
    const bool multifeed = dlgmodel::MultifeedCaps() != 0;
    EnableControls({kCtlOptMultifeedLabel, kCtlOptMultifeed}, multifeed);
    Ctl<QWidget>(kCtlOptMultifeedIcon)->setVisible(!multifeed);
    // The over-skew check follows the multifeed choice.
    const WORD overSkew = dlgmodel::OverSkewWord();
    // The over-skew icon also appears in carrier-sheet modes 1 and 2, although the enabling below
    // doesn't look at them.
    Ctl<QWidget>(kCtlOptOverSkewIcon)->setVisible(overSkew == 0 || carrier1 || carrier2);
    auto* check = Ctl<QCheckBox>(kCtlOptOverSkew);
    const DWORD feed = GetComboExSelData(Ctl<QComboBox>(kCtlOptMultifeed));
    const bool flag2000 = (dlgmodel::FlagWord() & 0x2000) != 0;
    // Multifeed choice 1 clears and locks the check. Choice 0 allows it only with the 0x2000 flag
    // and clears it otherwise. The other choices need only the device's over-skew support.
    if (feed == 1) {
        check->setEnabled(false);
        check->setChecked(false);
    } else if (feed == 0) {
        check->setEnabled(flag2000 && overSkew != 0);
        if (!flag2000) check->setChecked(false);
    } else {
        check->setEnabled(overSkew != 0);
    }
    // Paper protection.
    const bool protection = (dlgmodel::FlagWord() & 0x8000) != 0;
    // The control can be disabled by a carrier sheet while its icon stays hidden, since the icon
    // tells only of missing device support.
    Ctl<QWidget>(kCtlOptPaperProtection)->setEnabled(protection && !carrier2 && (wide || !carrier1));
    Ctl<QWidget>(kCtlOptProtectionIcon)->setVisible(!protection);
    // Pre-pick.
    const bool prePick = (dlgmodel::PrePickWord() & 0x1) != 0;
    EnableControls({kCtlOptPrePickLabel, kCtlOptPrePick}, prePick && !carrier2 && (wide || !carrier1));
    Ctl<QWidget>(kCtlOptPrePickIcon)->setVisible(!prePick);
    // Blank-page skip.
    const bool blank = dlgmodel::BlankPageWord() != 0;
    auto* skip = Ctl<QCheckBox>(kCtlOptBlankSkip);
    skip->setEnabled(blank);
    Ctl<QWidget>(kCtlOptBlankIcon)->setVisible(!blank);
    // The sliders and their texts need both the device's support and a ticked check.
    EnableControls({kCtlOptBlackLabel, kCtlOptBlackSlider, kCtlOptBlackText, kCtlOptBlackPercent, kCtlOptWhiteLabel,
                    kCtlOptWhiteSlider, kCtlOptWhiteText, kCtlOptWhitePercent, kCtlOptLow, kCtlOptHigh},
                   blank && skip->isChecked());
    // Cache and memory.
    const bool cache = !(dlgmodel::CacheModeWord() == 128 || (carrier1 && !wide) || carrier2);
    EnableControls({kCtlOptCacheLabel, kCtlOptCache}, cache);
    const DWORD choice = GetComboExSelData(Ctl<QComboBox>(kCtlOptCache));
    // The memory size applies only to choices 2 and 4.
    EnableControls({kCtlOptMemoryLabel, kCtlOptMemory, kCtlOptMemorySpin, kCtlOptMegabytes},
                   cache && (choice == 2 || choice == 4));
}

QWidget* CFuncOptDlg::Validate() {
    ExchangeFromControls();
    if (memory_ >= 1 && memory_ <= 200) return nullptr;
    // An entry of 350 becomes 200, and 0 or an empty edit becomes 1. The corrected value is shown
    // before the edit is returned for focus.
    memory_ = memory_ > 200 ? 200 : 1;
    ExchangeToControls();
    return Ctl<QLineEdit>(kCtlOptMemory);
}

void CFuncOptDlg::RefreshFromRotation(int detection, int priority, const ImageSlotParam& slot,
                                      const ImageSlotParamEx& ext) {
    // A rebuild is made only if one of these three choices changed. They are stored first, because
    // SetBlankPageForm reads them through WorkingWithPageChoices.
    if (detection != detection_ || priority != priority_ || slot.Rotation != rotation_) {
        detection_ = detection;
        priority_ = priority;
        rotation_ = slot.Rotation;
        // Reads the controls first, so slider positions and a typed memory size not yet saved
        // survive the rebuild.
        ExchangeFromControls();
        SetBlankPageForm();
        ExchangeToControls();
        ApplyEnablingRules();
    }
    // Evaluated again even without a rebuild, since other fields of the given records also count
    // in the test.
    multiLevel_ = ReadsMultiLevelImage(slot, ext);
}

void CFuncOptDlg::OnSliderMoved() {
    ExchangeFromControls();
    multiLevel_ = ReadsMultiLevelImage(WorkingWithPageChoices(), WorkingParamEx);
    ShowSliderTexts();
}

void CFuncOptDlg::OnCacheChange() {
    auto* cache = Ctl<QComboBox>(kCtlOptCache);
    // An empty selection falls back to the last valid choice.
    if (cache->currentIndex() < 0) SelectComboExItemByData(lastCacheChoice, cache);
    ExchangeFromControls();
    // The memory edit and bar depend on the new choice.
    ApplyEnablingRules();
    const DWORD choice = GetComboExSelData(cache);
    if (choice != kComboNoSelection) lastCacheChoice = static_cast<WORD>(choice);
    CacheChangedFlag = 1;
}

void CFuncOptDlg::OnMultifeedChange() {
    auto* multifeed = Ctl<QComboBox>(kCtlOptMultifeed);
    if (multifeed->currentIndex() < 0) multifeed->setCurrentIndex(0);
    if (Carrier1() && !Wide()) {
        // A multifeed check in carrier-sheet mode 1 leaves the scanner's
        // memory out at once.
        if (GetComboExSelData(multifeed) != 0) WorkingParam.HardwareCache = 0;
        // Noted before the refill, which clears the list and with it the selection.
        const DWORD previous = GetComboExSelData(Ctl<QComboBox>(kCtlOptCache));
        FillCacheCombo();
        // Maps to the choice with the same ReadAhead but no scanner memory: 4 becomes 2 and 3
        // becomes 0.
        const DWORD mapped = previous == 4 ? 2 : previous == 3 ? 0 : previous;
        if (mapped != kComboNoSelection) SelectComboExItemByData(mapped, Ctl<QComboBox>(kCtlOptCache));
    }
    ApplyEnablingRules();
}

void CFuncOptDlg::OnBlankSkipClicked() {
    auto* cache = Ctl<QComboBox>(kCtlOptCache);
    const DWORD noted = GetComboExSelData(cache);
    // Must come before the refill, which uses blankSkip_ to decide between the short and the full
    // list.
    ExchangeFromControls();
    FillCacheCombo();
    if (blankSkip_) {
        // The short list has only 2 and 4. An earlier choice among these is kept; otherwise the
        // refill's own selection stands.
        if (noted == 2 || noted == 4) SelectComboExItemByData(noted, cache);
    } else {
        // lastCacheChoice isn't touched by this check, so outside carrier-sheet modes a user who
        // picked 1 sees 2 while skipping is on and gets 1 back when it is turned off.
        const WORD choice = (Carrier1() && !Wide()) || Carrier2() ? 0 : lastCacheChoice;
        SelectComboExItemByData(choice, cache);
    }
    ApplyEnablingRules();
}

void CFuncOptDlg::OnPrePickOrBatchChange(int comboId) {
    auto* combo = Ctl<QComboBox>(comboId);
    if (combo->currentIndex() < 0) combo->setCurrentIndex(0);
    ApplyEnablingRules();
}

void CFuncOptDlg::Commit(bool reset) {
    ExchangeFromControls();
    const DWORD batch = GetComboExSelData(Ctl<QComboBox>(kCtlOptBatch));
    const DWORD feed = GetComboExSelData(Ctl<QComboBox>(kCtlOptMultifeed));
    const DWORD cache = GetComboExSelData(Ctl<QComboBox>(kCtlOptCache));
    const DWORD prePick = GetComboExSelData(Ctl<QComboBox>(kCtlOptPrePick));
    const bool carrier1 = Carrier1();
    // Worked out afresh with the rotation page's choices, as it decides which fields the slider
    // values go to.
    const bool sensitivity =
        ReadsMultiLevelImage(WorkingWithPageChoices(), WorkingParamEx) || (GetImageOutputMode() & kOutputModeFlag4000) != 0;
    // A reset stores 0 for the blank-page values, whatever the sliders show.
    const WORD black = reset ? 0 : static_cast<WORD>(black_);
    const WORD white = reset ? 0 : static_cast<WORD>(white_);
    ForThree([&](ImageSlotParam& r) {
        if (batch != kComboNoSelection) r.JobSeparation = static_cast<WORD>(batch);
        // Values above 7 are not valid choices and leave the record's setting alone.
        if (feed <= 7) r.DoubleFeed = static_cast<WORD>(feed);
        // The cache choice is applied after this, so code 3 or 4 sets the field again.
        if (carrier1 && feed != 0 && feed != kComboNoSelection) r.HardwareCache = 0;
        // Only the fields of the current form are written; those of the other form keep their
        // stored values.
        if (!sensitivity) {
            r.SkipRateBlack = black;
            r.SkipRateWhite = white;
        }
        if (cache <= 4) {
            // Starting from the record's own values keeps both fields unchanged if the code isn't
            // in the table.
            WORD mode = r.ReadAhead, memory = r.HardwareCache;
            CacheFieldsOfCode(static_cast<WORD>(cache), &mode, &memory);
            r.ReadAhead = mode;
            r.HardwareCache = memory;
        }
        r.CacheSize = memory_;
        if (prePick <= 2) r.EnablePrePick = static_cast<WORD>(prePick);
    });
    ForThreeExtensions([&](ImageSlotParamEx& x) {
        x.BlankSkipEnable = blankSkip_ ? 1 : 0;
        if (sensitivity) x.SkipRateColors = black;
    });
    // The next three settings go to the working record only, not to all three.
    ImageSlotParam& w = WorkingParam;
    w.CheckOverSkew = Ctl<QCheckBox>(kCtlOptOverSkew)->isChecked() ? 1 : 0;
    w.PaperProtection = Ctl<QCheckBox>(kCtlOptPaperProtection)->isChecked() ? 1 : 0;
    w.ContinuousManualFeed = passThrough_;  // kept as it was
    // The multi-image slots are updated only in a non-zero output mode. Their values are taken
    // from the working records, so this has to follow the writes above.
    if (GetImageOutputMode() == 0) return;
    SetMultiImageSlotsReadAhead(w.ReadAhead);
    SetMultiImageSlotsCacheSize(w.CacheSize);
    SetMultiImageSlotsCheckOverSkew(w.CheckOverSkew);
    SetMultiImageSlotsEnablePrePick(w.EnablePrePick);
    SetMultiImageSlotsJobSeparation(w.JobSeparation);
    SetMultiImageSlotsDoubleFeed(w.DoubleFeed);
    SetMultiImageSlotsHardwareCache(w.HardwareCache);
    SetMultiImageSlotsSkipRateBlack(w.SkipRateBlack);
    SetMultiImageSlotsSkipRateWhite(w.SkipRateWhite);
    SetMultiImageExtBlankSkipEnable(WorkingParamEx.BlankSkipEnable);
    SetMultiImageExtSkipRateColors(WorkingParamEx.SkipRateColors);
}
