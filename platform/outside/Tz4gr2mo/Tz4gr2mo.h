// Tz4gr2mo, the outside image library that turns a grey image into a
// one-bit one (dark pixels become set bits), imported by ordinal.
#pragma once

#include <cstdint>

struct Tz4ImageInfo;

#define TZ4GR2MO_API extern "C" __attribute__((visibility("default")))

inline constexpr uint16_t kTz4gr2moOrdinalToMono = 1;
inline constexpr uint16_t kTz4gr2moOrdinalRelease = 2;

// Ordinal 1: fills out (cleared by the caller) with a one-bit image of the
// 8-bit source's width, height and resolutions, rows 4-byte aligned, whose
// pixels it allocates; a pixel is set when its grey value is below 128.
// The options record (32 bytes) and its field pointer are not read. 0, or
// negative on failure (-1 bad source, -2 no memory).
TZ4GR2MO_API int32_t Tz4gr2moToMono(const Tz4ImageInfo* source, void* options, Tz4ImageInfo* out, void* field);
// Ordinal 2: releases the pixels ordinal 1 allocated into target (callers
// give the image as target, some also as first, others 0 there); with no
// target, those of first. The blocks are not read.
TZ4GR2MO_API int32_t Tz4gr2moRelease(Tz4ImageInfo* first, void* firstBlock, Tz4ImageInfo* target, void* secondBlock);
