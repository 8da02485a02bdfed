// Pages with barcodes and patch codes drawn by code, their truth known:
// what each code says, where it lies and which way it reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bartest {

// An 8-bit grey page, rows of width bytes.
struct GreyPage {
    int32_t width = 0, height = 0, dpi = 0;
    std::vector<uint8_t> pixels;
    uint8_t* Row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * width; }
};

struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive
};

// Symbologies the drawings can carry (the engine's numbering).
enum class Symbology { EAN8, EAN13, UPCA, NW7, ITF, CODE39, CODE128, QR };

GreyPage BlankPage(int32_t width, int32_t height, int32_t dpi, uint8_t paper = 255);

// Draws the code with its top-left corner (after the turn) at (x, y):
// modules of the given width in pixels, bars barHeight pixels long, turned
// quarterTurns times 90 degrees clockwise, in the ink tone. The code's box.
Box DrawCode(GreyPage* page, Symbology symbology, const std::string& text, int32_t x, int32_t y, int32_t module,
             int32_t barHeight, int quarterTurns, uint8_t ink = 0);

// Draws a patch code (four bars 40 mm long, narrow 2 mm, wide 5 mm, 5 mm
// apart) whose first bar's top-left corner (after the turn) is at (x, y).
Box DrawPatchCode(GreyPage* page, char code, int32_t x, int32_t y, int quarterTurns, uint8_t ink = 0);

// Fills a rectangle with a tone.
void FillBox(GreyPage* page, const Box& box, uint8_t tone);

// The page as a 1-bit image, rows aligned to 4 bytes: pixels darker than
// the threshold are set (black).
std::vector<uint8_t> ToMono(const GreyPage& page, int32_t threshold, int32_t* bytesPerLine);

}  // namespace bartest
