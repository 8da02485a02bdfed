// A line of text drawn by code: characters of a DejaVu face rendered with
// FreeType on a common baseline (horizontal) or stacked in cells of one em
// (vertical) into a 1-bit image, with the ink box of every character and a
// TextLineNode over them. Extra spacing may be negative, so that
// neighbouring characters touch; `join` lists the characters whose boxes
// are united with the following one's, as a labeller sees touching ink.
#pragma once

#include "ocr/base/TextLineNode.h"
#include "ocr/base/tests/GlyphLoad.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ocrtest {

struct DrawnLine {
    int width = 0, height = 0;
    int baseline = 0;  // horizontal: the row one below the ink of letters without descenders
    std::vector<uint8_t> rows;  // (width + 7) / 8 bytes a row
    std::vector<CharBoxNode> boxes;
    TextLineNode line{};

    bool Black(int x, int y) const { return rows[static_cast<size_t>(y) * Stride() + x / 8] >> (7 - x % 8) & 1; }
    int Stride() const { return (width + 7) / 8; }
    // Links the boxes in order and sets the line's box around them.
    void Link(int16_t dir) {
        int x1 = 30000, y1 = 30000, x2 = -1, y2 = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            CharBoxNode& b = boxes[i];
            b.next = i + 1 < boxes.size() ? &boxes[i + 1] : nullptr;
            b.prev = i ? &boxes[i - 1] : nullptr;
            x1 = std::min<int>(x1, b.x), y1 = std::min<int>(y1, b.y);
            x2 = std::max(x2, b.x + b.width - 1), y2 = std::max(y2, b.y + b.height - 1);
        }
        line.dir = dir;
        line.chars = boxes.data();
        line.count = static_cast<int16_t>(boxes.size());
        line.x1 = static_cast<int16_t>(x1), line.y1 = static_cast<int16_t>(y1);
        line.x2 = static_cast<int16_t>(x2), line.y2 = static_cast<int16_t>(y2);
    }
};

class LineDrawer {
public:
    explicit LineDrawer(const char* face_file = "DejaVuSans.ttf") {
        if (FT_Init_FreeType(&library_)) return;
        // A bare file name is one of the build's test fonts.
        std::string path = face_file[0] == '/' ? "" : KORVANE_TEST_FONT_DIR "/";
        path += face_file;
        if (FT_New_Face(library_, path.c_str(), 0, &face_)) face_ = nullptr;
    }
    ~LineDrawer() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    LineDrawer(const LineDrawer&) = delete;
    LineDrawer& operator=(const LineDrawer&) = delete;
    bool ok() const { return face_ != nullptr; }

    DrawnLine Draw(const std::u32string& text, double points, int dpi, bool vertical = false, int spacing = 0,
                   const std::set<size_t>& join = {}, int margin = 6) const {
        DrawnLine d;
        if (!face_) return d;
        FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(points * 64), static_cast<FT_UInt>(dpi),
                         static_cast<FT_UInt>(dpi));
        const int em = static_cast<int>(points * dpi / 72 + 0.5);
        const int ascender = static_cast<int>(face_->size->metrics.ascender >> 6);
        d.width = vertical ? em + 2 * margin : margin * 2 + static_cast<int>(text.size()) * (em + std::max(spacing, 0));
        d.height = vertical ? margin * 2 + static_cast<int>(text.size()) * (em + std::max(spacing, 0)) : em * 3 / 2 + 2 * margin;
        d.rows.assign(static_cast<size_t>(d.Stride()) * static_cast<size_t>(d.height), 0);
        d.baseline = margin + ascender;
        int pen = margin;
        bool joined = false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!ocrtest::LoadGlyph(face_, text[i])) continue;
            const FT_GlyphSlot g = face_->glyph;
            const FT_Bitmap& bm = g->bitmap;
            const int ox = vertical ? margin + (em - static_cast<int>(bm.width)) / 2 : pen + g->bitmap_left;
            const int oy = vertical ? pen + (em - static_cast<int>(bm.rows)) / 2 : margin + ascender - g->bitmap_top;
            int x1 = 30000, y1 = 30000, x2 = -1, y2 = -1;
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x) {
                    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                    if (!(src[x >> 3] >> (7 - (x & 7)) & 1)) continue;
                    const int X = ox + static_cast<int>(x), Y = oy + static_cast<int>(y);
                    if (X < 0 || Y < 0 || X >= d.width || Y >= d.height) continue;
                    d.rows[static_cast<size_t>(Y) * d.Stride() + static_cast<size_t>(X >> 3)] |=
                        static_cast<uint8_t>(0x80 >> (X & 7));
                    x1 = std::min(x1, X), y1 = std::min(y1, Y), x2 = std::max(x2, X), y2 = std::max(y2, Y);
                }
            pen += (vertical ? em : static_cast<int>(g->advance.x >> 6)) + spacing;
            if (x2 < 0) continue;
            if (joined) {
                CharBoxNode& b = d.boxes.back();
                const int bx2 = std::max(b.x + b.width - 1, x2), by2 = std::max(b.y + b.height - 1, y2);
                b.x = static_cast<int16_t>(std::min<int>(b.x, x1)), b.y = static_cast<int16_t>(std::min<int>(b.y, y1));
                b.width = static_cast<int16_t>(bx2 - b.x + 1), b.height = static_cast<int16_t>(by2 - b.y + 1);
            } else {
                CharBoxNode b{};
                b.x = static_cast<int16_t>(x1), b.y = static_cast<int16_t>(y1);
                b.width = static_cast<int16_t>(x2 - x1 + 1), b.height = static_cast<int16_t>(y2 - y1 + 1);
                d.boxes.push_back(b);
            }
            joined = join.count(i) != 0;
        }
        d.Link(vertical ? kVerticalLine : kHorizontalLine);
        return d;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace ocrtest
