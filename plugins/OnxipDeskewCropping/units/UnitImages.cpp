/*
 * Moves images between the pipeline's page records and the GorbCrop engine's records. Conversion
 * copies descriptions and pointers but no pixels, so a converted record is valid as long as the
 * block behind the record it was made from.
 */
#include "plugins/OnxipDeskewCropping/units/UnitImages.h"

#include "pipeline/include/OnxipCommon.h"

#include <cstring>

namespace onxdc {

int32_t ReadPageImage(uint32_t page, uint32_t stream, int32_t kind, OnxipImageInfo* image) {
    *image = OnxipImageInfo{};
    // The record is cleared and given its size before the read, so nothing the caller left in it
    // survives.
    image->size = kOnxipImageInfoSize;
    const int32_t rc = OnxipCommonGetPageData(page, nullptr, stream, kind, image);
    if (rc != ONXIP_OK) return rc;
    return image->data ? ONXIP_OK : kNoPixels;
}

int32_t StoreMainImage(uint32_t page, uint32_t stream, OnxipImageInfo* image) {
    return OnxipCommonSetPageData(page, nullptr, stream, ONXIP_KIND_SOURCE, image);
}

gorbcrop::GorbImageInfo ToGorbImage(const OnxipImageInfo& in) {
    gorbcrop::GorbImageInfo g{};
    g.size = gorbcrop::kGorbImageInfoSize;
    g.data = in.data;
    // Any depth other than 24 or 1 is described as grey.
    g.colorKind = in.bitsPerPixel == 24  ? gorbcrop::kColorKindColor
                  : in.bitsPerPixel == 1 ? gorbcrop::kColorKindBinary
                                         : gorbcrop::kColorKindGray;
    g.bitsPerPixel = in.bitsPerPixel;
    g.channelOrder = 1;
    g.width = static_cast<int32_t>(in.width);
    g.height = static_cast<int32_t>(in.height);
    g.stride = static_cast<int32_t>(in.bytesPerLine);
    g.dataSize = in.dataSize;
    g.xResolution = in.dpi;
    g.yResolution = in.dpi;
    g.whiteIsZero = 0;
    return g;
}

OnxipImageInfo FromGorbOutput(const OnxipImageInfo& input, const gorbcrop::GorbImageInfo& out) {
    // Starting from the input keeps the fields not set below, such as the resolution. The pixel
    // pointer becomes the engine's output block, and the input's own block is not freed here.
    OnxipImageInfo r = input;
    r.format = 0;
    r.bitsPerPixel = static_cast<uint8_t>(out.bitsPerPixel);
    r.alignment = 1;
    r.margin = 0;
    r.width = static_cast<uint32_t>(out.width);
    r.height = static_cast<uint32_t>(out.height);
    r.bytesPerLine = static_cast<uint32_t>(out.stride);
    r.dataSize = out.dataSize;
    r.data = out.data;
    return r;
}

void FreeBlock(void** block) {
    if (*block) OnxipCommonFreeMem(*block);
    *block = nullptr;
}

// May return the caller's own pointer, so that text has to stay alive while the result is in use.
const char* EngineModelText(const char* model) { return std::strlen(model) < 4 ? "Vemor" : model; }

}  // namespace onxdc
