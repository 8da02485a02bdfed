/*
 * Serves the scanner's property sheet and context menu, working on the shared PageSet. The host
 * calls Initialize first, which puts the device name into the page set, keeps the WIA item and
 * records its type. AddPages then branches on that type: an image item gets the feeder page,
 * others go on to AddDevicePages, which binds the device and hands OfferDevicePages the callbacks
 * that create the pages. The menu methods do without Initialize and agree among themselves through
 * menuOffset_. Each CShellExt raises the module count while it lives, which keeps DllCanUnloadNow
 * from letting the module go.
 */
#include "panel/shellext32/ShellExt32.h"

#include "panel/shellext/DevicePages.h"
#include "panel/shellext/FeederSettingPage.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/SheetExtension.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext32/Build32.h"
#include "panel/shellext32/Pages32.h"
#include "panel/shellext32/PageSet32.h"
#include "platform/sti/Sti.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"
#include "platform/ui/MessageBox.h"

#include <cstring>

namespace shellext32 {

// A local static is created at the first call, so the count exists for whichever object asks
// first.
std::atomic<long>& ModuleLockCount32() {
    static std::atomic<long> count{0};
    return count;
}

namespace {

using PageEntry32 = shellext::SheetPageEntry;

// Creates and offers one page: 1 taken, 0 not created, -1 refused (destroyed).
int OfferPage32(const PageEntry32& e, plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    PageSet& s = ThePageSet();
    // info starts as null: if no device data is handed back, the page gets an LPARAM of 0.
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    shellext::GetStiDeviceInfo(s.sti, &info);
    PageRecord* record = &PageRecordOf(static_cast<DevicePageKind>(e.kind));
    return shellext::OfferCreatedPage(
        CreatePageFromTemplate(record, s.resourceModule, e.templateId, e.proc, reinterpret_cast<LPARAM>(info)), addPage,
        data);
}

}  // namespace

CShellExt::CShellExt() : feeder_(std::make_unique<shellext::CCustomEx>()) { ++ModuleLockCount32(); }
CShellExt::~CShellExt() {
    if (item_) item_->Release();
    --ModuleLockCount32();
}

HRESULT CShellExt::QueryInterface(plat::REFIID iid, void** out) { return shellext::QuerySheetHandler(this, iid, out); }

ULONG CShellExt::AddRef() { return ++refs_; }
ULONG CShellExt::Release() {
    // The new count is kept in a local because refs_ is gone after the delete.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT CShellExt::Initialize(const void*, plat::IDataObject* data, void*) {
    if (!data) return plat::E_INVALIDARG;
    // The handler may be initialised again; the reference held on the earlier item is dropped
    // first.
    if (item_) {
        item_->Release();
        item_ = nullptr;
    }
    if (!shellext::TakeDeviceName(data, ThePageSet().deviceName)) return plat::E_FAIL;
    void* item = nullptr;
    if (data->QueryInterface(plat::IID_IWiaItem, &item) >= 0) item_ = static_cast<plat::IWiaItem*>(item);
    // Opening the root item through the WIA device manager serves a data
    // object without an item; this platform's hosts always give one.
    if (!item_) return plat::E_FAIL;
    LONG type = 0;
    if (item_->GetItemType(&type) < 0) return plat::E_FAIL;
    itemType_ = type;
    return shellext::SheetItemTypeResult(type);
}

HRESULT CShellExt::AddPages(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    PageSet& s = ThePageSet();
    s.deviceState = 0;
    shellext::UseLanguageModule(s, &LoadLanguageResourceDll);
    // E_FAIL is the answer whether or not the page was added; the page itself reaches the host
    // through addPage. KeepForProcess runs only for a page that was taken.
    if (itemType_ & plat::WiaItemTypeImage) {
        shellext::GiveRootItem(*feeder_, item_);
        if (shellext::AddFeederSettingPage(s.resourceModule, addPage, data)) shellext::KeepForProcess(this);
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
    return shellext::OfferDevicePages(
        s, this, &ReleaseStiDevice,
        [addPage, data](int i) {
            // The index i picks a row of this table, so the row order is the page order.
            static const PageEntry32 pages[] = {{kPageDiagnosis, 1021, &DiagnosisPageProc32},
                                                {kPageDeviceInfo, 1023, &DeviceInfoPageProc32},
                                                {kPageDeviceSet, 1027, &DeviceSetPageProc32},
                                                {kPageAbout, 103, &AboutPageProc32}};
            return OfferPage32(pages[i], addPage, data);
        },
        [] { return ProductBeginsWith("Ganter ") || ProductBeginsWith("Hobrin "); },
        [] {
            plat::MessageBoxA(nullptr, ModuleString(1405), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
        });
}

HRESULT CShellExt::QueryContextMenu(plat::HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT, UINT) {
    // The item's text comes from the module itself, not the language module.
    char text[64] = {};
    // At most 63 characters are copied into the zeroed array, which leaves the terminator.
    std::strncpy(text, ModuleString(4000), sizeof text - 1);
    plat::MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = plat::MIIM_STRING | plat::MIIM_ID;
    item.wID = idCmdFirst;
    item.dwTypeData = text;
    if (!plat::InsertMenuItemA(menu, indexMenu, plat::TRUE, &item)) return plat::E_FAIL;
    // The item has idCmdFirst itself as its id, hence offset 0, which InvokeCommand and
    // GetCommandString compare with.
    menuOffset_ = 0;
    return 1;  // one item
}

HRESULT CShellExt::InvokeCommand(plat::CMINVOKECOMMANDINFO* info) {
    // The verb arrives as an offset stored in a pointer; a verb given as a string is a nonzero
    // address and is refused.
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
        // Stops one short of size to leave room for the zero: a size of 4 gives "Cha" and the
        // terminator.
        for (; i + 1 < size && kVerb[i]; ++i) wide[i] = static_cast<WCHAR>(kVerb[i]);
        wide[i] = 0;
        return plat::S_OK;
    }
    return plat::E_FAIL;
}

void StartChangeRootTool(plat::HWND owner) {
    plat::ShellExecuteA(owner, nullptr, "C:\\windows\\system32\\zorqacmgr.exe", nullptr, nullptr, 5 /* SW_SHOW */);
}

}  // namespace shellext32
