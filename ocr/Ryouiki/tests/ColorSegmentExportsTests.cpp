// The colour segmentation exports through the engine, on pages of text
// drawn with FreeType (DejaVu Sans) in a colour on a tinted ground, as
// 24-bit DIBs both bottom-up and top-down: the text blocks come back in the
// page's own pixels around the drawn ink.
#include "ocr/Ryouiki/tests/EngineFixture.h"
#include "ocr/base/ColorSegmentExports.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/tests/DrawnPage.h"
#include "platform/base/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Bgr {
    uint8_t b, g, r;
};

// The page as a packed DIB of the depth (24: the ink in `ink` on `ground`;
// 1: black on white, palette entry 0 white), rows bottom-up or top-down.
std::vector<uint8_t> PageDib(const ocrtest::DrawnPage& p, int depth, bool bottom_up, Bgr ink, Bgr ground) {
    plat::BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = p.width;
    h.biHeight = bottom_up ? p.height : -p.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(depth);
    const int palette = depth == 1 ? 8 : depth == 8 ? 1024 : 0;
    const size_t stride = (static_cast<size_t>(p.width) * depth + 31) / 32 * 4;
    std::vector<uint8_t> dib(40 + palette + stride * p.height);
    std::memcpy(dib.data(), &h, 40);
    if (depth == 1) std::memset(dib.data() + 40, 0xFF, 3);
    uint8_t* bits = dib.data() + 40 + palette;
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = bits + stride * (bottom_up ? p.height - 1 - y : y);
        for (int x = 0; x < p.width; ++x) {
            const bool black = (p.bits[static_cast<size_t>(y) * p.row_bytes + x / 8] >> (7 - x % 8)) & 1;
            if (depth == 1) {
                if (black) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else if (depth == 24) {
                const Bgr c = black ? ink : ground;
                row[3 * x] = c.b, row[3 * x + 1] = c.g, row[3 * x + 2] = c.r;
            }
        }
    }
    return dib;
}

struct Blocks {
    uint32_t status = 0;
    OcrResultSet set{};
    ~Blocks() { free_result_buffers(&set, nullptr); }
};

void Fetch(const OcrTextCounts& counts, Blocks* out) {
    ASSERT_EQ(alloc_result_arrays(counts, &out->set), 1);
    out->status = yobl_ocr_result(&out->set);
}

class ColorSegment : public ryotest::EngineSuite {
protected:
    static ocrtest::DrawnPage Draw(int dpi) {
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
        return drawer.Draw({U"Colour pages are read", U"line after line here", U"on a tinted ground"}, 12, dpi, false);
    }
    static ocrtest::InkBox Ink(const ocrtest::DrawnPage& p) {
        ocrtest::InkBox all;
        for (const auto& l : p.lines) all.Add(l);
        return all;
    }
};

// 100 dpi works at 200 dpi (its scale 4 is replaced by 2), 200 dpi at 400,
// 400 dpi as it is: at each the text blocks cover the drawn lines in the
// page's own pixels, bottom-up and top-down alike, and a top-down page's
// header is left as the caller made it.
TEST_F(ColorSegment, TextBlocksInPagePixels) {
    const Bgr blue{150, 40, 20}, cream{200, 240, 250};
    for (const int dpi : {100, 200, 400}) {
        const ocrtest::DrawnPage p = Draw(dpi);
        const ocrtest::InkBox ink = Ink(p);
        const int tolerance = dpi == 100 ? 4 : 3;
        for (const bool bottom_up : {true, false}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, bottom-up " << bottom_up);
            std::vector<uint8_t> dib = PageDib(p, 24, bottom_up, blue, cream);
            const std::vector<uint8_t> before(dib.begin(), dib.begin() + 40);
            DocumentImage page{sizeof(DocumentImage), dib.data(), dpi, {0, 0, static_cast<uint16_t>(p.width - 1),
                               static_cast<uint16_t>(p.height - 1)}, nullptr, 0, 0};
            OcrTextCounts counts{};
            ASSERT_EQ(yobl_ocr_segment_color(&page, 4, &counts), 0u);
            EXPECT_EQ(std::memcmp(before.data(), dib.data(), 40), 0);
            ASSERT_GT(OcrCountBlocks(counts), 0);
            Blocks b;
            Fetch(counts, &b);
            ASSERT_EQ(b.status, 0u);
            ocrtest::InkBox text;
            for (uint32_t i = 0; i < b.set.block_count; ++i) {
                const OcrBox& box = b.set.blocks[i].box;
                EXPECT_LT(box.x2, p.width);
                EXPECT_LT(box.y2, p.height);
                if (b.set.blocks[i].kind == 0) text.Add(box.x1, box.y1), text.Add(box.x2, box.y2);
            }
            ASSERT_FALSE(text.empty());
            EXPECT_NEAR(text.x1, ink.x1, tolerance);
            EXPECT_NEAR(text.y1, ink.y1, tolerance);
            EXPECT_NEAR(text.x2, ink.x2, tolerance);
            EXPECT_NEAR(text.y2, ink.y2, tolerance);
        }
    }
}

// Only 24-bit, uncompressed pages of nonzero size are taken; a blank page
// has no block and leaves nothing to fetch.
TEST_F(ColorSegment, PagesItDoesNotTake) {
    const ocrtest::DrawnPage p = Draw(200);
    std::vector<uint8_t> grey = PageDib(p, 8, true, {}, {});
    DocumentImage page{sizeof(DocumentImage), grey.data(), 200, {0, 0, 10, 10}, nullptr, 0, 0};
    OcrTextCounts counts{};
    EXPECT_EQ(yobl_ocr_segment_color(&page, 4, &counts), 0x40008u);
    std::vector<uint8_t> colour = PageDib(p, 24, true, {0, 0, 0}, {255, 255, 255});
    page.dib = colour.data();
    colour[16] = 1;  // compressed
    EXPECT_EQ(yobl_ocr_segment_color(&page, 4, &counts), 0x40008u);
    colour[16] = 0;
    std::memset(colour.data() + 4, 0, 4);  // no width
    EXPECT_EQ(yobl_ocr_segment_color(&page, 4, &counts), 0x40008u);
    EXPECT_EQ(yobl_ocr_segment_color(nullptr, 4, &counts), 0x40008u);

    ocrtest::DrawnPage blank = p;
    std::fill(blank.bits.begin(), blank.bits.end(), 0);
    std::vector<uint8_t> empty = PageDib(blank, 24, false, {0, 0, 0}, {230, 230, 230});
    page.dib = empty.data();
    EXPECT_EQ(yobl_ocr_segment_color(&page, 4, &counts), 0x40008u);
    OcrTextCounts one{0, 0, 1u << 16};
    Blocks b;
    Fetch(one, &b);
    EXPECT_EQ(b.status, kOcrCatArgs | kOcrBadRegion);
}

// The regions of the layout analysis as blocks: a 1-bit page and the same
// page in colour give text blocks around the drawn lines; the analysis's
// refusal (a page resolution out of its range) is passed on.
TEST_F(ColorSegment, LayoutRegionsAsBlocks) {
    const ocrtest::DrawnPage p = Draw(300);
    const ocrtest::InkBox ink = Ink(p);
    for (const int depth : {1, 24}) {
        SCOPED_TRACE(depth);
        std::vector<uint8_t> dib = PageDib(p, depth, true, {40, 40, 40}, {235, 235, 235});
        DocumentImage page{sizeof(DocumentImage), dib.data(), 300, {0, 0, static_cast<uint16_t>(p.width - 1),
                           static_cast<uint16_t>(p.height - 1)}, nullptr, 0, 0};
        OcrTextCounts counts{};
        ASSERT_EQ(yobl_ocr_segment_color2(&page, 0, &counts), 0u);
        ASSERT_GT(OcrCountBlocks(counts), 0);
        Blocks b;
        Fetch(counts, &b);
        ASSERT_EQ(b.status, 0u);
        ocrtest::InkBox text;
        for (uint32_t i = 0; i < b.set.block_count; ++i)
            if (b.set.blocks[i].kind == 0) text.Add(b.set.blocks[i].box.x1, b.set.blocks[i].box.y1),
                                           text.Add(b.set.blocks[i].box.x2, b.set.blocks[i].box.y2);
        ASSERT_FALSE(text.empty());
        EXPECT_NEAR(text.x1, ink.x1, 4);
        EXPECT_NEAR(text.y1, ink.y1, 4);
        EXPECT_NEAR(text.x2, ink.x2, 4);
        EXPECT_NEAR(text.y2, ink.y2, 4);
        page.resolution = 5000;
        EXPECT_EQ(yobl_ocr_segment_color2(&page, 0, &counts), 0x40008u);
    }
}

// White words cut out of a black panel on a 1-bit page come back as a
// block of kind 6 around the words (3-pixel tolerance), beside the panel
// itself and a black line of kind 0 below it.
TEST_F(ColorSegment, ReversePrintOfABilevelPageIsKindSix) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    const ocrtest::DrawnPage words = drawer.Draw({U"WHITE ON BLACK"}, 14, 300, false);
    const ocrtest::DrawnPage plain = drawer.Draw({U"Black on white below"}, 14, 300, false);
    ocrtest::DrawnPage p;
    p.width = 1400, p.height = 700, p.row_bytes = 176;
    p.bits.assign(static_cast<size_t>(p.row_bytes) * p.height, 0);
    const int px1 = 100, py1 = 150, px2 = px1 + words.width + 60, py2 = py1 + words.height + 60;
    p.Fill(px1, py1, px2, py2);
    const auto ink = [](const ocrtest::DrawnPage& d, int x, int y) {
        return (d.bits[static_cast<size_t>(y) * d.row_bytes + x / 8] >> (7 - x % 8)) & 1;
    };
    for (int y = 0; y < words.height; ++y)
        for (int x = 0; x < words.width; ++x)
            if (ink(words, x, y)) {
                const int X = px1 + 30 + x, Y = py1 + 30 + y;
                p.bits[static_cast<size_t>(Y) * p.row_bytes + X / 8] &= static_cast<uint8_t>(~(0x80 >> (X % 8)));
            }
    const int ly = py2 + 100;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            if (ink(plain, x, y)) p.Set(px1 + x, ly + y);
    const ocrtest::InkBox& white = words.lines[0];
    std::vector<uint8_t> dib = PageDib(p, 1, true, {}, {});
    DocumentImage page{sizeof(DocumentImage), dib.data(), 300, {0, 0, static_cast<uint16_t>(p.width - 1),
                       static_cast<uint16_t>(p.height - 1)}, nullptr, 0, 0};
    OcrTextCounts counts{};
    ASSERT_EQ(yobl_ocr_segment_color2(&page, 0, &counts), 0u);
    Blocks b;
    Fetch(counts, &b);
    ASSERT_EQ(b.status, 0u);
    int reversed = 0, text_below = 0;
    for (uint32_t i = 0; i < b.set.block_count; ++i) {
        const OcrBlockResult& r = b.set.blocks[i];
        if (r.kind == 6) {
            ++reversed;
            EXPECT_NEAR(r.box.x1, px1 + 30 + white.x1, 3);
            EXPECT_NEAR(r.box.y1, py1 + 30 + white.y1, 3);
            EXPECT_NEAR(r.box.x2, px1 + 30 + white.x2, 3);
            EXPECT_NEAR(r.box.y2, py1 + 30 + white.y2, 3);
        }
        text_below += r.kind == 0 && r.box.y1 >= ly;
    }
    EXPECT_EQ(reversed, 1);
    EXPECT_EQ(text_below, 1);
}

}  // namespace
