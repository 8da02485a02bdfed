// The "PatchCode" unit: one patch code looked for in a band along one edge
// of the page, written into the page record.
#include "plugins/OnxipBarcode/Barcode.h"
#include "plugins/OnxipBarcode/UnitParams.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Barcode {

namespace {

// 94 mm, about 740 pixels at 200 dpi.
constexpr int32_t kBandDepth = 9400;  // hundredths of a millimetre
// Compared with the difference of two inclusive edges, so an area needs at least 51 pixels in each
// direction.
constexpr int32_t kMinAreaPixels = 50;
// Written to the record through a cast to uint8_t, so -1 is stored as 255 and the -3 below as 253.
constexpr int8_t kNoCode = -1;
constexpr int8_t kPatchCodeUnitBadResolution = -3;
constexpr uint32_t kPatchCodeUnitImageDumpLevel = 0x400000;

}  // namespace

// Converts a pair of edges along one side of the page to ordered pixel positions. A negative value
// is measured back from the far end. With 1000 pixels at 254 dpi, where 1000 hundredths of a
// millimetre are 100 pixels, the pair 1000 and -1000 becomes 100 and 900.
int32_t AreaToPixels(int32_t length, int32_t dpi, int32_t* nearValue, int32_t* farValue) {
    auto toPixels = [&](int32_t v) {
        int32_t d = OnxipCommonConvertToPixel(v < 0 ? -v : v, dpi);
        // Limits the distance to the page, so an oversized value ends at the last pixel, or at
        // pixel 1 when counted back from the far end.
        d = std::min(d, length - 1);
        return v < 0 ? length - d : d;
    };
    int32_t n = toPixels(*nearValue);
    int32_t f = toPixels(*farValue);
    // A far edge of 0 means up to the end of the page. The test follows the conversion, so a value
    // that rounds to 0 pixels is treated alike.
    if (f == 0) f = length - 1;
    *nearValue = std::min(n, f);
    *farValue = std::max(n, f);
    return ONXIP_OK;
}

// Searches one direction. The area and offset come in hundredths of a millimetre, and the band is
// cut in the coordinates of the unrotated page. ONXIP_OK with *code at -1 or 0 means no code was
// read; another return value is a failure that ends the caller's loop.
int32_t DetectPatchCode(uint32_t pipeline, int32_t threshold, int32_t direction, int32_t top, int32_t bottom,
                        int32_t left, int32_t right, int32_t offset, int32_t useRunner, int32_t* code,
                        const OnxipImageInfo* grey) {
    static const char* const kFn = "Barcode::DetectPatchCode";
    // 1.
    *code = -1;
    const int32_t width = static_cast<int32_t>(grey->width), height = static_cast<int32_t>(grey->height);
    const int32_t dpi = grey->dpi;
    // 2.
    if (top == 0 && bottom == 0 && left == 0 && right == 0) {
        top = 0, bottom = height - 1, left = 0, right = width - 1;
    } else {
        AreaToPixels(height, dpi, &top, &bottom);
        AreaToPixels(width, dpi, &left, &right);
    }
    // 3.
    const int32_t off = OnxipCommonConvertToPixel(offset, dpi);
    const int32_t band = OnxipCommonConvertToPixel(kBandDepth, dpi);
    // 4.
    switch (direction) {
    // Each direction has its own edge: 2 the right, 3 the bottom, 4 the left and the others the
    // top. The area is first shifted inwards by the offset, then its depth is cut from that edge.
    // With right = 1650, no offset and a band of 740, left becomes 910 unless it is already
    // nearer.
    case 2:
        left -= off, right -= off;
        if (right - left > band) left = right - band;
        break;
    case 3:
        top -= off, bottom -= off;
        if (bottom - top > band) top = bottom - band;
        break;
    case 4:
        left += off, right += off;
        if (right - left > band) right = left + band;
        break;
    default:
        top += off, bottom += off;
        if (bottom - top > band) bottom = top + band;
        break;
    }
    // 5.
    top = std::clamp(top, 0, height - 1), bottom = std::clamp(bottom, 0, height - 1);
    // The shift can push the area past the page, and BinarizeArea reads without checks, so the
    // edges must be clamped before any pixel is touched.
    left = std::clamp(left, 0, width - 1), right = std::clamp(right, 0, width - 1);
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    // 6.
    if (bottom - top < kMinAreaPixels || right - left < kMinAreaPixels) {
        // Too small an area is logged but is no failure: the code stays -1 and Process_PatchCode
        // goes on to its next direction.
        OnxLog(ONXLOG_ERROR, "%s rect=(%d,%d,%d,%d)", kFn, top, bottom, left, right);
        return ONXIP_OK;
    }
    // 7.
    OnxipImageInfo image1{};
    MonoMapping mapping{};
    // Only the first image is asked for. From a successful return on, every path has to reach the
    // release in step 11, which is why the later steps store rc instead of returning.
    int32_t rc = CreateMonoImages(right, bottom, &image1, grey, nullptr, 1, 0, &mapping, top, left);
    if (rc != ONXIP_OK) return rc;
    // 8.
    BinarizeArea(grey, &image1, threshold, top, bottom, left, right);
    char tag[60];
    std::snprintf(tag, sizeof tag, "PatchCode_%dx%d_%d", static_cast<int>(image1.width),
                  static_cast<int>(image1.height), threshold);
    OnxLogImageRawEx(kPatchCodeUnitImageDumpLevel, image1.height, image1.width, image1.bytesPerLine, 1, dpi, image1.data, 1, tag);
    // 9.
    OnxipPatchCodeCall call{};
    OnxipPatchCodeReqPacket& req = call.packet;
    req.header.size = sizeof req;
    req.header.kind = ONXIP_PKT_KIND_PATCHCODE_REQ;
    req.header.ipCode = ONXIP_PKT_PATCHCODE_IP_CODE;
    // The packet carries the name and size of the mapping instead of the pixels.
    std::memcpy(req.mapName, mapping.name, sizeof req.mapName);
    req.mapSize = mapping.size;
    req.image = {image1.size, image1.format, image1.bitsPerPixel, image1.alignment, image1.margin, image1.dpi,
                 {0, 0},      image1.userWord, image1.width,   image1.height,   image1.bytesPerLine,
                 image1.dataSize, 0};
    req.direction = direction;
    // The address is valid only in this process, so it travels beside the packet and serves the
    // direct call in step 10.
    call.imageData = image1.data;
    // 10.
    if (useRunner) {
        // The answer is read only if the request was written. The mapping must stay open until
        // then, since the request refers to it by name.
        rc = OnxipCommonWriteToIpProc(pipeline, &req, sizeof req);
        if (rc == ONXIP_OK) rc = ExchangePatchCode(pipeline, code);
    } else {
        rc = PatchCodeNotUseIpProc(pipeline, &call, code);
    }
    // 11.
    ReleaseMonoImages(nullptr, &mapping, &image1);
    return rc;
}

// Tries the listed directions in order and stops at the first accepted code. Returns 1 when no
// codes are configured or the resolution is out of range. An empty direction list searches nothing
// but still records "no code".
int32_t Process_PatchCode(uint32_t pipeline, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "Barcode::Process_PatchCode";
    // 1.-3.
    CodeList accepted{}, directions{};
    ReadList(pipeline, ONXIP_PARAM_PATCHCODE_CODES, ext, &accepted);
    if (accepted.count <= 0) return 1;
    ReadList(pipeline, ONXIP_PARAM_PATCHCODE_DIRECTIONS, ext, &directions);
    const int32_t top = ReadNum(pipeline, ONXIP_PARAM_PATCHCODE_AREA_TOP, ext, 0),
                  bottom = ReadNum(pipeline, ONXIP_PARAM_PATCHCODE_AREA_BOTTOM, ext, 0);
    const int32_t left = ReadNum(pipeline, ONXIP_PARAM_PATCHCODE_AREA_LEFT, ext, 0),
                  right = ReadNum(pipeline, ONXIP_PARAM_PATCHCODE_AREA_RIGHT, ext, 0);
    const int32_t offset = ReadNum(pipeline, ONXIP_PARAM_PATCHCODE_OFFSET, ext, 0),
                  useRunner = ReadNum(pipeline, ONXIP_PARAM_PATCHCODE_USE_RUNNER, ext, 1);
    // 4.
    const uint32_t stream = ext ? static_cast<uint32_t>(std::max<int8_t>(ext->stream, 0)) : 0;
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) return rc;
    // Any non-zero value counts as already handled, including the 255 that stands for no code
    // found.
    if (record.patchCode != 0) return ONXIP_OK;
    // 5.
    OnxipImageInfo grey{};
    grey.size = kOnxipImageInfoSize;
    rc = OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, &grey);
    if (rc != ONXIP_OK) return rc;
    // 6.
    char tag[60];
    std::snprintf(tag, sizeof tag, "PatchCode_%dx%d", static_cast<int>(grey.width), static_cast<int>(grey.height));
    OnxLogImageRawEx(kPatchCodeUnitImageDumpLevel, grey.height, grey.width, grey.bytesPerLine, 8, grey.dpi, grey.data, 1, tag);
    // 7.
    if (grey.dpi < 50 || grey.dpi > 1200) {
        // 50 and 1200 dpi themselves are still accepted. Outside that range the page is marked
        // with its own value, so it can be told from one without a code.
        OnxLog(ONXLOG_ERROR, "%s dpi=%d", kFn, grey.dpi);
        record.patchCode = static_cast<uint8_t>(kPatchCodeUnitBadResolution);
        OnxipCommonSetPageData(page, &record, 0, ONXIP_KIND_NONE, nullptr);
        return 1;
    }
    // 8.
    const int32_t threshold = ReadNum(pipeline, ONXIP_PARAM_PATCHCODE_THRESHOLD, ext, 80);
    int32_t found = kNoCode;
    int32_t status = ONXIP_OK;
    for (int32_t i = 0; i < directions.count; ++i) {
        const int32_t direction = directions.codes[i];
        // Other numbers are skipped here because DetectPatchCode would treat them as the top edge.
        if (direction < 1 || direction > 4) continue;
        int32_t code = -1;
        status = DetectPatchCode(pipeline, threshold, direction, top, bottom, left, right, offset, useRunner, &code,
                                 &grey);
        if (status != ONXIP_OK) break;
        // A code that was read but is not in the accepted list does not end the search: with 1 and
        // 4 accepted, a 2 in the first direction leads on to the next one.
        if (code > 0 && std::find(accepted.codes, accepted.codes + accepted.count, code) != accepted.codes + accepted.count) {
            found = code;
            break;
        }
    }
    // 9.
    record.patchCode = static_cast<uint8_t>(found);
    OnxipCommonSetPageData(page, &record, 0, ONXIP_KIND_NONE, nullptr);
    // 10.
    if (found > 0) {
        OnxipPathParam path{};
        ReadResultPath(pipeline, ext, &path);
        if (path.text[0]) ResultLog(path.text, "PatchCode-%s", PatchCodeName(found));
    }
    // 11.
    return status;
}

}  // namespace Barcode
