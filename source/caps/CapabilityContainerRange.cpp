// Range capability containers: TW_RANGE replies, and the clamping and
// rounding of the values an application sets.
#include "source/caps/CapabilityContainerRange.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityContainerInternal.h"

#include "platform/twain/Twain.h"

#include <cmath>
#include <cstring>

using namespace twsource::caps;

namespace {

// The reply of a range container: a TW_RANGE for MSG_GET, a one value of the
// current or default value for MSG_GETCURRENT / MSG_GETDEFAULT, else null.
TW_HANDLE BuildRangeReply(TW_UINT16 msg, TW_UINT16 itemType, const TW_UINT32 (&range)[5]) {
    // range: minimum, maximum, step, default, current
    NewReply reply;
    // The array has the field order of TW_RANGE, so a plain loop fills the record: two bytes of
    // item type, then minimum, maximum, step, default and current at offsets 2, 6, 10, 14 and 18.
    if (msg == MSG_GET) {
        uint8_t* p = reply.Open(sizeof(TW_RANGE));
        if (!p) return nullptr;
        Put16(p, itemType);
        for (int i = 0; i < 5; ++i) Put32(p + 2 + 4 * i, range[i]);
        return reply.Close();
    }
    // Other messages leave before Open, so no memory has been allocated that would need freeing.
    if (msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT) return nullptr;
    uint8_t* p = reply.Open(sizeof(TW_ONEVALUE));
    if (!p) return nullptr;
    Put16(p, itemType);
    Put32(p + 2, msg == MSG_GETCURRENT ? range[4] : range[3]);
    return reply.Close();
}

// A value as the 32 bits of a TW_RANGE field.
TW_UINT32 RangeBits(TW_INT32 v) { return static_cast<TW_UINT32>(v); }
// The four bytes are taken as they lie in memory, not as a number: 1.5 is Whole 1 and Frac 0x8000,
// which on a little-endian machine reads as 0x80000001.
TW_UINT32 RangeBits(float v) {
    const TW_FIX32 f = FloatToFIX32(v);
    TW_UINT32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

}  // namespace

// ---- CTWAINContainerRangeOf ----

template <class Value>
CTWAINContainerRangeOf<Value>::CTWAINContainerRangeOf(TW_UINT16 capId, TW_UINT16 itemType, uint32_t kind,
                                                      Value minValue, Value maxValue, Value step, Value defaultValue,
                                                      TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                      TW_UINT32 twqcMask)
    : CTWAINContainer(capId, itemType, TWON_RANGE, stream, pixelTypeMask, flags, twqcMask),
      m_CurMin(minValue),
      m_CurMax(maxValue),
      m_CurStep(step),
      m_CurValue(defaultValue),
      m_FullMin(minValue),
      m_FullMax(maxValue),
      m_FullStep(step),
      m_DefaultValue(defaultValue) {
    // CopyTo and Swap rely on this kind before they cast, and the table helpers choose how to read
    // a record field by it. A kind must therefore stand for one Value type only.
    m_Kind = kind;
}

template <class Value>
CTWAINContainerRangeOf<Value>::~CTWAINContainerRangeOf() = default;

template <class Value>
TW_HANDLE CTWAINContainerRangeOf<Value>::GetContainer(TW_UINT16 msg, int) {
    // Reports the current limits, which an application may have narrowed, and not the full ones.
    // Each successful call allocates a new handle, which then belongs to the caller.
    const TW_UINT32 range[5] = {RangeBits(m_CurMin), RangeBits(m_CurMax), RangeBits(m_CurStep),
                                RangeBits(m_DefaultValue), RangeBits(m_CurValue)};
    return BuildRangeReply(msg, m_ItemType, range);
}

template <class Value>
bool CTWAINContainerRangeOf<Value>::Reset() {
    // The full limits and the default are the fixed reference that Set never changes, so this
    // undoes any narrowing as well as the value.
    m_CurMin = m_FullMin;
    m_CurMax = m_FullMax;
    m_CurStep = m_FullStep;
    m_CurValue = m_DefaultValue;
    return true;
}

// A range has no list of items to empty, so the limits and the value stay as they are and the call
// succeeds.
template <class Value>
bool CTWAINContainerRangeOf<Value>::Clear() { return true; }

template <class Value>
bool CTWAINContainerRangeOf<Value>::CopyTo(CTWAINContainer* other) {
    // Copying to itself succeeds with nothing to do. The null and kind test below has to come
    // before the cast, which does no check of its own.
    if (other == this) return true;
    // One kind is one typed class, so one Value.
    if (!other || other->GetContainerKind() != m_Kind) return false;
    auto* o = static_cast<CTWAINContainerRangeOf*>(other);
    // Only the eight range values are copied; the capability id and the item type of the other
    // container are left alone.
    o->m_CurMin = m_CurMin;
    o->m_CurMax = m_CurMax;
    o->m_CurStep = m_CurStep;
    o->m_CurValue = m_CurValue;
    o->m_FullMin = m_FullMin;
    o->m_FullMax = m_FullMax;
    o->m_FullStep = m_FullStep;
    o->m_DefaultValue = m_DefaultValue;
    return true;
}

// Swap goes through the (virtual) CopyTo.
template <class Value>
bool CTWAINContainerRangeOf<Value>::Swap(CTWAINContainer* other) {
    if (other == this) return true;
    if (!other || other->GetContainerKind() != m_Kind) return false;
    auto* o = static_cast<CTWAINContainerRangeOf*>(other);
    // The other container's values must be saved before CopyTo overwrites them. The order here has
    // to match the assignments from saved[0] to saved[7] below.
    const Value saved[8] = {o->m_CurMin,  o->m_CurMax,  o->m_CurStep,  o->m_CurValue,
                            o->m_FullMin, o->m_FullMax, o->m_FullStep, o->m_DefaultValue};
    // If the copy is refused, this object has not been changed yet, so returning here leaves its
    // own values whole.
    if (!CopyTo(o)) return false;
    m_CurMin = saved[0];
    m_CurMax = saved[1];
    m_CurStep = saved[2];
    m_CurValue = saved[3];
    m_FullMin = saved[4];
    m_FullMax = saved[5];
    m_FullStep = saved[6];
    m_DefaultValue = saved[7];
    return true;
}

template <class Value>
bool CTWAINContainerRangeOf<Value>::GetCurrent(Value& value) const {
    value = m_CurValue;
    return true;
}

template <class Value>
bool CTWAINContainerRangeOf<Value>::SetCurrent(Value value) {
    // Stored as given, with no clamping and no rounding to the step, unlike Set. The caller is
    // responsible for passing a value that fits the range.
    m_CurValue = value;
    return true;
}

template <class Value>
bool CTWAINContainerRangeOf<Value>::GetDefault(Value& value) const {
    value = m_DefaultValue;
    return true;
}

template <class Value>
void CTWAINContainerRangeOf<Value>::GetRange(Value& minValue, Value& maxValue, Value& step) const {
    // These are the limits in force now, possibly narrowed by a TWON_RANGE set; GetFullRange gives
    // those from construction that Reset returns to.
    minValue = m_CurMin;
    maxValue = m_CurMax;
    step = m_CurStep;
}

template <class Value>
void CTWAINContainerRangeOf<Value>::GetFullRange(Value& minValue, Value& maxValue, Value& step) const {
    minValue = m_FullMin;
    maxValue = m_FullMax;
    step = m_FullStep;
}

// The member definitions live in this source file, so other sources can link only against the
// types instantiated here. A range over another Value type needs its own line.
template class CTWAINContainerRangeOf<TW_INT32>;
template class CTWAINContainerRangeOf<float>;

// ---- CTWAINContainerIntRange ----

CTWAINContainerIntRange::CTWAINContainerIntRange(TW_UINT16 capId, TW_UINT16 itemType, TW_INT32 minValue,
                                                 TW_INT32 maxValue, TW_INT32 step, TW_INT32 defaultValue,
                                                 TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                 TW_UINT32 twqcMask)
    : CTWAINContainerRangeOf(capId, itemType, CONTAINER_KIND_INTRANGE, minValue, maxValue, step, defaultValue, stream,
                             pixelTypeMask, flags, twqcMask) {}

CTWAINContainerIntRange::~CTWAINContainerIntRange() = default;

// A value as the item type reads it.
static int64_t AtItemType(TW_UINT16 itemType, TW_INT32 v) {
    // The same 32 bits order differently by type: 0xFFFFFFFF is -1 as TWTY_INT16 but 65535 as
    // TWTY_UINT16. The 64-bit result has room for the whole unsigned 32-bit range. The default
    // covers TWTY_UINT16 and every type not named.
    switch (itemType) {
    case TWTY_INT8: return static_cast<int8_t>(v);
    case TWTY_INT16: return static_cast<int16_t>(v);
    case TWTY_INT32: return v;
    case TWTY_UINT8: return static_cast<uint8_t>(v);
    case TWTY_UINT32: return static_cast<uint32_t>(v);
    default: return static_cast<uint16_t>(v);
    }
}

bool CTWAINContainerIntRange::IsGreater(TW_INT32 a, TW_INT32 b) const {
    // Limits and values are held as TW_INT32 even for unsigned item types, so comparing them with
    // a plain > would put large unsigned values below 0. Use these two methods for any new range
    // check.
    return AtItemType(m_ItemType, a) > AtItemType(m_ItemType, b);
}

bool CTWAINContainerIntRange::IsGreaterOrEqual(TW_INT32 a, TW_INT32 b) const {
    return AtItemType(m_ItemType, a) >= AtItemType(m_ItemType, b);
}

TW_UINT16 CTWAINContainerIntRange::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    // Arrays are not refused up front (false). They reach the last line of the body like any other
    // unhandled container type, after their handle has been locked.
    return SetThroughApp(capability, cc, false, [&](TW_UINT16 conType, const AppContainer& app) -> TW_UINT16 {
        if (conType == TWON_ONEVALUE) {
            if (!app.Holds(0, 1, sizeof(TW_ONEVALUE))) return Refuse(cc, TWCC_BADVALUE);
            TW_ONEVALUE ov;
            std::memcpy(&ov, app.data, sizeof ov);
            if (!IsItemTypeAccepted(ov.ItemType)) return Refuse(cc, TWCC_BADVALUE);
            // The item is first narrowed to its own type, so stray high bits cannot make a valid
            // value look out of range or changed.
            const auto v = static_cast<TW_INT32>(OneValueItemToInt(ov));
            TW_INT32 r = v;
            // Clamping comes before the rounding to the step. With limits 0 to 255 and a step of
            // 10, a sent 300 becomes 255 and then 250.
            if (IsGreater(m_CurMin, r)) r = m_CurMin;
            else if (IsGreater(r, m_CurMax)) r = m_CurMax;
            // Multiples of the step count from 0, rounded toward zero.
            if (m_CurStep != 0) r = static_cast<TW_INT32>(int64_t{r} / m_CurStep * m_CurStep);
            m_CurValue = r;
            // An adjusted value has already been stored: TWRC_CHECKSTATUS tells the application to
            // read back what was set, while TWRC_FAILURE would mean nothing changed.
            if (r != v) {
                if (cc) *cc = TWCC_BADVALUE;
                return TWRC_CHECKSTATUS;
            }
            return TWRC_SUCCESS;
        }
        if (conType == TWON_RANGE) {
            if (!app.Holds(0, 1, sizeof(TW_RANGE))) return Refuse(cc, TWCC_BADVALUE);
            if (!IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
            // The default value at offset 14 is not read, so an application cannot change it
            // through a range.
            const auto sentMin = static_cast<TW_INT32>(Get32(app.data + 2));
            const auto sentMax = static_cast<TW_INT32>(Get32(app.data + 6));
            const auto sentStep = static_cast<TW_INT32>(Get32(app.data + 10));
            const auto sentCur = static_cast<TW_INT32>(Get32(app.data + 18));
            TW_INT32 mn = sentMin, mx = sentMax, step = sentStep, cur = sentCur;
            // A limit beyond the full range falls back to the current limit, not to the full one.
            // With full limits 0 to 100 and current ones 10 to 50, a sent -5 to 80 becomes 10 to
            // 80.
            if (IsGreater(m_FullMin, mn)) mn = m_CurMin;
            if (IsGreater(mx, m_FullMax)) mx = m_CurMax;
            // The value is clamped to the limits as corrected above, so this has to follow them.
            if (IsGreater(mn, cur)) cur = mn;
            else if (IsGreater(cur, mx)) cur = mx;
            // Must come before the division by step on the next line.
            if (step == 0) return Refuse(cc, TWCC_BADVALUE);
            // Looks at the first decimal digit of cur / step: 25 with a step of 10 gives 250 / 10
            // = 25, whose last digit 5 is not 0, so the current step is kept instead. The product
            // is formed in 64 bits so that it cannot overflow.
            if ((int64_t{cur} * 10 / step) % 10 != 0) step = m_CurStep;
            const TW_UINT16 t = m_ItemType;
            // The corrections can mix sent and current limits, so the result is checked as a
            // whole: a sent minimum may now lie above a substituted maximum. The step has to fit
            // between the limits unless they are equal, so 0 to 5 with a step of 10 is refused.
            const bool ok = IsGreaterOrEqual(mn, m_FullMin) && IsGreaterOrEqual(m_FullMax, mn) &&
                            IsGreaterOrEqual(mx, m_FullMin) && IsGreaterOrEqual(m_FullMax, mx) &&
                            IsGreaterOrEqual(mx, mn) &&
                            (AtItemType(t, mx) - AtItemType(t, mn) >= AtItemType(t, step) || mx == mn) &&
                            IsGreaterOrEqual(cur, m_FullMin) && IsGreaterOrEqual(m_FullMax, cur) &&
                            IsGreaterOrEqual(cur, mn) && IsGreaterOrEqual(mx, cur);
            if (!ok) return Refuse(cc, TWCC_BADVALUE);
            // Nothing is stored before all checks have passed, so a refused range leaves the old
            // one fully in force.
            m_CurMin = mn;
            m_CurMax = mx;
            m_CurStep = step;
            m_CurValue = cur;
            // Success is reported only when every sent field was taken unchanged; the comparison
            // needs the sent copies because the working ones were corrected.
            if (mn == sentMin && mx == sentMax && cur == sentCur && step == sentStep) return TWRC_SUCCESS;
            if (cc) *cc = TWCC_BADVALUE;
            return TWRC_CHECKSTATUS;
        }
        return Refuse(cc, TWCC_CAPBADOPERATION);
    });
}

bool CTWAINContainerIntRange::IsItemTypeAccepted(TW_UINT16 itemType) {
    // Narrower integer types are accepted as well, by the rule in IsItemTypeCompatible.
    return IsItemTypeCompatible(m_ItemType, itemType);
}

// ---- CTWAINContainerFix32Range ----

CTWAINContainerFix32Range::CTWAINContainerFix32Range(TW_UINT16 capId, float minValue, float maxValue, float step,
                                                     float defaultValue, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                     TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerRangeOf(capId, TWTY_FIX32, CONTAINER_KIND_FIX32RANGE, minValue, maxValue, step, defaultValue,
                             stream, pixelTypeMask, flags, twqcMask) {}

CTWAINContainerFix32Range::~CTWAINContainerFix32Range() = default;

TW_UINT16 CTWAINContainerFix32Range::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    return SetThroughApp(capability, cc, false, [&](TW_UINT16 conType, const AppContainer& app) -> TW_UINT16 {
        if (conType == TWON_ONEVALUE) {
            if (!app.Holds(0, 1, sizeof(TW_ONEVALUE))) return Refuse(cc, TWCC_BADVALUE);
            if (!IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
            const float v = GetFix32(app.data + 2);
            if (v < m_CurMin || v > m_CurMax) {
                // Out of range: a positive value always goes to the maximum.
                m_CurValue = v > 0 ? m_CurMax : m_CurMin;
                // The replacement value is already stored at this point, so the status means
                // adjusted and not refused.
                if (cc) *cc = TWCC_BADVALUE;
                return TWRC_CHECKSTATUS;
            }
            // Drops the fraction toward zero: 2.7 becomes 2 and -2.7 becomes -2. This is reported
            // as plain success, and the step plays no part for a single value.
            m_CurValue = v > 0 ? std::floor(v) : std::ceil(v);
            return TWRC_SUCCESS;
        }
        if (conType == TWON_RANGE) {
            if (!app.Holds(0, 1, sizeof(TW_RANGE))) return Refuse(cc, TWCC_BADVALUE);
            if (!IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
            float mn = GetFix32(app.data + 2), mx = GetFix32(app.data + 6), step = GetFix32(app.data + 10);
            float cur = GetFix32(app.data + 18);
            TW_UINT16 rc = TWRC_SUCCESS;
            // As in the integer range, a limit beyond the full range is replaced by the current
            // one and the change is remembered in rc.
            if (mn < m_FullMin) {
                mn = m_CurMin;
                rc = TWRC_CHECKSTATUS;
            }
            if (mx > m_FullMax) {
                mx = m_CurMax;
                rc = TWRC_CHECKSTATUS;
            }
            // The value is tested against the full range here, and an outside one falls back to
            // the current value. Whether it fits the new limits is decided by the next check.
            if (cur < m_FullMin || cur > m_FullMax) {
                cur = m_CurValue;
                rc = TWRC_CHECKSTATUS;
            }
            // Unlike the integer range, a value outside the new limits is refused rather than
            // clamped. The step must be positive, so that the division below has a valid divisor.
            if (mn > mx || mn > cur || cur > mx || !(step > 0)) return Refuse(cc, TWCC_BADVALUE);
            // Round the value to the step in thousandths. A step below half a
            // thousandth has no thousandths to round to and is refused.
            const auto s = static_cast<int64_t>(double{step} * 1000.0 + 0.555);
            if (s <= 0) return Refuse(cc, TWCC_BADVALUE);
            const double scaled = double{cur} * 1000.0;
            // The offset makes up for what TW_FIX32 cannot hold exactly: 0.7 arrives as about
            // 0.699997, and plain truncation would give 699 instead of 700. It is subtracted for
            // negative values because the cast cuts toward zero.
            const auto c = static_cast<int64_t>(cur >= 0 ? scaled + 0.555 : scaled - 0.555);
            // A multiple of the step is still rewritten from its thousandths, which removes the
            // fixed-point error without counting as a change.
            if (c % s == 0) {
                cur = static_cast<float>(static_cast<double>(c) / 1000.0);
            } else {
                const int64_t h = s / 2;
                // Rounds to the nearest multiple, halves away from zero. For 0.25 with a step of
                // 0.1, c = 250, s = 100 and h = 50, so q = 3 and the value becomes 0.3.
                const int64_t q = c >= 0 ? (c + h) / s : (c - h) / s;
                cur = static_cast<float>(static_cast<double>(q * s) / 1000.0);
                rc = TWRC_CHECKSTATUS;
            }
            // Rounding down can leave the range: with a minimum and value of 0.24 and a step of
            // 0.1 the result is 0.2, which is raised to 0.24 again.
            if (cur < mn) {
                cur = mn;
                rc = TWRC_CHECKSTATUS;
            }
            // All refusals lie above this line, so the four fields change together or not at all.
            m_CurMin = mn;
            m_CurMax = mx;
            m_CurStep = step;
            m_CurValue = cur;
            // SetThroughApp has already set cc to TWCC_SUCCESS, so it needs writing only when
            // something was adjusted.
            if (rc == TWRC_CHECKSTATUS && cc) *cc = TWCC_BADVALUE;
            return rc;
        }
        return Refuse(cc, TWCC_CAPBADOPERATION);
    });
}

// No integer type is let in, because Set reads the item's four bytes directly as a TW_FIX32 and
// would misread an integer.
bool CTWAINContainerFix32Range::IsItemTypeAccepted(TW_UINT16 itemType) { return itemType == TWTY_FIX32; }
