/*
 * Prepares a page image for analysis by filling one record with image sizes, work planes and
 * thresholds. makeHrImageInfo drives the work: it carves the planes out of a single zeroed block,
 * halves the colour and gray images, takes an Otsu threshold from the gray values within the
 * rectangle, and then has the gradient, local threshold and binarising steps run on the same
 * record. The source images are borrowed, while the block belongs to the record and goes with
 * clearHrImageWork or freeHrImageInfo.
 */
#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/ImageAnalysis.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kHrImageInfoUnit = "SrcTableMain2/HrImageInfo";

// Rows are padded to a multiple of 4 bytes: a half width of 5 needs 15 bytes and gets 16.
// reduceHalfImages uses the same rounding for its row stride, so the two must change together.
size_t HalfColourSize(const HrImageInfo* info) {
    return static_cast<size_t>((3 * info->halfWidth + 3) / 4 * 4) * info->halfHeight;
}
size_t HalfGraySize(const HrImageInfo* info) {
    return static_cast<size_t>((info->halfWidth + 3) / 4 * 4) * info->halfHeight;
}

// Halves one plane of `channels` bytes a pixel (see reduceHalfImages).
void HalvePlane(const uint8_t* src, int srcStride, int width, int height, int channels, uint8_t* dst, int dstStride,
                int halfWidth, int halfHeight) {
    // Each pixel is divided by 4 before adding, so four times 255 gives 4 * 63 = 252, which is
    // lifted back to 255.
    const auto settle = [](int v) { return static_cast<uint8_t>(v == 252 ? 255 : v); };
    for (int hy = 0; hy < halfHeight; ++hy) {
        const uint8_t* r0 = src + static_cast<size_t>(srcStride) * (2 * hy);
        const uint8_t* r1 = 2 * hy + 1 < height ? r0 + srcStride : nullptr;
        uint8_t* out = dst + static_cast<size_t>(dstStride) * hy;
        for (int hx = 0; hx < halfWidth; ++hx) {
            const int x0 = 2 * hx, x1 = 2 * hx + 1;
            const bool pair = x1 < width;
            for (int c = 0; c < channels; ++c) {
                int v = r0[channels * x0 + c] / 4;
                if (pair) v += r0[channels * x1 + c] / 4;
                if (r1) {
                    v += r1[channels * x0 + c] / 4;
                    if (pair) v += r1[channels * x1 + c] / 4;
                }
                // Four white quarters give white again; a lone column doubles.
                out[channels * hx + c] = pair ? settle(v) : static_cast<uint8_t>(2 * v);
            }
        }
        // With an odd height the last row has no partner and holds half the sum, so it is doubled:
        // white gives 63 + 63 = 126, then 252, then 255.
        if (!r1) {
            for (int i = 0; i < dstStride; ++i) out[i] = settle((2 * out[i]) & 0xFF);
        }
    }
}

}  // namespace

// Picks the threshold with the largest variance between the two classes. p is scratch space for
// binCount values, and a total of 0 asks the function to count for itself.
int32_t otsuIntHistogram(const int32_t* histogram, double* p, int binCount, int64_t total) {
    if (total == 0) {
        for (int i = 0; i < binCount; ++i) total += histogram[i];
        if (total == 0) return 0;
    }
    // With counts in the two end bins alone, each split between them is equally good, so a fixed
    // middle value is returned.
    if (total == static_cast<int64_t>(histogram[0]) + histogram[binCount - 1]) return 127;
    double muT = 0;
    for (int i = 0; i < binCount; ++i) {
        p[i] = static_cast<double>(histogram[i]) / static_cast<double>(total);
        muT += i * p[i];
    }
    double omega = 0, mu = 0, best = 0;
    int32_t threshold = 0;
    for (int t = 0; t < binCount; ++t) {
        omega += p[t];
        mu += t * p[t];
        const double d = omega * (1.0 - omega);
        const double var = d >= 0.00001 ? (muT * omega - mu) * (muT * omega - mu) / d : 0.0;
        // Strictly greater keeps the first of equal splits. With half the pixels at 10 and half at
        // 200, the variance is 9025 for t from 10 to 199, and 10 is returned.
        if (var > best) {
            best = var;
            threshold = t;
        }
    }
    return threshold;
}

void reduceHalfImages(HrImageInfo* info) {
    HalvePlane(info->colourImage, info->colourStride, info->width, info->height, 3, info->halfColour,
               (3 * info->halfWidth + 3) / 4 * 4, info->halfWidth, info->halfHeight);
    HalvePlane(info->grayImage, info->grayStride, info->width, info->height, 1, info->halfGray,
               (info->halfWidth + 3) / 4 * 4, info->halfWidth, info->halfHeight);
}

void otsuGrayThreshold(HrImageInfo* info) {
    // Four part histograms taken in turn (a run of white does not wait on its
    // own count), added up after.
    int32_t part[4][256] = {};
    int64_t n = 0;
    // The rectangle's right and bottom edges are inclusive and are cut to the image here, so a
    // rectangle that is too large reads no pixels beyond it.
    const int lastColumn = std::min(static_cast<int>(info->right), info->width - 1);
    for (int y = info->top; y <= info->bottom && y < info->height; ++y) {
        const uint8_t* row = info->grayImage + static_cast<size_t>(info->grayStride) * y;
        for (int x = info->left; x <= lastColumn; ++x) ++part[x & 3][row[x]];
        if (lastColumn >= info->left) n += lastColumn - info->left + 1;
    }
    int32_t hist[256];
    for (int i = 0; i < 256; ++i) hist[i] = part[0][i] + part[1][i] + part[2][i] + part[3][i];
    if (n == 0) {
        info->grayOtsu = 128;
        return;
    }
    double p[256];
    info->grayOtsu = static_cast<uint32_t>(otsuIntHistogram(hist, p, 256, n));
}

// The planes are pointers into one block, so a single free releases them and all must be reset
// together.
void clearHrImageWork(HrImageInfo* info) {
    if (!info) return;
    tracked_free(info->workBase, kHrImageInfoUnit, __LINE__);
    info->workSize = 0;
    info->workBase = info->binaryImage = info->halfColour = info->halfGray = info->lineBits = nullptr;
    info->niblackInfo = nullptr;
    info->sobelInfo = info->halfSobelInfo = nullptr;
}

void freeHrImageInfo(HrImageInfo* info) {
    if (!info) return;
    clearHrImageWork(info);
    std::memset(info, 0, sizeof(*info));
}

// Returns 0 on success, 1 when memory runs out and 2 for bad arguments or a failed gradient step;
// other codes come from the threshold and binarising steps. The record must be zeroed before its
// first use, because its old work block is freed first.
int makeHrImageInfo(HrImageInfo* info, int width, int height, const HrRect* rect, const uint8_t* colourImage,
                    const uint8_t* grayImage, const uint8_t* sourceBits, const HrImageParam* param) {
    if (!info || !colourImage || !grayImage || !sourceBits || !param || width <= 0 || height <= 0) return 2;
    clearHrImageWork(info);
    // The images are not copied, so they must outlive the record, and their rows must have the
    // strides computed below: for width 10 these are 2, 12 and 32 bytes.
    info->colourImage = colourImage;
    info->grayImage = grayImage;
    info->sourceBits = sourceBits;
    info->width = width;
    info->height = height;
    info->bitStride = (width + 7) / 8;
    info->grayStride = (width + 3) / 4 * 4;
    info->colourStride = (3 * width + 3) / 4 * 4;
    info->resolution = param->resolution;
    info->niblackWeight = param->niblackWeight;
    info->window = param->window;
    info->contrastLimit = param->contrastLimit;
    if (rect) {
        info->left = rect->left;
        info->top = rect->top;
        info->right = rect->right;
        info->bottom = rect->bottom;
    } else {
        info->left = info->top = 0;
        info->right = static_cast<uint16_t>(width - 1);
        info->bottom = static_cast<uint16_t>(height - 1);
    }
    info->halfWidth = (width + 1) / 2;
    info->halfHeight = (height + 1) / 2;
    const size_t wh = static_cast<size_t>(width) * height;
    const size_t bits = static_cast<size_t>(info->bitStride) * height;
    const size_t halfCells = static_cast<size_t>(info->halfWidth) * info->halfHeight;
    // Each plane starts on an 8-byte boundary so that the gradient cells are aligned.
    const auto up = [](size_t n) { return (n + 7) & ~static_cast<size_t>(7); };
    // The sum must list the same sizes as the pointer steps below; lineBits takes the last 2 *
    // bits bytes.
    const size_t total = up(bits) + HalfColourSize(info) + HalfGraySize(info) + up(4 * wh) + up(6 * wh) +
                         up(6 * halfCells) + 2 * bits;
    info->workBase = static_cast<uint8_t*>(tracked_calloc(total, 1, kHrImageInfoUnit, __LINE__));
    if (!info->workBase) {
        freeHrImageInfo(info);
        return 1;
    }
    info->workSize = static_cast<int32_t>(std::min<size_t>(total, 0x7FFFFFFF));
    uint8_t* p = info->workBase;
    info->binaryImage = p;
    p += up(bits);
    info->halfColour = p;
    p += HalfColourSize(info);
    info->halfGray = p;
    p += HalfGraySize(info);
    info->niblackInfo = reinterpret_cast<NiblackInfo*>(p);
    p += up(4 * wh);
    info->sobelInfo = reinterpret_cast<SobelInfo*>(p);
    p += up(6 * wh);
    info->halfSobelInfo = reinterpret_cast<SobelInfo*>(p);
    p += up(6 * halfCells);
    info->lineBits = p;
    reduceHalfImages(info);
    otsuGrayThreshold(info);
    if (!setSobelInfo(info)) {
        // Each failure path empties the whole record, so the caller never keeps one that is half
        // filled.
        freeHrImageInfo(info);
        return 2;
    }
    if (const int rc = setNibThresholdInfo(param, info)) {
        freeHrImageInfo(info);
        return rc;
    }
    const HrRect r{info->left, info->top, info->right, info->bottom};
    if (const int rc = binarizeHrImage(info, &r, info->sobelOtsu / 2, info->binaryImage)) {
        freeHrImageInfo(info);
        return rc;
    }
    return 0;
}
