// Internal capabilities (read and set only by the source and its settings
// GUI) and the resolution containers of the eighteen image streams: their
// rows for the capability table and the resolution construction.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/caps/CapabilityRows.h"
#include "source/caps/Refdat.h"
#include "source/caps/classes/CapabilityClasses.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"

#include <cstring>
#include <new>
#include <utility>

namespace twsource::captable {
namespace {

using enum RowClass;
using enum RowStreams;
using enum RowWhen;
using enum RowValues;
using enum RowStore;

// The rows are in ascending order of their first number. The two Resolution rows list no items
// because InitializeResolutionCaps creates their containers, the custom one once for each stream.
constexpr CapRow kInternalRows[] = {
    {4, 0xB005, "INTERNAL_CAP_SUPPORTEDCAPS", Int, kU16, kArr, Device, 7, 0, 0x0D, Always, InternalSupportedCaps,
     kNoItems, Internal},
    {50, 0xB011, "INTERNAL_CAP_DIGITALENDORSER", Int, kU32, kOne, Device, 7, 0, 0x1F, Always, Items, L({1}), Internal},
    // Built by the resolution construction (keys 0xC400 + stream - 3, and 0xC600).
    {108, 0xC400, "INTERNAL_ICAP_CUSTOMRESOLUTION", Fix32Range, kFix, kRng, Image, 7, 0, 0x13, Always, Resolution,
     kNoItems, Internal},
    {109, 0xC600, "INTERNAL_ICAP_C600", Fix32, kFix, kEnum, Device, 7, 0, 0x1F, Always, Resolution, kNoItems, Internal},
    {189, 0xB010, "INTERNAL_CAP_ENDORSER", Int, kU32, kOne, Device, 7, 0, 0x1F, EndorserModels, Items, L({1}),
     Internal},
    {240, 0xB00E, "INTERNAL_CAP_OPERATIONPANELMASK", Int, kU16, kOne, Device, 7, 0, 0x0D, Always, OperationPanelMask,
     kNoItems, Internal},
    {276, 0xB001, "INTERNAL_CAP_B001", Int, kU16, kEnum, Device, 7, 0, 0x1F, Always, Items, L({0, 3}), Internal},
    {277, 0xB003, "INTERNAL_CAP_B003", Int, kU16, kEnum, Device, 7, 0, 0x1F, Always, Items, L({0, 1}), Internal},
    {278, 0xB004, "INTERNAL_CAP_PRINTERVOFFSETMAX", Fix32, kFix, kOne, Device, 7, 0, 0x01, Always, Items, L({0}),
     Internal},
    {279, 0xB006, "INTERNAL_CAP_B006", Int, kU16, kEnum, Device, 7, 0, 0x1F, Always, Items, L({0, 1, 2}), Internal},
    {280, 0xB007, "INTERNAL_ICAP_MULTIIMAGESETTING", Bool, kBool, kEnum, Device, 7, 0, 0x1F, Always, Items,
     L({1, 0}, 1), Internal},
    {281, 0xB008, "INTERNAL_ICAP_STREAMNUMBER", Int, kU32, kOne, Device, 7, 0, 0x1F, Always, Items, kNoItems,
     Internal},
    {282, 0xB009, "INTERNAL_ICAP_MULTIPIXELTYPE", Int, kU16, kEnum, Device, 7, 0, 0x1F, Always, Items,
     L({0, 1, 2, 0x9000}, 3), Internal},
    {283, 0xB00A, "INTERNAL_ICAP_CROPPING", Int, kU16, kEnum, Device, 7, 0, 0x1F, Always, Items, kNoItems, Internal},
    {284, 0xB012, "INTERNAL_ICAP_CROPPINGMODE", Int, kU16, kEnum, Device, 7, 0, 0x1F, Always, Items, kNoItems,
     Internal},
    {285, 0xB013, "INTERNAL_ICAP_CROPPINGBGCOLOR", Int, kU16, kEnum, Device, 7, 0, 0x1F, Always, Items, kNoItems,
     Internal},
    {286, 0xB00F, "INTERNAL_CAP_DROPOUTCOLORLIST", Int, kU16, kArr, Device, 7, 0, 0x0D, Always, DropoutColorList,
     kNoItems, Internal},
    {287, 0xB00B, "INTERNAL_ICAP_FRAMESENABLED", Bool, kBool, kEnum, Device, 7, 0, 0x01, Always, Items, kNoItems,
     Internal},
    {288, 0xB00C, "INTERNAL_ICAP_PRESETENABLED", Bool, kBool, kEnum, Device, 7, 0, 0x01, Always, Items, kNoItems,
     Internal},
    {289, 0xB00D, "INTERNAL_ICAP_CARRIERSHEETENABLED", Bool, kBool, kEnum, Device, 7, 0, 0x01, Always, Items,
     kNoItems, Internal},
    {290, 0xB014, "INTERNAL_ICAP_MULTIFEED_MODECHANGE_ENABLED", Bool, kBool, kEnum, Device, 7, 0, 0x01, Always, Items,
     kNoItems, Internal},
};

}  // namespace

// The span refers to a constant array with static lifetime, so it can be kept for as long as the
// program runs.
std::span<const CapRow> InternalCapabilityRows() { return kInternalRows; }

}  // namespace twsource::captable

namespace {

// Internal-map keys of the resolution variants of stream s (3..20).
constexpr TW_UINT16 kXRangeKey = 0xC000, kXEnumKey = 0xC100, kYRangeKey = 0xC200, kYEnumKey = 0xC300,
                    kCustomKey = 0xC400;
// Stream 3 maps to the base itself and stream 20 to base + 17, so kYEnumKey with stream 5 gives
// 0xC302. The bases are 0x100 apart, which keeps the 18 keys of one kind clear of the next; the
// custom keys end at 0xC411, below 0xC600.
constexpr TW_UINT16 KeyOf(TW_UINT16 base, int stream) { return static_cast<TW_UINT16>(base + (stream - 3)); }

// Stores c under key (a key already in use is a failure; c is then deleted).
bool PutInternal(std::map<TW_UINT16, CTWAINContainer*>& map, TW_UINT16 key, CTWAINContainer* c) {
    // A null pointer comes from a failed nothrow allocation, so callers can pass the result of new
    // without testing it first.
    if (!c) return false;
    // emplace never replaces an existing entry. On success the map holds the container; on a
    // duplicate key nothing else refers to it, so it is deleted here.
    if (!map.emplace(key, c).second) {
        delete c;
        return false;
    }
    return true;
}

short LowMemory() {
    twsource::setConditionCode(TWCC_LOWMEMORY);
    return TWRC_FAILURE;
}

}  // namespace

// Reads one X resolution range from the scanner and builds from it the range, enumeration and
// custom containers of each stream, for X and Y alike. The range containers must exist before they
// are entered in m_CapMap. It is meant for an empty set of keys: if they are still in the map, the
// first insertion fails. A failure part way leaves the containers already stored in the maps.
short CTWAINDS_Vondra::InitializeResolutionCaps() {
    // scanctl's X resolution range.
    TW_CAPABILITY answer{};
    short cc = TWCC_SUCCESS;
    if (KvrtwainGetCap(ICAP_XRESOLUTION, &answer, cc) != TWRC_SUCCESS) {
        // Even a failed request may have returned a container, and it has to be freed here.
        if (answer.hContainer) _DSM_Free(answer.hContainer);
        twsource::setConditionCode(cc);
        return TWRC_FAILURE;
    }
    auto* range = static_cast<TW_RANGE*>(_DSM_LockMemory(answer.hContainer));
    if (!range) {
        _DSM_Free(answer.hContainer);
        return LowMemory();
    }
    // Only a TW_RANGE of TW_FIX32 can be read as one; anything else is not a
    // resolution range the table can be built from.
    const bool usable = answer.ConType == TWON_RANGE && range->ItemType == TWTY_FIX32;
    TW_FIX32 fmin{}, fmax{}, fstep{}, fcur{};
    if (usable) {
        // The TW_RANGE fields are 32-bit integers that carry the bits of a TW_FIX32, so the bytes
        // are copied; a plain conversion would treat them as a number.
        std::memcpy(&fmin, &range->MinValue, sizeof fmin);
        std::memcpy(&fmax, &range->MaxValue, sizeof fmax);
        std::memcpy(&fstep, &range->StepSize, sizeof fstep);
        std::memcpy(&fcur, &range->CurrentValue, sizeof fcur);
    }
    // The four values are local copies by now, so the container can go before they are used.
    _DSM_UnlockMemory(answer.hContainer);
    _DSM_Free(answer.hContainer);
    if (!usable) {
        twsource::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    float minValue = FIX32ToFloat(fmin);
    // Scanner type 6 uses a minimum of 50 whatever range was reported. Without reference data the
    // reported minimum stands.
    if (m_Refdat && m_Refdat->getScannerType() == SCANNER_TYPE_6) minValue = 50.0f;
    const float maxValue = FIX32ToFloat(fmax);
    const float step = FIX32ToFloat(fstep);
    const float current = FIX32ToFloat(fcur);
    m_MaxXResolution = maxValue;
    m_MinXResolution = minValue;
    if (step <= 0.0f) {  // a zero step would make every later range walk endless
        twsource::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }

    // Creates an X and a Y range for each of the streams 3 to 20, 36 containers in all. Y gets the
    // same limits, step and current value as X.
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        const auto stream = static_cast<TARGET_STREAM>(s);
        for (auto [capId, key] : {std::pair{ICAP_XRESOLUTION, kXRangeKey}, std::pair{ICAP_YRESOLUTION, kYRangeKey}}) {
            auto* c = new (std::nothrow)
                CTWAIN_ICAP_RESOLUTION_RANGE(this, capId, minValue, maxValue, step, current, stream, 7, 0, 0x1F);
            // A key already in use ends the construction with the same low memory code as a failed
            // allocation.
            if (!PutInternal(m_InternalCapMap, KeyOf(key, s), c)) return LowMemory();
        }
    }
    // The enumeration variants are created alongside the ranges but are stored only in the
    // internal map here; the capability map starts out with the ranges.
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        const auto stream = static_cast<TARGET_STREAM>(s);
        for (auto [capId, key] : {std::pair{ICAP_XRESOLUTION, kXEnumKey}, std::pair{ICAP_YRESOLUTION, kYEnumKey}}) {
            auto* c = new (std::nothrow) CTWAIN_ICAP_RESOLUTION_ENUM(this, capId, TWON_ENUMERATION, stream, 7, 0, 0x1F);
            if (!PutInternal(m_InternalCapMap, KeyOf(key, s), c)) return LowMemory();
        }
    }
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        const auto stream = static_cast<TARGET_STREAM>(s);
        // Both maps now hold the same pointer, so a range container must not be deleted through
        // each of them. at() finds every key because the first loop returned on any failed
        // insertion.
        m_CapMap.emplace(ICAP_XRESOLUTION, m_InternalCapMap.at(KeyOf(kXRangeKey, s)));
        m_CapMap.emplace(ICAP_YRESOLUTION, m_InternalCapMap.at(KeyOf(kYRangeKey, s)));
        // The capability map has many entries under one id, so a lookup by stream checks that this
        // stream's container can really be found.
        if (!findCapfromMultimap(ICAP_XRESOLUTION, stream, FEEDMEDIA_NORMAL) ||
            !findCapfromMultimap(ICAP_YRESOLUTION, stream, FEEDMEDIA_NORMAL))
            return LowMemory();
    }
    // Each stream also gets a custom resolution container with the same limits, with 0x13 as its
    // last argument where the ranges have 0x1F.
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        auto* c = new (std::nothrow) CTWAIN_INTERNAL_ICAP_CUSTOMRESOLUTION(
            this, INTERNAL_ICAP_CUSTOMRESOLUTION, minValue, maxValue, step, current, static_cast<TARGET_STREAM>(s), 7, 0,
            0x13);
        if (!PutInternal(m_InternalCapMap, KeyOf(kCustomKey, s), c)) return LowMemory();
    }
    // Belongs to the device and not to a stream, so there is one container, stored under its own
    // capability id without KeyOf.
    auto* c600 = new (std::nothrow) CTWAINContainerFix32(INTERNAL_ICAP_C600, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, 0x1F);
    if (!PutInternal(m_InternalCapMap, INTERNAL_ICAP_C600, c600)) return LowMemory();
    return TWRC_SUCCESS;
}
