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

namespace bartest {

// One sheet of the worn-code set: what its code says and how it lies.
struct WornSheet {
    Symbology symbology;
    const char* text;
    int quarterTurns;  // clockwise
};

// The worn-code set: eight A4 sheets, one code each (every linear
// symbology, Code 128 twice), turned 0, 90, 180 and 270 degrees.
inline constexpr WornSheet kWornSheets[] = {
    {Symbology::CODE128, "KV-2026-0001", 0}, {Symbology::CODE39, "WORN-39", 1},
    {Symbology::EAN13, "4006381333931", 2},  {Symbology::ITF, "12345678901231", 3},
    {Symbology::NW7, "A40156B", 0},          {Symbology::UPCA, "036000291452", 1},
    {Symbology::EAN8, "96385074", 2},        {Symbology::CODE128, "SHEET-8-OF-8", 3},
};

// Sheet `index` of the worn-code set as an A4 grey page at `dpi`: the code
// (modules of 0.34 mm, bars 15 mm long) in faded ink near the page's
// centre, then worn as an old, often copied sheet is: blurred, grainy
// (Gaussian noise and specks from `seed`) and through JPEG at quality 40.
GreyPage WornCodeSheet(int index, int32_t dpi, uint32_t seed);

// Writes the page as a binary PGM file; false when it cannot be written.
bool WritePgm(const std::string& path, const GreyPage& page);

}  // namespace bartest
