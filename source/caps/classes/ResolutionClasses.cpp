// Per-capability classes of resolution, scaling and measured values: the
// resolution range and list, the GUI's custom resolution, scaling as a view
// of the resolution, rotation snapped to right angles, symbolic JPEG
// qualities, clamped gamma, and lengths held in 1/1200 inch and exchanged in
// the units the application or the GUI selected.
#include "source/caps/classes/CapabilityClasses.h"
#include "source/caps/classes/ClassSupport.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/Refdat.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"

#include <cmath>
#include <cstring>

using namespace twsource::classes;

namespace {

// Keys of the spare resolution containers in m_InternalCapMap, one base for each pairing of axis
// and form. ReplaceWithSpare adds the stream's distance from TARGET_STREAM_FIRST, so the X list of
// the stream one after the first sits at 0xC101. The bases lie 0x100 apart, which keeps the groups
// from overlapping for up to 256 streams.
constexpr TW_UINT16 kXRangeKey = 0xC000, kXEnumKey = 0xC100, kYRangeKey = 0xC200, kYEnumKey = 0xC300;
constexpr TW_UINT16 kCheckStatus = TWRC_CHECKSTATUS;

// Answer for a value that was stored after being altered, as opposed to Refuse, whose callers
// return with the request turned down. The caller assigns the member first, often in the same
// comma expression. A null cc is allowed.
TW_UINT16 Adapted(TW_UINT16* cc) {
    if (cc) *cc = TWCC_BADVALUE;
    return kCheckStatus;
}

TW_FIX32 Fix(float v) { return FloatToFIX32(v); }

float FixAt(const uint8_t* p) { return GetFix32(p); }

// The resolution container of a stream (plain paper).
CTWAINContainer* ResolutionOf(CTWAINDS_Vondra* ds, TW_UINT16 capId, TARGET_STREAM stream) {
    return ds->findCapfromMultimap(capId, stream, FEEDMEDIA_NORMAL);
}

// Replaces other's map entry by the spare container of the other form and
// copies source's values into it (the same kind as source).
bool ReplaceWithSpare(CTWAINDS_Vondra* ds, CTWAINContainer* source, CTWAINContainer* other, bool range) {
    // Id and stream are read first because the next call erases the map entry that belongs to
    // other; nothing below touches other again.
    const TW_UINT16 id = other->GetCapId();
    const TARGET_STREAM stream = other->GetStream();
    if (!ds->eraseResolutionCap(id, stream)) return false;
    // For an X range this picks 0xC000, for a Y list 0xC300; the stream offset is added in the
    // lookup below.
    const TW_UINT16 base = id == ICAP_XRESOLUTION ? (range ? kXRangeKey : kXEnumKey) : (range ? kYRangeKey : kYEnumKey);
    const auto it = ds->m_InternalCapMap.find(static_cast<TW_UINT16>(base + (stream - TARGET_STREAM_FIRST)));
    if (it == ds->m_InternalCapMap.end() || !it->second) return false;
    // The spare stays registered in m_InternalCapMap as well, so both maps now refer to the same
    // container.
    ds->m_CapMap.emplace(id, it->second);
    // Looked up again through the regular map, so the copy lands in the container that later
    // lookups by id and stream will find.
    CTWAINContainer* target = ds->findCapfromMultimap(id, stream, FEEDMEDIA_NORMAL);
    return target && source->CopyTo(target);
}

// The units a length arrives in: 1/1200 inch from the source itself.
bool UnitsOf(CTWAINDS_Vondra* ds, TW_UINT16 unitsCap, int callMode, int& units, float& x) {
    // Queried even for source calls, because x, the resolution that ConvertUnits needs for pixel
    // lengths, comes from the same call. The y resolution is dropped.
    float y = 0;
    if (ds->getCurrentUnits(unitsCap, &units, &x, &y) != TWRC_SUCCESS) return false;
    if (callMode == CALLMODE_SOURCE) units = UNITS_1200DPI;
    return true;
}

}  // namespace

// ---- resolution range ----

CTWAIN_ICAP_RESOLUTION_RANGE::CTWAIN_ICAP_RESOLUTION_RANGE(CTWAINDS_Vondra* ds, TW_UINT16 capId, float minValue,
                                                           float maxValue, float step, float defaultValue,
                                                           TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                           TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerFix32Range(capId, minValue, maxValue, step, defaultValue, stream, pixelTypeMask, flags, twqcMask),
      m_pDS(ds) {}

// The full range is reported with a maximum that depends on who asks, while the one-value answers
// are the plain members. Messages other than the three get queries yield a null handle.
TW_HANDLE CTWAIN_ICAP_RESOLUTION_RANGE::GetContainer(TW_UINT16 msg, int callMode) {
    if (msg == MSG_GET) {
        float maximum = m_CurMax;
        // The GUI is shown 600 as the upper end even while 1200 is permitted.
        if (callMode == CALLMODE_GUI) {
            if (m_CurMax == 1200.0f) maximum = 600.0f;
        } else if (m_CurValue == 1200.0f) {
            // A current value of 1200 can outlive a lowered m_CurMax, since
            // SetExpandResolution(false) leaves the value alone. Reporting 1200 here keeps the
            // current value inside the range that is sent.
            maximum = 1200.0f;
        }
        return ReplyFix32Range(Fix(m_CurMin), Fix(maximum), Fix(m_CurStep), Fix(m_DefaultValue), Fix(m_CurValue));
    }
    if (msg == MSG_GETCURRENT) return ReplyOneFix32(Fix(m_CurValue));
    if (msg == MSG_GETDEFAULT) return ReplyOneFix32(Fix(m_DefaultValue));
    return nullptr;
}

// Checks and adapts what an application sends. A one-value container is 2 bytes of item type and a
// 4-byte value, hence 6. A range is the type followed by minimum, maximum, step, default and
// current at offsets 2, 6, 10, 14 and 18, hence 22; the default sent is ignored. Refusals return
// before any member changes.
TW_UINT16 CTWAIN_ICAP_RESOLUTION_RANGE::SetApplication(TW_UINT16 conType, const uint8_t* p, size_t size,
                                                       TW_UINT16* cc) {
    if (conType == TWON_ONEVALUE) {
        if (size < 6) return Refuse(cc, TWCC_BADVALUE);
        const float v = FixAt(p + 2);
        // In expanded mode 1200 is an isolated extra value: nothing between 600 and 1200 is kept.
        // A request for 800 becomes 600 and one for 2400 becomes 1200, both with a check status,
        // while exactly 1200 is taken as it is.
        if (m_pDS->isExpandResolutionMode() && m_CurMax == 1200.0f) {
            if (v > 1200.0f) return m_CurValue = 1200.0f, Adapted(cc);
            if (v > 600.0f && v < 1200.0f) return m_CurValue = 600.0f, Adapted(cc);
            m_CurValue = v;
            return TWRC_SUCCESS;
        }
        if (v > m_CurMax) return m_CurValue = m_CurMax, Adapted(cc);
        if (v < m_CurMin) return m_CurValue = m_CurMin, Adapted(cc);
        // The fraction is dropped without a check status, so 300.7 is stored as 300 and answered
        // with success.
        m_CurValue = std::trunc(v);
        return TWRC_SUCCESS;
    }
    // TW_RANGE
    if (size < 22) return Refuse(cc, TWCC_BADVALUE);
    float minimum = FixAt(p + 2), maximum = FixAt(p + 6), current = FixAt(p + 18);
    const float step = FixAt(p + 10);
    // Same rule as for single values: resolutions strictly between 600 and 1200 do not exist,
    // while both ends do.
    const auto gap = [](float v) { return v > 600.0f && v < 1200.0f; };
    bool adapted = false;
    // Limits are tested against the full range, not the current one, so an application that
    // narrowed the range earlier can widen it again. An unusable member is replaced by the present
    // setting instead of failing the whole request.
    if (minimum < m_FullMin || gap(minimum)) minimum = m_CurMin, adapted = true;
    if (maximum > m_FullMax || gap(maximum)) maximum = m_CurMax, adapted = true;
    if (current < m_FullMin || current > m_FullMax || gap(current)) current = m_CurValue, adapted = true;
    // Tested after the replacements, because a limit taken over from the present setting can
    // contradict the ones that were sent. A step of zero or less is refused here since it serves
    // as a divisor below.
    if (!(minimum <= current && current <= maximum) || !(step > 0.0f)) return Refuse(cc, TWCC_BADVALUE);
    // Step and current are compared as whole thousandths, which avoids remainders caused by binary
    // fractions. With step 1 and current 300.4 this gives 1000 and 300400; the remainder of 400
    // makes the value snap to 300 and marks the request as adapted. The grid is counted from zero,
    // not from minimum.
    const auto step1000 = static_cast<int64_t>(step * 1000.0f + 0.555f);
    const auto cur1000 = static_cast<int64_t>(current * 1000.0f + (current < 0 ? -0.555f : 0.555f));
    // A positive step below about 0.0005 turns into 0 thousandths; the first test keeps the
    // remainder from dividing by zero.
    if (step1000 > 0 && cur1000 % step1000 != 0) {
        const double steps = static_cast<double>(cur1000) / static_cast<double>(step1000);
        current = static_cast<float>(std::round(steps) * static_cast<double>(step1000) / 1000.0);
        adapted = true;
    } else {
        current = static_cast<float>(cur1000) / 1000.0f;
    }
    // Snapping can fall below the lower end: with minimum 140, step 100 and current 145 the grid
    // gives 100, which is raised to 140.
    if (current < minimum) current = minimum, adapted = true;
    m_CurMin = minimum;
    m_CurMax = maximum;
    m_CurStep = step;
    m_CurValue = current;
    return adapted ? Adapted(cc) : static_cast<TW_UINT16>(TWRC_SUCCESS);
}

// Screens container form and item type for all callers, then splits by caller: applications go
// through SetApplication, the rest are stored as sent. The size test for 2 bytes must precede
// Get16, which reads the item type.
TW_UINT16 CTWAIN_ICAP_RESOLUTION_RANGE::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    return twsource::caps::SetThroughApp(capability, cc, true, [&](TW_UINT16 conType, const AppContainer& app) {
        if (conType != TWON_ONEVALUE && conType != TWON_RANGE) return Refuse(cc, TWCC_CAPBADOPERATION);
        if (app.size < 2 || !IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
        if (callMode == CALLMODE_APPLICATION) return SetApplication(conType, app.data, app.size, cc);
        // The GUI, the source and profiles store without range checks.
        if (conType == TWON_ONEVALUE) {
            if (app.size < 6) return Refuse(cc, TWCC_BADVALUE);
            const float v = FixAt(app.data + 2);
            // Zero stands for no particular resolution and leaves the current value alone, except
            // that 1200 falls back to 600 unless the range itself starts at 1200.
            if (v != 0.0f) m_CurValue = v;
            else if (m_CurValue == 1200.0f && m_CurMin != 1200.0f) m_CurValue = 600.0f;
            return static_cast<TW_UINT16>(TWRC_SUCCESS);
        }
        if (app.size < 22) return Refuse(cc, TWCC_BADVALUE);
        // The four members are taken over unchecked; the default at offset 14 is skipped, so
        // m_DefaultValue keeps its constructed value.
        m_CurMin = FixAt(app.data + 2);
        m_CurMax = FixAt(app.data + 6);
        m_CurStep = FixAt(app.data + 10);
        m_CurValue = FixAt(app.data + 18);
        return static_cast<TW_UINT16>(TWRC_SUCCESS);
    });
}

// Switching on raises both maxima to 1200. Switching off lowers the current maximum only if it is
// exactly 1200, so a narrower limit set by an application, say 300, survives. The current value is
// not touched; GetContainer allows for a 1200 left behind.
void CTWAIN_ICAP_RESOLUTION_RANGE::SetExpandResolution(bool on) {
    if (on) {
        m_FullMax = m_CurMax = 1200.0f;
        return;
    }
    m_FullMax = 600.0f;
    if (m_CurMax == 1200.0f) m_CurMax = 600.0f;
}

// Between two ranges the base class copies the values. If the other stream holds a list, its map
// entry is exchanged for the spare range first, so a caller should look that stream's container up
// again afterwards instead of using the pointer it passed in.
bool CTWAIN_ICAP_RESOLUTION_RANGE::CopyTo(CTWAINContainer* other) {
    if (!other) return false;
    if (other->GetConType(MSG_GET) == TWON_RANGE) return CTWAINContainerFix32Range::CopyTo(other);
    return ReplaceWithSpare(m_pDS, this, other, true);
}

// ---- resolution list ----

CTWAIN_ICAP_RESOLUTION_ENUM::CTWAIN_ICAP_RESOLUTION_ENUM(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 conType,
                                                         TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                         TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerFix32(capId, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Applications go straight to the base class. For the other callers the value is read first,
// because a zero means leave the setting as it is and must not reach the list.
TW_UINT16 CTWAIN_ICAP_RESOLUTION_ENUM::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (callMode == CALLMODE_APPLICATION) return CTWAINContainerFix32::Set(capability, cc, callMode);
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    float v = 0;
    {
        // The inner block ends the life of app before the base class Set is given the same
        // capability.
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        if (app.size < 6 || !IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
        v = FixAt(app.data + 2);
    }
    // Reported as success although nothing was stored.
    if (v == 0.0f) return TWRC_SUCCESS;
    return CTWAINContainerFix32::Set(capability, cc, callMode);
}

// Mirror of the range class: list to list is copied by the base, while a range on the other side
// is replaced by its spare list.
bool CTWAIN_ICAP_RESOLUTION_ENUM::CopyTo(CTWAINContainer* other) {
    if (!other) return false;
    if (other->GetConType(MSG_GET) == TWON_ENUMERATION) return CTWAINContainerFix32::CopyTo(other);
    return ReplaceWithSpare(m_pDS, this, other, false);
}

// ---- custom resolution (GUI) ----

CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION::CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION(
    CTWAINDS_Vondra* ds, TW_UINT16 capId, float minValue, float maxValue, float step, float defaultValue,
    TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerFix32Range(capId, minValue, maxValue, step, defaultValue, stream, pixelTypeMask, flags, twqcMask),
      m_pDS(ds) {}

// Answers every message with a range built from the stream's X resolution; neither the message nor
// the call mode is looked at.
TW_HANDLE CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION::GetContainer(TW_UINT16, int) {
    CTWAINContainer* x = ResolutionOf(m_pDS, ICAP_XRESOLUTION, m_Stream);
    if (!x) return nullptr;
    float current = 0;
    if (x->GetConType(MSG_GET) == TWON_ENUMERATION || x->GetContainerKind() != CONTAINER_KIND_FIX32RANGE) {
        if (!CurrentFloat(x, current)) return nullptr;
        // A resolution that is not a range offers no free choice, so it is shown as a range of one
        // point, with minimum, maximum, default and current all equal.
        return ReplyFix32Range(Fix(current), Fix(current), Fix(1), Fix(current), Fix(current));
    }
    auto* range = static_cast<CTWAINContainerFix32Range*>(x);
    float minimum = 0, maximum = 0, step = 0;
    range->GetRange(minimum, maximum, step);
    range->GetCurrent(current);
    maximum = std::min(maximum, 600.0f);
    float previous = 0;
    // Probes the usual resolutions in ascending order and stops at the first one that cannot be
    // set, cutting the maximum back to the last that could. With a maximum of 600 and 400 refused,
    // the result is 300. If 150 already fails, previous is still 0 and the maximum stays; the
    // comparison with maximum keeps the probe from raising it.
    for (float candidate : {150.0f, 200.0f, 240.0f, 300.0f, 400.0f, 500.0f, 600.0f}) {
        if (!isSettableCapValue(m_pDS, ICAP_XRESOLUTION, candidate)) {
            if (previous > 0 && previous < maximum) maximum = previous;
            break;
        }
        previous = candidate;
    }
    // The current resolution doubles as the default here.
    return ReplyFix32Range(Fix(minimum), Fix(maximum), Fix(step), Fix(current), Fix(current));
}

// Stores the value, marks it as custom and carries it over to both axes, so X and Y stay equal.
// Both resolution containers must exist, or nothing is stored.
TW_UINT16 CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    return twsource::caps::SetThroughApp(capability, cc, true, [&](TW_UINT16 conType, const AppContainer& app) {
        if (conType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
        if (app.size < 6 || !IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
        CTWAINContainer* x = ResolutionOf(m_pDS, ICAP_XRESOLUTION, m_Stream);
        CTWAINContainer* y = ResolutionOf(m_pDS, ICAP_YRESOLUTION, m_Stream);
        if (!x || !y) return Refuse(cc, TWCC_BUMMER);
        const float v = FixAt(app.data + 2);
        m_CurValue = v;
        m_CustomSet = 1;
        // The carry-over needs ranges on both axes, and the kind test is what makes the casts
        // below valid. With lists the value stays in this container and the flag records that it
        // was set.
        if (x->GetConType(MSG_GET) == TWON_RANGE && x->GetContainerKind() == CONTAINER_KIND_FIX32RANGE &&
            y->GetContainerKind() == CONTAINER_KIND_FIX32RANGE) {
            static_cast<CTWAINContainerFix32Range*>(x)->SetCurrent(v);
            static_cast<CTWAINContainerFix32Range*>(y)->SetCurrent(v);
        }
        return static_cast<TW_UINT16>(TWRC_SUCCESS);
    });
}

// Clears just the flag; the last custom value stays in m_CurValue.
bool CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION::Reset() {
    m_CustomSet = 0;
    return true;
}

// Copies the flag but not the value. The dynamic_cast also turns a null argument into a false
// return.
bool CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION::CopyTo(CTWAINContainer* other) {
    auto* o = dynamic_cast<CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION*>(other);
    if (!o) return false;
    o->m_CustomSet = m_CustomSet;
    return true;
}

// ---- scaling ----

CTWAIN_ICAP_XYSCALING::CTWAIN_ICAP_XYSCALING(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 conType,
                                             TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                             TW_UINT32 twqcMask)
    : CTWAINContainerFix32(capId, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Scaling has no values of its own here: each answer is the axis resolution divided by 600, so 300
// reads as 0.5 and 600 as 1.
TW_HANDLE CTWAIN_ICAP_XYSCALING::GetContainer(TW_UINT16 msg, int callMode) {
    const TW_UINT16 axis = m_CapId == ICAP_XSCALING ? ICAP_XRESOLUTION : ICAP_YRESOLUTION;
    CTWAINContainer* r = ResolutionOf(m_pDS, axis, m_Stream);
    if (!r) return nullptr;
    const bool range = r->GetContainerKind() == CONTAINER_KIND_FIX32RANGE;
    if (msg == MSG_GET && !range) {
        TW_HANDLE h = r->GetContainer(MSG_GET, callMode);
        auto* p = h ? static_cast<uint8_t*>(_DSM_LockMemory(h)) : nullptr;
        if (!p) return h;
        const TW_UINT32 n = Get32(p + 2);
        // The list reply is rescaled in place. Its items follow 14 bytes of header: item type,
        // count, current index and default index. The indexes stay valid because dividing does not
        // change the order.
        for (TW_UINT32 i = 0; i < n; ++i) PutFix32(p + 14 + 4 * i, GetFix32(p + 14 + 4 * i) / 600.0f);
        _DSM_UnlockMemory(h);
        return h;
    }
    float current = 0, deflt = 0;
    if (range) {
        // The container kind decides which cast is valid; a container of any other kind than the
        // two handled here yields a null handle.
        auto* rr = static_cast<CTWAINContainerFix32Range*>(r);
        rr->GetCurrent(current);
        rr->GetDefault(deflt);
        if (msg == MSG_GET) {
            float minimum = 0, maximum = 0, step = 0;
            rr->GetRange(minimum, maximum, step);
            return ReplyFix32Range(Fix(minimum / 600), Fix(maximum / 600), Fix(step / 600), Fix(deflt / 600),
                                   Fix(current / 600));
        }
    } else if (r->GetContainerKind() == CONTAINER_KIND_FIX32) {
        static_cast<CTWAINContainerFix32*>(r)->GetCurrent(current);
        static_cast<CTWAINContainerFix32*>(r)->GetDefault(deflt);
    } else {
        return nullptr;
    }
    if (msg == MSG_GETCURRENT) return ReplyOneFix32(Fix(current / 600));
    if (msg == MSG_GETDEFAULT) return ReplyOneFix32(Fix(deflt / 600));
    return nullptr;
}

// Converts scaling to resolutions and applies them to both axes, whichever of the two scaling
// capabilities was set. The array holds minimum, maximum, step, default and current in container
// order; a single value uses entry 0 alone.
TW_UINT16 CTWAIN_ICAP_XYSCALING::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    float scale[5] = {};
    TW_UINT16 conType = 0;
    {
        if (cc) *cc = TWCC_SUCCESS;
        if (!capability) return Refuse(cc, TWCC_BADVALUE);
        conType = capability->ConType;
        if (conType != TWON_ONEVALUE && conType != TWON_RANGE) return Refuse(cc, TWCC_CAPBADOPERATION);
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        const size_t need = conType == TWON_ONEVALUE ? 6 : 22;
        if (app.size < need || !IsItemTypeAccepted(Get16(app.data))) return Refuse(cc, TWCC_BADVALUE);
        // With 6 bytes needed the loop reads one value at offset 2; with 22 it reads five, the
        // last at offset 18.
        for (size_t i = 0; 2 + 4 * i < need; ++i) scale[i] = FixAt(app.data + 2 + 4 * i);
    }
    // Rounds to a whole resolution, because a scale such as 1/3 arrives as a truncated or rounded
    // fixed-point fraction. 0.333 gives 199.8, plus 0.5 is 200.3, cut to 200.
    auto toResolution = [](float s) { return std::trunc(s * 600.0f + 0.5f); };
    CTWAINContainer* x = ResolutionOf(m_pDS, ICAP_XRESOLUTION, m_Stream);
    if (!x) return Refuse(cc, TWCC_BUMMER);
    CTWAINContainer* y = ResolutionOf(m_pDS, ICAP_YRESOLUTION, m_Stream);
    if (x->GetContainerKind() == CONTAINER_KIND_FIX32) {
        // A list can take just one value, so from a range the current entry is used and its limits
        // are ignored.
        const float r = toResolution(conType == TWON_ONEVALUE ? scale[0] : scale[4]);
        const bool ok = static_cast<CTWAINContainerFix32*>(x)->SetCurrent(r) && y &&
                        y->GetContainerKind() == CONTAINER_KIND_FIX32 &&
                        static_cast<CTWAINContainerFix32*>(y)->SetCurrent(r);
        return ok ? static_cast<TW_UINT16>(TWRC_SUCCESS) : Refuse(cc, TWCC_BADVALUE);
    }
    const TW_UINT16 axis = m_CapId == ICAP_XSCALING ? ICAP_XRESOLUTION : ICAP_YRESOLUTION;
    // For other kinds the converted values are packed into a new container of the same form and
    // passed through the resolution's own Set, so its checks for the given call mode apply.
    NewReply r;
    uint8_t* p = r.Open(conType == TWON_ONEVALUE ? 6 : 22);
    if (!p) return Refuse(cc, TWCC_LOWMEMORY);
    Put16(p, TWTY_FIX32);
    for (int i = 0; i < (conType == TWON_ONEVALUE ? 1 : 5); ++i) PutFix32(p + 2 + 4 * i, toResolution(scale[i]));
    OwnedCapability resolution(axis, conType, r.Close());
    const TW_UINT16 rx = x->Set(&resolution.cap, cc, callMode);
    // A check status from X does not stop the work: Y receives the same request and its return
    // code becomes the answer.
    if (rx == TWRC_FAILURE) return rx;
    if (!y) return Refuse(cc, TWCC_BUMMER);
    return y->Set(&resolution.cap, cc, callMode);
}

// Puts both axes back to their default resolution, regardless of which scaling capability is being
// reset.
bool CTWAIN_ICAP_XYSCALING::Reset() {
    for (TW_UINT16 axis : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
        CTWAINContainer* r = ResolutionOf(m_pDS, axis, m_Stream);
        if (!r) return false;
        if (r->GetContainerKind() == CONTAINER_KIND_FIX32RANGE) {
            auto* rr = static_cast<CTWAINContainerFix32Range*>(r);
            float d = 0;
            rr->GetDefault(d);
            rr->SetCurrent(d);
        } else if (r->GetContainerKind() == CONTAINER_KIND_FIX32) {
            auto* rl = static_cast<CTWAINContainerFix32*>(r);
            float d = 0;
            if (!rl->GetDefault(d) || !rl->SetCurrent(d)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// CopyTo and Swap report success without moving anything, because the values belong to the
// resolution containers.
bool CTWAIN_ICAP_XYSCALING::CopyTo(CTWAINContainer*) { return true; }
bool CTWAIN_ICAP_XYSCALING::Swap(CTWAINContainer*) { return true; }

// ---- rotation ----

TW_HANDLE CTWAIN_ICAP_ROTATION::GetContainer(TW_UINT16 msg, int callMode) {
    // Angles are stored with their sign; only the GUI gets them shifted to the non-negative side.
    if (callMode != CALLMODE_GUI) return CTWAINContainerFix32Range::GetContainer(msg, callMode);
    float minimum = m_CurMin, maximum = m_CurMax, current = m_CurValue, deflt = m_DefaultValue;
    // A range wholly below zero is moved by a full turn, so -180 to -90 becomes 180 to 270. One
    // that reaches zero or beyond is shown as 0 to 360. Negative current and default angles gain
    // 360 either way: -90 is shown as 270.
    if (minimum < 0) {
        if (maximum < 0) minimum += 360, maximum += 360;
        else minimum = 0, maximum = 360;
        if (current < 0) current += 360;
        if (deflt < 0) deflt += 360;
    }
    // The one-value answers keep the form the handler announces for them.
    if (msg == MSG_GETCURRENT) return ReplyOneFix32(Fix(current));
    if (msg == MSG_GETDEFAULT) return ReplyOneFix32(Fix(deflt));
    if (msg != MSG_GET) return nullptr;
    return ReplyFix32Range(Fix(minimum), Fix(maximum), Fix(m_CurStep), Fix(deflt), Fix(current));
}

// A single angle is rounded, clamped and snapped here; a range goes to the base class with its
// step forced to 90.
TW_UINT16 CTWAIN_ICAP_ROTATION::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 conType = capability->ConType;
    if (conType != TWON_ONEVALUE && conType != TWON_RANGE) return Refuse(cc, TWCC_CAPBADOPERATION);
    if (conType == TWON_ONEVALUE) {
        float angle = 0;
        {
            const AppContainer app(*capability);
            if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
            if (app.size < 6) return Refuse(cc, TWCC_BADVALUE);
            angle = FixAt(app.data + 2);
        }
        // Rounds to whole degrees, with the offset carrying the sign so that both directions
        // behave alike: 89.6 becomes 90 and -89.6 becomes -90.
        const float whole = std::trunc(angle + (angle < 0 ? -0.555f : 0.555f));
        const float clamped = std::max(m_FullMin, std::min(m_FullMax, whole));
        // Adding 45 before cutting to whole quarter turns picks the nearest one. 50 gives 95 / 90,
        // cut to 1, so 90; 44 gives 89 / 90, cut to 0. For negative angles the offset is negative
        // as well, so -50 becomes -90.
        const float snapped = std::trunc((clamped + (clamped < 0 ? -45.0f : 45.0f)) / 90.0f) * 90.0f;
        m_CurValue = snapped;
        // A clamped angle is adapted as well as a snapped one.
        return snapped == whole ? static_cast<TW_UINT16>(TWRC_SUCCESS) : Adapted(cc);
    }
    bool stepAdapted = false;
    NewReply copy;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
        if (app.size < 22) return Refuse(cc, TWCC_BADVALUE);
        // Works on a copy, so the caller's own container keeps the step it was sent with.
        uint8_t* p = copy.Open(22);
        if (!p) return Refuse(cc, TWCC_LOWMEMORY);
        std::memcpy(p, app.data, 22);
        // Remembered before the next line overwrites the step, since the base class sees 90 and
        // cannot tell that it was changed.
        stepAdapted = FixAt(p + 10) != 90.0f;
        PutFix32(p + 10, 90.0f);
    }
    OwnedCapability forced(capability->Cap, TWON_RANGE, copy.Close());
    const TW_UINT16 rc = CTWAINContainerFix32Range::Set(&forced.cap, cc, callMode);
    // A failure or check status from the base class takes precedence; just a plain success is
    // turned into a check status for the altered step.
    if (rc != TWRC_SUCCESS) return rc;
    return stepAdapted ? Adapted(cc) : rc;
}

// ---- JPEG quality ----

TW_UINT16 CTWAIN_ICAP_JPEGQUALITY::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 conType = capability->ConType;
    if (conType != TWON_ONEVALUE && conType != TWON_RANGE) return Refuse(cc, TWCC_CAPBADOPERATION);
    // The symbolic qualities: the smallest code gives the largest number.
    auto translate = [](int32_t v, bool& refused) -> int32_t {
        switch (v) {
        case -3: return 90;
        case -2: return 75;
        case -1: return 50;
        case -4: refused = true; return v;
        default: return v;
        }
    };
    // Shared by all translations of one request, so a single -4 among the five members of a range
    // refuses the whole range.
    bool refused = false;
    NewReply copy;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
        if (conType == TWON_ONEVALUE) {
            if (app.size < 6) return Refuse(cc, TWCC_BADVALUE);
            // The item is converted according to the type it was sent with and then rewritten as a
            // 16-bit integer, whatever that type was.
            const auto v = static_cast<int32_t>(OneValueItemToInt(TW_ONEVALUE{Get16(app.data), Get32(app.data + 2)}));
            uint8_t* p = copy.Open(6);
            if (!p) return Refuse(cc, TWCC_LOWMEMORY);
            Put16(p, TWTY_INT16);
            Put32(p + 2, static_cast<TW_UINT32>(translate(v, refused)));
        } else {
            if (app.size < 22) return Refuse(cc, TWCC_BADVALUE);
            uint8_t* p = copy.Open(22);
            if (!p) return Refuse(cc, TWCC_LOWMEMORY);
            std::memcpy(p, app.data, 22);
            for (int i = 0; i < 5; ++i) {
                // Range members fill 32 bits, but just the low 16 are read, as a signed number. A
                // -3 therefore is recognised both as 0x0000FFFD and as 0xFFFFFFFD; the result is
                // written back sign-extended.
                const auto v = static_cast<int16_t>(Get16(p + 2 + 4 * i));
                Put32(p + 2 + 4 * i, static_cast<TW_UINT32>(translate(v, refused)));
            }
        }
    }
    OwnedCapability translated(capability->Cap, conType, copy.Close());
    if (refused) return Refuse(cc, TWCC_BADVALUE);
    return CTWAINContainerIntRange::Set(&translated.cap, cc, callMode);
}

// ---- gamma ----

TW_UINT16 CTWAIN_ICAP_GAMMA::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    const AppContainer app(*capability);
    if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
    if (app.size < 6) return Refuse(cc, TWCC_BADVALUE);
    const float v = FixAt(app.data + 2);
    // An exact 0.1 does not exist in fixed point. Rounded to the nearest step it arrives as 6554 /
    // 65536, about 0.100006, which lies above the limit and so counts as unchanged.
    const float clamped = std::max(0.1f, std::min(10.0f, v));
    m_CurrentList.assign(1, clamped);
    m_CurrentIndex = 0;
    return clamped == v ? static_cast<TW_UINT16>(TWRC_SUCCESS) : Adapted(cc);
}

// ---- page-edge filler size ----

CTWAIN_ICAP_EXT_PAGEEDGEFILLERSIZE::CTWAIN_ICAP_EXT_PAGEEDGEFILLERSIZE(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                       TW_UINT16 conType, TARGET_STREAM stream,
                                                                       TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                                       TW_UINT32 twqcMask)
    : CTWAINContainerFix32(capId, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Returns an array of four lengths, converted from the stored 1/1200 inch to the selected unit.
// The reply is 6 bytes of item type and count plus four 4-byte values. MSG_GET and MSG_GETCURRENT
// read the current list, other messages the full list.
TW_HANDLE CTWAIN_ICAP_EXT_PAGEEDGEFILLERSIZE::GetContainer(TW_UINT16 msg, int callMode) {
    int units = 0;
    float x = 0, y = 0;
    if (m_pDS->getCurrentUnits(ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, &units, &x, &y) != TWRC_SUCCESS)
        return NoContainer(TWCC_BUMMER);
    const std::vector<float>& list = msg == MSG_GET || msg == MSG_GETCURRENT ? m_CurrentList : m_FullList;
    NewReply r;
    uint8_t* p = r.Open(6 + 16);
    if (!p) return NoContainer(TWCC_LOWMEMORY);
    Put16(p, TWTY_FIX32);
    Put32(p + 2, 4);
    for (size_t i = 0; i < 4 && i < list.size(); ++i) {
        const TW_FIX32 f = m_pDS->FloatToFIX32_Scaling(ConvertUnits(list[i], UNITS_1200DPI, units, x), units, callMode);
        std::memcpy(p + 6 + 4 * i, &f, 4);
    }
    return r.Close();
}

// Takes an array of any length and stores it in 1/1200 inch, so half an inch is kept as 600.
TW_UINT16 CTWAIN_ICAP_EXT_PAGEEDGEFILLERSIZE::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ARRAY) return Refuse(cc, TWCC_CAPBADOPERATION);
    int units = 0;
    float x = 0;
    if (!UnitsOf(m_pDS, ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, callMode, units, x)) return Refuse(cc, TWCC_BUMMER);
    const AppContainer app(*capability);
    if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
    // The header must fit before the count is read, and the count comes from the caller, so it is
    // checked against the container size before it drives the loop. Both tests precede the
    // clearing of the list, so a refused array leaves the old sizes in place.
    if (!app.Holds(0, 1, 6)) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT32 n = Get32(app.data + 2);
    if (!app.Holds(6, n, 4)) return Refuse(cc, TWCC_BADVALUE);
    const float maximum = CRefdat::getMaxPageEdgeFillerSize();
    const float whole = std::floor(maximum);
    m_CurrentList.clear();
    for (TW_UINT32 i = 0; i < n; ++i) {
        TW_FIX32 f;
        std::memcpy(&f, app.data + 6 + 4 * i, 4);
        float v = ConvertUnits(FIX32ToFloat_Scaling(m_pDS, f, units, callMode), units, UNITS_1200DPI, x);
        // A length up to 0.4 above the whole part of the maximum is pulled down to that whole
        // number: were the maximum 236.2, then 236.3 would be stored as 236.
        if (v >= whole && v <= whole + 0.4f) v = whole;
        // Only lengths from a profile are forced into 0 to maximum; other callers' values are
        // stored as converted.
        if (callMode == CALLMODE_PROFILE) v = std::max(0.0f, std::min(maximum, v));
        m_CurrentList.push_back(v);
    }
    return TWRC_SUCCESS;
}

// Hands out the sizes in 1/1200 inch. An array may have been set with fewer than four entries, or
// none, and the missing ones read as 0.
void CTWAIN_ICAP_EXT_PAGEEDGEFILLERSIZE::GetFillerSizes(float& a, float& b, float& c, float& d) {
    float* out[4] = {&a, &b, &c, &d};
    for (size_t i = 0; i < 4; ++i) *out[i] = i < m_CurrentList.size() ? m_CurrentList[i] : 0.0f;
}

// Expects 1/1200 inch, as no conversion happens here. A short list is filled up to four entries
// first so that the indexed writes stay within it.
void CTWAIN_ICAP_EXT_PAGEEDGEFILLERSIZE::SetFillerSizes(float a, float b, float c, float d) {
    if (m_CurrentList.size() < 4) m_CurrentList.resize(4, 0.0f);
    m_CurrentList[0] = a;
    m_CurrentList[1] = b;
    m_CurrentList[2] = c;
    m_CurrentList[3] = d;
}

// ---- patch-code offset ----

CTWAIN_ICAP_EXT_PATCHCODEOFFSET::CTWAIN_ICAP_EXT_PATCHCODEOFFSET(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16,
                                                                 TW_UINT16 conType, TARGET_STREAM stream,
                                                                 TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                                 TW_UINT32 twqcMask)
    : CTWAINContainerFix32(capId, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Converts the stored 1/1200 inch to the selected unit; any message other than MSG_GET and
// MSG_GETCURRENT gets the default.
TW_HANDLE CTWAIN_ICAP_EXT_PATCHCODEOFFSET::GetContainer(TW_UINT16 msg, int) {
    int units = 0;
    float x = 0, y = 0;
    if (m_pDS->getCurrentUnits(ICAP_EXT_PATCHCODEOFFSETUNIT, &units, &x, &y) != TWRC_SUCCESS)
        return NoContainer(TWCC_BUMMER);
    float v = 0;
    if (msg == MSG_GET || msg == MSG_GETCURRENT) GetCurrent(v);
    else GetDefault(v);
    return ReplyOneFix32(FloatToFIX32(ConvertUnits(v, UNITS_1200DPI, units, x)));
}

// Stores one length in 1/1200 inch, replacing the list. Zero is allowed, a negative offset is
// refused, and the old value stays on refusal.
TW_UINT16 CTWAIN_ICAP_EXT_PATCHCODEOFFSET::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    int units = 0;
    float x = 0;
    if (!UnitsOf(m_pDS, ICAP_EXT_PATCHCODEOFFSETUNIT, callMode, units, x)) return Refuse(cc, TWCC_BUMMER);
    const AppContainer app(*capability);
    if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
    if (app.size < 6) return Refuse(cc, TWCC_BADVALUE);
    const float v = ConvertUnits(FixAt(app.data + 2), units, UNITS_1200DPI, x);
    if (v < 0) return Refuse(cc, TWCC_BADVALUE);
    m_CurrentList.assign(1, v);
    m_CurrentIndex = 0;
    return TWRC_SUCCESS;
}

// ---- barcode area and its mode ----

CTWAIN_ICAP_EXT_BARCODEAREA::CTWAIN_ICAP_EXT_BARCODEAREA(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16,
                                                         TW_UINT16 conType, TARGET_STREAM stream,
                                                         TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerFrame(capId, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Sends the stored frame as one value: 2 bytes of item type, then left, top, right and bottom as
// 4-byte fixed-point numbers. All four edges are converted with the X resolution.
TW_HANDLE CTWAIN_ICAP_EXT_BARCODEAREA::GetContainer(TW_UINT16 msg, int callMode) {
    int units = 0;
    float x = 0, y = 0;
    if (m_pDS->getCurrentUnits(ICAP_EXT_BARCODEAREAUNIT, &units, &x, &y) != TWRC_SUCCESS)
        return NoContainer(TWCC_BUMMER);
    FrameValue frame{};
    if (msg == MSG_GET || msg == MSG_GETCURRENT) GetCurrent(frame);
    else GetDefault(frame);
    const float edges[4] = {frame.left, frame.top, frame.right, frame.bottom};
    NewReply r;
    uint8_t* p = r.Open(2 + 16);
    if (!p) return NoContainer(TWCC_LOWMEMORY);
    Put16(p, TWTY_FRAME);
    for (int i = 0; i < 4; ++i) {
        const float v = ConvertUnits(edges[i], UNITS_1200DPI, units, x);
        // Despite its name, a true answer means the edge can be sent. One edge answered with false
        // abandons the whole reply.
        if (!m_pDS->isPixelOverflow(v, units, callMode)) {
            // The partly filled reply is closed to obtain its handle and then freed, since no
            // handle goes back to the caller.
            _DSM_Free(r.Close());
            return NoContainer(TWCC_BADVALUE);
        }
        const TW_FIX32 f = m_pDS->FloatToFIX32_Scaling(v, units, callMode);
        std::memcpy(p + 2 + 4 * i, &f, 4);
    }
    return r.Close();
}

// Converts the four edges to 1/1200 inch, then refuses or repairs them depending on the caller.
// The area's mode must be readable as well, or the request fails.
TW_UINT16 CTWAIN_ICAP_EXT_BARCODEAREA::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    TW_UINT32 mode = 0;
    int units = 0;
    float x = 0;
    if (!CurrentInt(m_pDS, ICAP_EXT_BARCODEAREAMODE, mode) || !UnitsOf(m_pDS, ICAP_EXT_BARCODEAREAUNIT, callMode, units, x))
        return Refuse(cc, TWCC_BUMMER);
    const AppContainer app(*capability);
    if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
    if (app.size < 18) return Refuse(cc, TWCC_BADVALUE);
    float e[4];
    for (int i = 0; i < 4; ++i) {
        TW_FIX32 f;
        std::memcpy(&f, app.data + 2 + 4 * i, 4);
        e[i] = ConvertUnits(FIX32ToFloat_Scaling(m_pDS, f, units, callMode), units, UNITS_1200DPI, x);
    }
    // References into the array, so the clamping loop over e below also changes the named edges.
    float &left = e[0], &top = e[1], &right = e[2], &bottom = e[3];
    // An all-zero frame is accepted from every caller without edge checks. The mode's Set treats
    // it as an area not chosen yet and may fill it in.
    const bool zero = left == 0 && top == 0 && right == 0 && bottom == 0;
    if (!zero) {
        // Applications and the source get a refusal for negative or reversed edges; equal edges
        // pass.
        if (callMode == CALLMODE_APPLICATION || callMode == CALLMODE_SOURCE) {
            if (left < 0 || top < 0 || right < 0 || bottom < 0 || left > right || top > bottom)
                return Refuse(cc, TWCC_BADVALUE);
        } else if (callMode == CALLMODE_PROFILE) {
            // A profile is repaired instead of refused. Negative edges become 0, and a reversed
            // pair has its first edge set to 0: left 500 with right 300 becomes 0 to 300.
            for (float& v : e) v = std::max(0.0f, v);
            if (left > right) left = 0;
            if (top > bottom) top = 0;
        }
    }
    const FrameValue frame{left, top, right, bottom};
    // Adds the frame as an item when there is none that can be replaced.
    if (!ReplaceWithFrame(frame)) AddItem(frame, true);
    return TWRC_SUCCESS;
}

CTWAIN_ICAP_EXT_BARCODEAREAMODE::CTWAIN_ICAP_EXT_BARCODEAREAMODE(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                 TW_UINT16 itemType, TW_UINT16 conType,
                                                                 TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                                 TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Stores the mode through the base class first, then gives the barcode area a full-size frame if
// the mode is 1 and the area is still all zero. An area that is already chosen is left as it is.
TW_UINT16 CTWAIN_ICAP_EXT_BARCODEAREAMODE::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    const TW_UINT16 rc = CTWAINContainerInt::Set(capability, cc, callMode);
    if (rc != TWRC_SUCCESS) return rc;
    TW_UINT32 value = 0;
    GetCurrent(value);
    int units = 0;
    float x = 0, y = 0, width = 0, height = 0;
    CTWAINContainer* area = Find(m_pDS, ICAP_EXT_BARCODEAREA);
    FrameValue frame{};
    // These lookups run for every mode value, so the unit, the frame size and the area must be
    // available even when the area needs no filling. The kind test comes before the cast that
    // relies on it.
    if (m_pDS->getCurrentUnits(ICAP_EXT_BARCODEAREAUNIT, &units, &x, &y) != TWRC_SUCCESS ||
        !getCurrentSettableFrameSize(m_pDS, width, height, false, true, true) || !area ||
        area->GetContainerKind() != CONTAINER_KIND_FRAME || !static_cast<CTWAINContainerFrame*>(area)->GetCurrent(frame))
        return Refuse(cc, TWCC_BUMMER);
    const bool zero = frame.left == 0 && frame.top == 0 && frame.right == 0 && frame.bottom == 0;
    if (value != 1 || !zero) return TWRC_SUCCESS;
    NewReply r;
    uint8_t* p = r.Open(18);
    if (!p) return Refuse(cc, TWCC_LOWMEMORY);
    Put16(p, TWTY_FRAME);
    // The frame's edges sit at offsets 2, 6, 10 and 14, so width becomes the right edge and height
    // the bottom edge. Both are converted from 1/1200 inch to the unit selected for the area.
    PutFix32(p + 10, ConvertUnits(width, UNITS_1200DPI, units, x));
    PutFix32(p + 14, ConvertUnits(height, UNITS_1200DPI, units, x));
    OwnedCapability full(ICAP_EXT_BARCODEAREA, TWON_ONEVALUE, r.Close());
    return area->Set(&full.cap, cc, callMode);
}

// ---- frames in their own units ----

CTWAIN_ICAP_EXT_FRAMES_INDUNIT::CTWAIN_ICAP_EXT_FRAMES_INDUNIT(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                               TW_UINT16 conType, TARGET_STREAM stream,
                                                               TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                               TW_UINT32 twqcMask)
    : CTWAINContainerFrame(capId, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

namespace {

// Runs body on ICAP_FRAMES with the frames unit's units; false when either
// is missing.
template <class Body>
bool WithFramesUnits(CTWAINDS_Vondra* ds, int& units, Body body) {
    // Lends ICAP_FRAMES the unit chosen by ICAP_EXT_FRAMESUNIT for the duration of body. On
    // success units holds that unit for the caller's further use; on a false return body has not
    // run.
    CTWAINContainer* f = Find(ds, ICAP_FRAMES);
    float x = 0, y = 0;
    if (!f || f->GetContainerKind() != CONTAINER_KIND_FRAME ||
        ds->getCurrentUnits(ICAP_EXT_FRAMESUNIT, &units, &x, &y) != TWRC_SUCCESS)
        return false;
    auto* frames = static_cast<CTWAINContainerFrame*>(f);
    TW_UINT32 savedUnits = 0;
    float savedX = 0, savedY = 0;
    // The container's own unit is saved before it is overwritten and put back after body, so that
    // direct use of ICAP_FRAMES keeps its own unit.
    frames->GetUnitInfo(savedUnits, savedX, savedY);
    frames->SetUnitInfo(static_cast<TW_UINT32>(units), x, y);
    body(frames);
    frames->SetUnitInfo(savedUnits, savedX, savedY);
    return true;
}

}  // namespace

// Lets ICAP_FRAMES build the reply in the borrowed unit. Replies in units other than pixels are
// returned unchanged; for pixels each edge is passed through FloatToFIX32_Scaling afterwards.
TW_HANDLE CTWAIN_ICAP_EXT_FRAMES_INDUNIT::GetContainer(TW_UINT16 msg, int callMode) {
    TW_HANDLE h = nullptr;
    int units = 0;
    if (!WithFramesUnits(m_pDS, units, [&](CTWAINContainerFrame* f) { h = f->GetContainer(msg, callMode); }))
        return nullptr;
    if (units != TWUN_PIXELS || !h) return h;
    CTWAINContainer* f = Find(m_pDS, ICAP_FRAMES);
    // The layout of the reply depends on the container form ICAP_FRAMES uses for this message,
    // which the handle alone does not tell.
    const TW_UINT16 form = f ? f->GetConType(msg) : TWON_ONEVALUE;
    auto* p = static_cast<uint8_t*>(_DSM_LockMemory(h));
    if (!p) return h;
    // Bytes ahead of the first frame: 14 in an enumeration with its count and two indexes, 6 in an
    // array with its count, 2 for a single value, which has no count to read.
    const size_t head = form == TWON_ENUMERATION ? 14 : form == TWON_ARRAY ? 6 : 2;
    const TW_UINT32 n = form == TWON_ONEVALUE ? 1 : Get32(p + 2);
    // A frame is four 4-byte edges, so n frames make 4 * n numbers; two frames in an enumeration
    // fill offsets 14 to 45.
    for (TW_UINT32 i = 0; i < 4 * n; ++i) {
        uint8_t* edge = p + head + 4 * i;
        const TW_FIX32 f32 = m_pDS->FloatToFIX32_Scaling(GetFix32(edge), units, callMode);
        std::memcpy(edge, &f32, 4);
    }
    _DSM_UnlockMemory(h);
    return h;
}

// The frames are stored in ICAP_FRAMES, read in the borrowed unit, and its return code is passed
// on. TWCC_BUMMER is reported when the frames or their unit are unavailable.
TW_UINT16 CTWAIN_ICAP_EXT_FRAMES_INDUNIT::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    TW_UINT16 rc = TWRC_FAILURE;
    int units = 0;
    if (!WithFramesUnits(m_pDS, units, [&](CTWAINContainerFrame* f) { rc = f->Set(capability, cc, callMode); }))
        return Refuse(cc, TWCC_BUMMER);
    return rc;
}

// Resets ICAP_FRAMES itself, because the frames are kept there. No unit is lent since no lengths
// are exchanged.
bool CTWAIN_ICAP_EXT_FRAMES_INDUNIT::Reset() {
    CTWAINContainer* f = Find(m_pDS, ICAP_FRAMES);
    return f && f->Reset();
}
