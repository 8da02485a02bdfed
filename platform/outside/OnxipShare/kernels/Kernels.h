// The pixel kernels behind OnxipShare's exports: plain pointers and row
// steps, no calls per pixel, no allocation (the callers own all memory).
// The exports check their arguments; the kernels trust them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace onxipshare {

// Fills the library's tables (idempotent, thread-safe).
void InitTables();

// Bits of a byte in reverse order.
const uint8_t* BitReverseTable();

// Quarter turns clockwise (1, 2, 3) of a width x height image, copying in
// square tiles of tile pixels (a multiple of 8). dst holds the turned image.
void TurnQuarter1(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t width,
                  int32_t height, int32_t quarterTurns, int32_t tile);
void TurnQuarter8(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t width,
                  int32_t height, int32_t quarterTurns, int32_t tile);
void TurnQuarter24(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t width,
                   int32_t height, int32_t quarterTurns, int32_t tile);

}  // namespace onxipshare
