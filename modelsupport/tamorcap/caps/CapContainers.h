// The container and value routines that every capability class is built
// from: reading an application's TWAIN container, narrowing lists and
// ranges, building answer containers (TW_FIX32 conversion and units on the
// way), and the fixed-point and unit conversions. Containers are movable
// global-memory blocks in the TWAIN layouts; a builder stores its block and
// container type into the capability and the caller owns it afterwards. A
// builder that gets no memory sets the library's result to TWRC_FAILURE /
// TWCC_LOWMEMORY and leaves the capability as it was.
#pragma once

#include "platform/base/Types.h"
#include "platform/twain/TwainTypes.h"

namespace tamorcap {

// {count, current index, default index} of an enumeration store.
struct EnumHeader {
    DWORD count;
    DWORD current;
    DWORD def;
};

// Five values of a range store, in the library's order.
struct DoubleRange {
    double min;
    double max;
    double step;
    double def;
    double cur;
};

// A STR32 item as the lists hold it.
inline constexpr size_t kStr32Bytes = 34;
using Str32 = char[kStr32Bytes];

// Bytes of one item of a TWAIN item type: 1, 2, 16 (frame), 34, 66, 130,
// 256 (strings) and 4 for every other type.
DWORD TwItemSize(TW_UINT16 itemType);

// Item-type check of an application's container against the class's type:
// 0 fits, 1 does not fit (also without a container), 2 cannot be locked.
int MatchContainerItemType(const TW_CAPABILITY* cap, TW_UINT16 expected);

// The container's item type and item count (1 for a one value, 5 for a
// range); false when there is no block, it cannot be locked or it is too
// short for what its header says.
bool ReadContainerShape(const TW_CAPABILITY* cap, TW_UINT16* itemType, DWORD* count);

// Copies the one value of a TW_ONEVALUE into `out` by its item type (widths
// of TwItemSize; strings zero-filled to their width); nothing when the block
// cannot be locked. `out` must hold `outBytes`; nothing is written beyond.
void GetOneValueItem(const TW_CAPABILITY* cap, void* out, size_t outBytes);
// Copies item `index` of a TW_ENUMERATION or TW_ARRAY the same way; nothing
// for an index past the block.
void GetEnumerationItem(DWORD index, void* out, size_t outBytes, const TW_CAPABILITY* cap);

// The header {count, current, default} of an application's TW_ENUMERATION;
// false when it cannot be read.
bool ReadEnumerationHeader(const TW_CAPABILITY* cap, EnumHeader* header);

// List lookups: the first matching index becomes the header's current
// index; 0 found, 2 not found (header unchanged).
int FindListIndex(const WORD* items, EnumHeader* header, WORD value);
int FindDoubleIndex(const double* items, EnumHeader* header, double value);
int FindStringIndex(const Str32* items, EnumHeader* header, const char* value);

// Membership: 1 present, 0 absent; *isCurrent becomes 1 when the match is at
// `current` (else 0; untouched when absent or null).
int ContainsU16(const WORD* items, DWORD count, WORD value, DWORD current, int* isCurrent);
int ContainsDouble(const double* items, DWORD count, double value, DWORD current, int* isCurrent);
int ContainsString(const Str32* items, DWORD count, const char* value, DWORD current, int* isCurrent);

// An application's TW_ONEVALUE selects an item of the active list: 0 / 2.
int SetOneValueInList(const TW_CAPABILITY* cap, EnumHeader* header, const WORD* items);
// An application's TW_ENUMERATION narrows the active list (items hold
// `capacity` entries): 0 stored, 1 an item not in the active list, 2 too many
// items or an index outside the list; nothing changes unless 0.
int SetEnumerationSubset(const TW_CAPABILITY* cap, EnumHeader* header, WORD* items, DWORD capacity);

// One-value store of the classes that keep a single value.
struct OneValueStore {
    TW_UINT16 itemType;
    BYTE value[16];  // room for a frame
};
// Stores an application's TW_ONEVALUE: 0, or 2 when a bound (`max` not 0)
// is broken; the value is stored in every case.
int SetBoundedOneValue(const TW_CAPABILITY* cap, DWORD max, OneValueStore* store);

// Container builders (see the header comment for memory failures).
void CreateOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, DWORD value);
void CreateRange(TW_CAPABILITY* cap, TW_UINT16 itemType, const DWORD values[5]);
void CreateArray(TW_CAPABILITY* cap, TW_UINT16 itemType, DWORD count, const void* items);
void CreateEnumeration(TW_UINT16 itemType, const EnumHeader& header, TW_CAPABILITY* cap, const void* items);
void BuildStringOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, const char* text);
void BuildFrameOneValue(TW_UINT16 itemType, const TW_FRAME* frame, TW_CAPABILITY* cap);
void BuildIntRange(const int32_t values[5], TW_UINT16 itemType, TW_CAPABILITY* cap);
void BuildShortRange(const int16_t values[5], TW_UINT16 itemType, TW_CAPABILITY* cap);
void BuildFix32OneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, double value);
void BuildFix32OneValueInUnits(TW_UINT16 unit, TW_CAPABILITY* cap, TW_UINT16 itemType, double resolution,
                               double inches);
void BuildFix32Range(const DoubleRange& range, TW_UINT16 itemType, TW_CAPABILITY* cap);
void BuildFix32RangeInUnits(TW_UINT16 unit, TW_UINT16 itemType, const DoubleRange& range, TW_CAPABILITY* cap,
                            double resolution);
// Up to 12 items through FloatToFix32.
void BuildFix32Enumeration(const double* items, TW_UINT16 itemType, const EnumHeader& header, TW_CAPABILITY* cap);
void BuildFix32EnumerationInUnits(const double* items, TW_UINT16 itemType, const EnumHeader& header,
                                  TW_CAPABILITY* cap, TW_UINT16 unit, double resolution);
void BuildFix32EnumerationScaled(const double* items, TW_UINT16 itemType, const EnumHeader& header,
                                 TW_CAPABILITY* cap, WORD divisor);

// Range setters: 0 stored as given, 2 coerced (stored) or refused (nothing
// stored); see the definitions for the rules. `capId` selects the
// 600-1200 dpi rule of the resolution capabilities.
int SetFix32Range(const TW_CAPABILITY* cap, const DoubleRange& model, DoubleRange* current, TW_UINT16 capId);
int SetFix32RangeInUnits(const TW_CAPABILITY* cap, const DoubleRange& model, DoubleRange* current,
                         TW_UINT16 capId, TW_UINT16 unit);
// Packed form: values stay TW_FIX32 (packed) in `current`.
int SetPackedFix32Range(const TW_CAPABILITY* cap, const DoubleRange& model, DWORD current[5], TW_UINT16 capId);
int SetFix32OneValueInRange(const TW_CAPABILITY* cap, double* out, double min, double max);
// model and current: {min, max, step, default, current}.
int SetInt16Range(const int16_t model[5], const TW_CAPABILITY* cap, int16_t current[5]);

// Rebuilds a bit-depth answer for the pixel type when the current bit
// depth is in the pixel type's fixed list (Part of the pixel-type rules).
void RebuildBitDepthEnumeration(WORD pixelType, WORD currentBitDepth, TW_CAPABILITY* cap);

// The largest value; 0 for no values.
double MaxOfDoubles(const double* values, DWORD count);

// Fixed-point conversions. Packed TW_FIX32: Whole in the low 16 bits, Frac
// in the high 16 bits.
DWORD FloatToFix32(double value);
DWORD FloatToFix32Signed(double value);
double Fix32ToFloat(DWORD packed);
int32_t Fix32ToLong(const TW_FIX32* value);
DWORD PackFix32(const TW_FIX32& value);

// Unit conversion through inches (TWUN_* and 0x8000 = 1/12000 inch);
// pixels need a resolution (unchanged for resolution 0).
double ConvertUnits(double value, TW_UINT16 from, TW_UINT16 to, double resolution);

}  // namespace tamorcap
