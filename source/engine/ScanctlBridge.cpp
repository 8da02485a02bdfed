// The device bridge to scanctl.
#include "source/engine/ScanctlBridge.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanctlMemory.h"
#include "vazazu/scanctl/core/PageHandOff.h"

#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/outside/onxDCmn/onxDCmn.h"
#include "platform/ui/MessagePump.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace {

// Waiting for another thread's scanctl call is bounded: a call that cannot
// get the lock within this time fails instead of blocking forever.
constexpr uint64_t kLockWaitLimitMs = 10 * 60 * 1000;

// Where scanctl lies below the installation folder, and the longest path the
// bridge builds (wide characters, terminator included).
constexpr char16_t kScanctlFile[] = u"\\scanctl\\scanctl.dll";
constexpr size_t kScanctlPathChars = 256;

// Item sizes of one-value items by TWAIN item type; 0 for the types the
// bridge does not handle.
size_t OneValueItemSize(TW_UINT16 itemType) {
    switch (itemType) {
    case TWTY_INT8: case TWTY_UINT8: return 1;
    case TWTY_INT16: case TWTY_UINT16: case TWTY_BOOL: return 2;
    case TWTY_INT32: case TWTY_UINT32: case TWTY_FIX32: return 4;
    default: return 0;
    }
}

bool IsIntegerType(TW_UINT16 t) { return t <= TWTY_UINT32; }

// A copy of the caller's container (the source's TWAIN memory) in scanctl's
// memory; *bytes gets its size (DsmContainerSize). Null with *cc set
// when the container cannot be read (TWCC_BADVALUE) or memory fails.
TW_HANDLE CopyToScanctl(TW_HANDLE from, TW_UINT16 conType, size_t* bytes, TW_UINT16* cc) {
    *bytes = 0;
    *cc = TWCC_BADVALUE;
    const auto* src = static_cast<const uint8_t*>(_DSM_LockMemory(from));
    if (!src) return nullptr;
    const size_t size = DsmContainerSize(from, conType, src);
    TW_HANDLE copy = nullptr;
    if (size != 0 || DsmBlockSize(from)) {
        *cc = TWCC_LOWMEMORY;
        copy = size <= 0xFFFFFFFFu ? ScanctlMemAllocate(static_cast<TW_UINT32>(size)) : nullptr;
        if (void* dst = ScanctlMemLock(copy)) {
            std::memcpy(dst, src, size);
            ScanctlMemUnlock(copy);
            *bytes = size;
        } else {
            ScanctlMemFree(copy);
            copy = nullptr;
        }
    }
    _DSM_UnlockMemory(from);
    return copy;
}

// A copy of scanctl's block in the source's TWAIN memory; null when memory
// fails.
TW_HANDLE CopyFromScanctl(TW_HANDLE from) {
    const size_t size = ScanctlMemSize(from);
    const void* src = ScanctlMemLock(from);
    if (!src || size > 0xFFFFFFFFu) {
        if (src) ScanctlMemUnlock(from);
        return nullptr;
    }
    TW_HANDLE copy = _DSM_Alloc(static_cast<TW_UINT32>(size));
    void* dst = copy ? _DSM_LockMemory(copy) : nullptr;
    if (dst) {
        std::memcpy(dst, src, size);
        _DSM_UnlockMemory(copy);
    } else if (copy) {
        _DSM_Free(copy);
        copy = nullptr;
    }
    ScanctlMemUnlock(from);
    return copy;
}

// The installation folder as onxDCmn gives it (ordinal 6); empty when the
// library or the entry is missing or answers nothing.
std::u16string InstallFolder() {
    plat::HMODULE common = plat::LoadLibraryExA("onxDCmn.dll", nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!common) return {};
    std::u16string folder;
    auto fn = reinterpret_cast<PFN_onxCmnGetInstallFolderW>(
        plat::GetProcAddress(common, plat::MAKEINTRESOURCEA(kOnxDCmnOrdinalInstallFolderW)));
    char16_t buffer[plat::MAX_PATH] = {};
    if (fn && fn(buffer)) folder = buffer;
    plat::FreeLibrary(common);
    return folder;
}

}  // namespace

// One reference of the loaded scanctl, held by the bridge and by every page
// scanctl handed over: the last to let go frees the library, so that a page
// given back after the bridge unloaded scanctl still reaches scanctl's code.
struct CScanctlBridge::LibraryHold {
    plat::HMODULE library;
    std::atomic<int> references{1};

    static void Drop(LibraryHold* hold) {
        if (hold == nullptr || hold->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        plat::FreeLibrary(hold->library);
        delete hold;
    }
};

// What a page handed over needs to go back: scanctl's own release and the
// library's reference.
struct CScanctlBridge::HandedOwner {
    ScanctlHandedPage page{};
    LibraryHold* hold = nullptr;
};

void CScanctlBridge::ReleaseHanded(void* context, void* data) {
    auto* owner = static_cast<HandedOwner*>(context);
    owner->page.release(owner->page.context, data);
    LibraryHold::Drop(owner->hold);
    delete owner;
}

CScanctlBridge::CScanctlBridge(CTWAINDS_Vondra* ownerObject)
    : library(nullptr), dsEntry(nullptr), takePage(nullptr), hold(nullptr), appIdentity{}, dsIdentity{},
      callLock(plat::CreateMutex(nullptr, plat::FALSE, nullptr)), owner(ownerObject) {}

CScanctlBridge::~CScanctlBridge() { Close(); }

bool CScanctlBridge::Load() {
    const std::u16string folder = InstallFolder();
    if (folder.empty()) return false;
    const std::u16string path = folder + kScanctlFile;
    if (path.size() >= kScanctlPathChars) return false;  // a cut path would name another file
    auto lib = plat::LoadLibraryExW(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) return false;
    auto entry = reinterpret_cast<DSENTRYPROC>(plat::GetProcAddress(lib, "DS_Entry"));
    if (!entry) {
        plat::FreeLibrary(lib);
        return false;
    }
    auto* held = new (std::nothrow) LibraryHold{lib};
    if (!held) {
        plat::FreeLibrary(lib);
        return false;
    }
    library = lib;
    dsEntry = entry;
    takePage = reinterpret_cast<void*>(plat::GetProcAddress(lib, kScanctlTakePageEntry));
    hold = held;
    return true;
}

int CScanctlBridge::Unload() {
    LibraryHold::Drop(hold);
    hold = nullptr;
    library = nullptr;
    dsEntry = nullptr;
    takePage = nullptr;
    return 1;
}

void CScanctlBridge::Close() {
    if (callLock) {
        plat::CloseHandle(callLock);
        callLock = nullptr;
    }
    Unload();
}

bool CScanctlBridge::Lock() {
    if (!callLock) return false;
    const uint64_t start = plat::GetTickCount64();
    for (;;) {
        const plat::DWORD r = plat::WaitForSingleObject(callLock, 0);
        if (r == plat::WAIT_OBJECT_0 || r == plat::WAIT_ABANDONED) return true;
        if (r != plat::WAIT_TIMEOUT || plat::GetTickCount64() - start > kLockWaitLimitMs) return false;
        plat::PumpWaitingMessages();
        plat::Sleep(1);
    }
}

void CScanctlBridge::Unlock() {
    if (callLock) plat::ReleaseMutex(callLock);
}

TW_IDENTITY CScanctlBridge::BuildOrigin(const TW_IDENTITY* origin) const {
    TW_IDENTITY built = origin ? *origin : appIdentity;
    if (owner) {
        std::memcpy(built.ProductName, owner->getApp()->ProductName, sizeof(TW_STR32));
        if (owner->getDsType() == DS_TYPE_ISIS)
            std::memcpy(built.ProductFamily, owner->getApp()->ProductFamily, sizeof(TW_STR32));
    }
    return built;
}

namespace {
// The status of the calling thread's last call through a bridge.
thread_local TW_STATUS t_lastStatus{};
}  // namespace

TW_UINT16 CScanctlBridge::CallLocked(const TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                     void* data, bool takeLock, void* handedPage) {
    t_lastStatus = TW_STATUS{};
    if (!dsEntry || (takeLock && !Lock())) {
        t_lastStatus.ConditionCode = TWCC_BUMMER;
        return TWRC_FAILURE;
    }
    TW_IDENTITY built = BuildOrigin(origin);
    const TW_UINT16 rc = handedPage && takePage
                             ? reinterpret_cast<ScanctlTakePageProc>(takePage)(
                                   &built, static_cast<TW_IMAGEMEMXFER*>(data), static_cast<ScanctlHandedPage*>(handedPage))
                             : dsEntry(&built, DG, DAT, MSG, data);
    t_lastStatus = TW_STATUS{};
    if (rc != TWRC_SUCCESS) dsEntry(&built, DG_CONTROL, DAT_STATUS, MSG_GET, &t_lastStatus);
    if (takeLock) Unlock();
    return rc;
}

TW_UINT16 CScanctlBridge::Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data) {
    const bool openDs = DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_OPENDS && origin && data;
    TW_IDENTITY callerCopy{};
    if (openDs) {
        appIdentity = *origin;
        auto* record = static_cast<TW_IDENTITY*>(data);
        callerCopy = *record;
        TW_IDENTITY work = *record;
        std::memset(work.ProductFamily, 0, sizeof(TW_STR32));
        std::memset(work.ProductName, 0, sizeof(TW_STR32));
        plat::CopyTruncated(work.ProductFamily, sizeof(TW_STR32), "Korvane Vondra");
        plat::CopyTruncated(work.ProductName, sizeof(TW_STR32), "Dummy");
        *record = work;
        dsIdentity = work;
    }
    const bool readCancel = DG == DG_CONTROL && DAT == DAT_EXT_READCANCEL && MSG == MSG_SET;
    const TW_UINT16 rc = DG == DG_CONTROL && DAT == DAT_CAPABILITY && data
                             ? CallCapability(origin, MSG, static_cast<TW_CAPABILITY*>(data))
                             : CallLocked(origin, DG, DAT, MSG, data, !readCancel);
    // scanctl's changes to the caller's record are not passed on.
    if (openDs) *static_cast<TW_IDENTITY*>(data) = callerCopy;
    return rc;
}

TW_UINT16 CScanctlBridge::CallCapability(const TW_IDENTITY* origin, TW_UINT16 MSG, TW_CAPABILITY* cap) {
    TW_HANDLE callers = cap->hContainer;
    TW_HANDLE copy = nullptr;
    size_t bytes = 0;
    if (callers) {
        TW_UINT16 cc = TWCC_SUCCESS;
        copy = CopyToScanctl(callers, cap->ConType, &bytes, &cc);
        if (!copy) {
            t_lastStatus = TW_STATUS{};
            t_lastStatus.ConditionCode = cc;
            return TWRC_FAILURE;
        }
        cap->hContainer = copy;
    }
    TW_UINT16 rc = CallLocked(origin, DG_CONTROL, DAT_CAPABILITY, MSG, cap, true);
    TW_HANDLE answer = cap->hContainer;
    cap->hContainer = callers;
    if (answer && answer != copy) {
        // scanctl's answer goes on in the source's memory; scanctl leaves
        // the container it was given to its caller.
        cap->hContainer = CopyFromScanctl(answer);
        ScanctlMemFree(answer);
        if (!cap->hContainer) {
            t_lastStatus = TW_STATUS{};
            t_lastStatus.ConditionCode = TWCC_LOWMEMORY;
            rc = TWRC_FAILURE;
        }
    } else if (copy) {
        // What scanctl changed in the container it was given reaches the
        // caller's container.
        const void* from = ScanctlMemLock(copy);
        void* to = from ? _DSM_LockMemory(callers) : nullptr;
        if (to) {
            std::memcpy(to, from, bytes);
            _DSM_UnlockMemory(callers);
        }
        if (from) ScanctlMemUnlock(copy);
    }
    ScanctlMemFree(copy);
    return rc;
}

TW_UINT16 CScanctlBridge::CallDSEntry(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data) {
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && (MSG == MSG_OPENDS || MSG == MSG_CLOSEDS)) data = &dsIdentity;
    return Entry(&appIdentity, DG, DAT, MSG, data);
}

TW_UINT16 CScanctlBridge::TakePageOrStrip(TW_IMAGEMEMXFER* strip, HandedPage* page) {
    *page = HandedPage{};
    auto* handed = takePage && hold ? new (std::nothrow) HandedOwner{} : nullptr;
    if (!handed) return CallDSEntry(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, strip);
    const TW_UINT16 rc = CallLocked(&appIdentity, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, strip, true, &handed->page);
    if (!handed->page.data || !handed->page.release) {
        delete handed;
        return rc;
    }
    // The page keeps scanctl loaded until it is given back.
    hold->references.fetch_add(1, std::memory_order_relaxed);
    handed->hold = hold;
    *page = HandedPage{handed->page.data, handed->page.bytes, &ReleaseHanded, handed};
    return rc;
}

bool CScanctlBridge::SetOneValueCap(TW_UINT16 cap, TW_UINT16 itemType, uint32_t value) {
    TW_HANDLE h = ScanctlMemAllocate(sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(ScanctlMemLock(h));
    if (!one) {
        ScanctlMemFree(h);
        return false;
    }
    one->ItemType = itemType;
    one->Item = value;
    ScanctlMemUnlock(h);
    TW_CAPABILITY c{};
    c.Cap = cap;
    c.ConType = TWON_ONEVALUE;
    c.hContainer = h;
    const TW_UINT16 rc = CallLocked(&appIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c, true);
    if (c.hContainer != h) ScanctlMemFree(c.hContainer);
    ScanctlMemFree(h);
    return rc == TWRC_SUCCESS;
}

bool CScanctlBridge::SetOneValueFix32(TW_UINT16 cap, TW_UINT16 itemType, float value) {
    // The item travels in the TW_FIX32 layout (whole part first), as every
    // receiver reads it; the value is rounded to the nearest 1/65536.
    const auto scaled = static_cast<int32_t>(std::floor(static_cast<double>(value) * 65536.0 + 0.5));
    TW_FIX32 fix{static_cast<TW_INT16>(scaled >> 16), static_cast<TW_UINT16>(scaled & 0xFFFF)};
    uint32_t item = 0;
    std::memcpy(&item, &fix, sizeof item);
    return SetOneValueCap(cap, itemType, item);
}

bool CScanctlBridge::GetCapItem(TW_UINT16 MSG, TW_UINT16 cap, TW_UINT16 itemType, void* out) {
    const size_t want = OneValueItemSize(itemType);
    if (!out || want == 0) return false;
    TW_CAPABILITY c{};
    c.Cap = cap;
    c.ConType = TWON_ONEVALUE;
    if (CallLocked(&appIdentity, DG_CONTROL, DAT_CAPABILITY, MSG, &c, true) != TWRC_SUCCESS || !c.hContainer)
        return false;
    bool ok = false;
    if (auto* p = static_cast<uint8_t*>(ScanctlMemLock(c.hContainer))) {
        TW_UINT16 replyType = 0;
        const uint8_t* item = nullptr;
        if (c.ConType == TWON_ONEVALUE) {
            auto* one = reinterpret_cast<TW_ONEVALUE*>(p);
            replyType = one->ItemType;
            item = reinterpret_cast<const uint8_t*>(&one->Item);
        } else if (c.ConType == TWON_ENUMERATION) {
            // The default's place in an enumeration is its default index.
            auto* en = reinterpret_cast<TW_ENUMERATION*>(p);
            const TW_UINT32 index = MSG == MSG_GETDEFAULT ? en->DefaultIndex : en->CurrentIndex;
            replyType = en->ItemType;
            if (index < en->NumItems) item = en->ItemList + index * OneValueItemSize(replyType);
        }
        const size_t have = OneValueItemSize(replyType);
        const bool fits = replyType == itemType || (IsIntegerType(replyType) && IsIntegerType(itemType) && have == want);
        if (item && fits && have != 0) {
            std::memcpy(out, item, want);
            ok = true;
        }
        ScanctlMemUnlock(c.hContainer);
    }
    ScanctlMemFree(c.hContainer);
    return ok;
}

bool CScanctlBridge::GetDefaultCap(TW_UINT16 cap, TW_UINT16 itemType, void* out) {
    return GetCapItem(MSG_GETDEFAULT, cap, itemType, out);
}

bool CScanctlBridge::GetCurrentCap(TW_UINT16 cap, TW_UINT16 itemType, void* out) {
    return GetCapItem(MSG_GETCURRENT, cap, itemType, out);
}

bool CScanctlBridge::ResetCap(TW_UINT16 cap) {
    TW_CAPABILITY c{};
    c.Cap = cap;
    c.ConType = TWON_ONEVALUE;
    const TW_UINT16 rc = CallLocked(&appIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &c, true);
    ScanctlMemFree(c.hContainer);
    return rc == TWRC_SUCCESS;
}

TW_UINT16 CScanctlBridge::GetLastConditionCode(TW_UINT16* out) {
    if (out) *out = t_lastStatus.ConditionCode;
    return t_lastStatus.ConditionCode;
}
