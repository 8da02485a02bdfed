// The compression page of the Option dialog.
#include "vazazu/scanctl/dialogs/FuncCompDlg.h"

#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/dialogs/FuncOptDlg.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/JpegLevel.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

// Loads the JPEG transfer switch and quality from the working records into the page, keeps its
// controls in step with the model and the other settings, and writes the result back in Commit.
// Availability narrows in stages: the model must have option 5, the read must be multi-level and
// not excluded, the box must be ticked, and the application must not have locked the quality. The
// rotation page's choices arrive through RefreshFromRotation, which stores them before the tests
// read them. The value below survives the page and serves as the quality when Commit cannot take
// one from the slider.
WORD lastJpegQuality = 75;

namespace {

// The warning icon is left out, so greying the page does not touch it. The second list is the part
// that also depends on the tick.
constexpr std::initializer_list<int> kAllJpeg = {kCtlJpegTransfer, kCtlJpegColorNote, kCtlJpegQualityLabel, kCtlJpegQuality,
                                                kCtlJpegQualityText, kCtlJpegHighCompression, kCtlJpegHighQuality};
constexpr std::initializer_list<int> kQuality = {kCtlJpegQualityLabel, kCtlJpegQuality, kCtlJpegQualityText,
                                                kCtlJpegHighCompression, kCtlJpegHighQuality};

bool HasOption5() { return IsModelOptionBit(5) != 0; }

// The model whose grey reads the hardware JPEG does not take.
bool GrayExcluded(const ImageSlotParam& s) {
    // All three conditions must hold; other scanner or model kinds keep JPEG for compositions 2
    // and 8.
    return dlgmodel::ScannerKind() == 12 && dlgmodel::ModelKind() == 4 && (s.ImageComposition == 2 || s.ImageComposition == 8);
}

// The record of this build carries no switch that keeps halftone pages
// from the hardware JPEG.
constexpr bool kHalftoneJpegBlock = false;
// The application took the JPEG quality over (CAP_EXT_JPEGCOMPRESSION_CONTROL).
bool QualityLocked(const ImageSlotParamEx& x) { return x.JpegCompressionControl != 0; }

}  // namespace

void CFuncCompDlg::BuildControls(QWidget& page) {
    auto* grid = new QGridLayout(&page);
    auto* check = MakeCheck(&page, kCtlJpegTransfer, "&JPEG Transfer");
    grid->addWidget(check, 0, 0, 1, 2);
    grid->addWidget(MakeWarningIcon(&page, kCtlJpegIcon), 0, 2);
    auto* note = MakeLabel(&page, kCtlJpegColorNote, "(Enable Color and Grayscale)");
    grid->addWidget(note, 1, 0, 1, 3);
    auto* label = MakeLabel(&page, kCtlJpegQualityLabel, "JPEG &Quality:");
    grid->addWidget(label, 2, 0);
    auto* slider = new QSlider(Qt::Horizontal, &page);
    slider->setObjectName(CtlName(kCtlJpegQuality));
    grid->addWidget(slider, 2, 1);
    auto* text = new QLineEdit(&page);
    text->setObjectName(CtlName(kCtlJpegQualityText));
    text->setReadOnly(true);
    text->setMaximumWidth(40);
    grid->addWidget(text, 2, 2);
    auto* low = MakeLabel(&page, kCtlJpegHighCompression, "High Compression");
    auto* high = MakeLabel(&page, kCtlJpegHighQuality, "High Quality");
    grid->addWidget(low, 3, 1, Qt::AlignLeft);
    grid->addWidget(high, 3, 1, Qt::AlignRight);
    grid->setRowStretch(4, 1);
    // clicked is emitted for the user's clicks but not for setChecked, so loading the tick in
    // OnInitDialog does not run the handler.
    QObject::connect(check, &QCheckBox::clicked, &page, [this] { OnJpegClicked(); });
    // valueChanged, in contrast, also follows a setValue from code, provided the value really
    // changes.
    QObject::connect(slider, &QSlider::valueChanged, &page, [this] { OnQualityMoved(); });
}

bool CFuncCompDlg::ReadsMultiLevelImageForJpeg(const ImageSlotParamEx& x, const ImageSlotParam& s) const {
    return ReadsMultiLevelImage(priority_, s, x);
}

// Widens the basic test for detection kind 3 only. Models with either capability bit need priority
// 3, which OnInitDialog never stores (its limit is 2) and which can therefore come only from
// RefreshFromRotation. Of the rest, scanner kind 15 decides by composition (2 or 5 to 8) and the
// others need priority 1.
bool CFuncCompDlg::ReadsMultiLevelImageForJpegWithDetection(const ImageSlotParamEx& x, const ImageSlotParam& s) const {
    if (ReadsMultiLevelImageForJpeg(x, s)) return true;
    if (detection_ != 3) return false;
    if ((dlgmodel::CapabilityWord() & 0x40000000) != 0 || (dlgmodel::OptionWord() & 0x80) != 0) return priority_ >= 3;
    if (dlgmodel::ScannerKind() != 15) return priority_ >= 1;
    const WORD mode = s.ImageComposition;
    return mode == 2 || (mode >= 5 && mode <= 8);
}

void CFuncCompDlg::EnableAll(bool enabled) { EnableControls(kAllJpeg, enabled); }

// Works on top of the page's availability: callers enable the controls first, and this takes the
// quality part away again when the box is unticked or the quality is locked.
void CFuncCompDlg::ApplyJpegClickRule() {
    const bool locked = QualityLocked(WorkingParamEx);
    EnableControls(kQuality, Ctl<QCheckBox>(kCtlJpegTransfer)->isChecked() && !locked);
    if (locked) ShowControls(kQuality, false);
}

BOOL CFuncCompDlg::OnInitDialog() {
    const ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    detection_ = w.BorderDetection;
    // Shifts and clamps the setting to 0 to 2: a value of 2 or less gives 0, 3 gives 1, 4 or more
    // gives 2.
    priority_ = std::min(std::max(0, w.BorderDetectionAcc - 2), 2);
    auto* slider = Ctl<QSlider>(kCtlJpegQuality);
    // The range change can move the slider's value, and the handler is already connected; blocking
    // keeps it from running before the level is loaded.
    const bool was = slider->blockSignals(true);
    slider->setRange(1, 7);
    slider->blockSignals(was);
    auto* check = Ctl<QCheckBox>(kCtlJpegTransfer);
    if (HasOption5()) {
        check->setChecked(x.CompressAtXfer == 6);
        slider->setValue(LevelFromPercent(x.JpegQuality));
    } else {
        check->setChecked(false);
        Ctl<QWidget>(kCtlJpegIcon)->setVisible(true);
        EnableAll(false);
    }
    // Written explicitly because setValue emits nothing when the slider already stands at that
    // level, for example at 1 after the range was set.
    Ctl<QLineEdit>(kCtlJpegQualityText)->setText(QString::number(slider->value()));
    // From here on the steps only disable or hide, so none of them can undo an earlier
    // restriction.
    if (!ReadsMultiLevelImageForJpeg(x, w) || GrayExcluded(w)) EnableAll(false);
    if (!check->isChecked()) EnableControls(kQuality, false);
    if (QualityLocked(x)) {
        EnableControls(kQuality, false);
        ShowControls(kQuality, false);
    }
    return plat::TRUE;
}

void CFuncCompDlg::OnJpegClicked() { ApplyJpegClickRule(); }

void CFuncCompDlg::OnQualityMoved() {
    Ctl<QLineEdit>(kCtlJpegQualityText)->setText(QString::number(Ctl<QSlider>(kCtlJpegQuality)->value()));
}

void CFuncCompDlg::RefreshFromRotation(const ImageSlotParam& slot, const ImageSlotParamEx& ext, int detection,
                                       int priority) {
    detection_ = detection;
    priority_ = priority;
    const bool available = ReadsMultiLevelImageForJpegWithDetection(ext, slot) && !GrayExcluded(slot) &&
                           !(kHalftoneJpegBlock && slot.ImageComposition == 1);
    if (available && HasOption5()) {
        // Enabling everything has to come first; the click rule then greys the quality controls
        // again where needed. The tick itself is left as it was.
        EnableAll(true);
        ApplyJpegClickRule();
    } else {
        EnableAll(false);
    }
}

void CFuncCompDlg::Commit() {
    const int level = Ctl<QSlider>(kCtlJpegQuality)->value();
    // Stays in force for a model without option 5, and for a slider outside 1 to 7, as it can be
    // before OnInitDialog sets the range.
    WORD quality = lastJpegQuality;
    if (HasOption5() && level >= 1 && level <= 7) {
        // Seven steps of 10 percent: level 1 gives 35, level 5 gives 75 (the initial value above)
        // and level 7 gives 95.
        quality = static_cast<WORD>(35 + 10 * (level - 1));
        lastJpegQuality = quality;
    }
    // The tick counts even when the check box is greyed; 6 is the same value OnInitDialog tests
    // for.
    const WORD type = Ctl<QCheckBox>(kCtlJpegTransfer)->isChecked() ? 6 : 0;
    WorkingParamEx.JpegQuality = quality;
    ForThreeExtensions([&](ImageSlotParamEx& x) { x.CompressAtXfer = type; });
    const ImageSlotParam& w = WorkingParam;
    // All three conditions are needed for separate sides; otherwise front and back get the same
    // quality. The transfer type above is not split by side.
    if (w.SetSameDuplex != 0 && dlgmodel::DuplexKind() == 2 && w.DoubleSide != 0) {
        // Separate sides: the quality of the side being edited only.
        (ModuleSettings().EditedSlotIndex == 1 ? BackSideStore : FrontSideStore).ex.JpegQuality = quality;
    } else {
        FrontSideStore.ex.JpegQuality = BackSideStore.ex.JpegQuality = quality;
    }
    // Either flag is enough for the multi-image records to receive the same pair of values.
    if ((GetImageOutputMode() & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0) {
        SetMultiImageExtCompressAtXfer(type);
        SetMultiImageExtJpegQuality(quality);
    }
}
