// The plain line path of the image correction: each target line is taken
// from the raw line and raw pixels at its position (nearest sample), colour
// as triples and grey as one byte a pixel or one channel (or the luminance)
// of a colour line. The segment rearrangement, chip-joint, valid-area,
// magnification, colour-shift and filter stages join this path with their
// own sources; until then their corrections are not applied.
#include "minidriver/zimrasti/ImageCorrector.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace zimrasti {
namespace {

// Grey from a colour triple: a channel (1-3) or the luminance (4).
void GreyFromColourLine(const uint8_t* src, const uint32_t* map, uint32_t n, int choice, uint8_t* out) {
    if (choice == 4) {
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* p = src + map[i];
            out[i] = static_cast<uint8_t>((p[0] * 77u + p[1] * 150u + p[2] * 29u) >> 8);
        }
        return;
    }
    const uint32_t channel = choice >= 1 && choice <= 3 ? static_cast<uint32_t>(choice - 1) : 1u;
    for (uint32_t i = 0; i < n; ++i) out[i] = src[map[i] + channel];
}

void ColourLine(const uint8_t* src, const uint32_t* map, uint32_t n, uint8_t* out) {
    for (uint32_t i = 0; i < n; ++i, out += 3) {
        const uint8_t* p = src + map[i];
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
}

void GreyLine(const uint8_t* src, const uint32_t* map, uint32_t n, uint8_t* out) {
    for (uint32_t i = 0; i < n; ++i) out[i] = src[map[i]];
}

}  // namespace

bool CImageCorrector::LoadDnCFilter() {
    // The deskew-and-crop filter is not part of this build: the line path serves.
    dncLoaded = false;
    return false;
}

uint32_t CImageCorrector::AverageLines(uint8_t*, uint32_t count, uint32_t) {
    // No line reduction here: every raw line is kept, and the line path
    // samples them at the device resolution.
    return count;
}

int CImageCorrector::CorrectLines(const uint8_t* raw, const ScanImageDesc* rawDesc, const ImageCorrectionParams* params,
                                  uint8_t* out, uint32_t, const ScanImageDesc* target) {
    if (!raw || !rawDesc || !params || !out || !target) return -3;
    if (target->lines == 0) return 0;
    if (!rawDesc->yres || !target->yres || !target->xres || !rawDesc->width) return -3;
    // The page's last raw line serves every target line below it.
    const uint64_t lastRaw = totalRawLines ? totalRawLines - 1 : UINT64_MAX;
    const uint64_t lastNeeded = std::min<uint64_t>(
        static_cast<uint64_t>(target->top + target->lines - 1) * rawDesc->yres / target->yres, lastRaw);
    if (lastNeeded >= rawDesc->lines) return -1;

    const bool colourTarget = target->type == 5;
    const bool colourSensor = colourTarget || (busPowered && target->type == 2 && grayFromColor > 0);
    // Raw "pixels": triples on a colour sensor, single bytes on a grey one.
    const uint32_t rawPixels = colourSensor ? rawDesc->width : rawDesc->bytesPerLine;
    const uint32_t step = colourSensor ? 3 : 1;
    const uint32_t n = target->width;
    std::vector<uint32_t> map;
    try {
        map.resize(n);
    } catch (const std::bad_alloc&) {
        return -2;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t q = static_cast<uint64_t>(target->left + i) * rawDesc->xres / target->xres;
        map[i] = static_cast<uint32_t>(std::min<uint64_t>(q, rawPixels - 1)) * step;
    }
    for (uint32_t j = 0; j < target->lines; ++j) {
        const uint64_t r = std::min<uint64_t>(static_cast<uint64_t>(target->top + j) * rawDesc->yres / target->yres, lastRaw);
        const uint8_t* src = raw + r * rawDesc->bytesPerLine;
        uint8_t* dst = out + static_cast<size_t>(j) * target->bytesPerLine;
        if (colourTarget) ColourLine(src, map.data(), n, dst);
        else if (colourSensor) GreyFromColourLine(src, map.data(), n, grayFromColor, dst);
        else GreyLine(src, map.data(), n, dst);
    }
    return 0;
}

}  // namespace zimrasti
