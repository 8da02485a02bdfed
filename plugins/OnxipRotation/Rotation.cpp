/*
 * Turns a stream's images by a direction code and stores each one back with the page record.
 * Process settles the code through RotationCode, collects the images through ReadStreamImages,
 * then turns and stores them one at a time. Bit 0 of the stream's flags marks it as turned, so a
 * later call on the same stream does nothing.
 */
#include "plugins/OnxipRotation/Rotation.h"

#include "plugins/OnxipRotation/PageImages.h"

#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

namespace rotation {

namespace {

constexpr uint32_t kZoneFlags = 0x0F83;
constexpr uint32_t kSourceStream = 0x10083;
constexpr uint32_t kStreamRotation = 0x30083;

}  // namespace

// A page parameter of the source stream takes precedence, but only if the zone flag is set, every
// lookup succeeds, the source is 0..2 and the code is not 0. Otherwise the record's byte decides,
// read as signed: 0xFF means -1, not 255.
int32_t RotationCode(uint32_t page, uint32_t stream, const OnxipPageInfo& record) {
    int32_t zoneFlags = 0, source = 0, code = 0;
    if (OnxipCommonGetPageParamInt32(page, kZoneFlags, &zoneFlags) == ONXIP_OK && (zoneFlags & 1) &&
        OnxipCommonGetPageParamInt32Ex(page, stream, kSourceStream, &source) == ONXIP_OK && source >= 0 &&
        source <= 2 &&
        OnxipCommonGetPageParamInt32Ex(page, static_cast<uint32_t>(source), kStreamRotation, &code) == ONXIP_OK &&
        code != 0)
        return code;
    return static_cast<int8_t>(record.bytes64[3]);  // byte 67
}

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "Rotation::Process";
    const onxip_plugin::UnitCall call(kFn, pl, page, ext);
    // 1.
    if (call.Value(ONXIP_PARAM_ROTATE_ENABLE, 1) == 0) return onxip_plugin::kNothingDone;
    const bool outputKindsOnly = call.Value(ONXIP_PARAM_ROTATE_OUTPUT_KINDS_ONLY, 1) != 0;
    OnxipShareSetTurnTile(call.Value(ONXIP_PARAM_ROTATE_SETUP, 10));
    // 2.
    const uint32_t stream = page_images::StreamOf(ext);
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) return rc;
    // Must precede any turning: the loop below sets this bit with each stored image, and a second
    // pass would turn the pixels again.
    if (record.streams[stream].flags & 1) return onxip_plugin::kNothingDone;
    // 3.
    const int32_t code = RotationCode(page, stream, record);
    if (code == 0 || code == 1) return onxip_plugin::kNothingDone;
    // 4. A barcode search reads the grey image, so it is turned as well.
    const bool grey = outputKindsOnly && call.ListCount(ONXIP_PARAM_BARCODE_SYMBOLOGIES, 40) > 0;
    // 5. Every image is read before the first one is turned: kind 1 names
    // the colour or the grey image a second time, and a grey image that the
    // core derives from the colour image must come from the unturned one.
    static constexpr int32_t kKinds[] = {ONXIP_KIND_SOURCE, ONXIP_KIND_COLOR, ONXIP_KIND_GRAY, ONXIP_KIND_MONO};
    // Without the restriction to output kinds all bits are set, so the grey image needs no
    // separate request.
    uint32_t wanted = ~0u;
    if (outputKindsOnly)
        wanted = record.streams[stream].outputKindMask | (grey ? 1u << ONXIP_KIND_GRAY : 0u);
    page_images::Held held[page_images::kMaxHeld];
    int32_t count = 0;
    rc = page_images::ReadStreamImages(page, stream, kKinds, 4, wanted, held, &count);
    if (rc != ONXIP_OK) return rc;
    for (int32_t i = 0; i < count; ++i) {
        // A copy of the descriptor is turned, so held[i] keeps the old pixel pointer for the
        // comparison after a failure.
        OnxipImageInfo image = held[i].image;
        rc = OnxipShareTurnPageImage(&record, &image, code);
        if (rc != ONXIP_OK) {
            OnxLog(ONXLOG_ERROR, "%s dir=%d kind=%d rc=0x%08X", kFn, code, held[i].kind, static_cast<uint32_t>(rc));
            return rc;
        }
        // Reading the record again replaces the local copy that was passed to the turn, so the
        // flag is added to what the core holds now and the store does not write back older values.
        rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
        if (rc == ONXIP_OK) {
            record.streams[stream].flags |= 1;
            rc = OnxipCommonSetPageData(page, &record, stream, held[i].kind, &image);
        }
        if (rc != ONXIP_OK) {
            // A different pointer means the turn produced a new buffer that the page did not take
            // over, so it is freed here. An equal pointer is still the page's own buffer and must
            // stay.
            if (image.data != held[i].image.data) OnxipCommonFreeMem(image.data);
            return rc;
        }
    }
    // 6.
    return ONXIP_OK;
}

}  // namespace rotation
