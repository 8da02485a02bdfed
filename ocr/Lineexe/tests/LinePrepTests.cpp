// The line-preparation stages on small boxes and images built here: link
// pruning and line building, ruled lines, nested boxes, slant, box stacks,
// line windows, underlines and the direction decision.
#include "ocr/Lineexe/BoxStack.h"
#include "ocr/Lineexe/LineBuild.h"
#include "ocr/Lineexe/Nest2d.h"
#include "ocr/Lineexe/RuledLines.h"
#include "ocr/Lineexe/Slant.h"
#include "ocr/Lineexe/TextDirection.h"
#include "ocr/Lineexe/Underline.h"
#include "ocr/base/BitCount.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/BoxNeighbours.h"
#include "ocr/base/tools/Label.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

LabelRect R(int x1, int y1, int x2, int y2) {
    LabelRect r{};
    r.x1 = static_cast<uint16_t>(x1), r.y1 = static_cast<uint16_t>(y1);
    r.x2 = static_cast<uint16_t>(x2), r.y2 = static_cast<uint16_t>(y2);
    return r;
}

LabelRect* Tracked(const std::vector<LabelRect>& v) {
    auto* p = static_cast<LabelRect*>(OCR_CALLOC(v.size() ? v.size() : 1, sizeof(LabelRect)));
    std::memcpy(p, v.data(), v.size() * sizeof(LabelRect));
    return p;
}

TEST(LineBuild, PruningCutsLongGapsAndOversizedBoxesOnBothSides) {
    // Boxes 0-1 with a gap of exactly 3 x 10, 1-2 one pixel more.
    std::vector<LabelRect> boxes = {R(0, 0, 9, 9), R(39, 0, 48, 9), R(80, 0, 89, 9)};
    std::vector<BoxNeighbours> n(3);
    neighbours_build_all(boxes.data(), 3, n.data());
    neighbour_save_links(n.data(), 3);
    ASSERT_EQ(n[1].right, 2);
    slant_prune_neighbour_links(n.data(), boxes.data(), 3, 10);
    EXPECT_EQ(n[0].right, 1);
    EXPECT_EQ(n[1].left, 0);
    EXPECT_EQ(n[1].right, kNoBox);
    EXPECT_EQ(n[2].left, kNoBox);
    EXPECT_EQ(n[2].backLeft, kNoBox);
    EXPECT_EQ(n[1].rightSaved, 2);  // the saved copy stays

    // A box taller than three sizes loses its side links but keeps the ones above and below.
    std::vector<LabelRect> tall = {R(0, 0, 9, 40), R(15, 0, 24, 9), R(0, 45, 9, 54)};
    std::vector<BoxNeighbours> t(3);
    neighbours_build_all(tall.data(), 3, t.data());
    slant_prune_neighbour_links(t.data(), tall.data(), 3, 10);
    EXPECT_EQ(t[0].right, kNoBox);
    EXPECT_EQ(t[1].left, kNoBox);
    EXPECT_EQ(t[0].down, 2);
}

TEST(LineBuild, ChainsBecomeLinesAndMeetingChainsOneLine) {
    // Two rows of three boxes, and a lone box.
    std::vector<LabelRect> boxes = {R(0, 0, 9, 9),   R(15, 0, 24, 9),   R(30, 0, 39, 9), R(0, 30, 9, 39),
                                    R(15, 30, 24, 39), R(30, 30, 39, 39), R(200, 100, 209, 109)};
    std::vector<BoxNeighbours> n(boxes.size());
    neighbours_build_all(boxes.data(), static_cast<uint16_t>(boxes.size()), n.data());
    slant_prune_neighbour_links(n.data(), boxes.data(), static_cast<uint16_t>(boxes.size()), 10);
    std::vector<uint16_t> numbers(kLineNumberCapacity);
    int32_t lines = 0;
    ASSERT_EQ(search_line_build_lines(n.data(), static_cast<uint16_t>(boxes.size()), 1, numbers.data(), &lines), 0);
    ASSERT_EQ(lines, 3);
    for (int i : {0, 1, 2}) EXPECT_EQ(n[i].index, numbers[0]);
    for (int i : {3, 4, 5}) EXPECT_EQ(n[i].index, numbers[1]);
    EXPECT_EQ(n[6].index, numbers[2]);
    // The same boxes read in columns.
    ASSERT_EQ(search_line_build_lines(n.data(), static_cast<uint16_t>(boxes.size()), 2, numbers.data(), &lines), 0);
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(n[0].index, n[3].index);

    // Two boxes whose forward links name the same box end as one line (the smaller number).
    std::vector<BoxNeighbours> m(3);
    for (auto& r : m) std::memset(&r, 0xFF, sizeof r);
    m[0].right = 2, m[1].right = 2, m[2].backRight = 1;
    ASSERT_EQ(search_line_build_lines(m.data(), 3, 1, numbers.data(), &lines), 0);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(m[0].index, 0);
    EXPECT_EQ(m[1].index, 0);
    EXPECT_EQ(m[2].index, 0);
}

TEST(LineBuild, TheLineLimitAndOneLineOfAllBoxes) {
    std::vector<BoxNeighbours> n(1500);
    for (auto& r : n) std::memset(&r, 0xFF, sizeof r);  // no links: a line per box
    std::vector<uint16_t> numbers(kLineNumberCapacity);
    int32_t lines = 0;
    EXPECT_EQ(search_line_build_lines(n.data(), 1499, 1, numbers.data(), &lines), 0);
    EXPECT_EQ(lines, 1499);
    EXPECT_EQ(search_line_build_lines(n.data(), 1500, 1, numbers.data(), &lines), 8);
    EXPECT_EQ(lines, 0);

    const std::vector<LabelRect> boxes = {R(5, 7, 14, 20), R(20, 3, 30, 18)};
    TextLineNode* line = nullptr;
    ASSERT_EQ(make_oneline(boxes.data(), 2, &line, 1), 0);
    EXPECT_EQ(line->count, 2);
    EXPECT_EQ(line->x1, 5);
    EXPECT_EQ(line->y1, 3);
    EXPECT_EQ(line->x2, 30);
    EXPECT_EQ(line->y2, 20);
    EXPECT_EQ(line->chars[0].next, &line->chars[1]);
    EXPECT_EQ(line->chars[1].next, nullptr);
    EXPECT_EQ(line->chars[1].width, 11);
    OCR_FREE(line->chars);
    OCR_FREE(line);
}

TEST(RuledLines, ThinLongBoxesAreSetApartAndEmptyGroupsVanish) {
    const struct {
        int w, h, size;
        bool ruled;
    } cases[] = {{100, 3, 30, true}, {100, 4, 30, false}, {100, 3, 34, false}};
    for (const auto& c : cases) EXPECT_EQ(is_ruled_line_box(R(0, 0, c.w - 1, c.h - 1), c.size, 0), c.ruled) << c.h;
    EXPECT_FALSE(is_ruled_line_box(R(0, 0, 99, 2), 30, 3));  // KeisenHeightMax 3

    // Groups: {text, rule}, {rule}, {text}.
    LabelRect* boxes = Tracked({R(0, 0, 9, 9), R(0, 20, 199, 22), R(0, 40, 199, 41), R(0, 60, 9, 69)});
    uint16_t count = 4;
    int32_t groups = 3;
    int32_t start[4] = {0, 2, 3, 4};
    LabelRect* ruled = nullptr;
    uint16_t ruled_count = 0;
    ASSERT_EQ(split_off_ruled_lines_per_line(&boxes, &count, 20, &ruled, &ruled_count, &groups, start), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ruled_count, 2);
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(start[1], 1);
    EXPECT_EQ(start[2], 2);
    EXPECT_EQ(boxes[1].y1, 60);
    EXPECT_EQ(ruled[1].y1, 40);
    OCR_FREE(boxes);
    OCR_FREE(ruled);
}

std::vector<LabelRect> Merged(const std::vector<LabelRect>& in, int rows = 0) {
    std::vector<LabelRect> out(in.size());
    LabelRect* p = out.data();
    uint16_t n = 0;
    EXPECT_EQ(rows ? nest2d_merge_nested_bounded(in.data(), static_cast<uint16_t>(in.size()), rows, &p, &n)
                   : nest2d_merge_nested(in.data(), static_cast<uint16_t>(in.size()), &p, &n),
              0);
    out.resize(n);
    return out;
}

TEST(Nest2d, IntersectingBoxesBecomeTheirUnion) {
    auto one = Merged({R(0, 0, 30, 30), R(5, 5, 10, 10)});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x2, 30);
    auto shared = Merged({R(0, 0, 10, 10), R(10, 5, 20, 15)});
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].x2, 20);
    EXPECT_EQ(shared[0].y2, 15);
    EXPECT_EQ(Merged({R(0, 0, 10, 10), R(11, 0, 20, 10)}).size(), 2u);
    // A meets B, the union of A and B meets C: one box after the second pass.
    auto chained = Merged({R(0, 0, 10, 10), R(5, 8, 20, 12), R(18, 0, 25, 6)});
    ASSERT_EQ(chained.size(), 1u);
    EXPECT_EQ(chained[0].x2, 25);

    // Groups are merged apart; the start array follows the output.
    const std::vector<LabelRect> boxes = {R(0, 0, 10, 10), R(5, 5, 8, 8), R(50, 50, 60, 60)};
    std::vector<LabelRect> out(3);
    LabelRect* p = out.data();
    uint16_t n = 0;
    int32_t groups = 2, start[3] = {0, 2, 3};
    ASSERT_EQ(nest2d_merge_nested2({boxes.data(), 3, &p, &n, &groups, start}), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(start[1], 1);
    EXPECT_EQ(start[2], 2);
    EXPECT_EQ(out[1].x1, 50);
}

// Under a row bound, a descender's box meeting a capital's of the next line
// (two rows shared, a union of 36) stays apart; boxes that share half the
// shorter one's rows, a union under the bound, or a box within a taller one
// are united as without it.
TEST(Nest2d, RowBoundKeepsBoxesOfTwoLinesApart) {
    const std::vector<LabelRect> lines = {R(0, 0, 10, 20), R(5, 19, 15, 35)};
    EXPECT_EQ(Merged(lines).size(), 1u);
    EXPECT_EQ(Merged(lines, 30).size(), 2u);
    EXPECT_EQ(Merged(lines, 37).size(), 1u);
    EXPECT_EQ(Merged({R(0, 0, 10, 20), R(5, 10, 15, 35)}, 30).size(), 1u);
    EXPECT_EQ(Merged({R(0, 0, 10, 40), R(5, 30, 15, 35)}, 30).size(), 1u);
    // The unions of a page of such lines: one box each without the bound.
    const std::vector<LabelRect> page = {R(0, 0, 10, 20), R(5, 19, 15, 40), R(12, 39, 22, 60), R(20, 59, 30, 80)};
    EXPECT_EQ(Merged(page).size(), 1u);
    EXPECT_EQ(Merged(page, 30).size(), 4u);
}

TEST(Nest2d, ContainmentAndAssignment) {
    const std::vector<LabelRect> rects = {R(0, 0, 50, 50), R(10, 10, 20, 20), R(60, 0, 70, 10)};
    auto* nodes = static_cast<NestTreeNode*>(OCR_CALLOC(3, sizeof(NestTreeNode)));
    ASSERT_EQ(nest2d_build_containment(rects.data(), 3, nodes), 0);
    EXPECT_EQ(nodes[1].container_count, 1);
    EXPECT_EQ(nodes[1].containers[0], &nodes[0]);
    EXPECT_EQ(nodes[0].content_count, 1);
    EXPECT_EQ(nodes[2].container_count, 0);
    nest2d_free_groups(nodes, 3);

    const std::vector<LabelRect> candidates = {R(0, 0, 10, 10)};
    for (const auto& [outer_x, listed] : {std::pair{10, 0}, std::pair{9, 1}}) {
        const std::vector<LabelRect> outers = {R(outer_x, 5, 40, 20)};
        NestedList list{};
        ASSERT_EQ(nest2d_assign_nested(candidates.data(), 1, outers.data(), 1, &list), 0);
        EXPECT_EQ(list.count, listed) << outer_x;
        OCR_FREE(list.indices);
    }
}

TextLineNode* Lines(const std::vector<std::vector<LabelRect>>& rows) {
    auto* lines = static_cast<TextLineNode*>(OCR_CALLOC(rows.size(), sizeof(TextLineNode)));
    for (size_t l = 0; l < rows.size(); ++l) {
        auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(rows[l].size(), sizeof(CharBoxNode)));
        int x1 = 30000, y1 = 30000, x2 = 0, y2 = 0;
        for (size_t k = 0; k < rows[l].size(); ++k) {
            const LabelRect& r = rows[l][k];
            chars[k] = {};
            chars[k].x = static_cast<int16_t>(r.x1), chars[k].y = static_cast<int16_t>(r.y1);
            chars[k].width = static_cast<int16_t>(r.x2 - r.x1 + 1), chars[k].height = static_cast<int16_t>(r.y2 - r.y1 + 1);
            chars[k].next = k + 1 < rows[l].size() ? &chars[k + 1] : nullptr;
            x1 = std::min<int>(x1, r.x1), y1 = std::min<int>(y1, r.y1), x2 = std::max<int>(x2, r.x2), y2 = std::max<int>(y2, r.y2);
        }
        lines[l].chars = chars;
        lines[l].count = static_cast<int16_t>(rows[l].size());
        lines[l].x1 = static_cast<int16_t>(x1), lines[l].y1 = static_cast<int16_t>(y1);
        lines[l].x2 = static_cast<int16_t>(x2), lines[l].y2 = static_cast<int16_t>(y2);
        lines[l].dir = 1;
        lines[l].next = l + 1 < rows.size() ? &lines[l + 1] : nullptr;
    }
    return lines;
}

void FreeLines(TextLineNode* lines, int32_t count) {
    for (int32_t i = 0; i < count; ++i) OCR_FREE(lines[i].chars);
    OCR_FREE(lines);
}

TEST(Slant, AnglesJoinsAndStackedLines) {
    // A level line of characters 40 apart: angle 0; a column: pi/2.
    std::vector<SlantPoint> row, column, steep;
    for (int i = 0; i < 8; ++i) row.push_back({i * 40, 100}), column.push_back({100, i * 40}), steep.push_back({i * 40, 100 + i * 8});
    float angle = 1, second = 1;
    slant_fit_line_angle(row.data(), 8, &angle, &second, 1);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(second, 0.0f);
    slant_fit_line_angle(column.data(), 8, &angle, &second, 2);
    EXPECT_NEAR(angle, 1.5707964f, 1e-6);
    slant_fit_line_angle(steep.data(), 8, &angle, &second, 1);
    EXPECT_NEAR(angle, std::atan(0.2f), 1e-4);

    // A fragment right of the line, within 10 pixels of its last large character, is joined.
    int32_t count = 3;
    TextLineNode* lines = Lines({{R(0, 100, 19, 129), R(30, 100, 49, 129)},
                                 {R(70, 105, 89, 134)},
                                 {R(70, 300, 89, 329)}});
    ASSERT_EQ(slant_join_lines(&lines, &count, 0.0f, 30, 1), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lines[0].count, 3);
    EXPECT_EQ(lines[0].x2, 89);
    EXPECT_EQ(lines[0].chars[2].prev, &lines[0].chars[1]);
    EXPECT_EQ(lines[0].next, &lines[1]);
    FreeLines(lines, count);
    // An angle above pi/4 joins nothing.
    count = 2;
    lines = Lines({{R(0, 100, 19, 129)}, {R(70, 105, 89, 134)}});
    ASSERT_EQ(slant_join_lines(&lines, &count, 0.8f, 30, 1), 0);
    EXPECT_EQ(count, 2);
    FreeLines(lines, count);

    // Heights 10 and 40 that overlap are merged on a level page; 12 and 40 are not.
    for (const auto& [h, merged] : {std::pair{10, true}, std::pair{12, false}}) {
        count = 2;
        lines = Lines({{R(0, 0, 99, 39)}, {R(20, 30, 40, 30 + h - 1)}});
        ASSERT_EQ(slant_merge_stacked_lines(&lines, &count, 0.0f, 30, 1), 0);
        EXPECT_EQ(count, merged ? 1 : 2) << h;
        FreeLines(lines, count);
    }
}

TEST(BoxStack, StackedItemsCombineAndWindowsAreMasked) {
    // Items touching exactly join; a gap of one pixel starts a new group.
    std::vector<GroupCharItem> items = {{0, 0, nullptr, nullptr, 10, 0, 5, 4},
                                        {0, 1, nullptr, nullptr, 14, 10, 5, 20},
                                        {1, 1, nullptr, nullptr, 20, 10, 6, 20}};
    int n = 0;
    CombinedBox* combined = nullptr;
    ASSERT_EQ(up_down_rect_integrate(items.data(), 3, 1, &n, &combined), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(combined[0].member_count, 2);
    EXPECT_EQ(combined[0].width, 9);
    EXPECT_EQ(combined[0].height, 30);
    EXPECT_EQ(items[0].next, &items[2]);  // the first item links to the next group
    EXPECT_EQ(items[2].next, nullptr);
    OCR_FREE(combined[0].members);
    OCR_FREE(combined);

    std::vector<uint8_t> image(4 * 3, 0xFF);  // 32 x 3, all black
    uint8_t* window = nullptr;
    int w = 0, h = 0;
    ASSERT_EQ(cut_line_window(image.data(), 32, 3, 10, 1, 13, 2, &window, &w, &h), 0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(window[0], 0x3C);  // columns 10..13 of the byte 8..15
    OCR_FREE(window);
    EXPECT_EQ(cut_line_window(image.data(), 32, 3, 0, 0, 32, 2, &window, &w, &h), 8);
}

// A horizontal line of six 20 x 30 blocks over an underline 3 pixels thick.
struct UnderlinedLine {
    static constexpr int kWidth = 256, kHeight = 64;
    std::vector<uint8_t> image = std::vector<uint8_t>(kWidth / 8 * kHeight);
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) image[static_cast<size_t>(y) * (kWidth / 8) + x / 8] |= 0x80 >> (x % 8);
    }
};

TEST(Underline, RulesUnderTheLineAreErasedAndTheBoxesRebuilt) {
    // Blocks 12 x 30 at a pitch of 25 from column 10, a rule 3 rows thick
    // across the whole line; the line box is the labeller's (blocks glued by
    // the rule into one box).
    const struct {
        const char* name;
        int width;     // of the line and its rule
        int rule_top;  // relative to the line's top, row 10
        bool removed;
        int gap = 0;  // white columns in every 25 of the rule: the feet of bold letters
    } cases[] = {{"three sizes long", 90, 30, true},
                 {"one pixel short", 89, 30, false},
                 {"in the upper half", 150, 2, false},
                 {"feet 22 pixels wide, 3 apart", 150, 30, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnderlinedLine u;
        int blocks = 0;
        for (int x = 10; x + 11 < 10 + c.width; x += 25, ++blocks) u.Fill(x, 10, x + 11, 39);
        for (int x = 10; x < 10 + c.width; x += 25)
            u.Fill(x, 10 + c.rule_top, std::min(x + 24 - c.gap, 10 + c.width - 1), 10 + c.rule_top + 2);
        int32_t count = 1;
        const int bottom = std::max(39, 10 + c.rule_top + 2);
        TextLineNode* lines = Lines({{R(10, 10, 10 + c.width - 1, bottom)}});
        const std::vector<uint8_t> before = u.image;
        OcrBox ruled[100] = {};
        uint16_t ruled_count = 0;
        ASSERT_EQ(underline_detect_remove_text(lines, count, u.image.data(), UnderlinedLine::kWidth,
                                               UnderlinedLine::kHeight, 30, ruled, &ruled_count),
                  0);
        EXPECT_EQ(lines[0].underlined, c.removed ? 1u : 0u);
        EXPECT_EQ(lines[0].bottom, static_cast<uint32_t>(bottom));
        if (c.removed) {
            EXPECT_EQ(lines[0].count, blocks);
            EXPECT_GT(ruled_count, 0);
            EXPECT_EQ(lines[0].y2, 38);  // the erase takes one row more above and below the rule
        } else {
            EXPECT_EQ(lines[0].count, 1);
            EXPECT_EQ(ruled_count, 0);
            EXPECT_EQ(u.image, before);
        }
        FreeLines(lines, count);
    }
}

// The ink of a row span, counted a word at a time, against the pixels one
// by one: every span of a row of 40 bytes (spans within one byte, across
// byte and word edges, the whole row), on the second row of the image.
TEST(Underline, RowPixelCountsMatchThePixels) {
    constexpr int kWidth = 320, kBytes = kWidth / 8;
    std::vector<uint8_t> image(2 * kBytes, 0xFF);
    uint32_t seed = 12345;
    for (int b = 0; b < kBytes; ++b) {
        seed = seed * 1103515245u + 12345u;
        image[kBytes + b] = static_cast<uint8_t>(seed >> 16);
    }
    image[kBytes + 3] = 0xFF;
    image[kBytes + 20] = 0;
    for (int xa = 0; xa < kWidth; ++xa)
        for (int xb = xa; xb < kWidth; ++xb) {
            int want = 0;
            for (int x = xa; x <= xb; ++x) want += image[kBytes + x / 8] >> (7 - x % 8) & 1;
            ASSERT_EQ(underline_count_row_pixels(image.data(), kWidth, 1, xa, xb), want) << xa << ".." << xb;
        }
    EXPECT_EQ(underline_count_row_pixels(image.data(), kWidth, 1, 9, 8), 0);
}

// Both forms of the word count (the loops above use one, chosen by the
// processor) against the bits one by one.
TEST(Underline, BothWordCountsMatchTheBits) {
    std::vector<uint64_t> words{0, ~0ull, 1, 1ull << 63, 0x8000000000000001ull, 0x5555555555555555ull,
                                0xF0F0F0F0F0F0F0F0ull, 0x00FF00FF00FF00FFull};
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 200; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        words.push_back(x);
    }
    for (uint64_t w : words) {
        int want = 0;
        for (int b = 0; b < 64; ++b) want += static_cast<int>(w >> b & 1);
        EXPECT_EQ(bitcount::Count<false>(w), want) << std::hex << w;
        EXPECT_EQ(bitcount::Count<true>(w), want) << std::hex << w;
    }
}

TEST(TextDirection, OneRowOrOneColumnDecidesAtTheFirstStage) {
    std::vector<LabelRect> row, column;
    for (int i = 0; i < 8; ++i) {
        row.push_back(R(10 + i * 40, 10, 39 + i * 40, 39));
        column.push_back(R(10, 10 + i * 40, 39, 39 + i * 40));
    }
    for (const auto& [boxes, want] : {std::pair{row, 1}, std::pair{column, 2}}) {
        std::vector<BoxNeighbours> n(boxes.size());
        neighbours_build_all(boxes.data(), static_cast<uint16_t>(boxes.size()), n.data());
        int error = 1;
        EXPECT_EQ(detect_o_text_direction(n.data(), boxes.data(), static_cast<uint16_t>(boxes.size()), 30, &error), want);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(detect_o_text_direction2(n.data(), boxes.data(), static_cast<uint16_t>(boxes.size()), 30, &error), want);
    }
    // Small boxes with all links pruned: the first variant says horizontal, the second is undecided.
    std::vector<LabelRect> dots = {R(0, 0, 4, 4), R(100, 100, 104, 104)};
    std::vector<BoxNeighbours> n(2);
    for (auto& r : n) std::memset(&r, 0xFF, sizeof r);
    int error = 0;
    EXPECT_EQ(detect_o_text_direction(n.data(), dots.data(), 2, 10, &error), 1);
    EXPECT_EQ(detect_o_text_direction2(n.data(), dots.data(), 2, 10, &error), -1);
}

TEST(TextDirection, ABlockOfTwoByTwoIsDecidedByGapsAndOverlaps) {
    // Two rows of two boxes: each profile has two runs, so the bands decide
    // nothing. The second variant wants one overlap sum 1.4 times the other;
    // the first compares the mean gaps, and the overlaps when they are alike.
    const struct {
        int w, h, gap_x, gap_y;
        int first, second;
    } cases[] = {
        {20, 30, 12, 12, 1, 1},   // overlaps 120 : 80, ratio 1.5
        {20, 26, 12, 12, 1, -1},  // 104 : 80, ratio 1.3
        {30, 20, 12, 12, 2, 2},
        {30, 30, 12, 24, 1, -1},  // equal overlaps; the rows lie further apart
        {30, 30, 24, 12, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " gaps " << c.gap_x << "," << c.gap_y);
        std::vector<LabelRect> boxes;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                const int x = 10 + col * (c.w + c.gap_x), y = 10 + row * (c.h + c.gap_y);
                boxes.push_back(R(x, y, x + c.w - 1, y + c.h - 1));
            }
        std::vector<BoxNeighbours> n(4);
        neighbours_build_all(boxes.data(), 4, n.data());
        neighbour_save_links(n.data(), 4);
        int error = 1;
        EXPECT_EQ(detect_o_text_direction(n.data(), boxes.data(), 4, 30, &error), c.first);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(detect_o_text_direction2(n.data(), boxes.data(), 4, 30, &error), c.second);
    }
}

}  // namespace
