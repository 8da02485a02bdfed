/*
 * Prepares page images for the line search and cuts the found rectangle out of them. GetWorkImg
 * and its bordered form bring an image nearer to 150 to 300 dpi, the binary routines convert
 * between 1 and 8 bits per pixel, and ClipOuterFrame and CropImg produce the upright box and the
 * deskewed output. New pixel blocks come from the engine's allocator, and flags tell the caller
 * whether it owns one or shares the source's. Crop lines have y growing upward, while the corners
 * used here are in rows. Areas without source pixels take the backing's level.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/WorkImage.h"

#include "platform/outside/OnxipShare/ImagePrimitives.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/RecordChecks.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gorbcrop {

namespace {

// Returned by GetWorkImg for a source under 50 dpi, before the destination is touched.
constexpr int32_t kBelowLeastResolution = -5;

// Whole bytes for one row without alignment: 10 one-bit pixels take 2 bytes. The 64-bit types let
// callers check the size before narrowing it.
inline int64_t PackedStride(int64_t bits, int64_t width) { return (bits * width + 7) / 8; }

uint8_t BackingLevel() { return Engine().whiteIsZero ? 255 : 0; }

// A new zero-filled block for an image of the given size: the work form
// with its stride, size and clip box set. -1 when it cannot be had (or
// would not fit the record).
int32_t AllocImage(WorkImage* image, int32_t width, int32_t height) {
    // The bits per pixel must already be set in the record; callers copy the source record first
    // for that reason.
    const int64_t stride = PackedStride(image->bitsPerPixel, width);
    const int64_t bytes = stride * height;
    // The record still holds the source's pixel pointer from that copy. Clearing it first means
    // that a failure cannot leave the destination pointing at pixels it does not own.
    image->data = nullptr;
    if (width <= 0 || height <= 0 || bytes > INT32_MAX) return kGorbNoMemory;
    image->data = static_cast<uint8_t*>(AllocEngineBlock(static_cast<size_t>(bytes)));
    if (!image->data) return kGorbNoMemory;
    image->width = width;
    image->height = height;
    image->stride = static_cast<int32_t>(stride);
    image->dataSize = static_cast<uint32_t>(bytes);
    image->clipLeft = 0;
    image->clipTop = 0;
    image->clipRight = width - 1;
    image->clipBottom = height - 1;
    return kGorbOk;
}

void DoublePixels(const WorkImage& s, WorkImage* d) {
    // Whole-byte pixels are needed: a 1-bit image would give 0 here and nothing would be copied.
    const int32_t bpp = s.bitsPerPixel / 8;
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* src = s.data + static_cast<ptrdiff_t>(y) * s.stride;
        uint8_t* dst = d->data + static_cast<ptrdiff_t>(2 * y) * d->stride;
        for (int32_t x = 0; x < s.width; ++x)
            for (int32_t c = 0; c < bpp; ++c) {
                dst[(2 * x) * bpp + c] = src[x * bpp + c];
                dst[(2 * x + 1) * bpp + c] = src[x * bpp + c];
            }
        // The finished row is repeated below itself, which makes each source pixel a 2 x 2 block.
        std::memcpy(dst + d->stride, dst, static_cast<size_t>(d->stride));
    }
}

void HalvePixels(const WorkImage& s, WorkImage* d) {
    const int32_t bpp = s.bitsPerPixel / 8;
    for (int32_t y = 0; y < d->height; ++y) {
        // Every second row and column is taken without averaging. The destination size is rounded
        // up, so a width of 5 reads columns 0, 2 and 4 and stays inside the row.
        const uint8_t* src = s.data + static_cast<ptrdiff_t>(2 * y) * s.stride;
        uint8_t* dst = d->data + static_cast<ptrdiff_t>(y) * d->stride;
        if (bpp == 1) {
            for (int32_t x = 0; x < d->width; ++x) dst[x] = src[2 * x];
        } else {
            // Whatever is not one byte per pixel is taken as three.
            for (int32_t x = 0; x < d->width; ++x) std::memcpy(dst + 3 * x, src + 6 * x, 3);
        }
    }
}

// The brightening curve of the punch-hole entry.
struct BrightenTable {
    uint8_t v[256];
    BrightenTable() {
        for (int32_t i = 0; i < 256; ++i) {
            if (i < 20) {
                v[i] = 0;
            } else if (i < 230) {
                // The 210 levels from 20 to 229 are stretched over 0 to 255, and the exponent
                // below 1 lifts the middle: 125 becomes 127.5 after stretching and 165 after the
                // curve.
                const double level = 255.0 * std::pow((i - 20) * 1.2142857142857142 / 255.0, 0.625);
                v[i] = static_cast<uint8_t>(std::min(TruncToInt(level + 0.5), 255));
            } else {
                v[i] = 255;
            }
        }
    }
};

// The four corners of crop lines 0-1, 0-3, 2-1, 2-3 turned by the angle
// (unturned for 0) with rows for y, sorted: top-left, bottom-left,
// bottom-right, top-right.
void SortedCropCorners(const LineRecord lines[4], double angle, Point out[4]) {
    Intersect(&out[0], lines[0], lines[1]);
    Intersect(&out[1], lines[0], lines[3]);
    Intersect(&out[2], lines[2], lines[1]);
    Intersect(&out[3], lines[2], lines[3]);
    // The turn has to come before the change to rows below, because negating y first would reverse
    // its direction. At angle 0 the corners skip the second rounding.
    if (angle != 0) {
        const double c = std::cos(angle), s = std::sin(angle);
        for (int32_t k = 0; k < 4; ++k) {
            const double x = out[k].x, y = out[k].y;
            out[k].x = RoundHalfAway(x * c - y * s);
            out[k].y = RoundHalfAway(x * s + y * c);
        }
    }
    for (int32_t k = 0; k < 4; ++k) out[k].y = -out[k].y;
    SortCornerPoints(out);
}

// The output record of a crop result, handed to the call-back and checked;
// the block the call-back made is filled with the backing's level, so that
// no pixel the rotation leaves out holds stale memory.
int32_t PrepareOutput(const SizeLimits* limits, const GorbCropParam& param, GorbImageInfo* output, int32_t bits,
                      int32_t colorOrder, int32_t width, int32_t height, int64_t stride, const WorkImage& clipped) {
    output->size = kGorbImageInfoSize;
    output->bitsPerPixel = bits;
    output->colorKind = bits == 24 ? kColorKindColor : bits == 8 ? kColorKindGray : kColorKindBinary;
    output->channelOrder = bits == 24 ? (colorOrder ? 6 : 1) : 0;
    output->width = width;
    output->height = height;
    output->stride = static_cast<int32_t>(stride);
    // The product fits because CropImg has already limited it; the packed 1-bit size is smaller
    // than the 8-bit size checked there.
    output->dataSize = static_cast<uint32_t>(stride * height);
    output->xResolution = clipped.xResolution;
    output->yResolution = clipped.yResolution;
    output->whiteIsZero = Engine().whiteIsZero ? 1 : 0;
    // The call-back needs the finished sizes above to make its block. A non-zero result from it is
    // passed on unchanged and ends the crop.
    if (int32_t rc = param.head.notify(output, limits)) return rc;
    // The check stands between the call-back, which sets the data pointer, and the fill that
    // writes through it.
    if (int32_t rc = CheckImageRecord(output)) return rc;
    std::memset(output->data, BackingLevel(), output->dataSize);
    return kGorbOk;
}

}  // namespace

void Upscale4Row(const uint8_t* s, uint8_t* d, int32_t width, int32_t bpp) {
    for (int32_t x = 0; x < width; ++x) {
        // The last pixel blends towards its left neighbour.
        const int32_t other = x + 1 < width ? x + 1 : std::max(x - 1, 0);
        for (int32_t c = 0; c < bpp; ++c) {
            // For p = 100 and q = 200 the four outputs are 100, 125, 150 and 175; the next source
            // pixel supplies the 200. In a row of one pixel q equals p, and the pixel is simply
            // repeated.
            const uint32_t p = s[x * bpp + c], q = s[other * bpp + c];
            uint8_t* o = d + 4 * x * bpp + c;
            o[0] = static_cast<uint8_t>(p);
            o[bpp] = static_cast<uint8_t>((3 * p + q) >> 2);
            o[2 * bpp] = static_cast<uint8_t>((p + q) >> 1);
            o[3 * bpp] = static_cast<uint8_t>((p + 3 * q) >> 2);
        }
    }
}

void Upscale4(const WorkImage& s, WorkImage* d) {
    const int32_t bpp = s.bitsPerPixel / 8;
    // The blending covers pixel bytes and leaves out the padding at the end of a row.
    const size_t rowBytes = static_cast<size_t>(4) * s.width * bpp;
    const auto row = [&](int32_t y) { return d->data + static_cast<ptrdiff_t>(y) * d->stride; };
    for (int32_t i = 0; i < s.height; ++i) {
        Upscale4Row(s.data + static_cast<ptrdiff_t>(i) * s.stride, row(4 * i), s.width, bpp);
        // The three rows between two source rows need both neighbours, so they are filled once row
        // 4 * i has been written. The first row has nothing above it to blend with.
        if (i == 0) continue;
        const uint8_t* a = row(4 * (i - 1));
        const uint8_t* b = row(4 * i);
        uint8_t* r1 = row(4 * i - 3);
        uint8_t* r2 = row(4 * i - 2);
        uint8_t* r3 = row(4 * i - 1);
        for (size_t k = 0; k < rowBytes; ++k) {
            const uint32_t A = a[k], B = b[k];
            r1[k] = static_cast<uint8_t>((3 * A + B) >> 2);
            r2[k] = static_cast<uint8_t>((2 * A + 2 * B) >> 2);
            r3[k] = static_cast<uint8_t>((A + 3 * B) >> 2);
        }
    }
    if (s.height > 0) {
        // No source row follows the last one, so its three extra rows are copies.
        const uint8_t* last = row(4 * (s.height - 1));
        for (int32_t k = 1; k <= 3; ++k) std::memcpy(row(4 * (s.height - 1) + k), last, rowBytes);
    }
}

int32_t GetWorkImg(const WorkImage& source, WorkImage* destination, double* scale, bool* allocated) {
    *allocated = false;
    // The horizontal resolution alone picks the scale, which is then applied to both directions.
    const int32_t r = source.xResolution;
    if (r < 50) return kBelowLeastResolution;
    *destination = source;
    // In this range the destination shares the source's pixels and allocated stays false, so the
    // caller must not free them.
    if (r >= 150 && r <= 300) {
        *scale = 1.0;
        return kGorbOk;
    }
    int32_t width, height;
    // Factor 4 takes 50 to 74 dpi to 200 to 296, and factor 2 takes 75 to 149 dpi to 150 to 298.
    if (r <= 74) {
        *scale = 4.0;
        width = 4 * source.width;
        height = 4 * source.height;
        destination->xResolution = 4 * source.xResolution;
        destination->yResolution = 4 * source.yResolution;
    } else if (r <= 149) {
        *scale = 2.0;
        width = 2 * source.width;
        height = 2 * source.height;
        destination->xResolution = 2 * source.xResolution;
        destination->yResolution = 2 * source.yResolution;
    } else {
        *scale = 0.5;
        // Halving happens once, so 600 dpi becomes 300 but 1200 becomes 600. Rounding up keeps the
        // last column and row of an odd size.
        width = (source.width + 1) / 2;
        height = (source.height + 1) / 2;
        destination->xResolution = source.xResolution / 2;
        destination->yResolution = source.yResolution / 2;
    }
    // On failure the destination's data is null and allocated is still false, so there is nothing
    // to free.
    if (AllocImage(destination, width, height) != kGorbOk) return kGorbNoMemory;
    *allocated = true;
    if (*scale == 4.0)
        Upscale4(source, destination);
    else if (*scale == 2.0)
        DoublePixels(source, destination);
    else
        HalvePixels(source, destination);
    return kGorbOk;
}

int32_t GetWorkImgWithBorder(const WorkImage& source, WorkImage* destination, double* scale, bool* allocated) {
    *allocated = false;
    WorkImage normal{};
    bool normalOwned = false;
    if (int32_t rc = GetWorkImg(source, &normal, scale, &normalOwned)) return rc;
    *destination = normal;
    // Eight pixels are added on each side, so source pixel (x, y) of the scaled image ends up at
    // (x + 8, y + 8). The caller has to take off this offset before dividing by the scale. On
    // success the block is a new one, even at scale 1.
    const int32_t rc = AllocImage(destination, normal.width + 16, normal.height + 16);
    if (rc == kGorbOk) {
        *allocated = true;
        std::memset(destination->data, BackingLevel(), destination->dataSize);
        const int32_t bpp = normal.bitsPerPixel / 8;
        const size_t rowBytes = static_cast<size_t>(normal.width) * bpp;
        for (int32_t y = 0; y < normal.height; ++y)
            std::memcpy(destination->data + static_cast<ptrdiff_t>(y + 8) * destination->stride + 8 * bpp,
                        normal.data + static_cast<ptrdiff_t>(y) * normal.stride, rowBytes);
    }
    // The scaled image is an intermediate, released whether or not the bordered block could be
    // had. Without ownership its data is the source's and must stay.
    if (normalOwned) FreeEngineBlock(normal.data);
    return rc;
}

void ExpandBinaryImage(const WorkImage& source, WorkImage* destination) {
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* s = source.data + static_cast<ptrdiff_t>(y) * source.stride;
        uint8_t* d = destination->data + static_cast<ptrdiff_t>(y) * destination->stride;
        // The leftmost pixel is the highest bit: x = 10 tests mask 0x20 in byte 1. The destination
        // needs a byte per pixel and at least the source's size.
        for (int32_t x = 0; x < source.width; ++x) d[x] = (s[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
}

void PackBinaryImage(const WorkImage& source, WorkImage* destination) {
    const int32_t width = std::min(source.width, destination->width);
    const int32_t height = std::min(source.height, destination->height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = source.data + static_cast<ptrdiff_t>(y) * source.stride;
        uint8_t* d = destination->data + static_cast<ptrdiff_t>(y) * destination->stride;
        for (int32_t x0 = 0; x0 < width; x0 += 8) {
            uint8_t byte = 0;
            // A width of 10 leaves two pixels for the second byte; they fill its top bits and the
            // rest stay 0.
            const int32_t count = std::min(8, width - x0);
            for (int32_t k = 0; k < count; ++k)
                if (s[x0 + k] > 128) byte |= static_cast<uint8_t>(0x80 >> k);
            d[x0 >> 3] = byte;
        }
    }
}

int32_t BrightenForHoles(WorkImage* image, bool* owns) {
    // Built on the first call and shared by later ones.
    static const BrightenTable table;
    // The result goes to a new block because the image may be sharing its pixels with a source
    // that must not change.
    auto* block = static_cast<uint8_t*>(AllocEngineBlock(image->dataSize));
    if (!block) return kGorbNoMemory;
    const size_t rowBytes = static_cast<size_t>(image->stride);
    for (int32_t y = 0; y < image->height; ++y) {
        // Stops before a row that would run past the data size, which is also the size of the new
        // block.
        if ((static_cast<uint64_t>(y) + 1) * rowBytes > image->dataSize) break;
        const uint8_t* s = image->data + y * rowBytes;
        uint8_t* d = block + y * rowBytes;
        for (size_t k = 0; k < rowBytes; ++k) d[k] = table.v[s[k]];
    }
    // The old pixels are freed if this image owned them; from here on it owns the new block, and
    // the caller has to free it.
    if (*owns) FreeEngineBlock(image->data);
    image->data = block;
    *owns = true;
    return kGorbOk;
}

int32_t ClipOuterFrame(WorkImage* destination, int32_t* xOrigin, const WorkImage& source, const LineRecord lines[4],
                       int32_t* yShift) {
    Point c[4];
    SortedCropCorners(lines, 0, c);
    // The smallest upright box around the four corners. Its left edge and negated top go back to
    // the caller: x - xOrigin and row + yShift turn source positions into positions in the box.
    const int64_t left = std::min(c[0].x, c[1].x), top = std::min(c[0].y, c[3].y);
    const int64_t right = std::max(c[2].x, c[3].x), bottom = std::max(c[1].y, c[2].y);
    *destination = source;
    // Tested in 64 bits, before the casts below could cut the size short.
    if (right - left + 1 > INT32_MAX || bottom - top + 1 > INT32_MAX) return kGorbNoMemory;
    if (AllocImage(destination, static_cast<int32_t>(right - left + 1), static_cast<int32_t>(bottom - top + 1)))
        return kGorbNoMemory;
    // The new block is zero-filled, which is already the backing's level when white is not zero.
    if (Engine().whiteIsZero) std::memset(destination->data, 255, destination->dataSize);
    const int32_t bpp = source.bitsPerPixel / 8;
    // The box may reach past the source. With left = -5 copying starts at source column 0 and
    // destination column 5, and the columns before it keep the backing's level.
    const int64_t from = std::max<int64_t>(left, 0), to = std::min<int64_t>(right, source.width - 1);
    if (from <= to) {
        const size_t bytes = static_cast<size_t>(to - from + 1) * bpp;
        const size_t at = static_cast<size_t>(from - left) * bpp;
        for (int32_t u = 0; u < destination->height; ++u) {
            const int64_t row = top + u;
            if (row < 0 || row >= source.height) continue;
            std::memcpy(destination->data + static_cast<ptrdiff_t>(u) * destination->stride + at,
                        source.data + row * source.stride + from * bpp, bytes);
        }
    }
    *xOrigin = static_cast<int32_t>(left);
    *yShift = static_cast<int32_t>(-top);
    return kGorbOk;
}

int32_t CropImg(const SizeLimits* limits, const GorbCropParam& param, const WorkImage& clipped,
                GorbImageInfo* output, const LineRecord lines[4], bool binary, double angle) {
    EngineState& e = Engine();
    Point c[4];
    // The lines must be in the clipped image's own coordinates, since the top-left corner found
    // here becomes the shift of the rotation.
    SortedCropCorners(lines, angle, c);
    int64_t width = static_cast<int64_t>(c[2].x) - c[0].x;
    int64_t height = static_cast<int64_t>(c[2].y) - c[0].y;
    // A value of -1 means that no fixed size is set; any other replaces the measured one, while
    // the top-left corner stays the anchor.
    if (e.fixedWidth != -1) width = e.fixedWidth;
    if (e.fixedHeight != -1) height = e.fixedHeight;

    const int32_t mode = ReadBoundaryMode();
    const int64_t unit = binary ? 32 : 4;
    int64_t pad = 0;
    if (mode == 1 || mode == 2) {
        // Mode 1 rounds the width down and mode 2 up. In units of 4, 1003 becomes 1000 with pad
        // -3, or 1004 with pad 1; in the binary units of 32 it becomes 992 or 1024.
        const int64_t rounded = mode == 1 ? width / unit * unit : (width + unit - 1) / unit * unit;
        pad = rounded - width;
        width = rounded;
    }
    if (width <= 0 || height <= 0 || width > INT32_MAX / 32 || height > INT32_MAX / 32) return kGorbNotCropped;
    const int32_t bits = clipped.bitsPerPixel;
    // With a boundary mode other than 0 rows are aligned to 4 bytes: 5 pixels of 24 bits take 16
    // bytes instead of 15.
    const int64_t stride = mode != 0 ? (bits * width + 31) / 32 * 4 : PackedStride(bits, width);
    if (stride * height > INT32_MAX) return kGorbNoMemory;

    WorkImage target{};
    // A binary page is turned as 8-bit levels in a temporary block, so that the interpolation has
    // grey values to work with, and is packed to bits afterwards. Other pages are turned straight
    // into the call-back's block, which therefore has to exist before the rotation.
    if (binary) {
        target = clipped;
        target.data = static_cast<uint8_t*>(AllocEngineBlock(static_cast<size_t>(stride * height)));
        if (!target.data) return kGorbNoMemory;
        target.width = static_cast<int32_t>(width);
        target.height = static_cast<int32_t>(height);
        target.stride = static_cast<int32_t>(stride);
        target.dataSize = static_cast<uint32_t>(stride * height);
        std::memset(target.data, BackingLevel(), target.dataSize);
    } else {
        if (int32_t rc = PrepareOutput(limits, param, output, bits, clipped.colorOrder, static_cast<int32_t>(width),
                                       static_cast<int32_t>(height), stride, clipped))
            return rc;
        target = clipped;
        target.data = static_cast<uint8_t*>(output->data);
        target.width = output->width;
        target.height = output->height;
        target.stride = output->stride;
        target.dataSize = output->dataSize;
    }

    const OnxipShareSize srcSize{clipped.width, clipped.height};
    const OnxipShareRect srcRect{0, 0, clipped.width, clipped.height};
    const OnxipShareRect dstRect{0, 0, target.width, target.height};
    const double degrees = angle * 180 / kGorbPi;
    // The shift by the negated top-left corner brings the turned rectangle to (0, 0) of the
    // target.
    const int32_t rc = bits == 24 ? OnxipShareRotate24(clipped.data, srcSize, clipped.stride, srcRect, target.data,
                                                       target.stride, dstRect, degrees, -c[0].x, -c[0].y,
                                                       kOnxipShareLinear)
                                  : OnxipShareRotate8(clipped.data, srcSize, clipped.stride, srcRect, target.data,
                                                      target.stride, dstRect, degrees, -c[0].x, -c[0].y,
                                                      kOnxipShareLinear);
    if (rc != kOnxipShareOk) {
        if (binary) FreeEngineBlock(target.data);
        return kGorbRotationFailed;
    }
    // The rotation fills the whole target, so the columns added by rounding up can hold page
    // content from beyond the right side; they are set back to the backing's level. After rounding
    // down pad is negative and this is skipped.
    if (pad >= 1) {
        const int32_t bpp = bits / 8;
        const int64_t from = std::max<int64_t>(target.width - pad, 0);
        for (int32_t y = 0; y < target.height; ++y)
            std::memset(target.data + static_cast<ptrdiff_t>(y) * target.stride + from * bpp, BackingLevel(),
                        static_cast<size_t>(target.width - from) * bpp);
    }
    if (binary) {
        // For a binary page the call-back runs here, after the rotation has succeeded, and gets
        // the 1-bit sizes. In modes 1 and 2 the width is a multiple of 32, so these rows also end
        // on 4 bytes.
        const int32_t packed = PrepareOutput(limits, param, output, 1, 0, target.width, target.height,
                                             PackedStride(1, target.width), clipped);
        if (packed == kGorbOk) {
            WorkImage out = target;
            out.data = static_cast<uint8_t*>(output->data);
            out.bitsPerPixel = 1;
            out.width = output->width;
            out.height = output->height;
            out.stride = output->stride;
            PackBinaryImage(target, &out);
        }
        // The temporary block goes whether or not the output could be prepared.
        FreeEngineBlock(target.data);
        return packed;
    }
    return kGorbOk;
}

}  // namespace gorbcrop
