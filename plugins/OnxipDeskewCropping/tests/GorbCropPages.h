// The GorbCrop engine's records for drawn pages, its output captured, and
// small work images and the engine state for the engine's single steps.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"
#include "plugins/OnxipDeskewCropping/tests/PageExtras.h"

#include <vector>

namespace onxdc_test {

// The engine's image record of a drawn page; the white-is-zero flag marks a
// page on a light backing.
gorbcrop::GorbImageInfo EngineImage(const OnxipImageInfo& image, bool whiteIsZero = false);

// Crop settings as the deskew-and-crop unit fills them, the output going to
// CapturedOutput.
gorbcrop::GorbCropParam EngineSettings(bool feeder, uint32_t options = 0);

// The last output image the settings' call-back allocated.
struct CapturedOutput {
    std::vector<uint8_t> pixels;
    gorbcrop::GorbImageInfo record{};
    const uint8_t* Pixel(int32_t x, int32_t y) const {
        return pixels.data() + static_cast<size_t>(y) * record.stride + static_cast<size_t>(x) * (record.bitsPerPixel / 8);
    }
};
CapturedOutput& LastOutput();

// The engine's state as an entry sets it for a work image of the given
// resolution: first thresholds, identity tone table, search width 1 pixel,
// default level-search settings, the sine/cosine table built.
void SetEngineFor(int32_t dpi, bool lightBacking = false);

// An 8- or 24-bit work image over a pixel vector of the caller's, filled
// with one level.
struct TestImage {
    std::vector<uint8_t> pixels;
    gorbcrop::WorkImage work{};
    TestImage(int32_t width, int32_t height, int32_t bits, int32_t dpi, uint8_t level);
    uint8_t* At(int32_t x, int32_t row) {
        return pixels.data() + static_cast<size_t>(row) * work.stride + static_cast<size_t>(x) * (work.bitsPerPixel / 8);
    }
    // Paints a disc (centre x, row, radius in pixels) or a rectangle.
    void Disc(double x, double row, double radius, uint8_t level);
    void Rect(int32_t x0, int32_t row0, int32_t x1, int32_t row1, uint8_t level);
};

}  // namespace onxdc_test
