/*
 * Cuts the images of a marked page in two and shares the halves between that page and the one
 * queued behind it. Process first checks the mark and the receiving page, and up to that point it
 * stores nothing but a reset of an odd split count. CutCode then picks the direction of the cut,
 * CutInHalves makes two new images, and Store passes one to either page. Page integers follow the
 * images, and the receiving page's record goes last, because storing it with the new phase is what
 * releases that page.
 */
#include "plugins/OnxipRotation/Split.h"

#include "plugins/OnxipRotation/PageImages.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

namespace Split {

namespace {

using page_images::Held;

constexpr const char* kSplitFn = "Split::Process";
// Stands in for the unit's order when Process gets no unit entry; the receiving page's word136
// then becomes 0x17001.
constexpr uint32_t kOrder = 0x17000;
constexpr uint32_t kSplitZoneFlags = 0x0F83;
constexpr uint32_t kSplitSourceStream = 0x10083;
constexpr uint32_t kSplitStreamRotation = 0x30083;

// The page facts the receiving page takes over, in this order.
constexpr uint32_t kCopiedPageInts[] = {0x0783, 0x0883, 0x0B83, 0x0F83, 0x1083, 0x1183, 0x1283, 0x1383, 0x1483};
constexpr uint32_t kCopiedStreamInts[] = {0x10083, 0x30083, 0x40083, 0x20083};

// The rotation code that decides the cut: 1, unless the cut follows the
// rotation of a page zone-cropped with rotation (0x0F83 bits 0 and 1);
// then the code of the stream whose zone this stream shares, or the page's
// own code when that is 0.
int32_t CutCode(uint32_t page, uint32_t stream, const OnxipPageInfo& record, bool followRotation) {
    // Both bits must be set: a flag value of 5 (bits 0 and 2) still gives code 1, as does a page
    // without the integer.
    int32_t zone = 0;
    if (!followRotation || OnxipCommonGetPageParamInt32(page, kSplitZoneFlags, &zone) != ONXIP_OK || (zone & 3) != 3)
        return 1;
    int32_t source = 0, code = 0;
    // The source number comes from a page integer, so it is held to the three streams, 0 to 2,
    // before it serves as a stream index. A failed read or a number outside that range ends in
    // code 0, which selects the page's own code below.
    if (OnxipCommonGetPageParamInt32Ex(page, stream, kSplitSourceStream, &source) != ONXIP_OK || source < 0 ||
        source > 2 ||
        OnxipCommonGetPageParamInt32Ex(page, static_cast<uint32_t>(source), kSplitStreamRotation, &code) != ONXIP_OK)
        code = 0;
    return code != 0 ? code : static_cast<int8_t>(record.bytes64[3]);  // byte 67
}

// The two halves of an image: across the upper floor(height / 2) lines
// and the rest, lengthwise the left floor(width / 2) columns and the rest.
int32_t CutInHalves(const OnxipImageInfo& image, bool across, OnxipImageInfo* first, OnxipImageInfo* second) {
    const int64_t w = image.width, h = image.height;
    const int64_t lines = across ? h / 2 : h, columns = across ? w : w / 2;
    int32_t rc = page_images::CopyRegion(image, 0, lines - 1, 0, columns - 1, 0, first);
    if (rc != ONXIP_OK) return rc;
    rc = across ? page_images::CopyRegion(image, lines, h - 1, 0, w - 1, 0, second)
                : page_images::CopyRegion(image, 0, h - 1, columns, w - 1, 0, second);
    // The first half exists by now, and a caller that sees a failure frees neither half, so it has
    // to be released here.
    if (rc != ONXIP_OK) OnxipCommonFreeMem(first->data);
    return rc;
}

// Hands an image to a page, freeing it when the page does not take it.
int32_t Store(uint32_t page, uint32_t stream, int32_t kind, OnxipImageInfo* image) {
    // On success the pixels belong to the page, on failure they are gone; either way the caller
    // must not touch them again.
    const int32_t rc = OnxipCommonSetPageData(page, nullptr, stream, kind, image);
    if (rc != ONXIP_OK) OnxipCommonFreeMem(image->data);
    return rc;
}

}  // namespace

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    const onxip_plugin::UnitCall call(kSplitFn, pl, page, ext);
    // 1.-3.
    if (call.Value(ONXIP_PARAM_SPLIT_ENABLE, 0) == 0) return onxip_plugin::kNothingDone;
    const uint32_t stream = page_images::StreamOf(ext);
    OnxipPageInfo record;
    int32_t rc = page_images::ReadRecord(page, stream, &record);
    if (rc != ONXIP_OK) return rc;
    const uint8_t splitCount = record.morePagesFollow;  // byte 71
    if (splitCount == 0) return onxip_plugin::kNothingDone;
    // A count above 1 is logged and reset to 0 in the stored record, so a later read of this page
    // finds no mark.
    if (splitCount != 1) {
        OnxLog(ONXLOG_ERROR, "%s SplitCount pid=0x%08X SplitCount=%d", kSplitFn, page, splitCount);
        record.morePagesFollow = 0;
        OnxipCommonSetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
        return onxip_plugin::kNothingDone;
    }
    // 4.-5.
    const uint32_t next = record.pipelineWord100;
    if (next == 0) {
        OnxLog(ONXLOG_ERROR, "%s NextPageId pid=0x%08X", kSplitFn, page);
        return onxip_plugin::kNothingDone;
    }
    OnxipPageInfo nextRecord;
    rc = page_images::ReadRecord(next, stream, &nextRecord);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s GetPageData(next) ec=0x%08X next_pid=0x%08X", kSplitFn, static_cast<uint32_t>(rc), next);
        return rc;
    }
    // The receiving page must still be waiting for its half. In another phase it is left alone,
    // and this page stays whole.
    if (nextRecord.phase != ONXIP_PHASE_WAIT_SPLIT) {
        OnxLog(ONXLOG_ERROR, "%s Phase page-id=0x%08X Phase=%d", kSplitFn, next, nextRecord.phase);
        return onxip_plugin::kNothingDone;
    }
    // 6.-7.
    const bool swapOnBack = call.Value(ONXIP_PARAM_SPLIT_BACK_SIDE_ORDER, 0) == 2;
    const int32_t code = CutCode(page, stream, record, call.Value(ONXIP_PARAM_SPLIT_FOLLOW_ROTATION, 0) != 0);
    // Codes 0, 1 and 3 cut across the lines; other values, such as 2 and 4, cut lengthwise.
    const bool across = code == 0 || code == 1 || code == 3;
    OnxipPipelineParam param{};
    param.size = sizeof param;
    rc = OnxipCommonGetPipelineParam(pl, &param);
    if (rc != ONXIP_OK) return rc;
    const bool back = record.side == 1;
    const uint32_t sideBit = back ? 2 : 1;
    // Two conditions can each swap the halves, and together they cancel out. A back side with
    // order value 2 keeps the second half; with code 3 as well it keeps the first again.
    bool keepFirst = !(back && swapOnBack);
    if (code == 3) keepFirst = !keepFirst;
    // 8.
    static constexpr int32_t kKinds[] = {ONXIP_KIND_MONO, ONXIP_KIND_GRAY, ONXIP_KIND_COLOR};
    for (uint32_t s = 0; s < 3; ++s) {
        // Streams without output for this page's side are skipped, so neither page gets halves for
        // them.
        if (!(param.streams[s].outputSideMask & sideBit)) continue;
        Held held[page_images::kMaxHeld];
        int32_t count = 0;
        rc = page_images::ReadStreamImages(page, s, kKinds, 3, ~0u, held, &count);
        if (rc != ONXIP_OK) return rc;
        for (int32_t i = 0; i < count; ++i) {
            OnxipImageInfo first{}, second{};
            rc = CutInHalves(held[i].image, across, &first, &second);
            if (rc != ONXIP_OK) return rc;
            OnxipImageInfo* kept = keepFirst ? &first : &second;
            OnxipImageInfo* given = keepFirst ? &second : &first;
            rc = Store(page, s, held[i].kind, kept);
            // Store has already freed the half it could not hand over, which leaves the other one
            // to free here. Once the page has taken its half, a failure of the second Store needs
            // no more freeing. Images split before a failure stay split.
            if (rc != ONXIP_OK) {
                OnxipCommonFreeMem(given->data);
                return rc;
            }
            rc = Store(next, s, held[i].kind, given);
            if (rc != ONXIP_OK) return rc;
        }
    }
    // 9.
    for (uint32_t id : kCopiedPageInts) {
        int32_t v = 0;
        // An integer that cannot be read from this page is passed over, so the receiving page
        // keeps whatever it has under that number.
        if (OnxipCommonGetPageParamInt32(page, id, &v) == ONXIP_OK) OnxipCommonSetPageParamInt32(next, id, v);
    }
    for (uint32_t s = 0; s < 3; ++s)
        for (uint32_t id : kCopiedStreamInts) {
            int32_t v = 0;
            if (OnxipCommonGetPageParamInt32Ex(page, s, id, &v) == ONXIP_OK) OnxipCommonSetPageParamInt32Ex(next, s, id, v);
        }
    // 10. The receiving page keeps its own attached block: the page takes
    // over the block a stored record names, and the two must not share one.
    OnxipPageInfo released = record;
    released.attachedData = nextRecord.attachedData;
    released.word136 = (unit ? unit->order : kOrder) + 1;
    released.morePagesFollow = 0;
    released.phase = ONXIP_PHASE_WAIT;
    // Earlier failures return before this call, so the receiving page's phase changes only after
    // its images have been stored.
    return OnxipCommonSetPageData(next, &released, stream, ONXIP_KIND_NONE, nullptr);
}

}  // namespace Split
