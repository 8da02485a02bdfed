/*
 * Estimates the tilt of text lines by summing edge pixels along sheared rows at 21 trial angles
 * and preferring the angle whose profile varies most. Measure turns pages with vertical lines when
 * asked to, searches the full range coarsely on per-byte counts, then searches the interval around
 * the best angle on single pixels. Both working images carry empty margin rows for the sheared
 * reads, so the margin given to the projections must be the one the image was built with. The 21
 * profiles share one allocation, which the fine round overwrites.
 */
#include "imaging/bitmap/CABitmapSkew.h"

#include "imaging/bitmap/BitmapRoutines.h"
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLineDirection.h"
#include "platform/base/Paths.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// An odd count puts angle zero exactly at index kMiddle, with ten angles on either side.
constexpr int32_t kAngles = 21;
constexpr int32_t kMiddle = 10;
constexpr double kDegree = 3.141592653589793 / 180.0;

struct CABitmapSkewFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

inline uint8_t* CABitmapSkewRow(CABitmap& b, int32_t y) { return b.bits + static_cast<ptrdiff_t>(y) * b.stride; }
inline const uint8_t* CABitmapSkewRow(const CABitmap& b, int32_t y) { return b.bits + static_cast<ptrdiff_t>(y) * b.stride; }

// Bits of the even columns of a 1-bit byte (leftmost pixel in bit 7).
constexpr uint8_t kEvenColumns = 0xAA;

// Set bits at even columns xa..xb - 1 of a 1-bit row.
inline int32_t EvenBits(const uint8_t* row, int32_t xa, int32_t xb) {
    int32_t n = 0;
    int32_t x = xa;
    // Single steps up to a byte boundary, then whole bytes, then the rest. For columns 3 to 17 the
    // head tests 4 and 6, the popcount covers 8 to 15 and the tail tests 16.
    while (x < xb && (x & 7)) {
        if (!(x & 1) && (row[x >> 3] & (0x80u >> (x & 7)))) ++n;
        ++x;
    }
    for (; x + 8 <= xb; x += 8) n += __builtin_popcount(row[x >> 3] & kEvenColumns);
    for (; x < xb; ++x)
        if (!(x & 1) && (row[x >> 3] & (0x80u >> (x & 7)))) ++n;
    return n;
}

// The copy of the source with margin empty rows above and below.
int CopyWithMargins(CABitmap* out, const CABitmap& source, int32_t margin) {
    // Passing on the source stride makes the rows line up, so that one memcpy can move them
    // together.
    const int rc = out->Create(source.width, source.height + 2 * margin, 1, source.stride);
    if (rc != 0) return rc;
    std::memcpy(CABitmapSkewRow(*out, margin), source.bits, static_cast<size_t>(source.stride) * source.height);
    return 0;
}

// In the copied rows of a margined copy: row r becomes row r + 1 XOR row r
// (the last copied row keeps itself).
void XorWithRowBelow(CABitmap& image, int32_t margin, int32_t rows) {
    // Works downward so that the row below is still unchanged when read: A, B, C become A^B, B^C,
    // C.
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* a = CABitmapSkewRow(image, margin + r);
        if (r + 1 == rows) break;
        const uint8_t* b = CABitmapSkewRow(image, margin + r + 1);
        for (int32_t k = 0; k < image.stride; ++k) a[k] ^= b[k];
    }
}

int Measure(const CABitmap& bitmap, int32_t dpi, double* angle, int32_t testDirection, int32_t maxAngle) {
    // Bitmaps this small are reported as straight, with success.
    if (bitmap.width < 25 || bitmap.height < 25) {
        *angle = 0;
        return 0;
    }
    CABitmap work;
    if (int rc = work.Copy(bitmap)) return rc;
    if (testDirection) {
        CABitmapInfo info;
        bitmap.GetInfo(&info);
        const int32_t area[4] = {0, 0, bitmap.width, bitmap.height};
        const int direction = TestLineDirectionInfo(info, area, dpi);
        if (direction == kLinesVertical) {
            if (int rc = work.Rotate90All(bitmap)) return rc;
        } else if (direction != kLinesHorizontal) {
            // An undecided direction comes back as 3, and a failure as its own code; the angle is
            // not written in either case.
            return direction;
        }
    }
    const int32_t bytesPerRow = (work.width + 7) / 8;
    const int32_t n = work.height;
    // The margin must exceed the largest shear, or the projections would read outside the image.
    // With 100 bytes per row and a maximum of 5 degrees h is 70, while the offset at the last
    // pixel column is 69.
    const int32_t h = static_cast<int32_t>(std::tan(maxAngle * kDegree) * 8 * bytesPerRow + 1);

    CABitmap counts;
    if (int rc = MakeEdgeCountImage(&counts, work, h, 8)) return rc;

    const size_t profileBytes = sizeof(uint16_t) * static_cast<size_t>(n);
    // One buffer serves both rounds, which need an offset per byte column first and per pixel
    // column later.
    std::unique_ptr<int32_t, CABitmapSkewFreeDeleter> offsets(
        static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(std::max(work.width, bytesPerRow)))));
    // The slot after the 21 profiles holds the blended one.
    std::unique_ptr<uint16_t, CABitmapSkewFreeDeleter> store(static_cast<uint16_t*>(std::malloc(profileBytes * (kAngles + 1))));
    if (!offsets || !store) return -1;
    uint16_t* profiles[kAngles];
    for (int32_t k = 0; k < kAngles; ++k) profiles[k] = store.get() + static_cast<size_t>(k) * n;
    uint16_t* blended = store.get() + static_cast<size_t>(kAngles) * n;

    ProjectShearedCounts(counts, 0.0, h, profiles[kMiddle], offsets.get());
    bool edges = false;
    // The unsheared profile doubles as a blank test. The first and last rows are left out; the
    // last was not XORed and holds plain pixel counts. A page without edges gets angle 0.
    for (int32_t i = 1; i <= n - 2 && !edges; ++i) edges = profiles[kMiddle][i] != 0;
    if (!edges) {
        *angle = 0;
        return 0;
    }
    // With a maximum of 5 degrees the step is 0.5, and indexes 0 to 20 run from -5 to 5.
    const double step = maxAngle * 0.1;
    for (int32_t m = kMiddle; m >= 1; --m) {
        ProjectShearedCounts(counts, m * step, h, profiles[kMiddle + m], offsets.get());
        ProjectShearedCounts(counts, -m * step, h, profiles[kMiddle - m], offsets.get());
    }
    double variances[kAngles];
    for (int32_t k = 0; k < kAngles; ++k) {
        MedianOf3Filter(profiles[k], n);
        variances[k] = ProfileVariance(profiles[k], n - 2);
    }
    int32_t low = 0, high = 0;
    PickBestWithNeighbours(kAngles, variances, &low, &high);
    // If index 13 wins at a step of 0.5, low and high are 12 and 14 and the fine search covers 1.0
    // to 2.0 degrees.
    const double lo = (low - kMiddle) * step, hi = (high - kMiddle) * step;
    counts.Release();

    // The fine edge image: the margined copy shifted up by one row, XORed
    // with the unshifted copy.
    CABitmap edgesImage, shifted;
    if (int rc = CopyWithMargins(&edgesImage, work, h)) return rc;
    if (int rc = shifted.ShiftUp(edgesImage)) return rc;
    edgesImage.Xor(shifted);
    shifted.Release();
    for (int32_t o = 0; o < kAngles; ++o) {
        // The fine step is a twentieth of the interval, 0.05 degrees for one that is a degree
        // wide.
        ProjectSheared(edgesImage, lo + o * (hi - lo) * 0.05, h, profiles[o], offsets.get());
        MedianOf3Filter(profiles[o], n);
    }
    double best = 0;
    int32_t bestIndex = 0;
    // The blend of j, j + 1 and j + 2 stands for the middle angle, hence the bestIndex + 1 in the
    // result. Blending keeps one noisy profile from winning alone, and on equal variances the
    // earliest stays.
    for (int32_t j = 0; j + 2 < kAngles; ++j) {
        BlendProfiles(profiles[j], profiles[j + 1], profiles[j + 2], blended, n);
        const double v = ProfileVariance(blended, n);
        if (j == 0 || v > best) {
            best = v;
            bestIndex = j;
        }
    }
    *angle = lo + (bestIndex + 1) * (hi - lo) * 0.05;
    return 0;
}

}  // namespace

int EstimateSkew(const CABitmap& bitmap, int32_t dpi, double* angle, int32_t testDirection, const void*,
                 int32_t maxAngle) {
    return Measure(bitmap, dpi, angle, testDirection, maxAngle);
}

int EstimateSkewInfo(const CABitmapInfo& info, int32_t dpi, double* angle, int32_t testDirection, const void*,
                     int32_t maxAngle) {
    // The view borrows the described pixels, so they must stay valid until the call returns.
    CABitmap view;
    view.AttachInfo(info);
    return Measure(view, dpi, angle, testDirection, maxAngle);
}

// Builds the margined edge image and spreads it into bytes. Kind 8 replaces each byte in place by
// its number of set bits; kinds 4 and 2 write that many counts per source byte, and kind 1 writes
// one byte per pixel.
int MakeEdgeCountImage(CABitmap* destination, const CABitmap& source, int32_t margin, int32_t kind) {
    if (kind != 8 && kind != 4 && kind != 2 && kind != 1) return -1;
    const int32_t rows = source.height;
    if (kind == 8) {
        if (int rc = CopyWithMargins(destination, source, margin)) return rc;
        XorWithRowBelow(*destination, margin, rows);
        for (int32_t r = 0; r < rows; ++r) {
            uint8_t* row = CABitmapSkewRow(*destination, margin + r);
            // The image is still described as 1-bit, but its bytes now hold counts from 0 to 8.
            // Margin rows are empty and need no pass.
            for (int32_t k = 0; k < destination->stride; ++k) row[k] = static_cast<uint8_t>(__builtin_popcount(row[k]));
        }
        return 0;
    }
    CABitmap view;
    if (int rc = CopyWithMargins(&view, source, margin)) return rc;
    if (kind == 1) {
        view.ShiftUp();
        // Xor refuses bitmaps of different height, so it can apply here when there is no margin.
        if (margin == 0) view.Xor(source);
        if (int rc = destination->Create(source.width * 8, view.height, 1)) return rc;
        for (int32_t y = 0; y < view.height; ++y) {
            const uint8_t* s = CABitmapSkewRow(view, y);
            uint8_t* d = CABitmapSkewRow(*destination, y);
            for (int32_t k = 0; k < view.stride * 8 && k < destination->stride; ++k)
                d[k] = static_cast<uint8_t>(s[k >> 3] & (0x80u >> (k & 7)));
        }
        destination->SaveBmp(plat::JoinPath(plat::StateFolder("C/TEMP"), "NoPessHist.bmp").c_str(), 0);
        return 0;
    }
    XorWithRowBelow(view, margin, rows);
    // A 1-bit row of width * kind pixels has room for kind bytes per source byte, and each of them
    // holds one count.
    if (int rc = destination->Create(source.width * kind, view.height, 1)) return rc;
    const int32_t perByte = kind;  // counts per source byte
    // For kind 2 a count covers four bits: byte 0xB1 gives 3 for the high nibble and 1 for the low
    // one.
    const int32_t bitsPerCount = 8 / perByte;
    const uint32_t mask = (1u << bitsPerCount) - 1;
    for (int32_t y = 0; y < view.height; ++y) {
        const uint8_t* s = CABitmapSkewRow(view, y);
        uint8_t* d = CABitmapSkewRow(*destination, y);
        for (int32_t k = 0; k < view.stride && (k + 1) * perByte <= destination->stride; ++k)
            for (int32_t p = 0; p < perByte; ++p)
                d[k * perByte + p] =
                    static_cast<uint8_t>(__builtin_popcount((s[k] >> (8 - bitsPerCount * (p + 1))) & mask));
    }
    return 0;
}

// Entry i sums the even columns along a line that starts in row i and drops by tan(angle) per
// column. Offsets must stay within the margin in both directions, and the caller provides room for
// one offset per column.
void ProjectSheared(const CABitmap& edgeImage, double angle, int32_t margin, uint16_t* profile, int32_t* offsets) {
    const int32_t n = edgeImage.height - 2 * margin, w = edgeImage.width;
    const double t = std::tan(angle * kDegree);
    for (int32_t x = 0; x < w; ++x) offsets[x] = static_cast<int32_t>(t * x);
    std::memset(profile, 0, sizeof(uint16_t) * static_cast<size_t>(n));
    // Columns with the same shear are read together.
    for (int32_t xa = 0; xa < w;) {
        int32_t xb = xa + 1;
        while (xb < w && offsets[xb] == offsets[xa]) ++xb;
        const int32_t off = margin + offsets[xa];
        for (int32_t i = 0; i < n; ++i)
            profile[i] = static_cast<uint16_t>(profile[i] + EvenBits(CABitmapSkewRow(edgeImage, off + i), xa, xb));
        xa = xb;
    }
}

void ProjectShearedCounts(const CABitmap& countImage, double angle, int32_t margin, uint16_t* profile,
                          int32_t* offsets) {
    const int32_t n = countImage.height - 2 * margin, bytes = (countImage.width + 7) / 8;
    const double t = std::tan(angle * kDegree);
    // A byte column is sheared as a whole, by the offset of its leftmost pixel 8 * j. That is
    // coarser than ProjectSheared but needs an eighth of the offsets.
    for (int32_t j = 0; j < bytes; ++j) offsets[j] = static_cast<int32_t>(t * 8 * j);
    std::memset(profile, 0, sizeof(uint16_t) * static_cast<size_t>(n));
    for (int32_t ja = 0; ja < bytes;) {
        int32_t jb = ja + 1;
        while (jb < bytes && offsets[jb] == offsets[ja]) ++jb;
        // Neighbouring bytes with equal offsets form one run, so their counts are summed from the
        // same row.
        const int32_t off = margin + offsets[ja];
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* row = CABitmapSkewRow(countImage, off + i);
            uint32_t sum = 0;
            for (int32_t j = ja; j < jb; ++j) sum += row[j];
            profile[i] = static_cast<uint16_t>(profile[i] + sum);
        }
        ja = jb;
    }
}

double ProfileVariance(const uint16_t* profile, int32_t n) {
    if (n <= 0) return 0;
    int64_t sum = 0, squares = 0;
    for (int32_t i = 0; i < n; ++i) {
        sum += profile[i];
        squares += static_cast<int64_t>(profile[i]) * profile[i];
    }
    // The mean of the squares minus the square of the mean: the values 1 and 3 give (10 - 16 / 2)
    // / 2 = 1. The sums are 64-bit because squared 16-bit entries soon outgrow 32 bits.
    return (static_cast<double>(squares) - static_cast<double>(sum) * static_cast<double>(sum) / n) / n;
}

void BlendProfiles(const uint16_t* previous, const uint16_t* current, const uint16_t* next, uint16_t* out,
                   int32_t n) {
    // Weights the middle profile by a half and its neighbours by a quarter, rounding down twice:
    // 10, 20 and 13 give 11 for the neighbours and 15 in the end.
    for (int32_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>((current[i] + (previous[i] + next[i]) / 2) / 2);
}

void PickBestWithNeighbours(int32_t count, const double* values, int32_t* low, int32_t* high) {
    // Finds the first largest value, then brackets it. At either end the bracket is moved inward
    // to stay in range: of 21 values, index 0 yields 0 and 1, index 20 yields 19 and 20. It needs
    // at least two values.
    int32_t c = 0;
    for (int32_t i = 1; i < count; ++i)
        if (values[i] > values[c]) c = i;
    if (c == 0) {
        *low = 0;
        *high = 1;
    } else if (c == count - 1) {
        *low = count - 2;
        *high = count - 1;
    } else {
        *low = c - 1;
        *high = c + 1;
    }
}
