// Filters of 8-bit grey images: Laplacian, Sobel gradient, Roberts cross,
// thin-line detection, 3 x 3 median and enlargement by linear interpolation.
#include "recognition/barimage/ImpImage.h"

#include "recognition/barimage/ImpException.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Filters 8-bit images and returns the filtered image itself, so calls can be chained. The
// Laplacian, the gradient behind Sobel and Roberts each hand a kernel to FilterInPlace, which
// overwrites the pixels row by row. Linedetect, Median and Extend read the unchanged image, build
// a second one and pass it to Set. RequireGrey runs before any pixel is read, because the loops
// index one byte per pixel without further tests.
constexpr const char* kUnitGray = "imp_image_gray";
constexpr const char* kUnitGray2 = "imp_image_gray2";
constexpr const char* kUnitMedian = "imp_image_median";
constexpr LONG kLineGray = 57;
constexpr LONG kLineGray2 = 33;
constexpr LONG kLineMedian = 41;

void RequireGrey(const CImpImage& im, const char* unit, LONG line) {
    if (im.folder == nullptr || im.data == nullptr || im.bitcnt != 8) ImpRaise(IMP_E_PARAM, line, unit);
}

uint8_t Clamp(long v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// n, c and s are the rows above, at and below the pixel; columns x - 1 and x + 1 must exist. The
// weights of each type add up to 0, so a flat area gives 0. With centre 10 and all neighbours 20,
// types 0, 2 and 3 give 40 and the default gives 80. A centre brighter than its surroundings gives
// a negative value, which the callers clamp to 0.
long Laplace(const uint8_t* n, const uint8_t* c, const uint8_t* s, int x, int type) {
    const long C = c[x];
    const long cross = n[x] + s[x] + c[x - 1] + c[x + 1];
    const long diag = n[x - 1] + n[x + 1] + s[x - 1] + s[x + 1];
    switch (type) {
    case 0: return cross - 4 * C;
    case 2: return 2 * diag - cross - 4 * C;
    case 3: return 2 * cross - diag - 4 * C;
    default: return cross + diag - 8 * C;
    }
}

// Runs a 3 x 3 kernel over the inner pixels in place with two work rows, so
// that every value uses unchanged neighbours; the border ends as 0.
template <typename Kernel>
void FilterInPlace(CImpImage& im, Kernel kernel) {
    const int w = im.xsize;
    const int h = im.ysize;
    // Kernels write columns 1 to w - 2 only, so the zeros set here become the left and right
    // border when a work row is copied back.
    std::vector<uint8_t> work[2] = {std::vector<uint8_t>(static_cast<size_t>(w), 0),
                                    std::vector<uint8_t>(static_cast<size_t>(w), 0)};
    // Row y - 1 may be overwritten only after row y has been computed, because row y reads it as
    // its upper neighbour. With h = 5, row 1 is stored at y = 2, and rows 2 and 3 at y = 3. An
    // image with fewer than three rows or columns ends up all 0.
    for (int y = 1; y <= h - 2; ++y) {
        uint8_t* out = work[y % 2].data();
        const uint8_t* n = im.lp(y - 1);
        const uint8_t* c = im.lp(y);
        const uint8_t* s = im.lp(y + 1);
        for (int x = 1; x <= w - 2; ++x) out[x] = kernel(n, c, s, x);
        if (y > 1) std::memcpy(im.lp(y - 1), work[(y - 1) % 2].data(), static_cast<size_t>(w));
        if (y == h - 2) std::memcpy(im.lp(y), out, static_cast<size_t>(w));
    }
    std::memset(im.lp(0), 0, static_cast<size_t>(w));
    std::memset(im.lp(h - 1), 0, static_cast<size_t>(w));
}

// Median of nine by sorting the three columns and combining their extremes.
inline void Sort2(int& a, int& b) {
    if (a > b) std::swap(a, b);
}
inline int Median9(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8) {
    Sort2(p1, p2); Sort2(p4, p5); Sort2(p7, p8);
    Sort2(p0, p1); Sort2(p3, p4); Sort2(p6, p7);
    Sort2(p1, p2); Sort2(p4, p5); Sort2(p7, p8);
    // Each triple is now in ascending order. The exchanges that follow leave the largest minimum
    // in p6, the middle one of the middles in p4 and the smallest maximum in p2; the median of
    // these three is the median of all nine.
    Sort2(p0, p3); Sort2(p5, p8); Sort2(p4, p7);
    Sort2(p3, p6); Sort2(p1, p4); Sort2(p2, p5);
    Sort2(p4, p7); Sort2(p4, p2); Sort2(p6, p4);
    Sort2(p4, p2);
    return p4;
}

}  // namespace

// Evaluates one pixel through its address, so all eight neighbours must be readable. The kernels
// treat the rows above and below alike, so the sign of rowBytes does not affect the result.
LONG CImpImage::lap8(const unsigned char* pixel, LONG rowBytes, int type) {
    return Clamp(Laplace(pixel - rowBytes, pixel, pixel + rowBytes, 0, type));
}

CImpImage& CImpImage::Laplacian(int type) {
    StandAlone(this);
    RequireGrey(*this, kUnitGray, kLineGray);
    FilterInPlace(*this, [type](const uint8_t* n, const uint8_t* c, const uint8_t* s, int x) {
        return Clamp(Laplace(n, c, s, x, type));
    });
    return *this;
}

// Maps n to the selector of imp_image_gradient: 1 to 3 stay as they are, 0 becomes 3, and 4, 5, 6
// and 7 become 7, 11, 15 and 19. All values from 4 up keep both axis bits set and differ in the
// group.
CImpImage& CImpImage::Sobel(int n) {
    StandAlone(this);
    int f = n;
    if (n == 0)
        f = 3;
    else if (n >= 4)
        f = 4 * n - 9;
    return imp_image_gradient(*this, f);
}

CImpImage& CImpImage::imp_image_gradient(CImpImage& im, int f) {
    RequireGrey(im, kUnitGray, kLineGray);
    StandAlone(&im);
    // The two low bits of f choose the axes and the remaining bits the way the two magnitudes are
    // combined.
    const bool useX = (f & 1) != 0;
    const bool useY = (f & 2) != 0;
    const int group = f >> 2;
    FilterInPlace(im, [=](const uint8_t* n, const uint8_t* c, const uint8_t* s, int x) {
        const int gx = (n[x + 1] + 2 * c[x + 1] + s[x + 1]) - (n[x - 1] + 2 * c[x - 1] + s[x - 1]);
        const int gy = (s[x - 1] + 2 * s[x] + s[x + 1]) - (n[x - 1] + 2 * n[x] + n[x + 1]);
        const unsigned a = useX ? static_cast<unsigned>(std::abs(gx)) : 0;
        const unsigned b = useY ? static_cast<unsigned>(std::abs(gy)) : 0;
        unsigned v;
        // Below 3 at most one axis is active, so the sum is simply its magnitude.
        if (f < 3 || group == 2) {
            v = a + b;
        } else if (group == 1) {
            v = std::max(a, b);
        } else if (group == 3) {
            // Approximates the root of the squares as the larger value plus 5/16 of the smaller,
            // rounded: 160 and 80 give 160 + 25 = 185.
            v = std::max(a, b) + ((5 * std::min(a, b) + 8) >> 4);
        } else if (a == 0 || b == 0) {
            // With one side 0 the larger value is exact, and two zeros must not reach the division
            // below.
            v = std::max(a, b);
        } else {
            const unsigned sum = a * a + b * b;
            // Two Newton steps towards the square root, starting from the larger value. For 30 and
            // 40 the sum is 2500, t is (62 + 40) / 2 = 51 and v is (49 + 51) / 2 = 50.
            const unsigned t = (sum / std::max(a, b) + std::max(a, b)) >> 1;
            v = (sum / t + t) >> 1;
        }
        return static_cast<uint8_t>(std::min(v, 255u));
    });
    return im;
}

CImpImage& CImpImage::Roberts() {
    StandAlone(this);
    RequireGrey(*this, kUnitGray, kLineGray);
    FilterInPlace(*this, [](const uint8_t*, const uint8_t* c, const uint8_t* s, int x) {
        // Adds the differences along both diagonals of the 2 x 2 block whose top left pixel is
        // c[x]. The sum can reach 510, hence the limit.
        return static_cast<uint8_t>(std::min(std::abs(c[x] - s[x + 1]) + std::abs(c[x + 1] - s[x]), 255));
    });
    return *this;
}

CImpImage& CImpImage::Linedetect() {
    RequireGrey(*this, kUnitGray, kLineGray);
    CImpImage result;
    result.Create(xsize, ysize, xdpi, ydpi, 8);
    for (int y = 1; y <= ysize - 2; ++y) {
        const uint8_t* n = lp(y - 1);
        const uint8_t* c = lp(y);
        const uint8_t* s = lp(y + 1);
        uint8_t* out = result.lp(y);
        for (int x = 1; x <= xsize - 2; ++x) {
            const int v = n[x] + c[x] + s[x];
            const int l = n[x - 1] + c[x - 1] + s[x - 1];
            const int r = n[x + 1] + c[x + 1] + s[x + 1];
            // A column sum darker than both neighbouring columns marks a vertical line, and the
            // mean difference is taken off 255. With l = r = 600 and v = 450 the result is 105;
            // anything else stays white. Strong lines go below 0, so the result is clamped later.
            const int m = (v < l && v < r) ? 255 + (2 * v - l - r) / 2 : 255;
            const int hz = c[x - 1] + c[x] + c[x + 1];
            const int t = n[x - 1] + n[x] + n[x + 1];
            const int b = s[x - 1] + s[x] + s[x + 1];
            const int rr = (hz < t && hz < b) ? 255 + (2 * hz - t - b) / 2 : 255;
            out[x] = Clamp(std::min(m, rr));
        }
    }
    return Set(result);
}

CImpImage& CImpImage::Median() {
    RequireGrey(*this, kUnitMedian, kLineMedian);
    if (xsize < 3 || ysize < 3) return *this;
    CImpImage result;
    result.Create(xsize, ysize, xdpi, ydpi, 8);
    // The full copy gives the border pixels their old values, since the loop below writes inner
    // pixels only.
    for (int y = 0; y < ysize; ++y) std::memcpy(result.lp(y), lp(y), static_cast<size_t>(xsize));
    for (int y = 1; y <= ysize - 2; ++y) {
        const uint8_t* n = lp(y - 1);
        const uint8_t* c = lp(y);
        const uint8_t* s = lp(y + 1);
        uint8_t* out = result.lp(y);
        for (int x = 1; x <= xsize - 2; ++x)
            out[x] = static_cast<uint8_t>(
                Median9(n[x - 1], n[x], n[x + 1], c[x - 1], c[x], c[x + 1], s[x - 1], s[x], s[x + 1]));
    }
    return Set(result);
}

CImpImage& CImpImage::Extend(int fx, int fy) {
    RequireGrey(*this, kUnitGray2, kLineGray2);
    // Interpolation needs a pixel on both sides, so nothing follows the last one: 5 pixels with fx
    // = 3 give 13, with the originals at 0, 3, 6, 9 and 12.
    const int w = xsize + (xsize - 1) * (fx - 1);
    const int h = ysize + (ysize - 1) * (fy - 1);
    CImpImage result;
    result.Create(w, h, xdpi * fx, ydpi * fy, 8);
    for (int i = 0; i < ysize; ++i) {
        const uint8_t* p = lp(i);
        uint8_t* out = result.lp(i * fy);
        if (fx == 1) {
            std::memcpy(out, p, static_cast<size_t>(xsize));
            continue;
        }
        for (int j = 0; j + 1 < xsize; ++j) {
            if (fx == 2) {
                out[2 * j] = p[j];
                // The shift rounds down in both directions, whereas the general formula rounds
                // towards p[j]: the pair 5, 2 gives 3 here but would give 4 there.
                out[2 * j + 1] = static_cast<uint8_t>((p[j] + p[j + 1]) >> 1);
            } else {
                for (int k = 0; k < fx; ++k) out[j * fx + k] = static_cast<uint8_t>(p[j] + k * (p[j + 1] - p[j]) / fx);
            }
        }
        out[w - 1] = p[xsize - 1];
    }
    // The first pass filled only every fy-th row, at full width; the rows between are now blended
    // from those finished rows.
    if (fy > 1) {
        for (int i = 0; i + 1 < ysize; ++i) {
            const uint8_t* a = result.lp(i * fy);
            const uint8_t* b = result.lp((i + 1) * fy);
            for (int k = 1; k < fy; ++k) {
                uint8_t* out = result.lp(i * fy + k);
                for (int x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(a[x] + k * (b[x] - a[x]) / fy);
            }
        }
    }
    return Set(result);
}
