// TIFF files around the compressed pages of a memory transfer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/twain/TwainTypes.h"

namespace twainapp {

// A page as a memory transfer described it, in the compression its strips came in.
struct CompressedPage {
  TW_UINT16 compression = 0;  // TWCP_*
  int32_t width = 0, height = 0;
  int bitsPerPixel = 0;
  TW_UINT16 pixelFlavor = 0;  // TWPF_CHOCOLATE: 0 is black (for uncompressed codes of 1-bit pages)
  double xDpi = 0, yDpi = 0;
};

// Whether pages in this compression are written as a TIFF: CCITT Group 3
// (one-dimensional, with end-of-line codes, two-dimensional) and Group 4,
// PackBits and LZW.
bool TiffHoldsCompression(TW_UINT16 compression);

// Writes the page's bytes, as they came, as the one strip of a TIFF whose
// tags say what they are (as tiffcp would wrap them), so that any TIFF reader
// opens it. CCITT codes carry 0 for white. False with a reason in `error`.
bool WriteCompressedTiff(const std::string& path, const CompressedPage& page, const std::vector<unsigned char>& data,
                         std::string& error);

}  // namespace twainapp
