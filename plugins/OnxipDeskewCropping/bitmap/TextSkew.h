// The skew of a page's text lines, measured on its 1-bit image from the
// profile of the lines' edges: the row profile of the edge image summed
// along lines of the right slope has its largest variance at the true skew.
// A coarse search over +-10 degrees in whole degrees picks a 2-degree
// range, a fine search samples it in twentieths. No state between calls.
#pragma once

#include <cstdint>

class CABitmap;
struct CABitmapInfo;

namespace onxdc {

// A 1-bit image (1 = dark, most significant bit first).
struct BinaryImage {
    uint8_t* data;
    uint32_t dataSize;
    int32_t bitsPerPixel;  // 1
    int32_t width;
    int32_t height;
    int32_t stride;
};

// Angles: degrees, positive when the lines descend to the right (rows grow
// downwards), within +-9.95.
// 0 with the angle written (0 for images narrower or lower than 25 pixels
// or without edges; left as it stood when the fine search's images cannot
// be had); 3 when the line direction is undecided and -1 when memory runs
// out, both with the angle untouched. Lines running down the page are
// measured on the image turned a quarter turn anticlockwise.
int EstimateTextSkew(const CABitmapInfo& desc, int32_t resolution, double* angle);
int EstimateTextSkewBitmap(const CABitmap& bitmap, int32_t resolution, double* angle);

// The same on the deskew's binary image record.
int32_t DetectContentSkew(const BinaryImage& image, int32_t dpi, double* angle);

// The steps of the measurement.
// E: rows margin..margin + H - 1 hold, byte for byte, the number of edge
// pixels (A(x, y) != A(x, y + 1)) of A; the margin rows above and below
// are 0. 0, or -1 when E cannot be created.
int BuildEdgeCountImage(const CABitmap& a, CABitmap* e, int32_t margin);
// Row profile (H entries) of the 1-bit edge image F sheared by the angle:
// entry r counts the even columns j whose pixel at row margin + r +
// trunc(j x tan angle) is set. offsets has room for F's width.
void ShearedPixelProfile(const CABitmap& f, int32_t margin, int32_t height, uint16_t* profile, int32_t* offsets,
                         double degrees);
// (Q - S^2 / n) / n over the first n - 1 entries.
double ProfileVariance(const uint16_t* profile, int32_t n);
// The 2-degree index range around the largest of the 21 coarse variances.
void PickPeakAngleRange(const double* variances, int32_t* lo, int32_t* hi);

}  // namespace onxdc
