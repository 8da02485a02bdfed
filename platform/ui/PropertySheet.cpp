/*
 * Hosts property pages, written as Win32-style dialog procedures, in a Qt dialog with tabs and OK,
 * Cancel and Apply buttons. AddPage records a page and its tab, the first selection sends the
 * procedure its start message, and Close sends the last one and frees the page handles. Page code
 * knows its window as a handle, which is the address of the tab's widget; sheet messages and
 * timers find their sheet from it through a shared list. OpenDeviceSheetExtensions fills a sheet
 * from the shell extensions registered for a device class, handing them a data object that also
 * leads to the device's WIA items.
 */
#include "platform/ui/PropertySheet.h"

#include "platform/base/Guid.h"
#include "platform/base/Text.h"
#include "platform/com/ShellExtension.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"
#include "platform/wia/WiaProperties.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace plat {

namespace {

// Window-message numbers passed to a page's dialog procedure: on its first selection, when the
// sheet closes, and after Qt has painted the page.
constexpr UINT kInitDialog = 0x0110;
constexpr UINT kDestroy = 0x0002;
constexpr UINT kPaint = 0x000F;

}  // namespace

// The sheet's state. A page's index in pages is also its tab index, because AddPage appends to
// both and pages are removed only all together, in Close. While closing is set, open is still
// true: page windows can be looked up, but buttons are refused.
struct PropertySheet::Impl {
    struct Page {
        HPROPSHEETPAGE handle = nullptr;
        QPointer<QWidget> window;  // created on first selection
        std::map<UINT_PTR, QTimer*> timers;
    };
    PropertySheet* self = nullptr;
    std::unique_ptr<QDialog> dialog;
    QTabWidget* tabs = nullptr;
    QPushButton* apply = nullptr;
    std::vector<Page> pages;
    bool open = true;
    bool closing = false;

    // The pointer leads into the pages vector, so it holds only until a page is added or the sheet
    // closes. Look the page up again after running page code.
    Page* PageOf(HWND window) {
        for (Page& p : pages)
            if (p.window && reinterpret_cast<HWND>(p.window.data()) == window) return &p;
        return nullptr;
    }
    // A page that was never selected has no window and gets no message; the result is then 0.
    INT_PTR Call(Page& p, UINT message, WPARAM wParam, LPARAM lParam) {
        if (!p.window) return 0;
        return p.handle->page.pfnDlgProc(reinterpret_cast<HWND>(p.window.data()), message, wParam, lParam);
    }
    void CreatePage(int index);
    void Apply() {
        for (Page& p : pages) {
            // A page the user never opened was never started, so it has nothing to apply.
            if (!p.window) continue;
            NMHDR head{reinterpret_cast<HWND>(dialog.get()), 0, PSN_APPLY};
            Call(p, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&head));
        }
        apply->setEnabled(false);
    }
    LRESULT Handle(UINT message, WPARAM wParam) {
        switch (message) {
        case PSM_CHANGED:
            apply->setEnabled(true);
            return 1;
        case PSM_UNCHANGED:
            apply->setEnabled(false);
            return 1;
        case PSM_PRESSBUTTON:
            return self->PressButton(wParam) ? 1 : 0;
        default:
            return 0;
        }
    }
};

namespace {

// The open sheets, to find the sheet of a page window.
std::vector<PropertySheet::Impl*>& Sheets() {
    // Holds plain pointers that the sheets' constructor adds and destructor removes. A closed
    // sheet stays listed until it is destroyed.
    static std::vector<PropertySheet::Impl*> sheets;
    return sheets;
}

PropertySheet::Impl* SheetOf(HWND window, PropertySheet::Impl::Page** page) {
    if (!window) return nullptr;
    for (PropertySheet::Impl* s : Sheets()) {
        // Handles of a closed sheet's pages lead nowhere, so late messages and timer calls for
        // them are ignored.
        if (!s->open) continue;
        if (PropertySheet::Impl::Page* p = s->PageOf(window)) {
            if (page) *page = p;
            return s;
        }
    }
    return nullptr;
}

// Runs the page's WM_PAINT after Qt painted the page window.
class PaintRelay : public QObject {
public:
    PaintRelay(PropertySheet::Impl* sheet, QObject* parent) : QObject(parent), sheet_(sheet) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            PropertySheet::Impl::Page* p = nullptr;
            if (SheetOf(reinterpret_cast<HWND>(watched), &p) == sheet_) {
                const HWND window = reinterpret_cast<HWND>(watched);
                // The zero timer lets Qt finish its own painting first, so what the page draws is
                // not painted over. The page is looked up again because the sheet may have closed
                // in between; with the dialog as context, the call is dropped when the dialog is
                // destroyed.
                QTimer::singleShot(0, sheet_->dialog.get(), [s = sheet_, window] {
                    PropertySheet::Impl::Page* page = nullptr;
                    if (SheetOf(window, &page) == s) s->Call(*page, kPaint, 0, 0);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    PropertySheet::Impl* sheet_;
};

}  // namespace

void PropertySheet::Impl::CreatePage(int index) {
    Page& p = pages[static_cast<size_t>(index)];
    // Keeps the start message to once per page, however often its tab is selected.
    if (p.window) return;
    auto* w = static_cast<QWidget*>(tabs->widget(index));
    // Set before the start message, so that a page calling SetTimer or SendSheetMessage while it
    // starts is already found by its window.
    p.window = w;
    OwnerHandleOfWidget(w);  // message boxes of the page are owned by it
    w->installEventFilter(new PaintRelay(this, w));
    // The page gets its own description as lParam, as a Win32 property page does. It may close the
    // sheet in this call, which empties pages, so p must not be used afterwards.
    Call(p, kInitDialog, 0, reinterpret_cast<LPARAM>(&p.handle->page));
    // A page made after the sheet was first shown may need more room than
    // the pages before it: the sheet grows to fit it (never shrinks).
    if (open && dialog) dialog->resize(dialog->size().expandedTo(dialog->sizeHint()));
}

PropertySheet::PropertySheet(const char* caption) : impl_(new Impl) {
    impl_->self = this;
    impl_->dialog = std::make_unique<QDialog>();
    impl_->dialog->setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    auto* layout = new QVBoxLayout(impl_->dialog.get());
    impl_->tabs = new QTabWidget(impl_->dialog.get());
    layout->addWidget(impl_->tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                         impl_->dialog.get());
    layout->addWidget(buttons);
    impl_->apply = buttons->button(QDialogButtonBox::Apply);
    impl_->apply->setEnabled(false);
    Impl* impl = impl_.get();
    QObject::connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, [this] { PressButton(PSBTN_OK); });
    QObject::connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked,
                     [this] { PressButton(PSBTN_CANCEL); });
    QObject::connect(impl_->apply, &QPushButton::clicked, [this] { PressButton(PSBTN_APPLYNOW); });
    QObject::connect(impl_->tabs, &QTabWidget::currentChanged, [impl](int index) {
        // Tab changes after the sheet has closed create no page, for the page records are gone by
        // then.
        if (impl->open && index >= 0) impl->CreatePage(index);
    });
    // Escape and the dialog's own close button arrive here and act like Cancel: the pages get
    // their last message without an apply.
    QObject::connect(impl_->dialog.get(), &QDialog::rejected, [this] { Close(); });
    Sheets().push_back(impl);
}

PropertySheet::~PropertySheet() {
    // Pages get their last message and their handles are freed while the sheet is still listed; it
    // then leaves the list before its state is freed.
    Close();
    auto& all = Sheets();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (*it == impl_.get()) {
            all.erase(it);
            break;
        }
}

// The callback given to the extensions' AddPages, with the sheet's address as its LPARAM. On TRUE
// the sheet owns the page handle and destroys it in Close; on FALSE it has not taken it.
BOOL PropertySheet::AddPage(HPROPSHEETPAGE page, LPARAM sheet) {
    auto* s = reinterpret_cast<PropertySheet*>(sheet);
    if (!page || !s || !s->impl_->open) return FALSE;
    Impl& i = *s->impl_;
    Impl::Page p;
    p.handle = page;
    i.pages.push_back(p);
    auto* w = new QWidget();
    w->setObjectName(QString::number(page->page.templateId));
    // Adding the first tab selects it, which creates the page; the page's
    // record must be in place first.
    i.tabs->blockSignals(true);
    const char* title = page->page.pszTitle;
    // A page without a title shows its template number: template 101 gets the tab "101".
    i.tabs->addTab(w, title && *title ? QString::fromUtf8(title) : QString::number(page->page.templateId));
    i.tabs->blockSignals(false);
    return TRUE;
}

int PropertySheet::PageCount() const { return static_cast<int>(impl_->pages.size()); }

UINT PropertySheet::PageTemplate(int index) const {
    if (index < 0 || index >= PageCount()) return 0;
    return impl_->pages[static_cast<size_t>(index)].handle->page.templateId;
}

// Null for an index out of range and for a page that has not been selected yet.
HWND PropertySheet::PageWindow(int index) const {
    if (index < 0 || index >= PageCount()) return nullptr;
    return reinterpret_cast<HWND>(impl_->pages[static_cast<size_t>(index)].window.data());
}

void PropertySheet::Show() {
    if (!impl_->open) return;
    // AddPage adds tabs with signals blocked, so the current tab may have no page behind it yet;
    // selecting it here creates the page before the dialog appears.
    if (PageCount() > 0) SelectPage(impl_->tabs->currentIndex() < 0 ? 0 : impl_->tabs->currentIndex());
    impl_->dialog->show();
}

bool PropertySheet::SelectPage(int index) {
    if (!impl_->open || index < 0 || index >= PageCount()) return false;
    // Created directly rather than through the tab signal, because Qt sends none when the index is
    // already the current one. The signal is then blocked for the switch, as the page exists.
    impl_->CreatePage(index);
    if (!impl_->open) return true;  // the page's start may have closed the sheet
    impl_->tabs->blockSignals(true);
    impl_->tabs->setCurrentIndex(index);
    impl_->tabs->blockSignals(false);
    return true;
}

bool PropertySheet::PressButton(WPARAM button) {
    // A page that presses a button while it handles its last message is refused here, so the sheet
    // is not applied or closed a second time.
    if (!impl_->open || impl_->closing) return false;
    switch (button) {
    case PSBTN_APPLYNOW:
        impl_->Apply();
        return true;
    case PSBTN_OK:
        impl_->Apply();
        Close();
        return true;
    case PSBTN_CANCEL:
        Close();
        return true;
    default:
        return false;
    }
}

bool PropertySheet::ApplyEnabled() const { return impl_->apply->isEnabled(); }

bool PropertySheet::IsOpen() const { return impl_->open; }

void PropertySheet::Close() {
    Impl& i = *impl_;
    // Makes closing happen once: the destructor, the buttons and the dialog's rejection may each
    // ask for it, even from inside a page's last message.
    if (!i.open || i.closing) return;
    // The pages still find their windows while they handle WM_DESTROY.
    i.closing = true;
    for (Impl::Page& p : i.pages) {
        // Timers stop before the page's last message, so no tick reaches a page that has cleaned
        // up. They are deleted later because the close may come from a tick itself.
        for (auto& t : p.timers) {
            t.second->stop();
            t.second->deleteLater();
        }
        p.timers.clear();
        if (p.window) p.handle->page.pfnDlgProc(reinterpret_cast<HWND>(p.window.data()), kDestroy, 0, 0);
    }
    // From here the pages' windows are no longer found. The handles are destroyed only after every
    // created page has had its last message.
    i.open = false;
    for (Impl::Page& p : i.pages) DestroyPropertySheetPage(p.handle);
    i.pages.clear();
    // Only hidden, since Close may be running inside a signal of the dialog or of one of its
    // buttons; the dialog is deleted with the sheet.
    i.dialog->hide();
}

QWidget* PropertySheet::Window() const { return impl_->dialog.get(); }

QWidget* WidgetOfWindow(HWND window) {
    PropertySheet::Impl::Page* p = nullptr;
    return SheetOf(window, &p) ? p->window.data() : nullptr;
}

LRESULT SendSheetMessage(HWND page, UINT message, WPARAM wParam, LPARAM) {
    PropertySheet::Impl* s = SheetOf(page, nullptr);
    return s ? s->Handle(message, wParam) : 0;
}

// TRUE means queued, not handled. The message runs from the event loop, after the page's current
// call has returned, and is dropped if the sheet has closed by then. The dialog as context also
// keeps s from being used after the sheet is destroyed.
BOOL PostSheetMessage(HWND page, UINT message, WPARAM wParam, LPARAM) {
    PropertySheet::Impl* s = SheetOf(page, nullptr);
    if (!s) return FALSE;
    QTimer::singleShot(0, s->dialog.get(), [s, message, wParam] {
        if (s->open) s->Handle(message, wParam);
    });
    return TRUE;
}

UINT_PTR SetTimer(HWND page, UINT_PTR id, UINT ms) {
    PropertySheet::Impl::Page* p = nullptr;
    PropertySheet::Impl* s = SheetOf(page, &p);
    if (!s || id == 0) return 0;
    // One timer for each id of a page. Setting id 1 to 500 ms and then to 200 ms leaves a single
    // timer that ticks every 200 ms until KillTimer or Close.
    QTimer*& t = p->timers[id];
    if (!t) {
        t = new QTimer();
        QObject::connect(t, &QTimer::timeout, [s, page, id] {
            PropertySheet::Impl::Page* q = nullptr;
            // Finds the page anew at each tick instead of keeping a pointer, which would break
            // when the pages vector grows.
            if (SheetOf(page, &q) == s) s->Call(*q, WM_TIMER, id, 0);
        });
    }
    t->start(static_cast<int>(ms));
    return id;
}

BOOL KillTimer(HWND page, UINT_PTR id) {
    PropertySheet::Impl::Page* p = nullptr;
    if (!SheetOf(page, &p)) return FALSE;
    auto it = p->timers.find(id);
    if (it == p->timers.end()) return FALSE;
    it->second->deleteLater();  // KillTimer may run inside the timer's own timeout
    it->second->stop();
    p->timers.erase(it);
    return TRUE;
}

namespace {

// The host's data object: the device's name in the item-names format, and
// the WIA item it stands for, whose root item carries the device's
// properties (platform/wia). The same item is a WIA 2.0 item: the root's
// children are the device's child items, each with its own selection.
class SheetItem final : public IWiaItem, public IWiaItem2, public IWiaPropertyStorage {
public:
    SheetItem(LONG type, std::string device, std::string child = {})
        : type_(type), device_(std::move(device)), child_(std::move(child)) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        // Each interface is a different base with its own address, so the cast must name the one
        // asked for. IUnknown is answered through IWiaItem each time, which gives the object one
        // identity, as COM requires.
        if (iid == IID_IUnknown || iid == IID_IWiaItem) *out = static_cast<IWiaItem*>(this);
        else if (iid == IID_IWiaItem2) *out = static_cast<IWiaItem2*>(this);
        else if (iid == IID_IWiaPropertyStorage) *out = static_cast<IWiaPropertyStorage*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetItemType(LONG* type) override {
        if (!type) return E_INVALIDARG;
        *type = type_;
        return S_OK;
    }
    HRESULT GetRootItem(IWiaItem** root) override {
        if (!root) return E_INVALIDARG;
        *root = static_cast<IWiaItem*>(Root());
        return S_OK;
    }
    HRESULT GetRootItem(IWiaItem2** root) override {
        if (!root) return E_INVALIDARG;
        *root = static_cast<IWiaItem2*>(Root());
        return S_OK;
    }
    HRESULT EnumChildItems(IEnumWiaItem2** children) override;
    // Only the root item carries the device's document-handling
    // capabilities; a child item its own selection.
    HRESULT ReadLong(DWORD id, LONG* value) override {
        if (!value) return E_INVALIDARG;
        // An item with a child name reads that child's property, a root item the device's. An item
        // that is neither, such as a selected item of another type, fails.
        if (!child_.empty()) return wia::ReadChildItemProperty(device_, child_, id, value) ? S_OK : E_FAIL;
        return (type_ & WiaItemTypeRoot) && wia::ReadRootItemProperty(device_, id, value) ? S_OK : E_FAIL;
    }
    HRESULT WriteLong(DWORD id, LONG value) override {
        if (!child_.empty()) return wia::WriteChildItemProperty(device_, child_, id, value) ? S_OK : E_FAIL;
        return (type_ & WiaItemTypeRoot) && wia::WriteRootItemProperty(device_, id, value) ? S_OK : E_FAIL;
    }
    // The item name: the child's name, "Root" for the root item.
    HRESULT ReadString(DWORD id, WCHAR* buffer, ULONG size) override {
        if (!buffer || size == 0 || id != WIA_IPA_ITEM_NAME) return E_FAIL;
        if (child_.empty() && !(type_ & WiaItemTypeRoot)) return E_FAIL;
        const std::u16string name = Utf8ToUtf16(child_.empty() ? "Root" : child_);
        // The size counts characters including the final zero, and a longer name is cut: "Root"
        // into a buffer of 4 gives "Roo" and the zero.
        const size_t n = std::min<size_t>(name.size(), size - 1);
        std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), buffer);
        buffer[n] = 0;
        return S_OK;
    }

private:
    // The caller gets a reference of its own to release in both cases. A new root can stand for
    // the same device because items keep only names, and the properties are reached through those.
    SheetItem* Root() {
        if ((type_ & WiaItemTypeRoot) && child_.empty()) {
            AddRef();
            return this;
        }
        return new SheetItem(WiaItemTypeRoot, device_);
    }
    ULONG refs_ = 1;
    LONG type_;
    std::string device_;
    std::string child_;  // empty for the root and the selected item
};

// Takes over one reference to each item it is given and releases them with itself; items handed
// out by Next carry a further reference for the caller.
class SheetItemList final : public IEnumWiaItem2 {
public:
    explicit SheetItemList(std::vector<IWiaItem2*> items) : items_(std::move(items)) {}
    ~SheetItemList() {
        for (IWiaItem2* i : items_) i->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IEnumWiaItem2) return E_NOINTERFACE;
        *out = static_cast<IEnumWiaItem2*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT Next(ULONG count, IWiaItem2** items, ULONG* fetched) override {
        if (!items) return E_INVALIDARG;
        ULONG n = 0;
        for (; n < count && next_ < items_.size(); ++n, ++next_) {
            items[n] = items_[next_];
            items[n]->AddRef();
        }
        if (fetched) *fetched = n;
        // S_FALSE says that fewer items came than were asked for. With three children, Next(2)
        // gives two and S_OK, then one and S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT GetCount(ULONG* count) override {
        if (!count) return E_INVALIDARG;
        *count = static_cast<ULONG>(items_.size());
        return S_OK;
    }

private:
    ULONG refs_ = 1;
    std::vector<IWiaItem2*> items_;
    size_t next_ = 0;
};

HRESULT SheetItem::EnumChildItems(IEnumWiaItem2** children) {
    if (!children) return E_INVALIDARG;
    *children = nullptr;
    std::vector<IWiaItem2*> items;
    // Only a root has children; another item gives an empty list and still S_OK. Each new item
    // starts with one reference, which passes to the list.
    if ((type_ & WiaItemTypeRoot) && child_.empty())
        for (const std::string& name : wia::ChildItemNames(device_))
            items.push_back(new SheetItem(WiaItemTypeImage, device_, name));
    *children = new SheetItemList(std::move(items));
    return S_OK;
}

class SheetData final : public IDataObject {
public:
    SheetData(const char* name, IWiaItem* item) : item_(item) {
        const std::u16string w = Utf8ToUtf16(name ? name : "");
        names_.assign(w.begin(), w.end());
        // Two zeros end the text: one closes the name, the other the list of names. "AB" becomes
        // four characters, so GetData reports 8 bytes.
        names_.push_back(0);
        names_.push_back(0);
        item_->AddRef();
    }
    ~SheetData() { item_->Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        // This is how an extension gets from the data object to the WIA item. The answer is the
        // item itself, with its own reference count.
        if (iid == IID_IWiaItem || iid == IID_IWiaItem2) return item_->QueryInterface(iid, out);
        if (iid != IID_IUnknown && iid != IID_IDataObject) return E_NOINTERFACE;
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    // The data is lent, not copied: the pointer is valid as long as the caller keeps a reference
    // to this object.
    HRESULT GetData(const char* format, const BYTE** data, DWORD* size) override {
        if (!format || !data || !size || std::strcmp(format, kWiaItemNamesFormat) != 0) return E_FAIL;
        *data = reinterpret_cast<const BYTE*>(names_.data());
        *size = static_cast<DWORD>(names_.size() * sizeof(char16_t));
        return S_OK;
    }

private:
    ULONG refs_ = 1;
    std::vector<char16_t> names_;
    IWiaItem* item_;
};

}  // namespace

// Returns how many extensions accepted the device and offered property pages, even if one then
// added none. A handler that fails at some step is passed over and the next one is tried.
int OpenDeviceSheetExtensions(PropertySheet& sheet, REFCLSID deviceClass, const char* deviceName, LONG itemType) {
    const std::string handlers = "CLSID\\" + GuidToString(deviceClass) + "\\shellex\\PropertySheetHandlers";
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, handlers.c_str(), 0, KEY_READ, &key) != static_cast<LONG>(ERROR_SUCCESS))
        return 0;
    std::vector<CLSID> classes;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD length = sizeof name;
        if (RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != static_cast<LONG>(ERROR_SUCCESS))
            break;
        CLSID c{};
        // Subkeys whose name is not a class id are skipped.
        if (GuidFromString(name, &c)) classes.push_back(c);
    }
    RegCloseKey(key);

    auto* item = new SheetItem(itemType, deviceName ? deviceName : "");
    auto* data = new SheetData(deviceName, static_cast<IWiaItem*>(item));
    // The data object holds its own reference to the item, so the item now lives as long as the
    // data object does.
    item->Release();
    int loaded = 0;
    for (const CLSID& c : classes) {
        const std::string path =
            RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(c) + "\\InprocServer32", "", "");
        if (path.empty()) continue;
        // The module stays loaded: its objects may outlive the sheet.
        HMODULE module = LoadLibraryA(path.c_str());
        if (!module) continue;
        auto getClass = reinterpret_cast<DllGetClassObjectProc>(GetProcAddress(module, "DllGetClassObject"));
        IClassFactory* factory = nullptr;
        if (!getClass || getClass(c, IID_IClassFactory, reinterpret_cast<void**>(&factory)) < 0 || !factory) continue;
        IShellExtInit* init = nullptr;
        const HRESULT hr = factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&init));
        factory->Release();
        if (hr < 0 || !init) continue;
        if (init->Initialize(nullptr, data, nullptr) >= 0) {
            IShellPropSheetExt* ext = nullptr;
            if (init->QueryInterface(IID_IShellPropSheetExt, reinterpret_cast<void**>(&ext)) >= 0 && ext) {
                ++loaded;
                ext->AddPages(&PropertySheet::AddPage, reinterpret_cast<LPARAM>(&sheet));
                ext->Release();
            }
        }
        init->Release();
    }
    // Gives up the host's reference only; an extension that took its own keeps the data object and
    // its item alive.
    data->Release();
    return loaded;
}

}  // namespace plat
