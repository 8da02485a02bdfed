/*
 * Marks pages for zone cropping and cuts the configured zone out of their images. Process serves
 * two units: at the first order it has NeedZoneCrop look up the zones and record flags and extents
 * as page integers, at a later one it reads the zone for its stream and sends the images through
 * ZoneCropCropping. Zones stay in hundredths of a millimetre until ZoneCropCropping converts them
 * at the image's resolution. Both passes first store the page's rotation code for the three
 * streams.
 */
#include "plugins/OnxipRotation/ZoneCropping.h"

#include "plugins/OnxipRotation/PageImages.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

#include <algorithm>

namespace zone_cropping {

namespace {

// Page integers of zone cropping.
constexpr uint32_t kZoneCropFlag = 0x0F83;     // bit 0 cropped, 1 follows rotation, 2 per kind, 3 one zone
constexpr uint32_t kLastWidth = 0x1083;        // width of the last image before the crop (1/100 mm)
constexpr uint32_t kLastHeight = 0x1183;
constexpr uint32_t kOverUnder = 0x1283;        // shift of the zone set by the crop units
constexpr uint32_t kLargestBottom = 0x1383;
constexpr uint32_t kLargestRight = 0x1483;
constexpr uint32_t kSameStream = 0x10083;      // per stream: the stream whose zone this one shares
constexpr uint32_t kRotationCode = 0x30083;    // per stream: the page's rotation code

// The zone parameter value: size word 20, top, bottom, left, right.
struct Zone {
    uint32_t size = sizeof(Zone);
    int32_t top = 0, bottom = 0, left = 0, right = 0;
    // Only the far edges count here: a zone with top and left at 100 but bottom and right at 0 is
    // not set.
    bool Set() const { return bottom != 0 || right != 0; }
    bool Valid() const { return left < right && top < bottom; }
    bool operator==(const Zone& o) const {
        return top == o.top && bottom == o.bottom && left == o.left && right == o.right;
    }
};
// ReadZone hands this struct to the parameter call as the buffer for the value, so its size and
// field order must stay as they are.
static_assert(sizeof(Zone) == 20);

// The second argument of the call is taken from bits 12 to 23 of the id: 0x123456 gives 0x123. A
// failed read yields the fallback, so callers cannot tell a missing value from one equal to it.
int32_t ReadNum(uint32_t pl, uint32_t id, const OnxipIpunitExtInfo* ext, int32_t fallback) {
    OnxipParamEntry entry{};
    return OnxipCommonGetIpunitParam(pl, (id >> 12) & 0xFFF, id, &entry, ext) == ONXIP_OK ? entry.value : fallback;
}

Zone ReadZone(uint32_t pl, const OnxipIpunitExtInfo& ext) {
    constexpr uint32_t id = ONXIP_PARAM_ZONE_CROP_AREA;
    Zone zone;
    OnxipParamEntry entry{};
    entry.data = &zone;
    // On failure a fresh zone is returned, not the buffer, so nothing half written gets out; all
    // its edges are 0 and Set is false.
    if (OnxipCommonGetIpunitParam(pl, OnxipParamIpCode(id), id, &entry, &ext) != ONXIP_OK) return Zone{};
    zone.size = sizeof(Zone);
    return zone;
}

using page_images::ReadRecord;
using page_images::StreamOf;

}  // namespace

int32_t ZoneCropCropping(int32_t bottom, OnxipImageInfo* image, uint32_t page, uint32_t stream, uint8_t fill,
                         int32_t smallestSide, int32_t tolerance, int32_t rotation, int32_t top, int32_t left,
                         int32_t right) {
    if (!image || (image->bitsPerPixel != 8 && image->bitsPerPixel != 24)) return ONXIP_ERR_INVALID_ARG;
    if (!(left < right && top < bottom)) {
        OnxLog(ONXLOG_ERROR, "%s invalid-rect=[ %d, %d, %d, %d ]", "ZoneCropCropping", top, bottom, left, right);
        return ONXIP_ERR_INVALID_ARG;
    }
    const int32_t dpi = image->dpi;
    const int32_t T = OnxipCommonConvertToPixel(top, dpi), B = OnxipCommonConvertToPixel(bottom, dpi);
    const int32_t L = OnxipCommonConvertToPixel(left, dpi), R = OnxipCommonConvertToPixel(right, dpi);
    const int32_t W = static_cast<int32_t>(image->width), H = static_cast<int32_t>(image->height);
    int32_t r[4];  // first line, last line, first column, last column
    switch (rotation) {
    case 2: r[0] = H - R, r[1] = H - L, r[2] = T, r[3] = B; break;
    case 3: r[0] = H - B, r[1] = H - T, r[2] = W - R, r[3] = W - L; break;
    case 4: r[0] = L, r[1] = R, r[2] = W - B, r[3] = W - T; break;
    default: r[0] = T, r[1] = B, r[2] = L, r[3] = R; break;
    }
    // Within the tolerance a rectangle that passes an image edge is cut
    // back to the edge; beyond it the page is left as it is.
    const int64_t p = tolerance;
    int bits = 0;
    // The tolerance is a percentage of the image side, where 103 allows 3 percent beyond an edge.
    // For 3508 lines the limit is 3 * 3508 / -100 = -105, so a first line of -105 becomes 0 and
    // -106 sets the bit. The 64-bit p keeps the product from overflowing.
    const auto clampLow = [&](int32_t& v, int32_t size, int bit) {
        if (v >= 0) return;
        if (v >= (p - 100) * size / -100) v = 0;
        else bits |= bit;
    };
    // With 103 and 3508 lines the limit is 3613: a last line from 3508 to 3613 becomes 3507, and
    // 3614 sets the bit.
    const auto clampHigh = [&](int32_t& v, int32_t size, int bit) {
        if (v < size) return;
        if (v <= p * size / 100) v = size - 1;
        else bits |= bit;
    };
    // The bits add up, so the logged number names the failing edges of the stored image: 5 means
    // the first and the last line both lie too far out.
    clampLow(r[0], H, 1);
    clampLow(r[2], W, 2);
    clampHigh(r[1], H, 4);
    clampHigh(r[3], W, 8);
    if (bits) {
        OnxLog(ONXLOG_ERROR, "%s Out-of-bounds=%d page=0x%08X stream=%u margin=%dheight=%d width=%d rect=[ %d, %d, %d, %d ]",
               "ZoneCropCropping", bits, page, stream, tolerance, H, W, r[0], r[1], r[2], r[3]);
        return 1;
    }
    const int32_t smallest = OnxipCommonConvertToPixel(smallestSide, dpi);
    // This also catches a zone that starts beyond the far edge: its end has been pulled back to
    // the edge, so the difference is negative.
    if (r[3] - r[2] < smallest || r[1] - r[0] < smallest) {
        OnxLog(ONXLOG_ERROR, "%s Too-small page=0x%08X stream=%u size-min=%d rect=[ %d, %d, %d, %d ]",
               "ZoneCropCropping", page, stream, smallest, r[0], r[1], r[2], r[3]);
        return 1;
    }
    OnxipImageInfo out{};
    // The caller's image record is replaced only after the copy has succeeded. On other returns it
    // still describes the source, whose pixels are not freed here in either case.
    const int32_t rc = page_images::CopyRegion(*image, r[0], r[1], r[2], r[3], fill, &out);
    if (rc != ONXIP_OK) return rc;
    *image = out;
    return ONXIP_OK;
}

// Collects the zones that apply to this page's side and reduces them to flags. Failing to read the
// record or the pipeline parameters counts as no cropping and gives 0.
uint32_t NeedZoneCrop(const OnxipIpunitExtInfo* ext, uint32_t pl, uint32_t page) {
    OnxipPageInfo record;
    if (const int32_t rc = ReadRecord(page, 0, &record); rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s GetPageData ec=%d", "NeedZoneCrop", rc);
        return 0;
    }
    const int side = record.side == 1 ? 1 : 0;
    const uint32_t sideBit = side == 1 ? 2 : 1;
    OnxipPipelineParam param{};
    param.size = sizeof param;
    if (OnxipCommonGetPipelineParam(pl, &param) != ONXIP_OK) return 0;
    const auto kindsOf = [&](int s) {
        return side == 1 ? param.streams[s].backKindMask : param.streams[s].frontKindMask;
    };
    uint32_t flags = 0;
    int32_t largestBottom = 0, largestRight = 0;
    bool raised = false;
    const auto raise = [&](const Zone& z) {
        // The first zone replaces the starting 0 instead of being compared with it, so a largest
        // edge below 0 is kept. Bottom and right are tracked apart and may come from different
        // zones.
        largestBottom = raised ? std::max(largestBottom, z.bottom) : z.bottom;
        largestRight = raised ? std::max(largestRight, z.right) : z.right;
        raised = true;
    };
    if (ReadNum(pl, ONXIP_PARAM_DETECT_COLOR_ENABLE, ext, 0) != 0) {
        // Colour detection chooses the kind per page: a zone per kind.
        for (uint32_t bit = 0; bit < 5; ++bit) {
            // In this branch only the kinds of stream 0 are looked at, and no shared-stream
            // numbers are written. One set zone is enough for flags 5.
            if (!(kindsOf(0) & (1u << bit))) continue;
            const OnxipIpunitExtInfo one{0, static_cast<int8_t>(side), {0, 0}, 1u << bit};
            const Zone z = ReadZone(pl, one);
            if (!z.Set()) continue;
            flags |= 1 | 4;
            raise(z);
        }
    } else {
        Zone kept[3];
        bool has[3] = {};
        bool oneZone = true;
        for (int s = 0; s < 3; ++s) {
            if (!(param.streams[s].outputSideMask & sideBit)) continue;
            // The first kind with a set zone decides for the stream; its later kinds are not read.
            for (uint32_t bit = 0; bit < 5 && !has[s]; ++bit) {
                if (!(kindsOf(s) & (1u << bit))) continue;
                const OnxipIpunitExtInfo one{static_cast<int8_t>(s), static_cast<int8_t>(side), {0, 0}, 1u << bit};
                const Zone z = ReadZone(pl, one);
                if (z.Set()) kept[s] = z, has[s] = true;
            }
            int32_t same = s;
            if (has[s]) {
                flags |= 1;
                raise(kept[s]);
                // Looks for the lowest earlier stream with an equal zone. With zones A, B, A
                // stream 2 gets number 0, but the mismatch at stream 1 has cleared oneZone, so the
                // flags stay 1. With A, A, A streams 1 and 2 both get 0 and the flags become 9.
                for (int j = 0; j < s; ++j) {
                    if (!has[j]) continue;
                    if (kept[j] == kept[s]) {
                        same = j;
                        break;
                    }
                    oneZone = false;
                }
            }
            // A stream that has output on this side but no zone gets its own number.
            OnxipCommonSetPageParamInt32Ex(page, static_cast<uint32_t>(s), kSameStream, same);
        }
        if ((flags & 1) && oneZone) flags |= 8;
    }
    if (raised) {
        OnxipCommonSetPageParamInt32(page, kLargestBottom, largestBottom);
        OnxipCommonSetPageParamInt32(page, kLargestRight, largestRight);
    }
    return flags;
}

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    static constexpr const char* kFn = "ZoneCropping::Process";
    const uint32_t stream = StreamOf(ext);
    OnxipPageInfo record;
    if (const int32_t rc = ReadRecord(page, stream, &record); rc != ONXIP_OK) return rc;
    const int32_t pageRotation = static_cast<int8_t>(record.bytes64[3]);  // byte 67
    // This comes before the mode check, so the codes are stored even when cropping is off.
    for (uint32_t s = 0; s < 3; ++s) OnxipCommonSetPageParamInt32Ex(page, s, kRotationCode, pageRotation);
    const int32_t mode = ReadNum(pl, ONXIP_PARAM_ZONE_CROP_MODE, ext, 0);
    if (mode != 1 && mode != 2) return 1;
    if (!unit || unit->order == kFirstOrder) {
        const uint32_t flags = NeedZoneCrop(ext, pl, page);
        if (flags == 0) return ONXIP_OK;
        int32_t old = 0;
        // New flags are added to those already on the page, and none are cleared. If the read
        // fails, old stays 0 unless the call wrote to it. Mode 2 adds bit 1: flags 9 are stored as
        // 11.
        OnxipCommonGetPageParamInt32(page, kZoneCropFlag, &old);
        OnxipCommonSetPageParamInt32(page, kZoneCropFlag,
                                     old | static_cast<int32_t>(flags) | (mode == 2 ? 2 : 0));
        return ONXIP_OK;
    }
    OnxipIpunitExtInfo scope = ext ? *ext : OnxipIpunitExtInfo{0, 0, {0, 0}, 0};
    Zone zone = ReadZone(pl, scope);
    if (zone.left == 0 && zone.right == 0 && zone.top == 0 && zone.bottom == 0) return 1;
    if (!zone.Valid()) {
        OnxLog(ONXLOG_ERROR, "%s stream=%u invalid-rect=[ %d, %d, %d, %d ]", kFn, stream, zone.top, zone.bottom,
               zone.left, zone.right);
        return 1;
    }
    if (const int32_t rc = ReadRecord(page, stream, &record); rc != ONXIP_OK) return rc;
    // Mode 1 passes code 1, which leaves the zone unturned whatever the page's code is.
    const int32_t rotation = mode == 2 ? static_cast<int8_t>(record.bytes64[3]) : 1;
    const int32_t smallest = ReadNum(pl, ONXIP_PARAM_ZONE_CROP_MIN_SIZE, ext, 2000);
    const int32_t tolerance = ReadNum(pl, ONXIP_PARAM_ZONE_CROP_TOLERANCE, ext, 103);
    if (ReadNum(pl, ONXIP_PARAM_ZONE_CROP_FLAGS, ext, 0) & 1) {
        int32_t shift = 0;
        if (OnxipCommonGetPageParamInt32(page, kOverUnder, &shift) == ONXIP_OK && shift != 0) {
            // All four edges move by the same amount, so the zone keeps its size.
            zone.top += shift, zone.bottom += shift, zone.left += shift, zone.right += shift;
        }
    }
    const uint8_t fill = record.bytes61[1] == 2 ? 0xFF : 0;  // byte 62: background code
    // Stays 1 when no image of the three kinds can be read, which reports that nothing was
    // cropped.
    int32_t result = 1;
    bool colourCropped = false;
    uint32_t notedWidth = 0, notedHeight = 0, notedDpi = 0;
    for (int32_t kind : {ONXIP_KIND_COLOR, ONXIP_KIND_GRAY, ONXIP_KIND_MONO}) {
        // A grey image beside a cropped colour image is dropped further down, so there is nothing
        // left to crop.
        if (kind == ONXIP_KIND_GRAY && colourCropped) continue;
        OnxipImageInfo image{};
        image.size = kOnxipImageInfoSize;
        if (OnxipCommonGetPageData(page, nullptr, stream, kind, &image) != ONXIP_OK) continue;
        if (image.bitsPerPixel != 1 && image.bitsPerPixel != 8 && image.bitsPerPixel != 24) continue;
        // The size must be noted before the crop, which overwrites the image record.
        const uint32_t width = image.width, height = image.height, dpi = image.dpi;
        result = ZoneCropCropping(zone.bottom, &image, page, stream, fill, smallest, tolerance, rotation, zone.top,
                                  zone.left, zone.right);
        if (result != ONXIP_OK) {
            // A result of 1 has already been logged by ZoneCropCropping. Either way the loop ends,
            // and kinds stored earlier stay cropped.
            if (result != 1)
                OnxLog(ONXLOG_ERROR, "%s stream=%d kind=%d ec=0x%08X", kFn, static_cast<int>(stream), kind,
                       static_cast<uint32_t>(result));
            break;
        }
        // The record is read again for each image, so the store below does not put back a state
        // from before the previous store. From here until the page accepts it, the cropped image
        // belongs to this function and is freed on both error paths.
        if (const int32_t rc = ReadRecord(page, stream, &record); rc != ONXIP_OK) {
            OnxipCommonFreeMem(image.data);
            return rc;
        }
        record.streams[stream].flags |= 2;
        notedWidth = width, notedHeight = height, notedDpi = dpi;
        const int32_t rc = OnxipCommonSetPageData(page, &record, stream, kind, &image);
        if (rc != ONXIP_OK) {
            OnxipCommonFreeMem(image.data);
            return rc;
        }
        OnxLog(ONXLOG_TRACE, "%s stream=%d kind=%d rect=[ %d, %d, %d, %d ]", kFn, static_cast<int>(stream), kind,
               zone.top, zone.bottom, zone.left, zone.right);
        if (kind == ONXIP_KIND_COLOR) {
            colourCropped = true;
            // The grey image would still show the uncropped page, so it is freed once the cropped
            // colour image is in place.
            OnxipCommonSetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
        }
    }
    // A width of 0 means no image was stored, and the page integers stay as they were. Otherwise
    // they receive the size before the crop: 2480 pixels at 300 dpi come to about 20997.
    if (notedWidth)
        OnxipCommonSetPageParamInt32(page, kLastWidth,
                                     OnxipCommonConvertFromPixel(static_cast<int32_t>(notedWidth), notedDpi));
    if (notedHeight)
        OnxipCommonSetPageParamInt32(page, kLastHeight,
                                     OnxipCommonConvertFromPixel(static_cast<int32_t>(notedHeight), notedDpi));
    return result;
}

}  // namespace zone_cropping
