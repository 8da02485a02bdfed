#include "panel/shellext/FeederSettingPage.h"

#include "panel/shellext/DevicePages.h"
#include "platform/com/ShellExtension.h"
#include "platform/ui/PropertySheet.h"
#include "platform/wia/WiaProperties.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <QWidget>

namespace shellext {
namespace feeder_page {

CCustomEx* g_current = nullptr;
constexpr int kDuplexBox = 201;

plat::IWiaPropertyStorage* StorageOf(plat::IWiaItem* item) {
    void* p = nullptr;
    if (!item || item->QueryInterface(plat::IID_IWiaPropertyStorage, &p) < 0) return nullptr;
    return static_cast<plat::IWiaPropertyStorage*>(p);
}

}  // namespace feeder_page

CWiaItemProps::CWiaItemProps() = default;
CWiaItemProps::~CWiaItemProps() { SetRootItem(nullptr); }

void CWiaItemProps::Fail(const char* text, HRESULT code) {
    errorText_ = text;
    errorCode_ = code;
}

void CWiaItemProps::SetRootItem(plat::IWiaItem* root) {
    if (root) root->AddRef();
    if (root_) root_->Release();
    root_ = root;
    // The items of this platform have no children: the root serves as the
    // default item.
    default_ = root;
}

int CWiaItemProps::ReadLong(plat::IWiaItem* item, DWORD id, LONG* value) {
    plat::IWiaPropertyStorage* s = feeder_page::StorageOf(item);
    if (!s) return Fail("no property storage", plat::E_NOINTERFACE), 0;
    LONG v = 0;
    const HRESULT hr = s->ReadLong(id, &v);
    s->Release();
    if (hr < 0) return Fail("ReadMultiple failed", hr), 0;
    if (value) *value = v;
    return 1;
}

int CWiaItemProps::WriteLong(plat::IWiaItem* item, DWORD id, LONG value) {
    plat::IWiaPropertyStorage* s = feeder_page::StorageOf(item);
    if (!s) return Fail("no property storage", plat::E_NOINTERFACE), 0;
    const HRESULT hr = s->WriteLong(id, value);
    s->Release();
    if (hr < 0) return Fail("WriteMultiple failed", hr), 0;
    return 1;
}

CCustomEx::CCustomEx() { feeder_page::g_current = this; }
CCustomEx::~CCustomEx() {
    if (feeder_page::g_current == this) feeder_page::g_current = nullptr;
    SetRootItem(nullptr);
}

void CCustomEx::SetRootItem(plat::IWiaItem* root) {
    if (root) root->AddRef();
    if (root_) root_->Release();
    root_ = root;
}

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
    props_.SetRootItem(root_);
    LONG v = 0;
    props_.ReadLong(root_, plat::wia::WIA_DPS_DOCUMENT_HANDLING_CAPABILITIES, &v);
    box->setEnabled((v & plat::wia::DUP) != 0);
    props_.ReadLong(root_, plat::wia::WIA_PRIVATE_DOCUMENT_HANDLING_OPTION, &v);
    box->setChecked(v == 1);
    return 1;
}

void CCustomEx::OnApply() {
    auto* box = widget_ ? widget_->findChild<QCheckBox*>(QString::number(feeder_page::kDuplexBox)) : nullptr;
    if (!box || !box->isEnabled()) return;
    LONG v = 0;
    props_.ReadLong(root_, plat::wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, &v);
    v = box->isChecked() ? (v | plat::wia::DUPLEX) : (v & ~plat::wia::DUPLEX);
    props_.WriteLong(root_, plat::wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, v);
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
        return (wParam & 0xFFFF) == feeder_page::kDuplexBox ? page->OnCommand() : 0;
    default: return 0;
    }
}

}  // namespace shellext
