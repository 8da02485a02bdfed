// Resolution capabilities.
#include "modelsupport/tamorcap/caps/ResolutionCaps.h"

#include <algorithm>
#include <cmath>

#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// Answers and changes the X and Y resolution of the current scanner model, and reports its native
// resolution. InitCapability chooses between a continuous range and a list, and the getters and
// setters follow that choice through HasList and ListItems, so in range mode an application's own
// list takes over until it is released. Set turns the application's values into dpi, checks them
// and stores them; the answers convert back where units apply. Limits come from the shared
// current-model record and ValueTables, so a model should be selected before InitCapability or
// Reset runs.
bool ResolutionCapsNoMidResolution() { return (CurrentModel()->CapabilityWord3 & 0x20) != 0; }
// Both ends are open: 600 and 1200 themselves pass, while 900 is refused on a model whose
// no-mid-resolution bit is set.
bool ResolutionCapsInGap(double dpi) { return dpi > 600.0 && dpi < 1200.0; }

// The model's minimum and maximum (the alternative maximum with compliance
// bit 0x08).
double ModelMin() { return CurrentModel()->MinResolution; }
double ModelMax() {
    return ComplianceBit(0x08) ? CurrentModel()->ResolutionDefault : CurrentModel()->MaxResolution;
}

// One matching condition is enough. An all-zero record has family code 0, so it counts as a range
// model too.
bool ModelScansRange() {
    const ScannerTableEntry* m = CurrentModel();
    return m->FamilyCode == 0 || m->FamilyCode == 2 || m->FamilyCode == 11 || m->OptionBoard != 0 ||
           m->SeeCapable != 0;
}

// Zero is split off because count - 1 would wrap on an unsigned count. Index 9 in a list of 5
// becomes 4; an empty list also gives 0, so callers must test for it before reading an item.
DWORD BoundedIndex(DWORD index, DWORD count) { return count == 0 ? 0 : std::min(index, count - 1); }

}  // namespace

// rangeMode_ is still false here, so the object behaves as a list until InitCapability decides.
// The reset_ header is the state that Reset later returns to, while active_ and range_ are the
// working copies.
CResolutionCapability::CResolutionCapability(Axis axis)
    : CCapability(axis == kAxisX ? ICAP_XRESOLUTION : ICAP_YRESOLUTION, TWTY_FIX32), axis_(axis) {
    LoadModelList();
    reset_ = ValueTables(0).resolutionList[axis_]->initial;
    active_ = reset_;
    modelRange_ = *ValueTables(0).resolutionRange[axis_];
    range_ = modelRange_;
}

CResolutionCapability::~CResolutionCapability() { FreeRestricted(); }

// Two copies are kept because SetEnumeration overwrites the items of modelList_ with the
// application's choice, while fullList_ stays as the reference for checking later choices. The
// count is capped since the local item arrays hold kMaxResolutionItems.
void CResolutionCapability::LoadModelList() {
    modelList_ = *ValueTables(0).resolutionList[axis_];
    modelList_.count = std::min<WORD>(modelList_.count, kMaxResolutionItems);
    fullList_ = modelList_;
}

// May be called with nothing allocated. In range mode a null restricted_ makes HasList() false, so
// CurrentValue falls back to range_.cur and the header in active_ no longer selects the value.
void CResolutionCapability::FreeRestricted() {
    if (restrictedHandle_ != nullptr) plat::GlobalFree(restrictedHandle_);
    restrictedHandle_ = nullptr;
    restricted_ = nullptr;
}

const double* CResolutionCapability::ListItems() const {
    return rangeMode_ && restricted_ != nullptr ? restricted_ : modelList_.items;
}

double CResolutionCapability::CurrentValue() const {
    if (!HasList()) return range_.cur;
    return active_.count == 0 ? 0 : ListItems()[BoundedIndex(active_.current, active_.count)];
}

bool CResolutionCapability::ConvertsUnits() const { return axis_ == kAxisX && ComplianceBit(0x04); }

void CResolutionCapability::RecomputeScaling() { RecomputeScalingRange(axis_); }

void CResolutionCapability::InitCapability(const void* in) {
    // Comes first because it points the value tables at the variants of the current model.
    SetupCapabilityTables();
    const ScannerTableEntry* m = CurrentModel();
    double a = in != nullptr ? *static_cast<const double*>(in) : m->DefaultResolution;
    rangeMode_ = ModelScansRange();
    if (rangeMode_) {
        range_.min = m->MinResolution;
        // With this bit the alternative maximum also caps the starting value: a request for 1200
        // with ResolutionDefault 600 starts at 600.
        if (ComplianceBit(0x08)) {
            range_.max = m->ResolutionDefault;
            a = std::min(a, range_.max);
        } else {
            range_.max = m->MaxResolution;
        }
        range_.cur = a;
        intResolution_ = static_cast<int32_t>(a);
        range_.def = m->DefaultResolution;
        if (ComplianceBit(0x01)) RecomputeScaling();
    } else {
        // The value is looked up for reset_ as well as active_ and becomes the default of both, so
        // a later Reset returns to the initial resolution and not to the table's own entry.
        FindDoubleIndex(modelList_.items, &active_, a);
        FindDoubleIndex(fullList_.items, &reset_, a);
        active_.def = active_.current;
        reset_.def = reset_.current;
    }
    limited_ = 0;
}

// A null cap restores the state without building an answer. The tables are set up before the lists
// are reloaded, so the reload sees the current model's variant.
void CResolutionCapability::Reset(TW_CAPABILITY* cap) {
    SetupCapabilityTables();
    LoadModelList();
    // The reloaded list may be shorter than the one reset_ was made for, so its indexes are pulled
    // back inside the new count before active_ copies them.
    reset_.count = modelList_.count;
    reset_.current = BoundedIndex(reset_.current, reset_.count);
    reset_.def = BoundedIndex(reset_.def, reset_.count);
    active_ = reset_;
    modelRange_ = *ValueTables(0).resolutionRange[axis_];
    range_ = modelRange_;
    limited_ = 0;
    const TW_UINT16 units = CurrentUnits();
    auto conv = [&](double v) { return ConvertsUnits() ? ConvertUnits(v, TWUN_INCHES, units, 0) : v; };
    if (!rangeMode_) {
        if (cap != nullptr) {
            // With this bit the answer is the current value alone instead of the whole list or
            // range.
            if (ComplianceBit(0x20)) {
                BuildFix32OneValue(cap, TWTY_FIX32, conv(CurrentValue()));
            } else {
                double items[kMaxResolutionItems];
                for (DWORD i = 0; i < active_.count; ++i) items[i] = conv(modelList_.items[i]);
                BuildFix32Enumeration(items, TWTY_FIX32, active_, cap);
            }
        }
        intResolution_ = static_cast<int32_t>(CurrentValue());
        return;
    }
    // Of the range loaded from the table only the step survives; limits, default and current value
    // are taken from the model record.
    const ScannerTableEntry* m = CurrentModel();
    range_.min = m->MinResolution;
    range_.max = ModelMax();
    range_.def = range_.cur = m->DefaultResolution;
    if (cap != nullptr) {
        if (ConvertsUnits() && units == TWUN_PIXELS) {
            BuildFix32OneValue(cap, TWTY_FIX32, 1.0);
        } else if (ComplianceBit(0x20)) {
            BuildFix32OneValue(cap, TWTY_FIX32, conv(range_.cur));
        } else {
            BuildFix32Range({conv(range_.min), conv(range_.max), conv(range_.step), conv(range_.def), conv(range_.cur)},
                            TWTY_FIX32, cap);
        }
    }
    // Dropping the application's list puts the range back in force. The scaling update below must
    // come after this, when the current value is range_.cur again.
    FreeRestricted();
    intResolution_ = static_cast<int32_t>(std::lround(range_.cur));
    if (ComplianceBit(0x01)) RecomputeScaling();
}

void CResolutionCapability::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    const TW_UINT16 units = CurrentUnits();
    // In pixel units the resolution is one dot per pixel, so every message gets 1.0, MSG_GET
    // included.
    if (ConvertsUnits() && units == TWUN_PIXELS) {
        BuildFix32OneValue(cap, TWTY_FIX32, 1.0);
        return;
    }
    auto conv = [&](double v) { return ConvertsUnits() ? ConvertUnits(v, TWUN_INCHES, units, 0) : v; };
    if (msg == MSG_GET) {
        if (HasList()) {
            double items[kMaxResolutionItems];
            const DWORD n = std::min<DWORD>(active_.count, kMaxResolutionItems);
            for (DWORD i = 0; i < n; ++i) items[i] = conv(ListItems()[i]);
            BuildFix32Enumeration(items, TWTY_FIX32, active_, cap);
        } else {
            BuildFix32Range({conv(range_.min), conv(range_.max), conv(range_.step), conv(range_.def), conv(range_.cur)},
                            TWTY_FIX32, cap);
        }
        return;
    }
    // Any message other than MSG_GET and MSG_GETCURRENT is answered with the default value.
    double value = 0;
    if (HasList()) {
        const DWORD index = msg == MSG_GETCURRENT ? active_.current : active_.def;
        value = active_.count == 0 ? 0 : ListItems()[BoundedIndex(index, active_.count)];
    } else {
        value = msg == MSG_GETCURRENT ? range_.cur : range_.def;
    }
    BuildFix32OneValue(cap, TWTY_FIX32, conv(value));
}

// On an unknown unit *dpi is left as it was and the caller refuses the value.
bool CResolutionCapability::ToDpi(double value, TW_UINT16 unit, double* dpi) const {
    switch (unit) {
        case TWUN_INCHES: *dpi = std::trunc(value); break;
        // Without unit conversion, dots per centimetre are scaled by 2.54: 118 gives 299.72, which
        // the rounding below turns into 300.
        case TWUN_CENTIMETERS:
            *dpi = ConvertsUnits() ? ConvertUnits(value, TWUN_CENTIMETERS, TWUN_INCHES, 0) : value * 2.54;
            break;
        // With unit conversion the value is ignored and the current resolution is kept; otherwise
        // it is a factor, so 0.5 at 300 dpi gives 150.
        case TWUN_PIXELS: *dpi = ConvertsUnits() ? CurrentValue() : value * CurrentValue(); break;
        default: return false;
    }
    *dpi = std::round(*dpi);
    return true;
}

// Tests range_, which an application's TWON_RANGE may have changed, whereas SetEnumeration tests
// the model's own limits.
bool CResolutionCapability::InModelRange(double dpi) const {
    return dpi >= range_.min && dpi <= range_.max && !(ResolutionCapsNoMidResolution() && ResolutionCapsInGap(dpi));
}

// Returns 0 when the value is taken and 2 when it is refused; intResolution_ changes only on
// success.
TW_UINT16 CResolutionCapability::SetOneValue(TW_CAPABILITY* cap) {
    DWORD packed = 0;
    GetOneValueItem(cap, &packed, sizeof packed);
    const double value = Fix32ToFloat(packed);
    const TW_UINT16 units = CurrentUnits();
    double dpi = 0;
    if (units == TWUN_INCHES) {
        // The whole part of the fixed-point value; the fraction is dropped.
        dpi = static_cast<int16_t>(packed & 0xFFFF);
    } else if (ConvertsUnits() && units == TWUN_PIXELS && value != 1.0) {
        // In converted pixel units 1.0 is the only value accepted, matching what AnswerGet
        // reports, and it keeps the current resolution.
        return 2;
    } else if (!ToDpi(value, units, &dpi)) {
        return 2;
    }
    if (HasList()) {
        if (FindDoubleIndex(ListItems(), &active_, dpi) != 0) return 2;
    } else {
        if (!InModelRange(dpi)) return 2;
        range_.cur = dpi;
    }
    intResolution_ = static_cast<int32_t>(dpi);
    return 0;
}

// Items are converted and checked before the new list is stored. 1 means an unreadable header or
// no memory, 2 a refused list.
TW_UINT16 CResolutionCapability::SetEnumeration(TW_CAPABILITY* cap) {
    EnumHeader app{};
    if (!ReadEnumerationHeader(cap, &app)) return 1;
    const TW_UINT16 units = CurrentUnits();
    // An empty list, or more items than any resolution list holds, offers
    // nothing to choose from.
    if (app.count == 0 || app.count > kMaxResolutionItems) {
        // In range mode a refused list also drops a restriction set earlier, so the range applies
        // again; in list mode the earlier list stays.
        if (rangeMode_) FreeRestricted();
        return 2;
    }
    double items[kMaxResolutionItems] = {};
    for (DWORD i = 0; i < app.count; ++i) {
        DWORD packed = 0;
        GetEnumerationItem(i, &packed, sizeof packed, cap);
        double dpi = 0;
        if (units == TWUN_INCHES) {
            dpi = static_cast<int16_t>(packed & 0xFFFF);
        } else if (!ToDpi(Fix32ToFloat(packed), units, &dpi)) {
            if (rangeMode_) FreeRestricted();
            return 2;
        }
        items[i] = dpi;
    }
    if (!rangeMode_) {
        // The number of items is compared with the list in force, but the values with the full
        // model list.
        if (app.count > active_.count) return 2;
        for (DWORD i = 0; i < app.count; ++i) {
            if (ContainsDouble(fullList_.items, fullList_.count, items[i], 0, nullptr) == 0) return 2;
        }
        // List mode refuses an index outside the list, while range mode below clamps it: with 3
        // items, index 5 is refused here and becomes 2 there.
        if (app.current >= app.count || app.def >= app.count) return 2;
        std::copy(items, items + app.count, modelList_.items);
        active_ = app;
    } else {
        for (DWORD i = 0; i < app.count; ++i) {
            if (items[i] < ModelMin() || items[i] > ModelMax() || (ResolutionCapsNoMidResolution() && ResolutionCapsInGap(items[i]))) {
                FreeRestricted();
                return 2;
            }
        }
        // The new block is allocated before the old one is released, so running out of memory
        // leaves the earlier restriction in force.
        void* handle = plat::GlobalAlloc(plat::GPTR, app.count * sizeof(double));
        if (handle == nullptr) {
            FailCapability(TWCC_LOWMEMORY);
            return 1;
        }
        FreeRestricted();
        restrictedHandle_ = handle;
        restricted_ = static_cast<double*>(handle);
        std::copy(items, items + app.count, restricted_);
        active_ = {app.count, std::min(app.current, app.count - 1), std::min(app.def, app.count - 1)};
    }
    limited_ = 1;
    // Must follow the update of active_ and the list, because CurrentValue reads both.
    intResolution_ = static_cast<int32_t>(std::lround(CurrentValue()));
    return 0;
}

TW_UINT16 CResolutionCapability::Set(TW_CAPABILITY* cap) {
    TW_UINT16 result = 1;
    switch (cap->ConType) {
        case TWON_ENUMERATION: result = SetEnumeration(cap); break;
        case TWON_ONEVALUE: result = SetOneValue(cap); break;
        case TWON_RANGE: {
            if (!rangeMode_) return 1;
            // Built from the model's limits and not from range_, so a second range is checked
            // against the model and not against the first one.
            const DoubleRange model{ModelMin(), ModelMax(), modelRange_.step, double(CurrentModel()->DefaultResolution),
                                    range_.cur};
            const int r = ConvertsUnits() ? SetFix32RangeInUnits(cap, model, &range_, capId_, CurrentUnits())
                                          : SetFix32Range(cap, model, &range_, capId_);
            // An accepted range replaces an application's list; without the release HasList()
            // would keep the old list in force.
            if (r == 0) {
                FreeRestricted();
                limited_ = 1;
                intResolution_ = static_cast<int32_t>(range_.cur);
            }
            result = static_cast<TW_UINT16>(r);
            break;
        }
        default: return 1;
    }
    // Result 2 recomputes as well, since a refused enumeration may have released the restricted
    // list and so changed the current value.
    if (result != 1 && ComplianceBit(0x01)) RecomputeScaling();
    return result;
}

void CResolutionCapability::GetSettingData(void* out) {
    if (out != nullptr) *static_cast<double*>(out) = CurrentValue();
}

// Returns 0 even when the value is not taken over; a range value outside the limits can leave
// range_.cur as it was.
int CResolutionCapability::SetUpdatingData(const void* in) {
    if (in == nullptr) return 0;
    double value = *static_cast<const double*>(in);
    if (!rangeMode_) {
        FindDoubleIndex(modelList_.items, &active_, value);
    } else {
        intResolution_ = static_cast<int32_t>(value);
        // With compliance bit 0x08, requests above 600 and up to 1200 go to the highest value on
        // offer: 1200 against a restricted list of 200, 300 and 600 selects 600.
        const bool highBand = value > 600 && value <= 1200;
        if (restricted_ != nullptr) {
            if (ComplianceBit(0x08) && highBand) value = MaxOfDoubles(restricted_, active_.count);
            FindDoubleIndex(restricted_, &active_, value);
        } else if (value >= range_.min && value <= range_.max && !(ResolutionCapsNoMidResolution() && ResolutionCapsInGap(value))) {
            range_.cur = value;
        } else if (ComplianceBit(0x08) && highBand) {
            range_.cur = range_.max;
        }
    }
    if (ComplianceBit(0x01)) RecomputeScaling();
    return 0;
}

// Reads a WORD, unlike SetUpdatingData, which reads a double. In range mode *isCurrent is written
// only when the value lies within the limits.
int CResolutionCapability::CheckItemExist(const void* value, int* isCurrent) {
    if (value == nullptr) return 0;
    const WORD dpi = *static_cast<const WORD*>(value);
    if (HasList()) return ContainsDouble(ListItems(), active_.count, dpi, active_.current, isCurrent);
    if (dpi < range_.min || dpi > range_.max) return 0;
    if (isCurrent != nullptr) *isCurrent = dpi == static_cast<WORD>(range_.cur) ? 1 : 0;
    return 1;
}

void CResolutionCapability::StepList(int steps, WORD* value) const {
    if (value == nullptr) return;
    if (HasList()) {
        if (active_.count == 0) return;
        // List mode steps from the active index and ignores the incoming *value. The signed 64-bit
        // sum lets a negative step stop at 0 instead of wrapping: index 1 with -3 steps gives item
        // 0.
        const int64_t index = std::clamp<int64_t>(int64_t{active_.current} + steps, 0, int64_t{active_.count} - 1);
        *value = static_cast<WORD>(ListItems()[index]);
        return;
    }
    // Range mode steps from the caller's *value: 598 plus 5 steps of 1 with a maximum of 600 gives
    // 600.
    const double v = std::clamp(*value + steps * range_.step, range_.min, range_.max);
    *value = static_cast<WORD>(v);
}

void CResolutionCapability::RangeLimits(WORD* min, WORD* max, WORD* step) const {
    if (!HasList()) {
        if (min) *min = static_cast<WORD>(range_.min);
        if (max) *max = static_cast<WORD>(range_.max);
        if (step) *step = static_cast<WORD>(range_.step);
        return;
    }
    const double* items = ListItems();
    const DWORD n = active_.count;
    // The whole list is searched because an application's items are stored in the order it sent
    // them. A step of 0 goes with a list, and an empty list gives 0 for both limits.
    if (min) *min = n ? static_cast<WORD>(*std::min_element(items, items + n)) : 0;
    if (max) *max = n ? static_cast<WORD>(*std::max_element(items, items + n)) : 0;
    if (step) *step = 0;
}

void CResolutionCapability::AdjustListCount(int delta) {
    // The caller keeps the count within 1..12; the lists hold 12 items, so
    // the count is held there whatever it asks.
    auto adjust = [delta](auto count) {
        return static_cast<decltype(count)>(std::clamp<int64_t>(int64_t{count} + delta, 1, kMaxResolutionItems));
    };
    // Changes the tables themselves and not only this object's copies, so a later LoadModelList
    // from them starts from the adjusted count.
    for (int which = 0; which < 2; ++which) {
        DoubleListData* list = ValueTables(which).resolutionList[axis_];
        list->count = adjust(list->count);
    }
    modelList_.count = adjust(modelList_.count);
    fullList_.count = adjust(fullList_.count);
    for (EnumHeader* h : {&active_, &reset_}) {
        if (h == &active_ && restricted_ != nullptr) continue;  // the restricted list keeps its own count
        h->count = adjust(h->count);
        // Shrinking can leave an index past the end: 8 items with current 6 and delta -3 become 5
        // items with current 4.
        h->current = BoundedIndex(h->current, h->count);
        h->def = BoundedIndex(h->def, h->count);
    }
}

// ---- native resolutions ----

CNativeResolutionCapability::CNativeResolutionCapability(Axis axis)
    : CCapability(axis == kAxisX ? ICAP_XNATIVERESOLUTION : ICAP_YNATIVERESOLUTION, TWTY_FIX32, true),
      current_(ValueTables(0).nativeResolution),
      default_(ValueTables(0).nativeResolution) {}

// Bit 0x04 converts for both axes here, whereas the resolution capability converts X only.
void CNativeResolutionCapability::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    double value = msg == MSG_GETDEFAULT ? default_ : current_;
    if (ComplianceBit(0x04)) {
        const TW_UINT16 units = CurrentUnits();
        value = units == TWUN_PIXELS ? 1.0 : ConvertUnits(value, TWUN_INCHES, units, 0);
    }
    BuildFix32OneValue(cap, TWTY_FIX32, value);
}

void CNativeResolutionCapability::GetSettingData(void* out) {
    if (out != nullptr) *static_cast<WORD*>(out) = current_;
}

// Changes the current value only; InitCapability sets the default along with it.
int CNativeResolutionCapability::SetUpdatingData(const void* in) {
    if (in != nullptr) current_ = *static_cast<const WORD*>(in);
    return 0;
}

void CNativeResolutionCapability::InitCapability(const void* in) {
    if (in != nullptr) current_ = default_ = *static_cast<const WORD*>(in);
}

}  // namespace tamorcap
