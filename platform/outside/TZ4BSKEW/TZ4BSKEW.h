// TZ4BSKEW, the outside deskew library: turns a whole image about its
// centre into a target of the caller's geometry, imported by ordinal.
#pragma once

#include <cstdint>

struct Tz4ImageInfo;

#define TZ4BSKEW_API extern "C" __attribute__((visibility("default")))

inline constexpr uint16_t kTz4bskewOrdinalDeskew = 3;

// Ordinal 3: parameters {float angle in degrees, int mode}. Turns the 8- or
// 24-bit source by the angle (positive turns clockwise on the screen) about
// its centre into the centre of target, whose width, height, depth and
// stride the caller sets; corners no source pixel reaches are white. The
// pixels go into a movable global-memory block, left locked, whose handle
// is written into the second pointer-sized word of result. 0; -1001 for a
// missing argument, -1003 for a depth or geometry it does not take, -1002
// when memory runs out.
TZ4BSKEW_API int32_t Tz4bskewDeskew(const Tz4ImageInfo* source, const void* parameters, Tz4ImageInfo* target,
                                    void** result);
