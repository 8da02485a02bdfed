// TZ4JDGWP, the outside structure judgement of a carrier-sheet scan: does
// the back image hold the other half of a folded document, or nothing?
#pragma once

#include <cstdint>

struct Tz4ImageInfo;

#define TZ4JDGWP_API extern "C" __attribute__((visibility("default")))

inline constexpr uint16_t kTz4jdgwpOrdinalJudge = 2;

// Ordinal 2 on the 8-bit grey back image (its sheet print cut off): 1 when
// it is blank (fewer than one pixel in a thousand darker than 128: process
// one side), 0 when it holds content (join front and back); -1001 for a
// missing argument or another depth. The two ints and the work area are
// not read.
TZ4JDGWP_API int32_t Tz4jdgwpJudge(const Tz4ImageInfo* grey, int32_t* first, int32_t* work, int32_t* second);
