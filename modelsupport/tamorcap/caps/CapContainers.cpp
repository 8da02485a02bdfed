// Container and value routines of the capability classes.
#include "modelsupport/tamorcap/caps/CapContainers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// Byte sizes of the container headers (2-byte packed TWAIN records).
constexpr size_t kOneValueHeader = 2;        // item type, then the item
// The headers are 2-byte packed, so the count sits at offset 2 and the items begin at offset 6.
constexpr size_t kArrayHeader = 6;           // item type, count
// Two bytes of item type plus three 4-byte fields: count at offset 2, current index at 6, default
// index at 10, items from 14.
constexpr size_t kEnumerationHeader = 14;    // item type, count, current, default
constexpr size_t kRangeBytes = 22;           // item type and five u32

// A locked global-memory block; unlocked when it goes out of scope.
class LockedBlock {
public:
    // A null handle or a failed lock leaves data() null and size() 0, so callers test data() and
    // compare size() before they read at an offset.
    explicit LockedBlock(void* handle) : handle_(handle) {
        if (handle_ != nullptr) {
            data_ = static_cast<BYTE*>(plat::GlobalLock(handle_));
            size_ = data_ != nullptr ? plat::GlobalSize(handle_) : 0;
        }
    }
    ~LockedBlock() {
        // Unlocks only what was really locked, which keeps the block's lock count balanced.
        if (data_ != nullptr) plat::GlobalUnlock(handle_);
    }
    // A copy would unlock the same block a second time.
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    BYTE* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void* handle_ = nullptr;
    BYTE* data_ = nullptr;
    size_t size_ = 0;
};

// Goes through memcpy because container fields follow a 2-byte type and so lie at offsets such as
// 2, 6 and 10, where a direct 4-byte access could be misaligned. The caller has to check the
// bounds first.
template <typename T>
T Read(const BYTE* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The type of v decides how many bytes are written, so callers pass a TW_UINT16 for the item type
// and a DWORD for the 4-byte fields.
template <typename T>
void Write(BYTE* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Allocates a zero-filled movable block and stores it into the capability;
// null (result TWRC_FAILURE / TWCC_LOWMEMORY) when no memory can be had.
BYTE* NewContainer(TW_CAPABILITY* cap, TW_UINT16 conType, size_t bytes, void** handleOut) {
    // The block is returned locked, and the caller unlocks it through *handleOut once it is
    // filled. A handle already in the capability is overwritten, not freed, so whoever replaces a
    // container releases the old one first, as RebuildBitDepthEnumeration does.
    void* handle = plat::GlobalAlloc(plat::GHND, bytes);
    BYTE* data = handle != nullptr ? static_cast<BYTE*>(plat::GlobalLock(handle)) : nullptr;
    if (data == nullptr) {
        if (handle != nullptr) plat::GlobalFree(handle);
        FailCapability(TWCC_LOWMEMORY);
        return nullptr;
    }
    // The capability is changed only after both allocation and lock have succeeded; on failure it
    // keeps its earlier type and handle.
    cap->ConType = conType;
    cap->hContainer = handle;
    *handleOut = handle;
    return data;
}

// Where item `index` of a list container starts; null when outside the block.
const BYTE* ListItem(const LockedBlock& block, TW_UINT16 conType, DWORD index) {
    const size_t header = conType == TWON_ENUMERATION ? kEnumerationHeader : kArrayHeader;
    if (block.size() < header) return nullptr;
    const TW_UINT16 itemType = Read<TW_UINT16>(block.data());
    const size_t width = TwItemSize(itemType);
    // For 2-byte items in an enumeration, index 3 starts at 14 + 3 * 2 = 20 and needs a block of
    // at least 22 bytes. The container's own count is not consulted here, only the size of the
    // block.
    const size_t at = header + static_cast<size_t>(index) * width;
    if (at + width > block.size()) return nullptr;
    return block.data() + at;
}

// Copies one item of `itemType` from `src` (at most `avail` bytes) into out.
void CopyItem(TW_UINT16 itemType, const BYTE* src, size_t avail, void* out, size_t outBytes) {
    const size_t width = TwItemSize(itemType);
    // Strings clear their destination first, so a source that ends early leaves zeros behind it.
    // Other types leave the bytes of out beyond the copied width untouched, which is why callers
    // zero their variable beforehand.
    if (itemType >= TWTY_STR32 && itemType <= TWTY_STR255) {
        std::memset(out, 0, std::min(width, outBytes));
    }
    std::memcpy(out, src, std::min({width, avail, outBytes}));
}

bool IsResolutionCap(TW_UINT16 capId) { return capId == ICAP_XRESOLUTION || capId == ICAP_YRESOLUTION; }

// Models with this bit take no resolution strictly between 600 and 1200; ApplyFix32Range puts the
// stored value back instead.
bool NoMidResolution() { return (CurrentModel()->CapabilityWord3 & 0x20) != 0; }

// Both ends are exclusive: 600 and 1200 themselves remain valid.
bool InGap(double v) { return v > 600.0 && v < 1200.0; }

// Truncates v * 1000 after adding 0.555 away from zero.
int64_t Thousandths(double v) {
    // Fractions of a thousandth from .445 upwards go to the next one: 0.1234 gives 123.955 and so
    // 123, 0.1235 gives 124.055 and so 124.
    return static_cast<int64_t>(v >= 0 ? v * 1000.0 + 0.555 : v * 1000.0 - 0.555);
}

// Snaps t to the nearest multiple of r, halves away from zero; true when it
// moved.
bool SnapToStep(int64_t* t, int64_t r) {
    // The step r must be positive; ApplyFix32Range refuses smaller ones before it calls this.
    if (*t % r == 0) return false;
    const int64_t a = *t >= 0 ? *t : -*t;
    int64_t q = a / r;
    // With r = 250, t = 1125 leaves a remainder of 125, doubled 250, and goes up to 1250; t = 1120
    // goes down to 1000. Working on the absolute value makes -1125 become -1250.
    if ((a % r) * 2 >= r) ++q;
    *t = (*t >= 0 ? 1 : -1) * q * r;
    return true;
}

// The five values of an application's range: min, max, step, current,
// default as read (packed) from the TW_RANGE.
bool ReadRangeValues(const TW_CAPABILITY* cap, DWORD packed[5]) {
    if (cap == nullptr || cap->ConType != TWON_RANGE) return false;
    LockedBlock block(cap->hContainer);
    if (block.data() == nullptr || block.size() < kRangeBytes) return false;
    // TW_RANGE order: min, max, step, default, current.
    const DWORD min = Read<DWORD>(block.data() + 2), max = Read<DWORD>(block.data() + 6);
    const DWORD step = Read<DWORD>(block.data() + 10), def = Read<DWORD>(block.data() + 14);
    const DWORD cur = Read<DWORD>(block.data() + 18);
    packed[0] = min;
    packed[1] = max;
    packed[2] = step;
    // Current and default change places here: packed holds current at 3 and default at 4, while
    // DoubleRange and the arrays given to CreateRange hold the default first.
    packed[3] = cur;
    packed[4] = def;
    return true;
}

// The rule of SetFix32Range over values already in the library's units.
// in: {min, max, step, current, default} and whether the default was the
// "model default" marker. Writes the result into *current.
int ApplyFix32Range(double in[5], bool defaultIsMarker, const DoubleRange& model, DoubleRange* current,
                    TW_UINT16 capId, bool snap) {
    double min = in[0], max = in[1], step = in[2], cur = in[3];
    bool coerced = false;
    // An end beyond the model's limit falls back to the end now stored, not to the limit itself. A
    // min above model.max needs no test of its own, since max is within the limit by then and min
    // > max is refused below.
    if (min < model.min) {
        min = current->min;
        coerced = true;
    }
    if (max > model.max) {
        max = current->max;
        coerced = true;
    }
    if (cur < model.min || cur > model.max) {
        cur = current->cur;
        coerced = true;
    }
    // Refusal returns before *current is written. The same 2 is returned at the end for a range
    // that was stored with adjusted values, so the result alone does not tell the two apart.
    if (min > max || cur < min || cur > max || step <= 0) return 2;
    // The step in thousandths: 0.0004 gives 0.955, hence 0, and is refused; 0.0005 gives 1.055,
    // hence 1.
    const int64_t r = static_cast<int64_t>(step * 1000.0 + 0.555);
    if (r <= 0) return 2;  // a step too small to snap to would divide by zero
    // Multiples are counted from zero, not from min: with step 0.25, a current value of 1.1
    // becomes 1100, lies 100 past 4 * 250 and ends as 1.0. A value that already fits the step is
    // still cut to whole thousandths, without counting as coerced.
    if (snap) {
        int64_t t = Thousandths(cur);
        if (SnapToStep(&t, r)) coerced = true;
        cur = static_cast<double>(t) / 1000.0;
    }
    double def = defaultIsMarker ? model.def : in[4];
    // The default is held to the model's limits, not to the application's narrower min and max.
    if (def < model.min || def > model.max) {
        def = current->def;
        coerced = true;
    }
    if (snap) {
        int64_t t = Thousandths(def);
        if (SnapToStep(&t, r)) coerced = true;
        def = static_cast<double>(t) / 1000.0;
    }
    // Runs after snapping so that the snapped values are the ones tested. Each of the four is put
    // back on its own; the step is left alone.
    if (IsResolutionCap(capId) && NoMidResolution()) {
        double* values[4] = {&min, &max, &cur, &def};
        const double olds[4] = {current->min, current->max, current->cur, current->def};
        for (int i = 0; i < 4; ++i) {
            if (InGap(*values[i])) {
                *values[i] = olds[i];
                coerced = true;
            }
        }
    }
    *current = {min, max, step, def, cur};
    return coerced ? 2 : 0;
}

// Reads the application's range as doubles (in: min, max, step, current,
// default), converted from `unit` to inches when `unit` is not inches.
bool ReadFix32Range(const TW_CAPABILITY* cap, double in[5], bool* defaultIsMarker, TW_UINT16 unit) {
    DWORD packed[5];
    if (!ReadRangeValues(cap, packed)) return false;
    *defaultIsMarker = packed[4] == 0xFFFFFFFF;
    for (int i = 0; i < 5; ++i) {
        // The step is converted like the other values. Resolution 0 makes pixels a unit without a
        // factor, so values given in pixels pass through unchanged.
        in[i] = ConvertUnits(Fix32ToFloat(packed[i]), unit, TWUN_INCHES, 0);
    }
    return true;
}

}  // namespace

DWORD TwItemSize(TW_UINT16 itemType) {
    // Types above TWTY_STR255 count as 4 bytes wide, so the size checks have a definite width for
    // them too.
    return itemType <= TWTY_STR255 ? TwainItemSize(itemType) : 4;
}

int MatchContainerItemType(const TW_CAPABILITY* cap, TW_UINT16 expected) {
    // Returns 0 when the type fits, 1 when it does not or there is no container, and 2 when the
    // block cannot be locked.
    if (cap == nullptr || cap->hContainer == nullptr) return 1;
    LockedBlock block(cap->hContainer);
    if (block.data() == nullptr) return 2;
    TW_UINT16 type = 0;
    switch (cap->ConType) {
        case TWON_ARRAY:
        case TWON_ENUMERATION:
        case TWON_ONEVALUE:
        case TWON_RANGE:
            // A block too short to hold a type yields 0xFFFF, which none of the cases below
            // accepts.
            type = block.size() >= 2 ? Read<TW_UINT16>(block.data()) : 0xFFFF;
            break;
        default:
            type = 0;
    }
    auto in = [type](std::initializer_list<TW_UINT16> accepted) {
        return std::find(accepted.begin(), accepted.end(), type) != accepted.end();
    };
    bool fits = false;
    // The numbers are TWTY codes: 0 to 2 signed and 3 to 5 unsigned integers of 8, 16 and 32 bits,
    // 6 BOOL, 9 to 12 the strings by length. Narrower types are taken where a wider one is
    // expected, not the reverse: UINT8 (3) passes for UINT16, UINT32 (5) does not.
    switch (expected) {
        case TWTY_INT8:
        case TWTY_UINT8: fits = in({0, 3}); break;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL: fits = in({0, 1, 3, 4, 6}); break;
        case TWTY_INT32:
        case TWTY_UINT32: fits = type <= 6; break;
        case TWTY_FIX32: fits = type == TWTY_FIX32; break;
        case TWTY_FRAME: fits = type == TWTY_FRAME; break;
        case TWTY_STR32: fits = type == TWTY_STR32; break;
        case TWTY_STR64: fits = type >= 9 && type <= 10; break;
        case TWTY_STR128: fits = type >= 9 && type <= 11; break;
        case TWTY_STR255: fits = type >= 9 && type <= 12; break;
        default: fits = false;
    }
    return fits ? 0 : 1;
}

bool ReadContainerShape(const TW_CAPABILITY* cap, TW_UINT16* itemType, DWORD* count) {
    if (cap == nullptr) return false;
    LockedBlock block(cap->hContainer);
    if (block.data() == nullptr || block.size() < 2) return false;
    const TW_UINT16 type = Read<TW_UINT16>(block.data());
    DWORD n = 0;
    switch (cap->ConType) {
        case TWON_ONEVALUE:
            n = 1;
            // At most 4 bytes of the item are demanded, so a string or frame may be cut short;
            // CopyItem limits the copy to what the block holds.
            if (block.size() < kOneValueHeader + std::min<size_t>(TwItemSize(type), 4)) return false;
            break;
        case TWON_RANGE:
            n = 5;
            if (block.size() < kRangeBytes) return false;
            break;
        case TWON_ARRAY:
        case TWON_ENUMERATION: {
            const size_t header = cap->ConType == TWON_ENUMERATION ? kEnumerationHeader : kArrayHeader;
            if (block.size() < header) return false;
            n = Read<DWORD>(block.data() + 2);
            // The product is formed in 64 bits because the count comes from the container:
            // 0x80000001 items of 2 bytes would wrap to 2 in 32 bits and pass. The subtraction
            // cannot go below zero after the header check.
            if (static_cast<uint64_t>(n) * TwItemSize(type) > block.size() - header) return false;
            break;
        }
        default:
            return false;
    }
    *itemType = type;
    *count = n;
    return true;
}

// Reports no failure: out keeps its contents when the container cannot be read, so callers preset
// it. ConType is not checked here.
void GetOneValueItem(const TW_CAPABILITY* cap, void* out, size_t outBytes) {
    if (cap == nullptr) return;
    LockedBlock block(cap->hContainer);
    if (block.data() == nullptr || block.size() < kOneValueHeader) return;
    const TW_UINT16 type = Read<TW_UINT16>(block.data());
    CopyItem(type, block.data() + kOneValueHeader, block.size() - kOneValueHeader, out, outBytes);
}

// Serves arrays as well, since ListItem picks the header size by ConType. As with GetOneValueItem,
// out keeps its contents when the item lies outside the block.
void GetEnumerationItem(DWORD index, void* out, size_t outBytes, const TW_CAPABILITY* cap) {
    if (cap == nullptr) return;
    LockedBlock block(cap->hContainer);
    if (block.data() == nullptr) return;
    const BYTE* item = ListItem(block, cap->ConType, index);
    if (item == nullptr) return;
    const TW_UINT16 type = Read<TW_UINT16>(block.data());
    CopyItem(type, item, block.data() + block.size() - item, out, outBytes);
}

bool ReadEnumerationHeader(const TW_CAPABILITY* cap, EnumHeader* header) {
    TW_UINT16 type = 0;
    DWORD count = 0;
    if (cap == nullptr || cap->ConType != TWON_ENUMERATION || !ReadContainerShape(cap, &type, &count)) return false;
    LockedBlock block(cap->hContainer);
    if (block.data() == nullptr) return false;
    header->count = count;
    // ReadContainerShape has already made sure that the 14-byte header is there. The two indices
    // are handed on unchecked; SetEnumerationSubset compares them with the count.
    header->current = Read<DWORD>(block.data() + 6);
    header->def = Read<DWORD>(block.data() + 10);
    return true;
}

// Changes only header->current, and only on a match; the first of equal items wins. A result of 2
// leaves the header as it was.
int FindListIndex(const WORD* items, EnumHeader* header, WORD value) {
    for (DWORD i = 0; i < header->count; ++i) {
        if (items[i] == value) {
            header->current = i;
            return 0;
        }
    }
    return 2;
}

int FindDoubleIndex(const double* items, EnumHeader* header, double value) {
    for (DWORD i = 0; i < header->count; ++i) {
        // Exact comparison: the value must equal the list entry as a double, with no tolerance for
        // rounding.
        if (items[i] == value) {
            header->current = i;
            return 0;
        }
    }
    return 2;
}

int FindStringIndex(const Str32* items, EnumHeader* header, const char* value) {
    for (DWORD i = 0; i < header->count; ++i) {
        if (std::strncmp(items[i], value, kStr32Bytes) == 0) {
            header->current = i;
            return 0;
        }
    }
    return 2;
}

namespace {
// Takes current as an index, not a value. The first match decides: in {8, 8} with current 1,
// looking for 8 stops at index 0 and sets *isCurrent to 0. Without a match *isCurrent is not
// written.
template <typename Eq>
int Contains(DWORD count, DWORD current, int* isCurrent, Eq eq) {
    for (DWORD i = 0; i < count; ++i) {
        if (eq(i)) {
            if (isCurrent != nullptr) *isCurrent = i == current ? 1 : 0;
            return 1;
        }
    }
    return 0;
}
}  // namespace

int ContainsU16(const WORD* items, DWORD count, WORD value, DWORD current, int* isCurrent) {
    return Contains(count, current, isCurrent, [&](DWORD i) { return items[i] == value; });
}

int ContainsDouble(const double* items, DWORD count, double value, DWORD current, int* isCurrent) {
    return Contains(count, current, isCurrent, [&](DWORD i) { return items[i] == value; });
}

int ContainsString(const Str32* items, DWORD count, const char* value, DWORD current, int* isCurrent) {
    return Contains(count, current, isCurrent,
                    [&](DWORD i) { return std::strncmp(items[i], value, kStr32Bytes) == 0; });
}

int SetOneValueInList(const TW_CAPABILITY* cap, EnumHeader* header, const WORD* items) {
    // Preset to zero so that an item narrower than 4 bytes leaves clear upper bytes; a container
    // that cannot be read is looked up as 0.
    DWORD value = 0;
    GetOneValueItem(cap, &value, sizeof value);
    return FindListIndex(items, header, static_cast<WORD>(value));
}

int SetEnumerationSubset(const TW_CAPABILITY* cap, EnumHeader* header, WORD* items, DWORD capacity) {
    EnumHeader app{};
    if (!ReadEnumerationHeader(cap, &app)) return 1;
    if (cap->Cap != ICAP_BITDEPTH && app.count > header->count) return 2;
    // Bit depth skips the count check, but the store never takes more
    // items than it holds.
    WORD wanted[32] = {};
    if (app.count > capacity || app.count > std::size(wanted)) return 2;
    // The values are gathered in wanted and compared with the list while it is still unchanged, so
    // a refusal at any point leaves both items and header intact.
    for (DWORD i = 0; i < app.count; ++i) {
        DWORD value = 0;
        GetEnumerationItem(i, &value, sizeof value, cap);
        wanted[i] = static_cast<WORD>(value);
        if (ContainsU16(items, header->count, wanted[i], 0, nullptr) == 0) return 1;
    }
    // Both indices must point into the application's list; this also refuses an empty list, as 0
    // >= 0.
    if (app.current >= app.count || app.def >= app.count) return 2;
    // The list and its header are replaced together, and the next call is measured against the
    // narrowed list: after {1, 4, 8} is cut to {4, 8}, a request containing 1 returns 1.
    std::copy(wanted, wanted + app.count, items);
    *header = app;
    return 0;
}

int SetBoundedOneValue(const TW_CAPABILITY* cap, DWORD max, OneValueStore* store) {
    // Sixteen bytes hold a whole TW_FRAME, which is four 4-byte fixed-point values.
    BYTE raw[16] = {};
    GetOneValueItem(cap, raw, sizeof raw);
    DWORD value = 0;
    std::memcpy(&value, raw, sizeof value);
    int result = 0;
    // A max of 0 switches the bounds check off.
    if (max != 0) {
        switch (store->itemType) {
            case TWTY_UINT8:
            case TWTY_UINT16:
            case TWTY_UINT32:
                if (value > max) result = 2;
                break;
            case TWTY_INT8:
            case TWTY_INT16:
            case TWTY_INT32:
            case TWTY_BOOL:
                if (static_cast<int32_t>(value) < 0 || value > max) result = 2;
                break;
            default:
                break;
        }
    }
    // The width follows the store's item type, not the container's. The store is written whatever
    // the result is: 2 reports a value out of bounds but does not keep the old one.
    const size_t width = store->itemType == TWTY_FRAME ? 16 : std::min<size_t>(TwItemSize(store->itemType), 4);
    std::memcpy(store->value, raw, width);
    return result;
}

void CreateOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, DWORD value) {
    void* handle = nullptr;
    BYTE* p = NewContainer(cap, TWON_ONEVALUE, 6, &handle);
    if (p == nullptr) return;
    Write(p, itemType);
    // Four bytes are written even for narrower types; on a little-endian machine their low bytes
    // come first, so a 2-byte reader finds its value at offset 2.
    Write(p + 2, value);
    plat::GlobalUnlock(handle);
}

void CreateRange(TW_CAPABILITY* cap, TW_UINT16 itemType, const DWORD values[5]) {
    void* handle = nullptr;
    BYTE* p = NewContainer(cap, TWON_RANGE, kRangeBytes, &handle);
    if (p == nullptr) return;
    Write(p, itemType);
    // Values are expected in TW_RANGE order: min, max, step, default, current.
    for (int i = 0; i < 5; ++i) Write(p + 2 + 4 * i, values[i]);
    plat::GlobalUnlock(handle);
}

void CreateArray(TW_CAPABILITY* cap, TW_UINT16 itemType, DWORD count, const void* items) {
    void* handle = nullptr;
    const size_t bytes = static_cast<size_t>(count) * TwItemSize(itemType);
    // The block is a byte longer than header and items, so the number of items has to be read from
    // the count, not worked out from the block size.
    BYTE* p = NewContainer(cap, TWON_ARRAY, kArrayHeader + bytes + 1, &handle);
    if (p == nullptr) return;
    Write(p, itemType);
    Write(p + 2, count);
    // For an empty array items is not touched and may be null.
    if (bytes != 0) std::memcpy(p + kArrayHeader, items, bytes);
    plat::GlobalUnlock(handle);
}

void CreateEnumeration(TW_UINT16 itemType, const EnumHeader& header, TW_CAPABILITY* cap, const void* items) {
    void* handle = nullptr;
    const size_t bytes = static_cast<size_t>(header.count) * TwItemSize(itemType);
    BYTE* p = NewContainer(cap, TWON_ENUMERATION, kEnumerationHeader + bytes + 1, &handle);
    if (p == nullptr) return;
    Write(p, itemType);
    Write(p + 2, header.count);
    // Current and default are written as indices into the list, not as item values.
    Write(p + 6, header.current);
    Write(p + 10, header.def);
    if (bytes != 0) std::memcpy(p + kEnumerationHeader, items, bytes);
    plat::GlobalUnlock(handle);
}

void BuildStringOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, const char* text) {
    const size_t width = TwItemSize(itemType);
    void* handle = nullptr;
    BYTE* p = NewContainer(cap, TWON_ONEVALUE, width + 2, &handle);
    if (p == nullptr) return;
    Write(p, itemType);
    // Taking at most width - 1 characters leaves the last byte of the zero-filled block as
    // terminator. A null text gives an empty string.
    const size_t n = text != nullptr ? strnlen(text, width - 1) : 0;
    if (n != 0) std::memcpy(p + 2, text, n);
    plat::GlobalUnlock(handle);
}

void BuildFrameOneValue(TW_UINT16 itemType, const TW_FRAME* frame, TW_CAPABILITY* cap) {
    void* handle = nullptr;
    BYTE* p = NewContainer(cap, TWON_ONEVALUE, 2 + sizeof(TW_FRAME), &handle);
    if (p == nullptr) return;
    Write(p, itemType);
    std::memcpy(p + 2, frame, sizeof(TW_FRAME));
    plat::GlobalUnlock(handle);
}

void BuildIntRange(const int32_t values[5], TW_UINT16 itemType, TW_CAPABILITY* cap) {
    DWORD v[5];
    for (int i = 0; i < 5; ++i) v[i] = static_cast<DWORD>(values[i]);
    CreateRange(cap, itemType, v);
}

void BuildShortRange(const int16_t values[5], TW_UINT16 itemType, TW_CAPABILITY* cap) {
    DWORD v[5];
    // Widening through int32_t keeps the sign: -1000 is stored as 0xFFFFFC18, not as 0x0000FC18.
    for (int i = 0; i < 5; ++i) v[i] = static_cast<DWORD>(static_cast<int32_t>(values[i]));
    CreateRange(cap, itemType, v);
}

void BuildFix32OneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, double value) {
    CreateOneValue(cap, itemType, FloatToFix32Signed(value));
}

void BuildFix32OneValueInUnits(TW_UINT16 unit, TW_CAPABILITY* cap, TW_UINT16 itemType, double resolution,
                               double inches) {
    BuildFix32OneValue(cap, itemType, ConvertUnits(inches, TWUN_INCHES, unit, resolution));
}

void BuildFix32Range(const DoubleRange& range, TW_UINT16 itemType, TW_CAPABILITY* cap) {
    const DWORD v[5] = {FloatToFix32Signed(range.min), FloatToFix32Signed(range.max), FloatToFix32Signed(range.step),
                        FloatToFix32Signed(range.def), FloatToFix32Signed(range.cur)};
    CreateRange(cap, itemType, v);
}

void BuildFix32RangeInUnits(TW_UINT16 unit, TW_UINT16 itemType, const DoubleRange& range, TW_CAPABILITY* cap,
                            double resolution) {
    // The step may go through the same conversion as the positions because units differ by a
    // factor only, with no offset.
    auto c = [&](double v) { return ConvertUnits(v, TWUN_INCHES, unit, resolution); };
    BuildFix32Range({c(range.min), c(range.max), c(range.step), c(range.def), c(range.cur)}, itemType, cap);
}

void BuildFix32Enumeration(const double* items, TW_UINT16 itemType, const EnumHeader& header, TW_CAPABILITY* cap) {
    DWORD packed[12] = {};
    EnumHeader h = header;
    // The fixed buffers of the three enumeration builders hold 12 items. The count is lowered in a
    // copy of the header, while current and default stay as given.
    h.count = std::min<DWORD>(h.count, 12);
    for (DWORD i = 0; i < h.count; ++i) packed[i] = FloatToFix32(items[i]);
    CreateEnumeration(itemType, h, cap, packed);
}

void BuildFix32EnumerationInUnits(const double* items, TW_UINT16 itemType, const EnumHeader& header,
                                  TW_CAPABILITY* cap, TW_UINT16 unit, double resolution) {
    double converted[12] = {};
    const DWORD n = std::min<DWORD>(header.count, 12);
    for (DWORD i = 0; i < n; ++i) converted[i] = ConvertUnits(items[i], TWUN_INCHES, unit, resolution);
    BuildFix32Enumeration(converted, itemType, header, cap);
}

void BuildFix32EnumerationScaled(const double* items, TW_UINT16 itemType, const EnumHeader& header,
                                 TW_CAPABILITY* cap, WORD divisor) {
    double scaled[12] = {};
    const DWORD n = std::min<DWORD>(header.count, 12);
    // A divisor of 0 leaves the values unscaled.
    for (DWORD i = 0; i < n; ++i) scaled[i] = divisor != 0 ? items[i] / divisor : items[i];
    BuildFix32Enumeration(scaled, itemType, header, cap);
}

int SetFix32Range(const TW_CAPABILITY* cap, const DoubleRange& model, DoubleRange* current, TW_UINT16 capId) {
    return SetFix32RangeInUnits(cap, model, current, capId, TWUN_INCHES);
}

// Returns 1 when the capability holds no readable range; otherwise the result is that of
// ApplyFix32Range.
int SetFix32RangeInUnits(const TW_CAPABILITY* cap, const DoubleRange& model, DoubleRange* current,
                         TW_UINT16 capId, TW_UINT16 unit) {
    double in[5];
    bool marker = false;
    if (!ReadFix32Range(cap, in, &marker, unit)) return 1;
    return ApplyFix32Range(in, marker, model, current, capId, true);
}

int SetPackedFix32Range(const TW_CAPABILITY* cap, const DoubleRange& model, DWORD current[5], TW_UINT16 capId) {
    double in[5];
    bool marker = false;
    if (!ReadFix32Range(cap, in, &marker, TWUN_INCHES)) return 1;
    // The packed array has the field order of DoubleRange: min, max, step, default, current.
    DoubleRange now{Fix32ToFloat(current[0]), Fix32ToFloat(current[1]), Fix32ToFloat(current[2]),
                    Fix32ToFloat(current[3]), Fix32ToFloat(current[4])};
    // A refused range leaves `now` as it was, and packing it again gives the
    // same packed values.
    const int result = ApplyFix32Range(in, marker, model, &now, capId, !ComplianceBit(0x01));
    current[0] = FloatToFix32Signed(now.min);
    current[1] = FloatToFix32Signed(now.max);
    current[2] = FloatToFix32Signed(now.step);
    current[3] = FloatToFix32Signed(now.def);
    current[4] = FloatToFix32Signed(now.cur);
    return result;
}

int SetFix32OneValueInRange(const TW_CAPABILITY* cap, double* out, double min, double max) {
    DWORD packed = 0;
    GetOneValueItem(cap, &packed, sizeof packed);
    const double v = Fix32ToFloat(packed);
    // Cuts to four decimals so that fixed-point error does not push a value over a limit: 8.27
    // travels as 541983 / 65536 = 8.270004, becomes 82700.54, then 82700, and is 8.27 again.
    const double rounded = std::trunc((v + 0.00005) * 10000.0) / 10000.0;
    // Limits of 0 and 0 mean that no range is checked.
    if (!(min == 0 && max == 0) && (rounded < min || rounded > max)) return 2;
    *out = rounded;
    return 0;
}

int SetInt16Range(const int16_t model[5], const TW_CAPABILITY* cap, int16_t current[5]) {
    DWORD packed[5];
    if (!ReadRangeValues(cap, packed)) return 1;
    // packed: min, max, step, current, default (as read).
    const int16_t appMin = static_cast<int16_t>(packed[0]), appMax = static_cast<int16_t>(packed[1]);
    const int16_t appStep = static_cast<int16_t>(packed[2]), appCur = static_cast<int16_t>(packed[3]);
    const int16_t appDef = static_cast<int16_t>(packed[4]);
    int32_t min = appMin, max = appMax, step = appStep, cur = appCur;
    // The marker is tested on all 32 bits, because narrowed to 16 it would look like an ordinary
    // -1.
    int32_t def = packed[4] == 0xFFFFFFFF ? model[3] : appDef;
    if (min < model[0]) min = current[0];
    if (max > model[1]) max = current[1];
    // The ends are sorted for the call because std::clamp requires low <= high, and the
    // application may send them reversed; the ordered test below then refuses such a range.
    cur = std::clamp(cur, std::min(min, max), std::max(min, max));
    def = std::clamp(def, std::min(min, max), std::max(min, max));
    if (step == 0) return 2;
    // Looks at the first decimal of cur / step: 250 with step 100 gives 25, whose last digit 5
    // brings back the stored step, while 300 gives 30 and keeps the new one. The zero test above
    // protects this division.
    if ((cur * 10 / step) % 10 != 0) step = current[2];
    const bool inside = min >= model[0] && max <= model[1] && cur >= model[0] && cur <= model[1] &&
                        def >= model[0] && def <= model[1];
    const bool ordered = min <= cur && cur <= max && min <= def && def <= max && max - min >= step;
    const bool same = min == appMin && max == appMax && step == appStep && cur == appCur && def == appDef;
    if (inside && ordered) {
        current[0] = static_cast<int16_t>(min);
        current[1] = static_cast<int16_t>(max);
        current[2] = static_cast<int16_t>(step);
        current[3] = static_cast<int16_t>(def);
        current[4] = static_cast<int16_t>(cur);
        // A range that was adjusted on the way is stored and still returns 2; a refused one
        // returns 2 with current unchanged.
        return same ? 0 : 2;
    }
    return 2;
}

void RebuildBitDepthEnumeration(WORD pixelType, WORD currentBitDepth, TW_CAPABILITY* cap) {
    static const WORD kBw[] = {1}, kRgb[] = {8}, kGray[] = {4, 8};
    const WORD* list = nullptr;
    DWORD count = 0;
    switch (pixelType) {
        case TWPT_BW: list = kBw, count = 1; break;
        case TWPT_RGB: list = kRgb, count = 1; break;
        case TWPT_GRAY:
        case TWPT_PALETTE: list = kGray, count = 2; break;
        default: return;
    }
    // A depth that the pixel type does not offer leaves the existing container in place.
    const WORD* at = std::find(list, list + count, currentBitDepth);
    if (at == list + count || cap == nullptr) return;
    TW_UINT16 itemType = TWTY_UINT16;
    if (cap->hContainer != nullptr) {
        // The type is read before the old container is freed, and the inner scope ends the lock
        // before GlobalFree.
        LockedBlock block(cap->hContainer);
        if (block.data() != nullptr && block.size() >= 2) itemType = Read<TW_UINT16>(block.data());
    }
    // Serves as both current and default: grey with depth 8 gives {4, 8} with both indices 1.
    const DWORD index = static_cast<DWORD>(at - list);
    if (cap->hContainer != nullptr) plat::GlobalFree(cap->hContainer);
    // Cleared first because NewContainer leaves the capability alone on failure, and the freed
    // handle would otherwise stay in it.
    cap->hContainer = nullptr;
    CreateEnumeration(itemType, {count, index, index}, cap, list);
}

double MaxOfDoubles(const double* values, DWORD count) {
    // An empty or null list gives 0, the same as a list whose largest value is 0.
    if (values == nullptr || count == 0) return 0;
    double best = values[0];
    for (DWORD i = 1; i < count; ++i) best = std::max(best, values[i]);
    return best;
}

DWORD FloatToFix32(double value) {
    const int32_t v = static_cast<int32_t>(value * 65536.0 + 0.5);
    const WORD whole = static_cast<WORD>(v >> 16);
    const WORD frac = static_cast<WORD>(v & 0xFFFF);
    // The whole part goes into the low word and the fraction into the high word: 1.5 is 0x18000
    // when scaled and packs to 0x80000001.
    return static_cast<DWORD>(whole) | (static_cast<DWORD>(frac) << 16);
}

DWORD FloatToFix32Signed(double value) {
    // floor rounds negative values to the nearest step, where a plain cast would cut towards zero:
    // a scaled -1.7 becomes -1.2 after the addition, which floor takes to -2 and a cast to -1.
    const int32_t v = static_cast<int32_t>(std::floor(value * 65536.0 + 0.5));
    const WORD whole = static_cast<WORD>(v >> 16);
    const WORD frac = static_cast<WORD>(v & 0xFFFF);
    return static_cast<DWORD>(whole) | (static_cast<DWORD>(frac) << 16);
}

double Fix32ToFloat(DWORD packed) {
    // Only the whole part is signed, and the fraction is added upwards: -0.5 is held as whole -1
    // and fraction 0x8000, giving -1 + 0.5.
    const int16_t whole = static_cast<int16_t>(packed & 0xFFFF);
    const WORD frac = static_cast<WORD>(packed >> 16);
    return whole + frac / 65536.0;
}

// The whole part is sign-extended before the addition, so a negative one also changes the upper
// half: Whole -1 with Frac 1 gives 0x0000FFFF, where PackFix32 gives 0x0001FFFF.
int32_t Fix32ToLong(const TW_FIX32* value) {
    // Added as unsigned words: the sum wraps instead of overflowing.
    return static_cast<int32_t>(static_cast<DWORD>(static_cast<int32_t>(value->Whole)) +
                                (static_cast<DWORD>(value->Frac) << 16));
}

DWORD PackFix32(const TW_FIX32& value) {
    // The cast to WORD drops the sign extension, so a negative whole part cannot spill into the
    // fraction.
    return static_cast<DWORD>(static_cast<WORD>(value.Whole)) | (static_cast<DWORD>(value.Frac) << 16);
}

double ConvertUnits(double value, TW_UINT16 from, TW_UINT16 to, double resolution) {
    // Equal units return the value exactly, with no division and no need for a known unit.
    if (from == to) return value;
    // Units per inch; 0 for a unit that cannot be converted.
    auto perInch = [resolution](TW_UINT16 unit) -> double {
        switch (unit) {
            case TWUN_INCHES: return 1;
            case TWUN_CENTIMETERS: return 2.54;
            case TWUN_PICAS: return 6;
            case TWUN_POINTS: return 72;
            case TWUN_TWIPS: return 1440;
            case TWUN_PIXELS: return resolution;
            case 0x8000: return 12000;
            default: return 0;
        }
    };
    const double f = perInch(from), t = perInch(to);
    // Converts by way of inches: 600 pixels at resolution 300 are 2 inches, or 5.08 centimetres. A
    // unit with factor 0 is skipped on its side, which avoids a division by zero and leaves the
    // number as it is.
    const double inches = f != 0 ? value / f : value;
    return t != 0 ? inches * t : inches;
}

}  // namespace tamorcap
