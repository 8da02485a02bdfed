// The threshold pages.
#include "vazazu/scanctl/dialogs/ImageTvqDlgs.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/DefaultSlotRecords.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace {

// The noise-removal items: {string, value}.
constexpr struct {
    uint32_t stringId;
    DWORD value;
} kNoiseItems[] = {{47, 0}, {43, 2}, {44, 3}, {45, 4}, {46, 5}};

constexpr WORD kDensityNormal = 6;
constexpr WORD kDensityLight = 7;

}  // namespace

// ---- CThresholdPage ----

CThresholdPage::CThresholdPage(int dialogId) : CImagePage(dialogId), noise_(std::make_unique<CIComboBoxEx>()) {}
CThresholdPage::~CThresholdPage() = default;

// Works on window_, so that must be set before BuildControls runs. Both pages get the slider, the
// noise list and the three check boxes; the short page has no scan-mode, density or gamma
// controls, so code shared by the pages must not look for them.
void CThresholdPage::MakeControls(bool fullPage, const char* smoothingText) {
    QWidget* w = window_;
    auto* grid = new QGridLayout(w);
    auto label = [w](int id, const char* text) { return MakeLabel(w, id, text); };
    auto check = [w](int id, const char* text) { return MakeCheck(w, id, text); };
    auto radio = [w](int id, const char* text) { return MakeRadio(w, id, text); };
    int row = 0;
    if (fullPage) {
        grid->addWidget(label(0, "Scan mode:"), row, 0);
        auto* ocr = radio(kCtlTvqOcr, "for &OCR");
        auto* image = radio(kCtlTvqImage, "for Im&age");
        auto* modes = new QButtonGroup(w);  // each radio pair is a group of its own
        modes->addButton(ocr);
        modes->addButton(image);
        grid->addWidget(ocr, row, 1);
        grid->addWidget(image, row++, 2);
        QObject::connect(ocr, &QRadioButton::clicked, w, [this] { OnScanModeClicked(); });
        QObject::connect(image, &QRadioButton::clicked, w, [this] { OnScanModeClicked(); });
    }
    grid->addWidget(label(0, fullPage ? "Density " : "Density"), row++, 0, 1, 4);
    grid->addWidget(label(kCtlTvqCurveLabel, "&Threshold Curve:"), row, 0);
    auto* slider = new QSlider(Qt::Horizontal, w);
    slider->setObjectName(CtlName(kCtlTvqSlider));
    grid->addWidget(slider, row, 1, 1, 2);
    auto* edit = new QLineEdit(w);
    edit->setObjectName(CtlName(kCtlTvqCurveEdit));
    edit->setReadOnly(true);
    edit->setMaximumWidth(40);
    grid->addWidget(edit, row++, 3);
    grid->addWidget(label(kCtlTvqLight, "Light"), row, 1);
    grid->addWidget(label(kCtlTvqDark, "Dark"), row++, 2, Qt::AlignRight);
    QObject::connect(slider, &QSlider::valueChanged, w, [this] { OnSliderMoved(); });
    if (fullPage) {
        auto* normal = radio(kCtlTvqNormal, "Nor&mal");
        auto* light = radio(kCtlTvqLightDensity, "&Light");
        // Radio buttons with the same parent exclude each other in Qt, so without separate groups
        // choosing a density would clear the scan mode.
        auto* densities = new QButtonGroup(w);
        densities->addButton(normal);
        densities->addButton(light);
        grid->addWidget(normal, row, 1);
        grid->addWidget(light, row++, 2);
    }
    grid->addWidget(check(kCtlTvqEqualToWhite, "Equal to &White"), row++, 0, 1, 4);
    if (fullPage) {
        grid->addWidget(label(kCtlTvqGammaCurveLabel, "&Gamma Curve:"), row, 0);
        grid->addWidget(MakeCombo(w, kCtlTvqGammaCurve), row++, 1, 1, 3);
    }
    grid->addWidget(label(0, fullPage ? "Filtering " : "Filtering"), row++, 0, 1, 4);
    grid->addWidget(label(kCtlTvqNoiseLabel, "&Noise Removal:"), row, 0);
    QComboBox* noise = MakeCombo(w, kCtlTvqNoise);
    noise_->Attach(noise);
    grid->addWidget(noise, row++, 1, 1, 3);
    grid->addWidget(check(kCtlTvqBallpoint, "&Ball-point pen mode"), row++, 0, 1, 4);
    auto* smoothing = check(kCtlTvqSmoothing, smoothingText);
    grid->addWidget(smoothing, row++, 0, 1, 4);
    if (!fullPage)
        QObject::connect(smoothing, &QCheckBox::clicked, w, [this] { OnSmoothingClicked(); });
    grid->setRowStretch(row, 1);
}

void CThresholdPage::OnSliderMoved() {
    if (auto* slider = FindCtl<QSlider>(window_, kCtlTvqSlider))
        FindCtl<QLineEdit>(window_, kCtlTvqCurveEdit)->setText(QString::number(slider->value()));
}

// The largest matrix wins when several flags are set: 5x5 and 3x3 together give 5. FilterOn 0
// gives 0 whatever the flags, and FilterOn with none of the three larger flags gives 2, so
// FilterSize2x2 isn't read.
int CThresholdPage::RecordNoiseValue() {
    const ImageSlotParamEx& x = WorkingParamEx;
    if (x.FilterOn == 0) return 0;
    if (x.FilterSize5x5) return 5;
    if (x.FilterSize4x4) return 4;
    if (x.FilterSize3x3) return 3;
    return 2;
}

// Sets the fields and refills the list but leaves the selection to WriteControls, which the caller
// must run next. ballpoint_ is the inverse of Filtering, so Filtering 0 ticks the box.
void CThresholdPage::FillNoiseList() {
    // ballpointPenOff and ocrSmoothing are the filtering and smoothing words.
    ballpoint_ = WorkingParamEx.Filtering == 0 ? 1 : 0;
    smoothing_ = WorkingParamEx.Smoothing != 0 ? 1 : 0;
    // Cleared first, since Refresh runs again after LoadDefaults and would add the five items a
    // second time.
    noise_->ResetContent();
    for (const auto& item : kNoiseItems) AddComboExItemRes(*noise_, item.stringId, item.value);
    noiseValue_ = RecordNoiseValue();
}

// Overwrites the fields with what the controls show, so a value set only in a field is lost unless
// WriteControls ran first. The last argument of the list exchange gives the direction: true here
// fills noiseValue_, false in WriteControls selects the item.
void CThresholdPage::ReadControls() {
    slider_ = FindCtl<QSlider>(window_, kCtlTvqSlider)->value();
    curveEdit_ = FindCtl<QLineEdit>(window_, kCtlTvqCurveEdit)->text().toInt();
    ballpoint_ = FindCtl<QCheckBox>(window_, kCtlTvqBallpoint)->isChecked() ? 1 : 0;
    smoothing_ = FindCtl<QCheckBox>(window_, kCtlTvqSmoothing)->isChecked() ? 1 : 0;
    equalToWhite_ = FindCtl<QCheckBox>(window_, kCtlTvqEqualToWhite)->isChecked() ? 1 : 0;
    DDX_ComboExItemData(*noise_, noiseValue_, true);
}

void CThresholdPage::WriteControls() {
    auto* slider = FindCtl<QSlider>(window_, kCtlTvqSlider);
    const QSignalBlocker quiet(slider);
    slider->setValue(slider_);
    FindCtl<QLineEdit>(window_, kCtlTvqCurveEdit)->setText(QString::number(curveEdit_));
    FindCtl<QCheckBox>(window_, kCtlTvqBallpoint)->setChecked(ballpoint_ != 0);
    FindCtl<QCheckBox>(window_, kCtlTvqSmoothing)->setChecked(smoothing_ != 0);
    FindCtl<QCheckBox>(window_, kCtlTvqEqualToWhite)->setChecked(equalToWhite_ != 0);
    DDX_ComboExItemData(*noise_, noiseValue_, false);
}

void CThresholdPage::CopyThresholdDefaults() {
    using X = ImageSlotParamEx;
    CopyDefaultFields({&X::ScanMode, &X::DensityCurveOCR, &X::DensityCurveDTP, &X::GammaCurveOCR, &X::GammaCurveDTP,
                       &X::Smoothing, &X::Filtering, &X::ThresholdLevel, &X::FilterOn, &X::FilterSize2x2,
                       &X::FilterSize3x3, &X::FilterSize4x4, &X::FilterSize5x5});
}

// ---- CImageTvq ----

CImageTvq::CImageTvq() : CThresholdPage(136), gammaCurve_(std::make_unique<CIComboBoxEx>()) {}
CImageTvq::~CImageTvq() = default;

void CImageTvq::BuildControls(QWidget&) {
    MakeControls(true, "OCR &Smoothing");
    gammaCurve_->Attach(FindCtl<QComboBox>(window_, kCtlTvqGammaCurve));
}

void CImageTvq::Refresh() {
    const ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    modeCode_ = x.AutoSeparation != 0 ? 4 : (w.ImageComposition == 2 || w.ImageComposition == 1) ? w.ImageComposition : 0;
    // thresholdScanMode, thresholdCurve and thresholdDensity are the scan
    // mode and the two density-curve words; equalToWhite the threshold level.
    scanMode_ = x.ScanMode;
    auto* slider = FindCtl<QSlider>(window_, kCtlTvqSlider);
    slider->setRange(0, 5);
    slider->setTickInterval(1);
    slider->setPageStep(1);
    slider_ = curveEdit_ = x.DensityCurveOCR;
    density_ = x.DensityCurveDTP == kDensityNormal ? 0 : 1;
    equalToWhite_ = x.ThresholdLevel != 0 ? 1 : 0;
    // The gamma list shows the curves of one scan mode at a time, so the choice for each mode is
    // kept in these two fields until Commit.
    rememberedOcrCurve_ = x.GammaCurveOCR;
    rememberedImageCurve_ = x.GammaCurveDTP;
    FillNoiseList();
    // The controls are written before UpdateGammaCurve, which first reads them back and would
    // otherwise lose the loaded values. It also picks the gamma value, as the list isn't filled
    // for the mode yet.
    WriteControls();
    WriteOwnControls();
    UpdateGammaCurve();
}

void CImageTvq::ReadOwnControls() {
    ReadControls();
    scanMode_ = FindCtl<QRadioButton>(window_, kCtlTvqOcr)->isChecked()     ? 0
                : FindCtl<QRadioButton>(window_, kCtlTvqImage)->isChecked() ? 1
                                                                            : -1;
    density_ = FindCtl<QRadioButton>(window_, kCtlTvqNormal)->isChecked()          ? 0
               : FindCtl<QRadioButton>(window_, kCtlTvqLightDensity)->isChecked() ? 1
                                                                                   : -1;
    DDX_ComboExItemData(*gammaCurve_, gammaCurveValue_, true);
}

void CImageTvq::WriteOwnControls() {
    if (scanMode_ == 0 || scanMode_ == 1) FindCtl<QRadioButton>(window_, scanMode_ ? kCtlTvqImage : kCtlTvqOcr)->setChecked(true);
    if (density_ == 0 || density_ == 1)
        FindCtl<QRadioButton>(window_, density_ ? kCtlTvqLightDensity : kCtlTvqNormal)->setChecked(true);
    DDX_ComboExItemData(*gammaCurve_, gammaCurveValue_, false);
}

// Enables the slider and its labels for OCR or the density pair for image, and refills the gamma
// list with the mode's two curves: values 0 and 1 for OCR, 2 and 3 for image.
void CImageTvq::UpdateGammaCurve() {
    ReadOwnControls();
    const bool ocr = scanMode_ == 0;
    for (int id : {kCtlTvqCurveLabel, kCtlTvqSlider, kCtlTvqLight, kCtlTvqDark, kCtlTvqCurveEdit}) EnableCtl(window_, id, ocr);
    for (int id : {kCtlTvqNormal, kCtlTvqLightDensity}) EnableCtl(window_, id, !ocr);
    gammaCurve_->ResetContent();
    if (ocr) {
        // Replaces the value just read from the old list with the one remembered for this mode, so
        // a caller must have saved the old choice before.
        gammaCurveValue_ = rememberedOcrCurve_;
        AddComboExItemRes(*gammaCurve_, 7240, 0);
        AddComboExItemRes(*gammaCurve_, 7241, 1);
    } else {
        gammaCurveValue_ = rememberedImageCurve_;
        AddComboExItemRes(*gammaCurve_, 7242, 2);
        AddComboExItemRes(*gammaCurve_, 7243, 3);
    }
    WriteControls();
    WriteOwnControls();
}

// Runs when the radio button has already switched but the gamma list still holds the old mode's
// items, so the value itself tells which mode it belongs to: below 2 is OCR. With curve 1 chosen
// under OCR, a click on image saves 1 as the OCR curve, then shows the remembered image curve;
// clicking back brings up 1 again.
void CImageTvq::OnScanModeClicked() {
    const int before = gammaCurveValue_;
    ReadOwnControls();
    // A negative value read from the list falls back to the last known one. If that is negative
    // too, neither remembered curve changes.
    const int current = gammaCurveValue_ < 0 ? before : gammaCurveValue_;
    if (current >= 0 && current < 2)
        rememberedOcrCurve_ = static_cast<WORD>(current);
    else if (current >= 2)
        rememberedImageCurve_ = static_cast<WORD>(current);
    UpdateGammaCurve();
}

void CImageTvq::Commit() {
    ReadOwnControls();
    ImageSlotParamEx& x = WorkingParamEx;
    x.ScanMode = static_cast<WORD>(scanMode_ < 0 ? 0 : scanMode_);
    x.DensityCurveOCR = static_cast<WORD>(slider_);
    x.DensityCurveDTP = density_ == 1 ? kDensityLight : kDensityNormal;
    const WORD current = static_cast<WORD>(gammaCurveValue_ < 0 ? 0 : gammaCurveValue_);
    // The shown curve goes to the field of the current mode and the other field gets its
    // remembered curve. Image mode with 3 shown and OCR curve 1 remembered stores 3 in
    // GammaCurveDTP and 1 in GammaCurveOCR.
    if (scanMode_ == 1) {
        x.GammaCurveOCR = rememberedOcrCurve_;
        x.GammaCurveDTP = current;
    } else {
        x.GammaCurveOCR = current;
        x.GammaCurveDTP = rememberedImageCurve_;
    }
    x.Filtering = ballpoint_ ? 0 : 1;
    x.ThresholdLevel = static_cast<WORD>(equalToWhite_);
    x.Smoothing = static_cast<WORD>(smoothing_);
    const int v = noiseValue_;
    // Exactly one size flag is set for 2 to 5: 4 sets FilterSize4x4 and clears the other three.
    // Zero and a negative value both count as off; FilterOn 0 alone makes RecordNoiseValue return
    // 0.
    if (v > 0) {
        x.FilterOn = 1;
        x.FilterSize5x5 = v == 5;
        x.FilterSize4x4 = v == 4;
        x.FilterSize3x3 = v == 3;
        x.FilterSize2x2 = v == 2;
    } else {
        x.FilterOn = 0;
        x.FilterSize2x2 = 1;
    }
}

void CImageTvq::LoadDefaults() {
    CopyThresholdDefaults();
    Refresh();
}

// ---- CImageTvq3 ----

CImageTvq3::CImageTvq3() : CThresholdPage(137) {}
CImageTvq3::~CImageTvq3() = default;

void CImageTvq3::BuildControls(QWidget&) { MakeControls(false, "OCR &Smoothing/Background Removal"); }

void CImageTvq3::Refresh() {
    const ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    modeCode_ = x.SEE != 0 ? 3
                : x.AutoSeparation != 0 ? 4
                : (w.ImageComposition == 2 || w.ImageComposition == 1) ? w.ImageComposition
                                                                        : 0;
    auto* slider = FindCtl<QSlider>(window_, kCtlTvqSlider);
    const WORD kind = dlgmodel::ModelKind();
    slider->setTickInterval(1);
    slider->setPageStep(1);
    // The slider clamps what it is given: on kind 3 a stored curve of 5 shows as 2, and Commit
    // stores 2.
    slider->setRange(0, kind == 3 ? 2 : 7);
    slider_ = curveEdit_ = x.DensityCurveOCR;
    // On kind 3 the box is disabled below and equalToWhite_ keeps its initial 0, which Commit
    // stores as ThresholdLevel.
    if (kind != 3) equalToWhite_ = x.ThresholdLevel != 0 ? 1 : 0;
    FillNoiseList();
    WriteControls();
    EnableCtl(window_, kCtlTvqEqualToWhite, kind != 3);
    EnableCtl(window_, kCtlTvqNoise, dlgmodel::Feature(9));
    UpdateEnables();
}

void CImageTvq3::UpdateEnables() {
    ReadControls();
    const WORD kind = dlgmodel::ModelKind();
    // Kind 2 offers noise removal only while smoothing is off; for the other kinds the list keeps
    // the state Refresh gave it.
    if (kind == 2) {
        const bool noise = smoothing_ == 0 && dlgmodel::Feature(9);
        EnableCtl(window_, kCtlTvqNoiseLabel, noise);
        EnableCtl(window_, kCtlTvqNoise, noise);
    }
    // Kinds 4 and 5 have the ball-point and smoothing boxes disabled and Equal to White hidden;
    // Commit still stores what these boxes hold, as loaded from the record.
    const bool boxes = kind != 4 && kind != 5;
    EnableCtl(window_, kCtlTvqBallpoint, boxes);
    EnableCtl(window_, kCtlTvqSmoothing, boxes);
    ShowCtl(window_, kCtlTvqEqualToWhite, boxes);
}

void CImageTvq3::Commit() {
    ReadControls();
    ImageSlotParamEx& x = WorkingParamEx;
    // This page has no controls for the scan mode, the density pair or the gamma curves, so they
    // get fixed values: OCR mode, normal density and the first gamma curve that CImageTvq lists
    // for each mode.
    x.ScanMode = 0;
    x.DensityCurveOCR = static_cast<WORD>(slider_);
    x.GammaCurveDTP = 2;
    x.DensityCurveDTP = kDensityNormal;
    x.GammaCurveOCR = 0;
    x.Filtering = ballpoint_ ? 0 : 1;
    x.ThresholdLevel = static_cast<WORD>(equalToWhite_);
    x.Smoothing = static_cast<WORD>(smoothing_);
    const int v = noiseValue_ < 0 ? 0 : noiseValue_;
    // Off clears FilterOn and all four size flags, as 0 matches none of the comparisons; 4 sets
    // FilterOn and FilterSize4x4 only.
    x.FilterOn = v != 0;
    x.FilterSize5x5 = v == 5;
    x.FilterSize4x4 = v == 4;
    x.FilterSize3x3 = v == 3;
    x.FilterSize2x2 = v == 2;
}

void CImageTvq3::LoadDefaults() {
    CopyThresholdDefaults();
    Refresh();
}
