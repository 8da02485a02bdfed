/*
 * Finds the skew angle of the text in a 1-bit image by trying shears and keeping the one whose row
 * sums of vertical pixel changes vary most: when the shear follows the text lines, those changes
 * pile up in few rows. The outer functions wrap the input for EstimateTextSkewBitmap, which hands
 * it to Measure. There a coarse pass tries whole degrees on per-byte counts, and a fine pass then
 * tests single pixels around the coarse peak. Both passes read rows shifted up or down, so their
 * edge images carry a margin above and below.
 */
#include "plugins/OnxipDeskewCropping/bitmap/TextSkew.h"

#include "imaging/bitmap/BitmapRoutines.h"
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLineDirection.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace onxdc {

namespace {

constexpr int32_t kLeastSide = 25;
// The index of 0 degrees, 10, is written out in Measure, so a change of this count has to be made
// there too.
constexpr int32_t kCoarseAngles = 21;  // -10 .. +10 degrees
// 21 samples span 20 steps; the divisor 20 in Measure's angle formulas depends on this count.
constexpr int32_t kFineAngles = 21;
constexpr double kDegree = 0.017453292519943295;

inline int32_t Trunc(double v) { return static_cast<int32_t>(v); }

// Owned buffers come from the heap; a bad_alloc becomes the -1 result.
using Profiles = std::vector<uint16_t>;

}  // namespace

// Each byte of the band becomes the number, 0 to 8, of its eight pixels that differ from the row
// below, so that Measure can add bytes instead of testing bits. 0xF0 above 0x3C gives 0xCC, hence
// 4.
int BuildEdgeCountImage(const CABitmap& a, CABitmap* e, int32_t margin) {
    if (e->Create(a.width, a.height + 2 * margin, 1, a.stride) != 0) return -1;
    const size_t stride = static_cast<size_t>(a.stride);
    uint8_t* band = e->bits + stride * static_cast<size_t>(margin);
    const size_t bandBytes = stride * static_cast<size_t>(a.height);
    // With no rows, bandBytes - stride below would wrap around to a huge size.
    if (bandBytes == 0) return 0;
    // Row y of the band becomes A(y + 1) ^ A(y), the row below the last blank.
    std::memcpy(band, a.bits + stride, bandBytes - stride);
    std::memset(band + bandBytes - stride, 0, stride);
    for (size_t i = 0; i < bandBytes; ++i) band[i] = static_cast<uint8_t>(std::popcount(static_cast<uint8_t>(band[i] ^ a.bits[i])));
    return 0;
}

// Entry r counts the set pixels met from row margin + r along a line of the given slope, reading
// every second column. At 10 degrees column 100 is read 17 rows lower (17.6 cut). offsets needs
// (width + 1) / 2 entries, and margin must cover the largest shift, or the reads leave the image.
void ShearedPixelProfile(const CABitmap& f, int32_t margin, int32_t height, uint16_t* profile, int32_t* offsets,
                         double degrees) {
    const double t = std::tan(degrees * kDegree);
    const int32_t columns = (f.width + 1) / 2;  // the even columns
    for (int32_t i = 0; i < columns; ++i) {
        const int32_t j = 2 * i;
        offsets[i] = Trunc(j * t) * f.stride + (j >> 3);
    }
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* base = f.bits + static_cast<ptrdiff_t>(margin + r) * f.stride;
        uint32_t count = 0;
        // The leftmost pixel is a byte's top bit: column 10 is bit 5 of byte 1.
        for (int32_t i = 0; i < columns; ++i) count += (base[offsets[i]] >> (7 - ((2 * i) & 7))) & 1u;
        profile[r] = static_cast<uint16_t>(count);
    }
}

// Mean square less squared mean, with the sums over the first n - 1 entries and n as divisor. For
// n = 5, entries 4 0 4 0 give 3.84 but the evenly spread 2 2 2 2 only 0.64.
double ProfileVariance(const uint16_t* profile, int32_t n) {
    int64_t s = 0, q = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        s += profile[i];
        q += static_cast<int64_t>(profile[i]) * profile[i];
    }
    const int64_t s2 = s * s;
    const long double v = (static_cast<long double>(q) - static_cast<long double>(s2) / n) / n;
    return static_cast<double>(v);
}

// Returns the neighbours of the peak as indices, where index i stands for i - 10 degrees: a peak
// at 12 gives 11 and 13, so 1 to 3 degrees. At either end the range is one degree wide. Equal
// variances keep the lower index.
void PickPeakAngleRange(const double* variances, int32_t* lo, int32_t* hi) {
    int32_t best = 0;
    for (int32_t i = 1; i < kCoarseAngles; ++i)
        if (variances[i] > variances[best]) best = i;
    if (best == 0) {
        *lo = 0;
        *hi = 1;
    } else if (best == kCoarseAngles - 1) {
        *lo = kCoarseAngles - 2;
        *hi = kCoarseAngles - 1;
    } else {
        *lo = best - 1;
        *hi = best + 1;
    }
}

namespace {

int Measure(const CABitmap& input, int32_t resolution, double* angle) {
    CABitmap a;
    if (a.Copy(input) != 0) return -1;
    CABitmapInfo desc{};
    input.GetInfo(&desc);
    const int32_t region[4] = {0, 0, input.width, input.height};
    const int direction = TestLineDirectionInfo(desc, region, resolution);
    // The searches follow lines along x only, so a page with vertical lines is measured on a
    // turned copy.
    if (direction == kLinesVertical) {
        CABitmap turned;
        if (turned.Rotate90All(input) != 0 || a.Copy(turned) != 0) return -1;
    } else if (direction != kLinesHorizontal) {
        // Any other direction result goes back to the caller unchanged, with *angle left
        // unwritten.
        return direction;
    }
    const int32_t w = a.width, h = a.height, stride = a.stride;
    const int32_t nbytes = (w + 7) / 8;
    // Room for the steepest shear at either end: a width of 2480 gives 438 rows, while the last
    // byte column shifts by 435.
    const int32_t margin = Trunc(std::tan(10 * kDegree) * 8 * nbytes + 1);

    CABitmap e;
    if (BuildEdgeCountImage(a, &e, margin) != 0) return -1;

    // Coarse search: each byte column shifted as a whole by its truncated shear.
    Profiles coarse(static_cast<size_t>(kCoarseAngles) * h);
    std::vector<ptrdiff_t> offsets(static_cast<size_t>(nbytes));
    auto shearedBytes = [&](uint16_t* profile, int32_t sign, double degrees) {
        const double t = std::tan(degrees * kDegree);
        for (int32_t k = 0; k < nbytes; ++k)
            offsets[k] = static_cast<ptrdiff_t>(sign * Trunc(8.0 * k * t)) * stride + k;
        for (int32_t r = 0; r < h; ++r) {
            const uint8_t* base = e.bits + static_cast<ptrdiff_t>(margin + r) * stride;
            uint32_t sum = 0;
            for (int32_t k = 0; k < nbytes; ++k) sum += base[offsets[k]];
            profile[r] = static_cast<uint16_t>(sum);
        }
    };
    uint16_t* level = &coarse[static_cast<size_t>(10) * h];
    shearedBytes(level, 1, 0);
    bool edges = false;
    // The first and last rows are left out; if the others hold no change, no angle can stand out
    // and 0 is reported.
    for (int32_t r = 1; r < h - 1 && !edges; ++r) edges = level[r] != 0;
    if (!edges) {
        *angle = 0;
        return 0;
    }
    for (int32_t deg = 10; deg >= 1; --deg) {
        shearedBytes(&coarse[static_cast<size_t>(10 + deg) * h], 1, deg);
        shearedBytes(&coarse[static_cast<size_t>(10 - deg) * h], -1, deg);
    }
    double variances[kCoarseAngles];
    for (int32_t i = 0; i < kCoarseAngles; ++i) {
        uint16_t* p = &coarse[static_cast<size_t>(i) * h];
        MedianOf3Filter(p, h);
        variances[i] = ProfileVariance(p, h - 2);
    }
    int32_t lo = 0, hi = 0;
    PickPeakAngleRange(variances, &lo, &hi);
    const double loDeg = lo - 10, hiDeg = hi - 10;

    // Fine search on the pixel edge image between blank margins.
    CABitmap f, second;
    const int32_t fStride = stride ? stride : (w + 31) / 32 * 4;
    if (f.Create(w, h + 2 * margin, 1, fStride) != 0 || second.Create(w, h + 2 * margin, 1, fStride) != 0) return 0;
    for (CABitmap* image : {&f, &second}) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(image->bits + static_cast<ptrdiff_t>(margin + y) * fStride,
                        a.bits + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(std::min(stride, fStride)));
    }
    CABitmapInfo fDesc{};
    f.GetInfo(&fDesc);
    // Shifting one copy up and combining it with the other by XOR leaves a bit set where a pixel
    // differs from the one below it.
    ShiftUpOneRow(fDesc);
    f.Xor(second);
    second.Release();

    Profiles fine(static_cast<size_t>(kFineAngles) * h);
    std::vector<int32_t> pixelOffsets(static_cast<size_t>(w) / 2 + 1);
    for (int32_t k = 0; k < kFineAngles; ++k) {
        uint16_t* p = &fine[static_cast<size_t>(k) * h];
        // Steps of 0.1 degree over a two-degree range, 0.05 when the peak lay at an end.
        ShearedPixelProfile(f, margin, h, p, pixelOffsets.data(), loDeg + k * (hiDeg - loDeg) / 20);
        MedianOf3Filter(p, h);
    }
    Profiles smoothed(static_cast<size_t>(h));
    int32_t best = 0;
    double bestVariance = 0;
    // Blends three neighbouring angles with weights 1, 2, 1 to damp chance peaks. The result
    // belongs to the middle one, hence best + 1 below: with 1 to 3 degrees, best = 9 gives 2.0.
    for (int32_t k = 0; k + 2 < kFineAngles; ++k) {
        const uint16_t* p0 = &fine[static_cast<size_t>(k) * h];
        const uint16_t* p1 = p0 + h;
        const uint16_t* p2 = p1 + h;
        for (int32_t r = 0; r < h; ++r) smoothed[r] = static_cast<uint16_t>(((p0[r] + p2[r]) / 2 + p1[r]) / 2);
        const double v = ProfileVariance(smoothed.data(), h);
        if (k == 0 || v > bestVariance) {
            best = k;
            bestVariance = v;
        }
    }
    *angle = loDeg + (best + 1) * (hiDeg - loDeg) / 20;
    return 0;
}

}  // namespace

int EstimateTextSkewBitmap(const CABitmap& bitmap, int32_t resolution, double* angle) {
    // Too small to measure: reported as success with no skew.
    if (bitmap.width < kLeastSide || bitmap.height < kLeastSide) {
        *angle = 0;
        return 0;
    }
    try {
        return Measure(bitmap, resolution, angle);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int EstimateTextSkew(const CABitmapInfo& desc, int32_t resolution, double* angle) {
    CABitmap view;
    view.AttachInfo(desc);
    return EstimateTextSkewBitmap(view, resolution, angle);
}

// Has the signature that ContentDeskewWith accepts for its angle measurement.
int32_t DetectContentSkew(const BinaryImage& image, int32_t dpi, double* angle) {
    CABitmapInfo desc{};
    desc.bits = image.data;
    desc.bitsPerPixel = static_cast<uint8_t>(image.bitsPerPixel);
    desc.width = image.width;
    desc.height = image.height;
    desc.stride = image.stride;
    desc.imageSize = image.height * image.stride;
    return EstimateTextSkew(desc, dpi, angle);
}

}  // namespace onxdc
