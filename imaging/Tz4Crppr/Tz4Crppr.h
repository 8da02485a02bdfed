// Tz4Crppr, the cropping library: finds a scanned document inside a scanner
// image (its skew angle and four corners) and cuts the document out,
// deskewed, into an image of its own. The deskew-and-cropping plug-in loads
// it by name and calls, for each page: Tz4GetCroppedImg (an argument check),
// Tz4GetDocPos, Tz4GetCroppedImg again, then Tz4Cropping once for the output
// size and once more into an output buffer of its own.
//
// The library keeps module-wide state and no locks: its callers serialise
// Tz4GetDocPos and Tz4Cropping. Tz4GetDocPos turns the caller's image upside
// down while it runs in the modes that flip (and back before it returns).
#pragma once

#include "imaging/include/Tz4ImageInfo.h"

#include <cstdint>

#define TZ4CRPPR_API extern "C" __attribute__((visibility("default")))

// What the caller asks of the detection (the caller clears 48 bytes).
struct CropSettings {
    int32_t unused0;
    int32_t unused1;
    double topRefXmm;        // x, mm from the left border, of a point where the top edge is expected
    double topRefYmm;        // y, mm from the top border, of that point
    int32_t applyToneTable;  // non-zero: the working image goes through the tone table
    int32_t strictCorners;   // non-zero: no side completion, every corner inside the image
    int32_t mode;            // detection mode: 1, 2, 3 or any other
    int32_t noFlip;          // mode 1: zero flips the image for the detection
    int32_t reserved[2];
};
static_assert(sizeof(CropSettings) == 48);

struct Tz4Corner {
    int32_t x;  // column
    int32_t y;  // minus the row (0 on the top row, negative below)
};

// The document position. Tz4GetDocPos writes skew and corner, the caller
// writes cropMode before Tz4Cropping.
struct TZ4CRPINFO {
    double skew;  // degrees; positive for a document turned clockwise on the page
    Tz4Corner corner[4];
    int32_t cropMode;  // bits 0-3 rectangle mode; 0x10 size only; 0x20 caller's buffer
    int32_t unused;
};
static_assert(sizeof(TZ4CRPINFO) == 48);

inline constexpr int32_t kTz4CropSizeOnly = 0x10;
inline constexpr int32_t kTz4CropCallerBuffer = 0x20;

// Milliseconds of the stages of the last standard detection: reduction,
// tone table, background reference, edge-point scans of rounds 1 and 2,
// line searches of rounds 1 and 2, pruning and refinement, fine line search
// and completion.
struct CropTimes {
    uint32_t ms[9];
};
static_assert(sizeof(CropTimes) == 36);

// Results.
inline constexpr int32_t kTz4Ok = 0;
inline constexpr int32_t kTz4BadArgument = -1;    // NULL argument, or the image cannot be reduced
inline constexpr int32_t kTz4NoMemory = -2;
inline constexpr int32_t kTz4NoEdgePoints = -3;   // no edge point found at all
inline constexpr int32_t kTz4TooFewEdges = -4;    // detection: too few edges; cropping: output under 10 mm
inline constexpr int32_t kTz4RotationFailed = -5;
inline constexpr int32_t kTz4TooSmall = -8;       // the image is not longer than 10 mm both ways
inline constexpr int32_t kTz4CornerOutside = -9;  // strictCorners and a corner outside (corners written)

// Finds the document: skew and corners into *result. The third argument is
// not used. 0, or one of the negative results above.
TZ4CRPPR_API int32_t Tz4GetDocPos(Tz4ImageInfo* image, CropSettings* settings, void* unused, TZ4CRPINFO* result);
// Cuts the document out of source by *position into *output: a new block
// (freed with Tz4FreeCroppedImg), the caller's buffer (cropMode 0x20), or
// only the output size (0x10). Changes *position (rows, flags). 0, -1 for a
// NULL argument, -2 no memory, -4 output under 10 mm, -5 rotation failed.
TZ4CRPPR_API int32_t Tz4Cropping(Tz4ImageInfo* source, TZ4CRPINFO* position, Tz4ImageInfo* output, void* unused);
// Frees the pixels of an image Tz4Cropping made; 0, or -1 for NULL.
TZ4CRPPR_API int32_t Tz4FreeCroppedImg(Tz4ImageInfo* image, void* unused1, void* unused2, void* unused3);
// Copies the times of the last standard detection; 0, or -1 for NULL.
TZ4CRPPR_API int32_t Tz4GetProcTime(void* unused1, void* unused2, void* unused3, CropTimes* times);
// 0 when the first three arguments are all non-NULL, else -1.
TZ4CRPPR_API int32_t Tz4GetCroppedImg(void* first, void* second, void* third, void* unused);
// Does nothing; 0.
TZ4CRPPR_API int32_t Tz4GetDocPosTest(void* unused1, void* unused2, void* unused3, void* unused4);

// The exports' types, as a loader binds them.
using PFN_Tz4GetDocPos = int32_t (*)(Tz4ImageInfo*, CropSettings*, void*, TZ4CRPINFO*);
using PFN_Tz4Cropping = int32_t (*)(Tz4ImageInfo*, TZ4CRPINFO*, Tz4ImageInfo*, void*);
using PFN_Tz4FreeCroppedImg = int32_t (*)(Tz4ImageInfo*, void*, void*, void*);
using PFN_Tz4GetProcTime = int32_t (*)(void*, void*, void*, CropTimes*);
using PFN_Tz4GetCroppedImg = int32_t (*)(void*, void*, void*, void*);
using PFN_Tz4GetDocPosTest = int32_t (*)(void*, void*, void*, void*);
