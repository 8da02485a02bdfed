#include "panel/shellext/ShellExt.h"

#include "panel/shellext/DevicePages.h"
#include "panel/shellext/FeederSettingPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildPages.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "platform/base/Text.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"

#include <cstring>
#include <string>
#include <vector>

namespace shellext {

std::atomic<long>& ModuleLockCount() {
    static std::atomic<long> count{0};
    return count;
}

namespace {

// The names of the data object's WIA items (at most the block's length).
std::vector<std::u16string> GetWiaItemNames(plat::IDataObject* data) {
    std::vector<std::u16string> names;
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    if (data->GetData(plat::kWiaItemNamesFormat, &bytes, &size) < 0 || !bytes) return names;
    const size_t count = size / sizeof(char16_t);
    std::u16string current;
    for (size_t i = 0; i < count; ++i) {
        char16_t ch;
        std::memcpy(&ch, bytes + i * 2, 2);
        if (ch != 0) {
            current += ch;
            continue;
        }
        if (current.empty()) break;  // the empty name ends the list
        names.push_back(current);
        current.clear();
    }
    return names;
}

struct DevicePageEntry {
    DevicePageKind kind;
    UINT templateId;
    plat::DLGPROC proc;
};
constexpr DevicePageEntry kDiagnosis = {kPageDiagnosis, 1021, &DiagnosisPageProc};
constexpr DevicePageEntry kDeviceInfo = {kPageDeviceInfo, 1023, &DeviceInfoPageProc};
constexpr DevicePageEntry kDeviceSet = {kPageDeviceSet, 1027, &DeviceSetPageProc};
constexpr DevicePageEntry kAbout = {kPageAbout, 103, &AboutPageProc};

// Creates and offers one page: 1 taken, 0 not created, -1 refused (destroyed).
int OfferPage(const DevicePageEntry& e, plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    PageSet& s = ThePageSet();
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    GetStiDeviceInfo(s.sti, &info);
    plat::HPROPSHEETPAGE page = CreatePageFromTemplate(&PageRecordOf(e.kind), s.resourceModule, e.templateId, e.proc,
                                                       reinterpret_cast<LPARAM>(info));
    if (!page) return 0;
    if (addPage && addPage(page, data)) return 1;
    plat::DestroyPropertySheetPage(page);
    return -1;
}

std::string DeviceDescription() {
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!GetStiDeviceInfo(ThePageSet().sti, &info) || !info || !info->pszDeviceDescription) return {};
    return plat::Utf16ToUtf8(std::u16string(info->pszDeviceDescription));
}

bool DescriptionBeginsWith(const char* prefix) { return DeviceDescription().compare(0, std::strlen(prefix), prefix) == 0; }

// Products whose sheets get no Device Set page.
bool HasNoDeviceSetPage() {
    if (TheLaterBuild()) return IsDeviceSetlessProduct(DeviceDescription().c_str());
    return DescriptionBeginsWith("Ganter") || DescriptionBeginsWith("Hobrin");
}

}  // namespace

CShellExt::CShellExt() : feeder_(std::make_unique<CCustomEx>()) { ++ModuleLockCount(); }
CShellExt::~CShellExt() {
    if (item_) item_->Release();
    if (item2_) item2_->Release();
    --ModuleLockCount();
}

HRESULT CShellExt::QueryInterface(plat::REFIID iid, void** out) {
    if (!out) return plat::E_INVALIDARG;
    *out = nullptr;
    if (iid == plat::IID_IUnknown || iid == plat::IID_IShellExtInit)
        *out = static_cast<plat::IShellExtInit*>(this);
    else if (iid == plat::IID_IShellPropSheetExt)
        *out = static_cast<plat::IShellPropSheetExt*>(this);
    else
        return plat::E_NOINTERFACE;
    AddRef();
    return plat::S_OK;
}

ULONG CShellExt::AddRef() { return ++refs_; }
ULONG CShellExt::Release() {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT CShellExt::Initialize(const void*, plat::IDataObject* data, void*) {
    if (!data) return plat::E_INVALIDARG;
    if (ThePages().wia2) return InitializeWia2(data);
    if (item_) {
        item_->Release();
        item_ = nullptr;
    }
    void* item = nullptr;
    if (data->QueryInterface(plat::IID_IWiaItem, &item) >= 0) item_ = static_cast<plat::IWiaItem*>(item);
    const std::vector<std::u16string> names = GetWiaItemNames(data);
    if (names.size() != 1 || names[0].find(u':') != std::u16string::npos || names[0].size() > 63) return plat::E_FAIL;
    PageSet& s = ThePageSet();
    std::memset(s.deviceName, 0, sizeof s.deviceName);
    std::copy(names[0].begin(), names[0].end(), s.deviceName);
    // Opening the device by name through the WIA device manager is for a
    // data object without an item; this platform's hosts always give one.
    if (!item_) return plat::E_FAIL;
    LONG type = 0;
    if (item_->GetItemType(&type) < 0) return plat::E_FAIL;
    itemType_ = type;
    return (type & (plat::WiaItemTypeRoot | plat::WiaItemTypeImage)) ? plat::S_OK : plat::E_FAIL;
}

HRESULT CShellExt::InitializeWia2(plat::IDataObject* data) {
    if (item_) item_->Release();
    if (item2_) item2_->Release();
    item_ = nullptr;
    item2_ = nullptr;
    void* item = nullptr;
    if (data->QueryInterface(plat::IID_IWiaItem, &item) >= 0) item_ = static_cast<plat::IWiaItem*>(item);
    item = nullptr;
    if (data->QueryInterface(plat::IID_IWiaItem2, &item) >= 0) item2_ = static_cast<plat::IWiaItem2*>(item);
    const std::vector<std::u16string> names = GetWiaItemNames(data);
    if (names.size() != 1 || names[0].find(u':') != std::u16string::npos || names[0].size() > 63) return plat::E_FAIL;
    PageSet& s = ThePageSet();
    std::memset(s.deviceName, 0, sizeof s.deviceName);
    std::copy(names[0].begin(), names[0].end(), s.deviceName);
    // Without an item of its own the device would be opened by its name
    // through the WIA 2.0 device manager, which this platform's hosts do
    // not offer: they always give the item.
    if (!item2_) return plat::E_FAIL;
    LONG type = 0;
    if (item_ ? item_->GetItemType(&type) < 0 : item2_->GetItemType(&type) < 0) return plat::E_FAIL;
    itemType_ = type;
    return (type & (plat::WiaItemTypeRoot | plat::WiaItemTypeImage)) ? plat::S_OK : plat::E_FAIL;
}

namespace {

// An object that added pages keeps one reference of its own for the rest
// of the process (the pages may call into the module at any time); it is
// listed here so that it stays reachable.
void KeepForProcess(CShellExt* object) {
    static auto* kept = new std::vector<CShellExt*>();  // lives as long as the process
    object->AddRef();
    kept->push_back(object);
}

// A sheet that got no device page has no page whose end releases the page
// set: it is released here, so that the next sheet looks its device up
// afresh instead of using this one's context and type. The device state
// found stays readable.
void EndUnusedPageSet() {
    PageSet& s = ThePageSet();
    const DeviceState state = s.deviceState;
    ReleaseStiDevice();
    s.deviceState = state;
}

}  // namespace

// The reduced builds: an image item gets the Feeder Setting page, any
// other item nothing; the still-image device is never opened.
HRESULT CShellExt::AddFeederPageOnly(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    PageSet& s = ThePageSet();
    {
        RegKeyHelper helper;
        helper.Init(s.ownModule);
        plat::HINSTANCE__* language = LoadLanguageResourceDll(&helper);
        s.resourceModule = language ? language : s.ownModule;
    }
    if (!(itemType_ & plat::WiaItemTypeImage)) return plat::E_FAIL;
    if (ThePages().wia2) {
        plat::IWiaItem2* root = nullptr;
        if (item2_ && item2_->GetRootItem(&root) >= 0 && root) {
            feeder_->SetRootItem2(root);
            root->Release();
        }
    } else {
        plat::IWiaItem* root = nullptr;
        if (item_ && item_->GetRootItem(&root) >= 0 && root) {
            feeder_->SetRootItem(root);
            root->Release();
        }
    }
    if (AddFeederSettingPage(s.resourceModule, addPage, data)) KeepForProcess(this);
    return plat::E_FAIL;
}

HRESULT CShellExt::AddPages(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    if (ThePages().feederPageOnly) return AddFeederPageOnly(addPage, data);
    PageSet& s = ThePageSet();
    s.deviceState = 0;
    {
        RegKeyHelper helper;
        helper.Init(s.ownModule);
        plat::HINSTANCE__* language = LoadLanguageResourceDll(&helper);
        s.resourceModule = language ? language : s.ownModule;
    }
    if (itemType_ & plat::WiaItemTypeImage) {
        plat::IWiaItem* root = nullptr;
        if (item_ && item_->GetRootItem(&root) >= 0 && root) {
            feeder_->SetRootItem(root);
            root->Release();
        }
        if (AddFeederSettingPage(s.resourceModule, addPage, data)) KeepForProcess(this);
        return plat::E_FAIL;
    }
    if (s.setupNeededFlag) {
        InitDeviceAccess();
        for (DevicePageKind k : {kPageDiagnosis, kPageDeviceInfo, kPageDeviceSet, kPageAbout}) {
            PageRecordOf(k).regHelper = s.regHelper;
            PageRecordOf(k).sti = s.sti;
        }
        RunDeviceCheck();
    }
    if (IsScannerHeldByDriver()) {
        s.deviceState = 2;
        EndUnusedPageSet();
        return plat::E_FAIL;
    }
    if (s.deviceState != 0) {
        EndUnusedPageSet();
        return plat::E_FAIL;
    }
    bool devicePages = true;
    if (IsScannerHeldByDriver()) {
        plat::MessageBoxA(nullptr, ModuleString(1405), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
        devicePages = false;
    }
    bool taken = false;
    if (devicePages) {
        for (const DevicePageEntry* e : {&kDiagnosis, &kDeviceInfo, &kDeviceSet}) {
            if (e == &kDeviceSet && HasNoDeviceSetPage()) continue;
            if (OfferPage(*e, addPage, data) != 1) {
                if (!taken) EndUnusedPageSet();
                return plat::E_FAIL;
            }
            taken = true;
        }
    }
    // The object (and so the module) stays while its pages can run.
    if (OfferPage(kAbout, addPage, data) == 1) KeepForProcess(this);
    else if (!taken) EndUnusedPageSet();
    return plat::E_FAIL;
}

CWiaUIExtension::CWiaUIExtension() { ++ModuleLockCount(); }
CWiaUIExtension::~CWiaUIExtension() { --ModuleLockCount(); }

HRESULT CWiaUIExtension::QueryInterface(plat::REFIID iid, void** out) {
    if (!out) return plat::E_INVALIDARG;
    *out = nullptr;
    if (iid != plat::IID_IUnknown && iid != plat::IID_IWiaUIExtension) return plat::E_NOINTERFACE;
    *out = static_cast<plat::IWiaUIExtension*>(this);
    AddRef();
    return plat::S_OK;
}
ULONG CWiaUIExtension::AddRef() { return ++refs_; }
ULONG CWiaUIExtension::Release() {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

}  // namespace shellext
