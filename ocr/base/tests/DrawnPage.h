// A page of text drawn by code: lines of characters of one face rendered
// with FreeType into a 1-bit page (rows 32-bit aligned, 1 = black), as
// horizontal lines top to bottom or vertical columns right to left, with the
// ink box of every character and of every line kept as the truth.
#pragma once

#include "ocr/base/OcrRecords.h"
#include "ocr/base/tests/GlyphLoad.h"
#include "ocr/dictbuild/VerticalForms.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ocrtest {

struct InkBox {
    int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
    bool empty() const { return x2 < 0; }
    void Add(int x, int y) { x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y); }
    void Add(const InkBox& b) {
        if (!b.empty()) Add(b.x1, b.y1), Add(b.x2, b.y2);
    }
};

struct DrawnPage {
    int width = 0, height = 0, row_bytes = 0, dpi = 300;
    std::vector<uint8_t> bits;
    std::vector<std::vector<InkBox>> chars;  // per line, the ink box of each character drawn (spaces skipped)
    std::vector<InkBox> lines;

    void Set(int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        bits[static_cast<size_t>(y) * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) Set(x, y);
    }
    OcrBitImage Image() const {
        return {static_cast<uint32_t>(dpi) | static_cast<uint32_t>(row_bytes) << 16,
                static_cast<uint32_t>(height),
                bits.data(),
                0,
                static_cast<uint32_t>(width - 1) | static_cast<uint32_t>(height - 1) << 16,
                nullptr,
                0};
    }
};

class PageDrawer {
public:
    // FILE@FAMILY picks a face of a collection by its family name.
    explicit PageDrawer(const std::string& face_path) {
        if (FT_Init_FreeType(&library_)) return;
        std::string path = face_path, family;
        const size_t at = path.rfind('@'), slash = path.rfind('/');
        if (at != std::string::npos && (slash == std::string::npos || at > slash)) {
            family = path.substr(at + 1);
            path.resize(at);
        }
        for (FT_Long index = 0;; ++index) {
            if (FT_New_Face(library_, path.c_str(), index, &face_)) {
                face_ = nullptr;
                return;
            }
            if (family.empty() || (face_->family_name && family == face_->family_name)) return;
            const FT_Long count = face_->num_faces;
            FT_Done_Face(face_);
            face_ = nullptr;
            if (index + 1 >= count) return;
        }
    }
    ~PageDrawer() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    PageDrawer(const PageDrawer&) = delete;
    PageDrawer& operator=(const PageDrawer&) = delete;
    bool ok() const { return face_ != nullptr; }

    // Tuning only: every Latin character's advance (spaces apart) is drawn
    // `pixels` shorter, as tightly set or kerned print puts its letters;
    // 0 (the default) draws the face's own advances.
    void set_latin_tightening(int pixels) { tighten_ = std::max(0, pixels); }
    // Tuning only: every comma of a horizontal line is drawn as the face's
    // straight quote with its foot `below` pixels under the baseline, the
    // short wedge of a face whose comma hangs little below it; -1 (the
    // default) draws the comma.
    void set_comma_as_quote(int below) { comma_quote_ = std::max(-1, below); }
    // The distance of Draw's lines in per cent of the em (200 by default;
    // the comparison tool's pages set lines 150 apart, where the ascenders
    // and descenders of a handwriting face touch).
    void set_line_pitch(int percent) { pitch_percent_ = std::max(100, percent); }

    // Draws the lines (UTF-32) at the size; vertical text runs top to bottom
    // in columns from the right. `shear` moves each character down by
    // shear x its x (a slanted page).
    DrawnPage Draw(const std::vector<std::u32string>& text, double points, int dpi, bool vertical,
                   double shear = 0.0) const {
        DrawnPage page;
        page.dpi = dpi;
        if (!face_) return page;
        FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(points * 64), static_cast<FT_UInt>(dpi),
                         static_cast<FT_UInt>(dpi));
        const int em = static_cast<int>(points * dpi / 72 + 0.5);
        const int margin = em;
        const int ascender = static_cast<int>(face_->size->metrics.ascender >> 6);
        const int pitch = em * pitch_percent_ / 100;  // line (column) spacing
        size_t longest = 0;
        for (const auto& l : text) longest = std::max(longest, l.size());
        const int along = margin * 2 + static_cast<int>(longest) * em;
        const int across = margin * 2 + static_cast<int>(text.size()) * pitch;
        page.width = vertical ? across : along;
        page.height = vertical ? along : across + static_cast<int>(shear * along);
        page.row_bytes = (page.width + 31) / 32 * 4;
        page.bits.assign(static_cast<size_t>(page.row_bytes) * page.height, 0);
        for (size_t li = 0; li < text.size(); ++li) {
            std::vector<InkBox> boxes;
            InkBox line_box;
            int pen = margin;
            for (char32_t ch : text[li]) {
                const bool quote = !vertical && ch == U',' && comma_quote_ >= 0;
                if (!LoadGlyph(face_, quote ? U'\'' : ch)) continue;
                const FT_GlyphSlot g = face_->glyph;
                const FT_Bitmap& bm = g->bitmap;
                int ox, oy;
                if (quote) {
                    ox = pen + g->bitmap_left;
                    oy = margin + static_cast<int>(li) * pitch + ascender + comma_quote_ - static_cast<int>(bm.rows);
                } else if (vertical) {
                    const int column_left = page.width - margin - static_cast<int>(li + 1) * pitch + (pitch - em) / 2;
                    ox = column_left + (em - static_cast<int>(bm.width)) / 2;
                    oy = pen + (em - static_cast<int>(bm.rows)) / 2;
                } else {
                    ox = pen + g->bitmap_left;
                    oy = margin + static_cast<int>(li) * pitch + ascender - g->bitmap_top;
                }
                const int dy = static_cast<int>(shear * (vertical ? 0 : pen));
                InkBox box;
                for (unsigned y = 0; y < bm.rows; ++y)
                    for (unsigned x = 0; x < bm.width; ++x) {
                        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                        if (!(src[x >> 3] >> (7 - (x & 7)) & 1)) continue;
                        const int X = ox + static_cast<int>(x), Y = oy + dy + static_cast<int>(y);
                        page.Set(X, Y);
                        box.Add(X, Y);
                    }
                pen += vertical ? em : Advance(ch, g);
                if (ch == U' ' || box.empty()) continue;
                boxes.push_back(box);
                line_box.Add(box);
            }
            page.chars.push_back(boxes);
            page.lines.push_back(line_box);
        }
        return page;
    }

    // Draws the columns (UTF-32) at the size, from the right, each character
    // in an em cell with its origin centred across the column and its
    // baseline at 7/8 of the cell, in the form a column prints it: brackets,
    // bars and dashes turned a quarter clockwise about the cell's centre, the
    // comma and stop marks and the small kana moved to the cell's upper right.
    DrawnPage DrawColumns(const std::vector<std::u32string>& text, double points, int dpi) const {
        DrawnPage page;
        page.dpi = dpi;
        if (!face_) return page;
        FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(points * 64), static_cast<FT_UInt>(dpi),
                         static_cast<FT_UInt>(dpi));
        const int em = static_cast<int>(points * dpi / 72 + 0.5);
        const int margin = em, pitch = em * 2;
        size_t longest = 0;
        for (const auto& l : text) longest = std::max(longest, l.size());
        page.width = margin * 2 + static_cast<int>(text.size()) * pitch;
        page.height = margin * 2 + static_cast<int>(longest) * em;
        page.row_bytes = (page.width + 31) / 32 * 4;
        page.bits.assign(static_cast<size_t>(page.row_bytes) * page.height, 0);
        for (size_t li = 0; li < text.size(); ++li) {
            std::vector<InkBox> boxes;
            InkBox line_box;
            const int cx = page.width - margin - static_cast<int>(li + 1) * pitch + (pitch - em) / 2;
            int cy = margin;
            for (char32_t ch : text[li]) {
                if (!LoadGlyph(face_, ch)) continue;
                const FT_GlyphSlot g = face_->glyph;
                const FT_Bitmap& bm = g->bitmap;
                const int left = (em - static_cast<int>(g->advance.x >> 6)) / 2 + g->bitmap_left;
                const int top = em * 7 / 8 - g->bitmap_top;
                const VerticalForm form = vertical_form(ch);
                auto ink = [&](unsigned x, unsigned y) {
                    return (bm.buffer[static_cast<ptrdiff_t>(y) * bm.pitch + (x >> 3)] >> (7 - (x & 7)) & 1) != 0;
                };
                InkBox own;  // in the cell
                for (unsigned y = 0; y < bm.rows; ++y)
                    for (unsigned x = 0; x < bm.width; ++x)
                        if (ink(x, y)) own.Add(left + static_cast<int>(x), top + static_cast<int>(y));
                const int dx = form == VerticalForm::kMoved ? em - 1 - (own.x1 + own.x2) : 0;
                const int dy = form == VerticalForm::kMoved ? em - 1 - (own.y1 + own.y2) : 0;
                InkBox box;
                for (unsigned y = 0; y < bm.rows; ++y)
                    for (unsigned x = 0; x < bm.width; ++x) {
                        if (!ink(x, y)) continue;
                        const int X = left + static_cast<int>(x), Y = top + static_cast<int>(y);
                        const int px = form == VerticalForm::kTurned ? cx + em - 1 - Y : cx + X + dx;
                        const int py = form == VerticalForm::kTurned ? cy + X : cy + Y + dy;
                        page.Set(px, py);
                        box.Add(px, py);
                    }
                cy += em;
                if (box.empty()) continue;
                boxes.push_back(box);
                line_box.Add(box);
            }
            page.chars.push_back(boxes);
            page.lines.push_back(line_box);
        }
        return page;
    }

    // Draws one horizontal run of text into the page with its pen at x and
    // its top at `top`; the ink boxes of its characters (spaces skipped).
    // The run's advance goes to *end when given.
    std::vector<InkBox> Put(DrawnPage& page, int x, int top, const std::u32string& text, double points,
                            int* end = nullptr) const {
        std::vector<InkBox> boxes;
        if (!face_) return boxes;
        FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(points * 64), static_cast<FT_UInt>(page.dpi),
                         static_cast<FT_UInt>(page.dpi));
        const int ascender = static_cast<int>(face_->size->metrics.ascender >> 6);
        int pen = x;
        for (char32_t ch : text) {
            if (!LoadGlyph(face_, ch)) continue;
            const FT_GlyphSlot g = face_->glyph;
            const FT_Bitmap& bm = g->bitmap;
            const int ox = pen + g->bitmap_left, oy = top + ascender - g->bitmap_top;
            InkBox box;
            for (unsigned y = 0; y < bm.rows; ++y) {
                const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                for (unsigned px = 0; px < bm.width; ++px)
                    if (src[px >> 3] >> (7 - (px & 7)) & 1) {
                        page.Set(ox + static_cast<int>(px), oy + static_cast<int>(y));
                        box.Add(ox + static_cast<int>(px), oy + static_cast<int>(y));
                    }
            }
            pen += Advance(ch, g);
            if (ch != U' ' && !box.empty()) boxes.push_back(box);
        }
        if (end) *end = pen;
        return boxes;
    }

private:
    int Advance(char32_t ch, FT_GlyphSlot g) const {
        const int a = static_cast<int>(g->advance.x >> 6);
        const bool latin = ch > U' ' && ch < 0x0250;
        return latin && tighten_ > 0 ? std::max(1, a - tighten_) : a;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int tighten_ = 0;
    int comma_quote_ = -1;
    int pitch_percent_ = 200;
};

// The page as a packed 1-bit DIB (a 40-byte header, a black-and-white
// palette, rows bottom-up), as a caller hands a page image to the engine.
inline std::vector<uint8_t> PageDib(const DrawnPage& page) {
    const int stride = (page.width + 31) / 32 * 4;
    std::vector<uint8_t> d(48 + static_cast<size_t>(stride) * page.height, 0);
    const int32_t v[] = {40, page.width, page.height};
    std::memcpy(d.data(), v, sizeof v);
    d[12] = 1, d[14] = 1;
    const int32_t ppm = static_cast<int32_t>(page.dpi * 100 / 2.54 + 0.5);
    std::memcpy(d.data() + 24, &ppm, 4);
    std::memcpy(d.data() + 28, &ppm, 4);
    d[40] = d[41] = d[42] = 0xFF;
    for (int y = 0; y < page.height; ++y)
        std::memcpy(d.data() + 48 + static_cast<size_t>(page.height - 1 - y) * stride,
                    page.bits.data() + static_cast<size_t>(y) * page.row_bytes, static_cast<size_t>(stride));
    return d;
}

// The share of the truth read in order (the longest common subsequence over
// the truth's length): how much of a value the recognition got right.
inline double Matched(const std::string& read, const std::string& truth) {
    std::vector<std::vector<int>> t(read.size() + 1, std::vector<int>(truth.size() + 1, 0));
    for (size_t i = 1; i <= read.size(); ++i)
        for (size_t j = 1; j <= truth.size(); ++j)
            t[i][j] = read[i - 1] == truth[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    return truth.empty() ? 0.0 : static_cast<double>(t[read.size()][truth.size()]) / truth.size();
}

// The page as a bottom-up 24-bit DIB, black on white.
inline std::vector<uint8_t> PageDib24(const DrawnPage& p) {
    const size_t stride = (static_cast<size_t>(p.width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + stride * p.height, 0xFF);
    std::fill_n(dib.begin(), 40, 0);
    const uint32_t header = 40;
    const uint16_t planes = 1, bits = 24;
    std::memcpy(&dib[0], &header, 4);
    std::memcpy(&dib[4], &p.width, 4);
    std::memcpy(&dib[8], &p.height, 4);
    std::memcpy(&dib[12], &planes, 2);
    std::memcpy(&dib[14], &bits, 2);
    // Raw pointers and whole white bytes skipped: the tests' builds are
    // unoptimised, and this runs for every pixel of every drawn page.
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = dib.data() + 40 + stride * (p.height - 1 - y);
        const uint8_t* src = p.bits.data() + static_cast<size_t>(y) * p.row_bytes;
        for (int x0 = 0; x0 < p.width; x0 += 8) {
            const unsigned byte = src[x0 / 8];
            if (!byte) continue;
            for (int x = x0; x < x0 + 8 && x < p.width; ++x)
                if (byte & (0x80u >> (x - x0))) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0;
        }
    }
    return dib;
}

// The page as a bottom-up 8-bit grey DIB, ink 0 on paper 255, as a grey
// scan of a printed page is delivered.
inline std::vector<uint8_t> PageDib8(const DrawnPage& p) {
    const size_t stride = static_cast<size_t>((p.width + 3) / 4 * 4);
    std::vector<uint8_t> dib(40 + 1024 + stride * static_cast<size_t>(p.height), 0xFF);
    std::fill_n(dib.begin(), 40, 0);
    const int32_t v[] = {40, p.width, p.height};
    std::memcpy(dib.data(), v, sizeof v);
    dib[12] = 1, dib[14] = 8;
    for (int i = 0; i < 256; ++i) {
        dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = static_cast<uint8_t>(i);
        dib[43 + 4 * i] = 0;
    }
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = dib.data() + 40 + 1024 + stride * static_cast<size_t>(p.height - 1 - y);
        const uint8_t* src = p.bits.data() + static_cast<size_t>(y) * p.row_bytes;
        for (int x0 = 0; x0 < p.width; x0 += 8) {
            const unsigned byte = src[x0 / 8];
            if (!byte) continue;
            for (int x = x0; x < x0 + 8 && x < p.width; ++x)
                if (byte & (0x80u >> (x - x0))) row[x] = 0;
        }
    }
    return dib;
}

}  // namespace ocrtest
