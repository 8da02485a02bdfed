// Region recognition's line sizes, box mapping and region text images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RegionRecognition.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

using doctest_pages::AddBlock;
using doctest_pages::ColourPage;
using doctest_pages::NewNode;

// Swaps the global code_page_bits for one scope. The member initializer reads the old value before
// the constructor body overwrites it, so nested instances unwind correctly: an inner one puts back
// the outer one's value.
struct CodePage {
    uint32_t saved = code_page_bits;
    explicit CodePage(uint32_t bits) { code_page_bits = bits; }
    ~CodePage() { code_page_bits = saved; }
};

// Builds a zero-filled character with a single candidate code. Box corners are inclusive, so rows
// 10 to 29 give a size of 20. An all-zero box stands for a character without a place on the page,
// such as a line break, and gets size 0 instead of 1.
DocChar* Char(DocBlock* b, uint16_t code, int x1, int y1, int x2, int y2) {
    auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    c->result[0] = code;
    c->block = b;
    c->box = c->extent_box = OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                                    static_cast<uint16_t>(y2)};
    c->char_size = (x1 | y1 | x2 | y2) ? y2 - y1 + 1 : 0;
    return c;
}

// Expects a fresh block: char_count is the running index and must start at 0, and an earlier chars
// array would be overwritten without being released. The extra zeroed slot leaves a null pointer
// after the last character.
void SetChars(DocBlock* b, const std::vector<DocChar*>& chars) {
    b->chars = static_cast<DocChar**>(OCR_CALLOC(chars.size() + 1, sizeof(DocChar*)));
    for (DocChar* c : chars) b->chars[b->char_count++] = c;
}

TEST(RegionRecognition, MapsBoxesOutwards) {
    const OcrBox b{5, 7, 10, 13};
    const OcrBox same = map_box_to_page(1, b, 0, 0);
    EXPECT_EQ(same.x1, 5);
    EXPECT_EQ(same.y2, 13);
    // At scale 2 the near corner rounds down and the far corner up, so the mapped box never loses
    // an edge: y1 is 200 + 7 / 2 = 203, while y2 is 200 + 13 / 2 rounded up = 207.
    const OcrBox m = map_box_to_page(2, b, 100, 200);
    EXPECT_EQ(m.x1, 102);
    EXPECT_EQ(m.y1, 203);
    EXPECT_EQ(m.x2, 105);
    EXPECT_EQ(m.y2, 207);
    // An all-zero box means no box, so it must come back as zeros and not shifted to the region's
    // origin.
    const OcrBox z = map_box_to_page(2, OcrBox{0, 0, 0, 0}, 100, 200);
    EXPECT_EQ(z.x1 | z.y1 | z.x2 | z.y2, 0);
}

TEST(RegionRecognition, LineSizesOfLatinAndKanji) {
    CodePage sjis(kCodePageShiftJis);
    DocNode* node = NewNode({0, 0, 999, 999});
    DocBlock* b = AddBlock(node, kDocBlockText, {0, 0, 999, 999});
    // Line 1: Latin, largest 20; line 2 (elsewhere, no overlap): kanji, largest 30.
    SetChars(b, {Char(b, 'A', 10, 10, 25, 29), Char(b, 'b', 30, 12, 40, 29), Char(b, 10, 0, 0, 0, 0),
                 Char(b, 0x889F, 500, 100, 529, 129), Char(b, 0xFFFE, 0, 0, 0, 0)});
    ASSERT_EQ(group_block_lines(b, 0), 1);
    ASSERT_EQ(b->line_count, 2u);
    // The tallest character sets the line's size, scaled by 1.16 for Latin (23.2) and 1.05 for
    // kanji (31.5). The shorter 'b', 18 rows high, takes its line's 23.2, and the block takes the
    // mean of both lines, 27.35.
    EXPECT_DOUBLE_EQ(b->lines[0]->char_size, 20 * 1.16);
    EXPECT_DOUBLE_EQ(b->lines[1]->char_size, 30 * 1.05);
    EXPECT_DOUBLE_EQ(b->chars[1]->char_size, 20 * 1.16);
    EXPECT_DOUBLE_EQ(b->char_size, (20 * 1.16 + 30 * 1.05) / 2);
    EXPECT_EQ(b->lines[0]->box.x2, 40);
    {
        CodePage ascii(kCodePageAscii);
        EXPECT_FALSE(line_is_mostly_alphanumeric(b->lines[0]));
    }
    free_layout_tree(nullptr, node);
}

TEST(RegionRecognition, StackedLinesOfSimilarSizeShareOne) {
    // The parameter is global to the process, so it is reset with a null value at the end of the
    // test; otherwise later tests would run with this threshold.
    engine_param_set("SameCharSizeTh", "0.3");
    std::vector<DocLine> lines(3);
    const double sizes[] = {20, 22, 40};
    std::vector<DocLine*> ptrs;
    for (int i = 0; i < 3; ++i) {
        lines[i] = DocLine{};
        // The lines share their left and right edges and stand 50 rows apart: 10 to 40, 60 to 90
        // and 110 to 140.
        lines[i].box = OcrBox{10, static_cast<uint16_t>(10 + 50 * i), 300, static_cast<uint16_t>(40 + 50 * i)};
        lines[i].char_size = sizes[i];
        ptrs.push_back(&lines[i]);
    }
    std::swap(ptrs[0], ptrs[2]);  // order comes from the boxes
    harmonize_line_sizes(3, ptrs.data(), 0);
    // Sizes 20 and 22 are within the threshold and both become their mean, 21; 40 is too far from
    // its neighbour and stays.
    EXPECT_DOUBLE_EQ(lines[0].char_size, 21);
    EXPECT_DOUBLE_EQ(lines[1].char_size, 21);
    EXPECT_DOUBLE_EQ(lines[2].char_size, 40);
    engine_param_set("SameCharSizeTh", nullptr);
}

TEST(RegionRecognition, OnlyBreaksGiveNoLine) {
    DocNode* node = NewNode({0, 0, 99, 99});
    DocBlock* b = AddBlock(node, kDocBlockText, {0, 0, 99, 99});
    SetChars(b, {Char(b, 10, 0, 0, 0, 0), Char(b, 12, 0, 0, 0, 0)});
    // Breaks alone are still a success: the block ends with no lines and size 0, and recomputing
    // the sizes of such a block must cope with the empty list.
    ASSERT_EQ(group_block_lines(b, 0), 1);
    EXPECT_EQ(b->line_count, 0u);
    EXPECT_EQ(b->char_size, 0.0);
    EXPECT_EQ(recompute_block_line_sizes(b), 1);
    free_layout_tree(nullptr, node);
}

TEST(RegionRecognition, RegionTextImageOfAColourPage) {
    ColourPage page(200, 120, 0xFFFFFF, 150);
    // Stroke-like marks: a row of thin bars with cross strokes.
    for (int x = 20; x < 90; x += 9) {
        page.Fill(x, 25, x + 1, 45, 0x000000, false);
        page.Fill(x, 34, x + 5, 35, 0x000000, false);
    }
    // A caller's DIB: rows stored from the bottom.
    std::vector<uint8_t> dib = page.dib;
    // The header's positive height means the rows are stored bottom to top, so the drawn rows are
    // copied in reverse order to keep the picture upright.
    for (int y = 0; y < page.h; ++y)
        std::memcpy(dib.data() + 40 + static_cast<size_t>(y) * page.stride,
                    page.dib.data() + 40 + static_cast<size_t>(page.h - 1 - y) * page.stride, page.stride);
    OcrBitImage image{};
    // Each corner is packed with x in the low and y in the high 16 bits: (10, 10) to (99, 59), a
    // region of 90 x 50 pixels. The result is the enlargement factor, which scales each expected
    // value below.
    const int s = make_region_text_image(dib.data(), &image, 10u | 10u << 16, 99u | 59u << 16, 150);
    ASSERT_GE(s, 1);
    EXPECT_EQ(static_cast<int>(image.resolution_rowbytes & 0xFFFF), 150 * s);
    // The height may fall short by up to one source row, that is s enlarged rows.
    EXPECT_GE(static_cast<int>(image.rows), 50 * s - s);
    ASSERT_NE(image.pixels, nullptr);
    // Ink from the marks, none outside their rows.
    const int row = static_cast<int>(image.resolution_rowbytes >> 16);
    int ink = 0, outside = 0;
    for (int yy = 0; yy < static_cast<int>(image.rows); ++yy)
        for (int xx = 0; xx < row * 8; ++xx) {
            const int bit = (image.pixels[yy * row + xx / 8] >> (7 - xx % 8)) & 1;
            ink += bit;
            // The bars cover page rows 25 to 45, which are region rows 15 to 35. The limits 10 and
            // 40 leave five source rows of slack on either side for smoothing at the edges.
            if (yy < 10 * s || yy > 40 * s) outside += bit;
        }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(outside, 0);
    // The pixel buffer belongs to the caller, who has to release it.
    OCR_FREE(const_cast<uint8_t*>(image.pixels));
}

// The text image of a region of a bottom-up page has its rows from the
// top: marks near the region's top edge stay at the top.
TEST(RegionRecognition, RegionTextImageRowsFromTheTop) {
    ColourPage page(200, 120, 0xFFFFFF, 150);
    for (int x = 20; x < 90; x += 9) {
        // Page rows 14 to 26 are region rows 4 to 16, all above the dividing row 20 used below.
        // Were the image upside down, they would land on rows 33 to 45 and be counted as bottom
        // ink.
        page.Fill(x, 14, x + 1, 26, 0x000000, false);
        page.Fill(x, 20, x + 5, 21, 0x000000, false);
    }
    std::vector<uint8_t> dib = page.dib;
    for (int y = 0; y < page.h; ++y)
        std::memcpy(dib.data() + 40 + static_cast<size_t>(y) * page.stride,
                    page.dib.data() + 40 + static_cast<size_t>(page.h - 1 - y) * page.stride, page.stride);
    for (int top_down : {0, 1}) {
        SCOPED_TRACE(top_down);
        // The same picture is tried in both storage orders: the unreversed rows need the negative
        // height written below to be read as top-down, while the reversed copy keeps its positive
        // height.
        std::vector<uint8_t> source = top_down ? page.dib : dib;
        if (top_down) {
            const int32_t negative = -page.h;
            std::memcpy(source.data() + 8, &negative, 4);
        }
        OcrBitImage image{};
        const int s = make_region_text_image(source.data(), &image, 10u | 10u << 16, 99u | 59u << 16, 150);
        ASSERT_GE(s, 1);
        const int row = static_cast<int>(image.resolution_rowbytes >> 16);
        int top = 0, bottom = 0;
        for (int yy = 0; yy < static_cast<int>(image.rows); ++yy)
            for (int xx = 0; xx < row * 8; ++xx) {
                const int bit = (image.pixels[yy * row + xx / 8] >> (7 - xx % 8)) & 1;
                (yy <= 20 * s ? top : bottom) += bit;
            }
        EXPECT_GT(top, 0);
        EXPECT_EQ(bottom, 0);
        OCR_FREE(const_cast<uint8_t*>(image.pixels));
    }
}

}  // namespace
