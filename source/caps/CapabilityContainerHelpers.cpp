// TWAIN value helpers: unit conversion, TW_FIX32 conversion, item sizes,
// one-value setters and capability groups over the source's own
// DAT_CAPABILITY handler, and reading the selected value of a reply.
#include "source/caps/CapabilityContainerHelpers.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/DsmMemory.h"

#include "platform/base/Errors.h"
#include "platform/twain/Twain.h"

#include <cstring>

using namespace twsource::caps;

namespace {

// Units per inch of a unit code; pixels use the resolution.
double UnitsPerInch(int unit, float resolution) {
    // For pixels the result is the resolution itself, so it is 0 when the resolution is 0.
    // ConvertUnits tests for that before it divides by this value.
    switch (unit) {
    case TWUN_CENTIMETERS: return 2.54;
    case TWUN_PICAS: return 6.0;
    case TWUN_POINTS: return 72.0;
    case TWUN_TWIPS: return 1440.0;
    case TWUN_PIXELS: return resolution;
    case UNITS_1200DPI: return 1200.0;
    default: return 1.0;  // inches, millimetres and unknown codes
    }
}

// The container of a capability as the helpers look it up (not local only,
// as the GUI would).
CTWAINContainer* LookUp(CTWAINDS_Vondra* ds, TW_UINT16 capId) { return ds->findCapability(capId, false, CALLMODE_GUI); }

// Copied with memcpy because a table row gives only a byte offset into an untyped record, so the
// field need not be aligned for a direct read.
TW_HANDLE HandleAt(const void* record, TW_UINT32 offset) {
    TW_HANDLE h;
    std::memcpy(&h, static_cast<const uint8_t*>(record) + offset, sizeof h);
    return h;
}

void StoreHandle(void* record, TW_UINT32 offset, TW_HANDLE h) {
    std::memcpy(static_cast<uint8_t*>(record) + offset, &h, sizeof h);
}

// T decides how many bytes are read, so it has to match the width of the record's field: one byte
// for a bool row, four for a float or integer row.
template <class T>
T ValueAt(const void* record, TW_UINT32 offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

// Sends one TW_ONEVALUE of itemBytes item bytes through MSG_SET.
TW_UINT16 SendOneValue(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, const void* item, size_t itemBytes,
                       int callMode) {
    // The record is packed: the item type takes two bytes and the item follows at once. A
    // four-byte item gives 6 bytes, a frame of sixteen gives 18.
    NewReply one;
    uint8_t* p = one.Open(2 + itemBytes);
    if (!p) {
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        return TWRC_FAILURE;
    }
    Put16(p, itemType);
    std::memcpy(p + 2, item, itemBytes);
    // Close only unlocks the block, so the handle still belongs to this function. It must stay
    // allocated until dat_capability has returned and is then freed whatever the result was.
    TW_HANDLE h = one.Close();
    TW_CAPABILITY cap{capId, TWON_ONEVALUE, h};
    const auto rc = static_cast<TW_UINT16>(ds->dat_capability(MSG_SET, &cap, callMode));
    _DSM_Free(h);
    return rc;
}

// How a failed lookup ends a group walk: 0 skips the row (a capability the
// model lacks), else the Win32 error of the condition code.
uint32_t LookupFailure() {
    // Reads the condition code that the failed call left behind, so nothing that may set another
    // code can run between that call and this one.
    const auto cc = static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode());
    return cc == TWCC_CAPUNSUPPORTED ? 0 : ConditionCodeToWin32Error(cc);
}

// The condition code is global state of the source and not part of rc. Call this straight after
// the set or reset whose result it translates.
uint32_t SetResult(TW_UINT16 rc) {
    return ReturnCodeToWin32Error(rc, static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()));
}

// The walk of a group table: body(row, container) for every row whose
// capability the model has. A lookup failure (see LookupFailure) or the
// first non-zero result of body ends the walk with that error; 0 at the end.
template <class Body>
uint32_t WalkTable(CTWAINDS_Vondra* ds, const CapabilityTableEntry* table, Body body) {
    // Only the CAPABILITY_TABLE_END row stops the loop, so a table without it would be read past
    // its end. A table holding just that row gives 0.
    for (const CapabilityTableEntry* row = table; row->capId != CAPABILITY_TABLE_END; ++row) {
        CTWAINContainer* c = LookUp(ds, row->capId);
        if (!c) {
            if (const uint32_t error = LookupFailure()) return error;
            continue;
        }
        // Rows handled before the failing one keep their effect: the walk undoes nothing, and a
        // caller that needs a clean state has to restore it.
        if (const uint32_t error = body(*row, c)) return error;
    }
    return 0;
}

}  // namespace

// ---- item types and items of the container family ----

bool IsItemTypeCompatible(TW_UINT16 containerItemType, TW_UINT16 itemType) {
    // The test is not symmetric: a container takes its own width or a narrower one. A TWTY_UINT16
    // container accepts a TWTY_UINT8 item, but a TWTY_UINT8 container refuses a TWTY_UINT16 item.
    switch (containerItemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return itemType == TWTY_INT8 || itemType == TWTY_UINT8;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
        return itemType == TWTY_INT8 || itemType == TWTY_INT16 || itemType == TWTY_UINT8 ||
               itemType == TWTY_UINT16 || itemType == TWTY_BOOL;
    case TWTY_INT32:
    // The integer type codes and TWTY_BOOL are numbered below TWTY_FIX32, so this one comparison
    // admits all of them and keeps out fixed point, frames and strings.
    case TWTY_UINT32: return itemType <= TWTY_BOOL;
    case TWTY_FIX32:
    case TWTY_FRAME:
    case TWTY_STR32: return itemType == containerItemType;
    case TWTY_STR64:
    case TWTY_STR128:
    // The string codes rise with the string length, so a container accepts its own length and the
    // shorter ones, down to TWTY_STR32.
    case TWTY_STR255: return itemType >= TWTY_STR32 && itemType <= containerItemType;
    default: return false;
    }
}

// Only the low bits that belong to the item type count; what the sender left above them is
// dropped. An item of 0xFF is 0xFFFFFFFF (-1) as TWTY_INT8 but 255 as TWTY_UINT8.
TW_UINT32 OneValueItemToInt(const TW_ONEVALUE& oneValue) {
    const TW_UINT16 itemType = oneValue.ItemType;
    const TW_UINT32 item = oneValue.Item;
    switch (itemType) {
    case TWTY_INT8: return static_cast<TW_UINT32>(static_cast<int32_t>(static_cast<int8_t>(item)));
    case TWTY_INT16: return static_cast<TW_UINT32>(static_cast<int32_t>(static_cast<int16_t>(item)));
    case TWTY_UINT8: return item & 0xFF;
    case TWTY_UINT16:
    case TWTY_BOOL: return item & 0xFFFF;
    case TWTY_INT32:
    case TWTY_UINT32: return item;
    // This 0 cannot be told from a real value of 0, so callers have to check the item type first.
    default: return 0;
    }
}

// The index is not checked here, as the function does not know how many items there are. The
// caller must have bounded i, as GetCapabilityCurrentValue does with Holds.
TW_UINT32 ArrayItemToInt(TW_UINT16 itemType, const void* items, TW_UINT32 i) {
    if (!items) return 0;
    const auto* p = static_cast<const uint8_t*>(items);
    switch (itemType) {
    case TWTY_INT8: return static_cast<TW_UINT32>(static_cast<int32_t>(static_cast<int8_t>(p[i])));
    case TWTY_UINT8: return p[i];
    case TWTY_INT16:
        // The index is widened to size_t before it is doubled, so that on a 64-bit build a large
        // index does not wrap in 32 bits.
        return static_cast<TW_UINT32>(static_cast<int32_t>(static_cast<int16_t>(Get16(p + 2 * size_t{i}))));
    case TWTY_UINT16:
    case TWTY_BOOL: return Get16(p + 2 * size_t{i});
    case TWTY_INT32:
    case TWTY_UINT32: return Get32(p + 4 * size_t{i});
    default: return 0;
    }
}

// ---- units and fixed point ----

extern "C" TWSOURCE_API float ConvertUnits(float value, int fromUnit, int toUnit, float resolution) {
    // Returning early avoids the rounding of a trip through inches and keeps a pixel value intact
    // even when the resolution is 0.
    if (fromUnit == toUnit) return value;
    double inches = value;
    // Every conversion goes through inches: 144 points are 2 inches, which at 300 dpi are 600
    // pixels. The division is left out for pixels without a resolution, where the divisor would be
    // 0.
    if (fromUnit != TWUN_PIXELS || resolution != 0.0f) inches = value / UnitsPerInch(fromUnit, resolution);
    if (toUnit == TWUN_PIXELS && resolution == 0.0f) return 0.0f;
    return static_cast<float>(inches * UnitsPerInch(toUnit, resolution));
}

extern "C" TWSOURCE_API TW_FIX32 FloatToFIX32(float value) {
    // Scaling in double keeps the product exact before the half is added. For -1.5 n is -98304;
    // the arithmetic shift gives Whole = -2 and the low 16 bits give Frac = 0x8000, which again
    // make -2 + 0.5. Whole has 16 bits, so value must lie from -32768 to just below 32768.
    const double scaled = static_cast<double>(value) * 65536.0;
    const auto n = static_cast<int64_t>(value >= 0 ? scaled + 0.5 : scaled - 0.5);
    TW_FIX32 f;
    f.Whole = static_cast<TW_INT16>(n >> 16);
    f.Frac = static_cast<TW_UINT16>(n & 0xFFFF);
    return f;
}

extern "C" TWSOURCE_API float FIX32ToFloat(const TW_FIX32& fix32) {
    // Frac is added for negative numbers too, because Whole is the next integer below the value. A
    // float carries 24 significant bits against the 32 of TW_FIX32, so large values lose their
    // finest fraction bits.
    const TW_INT16 whole = fix32.Whole;
    const TW_UINT16 frac = fix32.Frac;
    return static_cast<float>(whole) + static_cast<float>(frac) / 65536.0f;
}

TW_UINT32 GetItemSize(TW_UINT16 itemType) {
    switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    case TWTY_FRAME: return 16;
    case TWTY_STR32: return 34;
    case TWTY_STR64: return 66;
    case TWTY_STR128: return 130;
    case TWTY_STR255: return 256;
    case TWTY_STR1024: return 1026;
    case TWTY_UNI512: return 1024;
    default: return 0;
    }
}

// The container is looked up only for its item type. The item goes out as four bytes whatever that
// type is, and the receiver narrows it.
TW_UINT16 SetOneValueCapability(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32 value) {
    if (!ds) return TWRC_FAILURE;
    CTWAINContainer* c = LookUp(ds, capId);
    if (!c) return TWRC_FAILURE;
    return SendOneValue(ds, capId, c->GetItemType(), &value, 4, CALLMODE_SOURCE);
}

// No lookup is needed, as the item type is fixed to TWTY_FIX32. A capability the model lacks is
// therefore left for dat_capability to answer.
TW_UINT16 SetOneValueFix32Capability(CTWAINDS_Vondra* ds, TW_UINT16 capId, float value) {
    if (!ds) return TWRC_FAILURE;
    const TW_FIX32 f = FloatToFIX32(value);
    return SendOneValue(ds, capId, TWTY_FIX32, &f, 4, CALLMODE_SOURCE);
}

TW_UINT16 SetOneValueFrameCapability(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32 left, TW_UINT32 top,
                                     TW_UINT32 right, TW_UINT32 bottom) {
    if (!ds) return TWRC_FAILURE;
    CTWAINContainer* c = LookUp(ds, capId);
    if (!c) return TWRC_FAILURE;
    // The order is that of TW_FRAME. The edges are sent as the raw 32 bits the caller passed, with
    // no conversion to TW_FIX32 here.
    const TW_UINT32 edges[4] = {left, top, right, bottom};
    return SendOneValue(ds, capId, c->GetItemType(), edges, sizeof edges, CALLMODE_GUI);
}

// Every handle field of the record must be null on entry. Skipped rows leave their field
// untouched, and on an error FreeCapabilityHandles frees whatever non-null handle it finds in any
// row, including rows the walk never reached.
uint32_t GetCapabilitiesToTable(CTWAINDS_Vondra* ds, const CapabilityTableEntry* table, void* record) {
    if (!ds || !table || !record) return plat::ERROR_INVALID_PARAMETER;
    auto store = [ds, record](const CapabilityTableEntry& row, CTWAINContainer* c) -> uint32_t {
        TW_HANDLE h = nullptr;
        switch (c->GetContainerKind()) {
        case CONTAINER_KIND_STRING: return plat::ERROR_INVALID_DATA;
        case CONTAINER_KIND_FRAME: {
            // The frame in the current units, as the restore sets it from the GUI.
            TW_CAPABILITY cap{row.capId, c->GetConType(MSG_GET), nullptr};
            // An unsupported frame counts like a capability the model lacks: the row is skipped
            // and its field is not written.
            if (ds->getFrameContainer(MSG_GET, &cap, CALLMODE_GUI) != TWRC_SUCCESS) {
                if (const uint32_t error = LookupFailure()) return error;
                return 0;
            }
            h = cap.hContainer;
            break;
        }
        default:
            h = c->GetContainer(MSG_GET, CALLMODE_SOURCE);
            // Nothing saved would make the later restore fail: report it now.
            if (!h) return ConditionCodeToWin32Error(TWCC_LOWMEMORY);
            break;
        }
        // From here the record owns the handle, and the caller releases it with
        // FreeCapabilityHandles.
        StoreHandle(record, row.offset, h);
        return 0;
    };
    const uint32_t error = WalkTable(ds, table, store);
    if (error) FreeCapabilityHandles(table, record);
    return error;
}

// The handles stay in the record after the restore, so the caller still has to free them. A
// failure leaves the rows before it restored and the rest as they were.
uint32_t SetCapabilitiesFromTable(CTWAINDS_Vondra* ds, const CapabilityTableEntry* table, void* record) {
    if (!ds || !table || !record) return plat::ERROR_INVALID_PARAMETER;
    return WalkTable(ds, table, [ds, record](const CapabilityTableEntry& row, CTWAINContainer* c) -> uint32_t {
        TW_UINT16 conType = c->GetConType(MSG_GET);
        int mode = CALLMODE_SOURCE;
        switch (c->GetContainerKind()) {
        case CONTAINER_KIND_STRING: return plat::ERROR_INVALID_DATA;
        case CONTAINER_KIND_INTRANGE:
        // The save called GetContainer with MSG_GET, which for a range builds a whole TW_RANGE.
        // The handle has to be declared as that type, or its bytes would be read as another
        // container.
        case CONTAINER_KIND_FIX32RANGE: conType = TWON_RANGE; break;
        case CONTAINER_KIND_FRAME: mode = CALLMODE_GUI; break;
        default: break;
        }
        TW_CAPABILITY cap{row.capId, conType, HandleAt(record, row.offset)};
        return SetResult(static_cast<TW_UINT16>(ds->dat_capability(MSG_SET, &cap, mode)));
    });
}

uint32_t SetCapabilitiesFromValues(CTWAINDS_Vondra* ds, const CapabilityTableEntry* table, const void* record) {
    if (!ds || !table || !record) return plat::ERROR_INVALID_PARAMETER;
    return WalkTable(ds, table, [ds, record](const CapabilityTableEntry& row, CTWAINContainer* c) -> uint32_t {
        TW_UINT16 rc = TWRC_FAILURE;
        switch (c->GetContainerKind()) {
        case CONTAINER_KIND_STRING: return plat::ERROR_INVALID_DATA;
        // A bool field is a single byte in the record; reading four would mix in its neighbours.
        case CONTAINER_KIND_BOOL: rc = SetOneValueCapability(ds, row.capId, ValueAt<uint8_t>(record, row.offset)); break;
        case CONTAINER_KIND_FIX32:
        case CONTAINER_KIND_FIX32RANGE:
            rc = SetOneValueFix32Capability(ds, row.capId, ValueAt<float>(record, row.offset));
            break;
        case CONTAINER_KIND_FRAME: {
            // A frame field is four consecutive 32-bit values at offsets 0, 4, 8 and 12 from the
            // row's offset.
            const TW_UINT32 l = ValueAt<TW_UINT32>(record, row.offset), t = ValueAt<TW_UINT32>(record, row.offset + 4);
            const TW_UINT32 r = ValueAt<TW_UINT32>(record, row.offset + 8);
            const TW_UINT32 b = ValueAt<TW_UINT32>(record, row.offset + 12);
            rc = SetOneValueFrameCapability(ds, row.capId, l, t, r, b);
            break;
        }
        default: rc = SetOneValueCapability(ds, row.capId, ValueAt<TW_UINT32>(record, row.offset)); break;
        }
        return SetResult(rc);
    });
}

uint32_t ResetCapabilitiesInTable(CTWAINDS_Vondra* ds, const CapabilityTableEntry* table) {
    if (!ds || !table) return plat::ERROR_INVALID_PARAMETER;
    return WalkTable(ds, table, [ds](const CapabilityTableEntry& row, CTWAINContainer* c) -> uint32_t {
        TW_UINT16 conType = c->GetConType(MSG_GET);
        int mode = CALLMODE_GUI;
        switch (c->GetContainerKind()) {
        case CONTAINER_KIND_STRING: return plat::ERROR_INVALID_DATA;
        case CONTAINER_KIND_BOOL: mode = CALLMODE_SOURCE; break;
        case CONTAINER_KIND_INTRANGE:
        case CONTAINER_KIND_FIX32RANGE: conType = TWON_RANGE; break;
        default: break;
        }
        // The container starts as null, so a non-null handle after the call can only be the answer
        // to MSG_RESET.
        TW_CAPABILITY cap{row.capId, conType, nullptr};
        const auto rc = static_cast<TW_UINT16>(ds->dat_capability(MSG_RESET, &cap, mode));
        // MSG_RESET may answer with the value it reset to; nobody reads it here.
        TW_HANDLE answer = cap.hContainer;
        if (answer) _DSM_Free(answer);
        return SetResult(rc);
    });
}

void FreeCapabilityHandles(const CapabilityTableEntry* table, void* record) {
    if (!table || !record) return;
    // No container is looked up, so this works without a data source and also covers rows the
    // model lacks. Nulling each field makes a second call on the same record harmless.
    for (const CapabilityTableEntry* row = table; row->capId != CAPABILITY_TABLE_END; ++row) {
        if (TW_HANDLE h = HandleAt(record, row->offset)) _DSM_Free(h);
        StoreHandle(record, row->offset, nullptr);
    }
}

bool GetCapabilityCurrentValue(const TW_CAPABILITY* capability, TW_UINT32* value) {
    if (!capability || !value) return false;
    const TW_UINT16 conType = capability->ConType;
    // The reply is locked here and unlocked on every return path. The handle itself stays with the
    // caller and is not freed.
    AppContainer reply(*capability);
    if (!reply.data || !reply.Holds(0, 1, 2)) return false;
    const TW_UINT16 itemType = Get16(reply.data);
    // Past this test the item is an integer or bool, so GetItemSize is never 0 below. A size of 0
    // would let any index pass the bounds check.
    if (itemType > TWTY_BOOL) return false;
    switch (conType) {
    case TWON_ENUMERATION: {
        if (!reply.Holds(0, 1, 14)) return false;
        const TW_UINT32 count = Get32(reply.data + 2), index = Get32(reply.data + 6);
        // Items start after a 14-byte header of type, count, current index and default index.
        // Index 2 of TWTY_UINT16 items needs 14 + 3 * 2 = 20 bytes. The 64-bit sum keeps index + 1
        // from wrapping.
        if (index >= count || !reply.Holds(14, uint64_t{index} + 1, GetItemSize(itemType))) return false;
        *value = ArrayItemToInt(itemType, reply.data + 14, index);
        return true;
    }
    case TWON_ONEVALUE:
        if (!reply.Holds(0, 1, sizeof(TW_ONEVALUE))) return false;
        *value = Get32(reply.data + 2);
        return true;
    case TWON_RANGE:
        if (!reply.Holds(0, 1, sizeof(TW_RANGE))) return false;
        *value = Get32(reply.data + 18);
        return true;
    default: return false;
    }
}
