#include "simscanner/JpegPages.h"

#include "platform/ijl/Ijl.h"

#include <cstring>

namespace simscanner {
namespace {

constexpr int kQuality = 75;

// Copies the rendered lines of a side into rows of `stride` bytes at
// column `x0`, repeating the last pixel up to `paddedWidth`.
void Place(ImageSource& side, uint8_t* dib, uint32_t stride, uint32_t x0, uint32_t paddedWidth, uint32_t channels) {
    const Window& w = side.window();
    const uint32_t width = w.PixelsPerLine();
    const uint32_t bpl = w.BytesPerLine();
    for (uint32_t y = 0; y < w.Lines(); ++y) {
        uint8_t* row = dib + size_t(y) * stride + size_t(x0) * channels;
        side.Read(uint64_t(y) * bpl, row, bpl);
        for (uint32_t x = width; x < paddedWidth; ++x) {
            std::memcpy(row + size_t(x) * channels, row + size_t(width - 1) * channels, channels);
        }
    }
}

}  // namespace

std::shared_ptr<const std::vector<uint8_t>> EncodeJpegSheet(ImageSource& front, ImageSource* back) {
    const Window& w = front.window();
    const uint32_t channels = w.bitsPerPixel == 24 ? 3 : 1;
    const uint32_t width = w.PixelsPerLine();
    const uint32_t height = w.Lines();
    const uint32_t sideWidth = back != nullptr ? (width + 7) / 8 * 8 : width;
    const uint32_t frameWidth = back != nullptr ? 2 * sideWidth : width;
    if (back != nullptr && (back->window().PixelsPerLine() != width || back->window().Lines() != height ||
                            back->window().bitsPerPixel != w.bitsPerPixel)) {
        return nullptr;  // both halves of the frame have one geometry
    }
    const uint32_t stride = frameWidth * channels;
    std::vector<uint8_t> dib(size_t(stride) * height);
    Place(front, dib.data(), stride, 0, sideWidth, channels);
    if (back != nullptr) {
        Place(*back, dib.data(), stride, sideWidth, sideWidth, channels);
    }

    plat::JPEG_CORE_PROPERTIES p;
    if (plat::ijlInit(&p) != plat::IJL_OK) return nullptr;
    p.DIBBytes = dib.data();
    p.DIBWidth = static_cast<int32_t>(frameWidth);
    p.DIBHeight = static_cast<int32_t>(height);
    p.DIBPadBytes = 0;
    p.DIBChannels = static_cast<int32_t>(channels);
    p.DIBColor = channels == 3 ? plat::IJL_BGR : plat::IJL_G;  // rows as the device reads them
    p.JPGWidth = p.DIBWidth;
    p.JPGHeight = p.DIBHeight;
    p.JPGChannels = p.DIBChannels;
    p.JPGColor = channels == 3 ? plat::IJL_YCBCR : plat::IJL_G;
    p.JPGSubsampling = plat::IJL_NONE;  // 8x8 blocks: half a frame line is whole blocks
    p.jquality = kQuality;
    p.omit_jfif_app0 = 1;
    p.jrestart_interval = back != nullptr ? static_cast<int32_t>(sideWidth / 8) : 0;
    auto out = std::make_shared<std::vector<uint8_t>>(dib.size() + 65536);
    p.JPGBytes = out->data();
    p.JPGSizeBytes = static_cast<uint32_t>(out->size());
    const int32_t r = plat::ijlWrite(&p, plat::IJL_JBUFF_WRITEWHOLEIMAGE);
    plat::ijlFree(&p);
    if (r != plat::IJL_OK) return nullptr;
    out->resize(p.JPGSizeBytes);
    return out;
}

}  // namespace simscanner
