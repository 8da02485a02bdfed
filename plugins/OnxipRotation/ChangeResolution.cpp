/*
 * Resamples stored page images to a requested dpi and puts the results back on the page. Process
 * works out from the unit's order which targets and images concern it, then passes each image to
 * ChangeImage, which has Resize make the new pixels and stores the record. Resize chooses between
 * bit doubling, direct resampling and, for other 1-bit images, a detour through an 8-bit copy.
 * Each function owns the buffers it makes until it hands a result on, so failure paths free them.
 * A parameter of 1200 is served in two steps: the early unit aims at 600, the late one at 1200.
 */
#include "plugins/OnxipRotation/ChangeResolution.h"

#include "plugins/OnxipRotation/GeometryKernels.h"
#include "plugins/OnxipRotation/PageImages.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

namespace CustReso {

namespace {

constexpr const char* kFn = "CustReso::Process";
constexpr int32_t kPrimitiveFailed = ONXIP_ERR_WAIT;  // 1793

// The interpolation parameter as the resize primitive takes it.
int32_t InterpolationCode(int32_t value) {
    // These are parameter values, not the primitive's codes that Resize expects, so convert once
    // only: parameter 2 means cubic, and anything but 1 or 2 falls back to nearest.
    switch (value) {
    case 1: return kOnxipShareLinear;
    case 2: return kOnxipShareCubic;
    default: return kOnxipShareNearest;
    }
}

// Accepts the same images as Resize, so Process can pass over the others instead of failing on
// them.
bool Resamplable(const OnxipImageInfo& image) {
    const uint8_t bits = image.bitsPerPixel;
    return image.format == 0 && (bits == 1 || bits == 8 || bits == 24);
}

// Resamples an 8- or 24-bit image into a new one of the target resolution
// (the sizes scaled by target / resolution, truncated).
int32_t Resample(const OnxipImageInfo& source, int32_t targetDpi, int32_t interpolation, OnxipImageInfo* out) {
    // 2551 pixels at 600 dpi taken to 300 give 2551 * 0.5 = 1275.5, so 1275. Resize turns away a
    // dpi of 0 before this division.
    const double factor = static_cast<double>(targetDpi) / source.dpi;
    const auto width = static_cast<int64_t>(source.width * factor);
    const auto height = static_cast<int64_t>(source.height * factor);
    OnxipImageInfo like = source;
    like.dpi = static_cast<uint16_t>(targetDpi);
    OnxipImageInfo result{};
    int32_t rc = page_images::NewImageLike(like, width, height, &result);
    if (rc != ONXIP_OK) return rc;
    const int32_t channels = source.bitsPerPixel / 8;
    const auto sw = static_cast<int32_t>(source.width), sh = static_cast<int32_t>(source.height);
    const OnxipShareRect srcRect{0, 0, sw, sh};
    const OnxipShareRect dstRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    int32_t workSize = 0;
    // From here result.data belongs to this function, and every exit except success has to free
    // it.
    if (OnxipShareResizeWorkSize(srcRect, dstRect, channels, interpolation, &workSize) != kOnxipShareOk) {
        OnxipCommonFreeMem(result.data);
        return kPrimitiveFailed;
    }
    void* work = OnxipShareAllocWork(workSize);
    if (!work) {
        OnxipCommonFreeMem(result.data);
        return ONXIP_ERR_NO_MEMORY;
    }
    const auto* src = static_cast<const uint8_t*>(source.data);
    auto* dst = static_cast<uint8_t*>(result.data);
    const auto srcStep = static_cast<int32_t>(source.bytesPerLine), dstStep = static_cast<int32_t>(result.bytesPerLine);
    // The exact dpi ratio is passed for both axes rather than one recomputed from the truncated
    // sizes.
    rc = channels == 1 ? OnxipShareResize8(src, {sw, sh}, srcStep, srcRect, dst, dstStep, dstRect, factor, factor, 0.0,
                                           0.0, interpolation, work)
                       : OnxipShareResize24(src, {sw, sh}, srcStep, srcRect, dst, dstStep, dstRect, factor, factor,
                                            0.0, 0.0, interpolation, work);
    // Released before rc is examined, so success and failure share this one call.
    OnxipShareFreeWork(work);
    if (rc != kOnxipShareOk) {
        OnxipCommonFreeMem(result.data);
        // The primitive has its own error codes; they are translated here so that callers see
        // pipeline codes only.
        return rc == kOnxipShareNoMemory ? ONXIP_ERR_NO_MEMORY : kPrimitiveFailed;
    }
    *out = result;
    return ONXIP_OK;
}

// Resamples one image of the stream and stores it; the early unit then
// drops the grey image that a colour image made.
int32_t ChangeImage(uint32_t page, uint32_t stream, int32_t kind, OnxipImageInfo image, int32_t targetDpi,
                    int32_t interpolation, uint32_t order, bool early) {
    // Resize overwrites the record, so the old resolution and the colour test must be taken first.
    const uint32_t oldDpi = image.dpi;
    const bool colour = image.bitsPerPixel == 24;
    // Process has already ruled out an image at the target. Otherwise Resize would succeed with
    // the old pixels still in the record, and the free after a failed store would release a buffer
    // not made here.
    int32_t rc = Resize(&image, targetDpi, interpolation);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s order=0x%08X dpi=%u->%u ec=0x%08X", kFn, order, oldDpi, static_cast<uint32_t>(image.dpi),
               static_cast<uint32_t>(rc));
        return rc;
    }
    rc = OnxipCommonSetPageData(page, nullptr, stream, kind, &image);
    if (rc != ONXIP_OK) {
        OnxipCommonFreeMem(image.data);
        return rc;
    }
    OnxLog(ONXLOG_TRACE, "%s order=0x%08X dpi=%u->%u", kFn, order, oldDpi, static_cast<uint32_t>(image.dpi));
    if (early && colour) OnxipCommonSetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
    return ONXIP_OK;
}

}  // namespace

// Writes *result only on success and leaves the source pixels alone.
int32_t Double1Bit(OnxipImageInfo* result, const OnxipImageInfo* source) {
    OnxipImageInfo like = *source;
    like.dpi = static_cast<uint16_t>(source->dpi * 2);
    OnxipImageInfo doubled{};
    // Multiplied in 64 bits so that doubling a large size cannot wrap.
    const int32_t rc = page_images::NewImageLike(like, int64_t{2} * source->width, int64_t{2} * source->height, &doubled);
    if (rc != ONXIP_OK) return rc;
    // Both line lengths are passed because the doubled one need not be twice the source's: 9
    // pixels take 2 bytes, their 18 doubled pixels take 3, not 4.
    geometry_kernels::DoubleBits(static_cast<const uint8_t*>(source->data), source->bytesPerLine,
                                 static_cast<int32_t>((source->width + 7) / 8), static_cast<uint8_t*>(doubled.data),
                                 doubled.bytesPerLine, static_cast<int32_t>((doubled.width + 7) / 8),
                                 static_cast<int32_t>(source->height));
    *result = doubled;
    return ONXIP_OK;
}

// On failure the record stays as it was. Success does not prove that image->data is new, since an
// image at the target returns at once, before its format is even checked.
int32_t Resize(OnxipImageInfo* image, int32_t targetDpi, int32_t interpolation) {
    // 1.
    if (image->dpi == targetDpi) return ONXIP_OK;
    const uint8_t bits = image->bitsPerPixel;
    if (image->format != 0 || (bits != 1 && bits != 8 && bits != 24) || image->dpi == 0 || targetDpi < 1)
        return ONXIP_ERR_INVALID_ARG;
    // 2.
    if (bits == 1 && image->dpi == 600 && targetDpi == 1200) {
        OnxipImageInfo doubled{};
        const int32_t rc = Double1Bit(&doubled, image);
        if (rc == ONXIP_OK) *image = doubled;
        return rc;
    }
    // 3. A 1-bit image goes through an 8-bit one (line alignment 1).
    OnxipImageInfo grey{};
    if (bits == 1) {
        OnxipImageInfo like = *image;
        like.bitsPerPixel = 8;
        like.alignment = 1;
        like.margin = 3;
        const int32_t rc = page_images::NewImageLike(like, image->width, image->height, &grey);
        if (rc != ONXIP_OK) return rc;
        geometry_kernels::ExpandBitsToBytes(static_cast<const uint8_t*>(image->data), image->bytesPerLine,
                                            static_cast<uint8_t*>(grey.data), grey.bytesPerLine,
                                            static_cast<int32_t>(image->width), static_cast<int32_t>(image->height));
    }
    // 4.-7.
    OnxipImageInfo resampled{};
    // For 1-bit input the grey copy is resampled while *image still describes the original, which
    // the last step uses as its template.
    int32_t rc = Resample(bits == 1 ? grey : *image, targetDpi, interpolation, &resampled);
    if (bits != 1) {
        if (rc == ONXIP_OK) *image = resampled;
        return rc;
    }
    // The grey copy is finished with whether or not resampling worked, so it is freed before rc is
    // tested.
    OnxipCommonFreeMem(grey.data);
    if (rc != ONXIP_OK) return rc;
    // 8. Back to 1 bit (line alignment 1): 128 and above is a set bit.
    OnxipImageInfo like = *image;
    like.alignment = 1;
    like.dpi = static_cast<uint16_t>(targetDpi);
    OnxipImageInfo packed{};
    // Takes the size from the resampled image, so the truncated width and height carry over
    // unchanged.
    rc = page_images::NewImageLike(like, resampled.width, resampled.height, &packed);
    if (rc == ONXIP_OK)
        geometry_kernels::PackBytesToBits(static_cast<const uint8_t*>(resampled.data), resampled.bytesPerLine,
                                          static_cast<uint8_t*>(packed.data), packed.bytesPerLine,
                                          static_cast<int32_t>(resampled.width), static_cast<int32_t>(resampled.height));
    OnxipCommonFreeMem(resampled.data);
    // 9.
    if (rc == ONXIP_OK) *image = packed;
    return rc;
}

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    const onxip_plugin::UnitCall call(kFn, pl, page, ext);
    // Without a unit entry, the call is handled as the early unit.
    const uint32_t order = unit ? unit->order : kFirstOrder;
    const bool early = order != kSecondOrder;
    // 1.
    const uint32_t stream = page_images::StreamOf(ext);
    OnxipPageInfo record;
    int32_t rc = page_images::ReadRecord(page, stream, &record);
    if (rc != ONXIP_OK) return rc;
    // 2.
    int32_t target = call.Value(ONXIP_PARAM_RESOLUTION_DPI, 0);
    // An absent parameter reads as 0 and so also ends here.
    if (target < 50) return onxip_plugin::kNothingDone;
    if (!early && target <= 600) return onxip_plugin::kNothingDone;
    if (early && target > 600) target = 600;
    // 3.
    const int32_t interpolation = InterpolationCode(call.Value(ONXIP_PARAM_RESOLUTION_INTERPOLATION, 1));
    // 4. The early unit works on the first image the stream holds; the late
    // one reads every output kind before it changes one.
    static constexpr int32_t kKinds[] = {ONXIP_KIND_COLOR, ONXIP_KIND_GRAY, ONXIP_KIND_MONO};
    page_images::Held held[page_images::kMaxHeld];
    int32_t count = 0;
    if (early) {
        for (int32_t kind : kKinds) {
            rc = page_images::ReadStreamImages(page, stream, &kind, 1, ~0u, held, &count);
            if (rc != ONXIP_OK) return rc;
            if (count == 1 && Resamplable(held[0].image)) break;
            // Forgets an unsuitable image; if no kind qualifies, count stays 0 and the loop below
            // does nothing.
            count = 0;
        }
    } else {
        rc = page_images::ReadStreamImages(page, stream, kKinds, 3, record.streams[stream].outputKindMask, held,
                                           &count);
        if (rc != ONXIP_OK) return rc;
    }
    for (int32_t i = 0; i < count; ++i) {
        const OnxipImageInfo& image = held[i].image;
        if (!Resamplable(image)) continue;
        if (image.dpi == target) return onxip_plugin::kNothingDone;
        rc = ChangeImage(page, stream, held[i].kind, image, target, interpolation, order, early);
        // The early unit stops after its one image. The late one goes on, and a failure leaves the
        // images already stored at their new resolution.
        if (rc != ONXIP_OK || early) return rc;
    }
    // 5.
    return ONXIP_OK;
}

}  // namespace CustReso
