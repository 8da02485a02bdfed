// Frame-line removal from cell windows, on 1-bit pages drawn by code: a cell
// framed by four ruled lines with text inside, touching a border or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RemoveLineImage.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

struct CellPage {
    int w = 200, h = 160, rb = 28;
    std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(rb) * h, 0);
    DocRuledLine left{}, top{}, right{}, bottom{};
    DocNode node{};
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) bits[static_cast<size_t>(y) * rb + x / 8] |= 0x80 >> (x % 8);
    }
    // A frame of 3-pixel lines around (x1, y1)-(x2, y2).
    CellPage(int x1, int y1, int x2, int y2) {
        Fill(x1, y1, x2, y1 + 2);
        Fill(x1, y2 - 2, x2, y2);
        Fill(x1, y1, x1 + 2, y2);
        Fill(x2 - 2, y1, x2, y2);
        top.box = {uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y1 + 2)};
        bottom.box = {uint16_t(x1), uint16_t(y2 - 2), uint16_t(x2), uint16_t(y2)};
        left.box = {uint16_t(x1), uint16_t(y1), uint16_t(x1 + 2), uint16_t(y2)};
        right.box = {uint16_t(x2 - 2), uint16_t(y1), uint16_t(x2), uint16_t(y2)};
        node.border_left = &left, node.border_top = &top, node.border_right = &right, node.border_bottom = &bottom;
        node.box = {uint16_t(x1 + 3), uint16_t(y1 + 3), uint16_t(x2 - 3), uint16_t(y2 - 3)};
    }
    // A touched line lists the cell's node; any side may be touched.
    ~CellPage() {
        for (DocRuledLine* l : {&left, &top, &right, &bottom}) OCR_FREE(l->nodes);
    }
    CellPage(const CellPage&) = delete;
    CellPage& operator=(const CellPage&) = delete;
    OcrBitImage Page() {
        return OcrBitImage{300u | static_cast<uint32_t>(rb) << 16, static_cast<uint32_t>(h), bits.data(), 0, 0,
                           nullptr, 0};
    }
    OcrImageWindow Window() {
        const int x1 = node.box.x1 & ~7;
        return OcrImageWindow{bits.data() + static_cast<size_t>(node.box.y1) * rb + x1 / 8,
                              ((node.box.x2 - x1) / 8 + 1) * 8, node.box.y2 - node.box.y1 + 1, rb, x1, node.box.y1};
    }
};

bool At(const OcrImageWindow& w, int px, int py) {
    const int x = px - w.origin_x, y = py - w.origin_y;
    if (x < 0 || y < 0 || x >= w.width || y >= w.rows) return false;
    return (w.first[static_cast<size_t>(y) * w.row_bytes + x / 8] & (0x80 >> (x % 8))) != 0;
}
int Ink(const OcrImageWindow& w) {
    int n = 0;
    for (int y = 0; y < w.rows; ++y)
        for (int x = 0; x < w.width; ++x) n += At(w, w.origin_x + x, w.origin_y + y);
    return n;
}

TEST(RemoveFrameLines, SmallFramesAreLeftAlone) {
    // 300 dpi: a frame 17 pixels wide is left, 18 is processed.
    for (int width : {17, 18}) {
        CellPage p(40, 40, 40 + width - 1, 120);
        OcrBitImage page = p.Page();
        OcrImageWindow win = p.Window();
        const OcrImageWindow before = win;
        uint8_t* owned = nullptr;
        ASSERT_EQ(remove_frame_lines(page, &win, &p.node, &owned), 0);
        if (width == 17) {
            EXPECT_EQ(owned, nullptr);
            EXPECT_EQ(win.first, before.first);
        } else {
            EXPECT_NE(owned, nullptr);
        }
        OCR_FREE(owned);
    }
}

TEST(RemoveFrameLines, TextStaysAndBordersGo) {
    struct Case {
        const char* name;
        bool touch_top;
    };
    for (const Case c : {Case{"text touching no border", false}, Case{"text touching the top border", true}}) {
        SCOPED_TRACE(c.name);
        CellPage p(20, 20, 179, 139);
        p.Fill(60, 60, 69, 100);  // a stroke of text
        p.Fill(100, 70, 130, 79);
        if (c.touch_top) p.Fill(150, 23, 153, 90);  // a stroke hanging from the top line
        OcrBitImage page = p.Page();
        OcrImageWindow win = p.Window();
        uint8_t* owned = nullptr;
        ASSERT_EQ(remove_frame_lines(page, &win, &p.node, &owned), 0);
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(win.first, owned);
        // The text is whole; nothing of the four lines is left.
        EXPECT_TRUE(At(win, 60, 60) && At(win, 69, 100) && At(win, 130, 79));
        for (int x = 20; x <= 179; x += 7) {
            EXPECT_FALSE(At(win, x, 21)) << x;
            EXPECT_FALSE(At(win, x, 138)) << x;
        }
        for (int y = 20; y <= 139; y += 7) {
            EXPECT_FALSE(At(win, 21, y)) << y;
            EXPECT_FALSE(At(win, 178, y)) << y;
        }
        if (c.touch_top) {
            EXPECT_TRUE(At(win, 151, 60));
            EXPECT_EQ(p.top.node_count, 1u);  // the cell's node joins the touched line
        } else {
            EXPECT_EQ(Ink(win), 10 * 41 + 31 * 10);
        }
        OCR_FREE(owned);
    }
}

// A cell of a slanted dotted grid: its four borders are the grid's whole
// lines, dropping 30 pixels over the page's width (leaning 15 pixels over
// its height), in dots of 3 x 3 pixels every 12, so the frame box (the
// lines' whole extents) lies well off each line at the cell. Every dot
// goes, also the ones beside the frame box's edges; the text, and a speck
// off the lines, stay.
TEST(RemoveFrameLines, DotsOfSlantedDottedBordersGo) {
    for (const uint32_t kind : {1u, 7u}) {
        SCOPED_TRACE(kind);
        CellPage p(20, 20, 179, 139);
        std::fill(p.bits.begin(), p.bits.end(), 0);
        const auto slanted = [&](DocRuledLine& l, int x1, int y1, int x2, int y2) {
            l.box = {uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2)};
            l.kind = kind;
            l.weight = 2.0f;
            const bool across = y2 - y1 < x2 - x1;
            for (int a = 0; a < (across ? p.w : p.h) - 2; a += 12) {
                const int x = across ? a : x1 + (x2 - x1) * a / (y2 - y1);
                const int y = across ? y1 + (y2 - y1) * a / (x2 - x1) : a;
                p.Fill(x, y, x + 2, y + 2);
            }
        };
        slanted(p.top, 0, 10, 199, 40);
        slanted(p.bottom, 0, 116, 199, 146);
        slanted(p.left, 30, 0, 15, 159);
        slanted(p.right, 185, 0, 170, 159);
        p.node.box = {40, 45, 160, 110};
        p.Fill(60, 60, 69, 100);  // text
        p.Fill(100, 70, 130, 79);
        p.Fill(90, 102, 92, 104);  // a speck of ink between the lines
        OcrBitImage page = p.Page();
        OcrImageWindow win = p.Window();
        uint8_t* owned = nullptr;
        ASSERT_EQ(remove_frame_lines(page, &win, &p.node, &owned), 0);
        ASSERT_NE(owned, nullptr);
        EXPECT_TRUE(At(win, 60, 60) && At(win, 69, 100) && At(win, 130, 79) && At(win, 91, 103));
        EXPECT_EQ(Ink(win), 10 * 41 + 31 * 10 + 9);
        OCR_FREE(owned);
    }
}

// A word standing on the cell's bottom rule, and under the rule but inside
// the frame box (the rule's recorded course drops 6 rows over the cell, as
// on a skewed page, so the frame box reaches below the rule here) a speck,
// or a dash that reaches under the course's lower end. Taken for the cell's
// text, either widened the interior past the rule, the touch test looked
// below the rule and the rule stayed under the word, the line not listed
// with the cell. The speck beyond the rule goes; the dash (not wholly
// beyond the course) stays, and the rule inside the interior is cleared.
TEST(RemoveFrameLines, APieceUnderTheRuleLeavesTheRuleUnderAWordTouched) {
    enum Piece { kNone, kSpeck, kDash };
    for (const Piece piece : {kNone, kSpeck, kDash}) {
        SCOPED_TRACE(piece == kNone ? "nothing under the rule" : piece == kSpeck ? "a speck" : "a dash");
        CellPage p(20, 20, 179, 139);
        std::fill(p.bits.begin(), p.bits.end(), 0);
        p.Fill(20, 20, 179, 22);    // top
        p.Fill(20, 20, 22, 139);    // left
        p.Fill(177, 20, 179, 139);  // right
        p.Fill(20, 130, 179, 132);  // bottom, flat here
        for (DocRuledLine* l : {&p.left, &p.top, &p.right, &p.bottom}) l->weight = 3.0f;
        p.bottom.box = {20, 130, 179, 136};
        p.node.box = {23, 23, 176, 129};
        p.Fill(60, 100, 63, 129);  // a stroke standing on the rule
        p.Fill(80, 100, 90, 110);  // a letter off it
        if (piece == kSpeck) p.Fill(30, 135, 30, 135);
        if (piece == kDash) p.Fill(100, 135, 170, 135);
        OcrBitImage page = p.Page();
        OcrImageWindow win = p.Window();
        uint8_t* owned = nullptr;
        ASSERT_EQ(remove_frame_lines(page, &win, &p.node, &owned), 0);
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(p.bottom.node_count, 1u);
        EXPECT_TRUE(At(win, 60, 100) && At(win, 63, 129) && At(win, 90, 110));
        for (int x = 24; x <= 175; x += 7) EXPECT_FALSE(At(win, x, 131)) << x;
        for (int y = 130; y <= 136; ++y) EXPECT_FALSE(At(win, 30, y)) << y;
        if (piece == kDash) {
            EXPECT_TRUE(At(win, 100, 135) && At(win, 170, 135));
        }
        OCR_FREE(owned);
    }
}

TEST(RemoveFrameLines, ClearLineRunStopsBelowAThirdOfTheLimit) {
    std::vector<uint8_t> bits(4 * 10, 0xFF);
    int counts[10] = {32, 32, 20, 5, 32, 32, 32, 32, 32, 32};
    EXPECT_EQ(clear_line_run(bits.data(), 32, 10, 4, counts, 25, 0, 9, false), 3);
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[4], 0);
    EXPECT_EQ(bits[8], 0xFF);  // below the limit: kept
    // Nothing over the limit: the start comes back.
    int low[4] = {1, 1, 1, 1};
    EXPECT_EQ(clear_line_run(bits.data(), 32, 4, 4, low, 25, 3, 0, false), 3);
}

}  // namespace
