// The store classes that most capability classes are made of: the boolean
// pattern, the one-value store, the enumeration store over a value list and
// the range stores. A capability that differs from its family only in data
// is one of these objects with its traits; the classes with rules of their
// own derive from them.
#pragma once

#include "modelsupport/tamorcap/caps/EnumCapability.h"
#include "platform/twain/TwainConstants.h"

namespace tamorcap {

// The condition code that refuses a message (0 lets it through).
using CapGate = TW_UINT16 (*)(TW_UINT16 msg);

// Gates shared by many classes.
TW_UINT16 NoValueData(TW_UINT16 msg);      // every message: TWCC_CAPUNSUPPORTED
TW_UINT16 FeederGate(TW_UINT16 msg);       // feeder off: TWCC_CAPUNSUPPORTED (not MSG_QUERYSUPPORT)

// What MSG_GETDEFAULT answers.
enum class DefaultAnswer { kDefault, kCurrent, kFalse, kInitial };

struct BoolTraits {
    WORD initial = 0;
    DefaultAnswer getDefault = DefaultAnswer::kDefault;
    bool readOnly = false;
    bool appSetFlag = false;     // set by an accepted MSG_SET; Reset and InitCapability clear it
    bool nonZeroIsTrue = false;  // a one-value SET stores TRUE for any non-zero value
    bool libraryValue = false;   // InitCapability reloads `initial`; SetUpdatingData does nothing
    bool initReloads = false;    // InitCapability reloads `initial`; SetUpdatingData sets
    bool resetToInitial = false; // Reset takes `initial`, not the stored default
    CapGate gate = nullptr;
};

// The boolean pattern: current and default value, the list {TRUE, FALSE}
// with an active and a reset header. Native form: a 32-bit integer whose
// low 16 bits are used.
class CBoolCapability : public CCapability {
public:
    CBoolCapability(TW_UINT16 capId, const BoolTraits& traits);
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    void GetSettingData(void* out) override;
    int SetUpdatingData(const void* in) override;
    void InitCapability(const void* in) override;
    int CheckSetCaps() override { return static_cast<int>(appSet_); }
    WORD Current() const { return current_; }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;
    TW_UINT16 Gate(TW_UINT16 msg) const override { return traits_.gate != nullptr ? traits_.gate(msg) : 0; }
    // The application's value: 0 read, 1 container not taken, 2 not in the list.
    int ReadValue(const TW_CAPABILITY* cap, WORD* value) const;
    void SetCurrent(WORD value);

    BoolTraits traits_;
    WORD items_[2] = {1, 0};
    EnumHeader active_{2, 0, 0};
    EnumHeader reset_{2, 0, 0};
    WORD current_ = 0;
    WORD default_ = 0;
    DWORD appSet_ = 0;
};

// How a one-value SET treats the value.
enum class OneValueRule {
    kUnchecked,  // stored as given
    kBound,      // stored in every case; above the bound answers 2
    kBoundKeep,  // above the bound answers 2 and the previous value stays
};

struct OneValueTraits {
    TW_UINT16 itemType = TWTY_UINT16;
    DWORD initial = 0;
    DefaultAnswer getDefault = DefaultAnswer::kDefault;
    bool readOnly = false;
    bool appSetFlag = false;
    OneValueRule rule = OneValueRule::kUnchecked;
    DWORD bound = 0;
    DWORD (*boundOf)() = nullptr;  // a bound from the model (0: none)
    CapGate gate = nullptr;
    TW_INT32 querySupport = 0;    // 0: by readOnly
    BYTE nativeBytes = 2;         // width of the native form
    bool initSetsDefault = true;
    bool resetToInitial = false;  // Reset takes `initial`, not the stored default
    bool hasData = true;          // no value data: every message TWCC_CAPUNSUPPORTED, Reset nothing
};

// A current and a default value of one item type (kept as 32 bits).
class COneValueCapability : public CCapability {
public:
    COneValueCapability(TW_UINT16 capId, const OneValueTraits& traits);
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    void GetSettingData(void* out) override;
    int SetUpdatingData(const void* in) override;
    void InitCapability(const void* in) override;
    int CheckSetCaps() override { return static_cast<int>(appSet_); }
    DWORD Current() const { return current_; }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;
    TW_UINT16 Gate(TW_UINT16 msg) const override;
    TW_INT32 QuerySupport() const override;
    // Applies an application's value (read with SetBoundedOneValue and the
    // bound): returns Set's result.
    virtual int Apply(DWORD value, int boundResult);
    DWORD Masked(DWORD value) const;
    DWORD Native(const void* in) const;

    OneValueTraits traits_;
    DWORD current_ = 0;
    DWORD default_ = 0;
    DWORD appSet_ = 0;
};

// How an enumeration answers and what it takes.
struct ListTraits {
    TW_UINT16 itemType = TWTY_UINT16;
    bool getOneValue = false;      // MSG_GET answers the current item, not the enumeration
    bool setEnumeration = true;    // MSG_SET takes a TW_ENUMERATION besides a TW_ONEVALUE
    bool defaultFromReset = false; // MSG_GETDEFAULT reads the reset header's default index
    enum Refusal { kCheckStatus, kFailure, kNoCondition } refusal = kCheckStatus;
    CapGate gate = nullptr;
    bool hasData = true;
    bool appSetFlag = false;
};

// An enumeration over a value list of this build (the custom and the
// plain standard enumerations).
class CListCapability : public CEnumCapability {
public:
    CListCapability(TW_UINT16 capId, const EnumClassTraits& list, const ListTraits& traits);
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    void InitCapability(const void* in) override;
    int CheckSetCaps() override { return static_cast<int>(appSet_); }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;
    TW_UINT16 Gate(TW_UINT16 msg) const override;
    void AnswerSetResult(TW_UINT16 result) override;

    ListTraits list_;
    DWORD appSet_ = 0;
};

// A fixed-point range {min, max, step, default, current} of doubles. A
// one-value SET outside the range takes max (value above 0) or min and
// answers 2; inside, the value cut to a whole number toward zero.
class CFix32RangeCapability : public CCapability {
public:
    CFix32RangeCapability(TW_UINT16 capId, const DoubleRange& model, CapGate gate = nullptr);
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    // double: the current value.
    void GetSettingData(void* out) override;
    int SetUpdatingData(const void* in) override;
    void InitCapability(const void* in) override;
    const DoubleRange& Range() const { return range_; }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;
    TW_UINT16 Gate(TW_UINT16 msg) const override { return gate_ != nullptr ? gate_(msg) : 0; }
    virtual int SetOne(double value);

    DoubleRange model_;
    DoubleRange range_;
    CapGate gate_;
};

// A whole-number range whose values cross the containers packed as
// TW_FIX32 under item type TWTY_UINT32 (batch buffers, buffer size).
// Native forms: GetSettingData a 32-bit integer, SetUpdatingData a u32,
// InitCapability a double.
class CPackedRangeCapability : public CCapability {
public:
    CPackedRangeCapability(TW_UINT16 capId, const DoubleRange& model);
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    void GetSettingData(void* out) override;
    int SetUpdatingData(const void* in) override;
    void InitCapability(const void* in) override;
    // MSG_QUERYSUPPORT answers under item type TWTY_UINT32.
    TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) override;

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;

    DoubleRange model_;
    DoubleRange range_;
};

// An integer range {min, max, step, default, current} (INT16 or INT32
// items). A one-value SET is clamped into [min, max] and rounded down to a
// multiple of the step; a range SET follows SetInt16Range.
class CIntRangeCapability : public CCapability {
public:
    CIntRangeCapability(TW_UINT16 capId, TW_UINT16 itemType, const int32_t model[5]);
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    // The current value (i16 or i32 by item type).
    void GetSettingData(void* out) override;
    int SetUpdatingData(const void* in) override;
    void InitCapability(const void* in) override;

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;
    // An application's value before clamping (the JPEG quality names);
    // false refuses it.
    virtual bool MapValue(int32_t* value) const { (void)value; return true; }
    int32_t NativeIn(const void* in) const;

    int32_t model_[5];  // min, max, step, default, current
    int32_t range_[5];
};

}  // namespace tamorcap
