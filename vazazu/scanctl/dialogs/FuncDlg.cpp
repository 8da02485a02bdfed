// The Option dialog and the main dialog's option command.
#include "vazazu/scanctl/dialogs/FuncDlg.h"

#include "vazazu/scanctl/dialogs/DialogHelp.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/dialogs/FuncCompDlg.h"
#include "vazazu/scanctl/dialogs/FuncEndorser.h"
#include "vazazu/scanctl/dialogs/FuncFilterDlg.h"
#include "vazazu/scanctl/dialogs/FuncGeneric.h"
#include "vazazu/scanctl/dialogs/FuncOptDlg.h"
#include "vazazu/scanctl/dialogs/FuncRotDlg.h"
#include "vazazu/scanctl/dialogs/FuncScannerCtrl.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLoad.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QVBoxLayout>

#include <vector>

namespace {

// Used by the Help button, by F1 when no control of the dialog has the focus, and by
// OptionHelpTopic for a control without a row of its own.
constexpr DWORD kDialogTopic = 0x10502;

// The tab of a page: its title's string id and its page index.
struct TabRow {
    uint32_t title;
    // Index as PageOfIndex takes it, 0 to 6. It travels as the tab's data because a tab's position
    // shifts when tabs before it are left out.
    int page;
};

}  // namespace

// Searched from the top, so the first row of an id wins. The 0xFFFF row has to stay last, since it
// is what stops the search for an unlisted id. Controls may share a topic: 241, 243 and 246 all
// lead to 0x103EB.
const OptionHelpRow OptionHelpTable[] = {
    {1, 0x10502},    {2, 0x10502},    {506, 0x10502},  {300, 0x10502},  {1139, 0x104CA}, {1138, 0x104CA},
    {474, 0x104CB},  {475, 0x104CC},  {476, 0x104CC},  {477, 0x10603},  {1231, 0x10849}, {241, 0x103EB},
    {243, 0x103EB},  {246, 0x103EB},  {1000, 0x104CD}, {1141, 0x104CD}, {1147, 0x104CD}, {302, 0x10403},
    {304, 0x104CE},  {237, 0x104CF},  {239, 0x104CF},  {1286, 0x104CF}, {305, 0x10848},  {1228, 0x1084B},
    {1132, 0x10510}, {1136, 0x10510}, {1118, 0x10512}, {1133, 0x10513}, {1121, 0x10511}, {1122, 0x10511},
    {1124, 0x10514}, {1134, 0x10515}, {1126, 0x10516}, {1127, 0x10516}, {1129, 0x10517}, {1130, 0x10517},
    {1278, 0x10518}, {1149, 0x1080A}, {1150, 0x1080A}, {1322, 0x10709}, {1307, 0x10701}, {809, 0x10702},
    {1229, 0x10703}, {1240, 0x1083B}, {1243, 0x1083B}, {1200, 0x10846}, {1204, 0x10846}, {1205, 0x10846},
    {1236, 0x1083A}, {1209, 0x10847}, {1264, 0x10604}, {1265, 0x10605}, {0xFFFF, 0},
};

DWORD OptionHelpTopic(int controlId) {
    for (const OptionHelpRow* row = OptionHelpTable; row->controlId != 0xFFFF; ++row)
        if (row->controlId == controlId) return row->topic;
    return kDialogTopic;
}

// Only panel kind 3 is told apart further; any other kind uses 154. Variants 1, 2 and 4 decide the
// resource alone, and the feature flags matter just for the remaining variants.
int OperationPanelDialogId() {
    if (dlgmodel::PanelKind() != 3) return 154;
    switch (dlgmodel::PanelVariant()) {
    case 1: return 2141;
    case 2: return 2142;
    case 4: return 2143;
    default: break;
    }
    const DWORD flags = dlgmodel::FeatureFlags();
    const bool flatbed = (dlgmodel::SourceFlags() & 0x1) != 0;
    // The order of these tests is a priority. Flags 0x2200 give 2138 or 2137, depending on bit 0x1
    // of the source flags, and 0x2000 is then not looked at.
    if ((flags & 0x200) != 0 && !flatbed) return 2138;
    if ((flags & 0x200) != 0) return 2137;
    if ((flags & 0x2000) != 0) return 2139;
    if ((flags & 0x4000) != 0) return 2140;
    return 2133;
}

CFuncDlg::CFuncDlg(void* parent) : parent_(parent), tabs_(std::make_unique<CITabCtrl>()) {}
CFuncDlg::~CFuncDlg() { DestroyPages(); }

// This numbering is shared by the tab data, ShowPage, ValidatePages and DestroyPages. Index 3 gets
// no tab in BuildTabs. The result is also null while the page objects do not exist, which
// DestroyPages relies on.
CFuncPage* CFuncDlg::PageOfIndex(int index) const {
    switch (index) {
    case 0: return rotation_.get();
    case 1: return job_.get();
    case 2: return imprinter_.get();
    case 3: return panel_.get();
    case 4: return generic_.get();
    case 5: return filter_.get();
    case 6: return compression_.get();
    default: return nullptr;
    }
}

// Builds the frame, lets OnInitDialog fill it, runs the event loop and takes the pages down again.
// The QDialog lives on this stack frame, so window_ and the tab bar attached to tabs_ are valid
// only during this call. When the widget thread cannot be prepared, the caller sees an ordinary
// IDCANCEL.
int CFuncDlg::DoModal() {
    if (!plat::PrepareWidgetThread()) return plat::IDCANCEL;
    QDialog dialog(static_cast<QWidget*>(parent_));
    dialog.setObjectName(QStringLiteral("dlg138"));
    dialog.setWindowTitle(QStringLiteral("Option"));
    window_ = &dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* tabBar = new QTabBar(&dialog);
    tabBar->setObjectName(CtlName(kCtlFuncTabs));
    tabs_->Attach(tabBar);
    layout->addWidget(tabBar);
    // OnInitDialog finds this widget by its object name and casts its layout to QGridLayout, so
    // name and layout type must match there.
    auto* pages = new QWidget(&dialog);
    pages->setObjectName(QStringLiteral("pages"));
    pages->setLayout(new QGridLayout);
    pages->layout()->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddPushButton(&dialog, buttons, kCtlFuncOk, "OK");
    ok->setDefault(true);
    QPushButton* cancel = AddPushButton(&dialog, buttons, kCtlFuncCancel, "Cancel");
    QPushButton* help = AddPushButton(&dialog, buttons, kCtlFuncHelp, "Help");
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(plat::IDCANCEL); });
    QObject::connect(help, &QPushButton::clicked, &dialog, [this] {
        ShowScanctlHelp(kDialogTopic, kHelpContext, plat::OwnerHandleOfWidget(window_));
    });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, &dialog, [this] { OnHelp(); });

    OnInitDialog();
    // Connected after OnInitDialog so that filling the tab bar cannot start OnTabChange, which
    // needs finished pages.
    QObject::connect(tabBar, &QTabBar::currentChanged, &dialog, [this](int tab) { OnTabChange(tab); });
    const int result = dialog.exec();
    // WM_DESTROY: the page windows, then the page objects.
    DestroyPages();
    window_ = nullptr;
    // The tab bar dies with the dialog when this function returns, while tabs_ lives on, so the
    // pointer is dropped here.
    tabs_->Attach(nullptr);
    // Escape ends the loop with QDialog's own rejected code, so whatever is not IDOK is reported
    // as IDCANCEL.
    return result == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

void CFuncDlg::OnInitDialog() {
    rotation_ = std::make_unique<CFuncRotDlg>();
    job_ = std::make_unique<CFuncOptDlg>();
    imprinter_ = std::make_unique<CFuncEndorser>();
    generic_ = std::make_unique<CFuncGeneric>();
    panel_ = std::make_unique<CFuncScannerCtrl>(OperationPanelDialogId());
    filter_ = std::make_unique<CFuncFilterDlg>();
    compression_ = std::make_unique<CFuncCompDlg>();
    auto* area = window_->findChild<QWidget*>(QStringLiteral("pages"));
    auto* grid = static_cast<QGridLayout*>(area->layout());
    for (CFuncPage* page : {static_cast<CFuncPage*>(rotation_.get()), static_cast<CFuncPage*>(job_.get()),
                            static_cast<CFuncPage*>(imprinter_.get()), static_cast<CFuncPage*>(generic_.get()),
                            static_cast<CFuncPage*>(panel_.get()), static_cast<CFuncPage*>(filter_.get()),
                            static_cast<CFuncPage*>(compression_.get())}) {
        // The window comes first because the page's OnInitDialog fills the controls in it. All
        // pages start hidden; BuildTabs shows the first one.
        QWidget* w = page->Create(area);
        grid->addWidget(w, 0, 0);  // every page fills the area below the tabs
        w->hide();
        page->OnInitDialog();
    }
    // The unit notice of the generic page re-expresses the imprinter offset.
    generic_->onUnitNotice = [this](int radio) {
        // The radio ids become the unit numbers of CFuncEndorser: 0 inches, 1 millimeters, 2
        // pixels. Any other id gives -1 and is dropped.
        const int unit = radio == kCtlUnitInches ? 0 : radio == kCtlUnitMillimeters ? 1 : radio == kCtlUnitPixels ? 2 : -1;
        if (unit >= 0 && imprinter_) imprinter_->SetUnit(unit);
    };
    BuildTabs();
    // CommitPages later compares the job page's value with the rotation page's state and passes on
    // whether they differ.
    job_->SetMultiLevel(rotation_->GrayOrColor());
}

// With carrier sheet mode 1, option bit 0x100000 clear and a cache mode other than 128, only two
// tabs remain: tab 0 shows page 1 and tab 1 shows page 4.
void CFuncDlg::BuildTabs() {
    const bool carrier1 = IsCarrierSheetMode1(WorkingParam);
    const bool carrier2 = IsCarrierSheetMode2();
    const bool wide = (dlgmodel::OptionWord() & 0x100000) != 0;
    const bool keepRotation = wide && carrier1;
    const bool wideCarrier = wide && (carrier1 || carrier2);
    // Either carrier sheet mode removes the filter and compression tabs unless option bit 0x100000
    // is set. Compression also needs model option bit 5.
    const bool filters = (!carrier1 && !carrier2) || wideCarrier;
    std::vector<TabRow> rows;
    if (!(carrier1 && !keepRotation)) rows.push_back({30, 0});
    if (dlgmodel::CacheModeWord() != 128) rows.push_back({31, 1});
    if (dlgmodel::ImprinterType() != 0 && !carrier1 && !carrier2 && GetCarrierSheetMode3State() == 0)
        rows.push_back({41, 2});
    // Added without a condition, so rows has at least one entry and rows.front() below is valid.
    rows.push_back({42, 4});
    if (filters) rows.push_back({95, 5});
    if (IsModelOptionBit(5) == 1 && filters) rows.push_back({96, 6});
    {
        // Signals are held back here, so currentTab_ and the visible page are set by hand
        // afterwards.
        const QSignalBlocker quiet(tabs_->Tabs());
        tabs_->DeleteAllItems();
        for (const TabRow& r : rows) tabs_->AddTabItem(r.title, r.page);
        tabs_->Tabs()->setCurrentIndex(0);
    }
    currentTab_ = 0;
    ShowPage(rows.front().page);
}

// Expects the page objects to exist. An index outside 0 to 6 changes nothing, not even shown_.
void CFuncDlg::ShowPage(int index) {
    if (index < 0 || index > 6) return;
    for (int i = 0; i <= 6; ++i) {
        CFuncPage* page = PageOfIndex(i);
        if (!page || !page->Window()) continue;
        if (i == index) {
            page->Window()->raise();
            page->Window()->show();
        } else {
            page->Window()->lower();
            page->Window()->hide();
        }
    }
    shown_ = index;
    // A focused tab bar keeps the focus, so the arrow keys go on moving between tabs; otherwise
    // the focus enters the new page.
    if (tabs_->Tabs() && QApplication::focusWidget() != tabs_->Tabs()) {
        if (QWidget* w = PageOfIndex(index)->Window()) w->setFocus(Qt::TabFocusReason);
    }
}

// Only the job page (1) and the imprinter page (2) are checked; the others pass. A line edit gets
// its text selected so that typing replaces it.
int CFuncDlg::ValidatePages() {
    QWidget* control = nullptr;
    if (shown_ == 1) control = job_->Validate();
    else if (shown_ == 2) control = imprinter_->Validate();
    if (!control) return 0;
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    // ShowInvalidInputMessage.
    ShowDialogMessage(4002, window_);
    return 1;
}

// Once the old page passes its check and the new one is shown, the rotation page's current choices
// are handed to the job, compression, imprinter and filter pages.
void CFuncDlg::OnTabChange(int tab) {
    if (tab == currentTab_) return;
    // A page that refuses to be left keeps its tab.
    if (ValidatePages() != 0) {
        // currentTab_ still names the old tab. Blocking the signals keeps this step back from
        // arriving as another tab change.
        const QSignalBlocker quiet(tabs_->Tabs());
        tabs_->Tabs()->setCurrentIndex(currentTab_);
        return;
    }
    currentTab_ = tab;
    ShowPage(tabs_->Tabs()->tabData(tab).toInt());
    // The pages that follow the rotation page's unsaved choices.
    rotation_->ExchangeFromControls();
    // Local copies carry the rotation choices, so these assignments leave WorkingParam itself
    // alone. Priority 0 becomes BorderDetectionAcc 2, and priority 1 becomes 3.
    ImageSlotParam slot = WorkingParam;
    ImageSlotParamEx ext = WorkingParamEx;
    slot.BorderDetection = static_cast<WORD>(rotation_->DetectionKind());
    slot.BorderDetectionAcc = static_cast<WORD>(rotation_->Priority() + 2);
    slot.Rotation = static_cast<WORD>(rotation_->Rotation());
    job_->RefreshFromRotation(rotation_->DetectionKind(), rotation_->Priority(), slot, ext);
    compression_->RefreshFromRotation(slot, ext, rotation_->DetectionKind(), rotation_->Priority());
    const bool split = rotation_->SplitImage();
    imprinter_->SetSplitImage(split);
    // The call can enable the synchronize check box, so it is made only while the imprinter is
    // switched on.
    if (imprinter_->EnableChoice() != 0) imprinter_->SyncDigitalEndorser(split);
    filter_->SetImprinterChoice(imprinter_->EnableChoice());
}

// Checks the shown page only; the job and imprinter pages had to pass the same check when the user
// switched away from them. A failed check keeps the dialog open with nothing committed.
void CFuncDlg::OnOK() {
    if (ValidatePages() != 0) return;
    CommitPages();
    window_->done(plat::IDOK);
}

void CFuncDlg::CommitPages() {
    // The job and imprinter commits below take their arguments from the rotation page, so its
    // object must still exist at that point.
    rotation_->Commit();
    job_->Commit(job_->MultiLevel() != rotation_->GrayOrColor());
    imprinter_->Commit(rotation_->SplitImage());
    generic_->Commit();
    panel_->Commit();
    compression_->Commit();
    // The filter page's plug-ins took their settings when their dialogs closed.
}

void CFuncDlg::OnHelp() {
    QWidget* focus = window_ ? window_->focusWidget() : nullptr;
    if (!focus || !window_ || !window_->isAncestorOf(focus)) {
        ShowScanctlHelp(kDialogTopic, kHelpContext, plat::OwnerHandleOfWidget(window_));
        return;
    }
    ShowScanctlHelp(OptionHelpTopic(CtlIdOf(focus)), kHelpContext, plat::OwnerHandleOfWidget(window_));
}

// Runs at the end of DoModal and again from the destructor, where the second run finds no pages
// and does nothing. While the windows close, every page object still exists; the objects are
// released afterwards.
void CFuncDlg::DestroyPages() {
    // Member order: rotation, job and cache, generic, imprinter, panel,
    // filter, compression.
    for (int i : {0, 1, 4, 2, 3, 5, 6}) {
        if (CFuncPage* page = PageOfIndex(i)) page->DestroyWindow();
    }
    rotation_.reset();
    job_.reset();
    imprinter_.reset();
    generic_.reset();
    panel_.reset();
    filter_.reset();
    compression_.reset();
}

int RunOptionDialog(QWidget* owner) {
    const WORD edited = ModuleSettings().EditedSlotIndex;
    // Done before the dialog opens, so Cancel does not undo it.
    if (edited != 2) StoreEditedSlot(edited);
    CFuncDlg dialog(owner);
    const int result = dialog.DoModal();
    if (result != plat::IDOK) return result;
    CopyImprinterBlock();
    CSourceDlg::Instance().OnSettingChanged(0);
    return result;
}
