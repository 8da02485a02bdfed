// Paper sizes, units and the scan area: the paper-size table with its
// device codes and TWAIN supported-size codes, the paper lists and maximum
// scan sizes of the scanner types, the long-page variants of a model, and
// the operations that read, set and publish the rectangle the user scans.
// Every size is in 1/12000 inch except the maximum-size table (1/1200 inch).
#pragma once

#include "platform/base/Types.h"
#include "platform/twain/TwainTypes.h"

struct ImageSlotParam;
struct AreaRect;

#pragma pack(push, 1)
// One paper-size entry (13 bytes): code, 0, device paper byte, width, length.
struct PaperSizeEntry {
    WORD Code;
    WORD Zero;
    BYTE DeviceByte;
    DWORD Width;
    DWORD Length;
};
#pragma pack(pop)
static_assert(sizeof(PaperSizeEntry) == 13);

inline constexpr WORD kPaperCustom = 0;
inline constexpr WORD kPaperCustom2 = 32;
inline constexpr WORD kPaperCustom3 = 33;
inline constexpr WORD kPaperCarrierSheet = 38;

// The entry of a paper code: codes 0, 32 and 33 have entries of their own
// (whose sizes the main dialog refreshes); null for a code the table lacks.
PaperSizeEntry* FindPaperSizeEntry(WORD code);
// The paper-list text of a code; "" for code 55 and unknown codes.
const char* PaperSizeName(WORD code);
// The ICAP_SUPPORTEDSIZES code of a paper code; -1 when it reports none.
int PaperSupportedSizeCode(WORD code);

// The current paper entry: the maxima of the region clamp.
extern PaperSizeEntry CurrentPaperEntry;
// The paper list of a scanner-type index (codes ending with 0xFFFF); the
// carrier-sheet list is index 29. Null past the 31 types.
const WORD* PaperListOfType(WORD scannerType);
// The same list to write the user's order into (its length stays).
WORD* EditablePaperListOfType(WORD scannerType);
// The language's alternative lists (kAlternativePaperListSize codes at
// most, 0xFFFF ending them): the "0409" list, or the carrier-sheet one.
inline constexpr int kAlternativePaperListSize = 64;
WORD* AlternativePaperList(bool carrierSheet);
// One row of the maximum-size table, 1/1200 inch: {1200, 1200, width, length}.
struct MaxSizeRow {
    DWORD xUnit, yUnit, width, length;
};
// The row of a scanner-type index (0 to 30); row 10 is the variant row.
inline constexpr WORD kMaxSizeVariantRow = 10;
MaxSizeRow& MaxSizeOfType(WORD scannerType);

// The paper code is offered for the slot on the current model.
bool IsPaperSizeSupported(const ImageSlotParam& slot, WORD code);
// The working record's paper entry: its TWSS code (codes up to 54 only),
// width and length; each output may be null.
void GetSupportedSizeCode(WORD* twss, DWORD* width, DWORD* length);
// Applies an ICAP_SUPPORTEDSIZES value to every record; with `publish` the
// orientation is reset and the paper frame published.
void SelectPaperSizeKind(WORD twss, int publish);
// The scan area (left, top, right, bottom) of the working record or a slot.
void GetScanAreaRect(AreaRect* out);
void GetScanRectFromRecord(AreaRect* out, const ImageSlotParam& slot);
// Sets the region of the side records (and of the multi-image slots while an
// output mode is active) when the rectangle fits the model; 1 set, 0 not.
int SetScanAreaIfFits(const AreaRect& rect);
// The scan area and the paper rectangle as TWAIN frames; either may be null.
void ComputeScanRect(TW_FRAME* area, TW_FRAME* paper);
// Publishes the paper frame as the current ICAP_FRAMES value.
void PublishPaperFrame();
// The unit the application sees frames in (TWUN).
WORD GetUnitCode();
// The supported size back to its default: ICAP_SUPPORTEDSIZES reset in the
// library and in the DS-side store, then A4 (A6 on scanner type 25) set in
// the library and applied to every record (DAT_IMAGELAYOUT and the frame
// reset of ICAP_FRAMES run it).
void ResetSupportedSizes();
// The highest resolution an image-output mode code allows, in dpi.
WORD GetMaxResolutionForMode(WORD outputMode);

// The long-page variant state of the bound model.
struct ModelVariantState {
    WORD Bits = 0;           // 1 width variant in force, 2 length variant in force
    WORD EffectiveCode = 0;  // effective scanner-type index
    WORD VariantRow = 0;     // 10 while the length variant is in force, else 0
};
ModelVariantState& ModelVariant();
// Derives the variant state and the variant row of the maximum-size table
// from the model and the working record; returns the effective code.
WORD ResolveModelVariant();
// The long-page length limit (1/1200 inch) of the model's length variant in
// the device variant table; 0 when the model names none.
DWORD VariantLongPageLimit();
// The variant row index when a variant is in force and (LongPage or flag),
// else the effective code.
WORD GetEffectiveModelCode(int flag);
// The maximum-size row that frames the working record.
const MaxSizeRow& CurrentMaxSizeRow();
