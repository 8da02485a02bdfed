// The enumeration family of capability classes.
#include "modelsupport/tamorcap/caps/EnumCapability.h"

#include <algorithm>

#include "modelsupport/tamorcap/caps/CapState.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// Keeps a header inside a list of `count` items.
EnumHeader Bounded(EnumHeader h, DWORD count) {
    // An empty list leaves both indexes at 0, which is still outside the list, so readers must
    // test an index against the count. For a bound of 2, {5, 4, 1} becomes {2, 0, 1}.
    h.count = std::min(h.count, count);
    if (h.current >= h.count) h.current = 0;
    if (h.def >= h.count) h.def = 0;
    return h;
}

}  // namespace

CEnumCapability::CEnumCapability(TW_UINT16 capId, const EnumClassTraits& traits)
    : CCapability(capId, TWTY_UINT16), traits_(traits) {
    // Must precede LoadModelList, which bounds the reset header and copies it to the active one.
    reset_ = ModelList().initial;
    LoadModelList();
}

const U16ListData& CEnumCapability::ModelList() const { return *ValueTables(0).lists[traits_.list]; }

void CEnumCapability::LoadModelList() {
    const U16ListData& model = ModelList();
    // Items past n keep older values, so readers must go by the header count and not by the array.
    const DWORD n = std::min<DWORD>({model.count, traits_.capacity, kMaxListItems});
    std::copy(model.items, model.items + n, items_);
    reset_ = Bounded(reset_, n);
    active_ = reset_;
    limited_ = 0;
}

// The reset header and the limited flag stay as they are, so the next LoadModelList undoes the
// replacement.
void CEnumCapability::SetActiveList(const WORD* items, DWORD count, DWORD current, DWORD def) {
    count = std::min<DWORD>(count, kMaxListItems);
    std::copy(items, items + count, items_);
    active_ = Bounded({count, current, def}, count);
}

void CEnumCapability::BuildResetAnswer(TW_CAPABILITY* cap) {
    if (cap == nullptr) return;
    if (ComplianceBit(0x20)) {
        CreateOneValue(cap, itemType_, Current());
    } else {
        CreateEnumeration(itemType_, active_, cap, items_);
    }
}

void CEnumCapability::Reset(TW_CAPABILITY* cap) {
    LoadModelList();
    BuildResetAnswer(cap);
}

void CEnumCapability::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    if (msg == MSG_GET) {
        CreateEnumeration(itemType_, active_, cap, items_);
    } else {
        const DWORD index = msg == MSG_GETCURRENT ? active_.current : active_.def;
        // An index outside the list falls back to the current item, or to the first slot when the
        // list is empty.
        CreateOneValue(cap, itemType_, index < active_.count ? items_[index] : Current());
    }
}

TW_UINT16 CEnumCapability::Set(TW_CAPABILITY* cap) {
    if (cap->ConType == TWON_ONEVALUE) {
        return static_cast<TW_UINT16>(SetOneValueInList(cap, &active_, items_));
    }
    if (cap->ConType == TWON_ENUMERATION && traits_.acceptsEnumeration) {
        const int result = SetEnumerationSubset(cap, &active_, items_, traits_.capacity);
        // Only an accepted subset counts as a restriction; a one-value set leaves the flag alone.
        if (result == 0) limited_ = 1;
        return static_cast<TW_UINT16>(result);
    }
    return 1;
}

void CEnumCapability::GetSettingData(void* out) {
    // Two bytes are written, so a caller with a wider variable must clear it first.
    if (out != nullptr) *static_cast<WORD*>(out) = Current();
}

int CEnumCapability::SetUpdatingData(const void* in) {
    if (in == nullptr) return 0;
    FindListIndex(items_, &active_, *static_cast<const WORD*>(in));
    return 0;
}

void CEnumCapability::InitCapability(const void* in) {
    if (in == nullptr) return;
    const WORD value = *static_cast<const WORD*>(in);
    FindListIndex(items_, &active_, value);
    // The reset index is looked up in the model list because a reset reloads that list, while
    // items_ may hold a shorter subset with other positions.
    FindListIndex(ModelList().items, &reset_, value);
    active_.def = active_.current;
    reset_.def = reset_.current;
    limited_ = 0;
}

int CEnumCapability::CheckItemExist(const void* value, int* isCurrent) {
    if (!traits_.checksItems || value == nullptr) return 0;
    return ContainsU16(items_, active_.count, *static_cast<const WORD*>(value), active_.current, isCurrent);
}

CIcapBitOrderCodes::CIcapBitOrderCodes()
    : CEnumCapability(ICAP_BITORDERCODES, {kListBitOrderCodes, 2, false, false, false}) {}

int CIcapBitOrderCodes::Escape(int request, void* value) {
    if ((request != 1 && request != 2) || value == nullptr) return 1;
    const WORD item = *static_cast<const WORD*>(value);
    for (int which = 0; which < request; ++which) {
        // The write goes into the shared model table, so later resets load the new item as well.
        // Request 1 touches table 0, request 2 tables 0 and 1.
        ValueTables(which).lists[kListBitOrderCodes]->items[0] = item;
    }
    const U16ListData& model = ModelList();
    const DWORD n = std::min<DWORD>(model.count, traits_.capacity);
    std::copy(model.items, model.items + n, items_);
    return 1;
}

}  // namespace tamorcap
