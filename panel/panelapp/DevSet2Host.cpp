// The "Device Setting 2" host page and its builder.
#include "panel/panelapp/DevSet2Host.h"

#include "panel/panelapp/Arbitrators.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"
#include "panel/panelapp/SettingPages.h"
#include "panel/panelapp/XqpDialog.h"

#include "platform/ui/MessageBox.h"

#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>

// Returns a reference, so OnInitDialog raises the flag by assigning through it.
int& DeviceErrorFlag();

// The object name is the dialog id in decimal, so the host page, id 161, is named "161".
CPanelPage::CPanelPage(int dialogId, const char* caption) : m_dialogId(dialogId) {
    setWindowTitle(QString::fromUtf8(caption));
    setObjectName(QString::number(dialogId));
}

// Both steps are virtual and run here because calls from the base constructor would not reach a
// derived page's overrides. BuildControls must come first, since OnInitDialog fills the controls
// it makes. m_created is set before OnInitDialog, so a failed initialisation is reported by the
// first call only; later calls return true at once.
bool CPanelPage::CreatePage() {
    if (m_created) return true;
    BuildControls();
    m_created = true;
    return OnInitDialog();
}

// Only hides the window. The controls and m_created stay, so a later CreatePage neither rebuilds
// nor reloads the page.
void CPanelPage::DestroyPage() { hide(); }

namespace {

// Null when there is no collection or it has no current device, so callers test the result before
// using it.
ICurrentDeviceInfo* HostCurrent() {
    IDeviceCollection* c = PanelDeviceCollection();
    return c ? c->GetCurrent() : nullptr;
}

// Posts `fn` to run after the current command returns.
template <class Fn>
void Post(QObject* to, Fn fn) {
    // The queued connection runs `fn` from the event loop of the thread `to` lives in. If `to` is
    // destroyed first, Qt drops the call, so `fn` may use `to` itself but must hold anything else
    // by value.
    QMetaObject::invokeMethod(to, fn, Qt::QueuedConnection);
}

// Reads the firmware text in an exclusive bracket and keeps at most its first four characters:
// "0C301234" gives "0C30". The 17th byte of the buffer stays zero as terminator. On failure `out`
// is left untouched.
bool ReadShortRevision(std::string& out) {
    ICurrentDeviceInfo* c = HostCurrent();
    const uint16_t h = c && c->HasDevice() ? c->GetScannerHandle() : 0;
    char buf[17] = {};
    bool ok = false;
    if (rztwc_StartDeviceExclusive(h)) ok = rztwc_GetFirmVersion(h, buf, 16) != 0;
    rztwc_EndDeviceExclusive(h);
    if (ok) out.assign(buf, strnlen(buf, 4));
    return ok;
}

}  // namespace

CDevSet2Base::CDevSet2Base(CXqpDialog* owner) : CPanelPage(161, "Device Setting 2"), m_owner(owner) {}

CDevSet2Base::~CDevSet2Base() = default;

void CDevSet2Base::BuildControls() {
    m_list = new QTreeWidget(this);
    m_list->setObjectName("1248");
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Records are keyed by list line, so the clicked item is turned into its top-level row before
    // it is passed on.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnListDoubleClick(m_list->indexOfTopLevelItem(item)); });
    m_default = new QPushButton(this);
    m_default->setObjectName("3044");
    m_save = new QPushButton(this);
    m_save->setObjectName("3049");
    m_restore = new QPushButton(this);
    m_restore->setObjectName("3050");
    connect(m_default, &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_restore, &QPushButton::clicked, this, [this] { OnRestore(); });
}

bool CDevSet2Base::OnInitDialog() {
    // The settings image must be loaded before the page shows anything. On failure the columns and
    // button texts are not set up, and the raised flag tells the rest of the panel.
    if (TheDevSetCtrl().Load() != 0) {
        DeviceErrorFlag() = 1;
        return false;
    }
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({"Preferences", "Value 1", "Value 2"});
    m_list->setColumnWidth(0, 205);
    m_list->setColumnWidth(1, 125);
    // A nominal width: the header of a tree widget stretches its last section over the space that
    // is left.
    m_list->setColumnWidth(2, 1);
    m_list->headerItem()->setTextAlignment(2, Qt::AlignRight);
    m_default->setText("Default");
    m_save->setText("Save");
    m_restore->setText("Restore");
    if (m_owner && m_owner->IsViewOnly())
        for (QPushButton* b : {m_default, m_save, m_restore}) b->setEnabled(false);

    // Save and Restore by model and firmware.
    auto hide = [this] { m_save->setVisible(false), m_restore->setVisible(false); };
    // From here the buttons are decided by model. A hidden button means the model or its firmware
    // is ruled out, a disabled one stays visible.
    const RztDeviceGroup g;
    const RztDeviceID& id = g.Id();
    ICurrentDeviceInfo* c = HostCurrent();
    if (g.IsDulvaDjGroup() || g.IsHesko() || g.IsEntryGroup()) {
        std::string rev;
        if (ReadShortRevision(rev)) {
            const char* limit = nullptr;
            if (id.IsModel(model::DulvaDj) || id.IsModel(model::CorvinDj) || id.IsModel(model::DranelT) ||
                id.IsModel(model::ElvikT))
                limit = "0C30";
            else if (id.IsModel(model::DranelDj) || id.IsModel(model::ElvikDj))
                limit = "0A30";
            else if (id.IsModel(model::Hesko))
                limit = "0N00";
            // No limit for the model, or a revision that could not be read, leaves both buttons
            // visible.
            if (limit && RevisionBelow(rev.c_str(), limit)) hide();
        }
    } else if (g.IsXantuGroup()) {
        // Behind a Kqv the two buttons are only greyed. The firmware test below uses the version
        // held in the device info, so it needs no exclusive bracket.
        if (c && c->HasDevice() && c->IsBehindKqv()) m_save->setEnabled(false), m_restore->setEnabled(false);
        if (id.IsModel(model::Xantu) && c && c->HasDevice() && RevisionBelow(c->GetFirmwareVersion(), kFirmware0Q30))
            hide();
    } else if (g.IsVemor()) {
    } else if (g.IsJorvaGroup()) {
        if (id.IsModel(model::Jorva) || id.IsModel(model::Ilvan)) {
            hide();
        } else {
            // The other Jorva models are judged by the full revision, up to 16 characters. It is
            // kept in the shared FirmwareRevisionFull string, which changes only when the read
            // succeeds.
            ICurrentDeviceInfo* d = HostCurrent();
            const uint16_t h = d && d->HasDevice() ? d->GetScannerHandle() : 0;
            char buf[17] = {};
            bool ok = false;
            if (rztwc_StartDeviceExclusive(h)) ok = rztwc_GetFirmVersion(h, buf, 16) != 0;
            rztwc_EndDeviceExclusive(h);
            if (ok) {
                FirmwareRevisionFull().assign(buf, strnlen(buf, 16));
                if (RevisionBelow(FirmwareRevisionFull().c_str(), "0D10")) hide();
            }
        }
    } else if (g.IsGalet()) {
    } else if (GetModelTableValue2(9) == 0) {
        // Reached only by models outside all groups above. The empty Vemor and Galet branches keep
        // those two away from this table test, so their buttons stay.
        hide();
    }
    return true;
}

void CDevSet2Base::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Qt can send a resize before BuildControls has run. The buttons are made in the same call as
    // the list, so this one test covers them too.
    if (!m_list) return;
    const int cx = e->size().width(), cy = e->size().height();
    const int wd = 80, ws = 80;
    // At 400 x 300 the list ends at y 266 and the buttons start at y 270. Restore then sits at x
    // 316 and Save at x 234, which leaves 2 pixels between them.
    m_list->setGeometry(2, 4, cx - 4, cy - 38);
    m_default->setGeometry(4, cy - 30, wd, 22);
    m_restore->setGeometry(cx - 4 - ws, cy - 30, ws, 22);
    m_save->setGeometry(cx - 6 - 2 * ws, cy - 30, ws, 22);
}

HTREEITEM CDevSet2Base::FindSubPage(int itemNumber) const {
    for (const auto& r : m_records)
        if (r->m_nItemNumber == itemNumber) return r->m_hTreeItem;
    return nullptr;
}

HTREEITEM CDevSet2Base::GetFirstSubPage() const { return m_records.empty() ? nullptr : m_records.front()->m_hTreeItem; }

void CDevSet2Base::OnSubPageAdded(int itemNumber, int listIndex, IDevSet2SubPage* page, HTREEITEM treeItem) {
    // A line without a tree item has no page to jump to, so it gets no record and FindSubPage does
    // not find it.
    if (treeItem) m_records.push_back(std::make_unique<CSubPageInfo>(itemNumber, listIndex, page, treeItem));
}

void CDevSet2Base::OnListDoubleClick(int row) {
    // A page may take several lines, so the last record starting at or before `row` owns it: with
    // records at 0, 1 and 4, row 3 belongs to the one at 1. This needs records in ascending line
    // order, which Build's growing counter gives. Row -1 matches nothing.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if ((*it)->m_nListIndex <= row) {
            const int number = (*it)->m_nItemNumber;
            if (m_owner) Post(m_owner, [o = m_owner, number] { o->ShowItem(number); });
            return;
        }
    }
}

void CDevSet2Base::OnDefault() {
    if (plat::MessageBoxA(plat::OwnerHandleOfWidget(this), "Resetting to default... \nOK?", "Attention",
                          plat::MB_OKCANCEL | plat::MB_ICONWARNING) != plat::IDOK)
        return;
    TheDevSetCtrl().ResetToDefaults();
    // Posted so that the reload starts only after this button handler has returned.
    if (m_owner) Post(m_owner, [o = m_owner] { o->Reload(0); });
}

void CDevSet2Base::OnSave() { TheDevSetCtrl().SaveSettingsFile(this); }

void CDevSet2Base::OnRestore() { RunRestoreCommand(this); }

void CDevSet2Base::OnOK() {
    // Store returns 0 when written and 1 when nothing had changed; both let the dialog go on. A
    // failed write (-1) or a declined question (-2) is passed on as an exception.
    const int result = TheDevSetCtrl().Store(1);
    if (result == -1 || result == -2) throw panelappException(result);
}

int RunRestoreCommand(QWidget* page) {
    if (TheDevSetCtrl().RestoreSettingsFile(page) != 1) return 0;
    // Without a main dialog there is nothing to reload, but the settings have been restored, so
    // the result is still 1.
    if (CXqpDialog* d = OpenMainDialog()) Post(d, [d] { d->Reload(1); });
    return 1;
}

CDevSet2Builder::CDevSet2Builder(CXqpDialog* owner) : m_pOwner(owner) {}

// The arbitrator is given this builder, whose m_flags Build reads straight afterwards.
void CDevSet2Builder::Arbitrate(const char* productName) {
    std::unique_ptr<FunctionArbitrator> a = CreateArbitrator(productName, this);
    a->Arbitrate();
}

// Arbitrates first, so the flags are worked out even when there is no list to fill. Then it walks
// the items in number order and attaches a page for each one that is flagged and whose hardware is
// present.
void CDevSet2Builder::Build(const char* productName) {
    Arbitrate(productName);
    if (!m_pOwner || !m_pOwner->Host() || !m_pOwner->Host()->List()) return;
    CDevSetCtrl& c = TheDevSetCtrl();
    const bool flatbed = c.GetItemGateBit() != 0;
    const bool imprinter = c.IsImprinterPresent() != 0;
    int counter = 0;
    for (int item = 0; item < kItemPageCount; ++item) {
        if (!m_flags[item]) continue;
        bool extra = true;
        switch (item) {
        case kItemDelFrameFB:
        case kItemFBFine: extra = flatbed; break;
        case kItemEndorserOnOff:
        case kItemSelectInprinter: extra = imprinter; break;
        case kItemEndorserDigit:
        case kItemEndorserInitial:
        // These items need the imprinter and also the endorser switched on, so they drop out of
        // the list while it is off.
        case kItemEndorserEmptyReset: extra = imprinter && c.GetEndorserOnOff() == 1; break;
        default: break;
        }
        if (!extra || !m_pOwner) continue;
        CDevSetPage* page = m_pOwner->SettingPage(item);
        if (!page) continue;  // a page this build does not carry
        // In view-only mode the pages still show their lines, but get no place in the dialog's
        // tree.
        HTREEITEM tree = m_pOwner->IsViewOnly() ? nullptr : m_pOwner->AddTreeItem(page, m_pOwner->HostItem());
        const int line = page->Attach(m_pOwner->Host(), counter, tree);
        // Attach returns the last line the page took, so the next page starts one below: a page
        // attached at 3 that returns 4 puts the next at 5. Skipped items do not move the counter,
        // which keeps the list free of gaps.
        counter = line + 1;
    }
}
