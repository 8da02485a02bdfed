/*
 * Builds inputs for the engine tests, puts the engine's shared state into a known condition and
 * catches the image the engine hands out. EngineSettings installs Capture as the settings'
 * call-back; Capture sizes a buffer inside the one CapturedOutput, and the tests read it back
 * through LastOutput. Each capture replaces the one before, so a result has to be checked before
 * the next crop. Tests of single engine steps call SetEngineFor first and take their pixels from
 * TestImage.
 */
#include "plugins/OnxipDeskewCropping/tests/GorbCropPages.h"

#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"

#include <algorithm>
#include <cstring>

namespace onxdc_test {

namespace {

// Stores the image the engine hands out in LastOutput.
int32_t Capture(gorbcrop::GorbImageInfo* output, const onxdc::SizeLimits* limits) {
    // A limit of 0 means no limit. The cut comes first so that the stride, the data size and the
    // buffer below follow the reduced width and height.
    if (limits) {
        if (limits->width && static_cast<uint32_t>(output->width) > limits->width)
            output->width = static_cast<int32_t>(limits->width);
        if (limits->height && static_cast<uint32_t>(output->height) > limits->height)
            output->height = static_cast<int32_t>(limits->height);
    }
    CapturedOutput& out = LastOutput();
    // Bits are rounded up to whole bytes with no further padding: 20 pixels of 1 bit give 27 / 8 =
    // 3.
    output->stride = (output->width * output->bitsPerPixel + 7) / 8;
    output->dataSize = static_cast<uint32_t>(output->stride * output->height);
    // Stale memory: whatever the engine does not write shows as 0x5A.
    out.pixels.assign(output->dataSize, 0x5A);
    output->data = out.pixels.data();
    // Copied last, so the record holds the final stride and data pointer that Pixel relies on.
    out.record = *output;
    return 0;
}

}  // namespace

CapturedOutput& LastOutput() {
    static CapturedOutput out;
    return out;
}

gorbcrop::GorbImageInfo EngineImage(const OnxipImageInfo& in, bool whiteIsZero) {
    gorbcrop::GorbImageInfo g{};
    g.size = gorbcrop::kGorbImageInfoSize;
    // The pixels are shared and not copied, so the page has to outlive the record.
    g.data = in.data;
    g.colorKind = in.bitsPerPixel == 24 ? gorbcrop::kColorKindColor : gorbcrop::kColorKindGray;
    g.bitsPerPixel = in.bitsPerPixel;
    g.channelOrder = in.bitsPerPixel == 24 ? 1 : 0;
    g.width = static_cast<int32_t>(in.width);
    g.height = static_cast<int32_t>(in.height);
    g.stride = static_cast<int32_t>(in.bytesPerLine);
    g.dataSize = in.dataSize;
    g.xResolution = in.dpi;
    g.yResolution = in.dpi;
    g.whiteIsZero = whiteIsZero ? 1 : 0;
    return g;
}

gorbcrop::GorbCropParam EngineSettings(bool feeder, uint32_t options) {
    onxdc::ResetDefaultLutSet();
    gorbcrop::GorbCropParam p{};
    p.head.size = gorbcrop::kGorbCropParamSize;
    p.head.options = options;
    p.head.fillColor = gorbcrop::kFillWhite;
    p.head.feeder = feeder ? 1 : 0;
    p.head.searchWidth = 0xFFFF;
    p.head.ignoreLength = 0xFFFF;
    p.head.word24 = 64;
    std::strncpy(p.head.model, "Vemor", sizeof p.head.model);
    p.head.notify = &Capture;
    p.head.lutKind = 3;
    p.lutSet = onxdc::DefaultLutSet;
    return p;
}

void SetEngineFor(int32_t dpi, bool lightBacking) {
    // The state is one shared object: a field not set here, such as fixedWidth, carries over from
    // whatever ran before.
    gorbcrop::EngineState& e = gorbcrop::Engine();
    e.pixelsPerMm = dpi / 25.4;
    e.lowResolution = dpi < 100;
    e.whiteIsZero = lightBacking;
    e.searchWidthPx = 1;
    e.hwEdgeDetection = false;
    e.constants.LightBGLevelScaled = 40 * 256;
    e.constants.VerticalNoiseWidth = 8;
    gorbcrop::SetThresholds(false);
    for (int32_t i = 0; i < 256; ++i) e.toneTable[i] = static_cast<uint8_t>(i);
    for (bool& f : e.sideMissing) f = false;
    gorbcrop::BuildTrigTable();
}

TestImage::TestImage(int32_t width, int32_t height, int32_t bits, int32_t dpi, uint8_t level) {
    work.bitsPerPixel = bits;
    work.width = width;
    work.height = height;
    // Rows are padded to a multiple of 4 bytes: 101 pixels of 24 bits take 303 bytes and get a
    // stride of 304.
    work.stride = (width * bits / 8 + 3) / 4 * 4;
    pixels.assign(static_cast<size_t>(work.stride) * height, level);
    // Points into the vector's storage, so pixels must not be resized while work is in use.
    work.data = pixels.data();
    work.dataSize = static_cast<uint32_t>(pixels.size());
    work.xResolution = work.yResolution = dpi;
    work.clipRight = width - 1;
    work.clipBottom = height - 1;
}

void TestImage::Disc(double x, double row, double radius, uint8_t level) {
    for (int32_t r = 0; r < work.height; ++r)
        for (int32_t c = 0; c < work.width; ++c) {
            // Distances run to pixel centres: a disc placed at 200.5 is centred on the middle of
            // pixel 200.
            const double dx = c + 0.5 - x, dy = r + 0.5 - row;
            if (dx * dx + dy * dy <= radius * radius) std::memset(At(c, r), level, work.bitsPerPixel / 8);
        }
}

// x1 and row1 are exclusive, and parts outside the image are cut off.
void TestImage::Rect(int32_t x0, int32_t row0, int32_t x1, int32_t row1, uint8_t level) {
    for (int32_t r = std::max(row0, 0); r < std::min(row1, work.height); ++r)
        for (int32_t c = std::max(x0, 0); c < std::min(x1, work.width); ++c)
            std::memset(At(c, r), level, work.bitsPerPixel / 8);
}

}  // namespace onxdc_test
