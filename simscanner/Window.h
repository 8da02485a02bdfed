// SET WINDOW data: the 8-byte header and 64-byte window descriptors, and
// the image geometry a window gives.
#pragma once

#include "simscanner/Sense.h"

#include <cstdint>
#include <vector>

namespace simscanner {

inline constexpr uint32_t kMeasurementUnit = 1200;  // window lengths are in 1/1200 inch
inline constexpr uint32_t kDefaultPageWidth = 9920;  // A4 in 1/1200 inch, used for a zero width
inline constexpr uint32_t kDefaultPageLength = 14032;
inline constexpr uint32_t kMaxPageUnits = 1200 * 40;  // longest window side accepted: 40 inches
// The long-page length the models scan at up to kLongPageResolution dpi:
// 125 inches.
inline constexpr uint32_t kMaxLongPageUnits = 1200 * 125;
inline constexpr uint16_t kLongPageResolution = 200;

struct Window {
    uint8_t id = 0;
    uint16_t xResolution = 0;
    uint16_t yResolution = 0;
    uint32_t upperLeftX = 0;
    uint32_t upperLeftY = 0;
    uint32_t width = 0;   // 1/1200 inch
    uint32_t length = 0;  // 1/1200 inch
    uint8_t composition = 0;  // 0 line art, 2 grey, 5 colour
    uint8_t bitsPerPixel = 0;
    uint8_t compression = 0;  // 0 plain data, 128-132 JPEG

    bool Jpeg() const { return compression >= 128 && compression <= 132; }

    uint32_t PixelsPerLine() const { return static_cast<uint32_t>(uint64_t(width) * xResolution / kMeasurementUnit); }
    uint32_t Lines() const { return static_cast<uint32_t>(uint64_t(length) * yResolution / kMeasurementUnit); }
    uint32_t BytesPerLine() const {
        uint64_t px = PixelsPerLine();
        return static_cast<uint32_t>(bitsPerPixel == 1 ? (px + 7) / 8 : px * (bitsPerPixel / 8));
    }
    uint64_t ImageBytes() const { return uint64_t(BytesPerLine()) * Lines(); }
};

// Parses SET WINDOW parameter data into windows. Returns false with the
// sense to report when the header, a descriptor length or a value is not
// one the device accepts (resolution 50-1200, composition 0/2/5 with 1/8/24
// bits per pixel, compression 0 or JPEG 128-132 (line art is sent plain
// whatever it asks), window inside 40 inches, or 125 inches long at up to
// 200 dpi). A zero width or length means
// the whole A4 page.
bool ParseSetWindow(const uint8_t* data, uint32_t length, std::vector<Window>& out, Sense& error);

}  // namespace simscanner
