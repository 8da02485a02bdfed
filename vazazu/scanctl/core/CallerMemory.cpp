// The caller's memory functions and the blocks of one triplet (CallerMemory.h).
#include "vazazu/scanctl/core/CallerMemory.h"

#include "vazazu/scanctl/core/DsModule.h"

#include "platform/base/GlobalMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The size a container's header declares: a one value with its item, a
// range, or the header and every item of an array or enumeration; 0 for an
// unknown container or item type, or a size beyond 32 bits. The caller's
// allocator keeps no sizes, so the header is all there is to go by.
size_t DeclaredContainerBytes(TW_UINT16 conType, const uint8_t* p) {
    TW_UINT16 itemType;
    std::memcpy(&itemType, p, sizeof itemType);
    const uint64_t item = TwainItemSize(itemType);
    if (item == 0) return 0;
    auto count = [p](size_t at) {
        TW_UINT32 v;
        std::memcpy(&v, p + at, sizeof v);
        return uint64_t{v};
    };
    uint64_t bytes = 0;
    switch (conType) {
    case TWON_ONEVALUE: bytes = offsetof(TW_ONEVALUE, Item) + std::max<uint64_t>(item, sizeof(TW_UINT32)); break;
    case TWON_RANGE: bytes = sizeof(TW_RANGE); break;
    case TWON_ARRAY: bytes = offsetof(TW_ARRAY, ItemList) + count(offsetof(TW_ARRAY, NumItems)) * item; break;
    case TWON_ENUMERATION:
        bytes = offsetof(TW_ENUMERATION, ItemList) + count(offsetof(TW_ENUMERATION, NumItems)) * item;
        break;
    default: return 0;
    }
    return bytes <= 0xFFFFFFFFu ? static_cast<size_t>(bytes) : 0;
}

// A global copy of `bytes` bytes; null when memory fails.
plat::HGLOBAL GlobalCopy(const void* from, size_t bytes) {
    plat::HGLOBAL block = plat::GlobalAlloc(plat::GHND, bytes);
    void* to = block ? plat::GlobalLock(block) : nullptr;
    if (!to) {
        if (block) plat::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(to, from, bytes);
    plat::GlobalUnlock(block);
    return block;
}

// Moves a global block into the caller's memory: a block of the same size
// with its bytes; the global block is freed either way. Null when the
// caller's memory fails.
TW_HANDLE MoveToCaller(plat::HGLOBAL block) {
    const size_t size = plat::GlobalSize(block);
    const void* from = plat::GlobalLock(block);
    TW_HANDLE out = nullptr;
    if (from && size <= 0xFFFFFFFFu) {
        out = CallerAlloc(static_cast<TW_UINT32>(size));
        void* to = out ? CallerLock(out) : nullptr;
        if (to) {
            std::memcpy(to, from, size);
            CallerUnlock(out);
        } else if (out) {
            CallerFree(out);
            out = nullptr;
        }
    }
    if (from) plat::GlobalUnlock(block);
    plat::GlobalFree(block);
    return out;
}

bool SetsContainer(TW_UINT16 msg) { return msg == MSG_SET || msg == MSG_SETCONSTRAINT; }

}  // namespace

bool CallerGaveMemory() {
    return AppEntryPoint.DSM_MemAllocate && AppEntryPoint.DSM_MemFree && AppEntryPoint.DSM_MemLock &&
           AppEntryPoint.DSM_MemUnlock;
}

TW_HANDLE CallerAlloc(TW_UINT32 size) {
    if (CallerGaveMemory()) return AppEntryPoint.DSM_MemAllocate(size);
    return plat::GlobalAlloc(plat::GHND, size);
}

void CallerFree(TW_HANDLE handle) {
    if (!handle) return;
    if (CallerGaveMemory())
        AppEntryPoint.DSM_MemFree(handle);
    else
        plat::GlobalFree(handle);
}

TW_MEMREF CallerLock(TW_HANDLE handle) {
    if (!handle) return nullptr;
    return CallerGaveMemory() ? AppEntryPoint.DSM_MemLock(handle) : plat::GlobalLock(handle);
}

void CallerUnlock(TW_HANDLE handle) {
    if (!handle) return;
    if (CallerGaveMemory())
        AppEntryPoint.DSM_MemUnlock(handle);
    else
        plat::GlobalUnlock(handle);
}

CallerBlocks::CallerBlocks(TripletRecord& triplet) : t_(triplet) {
    if (!CallerGaveMemory() || !t_.data) return;
    if (t_.DG == DG_CONTROL && t_.DAT == DAT_CAPABILITY) {
        active_ = true;
        auto* cap = static_cast<TW_CAPABILITY*>(t_.data);
        callerBlock_ = cap->hContainer;
        if (!SetsContainer(t_.MSG) || !callerBlock_) return;
        const auto* from = static_cast<const uint8_t*>(CallerLock(callerBlock_));
        if (!from) {
            ready_ = false;
            condition_ = TWCC_LOWMEMORY;
            return;
        }
        copyBytes_ = DeclaredContainerBytes(cap->ConType, from);
        if (copyBytes_ == 0) {
            // Not a container this source reads: the handler says so
            // itself (the bytes are never looked at).
            CallerUnlock(callerBlock_);
            return;
        }
        globalCopy_ = GlobalCopy(from, copyBytes_);
        CallerUnlock(callerBlock_);
        if (!globalCopy_) {
            ready_ = false;
            condition_ = TWCC_LOWMEMORY;
            return;
        }
        cap->hContainer = globalCopy_;
    } else if (t_.DG == DG_CONTROL && t_.DAT == DAT_CUSTOMDSDATA) {
        active_ = true;
        auto* custom = static_cast<TW_CUSTOMDSDATA*>(t_.data);
        callerBlock_ = custom->hData;
        const TW_UINT32 length = custom->InfoLength;
        if (t_.MSG != MSG_SET || !callerBlock_ || length == 0) return;
        const void* from = CallerLock(callerBlock_);
        globalCopy_ = from ? GlobalCopy(from, length) : nullptr;
        if (from) CallerUnlock(callerBlock_);
        if (!globalCopy_) {
            ready_ = false;
            condition_ = TWCC_LOWMEMORY;
            return;
        }
        custom->hData = globalCopy_;
    } else if (t_.DG == DG_IMAGE && t_.DAT == DAT_IMAGEMEMXFER) {
        auto* x = static_cast<TW_IMAGEMEMXFER*>(t_.data);
        if ((x->Memory.Flags & TWMF_HANDLE) == 0 || !x->Memory.TheMem) return;
        active_ = true;
        callerBlock_ = x->Memory.TheMem;
        memFlags_ = x->Memory.Flags;
        void* address = CallerLock(callerBlock_);
        if (!address) {
            callerBlock_ = nullptr;
            ready_ = false;
            condition_ = TWCC_LOWMEMORY;
            return;
        }
        x->Memory.Flags = (x->Memory.Flags & ~TWMF_HANDLE) | TWMF_POINTER;
        x->Memory.TheMem = address;
    } else if (t_.DG == DG_IMAGE && t_.DAT == DAT_IMAGENATIVEXFER) {
        active_ = true;
    }
}

CallerBlocks::~CallerBlocks() {
    if (!finished_) Restore();
}

// Puts the caller's own blocks back into the record and frees the copies.
void CallerBlocks::Restore() {
    finished_ = true;
    if (!active_ || !t_.data) return;
    if (t_.DG == DG_CONTROL && t_.DAT == DAT_CAPABILITY) {
        auto* cap = static_cast<TW_CAPABILITY*>(t_.data);
        if (!globalCopy_) return;
        // What the handler left in the copy goes back into the caller's block.
        if (void* to = CallerLock(callerBlock_)) {
            if (const void* from = plat::GlobalLock(globalCopy_)) {
                std::memcpy(to, from, copyBytes_);
                plat::GlobalUnlock(globalCopy_);
            }
            CallerUnlock(callerBlock_);
        }
        if (cap->hContainer != globalCopy_ && cap->hContainer) plat::GlobalFree(cap->hContainer);
        plat::GlobalFree(globalCopy_);
        cap->hContainer = callerBlock_;
    } else if (t_.DG == DG_CONTROL && t_.DAT == DAT_CUSTOMDSDATA) {
        if (!globalCopy_) return;
        auto* custom = static_cast<TW_CUSTOMDSDATA*>(t_.data);
        plat::GlobalFree(globalCopy_);
        custom->hData = callerBlock_;
    } else if (t_.DG == DG_IMAGE && t_.DAT == DAT_IMAGEMEMXFER) {
        if (!callerBlock_) return;
        auto* x = static_cast<TW_IMAGEMEMXFER*>(t_.data);
        x->Memory.Flags = memFlags_;
        x->Memory.TheMem = callerBlock_;
        CallerUnlock(callerBlock_);
    }
}

TW_UINT16 CallerBlocks::Finish(TW_UINT16 rc) {
    const bool copied = globalCopy_ != nullptr;
    Restore();
    if (!active_ || !t_.data || !ready_) return rc;
    // The block the handler made for the caller, moved into its memory.
    TW_HANDLE* made = nullptr;
    if (t_.DG == DG_CONTROL && t_.DAT == DAT_CAPABILITY && !copied) {
        auto* cap = static_cast<TW_CAPABILITY*>(t_.data);
        if ((rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) && cap->hContainer && cap->hContainer != callerBlock_)
            made = reinterpret_cast<TW_HANDLE*>(reinterpret_cast<char*>(cap) + offsetof(TW_CAPABILITY, hContainer));
    } else if (t_.DG == DG_CONTROL && t_.DAT == DAT_CUSTOMDSDATA && t_.MSG == MSG_GET && rc == TWRC_SUCCESS) {
        auto* custom = static_cast<TW_CUSTOMDSDATA*>(t_.data);
        if (custom->hData)
            made = reinterpret_cast<TW_HANDLE*>(reinterpret_cast<char*>(custom) + offsetof(TW_CUSTOMDSDATA, hData));
    } else if (t_.DG == DG_IMAGE && t_.DAT == DAT_IMAGENATIVEXFER && rc == TWRC_XFERDONE) {
        made = static_cast<TW_HANDLE*>(t_.data);
    }
    if (!made) return rc;
    TW_HANDLE block;
    std::memcpy(&block, made, sizeof block);  // packed records: the field may be unaligned
    if (!block) return rc;
    TW_HANDLE moved = MoveToCaller(block);
    std::memcpy(made, &moved, sizeof moved);
    if (moved) return rc;
    DsStatus.ConditionCode = TWCC_LOWMEMORY;
    return TWRC_FAILURE;
}
