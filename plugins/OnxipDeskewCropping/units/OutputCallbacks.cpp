/*
 * Limits the size of the images the cropping engines put out and gives those images their pixel
 * memory. The limits are worked out in pixels from page parameters, travel to the engine as the
 * context of a call-back and come back as its limits argument, where width and height are lowered
 * before the block is allocated. A limit of 0 means no limit in each of these steps, so code that
 * changes a limit must leave a zero alone.
 */
#include "plugins/OnxipDeskewCropping/units/OutputCallbacks.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"

#include <cstring>

namespace onxdc {

namespace {

// Lowers a dimension to a non-zero limit below it.
template <typename T>
void Lower(T* value, uint32_t limit) {
    // The comparison is unsigned, so a negative value in a signed record counts as a very large
    // one and is lowered too.
    if (limit != 0 && static_cast<uint32_t>(*value) > limit) *value = static_cast<T>(limit);
}

template <typename Record>
void ApplyLimits(const char* fn, Record* r, const SizeLimits* limits) {
    // Without limits the engine's own size stands and nothing is logged.
    if (!limits) return;
    OnxLog(ONXLOG_TRACE, "%s width=%d->%d height=%d->%d", fn, static_cast<int>(r->width),
           static_cast<int>(limits->width), static_cast<int>(r->height), static_cast<int>(limits->height));
    Lower(&r->width, limits->width);
    Lower(&r->height, limits->height);
}

}  // namespace

SizeLimits ComputeSizeLimits(uint32_t page, const OnxipImageInfo& image, bool useImageSize, int32_t sensorOffset,
                             SizeLimits* pageLimits) {
    const int32_t dpi = image.dpi;
    SizeLimits limits{static_cast<uint32_t>(OnxipCommonConvertToPixel(ReadPageParam(page, ONXIP_PAGE_PARAM_WIDTH), dpi)),
                      static_cast<uint32_t>(OnxipCommonConvertToPixel(ReadPageParam(page, ONXIP_PAGE_PARAM_LENGTH), dpi))};
    if (pageLimits) *pageLimits = limits;
    if (useImageSize) limits = {image.width, image.height};
    // Twice the offset, once for each of two opposite edges: an offset of 12 pixels turns a limit
    // of 2480 into 2504.
    const auto grow = static_cast<uint32_t>(2 * OnxipCommonConvertToPixel(sensorOffset, dpi));
    // A zero must stay zero; growing it would turn "no limit" into a limit of a few pixels.
    if (limits.width != 0) limits.width += grow;
    if (limits.height != 0) limits.height += grow;
    return limits;
}

uint32_t PagePixels(uint32_t page, uint32_t id, int32_t dpi) {
    return static_cast<uint32_t>(OnxipCommonConvertToPixel(ReadPageParam(page, id), dpi));
}

advanced::AdvancedCropParam PaperWindowParam(uint32_t page, const OnxipPageInfo& record, int32_t dpi,
                                             SizeLimits* pageSize) {
    *pageSize = {PagePixels(page, ONXIP_PAGE_PARAM_WIDTH, dpi), PagePixels(page, ONXIP_PAGE_PARAM_LENGTH, dpi)};
    advanced::AdvancedCropParam param{};
    param.outWidth = pageSize->width;
    param.outHeight = pageSize->height;
    param.sizeWord = 4;
    param.fillWhite = PageBackground(record) == kBackgroundWhite ? 1 : 2;
    param.offsetX = PagePixels(page, ONXIP_PAGE_PARAM_AREA_LEFT, dpi);
    param.offsetY = PagePixels(page, ONXIP_PAGE_PARAM_AREA_TOP, dpi);
    param.notifyOutImageInfo = &AdvancedCropping::NotifyOutImageInfo;
    // The engine gets the caller's pointer itself, so *pageSize must outlive the engine call that
    // uses this record.
    param.notifyContext = pageSize;
    return param;
}

}  // namespace onxdc

namespace DeskewCropping {

int32_t NotifyOutImgInfo(gorbcrop::GorbImageInfo* output, const onxdc::SizeLimits* limits) {
    static const char* const kFn = "DeskewCropping::NotifyOutImgInfo";
    onxdc::ApplyLimits(kFn, output, limits);
    // Rows are rounded up to whole bytes: 101 pixels of 1 bit take (101 + 7) / 8 = 13 bytes. The
    // product is formed in 64 bits so that a large image cannot wrap to a small size.
    const uint64_t stride = (static_cast<uint64_t>(output->width) * static_cast<uint64_t>(output->bitsPerPixel) + 7) / 8;
    const uint64_t size = stride * static_cast<uint64_t>(output->height);
    void* block = nullptr;
    // A size beyond 32 bits is refused here, before the cast below could cut it down to a block
    // too small for the image.
    const int32_t ec = size > UINT32_MAX ? ONXIP_ERR_NO_MEMORY
                                         : OnxipCommonAllocMem(&block, static_cast<uint32_t>(size));
    if (ec != ONXIP_OK || !block) {
        OnxLog(ONXLOG_ERROR, "%s AllocMem ec=0x%08X", kFn, static_cast<uint32_t>(ec));
        return gorbcrop::kGorbNoMemory;
    }
    // Stride, size and data are filled in after the allocation has succeeded; on failure just the
    // lowered width and height have changed.
    output->stride = static_cast<int32_t>(stride);
    output->dataSize = static_cast<uint32_t>(size);
    output->data = block;
    return gorbcrop::kGorbOk;
}

}  // namespace DeskewCropping

namespace AdvancedCropping {

int32_t NotifyOutImageInfo(OnxipImageInfo* output, const onxdc::SizeLimits* limits) {
    onxdc::ApplyLimits("AdvancedCropping::NotifyOutImageInfo", output, limits);
    // Not cleared here: the engine clears what it does not write.
    return OnxipCommonAllocImage(output);
}

}  // namespace AdvancedCropping
