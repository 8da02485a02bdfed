// How GUI code reads and writes the data source's capabilities: the one
// exception of the capability layer and the readers that hold one
// capability's container for the length of a scope.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include "platform/twain/TwainTypes.h"

#include <cstdint>

// A capability the source would not give, whose container could not be
// locked, or whose value the source refused.
class TWSOURCEGUI_API CapException {
public:
    enum : int32_t {
        kRefused = 1,     // the source refused the read or the set
        kLockFailed = 2,  // the container's handle could not be locked
    };
    CapException(int32_t errorId, uint16_t capId) : m_ErrorId(errorId), m_CapId(capId), m_Detail(nullptr) {}
    int32_t GetErrorId() const { return m_ErrorId; }
    uint16_t GetCapId() const { return m_CapId; }

private:
    int32_t m_ErrorId;
    uint16_t m_CapId;
    void* m_Detail;  // always null
};

// The source's MSG_GET container of one capability, locked while the reader
// lives; unlocked and freed when it goes, also when an exception passes.
class TWSOURCEGUI_API GuiCapContainer {
public:
    // Throws CapException 1 when the source refuses, 2 when the container
    // cannot be locked; a reader that threw holds nothing.
    GuiCapContainer(CTWAINDS_Vondra* source, uint16_t capId);
    virtual ~GuiCapContainer();
    GuiCapContainer(const GuiCapContainer&) = delete;
    GuiCapContainer& operator=(const GuiCapContainer&) = delete;

    uint16_t GetCapId() const { return m_Capability.Cap; }
    uint16_t GetConType() const { return m_Capability.ConType; }
    uint16_t GetItemType() const;
    // Item i of an enumeration or an array of 16-bit items.
    uint16_t GetItem16(uint32_t i) const;
    // The current item of an enumeration of 16-bit items, or the low 16
    // bits of a one-value item.
    uint16_t GetCurrentItem16() const;
    // The number of items of an enumeration or an array; 1 otherwise.
    uint32_t GetNumItems() const;

protected:
    uint32_t Word(uint32_t offset) const;
    TW_FIX32 Fix32(uint32_t offset) const;
    uint16_t Half(uint32_t offset) const;

    TW_CAPABILITY m_Capability;
    int16_t m_Status;
    const uint8_t* m_Data;
    CTWAINDS_Vondra* m_Source;
};

// Words of a one-value, range, enumeration or array container at the
// fixed offsets of those layouts.
class TWSOURCEGUI_API GuiCapValue : public GuiCapContainer {
public:
    GuiCapValue(CTWAINDS_Vondra* source, uint16_t capId) : GuiCapContainer(source, capId) {}
    // One-value Item, range MinValue, enumeration or array NumItems.
    uint32_t GetItem() const { return Word(2); }
    TW_FIX32 GetItemFix32() const { return Fix32(2); }
    // Range MaxValue, enumeration CurrentIndex, array first item.
    uint32_t GetRangeMax() const { return Word(6); }
    TW_FIX32 GetRangeMaxFix32() const { return Fix32(6); }
    // Range StepSize, enumeration DefaultIndex.
    uint32_t GetRangeStep() const { return Word(10); }
    TW_FIX32 GetRangeStepFix32() const { return Fix32(10); }
    // Range CurrentValue.
    uint32_t GetRangeCurrent() const { return Word(18); }
    TW_FIX32 GetRangeCurrentFix32() const { return Fix32(18); }
};

// A TW_BOOL capability held as an enumeration: which of FALSE and TRUE it
// offers, and its current item.
class TWSOURCEGUI_API GuiCapBoolEnum : public GuiCapContainer {
public:
    GuiCapBoolEnum(CTWAINDS_Vondra* source, uint16_t capId);
    bool IsTrueSettable() const { return m_TrueOffered; }
    bool IsFalseSettable() const { return m_FalseOffered; }
    uint16_t GetCurrent() const { return m_Current; }

private:
    void Scan();

    bool m_TrueOffered;
    bool m_FalseOffered;
    uint16_t m_Current;
};
