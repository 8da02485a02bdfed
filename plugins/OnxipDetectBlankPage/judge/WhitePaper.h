// The white-paper judges of the blank-page unit: whether the judged area of
// an 8-bit grey page image is white paper, from the local contrast of
// sampled pixels (and, for WhiteJudgeObjects, from the dark objects of the
// page binarised at its histogram threshold). The image is only read.
#pragma once

#include <cstdint>

struct Tz4ImageInfo;

namespace blank {

inline constexpr int32_t kWhite = 1;
inline constexpr int32_t kNotWhite = 0;
inline constexpr int32_t kNoWorkMemory = -1002;
inline constexpr int32_t kRefused = -1003;

// Method 0: samples whose contrast with a neighbour passes the
// sensitivity's threshold count as marks; more marks than the budget make
// the page not white.
int32_t WhiteJudgeContrast(const Tz4ImageInfo* image, const int32_t* sens);
// Method 1: as method 0 with its own sensitivity table and distances.
int32_t WhiteJudgeFine(const Tz4ImageInfo* image, const int32_t* sens);
// Method 2: the contrast budget scaled to the area, stricter bands along
// the margins and the centre lines, and no dark object of about 8 mm.
int32_t WhiteJudgeObjects(const Tz4ImageInfo* image, const int32_t* sens);

// The b in 10..239 that splits a 256-bin histogram into two populations
// with the least squared spread about the middles of their ranges.
int32_t TwoLevelThreshold(const double histogram[256]);

}  // namespace blank
