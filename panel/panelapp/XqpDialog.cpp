// The main tree dialog of the settings tool.
#include "panel/panelapp/XqpDialog.h"
#include "panel/panelapp/ItemPages2.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DevInfoDlg.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceSettingPage.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ItemPages.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"
#include "panel/panelapp/OptionPage.h"
#include "panel/panelapp/PanelDiagnosis.h"
#include "panel/panelapp/SettingPages.h"

#include "platform/ui/MessageBox.h"

#include <algorithm>

#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

// Set in OnInitDialog and cleared by the destructor. It does not own the dialog, which lives on
// the stack of RunXqpDialog; while it is null, PostToMainDialog drops its message.
CXqpDialog* g_openDialog = nullptr;
int g_deviceError = 0;
int g_dialogWidth = 0, g_dialogHeight = 0;

// Returns a reference so that resizeEvent can store through it. With an application object the
// size outlives the dialog there; without one the file's own variables serve. Zero in both means
// that nothing has been remembered yet.
int& RememberedWidth() { return ThePanelApp() ? ThePanelApp()->m_dialogWidth : g_dialogWidth; }
int& RememberedHeight() { return ThePanelApp() ? ThePanelApp()->m_dialogHeight : g_dialogHeight; }

constexpr char kNotConnected[] = "The scanner is not connected, or may be in use by another application.";

// Null covers both a missing collection and a collection with no current device, so callers test
// one pointer before asking HasDevice.
ICurrentDeviceInfo* Current() {
    IDeviceCollection* c = PanelDeviceCollection();
    return c ? c->GetCurrent() : nullptr;
}

void AppMessage(QWidget* owner, const char* text, plat::UINT icon) {
    plat::MessageBoxA(plat::OwnerHandleOfWidget(owner), text, AppName(), plat::MB_OK | icon);
}

// The tray icon follows the frame's current scanner (blinking without one).
void UpdateFrameTray() {
    if (CMainFrame* f = ThePanelFrame()) f->UpdateTrayIcon(1);
}

bool IsJorvaGroupName() { return RztDeviceGroup().IsJorvaGroup() != 0; }

// The template of dialog 159 in dialog units (x: a quarter of the font's
// average character width, y: an eighth of its height): the page tree, the
// page area, the three button frames and the client size.
struct TemplateRect {
    int x, y, w, h;
};
constexpr TemplateRect kTreeDu = {7, 7, 130, 230};
constexpr TemplateRect kPageAreaDu = {143, 7, 260, 230};
constexpr TemplateRect kOkDu = {245, 243, 50, 14};
constexpr TemplateRect kCancelDu = {299, 243, 50, 14};
constexpr TemplateRect kApplyDu = {353, 243, 50, 14};
// The page area and the Apply button both end at 403 units, which leaves a right margin of 7, the
// same as to the left of the tree.
constexpr int kClientWidthDu = 410, kClientHeightDu = 264;
// The page lies inside the page area's frame.
constexpr int kPageInset = 2;

// The page tree. Taking the focus does not make an item current (Qt's item
// views pick the first one): with nothing selected, nothing is shown.
class PageTree final : public QTreeWidget {
public:
    explicit PageTree(QWidget* parent) : QTreeWidget(parent) {}

protected:
    void focusInEvent(QFocusEvent* e) override {
        if (currentItem()) {
            QTreeWidget::focusInEvent(e);
            return;
        }
        // Calling the scroll area's handler passes over the item view's own, which would make the
        // first item current and so have OnSelectionChanged show and activate a page. The skipped
        // handler also repaints, hence the update that follows.
        QAbstractScrollArea::focusInEvent(e);
        viewport()->update();
    }
};

}  // namespace

CXqpDialogShadow::CXqpDialogShadow(const QFontMetrics& font) {
    // Both units are held at 1 or more so that no rectangle collapses to nothing. Division
    // truncates: with a width of 6 and a height of 16, the tree {7, 7, 130, 230} becomes x 10, y
    // 14, 195 wide and 460 high, and the client area 615 by 528.
    const int ux = std::max(1, font.averageCharWidth()), uy = std::max(1, font.height());
    auto px = [ux, uy](const TemplateRect& r) {
        return QRect(r.x * ux / 4, r.y * uy / 8, r.w * ux / 4, r.h * uy / 8);
    };
    m_treeRect = px(kTreeDu);
    m_pageAreaRect = px(kPageAreaDu);
    m_okRect = px(kOkDu);
    m_cancelRect = px(kCancelDu);
    m_applyRect = px(kApplyDu);
    m_cx0 = kClientWidthDu * ux / 4;
    m_cy0 = kClientHeightDu * uy / 8;
}

bool CXqpDialogShadow::FitPage(QSize page) {
    // The layout only grows. With a page area of 390 by 460, a page of 400 by 470 needs 404 by 474
    // with the inset on both sides, so dw and dh are both 14. A smaller page gives 0 and changes
    // nothing.
    const int dw = std::max(0, page.width() + 2 * kPageInset - m_pageAreaRect.width());
    const int dh = std::max(0, page.height() + 2 * kPageInset - m_pageAreaRect.height());
    if (dw == 0 && dh == 0) return false;
    m_pageAreaRect.adjust(0, 0, dw, dh);
    // The tree gains height only, while the buttons move both ways to stay below the page area and
    // flush with its right edge. The base client size grows by the same amounts, so the stretching
    // in TreeRect and PageAreaRect still starts from zero.
    m_treeRect.adjust(0, 0, 0, dh);
    for (QRect* r : {&m_okRect, &m_cancelRect, &m_applyRect}) r->translate(dw, dh);
    m_cx0 += dw;
    m_cy0 += dh;
    return true;
}

QRect CXqpDialogShadow::TreeRect(QSize client) const {
    // Width beyond the template goes to the tree. With a base width of 615 and a client 715 wide,
    // the tree is 100 wider and the page area moves 100 to the right at its old width; extra
    // height goes to both.
    return m_treeRect.adjusted(0, 0, client.width() - m_cx0, client.height() - m_cy0);
}

QRect CXqpDialogShadow::PageAreaRect(QSize client) const {
    return m_pageAreaRect.translated(client.width() - m_cx0, 0).adjusted(0, 0, 0, client.height() - m_cy0);
}

// Handed out by reference because it is both read and assigned: OnInitDialog clears it, and
// BuildDeviceTree tests it to decide whether the device pages can stay.
int& DeviceErrorFlag() { return ThePanelApp() ? ThePanelApp()->m_deviceError : g_deviceError; }

CXqpDialog* OpenMainDialog() { return g_openDialog; }

void PropertyPageHolder::InsertPage(int index, CPanelPage* page) {
    // An index outside the list appends the page. The holder keeps plain pointers; the dialog's
    // unique_ptr members own the pages.
    if (index < 0 || index > static_cast<int>(m_pages.size())) index = static_cast<int>(m_pages.size());
    m_pages.insert(m_pages.begin() + index, page);
    if (m_area) m_area->addWidget(page);
    page->CreatePage();
    // A stacked widget makes the first widget it receives current, so without this the first page
    // would appear before any tree item is selected.
    page->hide();
}

bool PropertyPageHolder::DestroyWindow() {
    // The shown page leaves the stack last: the stack shows another page in
    // place of a removed current one, and a page's first showing writes its
    // settings, which would mark them changed while the dialog closes.
    CPanelPage* shown = nullptr;
    for (CPanelPage* p : m_pages) {
        p->DestroyPage();
        if (!m_area) continue;
        if (m_area->currentWidget() == p)
            shown = p;
        else
            m_area->removeWidget(p);
    }
    if (shown) m_area->removeWidget(shown);
    // Only the pointers go. The page objects live on, which lets ReduceToDiagnosis insert the same
    // diagnosis page again straight afterwards.
    m_pages.clear();
    return true;
}

void PropertyPageHolder::ReloadAll(int wParam) {
    const unsigned message = IsJorvaGroupName() ? WM_DEVSET_RELOAD_ALT : WM_DEVSET_RELOAD;
    for (CPanelPage* p : m_pages) p->OnDevSetMessage(message, wParam);
}

void PropertyPageHolder::ApplyAll() {
    // An exception from a page ends the loop: the pages before it have been applied, those after
    // it have not. OnOK and OnApply catch it and keep the dialog open.
    for (CPanelPage* p : m_pages) p->OnOK();
}

void PropertyPageHolder::CancelAll() {
    for (CPanelPage* p : m_pages) p->OnCancel();
}

void DevSetMonitor::OnChanged(int value) {
    // In view-only mode the button keeps the disabled state it got in the constructor, whatever
    // the flag reports.
    if (m_owner->IsViewOnly() || !m_owner->ApplyButton()) return;
    m_owner->ApplyButton()->setEnabled(value != 0);
}

CXqpDialog::CXqpDialog(QWidget* parent, bool toolRole) : QDialog(parent), m_toolRole(toolRole) {
    setWindowTitle(kAppTitle);
    SetAppName(kAppTitle);
    setObjectName("159");
    m_tree = new PageTree(this);
    m_tree->setObjectName("1210");
    m_tree->setHeaderHidden(true);
    // A label longer than the tree is scrolled to, not cut.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_area = new QStackedWidget(this);
    m_area->setObjectName("1211");
    m_area->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // The holder needs the stack before the first AddTreeItem, since InsertPage puts a page into
    // it only when it is set.
    m_holder.m_area = m_area;
    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("1");
    m_ok->setDefault(true);
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("2");
    m_apply = new QPushButton("Apply (&A)", this);
    m_apply->setObjectName("1212");
    m_apply->setEnabled(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    m_monitor = std::make_unique<DevSetMonitor>(this);
    // This creates the page objects only. They reach the tree and the stack later, from
    // OnInitDialog, when the connected scanner is known.
    CreatePageSet();
    // The window never becomes smaller than its template layout.
    m_shadow = std::make_unique<CXqpDialogShadow>(fontMetrics());
    setMinimumSize(m_shadow->ReadLayout());
    resize(m_shadow->ReadLayout());
    LayOut();
}

CXqpDialog::~CXqpDialog() {
    // Gives back the lock taken in ChangeScanner; an empty product name means that no scanner was
    // taken over. The exception is swallowed because one leaving a destructor would end the
    // program.
    if (ICurrentDeviceInfo* c = Current(); c && c->HasDevice() && !m_strProduct.empty()) {
        try {
            c->Unlock();
        } catch (const panelappException&) {
        }
    }
    auto& obs = TheDevSetCtrl().ModFlag().m_observers;
    // The flag's list holds a plain pointer to the monitor, which dies with this dialog. After
    // OnOK or OnCancel the list is already empty and nothing is erased.
    std::erase(obs, m_monitor.get());
    Teardown();
    if (g_openDialog == this) g_openDialog = nullptr;
}

bool CXqpDialog::IsViewOnly() const { return ThePanelFrame() && ThePanelFrame()->IsViewOnly(); }

void CXqpDialog::CreatePageSet() {
    m_option = std::make_unique<COptionPage>();
    m_diagnosis = std::make_unique<CDiagnosis>();
    m_devInfo = std::make_unique<CDevInfoDlg>();
    m_devSetting = std::make_unique<CPelandraInfo>();
    m_host = std::make_unique<CDevSet2Base>(this);
    m_pages.clear();
    m_pages.resize(kItemPageCount);
    for (int item = 0; item < kItemPageCount; ++item) m_pages[item] = MakeSettingPage(item);
    // Linking hands out pointers to three of the pages, so it has to follow the loop that creates
    // them all.
    LinkRelatedPages(SettingPage(kItemTabCropVRS), SettingPage(kItemTabCropVRSEX), SettingPage(kItemDenseBackground),
                     CurrentProductName().c_str());
    m_saveRestore = std::make_unique<CDspSaveRestore>();
}

CDevSetPage* CXqpDialog::SettingPage(int item) const {
    // The vector is indexed by item number. A number out of range gives null, and so does every
    // number after Teardown, when the vector is empty.
    return item >= 0 && item < static_cast<int>(m_pages.size()) ? m_pages[item].get() : nullptr;
}

void CXqpDialog::Teardown() {
    // Cleared first: when emptying the tree takes away the current item, OnSelectionChanged finds
    // no page on either side and returns, so the old page is not run through OnKillActive during
    // the teardown.
    m_current = nullptr;
    m_tree->clear();
    // The holder lets go of the pages before the members below delete them, because it calls
    // DestroyPage on each one.
    m_holder.DestroyWindow();
    m_nPageCount = 0;
    m_item100 = m_item200 = m_item300 = m_item400 = nullptr;
    m_pages.clear();
    m_saveRestore.reset();
    m_host.reset();
    m_option.reset();
    m_diagnosis.reset();
    m_devInfo.reset();
    m_devSetting.reset();
}

HTREEITEM CXqpDialog::AddTreeItem(CPanelPage* page, HTREEITEM parent) {
    // Insertion comes first because it runs CreatePage; the size hint and the title are read from
    // the page after that.
    m_holder.InsertPage(m_nPageCount++, page);
    // The template's page area holds every page.
    if (m_shadow->FitPage(page->minimumSizeHint())) {
        setMinimumSize(m_shadow->ReadLayout());
        // Grows the window to the new minimum but leaves a larger one at its size.
        resize(size().expandedTo(m_shadow->ReadLayout()));
        LayOut();
    }
    auto* item = new QTreeWidgetItem;
    item->setText(0, page->windowTitle().left(255));
    // The pointer is stored as the CPanelPage base, the type OnSelectionChanged casts it back to.
    // Storing a pointer to a derived class instead could give a different address.
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(page)));
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    return item;
}

// Returns false when the dialog must not be run; OnCancel has then already closed it with
// Rejected. In the launcher role a missing or unsuitable scanner is reported, but the launcher
// tree stays usable and the result is true.
bool CXqpDialog::OnInitDialog() {
    // Registered before any page is built, so changes flagged during the build reach the Apply
    // button as well.
    TheDevSetCtrl().ModFlag().m_observers.push_back(m_monitor.get());
    g_openDialog = this;
    DeviceErrorFlag() = 0;
    if (!m_toolRole) BuildLauncherTree();
    if (!KvrToolDelegator::IsBrevikManagerAbsent()) {
        AppMessage(this, "Brevik Manager is running.\nExit Brevik Manager, and then start up this software.",
                   plat::MB_ICONINFORMATION);
        UpdateFrameTray();
        OnCancel();
        return false;
    }
    IDeviceCollection* devices = PanelDeviceCollection();
    ICurrentDeviceInfo* c = Current();
    if (c && c->HasDevice() && RztDeviceGroup().IsTamorGroup() &&
        KvrToolDelegator::IsFirmwareBefore0100(c->GetScannerHandle())) {
        AppMessage(this, kNotConnected, plat::MB_ICONINFORMATION);
        if (m_toolRole) {
            m_nPageCount = 0;
            devices->ClearSelection();
            UpdateFrameTray();
            OnCancel();
            return false;
        }
        return true;
    }
    const int count = devices ? devices->GetCount() : 0;
    // Only a single scanner is opened, and it is the one ChangeScanner takes at index 0. Zero or
    // several lead to one of the two messages below.
    if (count == 1) {
        ChangeScanner();
        return true;
    }
    AppMessage(this,
               count >= 2 ? "More than one scanner is connected to the computer.\nConnect only one scanner, and then "
                            "start up this software."
                          : kNotConnected,
               plat::MB_ICONINFORMATION);
    if (m_toolRole) {
        m_nPageCount = 0;
        UpdateFrameTray();
        OnCancel();
        return false;
    }
    return true;
}

void CXqpDialog::ChangeScanner() {
    IDeviceCollection* devices = PanelDeviceCollection();
    const ScannerRecord* rec = devices->GetDeviceRecord(0);
    // Copies at most 19 characters and stops earlier at a zero. A missing record gives an empty
    // name, which cannot match below because an empty m_strProduct is ruled out first.
    const std::string name = rec ? std::string(rec->productName, strnlen(rec->productName, 19)) : std::string();
    if (!m_strProduct.empty() && name == m_strProduct) return;
    try {
        // The launcher tree, or the pages of the scanner before, go.
        if (!m_strProduct.empty() || m_nPageCount > 0) {
            if (ICurrentDeviceInfo* c = Current(); c && c->HasDevice() && !m_strProduct.empty()) c->Unlock();
            Teardown();
            CreatePageSet();
        }
        devices->Select(0);
        ICurrentDeviceInfo* c = Current();
        m_strProduct = c->GetProductName();
        c->Lock();
        BuildDeviceTree();
    } catch (const panelappException& e) {
        // Only code -1 shows the message; every panelappException falls back to the diagnosis
        // page.
        if (e.m_nCode == -1) AppMessage(this, kNotConnected, plat::MB_ICONERROR);
        ReduceToDiagnosis();
        const int start = ThePanelApp() ? ThePanelApp()->m_cmdInfo.GetStartPage() : 0;
        // Queued because this normally runs from OnInitDialog, before exec has shown the dialog.
        // Only m_item100 exists by now, so any other start number just moves the focus to the
        // tree.
        QMetaObject::invokeMethod(this, [this, start] { ShowItem(start); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, [this] { RestoreSize(); }, Qt::QueuedConnection);
    }
}

void CXqpDialog::BuildLauncherTree() {
    LoadLaunchEntries(PanelLaunchEntries());
    AddTreeItem(m_option.get(), nullptr);
    ICurrentDeviceInfo* c = Current();
    // Without a scanner the launcher offers the option page alone.
    if (!c || !c->HasDevice()) return;
    const RztDeviceGroup g;
    const RztDeviceID& id = g.Id();
    auto named = [&id](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (id.IsModel(n)) return true;
        return false;
    };
    // Models in this list also get the diagnosis page; the groups and models of the other branch
    // get only the information and setting pages. A model in neither keeps just the option page.
    if (named({model::Trivo, model::Bexon, model::Vemor, model::VemorLower, model::Rasko, model::Xantu})) {
        AddTreeItem(m_diagnosis.get(), nullptr);
        AddTreeItem(m_devInfo.get(), nullptr);
        AddTreeItem(m_devSetting.get(), nullptr);
    } else if (g.IsEntryGroup() || g.IsTamorGroup() || g.IsZimraGroup() || g.IsPersonalScannerSeries() ||
               named({model::LegacySeries1, model::LegacySeries2, model::LegacyMain1, model::LegacyMain2,
                      model::UlmarStem, model::OstivStem, model::NobraStem, model::YorbelStem, model::Hesko,
                      model::Kemlo, model::Galet, model::DulvaZ, model::CorvinZ, model::DranelZ, model::ElvikZ,
                      model::Dulva, model::Corvin, model::Dranel, model::Elvik, model::Lusad, model::Mirun})) {
        AddTreeItem(m_devInfo.get(), nullptr);
        AddTreeItem(m_devSetting.get(), nullptr);
    }
}

// Also called from inside BuildDeviceTree, when part of the tree may already stand. Everything
// inserted is taken out, the four item pointers are reset so that none refers to a deleted item,
// and the diagnosis page goes in as the only one.
void CXqpDialog::ReduceToDiagnosis() {
    m_current = nullptr;
    m_holder.DestroyWindow();
    m_tree->clear();
    m_nPageCount = 0;
    m_item100 = m_item200 = m_item300 = m_item400 = nullptr;
    m_item100 = AddTreeItem(m_diagnosis.get(), nullptr);
    m_tree->setCurrentItem(m_item100);
}

void CXqpDialog::BuildDeviceTree() {
    ICurrentDeviceInfo* c = Current();
    const bool kqv = c->IsBehindKqv() != 0;
    std::string title = kqv ? "Dialvane (VRS)" : kAppTitle;
    if (IsViewOnly()) title += " (View Only mode)";
    setWindowTitle(QString::fromStdString(title));
    SetAppName(title);
    // Behind Kqv neither the diagnosis nor the information page is added, so m_item100 and
    // m_item200 stay null and ShowItem ignores their numbers.
    if (!kqv && GetModelTableValue2(2) != 0) m_item100 = AddTreeItem(m_diagnosis.get(), nullptr);
    const RztDeviceGroup g;
    if (IsSupportedProduct(m_strProduct.c_str())) {
        TheIniInfo().Load();
        if (!kqv) m_item200 = AddTreeItem(m_devInfo.get(), nullptr);
        m_item300 = AddTreeItem(m_devSetting.get(), nullptr);
        if (!g.IsZimraGroup() && !g.IsPersonalScannerSeries()) m_item400 = AddTreeItem(m_host.get(), nullptr);
        if (m_item400 && !DeviceErrorFlag()) CDevSet2Builder(this).Build(m_strProduct.c_str());
        if (m_item400 && !IsViewOnly()) m_item400->setExpanded(true);
        // Tested again after the build, so that an error flagged while the pages were being made
        // also ends in the diagnosis page.
        if (DeviceErrorFlag()) ReduceToDiagnosis();
    } else {
        plat::MessageBoxA(nullptr, "This Scanner has not been supported.", "Error", plat::MB_OK | plat::MB_ICONERROR);
    }
    int start = IsViewOnly() ? 400 : (ThePanelApp() ? ThePanelApp()->m_cmdInfo.GetStartPage() : 0);
    // Overrides the view-only and command-line choices. The Zimra group and the personal series
    // get no m_item400, so 400 or a sub-page number would select nothing for them.
    if (g.IsZimraGroup() || g.Id().IsModel(model::Kemlo) || g.IsPersonalScannerSeries()) start = 300;
    QMetaObject::invokeMethod(this, [this, start] { ShowItem(start); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, [this] { RestoreSize(); }, Qt::QueuedConnection);
}

void CXqpDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // A resize can arrive before the constructor has made the buttons and the layout, and LayOut
    // uses both.
    if (!m_ok || !m_shadow) return;
    LayOut();
    // Resizes of the hidden dialog, such as those in the constructor and AddTreeItem, must not
    // overwrite the size remembered from before, which RestoreSize has yet to read.
    if (!isVisible()) return;
    RememberedWidth() = width();
    RememberedHeight() = height();
}

void CXqpDialog::LayOut() {
    const QSize client = size();
    m_tree->setGeometry(m_shadow->TreeRect(client));
    m_area->setGeometry(m_shadow->PageAreaRect(client));
    m_ok->setGeometry(m_shadow->OkRect(client));
    m_cancel->setGeometry(m_shadow->CancelRect(client));
    m_apply->setGeometry(m_shadow->ApplyRect(client));
}

void CXqpDialog::RestoreSize() {
    if (RememberedWidth() == 0 && RememberedHeight() == 0) return;
    resize(RememberedWidth(), RememberedHeight());
    // Centres the dialog on its owner. With the owner's centre at (600, 400) and a dialog of 800
    // by 600, whose own centre is (399, 299), the corner goes to (201, 101).
    if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
}

void CXqpDialog::ShowItem(int number) {
    HTREEITEM item = nullptr;
    switch (number) {
    case 100: item = m_item100; break;
    case 200: item = m_item200; break;
    case 300: item = m_item300; break;
    case 400: item = m_item400; break;
    default:
        // Other numbers name a page below m_item400. One that FindSubPage does not know, possibly
        // the default start number 0, falls back to the first sub-page; without m_item400 the
        // selection stays as it is.
        if (m_host && m_item400) {
            item = m_host->FindSubPage(number);
            if (!item) item = m_host->GetFirstSubPage();
        }
        break;
    }
    if (item) m_tree->setCurrentItem(item);
    m_tree->setFocus();
}

void CXqpDialog::OnSelectionChanged() {
    QTreeWidgetItem* item = m_tree->currentItem();
    auto* page = item ? static_cast<CPanelPage*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
    // Also stops here when both are null, as while the tree is being emptied.
    if (page == m_current) return;
    if (m_current) {
        m_current->hide();
        // The page being left checks its entry; the switch is never refused.
        m_current->OnKillActive();
    }
    if (page) {
        // The page is made current in the stack first and then shown, since InsertPage left it
        // hidden. OnSetActive runs last, on a page that is already in place.
        m_area->setCurrentWidget(page);
        page->show();
        page->OnSetActive();
    }
    m_current = page;
}

void CXqpDialog::Reload(int wParam) { m_holder.ReloadAll(wParam); }

void CXqpDialog::OnOK() {
    if (!IsViewOnly()) {
        try {
            m_holder.ApplyAll();
        } catch (const panelappException& e) {
            if (e.m_nCode == -1) AppMessage(this, kNotConnected, plat::MB_ICONERROR);
            // The dialog stays open after any failure, with the observers still registered, so the
            // user can try again or cancel.
            return;
        }
    }
    TheDevSetCtrl().ModFlag().m_observers.clear();
    done(QDialog::Accepted);
}

void CXqpDialog::OnApply() {
    try {
        m_holder.ApplyAll();
    } catch (const panelappException& e) {
        if (e.m_nCode == -1) AppMessage(this, kNotConnected, plat::MB_ICONERROR);
        return;
    }
    // Reached only when every page was applied; after a failure the button stays enabled.
    m_apply->setEnabled(false);
}

void CXqpDialog::OnCancel() {
    m_holder.CancelAll();
    // The observers go before the flag is reset, so the reset no longer reaches the Apply button
    // of a closing dialog.
    TheDevSetCtrl().ModFlag().m_observers.clear();
    TheDevSetCtrl().SetModified(0);
    done(QDialog::Rejected);
}

int RunXqpDialog(QWidget* parent) {
    // Without an application object the tool role is assumed, so no launcher tree is built and a
    // missing scanner ends the dialog at once.
    const bool tool = ThePanelApp() ? ThePanelApp()->m_isToolRole != 0 : true;
    CXqpDialog dialog(parent, tool);
    if (!dialog.OnInitDialog()) return plat::IDCANCEL;
    return dialog.exec() == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL;
}

void PostToMainDialog(unsigned message, int page) {
    if (message != WM_DEVSET_SHOW_ITEM || !g_openDialog) return;
    CXqpDialog* d = g_openDialog;
    // The dialog is the context object of the queued call, so Qt drops the call if the dialog is
    // destroyed before it runs.
    QMetaObject::invokeMethod(d, [d, page] { d->ShowItem(page); }, Qt::QueuedConnection);
}
