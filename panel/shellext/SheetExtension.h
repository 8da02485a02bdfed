// What the property-sheet handlers of both generations share: the data
// object's device name, the Feeder Setting page's root item, the device
// pages' offer, the objects kept for the process, and the WIA dialog
// extension that adds nothing.
#pragma once

#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/StiDeviceContext.h"
#include "platform/com/PropSheet.h"
#include "platform/com/ShellExtension.h"

#include <atomic>
#include <string>
#include <type_traits>
#include <vector>

namespace shellext {

class CCustomEx;

// The names of the data object's WIA items: wide strings ended by an empty
// one (at most the block's length).
std::vector<std::u16string> WiaItemNames(plat::IDataObject* data);
// The device name of a data object naming exactly one item (without ':',
// at most 63 characters) copied into `deviceName`, the rest zero; false,
// and the name unchanged, for any other.
bool TakeDeviceName(plat::IDataObject* data, WCHAR (&deviceName)[64]);
// S_OK for the root or an image item, else E_FAIL.
HRESULT SheetItemTypeResult(LONG type);
// The Feeder Setting page gets the item's root item (none without one).
void GiveRootItem(CCustomEx& feeder, plat::IWiaItem* item);
// One device page of a sheet: its kind (1 Diagnosis, 2 Device Info,
// 3 Device Set, 4 About), its dialog template and its procedure.
struct SheetPageEntry {
    int kind;
    UINT templateId;
    plat::DLGPROC proc;
};
// Offers a created page: 1 taken, 0 not created, -1 refused (destroyed).
int OfferCreatedPage(plat::HPROPSHEETPAGE page, plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data);

// The interfaces of a property-sheet handler: IUnknown, IShellExtInit and
// IShellPropSheetExt, and IContextMenu where the handler is one; *out with
// a reference added, or E_NOINTERFACE and null.
template <class Handler>
HRESULT QuerySheetHandler(Handler* handler, plat::REFIID iid, void** out) {
    if (!out) return plat::E_INVALIDARG;
    *out = nullptr;
    if (iid == plat::IID_IUnknown || iid == plat::IID_IShellExtInit)
        *out = static_cast<plat::IShellExtInit*>(handler);
    else if (iid == plat::IID_IShellPropSheetExt)
        *out = static_cast<plat::IShellPropSheetExt*>(handler);
    else if constexpr (std::is_base_of_v<plat::IContextMenu, Handler>) {
        if (iid == plat::IID_IContextMenu) *out = static_cast<plat::IContextMenu*>(handler);
    }
    if (!*out) return plat::E_NOINTERFACE;
    handler->AddRef();
    return plat::S_OK;
}

// The page set's resource module: the language module the registry names,
// else the own module.
template <class PageSetT>
void UseLanguageModule(PageSetT& s, plat::HINSTANCE__* (*loadLanguage)(RegKeyHelper* helper)) {
    RegKeyHelper helper;
    helper.Init(s.ownModule);
    plat::HINSTANCE__* language = loadLanguage(&helper);
    s.resourceModule = language ? language : s.ownModule;
}

// A sheet that got no device page has no page whose end releases the page
// set: it is released here, so that the next sheet looks its device up
// afresh instead of using this one's context and type. The device state
// found stays readable.
template <class PageSetT>
void EndUnusedPageSet(PageSetT& s, void (*release)()) {
    const auto state = s.deviceState;
    release();
    s.deviceState = state;
}

// An object that added pages keeps one reference of its own for the rest
// of the process (the pages may call into the module at any time); it is
// listed here so that it stays reachable.
template <class T>
void KeepForProcess(T* object) {
    static auto* kept = new std::vector<T*>();  // lives as long as the process
    object->AddRef();
    kept->push_back(object);
}

// The device pages of a sheet whose device was checked. None when the
// driver holds the scanner or the device state is not 0; with the scanner
// held by then, the warning (warnHeld()) and the About page alone; else
// Diagnosis, Device Info and Device Set (left out when leaveOutDeviceSet()
// says so) and About. offer(i) offers page i (0 to 3) and answers as
// OfferCreatedPage; a refused device page ends the offer. A sheet left
// without any page ends its page set (release() its device), an object
// whose About page was taken is kept for the process. Always E_FAIL, as the
// sheet expects of a handler that added its pages itself.
template <class PageSetT, class Object, class Offer, class LeaveOut, class Warn>
HRESULT OfferDevicePages(PageSetT& s, Object* object, void (*release)(), Offer offer, LeaveOut leaveOutDeviceSet,
                         Warn warnHeld) {
    if (IsScannerHeldByDriver()) {
        s.deviceState = 2;
        EndUnusedPageSet(s, release);
        return plat::E_FAIL;
    }
    if (s.deviceState != 0) {
        EndUnusedPageSet(s, release);
        return plat::E_FAIL;
    }
    bool taken = false;
    if (IsScannerHeldByDriver()) {
        warnHeld();
    } else {
        for (int i = 0; i < 3; ++i) {
            if (i == 2 && leaveOutDeviceSet()) continue;
            if (offer(i) != 1) {
                if (!taken) EndUnusedPageSet(s, release);
                return plat::E_FAIL;
            }
            taken = true;
        }
    }
    // The object (and so the module) stays while its pages can run.
    if (offer(3) == 1) KeepForProcess(object);
    else if (!taken) EndUnusedPageSet(s, release);
    return plat::E_FAIL;
}

// The WIA dialog extension, counted among the module's live objects
// (moduleLocks()). The builds carry no dialog template 202: no dialog
// appears and the WIA service uses its own.
template <std::atomic<long>& (*moduleLocks)()>
class WiaUIExtension final : public plat::IWiaUIExtension {
public:
    WiaUIExtension() { ++moduleLocks(); }
    HRESULT QueryInterface(plat::REFIID iid, void** out) override {
        if (!out) return plat::E_INVALIDARG;
        *out = nullptr;
        if (iid != plat::IID_IUnknown && iid != plat::IID_IWiaUIExtension) return plat::E_NOINTERFACE;
        *out = static_cast<plat::IWiaUIExtension*>(this);
        AddRef();
        return plat::S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT DeviceDialog(void*) override { return plat::E_NOTIMPL; }
    HRESULT GetDeviceIcon(const WCHAR*, void**, ULONG) override { return plat::E_NOTIMPL; }
    HRESULT GetDeviceBitmapLogo(const WCHAR*, void**, ULONG, ULONG) override { return plat::E_NOTIMPL; }

private:
    ~WiaUIExtension() { --moduleLocks(); }
    std::atomic<ULONG> refs_{1};
};

}  // namespace shellext
