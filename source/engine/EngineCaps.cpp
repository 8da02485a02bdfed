// Typed capability reads of the engine.
#include "source/engine/EngineCaps.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/caps/CapabilityLookupLock.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/DsmMemory.h"

#include <cstring>

namespace engine_caps {

// Takes no lock itself. The container belongs to the source, so a caller must hold the lookup lock
// from this call until it has finished with the pointer, as the readers below do.
CTWAINContainer* Find(CTWAINDS_Vondra* ds, TW_UINT16 capId) {
    return ds ? ds->findCapability(capId, false, CALLMODE_GUI) : nullptr;
}

namespace {

// The engine's threads read while other threads may refresh the same
// container: the lookup and the read happen under the lookup lock.
struct Hold {
    std::lock_guard<std::recursive_mutex> lock{CapabilityLookupLock()};
};

// The kind is checked before the static_cast, which by itself would accept a container of another
// class. Null and a wrong kind both give null, so the readers need one test for both.
template <class C>
C* As(CTWAINContainer* c, uint32_t kind) {
    return c && c->GetContainerKind() == kind ? static_cast<C*>(c) : nullptr;
}

}  // namespace

bool ReadBool(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool& value) {
    Hold hold;
    auto* c = As<CTWAINContainerBool>(Find(ds, capId), CONTAINER_KIND_BOOL);
    return c && c->GetCurrent(value);
}

bool ReadInt(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& value) {
    Hold hold;
    auto* c = As<CTWAINContainerInt>(Find(ds, capId), CONTAINER_KIND_INT);
    TW_UINT32 v = 0;
    if (!c || !c->GetCurrent(v)) return false;
    // The caller's value is written only after a successful read, so a default placed there
    // beforehand survives a failure.
    value = static_cast<int32_t>(c->NormalizeItem(v));
    return true;
}

bool ReadIntRange(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& value) {
    Hold hold;
    auto* c = As<CTWAINContainerIntRange>(Find(ds, capId), CONTAINER_KIND_INTRANGE);
    return c && c->GetCurrent(value);
}

bool ReadFix32(CTWAINDS_Vondra* ds, TW_UINT16 capId, float& value) {
    Hold hold;
    auto* c = As<CTWAINContainerFix32>(Find(ds, capId), CONTAINER_KIND_FIX32);
    return c && c->GetCurrent(value);
}

bool ReadFix32Range(CTWAINDS_Vondra* ds, TW_UINT16 capId, float& value) {
    Hold hold;
    auto* c = As<CTWAINContainerFix32Range>(Find(ds, capId), CONTAINER_KIND_FIX32RANGE);
    return c && c->GetCurrent(value);
}

bool ReadFix32Any(CTWAINDS_Vondra* ds, TW_UINT16 capId, float& value) {
    Hold hold;
    // One lookup serves both classes: the container is tried as a range first and then as a plain
    // Fix32.
    CTWAINContainer* c = Find(ds, capId);
    if (auto* r = As<CTWAINContainerFix32Range>(c, CONTAINER_KIND_FIX32RANGE)) return r->GetCurrent(value);
    auto* f = As<CTWAINContainerFix32>(c, CONTAINER_KIND_FIX32);
    return f && f->GetCurrent(value);
}

bool ReadString(CTWAINDS_Vondra* ds, TW_UINT16 capId, std::string& value) {
    Hold hold;
    auto* c = As<CTWAINContainerString>(Find(ds, capId), CONTAINER_KIND_STRING);
    return c && c->GetCurrent(value);
}

bool ReadArray(CTWAINDS_Vondra* ds, TW_UINT16 capId, std::vector<uint32_t>& items) {
    Hold hold;
    CTWAINContainer* c = Find(ds, capId);
    if (!c) return false;
    // The handle returned is this function's to free, so every path after the null test must reach
    // the _DSM_Free below.
    TW_HANDLE h = c->GetContainer(MSG_GET, CALLMODE_GUI);
    if (!h) return false;
    bool ok = false;
    if (auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(h))) {
        TW_UINT16 itemType = 0;
        TW_UINT32 count = 0;
        // The data is packed: the type at offset 0, the count at 2 and the items from 6. The count
        // is not on a 4-byte boundary, hence the copy by memcpy.
        std::memcpy(&itemType, p, 2);
        std::memcpy(&count, p + 2, 4);
        // From here on the old items are gone, even if the item size then turns out unsupported
        // and the result is false. The earlier failures leave the list as it was.
        items.clear();
        const TW_UINT32 size = CTWAINContainer::GetItemSize(itemType);
        // Only items of 1, 2 or 4 bytes fit the 32-bit result; larger ones such as strings or
        // frames are refused.
        if (size == 1 || size == 2 || size == 4) {
            for (TW_UINT32 i = 0; i < count; ++i) items.push_back(ArrayItemToInt(itemType, p + 6, i));
            ok = true;
        }
        _DSM_UnlockMemory(h);
    }
    _DSM_Free(h);
    return ok;
}

bool ReadNumber(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& value) {
    Hold hold;
    CTWAINContainer* c = Find(ds, capId);
    if (!c) return false;
    // The kind selects the cast, so a new integer-valued container class needs its own case here.
    // Fix32 and string containers end in the default and give false, although the capability
    // exists.
    switch (c->GetContainerKind()) {
    case CONTAINER_KIND_BOOL: {
        bool b = false;
        if (!static_cast<CTWAINContainerBool*>(c)->GetCurrent(b)) return false;
        value = b ? 1 : 0;
        return true;
    }
    case CONTAINER_KIND_INT: {
        auto* i = static_cast<CTWAINContainerInt*>(c);
        TW_UINT32 v = 0;
        if (!i->GetCurrent(v)) return false;
        value = static_cast<int32_t>(i->NormalizeItem(v));
        return true;
    }
    case CONTAINER_KIND_INTRANGE: return static_cast<CTWAINContainerIntRange*>(c)->GetCurrent(value);
    default: return false;
    }
}

int32_t ReadNumberOr(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t fallback) {
    int32_t v = fallback;
    if (ReadNumber(ds, capId, v)) return v;
    // This overwrites the condition code whatever it was, including one set before the read. A
    // caller that still needs an earlier code must save it first.
    CTWAINDS_Vondra::setConditionCode(0);
    return fallback;
}

bool ReadInternal(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& value) {
    Hold hold;
    if (!ds) return false;
    TW_CAPABILITY cap{};
    cap.Cap = capId;
    // The call fills in both the handle and the container type, and the type decides below how the
    // memory is read. The handle is freed here, as in ReadArray.
    if (ds->GetCapContainer(&cap) != TWRC_SUCCESS || !cap.hContainer) return false;
    bool ok = false;
    if (const auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(cap.hContainer))) {
        TW_UINT16 itemType = 0;
        std::memcpy(&itemType, p, 2);
        const TW_UINT32 size = CTWAINContainer::GetItemSize(itemType);
        if (size == 1 || size == 2 || size == 4) {
            if (cap.ConType == TWON_ONEVALUE) {
                value = static_cast<int32_t>(ArrayItemToInt(itemType, p + 2, 0));
                ok = true;
            } else if (cap.ConType == TWON_ENUMERATION) {
                // An enumeration starts with the type at offset 0, the count at 2, the current
                // index at 6 and the default index at 10; the items follow from 14. With 2-byte
                // items and a current index of 3 the value lies at offset 20.
                TW_UINT32 count = 0, current = 0;
                std::memcpy(&count, p + 2, 4);
                std::memcpy(&current, p + 6, 4);
                // An index outside the list, which includes every index of an empty one, gives
                // false and leaves the caller's value alone.
                if (current < count) {
                    value = static_cast<int32_t>(ArrayItemToInt(itemType, p + 14, current));
                    ok = true;
                }
            }
        }
        _DSM_UnlockMemory(cap.hContainer);
    }
    // Reached whether or not the lock or the read succeeded, and after the unlock, so the
    // container is released exactly once.
    _DSM_Free(cap.hContainer);
    return ok;
}

}  // namespace engine_caps
