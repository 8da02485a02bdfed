// Grey pages drawn by code for the conversion tests: text rendered with
// FreeType in a DejaVu face (fonts-dejavu-core, copied into the build's
// tests/fonts) on a white page, with the ink truth at any magnification,
// and 1-bit helpers.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testpage {

// A grey image, one byte a pixel, rows `stride` bytes apart (0 black).
struct Grey {
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> pixels;
    Grey() = default;
    Grey(int w, int h, int padded_to, uint8_t value)
        : width(w), height(h), stride((w + padded_to - 1) / padded_to * padded_to),
          pixels(static_cast<size_t>(stride) * h, value) {}
    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * stride + x]; }
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * stride + x]; }
    void fill(int x1, int y1, int x2, int y2, uint8_t v) {
        for (int y = std::max(0, y1); y <= std::min(height - 1, y2); ++y)
            for (int x = std::max(0, x1); x <= std::min(width - 1, x2); ++x) at(x, y) = v;
    }
};

// Renders `text` at `points` and `dpi` with its baseline at (x, y) in
// page pixels: ink darkens the page toward `ink` by the glyph coverage.
// Returns false when the face cannot be loaded.
inline bool DrawText(Grey& page, const std::string& text, double points, int dpi, int x, int y, uint8_t ink = 0,
                     const char* face_file = "DejaVuSans.ttf") {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face;
    const std::string path = std::string(KORVANE_TEST_FONT_DIR "/").append(face_file);
    if (FT_New_Face(lib, path.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        return false;
    }
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(points * 64), dpi, dpi);
    // Unhinted outlines and fractional advances, so that the same text drawn
    // at n times the resolution lands at n times the positions.
    int64_t pen = static_cast<int64_t>(x) * 64;
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            for (unsigned c = 0; c < g->bitmap.width; ++c) {
                const int px = static_cast<int>(pen / 64) + g->bitmap_left + static_cast<int>(c);
                const int py = y - g->bitmap_top + static_cast<int>(r);
                if (px < 0 || py < 0 || px >= page.width || py >= page.height) continue;
                const int cover = g->bitmap.buffer[r * g->bitmap.pitch + c];
                const int v = page.at(px, py) - (page.at(px, py) - ink) * cover / 255;
                page.at(px, py) = static_cast<uint8_t>(v);
            }
        pen += g->advance.x;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

// Bit (x, y) of a 1-bit image, most significant bit first.
inline bool Bit(const uint8_t* image, int row_bytes, int x, int y) {
    return (image[static_cast<size_t>(y) * row_bytes + (x >> 3)] >> (7 - (x & 7))) & 1;
}
inline void SetBit(std::vector<uint8_t>& image, int row_bytes, int x, int y) {
    image[static_cast<size_t>(y) * row_bytes + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

// Agreement of a 1-bit result with a truth mask (grey < 128 is ink): the
// share of ink pixels that are set (recall) and of set pixels that are ink
// (precision), each pixel allowed to match within `slack` pixels.
struct Agreement {
    double recall = 0, precision = 0;
    int set = 0, ink = 0;
};
inline Agreement Compare(const uint8_t* image, int row_bytes, const Grey& truth, int slack) {
    Agreement a;
    int hit = 0, good = 0;
    auto near_bit = [&](int x, int y) {
        for (int dy = -slack; dy <= slack; ++dy)
            for (int dx = -slack; dx <= slack; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < truth.width && v < truth.height && Bit(image, row_bytes, u, v)) return true;
            }
        return false;
    };
    auto near_ink = [&](int x, int y) {
        for (int dy = -slack; dy <= slack; ++dy)
            for (int dx = -slack; dx <= slack; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < truth.width && v < truth.height && truth.at(u, v) < 128) return true;
            }
        return false;
    };
    for (int y = 0; y < truth.height; ++y)
        for (int x = 0; x < truth.width; ++x) {
            if (truth.at(x, y) < 128) {
                ++a.ink;
                hit += near_bit(x, y);
            }
            if (Bit(image, row_bytes, x, y)) {
                ++a.set;
                good += near_ink(x, y);
            }
        }
    a.recall = a.ink ? static_cast<double>(hit) / a.ink : 1.0;
    a.precision = a.set ? static_cast<double>(good) / a.set : 1.0;
    return a;
}

}  // namespace testpage
