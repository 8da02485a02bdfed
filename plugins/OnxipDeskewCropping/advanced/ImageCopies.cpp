/*
 * Copies pixel data between image records: a full duplicate in its own block, or a fixed window
 * whose buffer comes from the caller's call-back. CopyFixedWindow uses ClearOutside so that only
 * bytes its row copies will not reach are zeroed.
 */
#include "plugins/OnxipDeskewCropping/advanced/ImageCopies.h"

#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/EngineMath.h"

#include <algorithm>
#include <cstring>

namespace advanced {

int32_t CopyImage(OnxipImageInfo* destination, const OnxipImageInfo& source) {
    *destination = source;
    // The record copy also took the source's pointer; clearing it keeps a failed allocation from
    // leaving two records on one block.
    destination->data = nullptr;
    void* block = nullptr;
    if (OnxipCommonAllocMem(&block, source.dataSize) != ONXIP_OK || !block) return kAdvancedNoMemory;
    std::memcpy(block, source.data, source.dataSize);
    destination->data = block;
    return kAdvancedOk;
}

void ClearOutside(const OnxipImageInfo& image, size_t left, size_t right, size_t top, size_t bottom) {
    auto* data = static_cast<uint8_t*>(image.data);
    const size_t line = image.bytesPerLine, size = image.dataSize;
    right = std::min(right, line);
    bottom = std::min(bottom, line ? size / line : 0);
    // An empty rectangle, which includes a row length of 0, means nothing will be written, so the
    // whole block is cleared.
    if (left >= right || top >= bottom) {
        std::memset(data, 0, size);
        return;
    }
    std::memset(data, 0, top * line);
    for (size_t r = top; r < bottom; ++r) {
        uint8_t* row = data + r * line;
        std::memset(row, 0, left);
        std::memset(row + right, 0, line - right);
    }
    // This also covers bytes after the last full row. With 100-byte rows, a size of 1000, right 60
    // and bottom 8, each of the 8 rows loses its last 40 bytes and the final 200 bytes follow.
    std::memset(data + bottom * line, 0, size - bottom * line);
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
    // The row length, data size and pointer were zeroed above and are read back from the record
    // after this call.
    const int32_t rc = param.notifyOutImageInfo(output, param.notifyContext);
    if (rc != kAdvancedOk) return rc;
    auto* out = static_cast<uint8_t*>(output->data);
    if (param.fillWhite == 1) std::memset(out, 255, output->dataSize);
    // A window that starts past the input has no overlap. Returning here guarantees at least one
    // row and one column for the subtractions below.
    if (param.offsetX >= input.width || param.offsetY >= input.height) {
        if (param.fillWhite != 1) std::memset(out, 0, output->dataSize);
        return kAdvancedOk;
    }
    const size_t pixel = input.bitsPerPixel == 24 ? 3 : 1;
    const uint32_t rows = std::min(input.height - param.offsetY, output->height);
    // At 24 bits, an input 100 pixels wide with offset 90 leaves 10 pixels, so 30 bytes, capped at
    // the output's row length.
    const size_t bytes = std::min<size_t>((input.width - param.offsetX) * pixel, output->bytesPerLine);
    if (param.fillWhite != 1) ClearOutside(*output, 0, bytes, 0, rows);
    const auto* in = static_cast<const uint8_t*>(input.data) + param.offsetX * pixel;
    for (uint32_t r = 0; r < rows; ++r)
        std::memcpy(out + static_cast<size_t>(r) * output->bytesPerLine,
                    in + static_cast<size_t>(param.offsetY + r) * input.bytesPerLine, bytes);
    return kAdvancedOk;
}

}  // namespace advanced
