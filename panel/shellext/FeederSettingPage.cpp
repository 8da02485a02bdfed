/*
 * Builds the one-box duplex page and moves its state to and from the scanner's WIA properties.
 * Window messages reach FeederSettingPageProc, which hands them to the page object in g_current:
 * the init message builds the box and reads the device, an apply notification writes the box back.
 * ThePages().wia2 picks the path both times, either the single root item or the WIA 2.0 tree,
 * where the Feeder child is preferred to the first child. The root has to be set before the init
 * message, since that is when the page passes it on to its CWiaItemProps.
 */
#include "panel/shellext/FeederSettingPage.h"

#include "panel/shellext/DevicePages.h"
#include "panel/shellext/builds/BuildPages.h"
#include "platform/com/ShellExtension.h"
#include "platform/ui/PropertySheet.h"
#include "platform/wia/WiaProperties.h"

#include <QCheckBox>

#include <algorithm>
#include <QVBoxLayout>
#include <QWidget>

namespace shellext {
namespace feeder_page {

// The page that FeederSettingPageProc serves. The pointer owns nothing: the constructor sets it
// and the destructor clears it.
CCustomEx* g_current = nullptr;
constexpr int kDuplexBox = 201;

// The storage carries its own reference from QueryInterface, so the caller releases it separately
// from the item. A null item gives null, which is why ReadLong and WriteLong can take a null
// FeederOrDefault().
plat::IWiaPropertyStorage* StorageOf(plat::IUnknown* item) {
    void* p = nullptr;
    if (!item || item->QueryInterface(plat::IID_IWiaPropertyStorage, &p) < 0) return nullptr;
    return static_cast<plat::IWiaPropertyStorage*>(p);
}

// The name a child must have, with its terminating zero.
const char16_t kFeederName[7] = u"Feeder";
// Properties the WIA 2.0 page reads and drops.
constexpr DWORD kDeviceNameProperty = 7;
constexpr DWORD kRootProperty6147 = 6147;
// What the WIA 2.0 page writes to the Feeder item's private option.
constexpr LONG kFeederOption = 512;

void ReleaseAndClear(plat::IWiaItem2*& item) {
    if (item) item->Release();
    item = nullptr;
}

}  // namespace feeder_page

HRESULT ReadPropStrToBuffer(plat::IWiaPropertyStorage* storage, DWORD id, WCHAR* buffer, ULONG size) {
    if (!storage || !buffer || size == 0) return plat::E_FAIL;
    return storage->ReadString(id, buffer, size);
}

CWiaItemProps::CWiaItemProps() = default;
CWiaItemProps::~CWiaItemProps() {
    SetRootItem(nullptr);
    ReleaseTree2();
}

void CWiaItemProps::ReleaseTree2() {
    feeder_page::ReleaseAndClear(feeder_);
    feeder_page::ReleaseAndClear(default2_);
    feeder_page::ReleaseAndClear(root2_);
}

// The new root is referenced before the old tree is released, so setting the same root again
// cannot destroy it in between. default2_ takes over the reference that Next hands out, while
// FindFeederChild enumerates afresh and holds a reference of its own.
void CWiaItemProps::SetRootItem2(plat::IWiaItem2* root) {
    if (root) root->AddRef();
    ReleaseTree2();
    root2_ = root;
    if (!root2_) return;
    plat::IEnumWiaItem2* children = nullptr;
    if (root2_->EnumChildItems(&children) >= 0 && children) {
        ULONG fetched = 0;
        if (children->Next(1, &default2_, &fetched) != plat::S_OK || fetched != 1) default2_ = nullptr;
        children->Release();
    }
    FindFeederChild();
}

// Returns 1 when a Feeder child was found. The matching child keeps its reference from Next in
// feeder_, the others are released at once. A longer name such as "Feeder2" differs at the seventh
// character and does not match.
int CWiaItemProps::FindFeederChild() {
    feeder_page::ReleaseAndClear(feeder_);
    if (!root2_) return 0;
    plat::IEnumWiaItem2* children = nullptr;
    if (root2_->EnumChildItems(&children) < 0 || !children) return 0;
    ULONG count = 0;
    children->GetCount(&count);
    for (ULONG i = 0; i < count && !feeder_; ++i) {
        plat::IWiaItem2* child = nullptr;
        ULONG fetched = 0;
        if (children->Next(1, &child, &fetched) < 0 || fetched != 1 || !child) break;
        WCHAR name[128] = {};
        plat::IWiaPropertyStorage* storage = feeder_page::StorageOf(child);
        const bool named = storage && ReadPropStrToBuffer(storage, plat::WIA_IPA_ITEM_NAME, name, 128) >= 0;
        if (storage) storage->Release();
        // Seven characters: the name and its terminating zero.
        if (named && std::equal(name, name + 7, feeder_page::kFeederName)) feeder_ = child;
        else child->Release();
    }
    children->Release();
    return feeder_ ? 1 : 0;
}

plat::IWiaItem2* CWiaItemProps::FeederOrDefault() const { return feeder_ ? feeder_ : default2_; }

void CWiaItemProps::Fail(const char* text, HRESULT code) {
    errorText_ = text;
    errorCode_ = code;
}

// default_ is the same pointer without a reference of its own, so it must not be released
// separately.
void CWiaItemProps::SetRootItem(plat::IWiaItem* root) {
    if (root) root->AddRef();
    if (root_) root_->Release();
    root_ = root;
    // The items of this platform have no children: the root serves as the
    // default item.
    default_ = root;
}

// A failure leaves *value alone, so callers preset it. A later success does not clear the recorded
// error: it tells of the last failure, not of the last call.
int CWiaItemProps::ReadLong(plat::IUnknown* item, DWORD id, LONG* value) {
    plat::IWiaPropertyStorage* s = feeder_page::StorageOf(item);
    if (!s) return Fail("ReadLong, QI for IWiaProperyStorage failed", plat::E_NOINTERFACE), 0;
    LONG v = 0;
    const HRESULT hr = s->ReadLong(id, &v);
    s->Release();
    if (hr < 0) return Fail("ReadLong, ReadPropLong() failed", hr), 0;
    if (value) *value = v;
    return 1;
}

int CWiaItemProps::WriteLong(plat::IUnknown* item, DWORD id, LONG value) {
    plat::IWiaPropertyStorage* s = feeder_page::StorageOf(item);
    if (!s) return Fail("WriteLong, QI for IWiaProperyStorage failed", plat::E_NOINTERFACE), 0;
    const HRESULT hr = s->WriteLong(id, value);
    s->Release();
    if (hr < 0) return Fail("WriteLong, WritePropLong() failed", hr), 0;
    return 1;
}

CCustomEx::CCustomEx() { feeder_page::g_current = this; }
CCustomEx::~CCustomEx() {
    // A newer page may have taken over g_current, and destroying an older one must not detach it.
    if (feeder_page::g_current == this) feeder_page::g_current = nullptr;
    // These are the page's own references; props_ holds separate ones and drops them in its own
    // destructor.
    SetRootItem(nullptr);
    SetRootItem2(nullptr);
}

void CCustomEx::SetRootItem2(plat::IWiaItem2* root) {
    if (root) root->AddRef();
    if (root2_) root2_->Release();
    root2_ = root;
}

void CCustomEx::SetRootItem(plat::IWiaItem* root) {
    if (root) root->AddRef();
    if (root_) root_->Release();
    root_ = root;
}

// The box is built and hosted before the path is chosen, because InitWia2 looks it up in widget_.
int CCustomEx::OnInitDialog(plat::HWND window) {
    window_ = window;
    widget_ = std::make_unique<QWidget>();
    widget_->setObjectName("1028");
    auto* layout = new QVBoxLayout(widget_.get());
    auto* box = new QCheckBox("&Enable Duplex", widget_.get());
    box->setObjectName(QString::number(feeder_page::kDuplexBox));
    layout->addWidget(box);
    layout->addStretch();
    if (QWidget* host = plat::WidgetOfWindow(window)) {
        auto* hostLayout = host->layout() ? host->layout() : new QVBoxLayout(host);
        hostLayout->addWidget(widget_.get());
    }
    if (ThePages().wia2) return InitWia2();
    props_.SetRootItem(root_);
    LONG v = 0;
    props_.ReadLong(root_, plat::wia::WIA_DPS_DOCUMENT_HANDLING_CAPABILITIES, &v);
    // Without the DUP capability the box is greyed, and OnApply then writes nothing.
    box->setEnabled((v & plat::wia::DUP) != 0);
    props_.ReadLong(root_, plat::wia::WIA_PRIVATE_DOCUMENT_HANDLING_OPTION, &v);
    box->setChecked(v == 1);
    return 1;
}

int CCustomEx::InitWia2() {
    auto* box = widget_->findChild<QCheckBox*>(QString::number(feeder_page::kDuplexBox));
    // This must come before FeederOrDefault below, which answers from the tree found here.
    props_.SetRootItem2(root2_);
    WCHAR name[128] = {};
    if (plat::IWiaPropertyStorage* s = feeder_page::StorageOf(root2_)) {
        ReadPropStrToBuffer(s, feeder_page::kDeviceNameProperty, name, 128);
        s->Release();
    }
    LONG v = 0;
    props_.ReadLong(root2_, plat::wia::WIA_DPS_DOCUMENT_HANDLING_CAPABILITIES, &v);
    box->setEnabled((v & plat::wia::DUP) != 0);
    // If the read fails this stays 0 and the box is shown unchecked.
    LONG selection = 0;
    props_.ReadLong(props_.FeederOrDefault(), plat::wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, &selection);
    box->setChecked((selection & plat::wia::DUPLEX) != 0);
    props_.ReadLong(root2_, feeder_page::kRootProperty6147, &v);
    return 1;
}

void CCustomEx::ApplyWia2() {
    auto* box = widget_->findChild<QCheckBox*>(QString::number(feeder_page::kDuplexBox));
    plat::IWiaItem2* feeder = props_.FeederOrDefault();
    LONG v = 0;
    props_.ReadLong(feeder, plat::wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, &v);
    // Duplex and front-only exclude each other here, so setting one bit clears the other. The
    // other selection bits go back as they were read.
    v = box->isChecked() ? (v & ~plat::wia::FRONT_ONLY) | plat::wia::DUPLEX
                         : (v & ~plat::wia::DUPLEX) | plat::wia::FRONT_ONLY;
    props_.WriteLong(feeder, plat::wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, v);
    props_.WriteLong(feeder, plat::wia::WIA_PRIVATE_DOCUMENT_HANDLING_OPTION, feeder_page::kFeederOption);
}

void CCustomEx::OnApply() {
    auto* box = widget_ ? widget_->findChild<QCheckBox*>(QString::number(feeder_page::kDuplexBox)) : nullptr;
    if (!box || !box->isEnabled()) return;
    if (ThePages().wia2) return ApplyWia2();
    LONG v = 0;
    props_.ReadLong(root_, plat::wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, &v);
    v = box->isChecked() ? (v | plat::wia::DUPLEX) : (v & ~plat::wia::DUPLEX);
    props_.WriteLong(root_, plat::wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, v);
    // DUPLEX is the bit of value 4 in WIA, so the shift gives 1 for duplex and 0 otherwise.
    // OnInitDialog shows 1 as checked.
    props_.WriteLong(root_, plat::wia::WIA_PRIVATE_DOCUMENT_HANDLING_OPTION, (v & plat::wia::DUPLEX) >> 2);
}

CCustomEx* CurrentFeederPage() { return feeder_page::g_current; }

INT_PTR FeederSettingPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CCustomEx* page = feeder_page::g_current;
    if (!page) return 0;
    switch (message) {
    case WM_INITDIALOG: return page->OnInitDialog(window);
    case plat::WM_NOTIFY:
        if (lParam && reinterpret_cast<const plat::NMHDR*>(lParam)->code == plat::PSN_APPLY) page->OnApply();
        return 0;
    case 0x0111:  // WM_COMMAND
        // The low word of wParam is the control's id; the high word, the notification code, is
        // ignored.
        return (wParam & 0xFFFF) == feeder_page::kDuplexBox ? page->OnCommand() : 0;
    default: return 0;
    }
}

}  // namespace shellext
