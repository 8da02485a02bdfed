// QuasorDnC, the deskew-and-crop filter: finds a document in a page image
// scanned with zebra rows (every period-th row read against a different
// backing), measures its skew and corners, and cuts the deskewed document
// out. Records hold no pointer and are laid out as the callers of both
// builds pass them, by value.
#pragma once

#include <cstdint>

#define QUASORDNC_API extern "C" __attribute__((visibility("default")))

struct DnCImageInfo {
    uint16_t kind;          // 2 = 8-bit grey, 5 = 24-bit colour
    uint16_t bitsPerPixel;  // 8 or 24
    uint16_t resX;          // dots per inch
    uint16_t resY;
    uint32_t width;
    uint32_t height;
    uint16_t reserved16;  // carried through
    uint8_t reserved18;   // carried through
    uint8_t reserved19;   // 0 in every record the library writes
    uint8_t reserved20[12];
};
static_assert(sizeof(DnCImageInfo) == 32);

struct DnCZebraInfo {
    uint32_t unused;
    uint32_t firstRow;     // row index of the first zebra row
    uint32_t period;       // every period-th row from the first; at least 1
    uint32_t allChannels;  // colour to grey: not 0 the largest byte, 0 the first byte
};
static_assert(sizeof(DnCZebraInfo) == 16);

// x is the column, y is minus the row (0 on the top row).
struct DnCPoint {
    int32_t x;
    int32_t y;
};
static_assert(sizeof(DnCPoint) == 8);

inline constexpr int32_t kDnCImageKindGrey = 2;
inline constexpr int32_t kDnCImageKindColour = 5;

// Results of ZktDnC_GetDnCPrm.
inline constexpr int32_t DNC_SUCCESS = 0;
inline constexpr int32_t DNC_ERR_RESOURCE = 8;   // no sine/cosine table, or no memory
inline constexpr int32_t DNC_ERR_PARAM = 160;    // null image, corners or angle
inline constexpr int32_t DNC_ERR_NO_EDGE = 777;  // no straight document edge

// Measures the document: four corners (left-top, left-bottom, right-bottom,
// right-top in no guaranteed order) and the skew angle in degrees (the
// rotation that corrects the page, counter-clockwise positive). On a result
// other than 0 neither is written.
QUASORDNC_API int32_t ZktDnC_GetDnCPrm(const uint8_t* image, DnCImageInfo info, DnCZebraInfo zebra,
                                       DnCPoint* corners, double* angle);

// The page rotated by the angle and cut to the box inside the rotated
// corners: a new global-memory image the caller frees with GlobalFree, its
// record in *outInfo. Null on null arguments or failure. The corner array
// is overwritten.
QUASORDNC_API uint8_t* ZktDnC_GetDnCImg(const uint8_t* image, DnCImageInfo info, DnCPoint* corners, double angle,
                                        DnCImageInfo* outInfo);

// Measures and cuts in one call; null when the measurement fails.
QUASORDNC_API uint8_t* ZktDnC_DoDnC(const uint8_t* image, DnCImageInfo info, DnCZebraInfo zebra,
                                    DnCImageInfo* outInfo);
