// The recogniser after the outside cutter and the evaluation recogniser, on
// lines drawn with FreeType and read with the dictionaries of the tree.
#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/Lineexe/EvalTextRecognize.h"
#include "ocr/Lineexe/Kdrec2.h"
#include "ocr/Lineexe/Kdrec2Ext.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/RecogniserWork.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultSearch.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// None of the texts read with this guess holds an 8, so a box whose first candidate is still 8 at
// distance 400 was left alone.
constexpr CandidatePair kCutterGuess{0x38, 400};  // what the cutter double "read": '8'

// Cut builds the input line, Args packs it with the image for the recogniser, and the recogniser
// reports through status_. The evaluation tests build their lines without Cut and keep a status of
// their own.
class FinishingRecognisers : public ocrtest::RecogniserWork {
protected:
    // The line as the cutter leaves it: tracked boxes, each with its candidates.
    static TextLineNode Cut(const std::vector<CharBoxNode>& boxes, const TextLineNode& shape,
                            const std::vector<CandidatePair>& heads) {
        TextLineNode line = shape;
        const size_t n = boxes.size();
        // Tracked allocations, because each test releases the line's arrays after the recogniser
        // has worked on them. The zero fill leaves the candidates past the second empty.
        auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(n, sizeof(CharBoxNode)));
        auto* cands = static_cast<CandidateNode*>(OCR_CALLOC(n, sizeof(CandidateNode)));
        // The copy also carries over the next and prev pointers of the source nodes, so the loop
        // must point both into the new array.
        std::memcpy(chars, boxes.data(), n * sizeof(CharBoxNode));
        for (size_t i = 0; i < n; ++i) {
            chars[i].next = i + 1 < n ? &chars[i + 1] : nullptr;
            chars[i].prev = i ? &chars[i - 1] : nullptr;
            cands[i].pairs[0] = heads[i];
            // A second candidate, 9, farther away than any head used here, so the head stays the
            // nearest.
            cands[i].pairs[1] = {0x39, 900};
        }
        line.chars = chars;
        line.cands = cands;
        line.count = static_cast<int16_t>(n);
        line.next = nullptr;
        return line;
    }
    LineRecogniserArgs Args(TextLineNode* line, const ocrtest::DrawnLine& d, int direction, const CodeFilter* filter) {
        // The width is the whole row in pixels, padding bits included. The null pointers stand for
        // no work buffer and no progress callback, and the zeros after them leave the character
        // sizes to be estimated.
        return LineRecogniserArgs{line, direction, d.rows.data(), d.Stride() * 8, d.height, 10, nullptr, &status_,
                                  nullptr, 0, 0, 0, 0, filter, work_};
    }

    // Preset to a value no test expects, so a status the recogniser failed to write shows up.
    int status_ = -5;
};

TEST_F(FinishingRecognisers, TheCuttersReadingStaysAndOnlySmallPiecesAreReadAgain) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    // 12 points at 300 dpi make an em of 50 pixels; the full stop, box 2, is the only small piece.
    const ocrtest::DrawnLine d = drawer.Draw(U"HE.L4", 12, 300, false, 12);
    ASSERT_EQ(d.boxes.size(), 5u);
    const std::vector<CandidatePair> heads(5, kCutterGuess);
    auto filter = std::make_unique<CodeFilter>();
    std::memset(filter->allowed, 1, sizeof filter->allowed);
    struct {
        const char* name;
        const CodeFilter* filter;
        bool dot_read_again;
    } cases[] = {{"no filter", nullptr, true}, {"filter", filter.get(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh line, because the recogniser fills the arrays in place.
        TextLineNode line = Cut(d.boxes, d.line, heads);
        const CandidateNode* own = line.cands;
        status_ = -5;
        EXPECT_EQ(kdrec2_recognize_lines_ext(Args(&line, d, 1, c.filter)), 5);
        EXPECT_EQ(status_, REC_OK);
        ASSERT_EQ(line.count, 5);
        EXPECT_EQ(line.cands, own);  // the line's own arrays, filled in place
        for (int k = 0; k < 5; ++k) {
            const CandidatePair head = line.cands[k].pairs[0];
            // Code and distance are both compared, so a box read again as 8 at another distance
            // still counts as changed.
            const bool kept = head.code == kCutterGuess.code && head.dist == kCutterGuess.dist;
            EXPECT_EQ(kept, !(k == 2 && c.dot_read_again)) << k;  // a full-size letter keeps the cutter's guess
            EXPECT_EQ(line.chars[k].x, d.boxes[static_cast<size_t>(k)].x);
            EXPECT_LE(line.chars[k].fx1, line.chars[k].x);
            // fx2 is inclusive: a box at x 10 with width 20 ends at pixel 29, so its frame must
            // reach at least 29.
            EXPECT_GE(line.chars[k].fx2, line.chars[k].x + line.chars[k].width - 1);
        }
        Free(line);
    }
}

TEST_F(FinishingRecognisers, BoxesOutOfOrderKeepTheirOwnCandidates) {
    ocrtest::LineDrawer drawer;
    const ocrtest::DrawnLine d = drawer.Draw(U"AB4", 12, 300, false, 12);
    ASSERT_EQ(d.boxes.size(), 3u);
    // Handed over as 4, A, B with the codes 0x33, 0x31, 0x32. Sorted by x together with their
    // candidates they give 0x31, 0x32, 0x33; sorting the boxes alone would leave 0x33 on the A.
    std::vector<CharBoxNode> boxes = {d.boxes[2], d.boxes[0], d.boxes[1]};
    TextLineNode line = Cut(boxes, d.line, {{0x33, 300}, {0x31, 300}, {0x32, 300}});
    auto filter = std::make_unique<CodeFilter>();
    EXPECT_EQ(kdrec2_recognize_lines_ext(Args(&line, d, 1, filter.get())), 3);
    EXPECT_EQ(status_, REC_OK);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(line.chars[k].x, d.boxes[static_cast<size_t>(k)].x) << k;
        EXPECT_EQ(line.cands[k].pairs[0].code, 0x31 + k) << k;
    }
    // The links must follow the new array order too, or a walk along next would visit the boxes
    // differently from an index loop.
    EXPECT_EQ(line.chars[0].next, &line.chars[1]);
    EXPECT_EQ(line.chars[2].next, nullptr);
    Free(line);
}

TEST_F(FinishingRecognisers, AVerticalListIsRefused) {
    ocrtest::LineDrawer drawer;
    const ocrtest::DrawnLine d = drawer.Draw(U"AB", 12, 300, true, 0);
    TextLineNode line = Cut(d.boxes, d.line, std::vector<CandidatePair>(d.boxes.size(), kCutterGuess));
    // Direction 2 is vertical. The refusal gives 0 characters and status 14, and the box count
    // stays as it was.
    EXPECT_EQ(kdrec2_recognize_lines_ext(Args(&line, d, 2, nullptr)), 0);
    EXPECT_EQ(status_, 14);
    EXPECT_EQ(line.count, static_cast<int16_t>(d.boxes.size()));
    Free(line);
}

// The evaluation record of one line, freed with its entries.
struct Evaluation {
    OcrTextEvaluation e{};
    explicit Evaluation(int lines) {
        e.line_count = lines;
        e.lines = static_cast<OcrLineRating*>(OCR_CALLOC(lines, sizeof(OcrLineRating)));
    }
    ~Evaluation() {
        // The entries hang from the line ratings, so they must go before the array that points to
        // them.
        eval_text_free_details(&e);
        OCR_FREE(e.lines);
    }
    const EvalHypothesisEntry* Entries(int line) const {
        return static_cast<const EvalHypothesisEntry*>(e.lines[line].detail);
    }
};

TEST_F(FinishingRecognisers, TheEvaluationRecordHoldsThePathFirstThenEveryOtherHypothesis) {
    ocrtest::LineDrawer drawer;
    const ocrtest::DrawnLine d = drawer.Draw(U"HEL47", 12, 300, false, 12);
    // The H as a labeller might see it, in two halves: a merged hypothesis
    // joins them again.
    std::vector<CharBoxNode> boxes = d.boxes;
    // Copied before box 0 is narrowed, since both halves are worked out from the full width. An
    // odd width loses no pixel: 41 becomes 20 and 21.
    CharBoxNode right = boxes[0];
    boxes[0].width = static_cast<int16_t>(right.width / 2);
    right.x = static_cast<int16_t>(right.x + boxes[0].width);
    right.width = static_cast<int16_t>(right.width - boxes[0].width);
    boxes.insert(boxes.begin() + 1, right);
    TextLineNode line = d.line;
    // Allocated as tracked memory because the test ends by freeing whatever array line.chars then
    // holds.
    auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(boxes.size(), sizeof(CharBoxNode)));
    std::memcpy(chars, boxes.data(), boxes.size() * sizeof(CharBoxNode));
    for (size_t i = 0; i < boxes.size(); ++i) chars[i].next = i + 1 < boxes.size() ? &chars[i + 1] : nullptr;
    line.chars = chars;
    line.count = static_cast<int16_t>(boxes.size());
    line.next = nullptr;
    Evaluation ev(1);
    std::vector<uint16_t> buffer(2 * static_cast<size_t>(std::max(d.Stride() * 8, d.height)));
    int32_t status = -5;
    EXPECT_EQ(eval_text_recognize_lines(&ev.e, &line, 1, d.rows.data(), d.Stride() * 8, d.height, 10, buffer.data(),
                                        &status, 0, 0, work_),
              5);
    EXPECT_EQ(status, REC_OK);
    const OcrLineRating& r = ev.e.lines[0];
    EXPECT_EQ(r.x1, d.line.x1);
    EXPECT_EQ(r.y2, d.line.y2);
    // The three counts are the single boxes, all hypotheses, and those on the chosen path. Here
    // the singles are the two halves of the H plus E, L, 4 and 7.
    const int singles = r.values[0], all = r.values[1], path = r.values[2];
    EXPECT_EQ(singles, 6);
    EXPECT_GT(all, singles);
    ASSERT_EQ(path, 5);
    ASSERT_EQ(line.count, 5);
    const EvalHypothesisEntry* h = ev.Entries(0);
    ASSERT_NE(h, nullptr);
    const char want[] = "HEL47";
    for (int k = 0; k < path; ++k) {
        EXPECT_EQ(h[k].candidates[0], static_cast<uint16_t>(want[k])) << k;  // entry k is character k
        EXPECT_EQ(h[k].on_path, 1);
        EXPECT_EQ(h[k].candidates[0], line.cands[k].pairs[0].code);
        EXPECT_EQ(h[k].x1, line.chars[k].x);
        EXPECT_GT(h[k].confidence, 0);
        // first and last index the six input boxes, not the characters read. The path covers them
        // without gap or overlap: H takes 0 to 1, E takes 2, and so on up to 7 at box 5.
        if (k) { EXPECT_EQ(h[k].first, h[k - 1].last + 1); }
    }
    EXPECT_EQ(h[0].first, 0);
    EXPECT_EQ(h[0].last, 1);  // the two halves read as one H
    for (int k = path; k < all; ++k) {
        EXPECT_EQ(h[k].on_path, 0) << k;
        // The first entry off the path is skipped, as its predecessor belongs to the path. From
        // there the order is strictly by first, then by last, such as (0,0) before (1,1), so no
        // span appears twice.
        if (k > path) {
            EXPECT_TRUE(h[k - 1].first < h[k].first || (h[k - 1].first == h[k].first && h[k - 1].last < h[k].last));
        }
    }
    OCR_FREE(line.chars);
    OCR_FREE(line.cands);
}

TEST_F(FinishingRecognisers, TheEvaluationStopsAtALineNeedingTooManyHypotheses) {
    // The busy line: where the default recogniser goes on with single boxes.
    const ocrtest::DrawnLine d = BusyLine();
    TextLineNode line = Tracked(d.boxes, d.line);
    Evaluation ev(1);
    std::vector<uint16_t> buffer(2 * static_cast<size_t>(d.Stride() * 8));
    int32_t status = -5;
    EXPECT_EQ(eval_text_recognize_lines(&ev.e, &line, 1, d.rows.data(), d.Stride() * 8, d.height, 10, buffer.data(),
                                        &status, 0, 0, work_),
              0);
    // The default recogniser reads this same line from its 601 single boxes with REC_OK; the
    // evaluation returns 0 and reports the limit instead.
    EXPECT_EQ(status, REC_LIMIT);
    // After the failure the line's arrays are still the test's to free; ev releases its own record
    // when it goes out of scope.
    OCR_FREE(line.chars);
    OCR_FREE(line.cands);
}

}  // namespace
