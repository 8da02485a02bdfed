/*
 * Measures the skew of a page on a 1-bit copy and turns the page itself by that angle into a
 * window of the requested size. ContentDeskewWith runs the whole path: it builds the copy (by way
 * of grey for 24-bit input), hands it to the detector, frees it, derives the shifts, lets the
 * call-back allocate the output and rotates into it. The working buffers come from the pipeline
 * allocator and are released before the rotation starts. The output pixels go to the caller on
 * success and are freed on a failure from the call-back onward.
 */
#include "plugins/OnxipDeskewCropping/advanced/ContentDeskew.h"

#include "pipeline/include/OnxipCommon.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"
#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace advanced {

namespace {

// Accepts a null pointer and nulls the pointer after freeing, so a second call on it does nothing.
void FreePixels(void** data) {
    if (*data) OnxipCommonFreeMem(*data);
    *data = nullptr;
}

}  // namespace

int32_t ToGrey(OnxipImageInfo* grey, const OnxipImageInfo& colour) {
    *grey = colour;
    grey->bitsPerPixel = 8;
    grey->alignment = 1;
    grey->margin = 0;
    grey->bytesPerLine = colour.width;
    grey->dataSize = colour.width * colour.height;
    grey->data = nullptr;
    if (OnxipCommonAllocMem(&grey->data, grey->dataSize) != ONXIP_OK || !grey->data) return kAdvancedNoMemory;
    for (uint32_t y = 0; y < colour.height; ++y) {
        const uint8_t* s = static_cast<const uint8_t*>(colour.data) + static_cast<size_t>(y) * colour.bytesPerLine;
        uint8_t* d = static_cast<uint8_t*>(grey->data) + static_cast<size_t>(y) * grey->bytesPerLine;
        // The weights add up to 256, so the shift by 8 brings the sum back to 0..255: white gives
        // 65280 >> 8 = 255.
        for (uint32_t x = 0; x < colour.width; ++x, s += 3)
            d[x] = static_cast<uint8_t>((77 * s[0] + 150 * s[1] + 29 * s[2]) >> 8);
    }
    return kAdvancedOk;
}

// Tries each grey level as the split and keeps the one with the largest between-class variance,
// from running sums over the histogram. Half the pixels at 50 and half at 200 give muT 125 and, at
// t = 50, w 0.5 and mu 25, so 37.5 * 37.5 / 0.25 = 5625; levels up to 199 score the same and the
// strict comparison keeps the first. An image without pixels gives 0.
int32_t OtsuThreshold(const OnxipImageInfo& grey) {
    uint64_t histogram[256] = {};
    for (uint32_t y = 0; y < grey.height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(grey.data) + static_cast<size_t>(y) * grey.bytesPerLine;
        for (uint32_t x = 0; x < grey.width; ++x) ++histogram[row[x]];
    }
    const double total = static_cast<double>(grey.width) * grey.height;
    if (total <= 0) return 0;
    double p[256], muT = 0;
    for (int i = 0; i < 256; ++i) {
        p[i] = histogram[i] / total;
        muT += i * p[i];
    }
    double w = 0, mu = 0, best = -1;
    int32_t threshold = 0;
    for (int t = 0; t < 256; ++t) {
        w += p[t];
        mu += t * p[t];
        // w is close to 0 or 1 when nearly all pixels lie on one side of t; such a split scores 0
        // instead of being divided by almost nothing.
        const double denominator = w - w * w;
        const double value = denominator < 0.00001 ? 0 : (muT * w - mu) * (muT * w - mu) / denominator;
        if (value > best) {
            best = value;
            threshold = t;
        }
    }
    return threshold;
}

void Binarise(const OnxipImageInfo& grey, int32_t threshold, onxdc::BinaryImage* out) {
    for (int32_t y = 0; y < out->height; ++y) {
        const uint8_t* s = static_cast<const uint8_t*>(grey.data) + static_cast<size_t>(y) * grey.bytesPerLine;
        uint8_t* d = out->data + static_cast<size_t>(y) * out->stride;
        // The loop below can only set bits, so the row, padding included, has to be zeroed first.
        // The leftmost pixel is the top bit: x = 10 goes to byte 1 with mask 0x20.
        std::memset(d, 0, static_cast<size_t>(out->stride));
        for (int32_t x = 0; x < out->width; ++x)
            if (s[x] < threshold) d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
}

int32_t MakeBinaryImage(const OnxipImageInfo& input, onxdc::BinaryImage* out) {
    *out = onxdc::BinaryImage{};
    out->bitsPerPixel = 1;
    out->width = static_cast<int32_t>(input.width);
    out->height = static_cast<int32_t>(input.height);
    // Rounds the row up to whole 32-bit words: a width of 33 gives 64 / 32 * 4 = 8 bytes.
    out->stride = (out->width + 31) / 32 * 4;
    out->dataSize = static_cast<uint32_t>(out->stride) * input.height;
    void* block = nullptr;
    if (OnxipCommonAllocMem(&block, out->dataSize) != ONXIP_OK || !block) return kAdvancedNoMemory;
    out->data = static_cast<uint8_t*>(block);
    OnxipImageInfo grey{};
    const OnxipImageInfo* source = &input;
    if (input.bitsPerPixel == 24) {
        if (ToGrey(&grey, input) != kAdvancedOk) {
            FreePixels(&block);
            out->data = nullptr;
            return kAdvancedNoMemory;
        }
        source = &grey;
    }
    Binarise(*source, OtsuThreshold(*source), out);
    // For 8-bit input grey.data is still null, so this frees nothing and the caller's pixels stay
    // untouched.
    FreePixels(&grey.data);
    return kAdvancedOk;
}

int32_t ContentDeskew(const OnxipImageInfo& input, OnxipImageInfo* output, const AdvancedCropParam& param) {
    return ContentDeskewWith(&onxdc::DetectContentSkew, input, output, param);
}

int32_t ContentDeskewWith(SkewDetector detect, const OnxipImageInfo& input, OnxipImageInfo* output,
                          const AdvancedCropParam& param) {
    if (!output || !param.notifyOutImageInfo) return ONXIP_ERR_INVALID_ARG;
    const uint32_t size = output->size;
    *output = OnxipImageInfo{};
    output->size = size;
    onxdc::BinaryImage binary{};
    if (MakeBinaryImage(input, &binary) != kAdvancedOk) return kAdvancedNoMemory;
    double degrees = 0;
    const int32_t detected = detect(binary, input.dpi, &degrees);
    void* block = binary.data;
    FreePixels(&block);
    // Only -1 stops the deskew. After any other code degrees is used as it stands, which is 0 if
    // the detector did not write it.
    if (detected == -1) return kAdvancedNoMemory;

    // The image corners turned by the angle give the shifts.
    const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    // The corners are taken with y growing upward, hence 1 - h for the bottom row. The smallest
    // turned column and row become the origin, and the offsets then move the window. A 100 x 50
    // page at 90 degrees has smallest column 0 and smallest row -99, so without offsets yShift is
    // 99.
    const double w = input.width, h = input.height;
    const double corners[4][2] = {{0, 0}, {0, 1 - h}, {w - 1, 1 - h}, {w - 1, 0}};
    int32_t minColumn = INT32_MAX, minRow = INT32_MAX;
    for (const auto& p : corners) {
        minColumn = std::min(minColumn, RoundAway(p[0] * c - p[1] * s));
        minRow = std::min(minRow, RoundAway(-(p[0] * s + p[1] * c)));
    }
    const double xShift = -static_cast<double>(minColumn) - param.offsetX;
    const double yShift = -static_cast<double>(minRow) - param.offsetY;

    *output = input;
    output->width = param.outWidth;
    output->height = param.outHeight;
    output->alignment = 1;
    // The copied header still describes the input's buffer, so these fields are cleared; the
    // call-back has to set the data, its size and the row step, which are used right after it
    // returns.
    output->bytesPerLine = 0;
    output->dataSize = 0;
    output->data = nullptr;
    if (int32_t rc = param.notifyOutImageInfo(output, param.notifyContext)) {
        FreePixels(&output->data);
        return rc;
    }
    std::memset(output->data, param.fillWhite == 1 ? 255 : 0, output->dataSize);
    const OnxipShareSize from{static_cast<int32_t>(input.width), static_cast<int32_t>(input.height)};
    const OnxipShareRect fromRect{0, 0, from.width, from.height};
    const OnxipShareRect toRect{0, 0, static_cast<int32_t>(output->width), static_cast<int32_t>(output->height)};
    const auto* src = static_cast<const uint8_t*>(input.data);
    auto* dst = static_cast<uint8_t*>(output->data);
    const auto srcStep = static_cast<int32_t>(input.bytesPerLine);
    const auto dstStep = static_cast<int32_t>(output->bytesPerLine);
    // Linear, with the page's turned edges smoothed into the window.
    constexpr int32_t kMode = kOnxipShareLinear | kOnxipShareSmoothEdge;
    const int32_t rc =
        input.bitsPerPixel == 24
            ? OnxipShareRotate24(src, from, srcStep, fromRect, dst, dstStep, toRect, degrees, xShift, yShift, kMode)
            : OnxipShareRotate8(src, from, srcStep, fromRect, dst, dstStep, toRect, degrees, xShift, yShift, kMode);
    // Code 30 is accepted like success. On other codes the buffer from the call-back is released
    // with the pipeline's free, so the call-back must allocate it with the matching allocator.
    if (rc != kOnxipShareOk && rc != 30) {
        FreePixels(&output->data);
        return kAdvancedNotFound;
    }
    return kAdvancedOk;
}

}  // namespace advanced
