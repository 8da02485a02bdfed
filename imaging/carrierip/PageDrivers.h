// The page drivers of the carrier-sheet engine and the processing entries
// that choose between them: the page of one side of a carrier-sheet scan,
// or one page joined from the front and back halves of a folded document.
#pragma once

#include <cstdint>

class CABitmap;
struct JobOverride;
struct SheetArea;
struct ToneParam;
struct UniteImage;

// What the join driver tells its caller about the joined page: which half
// lies on the left (first byte: 1 the front's mark anchor is at the right,
// else 2) and the widths of both halves.
struct UniteResult {
    uint8_t leftSide;
    uint8_t unused[3];
    int32_t leftWidth;
    int32_t rightWidth;
};
static_assert(sizeof(UniteResult) == 12);

// The finished page of one side (side 0 front, 1 back) in a locked
// global-memory block whose handle goes to *handle. 0, or 1002, 1004,
// -1002, or the failure of an analysis or cut.
int32_t tz4unite_getSimplexImage(UniteImage* page, void** handle, const UniteImage* front, const UniteImage* back,
                                 int32_t reserved, int32_t side, const JobOverride* job, ToneParam* const* tones);
// The page joined from front and back. 0, or 1001, 1004, 1005, -1002, or
// the failure of an analysis or cut.
int32_t tz4unite_getUniteFBImage(UniteImage* page, void** handle, const UniteImage* front, const UniteImage* back,
                                 int32_t reserved, const JobOverride* job, ToneParam* const* tones,
                                 UniteResult* result);
// Centres the 24-bit content on the destination page: 0, or 1004.
int32_t pasteCropImageSimplex(CABitmap* destination, const CABitmap& content);

// The full processing entry: tone check, processing kind and dispatch to
// the drivers (kind: 1 one side, 2 joined, 0 nothing of the front).
int32_t processCarrierSheetImage(UniteImage* page, void** handle, int32_t* kind, const UniteImage& front,
                                 const UniteImage& back, int32_t side, int32_t join, int32_t reserved,
                                 int32_t optionFlags, const JobOverride* job, ToneParam* const* tones,
                                 UniteResult* result);

// The fixed-geometry extraction of one side whose sheet area is known.
int32_t processCarrierSheetImage2(UniteImage* page, void** handle, const UniteImage& front, const UniteImage& back,
                                  int32_t side, int32_t twoSided, const SheetArea* area, int32_t gamma10,
                                  int32_t* noContent);
