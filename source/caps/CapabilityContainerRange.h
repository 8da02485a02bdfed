// Range capability containers: a minimum, maximum and step with a current
// and a default value, in a full view (what the source supports) and a
// current view (what the application narrowed it to). Both answer MSG_GET
// with a TW_RANGE of the current view.
#pragma once

#include "source/caps/CapabilityContainer.h"

// Integer range of any integer item type; values are compared at the width
// of the item type.
class TWSOURCE_API CTWAINContainerIntRange : public CTWAINContainer {
public:
    // Both views and the current value are set from the four values; step
    // must not be 0.
    CTWAINContainerIntRange(TW_UINT16 capId, TW_UINT16 itemType, TW_INT32 minValue, TW_INT32 maxValue,
                            TW_INT32 step, TW_INT32 defaultValue, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                            TW_UINT16 flags, TW_UINT32 twqcMask);
    ~CTWAINContainerIntRange() override;

    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;
    // Changes nothing. True.
    bool Clear() override;
    bool CopyTo(CTWAINContainer* other) override;
    bool Swap(CTWAINContainer* other) override;
    bool IsItemTypeAccepted(TW_UINT16 itemType) override;

    // Read / write the current value (no range check). True.
    bool GetCurrent(TW_INT32& value) const;
    bool SetCurrent(TW_INT32 value);
    bool GetDefault(TW_INT32& value) const;
    // The current minimum, maximum and step.
    void GetRange(TW_INT32& minValue, TW_INT32& maxValue, TW_INT32& step) const;
    // The full minimum, maximum and step.
    void GetFullRange(TW_INT32& minValue, TW_INT32& maxValue, TW_INT32& step) const;
    // a > b / a >= b at the item type: INT8/INT16/INT32 signed, UINT8/UINT32
    // unsigned, every other type unsigned 16 bits.
    bool IsGreater(TW_INT32 a, TW_INT32 b) const;
    bool IsGreaterOrEqual(TW_INT32 a, TW_INT32 b) const;

protected:
    TW_INT32 m_CurMin;
    TW_INT32 m_CurMax;
    TW_INT32 m_CurStep;
    TW_INT32 m_CurValue;
    TW_INT32 m_FullMin;
    TW_INT32 m_FullMax;
    TW_INT32 m_FullStep;
    TW_INT32 m_DefaultValue;
};

// TW_FIX32 range, held as floats.
class TWSOURCE_API CTWAINContainerFix32Range : public CTWAINContainer {
public:
    CTWAINContainerFix32Range(TW_UINT16 capId, float minValue, float maxValue, float step, float defaultValue,
                              TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    ~CTWAINContainerFix32Range() override;

    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool Reset() override;
    // Changes nothing. True.
    bool Clear() override;
    bool CopyTo(CTWAINContainer* other) override;
    bool Swap(CTWAINContainer* other) override;
    bool IsItemTypeAccepted(TW_UINT16 itemType) override;

    // Read / write the current value, read the default (no range check). True.
    bool GetCurrent(float& value) const;
    bool SetCurrent(float value);
    bool GetDefault(float& value) const;
    // The current minimum, maximum and step.
    void GetRange(float& minValue, float& maxValue, float& step) const;
    // The full minimum, maximum and step.
    void GetFullRange(float& minValue, float& maxValue, float& step) const;

protected:
    float m_CurMin;
    float m_CurMax;
    float m_CurStep;
    float m_CurValue;
    float m_FullMin;
    float m_FullMax;
    float m_FullStep;
    float m_DefaultValue;
};
