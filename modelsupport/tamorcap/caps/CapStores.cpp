// The store classes of the capability families.
#include "modelsupport/tamorcap/caps/CapStores.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "modelsupport/tamorcap/caps/CapState.h"
#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

namespace tamorcap {

TW_UINT16 NoValueData(TW_UINT16) { return TWCC_CAPUNSUPPORTED; }

TW_UINT16 FeederGate(TW_UINT16 msg) {
    // Support queries pass even while the feeder is off, so an application can still learn which
    // operations exist. The feeder state is read anew for each message, so no result is cached
    // here.
    return msg != MSG_QUERYSUPPORT && !FeederEnabled() ? TWCC_CAPUNSUPPORTED : 0;
}

// ---- boolean pattern ----

CBoolCapability::CBoolCapability(TW_UINT16 capId, const BoolTraits& traits)
    : CCapability(capId, TWTY_BOOL, traits.readOnly), traits_(traits) {
    // items_ holds TRUE at index 0 and FALSE at index 1, so a header index is the inverse of the
    // value: an initial value of 1 gives index 0. reset_ is copied last, once the current and
    // default indexes of active_ agree.
    current_ = default_ = traits.initial != 0 ? 1 : 0;
    FindListIndex(items_, &active_, current_);
    active_.def = active_.current;
    reset_ = active_;
}

// The value and its list index must move together: an enumeration answer is built from active_, a
// one-value answer from current_.
void CBoolCapability::SetCurrent(WORD value) {
    current_ = value;
    FindListIndex(items_, &active_, value);
}

int CBoolCapability::ReadValue(const TW_CAPABILITY* cap, WORD* value) const {
    TW_UINT16 type = 0;
    DWORD count = 0;
    if (!ReadContainerShape(cap, &type, &count)) return 1;
    DWORD v = 0;
    if (cap->ConType == TWON_ENUMERATION) {
        EnumHeader h{};
        if (!ReadEnumerationHeader(cap, &h)) return 1;
        // The index comes from the application's container, so it is checked against that
        // container's own count before an item is fetched with it. A count of 2 admits indexes 0
        // and 1.
        if (h.current >= h.count) return 2;
        GetEnumerationItem(h.current, &v, sizeof v, cap);
        if (ContainsU16(items_, active_.count, static_cast<WORD>(v), 0, nullptr) == 0) return 2;
    } else if (cap->ConType == TWON_ONEVALUE) {
        GetOneValueItem(cap, &v, sizeof v);
        // The cut to 16 bits comes before the non-zero test, so 0x10000 reads as FALSE even with
        // nonZeroIsTrue, while 5 becomes 1.
        v &= 0xFFFF;
        if (traits_.nonZeroIsTrue && v != 0) v = 1;
    } else {
        return 1;
    }
    *value = static_cast<WORD>(v);
    return 0;
}

TW_UINT16 CBoolCapability::Set(TW_CAPABILITY* cap) {
    WORD value = 0;
    const int result = ReadValue(cap, &value);
    if (result != 0) return static_cast<TW_UINT16>(result);
    // The value is stored through the virtual SetUpdatingData, so an override in a derived class
    // sees application values too. With libraryValue that call changes nothing, yet the SET is
    // still answered as accepted.
    SetUpdatingData(&value);
    if (traits_.appSetFlag) appSet_ = 1;
    return 0;
}

void CBoolCapability::Reset(TW_CAPABILITY* cap) {
    // default_ follows the last InitCapability, `initial` stays as constructed. With initial 0 and
    // a later InitCapability of 1, Reset gives 1, or 0 when resetToInitial is set.
    SetCurrent(traits_.resetToInitial ? traits_.initial : default_);
    appSet_ = 0;
    if (cap != nullptr) CreateOneValue(cap, TWTY_BOOL, current_);
}

void CBoolCapability::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    // Applications of protocol 2 and above get the whole list with its current and default
    // indexes; older ones get a plain one-value answer with the current value.
    if (msg == MSG_GET && protocolMajor_ >= 2) {
        CreateEnumeration(TWTY_BOOL, active_, cap, items_);
        return;
    }
    WORD value = current_;
    if (msg == MSG_GETDEFAULT) {
        switch (traits_.getDefault) {
            case DefaultAnswer::kDefault: value = default_; break;
            case DefaultAnswer::kCurrent: value = current_; break;
            case DefaultAnswer::kFalse: value = 0; break;
            case DefaultAnswer::kInitial: value = traits_.initial; break;
        }
    }
    CreateOneValue(cap, TWTY_BOOL, value);
}

void CBoolCapability::GetSettingData(void* out) {
    // Writes a full 32 bits although current_ is a WORD, so the caller's buffer must hold four
    // bytes.
    if (out != nullptr) *static_cast<DWORD*>(out) = current_;
}

int CBoolCapability::SetUpdatingData(const void* in) {
    // Neither case touches the value or the index, and both return 0 like a call that had nothing
    // to do.
    if (in == nullptr || traits_.libraryValue) return 0;
    // Callers pass a u16 or a 32-bit value; the low 16 bits are the value.
    current_ = *static_cast<const WORD*>(in);
    return FindListIndex(items_, &active_, current_);
}

void CBoolCapability::InitCapability(const void* in) {
    WORD value = traits_.initial;
    if (!traits_.libraryValue && !traits_.initReloads) {
        // A null pointer leaves the whole state alone, appSet_ included. Classes that reload
        // `initial` never read `in`, so for them null is a valid argument.
        if (in == nullptr) return;
        value = *static_cast<const WORD*>(in);
    }
    current_ = default_ = value;
    FindListIndex(items_, &active_, value);
    // Both headers are moved to the new value, and their default indexes follow, so that current,
    // default and reset state agree after initialisation.
    FindListIndex(items_, &reset_, value);
    active_.def = active_.current;
    reset_.def = reset_.current;
    appSet_ = 0;
}

// ---- one value ----

COneValueCapability::COneValueCapability(TW_UINT16 capId, const OneValueTraits& traits)
    : CCapability(capId, traits.itemType, traits.readOnly), traits_(traits) {
    current_ = default_ = Masked(traits.initial);
}

DWORD COneValueCapability::Masked(DWORD value) const {
    const DWORD width = TwItemSize(traits_.itemType);
    // Cuts a value to the width of the item type: for two bytes the mask is 0xFFFF, so 0x12345
    // becomes 0x2345. Four-byte types return early because a shift by 32 bits would be undefined.
    // A negative 16-bit value is therefore kept zero-extended, -1 as 0x0000FFFF.
    return width >= 4 ? value : value & ((1u << (8 * width)) - 1);
}

DWORD COneValueCapability::Native(const void* in) const {
    // nativeBytes decides how much is read from the caller's object, independently of the item
    // type, which then decides the mask. `in` must not be null; the callers here check it first.
    if (traits_.nativeBytes == 4) return Masked(*static_cast<const DWORD*>(in));
    return Masked(*static_cast<const WORD*>(in));
}

TW_UINT16 COneValueCapability::Gate(TW_UINT16 msg) const {
    // Tested before the gate function, so a class without value data refuses support queries as
    // well.
    if (!traits_.hasData) return TWCC_CAPUNSUPPORTED;
    return traits_.gate != nullptr ? traits_.gate(msg) : 0;
}

TW_INT32 COneValueCapability::QuerySupport() const {
    return traits_.querySupport != 0 ? traits_.querySupport : CCapability::QuerySupport();
}

void COneValueCapability::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    DWORD value = current_;
    if (msg == MSG_GETDEFAULT) {
        switch (traits_.getDefault) {
            case DefaultAnswer::kDefault: value = default_; break;
            case DefaultAnswer::kCurrent: value = current_; break;
            case DefaultAnswer::kFalse: value = 0; break;
            case DefaultAnswer::kInitial: value = Masked(traits_.initial); break;
        }
    }
    CreateOneValue(cap, itemType_, value);
}

int COneValueCapability::Apply(DWORD value, int boundResult) {
    // With a boundResult of 2, kBoundKeep leaves before current_ and appSet_ change, kBound stores
    // the value and answers 2, and kUnchecked stores it and answers 0.
    if (traits_.rule == OneValueRule::kBoundKeep && boundResult != 0) return 2;
    current_ = value;
    if (traits_.appSetFlag) appSet_ = 1;
    return traits_.rule == OneValueRule::kUnchecked ? 0 : boundResult;
}

TW_UINT16 COneValueCapability::Set(TW_CAPABILITY* cap) {
    TW_UINT16 type = 0;
    DWORD count = 0;
    if (cap->ConType != TWON_ONEVALUE || !ReadContainerShape(cap, &type, &count)) return 1;
    OneValueStore store{itemType_, {}};
    // A bound function takes precedence over the fixed bound and is called on each SET, so the
    // limit can follow the chosen model.
    const DWORD bound = traits_.boundOf != nullptr ? traits_.boundOf() : traits_.bound;
    const int boundResult = SetBoundedOneValue(cap, traits_.rule == OneValueRule::kUnchecked ? 0 : bound, &store);
    DWORD value = 0;
    std::memcpy(&value, store.value, sizeof value);
    // Apply is virtual and gets the value already masked; a derived class can change the storing
    // rule there without reading the container again.
    return static_cast<TW_UINT16>(Apply(Masked(value), boundResult));
}

void COneValueCapability::Reset(TW_CAPABILITY* cap) {
    if (!traits_.hasData) return;
    current_ = traits_.resetToInitial ? Masked(traits_.initial) : default_;
    appSet_ = 0;
    if (cap != nullptr) CreateOneValue(cap, itemType_, current_);
}

void COneValueCapability::GetSettingData(void* out) {
    if (out == nullptr) return;
    if (traits_.nativeBytes == 4) {
        *static_cast<DWORD*>(out) = current_;
    } else {
        *static_cast<WORD*>(out) = static_cast<WORD>(current_);
    }
}

int COneValueCapability::SetUpdatingData(const void* in) {
    // A value from this side is not checked against the bound and does not touch appSet_, which
    // marks application SETs.
    if (in != nullptr) current_ = Native(in);
    return 0;
}

void COneValueCapability::InitCapability(const void* in) {
    if (in == nullptr) return;
    current_ = Native(in);
    // Without initSetsDefault the default stays at the constructor's value, so a later Reset goes
    // back to that and not to the value given here.
    if (traits_.initSetsDefault) default_ = current_;
    appSet_ = 0;
}

// ---- enumeration over a value list ----

CListCapability::CListCapability(TW_UINT16 capId, const EnumClassTraits& list, const ListTraits& traits)
    : CEnumCapability(capId, list), list_(traits) {
    itemType_ = traits.itemType;
}

TW_UINT16 CListCapability::Gate(TW_UINT16 msg) const {
    if (!list_.hasData) return TWCC_CAPUNSUPPORTED;
    return list_.gate != nullptr ? list_.gate(msg) : 0;
}

void CListCapability::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    if (msg == MSG_GET && !list_.getOneValue) {
        CreateEnumeration(itemType_, active_, cap, items_);
        return;
    }
    const DWORD index =
        msg == MSG_GETDEFAULT ? (list_.defaultFromReset ? reset_.def : active_.def) : active_.current;
    // An index outside the list falls back to the current item instead of reading past the end of
    // items_.
    const WORD item = index < active_.count ? items_[index] : Current();
    // Items are stored as unsigned words, so INT16 items are sign-extended for the 32-bit answer:
    // 0xFFFF goes out as 0xFFFFFFFF, but as 0x0000FFFF under an unsigned type.
    CreateOneValue(cap, itemType_, itemType_ == TWTY_INT16 ? static_cast<DWORD>(static_cast<int16_t>(item)) : item);
}

TW_UINT16 CListCapability::Set(TW_CAPABILITY* cap) {
    if (cap->ConType == TWON_ENUMERATION && !list_.setEnumeration) return 1;
    const TW_UINT16 result = CEnumCapability::Set(cap);
    // A value answered with 2 does not count as set by the application; it takes a fully accepted
    // SET.
    if (result == 0 && list_.appSetFlag) appSet_ = 1;
    return result;
}

void CListCapability::AnswerSetResult(TW_UINT16 result) {
    // The refusal style matters for result 2 alone; results 0 and 1 take the base class's codes.
    if (result != 2 || list_.refusal == ListTraits::kCheckStatus) {
        CCapability::AnswerSetResult(result);
    } else if (list_.refusal == ListTraits::kFailure) {
        FailCapability(TWCC_BADVALUE);
    } else {
        // kNoCondition: the application is told to check the value, but finds no error condition
        // behind it.
        g_capResult = TWRC_CHECKSTATUS;
        g_capCondition = TWCC_SUCCESS;
    }
}

void CListCapability::Reset(TW_CAPABILITY* cap) {
    if (!list_.hasData) return;
    CEnumCapability::Reset(cap);
}

void CListCapability::InitCapability(const void* in) {
    CEnumCapability::InitCapability(in);
    // Cleared for a null `in` too, since the base call's outcome is not looked at.
    appSet_ = 0;
}

// ---- fixed-point range ----

CFix32RangeCapability::CFix32RangeCapability(TW_UINT16 capId, const DoubleRange& model, CapGate gate)
    : CCapability(capId, TWTY_FIX32), model_(model), range_(model), gate_(gate) {}

void CFix32RangeCapability::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    if (msg == MSG_GET) {
        BuildFix32Range(range_, TWTY_FIX32, cap);
    } else {
        BuildFix32OneValue(cap, TWTY_FIX32, msg == MSG_GETCURRENT ? range_.cur : range_.def);
    }
}

int CFix32RangeCapability::SetOne(double value) {
    // Written as a negated test so that a NaN also counts as outside. The sign of the value picks
    // the limit: in a range of 50 to 600, 700 and 20 both give 600, while 0 gives 50.
    if (!(value >= range_.min && value <= range_.max)) {
        range_.cur = value > 0 ? range_.max : range_.min;
        return 2;
    }
    range_.cur = std::trunc(value);
    return 0;
}

TW_UINT16 CFix32RangeCapability::Set(TW_CAPABILITY* cap) {
    if (cap->ConType == TWON_ONEVALUE) {
        DWORD packed = 0;
        GetOneValueItem(cap, &packed, sizeof packed);
        // One-value SETs go through the virtual SetOne, so a derived class's rule applies to them;
        // range containers are handled by SetFix32Range against model_ and do not pass through it.
        return static_cast<TW_UINT16>(SetOne(Fix32ToFloat(packed)));
    }
    if (cap->ConType == TWON_RANGE) return static_cast<TW_UINT16>(SetFix32Range(cap, model_, &range_, capId_));
    return 1;
}

void CFix32RangeCapability::Reset(TW_CAPABILITY* cap) {
    // The whole range is restored, not just the current value, so limits narrowed by an
    // application's range SET are undone as well.
    range_ = model_;
    if (cap == nullptr) return;
    if (ComplianceBit(0x20)) {
        BuildFix32OneValue(cap, TWTY_FIX32, range_.cur);
    } else {
        BuildFix32Range(range_, TWTY_FIX32, cap);
    }
}

void CFix32RangeCapability::GetSettingData(void* out) {
    if (out != nullptr) *static_cast<double*>(out) = range_.cur;
}

int CFix32RangeCapability::SetUpdatingData(const void* in) {
    // Stored as given: no limit check and no cut to a whole number, unlike SetOne.
    if (in != nullptr) range_.cur = *static_cast<const double*>(in);
    return 0;
}

// The default in range_ and the copy in model_ stay unchanged, so a later Reset drops the value
// set here.
void CFix32RangeCapability::InitCapability(const void* in) { SetUpdatingData(in); }

// ---- packed whole-number range ----

CPackedRangeCapability::CPackedRangeCapability(TW_UINT16 capId, const DoubleRange& model)
    : CCapability(capId, TWTY_UINT32), model_(model), range_(model) {}

TW_UINT16 CPackedRangeCapability::Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) {
    if (msg != MSG_QUERYSUPPORT) return CCapability::Dispatch(msg, cap);
    g_capResult = TWRC_SUCCESS;
    CreateOneValue(cap, TWTY_UINT32, static_cast<DWORD>(QuerySupport()));
    // Read back after the answer is built, so that a failure recorded by the builder reaches the
    // caller.
    return g_capResult;
}

void CPackedRangeCapability::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    if (msg == MSG_GET) {
        const DWORD v[5] = {FloatToFix32Signed(range_.min), FloatToFix32Signed(range_.max),
                            FloatToFix32Signed(range_.step), FloatToFix32Signed(range_.def),
                            FloatToFix32Signed(range_.cur)};
        CreateRange(cap, TWTY_UINT32, v);
    } else {
        CreateOneValue(cap, TWTY_UINT32, FloatToFix32Signed(msg == MSG_GETCURRENT ? range_.cur : range_.def));
    }
}

TW_UINT16 CPackedRangeCapability::Set(TW_CAPABILITY* cap) {
    if (cap->ConType != TWON_ONEVALUE) return 1;
    DWORD packed = 0;
    GetOneValueItem(cap, &packed, sizeof packed);
    // The fraction is cut before the limits are tested: with a maximum of 10, 10.7 becomes 10 and
    // is accepted, while 11 stores 10 and answers 2.
    const double value = std::trunc(Fix32ToFloat(packed));
    if (value < range_.min) {
        range_.cur = range_.min;
        return 2;
    }
    if (value > range_.max) {
        range_.cur = range_.max;
        return 2;
    }
    range_.cur = value;
    return 0;
}

void CPackedRangeCapability::Reset(TW_CAPABILITY* cap) {
    range_ = model_;
    if (cap == nullptr) return;
    if (ComplianceBit(0x20)) {
        CreateOneValue(cap, TWTY_UINT32, FloatToFix32Signed(range_.cur));
    } else {
        AnswerGet(MSG_GET, cap);
    }
}

void CPackedRangeCapability::GetSettingData(void* out) {
    if (out != nullptr) *static_cast<int32_t*>(out) = static_cast<int32_t>(range_.cur);
}

int CPackedRangeCapability::SetUpdatingData(const void* in) {
    if (in != nullptr) range_.cur = *static_cast<const DWORD*>(in);
    return 0;
}

void CPackedRangeCapability::InitCapability(const void* in) {
    // Reads a double where SetUpdatingData reads a 32-bit integer, so the two cannot share code
    // and a pointer meant for one must not be handed to the other.
    if (in != nullptr) range_.cur = *static_cast<const double*>(in);
}

// ---- integer range ----

CIntRangeCapability::CIntRangeCapability(TW_UINT16 capId, TW_UINT16 itemType, const int32_t model[5])
    : CCapability(capId, itemType) {
    std::copy(model, model + 5, model_);
    std::copy(model, model + 5, range_);
}

void CIntRangeCapability::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    if (msg == MSG_GET) {
        BuildIntRange(range_, itemType_, cap);
    } else {
        CreateOneValue(cap, itemType_, static_cast<DWORD>(msg == MSG_GETCURRENT ? range_[4] : range_[3]));
    }
}

TW_UINT16 CIntRangeCapability::Set(TW_CAPABILITY* cap) {
    if (cap->ConType == TWON_ONEVALUE) {
        DWORD raw = 0;
        GetOneValueItem(cap, &raw, sizeof raw);
        // The item arrives in 32 bits, so an INT16 must be sign-extended before it is compared:
        // 0x0000FF38 is -200, not 65336.
        int32_t value = itemType_ == TWTY_INT16 ? static_cast<int16_t>(raw) : static_cast<int32_t>(raw);
        if (!MapValue(&value)) {
            FailCapability(TWCC_BADVALUE);
            return 1;
        }
        int32_t stored = std::clamp(value, range_[0], range_[1]);
        const int32_t step = range_[2] > 0 ? range_[2] : 1;
        // Steps count from the minimum. With 10 to 100 in steps of 20, 57 becomes 10 + 47 / 20 *
        // 20 = 50 and answers 2; 100 becomes 90, as the maximum is not on the grid. Clamping first
        // keeps the difference from being negative, so the division rounds down, and a step of 0
        // or less counts as 1 to avoid dividing by zero.
        stored = range_[0] + (stored - range_[0]) / step * step;
        range_[4] = stored;
        return stored == value ? 0 : 2;
    }
    if (cap->ConType != TWON_RANGE) return 1;
    // The application's five values, mapped, in a range of our own.
    TW_UINT16 type = 0;
    DWORD count = 0;
    if (!ReadContainerShape(cap, &type, &count)) return 1;
    const auto* in = static_cast<const BYTE*>(plat::GlobalLock(cap->hContainer));
    if (in == nullptr) return 1;
    DWORD values[5];
    // A TW_RANGE starts with a 16-bit item type, so the five 32-bit values begin at offset 2. They
    // are copied out because that offset is not aligned, and because the application's container
    // must stay as it was.
    std::memcpy(values, in + 2, sizeof values);
    plat::GlobalUnlock(cap->hContainer);
    for (DWORD& v : values) {
        // Skipped before mapping, because MapValue or the sign extension could turn the marker
        // into an ordinary value. In the other four places the same bits are an ordinary -1.
        if (v == 0xFFFFFFFF && &v == &values[3]) continue;  // the model-default marker
        int32_t x = itemType_ == TWTY_INT16 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
        MapValue(&x);
        v = static_cast<DWORD>(x);
    }
    TW_CAPABILITY mapped{};
    mapped.Cap = capId_;
    CreateRange(&mapped, type, values);
    if (mapped.hContainer == nullptr) return 1;  // no memory: the builder failed the call
    int16_t model[5], current[5];
    for (int i = 0; i < 5; ++i) {
        model[i] = static_cast<int16_t>(model_[i]);
        current[i] = static_cast<int16_t>(range_[i]);
    }
    const int result = SetInt16Range(model, &mapped, current);
    // The temporary container belongs to this method and is released here; the application's own
    // handle is not freed.
    plat::GlobalFree(mapped.hContainer);
    for (int i = 0; i < 5; ++i) range_[i] = current[i];
    return static_cast<TW_UINT16>(result);
}

void CIntRangeCapability::Reset(TW_CAPABILITY* cap) {
    std::copy(model_, model_ + 5, range_);
    if (cap == nullptr) return;
    if (ComplianceBit(0x20)) {
        CreateOneValue(cap, itemType_, static_cast<DWORD>(range_[4]));
    } else {
        BuildIntRange(range_, itemType_, cap);
    }
}

int32_t CIntRangeCapability::NativeIn(const void* in) const {
    // The item type fixes how many bytes are read, so the caller must pass a matching integer and
    // never null.
    return itemType_ == TWTY_INT16 ? *static_cast<const int16_t*>(in) : *static_cast<const int32_t*>(in);
}

void CIntRangeCapability::GetSettingData(void* out) {
    if (out == nullptr) return;
    if (itemType_ == TWTY_INT16) {
        *static_cast<int16_t*>(out) = static_cast<int16_t>(range_[4]);
    } else {
        *static_cast<int32_t*>(out) = range_[4];
    }
}

int CIntRangeCapability::SetUpdatingData(const void* in) {
    // Clamping, step rounding and MapValue are not applied here, so the caller's value must
    // already be one the range can hold.
    if (in != nullptr) range_[4] = NativeIn(in);
    return 0;
}

void CIntRangeCapability::InitCapability(const void* in) { SetUpdatingData(in); }

}  // namespace tamorcap
