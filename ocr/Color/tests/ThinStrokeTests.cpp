// Thin strokes of a drawn page through the bitmap text image: a 300 dpi page
// reduced 2:1 by nearest sampling as the keyword export reduces it, given at
// 150 dpi as 24 bits. A hyphen or a bar three pixels thick keeps one row in
// the reduced page on one phase of the sampling; it must still reach the text
// image on every phase.
#include "ocr/Color/ColourTextImage.h"
#include "ocr/Color/TextImage.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

bool Bit(const uint8_t* bits, int row_bytes, int x, int y) {
    return bits[static_cast<size_t>(y) * row_bytes + x / 8] & (0x80 >> (x % 8));
}

ocrtest::DrawnPage Shifted(const ocrtest::DrawnPage& p, int dx, int dy) {
    ocrtest::DrawnPage q = p;
    std::fill(q.bits.begin(), q.bits.end(), 0);
    for (int y = 0; y + dy < p.height; ++y)
        for (int x = 0; x + dx < p.width; ++x)
            if (Bit(p.bits.data(), p.row_bytes, x, y)) q.Set(x + dx, y + dy);
    for (auto& line : q.chars)
        for (auto& b : line) b.x1 += dx, b.x2 += dx, b.y1 += dy, b.y2 += dy;
    return q;
}

// Set pixels of the text image (bottom-up, as the reduced page) inside a box
// of page rows and columns (top first); text and page share their pixel grid.
int InkIn(const std::vector<uint8_t>& text, int row_bytes, int rows, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += Bit(text.data(), row_bytes, x, rows - 1 - y);
    return n;
}

// A drawn 300 dpi page reduced 2:1 as the keyword export reduces it, and
// its bitmap text image at the scale the reduced resolution gives (150 dpi:
// 2, so reduced pixel (x, y) of the rows in memory lands on text pixel
// (2x, 2y)). The reduced page is kept for the caller to compare against.
struct ReducedText {
    explicit ReducedText(const ocrtest::DrawnPage& page) {
        const std::vector<uint8_t> dib = ocrtest::PageDib24(page);
        reduced = bmi_reduce(dib.data(), 2, 0);
        if (!reduced) return;
        std::memcpy(&w, static_cast<uint8_t*>(reduced) + 4, 4);
        std::memcpy(&h, static_cast<uint8_t*>(reduced) + 8, 4);
        uint32_t tw = 0, size = 0;
        yobl_ocr_ExtractTextPara(150, static_cast<uint32_t>(w), static_cast<uint32_t>(h), &para, &tw, &th, &size);
        text.assign(size, 0);
        status = yobl_ocr_BitmapToTextImg(reduced, pixels(), 0, para, text.data());
        row_bytes = th ? static_cast<int>(size / th) : 0;
    }
    ~ReducedText() {
        if (reduced) OCR_FREE(reduced);
    }
    ReducedText(const ReducedText&) = delete;
    ReducedText& operator=(const ReducedText&) = delete;
    const uint8_t* pixels() const { return bmi_bits(static_cast<const void*>(reduced)); }
    void* reduced = nullptr;
    int32_t w = 0, h = 0;
    TextImgPara para{};
    uint32_t th = 0;
    std::vector<uint8_t> text;
    int row_bytes = 0;
    uint32_t status = 1;
};

TEST(ThinStrokes, HyphensAndBarsOfAReducedPageReachTheTextImage) {
    for (const std::string& face : {std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf"),
                                   std::string(KORVANE_HELD_OUT_JAPANESE_FACE)}) {
        ocrtest::PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok()) << face;
        for (double points : {10.0, 12.0}) {
            const ocrtest::DrawnPage drawn = drawer.Draw({U"TEL 05-7183", U"TOTAL 0"}, points, 300, false);
            for (int phase = 0; phase < 4; ++phase) {
                const std::string at = face + " " + std::to_string(points) + " pt, phase " + std::to_string(phase);
                const ocrtest::DrawnPage page = Shifted(drawn, phase & 1, phase >> 1);
                const ReducedText r(page);
                ASSERT_NE(r.reduced, nullptr);
                ASSERT_EQ(r.para.scale, 2);
                ASSERT_EQ(r.status, 0u) << at;
                const std::vector<uint8_t>& text = r.text;
                const int rb = r.row_bytes, rows = static_cast<int>(r.th);
                // The hyphen: ink over most of its width.
                const ocrtest::InkBox hy = page.chars[0][5];
                int columns = 0;
                for (int x = hy.x1; x <= hy.x2; ++x) columns += InkIn(text, rb, rows, x, hy.y1 - 1, x, hy.y2 + 1) > 0;
                EXPECT_GE(columns * 3, (hy.x2 - hy.x1 + 1) * 2) << at << ": hyphen";
                // The T's bar: ink left of its stem, on the bar's rows.
                const ocrtest::InkBox t = page.chars[1][0];
                EXPECT_GT(InkIn(text, rb, rows, t.x1, t.y1 - 1, t.x1 + (t.x2 - t.x1) / 4, t.y1 + 3), 4) << at << ": bar";
            }
        }
    }
}

// The stems of a mincho face (the "1", the verticals of "計" and "口") keep a
// single column of the reduced page on one phase of the sampling or another;
// every black pixel of the reduced page must be set at its place in the text
// image, the columns one pixel wide as the rows.
TEST(ThinStrokes, EveryBlackPixelOfAReducedMinchoPageReachesTheTextImage) {
    ocrtest::PageDrawer drawer("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    ASSERT_TRUE(drawer.ok());
    for (double points : {10.0, 12.0}) {
        const ocrtest::DrawnPage drawn = drawer.Draw({U"合計 1,234 口"}, points, 300, false);
        for (int phase = 0; phase < 4; ++phase) {
            const ocrtest::DrawnPage page = Shifted(drawn, phase & 1, phase >> 1);
            const ReducedText r(page);
            ASSERT_NE(r.reduced, nullptr);
            ASSERT_EQ(r.status, 0u);
            const std::vector<uint8_t>& text = r.text;
            const uint8_t* pixels = r.pixels();
            const int w = r.w, h = r.h;
            const int stride = (w * 3 + 3) / 4 * 4, rb = r.row_bytes;
            int black = 0, missing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (pixels[static_cast<size_t>(y) * stride + 3 * x] != 0) continue;
                    ++black;
                    missing += !Bit(text.data(), rb, 2 * x, 2 * y);
                }
            EXPECT_GT(black, 100);
            EXPECT_EQ(missing, 0) << points << " pt, phase " << phase << ": " << black << " black";
        }
    }
}

}  // namespace
