// JPEG page data of the simulated scanner: the image of a JPEG window as
// the device sends it (no JFIF segment: start marker, then the tables),
// and the stream of a duplex sheet: one frame twice the page width with the
// front on the left and the back on the right, restart intervals of half a
// line of blocks, so that the intervals alternate front, back, front ...
#pragma once

#include "simscanner/ImageSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace simscanner {

// Encodes one side, or the two sides of a sheet side by side (then each
// side's width is rounded up to whole 8-pixel blocks, its last pixel
// repeated). Null when the codec fails.
std::shared_ptr<const std::vector<uint8_t>> EncodeJpegSheet(ImageSource& front, ImageSource* back);

}  // namespace simscanner
