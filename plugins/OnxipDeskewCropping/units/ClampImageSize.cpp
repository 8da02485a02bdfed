#include "plugins/OnxipDeskewCropping/units/ClampImageSize.h"

#include "pipeline/include/OnxipCommon.h"

#include <cstring>

namespace onxdc {

namespace {

uint32_t LineBytes(uint32_t width, uint32_t bits, uint32_t alignment) {
    if (alignment == 0) alignment = 1;
    const uint64_t raw = (static_cast<uint64_t>(width) * bits + 7) / 8;
    return static_cast<uint32_t>((raw + alignment - 1) / alignment * alignment);
}

}  // namespace

int32_t ClampImageSize(uint32_t widthLimit, OnxipImageInfo* image, uint32_t heightLimit) {
    const uint32_t width = widthLimit == 0 || widthLimit >= image->width ? image->width : widthLimit;
    const uint32_t height = heightLimit == 0 || heightLimit >= image->height ? image->height : heightLimit;
    if (width == image->width && height == image->height) return 1;

    OnxipImageInfo reduced = *image;
    reduced.width = width;
    reduced.height = height;
    reduced.dataSize = 0;
    reduced.data = nullptr;
    const auto* old = static_cast<const uint8_t*>(image->data);
    if (OnxipCommonAllocImageEx(&reduced, 0) == ONXIP_OK) {
        auto* out = static_cast<uint8_t*>(reduced.data);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(out + static_cast<size_t>(y) * reduced.bytesPerLine,
                        old + static_cast<size_t>(y) * image->bytesPerLine, reduced.bytesPerLine);
    } else {
        // Row 0 stays; the stride shrinks, so each row moves down to its
        // new place without overwriting rows still to move.
        reduced.bytesPerLine = LineBytes(width, reduced.bitsPerPixel, reduced.alignment);
        reduced.data = image->data;
        reduced.dataSize = image->dataSize;
        auto* p = static_cast<uint8_t*>(image->data);
        for (uint32_t y = 1; y < height; ++y)
            std::memmove(p + static_cast<size_t>(y) * reduced.bytesPerLine,
                         p + static_cast<size_t>(y) * image->bytesPerLine, reduced.bytesPerLine);
    }
    *image = reduced;
    return 0;
}

}  // namespace onxdc
