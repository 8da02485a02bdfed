// Characters drawn by code for the classifier's tests and benchmark: one
// glyph of a DejaVu face (fonts-dejavu-core, copied into the build's
// tests/fonts) rendered with FreeType at a point size and resolution into a
// 1-bit image with a white margin, and the glyph's inclusive ink box.
#pragma once

#include "ocr/Lineexe/CharFeatures.h"
#include "ocr/base/tests/GlyphLoad.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

namespace ocrtest {

struct GlyphImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;  // (width + 7) / 8 bytes a row, 1 = black
    CharBox box{};              // ink box; x2 < x1 when the glyph has no ink
    CharImageRef Ref() const { return CharImageRef{rows.data(), width, &box}; }
};

class GlyphRenderer {
public:
    explicit GlyphRenderer(const char* face_file = "DejaVuSans.ttf") {
        if (FT_Init_FreeType(&library_)) return;
        // A face file name is looked up among the test faces; a path is taken as it is.
        std::string path = face_file[0] == '/' ? "" : KORVANE_TEST_FONT_DIR "/";
        path += face_file;
        if (FT_New_Face(library_, path.c_str(), 0, &face_)) face_ = nullptr;
    }
    ~GlyphRenderer() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    bool ok() const { return face_ != nullptr; }

    // The character at the size, with a margin of white pixels around it.
    GlyphImage Render(char32_t ch, double points, int dpi, int margin = 4) const {
        GlyphImage g;
        if (!face_) return g;
        FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(points * 64), static_cast<FT_UInt>(dpi),
                         static_cast<FT_UInt>(dpi));
        if (!ocrtest::LoadGlyph(face_, ch)) return g;
        const FT_Bitmap& bm = face_->glyph->bitmap;
        g.width = static_cast<int>(bm.width) + 2 * margin;
        g.height = static_cast<int>(bm.rows) + 2 * margin;
        const int stride = (g.width + 7) / 8;
        g.rows.assign(static_cast<size_t>(stride) * static_cast<size_t>(g.height), 0);
        int x1 = g.width, y1 = g.height, x2 = -1, y2 = -1;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                if (!(src[x >> 3] >> (7 - (x & 7)) & 1)) continue;
                const int X = static_cast<int>(x) + margin, Y = static_cast<int>(y) + margin;
                g.rows[static_cast<size_t>(Y) * static_cast<size_t>(stride) + static_cast<size_t>(X >> 3)] |=
                    static_cast<uint8_t>(0x80 >> (X & 7));
                x1 = std::min(x1, X), y1 = std::min(y1, Y), x2 = std::max(x2, X), y2 = std::max(y2, Y);
            }
        if (x2 < 0) {
            g.box = CharBox{1, 1, 0, 0};
        } else {
            g.box = CharBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                            static_cast<uint16_t>(y2)};
        }
        return g;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// A 1-bit image of width x height with black rectangles (inclusive boxes).
inline GlyphImage DrawnImage(int width, int height, const std::vector<CharBox>& blacks) {
    GlyphImage g;
    g.width = width;
    g.height = height;
    const int stride = (width + 7) / 8;
    g.rows.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    for (const CharBox& b : blacks)
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x)
                g.rows[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x >> 3)] |=
                    static_cast<uint8_t>(0x80 >> (x & 7));
    g.box = CharBox{0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1)};
    return g;
}

// The normalised image and features of a box (empty vector on failure).
inline std::vector<uint8_t> FeaturesOf(const CharImageRef& ref, int reference_size) {
    std::vector<uint8_t> v(kFeatureDimension);
    if (char_box_features(ref, reference_size, v.data()) != 0) return {};
    return v;
}

inline int CityBlock(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int s = 0;
    for (size_t i = 0; i < a.size(); ++i) s += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    return s;
}

}  // namespace ocrtest
