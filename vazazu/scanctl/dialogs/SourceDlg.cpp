// The main settings dialog on Qt Widgets.
#include "vazazu/scanctl/dialogs/SourceDlg.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogPlacement.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/FuncDlg.h"
#include "vazazu/scanctl/dialogs/PaperSizeDlg.h"
#include "vazazu/scanctl/dialogs/PreviewPane.h"
#include "vazazu/scanctl/dialogs/ResoDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlgEdits.h"
#include "vazazu/scanctl/dialogs/SourceDlgHandlers.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/params/ScanWindowSteps.h"
#include "vazazu/scanctl/transfer/SlotImage.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsPublishing.h"

#include "platform/twain/Twain.h"
#include "platform/ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Builds the main settings dialog and keeps its controls, the shared DialogChoices and the
// parameter records in step. A user's choice runs through CSourceDlgImpl::Run: the controls are
// read into DialogChoices, a handler checks and applies them against the values shown before, and
// the outcome is written back. In the other direction RefreshAfterChange loads the controls from
// WorkingParam, with the refreshing flag held so that the resulting signals start no handler. Scan
// and Close first store the controls into the slots and then notify the application. The free
// functions reach the window through CSourceDlg::Instance, and those that fill or show controls do
// so just while a window exists.
QString Name(int id) { return QStringLiteral("ctl%1").arg(id); }

// The image modes the combo offers, with their compositions.
struct ModeRow {
    // Stored as the combo entry's data. Composition 4 is not offered, so index and composition
    // part ways from there (24-bit Color is composition 5 at index 4); look entries up with
    // findData, not by index.
    WORD composition;
    const char* text;
};
constexpr ModeRow kModes[] = {{0, "Black and White"}, {1, "Halftone"}, {2, "Grayscale"}, {3, "Automatic Separation"},
                              {5, "24-bit Color"},   {6, "256 Colors"}, {7, "8 Colors"},  {8, "Grayscale (4 bit)"}};

// The scan types of combo 153, in code order.
constexpr const char* kScanTypes[] = {"ADF (Front Side)",    "ADF (Duplex)",        "Flat Bed",
                                      "Long page (Front Side)", "Long page (Duplex)", "ADF (Back Side)",
                                      "ADF (Virtual Duplex)", "Double-page spread",  "Front-Back combined",
                                      "Clipping (Front)",     "Clipping (Duplex)"};
constexpr const char* kHalftones[] = {"Dither pattern 0", "Dither pattern 1", "Dither pattern 2", "Error diffusion",
                                      "Download pattern"};
constexpr WORD kListedResolutions[] = {100, 150, 200, 240, 300, 400, 600, 1200};
constexpr const char* kPredefineKinds[] = {"Super fine", "Fine", "Normal"};

// The scan-type code that the working record's feeder words stand for.
WORD ScanTypeOfRecord(const ImageSlotParam& w) {
    // The tests run by precedence, as several words can be set at once: the paper supply wins over
    // CombineMode, that over LongPage, then BackSide, then VirtualDuplex. DoubleSide just picks
    // the duplex variant, so LongPage with DoubleSide gives 4 even when BackSide is set. The
    // results are indexes into kScanTypes.
    if (w.PaperSupply != 0) return 2;
    switch (w.CombineMode) {
    case 1: return 7;
    case 2: return 8;
    case 3: return w.DoubleSide ? 10 : 9;
    default: break;
    }
    if (w.LongPage != 0) return w.DoubleSide ? 4 : 3;
    if (w.BackSide != 0) return 5;
    if (w.VirtualDuplex != 0) return 6;
    return w.DoubleSide ? 1 : 0;
}

// findData gives -1 for a value that is not listed, which clears the selection. ReadControls then
// keeps the previous value, so an unlisted value survives a round trip through the controls.
void SelectByData(QComboBox* combo, unsigned value) { combo->setCurrentIndex(combo->findData(value)); }

// The corner text and the picture frame, in pixels.
constexpr int kCornerWidth = 32, kCornerHeight = 20;
constexpr int kFrameWidth = 129, kFrameHeight = 174;

const char* UnitName(WORD unit) { return unit == TWUN_CENTIMETERS ? "cm" : unit == TWUN_PIXELS ? "pixels" : "inches"; }

}  // namespace

// The dialog's widgets.
class CSourceDlgImpl : public QDialog {
public:
    CSourceDlgImpl() {
        setObjectName(QStringLiteral("CSourceDlg"));
        setWindowTitle(QString::fromStdString(LoadDsString(6200)));
        auto* grid = new QGridLayout(this);
        int row = 0;
        // Puts a labelled control on the next grid row and moves row on, which is why companions
        // such as the scroll bar or the \"...\" buttons are placed at row - 1.
        auto add = [&](const char* label, QWidget* w, int labelId = 0) {
            auto* l = new QLabel(QString::fromUtf8(label), this);
            if (labelId) l->setObjectName(Name(labelId));
            grid->addWidget(l, row, 0);
            grid->addWidget(w, row++, 1);
        };
        scanType = new QComboBox(this);
        scanType->setObjectName(Name(kCtlScanType));
        for (WORD i = 0; i < std::size(kScanTypes); ++i) scanType->addItem(QString::fromUtf8(kScanTypes[i]), i);
        add("Scan &Type:", scanType);
        mode = new QComboBox(this);
        mode->setObjectName(Name(kCtlImageMode));
        for (const ModeRow& m : kModes) mode->addItem(QString::fromUtf8(m.text), m.composition);
        add("&Image Mode:", mode);
        halftone = new QComboBox(this);
        halftone->setObjectName(Name(kCtlHalftone));
        for (WORD i = 0; i < std::size(kHalftones); ++i) halftone->addItem(QString::fromUtf8(kHalftones[i]), i);
        add("&Halftone:", halftone);
        resolution = new QComboBox(this);
        resolution->setObjectName(Name(kCtlResolution));
        add("&Resolution:", resolution);
        customResolution = new QLineEdit(this);
        customResolution->setObjectName(Name(kCtlCustomResolution));
        customScroll = new QScrollBar(Qt::Vertical, this);
        customScroll->setObjectName(Name(kCtlCustomScroll));
        add("dpi", customResolution);
        grid->addWidget(customScroll, row - 1, 2);
        predefine = new QCheckBox(QStringLiteral("Predefi&ne"), this);
        predefine->setObjectName(Name(kCtlPredefine));
        grid->addWidget(predefine, row, 1);
        auto* presets = new QPushButton(QStringLiteral("..."), this);
        presets->setObjectName(Name(kCtlPresetResolutions));
        presets->setVisible(false);
        grid->addWidget(presets, row++, 2);
        QObject::connect(presets, &QPushButton::clicked, this, [this] { RunResolutionPresetDialog(this); });
        // This connection does not look at refreshing, so the button follows the check box when
        // code changes it, too.
        QObject::connect(predefine, &QCheckBox::toggled, presets, &QWidget::setVisible);
        predefineKind = new QComboBox(this);
        predefineKind->setObjectName(Name(kCtlPredefineKind));
        for (WORD i = 0; i < std::size(kPredefineKinds); ++i)
            predefineKind->addItem(QString::fromUtf8(kPredefineKinds[i]), i);
        predefineKind->setVisible(false);
        grid->addWidget(predefineKind, row++, 1);
        paper = new QComboBox(this);
        paper->setObjectName(Name(kCtlPaperCombo));
        add("Paper Si&ze:", paper, kCtlPaperLabel);
        customPaper = new QPushButton(QStringLiteral("..."), this);
        customPaper->setObjectName(Name(kCtlCustomPaper));
        grid->addWidget(customPaper, row - 1, 2);
        QObject::connect(customPaper, &QPushButton::clicked, this, [this] { RunPaperSizeListDialog(this); });
        blackWhite = new QComboBox(this);
        blackWhite->setObjectName(Name(kCtlBlackWhite));
        blackWhite->addItem(QStringLiteral("Standard"), 0);
        blackWhite->addItem(QStringLiteral("Advanced"), 1);
        add("Bl&ack/White:", blackWhite);
        advance = new QPushButton(QStringLiteral("Ad&vance..."), this);
        advance->setObjectName(Name(kCtlAdvance));
        grid->addWidget(advance, row - 1, 2);
        individual = new QCheckBox(QStringLiteral("Individ&ual Setting"), this);
        individual->setObjectName(Name(kCtlIndividual));
        grid->addWidget(individual, row++, 1);
        multiImage = new QCheckBox(QStringLiteral("Enable &Multi Image"), this);
        multiImage->setObjectName(Name(kCtlMultiImage));
        grid->addWidget(multiImage, row++, 1);
        duplex = new QCheckBox(QStringLiteral("&Duplex"), this);
        duplex->setObjectName(Name(kCtlDuplex));
        grid->addWidget(duplex, row++, 1);
        // Brightness, contrast and threshold: a slider with its number edit;
        // the slider types its position into the edit.
        auto level = [&](int sliderId, int editId, const char* label, int (CSourceDlg::*handler)()) {
            auto* s = new QSlider(Qt::Horizontal, this);
            s->setObjectName(Name(sliderId));
            s->setRange(1, 255);
            auto* e = new QLineEdit(this);
            e->setObjectName(Name(editId));
            e->setMaxLength(3);
            add(label, s);
            grid->addWidget(e, row - 1, 2);
            QObject::connect(e, &QLineEdit::editingFinished, this, [this, handler] {
                if (!refreshing) (CSourceDlg::Instance().*handler)();
            });
            QObject::connect(s, &QSlider::valueChanged, this, [this, e, handler](int value) {
                if (refreshing) return;
                e->setText(QString::number(value));
                (CSourceDlg::Instance().*handler)();
            });
            return s;
        };
        brightness = level(kCtlBrightness, kCtlBrightnessEdit, "&Brightness:", &CSourceDlg::OnBrightnessEdit);
        contrast = level(kCtlContrast, kCtlContrastEdit, "&Contrast:", &CSourceDlg::OnContrastEdit);
        threshold = level(kCtlThreshold, kCtlThresholdEdit, "&Threshold:", &CSourceDlg::OnThresholdEdit);
        unit = new QLabel(this);
        unit->setObjectName(Name(kCtlUnit));
        add("Unit:", unit);
        // The order left, top, width, length is shared by the ids, labels, handlers, the area
        // array and ScanAreaValueTexts; change it in all of them together.
        const int areaIds[] = {kCtlLeft, kCtlTop, kCtlWidth, kCtlLength};
        const char* areaLabels[] = {"Left:", "Top:", "Width:", "Length:"};
        int (CSourceDlg::*areaHandlers[])() = {&CSourceDlg::OnLeftEdit, &CSourceDlg::OnTopEdit,
                                               &CSourceDlg::OnWidthEdit, &CSourceDlg::OnLengthEdit};
        for (int i = 0; i < 4; ++i) {
            area[i] = new QLineEdit(this);
            area[i]->setObjectName(Name(areaIds[i]));
            add(areaLabels[i], area[i]);
            // The handler is copied into h, since areaHandlers and i are gone when the signal
            // arrives.
            QObject::connect(area[i], &QLineEdit::editingFinished, this, [this, h = areaHandlers[i]] {
                if (!refreshing) (CSourceDlg::Instance().*h)();
            });
        }
        auto* estimate = new QLabel(this);
        estimate->setObjectName(Name(kCtlImageSizeEstimate));
        add("Image size:", estimate);
        templ = new QComboBox(this);
        templ->setObjectName(Name(kCtlTemplate));
        add("Setting &Template:", templ);
        // The picture: the corner text (226) at the client origin and the
        // frame (217) beside and below it fix its place and size; the pane
        // lies over both at the origin and the other controls sit right of it.
        previewText = new QLabel(this);
        previewText->setObjectName(Name(kCtlPreviewText));
        previewText->setAlignment(Qt::AlignCenter);
        // The corner text and the frame are kept out of the grid so that their size stays as set
        // here. It must be set before the pane is made, because PreviewControlSizes reads it from
        // the widgets.
        previewText->setGeometry(0, 0, kCornerWidth, kCornerHeight);
        previewFrame = new QFrame(this);
        previewFrame->setObjectName(Name(kCtlPreviewFrame));
        previewFrame->setFrameShape(QFrame::Box);
        previewFrame->setGeometry(kCornerWidth, kCornerHeight, kFrameWidth, kFrameHeight);
        preview = new PreviewPane(PreviewControlSizes(), this);
        preview->move(0, 0);
        preview->raise();
        preview->setScanAreaShown([] { ShowScanAreaValues(CSourceDlg::Instance()); });
        grid->setContentsMargins(preview->width() + grid->contentsMargins().left(), grid->contentsMargins().top(),
                                 grid->contentsMargins().right(), grid->contentsMargins().bottom());
        row++;
        scan = new QPushButton(QStringLiteral("&Scan"), this);
        scan->setObjectName(Name(kCtlScan));
        close = new QPushButton(QStringLiteral("&Close"), this);
        close->setObjectName(Name(kCtlClose));
        grid->addWidget(scan, row, 1);
        grid->addWidget(close, row, 2);
        auto* option = new QPushButton(QStringLiteral("&Option..."), this);
        option->setObjectName(Name(kCtlOption));
        grid->addWidget(option, row, 0);
        QObject::connect(option, &QPushButton::clicked, this, [this] { RunOptionDialog(this); });
        QObject::connect(scan, &QPushButton::clicked, this, [this] { OnScan(); });
        QObject::connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
        // The mode handler takes its value straight from the combo and stores it; Run with a null
        // handler then brings DialogChoices and the shown values up to date.
        QObject::connect(mode, &QComboBox::currentIndexChanged, this, [this] {
            if (refreshing) return;
            CSourceDlg::Instance().OnImageModeChange();
            Run(nullptr);
        });
        // The choice handlers: the controls are read back, the handler checks
        // and applies the choice (or puts the previous one back) and the
        // controls show the outcome.
        auto wire = [this](QComboBox* combo, int (*handler)(const SourceDlgChoices&)) {
            QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this, handler] {
                if (!refreshing) Run(handler);
            });
        };
        // The scan-type and halftone combos were filled before these connections, so the index
        // change caused by their first entry starts no handler. Entries added later need
        // refreshing held.
        wire(resolution, OnResolutionChange);
        wire(predefineKind, OnComboChange165);
        wire(paper, OnPaperSizeChange);
        wire(scanType, OnScanTypeChange);
        wire(halftone, OnHalftoneChange);
        // The custom resolution edit and its spin arrows.
        QObject::connect(customResolution, &QLineEdit::editingFinished, this, [this] {
            // The edit counts only while the resolution choice is 0, the Custom entry; with a
            // listed resolution, leaving the field changes nothing.
            if (!refreshing && DialogChoices().resolution == 0) CSourceDlg::Instance().OnResolutionChange();
        });
        QObject::connect(customScroll, &QScrollBar::actionTriggered, this, [this](int action) {
            if (refreshing) return;
            // On a vertical scroll bar the up arrow is the subtracting step, so it is mapped to +1
            // and the down arrow to -1. The bar serves as a pair of arrows and its own position is
            // not used.
            if (action == QAbstractSlider::SliderSingleStepSub) StepResolution(CSourceDlg::Instance(), +1);
            if (action == QAbstractSlider::SliderSingleStepAdd) StepResolution(CSourceDlg::Instance(), -1);
        });
        QObject::connect(predefine, &QCheckBox::toggled, this, [this](bool on) { predefineKind->setVisible(on); });
        QObject::connect(advance, &QPushButton::clicked, this, [] { CSourceDlg::Instance().OnAdvancedImage(); });
        SetLabelBuddies(this);
    }

    // An edit that loses the focus while the dialog goes away reports no
    // change to a dialog that no longer exists.
    ~CSourceDlgImpl() override {
        // The base class deletes the child widgets after this body has run, and
        // CSourceDlg::Destroy clears impl_ only after the delete. A handler started in between
        // would pass its null check and use a half-destroyed window.
        for (QLineEdit* edit : findChildren<QLineEdit*>()) QObject::disconnect(edit, nullptr, this, nullptr);
    }

    // The client sizes of the corner text and the frame, read afresh.
    PreviewControls PreviewControlSizes() const {
        return PreviewControls{previewText->width(), previewText->height(), previewFrame->width(),
                               previewFrame->height()};
    }
    // The pane's inputs from the controls, the current paper and the scan
    // window's overscan code; true when the paper is not the one laid out.
    bool TakePreviewInputs() {
        preview->setControls(PreviewControlSizes());
        // Only the low word holds the code.
        preview->setOverscanCode(static_cast<int>(GetOverscanCode(0) & 0xFFFF));
        const PreviewPaper paper{CurrentPaperEntry.Width, CurrentPaperEntry.Length};
        // Compares with the paper last laid out, not with the pane's last input, and does not
        // update laidOutPaper. The change is therefore reported on each call until LayOutPreview
        // records the new paper.
        const bool changed = paper.width != laidOutPaper.width || paper.length != laidOutPaper.length;
        preview->setPaper(paper);
        return changed;
    }
    // Lays the page out anew, draws its whole-page outline and places the
    // outline of the region.
    void LayOutPreview() {
        // The inputs go in first, because the scale, the picture and the region outline are worked
        // out from them in that order. Recording the paper here is what lets RefreshAfterChange
        // skip the work while the paper stays the same.
        TakePreviewInputs();
        laidOutPaper = PreviewPaper{CurrentPaperEntry.Width, CurrentPaperEntry.Length};
        preview->GetPreviewScale();
        preview->RepaintPreview();  // the whole-page outline on a fresh picture
        preview->LayoutPreviewArea();
    }

    // Reads the controls into the dialog's values (UpdateData TRUE).
    void ReadControls() {
        SourceDlgChoices& d = DialogChoices();
        // A combo without a selection has invalid data; the fallback then keeps the value held so
        // far instead of turning it into 0, which for the resolution would mean Custom.
        auto data = [](QComboBox* c, WORD fallback) {
            const QVariant v = c->currentData();
            return v.isValid() ? static_cast<WORD>(v.toUInt()) : fallback;
        };
        d.resolution = data(resolution, d.resolution);
        bool ok = false;
        const unsigned custom = customResolution->text().toUInt(&ok);
        // Text that is no number, 0, or more than a WORD can hold leaves the previous value:
        // \"70000\" is ignored, not cut to 4464. WriteControls then shows the kept value again.
        if (ok && custom > 0 && custom <= 0xFFFF) d.customResolution = static_cast<WORD>(custom);
        d.predefinedKind = data(predefineKind, d.predefinedKind);
        d.imageMode = data(mode, d.imageMode);
        d.scanType = data(scanType, d.scanType);
        d.halftone = data(halftone, d.halftone);
        d.paperCode = data(paper, d.paperCode);
        d.individualSetting = individual->isChecked();
        d.multiImage = multiImage->isChecked();
    }
    // Writes the dialog's values into the controls (UpdateData FALSE).
    void WriteControls() {
        // The flag is saved and put back instead of cleared, since RefreshAfterChange calls this
        // in the middle of its own refresh and goes on changing controls afterwards.
        const bool was = refreshing;
        refreshing = true;
        const SourceDlgChoices& d = DialogChoices();
        // A resolution outside the list, say 260, gets an entry of its own so that it can be
        // selected. 0 is left out because it is the data of the Custom entry.
        if (resolution->findData(d.resolution) < 0 && d.resolution != 0)
            resolution->addItem(QString::number(d.resolution), d.resolution);
        SelectByData(resolution, d.resolution);
        customResolution->setText(QString::number(d.customResolution));
        customResolution->setMaxLength(d.customEditLimit);
        customResolution->setEnabled(d.customControlsEnabled);
        customScroll->setEnabled(d.customControlsEnabled && (d.upArrowEnabled || d.downArrowEnabled));
        SelectByData(predefineKind, d.predefinedKind);
        SelectByData(mode, d.imageMode);
        SelectByData(scanType, d.scanType);
        SelectByData(halftone, d.halftone);
        SelectByData(paper, d.paperCode);
        individual->setChecked(d.individualSetting);
        multiImage->setChecked(d.multiImage);
        // Snapshot for the next Run: its handler receives these values as the previous choice and
        // can go back to them.
        shown = d;
        refreshing = was;
    }
    // One choice: read back, check and apply against the values shown
    // before, show the outcome.
    void Run(int (*handler)(const SourceDlgChoices&)) {
        // ReadControls overwrites DialogChoices but not shown, so during the handler the first
        // holds the new choice and the second the old one. The write at the end makes them equal
        // again, whatever the handler decided.
        ReadControls();
        if (handler) handler(shown);
        WriteControls();
    }
    // The resolution list of the model: the listed resolutions within its
    // range and the custom entry.
    void FillResolutionCombo() {
        resolution->clear();
        // A limit of 0 means no limit on that side. With 150 and 600 the combo lists 150, 200,
        // 240, 300, 400, 600 and Custom. Clearing and filling emit index changes, so the caller
        // must hold refreshing.
        const WORD low = model::Row().MinResolution, high = model::Row().MaxResolution;
        for (WORD r : kListedResolutions)
            if ((low == 0 || r >= low) && (high == 0 || r <= high)) resolution->addItem(QString::number(r), r);
        resolution->addItem(QStringLiteral("Custom"), 0);
    }

    // The read is prepared from the settings as they now stand, as an
    // enable without the dialog does at its first triplet: the edited slot
    // stored, the multi-image scan flag and the output mode's settings, and
    // the window records the device is sent.
    void OnScan() {
        // 0xFFFF selects every slot. The controls are stored before the settings are published,
        // and the application is told last, when the read is ready.
        CSourceDlg::Instance().ApplyControlsToSlots(0xFFFF);
        PublishSettingsToCaps(0, 0, &WorkingParam);
        PrepareMultiImageRead();
        NotifyXferReady();
    }
    void OnClose() {
        // Closing also stores the controls, so edits are kept when nothing is scanned. In a
        // set-up-only use the button ends the set-up with OK; otherwise it asks the application to
        // close the source.
        CSourceDlg::Instance().ApplyControlsToSlots(0xFFFF);
        if (setupOnly) NotifyCloseDSOk();
        else NotifyCloseDSRequest();
    }

    QComboBox* mode = nullptr;
    QComboBox* scanType = nullptr;
    QComboBox* halftone = nullptr;
    QComboBox* resolution = nullptr;
    QLineEdit* customResolution = nullptr;
    QScrollBar* customScroll = nullptr;
    QCheckBox* predefine = nullptr;
    QComboBox* predefineKind = nullptr;
    QComboBox* paper = nullptr;
    QPushButton* customPaper = nullptr;
    QCheckBox* individual = nullptr;
    QCheckBox* multiImage = nullptr;
    QComboBox* blackWhite = nullptr;
    QPushButton* advance = nullptr;
    SourceDlgChoices shown;  // the values the controls show
    QCheckBox* duplex = nullptr;
    QSlider* brightness = nullptr;
    QSlider* contrast = nullptr;
    QSlider* threshold = nullptr;
    QLabel* unit = nullptr;
    QLineEdit* area[4] = {};
    QComboBox* templ = nullptr;
    QLabel* previewText = nullptr;
    QFrame* previewFrame = nullptr;
    PreviewPane* preview = nullptr;
    PreviewPaper laidOutPaper{};  // the paper the picture was last laid out for
    QPushButton* scan = nullptr;
    QPushButton* close = nullptr;
    bool setupOnly = false;
    // True while code, not the user, changes the controls; most signal handlers return at once
    // then. Code that fills or selects in a combo must hold it, or each change would be taken for
    // a user's choice and applied to the records.
    bool refreshing = false;
};

CSourceDlg& CSourceDlg::Instance() {
    static CSourceDlg dialog;
    return dialog;
}

bool CSourceDlg::Create() {
    // Calling it again is harmless: an existing window is kept and not refreshed. impl_ has to be
    // assigned before RefreshAfterChange, which does nothing without a window. The window stays
    // hidden until Show.
    if (impl_) return true;
    if (!plat::PrepareWidgetThread()) return false;
    impl_ = new CSourceDlgImpl;
    RefreshAfterChange(1, 0);
    return true;
}

bool CSourceDlg::Exists() const { return impl_ != nullptr; }
void* CSourceDlg::Window() const { return impl_; }
void CSourceDlg::Show() {
    if (!impl_) return;
    impl_->show();
    shown_ = true;
    impl_->raise();
    // Laid out on each Show, even for an unchanged paper, whereas RefreshAfterChange does it just
    // for a new one.
    impl_->LayOutPreview();
}
void CSourceDlg::Hide() {
    if (impl_) impl_->hide();
}
void CSourceDlg::Destroy() {
    // The position is saved while the window still exists, and only if it was shown at some time;
    // hiding it does not reset shown_. A window that was merely created must not overwrite the
    // remembered position.
    if (impl_ && shown_) {
        SourceOptionsBlock& o = SourceOptions();
        SaveDialogPosition(impl_, o.SrcDialogXPos, o.SrcDialogYPos);
    }
    if (impl_) impl_->hide();
    delete impl_;
    impl_ = nullptr;
    shown_ = false;
}

void CSourceDlg::RestorePosition() {
    const SourceOptionsBlock& o = SourceOptions();
    RestoreDialogPosition(impl_, o.SrcDialogXPos, o.SrcDialogYPos);
}

void CSourceDlg::SetSetupOnly(bool setupOnly) {
    if (!impl_) return;
    // OnClose reads this flag to choose its notification, so the flag and the button text have to
    // change together.
    impl_->setupOnly = setupOnly;
    impl_->scan->setEnabled(!setupOnly);
    impl_->close->setText(setupOnly ? QStringLiteral("OK") : QStringLiteral("&Close"));
    if (setupOnly) impl_->close->setFocus();
}

void CSourceDlg::RefreshAfterChange(int, int) {
    if (!impl_) return;
    CSourceDlgImpl& d = *impl_;
    // Held to the end of the function, over the filling of the lists as well as the selections.
    d.refreshing = true;
    const ImageSlotParam& w = WorkingParam;
    d.mode->setCurrentIndex(d.mode->findData(w.ImageComposition));
    d.FillResolutionCombo();
    FillPaperSizeCombo();
    SourceDlgChoices& c = DialogChoices();
    // With a custom resolution the list shows Custom (0) while the edit keeps the dpi:
    // CustomResoEnable set and XResolution 260 give resolution 0 and customResolution 260.
    c.resolution = w.CustomResoEnable ? 0 : w.XResolution;
    c.customResolution = w.XResolution;
    c.customControlsEnabled = w.CustomResoEnable != 0;
    // Kinds 0 to 2 match the entries of kPredefineKinds; a larger stored value is shown as the
    // first one.
    c.predefinedKind = w.PredefineReso <= 2 ? w.PredefineReso : 0;
    c.imageMode = w.ImageComposition;
    c.scanType = ScanTypeOfRecord(w);
    c.halftone = w.HalfTone;
    c.paperCode = w.PaperSize;
    // The visibility connections of this box ignore refreshing, so clearing a checked box also
    // hides the preset combo and the \"...\" button.
    d.predefine->setChecked(false);
    // Comes after the lists are filled, because the values can be selected only among existing
    // entries.
    d.WriteControls();
    d.duplex->setChecked(w.DoubleSide != 0);
    ShowToneValues(*this);
    ShowScanAreaValues(*this);
    ShowImageSizeEstimate(*this);
    // The inputs are handed over on each refresh; the costlier layout runs only when the paper's
    // width or length differs from the one laid out last.
    if (d.TakePreviewInputs()) d.LayOutPreview();
    d.templ->clear();
    d.templ->addItem(QStringLiteral("Current Setting"), 0);
    for (WORD n : SettingsTemplateFile().Templates()) d.templ->addItem(QStringLiteral("Template %1").arg(n), n);
    d.refreshing = false;
}

void CSourceDlg::OnImageModeChange() {
    if (!impl_) return;
    const WORD composition = static_cast<WORD>(impl_->mode->currentData().toUInt());
    ForThree([&](ImageSlotParam& r) {
        r.ImageComposition = composition;
        // ColorReduce follows from the composition and must be stored with it: 6 (256 Colors)
        // gives 8, 7 (8 Colors) and 8 (4-bit grayscale) give 4, and the others reset it to 0, so
        // that no reduction is left over from an earlier mode.
        r.ColorReduce = composition == 6 ? 8 : (composition == 7 || composition == 8) ? 4 : 0;
    });
    // Comes after the records hold the new composition.
    ResolveModelVariant();
}

void CSourceDlg::ApplyControlsToSlots(WORD selector) {
    if (!impl_) return;
    CSourceDlgImpl& d = *impl_;
    auto apply = [&](ImageSlotParam& r) {
        r.ImageComposition = static_cast<WORD>(d.mode->currentData().toUInt());
        r.XResolution = DialogChoices().customResolution;
        ApplyToneValues(*this, r);
        r.DoubleSide = d.duplex->isChecked() ? 1 : 0;
        const QVariant paper = d.paper->currentData();
        // Without a selected paper the slot keeps its own, instead of getting code 0.
        if (paper.isValid()) r.PaperSize = static_cast<WORD>(paper.toUInt());
    };
    // The selector is a bit mask of slots. Bits above kSelectSlot3 are ignored, which makes 0xFFFF
    // mean all of them, and a slot for which no record is returned is skipped.
    for (WORD bit = 1; bit <= kSelectSlot3; bit = static_cast<WORD>(bit << 1)) {
        if ((selector & bit) == 0) continue;
        if (ImageSlotParam* r = GetImageSlotParam(bit, MultiImageParam)) apply(*r);
    }
    // The slots may have received another paper, and the preview takes its page size from
    // CurrentPaperEntry. An unknown paper code leaves the entry as it was.
    if (const PaperSizeEntry* e = FindPaperSizeEntry(WorkingParam.PaperSize)) CurrentPaperEntry = *e;
}

int CreateModelessDialog(CSourceDlg& dialog) { return dialog.Create() ? 1 : 0; }

PreviewPane* SourceDlgPreview() {
    // Window hands out the CSourceDlgImpl pointer as void*, so it has to be cast back to exactly
    // that type. The result is null while no dialog exists, and callers must check it.
    auto* impl = static_cast<CSourceDlgImpl*>(CSourceDlg::Instance().Window());
    return impl ? impl->preview : nullptr;
}

void RelayPreviewForNewLayout() {
    auto* impl = static_cast<CSourceDlgImpl*>(CSourceDlg::Instance().Window());
    // A hidden window is skipped, as Show lays the preview out anew.
    if (!impl || !impl->isVisible()) return;
    PreviewPane& pane = *impl->preview;
    // The new paper is not recorded in laidOutPaper here, so a later RefreshAfterChange still does
    // the full layout when the paper has changed.
    impl->TakePreviewInputs();
    pane.DrawPreviewCrosshair();
    pane.LayoutPreviewArea();
    pane.DrawPreviewCrosshair2();
    pane.UpdatePreviewLayout(true);
    pane.RepaintPreview();
}

void FillPaperSizeCombo() {
    const ImageSlotParam& w = WorkingParam;
    // The custom sizes go into the paper table before the window is looked for, so the table is
    // brought up to date without a dialog, too. This function does not hold refreshing itself;
    // callers with a window must.
    const DWORD sizes[3][2] = {{w.CustomWidth, w.CustomLength}, {w.CustomWidth2, w.CustomLength2},
                               {w.CustomWidth3, w.CustomLength3}};
    const WORD codes[3] = {kPaperCustom, kPaperCustom2, kPaperCustom3};
    for (int i = 0; i < 3; ++i) {
        // A custom paper with no width or no length counts as not set up, and its table entry is
        // left alone.
        if (sizes[i][0] == 0 || sizes[i][1] == 0) continue;
        PaperSizeEntry* e = FindPaperSizeEntry(codes[i]);
        e->Width = sizes[i][0];
        e->Length = sizes[i][1];
    }
    auto* impl = static_cast<CSourceDlgImpl*>(CSourceDlg::Instance().Window());
    if (!impl) return;
    QComboBox* combo = impl->paper;
    combo->clear();
    const bool carrier = GetCarrierSheetMode3StateOf(w) != 0;
    // In carrier-sheet mode 3 the papers come from list 29, otherwise from the list of the current
    // model record.
    const WORD* list = carrier ? PaperListOfType(29) : PaperListOfType(CurrentModelRecord.BufferMode);
    // The list ends with 0xFFFF, and a null list leaves the combo empty. Papers the working record
    // does not support are left out, so its own paper may be missing and the combo then shows no
    // selection.
    for (; list && *list != 0xFFFF; ++list)
        if (IsPaperSizeSupported(w, *list)) combo->addItem(QString::fromUtf8(PaperSizeName(*list)), *list);
    combo->setCurrentIndex(combo->findData(w.PaperSize));
    FitComboDropWidth(combo);
    if (auto* label = impl->findChild<QLabel*>(Name(kCtlPaperLabel)))
        label->setText(carrier ? QStringLiteral("Paper Si&ze (Carrier Sheet):") : QStringLiteral("Paper Si&ze:"));
}

void LoadScanAreaFromPaper() {
    // Resets the region to the whole page: offsets 0 and the paper's full width and length. For an
    // unknown paper code nothing is touched, neither the current entry nor the regions.
    const PaperSizeEntry* e = FindPaperSizeEntry(WorkingParam.PaperSize);
    if (!e) return;
    CurrentPaperEntry = *e;
    auto write = [&](ImageSlotParam& r) {
        r.RegionLeft = r.RegionTop = 0;
        r.RegionWidth = e->Width;
        r.RegionLength = e->Length;
    };
    ForThree(write);
    ForSlots(write);
}

std::vector<std::string> ScanAreaValueTexts() {
    // Regions are stored in 1/12000 inch. A width of 102000 becomes 8.50 inches, 21.59 cm, or 2550
    // pixels at 300 dpi (102000 x 300 / 12000). The pixel product is formed in 64 bits, since a
    // large region times the resolution can exceed 32 bits. Units other than centimetres and
    // pixels are shown as inches.
    const WORD unit = GetUnitCode();
    const ImageSlotParam& w = WorkingParam;
    const DWORD values[4] = {w.RegionLeft, w.RegionTop, w.RegionWidth, w.RegionLength};
    std::vector<std::string> out;
    for (DWORD v : values) {
        char text[32];
        if (unit == TWUN_CENTIMETERS)
            std::snprintf(text, sizeof text, "%.2f", v / 12000.0 * 2.54);
        else if (unit == TWUN_PIXELS)
            std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(static_cast<uint64_t>(v) * w.XResolution / 12000));
        else
            std::snprintf(text, sizeof text, "%.2f", v / 12000.0);
        out.emplace_back(text);
    }
    return out;
}

void ShowScanAreaValues(CSourceDlg& dialog) {
    auto* impl = static_cast<CSourceDlgImpl*>(dialog.Window());
    if (!impl) return;
    // Needs no refreshing flag: setText does not emit editingFinished, so the area handlers stay
    // quiet.
    const std::vector<std::string> texts = ScanAreaValueTexts();
    for (int i = 0; i < 4; ++i) impl->area[i]->setText(QString::fromStdString(texts[i]));
    impl->unit->setText(QString::fromUtf8(UnitName(GetUnitCode())));
}

void FillFrontImageInfo(TW_IMAGEINFO* info) {
    if (!info) return;
    const ImageSlotParam& w = WorkingParam;
    *info = TW_IMAGEINFO{};
    info->XResolution.Whole = static_cast<TW_INT16>(w.XResolution);
    info->YResolution.Whole = static_cast<TW_INT16>(w.YResolution);
    // Converts 1/12000 inch to pixels and drops the fraction; the product is widened to 64 bits
    // first. A length of 132000 at 300 dpi gives 3300 lines.
    info->ImageWidth = static_cast<TW_INT32>(static_cast<uint64_t>(w.RegionWidth) * w.XResolution / 12000);
    info->ImageLength = static_cast<TW_INT32>(static_cast<uint64_t>(w.RegionLength) * w.YResolution / 12000);
    const WORD depth = GetReadBitDepth(WorkingParamEx, nullptr, 0, w);
    const bool rgb = depth == 24;
    info->SamplesPerPixel = rgb ? 3 : 1;
    // A depth of 24 is reported as three samples of 8 bits, and other depths as one sample of that
    // depth, so 8-bit grayscale is one sample of 8. The samples not set here stay 0 from the reset
    // above.
    for (int i = 0; i < info->SamplesPerPixel; ++i) info->BitsPerSample[i] = static_cast<TW_INT16>(rgb ? 8 : depth);
    info->BitsPerPixel = static_cast<TW_INT16>(depth);
    info->PixelType = static_cast<TW_INT16>(PixelTypeOfComposition(w.ImageComposition));
    // Preset in case the query leaves the value untouched.
    WORD compression = TWCP_NONE;
    GetSlotCompressionOfWorking(&compression, nullptr, 0);
    info->Compression = compression;
    // A multi-image side's images each take their slot's image mode.
    ApplySlotImageInfo(info);
}

WORD CheckSupportDllVersion(WORD* major, WORD* minor) {
    // Without the support library the version is reported as 0.1 together with code 267, and the
    // library is not called. Either pointer may be null in this case.
    if (!IsSupportDllBound()) {
        if (major) *major = 0;
        if (minor) *minor = 1;
        return 267;
    }
    return supportlib::SC_CheckDLLVersion(major, minor);
}

bool CRztsFile::PrepareTemplateList() {
    // Leaves an empty list and reports success; the template combo then shows only \"Current
    // Setting\".
    templates_.clear();
    return true;
}

CRztsFile& SettingsTemplateFile() {
    static CRztsFile file;
    return file;
}

int CallAppMemberHelper() { return SettingsTemplateFile().PrepareTemplateList() ? 1 : 0; }

bool ChooseSettingsTemplate(WORD number) {
    // Number 0 stands for the current setting and is accepted without a lookup. Another number
    // must be listed and at most 99; if it is refused, the slots keep the template number they
    // had.
    if (number != 0) {
        bool listed = false;
        for (WORD n : SettingsTemplateFile().Templates()) listed = listed || n == number;
        if (!listed || number > 99) return false;
    }
    SetMultiImageSlotsSettingTemplateNumber(number);
    return true;
}

// ---- The paper and duplex helpers of the carrier-sheet modes ----

namespace {

bool HasFlagA() { return (model::ModelFlags334() & 0x100000) != 0; }
bool HasMultiImageFlagM() {
    return (model::ModelFlags326() & 0x2000000) != 0 && (model::MultiImageFlags() & 0x1) != 0;
}

// The support library limits ICAP_SUPPORTEDSIZES to what the device offers.
bool SizesLimited() {
    // An unbound library counts as no limit, so all papers are offered. SizeItemExists does not
    // check the binding itself, so call it only after this has returned true, as both fill
    // functions do.
    if (!IsSupportDllBound()) return false;
    int limited = 0;
    supportlib::CAP_GetLimitationMode(ICAP_SUPPORTEDSIZES, &limited);
    return limited != 0;
}
bool SizeItemExists(WORD item) {
    int current = 0;
    return supportlib::CAP_CheckItemExist(ICAP_SUPPORTEDSIZES, &item, &current) != 0;
}

// "Individ&ual Setting": the value it shows and whether it may be used.
void ShowIndividualSetting(CSourceDlgImpl& d, bool value) {
    // Types 1 and 4 are the ADF and long-page duplex scans. The box can be used only when it shows
    // true and one of these is selected; a missing selection reads as 0 and so disables it.
    const WORD type = static_cast<WORD>(d.scanType->currentData().toUInt());
    d.individual->setChecked(value);
    d.individual->setEnabled(value && (type == 1 || type == 4));
}

}  // namespace

void FillCarrierSheetSizeCombo() {
    std::vector<WORD> offered;
    const bool limited = SizesLimited();
    WORD item = 0;
    for (const WORD* list = PaperListOfType(model::ScannerType()); list && *list != 0xFFFF; ++list) {
        WORD code = 0;
        switch (*list) {
        // Papers 3, 13 and 19 of the model's list stand for the carrier-sheet codes 34, 35 and 36;
        // item is the supported-size value asked from the library when it limits the sizes. Other
        // papers are passed over and leave item as it was.
        case 3: code = 34, item = 1; break;
        case 13: code = 35, item = 2; break;
        case 19: code = 36, item = 3; break;
        default: continue;
        }
        if (!limited || SizeItemExists(item)) offered.push_back(code);
    }
    // The automatic detection entry is asked with the last item examined.
    if (HasFlagA() && (!limited || SizeItemExists(item))) offered.push_back(37);
    // The combo must not stay empty, so when nothing was accepted the three basic codes are
    // offered regardless.
    if (offered.empty()) offered = {34, 35, 36};

    ImageSlotParam& w = WorkingParam;
    WORD code = w.PaperSize;
    // Moves the current paper to its carrier-sheet code: 13 becomes 35 and 19 becomes 36, while 34
    // to 37 stay. Everything else, paper 3 included, becomes 34.
    if (code == 13) code = 35;
    else if (code == 19) code = 36;
    else if (code < 34 || code > 37) code = 34;
    // Written to the five records together so that they agree on the paper, and done before the
    // window check, so it happens without a dialog as well.
    for (ImageSlotParam* r : {&w, &FrontSideStore.param, &BackSideStore.param, &CarrierSheetSetA.param,
                              &CarrierSheetSetB.param})
        r->PaperSize = code;

    auto* impl = static_cast<CSourceDlgImpl*>(CSourceDlg::Instance().Window());
    if (!impl) return;
    const bool was = impl->refreshing;
    impl->refreshing = true;
    impl->paper->clear();
    for (WORD c : offered) impl->paper->addItem(QString::fromUtf8(PaperSizeName(c)), c);
    SelectByData(impl->paper, code);
    DialogChoices().paperCode = code;
    impl->refreshing = was;
}

void CSourceDlg::UpdatePaperSizeControls(int kind) {
    if (!impl_) return;
    CSourceDlgImpl& d = *impl_;
    // Filling the combos here is no choice of the user.
    const bool was = d.refreshing;
    d.refreshing = true;
    // Puts the flag back on each way out of the function. It restores the earlier value instead of
    // false, because the call may come from inside another refresh.
    struct Restore {
        CSourceDlgImpl& d;
        bool was;
        ~Restore() { d.refreshing = was; }
    } restore{d, was};
    // On these models the caller's kind is overruled, so they get the carrier-sheet label and list
    // even for kind 0.
    if (IsCarrierSheetLabelModel()) kind = 1;
    auto* label = d.findChild<QLabel*>(Name(kCtlPaperLabel));
    const bool carrier = kind == 1 || kind == 2;
    // Strings 823 and 824 of the string table.
    if (label) label->setText(carrier ? QStringLiteral("Paper Si&ze (Carrier Sheet):") : QStringLiteral("Paper Si&ze:"));
    // Kind 0 loads the ordinary papers and kind 1 the carrier-sheet ones; kind 2 changes the label
    // but keeps the entries.
    if (kind == 0) {
        FillPaperSizeCombo();
    } else if (kind == 1) {
        FillCarrierSheetSizeCombo();
    }
    const ImageSlotParam& w = WorkingParam;
    // With a carrier sheet and Black/White not on Advanced, the button depends on the
    // carrier-sheet mode and the model flag; in the other cases it is enabled.
    if (carrier && d.blackWhite->currentData().toUInt() != 1)
        d.advance->setEnabled((IsCarrierSheetMode1(w) && HasFlagA()) || GetCarrierSheetMode3State() != 0);
    else
        d.advance->setEnabled(true);
    if (model::SideSettingKind() != 0) {
        // Carrier-sheet mode 1 shows the setting as on unless the model has the 0x80000 flag;
        // then, and outside that mode, the stored SetSameDuplex decides.
        const bool value = IsCarrierSheetMode1(w) && (model::ModelFlags334() & 0x80000) == 0 ? true
                                                                                              : w.SetSameDuplex != 0;
        ShowIndividualSetting(d, value);
    }
    const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
    // Border detection 3 is not kept with the output-mode codes 3 to 5 once the ordinary papers
    // are back. It is cleared in the five records and in the multi-image slots alike, or they
    // would disagree.
    if (kind == 0 && code >= 3 && code <= 5 && w.BorderDetection == 3) {
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param, &CarrierSheetSetA.param,
                                  &CarrierSheetSetB.param})
            r->BorderDetection = 0;
        SetMultiImageSlotsBorderDetection(0);
    }
}

void CSourceDlg::FillPaperSizeComboAll() {
    ImageSlotParam& w = WorkingParam;
    if (impl_) {
        const bool limited = SizesLimited();
        const bool was = impl_->refreshing;
        impl_->refreshing = true;
        QComboBox* combo = impl_->paper;
        combo->clear();
        for (const WORD* list = PaperListOfType(model::ScannerType()); list && *list != 0xFFFF; ++list) {
            const WORD code = *list;
            const bool custom = code == kPaperCustom || code == kPaperCustom2 || code == kPaperCustom3;
            const int twss = PaperSupportedSizeCode(code);
            // A paper is left out only when the library limits the sizes, the paper has a
            // supported-size code and the device lacks that code. Custom papers and those with a
            // negative code cannot be asked for and stay in.
            if (limited && !custom && twss >= 0 && !SizeItemExists(static_cast<WORD>(twss))) continue;
            // A custom entry shows its name when it has one (the field may
            // fill its whole width without an end).
            QString name;
            if (code == kPaperCustom) name = QString::fromUtf8(w.CustomName, strnlen(w.CustomName, sizeof w.CustomName));
            if (code == kPaperCustom2) name = QString::fromUtf8(w.CustomName2, strnlen(w.CustomName2, sizeof w.CustomName2));
            if (code == kPaperCustom3) name = QString::fromUtf8(w.CustomName3, strnlen(w.CustomName3, sizeof w.CustomName3));
            combo->addItem(name.isEmpty() ? QString::fromUtf8(PaperSizeName(code)) : name, code);
        }
        // Custom is selected next, so its entry is added when the model's list lacks it.
        if (combo->findData(kPaperCustom) < 0) combo->addItem(QString::fromUtf8(PaperSizeName(kPaperCustom)), kPaperCustom);
        SelectByData(combo, kPaperCustom);
        impl_->refreshing = was;
    }
    // Besides filling the combo, the function switches the working record to the custom paper,
    // with or without a window. The record, CurrentPaperEntry and the dialog choice are set
    // together so that the preview and the next read of the controls see the same paper.
    w.PaperSize = kPaperCustom;
    if (const PaperSizeEntry* e = FindPaperSizeEntry(kPaperCustom)) CurrentPaperEntry = *e;
    DialogChoices().paperCode = kPaperCustom;
}

void CSourceDlg::UpdateDuplexControls() {
    // Runs before the window check, so the change to the custom paper takes place even when no
    // dialog exists.
    FillPaperSizeComboAll();
    if (!impl_) return;
    CSourceDlgImpl& d = *impl_;
    // Entry 1 is Advanced; with Standard the button is off.
    d.advance->setEnabled(d.blackWhite->currentData().toUInt() == 1);
    // The box is only switched off here; this function does not enable it again when the flag is
    // absent.
    if (HasMultiImageFlagM()) d.multiImage->setEnabled(false);
    if (model::SideSettingKind() != 0)
        ShowIndividualSetting(d, IsCarrierSheetMode2() || WorkingParam.SetSameDuplex != 0);
    else
        ShowIndividualSetting(d, false);
}

// ---- Enabling the paper and scanning-area controls ----

void EnablePaperSizeControls(bool longPage) {
    auto* impl = static_cast<CSourceDlgImpl*>(CSourceDlg::Instance().Window());
    if (impl) {
        // The three controls are tied in steps: the label needs an ordinary model and no long
        // page, the combo also that carrier-sheet mode 2 is off, and the \"...\" button also that
        // mode 1 is off.
        const bool label = !IsCarrierSheetLabelModel() && !longPage;
        const bool mode2 = IsCarrierSheetMode2();
        if (auto* l = impl->findChild<QLabel*>(Name(kCtlPaperLabel))) l->setEnabled(label);
        impl->paper->setEnabled(label && !mode2);
        impl->customPaper->setEnabled(label && !mode2 && !IsCarrierSheetMode1(WorkingParam));
    }
    UpdateScanAreaControls();
}

void UpdateScanAreaControls() {
    auto* impl = static_cast<CSourceDlgImpl*>(CSourceDlg::Instance().Window());
    if (!impl) return;
    const ImageSlotParam& w = WorkingParam;
    const WORD kind = GetAutoSizeSkewKind(w);
    // The region can be typed only when nothing else determines it: a long page, the automatic
    // size kinds 4 and 6, a nonzero overscan code or a carrier sheet each lock the four edits.
    const bool enabled = w.LongPage == 0 && kind != 4 && kind != 6 && (GetOverscanCode(0) & 0xFFFF) == 0 &&
                         IsNoCarrierSheetMode() && !IsCarrierSheetLabelModel();
    for (QLineEdit* edit : impl->area) edit->setEnabled(enabled);
}

void FitComboDropWidth(void* combo) {
    auto* c = static_cast<QComboBox*>(combo);
    if (!c) return;
    const QFontMetrics metrics(c->font());
    int widest = 0;
    // Call this after the entries are in place, since the width comes from their texts. A widest
    // text of 180 pixels and an average character of 7 give a list at least 180 + 7 + 70 = 257
    // pixels wide; the combo itself keeps its width.
    for (int i = 0; i < c->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(c->itemText(i)));
    c->view()->setMinimumWidth(widest + metrics.averageCharWidth() + 70);
}
