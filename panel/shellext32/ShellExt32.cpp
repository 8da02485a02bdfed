#include "panel/shellext32/ShellExt32.h"

#include "panel/shellext/DevicePages.h"
#include "panel/shellext/FeederSettingPage.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext32/Build32.h"
#include "panel/shellext32/Pages32.h"
#include "panel/shellext32/PageSet32.h"
#include "platform/sti/Sti.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"
#include "platform/ui/MessageBox.h"

#include <cstring>
#include <string>
#include <vector>

namespace shellext32 {

std::atomic<long>& ModuleLockCount32() {
    static std::atomic<long> count{0};
    return count;
}

namespace {

// The names of the data object's WIA items: wide strings ended by an empty one.
std::vector<std::u16string> GetWiaItemNames32(plat::IDataObject* data) {
    std::vector<std::u16string> names;
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    if (data->GetData(plat::kWiaItemNamesFormat, &bytes, &size) < 0 || !bytes) return names;
    std::u16string current;
    for (size_t i = 0; i < size / 2; ++i) {
        char16_t ch;
        std::memcpy(&ch, bytes + i * 2, 2);
        if (ch != 0) {
            current += ch;
            continue;
        }
        if (current.empty()) break;
        names.push_back(current);
        current.clear();
    }
    return names;
}

struct PageEntry32 {
    DevicePageKind kind;
    UINT templateId;
    plat::DLGPROC proc;
};

// Creates and offers one page: 1 taken, 0 not created, -1 refused (destroyed).
int OfferPage32(const PageEntry32& e, plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    PageSet& s = ThePageSet();
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    shellext::GetStiDeviceInfo(s.sti, &info);
    plat::HPROPSHEETPAGE page = CreatePageFromTemplate(&PageRecordOf(e.kind), s.resourceModule, e.templateId, e.proc,
                                                       reinterpret_cast<LPARAM>(info));
    if (!page) return 0;
    if (addPage && addPage(page, data)) return 1;
    plat::DestroyPropertySheetPage(page);
    return -1;
}

// An object that added pages keeps a reference of its own for the rest of
// the process (its pages may call into the module at any time); the list
// keeps it reachable.
void KeepForProcess32(CShellExt* object) {
    static auto* kept = new std::vector<CShellExt*>();  // lives as long as the process
    object->AddRef();
    kept->push_back(object);
}

}  // namespace

CShellExt::CShellExt() : feeder_(std::make_unique<shellext::CCustomEx>()) { ++ModuleLockCount32(); }
CShellExt::~CShellExt() {
    if (item_) item_->Release();
    --ModuleLockCount32();
}

HRESULT CShellExt::QueryInterface(plat::REFIID iid, void** out) {
    if (!out) return plat::E_INVALIDARG;
    *out = nullptr;
    if (iid == plat::IID_IUnknown || iid == plat::IID_IShellExtInit)
        *out = static_cast<plat::IShellExtInit*>(this);
    else if (iid == plat::IID_IShellPropSheetExt)
        *out = static_cast<plat::IShellPropSheetExt*>(this);
    else if (iid == plat::IID_IContextMenu)
        *out = static_cast<plat::IContextMenu*>(this);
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
    if (item_) {
        item_->Release();
        item_ = nullptr;
    }
    const std::vector<std::u16string> names = GetWiaItemNames32(data);
    if (names.size() != 1 || names[0].find(u':') != std::u16string::npos || names[0].size() > 63) return plat::E_FAIL;
    PageSet& s = ThePageSet();
    std::memset(s.deviceName, 0, sizeof s.deviceName);
    std::copy(names[0].begin(), names[0].end(), s.deviceName);
    void* item = nullptr;
    if (data->QueryInterface(plat::IID_IWiaItem, &item) >= 0) item_ = static_cast<plat::IWiaItem*>(item);
    // Opening the root item through the WIA device manager serves a data
    // object without an item; this platform's hosts always give one.
    if (!item_) return plat::E_FAIL;
    LONG type = 0;
    if (item_->GetItemType(&type) < 0) return plat::E_FAIL;
    itemType_ = type;
    return (type & (plat::WiaItemTypeRoot | plat::WiaItemTypeImage)) ? plat::S_OK : plat::E_FAIL;
}

HRESULT CShellExt::AddPages(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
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
        if (shellext::AddFeederSettingPage(s.resourceModule, addPage, data)) KeepForProcess32(this);
        return plat::E_FAIL;
    }
    if (!TheBuild32().devicePages) return plat::E_FAIL;  // the reduced build adds no device page
    return AddDevicePages(addPage, data);
}

HRESULT CShellExt::AddDevicePages(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    PageSet& s = ThePageSet();
    if (s.firstPageFlag) {
        InitDeviceAccess();
        BindPageDevice();
    }
    // A sheet that gets no device page has no page whose end releases the
    // set: it is released here, the state found stays readable.
    auto endUnused = [&s] {
        const DeviceState state = s.deviceState;
        ReleaseStiDevice();
        s.deviceState = state;
    };
    if (shellext::IsScannerHeldByDriver()) {
        s.deviceState = 2;
        endUnused();
        return plat::E_FAIL;
    }
    if (s.deviceState != 0) {
        endUnused();
        return plat::E_FAIL;
    }
    const PageEntry32 diagnosis{kPageDiagnosis, 1021, &DiagnosisPageProc32};
    const PageEntry32 deviceInfo{kPageDeviceInfo, 1023, &DeviceInfoPageProc32};
    const PageEntry32 deviceSet{kPageDeviceSet, 1027, &DeviceSetPageProc32};
    const PageEntry32 about{kPageAbout, 103, &AboutPageProc32};
    bool taken = false;
    if (shellext::IsScannerHeldByDriver()) {
        plat::MessageBoxA(nullptr, ModuleString(1405), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
    } else {
        for (const PageEntry32* e : {&diagnosis, &deviceInfo, &deviceSet}) {
            if (e == &deviceSet && (ProductBeginsWith("Ganter ") || ProductBeginsWith("Hobrin "))) continue;
            if (OfferPage32(*e, addPage, data) != 1) {
                if (!taken) endUnused();
                return plat::E_FAIL;
            }
            taken = true;
        }
    }
    if (OfferPage32(about, addPage, data) == 1) KeepForProcess32(this);
    else if (!taken) endUnused();
    return plat::E_FAIL;
}

HRESULT CShellExt::QueryContextMenu(plat::HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT, UINT) {
    // The item's text comes from the module itself, not the language module.
    char text[64] = {};
    std::strncpy(text, ModuleString(4000), sizeof text - 1);
    plat::MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = plat::MIIM_STRING | plat::MIIM_ID;
    item.wID = idCmdFirst;
    item.dwTypeData = text;
    if (!plat::InsertMenuItemA(menu, indexMenu, plat::TRUE, &item)) return plat::E_FAIL;
    menuOffset_ = 0;
    return 1;  // one item
}

HRESULT CShellExt::InvokeCommand(plat::CMINVOKECOMMANDINFO* info) {
    if (!info || reinterpret_cast<uintptr_t>(info->lpVerb) != menuOffset_) return plat::E_FAIL;
    StartChangeRootTool(info->hwnd);
    return plat::S_OK;
}

HRESULT CShellExt::GetCommandString(UINT_PTR idCmd, UINT flags, UINT*, char* name, UINT size) {
    if (idCmd != menuOffset_) return plat::E_FAIL;
    static const char kVerb[] = "ChangeRoot";
    if (flags == plat::GCS_VERBA || flags == plat::GCS_VALIDATEA) {
        if (!name) return flags == plat::GCS_VALIDATEA ? plat::S_OK : plat::E_FAIL;
        if (size == 0) return plat::E_FAIL;
        std::strncpy(name, kVerb, size - 1);
        name[size - 1] = 0;
        return plat::S_OK;
    }
    if (flags == plat::GCS_VERBW || flags == plat::GCS_VALIDATEW) {
        if (!name) return flags == plat::GCS_VALIDATEW ? plat::S_OK : plat::E_FAIL;
        if (size == 0) return plat::E_FAIL;
        auto* wide = reinterpret_cast<WCHAR*>(name);  // size counts characters
        UINT i = 0;
        for (; i + 1 < size && kVerb[i]; ++i) wide[i] = static_cast<WCHAR>(kVerb[i]);
        wide[i] = 0;
        return plat::S_OK;
    }
    return plat::E_FAIL;
}

void StartChangeRootTool(plat::HWND owner) {
    plat::ShellExecuteA(owner, nullptr, "C:\\windows\\system32\\zorqacmgr.exe", nullptr, nullptr, 5 /* SW_SHOW */);
}

CWiaUIExtension::CWiaUIExtension() { ++ModuleLockCount32(); }
CWiaUIExtension::~CWiaUIExtension() { --ModuleLockCount32(); }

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

}  // namespace shellext32
