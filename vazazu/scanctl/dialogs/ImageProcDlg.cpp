// The Image Filter page.
#include "vazazu/scanctl/dialogs/ImageProcDlg.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/DefaultSlotRecords.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace {

// Row order sets both the layout and the order in which the buttons join the group. The value is
// the packed edge setting that Commit splits into bytes; the plain 3, 2 and 1 fill only the low
// byte.
constexpr struct {
    int id;
    const char* caption;
    DWORD value;
} kImageProcDlgButtons[] = {
    {kCtlProcNone, "&None", kEdgeNone},
    {kCtlProcEdgeExtract, "Edge E&xtract", kEdgeExtraction},
    {kCtlProcSmoothing, "&Smoothing\n(Background Removal)", kEdgeSmoothing},
    {kCtlProcHigh, "Emphasis &High", 3},
    {kCtlProcMid, "Emphasis &Mid", 2},
    {kCtlProcLow, "Emphasis &Low", 1},
};

constexpr int kStvqControls[] = {kCtlProcStvq, kCtlProcVarianceEdit, kCtlProcVariance,
                                 kCtlProcVarianceLabel, kCtlProcLowLabel, kCtlProcHighLabel};

bool InCarrierSheetMode() { return IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2(); }

}  // namespace

// The SEE and automatic-separation words outrank the composition: with SEE 1, AutoSeparation 1 and
// ImageComposition 2 the kind is 3. The composition decides only when both words are 0.
WORD ImageKindOfWorkingRecord() {
    const ImageSlotParamEx& x = WorkingParamEx;
    const WORD type = WorkingParam.ImageComposition;
    if (x.SEE != 0) return 3;
    if (x.AutoSeparation != 0) return 4;
    return type == 2 ? 2 : type == 1 ? 1 : 0;
}

CImageProcDlg::CImageProcDlg() : CImagePage(508), group_(std::make_unique<CIRadButton>()) {}
// Defined here because the header only forward-declares CIRadButton, and destroying the unique_ptr
// needs the complete type.
CImageProcDlg::~CImageProcDlg() = default;

void CImageProcDlg::BuildControls(QWidget& page) {
    QWidget* w = &page;
    auto* grid = new QGridLayout(w);
    std::vector<QAbstractButton*> buttons;
    int row = 0;
    for (const auto& b : kImageProcDlgButtons) {
        QRadioButton* radio = MakeRadio(w, b.id, b.caption);
        grid->addWidget(radio, row++, 0, 1, 4);
        buttons.push_back(radio);
        QObject::connect(radio, &QRadioButton::clicked, w, [this] { OnEdgeClicked(); });
    }
    group_->Attach(buttons);
    grid->addWidget(MakeCheck(w, kCtlProcMirror, "Mi&rror"), row++, 0, 1, 4);
    grid->addWidget(MakeLabel(w, kCtlProcTitle, "STVQ "), row, 0, 1, 3);
    grid->addWidget(MakeWarningIcon(w, kCtlProcWarning), row++, 3);
    // Hidden and kept out of the grid, this box has no click handler: WriteControls puts stvq_
    // into it and ReadControls takes it back, so it holds the state while the page is open.
    MakeCheck(w, kCtlProcStvq, "")->hide();
    grid->addWidget(MakeLabel(w, kCtlProcVarianceLabel, "&TVQ Variance:"), row, 0);
    grid->addWidget(MakeLabel(w, kCtlProcLowLabel, "Low"), row, 1);
    auto* slider = new QSlider(Qt::Horizontal, w);
    slider->setObjectName(CtlName(kCtlProcVariance));
    grid->addWidget(slider, row, 2);
    grid->addWidget(MakeLabel(w, kCtlProcHighLabel, "High"), row, 3);
    auto* edit = new QLineEdit(w);
    edit->setObjectName(CtlName(kCtlProcVarianceEdit));
    edit->setReadOnly(true);
    edit->setMaximumWidth(40);
    grid->addWidget(edit, row++, 4);
    grid->setRowStretch(row, 1);
    QObject::connect(slider, &QSlider::valueChanged, w, [this] { OnSliderMoved(); });
}

void CImageProcDlg::Refresh() {
    const ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    // 1.
    imageKind_ = ImageKindOfWorkingRecord();
    // 2.
    for (size_t i = 0; i < std::size(kImageProcDlgButtons); ++i) {
        // The value is bound to the position the group reports for the button's id, not to the
        // loop index. On a negative position DestroyParentWindow is called and the rest of the
        // load is skipped.
        const int position = group_->GetRadioGroupIndex(kImageProcDlgButtons[i].id);
        if (position < 0) {
            DestroyParentWindow();
            return;
        }
        group_->SetPositionValue(position, static_cast<int>(kImageProcDlgButtons[i].value));
    }
    // 3. The emphasis level, smoothing and edge-extraction bytes.
    if (x.EdgeExtract != 0 && w.ImageComposition == 0)
        edge_ = kEdgeExtraction;
    else if (x.OutlineSmooth != 0)
        edge_ = kEdgeSmoothing;
    else
        edge_ = x.OutlineEmphasis & 0xFF;
    // 4.
    mirror_ = x.Mirror != 0 ? 1 : 0;
    // 5. The STVQ mode and enable words are the automatic-binarisation words.
    auto* slider = FindCtl<QSlider>(window_, kCtlProcVariance);
    const bool shortRange = dlgmodel::ModelKind() == 3 || dlgmodel::FilterWord2() == 1;
    slider->setRange(1, shortRange ? 3 : 7);
    slider->setTickInterval(1);
    slider->setPageStep(1);
    stvq_ = w.AutoBin != 0 && x.AutoMode == 1 ? 1 : 0;
    slider_ = variance_ = x.AutoBinVariance;
    // Must come before OnModeChanged: ApplyEnabling starts with ReadControls, which would replace
    // the fields just loaded with what the controls showed before.
    WriteControls();
    // 6.
    if (dlgmodel::FloatingSliceWord() != 0) {
        FindCtl<QLabel>(window_, kCtlProcTitle)->setText(DsText(91));
        FindCtl<QLabel>(window_, kCtlProcVarianceLabel)->setText(DsText(92));
    }
    // 7.
    OnModeChanged(imageKind_);
}

void CImageProcDlg::ReadControls() {
    const int value = group_->GetRadioGroupValue();
    if (value >= 0) edge_ = static_cast<DWORD>(value);
    stvq_ = FindCtl<QCheckBox>(window_, kCtlProcStvq)->isChecked() ? 1 : 0;
    mirror_ = FindCtl<QCheckBox>(window_, kCtlProcMirror)->isChecked() ? 1 : 0;
    slider_ = FindCtl<QSlider>(window_, kCtlProcVariance)->value();
    variance_ = FindCtl<QLineEdit>(window_, kCtlProcVarianceEdit)->text().toInt();
}

void CImageProcDlg::WriteControls() {
    // A value no button stands for selects "&None".
    if (!group_->SetRadioGroupValue(static_cast<int>(edge_)))
        FindCtl<QRadioButton>(window_, kCtlProcNone)->setChecked(true);
    FindCtl<QCheckBox>(window_, kCtlProcStvq)->setChecked(stvq_ != 0);
    FindCtl<QCheckBox>(window_, kCtlProcMirror)->setChecked(mirror_ != 0);
    auto* slider = FindCtl<QSlider>(window_, kCtlProcVariance);
    // Without the blocker setValue would run OnSliderMoved; the edit gets its text from variance_
    // below instead.
    const QSignalBlocker quiet(slider);
    slider->setValue(slider_);
    FindCtl<QLineEdit>(window_, kCtlProcVarianceEdit)->setText(QString::number(variance_));
}

void CImageProcDlg::OnModeChanged(WORD imageKind) {
    imageKind_ = imageKind;
    ApplyEnabling();
}

void CImageProcDlg::ApplyEnabling() {
    ReadControls();
    const WORD type = WorkingParam.ImageComposition;
    // Bit 0 of f lets the none, emphasis and smoothing buttons be enabled, bit 1 edge extraction.
    // Kind 0 with STVQ off and composition 0 gives 3, so both; kind 2 gives 0, so neither; kinds
    // 1, 3 and 4 give 1.
    int f = 0;
    switch (imageKind_) {
    case 0: f = stvq_ ? 1 : type == 0 ? 3 : 1; break;
    case 2: f = 0; break;
    default: f = 1; break;
    }
    const bool carrier = InCarrierSheetMode();
    const bool emphasis = dlgmodel::Feature(4) && (f & 1) && !carrier;
    for (int id : {kCtlProcNone, kCtlProcHigh, kCtlProcMid, kCtlProcLow}) EnableCtl(window_, id, emphasis);
    EnableCtl(window_, kCtlProcSmoothing, dlgmodel::Feature(5) && (f & 1) && !carrier);
    EnableCtl(window_, kCtlProcEdgeExtract, dlgmodel::Feature(1) && (f & 2) && !stvq_ && !carrier);
    EnableCtl(window_, kCtlProcMirror, dlgmodel::Feature(3) && !carrier);
    const bool filters = dlgmodel::FilterWord1() != 0 || dlgmodel::FilterWord2() != 0;
    // STVQ counts as active only with a nonzero filter word and for kinds 0 and 4; otherwise the
    // variance controls are disabled even if stvq_ is 1.
    const bool stvq = filters && (imageKind_ == 0 || imageKind_ == 4) && stvq_;
    for (int id : kStvqControls) EnableCtl(window_, id, stvq);
    ShowCtl(window_, kCtlProcWarning, !filters);
    // Edge extraction can't stand beside active STVQ. Both the field and the group are reset,
    // because the next ReadControls would otherwise bring extraction back from the radio button.
    if (stvq && edge_ == kEdgeExtraction) {
        edge_ = kEdgeNone;
        group_->SetRadioGroupValue(static_cast<int>(edge_));
    }
}

void CImageProcDlg::OnEdgeClicked() { ApplyEnabling(); }

// Changes only the edit's text; slider_ and variance_ catch up at the next ReadControls.
void CImageProcDlg::OnSliderMoved() {
    auto* slider = FindCtl<QSlider>(window_, kCtlProcVariance);
    FindCtl<QLineEdit>(window_, kCtlProcVarianceEdit)->setText(QString::number(slider->value()));
}

DWORD CImageProcDlg::PackedValue() {
    ReadControls();
    return edge_;
}

void CImageProcDlg::Commit() {
    ReadControls();
    ImageSlotParamEx& x = WorkingParamEx;
    // Unpacks edge_ so that each value of the button table sets at most one of the three words:
    // 0x1000000 gives EdgeExtract 1, 0x10000 gives OutlineSmooth 1, and 3 gives OutlineEmphasis 3,
    // with the other two 0.
    x.EdgeExtract = static_cast<WORD>((edge_ >> 24) & 0xFF);
    x.OutlineSmooth = static_cast<WORD>((edge_ >> 16) & 0xFF);
    x.OutlineEmphasis = static_cast<WORD>(edge_ & 0xFF);
    x.Mirror = static_cast<WORD>(mirror_);
    x.AutoBinVariance = static_cast<WORD>(slider_);
}

void CImageProcDlg::LoadDefaults() {
    using X = ImageSlotParamEx;
    // AutoBin and AutoMode are not in the list, so Refresh derives the STVQ state from whatever
    // the record already holds in them.
    CopyDefaultFields({&X::OutlineSmooth, &X::EdgeExtract, &X::OutlineEmphasis, &X::AutoBinVariance, &X::Mirror});
    Refresh();
}
