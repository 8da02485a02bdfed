// OnxipBarcodePT: the optional library of the barcode plug-in for
// two-dimensional codes. Its one entry reads QR codes (17), PDF417 (18) and
// Data Matrix (19, the other two-dimensional codes) on the plug-in's
// black-and-white image 2 and appends them to the plug-in's result list.
#include "plugins/OnxipBarcode/BarcodeResultList.h"
#include "recognition/barreader/MatrixReader.h"

#include "pipeline/include/OnxLog.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The barcode plug-in's status for a failed recognition.
constexpr int32_t kDecoderFailure = 54;

struct CodeList {
    uint32_t size;
    int32_t count;
    uint8_t codes[32];
};

uint32_t DirectionBits(const CodeList& l) {
    static constexpr uint32_t kBits[5] = {0, BAR_DIR_UPRIGHT, BAR_DIR_90, BAR_DIR_180, BAR_DIR_270};
    uint32_t bits = 0;
    for (int32_t i = 0; i < std::clamp(l.count, 0, 32); ++i)
        bits |= l.codes[i] >= 1 && l.codes[i] <= 4 ? kBits[l.codes[i]] : BAR_DIR_UPRIGHT;
    return bits ? bits : BAR_DIR_UPRIGHT;
}

}  // namespace

// Reads the two-dimensional codes of the symbology list on image 2 (1 bit
// per pixel, set bits black) and appends one entry per code to *list, its
// place moved by the area's top and left; the remaining count falls by one
// per code. 0, 35 for a missing argument or an image that is not 1 bit,
// 34 when memory runs out, 54 when the decoder fails otherwise.
extern "C" __attribute__((visibility("default"))) int32_t OnxipDetectBarcode(
    const OnxipImageInfo* image2, const void* symbologies, const void* directions, const int32_t area[4], int32_t,
    int32_t, int32_t, BarcodeResultList** list, int32_t* remaining) {
    static const char* const kFn = "OnxipDetectBarcode";
    if (!image2 || !symbologies || !directions || !area || !list || !remaining) return ONXIP_ERR_INVALID_ARG;
    if (*remaining < 1) return ONXIP_OK;
    if (!image2->data || image2->bitsPerPixel != 1 || image2->width == 0 || image2->height == 0)
        return ONXIP_ERR_INVALID_ARG;
    CodeList syms{}, dirs{};
    std::memcpy(&syms, symbologies, sizeof syms);
    std::memcpy(&dirs, directions, sizeof dirs);
    barreader::MatrixSearch search{false, false, false, DirectionBits(dirs), *remaining};
    for (int32_t i = 0; i < std::clamp(syms.count, 0, 32); ++i) {
        search.qr |= syms.codes[i] == 17;
        search.pdf417 |= syms.codes[i] == 18;
        search.other |= syms.codes[i] == 19;
    }
    const barreader::MonoView view{static_cast<const uint8_t*>(image2->data),
                                   static_cast<int32_t>(image2->bytesPerLine),
                                   static_cast<int32_t>(image2->width),
                                   static_cast<int32_t>(image2->height),
                                   image2->dpi,
                                   0,
                                   0,
                                   static_cast<int32_t>(image2->width) - 1,
                                   static_cast<int32_t>(image2->height) - 1};
    try {
        for (const barreader::LinearCode& c : barreader::ReadMatrixCodes(view, search)) {
            if (c.text.empty()) continue;
            BarcodeResultEntry e{};
            const size_t length = std::min<size_t>(c.text.size(), 1024);
            std::memcpy(e.text, c.text.data(), length);
            e.length = static_cast<int16_t>(length);
            e.kind = static_cast<int8_t>(c.symbology);
            e.direction = static_cast<int8_t>(c.direction + 1);
            e.top = e.bottom = c.corners[0].y;
            e.left = e.right = c.corners[0].x;
            for (const BAR_POINT& p : c.corners) {
                e.top = std::min(e.top, p.y), e.bottom = std::max(e.bottom, p.y);
                e.left = std::min(e.left, p.x), e.right = std::max(e.right, p.x);
            }
            e.top += area[0], e.bottom += area[0], e.left += area[2], e.right += area[2];
            const int32_t rc = BarcodeListAppend(list, e);
            if (rc != ONXIP_OK) return rc;
            --*remaining;
            OnxLog(ONXLOG_TRACE, "%s remain=%d kind=%d text=\"%s\"", kFn, *remaining, e.kind, e.text);
            if (*remaining < 1) break;
        }
    } catch (const std::bad_alloc&) {
        return ONXIP_ERR_NO_MEMORY;
    } catch (...) {
        // No exception leaves the C entry: the decoder's failure is the
        // plug-in's engine failure.
        OnxLog(ONXLOG_ERROR, "%s decoder failed", kFn);
        return kDecoderFailure;
    }
    return ONXIP_OK;
}
