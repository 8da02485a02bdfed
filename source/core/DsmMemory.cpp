// The manager's entry points, TWAIN memory and the Win32 conversion tables.
#include "source/core/DsmMemory.h"

#include "source/core/SourceModule.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace {

// Process-wide, one for all data-source objects: the last DAT_ENTRYPOINT wins.
TW_ENTRYPOINT g_store{};
// Kept apart from g_store so that CallDsmEntry can tell a library that is loaded but has no
// DSM_Entry from one that was never loaded.
plat::HMODULE g_dsmLibrary = nullptr;
// Guards both variables above and is not recursive: SetDsmEntryPoints and GetDsmEntryPoints must
// not be called while it is held.
std::mutex g_storeLock;

// The installed location of the source below the system folder.
constexpr const char kInstalledSuffix[] = "/twain_32/Kvrvondra/twsource.so";

}  // namespace

extern "C" TWSOURCE_API TW_HANDLE _DSM_Alloc(TW_UINT32 size) {
    // Works on a copy of the store, so the lock is free while the manager's function runs. Each of
    // the four memory functions falls back on its own. A block must be locked and freed under the
    // same entry points that allocated it.
    auto alloc = GetDsmEntryPoints().DSM_MemAllocate;
    if (alloc) return alloc(size);
    return plat::GlobalAlloc(plat::GPTR, size);
}

extern "C" TWSOURCE_API void _DSM_Free(TW_HANDLE handle) {
    auto freeFn = GetDsmEntryPoints().DSM_MemFree;
    if (freeFn) {
        freeFn(handle);
        return;
    }
    plat::GlobalFree(handle);
}

extern "C" TWSOURCE_API TW_MEMREF _DSM_LockMemory(TW_HANDLE handle) {
    auto lock = GetDsmEntryPoints().DSM_MemLock;
    if (lock) return lock(handle);
    return plat::GlobalLock(handle);
}

extern "C" TWSOURCE_API void _DSM_UnlockMemory(TW_HANDLE handle) {
    auto unlock = GetDsmEntryPoints().DSM_MemUnlock;
    if (unlock) {
        unlock(handle);
        return;
    }
    plat::GlobalUnlock(handle);
}

std::optional<size_t> DsmBlockSize(TW_HANDLE handle) {
    if (!handle) return std::nullopt;
    // A handle that names no global-memory block is the allocator's own: the
    // lookup only compares it with the handles of live blocks.
    const plat::DWORD saved = plat::GetLastError();
    // Cleared first because GlobalSize returns 0 both for an empty block and for an unknown
    // handle. Only the second leaves ERROR_INVALID_HANDLE. The caller's last error is put back
    // afterwards.
    plat::SetLastError(plat::ERROR_SUCCESS);
    const size_t size = plat::GlobalSize(handle);
    const bool known = size != 0 || plat::GetLastError() != plat::ERROR_INVALID_HANDLE;
    plat::SetLastError(saved);
    if (!known) return std::nullopt;
    return size;
}

size_t DsmContainerSize(TW_HANDLE handle, TW_UINT16 conType, const void* data) {
    if (const std::optional<size_t> known = DsmBlockSize(handle)) return *known;
    if (!data) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    // Copies the bytes instead of casting the pointer, as a count in a packed container may be
    // unaligned. The 64-bit result keeps count times item size from wrapping.
    auto u32 = [p](size_t at) {
        TW_UINT32 v;
        std::memcpy(&v, p + at, sizeof v);
        return uint64_t{v};
    };
    TW_UINT16 itemType;
    std::memcpy(&itemType, p, sizeof itemType);
    const uint64_t item = TwainItemSize(itemType);
    uint64_t bytes = 0;
    switch (conType) {
    // The Item field is a TW_UINT32, so a 2-byte item still takes 4 bytes: max(2, 4) = 4.
    case TWON_ONEVALUE: bytes = offsetof(TW_ONEVALUE, Item) + std::max<uint64_t>(item, sizeof(TW_UINT32)); break;
    case TWON_RANGE: bytes = sizeof(TW_RANGE); break;
    case TWON_ARRAY: bytes = offsetof(TW_ARRAY, ItemList) + u32(offsetof(TW_ARRAY, NumItems)) * item; break;
    case TWON_ENUMERATION:
        bytes = offsetof(TW_ENUMERATION, ItemList) + u32(offsetof(TW_ENUMERATION, NumItems)) * item;
        break;
    default: return 0;
    }
    // A declared size beyond 32 bits counts as 0: 0x40000000 items of 4 bytes make 0x100000000 for
    // the items alone.
    return bytes <= 0xFFFFFFFFu ? static_cast<size_t>(bytes) : 0;
}

void SetDsmEntryPoints(const TW_ENTRYPOINT* entry) {
    std::lock_guard<std::mutex> lock(g_storeLock);
    if (entry) {
        g_store.Size = entry->Size;
        g_store.DSM_Entry = entry->DSM_Entry;
        g_store.DSM_MemAllocate = entry->DSM_MemAllocate;
        g_store.DSM_MemFree = entry->DSM_MemFree;
        g_store.DSM_MemLock = entry->DSM_MemLock;
        g_store.DSM_MemUnlock = entry->DSM_MemUnlock;
    } else {
        // Only the store is emptied; a library loaded by LoadDsmLibrary stays loaded.
        g_store = TW_ENTRYPOINT{};
    }
}

TW_ENTRYPOINT GetDsmEntryPoints() {
    std::lock_guard<std::mutex> lock(g_storeLock);
    return g_store;
}

std::string DsmLibraryPath(const std::string& modulePath) {
    std::string folder;
    const size_t suffixLen = sizeof kInstalledSuffix - 1;
    // The suffix is cut by its length of 31 characters, without comparing the text.
    // "/opt/win/twain_32/Kvrvondra/twsource.so" gives "/opt/win" and so "/opt/win/TWAIN_32.dll". A
    // path of 31 characters or fewer uses the state folder.
    if (modulePath.size() > suffixLen) {
        folder = modulePath.substr(0, modulePath.size() - suffixLen);
    } else {
        folder = plat::StateFolder("Windows");
    }
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + "TWAIN_32.dll";
}

bool LoadDsmLibrary(const std::string& path) {
    // Must come before the lock below, which it takes itself. The store stays empty if loading
    // fails.
    SetDsmEntryPoints(nullptr);
    plat::HMODULE lib = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) return false;
    auto entry = reinterpret_cast<DSMENTRYPROC>(plat::GetProcAddress(lib, "DSM_Entry"));
    std::lock_guard<std::mutex> lock(g_storeLock);
    if (g_dsmLibrary) plat::FreeLibrary(g_dsmLibrary);
    g_dsmLibrary = lib;
    // Only DSM_Entry is bound, so TWAIN memory comes from global memory until SetDsmEntryPoints
    // supplies the manager's functions. Without DSM_Entry the library stays held and the result is
    // false.
    g_store.DSM_Entry = entry;
    return entry != nullptr;
}

void ReleaseDsmLibrary() {
    plat::HMODULE lib = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_storeLock);
        g_store = TW_ENTRYPOINT{};
        lib = g_dsmLibrary;
        g_dsmLibrary = nullptr;
    }
    // Freed after the store is emptied, so no new call picks up a pointer into it, and outside the
    // lock, so code run by the unload can use the store.
    if (lib) plat::FreeLibrary(lib);
}

TW_UINT16 CallDsmEntry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                       TW_MEMREF data) {
    DSMENTRYPROC entry = GetDsmEntryPoints().DSM_Entry;
    if (!entry) {
        bool loaded;
        {
            std::lock_guard<std::mutex> lock(g_storeLock);
            loaded = g_dsmLibrary != nullptr;
        }
        // A library already loaded without DSM_Entry is not loaded again; the call then fails at
        // the test below.
        if (!loaded && !LoadDsmLibrary(DsmLibraryPath(plat::ThisModulePath()))) return TWRC_FAILURE;
        entry = GetDsmEntryPoints().DSM_Entry;
        if (!entry) return TWRC_FAILURE;
    }
    // Called without the lock, because the manager may call back into the source and reach the
    // store again.
    return entry(origin, dest, DG, DAT, MSG, data);
}

// ---- Win32 conversions ----

uint32_t Win32ErrorToConditionCode(uint32_t e) {
    // Several errors share one condition code, so a round trip can change the value: 14 becomes
    // TWCC_LOWMEMORY, which ConditionCodeToWin32Error turns into 8.
    switch (e) {
    case 0: return TWCC_SUCCESS;
    case 8: case 14: return TWCC_LOWMEMORY;
    case 13: case 87: return TWCC_BADVALUE;
    case 5: return TWCC_DENIED;
    case 2: return TWCC_FILENOTFOUND;
    case 80: return TWCC_FILEEXISTS;
    case 19: case 29: case 1013: case 39: return TWCC_FILEWRITEERROR;
    default: return TWCC_BUMMER;
    }
}

uint32_t ConditionCodeToWin32Error(uint32_t cc) {
    // Meant for failures: condition code 0 also gives 1359, not 0.
    switch (cc) {
    case 2: return 8;
    case 6: case 9: case 13: return 50;
    case 10: case 12: case 14: return 87;
    case 11: case 15: return 124;
    case 16: return 5;
    case 17: return 80;
    case 18: return 2;
    case 19: return 145;
    case 22: return 112;
    case 23: return 4304;
    case 24: return 10;
    case 29: return 1112;
    default: return 1359;  // 0, 1, 3-5, 20, 21, 25-28 and every unknown code
    }
}

uint32_t ReturnCodeToWin32Error(uint32_t rc, uint32_t cc) {
    // cc counts only with TWRC_FAILURE; TWRC_CANCEL gives 1223 whatever cc holds.
    switch (rc) {
    case TWRC_SUCCESS: return 0;
    case TWRC_FAILURE: return ConditionCodeToWin32Error(cc);
    case TWRC_CANCEL: return 1223;
    case TWRC_INFONOTSUPPORTED: case TWRC_DATANOTAVAILABLE: return 50;
    default: return 1359;
    }
}

uint32_t TransferReturnCodeToWin32Error(uint32_t rc, uint32_t cc) {
    // For image transfers TWRC_XFERDONE is the success and gives 0, where ReturnCodeToWin32Error
    // would answer 1359.
    switch (rc) {
    case TWRC_XFERDONE: return 0;
    case TWRC_FAILURE: return ConditionCodeToWin32Error(cc);
    case TWRC_CANCEL: return 1223;
    case TWRC_INFONOTSUPPORTED: case TWRC_DATANOTAVAILABLE: return 50;
    default: return 1359;  // TWRC_SUCCESS included
    }
}
