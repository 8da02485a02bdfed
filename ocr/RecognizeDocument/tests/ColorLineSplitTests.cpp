// Splitting text lines where their characters' colours change.
#include <gtest/gtest.h>

#include <string>

#include "ocr/RecognizeDocument/ColorLineSplit.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

namespace {

// A block of one line from a code string; upper-case letters in red on
// white, lower-case in blue on white, ' ' a space (no colour), '|' the line
// end. Everything tracked, as the flow makes it.
struct LineBlock {
    // The colour slots of the characters and lines refer to this palette, so it has to outlive the
    // block's use; the destructor releases it last.
    ColorPalette palette{};
    DocBlock block{};
    explicit LineBlock(const std::string& codes) {
        color_palette_init(&palette, 0, 0, nullptr);
        block.kind = kDocBlockText;
        block.box = {0, 0, 1000, 100};
        const uint32_t n = static_cast<uint32_t>(codes.size());
        auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
        // Lines and characters point back at the member block itself, so the object has to stay
        // where it was built.
        line->block = &block;
        line->chars = static_cast<DocChar**>(OCR_CALLOC(n, sizeof(DocChar*)));
        // The line and the block each own a pointer array, but both arrays name the same
        // characters.
        block.chars = static_cast<DocChar**>(OCR_CALLOC(n, sizeof(DocChar*)));
        block.lines = static_cast<DocLine**>(OCR_CALLOC(1, sizeof(DocLine*)));
        block.lines[0] = line;
        block.line_count = 1;
        for (uint32_t i = 0; i < n; ++i) {
            auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
            const char k = codes[i];
            c->block = &block;
            c->line = line;
            c->result[0] = k == '|' ? 10 : static_cast<uint16_t>(k);
            if (k != '|') {
                // Boxes are 15 wide at a pitch of 20: index 0 spans x 10 to 25, index 2 spans 50
                // to 65. The line end keeps the zeroed box.
                c->box = {static_cast<uint16_t>(10 + 20 * i), 10, static_cast<uint16_t>(25 + 20 * i), 40};
                c->extent_box = c->box;
            }
            // Spaces and the line end keep their zeroed colour slots and add nothing to the
            // palette.
            if (k != ' ' && k != '|') {
                const bool red = k >= 'A' && k <= 'Z';
                color_clusters_add_rgb(&palette, reinterpret_cast<ColorSlot*>(&c->text_color), red ? 220 : 0, 0,
                                       red ? 0 : 200);
                color_clusters_add_rgb(&palette, reinterpret_cast<ColorSlot*>(&c->background_color), 255, 255, 255);
            }
            line->chars[i] = block.chars[i] = c;
        }
        line->char_count = block.char_count = n;
    }
    // Characters are freed through the block's array alone, since the lines only share them. This
    // relies on the split keeping that array complete, with each character in it once, marks it
    // added included.
    ~LineBlock() {
        for (uint32_t i = 0; i < block.char_count; ++i) OCR_FREE(block.chars[i]);
        for (uint32_t l = 0; l < block.line_count; ++l) {
            OCR_FREE(block.lines[l]->chars);
            OCR_FREE(block.lines[l]);
        }
        OCR_FREE(block.chars);
        OCR_FREE(block.lines);
        color_palette_free(&palette);
    }
    // Turns a line back into the constructor's notation, code 10 becoming '|', so results compare
    // directly with the case table.
    std::string Line(uint32_t l) const {
        std::string s;
        for (uint32_t i = 0; i < block.lines[l]->char_count; ++i) {
            const uint16_t k = block.lines[l]->chars[i]->result[0];
            s += k == 10 ? '|' : static_cast<char>(k);
        }
        return s;
    }
};

TEST(ColorLineSplit, CutsWhereTheTextColourChanges) {
    struct Case {
        const char* codes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"ABcd|", {"AB|", "cd|"}},          // halfway change: two lines
        {"AB cd |", {"AB|", "cd|"}},        // spaces at the cut are dropped
        {"ABCD|", {"ABCD|"}},               // one colour: unchanged
        {"AB", {"AB|"}},                    // a line without a mark gets one
        {"AbC|", {"A|", "b|", "C|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        LineBlock b(c.codes);
        // Taken before the call, to tell a line kept in place from one rebuilt with equal text.
        DocLine* original = b.block.lines[0];
        // The result is 1 even when nothing is cut, so the line count has to show whether a split
        // took place.
        ASSERT_EQ(split_block_lines_by_color(&b.block, &b.palette), 1);
        ASSERT_EQ(b.block.line_count, c.lines.size());
        for (uint32_t l = 0; l < b.block.line_count; ++l) EXPECT_EQ(b.Line(l), c.lines[l]);
        if (c.lines.size() == 1) { EXPECT_EQ(b.block.lines[0], original); }
        // The block's characters are its lines' characters in order.
        uint32_t k = 0;
        for (uint32_t l = 0; l < b.block.line_count; ++l)
            for (uint32_t i = 0; i < b.block.lines[l]->char_count; ++i) {
                EXPECT_EQ(b.block.chars[k++], b.block.lines[l]->chars[i]);
                EXPECT_EQ(b.block.lines[l]->chars[i]->line, b.block.lines[l]);
            }
        // For "AB cd |" the count goes from 7 to 6: two spaces leave and one mark is added.
        EXPECT_EQ(k, b.block.char_count);
        if (c.lines.size() > 1) {
            const DocChar* mark = b.block.lines[0]->chars[b.block.lines[0]->char_count - 1];
            EXPECT_EQ(mark->result[0], 10);
            // The fixture leaves result_word at zero, so 999 can only come from the split and
            // identifies the mark it inserted.
            EXPECT_EQ(mark->result_word, 999u);
            // Every case that splits starts with an upper-case run followed by a lower-case one,
            // hence red first and blue second.
            EXPECT_EQ(b.block.lines[0]->text_color.color->red, 220);
            EXPECT_EQ(b.block.lines[1]->text_color.color->blue, 200);
            EXPECT_EQ(b.block.lines[0]->box.x1, 10);
        }
    }
}

}  // namespace
