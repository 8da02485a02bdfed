// Grey pages of real text for the orientation stages' tests and benchmark:
// words drawn with FreeType in DejaVu Sans (the build's tests/fonts copy of
// fonts-dejavu-core) and Japanese in IPA Gothic (fonts-ipafont-gothic),
// horizontally or stacked in vertical columns, on light paper.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orient_test {

inline constexpr const char* kJapaneseFace = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct Page {
    Page(int32_t w, int32_t h, uint8_t paper = 235) : width(w), height(h), pixels(static_cast<size_t>(w) * h, paper) {}
    uint8_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    void Box(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t v) {
        for (int32_t j = std::max(0, y); j < std::min(height, y + h); ++j)
            for (int32_t i = std::max(0, x); i < std::min(width, x + w); ++i) At(i, j) = v;
    }
    // A photo-like area: smooth shading with grain.
    void Photo(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t seed = 3) {
        std::mt19937 rng(seed);
        for (int32_t j = std::max(0, y); j < std::min(height, y + h); ++j)
            for (int32_t i = std::max(0, x); i < std::min(width, x + w); ++i)
                At(i, j) = static_cast<uint8_t>(std::clamp(60 + (i - x) * 120 / w + (j - y) * 40 / h +
                                                               static_cast<int32_t>(rng() % 60) - 30, 0, 255));
    }
    // Scattered dark specks of one or two pixels.
    void Specks(int32_t count, uint32_t seed = 5) {
        std::mt19937 rng(seed);
        for (int32_t k = 0; k < count; ++k) Box(static_cast<int32_t>(rng() % width), static_cast<int32_t>(rng() % height), 1 + rng() % 2, 1 + rng() % 2, 30);
    }
    // 0 ink / 255 background by a fixed threshold.
    std::vector<uint8_t> Binary() const {
        std::vector<uint8_t> b(pixels.size());
        for (size_t i = 0; i < b.size(); ++i) b[i] = pixels[i] < 140 ? 0 : 255;
        return b;
    }
    int32_t width, height;
    std::vector<uint8_t> pixels;
};

class TextDrawer {
public:
    explicit TextDrawer(const std::string& face) {
        if (FT_Init_FreeType(&library_)) return;
        const std::string path = face[0] == '/' ? face : std::string(KORVANE_TEST_FONT_DIR "/") + face;
        if (FT_New_Face(library_, path.c_str(), 0, &face_)) face_ = nullptr;
    }
    ~TextDrawer() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    TextDrawer(const TextDrawer&) = delete;
    TextDrawer& operator=(const TextDrawer&) = delete;
    bool ok() const { return face_ != nullptr; }

    // Draws text from (x, y): y is the top of the line box. Horizontal text
    // advances along x with its baseline at y + 0.8 px; vertical text
    // stacks the characters downwards, each in a px x px cell. Returns the
    // end position along the line.
    int32_t Draw(Page& page, int32_t x, int32_t y, const std::u32string& text, int32_t px, bool vertical = false,
                 uint8_t ink = 25, int32_t limit = 1 << 30) {
        if (!face_) return x;
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px));
        int32_t pen = vertical ? y : x;
        for (char32_t ch : text) {
            if (FT_Load_Char(face_, ch, FT_LOAD_RENDER)) continue;
            const FT_GlyphSlot g = face_->glyph;
            const int32_t adv = vertical ? px + px / 8 : static_cast<int32_t>(g->advance.x >> 6);
            if (pen + adv > limit) break;
            const int32_t ox = vertical ? x + (px - static_cast<int32_t>(g->bitmap.width)) / 2 : pen + g->bitmap_left;
            const int32_t oy = vertical ? pen + px * 7 / 8 - g->bitmap_top : y + px * 8 / 10 - g->bitmap_top;
            for (unsigned r = 0; r < g->bitmap.rows; ++r)
                for (unsigned c = 0; c < g->bitmap.width; ++c) {
                    const int32_t X = ox + static_cast<int32_t>(c), Y = oy + static_cast<int32_t>(r);
                    if (X < 0 || Y < 0 || X >= page.width || Y >= page.height) continue;
                    const int32_t a = g->bitmap.buffer[static_cast<ptrdiff_t>(r) * g->bitmap.pitch + c];
                    uint8_t& p = page.At(X, Y);
                    p = static_cast<uint8_t>(std::min<int32_t>(p, p - (p - ink) * a / 255));
                }
            pen += adv;
        }
        return pen;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

inline const std::u32string kLatin =
    U"The quick brown fox jumps over the lazy dog while seven wizards quietly judge boxing matches and "
    U"a jovial mover packs my box with five dozen liquor jugs before the night is over again";
inline const std::u32string kJapanese =
    U"日本語の文章を縦に書いて読みやすさを確かめます。春の朝は空が明るく、川の水は静かに流れていく。"
    U"私たちは駅まで歩き、新しい本を買いました。";

// Paragraphs of horizontal text: columns of lines of px pixels, line pitch
// 1.6 px, left-aligned, in [x0, x1).
inline void DrawColumn(TextDrawer& d, Page& page, int32_t x0, int32_t x1, int32_t y0, int32_t lines, int32_t px,
                       size_t offset = 0) {
    for (int32_t i = 0; i < lines; ++i) {
        const size_t from = (offset + static_cast<size_t>(i) * 37) % (kLatin.size() / 2);
        d.Draw(page, x0, y0 + i * (px * 16 / 10), kLatin.substr(from), px, false, 25, x1);
    }
}

// Vertical columns of Japanese, read right to left, from x1 leftwards, a
// pitch of pitch10 / 10 characters apart; every other column starts half a
// character lower (as after an indent), so that the rows do not line up.
inline void DrawVerticalColumns(TextDrawer& d, Page& page, int32_t x1, int32_t y0, int32_t y1, int32_t columns,
                                int32_t px, int32_t pitch10 = 22) {
    for (int32_t i = 0; i < columns; ++i) {
        const size_t from = (static_cast<size_t>(i) * 11) % (kJapanese.size() / 2);
        d.Draw(page, x1 - px - i * (px * pitch10 / 10), y0 + (i % 2) * px / 2, kJapanese.substr(from), px, true, 25,
               y1);
    }
}

// The page turned by `turns` quarter turns clockwise.
inline Page TurnedPage(const Page& p, int32_t turns) {
    Page cur = p;
    for (int32_t t = 0; t < turns; ++t) {
        Page next(cur.height, cur.width);
        for (int32_t r = 0; r < next.height; ++r)
            for (int32_t c = 0; c < next.width; ++c)
                next.At(c, r) = cur.pixels[static_cast<size_t>(cur.height - 1 - c) * cur.width + r];
        cur = next;
    }
    return cur;
}

}  // namespace orient_test
