// The enumeration family of capability classes: a u16 item list copied from
// the model list, an active and a reset header {count, current, default},
// and for some classes a limited flag. One class serves every plain
// enumerated capability; what differs between them is the data of
// EnumClassTraits. The pixel-type family derives from it.
#pragma once

#include "modelsupport/tamorcap/caps/CapContainers.h"
#include "modelsupport/tamorcap/caps/Capability.h"
#include "modelsupport/tamorcap/caps/ModelLists.h"

namespace tamorcap {

struct EnumClassTraits {
    ListId list;               // model list of the class
    DWORD capacity;            // items the class holds (2 to 16)
    bool acceptsEnumeration;   // MSG_SET takes a TW_ENUMERATION (a TW_ONEVALUE always)
    bool limitedFlag;          // GetLimitationMode reports an application's restriction
    bool checksItems;          // CheckItemExist looks the value up in the active list
};

class CEnumCapability : public CCapability {
public:
    CEnumCapability(TW_UINT16 capId, const EnumClassTraits& traits);

    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    // u16 current item.
    void GetSettingData(void* out) override;
    // u16*: selects the item when it is in the active list.
    int SetUpdatingData(const void* in) override;
    // u16*: selects the item in both headers and makes it the default.
    void InitCapability(const void* in) override;
    int CheckItemExist(const void* value, int* isCurrent) override;
    int GetLimitationMode() override { return traits_.limitedFlag ? static_cast<int>(limited_) : 0; }

    // The current item (the first item for an empty list).
    WORD Current() const { return active_.current < active_.count ? items_[active_.current] : items_[0]; }
    const WORD* Items() const { return items_; }
    const EnumHeader& Active() const { return active_; }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;
    // The model list in the first pointer table.
    const U16ListData& ModelList() const;
    // Copies the model list; the active header takes the reset header; the
    // limited flag is cleared.
    void LoadModelList();
    // The answer of MSG_RESET: the current item (compliance bit 0x20) or
    // the enumeration.
    void BuildResetAnswer(TW_CAPABILITY* cap);
    // Replaces the active list.
    void SetActiveList(const WORD* items, DWORD count, DWORD current, DWORD def);

    EnumClassTraits traits_;
    WORD items_[kMaxListItems] = {};
    EnumHeader active_{};
    EnumHeader reset_{};
    DWORD limited_ = 0;
};

// ICAP_BITORDERCODES: scanctl replaces its model list through Escape.
class CIcapBitOrderCodes : public CEnumCapability {
public:
    CIcapBitOrderCodes();
    // Request 1: the first table's model list becomes the item behind
    // `value` (u16*); request 2: both tables' lists. The active items are
    // reloaded; counts and indexes stay. Returns 1.
    int Escape(int request, void* value) override;
};

}  // namespace tamorcap
