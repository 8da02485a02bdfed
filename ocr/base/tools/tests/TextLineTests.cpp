/*
 * Tests the text-line helpers on small hand-made boxes: building lines from labelled boxes,
 * filtering lines by size and sorting them into reading order. For filtering and sorting,
 * MakeLines builds a linked array numbered by input position, the helper changes it through the
 * pointer, Numbers reads the result off the next links, and FreeLines releases what is left. The
 * fill test uses a plain vector of nodes and frees just their character arrays.
 */
#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/TextLines.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace text_line_tests {

namespace {

LabelRect Rect(int x1, int y1, int x2, int y2) {
    return LabelRect{1, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                     static_cast<uint16_t>(y2), 0, 0};
}

// Lets one check compare four values; a braced list written straight into the macro would be split
// at its commas.
std::array<int, 4> Quad(int a, int b, int c, int d) { return {a, b, c, d}; }

TEST(TextLines, FillBuildsEachLineFromItsBoxes) {
    const std::vector<LabelRect> boxes = {Rect(10, 5, 19, 24), Rect(0, 40, 9, 59), Rect(30, 2, 41, 20),
                                          Rect(20, 45, 29, 60), Rect(99, 99, 99, 99)};
    std::vector<BoxNeighbours> records(boxes.size());
    const uint16_t lineOf[] = {3, 1, 3, 1, 9};
    for (size_t i = 0; i < boxes.size(); ++i) records[i].index = lineOf[i];
    const uint16_t list[] = {3 | 0x8000, 1, 7};
    std::vector<TextLineNode> nodes(3);
    ASSERT_EQ(tools_fill_line_chars(records.data(), boxes.data(), 5, list, 3, nodes.data(), kVerticalLine), 0);

    const TextLineNode& a = nodes[0];
    EXPECT_EQ(a.direction, kVerticalLine);
    EXPECT_EQ(a.charCount, 2);
    EXPECT_EQ(a.chars[0].prev, nullptr);
    EXPECT_EQ(a.chars[1].prev, &a.chars[0]);
    // The list entry's high bit survives but its number 3 does not.
    EXPECT_EQ(a.lineNumber, 0x8000);
    EXPECT_EQ(a.next, &nodes[1]);
    EXPECT_EQ(Quad(a.x1, a.y1, a.x2, a.y2), Quad(10, 2, 41, 24));
    ASSERT_NE(a.chars, nullptr);
    // Corners are inclusive, so columns 10 to 19 give width 10 and rows 5 to 24 give height 20.
    EXPECT_EQ(Quad(a.chars[0].x, a.chars[0].y, a.chars[0].width, a.chars[0].height), Quad(10, 5, 10, 20));
    EXPECT_EQ(a.chars[0].next, &a.chars[1]);
    EXPECT_EQ(a.chars[1].x, 30);
    EXPECT_EQ(a.chars[1].next, nullptr);

    const TextLineNode& b = nodes[1];
    EXPECT_EQ(b.lineNumber, 1);
    EXPECT_EQ(b.charCount, 2);
    EXPECT_EQ(Quad(b.x1, b.y1, b.x2, b.y2), Quad(0, 40, 29, 60));
    EXPECT_EQ(b.next, &nodes[2]);
    EXPECT_EQ(nodes[2].charCount, 0);  // a number no box carries
    EXPECT_EQ(nodes[2].chars, nullptr);
    EXPECT_EQ(nodes[2].next, nullptr);
    for (auto& n : nodes) tracked_free(n.chars, "test", __LINE__);
}

// A tracked array of lines with the given boxes, each with one tracked
// character so that dropped lines' arrays are seen to be freed.
TextLineNode* MakeLines(const std::vector<std::array<int16_t, 4>>& boxes, int16_t charWidth = 20, int16_t charHeight = 20) {
    // One block holds all the lines, while each character is a block of its own; zeroed memory
    // leaves its x and y at 0.
    auto* lines = static_cast<TextLineNode*>(tracked_calloc(boxes.size(), sizeof(TextLineNode), "test", __LINE__));
    for (size_t i = 0; i < boxes.size(); ++i) {
        TextLineNode& l = lines[i];
        l.x1 = boxes[i][0];
        l.y1 = boxes[i][1];
        l.x2 = boxes[i][2];
        l.y2 = boxes[i][3];
        l.lineNumber = static_cast<int32_t>(i);
        l.chars = static_cast<CharBoxNode*>(tracked_calloc(1, sizeof(CharBoxNode), "test", __LINE__));
        l.chars->width = charWidth;
        l.chars->height = charHeight;
        l.charCount = 1;
        l.next = i + 1 < boxes.size() ? &lines[i + 1] : nullptr;
    }
    return lines;
}

void FreeLines(TextLineNode* lines, int count) {
    // Goes by index, not by next, so count must be the array's present length; the characters go
    // first because their pointers live in the array.
    for (int i = 0; i < count; ++i) tracked_free(lines[i].chars, "test", __LINE__);
    tracked_free(lines, "test", __LINE__);
}

std::vector<int> Numbers(const TextLineNode* lines, int count) {
    std::vector<int> out;
    for (const TextLineNode* l = lines; l; l = l->next) out.push_back(l->lineNumber);
    EXPECT_EQ(out.size(), static_cast<size_t>(count));
    return out;
}

TEST(TextLines, FiltersKeepLinesAboveTheThreshold) {
    // Line 0: 5 x 5, line 1: 6 x 6, line 2: 3 wide and 30 high.
    const std::vector<std::array<int16_t, 4>> boxes = {{0, 0, 4, 4}, {10, 0, 15, 5}, {20, 0, 22, 29}};
    struct Case {
        const char* name;
        bool both;
        int reference;
        int rc;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"both, R 19: T 4", true, 19, 0, {0, 1}},
        {"both, R 20: T 5", true, 20, 0, {1}},
        {"both, R 200: T 50, none kept", true, 200, 8, {0, 1, 2}},
        {"either, R 20: T 4", false, 20, 0, {0, 1, 2}},
        {"either, R 60: T 6", false, 60, 0, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLineNode* lines = MakeLines(boxes);
        TextLineNode* before = lines;
        int32_t count = 3;
        const int rc = c.both ? filter_lines_both_extents(&lines, &count, c.reference)
                              : filter_lines_either_extent(&lines, &count, c.reference);
        EXPECT_EQ(rc, c.rc);
        if (rc == 8) {
            EXPECT_EQ(lines, before);
        }
        EXPECT_EQ(count, static_cast<int32_t>(c.kept.size()));
        EXPECT_EQ(Numbers(lines, count), c.kept);
        // Uses the filtered count, so the kept lines must sit side by side from the start of the
        // array that lines now points to.
        FreeLines(lines, count);
    }
    TextLineNode* none = nullptr;
    int32_t zero = 0;
    EXPECT_EQ(filter_lines_both_extents(&none, &zero, 20), 8);
    // The count is read as a signed 16-bit value.
    TextLineNode* lines = MakeLines(boxes);
    // The low 16 bits are 0, so the filter sees no lines although three exist; the cleanup below
    // therefore passes 3.
    int32_t wrapped = 0x10000;
    EXPECT_EQ(filter_lines_either_extent(&lines, &wrapped, 20), 8);
    FreeLines(lines, 3);
}

TEST(TextLines, TheEitherExtentFilterMayKeepTheDotsAboveCharacters) {
    // R 40: T 4. Line 0 is a 4 x 4 dot 3 rows above the stem of line 1
    // (columns 98-105, rows 7-36); line 2 a speck as small over no
    // character; line 3 a dot over the stem but 21 rows above it (past R / 2).
    const std::vector<std::array<int16_t, 4>> boxes = {
        {100, 0, 103, 3}, {90, 0, 200, 36}, {300, 0, 303, 3}, {100, -18, 103, -15}};
    for (const bool keep_dots : {false, true}) {
        SCOPED_TRACE(keep_dots);
        TextLineNode* lines = MakeLines(boxes);
        // MakeLines left the character at 0, 0. It needs a real place here because the dot's
        // distance is taken from the character, not from the line's box, which already starts at
        // row 0.
        lines[1].chars->x = 98, lines[1].chars->y = 7, lines[1].chars->width = 8, lines[1].chars->height = 30;
        int32_t count = 4;
        ASSERT_EQ(filter_lines_either_extent(&lines, &count, 40, keep_dots), 0);
        const std::vector<int> kept = keep_dots ? std::vector<int>{0, 1} : std::vector<int>{1};
        EXPECT_EQ(Numbers(lines, count), kept);
        FreeLines(lines, count);
    }
}

TEST(TextLines, ReadingOrderGroupsRowsAndColumns) {
    // Characters 20 high: dominant size 20, rows when y1 and y2 differ by
    // less than 10.
    struct Case {
        const char* name;
        int mode;
        std::vector<std::array<int16_t, 4>> boxes;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"a row's lines by x2, rows top down", 1,
         {{0, 40, 10, 59}, {60, 0, 100, 19}, {0, 3, 50, 22}}, {2, 1, 0}},
        {"y1 exactly T apart: two rows", 1, {{0, 0, 100, 19}, {0, 10, 5, 29}}, {0, 1}},
        {"y1 within T: one row", 1, {{0, 0, 100, 19}, {0, 9, 5, 28}}, {1, 0}},
        {"columns right to left, each top down", 0,
         {{0, 0, 19, 100}, {40, 50, 59, 90}, {42, 0, 61, 40}}, {2, 1, 0}},
        {"one line", 1, {{5, 5, 9, 9}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLineNode* lines = MakeLines(c.boxes);
        const int n = static_cast<int>(c.boxes.size());
        ASSERT_EQ(tools_merge_lines(&lines, n, c.mode), 0);
        EXPECT_EQ(Numbers(lines, n), c.order);
        FreeLines(lines, n);
    }
}

}  // namespace

}  // namespace text_line_tests
