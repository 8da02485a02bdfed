#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/EngineState.h"
#include "ocr/Lineexe/SpaceInsertion.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

struct Glyph {
    uint16_t code;
    int x, y, w, h;
    int frame_x1 = -1;  // where the recognisers' second box starts, when not at the box
};

// SpaceLines built in place: each glyph's frame equals its box, its candidates
// the code at distance 100 and a second one at 200.
struct SpaceLines {
    std::deque<std::vector<CharBoxNode>> boxes;
    std::deque<std::vector<CandidateNode>> cands;
    std::deque<TextLineNode> nodes;
    uint32_t saved = code_page_bits;
    explicit SpaceLines(uint32_t page) { code_page_bits = page; }
    ~SpaceLines() { code_page_bits = saved; }
    void Add(const std::vector<Glyph>& glyphs) {
        auto& b = boxes.emplace_back();
        auto& c = cands.emplace_back();
        TextLineNode line{};
        line.x1 = line.y1 = 32767;
        for (const Glyph& g : glyphs) {
            CharBoxNode n{};
            n.x = static_cast<int16_t>(g.x);
            n.y = static_cast<int16_t>(g.y);
            n.width = static_cast<int16_t>(g.w);
            n.height = static_cast<int16_t>(g.h);
            set_char_frame(n, {static_cast<uint16_t>(g.frame_x1 < 0 ? g.x : g.frame_x1), static_cast<uint16_t>(g.y),
                               static_cast<uint16_t>(g.x + g.w - 1), static_cast<uint16_t>(g.y + g.h - 1)});
            b.push_back(n);
            CandidateNode k{};
            k.pairs[0] = {g.code, 100};
            k.pairs[1] = {0x7777, 200};
            c.push_back(k);
            line.x1 = std::min<int16_t>(line.x1, n.x);
            line.y1 = std::min<int16_t>(line.y1, n.y);
            line.x2 = std::max<int16_t>(line.x2, static_cast<int16_t>(g.x + g.w - 1));
            line.y2 = std::max<int16_t>(line.y2, static_cast<int16_t>(g.y + g.h - 1));
        }
        line.chars = b.data();
        line.charCount = static_cast<int16_t>(glyphs.size());
        set_line_candidates(line, c.data());
        if (!nodes.empty()) nodes.back().next = nullptr;
        nodes.push_back(line);
        for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
    }
    const TextLineNode* Head() const { return nodes.empty() ? nullptr : &nodes.front(); }
};

std::vector<uint16_t> Codes(const SpaceRecordSet& set) {
    std::vector<uint16_t> v;
    for (int i = 0; i < set.record_count; ++i) v.push_back(set.records[i].r.candidates[0].code);
    return v;
}

constexpr uint16_t K1 = 0x889F, K2 = 0x88A0, K3 = 0x88A1, LE = 0x000A, END = 0xFFFE, FS = 0x8140, HS = 0x0020;

std::vector<uint16_t> Insert(const SpaceLines& lines, int direction = 1, int height = 20, int width = 20, int half = 0,
                          int* code = nullptr, SpaceRecordSet* keep = nullptr) {
    SpaceRecordSet set{};
    const int r = spaceins_insert_spaces(lines.Head(), &set, 0, 0x03FF03FF, direction, height, width, 0, half);
    if (code) *code = r;
    if (r != 0) return {};
    std::vector<uint16_t> v = Codes(set);
    EXPECT_EQ(set.records[set.record_count - 1].r.confidence, 999);
    if (keep) *keep = set;
    else OCR_FREE(set.records);
    return v;
}

TEST(OcrSpaceInsertion, EmptyLinesBetweenDistantLinesAndNoSpacesWithAscii) {
    SpaceLines lines(kCodePageAscii);
    lines.Add({{0x41, 0, 0, 10, 20}, {0x42, 60, 0, 10, 20}});
    // Pitch 28 (20 x 14 / 10); a gap of three pitches gives three empty lines.
    lines.Add({{0x43, 0, 20 + 84, 10, 20}});
    SpaceRecordSet set{};
    EXPECT_EQ(Insert(lines, 1, 20, 20, 0, nullptr, &set),
              (std::vector<uint16_t>{0x41, 0x42, LE, LE, LE, LE, 0x43, LE, END}));
    EXPECT_EQ(set.line_count, 5);
    // Character records: boxes from origin and size, the frame, a confidence.
    EXPECT_EQ(set.records[1].r.box.x2, 69);
    EXPECT_EQ(set.records[1].r.second_box.x1, 60);
    EXPECT_GT(set.records[1].r.confidence, 0);
    EXPECT_LT(set.records[1].r.confidence, 1000);
    EXPECT_EQ(set.records[2].r.candidates[0].distance, 1);
    EXPECT_EQ(set.records[2].r.box.x2, 0);
    OCR_FREE(set.records);
}

TEST(OcrSpaceInsertion, ColumnMethodDividesGapsByTheLineUnit) {
    const struct {
        const char* name;
        std::vector<Glyph> glyphs;
        int half;
        std::vector<uint16_t> want;
    } cases[] = {
        // Gap 32 (1.6 U) between two kanji: one full-width and one half-width space.
        {"kanji", {{K1, 0, 0, 20, 20}, {K2, 19 + 2 + 32 + 1, 0, 20, 20}}, 0, {K1, FS, HS, K2, LE, END}},
        {"half flag", {{K1, 0, 0, 20, 20}, {K2, 19 + 2 + 32 + 1, 0, 20, 20}}, 1, {K1, HS, HS, K2, LE, END}},
        // Indentation from the region start becomes leading spaces (gap 38: one
        // full-width space and a half-width one for the remainder 18).
        {"indent", {{K1, 40, 0, 20, 20}}, 0, {FS, HS, K1, LE, END}},
        // Letters measure by half the unit and insert half-width spaces.
        {"letters", {{0x41, 0, 0, 10, 20}, {0x42, 10, 0, 10, 20}, {0x43, 19 + 2 + 20, 0, 10, 20}}, 0,
         {0x41, 0x42, HS, HS, 0x43, LE, END}},
        {"touching", {{K1, 0, 0, 20, 20}, {K2, 20, 0, 20, 20}}, 0, {K1, K2, LE, END}},
        // A word space between letters whose second boxes fill the gap (the
        // next letter's frame starts one pixel after the last letter): measured
        // box to box, a gap of 12 with the letter unit 10 gives one space.
        {"word space", {{0x41, 0, 0, 10, 20}, {0x42, 10, 0, 10, 20}, {0x43, 19 + 2 + 12, 0, 10, 20, 20}}, 0,
         {0x41, 0x42, HS, 0x43, LE, END}},
        // A digit after a letter is spaced as Latin text: box to box, half units.
        {"digit after a word", {{0x41, 0, 0, 10, 20}, {0x31, 9 + 2 + 12, 0, 10, 20, 10}, {0x32, 33, 0, 10, 20, 33}}, 0,
         {0x41, HS, 0x31, 0x32, LE, END}},
    };
    for (const auto& c : cases) {
        SpaceLines lines(kCodePageShiftJis);
        lines.Add(c.glyphs);
        EXPECT_EQ(Insert(lines, 1, 20, 20, c.half), c.want) << c.name;
    }
}

// Digits drawn at an advance of 12 (ink 10 wide, a 1 4 wide, both centred)
// with a word gap of 8 between numbers; each second box reaches back to the
// box before it, as the recognisers widen a narrow character's frame into
// its gaps. Letter unit 10: a gap above 5 is a space.
TEST(OcrSpaceInsertion, DigitsAreMeasuredByTheLinesDigitWidthAndPitch) {
    auto digits = [](const char* text, int advance = 12) {
        std::vector<Glyph> g;
        int pos = 0, prev_end = 0;
        for (const char* t = text; *t; ++t) {
            if (*t == ' ') {
                pos += 8;
                continue;
            }
            const int w = *t == '1' ? 4 : *t == '-' ? 6 : 10;
            const int x = pos + (*t == '-' ? 1 : (12 - w) / 2);
            g.push_back({static_cast<uint16_t>(*t), x, 0, w, 20, g.empty() ? x : prev_end + 1});
            prev_end = x + w - 1;
            pos += *t == '-' ? 8 : advance;
        }
        return g;
    };
    auto codes = [](const char* text) {
        std::vector<uint16_t> v;
        for (const char* t = text; *t; ++t) v.push_back(*t == ' ' ? HS : static_cast<uint16_t>(*t));
        v.push_back(LE);
        v.push_back(END);
        return v;
    };
    const struct {
        const char* name;
        std::vector<Glyph> glyphs;
        const char* want;
    } cases[] = {
        // Two numbers: their cells meet across the gap, their boxes do not.
        {"two numbers", digits("3 2281"), "3 2281"},
        // A narrow 1 sits in the margins of the digits' advance: widened to
        // the width of the other digits, "11" and "12-345" keep no space.
        {"ones", digits("1 11 111"), "1 11 111"},
        {"hyphenated", digits("12-345 11-11"), "12-345 11-11"},
        // Only 1s on the line: widened to 0.6 of their height.
        {"ones alone", digits("11 1"), "11 1"},
        // A pair set wider than its box gap allows, but within 1.25 times the
        // line's digit pitch (its centres 18.5 apart, the pitch 16): no space.
        {"wide-set pair", {{'2', 0, 0, 10, 20}, {'0', 16, 0, 10, 20, 10}, {'2', 28, 0, 10, 20, 26},
                           {'1', 47, 0, 9, 20, 38}}, "2021"},
    };
    for (const auto& c : cases) {
        SpaceLines lines(kCodePageShiftJis);
        lines.Add(c.glyphs);
        std::vector<uint16_t> want = codes(c.want);
        EXPECT_EQ(Insert(lines, 1, 20, 20, 0), want) << c.name;
    }
}

TEST(OcrSpaceInsertion, LinesAreIndentedUnderTheColumnAbove) {
    SpaceLines lines(kCodePageShiftJis);
    lines.Add({{K1, 0, 0, 20, 20}, {K2, 20, 0, 20, 20}, {K3, 40, 0, 20, 20}});
    lines.Add({{K1, 40, 22, 20, 20}});  // under the third kanji
    EXPECT_EQ(Insert(lines), (std::vector<uint16_t>{K1, K2, K3, LE, FS, FS, K1, LE, END}));
    // A Latin head is indented by half-width columns.
    SpaceLines latin(kCodePageShiftJis);
    latin.Add({{K1, 0, 0, 20, 20}, {0x41, 20, 0, 10, 20}, {K3, 30, 0, 20, 20}});
    latin.Add({{0x41, 30, 22, 20, 20}});
    EXPECT_EQ(Insert(latin), (std::vector<uint16_t>{K1, 0x41, K3, LE, HS, HS, HS, 0x41, LE, END}));
    // The second pass aligns an earlier line under a later one.
    SpaceLines back(kCodePageShiftJis);
    back.Add({{K1, 44, 0, 20, 20}});
    back.Add({{K1, 0, 22, 20, 20}, {K2, 22, 22, 20, 20}, {K3, 44, 22, 20, 20}});
    const std::vector<uint16_t> got = Insert(back);
    EXPECT_EQ(std::vector<uint16_t>(got.begin(), got.begin() + 4), (std::vector<uint16_t>{FS, FS, K1, LE}));
}

TEST(OcrSpaceInsertion, TrailingEmptyLinesDropAndEmptyTextIsRefused) {
    SpaceLines lines(kCodePageShiftJis);
    lines.Add({{K1, 0, 0, 20, 20}});
    lines.Add({});
    lines.nodes.back().y1 = 200;
    lines.nodes.back().y2 = 219;
    EXPECT_EQ(Insert(lines), (std::vector<uint16_t>{K1, LE, END}));

    SpaceLines empty(kCodePageShiftJis);
    empty.Add({});
    empty.nodes.back().y1 = 100;
    empty.nodes.back().y2 = 119;
    int code = 0;
    Insert(empty, 1, 20, 20, 0, &code);
    EXPECT_EQ(code, 3);
    SpaceLines none(kCodePageShiftJis);
    Insert(none, 1, 20, 20, 0, &code);
    EXPECT_EQ(code, 3);
}

TEST(OcrSpaceInsertion, CountsAboveTheLimitAreRefused) {
    SpaceLines lines(kCodePageShiftJis);
    lines.Add({});
    lines.Add({});
    for (TextLineNode& n : lines.nodes) n.charCount = 32767;  // never read: the count step refuses first
    int code = 0;
    Insert(lines, 1, 20, 20, 0, &code);
    EXPECT_EQ(code, 8);
}

TEST(OcrSpaceInsertion, ThresholdMethodSpacesWideGapsWithBoxes) {
    SpaceLines lines(kCodePageEucKr);
    // Gaps 2, 2, 2 inside words and 30 before the last letter.
    lines.Add({{0xB0A1, 0, 0, 10, 20},
               {0xB0A2, 12, 0, 10, 20},
               {0xB0A3, 24, 0, 10, 20},
               {0xB0A4, 36, 0, 10, 20},
               {0xB0A5, 75, 0, 10, 20}});
    SpaceRecordSet set{};
    // Pitch 28: 2 x (30 / 28) = 2 half-width spaces.
    EXPECT_EQ(Insert(lines, 1, 20, 20, 0, nullptr, &set),
              (std::vector<uint16_t>{0xB0A1, 0xB0A2, 0xB0A3, 0xB0A4, HS, HS, 0xB0A5, LE, END}));
    // The two spaces tile the gap 46..74 and take the next character's height.
    const OcrBox a = set.records[4].r.second_box, b = set.records[5].r.second_box;
    EXPECT_EQ(a.x1, 46);
    EXPECT_EQ(a.x2, 59);
    EXPECT_EQ(b.x1, 60);
    EXPECT_EQ(b.x2, 73);
    EXPECT_EQ(a.y1, 0);
    EXPECT_EQ(a.y2, 19);
    OCR_FREE(set.records);
    // Even gaps: no space.
    SpaceLines even(kCodePageEucKr);
    even.Add({{0xB0A1, 0, 0, 10, 20}, {0xB0A2, 15, 0, 10, 20}, {0xB0A3, 30, 0, 10, 20}});
    EXPECT_EQ(Insert(even), (std::vector<uint16_t>{0xB0A1, 0xB0A2, 0xB0A3, LE, END}));
}

TEST(OcrSpaceInsertion, VerticalLinesRunRightToLeft) {
    SpaceLines lines(kCodePageShiftJis);
    // Region end x is 0x3FF: the first column sits 2 pitches left of it.
    lines.Add({{K1, 1023 - 56 - 20, 0, 20, 20}, {K2, 1023 - 56 - 20, 20, 20, 20}});
    const std::vector<uint16_t> got = Insert(lines, 2);
    EXPECT_EQ(got, (std::vector<uint16_t>{LE, LE, K1, K2, LE, END}));
}

}  // namespace

#include "ocr/base/CharRecordTools.h"

namespace {

TEST(OcrCharRecordTools, BuildsRecordsWithGapLinesAndInsertsGapSpaces) {
    SpaceLines lines(kCodePageShiftJis);
    lines.Add({{K1, 0, 0, 20, 20}, {K2, 65, 0, 20, 20}});
    lines.Add({{K3, 30, 19 + 61, 20, 20}});  // gap 61 to the line above
    SpaceRecordSet set{};
    ASSERT_EQ(build_char_results(lines.Head(), 1, 20, 1, &set), 0);
    // (61 - 1) / 20 = 3 empty lines.
    EXPECT_EQ(Codes(set), (std::vector<uint16_t>{K1, K2, LE, LE, LE, LE, K3, LE, END}));
    EXPECT_EQ(set.line_count, 5);
    EXPECT_EQ(set.records[1].r.box.x2, 84);
    SpaceRecordSet plain{};
    ASSERT_EQ(build_char_results(lines.Head(), 1, 20, 0, &plain), 0);
    EXPECT_EQ(plain.record_count, 6);
    OCR_FREE(plain.records);

    // Gap 45 after K1 (end 19): (45 - 2) / 20 = 2 spaces; K3 starts 30 after
    // the line start (-1): (31 - 2) / 20 = 1.
    ASSERT_EQ(insert_gap_spaces(&set.records, &set.record_count, 1, 20, 20), 0);
    EXPECT_EQ(Codes(set), (std::vector<uint16_t>{K1, FS, FS, K2, LE, LE, LE, LE, FS, K3, LE, END}));
    EXPECT_EQ(set.records[1].r.box.x1, 20);
    EXPECT_EQ(set.records[2].r.box.x2, 59);
    EXPECT_EQ(set.records[2].r.confidence, 999);
    OCR_FREE(set.records);
}

}  // namespace
