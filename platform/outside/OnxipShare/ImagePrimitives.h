// OnxipShare's image primitives: buffers, quarter turns and free-angle
// rotation, resizing, neighbourhood filters and morphology over plain pixel
// pointers and row steps. The plug-ins and helper libraries reach them by
// ordinal (kOnxipShareOrdinal...) or, linked, by name.
//
// Conventions, as in the IPP-shaped calls the callers make:
// - Pixel pointers address the first pixel of the region worked on; steps
//   are bytes from one row to the next; 24-bit pixels are three bytes.
// - Neighbourhood operations read around every pixel of the region (the
//   mask's extent about its anchor): the caller points into the image so
//   that these reads stay inside it.
// - Results: 0 success; kOnxipShareNoMemory (-9) when memory runs out; other
//   negative values for refused arguments (null pointers, sizes, codes).
#pragma once

#include <cstdint>

struct OnxipImageInfo;
struct OnxipPageInfo;

#define ONXIPSHARE_PRIM extern "C" __attribute__((visibility("default")))

struct OnxipShareSize {
    int32_t width;
    int32_t height;
};

struct OnxipShareRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

inline constexpr int32_t kOnxipShareOk = 0;
inline constexpr int32_t kOnxipShareBadArgument = -5;  // unknown code or mode, anchor outside the mask
inline constexpr int32_t kOnxipShareBadSize = -6;      // empty or negative region, step too small
inline constexpr int32_t kOnxipShareNullPointer = -8;
inline constexpr int32_t kOnxipShareNoMemory = -9;

// Interpolation codes of the resize and rotation calls.
inline constexpr int32_t kOnxipShareNearest = 1;
inline constexpr int32_t kOnxipShareLinear = 2;
inline constexpr int32_t kOnxipShareCubic = 4;
// Added to a rotation's interpolation code: the edges of the turned image are
// smoothed (see OnxipShareRotate8).
inline constexpr int32_t kOnxipShareSmoothEdge = INT32_MIN;

// Mask codes of OnxipShareSmooth24.
inline constexpr int32_t kOnxipShareMask3x3 = 33;
inline constexpr int32_t kOnxipShareMask5x5 = 55;

// ---- Set-up and buffers.

// One-time set-up (94): fills the library's tables; later calls do nothing.
// Always 0. Every primitive also works without it.
ONXIPSHARE_PRIM int32_t OnxipShareInit();

// Byte buffer (92) and its release (8). Null for a size below 1 or when no
// memory can be had. Buffers are 64-byte aligned.
ONXIPSHARE_PRIM uint8_t* OnxipShareAllocBytes(int32_t size);
ONXIPSHARE_PRIM void OnxipShareFreeBytes(void* buffer);

// Work buffer (110) for a resize and its release (109); as the byte buffer.
ONXIPSHARE_PRIM void* OnxipShareAllocWork(int32_t size);
ONXIPSHARE_PRIM void OnxipShareFreeWork(void* buffer);

// 16-bit image of width x rows values (101), zero-filled, its row step in
// bytes stored in *step (a multiple of 64); its release (102). Null for an
// empty size, a null step or no memory.
ONXIPSHARE_PRIM int16_t* OnxipShareAllocImage16(int32_t width, int32_t rows, int32_t* step);
ONXIPSHARE_PRIM void OnxipShareFreeImage16(int16_t* image);

// ---- Quarter turns.

// Sets the edge of the square tiles in which quarter turns copy pixels
// (114): value x 8 pixels, 0 counting as 1; values above 1024 count as 1024.
// It changes only the memory access pattern, never the result. Returns the
// tile edge in pixels. Process-wide; the turns read it once per call.
ONXIPSHARE_PRIM int32_t OnxipShareSetTurnTile(int32_t value);

// Turns a 1-, 8- or 24-bit image by quarterTurns x 90 degrees clockwise (0-3)
// from src (width x height pixels) into dst, which holds height x width
// pixels for odd turns. 1-bit rows hold the leftmost pixel in the highest
// bit; the bits after the last pixel of every destination row and the rest
// of its step are cleared. The two images must not overlap.
ONXIPSHARE_PRIM int32_t OnxipShareTurnQuarter(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                              int32_t width, int32_t height, int32_t bitsPerPixel,
                                              int32_t quarterTurns);

// Turns a page image to the orientation of a rotation code (116): 0
// (undecided) and 1 upright, 2, 3, 4 one, two and three quarter turns
// clockwise; other codes count modulo four (5 is upright, -1 is code 3,
// -2 code 2). The page record is
// not read and may be null. On success with a turn, the image record
// describes a new pixel buffer from OnxipCommonAllocImage (width and height
// exchanged for odd turns; resolution, alignment and margin kept), which the
// caller frees with OnxipCommonFreeMem; the old buffer is left to the
// caller. Upright codes leave the record as it is. Non-zero on failure
// (the record unchanged): 33 for a wrong size word, 35 for a record without
// pixels, 52 for a depth other than 1, 8 and 24 bits or a JPEG image, or the
// allocation's error.
ONXIPSHARE_PRIM int32_t OnxipShareTurnPageImage(const OnxipPageInfo* page, OnxipImageInfo* image, int32_t code);

// ---- Resize (107, 108) and the size of its work buffer (111).

// Bytes of the work buffer that a resize from srcRect to dstRect with the
// channel count (1 or 3) and interpolation needs, stored in *size.
ONXIPSHARE_PRIM int32_t OnxipShareResizeWorkSize(OnxipShareRect srcRect, OnxipShareRect dstRect, int32_t channels,
                                                 int32_t interpolation, int32_t* size);

// Resamples the source region srcRect of an image of srcSize pixels into the
// destination region dstRect (dst addresses the destination's pixel (0, 0)).
// Destination pixel (u, v) takes the source at ((u + 0.5 - xShift) /
// xFactor - 0.5, (v + 0.5 - yShift) / yFactor - 0.5), positions beyond the
// source region taking its edge. Interpolation 1 nearest, 2 linear, 4 cubic.
// work is a buffer of OnxipShareResizeWorkSize bytes, or null to have one
// allocated for the call. -9 when memory runs out.
ONXIPSHARE_PRIM int32_t OnxipShareResize8(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep,
                                          OnxipShareRect srcRect, uint8_t* dst, int32_t dstStep,
                                          OnxipShareRect dstRect, double xFactor, double yFactor, double xShift,
                                          double yShift, int32_t interpolation, void* work);
ONXIPSHARE_PRIM int32_t OnxipShareResize24(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep,
                                           OnxipShareRect srcRect, uint8_t* dst, int32_t dstStep,
                                           OnxipShareRect dstRect, double xFactor, double yFactor, double xShift,
                                           double yShift, int32_t interpolation, void* work);

// ---- Rotation by an angle (98, 97).

// Rotates the source region about the origin by angle degrees and shifts the
// result: with Y = -row, the source pixel (x, Y) goes to (cos a x - sin a Y,
// sin a x + cos a Y), then xShift is added to the column and yShift to the
// row. Only destination pixels of dstRect whose source position lies inside
// srcRect are written; the others keep their value. dst addresses the
// destination's pixel (0, 0). Interpolation 1 nearest, 2 linear, 4 cubic;
// with kOnxipShareSmoothEdge added, the destination pixels whose source
// position lies less than one pixel outside srcRect are blended too: the
// nearest edge value over the pixel's old value, weighted by how close the
// position lies to the region, so that the turned image has no jagged edge.
ONXIPSHARE_PRIM int32_t OnxipShareRotate8(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep,
                                          OnxipShareRect srcRect, uint8_t* dst, int32_t dstStep,
                                          OnxipShareRect dstRect, double angle, double xShift, double yShift,
                                          int32_t interpolation);
ONXIPSHARE_PRIM int32_t OnxipShareRotate24(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep,
                                           OnxipShareRect srcRect, uint8_t* dst, int32_t dstStep,
                                           OnxipShareRect dstRect, double angle, double xShift, double yShift,
                                           int32_t interpolation);
// The bytes that OnxipShareRotate8/24 with the same sizes, rectangles, angle
// and shifts leave as they are, set to `value`, so that a caller need not
// clear the whole destination first: in each row of dstRect, every byte of
// the row's dstStep bytes outside the columns the rotation writes (the
// pixels whose source position lies outside srcRect, the columns beside
// dstRect and the row's padding). The rotation's smoothed edge blends over
// these values, so this goes first. Same errors as the rotation.
ONXIPSHARE_PRIM int32_t OnxipShareRotateFillUnwritten8(OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect,
                                                       uint8_t* dst, int32_t dstStep, OnxipShareRect dstRect,
                                                       double angle, double xShift, double yShift, uint8_t value);
ONXIPSHARE_PRIM int32_t OnxipShareRotateFillUnwritten24(OnxipShareSize srcSize, int32_t srcStep,
                                                        OnxipShareRect srcRect, uint8_t* dst, int32_t dstStep,
                                                        OnxipShareRect dstRect, double angle, double xShift,
                                                        double yShift, uint8_t value);

// ---- Pixel operations and filters.

// Widens every 8-bit pixel of the region into a 16-bit value, unchanged (17).
ONXIPSHARE_PRIM int32_t OnxipShareWiden8To16(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                                             int32_t width, int32_t rows);

// Kernel response of a 16-bit image (51): dst(x, y) = sum over the kernel of
// kernel[j * kernelWidth + i] x src(x + i - anchorX, y + j - anchorY),
// divided by divisor (truncating) and saturated to 16 bits. The kernel is
// at most 15 x 15; the divisor is not 0.
ONXIPSHARE_PRIM int32_t OnxipShareFilter16(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                                           int32_t width, int32_t height, const int32_t* kernel,
                                           int32_t kernelWidth, int32_t kernelHeight, int32_t anchorX,
                                           int32_t anchorY, int32_t divisor);

// In place (81): every pixel of the region below value becomes fill.
ONXIPSHARE_PRIM int32_t OnxipShareReplaceBelow8(uint8_t* image, int32_t step, int32_t width, int32_t height,
                                                int32_t value, int32_t fill);

// Median of the maskWidth x maskHeight neighbourhood about the anchor (103):
// 3 x 3 or 5 x 5 masks.
ONXIPSHARE_PRIM int32_t OnxipShareMedian8(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                          int32_t width, int32_t height, int32_t maskWidth, int32_t maskHeight,
                                          int32_t anchorX, int32_t anchorY);

// Binomial smoothing of a 24-bit image about each pixel (112), per channel:
// mask code 55 weighs 1 4 6 4 1 in both directions, 33 weighs 1 2 1.
ONXIPSHARE_PRIM int32_t OnxipShareSmooth24(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                           int32_t width, int32_t height, int32_t maskCode);

// The median of each pixel of an 8-bit image and its four nearest
// neighbours (113): specks of one or two pixels and the grain of a worn
// page go, edges stay where they are and lines one pixel wide are kept in
// both directions.
ONXIPSHARE_PRIM int32_t OnxipShareCrossMedian8(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                               int32_t width, int32_t height);

// ---- Morphology.

// Structuring element (76): shape 1 is the square, every byte of the
// width x height element set to 1. half is the half size of the element
// buffer, which holds (2 x half + 1) squared bytes (callers pass 6 for
// their 169-byte buffer, for a 13 x 13 and a 9 x 9 square alike); an
// element that does not fit it is refused, as are other shapes.
ONXIPSHARE_PRIM int32_t OnxipShareMakeElement(int32_t shape, uint8_t* element, int32_t half, int32_t width,
                                              int32_t height);

// Erosion of a 0/1 (or any 8-bit) image (50): dst(x, y) = the smallest
// src(x + i - anchorX, y + j - anchorY) over the element's non-zero bytes,
// so the 0 regions of a 0/1 mask spread over the element. An element
// without a non-zero byte copies the region.
ONXIPSHARE_PRIM int32_t OnxipShareErode8(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                         int32_t width, int32_t height, const uint8_t* element,
                                         int32_t elementWidth, int32_t elementHeight, int32_t anchorX,
                                         int32_t anchorY);

// ---- Ordinals of the primitives.

inline constexpr uint16_t kOnxipShareOrdinalInit = 94;
inline constexpr uint16_t kOnxipShareOrdinalAllocBytes = 92;
inline constexpr uint16_t kOnxipShareOrdinalFreeBytes = 8;
inline constexpr uint16_t kOnxipShareOrdinalAllocWork = 110;
inline constexpr uint16_t kOnxipShareOrdinalFreeWork = 109;
inline constexpr uint16_t kOnxipShareOrdinalAllocImage16 = 101;
inline constexpr uint16_t kOnxipShareOrdinalFreeImage16 = 102;
inline constexpr uint16_t kOnxipShareOrdinalResizeWorkSize = 111;
inline constexpr uint16_t kOnxipShareOrdinalResize8 = 107;
inline constexpr uint16_t kOnxipShareOrdinalResize24 = 108;
inline constexpr uint16_t kOnxipShareOrdinalRotate8 = 98;
inline constexpr uint16_t kOnxipShareOrdinalRotate24 = 97;
inline constexpr uint16_t kOnxipShareOrdinalWiden8To16 = 17;
inline constexpr uint16_t kOnxipShareOrdinalFilter16 = 51;
inline constexpr uint16_t kOnxipShareOrdinalReplaceBelow8 = 81;
inline constexpr uint16_t kOnxipShareOrdinalMakeElement = 76;
inline constexpr uint16_t kOnxipShareOrdinalErode8 = 50;
inline constexpr uint16_t kOnxipShareOrdinalMedian8 = 103;
inline constexpr uint16_t kOnxipShareOrdinalSmooth24 = 112;
inline constexpr uint16_t kOnxipShareOrdinalCrossMedian8 = 113;
inline constexpr uint16_t kOnxipShareOrdinalSetTurnTile = 114;
inline constexpr uint16_t kOnxipShareOrdinalTurnPageImage = 116;
