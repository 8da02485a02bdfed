// Oversized characters: the size and flatness tests on drawn pages and the
// emptying of a block.
#include <gtest/gtest.h>

#include <vector>

#include "ocr/RecognizeDocument/BigChar.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

using doctest_pages::AddBlock;
using doctest_pages::ColourPage;
using doctest_pages::NewNode;

// The record comes zeroed from the tracked allocator, so the layout code can release it together
// with its block. Until SetChars hangs it on a block the caller owns it; the flatness test below
// never does that and frees its records itself.
DocChar* Char(uint16_t code, OcrBox box, uint32_t word) {
    auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    c->result[0] = code;
    c->box = box;
    c->result_word = word;
    return c;
}

// Takes over the records and sets each one's back pointer to the block. Records are written at
// char_count, so the block must arrive with a count of zero. The spare slot keeps the array from
// being a zero-size allocation for an empty list.
void SetChars(DocBlock* b, std::vector<DocChar*> chars) {
    b->chars = static_cast<DocChar**>(OCR_CALLOC(chars.size() + 1, sizeof(DocChar*)));
    for (DocChar* c : chars) {
        c->block = b;
        b->chars[b->char_count++] = c;
    }
}

// A 1-bit page record for the test's DIB depth.
std::vector<uint8_t> Dib(int bits, int w, int h) {
    // Rows are padded to 32 bits: 300 pixels at 1 bit give (300 + 31) / 32 = 10 words, or 40
    // bytes; at 4 bits they give 38 words, or 152 bytes.
    const int stride = ((w * bits + 31) / 32) * 4;
    // Up to 8 bits a colour table of 4-byte entries sits between header and pixels, 2 entries at 1
    // bit and 16 at 4 bits. Leaving it out would make the buffer too short for the last rows.
    const int palette = bits <= 8 ? (1 << bits) : 0;
    std::vector<uint8_t> d(40 + 4 * palette + static_cast<size_t>(stride) * h, 0);
    const int32_t v[] = {40, w, h};
    std::memcpy(d.data(), v, sizeof v);
    d[12] = 1;
    d[14] = static_cast<uint8_t>(bits);
    return d;
}

struct BigCase {
    const char* name;
    uint32_t kind;
    int depth;
    std::vector<std::pair<OcrBox, uint32_t>> chars;  // box, result word; an end record follows
    bool flat;                                        // draw a flat colour under the characters (24 bits)
    bool big;
};

TEST(BigChar, SizeAndFlatnessTests) {
    // 24 points at 300 dpi: L = 7200, size limit 100, flatness limits 25.
    const BigCase cases[] = {
        {"a 100-pixel character is big", kDocBlockText, 24, {{{10, 10, 109, 50}, 900}, {{120, 10, 140, 30}, 900}}, false, true},
        {"99 pixels is not", kDocBlockText, 24, {{{10, 10, 108, 50}, 900}, {{120, 10, 140, 30}, 900}}, false, false},
        {"a table is never big", kDocBlockTable, 24, {{{10, 10, 209, 250}, 900}}, false, false},
        {"a figure is never big", kDocBlockFigure, 24, {{{10, 10, 209, 250}, 900}}, false, false},
        {"table text can be", kDocBlockTableText, 24, {{{10, 10, 209, 250}, 900}}, false, true},
        {"a lone character on a 1-bit page", kDocBlockText, 1, {{{10, 10, 34, 20}, 500}}, false, true},
        {"a lone character too small", kDocBlockText, 1, {{{10, 10, 33, 20}, 500}}, false, false},
        {"a flat character on a colour page", kDocBlockText, 24, {{{10, 10, 40, 40}, 500}, {{50, 10, 60, 20}, 500}}, true, true},
        {"a textured character is not", kDocBlockText, 24, {{{10, 10, 40, 40}, 500}, {{50, 10, 60, 20}, 500}}, false, false},
        {"a 4-bit page only by size", kDocBlockText, 4, {{{10, 10, 34, 20}, 500}}, false, false},
    };
    // Boxes include both corners, so the paired cases sit one pixel either side of a limit: 10 to
    // 109 is 100 pixels and 10 to 108 is 99; 10 to 34 is 25 and 10 to 33 is 24.
    for (const BigCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> dib;
        if (c.depth == 24) {
            ColourPage page(300, 300);
            // A black and white check pattern: a variance far above the limit.
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 300; ++x) page.Set(x, y, ((x / 2 + y / 2) & 1) ? 0 : 0xFFFFFF);
            // Only the first character's box gets the flat colour; the second character stays on
            // the pattern. One flat character is therefore enough for the block to count as big.
            if (c.flat) page.Fill(10, 10, 40, 40, 0x4080C0, false);
            dib = page.dib;
        } else {
            dib = Dib(c.depth, 300, 300);
        }
        DocNode* node = NewNode({0, 0, 299, 299});
        DocBlock* b = AddBlock(node, c.kind, {0, 0, 299, 299});
        std::vector<DocChar*> chars;
        for (const auto& [box, word] : c.chars) chars.push_back(Char('A', box, word));
        chars.push_back(Char(kDocCodeEndOfList, {0, 0, 0, 0}, 500));
        SetChars(b, chars);
        // The limits in the table come from these arguments: 24 points x 300 dpi = 7200, and 7200
        // / 72 = 100 pixels. The page record holds a bare pointer, so dib must outlive the call.
        EXPECT_EQ(is_big_char_block(b, BigCharPage{dib.data(), 300}, 24), c.big ? 1 : 0);
        free_layout_tree(nullptr, node);
    }
}

TEST(BigChar, ManySureCharactersStopTheFlatnessTest) {
    // The whole page is one grey, so texture cannot be the reason for the first answer of 0.
    ColourPage page(200, 200, 0x808080);
    std::vector<DocChar*> chars;
    for (int i = 0; i < 11; ++i) chars.push_back(Char('A', {static_cast<uint16_t>(10 * i), 10, static_cast<uint16_t>(10 * i + 9), 40}, 800));
    chars.push_back(Char('B', {10, 100, 60, 150}, 100));  // flat and unsure
    EXPECT_EQ(is_big_char_by_uniformity(chars.data(), 12, 25, 25, 600, BigCharPage{page.dib.data(), 300}), 0);
    // The comparison is strict: a word of exactly 700 no longer counts as above 700. Eleven such
    // characters stop the test, ten let it go on to the flat 'B'.
    chars[0]->result_word = 700;  // ten above 700 now
    EXPECT_EQ(is_big_char_by_uniformity(chars.data(), 12, 25, 25, 600, BigCharPage{page.dib.data(), 300}), 1);
    for (DocChar* c : chars) OCR_FREE(c);
}

TEST(BigChar, EmptyingKeepsTheBlockButNothingBelowIt) {
    DocNode* node = NewNode({0, 0, 99, 99});
    DocBlock* b = AddBlock(node, kDocBlockText, {5, 5, 90, 90});
    SetChars(b, {Char('A', {5, 5, 20, 20}, 900), Char(10, {}, 999), Char('B', {25, 5, 40, 20}, 900)});
    b->char_size = 16.0;
    b->lines = static_cast<DocLine**>(OCR_CALLOC(1, sizeof(DocLine*)));
    b->lines[0] = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
    b->lines[0]->chars = static_cast<DocChar**>(OCR_CALLOC(2, sizeof(DocChar*)));
    // The line points at the same records as the block's own list, and 'B' is in the block's list
    // only. Emptying must free each record once, although two lists reach 'A' and the line end.
    b->lines[0]->chars[0] = b->chars[0];
    b->lines[0]->chars[1] = b->chars[1];
    b->lines[0]->char_count = 2;
    b->line_count = 1;
    b->ruled_lines = static_cast<DocRuledLine**>(OCR_CALLOC(1, sizeof(DocRuledLine*)));
    b->ruled_lines[0] = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
    b->ruled_line_count = 1;
    EXPECT_EQ(free_block_content(b), 0);
    EXPECT_EQ(b->lines, nullptr);
    EXPECT_EQ(b->line_count, 0u);
    EXPECT_EQ(b->chars, nullptr);
    EXPECT_EQ(b->char_count, 0u);
    EXPECT_EQ(b->char_size, 0.0);
    EXPECT_EQ(b->ruled_lines, nullptr);
    EXPECT_EQ(b->box.x2, 90);
    EXPECT_EQ(b->kind, kDocBlockText);
    // The emptied block is still part of the tree. Its null pointers and zero counts are what keep
    // this call from releasing the same memory again.
    free_layout_tree(nullptr, node);
}

}  // namespace
