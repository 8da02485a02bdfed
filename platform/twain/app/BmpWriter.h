// BMP files from device-independent bitmaps (what a native transfer hands
// over) and from the rows of a memory transfer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twainapp {

// The byte count of a packed DIB (header, colour table, pixels) read from its
// header; 0 when the header is not one this writer understands.
size_t PackedDibSize(const void* dib, size_t available);

// Writes a packed DIB as a BMP file. False with a reason in `error` when the
// DIB is malformed or the file cannot be written.
bool WriteDibAsBmp(const std::string& path, const void* dib, size_t available, std::string& error);

// Builds a packed DIB from top-down rows as TWAIN sends them in a memory
// transfer: 1-bit (pixelFlavor 0: 0 is black), 8-bit grey, or 24-bit RGB.
// Empty when the depth is not one of these or the rows are too short.
std::vector<unsigned char> DibFromRows(int32_t width, int32_t height, int bitsPerPixel, int pixelFlavor,
                                       const std::vector<unsigned char>& rows, size_t bytesPerRow);

}  // namespace twainapp
