// The copy of a grey page that a white-paper judge looks at: the mean of
// each 2 x 2 pixels, so that the sensor noise of plain paper (a standard
// deviation of 10 grey levels and more) does not read as marks while print
// keeps its contrast. Above 200 dpi the copy is also reduced by
// ceil(dpi / 200), as the paired judgement reduces both sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace blank {

struct QuietImage {
    const uint8_t* pixels = nullptr;  // rows of `width` bytes
    uint32_t width = 0, height = 0;
    uint16_t dpi = 0;
};

// Writes the copy of the width x height 8-bit image (lines `stride` bytes
// apart) into `buffer`, which grows only when a page is larger than any
// before it. false when the page is too small (under 2 x 2 pixels) or the
// buffer cannot grow.
bool MakeQuietCopy(const uint8_t* src, size_t stride, uint32_t width, uint32_t height, uint16_t dpi,
                   std::vector<uint8_t>& buffer, QuietImage* out);

}  // namespace blank
