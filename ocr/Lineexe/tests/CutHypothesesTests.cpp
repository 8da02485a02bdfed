#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A line of boxes (x, y, width, height), linked in order, with its box.
struct Line {
    std::vector<CharBoxNode> boxes;
    TextLineNode node{};
    Line(std::initializer_list<std::array<int, 4>> list, int16_t dir = kHorizontalLine) {
        for (const auto& b : list) {
            CharBoxNode c{};
            c.x = static_cast<int16_t>(b[0]), c.y = static_cast<int16_t>(b[1]);
            c.width = static_cast<int16_t>(b[2]), c.height = static_cast<int16_t>(b[3]);
            boxes.push_back(c);
        }
        int x1 = 30000, y1 = 30000, x2 = -1, y2 = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            boxes[i].next = i + 1 < boxes.size() ? &boxes[i + 1] : nullptr;
            boxes[i].prev = i ? &boxes[i - 1] : nullptr;
            x1 = std::min<int>(x1, boxes[i].x), y1 = std::min<int>(y1, boxes[i].y);
            x2 = std::max(x2, boxes[i].x + boxes[i].width - 1), y2 = std::max(y2, boxes[i].y + boxes[i].height - 1);
        }
        node.dir = dir;
        node.chars = boxes.data();
        node.count = static_cast<int16_t>(boxes.size());
        node.x1 = static_cast<int16_t>(x1), node.y1 = static_cast<int16_t>(y1);
        node.x2 = static_cast<int16_t>(x2), node.y2 = static_cast<int16_t>(y2);
    }
};

struct CutWork {
    GlobalData global{};
    RecognitionWork work{};
    explicit CutWork(int16_t options = 7) {
        global.dictionary_flags = options;
        work.global = &global;
    }
};

std::vector<std::pair<int, int>> Runs(const std::vector<CutHypothesis>& h, int n) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; ++i) out.emplace_back(h[i].first, h[i].last);
    return out;
}

TEST(CutHypotheses, SingleBoxesCoverEachBoxInOrder) {
    const Line line({{0, 5, 10, 20}, {14, 2, 6, 30}});
    std::vector<CutHypothesis> h(4);
    ASSERT_EQ(hyp_single_boxes(h.data(), line.boxes.data()), 2);
    EXPECT_EQ(h[1].first, 1);
    EXPECT_EQ(h[1].last, 1);
    EXPECT_EQ(h[1].x1, 14);
    EXPECT_EQ(h[1].y1, 2);
    EXPECT_EQ(h[1].x2, 19);
    EXPECT_EQ(h[1].y2, 31);
}

TEST(CutHypotheses, MergesRunsOfPiecesUpToTheLimit) {
    // Pieces 10 wide of a 40-pixel line, 2 apart: all pairs up to 1.5 x 40 along the line.
    const Line pieces({{0, 0, 10, 40}, {12, 0, 10, 40}, {24, 0, 10, 40}, {36, 0, 10, 40}, {48, 0, 10, 40}});
    std::vector<CutHypothesis> h(32);
    CutWork w;
    int32_t status = REC_OK;
    const int n = kdseg_merge_hypotheses(h.data(), pieces.boxes.data(), 0, 40, 40, 5, &status, &w.work);
    EXPECT_EQ(status, REC_OK);
    // The longest run (0, 4) spans x2 - x1 = 57, within 60: all ten pairs stay.
    EXPECT_EQ(n, 10);
    EXPECT_EQ(h[3].first, 0);
    EXPECT_EQ(h[3].last, 4);
    EXPECT_EQ(h[3].x2, 57);

    // A full-size box in the middle breaks the runs; a line of full-size boxes merges nothing.
    const Line broken({{0, 0, 10, 40}, {12, 0, 10, 40}, {24, 0, 40, 40}, {66, 0, 10, 40}, {78, 0, 10, 40}});
    EXPECT_EQ(Runs(h, kdseg_merge_hypotheses(h.data(), broken.boxes.data(), 0, 40, 40, 5, &status, &w.work)),
              (std::vector<std::pair<int, int>>{{0, 1}, {3, 4}}));
    const Line full({{0, 0, 40, 40}, {42, 0, 38, 40}, {82, 0, 41, 42}});
    EXPECT_EQ(kdseg_merge_hypotheses(h.data(), full.boxes.data(), 0, 40, 40, 3, &status, &w.work), 0);

    // Wider pieces: the run stops where it passes 1.5 H; with option 0x0010 at 2 H.
    const Line wide({{0, 0, 25, 40}, {27, 0, 25, 40}, {54, 0, 25, 40}});
    EXPECT_EQ(Runs(h, kdseg_merge_hypotheses(h.data(), wide.boxes.data(), 0, 40, 40, 3, &status, &w.work)),
              (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
    CutWork option(7 | kOptWideMerge);
    EXPECT_EQ(Runs(h, kdseg_merge_hypotheses(h.data(), wide.boxes.data(), 0, 40, 40, 3, &status, &option.work)),
              (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}}));
    // Option 0x0010 counts only boxes wider than 1.5 H as whole characters.
    EXPECT_EQ(kdseg_merge_hypotheses(h.data(), full.boxes.data(), 0, 40, 40, 3, &status, &option.work), 2);

    // Vertical lists run along y with the limit 1.25 H.
    const Line column({{0, 0, 40, 10}, {0, 12, 40, 10}, {0, 24, 40, 10}, {0, 36, 40, 20}}, kVerticalLine);
    EXPECT_EQ(Runs(h, kdseg_merge_hypotheses(h.data(), column.boxes.data(), 1, 40, 40, 4, &status, &w.work)),
              (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ(status, REC_OK);
}

TEST(CutHypotheses, SliversBeforeAFullSizeBoxJoinItWhereKanjiMayBeRead) {
    // A radical's dot beside the rest of its kanji (a full-size box); a dot
    // too far from the box after it; a piece wider than a quarter of H.
    const Line line({{0, 10, 5, 18}, {8, 0, 40, 40}, {60, 10, 5, 18}, {75, 0, 40, 40}, {120, 0, 15, 40},
                     {137, 0, 40, 40}});
    std::vector<CutHypothesis> h(16);
    int32_t status = REC_OK;
    CutWork kanji, latin;
    kanji.global.category_word = 0x0001FFFF;
    latin.global.category_word = 0x00010380;
    EXPECT_EQ(Runs(h, kdseg_merge_hypotheses(h.data(), line.boxes.data(), 0, 40, 40, 6, &status, &kanji.work)),
              (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(h[0].x2, 47);
    EXPECT_EQ(h[0].y1, 0);
    EXPECT_EQ(kdseg_merge_hypotheses(h.data(), line.boxes.data(), 0, 40, 40, 6, &status, &latin.work), 0);
    // Two slivers: every run ends at the full-size box.
    const Line two({{0, 10, 4, 18}, {6, 10, 4, 18}, {12, 0, 40, 40}, {54, 0, 10, 40}});
    EXPECT_EQ(Runs(h, kdseg_merge_hypotheses(h.data(), two.boxes.data(), 0, 40, 40, 4, &status, &kanji.work)),
              (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}}));
    EXPECT_EQ(status, REC_OK);
}

TEST(CutHypotheses, RingsAtAFullSizeSlashsEndsJoinItInLatinLines) {
    // A percent sign whose slash is a full-size box: both rings apart, the
    // lower ring apart from a slash joined to the upper one, and boxes that
    // are no ring of it (outside its columns, too tall or too small, or in a
    // kanji line).
    const std::array<int, 4> upper{0, 0, 16, 16}, slash{2, 0, 38, 40}, lower{22, 24, 16, 16};
    const Line three({upper, slash, lower, {60, 0, 40, 40}});
    const Line joined({{0, 0, 38, 40}, lower, {60, 0, 40, 40}});
    const Line apart({{0, 0, 38, 40}, {40, 24, 16, 16}, {60, 0, 40, 40}});
    const Line letter({{0, 0, 38, 40}, {22, 10, 16, 30}, {60, 0, 40, 40}});
    const Line stop({{0, 0, 38, 40}, {30, 34, 6, 6}, {60, 0, 40, 40}});
    std::vector<CutHypothesis> h(16);
    int32_t status = REC_OK;
    CutWork kanji, latin;
    kanji.global.category_word = 0x0001FFFF;
    latin.global.category_word = 0x00010380;
    EXPECT_EQ(Runs(h, kdseg_merge_hypotheses(h.data(), three.boxes.data(), 0, 40, 40, 4, &status, &latin.work)),
              (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));
    EXPECT_EQ(h[1].x2, 39);  // the slash's right edge, past the lower ring's
    EXPECT_EQ(h[1].y2, 39);
    EXPECT_EQ(Runs(h, kdseg_merge_hypotheses(h.data(), joined.boxes.data(), 0, 40, 40, 3, &status, &latin.work)),
              (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(h[0].x2, 37);
    EXPECT_EQ(kdseg_merge_hypotheses(h.data(), apart.boxes.data(), 0, 40, 40, 3, &status, &latin.work), 0);
    EXPECT_EQ(kdseg_merge_hypotheses(h.data(), letter.boxes.data(), 0, 40, 40, 3, &status, &latin.work), 0);
    EXPECT_EQ(kdseg_merge_hypotheses(h.data(), stop.boxes.data(), 0, 40, 40, 3, &status, &latin.work), 0);
    EXPECT_EQ(kdseg_merge_hypotheses(h.data(), joined.boxes.data(), 0, 40, 40, 3, &status, &kanji.work), 0);
    EXPECT_EQ(kdseg_merge_hypotheses(h.data(), three.boxes.data(), 0, 40, 40, 4, &status, &kanji.work), 0);
    EXPECT_EQ(status, REC_OK);
}

TEST(CutHypotheses, MergeStopsAtTheHypothesisLimit) {
    const Line pieces({{0, 0, 10, 40}, {12, 0, 10, 40}, {24, 0, 10, 40}});
    std::vector<CutHypothesis> h(8);
    CutWork w;
    int32_t status = REC_OK;
    EXPECT_EQ(kdseg_merge_hypotheses(h.data(), pieces.boxes.data(), 0, 40, 40, MAX_CUT_HYPOTHESES - 2, &status,
                                     &w.work),
              0);
    EXPECT_EQ(status, REC_LIMIT);
}

TEST(CutHypotheses, FramesWidenIntoTheGapsButNeverPastTheNeighbours) {
    // A 40-pixel line: a tall box, a narrow comma-like box low in the line, a tall box.
    const Line line({{0, 0, 30, 40}, {40, 30, 6, 10}, {60, 0, 30, 40}});
    std::vector<CutHypothesis> h(3);
    hyp_single_boxes(h.data(), line.boxes.data());
    int16_t frame[4];
    hyp_frame(h[0], line.node, 40, frame);  // as tall as the line: the line's height
    EXPECT_EQ(frame[1], 0);
    EXPECT_EQ(frame[3], 39);
    EXPECT_EQ(frame[0], 1);   // narrower than the size: widened up to the gap
    EXPECT_EQ(frame[2], 39);  // before the next box at 40
    hyp_frame(h[1], line.node, 40, frame);
    EXPECT_EQ(frame[1], 0);  // the line is not taller than the size: its full height
    EXPECT_EQ(frame[3], 39);
    EXPECT_GT(frame[0], 29);  // into the gaps, not past the neighbours
    EXPECT_LT(frame[0], 40);
    EXPECT_GT(frame[2], 45);
    EXPECT_LT(frame[2], 60);
    // A size below the line's height: widened towards it in proportion to the free space.
    hyp_frame(h[1], line.node, 20, frame);
    EXPECT_EQ(frame[3], 39);
    EXPECT_EQ(frame[1], 20);  // 10 short, all of the free space above
}

}  // namespace
