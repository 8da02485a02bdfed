/*
 * Turns bitmaps and packed colour into padded 8-bit grey, and grey into an enlarged 1-bit image
 * whose set bits are dark. Bitmap rows pass through a palette lightness table into a grey buffer.
 * A global threshold over that buffer picks the cells of four neighbouring pixels worth closer
 * work; Niblack thresholds at their corners are then interpolated for each output pixel. The
 * parameter lookup comes first, since its scale fixes the output size.
 */
#include "ocr/Color/GrayConvert.h"

#include "ocr/Color/NiblackInterp.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/Bitmap.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kGrayConvertConversion = 0x60000;

// The weights add up to 1024 and 512 rounds to nearest, so equal channels keep their value: 255
// gives (261120 + 512) >> 10 = 255.
inline uint8_t luma(int r, int g, int b) { return static_cast<uint8_t>((601 * g + 306 * r + 117 * b + 512) >> 10); }

}  // namespace

void bitmap_palette_lightness(const void* bitmap_info, uint8_t table[256]) {
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(bitmap_info);
    const int depth = h->biBitCount;
    std::memset(table, 255, 256);
    if (depth == 24) return;
    // A zero biClrUsed means a full palette, 2 to the power of depth; the cap keeps a larger count
    // inside the table.
    uint32_t n = h->biClrUsed ? h->biClrUsed : (1u << depth);
    if (n > 256) n = 256;
    const uint8_t* palette = static_cast<const uint8_t*>(bitmap_info) + sizeof(plat::BITMAPINFOHEADER);
    for (uint32_t i = 0; i < n; ++i) table[i] = luma(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
}

// Pixels are packed from the high bits down: in a 1-bit row x = 10 is bit 5 of byte 1, in a 4-bit
// row an even x takes the high nibble.
void bitmap_row_lightness(const uint8_t* src, int depth, int width, const uint8_t table[256], uint8_t* dst) {
    switch (depth) {
    case 1:
        for (int x = 0; x < width; ++x) dst[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        for (int x = 0; x < width; ++x) dst[x] = table[(x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4];
        break;
    case 8:
        for (int x = 0; x < width; ++x) dst[x] = table[src[x]];
        break;
    default:
        for (int x = 0; x < width; ++x) dst[x] = luma(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
    }
}

uint32_t yobl_ocr_BitmapToGrayImg(const void* bitmap_info, const uint8_t* bits, uint8_t* grey) {
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(bitmap_info);
    const int depth = h->biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return 0;
    const int width = h->biWidth, height = h->biHeight;
    if (width <= 0 || height <= 0) return 0;
    uint8_t table[256];
    bitmap_palette_lightness(bitmap_info, table);
    // Rows are padded to 32 bits: 10 pixels take 4 bytes at 1 bit and 32 bytes at 24 bits.
    const int64_t in_stride = ((static_cast<int64_t>(width) * depth + 31) / 32) * 4;
    const int out_stride = (width + 3) & ~3;
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = grey + static_cast<int64_t>(y) * out_stride;
        bitmap_row_lightness(bits + y * in_stride, depth, width, table, dst);
        // The padding must have a defined value, as global_niblack_threshold sums whole strides.
        std::memset(dst + width, 0, out_stride - width);
    }
    return 0;
}

uint32_t yobl_ocr_ColorToGrayImg(const uint8_t* colour, int32_t width, int32_t height, uint8_t* grey) {
    if (!colour || !grey) return kGrayConvertConversion | 2;
    if (width == 0 || height == 0) return kGrayConvertConversion | 14;
    if (width < 0 || height < 0) return kGrayConvertConversion | 14;
    const int stride = (width + 3) & ~3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = colour + static_cast<int64_t>(y) * stride * 3;
        uint8_t* dst = grey + static_cast<int64_t>(y) * stride;
        // Padding pixels are converted too, so the source must hold them in its last row as well.
        // The result is truncated where luma rounds: pure green gives 149 here, 150 there.
        for (int x = 0; x < stride; ++x)
            dst[x] = static_cast<uint8_t>(0.587 * src[3 * x + 1] + 0.299 * src[3 * x + 2] + 0.114 * src[3 * x]);
    }
    return 0;
}

uint32_t yobl_ocr_GrayToBinImgPara(uint32_t resolution, uint32_t width, uint32_t height, BinImgPara* para,
                                   uint32_t* out_width, uint32_t* out_height, uint32_t* out_size) {
    struct Row {
        uint32_t max_dpi;
        BinImgPara para;
    };
    static constexpr Row kRows[] = {{85, {-0.5, 8, 17, -0.03}},
                                    {95, {-0.7, 6, 13, -0.01}},
                                    {125, {-0.6, 6, 13, -0.1}},
                                    {175, {-0.9, 3, 7, -0.1}},
                                    {UINT32_MAX, {-1.1, 2, 5, -0.1}}};
    // The limits ascend and the last takes any value, so a row is always found. Resolution 96
    // takes the 125 row with scale 6; 100 x 50 pixels then become 595 x 295, at 76 bytes a row
    // 22420 bytes.
    for (const Row& r : kRows)
        if (resolution <= r.max_dpi) {
            *para = r.para;
            break;
        }
    // An empty image has an empty output (no wrap-around of width - 1).
    const uint32_t ow = width && height ? (width - 1) * para->scale + 1 : 0;
    const uint32_t oh = width && height ? (height - 1) * para->scale + 1 : 0;
    *out_width = ow;
    *out_height = oh;
    *out_size = oh * (((ow + 31) >> 5) * 4);
    return 0;
}

int global_niblack_threshold(const uint8_t* grey, int stride, int height, double weight) {
    const int64_t n = static_cast<int64_t>(stride) * height;
    if (n <= 0) return 0;
    uint64_t sum = 0, sq = 0;
    for (int64_t i = 0; i < n; ++i) {
        sum += grey[i];
        sq += static_cast<uint64_t>(grey[i]) * grey[i];
    }
    const double mean = static_cast<double>(sum) / n;
    const double var = static_cast<double>(sq) / n - mean * mean;
    // Rounding can leave the variance of a flat image slightly below zero, where sqrt would give
    // NaN. A negative weight puts the threshold below the mean.
    return static_cast<int>(mean + (var > 0 ? std::sqrt(var) * weight : 0.0));
}

// Width and height must be at least 1, and out must hold oh rows of out_stride bytes. The rows top
// and bottom cache the thresholds along the upper and lower edge of the current cells, 0 standing
// for not yet computed. A single row or column of pixels forms no cell and leaves the output zero.
int gray_to_bin_interpolated(const uint8_t* grey, int width, int height, int global_threshold, int scale, int window,
                             double local_weight, uint8_t* out) {
    const int d = scale;
    const int ow = (width - 1) * d + 1, oh = (height - 1) * d + 1;
    const int out_stride = ((ow + 31) / 32) * 4;
    const int stride = (width + 3) & ~3;
    uint8_t* top = static_cast<uint8_t*>(OCR_CALLOC(width > 0 ? width : 1, 1));
    uint8_t* bottom = static_cast<uint8_t*>(OCR_CALLOC(width > 0 ? width : 1, 1));
    uint8_t* done = static_cast<uint8_t*>(OCR_CALLOC(width > 0 ? width : 1, 1));
    struct Free {
        uint8_t *a, *b, *c;
        ~Free() {
            OCR_FREE(a);
            OCR_FREE(b);
            OCR_FREE(c);
        }
    } release{top, bottom, done};
    if (!top || !bottom || !done) return 1;
    if (!out) return 2;
    std::memset(out, 0, static_cast<size_t>(oh) * out_stride);
    NiblackWeights weights{};
    weights.scale = d;
    weights.window = window;
    weights.k = local_weight;
    if (niblack_weights_prepare(&weights)) return 14;
    auto fresh = [&](int x, int y) {
        int32_t t = 0;
        interp_niblack_threshold_at(grey, stride, height, weights, x, y, &t);
        return static_cast<int>(t);
    };
    const int d2 = d * d;
    for (int y = 0; y + 1 < height; ++y) {
        std::memset(bottom, 0, width);
        std::memset(done, 0, width);
        const uint8_t* r0 = grey + static_cast<int64_t>(y) * stride;
        const uint8_t* r1 = r0 + stride;
        int prev_tr = 0, prev_br = 0;
        for (int x = 0; x + 1 < width; ++x) {
            const int tl = r0[x], tr = r0[x + 1], bl = r1[x], br = r1[x + 1];
            int lo = tl < tr ? tl : tr;
            lo = lo < bl ? lo : bl;
            lo = lo < br ? lo : br;
            // All four corners are lighter than the global threshold: the cell stays white and its
            // local thresholds are never computed.
            if (lo > global_threshold) continue;
            int t_tl, t_bl;
            // Set when the cell to the left was processed; its right corners are this cell's left
            // ones.
            if (done[x]) {
                t_tl = prev_tr;
                t_bl = prev_br;
            } else {
                t_tl = top[x] ? top[x] : fresh(x, y);
                t_bl = fresh(x, y + 1);
                bottom[x] = static_cast<uint8_t>(t_bl);
            }
            const int t_tr = top[x + 1] ? top[x + 1] : fresh(x + 1, y);
            const int t_br = fresh(x + 1, y + 1);
            bottom[x + 1] = static_cast<uint8_t>(t_br);
            done[x + 1] = 1;
            prev_tr = t_tr;
            prev_br = t_br;
            const int dtl = tl - t_tl, dtr = tr - t_tr, dbl = bl - t_bl, dbr = br - t_br;
            // Both ends are included, so neighbouring cells share an edge; bits are only ever set,
            // so a later cell cannot erase a dark edge pixel.
            for (int v = 0; v <= d; ++v) {
                uint8_t* row = out + static_cast<int64_t>(y * d + v) * out_stride;
                for (int u = 0; u <= d; ++u) {
                    const int sum = (d - u) * (d - v) * dtl + u * (d - v) * dtr + (d - u) * v * dbl + u * v * dbr;
                    // The four weights add up to d2. Division truncates towards zero, so a dark
                    // pixel lies at least one full grey level below its threshold: with d = 2, a
                    // sum of -3 gives 0 and stays white, -4 gives -1 and is dark.
                    if (sum / d2 < 0) {
                        const int X = x * d + u;
                        row[X >> 3] |= static_cast<uint8_t>(0x80 >> (X & 7));
                    }
                }
            }
        }
        // The lower corners become the next row's upper ones; a column skipped in this row stays 0
        // and is computed there on demand.
        std::memcpy(top, bottom, width);
    }
    return 0;
}

uint32_t yobl_ocr_GrayToBinImg(const uint8_t* grey, int32_t width, int32_t height, double global_weight,
                               int32_t scale, int32_t window, double local_weight, uint8_t* out) {
    if (!grey) return kGrayConvertConversion | 2;
    if (global_weight == 0 || scale <= 0 || window <= 1 || local_weight == 0) return kGrayConvertConversion | 14;
    // No rows or columns (a top-down bitmap through yobl_ocr_BitmapToBinImg
    // among them): nothing to convert.
    if (width <= 0 || height <= 0) return kGrayConvertConversion | 14;
    const int t = global_niblack_threshold(grey, (width + 3) & ~3, height, global_weight);
    const int rc = gray_to_bin_interpolated(grey, width, height, t, scale, window, local_weight, out);
    return rc ? kGrayConvertConversion | static_cast<uint32_t>(rc) : 0;
}

uint32_t yobl_ocr_BitmapToBinImg(const void* bitmap_info, const uint8_t* bits, double global_weight, int32_t scale,
                                 int32_t window, double local_weight, uint8_t* out) {
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(bitmap_info);
    const int width = h->biWidth, height = h->biHeight;
    // This covers the 4-byte padded stride: width 10 gets 32 bytes a row and uses 12. A negative
    // height gets one byte, which stays unused because both conversions stop at their size checks.
    const int64_t bytes = static_cast<int64_t>((width + 31) & ~31) * (height > 0 ? height : 0);
    uint8_t* grey = static_cast<uint8_t*>(OCR_CALLOC(bytes > 0 ? static_cast<size_t>(bytes) : 1, 1));
    if (!grey) return 1;
    yobl_ocr_BitmapToGrayImg(bitmap_info, bits, grey);
    const uint32_t rc = yobl_ocr_GrayToBinImg(grey, width, height, global_weight, scale, window, local_weight, out);
    OCR_FREE(grey);
    return rc;
}
