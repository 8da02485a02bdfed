// The equal-pitch recognisers: the cut walk, the grid cutting and its
// validation on made-up cells, and whole lines of a monospaced face drawn
// with FreeType and read with the dictionaries of the tree.
#include "ocr/Lineexe/Eqpitch.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/RecogniserWork.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The line borrows the boxes: chars and the next links point into the vector, so it must outlive
// the line and must not grow afterwards. It needs at least one box, the leftmost first, since x1
// is read from front(). The top is fixed at 0 whatever the boxes' y, and prev is not linked.
TextLineNode LineOf(std::vector<CharBoxNode>& boxes) {
    TextLineNode line{};
    line.dir = 1;
    int x2 = 0, y2 = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i].next = i + 1 < boxes.size() ? &boxes[i + 1] : nullptr;
        x2 = std::max(x2, boxes[i].x + boxes[i].width - 1);
        y2 = std::max(y2, boxes[i].y + boxes[i].height - 1);
    }
    line.chars = boxes.data();
    line.count = static_cast<int16_t>(boxes.size());
    line.x1 = boxes.front().x;
    line.y1 = 0;
    line.x2 = static_cast<int16_t>(x2);
    line.y2 = static_cast<int16_t>(y2);
    return line;
}

CharBoxNode Box(int x, int y, int w, int h) {
    CharBoxNode b{};
    b.x = static_cast<int16_t>(x), b.y = static_cast<int16_t>(y);
    b.width = static_cast<int16_t>(w), b.height = static_cast<int16_t>(h);
    return b;
}

TEST(EqualPitch, TheCutWalkMeasuresTheInkAtTheCuts) {
    // Ink everywhere except every tenth column from column 9.
    std::vector<uint16_t> profile(50, 5);
    for (int x = 9; x < 50; x += 10) profile[static_cast<size_t>(x)] = 0;
    int steps = 0;
    EXPECT_FLOAT_EQ(eqpitch_mean_at_cuts(profile.data(), 50, 10, 1, &steps), 0.0f);
    EXPECT_EQ(steps, 6);  // cuts at 9, 19, 29, 39, 49 and the step past the line
    // From start 5 the five cuts inside the line all fall on ink of 5. The step past the line adds
    // nothing to the sum but still counts in the divisor, so the mean is 25 / 6, about 4.17, and
    // not 5.
    EXPECT_FLOAT_EQ(eqpitch_mean_at_cuts(profile.data(), 50, 10, 5, &steps), 5.0f * 5 / 6);
}

TEST(EqualPitch, ABoxStraddlingTwoCutsBecomesThreeCells) {
    std::vector<CharBoxNode> boxes{Box(0, 0, 30, 20), Box(32, 0, 8, 20)};
    const TextLineNode line = LineOf(boxes);
    int32_t status = 0;
    int pieces = 0, cells = 0;
    // At pitch 10 the first box, columns 0 to 29, is cut before 10 and before 20. The second, 32
    // to 39, lies inside the fourth cell and keeps its own left edge rather than starting at 30.
    // That gives 3 + 1 = 4 pieces.
    CharBoxNode* cut = eqpitch_split_boxes(line, 10, 0, &pieces, &status);
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(pieces, 4);
    const int want[][2] = {{0, 9}, {10, 19}, {20, 29}, {32, 39}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cut[i].x, want[i][0]) << i;
        EXPECT_EQ(cut[i].x + cut[i].width - 1, want[i][1]) << i;
        EXPECT_EQ(cut[i].height, 20);
    }
    CharBoxNode* grouped = eqpitch_group_cells(cut, pieces, 10, 0, &cells, &status);
    ASSERT_NE(grouped, nullptr);
    EXPECT_EQ(cells, 4);
    // After grouping, each piece holds the index of its cell in spare. Here every cell has a
    // single piece, so both count from 0 to 3.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<uint16_t>(cut[i].spare), i) << i;
    EXPECT_EQ(grouped[3].next, nullptr);
    // The pieces and the cells are separate allocations, and the caller releases both.
    OCR_FREE(cut);
    OCR_FREE(grouped);
}

TEST(EqualPitch, TheGapRangeComesFromTheWidestOrdinaryGap) {
    // Gaps of 4 and 6 with one wide gap of 40 in five places: the pitch
    // search reaches H + 6 and no further.
    std::vector<CharBoxNode> boxes{Box(0, 0, 16, 20), Box(20, 0, 16, 20), Box(42, 0, 16, 20),
                                   Box(62, 0, 16, 20), Box(118, 0, 16, 20), Box(138, 0, 16, 20)};
    const TextLineNode line = LineOf(boxes);
    std::vector<uint16_t> profile(static_cast<size_t>(line.x2 + 1), 0);
    // Columns under a box count as inked over all 20 rows and the gaps as blank, which stands in
    // for a real image.
    for (const CharBoxNode& b : boxes)
        for (int x = b.x; x < b.x + b.width; ++x) profile[static_cast<size_t>(x)] = 20;
    int count = 0;
    int32_t status = 0;
    PitchCandidate* c = eqpitch_find_pitches(line, profile.data(), 20, &count, &status);
    ASSERT_NE(c, nullptr);
    ASSERT_GT(count, 0);
    // The best record must be a real one, or the loop below would meet an empty record at once and
    // check no pitch.
    EXPECT_LT(c[0].score, kEmptyPitchScore);
    for (int i = 0; i < count; ++i) {
        if (c[i].score == kEmptyPitchScore) {
            for (int j = i; j < count; ++j) EXPECT_EQ(c[j].score, kEmptyPitchScore);  // empty records last
            break;
        }
        EXPECT_GE(c[i].pitch, 10.0f);
        // 26 is the height 20 plus the gap of 6. If the gap of 40 (columns 78 to 117) counted as
        // ordinary, the bound would be 60.
        EXPECT_LE(c[i].pitch, 26.0f);
        if (i) { EXPECT_LE(c[i - 1].score, c[i].score); }
    }
    OCR_FREE(c);
}

// Cells are given as x, y, width, height. Only the cells and the score are filled in; no cell
// count is set.
SegmentationCandidate Grid(const std::vector<std::array<int, 4>>& cells, float score) {
    SegmentationCandidate s{};
    for (size_t i = 0; i < cells.size(); ++i)
        for (int v = 0; v < 4; ++v) s.cells[i][v] = static_cast<int16_t>(cells[i][static_cast<size_t>(v)]);
    s.grid.score = score;
    return s;
}

// The regular cells start 20 apart; the irregular ones step by 20, 40 and 10. Uneven steps pass
// only with the score 0, even steps still fail at 2.5, and cells 30 wide by 20 high fail even at
// 0.
TEST(EqualPitch, GridsAreValidatedAndDuplicatesDropped) {
    const std::vector<std::array<int, 4>> regular{{0, 0, 18, 20}, {20, 0, 18, 20}, {40, 0, 18, 20}, {60, 0, 18, 20}};
    const std::vector<std::array<int, 4>> irregular{{0, 0, 18, 20}, {20, 0, 18, 20}, {60, 0, 18, 20}, {70, 0, 8, 20}};
    const std::vector<std::array<int, 4>> wide{{0, 0, 30, 20}, {32, 0, 30, 20}, {64, 0, 30, 20}};
    const struct {
        const char* name;
        std::vector<std::array<int, 4>> cells;
        float score;
        uint8_t want;
    } cases[] = {
        {"regular", regular, 1.0f, 1},
        {"irregular", irregular, 1.0f, 0xFF},
        {"irregular, no ink at the cuts", irregular, 0.0f, 1},
        {"poor score", regular, 2.5f, 0xFF},
        {"cells wider than tall", wide, 0.0f, 0xFF},
    };
    for (const auto& c : cases) {
        SegmentationCandidate s = Grid(c.cells, c.score);
        // The return value counts the accepted candidates, while status marks each one: 1
        // accepted, 0xFF rejected.
        EXPECT_EQ(eqpitch_validate_candidates(&s, 1), c.want == 1 ? 1 : 0) << c.name;
        EXPECT_EQ(s.status, c.want) << c.name;
        // Half of the cell height 20, expected for rejected candidates as well.
        EXPECT_EQ(s.half_height, 10) << c.name;
    }
    SegmentationCandidate three[3] = {Grid(regular, 1.0f), Grid(irregular, 0.0f), Grid(regular, 0.5f)};
    EXPECT_EQ(eqpitch_validate_candidates(three, 3), 3);
    // Candidates 0 and 2 have the same cells and differ only in score. The earlier one stays
    // although the later has the lower score, so position decides.
    eqpitch_drop_duplicates(three, 3);
    EXPECT_EQ(three[0].status, 1);
    EXPECT_EQ(three[1].status, 1);
    EXPECT_EQ(three[2].status, 0xFF);
}

TEST(EqualPitch, OneBoxLinesStackingIntoASquareBecomeOneBox) {
    const struct {
        const char* name;
        int height;  // of each of the three boxes
        bool stacked;
    } cases[] = {{"square", 10, true}, {"too tall", 14, false}};
    for (const auto& c : cases) {
        std::vector<CharBoxNode> boxes{Box(4, 0, 30, c.height), Box(2, c.height, 28, c.height),
                                       Box(6, 2 * c.height, 26, c.height)};
        TextLineNode lines[3]{};
        for (int i = 0; i < 3; ++i) {
            lines[i].chars = &boxes[static_cast<size_t>(i)];
            lines[i].count = 1;
            lines[i].next = i < 2 ? &lines[i + 1] : nullptr;
        }
        // 0 comes back for both heights, so it does not tell whether the boxes were merged. Only
        // the first box shows that: three heights of 10 make 30, about as tall as wide, while
        // three of 14 make 42 and leave it untouched.
        EXPECT_EQ(eqpitch_single_char_lines(lines), 0) << c.name;
        EXPECT_EQ(boxes[0].x, c.stacked ? 2 : 4) << c.name;
        EXPECT_EQ(boxes[0].width, 30) << c.name;
        EXPECT_EQ(boxes[0].height, c.stacked ? 30 : c.height) << c.name;
        // A single line with more than one box is enough for the whole list to be refused with -1.
        lines[1].count = 2;
        EXPECT_EQ(eqpitch_single_char_lines(lines), -1) << c.name;
    }
}

TEST(EqualPitch, FramesAreSavedAndRestored) {
    std::vector<CharBoxNode> boxes{Box(0, 0, 10, 20), Box(12, 1, 9, 19)};
    boxes[0].fx1 = -1, boxes[0].fy1 = -2, boxes[0].fx2 = 11, boxes[0].fy2 = 22;
    boxes[1].fx1 = 11, boxes[1].fy1 = -2, boxes[1].fx2 = 22, boxes[1].fy2 = 22;
    TextLineNode line = LineOf(boxes);
    // Four values for each of the two boxes.
    int16_t save[8];
    eqpitch_save_frames(&line, save);
    // Saving also resets each frame to its box, with the far edges one past the last pixel: 1 + 19
    // = 20 here, and 0 + 10 = 10 for fx2 of the first box.
    EXPECT_EQ(boxes[1].fx1, 12);
    EXPECT_EQ(boxes[1].fy2, 20);
    EXPECT_EQ(boxes[0].fx2, 10);
    eqpitch_restore_frames(&line, save);
    EXPECT_EQ(boxes[0].fx1, -1);
    EXPECT_EQ(boxes[1].fx2, 22);
}

class EqualPitchLines : public ocrtest::RecogniserWork {
protected:
    static TextLineNode Tracked(const ocrtest::DrawnLine& d) {
        TextLineNode line = RecogniserWork::Tracked(d.boxes, d.line);
        line.count = static_cast<int16_t>(d.boxes.size());
        return line;
    }
    // The width passed on is the stride in pixels, rounded up to whole bytes: 100 columns become
    // 104. The work buffer is sized from the longer image side and lives only for this call.
    int Read(bool strict, TextLineNode* line, const ocrtest::DrawnLine& d, LineProgressFn callback) {
        std::vector<uint16_t> buffer(2 * static_cast<size_t>(std::max(d.Stride() * 8, d.height)));
        const LineRecogniserArgs args{line, 1, d.rows.data(), d.Stride() * 8, d.height, 10, buffer.data(), &status_,
                                      reinterpret_cast<void*>(callback), 0, 0, 0, 0, nullptr, work_};
        return strict ? eqpitch_recognize_line(args) : eqpitch_recognize_line2(args);
    }
    // Takes the first candidate of each character and narrows its code to char, so it suits ASCII
    // text only. Call it after Read and before Free.
    static std::string Text(const TextLineNode& line) {
        std::string s;
        for (int c = 0; c < line.count; ++c) s += static_cast<char>(line.cands[c].pairs[0].code);
        return s;
    }
    int status_ = -5;
};

TEST_F(EqualPitchLines, AMonospacedLineIsCutAtItsPitch) {
    ocrtest::LineDrawer drawer("DejaVuSansMono.ttf");
    ASSERT_TRUE(drawer.ok());
    // E and L reach the labeller as one box: the grid cuts them apart.
    const ocrtest::DrawnLine d = drawer.Draw(U"HEL4732", 12, 300, false, 0, {1});
    ASSERT_EQ(d.boxes.size(), 6u);
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "lenient");
        TextLineNode line = Tracked(d);
        // Reset for each pass, so that the lenient pass's status cannot stand in for the strict
        // one's.
        status_ = -5;
        // Static, because a lambda without captures is needed to convert to the plain function
        // pointer. It is initialised only once, hence the reset for each pass.
        static int heard;
        heard = 0;
        const LineProgressFn listen = [](int n, const OcrCharResult*) {
            heard += n;
            return 1;
        };
        EXPECT_EQ(Read(strict, &line, d, listen), 7);
        EXPECT_EQ(status_, REC_OK);
        EXPECT_EQ(Text(line), "HEL4732");
        // The counts handed to the callback add up to the seven characters, however many calls
        // they are spread over.
        EXPECT_EQ(heard, 7);
        Free(line);
    }
}

TEST_F(EqualPitchLines, TheCallbackMayStop) {
    ocrtest::LineDrawer drawer("DejaVuSansMono.ttf");
    const ocrtest::DrawnLine d = drawer.Draw(U"AB12", 12, 300);
    TextLineNode line = Tracked(d);
    const LineProgressFn stop = [](int, const OcrCharResult*) { return 0; };
    // A callback returning 0 makes the result 0, yet the status stays REC_OK: stopping is not an
    // error.
    EXPECT_EQ(Read(false, &line, d, stop), 0);
    EXPECT_EQ(status_, REC_OK);
    Free(line);
}

}  // namespace
