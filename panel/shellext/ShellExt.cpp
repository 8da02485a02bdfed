/*
 * Decides which property pages a scanner's sheet gets. Initialize stores the item and its type in
 * the handler and writes the device name into the page set, which ThePageSet() shares across the
 * module; AddPages then goes by that type, so Initialize has to succeed first. An image item gets
 * the Feeder Setting page, while other items go through device set-up and check to the device
 * pages offered by OfferDevicePages. Builds marked feederPageOnly branch off at the top of
 * AddPages and never reach the device steps.
 */
#include "panel/shellext/ShellExt.h"

#include "panel/shellext/DevicePages.h"
#include "panel/shellext/FeederSettingPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/SheetExtension.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildPages.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "platform/base/Text.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"

#include <cstring>
#include <string>

namespace shellext {

std::atomic<long>& ModuleLockCount() {
    // A local static is set up on first use, so the counter exists before any object counts
    // itself, whatever the order of static initialisation.
    static std::atomic<long> count{0};
    return count;
}

namespace {

using DevicePageEntry = SheetPageEntry;
constexpr DevicePageEntry kDiagnosis = {kPageDiagnosis, 1021, &DiagnosisPageProc};
constexpr DevicePageEntry kDeviceInfo = {kPageDeviceInfo, 1023, &DeviceInfoPageProc};
constexpr DevicePageEntry kDeviceSet = {kPageDeviceSet, 1027, &DeviceSetPageProc};
constexpr DevicePageEntry kAbout = {kPageAbout, 103, &AboutPageProc};

// Creates and offers one page: 1 taken, 0 not created, -1 refused (destroyed).
int OfferPage(const DevicePageEntry& e, plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    PageSet& s = ThePageSet();
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    // The result is not tested: without a context or instance `info` stays null and the page is
    // created with parameter 0. Otherwise the page gets a pointer into the context's own buffer,
    // which must not be freed here.
    GetStiDeviceInfo(s.sti, &info);
    PageRecord* record = &PageRecordOf(static_cast<DevicePageKind>(e.kind));
    return OfferCreatedPage(
        CreatePageFromTemplate(record, s.resourceModule, e.templateId, e.proc, reinterpret_cast<LPARAM>(info)), addPage,
        data);
}

std::string DeviceDescription() {
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    // The call can succeed and still yield a null pointer, hence the separate test of `info`.
    // Every missing piece ends in an empty description.
    if (!GetStiDeviceInfo(ThePageSet().sti, &info) || !info || !info->pszDeviceDescription) return {};
    return plat::Utf16ToUtf8(std::u16string(info->pszDeviceDescription));
}

// A description shorter than the prefix compares unequal, so an empty one matches neither prefix
// used below.
bool DescriptionBeginsWith(const char* prefix) { return DeviceDescription().compare(0, std::strlen(prefix), prefix) == 0; }

// Products whose sheets get no Device Set page.
bool HasNoDeviceSetPage() {
    if (TheLaterBuild()) return IsDeviceSetlessProduct(DeviceDescription().c_str());
    return DescriptionBeginsWith("Ganter") || DescriptionBeginsWith("Hobrin");
}

}  // namespace

// Counted here and uncounted in the destructor, so the module's lock count covers the object's
// whole life. The reference count starts at 1, which belongs to the creator.
CShellExt::CShellExt() : feeder_(std::make_unique<CCustomEx>()) { ++ModuleLockCount(); }
CShellExt::~CShellExt() {
    if (item_) item_->Release();
    if (item2_) item2_->Release();
    --ModuleLockCount();
}

HRESULT CShellExt::QueryInterface(plat::REFIID iid, void** out) { return QuerySheetHandler(this, iid, out); }

ULONG CShellExt::AddRef() { return ++refs_; }
ULONG CShellExt::Release() {
    // The new count is kept in a local because refs_ no longer exists after the delete.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT CShellExt::Initialize(const void*, plat::IDataObject* data, void*) {
    if (!data) return plat::E_INVALIDARG;
    if (ThePages().wia2) return InitializeWia2(data);
    // Initialize can run again on the same object, so the item of an earlier call is released
    // before a new one is taken.
    if (item_) {
        item_->Release();
        item_ = nullptr;
    }
    void* item = nullptr;
    // The reference that QueryInterface adds is kept in item_ and given back by the next
    // Initialize or by the destructor.
    if (data->QueryInterface(plat::IID_IWiaItem, &item) >= 0) item_ = static_cast<plat::IWiaItem*>(item);
    if (!TakeDeviceName(data, ThePageSet().deviceName)) return plat::E_FAIL;
    // Opening the device by name through the WIA device manager is for a
    // data object without an item; this platform's hosts always give one.
    if (!item_) return plat::E_FAIL;
    LONG type = 0;
    if (item_->GetItemType(&type) < 0) return plat::E_FAIL;
    itemType_ = type;
    return SheetItemTypeResult(type);
}

HRESULT CShellExt::InitializeWia2(plat::IDataObject* data) {
    if (item_) item_->Release();
    if (item2_) item2_->Release();
    item_ = nullptr;
    item2_ = nullptr;
    void* item = nullptr;
    if (data->QueryInterface(plat::IID_IWiaItem, &item) >= 0) item_ = static_cast<plat::IWiaItem*>(item);
    // Cleared so that a failed second query cannot leave the first item's pointer to be read as an
    // IWiaItem2.
    item = nullptr;
    if (data->QueryInterface(plat::IID_IWiaItem2, &item) >= 0) item2_ = static_cast<plat::IWiaItem2*>(item);
    if (!TakeDeviceName(data, ThePageSet().deviceName)) return plat::E_FAIL;
    // Without an item of its own the device would be opened by its name
    // through the WIA 2.0 device manager, which this platform's hosts do
    // not offer: they always give the item.
    if (!item2_) return plat::E_FAIL;
    LONG type = 0;
    // The conditional picks whose type is asked: the older interface when the data object gave
    // one, else the WIA 2.0 item. Both comparisons with 0 belong to their own branch.
    if (item_ ? item_->GetItemType(&type) < 0 : item2_->GetItemType(&type) < 0) return plat::E_FAIL;
    itemType_ = type;
    return SheetItemTypeResult(type);
}

// The reduced builds: an image item gets the Feeder Setting page, any
// other item nothing; the still-image device is never opened.
HRESULT CShellExt::AddFeederPageOnly(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    PageSet& s = ThePageSet();
    UseLanguageModule(s, &LoadLanguageResourceDll);
    // The resource module is already chosen by now, but an item without the image bit leaves with
    // no page offered.
    if (!(itemType_ & plat::WiaItemTypeImage)) return plat::E_FAIL;
    if (ThePages().wia2) {
        plat::IWiaItem2* root = nullptr;
        if (item2_ && item2_->GetRootItem(&root) >= 0 && root) {
            feeder_->SetRootItem2(root);
            root->Release();
        }
    } else {
        GiveRootItem(*feeder_, item_);
    }
    // A page that was taken can outlive the shell's own references, so the object keeps one more.
    // E_FAIL is returned in either case, so the result does not tell whether a page was added.
    if (AddFeederSettingPage(s.resourceModule, addPage, data)) KeepForProcess(this);
    return plat::E_FAIL;
}

HRESULT CShellExt::AddPages(plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    if (ThePages().feederPageOnly) return AddFeederPageOnly(addPage, data);
    PageSet& s = ThePageSet();
    // Reset so that the state found for an earlier sheet does not stop the offer for this one.
    s.deviceState = 0;
    UseLanguageModule(s, &LoadLanguageResourceDll);
    // An image item returns before InitDeviceAccess and RunDeviceCheck, so its sheet needs no
    // device check.
    if (itemType_ & plat::WiaItemTypeImage) {
        GiveRootItem(*feeder_, item_);
        if (AddFeederSettingPage(s.resourceModule, addPage, data)) KeepForProcess(this);
        return plat::E_FAIL;
    }
    if (s.setupNeededFlag) {
        InitDeviceAccess();
        // The records are filled after InitDeviceAccess and before the check, so all four pages
        // hold the same helper and context as the page set.
        for (DevicePageKind k : {kPageDiagnosis, kPageDeviceInfo, kPageDeviceSet, kPageAbout}) {
            PageRecordOf(k).regHelper = s.regHelper;
            PageRecordOf(k).sti = s.sti;
        }
        RunDeviceCheck();
    }
    return OfferDevicePages(
        s, this, &ReleaseStiDevice,
        [addPage, data](int i) {
            // The order is fixed by OfferDevicePages: it may skip index 2 as Device Set and offers
            // index 3 last as About.
            const DevicePageEntry* pages[] = {&kDiagnosis, &kDeviceInfo, &kDeviceSet, &kAbout};
            return OfferPage(*pages[i], addPage, data);
        },
        [] { return HasNoDeviceSetPage(); },
        [] {
            // Reached only when the scanner was free at the first test of OfferDevicePages and
            // held at the second.
            plat::MessageBoxA(nullptr, ModuleString(1405), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
        });
}

}  // namespace shellext
