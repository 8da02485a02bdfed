#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/SymbolCodes.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/CharConfidence.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(SymbolCodes, VerticalFormsMapToTheirShiftJisSymbols) {
    // The whole table, then the codes around and between its rows.
    const std::pair<uint16_t, uint16_t> rows[] = {
        {0x2E21, 0x8141}, {0x2E22, 0x8142}, {0x2E23, 0x8143}, {0x2E24, 0x8144}, {0x2E26, 0x8151}, {0x2E27, 0x815B},
        {0x2E28, 0x817C}, {0x2E29, 0x815D}, {0x2E2A, 0x8160}, {0x2E2C, 0x8162}, {0x2E2D, 0x8163}, {0x2E2F, 0x8165},
        {0x2E30, 0x8166}, {0x2E31, 0x8168}, {0x2E32, 0x8167}, {0x2E33, 0x8169}, {0x2E34, 0x816A}, {0x2E35, 0x816B},
        {0x2E36, 0x816C}, {0x2E37, 0x816D}, {0x2E38, 0x816E}, {0x2E39, 0x816F}, {0x2E3A, 0x8170}, {0x2E3B, 0x8171},
        {0x2E3C, 0x8172}, {0x2E3D, 0x8173}, {0x2E3E, 0x8174}, {0x2E3F, 0x8175}, {0x2E40, 0x8176}, {0x2E41, 0x8177},
        {0x2E42, 0x8178}, {0x2E43, 0x8179}, {0x2E44, 0x817A},
        // Internal codes without a symbol.
        {0x2E25, 0xFFFF}, {0x2E2B, 0xFFFF}, {0x2E2E, 0xFFFF},
        // Everything else unchanged.
        {0x2E20, 0x2E20}, {0x2E45, 0x2E45}, {0x8141, 0x8141}, {'A', 'A'}, {0, 0}, {0xFFFF, 0xFFFF}, {0xFFFD, 0xFFFD},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(private_to_sjis_symbol(in), out) << std::hex << in;
}

TEST(GapThreshold, HistogramOfTheGapsBetweenNeighbouringBoxes) {
    // Boxes (x, width): gaps 2, 5, 2, -3 (overlap), 0.
    const int xs[][2] = {{0, 10}, {12, 10}, {27, 10}, {39, 10}, {46, 10}, {56, 4}};
    std::vector<CharBoxNode> b(6);
    for (int i = 0; i < 6; ++i) {
        b[i].x = static_cast<int16_t>(xs[i][0]), b[i].width = static_cast<int16_t>(xs[i][1]);
        b[i].next = i < 5 ? &b[i + 1] : nullptr;
    }
    TextLineNode line{};
    line.chars = b.data();
    line.count = 6;
    int G = -1, top = -1;
    int32_t* h = line_gap_histogram(&line, &G, &top);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(G, 5);
    EXPECT_EQ(top, 2);
    EXPECT_EQ((std::vector<int32_t>(h, h + 6)), (std::vector<int32_t>{1, 0, 2, 0, 0, 1}));
    tracked_free(h, "test", __LINE__);
    // Touching or overlapping boxes only: G 0.
    b[1].x = 9, b[2].x = 19, line.count = 3;
    b[2].next = nullptr;
    h = line_gap_histogram(&line, &G, &top);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(G, 0);
    EXPECT_EQ(h[0], 1);
    tracked_free(h, "test", __LINE__);
}

TEST(GapThreshold, OtsuThresholdIsTheMiddleOfTheBestRun) {
    struct Case {
        std::vector<int> h;
        int t;
    };
    const Case cases[] = {
        {{0, 3, 0, 0, 0, 0, 0, 0, 0, 2}, 4},  // gaps 2 and 10: the middle of the empty run between
        {{0, 0, 7, 0, 0}, 2},                 // all mass in one bin: sigma 0 everywhere, n / 2
        {{5}, 0},
        {{4, 4, 1, 0, 0, 0, 0, 0, 1, 3, 3}, 4},  // best for k 2..7
        {{0, 0, 0}, -1},                      // empty
    };
    for (const Case& c : cases) EXPECT_EQ(otsu_threshold(c.h.data(), static_cast<int>(c.h.size()) - 1, 0), c.t);
}

// A line's word-gap threshold: Otsu's threshold where the wider gaps stand
// apart from the narrower, none where every gap is alike. One number's
// digits at 12 points stand 6 and 7 pixels apart: with a threshold between
// them, a 0 after a digit lost its context and read O.
TEST(GapThreshold, WordGapsOnlyWhereTheLinesGapsFormTwoClasses) {
    const struct {
        const char* what;
        std::vector<int> gaps;
        int threshold;
    } cases[] = {
        {"the digits of one number, 6 and 7 apart", {7, 6, 6, 7, 7}, INT_MAX},
        {"equal gaps", {6, 6, 6, 6}, INT_MAX},
        {"one gap", {12}, INT_MAX},
        {"Latin words: letters 2-4 apart, words 12-13", {2, 3, 12, 4, 2, 13, 3}, 7},
        {"touching letters and one word gap", {0, 0, 9, 0}, 4},
        {"touching or overlapping boxes only", {0, -2, 0}, INT_MAX},
    };
    for (const auto& c : cases) {
        std::vector<CharBoxNode> b(c.gaps.size() + 1);
        int16_t x = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            b[i].x = x, b[i].width = 18;
            b[i].next = i + 1 < b.size() ? &b[i + 1] : nullptr;
            if (i < c.gaps.size()) x = static_cast<int16_t>(x + 18 + c.gaps[i]);
        }
        TextLineNode line{};
        line.chars = b.data();
        line.count = static_cast<int16_t>(b.size());
        int t = -1;
        ASSERT_EQ(line_word_gap_threshold(&line, &t), REC_OK) << c.what;
        EXPECT_EQ(t, c.threshold) << c.what;
    }
}

// Hypotheses (first, last, first code, first distance, second distance).
std::vector<CutHypothesis> Hyps(std::initializer_list<std::array<int, 5>> list, std::vector<CandidatePair>& slots) {
    slots.assign(list.size() * HYP_CANDIDATES, CandidatePair{0, 0});
    std::vector<CutHypothesis> out;
    for (const auto& r : list) {
        CutHypothesis h{};
        h.first = static_cast<int16_t>(r[0]), h.last = static_cast<int16_t>(r[1]);
        h.cands = slots.data() + out.size() * HYP_CANDIDATES;
        h.cands[0] = {static_cast<uint16_t>(r[2]), static_cast<uint16_t>(r[3])};
        h.cands[1] = {0x2E22, static_cast<uint16_t>(r[4])};
        h.state = r[0] == r[1] ? 5 : 4;
        out.push_back(h);
    }
    return out;
}

TEST(GapThreshold, LanguageSegmentationRecordNumbersBoxesOverAllLines) {
    std::vector<CandidatePair> s1, s2, s3;
    const auto line1 = Hyps({{0, 0, 'a', 100, 900}, {1, 1, 'b', 200, 200}, {0, 1, 'c', 500, 600}, {2, 2, 'd', 50, 60}}, s1);
    const auto line2 = Hyps({{0, 0, 'e', 100, 300}, {1, 1, 0x2E27, 100, 300}}, s2);
    int total = 0;
    int32_t status = REC_OK;
    lang_seg_collect(line1.data(), 4, &total, &status);
    lang_seg_collect(line2.data(), 2, &total, &status);
    EXPECT_EQ(status, REC_OK);
    ASSERT_EQ(total, 6);
    const CutHypothesis* r = lang_seg_record.hyps;
    const std::vector<std::pair<int, int>> spans{{0, 0}, {1, 1}, {0, 1}, {2, 2}, {3, 3}, {4, 4}};
    for (int i = 0; i < total; ++i) {
        EXPECT_EQ((std::pair<int, int>(r[i].first, r[i].last)), spans[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(r[i].cands, lang_seg_record.cands + i * HYP_CANDIDATES);
        EXPECT_EQ(r[i].next, i + 1 < total ? &r[i + 1] : nullptr);
        EXPECT_EQ(r[i].back, i ? &r[i - 1] : nullptr);
        EXPECT_EQ(r[i].cands[1].code, 0x8142);  // the vertical full stop as Shift_JIS
    }
    EXPECT_EQ(r[5].cands[0].code, 0x815B);
    EXPECT_EQ(r[3].state, 5);
    // The confidence x 1000 in on_path.
    const uint16_t pair[4] = {'a', 100, 0, 900};
    EXPECT_EQ(r[0].on_path, static_cast<uint32_t>(char_confidence_from_distance(pair) * 1000));
    EXPECT_EQ(r[1].on_path, 461u);  // equal distances: the curve's floor

    // A new recognition starts from 0 and replaces the content.
    const auto again = Hyps({{0, 0, 'z', 10, 20}}, s3);
    total = 0;
    lang_seg_collect(again.data(), 1, &total, &status);
    ASSERT_EQ(total, 1);
    EXPECT_EQ(lang_seg_record.hyps[0].cands[0].code, 'z');
    EXPECT_EQ(lang_seg_record.hyps[0].next, nullptr);
    lang_seg_release();
    EXPECT_EQ(lang_seg_record.hyps, nullptr);
}

}  // namespace
