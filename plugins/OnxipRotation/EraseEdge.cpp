/*
 * Paints the margins of page images in place, in a fixed colour or in the average colour of what
 * borders them. Process reads the margins and colour choice from the parameters, converts the
 * margins to pixels for each image and calls FillEdges. That limits the margins to the image, asks
 * RingColor for the average if wanted, then paints whole lines at top and bottom and the two sides
 * of the lines between.
 */
#include "plugins/OnxipRotation/EraseEdge.h"

#include "plugins/OnxipRotation/GeometryKernels.h"
#include "plugins/OnxipRotation/PageImages.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

#include <cstring>

namespace EraseEdge {

namespace {

using geometry_kernels::FillBits;
using geometry_kernels::FillPixels24;

// FillEdges returns this for a negative margin or an unsupported format or depth, before touching
// a pixel.
constexpr int32_t kRefused = ONXIP_ERR_NO_PARAM;  // 36

// Sums of each byte position of the ring's pixels (one position for 8 bits).
struct RingSums {
    uint64_t sum[3] = {};
    uint64_t pixels = 0;
    void Add(const uint8_t* p, int64_t count, int32_t bytesPerPixel) {
        for (int64_t i = 0; i < count; ++i, p += bytesPerPixel)
            for (int32_t c = 0; c < bytesPerPixel; ++c) sum[c] += p[c];
        pixels += static_cast<uint64_t>(count);
    }
};

}  // namespace

// Averages the one-pixel frame just inside the margins. The result holds the first stored byte in
// bits 16 to 23, so means of 10, 20 and 30 give 0x0A141E.
uint32_t RingColor(const OnxipImageInfo* image, int32_t top, int32_t bottom, int32_t left, int32_t right,
                   bool inverted) {
    if (image->bitsPerPixel == 1) return inverted ? 0u : 0xFFFFFFFFu;
    const int64_t w = image->width, h = image->height;
    const int64_t y0 = top, y1 = h - bottom - 1, x0 = left, x1 = w - right - 1;
    // Nothing is left inside the margins, so there is no frame to average and a plain colour is
    // returned. Past this test at least one row and column exist, so ring.pixels cannot be 0 in
    // the divisions below.
    if (y0 > y1 || x0 > x1 || y0 < 0 || x0 < 0) return inverted ? 0u : 0xFFFFFFu;
    const int32_t bpp = image->bitsPerPixel / 8;
    const auto* data = static_cast<const uint8_t*>(image->data);
    const auto row = [&](int64_t y) { return data + static_cast<size_t>(y) * image->bytesPerLine; };
    RingSums ring;
    ring.Add(row(y0) + x0 * bpp, x1 - x0 + 1, bpp);
    // If only one row remains it is added twice, which doubles sum and count alike and leaves the
    // mean unchanged.
    ring.Add(row(y1) + x0 * bpp, x1 - x0 + 1, bpp);
    // Starts and ends one row in, because the corners were counted with the full rows.
    for (int64_t y = y0 + 1; y < y1; ++y) {
        ring.Add(row(y) + x0 * bpp, 1, bpp);
        ring.Add(row(y) + x1 * bpp, 1, bpp);
    }
    // Repeats the grey mean in all three bytes: 200 becomes 0xC8C8C8.
    if (bpp == 1) return static_cast<uint32_t>(ring.sum[0] / ring.pixels) * 0x010101u;
    return static_cast<uint32_t>(ring.sum[0] / ring.pixels) << 16 | static_cast<uint32_t>(ring.sum[1] / ring.pixels) << 8 |
           static_cast<uint32_t>(ring.sum[2] / ring.pixels);
}

// A colour of -1 asks for the ring's average, 0 fills with zero bits and any other value with set
// bits.
int32_t FillEdges(OnxipImageInfo* image, int32_t colour, int32_t top, int32_t bottom, int32_t left, int32_t right,
                  bool inverted) {
    // 1., 6.
    if (top < 0 || bottom < 0 || left < 0 || right < 0) return kRefused;
    const uint8_t bits = image->bitsPerPixel;
    if (image->format != 0 || (bits != 1 && bits != 8 && bits != 24)) return kRefused;
    // 2.
    const auto w = static_cast<int32_t>(image->width), h = static_cast<int32_t>(image->height);
    // Overlapping margins become one that covers everything: with h = 100, top 70 and bottom 40
    // turn into 100 and 0. No line is then painted twice, and RingColor gets an empty inside and
    // falls back to its plain colour.
    if (static_cast<int64_t>(top) + bottom >= h) top = h, bottom = 0;
    if (static_cast<int64_t>(left) + right >= w) left = w, right = 0;
    // 3.
    const uint32_t c = colour == -1 ? RingColor(image, top, bottom, left, right, inverted)
                                    : colour != 0 ? 0xFFFFFFu : 0u;
    const bool perPixel = bits == 24 && colour == -1;  // three bytes of their own
    const auto b0 = static_cast<uint8_t>(c >> 16), b1 = static_cast<uint8_t>(c >> 8), b2 = static_cast<uint8_t>(c);
    // One byte value is enough except for an averaged 24-bit colour, whose three bytes may differ.
    const uint8_t byte = bits == 1 ? (c != 0 ? 0xFF : 0) : b2;
    auto* data = static_cast<uint8_t*>(image->data);
    // 4.
    const auto paintLine = [&](int32_t y) {
        uint8_t* row = data + static_cast<size_t>(y) * image->bytesPerLine;
        // The memset also covers the padding at the line's end; FillPixels24 is given the w pixels
        // only.
        if (perPixel) FillPixels24(row, w, b0, b1, b2);
        else std::memset(row, byte, image->bytesPerLine);
    };
    for (int32_t y = 0; y < top; ++y) paintLine(y);
    for (int32_t y = h - bottom; y < h; ++y) paintLine(y);
    // 5.
    for (int32_t y = top; y < h - bottom; ++y) {
        uint8_t* row = data + static_cast<size_t>(y) * image->bytesPerLine;
        if (bits == 1) {
            // Margins can end in the middle of a byte here, so the sides are filled by bit
            // position and count.
            FillBits(row, 0, left, c != 0);
            FillBits(row, w - right, right, c != 0);
        } else if (bits == 8) {
            std::memset(row, byte, static_cast<size_t>(left));
            std::memset(row + (w - right), byte, static_cast<size_t>(right));
        } else {
            FillPixels24(row, left, perPixel ? b0 : byte, perPixel ? b1 : byte, perPixel ? b2 : byte);
            FillPixels24(row + static_cast<size_t>(w - right) * 3, right, perPixel ? b0 : byte, perPixel ? b1 : byte,
                         perPixel ? b2 : byte);
        }
    }
    return ONXIP_OK;
}

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const onxip_plugin::UnitCall call("EraseEdge::Process", pl, page, ext);
    // 1.
    if (call.Value(ONXIP_PARAM_ERASE_EDGE_ENABLE, 0) == 0) return onxip_plugin::kNothingDone;
    const bool outputKindsOnly = call.Value(ONXIP_PARAM_ERASE_EDGE_OUTPUT_KINDS_ONLY, 1) != 0;
    const int32_t colour = call.Value(ONXIP_PARAM_ERASE_EDGE_COLOR, 0);
    const int32_t top = call.Value(ONXIP_PARAM_ERASE_EDGE_TOP, 0),
                  bottom = call.Value(ONXIP_PARAM_ERASE_EDGE_BOTTOM, 0);
    const int32_t left = call.Value(ONXIP_PARAM_ERASE_EDGE_LEFT, 0),
                  right = call.Value(ONXIP_PARAM_ERASE_EDGE_RIGHT, 0);
    // Margins of zero count as done, unlike a disabled unit, which reports that nothing was done.
    if (top == 0 && bottom == 0 && left == 0 && right == 0) return ONXIP_OK;
    // 2.
    const bool inverted = call.Value(ONXIP_PARAM_REVERSE_COLOR, 0) != 0;
    // 3.
    const uint32_t stream = page_images::StreamOf(ext);
    // 4.
    page_images::Held held[page_images::kMaxHeld];
    int32_t count = 0;
    int32_t rc = page_images::ReadColourGreyMono(page, stream, outputKindsOnly, held, &count);
    if (rc != ONXIP_OK) return rc;
    for (int32_t i = 0; i < count; ++i) {
        // Taken by reference: FillEdges paints straight into the held pixels, and no new image is
        // made or stored.
        OnxipImageInfo& image = held[i].image;
        const int32_t dpi = image.dpi;
        // Converted per image, since the images of one page may differ in resolution.
        const int32_t t = OnxipCommonConvertToPixel(top, dpi), b = OnxipCommonConvertToPixel(bottom, dpi);
        const int32_t l = OnxipCommonConvertToPixel(left, dpi), r = OnxipCommonConvertToPixel(right, dpi);
        if (t == 0 && b == 0 && l == 0 && r == 0) return ONXIP_OK;
        rc = FillEdges(&image, colour, t, b, l, r, inverted);
        // Images painted before a failure keep their new edges.
        if (rc != ONXIP_OK) return rc;
    }
    // 5.
    return ONXIP_OK;
}

}  // namespace EraseEdge
