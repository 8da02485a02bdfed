/*
 * Reads the colour, grey and black-and-white images of the stream and complements their buffers
 * directly, so nothing is stored back. All reads finish before the first inversion, so a failed
 * read leaves every image unchanged.
 */
#include "plugins/OnxipRotation/ReverseColor.h"

#include "plugins/OnxipRotation/GeometryKernels.h"
#include "plugins/OnxipRotation/PageImages.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxipParamIds.h"

namespace ReverseColor {

namespace {


}  // namespace

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const onxip_plugin::UnitCall call("ReverseColor::Process", pl, page, ext);
    // 1.
    if (call.Value(ONXIP_PARAM_REVERSE_COLOR, 0) == 0) return onxip_plugin::kNothingDone;
    const bool outputKindsOnly = call.Value(ONXIP_PARAM_TRIM_OUTPUT_KINDS_ONLY, 1) != 0;
    // 2.
    const uint32_t stream = page_images::StreamOf(ext);
    // 3.
    page_images::Held held[page_images::kMaxHeld];
    int32_t count = 0;
    const int32_t rc = page_images::ReadColourGreyMono(page, stream, outputKindsOnly, held, &count);
    if (rc != ONXIP_OK) return rc;
    // Covers dataSize bytes, so any padding within that size is inverted along with the pixels.
    for (int32_t i = 0; i < count; ++i)
        geometry_kernels::InvertBytes(static_cast<uint8_t*>(held[i].image.data), held[i].image.dataSize);
    // 4.
    return ONXIP_OK;
}

}  // namespace ReverseColor
