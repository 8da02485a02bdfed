/*
 * Turns a bitmap of 1, 4, 8 or 24 bits a pixel into grey bytes, and releases the line arrays of a
 * table set. For the palette depths the grey of each colour is worked out once into a 256-entry
 * table, which the row loops then index; 24-bit pixels are weighted one by one with the same
 * formula.
 */
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/colour/ColorTableRecords.h"
#include "platform/base/Bitmap.h"

#include <cstdlib>
#include <cstring>

namespace {

// The weights add up to 1024, so the shift by 10 divides by their total and the 512 rounds; white
// gives 261632 >> 10 = 255, which still fits the byte.
uint8_t GreyOf(unsigned r, unsigned g, unsigned b) { return static_cast<uint8_t>((601 * g + 306 * r + 117 * b + 512) >> 10); }

}  // namespace

void dib_to_grey(const void* header, const uint8_t* bits, uint8_t* grey, int step) {
    plat::BITMAPINFOHEADER h;
    std::memcpy(&h, header, sizeof(h));
    const int bpp = h.biBitCount, w = h.biWidth, rows = std::abs(h.biHeight);
    if (step < 1 || w <= 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)) return;
    uint8_t table[256];
    // Pixel values past the stored palette stay white.
    std::memset(table, 255, sizeof(table));
    if (bpp != 24) {
        const unsigned entries = h.biClrUsed ? h.biClrUsed : 1u << bpp;
        const auto* palette = static_cast<const uint8_t*>(header) + h.biSize;
        for (unsigned i = 0; i < entries && i < 256; ++i)
            table[i] = GreyOf(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
    }
    // Stored rows are padded to 4 bytes: 33 one-bit pixels take 5 bytes and so a stride of 8.
    const size_t stride = bpp == 1   ? static_cast<size_t>(((w + 7) / 8 + 3) / 4 * 4)
                          : bpp == 4 ? static_cast<size_t>(((w + 1) / 2 + 3) / 4 * 4)
                          : bpp == 8 ? static_cast<size_t>((w + 3) / 4 * 4)
                                     : static_cast<size_t>((3 * w + 3) / 4 * 4);
    // One loop a depth, so that the row loops carry no per-pixel switch and
    // the full-resolution 24-bit loop can be vectorised.
    uint8_t* out = grey;
    // Output rows are packed without padding: a width of 10 at step 3 takes x = 0, 3, 6 and 9, so
    // 4 bytes a row.
    for (int y = 0; y < rows; y += step) {
        const uint8_t* row = bits + stride * static_cast<size_t>(y);
        switch (bpp) {
            case 1:
                for (int x = 0; x < w; x += step) *out++ = table[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                for (int x = 0; x < w; x += step) *out++ = table[x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4];
                break;
            case 8:
                for (int x = 0; x < w; x += step) *out++ = table[row[x]];
                break;
            default:
                if (step == 1) {
                    for (int x = 0; x < w; ++x) out[x] = GreyOf(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                    out += w;
                } else {
                    for (int x = 0; x < w; x += step) *out++ = GreyOf(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                }
                break;
        }
    }
}

void FreeColorTableSet(ColorTableSet* set) {
    if (!set || !set->tables) return;
    for (int i = 0; i < set->count; ++i) {
        ColorTableLines& t = set->tables[i];
        OCR_FREE(t.hLines);
        OCR_FREE(t.vLines);
        OCR_FREE(t.hPieces);
        OCR_FREE(t.vPieces);
    }
    OCR_FREE(set->tables);
    // A second call then returns at the top instead of freeing twice.
    set->tables = nullptr;
}
