#include "plugins/OnxipDeskewCropping/advanced/ImageCopies.h"

#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/EngineMath.h"

#include <algorithm>
#include <cstring>

namespace advanced {

int32_t CopyImage(OnxipImageInfo* destination, const OnxipImageInfo& source) {
    *destination = source;
    destination->data = nullptr;
    void* block = nullptr;
    if (OnxipCommonAllocMem(&block, source.dataSize) != ONXIP_OK || !block) return kAdvancedNoMemory;
    std::memcpy(block, source.data, source.dataSize);
    destination->data = block;
    return kAdvancedOk;
}

int32_t ImageDiagonal(const OnxipImageInfo& image) { return onxdc::Diagonal(image.width, image.height); }

int32_t CopyFixedWindow(OnxipImageInfo* output, const OnxipImageInfo& input, const AdvancedCropParam& param) {
    *output = input;
    output->width = param.outWidth;
    output->height = param.outHeight;
    output->alignment = 1;
    output->bytesPerLine = 0;
    output->dataSize = 0;
    output->data = nullptr;
    if (!param.notifyOutImageInfo) return ONXIP_ERR_INVALID_ARG;
    const int32_t rc = param.notifyOutImageInfo(output, param.notifyContext);
    if (rc != kAdvancedOk) return rc;
    auto* out = static_cast<uint8_t*>(output->data);
    if (param.fillWhite == 1) std::memset(out, 255, output->dataSize);
    if (param.offsetX >= input.width || param.offsetY >= input.height) return kAdvancedOk;
    const size_t pixel = input.bitsPerPixel == 24 ? 3 : 1;
    const uint32_t rows = std::min(input.height - param.offsetY, output->height);
    const size_t bytes = std::min<size_t>((input.width - param.offsetX) * pixel, output->bytesPerLine);
    const auto* in = static_cast<const uint8_t*>(input.data) + param.offsetX * pixel;
    for (uint32_t r = 0; r < rows; ++r)
        std::memcpy(out + static_cast<size_t>(r) * output->bytesPerLine,
                    in + static_cast<size_t>(param.offsetY + r) * input.bytesPerLine, bytes);
    return kAdvancedOk;
}

}  // namespace advanced
