// Text blocks from given characters: two lines of caller characters become
// one text block with two lines, the consumed ones and spaces left out, the
// colours lent; segments of marks only; every character consumed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TextBlocksFromChars.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

using doctest_pages::NewNode;

// Builds small DocChar inputs in the fixture and checks the block tree that
// group_unconsumed_characters or add_text_blocks_from_segments hangs under a root node. Add fills
// the next slot of storage and appends its address to chars, whose raw array goes to the grouping
// call along with one consumed flag per character. Each test makes its own root, expects a return
// of 0 and releases the tree with free_layout_tree at its end.
class TextBlocksFromChars : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    // Sized once and not grown afterwards, so the pointers kept in chars stay valid; a test may
    // add at most 64 characters.
    std::vector<DocChar> storage = std::vector<DocChar>(64);
    std::vector<DocChar*> chars;
    DocChar* Add(uint16_t code, int x1, int y1, int x2, int y2, uint8_t red = 0) {
        DocChar& c = storage[chars.size()];
        c = DocChar{};
        c.result[0] = code;
        c.result_word = 900;
        c.box = OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                       static_cast<uint16_t>(y2)};
        c.text_color.measured.red = red;
        c.background_color.measured.green = 200;
        chars.push_back(&c);
        return &c;
    }
};

// Codes outside 0x21 to 0x7E are dropped, so spaces and the marks 10 and 12 do not show in the
// compared text.
std::string LineText(const DocLine* l) {
    std::string s;
    for (uint32_t i = 0; i < l->char_count; ++i) {
        const uint16_t code = l->chars[i]->result[0];
        if (code >= 0x21 && code < 0x7F) s += static_cast<char>(code);
    }
    return s;
}

TEST_F(TextBlocksFromChars, TwoLinesOfGivenCharacters) {
    const std::string rows[] = {"HELLO", "WORLD"};
    // Boxes start 30 apart and rows 50 apart: the D of WORLD (r = 1, i = 4) gets x 220 to 244 and
    // y 150 to 186, which gives the right and bottom edges expected below.
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 5; ++i)
            Add(static_cast<uint16_t>(rows[r][i]), 100 + 30 * i, 100 + 50 * r, 124 + 30 * i, 136 + 50 * r,
                static_cast<uint8_t>(10 * r + i));
    Add(0x20, 300, 100, 310, 136);                // a space: left out
    Add('X', 600, 600, 620, 630);                 // consumed elsewhere
    std::vector<uint32_t> consumed(chars.size(), 0);
    // The flags run parallel to chars, so the last one belongs to the X. Were X grouped, its box
    // down to y 630 would stretch the block past 186 or add a second block.
    consumed.back() = 1;
    DocNode* root = NewNode({0, 0, 999, 999});
    ASSERT_EQ(group_unconsumed_characters(chars.data(), static_cast<uint32_t>(chars.size()), consumed.data(), root), 0);
    ASSERT_EQ(root->block_count, 1u);
    const DocBlock* b = root->blocks[0];
    EXPECT_EQ(b->kind, kDocBlockText);
    EXPECT_EQ(b->direction, 0);
    EXPECT_EQ(b->box.x1, 100);
    EXPECT_EQ(b->box.y2, 186);
    ASSERT_EQ(b->line_count, 2u);
    EXPECT_EQ(LineText(b->lines[0]), "HELLO");
    EXPECT_EQ(LineText(b->lines[1]), "WORLD");
    EXPECT_EQ(b->lines[1]->box.x1, 100);
    EXPECT_EQ(b->lines[1]->box.y1, 150);
    EXPECT_EQ(b->lines[1]->box.x2, 244);
    // No 12 was added by the test, so the grouping call itself closes the block's character list
    // with it.
    EXPECT_EQ(b->chars[b->char_count - 1]->result[0], 12);
    for (uint32_t i = 0; i < b->char_count; ++i) {
        const DocChar* c = b->chars[i];
        EXPECT_EQ(c->block, b);
        // W opens row 1, so its red is 10 * 1 + 0 = 10. Add does not assign the valid flag; the
        // call has to raise it.
        if (c->result[0] == 'W') {
            EXPECT_EQ(c->text_color.measured.red, 10);
            EXPECT_EQ(c->background_color.measured.green, 200);
            EXPECT_EQ(c->text_color.valid, 1);
            EXPECT_EQ(c->result[1], 1);
            EXPECT_EQ(c->line, b->lines[1]);
        }
        // These marks come from the call and have no given character to take a colour from.
        if (c->result[0] == 10 || c->result[0] == 12) {
            EXPECT_EQ(c->text_color.valid, 0);
        }
    }
    free_layout_tree(nullptr, root);
}

TEST_F(TextBlocksFromChars, EveryCharacterConsumedDoesNothing) {
    Add('A', 10, 10, 20, 20);
    Add('B', 30, 10, 40, 20);
    const uint32_t consumed[] = {1, 1};
    DocNode* root = NewNode({0, 0, 99, 99});
    EXPECT_EQ(group_unconsumed_characters(chars.data(), 2, consumed, root), 0);
    EXPECT_EQ(root->block_count, 0u);
    free_layout_tree(nullptr, root);
}

TEST_F(TextBlocksFromChars, SegmentsOfMarks) {
    // Both arrays close with code 12, and the second entry carries no length of 3, so that final
    // 12 has to stay.
    OcrCharResult end[1] = {};
    end[0].candidates[0].code = 12;
    OcrCharResult marks[3] = {};
    marks[0].candidates[0].code = 0x20;
    marks[0].box = OcrBox{5, 5, 9, 9};
    marks[1].candidates[0].code = 10;
    marks[2].candidates[0].code = 12;
    const TextBlockEntry segs[] = {{0, 1, 2, 3, 4, 1, 0, end, nullptr, nullptr, nullptr},
                                   {0, 10, 20, 30, 40, 0, 0, marks, nullptr, nullptr, nullptr}};
    DocNode* root = NewNode({0, 0, 99, 99});
    ASSERT_EQ(add_text_blocks_from_segments(segs, 2, nullptr, root), 0);
    ASSERT_EQ(root->block_count, 2u);
    // A lone 12 yields a block with one character but no line.
    EXPECT_EQ(root->blocks[0]->char_count, 1u);
    EXPECT_EQ(root->blocks[0]->line_count, 0u);
    EXPECT_EQ(root->blocks[0]->direction, 1);
    ASSERT_EQ(root->blocks[1]->line_count, 1u);
    const DocLine* l = root->blocks[1]->lines[0];
    EXPECT_EQ(l->char_count, 1u);
    // The OR is 0 only when all four coordinates are 0, so the space's box 5, 5, 9, 9 must not
    // reach the line.
    EXPECT_EQ(l->box.x1 | l->box.y1 | l->box.x2 | l->box.y2, 0);  // marks only: zero box
    free_layout_tree(nullptr, root);
}

}  // namespace
