/*
 * Builds the image the detection works on, then alters and smooths it. A scan is resampled,
 * decimated, halved or copied into an OwnedImage, which frees its block when destroyed.
 * bitsPerPixel must be set before Allocate, because the stride is computed from it. The tone table
 * and the flip change pixels in place, while the mean and profile functions read them and write
 * profiles into buffers the caller supplies. The row and column profiles slide a window of sums,
 * so a step adds one new sum instead of reading the whole block again.
 */
#include "imaging/Tz4Crppr/WorkImage.h"

#include "platform/base/GlobalMemory.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace tz4 {

namespace {

// The address of the channel byte of pixel (x, y).
inline const uint8_t* At(const Tz4ImageInfo& image, int32_t x, int32_t y, int32_t channel) {
    // The casts widen the products before they are formed, so a large image cannot overflow 32-bit
    // arithmetic. Neither x nor y is checked here; callers must stay inside the image.
    return image.data + static_cast<std::ptrdiff_t>(y) * image.stride + static_cast<std::ptrdiff_t>(x) * Channels(image) +
           channel;
}

// Copies every stepX-th pixel of every stepY-th row, from (0, 0).
void Decimate(const Tz4ImageInfo& src, int32_t stepX, int32_t stepY, Tz4ImageInfo* dst) {
    // No averaging takes place and no bounds are tested. The caller sizes dst by rounding up,
    // which keeps the last sample, (width - 1) * stepX, inside the source row; the same holds for
    // the rows.
    const int32_t n = Channels(src);
    for (int32_t y = 0; y < dst->height; ++y) {
        const uint8_t* s = src.data + static_cast<std::ptrdiff_t>(y) * stepY * src.stride;
        uint8_t* d = dst->data + static_cast<std::ptrdiff_t>(y) * dst->stride;
        if (n == 1) {
            for (int32_t x = 0; x < dst->width; ++x) d[x] = s[static_cast<std::ptrdiff_t>(x) * stepX];
        } else {
            const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(stepX) * 3;
            for (int32_t x = 0; x < dst->width; ++x, s += step, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
}

}  // namespace

OwnedImage::~OwnedImage() {
    if (info.data) plat::GlobalFree(info.data);
}

// Any block already held is released first, so the object can be reused for another size. On
// failure data is null, but width, height and stride already hold the requested values, so callers
// must go by the return value.
bool OwnedImage::Allocate(int32_t width, int32_t height) {
    if (info.data) plat::GlobalFree(info.data);
    info.data = nullptr;
    info.width = width;
    info.height = height;
    info.stride = width * Channels(info);
    info.left = 0;
    info.top = 0;
    // right and bottom are inclusive: a width of 827 gives right = 826.
    info.right = width - 1;
    info.bottom = height - 1;
    // The size is formed in 64 bits so that it can be compared with INT32_MAX before it is
    // narrowed into the 32-bit size field.
    const int64_t size = static_cast<int64_t>(info.stride) * height;
    if (width < 1 || height < 1 || size > INT32_MAX) {
        info.size = 0;
        return false;
    }
    info.size = static_cast<int32_t>(size);
    info.data = static_cast<uint8_t*>(plat::GlobalAlloc(plat::GPTR, static_cast<size_t>(size)));
    return info.data != nullptr;
}

// work must already have its size, pixels, stride and resolution, since the destination rectangle
// and the scale factors are taken from it. For a scan at 150 dpi and a work image at 100 dpi both
// factors are 0.667. The channel count comes from the scan, so both images need the same pixel
// format.
int32_t ResizeToWorkImage(const Tz4ImageInfo& scanned, Tz4ImageInfo* work) {
    if (scanned.width < 6 || scanned.height < 6) return -6;
    const int32_t n = Channels(scanned);
    const double fx = static_cast<double>(work->resX) / scanned.resX;
    const double fy = static_cast<double>(work->resY) / scanned.resY;
    const OnxipShareRect srcRect{0, 0, scanned.width, scanned.height};
    const OnxipShareRect dstRect{0, 0, work->width, work->height};
    int32_t size = 0;
    int32_t rc = OnxipShareResizeWorkSize(srcRect, dstRect, n, kOnxipShareLinear, &size);
    if (rc != kOnxipShareOk) return rc;
    uint8_t* scratch = OnxipShareAllocBytes(size);
    if (!scratch) return -4;
    const OnxipShareSize srcSize{scanned.width, scanned.height};
    rc = n == 1 ? OnxipShareResize8(scanned.data, srcSize, scanned.stride, srcRect, work->data, work->stride, dstRect,
                                    fx, fy, 0.0, 0.0, kOnxipShareLinear, scratch)
                : OnxipShareResize24(scanned.data, srcSize, scanned.stride, srcRect, work->data, work->stride,
                                     dstRect, fx, fy, 0.0, 0.0, kOnxipShareLinear, scratch);
    // Released before rc is looked at, so a failed resize does not leak the scratch block.
    OnxipShareFreeBytes(scratch);
    return rc;
}

// Turns the helpers' failures into the two codes callers know: a missing buffer, including the
// resize's -4, becomes -2, and other resize failures become -1.
int32_t ReduceToWorkImage(OwnedImage* work, const Tz4ImageInfo& scanned) {
    Tz4ImageInfo& w = work->info;
    if (w.resX == 0) w.resX = 100;
    if (w.resY == 0) w.resY = 100;
    // Comes before the divisions below, which need positive resolutions.
    if (scanned.resX < 1 || scanned.resY < 1) return -1;
    if (scanned.resX < 200 && scanned.resY < 200) {
        const double fullWidth = 100.0 / scanned.resX * scanned.width;
        const double fullHeight = 100.0 / scanned.resY * scanned.height;
        // Far beyond what a buffer can hold (a scan of a few dots per inch).
        if (fullWidth > 1e6 || fullHeight > 1e6) return -2;
        // Truncated, not rounded: 1240 pixels at 150 dpi give 826.67 and so 826 columns.
        const int32_t width = static_cast<int32_t>(fullWidth);
        const int32_t height = static_cast<int32_t>(fullHeight);
        // An image too small for the resampler is refused as the resampler would.
        if (width < 1 || height < 1) return -1;
        if (!work->Allocate(width, height)) return -2;
        const int32_t rc = ResizeToWorkImage(scanned, &w);
        if (rc == -4) return -2;
        return rc == 0 ? 0 : -1;
    }
    // Integer division, so 300 dpi gives step 3 and 250 dpi gives step 2. This path is also taken
    // when just one direction reaches 200 dpi; at 300 x 80 dpi sy is 0 and the scan is refused.
    const int32_t sx = scanned.resX / 100;
    const int32_t sy = scanned.resY / 100;
    if (sx < 1 || sy < 1) return -1;
    // Rounding up keeps the last partial step: 2480 columns at step 3 give 827, the last one read
    // from column 2478.
    if (!work->Allocate((scanned.width + sx - 1) / sx, (scanned.height + sy - 1) / sy)) return -2;
    Decimate(scanned, sx, sy, &w);
    return 0;
}

// Expects a work object that holds no pixels yet, since its record is overwritten as a whole.
// Stride, valid area and resolution are taken over unchanged, so row padding is copied too.
int32_t CopyImage(OwnedImage* work, const Tz4ImageInfo& scanned) {
    Tz4ImageInfo& w = work->info;
    w = scanned;
    w.data = nullptr;
    const size_t bytes = static_cast<size_t>(scanned.stride) * scanned.height;
    w.size = static_cast<int32_t>(bytes);
    w.data = static_cast<uint8_t*>(plat::GlobalAlloc(plat::GPTR, bytes));
    if (!w.data) return -2;
    std::memcpy(w.data, scanned.data, bytes);
    return 0;
}

int32_t HalveImage(const Tz4ImageInfo& scanned, OwnedImage* work) {
    Tz4ImageInfo& w = work->info;
    w = scanned;
    // The struct copy has just put the scan's pointer into the record. It must be cleared before
    // Allocate, which would otherwise free the caller's pixels as its own.
    w.data = nullptr;
    w.resX = scanned.resX >> 1;
    w.resY = scanned.resY >> 1;
    // Replaces the copied size, stride and valid area but keeps bitsPerPixel, which it needs for
    // the stride. Odd sizes round up: 5 columns become 3, read from columns 0, 2 and 4.
    if (!work->Allocate((scanned.width + 1) / 2, (scanned.height + 1) / 2)) return -2;
    Decimate(scanned, 2, 2, &w);
    return 0;
}

const uint8_t kToneTable[256] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   1,    //
    1,   2,   2,   2,   2,   2,   3,   3,   3,   4,   4,   4,   4,   5,   5,   5,    //
    6,   6,   6,   7,   7,   8,   8,   8,   9,   9,   10,  10,  11,  11,  11,  12,   //
    12,  13,  13,  14,  14,  15,  15,  16,  16,  17,  18,  18,  19,  19,  20,  20,   //
    21,  22,  22,  23,  23,  24,  25,  25,  26,  27,  27,  28,  29,  29,  30,  31,   //
    32,  32,  33,  34,  34,  35,  36,  37,  37,  38,  39,  40,  41,  41,  42,  43,   //
    44,  45,  46,  46,  47,  48,  49,  50,  51,  52,  52,  53,  54,  55,  56,  57,   //
    58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,   //
    74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  87,  88,  89,  90,   //
    91,  92,  93,  95,  96,  97,  98,  99,  100, 102, 103, 104, 105, 106, 108, 109,  //
    110, 111, 113, 114, 115, 116, 118, 119, 120, 121, 123, 124, 125, 127, 128, 129,  //
    131, 132, 133, 135, 136, 137, 139, 140, 142, 143, 144, 146, 147, 149, 150, 151,  //
    153, 154, 156, 157, 159, 160, 161, 163, 164, 166, 167, 169, 170, 172, 173, 175,  //
    176, 178, 180, 181, 183, 184, 186, 187, 189, 190, 192, 194, 195, 197, 198, 200,  //
    202, 203, 205, 207, 208, 210, 211, 213, 215, 216, 218, 220, 221, 223, 225, 227,  //
    228, 230, 232, 233, 235, 237, 239, 240, 242, 244, 246, 247, 249, 251, 253, 255,  //
};

void ApplyToneTable(Tz4ImageInfo* image) {
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* row = image->data + static_cast<std::ptrdiff_t>(y) * image->stride;
        // Runs over the stride, not the width, so all channels are mapped alike and any padding
        // bytes are changed as well. The buffer must therefore hold the full stride in its last
        // row too.
        for (int32_t i = 0; i < image->stride; ++i) row[i] = kToneTable[row[i]];
    }
}

void FlipVertical(Tz4ImageInfo* image) {
    if (!image->data || image->stride < 1 || image->height < 2) return;
    const size_t bytes = static_cast<size_t>(image->stride);
    std::unique_ptr<uint8_t[]> temp(new (std::nothrow) uint8_t[bytes]);
    if (!temp) return;
    // Rows are swapped in pairs from the outside in, and the middle row of an odd height stays:
    // with 5 rows, 0 swaps with 4 and 1 with 3. A second successful call restores the image. The
    // valid-area fields are not adjusted.
    for (int32_t i = 0; i < image->height / 2; ++i) {
        uint8_t* a = image->data + static_cast<std::ptrdiff_t>(i) * image->stride;
        uint8_t* b = image->data + static_cast<std::ptrdiff_t>(image->height - 1 - i) * image->stride;
        std::memcpy(temp.get(), a, bytes);
        std::memcpy(a, b, bytes);
        std::memcpy(b, temp.get(), bytes);
    }
}

// centre must lie at least two pixels from every border, as nothing is clamped.
uint8_t Mean5x5(const uint8_t* centre, int32_t stride, int32_t pixelBytes) {
    uint32_t sum = 0;
    for (int32_t dy = -2; dy <= 2; ++dy) {
        const uint8_t* row = centre + static_cast<std::ptrdiff_t>(dy) * stride;
        for (int32_t dx = -2; dx <= 2; ++dx) sum += row[dx * pixelBytes];
    }
    // 41 / 1024 stands in for 1 / 25 and the result is cut off, not rounded: a sum of 24 gives 0,
    // 25 gives 1, and the largest sum, 6375, gives 255.
    return static_cast<uint8_t>(std::min<uint32_t>((sum * 41) >> 10, 255));
}

uint8_t Mean3x3(const uint8_t* centre, int32_t stride, int32_t pixelBytes) {
    uint32_t sum = 0;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        const uint8_t* row = centre + static_cast<std::ptrdiff_t>(dy) * stride;
        for (int32_t dx = -1; dx <= 1; ++dx) sum += row[dx * pixelBytes];
    }
    // Adds half before dividing by 9, in integers: a sum of 13 gives 35 / 18 = 1, and 14 gives 37
    // / 18 = 2. The largest sum, 2295, still gives 255.
    return static_cast<uint8_t>((2 * sum + 9) / 18);
}

// Reads rows row - 2 to row + 2 without clamping, so the caller must keep row at least two away
// from the top and bottom.
void RowMeanProfile(const Tz4ImageInfo& image, int32_t row, int32_t channel, uint8_t* profile) {
    const int32_t w = image.width;
    if (w <= 4) {
        std::memset(profile, 0, static_cast<size_t>(std::max(w, 0)));
        return;
    }
    const int32_t n = Channels(image);
    // Sums of the five rows per column, then a running sum of five columns.
    uint32_t columns[8];
    const uint8_t* rows[5];
    for (int32_t k = 0; k < 5; ++k) rows[k] = At(image, 0, row - 2 + k, channel);
    const auto columnSum = [&](int32_t x) {
        const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(x) * n;
        return static_cast<uint32_t>(rows[0][o]) + rows[1][o] + rows[2][o] + rows[3][o] + rows[4][o];
    };
    uint32_t window = 0;
    for (int32_t x = 0; x < 5; ++x) {
        columns[x & 7] = columnSum(x);
        window += columns[x & 7];
    }
    for (int32_t x = 2; x <= w - 3; ++x) {
        profile[x] = static_cast<uint8_t>(std::min<uint32_t>((window * 41) >> 10, 255));
        if (x + 3 < w) {
            const uint32_t next = columnSum(x + 3);
            // Moves the window from x - 2 .. x + 2 to one column further right. The sums live in a
            // ring of eight indexed by & 7, large enough that the oldest of the five is still
            // there when it is subtracted. A wrap in the unsigned difference cancels out in the
            // addition.
            window += next - columns[(x - 2) & 7];
            columns[(x + 3) & 7] = next;
        }
    }
    // Done after the loop because it copies finished values. At width 5 the loop yields just
    // profile[2], which then fills all five places.
    profile[0] = profile[1] = profile[2];
    profile[w - 2] = profile[w - 1] = profile[w - 3];
}

void ColumnMeanProfile(const Tz4ImageInfo& image, int32_t column, int32_t channel, uint8_t* profile) {
    const int32_t h = image.height;
    if (h <= 4) {
        std::memset(profile, 0, static_cast<size_t>(std::max(h, 0)));
        return;
    }
    const int32_t n = Channels(image);
    // The five columns' offsets, kept inside the image.
    std::ptrdiff_t offsets[5];
    // At column 0 the offsets address columns 0, 0, 0, 1 and 2, so the border column counts three
    // times.
    for (int32_t k = 0; k < 5; ++k)
        offsets[k] = static_cast<std::ptrdiff_t>(std::clamp(column - 2 + k, 0, image.width - 1)) * n + channel;
    const auto rowSum = [&](int32_t y) {
        const uint8_t* r = image.data + static_cast<std::ptrdiff_t>(y) * image.stride;
        return static_cast<uint32_t>(r[offsets[0]]) + r[offsets[1]] + r[offsets[2]] + r[offsets[3]] + r[offsets[4]];
    };
    uint32_t rows[8];
    uint32_t window = 0;
    for (int32_t y = 0; y < 5; ++y) {
        rows[y & 7] = rowSum(y);
        window += rows[y & 7];
    }
    for (int32_t y = 2; y <= h - 3; ++y) {
        profile[y] = static_cast<uint8_t>(std::min<uint32_t>((window * 41) >> 10, 255));
        if (y + 3 < h) {
            const uint32_t next = rowSum(y + 3);
            window += next - rows[(y - 2) & 7];
            rows[(y + 3) & 7] = next;
        }
    }
    profile[0] = profile[1] = profile[2];
    profile[h - 2] = profile[h - 1] = profile[h - 3];
}

// The image must have at least five rows, since the profile of row 2 reads rows 0 to 4.
void BackgroundReference(const Tz4ImageInfo& work, uint8_t* reference) {
    for (int32_t c = 0; c < Channels(work); ++c)
        RowMeanProfile(work, 2, c, reference + static_cast<std::ptrdiff_t>(c) * work.width);
}

// Reads one pixel beyond the span on each side: columns first - 1 to first + n and rows row - 1 to
// row + 1, all of which must exist. Values match Mean3x3 at the same pixels.
void HorizontalProfile3x3(const Tz4ImageInfo& image, int32_t row, int32_t first, int32_t n, uint8_t* out) {
    const int32_t channels = Channels(image);
    for (int32_t c = 0; c < channels; ++c) {
        const uint8_t* r0 = At(image, first, row - 1, c);
        const uint8_t* r1 = r0 + image.stride;
        const uint8_t* r2 = r1 + image.stride;
        const auto column = [&](int32_t i) {
            const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(i) * channels;
            return static_cast<uint32_t>(r0[o]) + r1[o] + r2[o];
        };
        uint8_t* plane = out + static_cast<std::ptrdiff_t>(c) * n;
        uint32_t left = column(-1), mid = column(0);
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t right = column(i + 1);
            plane[i] = static_cast<uint8_t>((2 * (left + mid + right) + 9) / 18);
            // The two newer column sums move along, so the next step has to read a single new
            // column.
            left = mid;
            mid = right;
        }
    }
}

// The vertical counterpart: it needs rows first - 1 to first + n and a column on either side of
// column.
void VerticalProfile3x3(const Tz4ImageInfo& image, int32_t column, int32_t first, int32_t n, uint8_t* out) {
    const int32_t channels = Channels(image);
    for (int32_t c = 0; c < channels; ++c) {
        const uint8_t* centre = At(image, column, first, c);
        const auto row = [&](int32_t i) {
            const uint8_t* p = centre + static_cast<std::ptrdiff_t>(i) * image.stride;
            // Neighbours are channels bytes apart, so the sum stays within one colour plane of a
            // 24-bit image.
            return static_cast<uint32_t>(p[-channels]) + p[0] + p[channels];
        };
        uint8_t* plane = out + static_cast<std::ptrdiff_t>(c) * n;
        uint32_t up = row(-1), mid = row(0);
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t down = row(i + 1);
            plane[i] = static_cast<uint8_t>((2 * (up + mid + down) + 9) / 18);
            up = mid;
            mid = down;
        }
    }
}

}  // namespace tz4
