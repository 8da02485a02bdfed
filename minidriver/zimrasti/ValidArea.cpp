// Valid area of the sensor line, width trim and the two filters (sharpen,
// edge-adaptive smoothing).
#include "minidriver/zimrasti/ImageCorrector.h"

#include "platform/imgprim/Ipp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zimrasti {
namespace {

// Columns of the source line: s0 is the first valid one, s the start after the offsets, e one past
// the last valid one. They are signed because offsets can move s below 0.
struct Window {
    int64_t s0, s, e;
};

Window SensorWindow(const ScanImageDesc& d, const ImageCorrectionParams& p, uint32_t a, uint32_t model) {
    const int64_t b = d.width;
    Window w{};
    if (d.xres <= 300) {
        // The window is placed from the right end of the line, like the segments. Here e - s0 is
        // 9a - 32, the unscaled width that ExtractValidArea computes for itself, so the constants
        // in both places must change together.
        w.s0 = b - 9 * int64_t{a} + 10;
        // The offsets count half at this resolution, and each is halved separately: 5 and 5 move
        // the start by 2 + 2 = 4 columns, against 10 in the other branch.
        w.s = w.s0 + (p.xOffset >> 1) + (p.secondXOffset >> 1);
        w.e = b - 22;
    } else {
        // With e below, the width is 9a - 43 for model 0x6500 and 9a - 35 otherwise, again as in
        // ExtractValidArea.
        w.s0 = b - 9 * int64_t{a} + (model == 0x6500 ? 19 : 11);
        w.s = w.s0 + p.xOffset + p.secondXOffset;
        w.e = b - 24;
    }
    return w;
}

// Copies W' pixels a line from the window, repeating the edge pixel where
// the window runs past the sensor.
uint8_t* CopyWindow(const uint8_t* image, const ScanImageDesc& d, const Window& w, uint32_t outWidth,
                    ScanImageDesc& out) {
    const uint32_t n = d.type == 5 ? 3 : 1;
    const int64_t b = d.width;
    if (outWidth == 0 || b == 0) return nullptr;
    // The result is packed without line padding and belongs to the caller, who releases it with
    // FreeImage.
    uint8_t* img = AllocImage(static_cast<uint64_t>(outWidth) * n * d.lines);
    if (!img) return nullptr;
    // The source position of a column is the same in each line, so clamping is done once here and
    // the line loop just looks it up.
    std::vector<uint32_t> index(outWidth);
    // Edge repetition applies to one side, and the left one has priority. With s0 = 10 and s = 7
    // the first three output pixels all repeat column 10.
    const bool before = w.s < w.s0, after = !before && w.e < w.s + outWidth;
    for (uint32_t i = 0; i < outWidth; ++i) {
        int64_t x = w.s + i;
        if (before && x < w.s0) x = w.s0;
        if (after && x >= w.e) x = w.e - 1;
        // This second clamp is against the line itself and keeps the index inside the source for
        // whatever offsets and width were asked for.
        x = x < 0 ? 0 : x >= b ? b - 1 : x;
        index[i] = static_cast<uint32_t>(x) * n;
    }
    const uint32_t L = outWidth * n;
    for (uint32_t y = 0; y < d.lines; ++y) {
        const uint8_t* src = image + static_cast<size_t>(y) * d.bytesPerLine;
        uint8_t* dst = img + static_cast<size_t>(y) * L;
        if (n == 3) {
            for (uint32_t i = 0; i < outWidth; ++i, dst += 3) {
                const uint8_t* p = src + index[i];
                dst[0] = p[0], dst[1] = p[1], dst[2] = p[2];
            }
        } else {
            for (uint32_t i = 0; i < outWidth; ++i) dst[i] = src[index[i]];
        }
    }
    // The descriptor is filled on success alone; after a null return, out still holds what the
    // caller had in it.
    out = d;
    out.width = outWidth;
    out.bytesPerLine = L;
    return img;
}

}  // namespace

uint8_t* CImageCorrector::ExtractValidArea(const uint8_t* image, const ScanImageDesc& d,
                                           const ImageCorrectionParams& p, ScanImageDesc& out) const {
    const int64_t a = chipWidth;
    const int64_t w0 = d.xres <= 300 ? 9 * a - 32 : (modelId == 0x6500 ? 9 * a - 43 : 9 * a - 35);
    // The magnification is in thousandths and widens the cut without resampling. With a = 432 at
    // 300 dpi, w0 is 3856, and a magnification of 5 gives floor(3875.28) = 3875 columns.
    const double w = std::floor(static_cast<double>(w0) * (1.0 + p.xMagnification / 1000.0));
    return CopyWindow(image, d, SensorWindow(d, p, chipWidth, modelId), w > 0 ? static_cast<uint32_t>(w) : 0, out);
}

uint8_t* CImageCorrector::ExtractValidAreaForDnC(const uint8_t* image, const ScanImageDesc& d,
                                                 const ImageCorrectionParams& p, const ScanImageDesc& target,
                                                 ScanImageDesc& out) const {
    if (!target.xres) return nullptr;
    // k converts target pixels to source pixels. From 600 dpi to a 300 dpi target without
    // magnification it is 2, so left 50 and width 1000 become a shift of 100 and a width of 2000.
    const double k = (static_cast<double>(d.xres) / target.xres) * (1.0 + p.xMagnification / 1000.0);
    Window win = SensorWindow(d, p, chipWidth, modelId);
    const double w = std::floor(target.width * k + 0.5);
    // s moves but s0 and e stay, so CopyWindow still repeats the edges of the sensor area and not
    // those of the target.
    win.s += static_cast<int64_t>(std::trunc(target.left * k));
    return CopyWindow(image, d, win, w > 0 ? static_cast<uint32_t>(w) : 0, out);
}

uint8_t* CImageCorrector::TrimWidthToMultipleOf4(const uint8_t* image, const ScanImageDesc& d,
                                                 ScanImageDesc& out) const {
    const uint32_t n = d.type == 5 ? 3 : 1;
    const uint32_t w = d.width / 4 * 4, diff = d.width - w;
    // diff is 0 to 3, which gives left = 0, 0, 2, 2. It never exceeds diff, so left + w stays
    // within the line.
    const uint32_t left = (diff >> 1) == 0 ? 0 : (diff >> 1) + 1;
    if (w == 0) return nullptr;
    uint8_t* img = AllocImage(static_cast<uint64_t>(w) * n * d.lines);
    if (!img) return nullptr;
    for (uint32_t y = 0; y < d.lines; ++y)
        std::memcpy(img + static_cast<size_t>(y) * w * n, image + static_cast<size_t>(y) * d.bytesPerLine + left * n,
                    static_cast<size_t>(w) * n);
    out = d;
    out.width = w;
    out.bytesPerLine = w * n;
    return img;
}

void CImageCorrector::Sharpen(uint8_t* image, const ScanImageDesc& d) const {
    const bool grey = d.type == 2;
    // Here every type but 2 is handled as three channels, whereas the other methods test for type
    // 5.
    const uint32_t n = grey ? 1 : 3;
    if (!image || d.width < 3 || d.lines < 3) return;
    const int32_t step16 = static_cast<int32_t>(d.width * n * 2);
    // Work is done in 16 bits because the difference image is signed and the sharpened values can
    // leave 0..255 before the final conversion.
    std::vector<int16_t> a, f;
    try {
        a.resize(static_cast<size_t>(d.width) * n * d.lines);
        f.resize(a.size());
    } catch (...) {
        return;
    }
    const IppiSize whole{static_cast<int32_t>(d.width), static_cast<int32_t>(d.lines)};
    const int32_t L = static_cast<int32_t>(d.bytesPerLine);
    // The image is written by the last conversion alone, so a failure up to there leaves it as it
    // was.
    if ((grey ? ippiConvert_8u16s_C1R : ippiConvert_8u16s_C3R)(image, L, a.data(), step16, whole) != 0) return;
    static const int32_t kLaplace[9] = {0, 1, 0, 1, -4, 1, 0, 1, 0};
    // A smaller divisor sharpens more. A pixel of 100 among four neighbours of 90 has the response
    // 360 - 400 = -40; divisor 4 makes it -10, and subtracting that gives 110.
    const int32_t divisor = filterLevel < 48 ? 8 : filterLevel < 80 ? 4 : 2;
    // The 3x3 kernel needs a neighbour on each side, so the outermost pixels are left out and keep
    // their original values.
    const IppiSize inner{whole.width - 2, whole.height - 2};
    const size_t first = static_cast<size_t>(d.width) * n + n;  // pixel (1, 1)
    if ((grey ? ippiFilter_16s_C1R : ippiFilter_16s_C3R)(a.data() + first, step16, f.data() + first, step16, inner,
                                                         kLaplace, IppiSize{3, 3}, IppiPoint{1, 1}, divisor) != 0)
        return;
    // Covers the same inner area that the filter filled. The conversion after it saturates the
    // results to 0..255.
    for (uint32_t y = 1; y + 1 < d.lines; ++y) {
        int16_t* row = a.data() + static_cast<size_t>(y) * d.width * n;
        const int16_t* fr = f.data() + static_cast<size_t>(y) * d.width * n;
        for (uint32_t i = n; i < (d.width - 1) * n; ++i) row[i] = static_cast<int16_t>(row[i] - fr[i]);
    }
    (grey ? ippiConvert_16s8u_C1R : ippiConvert_16s8u_C3R)(a.data() + first, step16, image + L + n, L, inner);
}

namespace {

// Weights for the pixels at distance -3 to 3 in the line. In each detector below they add up to 0,
// so an even area gives no response; the thresholds must ascend, as they are counted to form the
// class.
struct Detector {
    int8_t taps[7];
    uint8_t shift;
    uint8_t thresholds[3];
};
// Weights for the distances -5 to 5. In each kernel of the table they add up to 1 << shift, which
// keeps the brightness of even areas; a new kernel must do the same.
struct Kernel {
    int8_t taps[11];
    uint8_t shift;
};
// The class from the detector, 0 to 3, is the index into kernels, so there must be exactly one
// more kernel than thresholds.
struct SmoothRow {
    Detector detector;
    Kernel kernels[4];
};

// These macros pad a shorter kernel with zeros on both sides so that its middle weight stays at
// index 5.
#define K1(a) {0, 0, 0, 0, 0, a, 0, 0, 0, 0, 0}
#define K3(a, b, c) {0, 0, 0, 0, a, b, c, 0, 0, 0, 0}
#define K5(a, b, c, d, e) {0, 0, 0, a, b, c, d, e, 0, 0, 0}
#define K7(a, b, c, d, e, f, g) {0, 0, a, b, c, d, e, f, g, 0, 0}
#define K9(a, b, c, d, e, f, g, h, i) {0, a, b, c, d, e, f, g, h, i, 0}
#define K11(a, b, c, d, e, f, g, h, i, j, k) {a, b, c, d, e, f, g, h, i, j, k}

constexpr Detector kD1{{1, 1, 2, 0, -2, -1, -1}, 2, {25, 40, 55}};
constexpr Detector kD1b{{1, 1, 2, 0, -2, -1, -1}, 2, {20, 35, 50}};
constexpr Detector kD1c{{1, 1, 2, 0, -2, -1, -1}, 2, {40, 55, 70}};
constexpr Detector kD2{{0, 1, 1, 0, -1, -1, 0}, 1, {25, 40, 55}};
constexpr Detector kD2b{{0, 1, 1, 0, -1, -1, 0}, 1, {40, 55, 70}};
constexpr Detector kD3{{1, 1, 2, -8, 2, 1, 1}, 8, {25, 40, 55}};
// Zero weights always give class 0, so rows with this detector smooth uniformly; their four
// kernels are equal.
constexpr Detector kD0{{0, 0, 0, 0, 0, 0, 0}, 0, {255, 255, 255}};
constexpr Detector kD4{{0, 0, 1, 0, -1, 0, 0}, 0, {40, 55, 70}};

// The 24 rows in table order: xres > 300; 200 < xres <= 300; colour 150..200;
// colour <= 150; grey 150..200; grey <= 150; each for levels 128, 160, 192, 224.
constexpr SmoothRow kSmooth[24] = {
    {kD1, {{K5(1, 2, 10, 2, 1), 4}, {K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}, {K1(1), 0}}},
    {kD2, {{K5(1, 4, 6, 4, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K5(1, 2, 10, 2, 1), 4}, {K3(1, 6, 1), 3}}},
    {kD1, {{K7(1, 2, 2, 6, 2, 2, 1), 4}, {K7(1, 1, 2, 8, 2, 1, 1), 4}, {K5(1, 2, 10, 2, 1), 4}, {K5(1, 1, 12, 1, 1), 4}}},
    {kD1, {{K11(1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1), 4}, {K9(1, 1, 2, 2, 4, 2, 2, 1, 1), 4}, {K9(1, 1, 1, 2, 6, 2, 1, 1, 1), 4}, {K9(1, 1, 1, 1, 8, 1, 1, 1, 1), 4}}},
    {kD1, {{K5(1, 2, 10, 2, 1), 4}, {K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}, {K1(1), 0}}},
    {kD3, {{K7(1, 2, 2, 6, 2, 2, 1), 4}, {K7(1, 1, 2, 8, 2, 1, 1), 4}, {K5(1, 2, 10, 2, 1), 4}, {K5(1, 1, 12, 1, 1), 4}}},
    {kD2b, {{K5(1, 4, 6, 4, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K3(1, 6, 1), 3}, {K1(1), 0}}},
    {kD1, {{K7(1, 1, 4, 4, 4, 1, 1), 4}, {K7(1, 2, 2, 6, 2, 2, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K5(1, 2, 10, 2, 1), 4}}},
    {kD0, {{K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}}},
    {kD1, {{K5(1, 2, 10, 2, 1), 4}, {K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}, {K1(1), 0}}},
    {kD2b, {{K5(1, 4, 6, 4, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K5(1, 2, 10, 2, 1), 4}, {K3(1, 6, 1), 3}}},
    {kD2b, {{K5(1, 4, 6, 4, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K5(1, 2, 10, 2, 1), 4}, {K3(1, 6, 1), 3}}},
    {kD0, {{K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}}},
    {kD4, {{K3(1, 2, 1), 2}, {K3(1, 2, 1), 2}, {K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}}},
    {kD1b, {{K5(1, 4, 6, 4, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K3(1, 6, 1), 3}, {K1(1), 0}}},
    {kD1c, {{K5(1, 4, 6, 4, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K5(1, 2, 10, 2, 1), 4}, {K3(1, 6, 1), 3}}},
    {kD1, {{K5(1, 2, 10, 2, 1), 4}, {K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}, {K1(1), 0}}},
    {kD3, {{K7(1, 2, 2, 6, 2, 2, 1), 4}, {K7(1, 1, 2, 8, 2, 1, 1), 4}, {K5(1, 2, 10, 2, 1), 4}, {K5(1, 1, 12, 1, 1), 4}}},
    {kD2b, {{K5(1, 4, 6, 4, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K3(1, 6, 1), 3}, {K1(1), 0}}},
    {kD1, {{K7(1, 1, 4, 4, 4, 1, 1), 4}, {K7(1, 2, 2, 6, 2, 2, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K5(1, 2, 10, 2, 1), 4}}},
    {kD1, {{K5(1, 2, 10, 2, 1), 4}, {K3(1, 6, 1), 3}, {K3(1, 6, 1), 3}, {K1(1), 0}}},
    {kD3, {{K7(1, 2, 2, 6, 2, 2, 1), 4}, {K7(1, 1, 2, 8, 2, 1, 1), 4}, {K5(1, 2, 10, 2, 1), 4}, {K5(1, 1, 12, 1, 1), 4}}},
    {kD2b, {{K5(1, 4, 6, 4, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K3(1, 6, 1), 3}, {K1(1), 0}}},
    {kD1, {{K7(1, 1, 4, 4, 4, 1, 1), 4}, {K7(1, 2, 2, 6, 2, 2, 1), 4}, {K5(1, 1, 4, 1, 1), 3}, {K5(1, 2, 10, 2, 1), 4}}},
};

#undef K1
#undef K3
#undef K5
#undef K7
#undef K9
#undef K11

}  // namespace

// The smoothing table row of an image: 0..23, by resolution, type and level.
int SmoothRowIndex(const ScanImageDesc& d, uint8_t level) {
    // The level must be at least 128. 128..159 give 0, 160..191 give 1, 192..223 give 2 and
    // 224..255 give 3.
    const int l = (level - 128) / 32;
    int group;
    // The image type matters at 200 dpi and below alone. 300 dpi with level 200 is group 1 and
    // step 2, hence row 6.
    if (d.xres > 300) group = 0;
    else if (d.xres > 200) group = 1;
    else if (d.type == 5) group = d.xres > 150 ? 2 : 3;
    else group = d.xres > 150 ? 4 : 5;
    return group * 4 + l;
}

void CImageCorrector::AdaptiveSmooth(uint8_t* image, const ScanImageDesc& d) const {
    const uint32_t n = d.type == 5 ? 3 : 1, W = d.width;
    // The widest kernel covers 11 pixels, and the table has no rows for levels under 128.
    if (!image || W < 11 || filterLevel < 128) return;
    const SmoothRow& row = kSmooth[SmoothRowIndex(d, filterLevel)];
    const uint32_t samples = W * n;
    std::vector<uint8_t> cls, line;
    try {
        cls.resize(samples);
        line.resize(samples);
    } catch (...) {
        return;
    }
    const Detector& det = row.detector;
    const int sn = static_cast<int>(n);
    for (uint32_t y = 0; y < d.lines; ++y) {
        uint8_t* src = image + static_cast<size_t>(y) * d.bytesPerLine;
        std::fill(cls.begin(), cls.end(), 0);
        for (uint32_t i = 3 * n; i < (W - 3) * n; ++i) {
            int sum = 0;
            // Steps of n samples stay within one colour channel, so each channel is classified and
            // smoothed by itself.
            for (int k = -3; k <= 3; ++k) sum += det.taps[k + 3] * src[static_cast<int>(i) + k * sn];
            const int v = std::abs(sum) >> det.shift;
            // Comparison is strict. With kD1 a plain step of 50 gives 4 * 50 >> 2 = 50, which is
            // above 25 and 40 but not 55, so the class is 2.
            cls[i] = static_cast<uint8_t>((det.thresholds[0] < v) + (det.thresholds[1] < v) + (det.thresholds[2] < v));
        }
        // Starting from a copy keeps the five pixels at either end, which the loop below does not
        // reach, at their old values.
        std::memcpy(line.data(), src, samples);
        for (uint32_t i = 5 * n; i < (W - 5) * n; ++i) {
            const Kernel& k = row.kernels[cls[i]];
            int sum = 0;
            // Reads the unsmoothed line while results go to the side buffer; writing in place
            // would feed smoothed pixels into their right neighbours.
            for (int t = -5; t <= 5; ++t) sum += k.taps[t + 5] * src[static_cast<int>(i) + t * sn];
            line[i] = static_cast<uint8_t>(std::min(sum >> k.shift, 255));
        }
        std::memcpy(src, line.data(), samples);
    }
}

}  // namespace zimrasti
