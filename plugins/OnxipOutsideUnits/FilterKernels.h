// The emphasis and white-level work: an unsharp mask (or its softening
// opposite) and edge extraction over 8-bit and 24-bit images, a box mean of
// grey images, and the white level of a page taken from its background.
#pragma once

#include <cstddef>
#include <cstdint>

namespace outside_units {

// Emphasis over the channels x width x height image in place: out = v +
// amount / 4 x (v - mean of v's 3 x 3 neighbourhood), limited to 0..255.
// amount > 0 sharpens, amount < 0 softens (-4 is the 3 x 3 mean itself).
// False when its two work lines cannot be allocated.
bool UnsharpMask(uint8_t* data, size_t stride, uint32_t width, uint32_t height, int channels, int amount);

// Edge extraction over the channels x width x height image in place: each
// value becomes 255 - 4 x |v - mean of its 3 x 3 neighbourhood| (at least
// 0), so flat areas turn white and the outlines of what is on the page dark.
// False when its two work lines cannot be allocated.
bool EdgeExtract(uint8_t* data, size_t stride, uint32_t width, uint32_t height, int channels);

// The mean of each value's size x size neighbourhood (size odd; edges
// repeated; rounded) of the 8-bit width x height image into dst. False when
// its work line cannot be allocated.
bool BoxMean(const uint8_t* src, size_t srcStride, uint32_t width, uint32_t height, uint32_t size, uint8_t* dst,
             size_t dstStride);

// Turns white every black pixel of the 1-bit image (bit 1 white, leftmost
// pixel the high bit) whose grey is brighter than its mean by more than
// margin: the paper just beside a stroke, which a threshold of the averaged
// page takes into the stroke, goes back to paper, while pixels as dark as
// their neighbourhood (strokes, solid areas) keep the threshold's answer.
void ClearPaperBesideStrokes(const uint8_t* grey, size_t greyStride, const uint8_t* mean, size_t meanStride,
                             uint32_t width, uint32_t height, int margin, uint8_t* bits, size_t bitsStride);

// Turns black every pixel of the 1-bit image (bit 1 white, leftmost pixel
// the high bit) that lies in a run of at least minRun pixels, along its line
// or down its column, each at most half as bright as its mean and darker than
// it by more than margin: a stroke one or two pixels thin, which the averaged
// page spreads into a light grey that its threshold takes for paper. A
// background pattern's dots and short dashes are shorter than the run and
// stay paper. False when its work line cannot be allocated.
bool KeepThinStrokes(const uint8_t* grey, size_t greyStride, const uint8_t* mean, size_t meanStride, uint32_t width,
                     uint32_t height, int margin, uint32_t minRun, uint8_t* bits, size_t bitsStride);

// The emphasis parameter's values: 1, 2 and 3 sharpen ever more (amounts of
// 2, 4, 6 quarters), 4..7 de-screen by softening (-1..-4 quarters), 8 is
// edge extraction; 0 and others none.
inline constexpr int32_t kEdgeExtraction = 8;
int EmphasisAmount(int32_t emphasis);

// The page's paper white: the most frequent level of the histogram's top
// half (128..255), or 0 when no pixel is that light (nothing to follow).
int PaperWhite(const uint64_t histogram[256]);

// True when the page shows its paper: the levels within 8 of paperWhite
// hold at least a quarter of the histogram's pixels (a photograph that fills
// the page has no such background).
bool ShowsPaper(const uint64_t histogram[256], int paperWhite);

// The table that lifts the paper white to 255 and scales the rest with it.
void BuildWhiteLevelTable(int paperWhite, uint8_t table[256]);

}  // namespace outside_units
