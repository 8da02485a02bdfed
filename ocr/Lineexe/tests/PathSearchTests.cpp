#include "ocr/Lineexe/PathSearch.h"
#include "ocr/Lineexe/BigramTable.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Hypotheses (first, last, code, distance) over a horizontal line 40 pixels
// high whose boxes are 18 wide, 2 apart, with their candidate slots.
struct Hyps {
    std::vector<CutHypothesis> h;
    std::vector<CandidatePair> slots;
    TextLineNode line{};
    Hyps(std::initializer_list<std::array<int, 4>> list, int16_t dir = kHorizontalLine) {
        slots.resize(list.size() * HYP_CANDIDATES);
        int last = 0;
        for (const auto& r : list) {
            CutHypothesis x{};
            x.first = static_cast<int16_t>(r[0]), x.last = static_cast<int16_t>(r[1]);
            x.x1 = static_cast<int16_t>(20 * r[0]), x.x2 = static_cast<int16_t>(20 * r[1] + 17);
            x.y1 = 0, x.y2 = 39;
            x.score = r[3];
            x.cands = slots.data() + h.size() * HYP_CANDIDATES;
            x.cands[0] = {static_cast<uint16_t>(r[2]), static_cast<uint16_t>(r[3])};
            h.push_back(x);
            last = std::max(last, r[1]);
        }
        line.dir = dir;
        line.x1 = 0, line.y1 = 0, line.x2 = static_cast<int16_t>(20 * last + 17), line.y2 = 39;
    }
    // The (first, last) spans of the path.
    std::vector<std::pair<int, int>> Path(const RecognitionWork* work = nullptr) {
        std::vector<std::pair<int, int>> out;
        for (CutHypothesis* p = kdrec_best_path(h.data(), static_cast<int>(h.size()), 0, &line, work); p; p = p->next)
            out.emplace_back(p->first, p->last);
        return out;
    }
};

using Spans = std::vector<std::pair<int, int>>;

class PathSearch : public testing::Test {
protected:
    void SetUp() override { saved_ = code_page_bits, code_page_bits = kCodePageShiftJis; }
    void TearDown() override { code_page_bits = saved_; }
    uint32_t saved_ = 0;
};

TEST_F(PathSearch, ChoosesTheCheapestChainAndMarksIt) {
    // Singles only: one character per box, linked in box order, given unsorted.
    Hyps singles({{2, 2, 'c', 300}, {0, 0, 'a', 100}, {1, 1, 'b', 200}});
    EXPECT_EQ(singles.Path(), (Spans{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(singles.h[2].score, 600);  // the accumulated cost
    EXPECT_EQ(singles.h[2].back, &singles.h[1]);
    EXPECT_EQ(singles.h[0].back, nullptr);
    for (const CutHypothesis& x : singles.h) EXPECT_EQ(x.on_path, 1u);

    // A merge cheaper than its pieces wins; the dearer one stays off the path.
    Hyps merge({{0, 0, 'A', 100}, {1, 1, 'x', 900}, {2, 2, 'y', 900}, {1, 2, 'm', 400}, {3, 3, 'B', 100}});
    EXPECT_EQ(merge.Path(), (Spans{{0, 0}, {1, 2}, {3, 3}}));
    EXPECT_EQ(merge.h[1].on_path, 0u);  // (1, 1) after sorting
    EXPECT_EQ(merge.h[4].score, 100 + 800 + 100);

    // Equal totals: the hypothesis first in (first, last) order, as predecessor and at the end.
    Hyps tie({{0, 0, 'a', 100}, {1, 1, 'b', 100}, {0, 1, 'c', 100}, {2, 2, 'd', 100}});
    EXPECT_EQ(tie.Path(), (Spans{{0, 1}, {2, 2}}));
    Hyps end_tie({{0, 0, 'a', 100}, {1, 1, 'b', 100}, {0, 1, 'c', 100}});
    EXPECT_EQ(end_tie.Path(), (Spans{{0, 1}}));

    // No hypotheses: no path.
    TextLineNode empty{};
    EXPECT_EQ(kdrec_best_path(nullptr, 0, 0, &empty, nullptr), nullptr);
}

TEST_F(PathSearch, TwoHorizontalStrokesInARowCostThreeTimesUnderShiftJis) {
    // Two singles read as the kanji one and their merge as the same: the merge wins in
    // Shift_JIS mode (100 + 3 x 100 > 2 x 150), the two singles in another code page,
    // where every later hypothesis costs its plain score.
    auto spans = [] { return Hyps({{0, 0, 0x88EA, 100}, {1, 1, 0x88EA, 100}, {0, 1, 0x88EA, 150}}); };
    Hyps sjis = spans();
    EXPECT_EQ(sjis.Path(), (Spans{{0, 1}}));
    code_page_bits = kCodePageGbk;
    Hyps other = spans();
    EXPECT_EQ(other.Path(), (Spans{{0, 0}, {1, 1}}));
    EXPECT_EQ(other.h[2].score, 200);
    // Hypotheses starting at box 0 keep the Shift_JIS cost (n x s) in every code page.
    EXPECT_EQ(other.h[1].score, 300);
    // Later ones cost s alone, however many boxes they cover.
    Hyps wide({{0, 0, 'a', 100}, {1, 1, 'b', 500}, {2, 2, 'c', 500}, {1, 2, 'd', 400}});
    EXPECT_EQ(wide.Path(), (Spans{{0, 0}, {1, 2}}));
    EXPECT_EQ(wide.h[2].score, 500);
}

TEST_F(PathSearch, FragmentsOfOneCellOfAColumnCostThreeTimesTheirColumnCost) {
    // A column 40 wide; each hypothesis (first, last, code, distance) with its
    // box along the column (y1, y2) and across it (x1, x2).
    struct Hyp {
        int first, last;
        uint16_t code;
        int dist, y1, y2, x1, x2;
    };
    auto path = [](std::initializer_list<Hyp> list, int16_t dir = kVerticalLine) {
        std::vector<CutHypothesis> h;
        std::vector<CandidatePair> slots(list.size() * HYP_CANDIDATES);
        for (const Hyp& r : list) {
            CutHypothesis x{};
            x.first = static_cast<int16_t>(r.first), x.last = static_cast<int16_t>(r.last);
            x.y1 = static_cast<int16_t>(r.y1), x.y2 = static_cast<int16_t>(r.y2);
            x.x1 = static_cast<int16_t>(r.x1), x.x2 = static_cast<int16_t>(r.x2);
            x.score = r.dist;
            x.cands = slots.data() + h.size() * HYP_CANDIDATES;
            x.cands[0] = {r.code, static_cast<uint16_t>(r.dist)};
            h.push_back(x);
        }
        TextLineNode line{};
        line.dir = dir;
        line.x1 = 0, line.x2 = 40, line.y1 = 0, line.y2 = 400;
        Spans out;
        CutHypothesis* p = kdrec_best_path(h.data(), static_cast<int>(h.size()), 0, &line, nullptr);
        for (; p; p = p->next) out.emplace_back(p->first, p->last);
        return out;
    };
    // The two bars of a flat 二 (Klee One at 10 pt): each bar and the merge are
    // flat cells (x 2.2), the merge a split-stroke code (x 0.8). The pair rule
    // alone left 一一 cheaper (919 + 1266 against 2555); within 0.8 of the
    // width the second bar costs three times its column cost (919 + 2785).
    EXPECT_EQ(path({{0, 0, 0x88EA, 418, 0, 2, 5, 28}, {1, 1, 0x88EA, 422, 19, 22, 0, 35},
                    {0, 1, 0x93F1, 726, 0, 22, 0, 35}}),
              (Spans{{0, 1}}));
    // Two 一 a character apart keep the pair rule (919 + 1266 against 2 x 1500 x 0.8).
    EXPECT_EQ(path({{0, 0, 0x88EA, 418, 0, 2, 5, 28}, {1, 1, 0x88EA, 422, 40, 43, 0, 35},
                    {0, 1, 0x93F1, 1500, 0, 43, 0, 35}}),
              (Spans{{0, 0}, {1, 1}}));
    // The two dots of an upright colon (IPA Gothic at 12 pt): 466 + 466 came
    // cheaper than the colon's 2 x 788 x 0.6; the second dot now costs 1398.
    EXPECT_EQ(path({{0, 0, 0x8145, 466, 0, 5, 18, 23}, {1, 1, 0x8145, 466, 17, 22, 18, 23},
                    {0, 1, 0x8146, 788, 0, 22, 18, 23}}),
              (Spans{{0, 1}}));
    // Two middle dots a character apart stay two.
    EXPECT_EQ(path({{0, 0, 0x8145, 466, 0, 5, 18, 23}, {1, 1, 0x8145, 466, 42, 47, 18, 23},
                    {0, 1, 0x8146, 788, 0, 47, 18, 23}}),
              (Spans{{0, 0}, {1, 1}}));
}

TEST_F(PathSearch, ShiftJisCostRules) {
    GlobalData g{};
    RecognitionWork w{};
    w.global = &g;
    struct Case {
        int16_t dir;
        uint16_t code;
        int16_t options;
        int width, height;  // of the hypothesis box (x2 - x1, y2 - y1)
        int32_t cost;
    };
    // Line boxes: horizontal 40 high; vertical 40 wide. Plain cost n x s = 2 x 100.
    const Case cases[] = {
        {kHorizontalLine, 'a', 0, 40, 39, 200},
        {kHorizontalLine, 0x838B, 0, 40, 39, 120},                 // ル
        {kHorizontalLine, 0x82A2, 0, 40, 39, 160},                 // い
        {kHorizontalLine, 0x00DE, 0, 40, 39, 200},                 // voiced mark, no bonus
        {kHorizontalLine, 0x00DE, 0x0200 | int16_t(0x8000), 40, 39, 170},
        {kHorizontalLine, 0x00DF, 0x0200 | int16_t(0x8000), 40, 39, 170},  // the semi-voiced mark too
        {kHorizontalLine, 0x00DF, 0x0200, 40, 39, 200},                    // only with both options
        {kHorizontalLine, 'a', 0, 50, 39, 200},                    // 50 <= 39 x 1.3
        {kHorizontalLine, 'a', 0, 51, 39, 600},                    // wider: x 3
        {kHorizontalLine, 'a', kOptWideMerge, 51, 39, 300},        // x 1.5 with option 0x0010
        {kHorizontalLine, 'M', 0, 58, 39, 200},                    // M may be 1.5 times as wide
        {kHorizontalLine, 0x82A2, 0, 51, 39, 480},                 // bonus then penalty
        {kHorizontalLine, 0x8168, 0, 40, 19, 160},                 // ” merged in the line's upper half
        {kHorizontalLine, 0x8168, 0, 40, 39, 200},                 // ” merged on the line's height: no quote
        {kHorizontalLine, 0x8167, 0, 40, 39, 200},                 // “ as well
        {kVerticalLine, 'a', 0, 39, 40, 200},
        {kVerticalLine, 'a', 0, 39, 48, 200},
        {kVerticalLine, 'a', 0, 39, 49, 600},                      // taller than 1.2 D
        {kVerticalLine, 'a', 0, 21, 23, 440},                      // flat and wide: x 2.2
        {kVerticalLine, 0x8149, 0, 39, 40, 120},                   // ！
        {kVerticalLine, 0x8146, 0, 39, 40, 120},                   // ： cut along the column as well
        {kVerticalLine, 0x2E2D, 0, 39, 40, 120},                   // the column form of …
        {kHorizontalLine, 0x2E2D, 0, 40, 39, 200},                 // a line's … keeps its cost
        {kVerticalLine, 0x82A4, 0, 39, 40, 160},                   // う
        {kVerticalLine, 0x838B, 0, 39, 40, 200},                   // horizontal bonus only
        {3, 0x838B, 0, 100, 100, 200},                             // any other direction: plain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir << " " << std::hex << c.code);
        g.dictionary_flags = c.options;
        CandidatePair cand[HYP_CANDIDATES] = {{c.code, 100}};
        CutHypothesis h{};
        h.first = 1, h.last = 2, h.score = 100, h.cands = cand;
        h.x1 = 10, h.x2 = static_cast<int16_t>(10 + c.width), h.y1 = 5, h.y2 = static_cast<int16_t>(5 + c.height);
        TextLineNode line{};
        line.dir = c.dir;
        line.x1 = 0, line.y1 = 0;
        line.x2 = c.dir == kVerticalLine ? 40 : 500, line.y2 = c.dir == kVerticalLine ? 500 : 39;
        EXPECT_EQ(path_cost_sjis(h, line, &w), c.cost);
    }
}

TEST_F(PathSearch, AMergeTakingAPointApartCostsThreeTimesInLatinLines) {
    GlobalData g{};
    RecognitionWork w{};
    w.global = &g;
    // A line 40 high: a digit 20 by 30 standing on the baseline (box 0), then
    // a second box read alone as `alone`; the merge of both read `code` at
    // 100 (plain cost 200).
    struct Case {
        uint32_t category;
        uint16_t code, alone;
        int16_t x, y, width, height;  // of the second box
        int32_t cost;
    };
    constexpr uint32_t kLatin = 0x00011380, kJapanese = 0x00011381;
    const Case cases[] = {
        {kLatin, '5', '.', 24, 30, 4, 4, 600},     // a stop at the digit's foot, apart
        {kLatin, 'a', ',', 24, 30, 4, 4, 600},     // a comma beside a letter
        {kLatin, 0x8254, '.', 24, 30, 4, 4, 600},  // a full-width digit
        {kLatin, '.', '.', 24, 30, 4, 4, 200},     // the merge read as a mark
        {kLatin, 'u', '\'', 24, 30, 4, 4, 200},    // a piece read as no stop (a letter's tail)
        {kLatin, '5', '.', 24, 8, 4, 4, 200},      // a mark high up
        {kLatin, '5', '.', 20, 30, 4, 4, 200},     // no white column between
        {kLatin, '5', '.', 24, 20, 11, 11, 200},   // larger than a quarter of the line
        {kJapanese, '5', '.', 24, 30, 4, 4, 200},  // Japanese lines keep the plain cost
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " at " << c.x << "," << c.y);
        g.category_word = c.category;
        CharBoxNode boxes[2] = {};
        boxes[0].x = 0, boxes[0].y = 4, boxes[0].width = 20, boxes[0].height = 30;
        boxes[1].x = c.x, boxes[1].y = c.y, boxes[1].width = c.width, boxes[1].height = c.height;
        TextLineNode line{};
        line.dir = kHorizontalLine;
        line.x1 = 0, line.y1 = 0, line.x2 = 500, line.y2 = 39;
        line.chars = boxes, line.count = 2;
        CandidatePair cands[3][HYP_CANDIDATES] = {{{'5', 300}}, {{c.code, 100}}, {{c.alone, 900}}};
        CutHypothesis sorted[3] = {};  // (0, 0), (0, 1), (1, 1)
        const int spans[3][2] = {{0, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 3; ++k) {
            sorted[k].first = static_cast<int16_t>(spans[k][0]), sorted[k].last = static_cast<int16_t>(spans[k][1]);
            sorted[k].cands = cands[k], sorted[k].score = cands[k][0].dist;
        }
        CutHypothesis& h = sorted[1];
        h.x1 = 0, h.x2 = static_cast<int16_t>(c.x + c.width - 1), h.y1 = 4, h.y2 = 34;
        EXPECT_EQ(path_cost_sjis(h, line, &w, sorted, 3), c.cost);
    }
}

TEST_F(PathSearch, EucKrRulesLookAtThePredecessorAndThePairStatistics) {
    code_page_bits = kCodePageEucKr;
    CandidatePair pc[HYP_CANDIDATES] = {{0xB0A1, 1000}}, hc[HYP_CANDIDATES] = {};
    CutHypothesis p{}, h{};
    p.cands = pc, h.cands = hc;
    h.first = h.last = 1, h.score = 100;
    struct Case {
        uint16_t prev, code;
        int32_t cost;
    };
    const Case cases[] = {
        {0xB0A1, 'l', 200},    // confusable after a syllable
        {0xB0A1, 0xABD4, 200},  // in the confusable range
        {0xB0A1, 0xA4B1, 250},  // compatibility jamo
        {0xB0A1, 0xA3DD, 150},  // bracket after a syllable
        {0xB0A1, 0xB0A2, 100},
        {'0', '|', 200},        // zero then bar
        {'A', 'l', 100},
    };
    for (const Case& c : cases) {
        pc[0].code = c.prev, hc[0].code = c.code;
        EXPECT_EQ(path_cost_euckr(h, p), c.cost) << std::hex << c.prev << " " << c.code;
    }
    EXPECT_TRUE(code_is_hangul_confusable(0x0031));
    EXPECT_TRUE(code_is_hangul_confusable(0xF8A2));
    EXPECT_FALSE(code_is_hangul_confusable(0xABD8));
    EXPECT_FALSE(code_is_hangul_confusable('A'));

    // A likely pair among the first five candidates lowers the cost.
    BigramSuccessor succ[] = {{0xB0B0, 0.2}};
    BigramEntry entry{0xB0A1, 0.01, 1, succ};
    BigramTable table{};
    table.entry_count = 1;
    table.entries = &entry;
    BigramTable* saved = bigram_forward_table;
    bigram_forward_table = &table;
    pc[0] = {0xB0A1, 1000};
    hc[0] = {0xB0C0, 900}, hc[3] = {0xB0B0, 1090};
    EXPECT_EQ(path_cost_euckr(h, p), 80);
    hc[3].dist = 1200;  // 1000 / 1200 below 0.91
    EXPECT_EQ(path_cost_euckr(h, p), 100);
    hc[3].dist = 1090;
    pc[0].dist = 1100;  // the predecessor not sure enough
    EXPECT_EQ(path_cost_euckr(h, p), 100);
    bigram_forward_table = saved;
}

// Under EUC-KR the step cost reads the predecessor: a confusable letter
// after a syllable costs twice as much, so the merge wins there while the
// plain costs keep the singles.
TEST_F(PathSearch, EucKrPathsWeighTheirStepsByThePredecessor) {
    const auto lattice = [] {
        return Hyps({{0, 0, 0xB0A1, 100}, {1, 1, 'l', 100}, {2, 2, 0xB0A3, 100}, {1, 2, 0xB0A2, 140}});
    };
    Hyps plain = lattice();
    EXPECT_EQ(plain.Path(), (Spans{{0, 0}, {1, 1}, {2, 2}}));
    code_page_bits = kCodePageEucKr;
    Hyps korean = lattice();
    EXPECT_EQ(korean.Path(), (Spans{{0, 0}, {1, 2}}));
    EXPECT_EQ(korean.h[2].score, 100 + 280);  // sorted: (0,0) (1,1) (1,2) (2,2)
}

}  // namespace
