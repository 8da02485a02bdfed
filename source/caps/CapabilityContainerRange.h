// Range capability containers: a minimum, maximum and step with a current
// and a default value, in a full view (what the source supports) and a
// current view (what the application narrowed it to). Both answer MSG_GET
// with a TW_RANGE of the current view.
#pragma once

#include "source/caps/CapabilityContainer.h"

// The range kinds' store: the current view's minimum, maximum, step and
// value and the full view's minimum, maximum, step and default, all of
// Value. What both range kinds do alike with them lives here.
template <class Value>
class TWSOURCE_API CTWAINContainerRangeOf : public CTWAINContainer {
public:
    // Both views and the current value are set from the four values; kind is
    // the CONTAINER_KIND_* of the typed class.
    CTWAINContainerRangeOf(TW_UINT16 capId, TW_UINT16 itemType, uint32_t kind, Value minValue, Value maxValue,
                           Value step, Value defaultValue, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                           TW_UINT16 flags, TW_UINT32 twqcMask);
    ~CTWAINContainerRangeOf() override;

    // A TW_RANGE of the current view for MSG_GET, a one value of the current
    // or default value for MSG_GETCURRENT / MSG_GETDEFAULT, else null.
    TW_HANDLE GetContainer(TW_UINT16 msg, int callMode) override;
    // Current view := full view. True.
    bool Reset() override;
    // Changes nothing. True.
    bool Clear() override;
    bool CopyTo(CTWAINContainer* other) override;
    bool Swap(CTWAINContainer* other) override;

    // Read / write the current value, read the default (no range check). True.
    bool GetCurrent(Value& value) const;
    bool SetCurrent(Value value);
    bool GetDefault(Value& value) const;
    // The current minimum, maximum and step.
    void GetRange(Value& minValue, Value& maxValue, Value& step) const;
    // The full minimum, maximum and step.
    void GetFullRange(Value& minValue, Value& maxValue, Value& step) const;

protected:
    Value m_CurMin;
    Value m_CurMax;
    Value m_CurStep;
    Value m_CurValue;
    Value m_FullMin;
    Value m_FullMax;
    Value m_FullStep;
    Value m_DefaultValue;
};

extern template class CTWAINContainerRangeOf<TW_INT32>;
extern template class CTWAINContainerRangeOf<float>;

// Integer range of any integer item type; values are compared at the width
// of the item type.
class TWSOURCE_API CTWAINContainerIntRange : public CTWAINContainerRangeOf<TW_INT32> {
public:
    // step must not be 0.
    CTWAINContainerIntRange(TW_UINT16 capId, TW_UINT16 itemType, TW_INT32 minValue, TW_INT32 maxValue,
                            TW_INT32 step, TW_INT32 defaultValue, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                            TW_UINT16 flags, TW_UINT32 twqcMask);
    ~CTWAINContainerIntRange() override;

    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool IsItemTypeAccepted(TW_UINT16 itemType) override;

    // a > b / a >= b at the item type: INT8/INT16/INT32 signed, UINT8/UINT32
    // unsigned, every other type unsigned 16 bits.
    bool IsGreater(TW_INT32 a, TW_INT32 b) const;
    bool IsGreaterOrEqual(TW_INT32 a, TW_INT32 b) const;
};

// TW_FIX32 range, held as floats.
class TWSOURCE_API CTWAINContainerFix32Range : public CTWAINContainerRangeOf<float> {
public:
    CTWAINContainerFix32Range(TW_UINT16 capId, float minValue, float maxValue, float step, float defaultValue,
                              TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask);
    ~CTWAINContainerFix32Range() override;

    TW_UINT16 Set(TW_CAPABILITY* capability, TW_UINT16* conditionCode, int callMode) override;
    bool IsItemTypeAccepted(TW_UINT16 itemType) override;
};
