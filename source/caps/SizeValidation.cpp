// Validation of lengths, offsets, frames, resolutions, supported sizes and
// camera switches: the caller's value is converted from its unit into
// 1/1200 inch, checked against the limits of the model, the feed and the
// current paper, and (for lengths and frames) stored in every stream that
// shares the capability.
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapsHelpers.h"
#include "source/caps/Refdat.h"
#include "source/caps/ValidationSupport.h"
#include "source/caps/classes/CapabilityClasses.h"
#include "source/caps/classes/ClassSupport.h"
#include "source/core/CustomVocabulary.h"

#include <algorithm>
#include <cstring>

using namespace twsource::caps::validation;
using twsource::caps::Get16;
using twsource::caps::Get32;
using twsource::classes::CurrentFloat;
using twsource::classes::CurrentInt;
using twsource::classes::Find;

namespace {

// Tolerance in 1/1200 inch for values that land just past a limit after unit conversion. With a
// limit of 1000, a converted 1000.3 is treated as 1000, while 1000.5 stays above the limit and
// meets the normal range test.
constexpr float kSnap = 0.4f;

using twsource::caps_helpers::ScannerType;

// Container items start at byte 2, 6 or 14 of the data, so a FIX32 may not be 4-byte aligned.
// Copying the bytes avoids a misaligned read.
TW_FIX32 Fix32At(const uint8_t* p) {
    TW_FIX32 f{};
    std::memcpy(&f, p, 4);
    return f;
}

// The FIX32 of a one-value: TWCC_CAPBADOPERATION for another container,
// BADVALUE for another item type.
TW_INT16 ReadFix32One(TW_UINT16 t, const void* d, TW_FIX32& f) {
    // The container type is tested before the pointer, so a wrong container with null data answers
    // bad operation, not bad value.
    if (t != TWON_ONEVALUE) return BadOperation();
    if (!d) return BadValue();
    const auto* b = static_cast<const uint8_t*>(d);
    // A one-value is a 16-bit item type followed directly by the item, hence the value at byte 2.
    if (Get16(b) != TWTY_FIX32) return BadValue();
    f = Fix32At(b + 2);
    return TWRC_SUCCESS;
}

// Limits of one length and how each call mode treats them.
struct LengthRule {
    // Capability whose current value gives the unit of the caller's number.
    TW_UINT16 unitCap;
    // When set, a CALLMODE_SOURCE value is taken as already being in 1/1200 inch and the unit
    // capability is ignored.
    bool mode2In1200;
    bool useX;           // horizontal length (X resolution)
    // Both limits are in 1/1200 inch, since they are compared after the conversion.
    float low, high;
    // When set, a value above high passes in these two modes and is stored as given; only the
    // profile mode still clamps it.
    bool refuseOnlyNegative = false;  // modes 0 and 2
    // A negative value means "use low". Zero or more replaces low, but only as the floor of the
    // profile clamp.
    float profileLow = -1.0f;         // mode 3 low clamp when not low
};

}  // namespace

// The common scheme of the length validators; the value in 1/1200 inch is
// stored into storeId when store is set.
static TW_INT16 ValidateLength(CTWAINDS_Vondra* ds, TW_UINT16 storeId, TW_UINT16 t, void* d, int callMode,
                               const LengthRule& rule, bool store) {
    // The steps are: read the unit and resolutions, decode the item, convert, snap, apply the
    // mode's policy, then store. A unit lookup failure is returned before the caller's data is
    // looked at, with the condition code getCurrentUnits has set.
    int units = 0;
    float xr = 0.0f, yr = 0.0f;
    if (const TW_INT16 rc = ds->getCurrentUnits(rule.unitCap, &units, &xr, &yr)) return rc;
    // This must follow getCurrentUnits, which would otherwise overwrite the forced unit; the
    // resolutions it read are still used below.
    if (callMode == CALLMODE_SOURCE && rule.mode2In1200) units = UNITS_1200DPI;
    TW_FIX32 f{};
    if (const TW_INT16 rc = ReadFix32One(t, d, f)) return rc;
    float v = ConvertUnits(ds->FIX32ToFloat_Scaling(f, units, callMode), units, UNITS_1200DPI, rule.useX ? xr : yr);
    // Snapping comes before the range test so that rounding in the conversion does not refuse a
    // value meant to equal a limit. With low at 0, -0.3 becomes 0 and is accepted even by the
    // negative-only test.
    if (v > rule.high && v <= rule.high + kSnap) v = rule.high;
    if (v < rule.low && v >= rule.low - kSnap) v = rule.low;
    // Application and source values are refused when out of range, and profile values are pulled
    // into range. With a profile low of 1200 and a high of 40000, a profile's 600 becomes 1200 and
    // 50000 becomes 40000. CALLMODE_GUI matches neither branch, so its value goes on with nothing
    // but the snap applied.
    if (callMode == CALLMODE_APPLICATION || callMode == CALLMODE_SOURCE) {
        if (rule.refuseOnlyNegative ? v < 0.0f : (v < rule.low || v > rule.high)) return BadValue();
    } else if (callMode == CALLMODE_PROFILE) {
        v = std::clamp(v, rule.profileLow >= 0.0f ? rule.profileLow : rule.low, rule.high);
    }
    // Without store the call is a pure check and no container is touched.
    if (!store) return TWRC_SUCCESS;
    // The target container is looked up with CALLMODE_GUI whatever mode the value came in with;
    // callMode governs only the conversion and the range policy.
    CTWAINContainer* c = ds->findCapability(storeId, true, CALLMODE_GUI);
    if (!c || !ds->MultiStreamFloatCapSetCurrent(c, v)) return Bummer();
    return TWRC_SUCCESS;
}

// Trim size is a horizontal length from 0 up to the model's maximum, so the X resolution takes
// part in the conversion.
TW_INT16 CTWAINDS_Vondra::validateTrimSize(TW_UINT16 t, void* d, int callMode) {
    const LengthRule rule{ICAP_EXT_TRIMSIZEUNIT, true, true, 0.0f, CRefdat::getMaxTrimSize()};
    return ValidateLength(this, ICAP_EXT_TRIMSIZE, t, d, callMode, rule, true);
}

// The store flag also selects the unit: a value to be stored is read in the print position unit, a
// value that is only checked in ICAP_UNITS. The limit is fetched first, and failing to get it ends
// the call before the data is read.
TW_INT16 CTWAINDS_Vondra::validatePrinterVerticalOffset(TW_UINT16 t, void* d, bool store, int callMode) {
    uint32_t maximum = 0;
    if (!getPrinterVerticalOffsetMax(&maximum)) return Bummer();
    const LengthRule rule{store ? ICAP_EXT_PRINTPOSITIONUNIT : ICAP_UNITS, true, false, 0.0f,
                          static_cast<float>(maximum)};
    return ValidateLength(this, CAP_PRINTERVERTICALOFFSET, t, d, callMode, rule, store);
}

// One validator serves both axes. The X offset id selects the X maximum and X resolution; another
// id is handled as the vertical offset, and capId is also the capability that gets stored.
TW_INT16 CTWAINDS_Vondra::validateDigitalEndorserOffset(TW_UINT16 capId, TW_UINT16 t, void* d, int callMode) {
    uint32_t xMax = 0, yMax = 0;
    if (!getDigitalEndorserOffsetMax(&xMax, &yMax)) return Bummer();
    const bool x = capId == ICAP_EXT_DIGITALENDORSERXOFFSET;
    const LengthRule rule{ICAP_EXT_DIGITALENDORSERPOSITIONUNIT, true, x, 0.0f, static_cast<float>(x ? xMax : yMax)};
    return ValidateLength(this, capId, t, d, callMode, rule, true);
}

// Application and source values need only be non-negative, while a profile value is clamped to
// 1200 (one inch) up to the model's high limit. So 600 is stored as 600 from an application but as
// 1200 from a profile.
TW_INT16 CTWAINDS_Vondra::validateMultifeedModechangeSize(TW_UINT16 t, void* d, int callMode) {
    uint32_t low = 0, high = 0;
    if (!getMultifeedModechangeSizeRange(&low, &high)) return Bummer();
    LengthRule rule{ICAP_EXT_MULTIFEED_MODECHANGE_SIZEUNIT, true, false, 0.0f, static_cast<float>(high)};
    rule.refuseOnlyNegative = true;
    rule.profileLow = 1200.0f;
    return ValidateLength(this, ICAP_EXT_MULTIFEED_MODECHANGE_SIZE, t, d, callMode, rule, true);
}

// Follows the same policy as validateMultifeedModechangeSize, with its own unit, range source and
// target capability.
TW_INT16 CTWAINDS_Vondra::validateAutomaticcolorbylengthSize(TW_UINT16 t, void* d, int callMode) {
    uint32_t low = 0, high = 0;
    if (!getAutomaticcolorbylengthSizeRange(&low, &high)) return Bummer();
    LengthRule rule{ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZEUNIT, true, false, 0.0f, static_cast<float>(high)};
    rule.refuseOnlyNegative = true;
    rule.profileLow = 1200.0f;
    return ValidateLength(this, ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE, t, d, callMode, rule, true);
}

// Width and length share this check, and capId picks the limits and the axis. Here a source-mode
// value is still read in the clipping unit, because mode2In1200 is false.
TW_INT16 CTWAINDS_Vondra::validateCarriersheetClippingSize(TW_UINT16 capId, TW_UINT16 t, void* d, int callMode) {
    tagCUSTOMPAPER limits{};
    CRefdat::getCarriersheetCustumPaperSize(&limits);
    const bool width = capId == ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH;
    TW_FIX32 f{};
    if (const TW_INT16 rc = ReadFix32One(t, d, f)) return rc;
    // This test must precede ValidateLength, whose profile clamp would raise a negative size to
    // the minimum instead of refusing it. The item is therefore decoded twice, once here and once
    // there.
    if (FIX32ToFloat(f) < 0.0f) return BadValue();  // negative in the caller's unit, every mode
    const LengthRule rule{ICAP_EXT_CARRIERSHEETCLIPPINGUNIT, false, width,
                          static_cast<float>(width ? limits.MinWidth : limits.MinLength),
                          static_cast<float>(width ? limits.MaxWidth : limits.MaxLength)};
    return ValidateLength(this, capId, t, d, callMode, rule, true);
}

// Long page sizes have a lower bound only: zero and above is stored in each call mode, with no
// upper limit and no snapping, so even -0.1 is refused. The unit is ICAP_UNITS in each mode, and
// an id other than the two long page ids fails before anything is read.
TW_INT16 CTWAINDS_Vondra::validateLongPageSizes(TW_UINT16 capId, TW_UINT16 t, void* d, int callMode) {
    if (capId != ICAP_EXT_LONGPAGEWIDTH && capId != ICAP_EXT_LONGPAGELENGTH) return Bummer();
    int units = 0;
    float xr = 0.0f, yr = 0.0f;
    if (const TW_INT16 rc = getCurrentUnits(ICAP_UNITS, &units, &xr, &yr)) return rc;
    TW_FIX32 f{};
    if (const TW_INT16 rc = ReadFix32One(t, d, f)) return rc;
    const float v = ConvertUnits(FIX32ToFloat_Scaling(f, units, callMode), units, UNITS_1200DPI,
                                 capId == ICAP_EXT_LONGPAGEWIDTH ? xr : yr);
    if (v < 0.0f) return BadValue();
    CTWAINContainer* c = findCapability(capId, true, CALLMODE_GUI);
    if (!c || !MultiStreamFloatCapSetCurrent(c, v)) return Bummer();
    return TWRC_SUCCESS;
}

// Checks the four filler sizes as a group and stores nothing itself.
TW_INT16 CTWAINDS_Vondra::validatePageEdgeFiller(TW_UINT16 t, void* d, int callMode) {
    if (t != TWON_ARRAY) return BadOperation();
    if (!d) return BadValue();
    const auto* b = static_cast<const uint8_t*>(d);
    // An array is a 16-bit type, a 32-bit count and then the items, so the sizes start at byte 6.
    // Exactly four are required because the loop below reads four without looking at the count
    // again.
    if (Get16(b) != TWTY_FIX32 || Get32(b + 2) != 4) return BadValue();
    // For these two modes the shape of the array is all that is checked; the sizes are not
    // compared with the maximum.
    if (callMode == CALLMODE_GUI || callMode == CALLMODE_PROFILE) return TWRC_SUCCESS;
    int units = 0;
    float xr = 0.0f, yr = 0.0f;
    if (const TW_INT16 rc = getCurrentUnits(ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, &units, &xr, &yr)) return rc;
    const float top = CRefdat::getMaxPageEdgeFillerSize();
    // Items 0 and 2 are converted with the X resolution, items 1 and 3 with the Y resolution. One
    // size out of range refuses the whole array, and only the upper limit has a snap.
    for (int i = 0; i < 4; ++i) {
        float v = ConvertUnits(FIX32ToFloat_Scaling(Fix32At(b + 6 + 4 * i), units, callMode), units, UNITS_1200DPI,
                               i % 2 == 0 ? xr : yr);
        if (v > top && v <= top + kSnap) v = top;
        if (v < 0.0f || v > top) return BadValue();
    }
    return TWRC_SUCCESS;
}

// ---- paper width, length, feeder and resolution ----

TW_INT16 CTWAINDS_Vondra::validateFdRsPsCaps(TW_UINT16 capId, TW_UINT16 t, void* d, int callMode) {
    // Feeder, resolution and paper size changes share one routine because the custom paper limits
    // depend on feeder state and resolution. The new value replaces the stored one in that
    // calculation. Paper widths and lengths end in a store, whereas feeder and resolution changes
    // are only checked.
    const bool isFeeder = capId == CAP_FEEDERENABLED;
    const bool isResolution = capId == ICAP_XRESOLUTION || capId == ICAP_YRESOLUTION;
    const bool isWidth = capId == ICAP_EXT_PAPERWIDTH || capId == ICAP_EXT_PAPERWIDTH_INDUNIT;
    const bool indUnit = capId == ICAP_EXT_PAPERWIDTH_INDUNIT || capId == ICAP_EXT_PAPERLENGTH_INDUNIT;
    // With a named paper size selected, the custom width and length are not in use, so a feeder or
    // resolution change has nothing to be checked against and passes at once.
    if (isFeeder || isResolution) {
        TW_UINT32 size = 0;
        if (!CurrentInt(this, ICAP_SUPPORTEDSIZES, size)) return Bummer();
        if (size != TWSS_NONE) return TWRC_SUCCESS;
    }
    int units = 0;
    float xr = 0.0f, yr = 0.0f;
    // The condition groups as (indUnit or GUI mode), so either one selects the paper size unit;
    // other calls use ICAP_UNITS.
    const TW_UINT16 unitCap = indUnit || callMode == CALLMODE_GUI ? ICAP_EXT_PAPERSIZEUNIT : ICAP_UNITS;
    if (const TW_INT16 rc = getCurrentUnits(unitCap, &units, &xr, &yr)) return rc;
    if (callMode == CALLMODE_SOURCE) units = UNITS_1200DPI;

    TW_UINT32 feederValue = 0;
    if (!CurrentInt(this, CAP_FEEDERENABLED, feederValue)) return Bummer();
    bool feeder = feederValue != 0;
    // Starting value for the limit lookup: X resolution for a width, Y resolution for the rest. A
    // resolution change overwrites it with the caller's value below.
    float resolution = isWidth ? xr : yr;
    // A value of -1 marks "not being set"; at most one of the two is filled in.
    float newLength = -1.0f, newWidth = -1.0f;
    if (isFeeder) {
        TW_UINT32 v = 0;
        if (const TW_INT16 rc = ReadValue(t, d, true, false, v)) return rc;
        feeder = v != 0;
    } else if (isResolution) {
        if (!d) return BadValue();
        const auto* b = static_cast<const uint8_t*>(d);
        if (Get16(b) != TWTY_FIX32) return BadValue();
        // In a range, minimum, maximum, step and default take bytes 2 to 17, so the current value
        // sits at byte 18. Only the current value counts here, not the whole span of the range.
        if (t == TWON_ONEVALUE) resolution = FIX32ToFloat(Fix32At(b + 2));
        else if (t == TWON_RANGE) resolution = FIX32ToFloat(Fix32At(b + 18));
        else if (t == TWON_ENUMERATION) {
            // A list has its count at byte 2, current index at byte 6, default index at byte 10
            // and items from byte 14. The index test keeps the read inside the list: with three
            // items, index 2 reads byte 22 and index 3 is refused.
            const TW_UINT32 n = Get32(b + 2), at = Get32(b + 6);
            if (n == 0 || at >= n) return BadValue();
            resolution = FIX32ToFloat(Fix32At(b + 14 + 4 * at));
        } else {
            return BadOperation();
        }
    } else {
        TW_FIX32 f{};
        if (const TW_INT16 rc = ReadFix32One(t, d, f)) return rc;
        const float v = ConvertUnits(FIX32ToFloat_Scaling(f, units, callMode), units, UNITS_1200DPI, resolution);
        (isWidth ? newWidth : newLength) = v;
    }
    if (!m_Refdat) return Bummer();
    tagCUSTOMPAPER limits{};
    // The limits are taken for the feeder state and resolution that would apply after the change,
    // not for the ones stored now.
    m_Refdat->getCustumPaperSize(&limits, feeder, resolution, false);
    uint32_t scanWidth = 0, scanLength = 0;
    m_Refdat->getScanSize(feeder, &scanWidth, &scanLength);
    // Only a length can enter this block. One up to 0.4 over the scan length becomes the scan
    // length before clamping, so rounding alone is not treated as an excess over that length.
    if (newLength >= 0.0f || (!isWidth && !isFeeder && !isResolution)) {
        const float top = static_cast<float>(scanLength);
        if (newLength >= top && newLength <= top + kSnap) newLength = top;
    }
    float value = isWidth ? newWidth : newLength;
    if (!isFeeder && !isResolution) {
        // Both the raw number and the converted one are tested, so a size that is negative in the
        // caller's unit is refused in each mode rather than clamped to the minimum.
        if (FIX32ToFloat(Fix32At(static_cast<const uint8_t*>(d) + 2)) < 0.0f || value < 0.0f) return BadValue();
        const float clamped =
            isWidth ? std::clamp(value, static_cast<float>(limits.MinWidth), static_cast<float>(limits.MaxWidth))
                    : std::clamp(value, static_cast<float>(limits.MinLength), static_cast<float>(limits.MaxLength));
        // An application's size outside what the model scans at this feed
        // and resolution is corrected to the nearest limit and the set
        // answers TWRC_CHECKSTATUS, as the device's own size check does;
        // kept as given, it would be cut short or refused at scan time.
        const bool corrected = callMode == CALLMODE_APPLICATION && clamped != value;
        // With a maximum width of 10200, a width of 12000 is stored as 10200 from the GUI or a
        // profile with plain success, and from an application with TWRC_CHECKSTATUS. A source-mode
        // value is stored unclamped.
        if (callMode == CALLMODE_GUI || callMode == CALLMODE_PROFILE || corrected) value = clamped;
        CTWAINContainer* c = findCapability(capId, true, CALLMODE_GUI);
        if (!c || !MultiStreamFloatCapSetCurrent(c, value)) return Bummer();
        return corrected ? Refusal(TWCC_BADVALUE, TWRC_CHECKSTATUS) : TWRC_SUCCESS;
    }
    // A feeder or resolution change: the stored width and length stay as they are.
    float w = 0.0f, l = 0.0f;
    // Only a negative stored width or length refuses the change.
    if (!CurrentFloat(Find(this, ICAP_EXT_PAPERWIDTH), w) || !CurrentFloat(Find(this, ICAP_EXT_PAPERLENGTH), l))
        return Bummer();
    return w < 0.0f || l < 0.0f ? BadValue() : TWRC_SUCCESS;
}

// ---- resolutions ----

TW_INT16 CTWAINDS_Vondra::validateResolution(TW_UINT16 t, void* d) {
    // A resolution of zero or below is no resolution: it is refused, not
    // coerced to the model's minimum.
    if (t == TWON_ONEVALUE) {
        // Only a FIX32 at or below zero is refused at this point. A one-value of another item
        // type, or one above the model's maximum, passes this check.
        if (!d) return BadValue();
        const auto* b = static_cast<const uint8_t*>(d);
        return Get16(b) == TWTY_FIX32 && FIX32ToFloat(Fix32At(b + 2)) <= 0.0f ? BadValue() : TWRC_SUCCESS;
    }
    // A range is accepted without looking at its data.
    if (t == TWON_RANGE) return TWRC_SUCCESS;
    if (t != TWON_ENUMERATION) return BadOperation();
    if (!d) return BadValue();
    const auto* b = static_cast<const uint8_t*>(d);
    // The current and default indexes must both lie inside the list, because PreSetResolution
    // later uses them without testing them again.
    const TW_UINT32 n = Get32(b + 2), at = Get32(b + 6), def = Get32(b + 10);
    if (Get16(b) != TWTY_FIX32 || n == 0 || at >= n || def >= n) return BadValue();
    for (TW_UINT32 i = 0; i < n; ++i) {
        const float r = FIX32ToFloat(Fix32At(b + 14 + 4 * i));
        // The X limits are applied to each item whichever axis is being set. With limits of 100
        // and 600, the list 200, 300, 600 passes, while 200, 1200 passes only in the expanded
        // resolution mode, which admits exactly 1200 as an extra.
        const bool inModel = r >= m_MinXResolution && r <= m_MaxXResolution;
        if (!inModel && !(r == 1200.0f && isExpandResolutionMode())) return BadValue();
    }
    return TWRC_SUCCESS;
}

// Makes the stored resolution containers match the form of the incoming value: a range needs range
// containers, a list needs list containers holding the caller's items. List data is read here
// without checks, so it must have been through validateResolution first.
TW_INT16 CTWAINDS_Vondra::PreSetResolution(TW_UINT16 t, void* d) {
    if (t == TWON_ONEVALUE) return TWRC_SUCCESS;
    CTWAINContainer* x = findCapability(ICAP_XRESOLUTION, true, CALLMODE_GUI);
    if (!x) return Refusal(TWCC_CAPUNSUPPORTED);
    // The stream's distance from the first stream is added to the base keys of the internal map.
    // For distance 4 the range pair is 0xC004 and 0xC204, the list pair 0xC104 and 0xC304. Side or
    // device targets have no such containers and are refused.
    const TARGET_STREAM stream = x->GetStream();
    if (stream < TARGET_STREAM_FIRST || stream > TARGET_STREAM_LAST) return Refusal(TWCC_CAPUNSUPPORTED);
    const auto offset = static_cast<TW_UINT16>(stream - TARGET_STREAM_FIRST);
    const TW_UINT16 form = x->GetConType(MSG_GET);
    auto internal = [this](TW_UINT16 key) -> CTWAINContainer* {
        // Uses find rather than operator[], which would insert a null entry for an unknown key.
        const auto it = m_InternalCapMap.find(key);
        return it == m_InternalCapMap.end() ? nullptr : it->second;
    };
    // The stream's two resolution entries point at the containers kept under xKey and yKey.
    auto swapIn = [&](TW_UINT16 xKey, TW_UINT16 yKey) {
        // Both replacements are looked up before anything is erased, so a missing one leaves the
        // map as it was.
        CTWAINContainer* nx = internal(static_cast<TW_UINT16>(xKey + offset));
        CTWAINContainer* ny = internal(static_cast<TW_UINT16>(yKey + offset));
        if (!nx || !ny) return false;
        eraseResolutionCap(ICAP_XRESOLUTION, stream);
        eraseResolutionCap(ICAP_YRESOLUTION, stream);
        // The map gains a second pointer to a container the internal map also holds. destroyCap
        // relies on collecting pointers in a set to delete such a container once.
        m_CapMap.emplace(ICAP_XRESOLUTION, nx);
        m_CapMap.emplace(ICAP_YRESOLUTION, ny);
        return true;
    };
    if (t == TWON_RANGE) {
        if (form == TWON_RANGE) return TWRC_SUCCESS;
        if (!swapIn(0xC000, 0xC200) || !findCapability(ICAP_XRESOLUTION, true, CALLMODE_GUI) ||
            !findCapability(ICAP_YRESOLUTION, true, CALLMODE_GUI))
            return Refusal(TWCC_LOWMEMORY);
        return TWRC_SUCCESS;
    }
    if (t != TWON_ENUMERATION) return BadOperation();
    // Swapping is needed only when a range is in place; list containers already there are refilled
    // below.
    if (form == TWON_RANGE && !swapIn(0xC100, 0xC300)) return Refusal(TWCC_LOWMEMORY);
    const auto* b = static_cast<const uint8_t*>(d);
    const TW_UINT32 n = Get32(b + 2), at = Get32(b + 6), def = Get32(b + 10);
    // The X and Y lists receive the same items, default and current value, so a list set on one
    // axis changes both.
    for (TW_UINT16 key : {TW_UINT16{0xC100}, TW_UINT16{0xC300}}) {
        CTWAINContainer* c = internal(static_cast<TW_UINT16>(key + offset));
        // The kind must be confirmed before the static_cast, which checks nothing at run time.
        if (!c || c->GetContainerKind() != CONTAINER_KIND_FIX32) return Refusal(TWCC_LOWMEMORY);
        auto* e = static_cast<CTWAINContainerFix32*>(c);
        e->Clear();
        for (TW_UINT32 i = 0; i < n; ++i)
            if (!e->AddItem(FIX32ToFloat(Fix32At(b + 14 + 4 * i)), i == def)) return Refusal(TWCC_LOWMEMORY);
        // The current value is set after the items are in, and it is passed by value, not by
        // index.
        if (!e->SetCurrent(FIX32ToFloat(Fix32At(b + 14 + 4 * at)))) return Refusal(TWCC_LOWMEMORY);
    }
    return TWRC_SUCCESS;
}

// ---- frames ----

TW_INT16 CTWAINDS_Vondra::validateFrames(TW_UINT16 capId, TW_UINT16 t, void* d, int callMode) {
    // Accepts exactly one frame, converts its four edges, checks or adjusts them against the
    // scannable area and stores the result.
    const uint8_t* frame = nullptr;
    if (!d && (t == TWON_ONEVALUE || t == TWON_ENUMERATION)) return BadValue();
    const auto* b = static_cast<const uint8_t*>(d);
    if (t == TWON_ONEVALUE) {
        frame = b + 2;
    } else if (t == TWON_ENUMERATION) {
        // A list is allowed only as another wrapping of a single frame: one item, current index 0.
        if (Get32(b + 2) != 1 || Get32(b + 6) != 0) return BadValue();
        frame = b + 14;
    } else {
        return BadValue();
    }
    if (Get16(b) != TWTY_FRAME) return BadValue();
    int units = 0;
    float xr = 0.0f, yr = 0.0f;
    const TW_UINT16 unitCap = capId == ICAP_FRAMES ? ICAP_UNITS : ICAP_EXT_FRAMESUNIT;
    if (const TW_INT16 rc = getCurrentUnits(unitCap, &units, &xr, &yr)) return rc;
    // The frame is four FIX32 values in the order left, top, right, bottom, so edge 2 is read 8
    // bytes in. Horizontal edges take the X resolution, vertical ones the Y resolution.
    auto edge = [&](int i, float r) {
        return ConvertUnits(FIX32ToFloat_Scaling(Fix32At(frame + 4 * i), units, callMode), units, UNITS_1200DPI, r);
    };
    float left = edge(0, xr), top = edge(1, yr), right = edge(2, xr), bottom = edge(3, yr);

    TW_UINT32 feeder = 0;
    if (!m_Refdat || !CurrentInt(this, CAP_FEEDERENABLED, feeder)) return Bummer();
    uint32_t minW = 0, minL = 0;
    m_Refdat->getMinScanSize(feeder != 0, &minW, &minL);
    // This applies in each mode, before any adjustment. The 2-unit allowance covers rounding of
    // two converted edges: with a minimum width of 1200, a frame 1198 wide still passes.
    if (left < 0.0f || top < 0.0f || right < left || bottom < top || right - left < static_cast<float>(minW) - 2.0f ||
        bottom - top < static_cast<float>(minL) - 2.0f)
        return BadValue();
    float w = 0.0f, h = 0.0f;
    if (!getCurrentSettableFrameSize(&w, &h, false, true, true)) return Bummer();
    if (right > w && right <= w + kSnap) right = w;
    if (bottom > h && bottom <= h + kSnap) bottom = h;
    // GUI and profile frames are grown to at least 1200 units, first to the right and down, then
    // back from the border if there is no room. With a width limit of 10200, left 9600 and right
    // 10200 become 10800, are cut to 10200, and left moves to 9000. The order matters, since the
    // last step corrects what the cut took away.
    if (callMode == CALLMODE_GUI || callMode == CALLMODE_PROFILE) {
        if (right - left < 1200.0f) right = left + 1200.0f;
        if (bottom - top < 1200.0f) bottom = top + 1200.0f;
        right = std::min(right, w);
        bottom = std::min(bottom, h);
        if (right - left < 1200.0f) left = std::max(0.0f, right - 1200.0f);
        if (bottom - top < 1200.0f) top = std::max(0.0f, bottom - 1200.0f);
    } else if (right > w || bottom > h) {
        return BadValue();
    }
    // The frame is stored in ICAP_FRAMES whichever capId came in; capId only chose the unit.
    CTWAINContainer* c = findCapability(ICAP_FRAMES, true, CALLMODE_GUI);
    if (!c || !MultiStreamFrameCapSet(c, left, top, right, bottom)) return Bummer();
    return TWRC_SUCCESS;
}

// ---- supported sizes ----

TW_INT16 CTWAINDS_Vondra::validateSupportedSizes(TW_UINT16 t, void* d, int callMode) {
    // A list is checked item by item against model, feeder and resolution. For other containers
    // the one effect is noting an application's request for a custom size.
    if (t == TWON_ENUMERATION) {
        if (!d) return BadValue();
        CTWAINContainer* sizes = Find(this, ICAP_SUPPORTEDSIZES);
        TW_UINT32 feederValue = 0;
        if (!sizes || !CurrentInt(this, CAP_FEEDERENABLED, feederValue)) {
            // With no size container or feeder state to judge by, the list is accepted, and any
            // condition code left by the failed lookup is cleared to match the success result.
            twsource::setConditionCode(TWCC_SUCCESS);
            return TWRC_SUCCESS;
        }
        float r = 0.0f;
        if (const TW_INT16 rc = getUnitAndMaxResolution(ICAP_EXT_PAPERSIZEUNIT, nullptr, &r)) return rc;
        const int type = ScannerType(this);
        const bool lp = type == 1 || type == 2 || type == 3 || type == 5, elp = type == 8, feeder = feederValue != 0;
        const auto* b = static_cast<const uint8_t*>(d);
        const TW_UINT16 itemType = Get16(b);
        const TW_UINT32 n = Get32(b + 2);
        // The comparison is strict, so a resolution equal to the limit is still allowed.
        auto above = [r](uint32_t limit) { return r > static_cast<float>(limit); };
        for (TW_UINT32 i = 0; i < n; ++i) {
            const TW_UINT32 s = ArrayItemToInt(itemType, b + 14, i) & 0xFFFF;
            bool refused = false;
            switch (s) {
            // The first size needs one of the lp models only. The next two also need the feeder
            // and a resolution within their limit.
            case 0x8004: refused = !lp; break;
            case 0x8005: refused = !(lp && feeder) || above(CRefdat::MaxLPResolution); break;
            case 0x8006: refused = !(lp && feeder) || above(CRefdat::MaxLLPResolution); break;
            // These sizes need the feeder and a model outside the lp group. On type 8, 0x8003 is
            // refused outright and 0x800A and 0x8021 to 0x8023 each have their own resolution
            // limit. On the remaining models those four are refused and 0x8003 is limited by
            // resolution; 0x8001 and 0x8002 have no further condition.
            case 0x8001: case 0x8002: case 0x8003: case 0x800A: case 0x8021: case 0x8022: case 0x8023:
                if (lp || !feeder) refused = true;
                else if (elp)
                    refused = s == 0x8003 || (s == 0x800A && above(CRefdat::MaxELPResolution1)) ||
                              (s == 0x8021 && above(CRefdat::MaxELPResolution4)) ||
                              (s == 0x8022 && above(CRefdat::MaxELPResolution3)) ||
                              (s == 0x8023 && above(CRefdat::MaxELPResolution2));
                else
                    refused = s == 0x800A || s == 0x8021 || s == 0x8022 || s == 0x8023 ||
                              (s == 0x8003 && above(CRefdat::MaxLLPResolution));
                break;
            default: break;
            }
            // One refused size refuses the whole list.
            if (refused) return BadValue();
        }
        return TWRC_SUCCESS;
    }
    if (callMode != CALLMODE_APPLICATION) return TWRC_SUCCESS;
    if (!d) return BadValue();
    const TW_UINT32 value = Get32(static_cast<const uint8_t*>(d) + 2) & 0xFFFF;
    CTWAINContainer* sizes = findCapability(ICAP_SUPPORTEDSIZES, true, callMode);
    // The flag is raised only if the container actually offers TWSS_NONE. The result is success
    // either way.
    if (value == TWSS_NONE && sizes && sizes->GetContainerKind() == CONTAINER_KIND_INT &&
        static_cast<CTWAINContainerInt*>(sizes)->FindIntItem(TWSS_NONE) >= 0)
        m_CustomSizeRequested = true;
    return TWRC_SUCCESS;
}

// ---- cameras ----

TW_INT16 CTWAINDS_Vondra::validateCameraEnabled(TW_UINT16 t, void* d, int callMode) {
    // The first enable from an application or profile replaces the default camera selection: all
    // cameras of the addressed sides go off and the current one comes on. Later calls are only
    // checked here.
    TW_UINT32 value = 0;
    if (const TW_INT16 rc = ReadValue(t, d, true, false, value)) return rc;
    const int side = getCurrentSide();
    const bool first = (callMode == CALLMODE_APPLICATION || callMode == CALLMODE_PROFILE) &&
                       m_CameraFirstEnabledState[side] == CAMERAFIRST_NONE && value != 0;
    // Kept as a lambda so that the refusal is produced only when a check has failed. A profile
    // gets a bad value, other callers a sequence error.
    auto refused = [callMode] { return Refusal(callMode == CALLMODE_PROFILE ? TWCC_BADVALUE : TWCC_CAPSEQERROR); };
    if (!first) return validateCameraEnabledCore(value != 0, callMode, false) ? TWRC_SUCCESS : refused();
    if ((m_ScannerID == 16 || m_ScannerID == 64 || m_ScannerID == 65) && m_IndividualMode == 2) return BadValue();
    if (!validateCameraEnabledCore(1, callMode, true)) return refused();
    TW_UINT32 feeder = 0;
    if (!CurrentInt(this, CAP_FEEDERENABLED, feeder)) return Bummer();
    // Maps the individual mode to the side argument: 0 (both) gives 2, 1 (front) gives 0, and 2
    // (back) gives 1.
    const int settingSide = m_IndividualMode == 0 ? 2 : m_IndividualMode == 1 ? 0 : 1;
    // Clearing must come before enabling, or the camera just switched on would be cleared again.
    if (!setFalseAllCameraCore(settingSide, feeder != 0) ||
        !setValueOneCameraCore(m_CapsetMode[side], 99, m_ColorMode[side], true, feeder != 0))
        return Bummer();
    // Set only after both steps succeeded, so a failed first enable is treated as the first again
    // on the next attempt.
    setCameraFirstEnabledState(CAMERAFIRST_SWITCHED);
    return TWRC_SUCCESS;
}

// Decides whether the current camera may be switched and changes nothing. It counts the enabled
// cameras per side, then runs through the refusal rules.
bool CTWAINDS_Vondra::validateCameraEnabledCore(int enable, int callMode, bool firstEnable) {
    const int side = getCurrentSide();
    const int cs = m_CapsetMode[side], col = m_ColorMode[side];
    // Cameras are laid out by set, then side, then pixel type: set 1, back, pixel 1 is entry 6 + 3
    // + 1 = 10.
    auto on = [this](int capset, int s, int pixel) { return m_CameraEnabled[capset * 6 + s * 3 + pixel] != 0; };
    int total[2] = {}, basic[2] = {};
    for (int s = 0; s < 2; ++s)
        for (int capset = 0; capset < 3; ++capset)
            for (int pixel = 0; pixel < 3; ++pixel)
                if (on(capset, s, pixel)) {
                    ++total[s];
                    if (capset == 0) ++basic[s];
                }
    const bool app = callMode == CALLMODE_APPLICATION;
    // An application may not switch off the last camera. With both sides addressed, the camera is
    // subtracted on each side and at least one must remain. With one side addressed, the call is
    // refused when the other side has none and this is the only one left.
    if (app && enable == 0) {
        if (m_IndividualMode == 0) {
            int left[2] = {total[0] - (on(cs, 0, col) ? 1 : 0), total[1] - (on(cs, 1, col) ? 1 : 0)};
            if (left[0] == 0 && left[1] == 0) return false;
        } else if (total[1 - side] == 0 && total[side] == 1 && on(cs, side, col)) {
            return false;
        }
    }
    // A side may have at most three cameras on. Enabling one that is already on adds nothing and
    // is allowed. The first enable skips this because its caller clears the cameras before
    // switching one on.
    if (!firstEnable && enable == 1) {
        for (int s = 0; s < 2; ++s) {
            if (m_IndividualMode != 0 && s != side) continue;
            if (total[s] >= 3 && !on(cs, s, col)) return false;
        }
    }
    // Guards the last set 0 camera of a side. In setting mode 2 this holds only while cameras of
    // other sets stay on: with one set 0 and one set 1 camera, switching off the set 0 one is
    // refused. In the other setting modes it holds only for the side that mode selects.
    if (app && cs == 0 && enable == 0 && on(0, side, col) && basic[side] == 1) {
        bool applies = true;
        if (m_SettingMode == 2) applies = total[side] != 1;
        else applies = side == (m_SettingMode == 1 ? 1 : 0);
        if (applies) return false;
    }
    // An application's first enable has to address set 0.
    if (app && firstEnable && cs != 0) return false;
    TW_UINT32 feeder = 0;
    if (!CurrentInt(this, CAP_FEEDERENABLED, feeder)) return false;
    // The back side can be enabled only with the feeder on and a device that lists duplex support.
    if (side == 1 && enable == 1) {
        if (feeder == 0) return false;
        if (!isScanctlSupportedCap(CAP_DUPLEX)) return false;
    }
    return true;
}
