#include "simscanner/Window.h"

#include <algorithm>

namespace simscanner {
namespace {

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t WindowBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

bool ParseSetWindow(const uint8_t* data, uint32_t length, std::vector<Window>& out, Sense& error) {
    error = Sense::Illegal(kAscInvalidFieldInParameters);
    out.clear();
    if (length < 8) return false;
    uint32_t descLength = WindowBe16(data + 6);
    // Descriptors of 40 bytes (the bare form) up to 100 bytes are accepted;
    // the vendor bytes past 64 are not used. A descriptor longer than 96
    // bytes is followed by the next one 96 bytes on (the plain window form).
    if (descLength < 40 || descLength > 100) return false;
    const uint32_t stride = std::min<uint32_t>(descLength, 96);
    uint32_t body = length - 8;
    if (body < descLength || (body - descLength) % stride != 0 || (body - descLength) / stride + 1 > 4) return false;
    for (uint32_t off = 8; off + descLength <= length; off += stride) {
        const uint8_t* d = data + off;
        Window w;
        w.id = d[0];
        w.xResolution = WindowBe16(d + 2);
        w.yResolution = WindowBe16(d + 4);
        w.upperLeftX = Be32(d + 6);
        w.upperLeftY = Be32(d + 10);
        w.width = Be32(d + 14);
        w.length = Be32(d + 18);
        w.composition = d[25];
        w.bitsPerPixel = d[26];
        // A colour window gives its depth per sample (8); the page is 24 bits a pixel.
        if (w.composition == 5 && w.bitsPerPixel == 8) w.bitsPerPixel = 24;
        w.compression = d[32];
        if (w.id != 0x00 && w.id != 0x80 && w.id != 0x01 && w.id != 0x81) return false;
        if (w.xResolution < 50 || w.xResolution > 1200 || w.yResolution < 50 || w.yResolution > 1200) return false;
        if (w.width == 0) w.width = kDefaultPageWidth;
        if (w.length == 0) w.length = kDefaultPageLength;
        const uint32_t longest = w.yResolution <= kLongPageResolution ? kMaxLongPageUnits : kMaxPageUnits;
        if (w.width > kMaxPageUnits || w.length > longest) return false;
        bool depthOk = (w.composition == 0 && w.bitsPerPixel == 1) || (w.composition == 2 && w.bitsPerPixel == 8) ||
                       (w.composition == 5 && w.bitsPerPixel == 24);
        if (!depthOk) return false;
        if (w.compression != 0 && !w.Jpeg()) return false;
        if (w.composition == 0) w.compression = 0;  // line art is always sent plain
        if (w.PixelsPerLine() == 0 || w.Lines() == 0) return false;
        out.push_back(w);
    }
    return true;
}

}  // namespace simscanner
