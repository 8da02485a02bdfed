// The advanced image dialog.
#include "vazazu/scanctl/dialogs/ImageDlg.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogHelp.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ImageDensityDlg.h"
#include "vazazu/scanctl/dialogs/ImageEmpDlg.h"
#include "vazazu/scanctl/dialogs/ImageOpt1Dlg.h"
#include "vazazu/scanctl/dialogs/ImageProcDlg.h"
#include "vazazu/scanctl/dialogs/ImageTvqDlgs.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/settings/DefaultSlotRecords.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

// Shows the modal advanced image dialog, which edits WorkingParam and WorkingParamEx through a
// mode list and a row of tabbed pages. Opening takes snapshots of both records, creates the pages,
// fills the mode list and only then builds the tabs, because the tabs depend on the mode the list
// settled on. A mode change writes the records and the front and back side stores at once, then
// recreates the pages and tabs. OK commits the pages into the records, while Cancel copies the
// snapshots back over the two working records. CapLimitFlag is shared state that narrows the mode
// list while the output mode is 0.
int CapLimitFlag = 0;

// Recomputes the flag from nothing: one limited capability out of the three is enough to set it,
// and without the support DLL it stays 0, so the mode list is then built from the model's features
// alone.
void RefreshCapLimitFlag() {
    CapLimitFlag = 0;
    if (!IsSupportDllBound()) return;
    for (TW_UINT16 cap : {TW_UINT16{ICAP_PIXELTYPE}, TW_UINT16{ICAP_BITDEPTHREDUCTION}, TW_UINT16{ICAP_BITDEPTH}}) {
        int limited = 0;
        supportlib::CAP_GetLimitationMode(cap, &limited);
        if (limited != 0) CapLimitFlag = 1;
    }
}

namespace {

constexpr uint32_t kInputNotAcceptable = 4002;
constexpr uint32_t kReturnToDefault = 6208;
constexpr DWORD kDefaultTopic = 0x1041C;
// Marks a table row whose topic depends on the Color page's current tab; HelpTopicFor swaps it for
// an entry of tabTopics, so it is not itself a topic number.
constexpr DWORD kColorTabTopic = 0xFFFF;
constexpr DWORD kLongPageLimit = 288036;

// The help table: {control, topic, 0, page dialog, the Color page's four tab topics}.
struct HelpRow {
    WORD controlId;
    DWORD topic;
    WORD zero;
    WORD pageDialog;
    DWORD tabTopics[4];
};
// HelpTopicFor scans this from the top and takes the first row with a matching control. The
// closing row with control 0xFFFF ends the scan and has to stay last.
constexpr HelpRow AdvancedHelpTable[] = {
    {1, 0x1041C, 0, 0, {}},      {2, 0x1041C, 0, 0, {}},      {506, 0x1041C, 0, 0, {}},    {296, 0x1041C, 0, 0, {}},
    {232, 0x104BB, 0, 0, {}},    {223, 0x104BB, 0, 0, {}},    {216, 0x104BB, 0, 0, {}},    {218, 0x104BB, 0, 0, {}},
    {220, 0x104BB, 0, 0, {}},    {1220, 0x104BB, 0, 0, {}},   {1221, 0x104BB, 0, 0, {}},   {1222, 0x104BB, 0, 0, {}},
    {214, 0x104BD, 0, 0, {}},    {224, 0x104BF, 0, 0, {}},    {230, 0x104C7, 0, 0, {}},    {541, 0x1083F, 0, 0, {}},
    {1224, 0x1083F, 0, 0, {}},   {1225, 0x1083F, 0, 0, {}},   {1226, 0x1083F, 0, 0, {}},   {334, 0x104C1, 0, 0, {}},
    {427, 0x104C1, 0, 0, {}},    {428, 0x104C1, 0, 0, {}},    {1156, 0x104C5, 0, 0, {}},   {1108, 0x104C4, 0, 0, {}},
    {431, 0x104C3, 0, 0, {}},    {1109, 0x104C6, 0, 0, {}},   {421, 0x104C0, 0, 0, {}},    {422, 0x104C0, 0, 0, {}},
    {430, 0x104C2, 0, 0, {}},    {411, 0x104BC, 0, 0, {}},    {483, 0x104BC, 0, 0, {}},    {484, 0x104BC, 0, 0, {}},
    {185, 0x10400, 0, 0, {}},    {295, 0x104D0, 0, 0, {}},    {234, 0x103FE, 0, 0, {}},    {1275, 0x1084D, 0, 0, {}},
    {540, 0x10534, 0, 0, {}},    {542, 0x10806, 0, 0, {}},
    {1189, kColorTabTopic, 0, 152, {0x10807, 0x10802, 0x10803, 0}},
    {207, kColorTabTopic, 0, 152, {0x10807, 0x10802, 0x10803, 0}},
    {1197, kColorTabTopic, 0, 152, {0x10807, 0x10802, 0x10803, 0}},
    {188, kColorTabTopic, 0, 152, {0x10807, 0x10802, 0x10803, 0}},
    {1217, kColorTabTopic, 0, 152, {0x10807, 0x10802, 0x10803, 0}},
    {0xFFFF, 0, 0, 0, {}},
};

// Both ends belong to the range, so 5 and 7 are both colour modes below.
bool ImageDlgInRange(int v, int low, int high) { return v >= low && v <= high; }
// Takes an ImageComposition value or a mode-list value alike, since the two share the numbers 5 to
// 7.
bool IsColourMode(int m) { return ImageDlgInRange(m, 5, 7); }
bool IsGrayMode(int m) { return m == 2 || m == 8; }

// A carrier sheet is in use: mode 1 without the wide-model rules, or mode 2.
bool CarrierSheetInUse() {
    return (IsCarrierSheetMode1(WorkingParam) && !dlgmodel::Option(0x100000)) || IsCarrierSheetMode2();
}

// The packed filter bytes of an extension record: emphasis low, smoothing third, edge top.
DWORD PackedFilterBytes(const ImageSlotParamEx& x) {
    // Emphasis 2, smoothing 1 and edge 3 pack to 0x03010002. Bits 8 to 15 stay zero, and a word
    // above 255 keeps just its low byte.
    return (x.OutlineEmphasis & 0xFFu) | ((x.OutlineSmooth & 0xFFu) << 16) | ((x.EdgeExtract & 0xFFu) << 24);
}
// The inverse of PackedFilterBytes: 0x03010002 gives back 2, 1 and 3. Bits 8 to 15 of the argument
// are ignored.
void SetFilterBytes(ImageSlotParamEx& x, DWORD packed) {
    x.OutlineEmphasis = static_cast<WORD>(packed & 0xFF);
    x.OutlineSmooth = static_cast<WORD>((packed >> 16) & 0xFF);
    x.EdgeExtract = static_cast<WORD>((packed >> 24) & 0xFF);
}

// The restrictions of the multi-image slots.
enum class SlotRestriction { None, GrayAndColour, BlackWhiteFamily, ColourOnly, GrayOnly };

// F1 on the dialog or any of its controls.
class HelpKeyFilter : public QObject {
public:
    explicit HelpKeyFilter(CImageDlg* dialog) : dialog_(dialog) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            dialog_->OnHelp(CtlIdOf(QApplication::focusWidget()));
            // Returning true consumes the key, so F1 does not travel on to the dialog's own
            // handling.
            return true;
        }
        return false;
    }

private:
    CImageDlg* dialog_;
};

}  // namespace

// The edited slot is read once here and kept, so a later change of the setting does not move an
// open dialog to another slot. The snapshots are only allocated; OnInitDialog fills them.
CImageDlg::CImageDlg(void* parent, int resolutionFlag)
    : parent_(parent), resolutionFlag_(resolutionFlag), modeCombo_(std::make_unique<CIComboBoxEx>()),
      tabs_(std::make_unique<CITabCtrl>()), editedSlot_(ModuleSettings().EditedSlotIndex),
      snapshot_(std::make_unique<ImageSlotParam>()), snapshotEx_(std::make_unique<ImageSlotParamEx>()) {}

CImageDlg::~CImageDlg() { DestroyPages(); }

// Builds the window on the stack and runs it to its end. window_ is set only while the dialog is
// open, and the handlers use it as the sign that it has not been ended yet.
int CImageDlg::DoModal() {
    if (!plat::PrepareWidgetThread()) return plat::IDCANCEL;
    QDialog dialog(static_cast<QWidget*>(parent_));
    dialog.setObjectName(QStringLiteral("dlg132"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    auto* modeLabel = new QLabel(QStringLiteral("&Image Mode:"), &dialog);
    top->addWidget(modeLabel);
    auto* mode = new QComboBox(&dialog);
    modeLabel->setBuddy(mode);
    mode->setObjectName(CtlName(kCtlImageDlgMode));
    modeCombo_->Attach(mode);
    top->addWidget(mode);
    binaryLabel_ = new QLabel(QStringLiteral(" - Auto Binary (IPC)"), &dialog);
    binaryLabel_->setObjectName(CtlName(kCtlImageDlgBinaryLabel));
    top->addWidget(binaryLabel_, 1);
    auto* hidden = new QComboBox(&dialog);  // stays empty and hidden
    hidden->setObjectName(CtlName(kCtlImageDlgHiddenCombo));
    hidden->hide();
    auto* tabs = new QTabBar(&dialog);
    tabs->setObjectName(CtlName(kCtlImageDlgTabs));
    tabs_->Attach(tabs);
    layout->addWidget(tabs);
    pageArea_ = new QFrame(&dialog);
    static_cast<QFrame*>(pageArea_)->setFrameShape(QFrame::StyledPanel);
    new QGridLayout(pageArea_);
    layout->addWidget(pageArea_, 1);
    auto* line = new QFrame(&dialog);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](int id, const char* text) {
        QPushButton* b = AddPushButton(&dialog, buttons, id, text);
        // Without this Qt would let a focused Help or Default button take the Enter key; OK is
        // made the default button below.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* help = button(kCtlImageDlgHelp, "Help");
    QPushButton* defaults = button(kCtlImageDlgDefault, "Default");
    buttons->addStretch();
    QPushButton* ok = button(plat::IDOK, "OK");
    QPushButton* cancel = button(plat::IDCANCEL, "Cancel");
    ok->setDefault(true);
    QObject::connect(help, &QPushButton::clicked, &dialog, [this] { ShowScanctlHelp(kDefaultTopic, kHelpContext); });
    QObject::connect(defaults, &QPushButton::clicked, &dialog, [this] { OnDefault(); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [this] { OnCancel(); });
    // Covers the ways out that bypass the buttons, such as Escape or a page asking through
    // destroyParent. OnOK and OnCancel clear window_ before they end the dialog, so a rejection
    // arriving after them does not restore the records.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [this] {
        if (window_) OnCancel();
    });
    // Qt emits activated only for a choice made by the user, so refilling the list or putting the
    // old item back does not come in here again.
    QObject::connect(mode, &QComboBox::activated, &dialog, [this] { OnImageModeChange(); });
    // Unlike activated, currentChanged also fires when code moves the tab, hence the changingTabs_
    // guard. It arrives after the bar has moved, so a refusal in OnTabChanging has to move it
    // back.
    QObject::connect(tabs, &QTabBar::currentChanged, &dialog, [this] {
        if (changingTabs_) return;
        if (OnTabChanging()) OnTabChanged();
    });
    HelpKeyFilter keys(this);
    dialog.installEventFilter(&keys);
    // Must precede OnInitDialog, which sets the title through window_ and creates pages whose
    // destroyParent callback uses it.
    window_ = &dialog;
    OnInitDialog();
    const int result = dialog.exec();
    window_ = nullptr;
    // The pages go while pageArea_, the widget they were created in, still exists; it dies with
    // the local dialog on return.
    DestroyPages();
    return result == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

void CImageDlg::OnInitDialog() {
    // 1.
    *snapshot_ = WorkingParam;
    *snapshotEx_ = WorkingParamEx;
    // 2.-3.
    CreatePages();
    // 4.
    window_->setWindowTitle(QString::fromStdString(Title()));
    // 5.
    previousImageMode_ = WorkingParam.ImageComposition;
    // The order matters: filling the list sets selectedMode_, which both the label and the tabs
    // read.
    FillImageModeCombo();
    RefreshBinaryLabel();
    BuildTabs();
}

// Composes the caption from the name of the edited slot and, except for slot 1, a carrier sheet
// suffix for view 7 or 8.
std::string CImageDlg::Title() const {
    const ImageSlotParam& w = WorkingParam;
    uint32_t side = 11;
    if (editedSlot_ == 1) side = 12;
    if (editedSlot_ == 2) side = 13;
    if (editedSlot_ >= 3 && editedSlot_ <= 6) {
        // multiImageCombination is the automatic-colour-detection word.
        const DWORD combination = w.ColorAutoDetect;
        // The four multi-image slots have consecutive strings from this base: slot 5 with
        // combination 2 gives 544 + 2 = 546.
        const uint32_t first = combination == 1 ? 516 : combination == 2 ? 544 : 512;
        side = first + (editedSlot_ - 3);
    }
    std::string title = "Advance (" + LoadDsString(side);
    const bool carrier = (IsCarrierSheetMode1(w) && dlgmodel::Option(0x100000)) || GetCarrierSheetMode3State() != 0;
    if (editedSlot_ != 1 && carrier && (CarrierSheetView == 7 || CarrierSheetView == 8))
        title.append(":").append(LoadDsString(CarrierSheetView == 7 ? 821 : 822));
    return title + ")";
}

// Used at opening and again on each accepted mode change, so the pages start from whatever the
// working records hold at that moment. Both threshold pages are created, though Page() hands out
// just one of them.
void CImageDlg::CreatePages() {
    gray_ = std::make_unique<CImageDensityDlg>();
    filter_ = std::make_unique<CImageProcDlg>();
    tvq_ = std::make_unique<CImageTvq>();
    tvq3_ = std::make_unique<CImageTvq3>();
    color_ = std::make_unique<CImageOpt1Dlg>();
    quality_ = std::make_unique<CImageEmpDlg>();
    auto* grid = static_cast<QGridLayout*>(pageArea_->layout());
    for (CImagePage* page : AllPages()) {
        // The callbacks are set before Create so that a page can already report to the dialog
        // while its controls are being built.
        page->notifyParent = [this](int code, QWidget*) { OnNotify(code); };
        page->destroyParent = [this] {
            if (window_) window_->reject();
        };
        page->Create(pageArea_);
        // Every page in the same place below the tabs, hidden until chosen.
        if (page->Window()) {
            grid->addWidget(page->Window(), 0, 0);
            page->Window()->hide();
        }
    }
    shownTab_ = -1;
}

// The entries are null after DestroyPages, so a caller that may run then has to test them.
std::array<CImagePage*, 6> CImageDlg::AllPages() const {
    return {gray_.get(), filter_.get(), tvq_.get(), tvq3_.get(), color_.get(), quality_.get()};
}

void CImageDlg::DestroyPages() {
    gray_.reset();
    filter_.reset();
    tvq_.reset();
    tvq3_.reset();
    color_.reset();
    quality_.reset();
}

bool CImageDlg::ThresholdPageIsReduced() const { return ImageDlgInRange(dlgmodel::ModelKind(), 2, 5); }

// Maps a tab's data to its page. The threshold tab has a single index but two possible pages,
// chosen by model kind; an unknown index, including the -1 of no shown tab, gives null.
CImagePage* CImageDlg::Page(int index) const {
    switch (index) {
    case kPageGray: return gray_.get();
    case kPageFilter: return filter_.get();
    case kPageTvq: return ThresholdPageIsReduced() ? static_cast<CImagePage*>(tvq3_.get()) : tvq_.get();
    case kPageColor: return color_.get();
    case kPageQuality: return quality_.get();
    default: return nullptr;
    }
}

// Qt counts a widget as visible only when its parents are visible too, so this is false before the
// dialog itself is on screen.
bool CImageDlg::PageVisible(const CImagePage* page) const {
    return page && page->Window() && page->Window()->isVisible();
}

// Works out a flag for each mode, takes away what the carrier sheet, compression and multi-image
// settings forbid, adds the remaining items and selects the one matching the records. It also sets
// selectedMode_ and refills the stashes used by a mode change.
void CImageDlg::FillImageModeCombo() {
    CIComboBoxEx& combo = *modeCombo_;
    combo.ResetContent();
    ClearComboExImages(combo);
    ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    const WORD output = GetImageOutputMode();
    bool bw = false, ht = false, see = false, autoSep = false, gray = false, gray4 = false;
    bool c24 = false, c256 = false, c8 = false;
    auto exists = [](TW_UINT16 cap, WORD value) {
        int current = 0;
        return supportlib::CAP_CheckItemExist(cap, &value, &current) != 0;
    };
    // The application's limits count only in output mode 0; in any other output mode the list
    // comes from the features and the flag is cleared further down.
    if (output == 0 && CapLimitFlag != 0) {
        // 1. The application limited the pixel type or the bit depth.
        if (exists(ICAP_PIXELTYPE, TWPT_BW)) {
            bw = exists(ICAP_BITDEPTHREDUCTION, 0);
            // Any of the reductions 1, 2 or 3 is enough to offer halftone. SEE and automatic
            // separation then depend on halftone being offered, not on black and white.
            ht = exists(ICAP_BITDEPTHREDUCTION, 1) || exists(ICAP_BITDEPTHREDUCTION, 2) || exists(ICAP_BITDEPTHREDUCTION, 3);
            if (ht) {
                see = dlgmodel::Feature(7);
                autoSep = dlgmodel::Feature(0);
            }
        }
        gray = IsPixelTypeSupported(TWPT_GRAY);
        // This default matters when the DLL is not bound: 4-bit gray then stays possible wherever
        // gray is.
        WORD compression = TWCP_NONE;  // none without the capability interface
        if (IsSupportDllBound()) supportlib::CAP_GetSettingData(ICAP_COMPRESSION, &compression);
        gray4 = gray && compression == TWCP_NONE;
        c24 = IsPixelTypeSupported(TWPT_RGB);
        c256 = c8 = IsPixelTypeSupported(TWPT_PALETTE);
        // The bit depth decides only when a single family, gray or palette, is left. If gray is
        // alone and the application allows only depth 4, gray4 stays and 8-bit gray goes; with
        // black and white also offered, no depth is looked at.
        if (!bw && !ht) {
            if (gray && !c24 && !c256 && !c8) {
                gray4 = gray4 && exists(ICAP_BITDEPTH, 4);
                gray = exists(ICAP_BITDEPTH, 8);
            } else if (!gray && !c24 && (c256 || c8)) {
                c8 = c8 && exists(ICAP_BITDEPTH, 4);
                c256 = c256 && exists(ICAP_BITDEPTH, 8);
            }
        }
    } else {
        // 2.
        bw = ht = true;
        see = dlgmodel::Feature(7);
        autoSep = dlgmodel::Feature(0);
        gray = gray4 = IsPixelTypeSupported(TWPT_GRAY);
        c24 = IsPixelTypeSupported(TWPT_RGB);
        c256 = c8 = IsPixelTypeSupported(TWPT_PALETTE);
        if (output != 0) CapLimitFlag = 0;
    }
    // 3.
    if (CarrierSheetInUse()) {
        // Comes after the capability tests so that it overrides them: whatever they found, black
        // and white is the one mode left with a carrier sheet.
        ht = see = autoSep = gray = gray4 = c24 = c256 = c8 = false;
        bw = true;
    }
    // 4.
    if (output != 0) {
        see = see && IsSeeChoiceAvailable(w);
        // 4-bit gray is not offered together with JPEG compression.
        if (CapabilityValues().Compression == TWCP_JPEG) gray4 = false;
        // multiImageCombination, multiImageEnable, multiImageOrder and
        // multiImageOverride: the colour-detection word, the multi-image
        // word, its order and the colour detection by length.
        const DWORD c = w.ColorAutoDetect;
        const WORD e = w.Multistream, o = w.MultiStreamOrder, v = w.ColorDetectLengthEnable;
        const WORD code = output & kOutputModeCodeMask;
        SlotRestriction primary = SlotRestriction::None, secondary = SlotRestriction::None;
        // Chooses which image of a pair is which. With e = 1, order 1 gives slots 3 and 5 gray and
        // colour and slots 4 and 6 the black-and-white family; order 2 swaps them. Colour
        // detection with codes 26 to 28 instead splits colour from gray. A combination matching no
        // branch restricts nothing.
        if (c == 0 && e == 1 && v == 0 && o == 1) {
            primary = SlotRestriction::GrayAndColour, secondary = SlotRestriction::BlackWhiteFamily;
        } else if (c == 0 && e == 1 && v == 0 && o == 2) {
            primary = SlotRestriction::BlackWhiteFamily, secondary = SlotRestriction::GrayAndColour;
        } else if (c == 0 && e == 0 && v != 0) {
            primary = SlotRestriction::GrayAndColour, secondary = SlotRestriction::BlackWhiteFamily;
        } else if (c != 0 && e == 0 && v == 0 && ImageDlgInRange(code, 26, 28)) {
            primary = SlotRestriction::ColourOnly, secondary = SlotRestriction::GrayOnly;
        } else if (c != 0 && e == 0 && v == 0) {
            primary = SlotRestriction::GrayAndColour, secondary = SlotRestriction::BlackWhiteFamily;
        }
        SlotRestriction r = SlotRestriction::None;
        // Slots 3 and 5 take the primary restriction, 4 and 6 the secondary; the other slots stay
        // unrestricted.
        if (editedSlot_ == 3 || editedSlot_ == 5) r = primary;
        if (editedSlot_ == 4 || editedSlot_ == 6) r = secondary;
        const bool noBlackWhite = r == SlotRestriction::GrayAndColour || r == SlotRestriction::ColourOnly ||
                                  r == SlotRestriction::GrayOnly;
        // These three lines only take modes away, so a restriction cannot bring back one refused
        // earlier. GrayOnly, for example, fails the first and third and leaves gray and gray4 as
        // they were.
        if (noBlackWhite) bw = ht = see = autoSep = false;
        if (r == SlotRestriction::BlackWhiteFamily || r == SlotRestriction::ColourOnly) gray = gray4 = false;
        if (r == SlotRestriction::BlackWhiteFamily || r == SlotRestriction::GrayOnly) c24 = c256 = c8 = false;
    } else if ((dlgmodel::DuplexKind() & 0x2) == 0 && w.SetSameDuplex != 0) {
        see = false;
    }
    // 5.
    if (bw) AddComboExItemRes(combo, 7020, kModeBlackWhite);
    if (ht) AddComboExItemRes(combo, 7021, kModeHalftone);
    if (gray) AddComboExItemRes(combo, 7022, kModeGrayscale);
    // The item data is the mode number that selectedMode_, CheckImageMode and ApplyImageMode work
    // with; the list position means nothing, because any item may be absent.
    if (gray4 && !SoftwareOptionApp()) AddComboExItemRes(combo, 7028, kModeGray4);
    if (see) AddComboExItemRes(combo, 7024, kModeSee);
    if (autoSep) AddComboExItemRes(combo, 7023, kModeAutoSeparation);
    if (c24) AddComboExItemRes(combo, 7025, kModeColor24);
    if (c256) AddComboExItemRes(combo, 7026, kModeColor256);
    if (c8) AddComboExItemRes(combo, 7027, kModeColor8);
    // 6.
    const WORD m = w.ImageComposition;
    // The fallback, for instance when the records ask for automatic separation with composition 4
    // but the mode is not on offer.
    int chosen = kModeBlackWhite;
    // Gray is tested before the flags, so a SEE flag left beside composition 2 has no effect. With
    // composition 1, a set SEE flag turns halftone into SEE if SEE is offered.
    if (m == 2)
        chosen = kModeGrayscale;
    else if (x.SEE != 0 && see)
        chosen = kModeSee;
    else if (x.AutoSeparation != 0 && autoSep)
        chosen = kModeAutoSeparation;
    else if (m == 1 || IsColourMode(m) || m == 8)
        chosen = m;
    // If the wanted mode is not in the list the first item is shown instead, and selectedMode_
    // below follows what is shown, so the tabs and the list agree. An empty list keeps the wanted
    // mode.
    if (!SelectComboExItemByData(static_cast<DWORD>(chosen), combo) && combo.Count() > 0) combo.Combo()->setCurrentIndex(0);
    const DWORD shown = GetComboExSelData(combo);
    selectedMode_ = shown == 0xFFFFFFFF ? chosen : static_cast<int>(shown);
    // 7. The colour emphasis word, the colour-matching (sRGB) word and the filter bytes.
    stash_.emphasis = x.SaveColorEmphasis;
    srgbStash_ = x.ColorMatching;
    stash_.filter = filterBytesAtFill_ = PackedFilterBytes(x);
}

std::string CImageDlg::BinaryLabel() const { return binaryLabel_ ? binaryLabel_->text().toStdString() : std::string(); }

// Only black and white and automatic separation carry the suffix; any other mode clears it. Mode 0
// is first checked against the flags, so a SEE flag in the records clears the label too.
void CImageDlg::RefreshBinaryLabel() {
    int mode = selectedMode_;
    if (mode == 0) {
        if (WorkingParamEx.SEE != 0) mode = kModeSee;
        else if (WorkingParamEx.AutoSeparation != 0) mode = kModeAutoSeparation;
    }
    if (mode != kModeBlackWhite && mode != kModeAutoSeparation) {
        binaryLabel_->clear();
        return;
    }
    // tvqMode and simplifiedThreshold are the automatic-binarisation words.
    uint32_t id = 90;
    // AutoBin 0 gives 54 whatever AutoMode says. With AutoBin on, AutoMode 0 gives 56, and
    // otherwise FloatingSliceWord picks 90 or 55.
    if (WorkingParam.AutoBin == 0)
        id = 54;
    else if (WorkingParamEx.AutoMode == 0)
        id = 56;
    else
        id = dlgmodel::FloatingSliceWord() != 0 ? 90 : 55;
    binaryLabel_->setText(QString::fromStdString(" - " + LoadDsString(id)));
}

// Chooses the tabs from selectedMode_ and the binarisation words, then shows the first one. The
// guard keeps the tab handler out while tabs are removed and added, which is why ShowPage is
// called directly at the end.
void CImageDlg::BuildTabs() {
    changingTabs_ = true;
    tabs_->DeleteAllItems();
    const int m = selectedMode_;
    bool color = false, gray = false, filter = false, tvq = false, quality = false;
    if (IsGrayMode(m)) {
        gray = true;
        // A gray mode gets the colour page as well if the model has a tone capability, and
        // CommitPages uses the same condition to commit it.
        color = dlgmodel::ToneCapability() != 0;
    } else if (IsColourMode(m)) {
        color = quality = true;
    } else {
        gray = true;
        if (dlgmodel::FilterWord1() != 0) {
            // The threshold tab takes the place of the filter tab: AutoBin 1 with AutoMode 0 shows
            // the threshold, but the same words in halftone show the filter.
            if (WorkingParam.AutoBin != 0 && WorkingParamEx.AutoMode == 0 && m != kModeHalftone)
                tvq = true;
            else
                filter = true;
        } else {
            filter = dlgmodel::FilterWord2() != 0;
        }
    }
    // Overrides the choices above, so the filter tab appears here even when both filter words are
    // zero.
    if (m == kModeBlackWhite && CarrierSheetInUse()) {
        color = gray = tvq = quality = false;
        filter = true;
    }
    // The order of these calls is the order on screen, and the first tab added is the one opened,
    // so a colour tab comes up in front when there is one.
    if (color) tabs_->AddTabItem(65, kPageColor);
    if (gray) tabs_->AddTabItem(40, kPageGray);
    if (filter) tabs_->AddTabItem(28, kPageFilter);
    if (tvq) tabs_->AddTabItem(29, kPageTvq);
    if (quality) tabs_->AddTabItem(83, kPageQuality);
    QTabBar* bar = tabs_->Tabs();
    const int first = bar->count() > 0 ? bar->tabData(0).toInt() : -1;
    if (first >= 0) tabs_->SelectTabByData(first);
    changingTabs_ = false;
    if (first >= 0) ShowPage(first);
}

void CImageDlg::ShowPage(int index) {
    CImagePage* shown = Page(index);
    for (CImagePage* page : AllPages()) {
        if (page && page != shown && page->Window()) page->Window()->hide();
    }
    // With no page for the index, the others are already hidden and shownTab_ keeps its old value.
    if (!shown || !shown->Window()) return;
    shown->Window()->raise();
    shown->Window()->show();
    shownTab_ = index;
    // Leaves the focus on the tab bar when it is there, so the arrow keys can go on moving through
    // the tabs.
    if (!tabs_->Tabs()->hasFocus()) shown->Window()->setFocus();
}

// Returns 0 when the mode may be chosen, else the message number to show. The first failing test
// wins, so their order decides what the user is told; modes that are neither gray nor colour pass
// without a test.
uint32_t CImageDlg::CheckImageMode(int n) const {
    const ImageSlotParam& w = WorkingParam;
    const bool autoFeature = (dlgmodel::AutoFeatureWord() & 0x3) == 0x3;
    const DWORD longKind = dlgmodel::LongPageKind();
    if (IsColourMode(n)) {
        const WORD kind = GetAutoSizeSkewKind(w);
        if (autoFeature && kind == 3 && dlgmodel::ScannerKind() != 15) return 4031;
        if (autoFeature && kind != 3 && IsFixedFeatureActive()) return 4032;
        // The memory size is asked for last, after the cheaper conditions hold; 64 is already
        // refused.
        if (autoFeature && longKind != 0 && w.LongPage != 0 && supportlib::SC_GetMemorySize(DeviceHandle) <= 64)
            return 4035;
        // A nonzero resolutionFlag_ switches off the custom resolution refusals, here for colour
        // and below for gray.
        if (resolutionFlag_ == 0 && dlgmodel::ColourCustomResolutionRefused()) return 4039;
    }
    if (IsGrayMode(n) && resolutionFlag_ == 0 && dlgmodel::GrayCustomResolutionRefused()) return 4009;
    if (IsGrayMode(n) || IsColourMode(n)) {
        // Length kind 64 is limited by length and not refused outright: 288036 passes and 288037
        // does not.
        if (longKind == 64 && w.LongPage != 0 && w.LongPageLength > kLongPageLimit) return 4061;
        // Lists the kinds that permit long pages in gray and colour; a kind outside the list
        // refuses them as soon as LongPage is set.
        const bool longAllowed = longKind == 0 || longKind == 0x100 || longKind == 0x20000 || longKind == 0x40000 ||
                                 longKind == 0x80000 || longKind == 0x100000 || longKind == 64;
        if (!longAllowed && w.LongPage != 0) return 4024;
    }
    return 0;
}

// Writes the chosen mode into the working record and the side stores together, and clears the
// flags of the modes it excludes. It expects a mode already passed by CheckImageMode.
void CImageDlg::ApplyImageMode(int n) {
    ImageSlotParam& w = WorkingParam;
    ImageSlotParamEx& x = WorkingParamEx;
    ImageSlotPair* sides[2] = {&FrontSideStore, &BackSideStore};
    // Individual sides: only the edited side follows.
    const bool individual = dlgmodel::DuplexKind() == 2 && w.SetSameDuplex != 0 && editedSlot_ <= 1;
    // Points to the one side to change when the sides are set individually; null means both sides
    // are handled.
    ImageSlotPair* own = individual ? sides[editedSlot_] : nullptr;
    // autoBinaryCap and autoBinary are the software option's binarisation words.
    auto blackWhiteSides = [&](WORD ownMode, bool clearSee) {
        if (own) {
            own->param.ImageComposition = ownMode;
            own->param.ExecMondrel = 0;
            if (clearSee) own->ex.SEE = 0;
            return;
        }
        // Without an own side, ownMode is not used. The compositions are reset only if at least
        // one side was gray or colour, and then on both: front 5 and back 0 become 0 and 0, while
        // 0 and 1 stay as they are.
        bool toBinary = false;
        for (ImageSlotPair* s : sides) {
            s->param.ExecMondrel = 0;
            const WORD m = s->param.ImageComposition;
            toBinary = toBinary || IsGrayMode(m) || IsColourMode(m);
        }
        if (toBinary)
            for (ImageSlotPair* s : sides) s->param.ImageComposition = 0, s->ex.SEE = 0;
    };
    auto sameOnSides = [&](WORD mode, WORD reduce) {
        for (ImageSlotPair* s : sides) {
            if (own && s != own) continue;
            s->param.ImageComposition = mode;
            s->param.ColorReduce = reduce;
            s->param.ExecMondrel = 0;
            s->ex.SEE = s->ex.AutoSeparation = 0;
        }
    };
    switch (n) {
    case kModeBlackWhite:
        w.ExecMondrelS = 0;
        w.ImageComposition = 0;
        blackWhiteSides(0, true);
        break;
    case kModeHalftone:
        // Has to be cleared for the modes other than black and white, because CommitPages turns
        // the composition back to 0 whenever ExecMondrel is set.
        w.ExecMondrel = 0;
        w.ImageComposition = 1;
        blackWhiteSides(1, true);
        break;
    case kModeSee:
        w.ExecMondrel = 0;
        // SEE is stored as composition 1 plus the SEE flag, and the flag is what lets
        // FillImageModeCombo tell it from halftone.
        w.ImageComposition = 1;
        x.SEE = 1;
        x.AutoSeparation = 0;
        blackWhiteSides(3, false);
        break;
    case kModeAutoSeparation:
        w.ExecMondrel = 0;
        w.ImageComposition = 4;
        x.AutoSeparation = 1;
        x.SEE = 0;
        // Moves away from the pair that calls for the threshold page: AutoBin 1 with AutoMode 0
        // becomes 0 and 1, after which the label reads string 54 and BuildTabs no longer picks
        // that tab.
        if (w.AutoBin == 1 && x.AutoMode == 0) w.AutoBin = 0, x.AutoMode = 1;
        blackWhiteSides(4, false);
        break;
    default: {
        // ColorReduce holds what the composition alone does not say: 4 for 4-bit gray and 8
        // colours, 8 for 256 colours, and 0 for full gray and 24-bit colour.
        const WORD reduce = n == kModeGray4 || n == kModeColor8 ? 4 : n == kModeColor256 ? 8 : 0;
        w.ImageComposition = static_cast<WORD>(n);
        w.ColorReduce = reduce;
        w.ExecMondrel = 0;
        x.SEE = x.AutoSeparation = 0;
        sameOnSides(static_cast<WORD>(n), reduce);
        break;
    }
    }
    if (ImageDlgInRange(n, 0, 4)) {
        w.ColorReduce = 0;
        // A flag left set here would make the next fill of the list show SEE or automatic
        // separation in place of the plain mode.
        if (n <= 1) x.SEE = x.AutoSeparation = 0;
    }
    // SEE with a dropout colour that needs a colour read the option cannot give.
    if (n == kModeSee && gray_) {
        const DWORD dropout = GetComboExSelData(gray_->DropoutCombo());
        // Tests the colour now selected on the gray page, which may not be in the records yet, on
        // a copy so that the working record stays untouched.
        ImageSlotParam probe = w;
        probe.DropOutColor = static_cast<WORD>(dropout);
        const DWORD dw = dlgmodel::DropoutWord();
        // Colour 6 counts in any case, 5 only without bit 0x8 and 7 to 10 only without bit 0x4000.
        // No selection, 0xFFFFFFFF, becomes -1 in the range test and matches nothing.
        const bool colourDropout = (dropout == 5 && (dw & 0x8) == 0) || dropout == 6 ||
                                   (ImageDlgInRange(static_cast<int>(dropout), 7, 10) && (dw & 0x4000) == 0);
        if (!IsSeeChoiceAvailable(probe) && colourDropout) {
            w.DropOutColor = 1;
            for (ImageSlotPair* s : sides) s->param.DropOutColor = 1;
            // The combo has to follow the record: OnImageModeChange commits the gray page after
            // this, and the old selection would bring the refused colour back.
            if (QComboBox* c = gray_->DropoutCombo().Combo()) c->setCurrentIndex(0);
        }
    }
}

// Checks the new mode, applies it, saves what the old pages hold, then replaces pages, label and
// tabs. A refusal happens before anything is written, so only the list has to be put back.
void CImageDlg::OnImageModeChange() {
    const int s = selectedMode_;
    const DWORD chosen = GetComboExSelData(*modeCombo_);
    if (chosen == 0xFFFFFFFF) {
        SelectComboExItemByData(static_cast<DWORD>(s), *modeCombo_);
        return;
    }
    const int n = static_cast<int>(chosen);
    if (n == s) return;
    // 1.
    if (const uint32_t refused = CheckImageMode(n)) {
        ShowWarning(refused);
        selectedMode_ = s;
        SelectComboExItemByData(static_cast<DWORD>(s), *modeCombo_);
        return;
    }
    selectedMode_ = n;
    // 2.
    ApplyImageMode(n);
    // 3.
    ImageSlotParamEx& x = WorkingParamEx;
    // Tests the mode being left, not the new one, since its pages hold the user's entries. This
    // must come before DestroyPages.
    if (!IsColourMode(s)) {
        // The stash keeps the filter choice while a colour mode is in use, so that going back to
        // black and white or gray can show it again.
        stash_.filter = filter_->PackedValue();
        filter_->Commit();
        gray_->Commit();
    } else {
        quality_->ReadControls();
        stash_.emphasis = quality_->Emphasis();
        srgbStash_ = color_->Srgb();
        quality_->Commit();
    }
    // 4. The stash lent to the records of the new family.
    DWORD savedFilter = 0;
    WORD savedEmphasis = 0, savedSrgb = 0;
    const bool colourFamily = IsColourMode(n);
    // The records hold the stash only while CreatePages runs and get their own values back
    // straight after. The new pages can thus start from the remembered choice without the records
    // taking it over before a commit.
    if (!colourFamily) {
        savedFilter = PackedFilterBytes(x);
        SetFilterBytes(x, stash_.filter);
    } else {
        savedEmphasis = x.SaveColorEmphasis;
        savedSrgb = x.ColorMatching;
        x.SaveColorEmphasis = static_cast<WORD>(stash_.emphasis);
        x.ColorMatching = static_cast<WORD>(srgbStash_);
    }
    // 5.
    DestroyPages();
    CreatePages();
    // 6.
    if (!colourFamily) {
        SetFilterBytes(x, savedFilter);
    } else {
        x.SaveColorEmphasis = savedEmphasis;
        x.ColorMatching = savedSrgb;
    }
    // Both must wait until the records are restored and the new pages exist, as BuildTabs shows
    // one of them.
    RefreshBinaryLabel();
    BuildTabs();
}

// Writes the pages into the working records, hidden ones included, in a fixed order. The colour
// and quality pages take part only in modes that use them.
void CImageDlg::CommitPages() {
    const int m = selectedMode_;
    const WORD o = GetImageOutputMode();
    // 1.-3.
    if (!IsColourMode(m)) gray_->Commit();
    // Committed in every mode, colour included, unlike the gray page above.
    filter_->Commit();
    if (ThresholdPageIsReduced())
        tvq3_->Commit();
    else
        tvq_->Commit();
    // 4.
    ImageSlotParam& w = WorkingParam;
    if (dlgmodel::ColourCapable() || dlgmodel::ToneCapability() != 0) {
        if (IsColourMode(m)) {
            color_->Commit();
            quality_->Commit();
        }
        if (dlgmodel::ToneCapability() != 0) {
            const WORD code = o & kOutputModeCodeMask;
            const DWORD flags = dlgmodel::OutputModeFlags();
            const bool excluded =
                ((flags & 0x20) != 0 && (ImageDlgInRange(code, 19, 21) || ImageDlgInRange(code, 26, 28) || ImageDlgInRange(code, 45, 50))) ||
                ((flags & 0x40) != 0 && ImageDlgInRange(code, 3, 18));
            const bool binarised = w.ExecMondrel != 0 || w.ExecMondrelS != 0;
            // Both conditions are needed to skip the colour page in gray: with flag 0x20 and code
            // 27 it is skipped if ExecMondrel is set, but committed if both Mondrel words are 0.
            if (!(binarised && excluded) && IsGrayMode(m)) color_->Commit();
        }
    }
    // 5.
    if (w.ExecMondrel != 0) {
        // Done after the commits so that no page can overwrite it: with ExecMondrel set, the
        // composition ends as 0 in the working record and in the side or sides concerned.
        w.ImageComposition = 0;
        const bool individual = dlgmodel::DuplexKind() == 2 && w.SetSameDuplex != 0;
        if (individual && editedSlot_ <= 1)
            (editedSlot_ == 0 ? FrontSideStore : BackSideStore).param.ImageComposition = 0;
        else
            FrontSideStore.param.ImageComposition = BackSideStore.param.ImageComposition = 0;
    }
}

// Checks the custom gamma only while its page is on screen. ValidateCustomGamma has already
// clamped the value when it returns the edit, so the user sees the corrected number and can try
// again.
bool CImageDlg::GrayPageRefuses() {
    if (!PageVisible(gray_.get())) return false;
    QWidget* control = gray_->ValidateCustomGamma();
    if (!control) return false;
    control->setFocus();
    ShowWarning(kInputNotAcceptable);
    return true;
}

void CImageDlg::OnOK() {
    if (GrayPageRefuses()) return;
    // The quality controls are read here only when their page is showing; if the user moved to
    // another tab, OnTabChanging read them on the way.
    if (PageVisible(quality_.get())) quality_->ReadControls();
    CommitPages();
    if (QDialog* d = window_) {
        window_ = nullptr;  // ended: no restore on the way out
        d->done(plat::IDOK);
    }
}

// Puts both working records back as they were at opening, undoing the commits that mode changes
// made in between.
void CImageDlg::OnCancel() {
    WorkingParam.ImageComposition = previousImageMode_;
    WorkingParam = *snapshot_;
    WorkingParamEx = *snapshotEx_;
    if (QDialog* d = window_) {
        window_ = nullptr;
        d->done(plat::IDCANCEL);
    }
}

bool CImageDlg::OnTabChanging() {
    if (GrayPageRefuses()) {
        changingTabs_ = true;
        // shownTab_ still names the page being left, because ShowPage updates it only after the
        // change is accepted.
        tabs_->SelectTabByData(shownTab_);
        changingTabs_ = false;
        return false;
    }
    if (PageVisible(quality_.get())) quality_->ReadControls();
    return true;
}

void CImageDlg::OnTabChanged() { ShowPage(tabs_->CurrentData()); }

void CImageDlg::OnDefault() {
    const std::string text = LoadDsString(kReturnToDefault) + GetDsCodeSuffix(0, kReturnToDefault);
    const int answer = ShowMessageText(text, plat::OwnerHandleOfWidget(window_), plat::MB_YESNO | plat::MB_ICONWARNING);
    if (answer != plat::IDYES) return;
    // Has to run before the pages load, since LoadDefaults takes its values from these records.
    RefreshDefaultSlotRecords();
    gray_->LoadDefaults();
    filter_->LoadDefaults();
    if (ThresholdPageIsReduced())
        tvq3_->LoadDefaults();
    else
        tvq_->LoadDefaults();
    if (dlgmodel::ColourCapable()) {
        color_->LoadDefaults();
        quality_->LoadDefaults();
    }
    // Applied last, so that the carrier sheet's requirements win over the defaults just loaded.
    if (IsCarrierSheetMode1(WorkingParam))
        ApplyCarrierSheetMode1(WorkingParam, WorkingParamEx, FrontSideStore.ex, BackSideStore.ex);
    else if (IsCarrierSheetMode2())
        ApplyCarrierSheetMode2();
}

DWORD CImageDlg::HelpTopicFor(int controlId) const {
    for (const HelpRow* row = AdvancedHelpTable; row->controlId != 0xFFFF; ++row) {
        if (row->controlId != controlId) continue;
        if (row->topic == kColorTabTopic && row->pageDialog == 152) {
            const int tab = color_ ? color_->CurrentTab() : 0;
            // Control 207 with tab 1 current gives 0x10802; a tab number outside 0 to 3 falls back
            // to the first topic.
            return row->tabTopics[ImageDlgInRange(tab, 0, 3) ? tab : 0];
        }
        return row->topic;
    }
    // A control without a row, and F1 with no known control, end up at the dialog's general topic.
    return kDefaultTopic;
}

void CImageDlg::OnHelp(int controlId) { ShowScanctlHelp(HelpTopicFor(controlId), kHelpContext); }

void CImageDlg::OnNotify(int code) {
    // Code 1 is the one notification acted on; other codes from the pages are ignored.
    if (code == 1) ShowWarning(kInputNotAcceptable);
}

void CImageDlg::ShowWarning(uint32_t messageId) {
    // The box is owned by this dialog; nothing while messages are off.
    ShowDialogMessage(messageId, window_);
}
