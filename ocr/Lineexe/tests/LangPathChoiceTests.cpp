// The language model's path choice: hypothesis costs, the k-best search
// over made-up lattices with their costs known, the kept-path slots, the
// request of one path, and the choice without a language model.
#include "ocr/Lineexe/LangPathChoice.h"

#include "ocr/base/LineRecords.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fixture keeps two parallel vectors: Add appends a hypothesis to hyps_ and its candidate
// block to slots_, and Hyps joins the two just before a search. The global record starts zeroed
// for each test, so option flags stay off until a test sets them through work_.
class LangPathChoice : public testing::Test {
protected:
    void SetUp() override {
        work_record_.global = &global_;
        work_ = &work_record_;
        line_.dir = 1;
        line_.x1 = 0, line_.y1 = 0, line_.x2 = 99, line_.y2 = 20;
    }

    // A hypothesis over boxes first..last (each box 10 wide) read as code at distance d.
    void Add(int first, int last, uint16_t code, uint16_t d) {
        CutHypothesis h{};
        h.first = static_cast<int16_t>(first);
        h.last = static_cast<int16_t>(last);
        // Box i covers x from 10i to 10i + 8, so a piece over boxes 0 to 1 runs from 0 to 18. That
        // is still under 1.3 times the line height of 20, and two-box pieces carry no oversize
        // charge in the searches below.
        h.x1 = static_cast<int16_t>(first * 10);
        h.x2 = static_cast<int16_t>(last * 10 + 8);
        h.y1 = 0, h.y2 = 20;
        hyps_.push_back(h);
        slots_.push_back(std::vector<CandidatePair>(HYP_CANDIDATES, CandidatePair{0, 0}));
        // Only the first candidate is filled; the zero codes behind it mark the rest of the block
        // as empty.
        slots_.back()[0] = {code, d};
    }
    // Call this after the last Add: a further Add may reallocate hyps_ and leave the returned
    // pointer dangling.
    CutHypothesis* Hyps() {
        for (size_t i = 0; i < hyps_.size(); ++i) hyps_[i].cands = slots_[i].data();
        return hyps_.data();
    }
    // Reads through the slot's pointers into hyps_, so it has to run before the slots are freed
    // and before the vectors are cleared.
    static std::vector<std::pair<int, int>> Spans(const LangPathSlot& s) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < s.length; ++i) out.emplace_back(s.hyps[i]->first, s.hyps[i]->last);
        return out;
    }

    GlobalData global_{};
    RecognitionWork work_record_{};
    RecognitionWork* work_ = nullptr;
    TextLineNode line_{};
    std::vector<CutHypothesis> hyps_;
    std::vector<std::vector<CandidatePair>> slots_;
};

TEST_F(LangPathChoice, CostsFollowTheSpanTheCodeAndTheLineBox) {
    KthNode node{};
    node.first = 0, node.last = 1;
    node.cands[0] = {'A', 100};
    // The distance is charged once for each box spanned: 100 over boxes 0 to 1 gives 200. The code
    // 0x838B below brings the same span down to 120.
    EXPECT_EQ(kth_dp_cost(node, 0, line_, work_), 200);
    node.cands[0] = {0x838B, 100};
    EXPECT_EQ(kth_dp_cost(node, 0, line_, work_), 120);
    node.cands[0] = {0x8389, 100};
    EXPECT_EQ(kth_dp_cost(node, 0, line_, work_), 200);  // a vertical-only bonus
    TextLineNode vertical = line_;
    vertical.dir = 2;
    EXPECT_EQ(kth_dp_cost(node, 0, vertical, work_), 160);

    // Oversize: a hypothesis 30 wide in a line 20 high (1.3 x 20 = 26).
    CutHypothesis h{};
    CandidatePair pairs[HYP_CANDIDATES] = {};
    h.cands = pairs;
    h.first = h.last = 0;
    h.x1 = 0, h.x2 = 30, h.y1 = 0, h.y2 = 20;
    pairs[0] = {'A', 100};
    // 30 is past the limit of 26, so the distance of 100 is tripled; with kOptWideMerge set, the
    // charge falls to one and a half times.
    EXPECT_EQ(lang_path_cost(h, 0, 0, line_, work_), 300);
    work_->global->dictionary_flags = kOptWideMerge;
    EXPECT_EQ(lang_path_cost(h, 0, 0, line_, work_), 150);
    pairs[0] = {'M', 100};  // wide letters are allowed 1.5 x the height
    // The flag is still set here. The limit for M is 1.5 x 20 = 30, which this piece does not
    // exceed, so the plain 100 remains.
    EXPECT_EQ(lang_path_cost(h, 0, 0, line_, work_), 100);
}

TEST_F(LangPathChoice, TheFourCheapestPathsAreKeptInCostOrder) {
    Add(0, 0, 'a', 100), Add(1, 1, 'b', 100), Add(2, 2, 'c', 100), Add(3, 3, 'd', 100);
    // Two-box pieces cost twice their distance: x and y 300 each, z 600. Five paths cross the four
    // boxes, at 400, 500, 500, 600 and 800, one more than the slots hold.
    Add(0, 1, 'x', 150), Add(2, 3, 'y', 150), Add(1, 2, 'z', 300);
    LangPathSlot slots[LANG_PATH_K] = {};
    ASSERT_EQ(lang_path_kbest(Hyps(), static_cast<int>(hyps_.size()), line_, slots, LANG_PATH_K, work_), 0);
    using S = std::vector<std::pair<int, int>>;
    EXPECT_EQ(slots[0].cost, 400);
    EXPECT_EQ(Spans(slots[0]), (S{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    // The two paths of 500 in their search order, then the one of 600; the
    // path through z (800) is not kept.
    EXPECT_EQ(slots[1].cost, 500);
    EXPECT_EQ(Spans(slots[1]), (S{{0, 0}, {1, 1}, {2, 3}}));
    EXPECT_EQ(slots[2].cost, 500);
    EXPECT_EQ(Spans(slots[2]), (S{{0, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(slots[3].cost, 600);
    EXPECT_EQ(Spans(slots[3]), (S{{0, 1}, {2, 3}}));
    // Linking writes next and back into the hypotheses themselves. Paths share hypotheses, so
    // linking one path can overwrite the links of another that uses the same pieces.
    CutHypothesis* first = lang_path_link_path(3, slots, LANG_PATH_K);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->first, 0);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->back, first);
    EXPECT_EQ(first->next->next, nullptr);
    // An index past the last slot falls back to the cheapest path, slot 0.
    EXPECT_EQ(lang_path_link_path(9, slots, LANG_PATH_K), lang_path_link_path(0, slots, LANG_PATH_K));
    lang_path_free_path_slots(slots, LANG_PATH_K);
}

TEST_F(LangPathChoice, FewPathsUnreadablePiecesAndIncompleteLines) {
    {
        // One path only, through an unrecognised piece that costs 0xFFFF.
        Add(0, 0, 'a', 100), Add(1, 1, CODE_NONE, 100), Add(2, 2, 'c', 100);
        LangPathSlot slots[LANG_PATH_K] = {};
        ASSERT_EQ(lang_path_kbest(Hyps(), 3, line_, slots, LANG_PATH_K, work_), 0);
        // The sum is 65735, which no longer fits in 16 bits, so path costs need a wider type than
        // the distances.
        EXPECT_EQ(slots[0].cost, 100 + 0xFFFF + 100);
        EXPECT_EQ(slots[0].length, 3);
        // A null hyps marks an unused slot; here two of the three neighbouring joins have no
        // alternative piece, and neither has the third.
        EXPECT_EQ(slots[1].hyps, nullptr);
        lang_path_free_path_slots(slots, LANG_PATH_K);
    }
    // Both vectors are cleared together because Hyps pairs them by index.
    hyps_.clear(), slots_.clear();
    {
        // Nothing starts at box 0: no path.
        Add(1, 1, 'b', 100), Add(2, 2, 'c', 100);
        LangPathSlot slots[LANG_PATH_K] = {};
        // Finding no path is not an error: the call returns 0 and the first slot stays empty.
        ASSERT_EQ(lang_path_kbest(Hyps(), 2, line_, slots, LANG_PATH_K, work_), 0);
        EXPECT_EQ(slots[0].hyps, nullptr);
    }
    hyps_.clear(), slots_.clear();
    {
        // 201 boxes in a row make a path too long for a request.
        for (int i = 0; i < 201; ++i) Add(i, i, 'a', 100);
        LangPathSlot slots[LANG_PATH_K] = {};
        EXPECT_EQ(lang_path_kbest(Hyps(), 201, line_, slots, LANG_PATH_K, work_), -2);
        lang_path_free_path_slots(slots, LANG_PATH_K);
    }
}

TEST_F(LangPathChoice, SlotsKeepEqualCostsInTheirOrderAndDropTheLast) {
    CutHypothesis h[4] = {};
    CutHypothesis* p[4] = {&h[0], &h[1], &h[2], &h[3]};
    LangPathSlot slots[LANG_PATH_K] = {};
    // The return value is the one-based position taken, and 0 means the path was not kept.
    EXPECT_EQ(lang_path_insert_path(slots, LANG_PATH_K, p, 1, 500), 1);
    // An equal cost goes behind the one already there, which is what keeps ties in search order.
    EXPECT_EQ(lang_path_insert_path(slots, LANG_PATH_K, p + 1, 1, 500), 2);
    EXPECT_EQ(lang_path_insert_path(slots, LANG_PATH_K, p + 2, 1, 300), 1);
    EXPECT_EQ(lang_path_insert_path(slots, LANG_PATH_K, p + 3, 1, 900), 4);
    EXPECT_EQ(lang_path_insert_path(slots, LANG_PATH_K, p, 2, 950), 0);  // full, and dearer than all
    // Before this call the costs are 300, 500, 500, 900. 400 enters second, both 500s move down in
    // their order, and the 900 is pushed out.
    EXPECT_EQ(lang_path_insert_path(slots, LANG_PATH_K, p + 3, 1, 400), 2);
    EXPECT_EQ(slots[0].hyps[0], &h[2]);
    EXPECT_EQ(slots[1].hyps[0], &h[3]);
    EXPECT_EQ(slots[2].hyps[0], &h[0]);
    EXPECT_EQ(slots[3].hyps[0], &h[1]);  // the 900 fell off
    lang_path_free_path_slots(slots, LANG_PATH_K);
}

TEST_F(LangPathChoice, ARequestHoldsThePathsCharactersOnThePage) {
    Add(0, 0, 'A', 100), Add(1, 1, 'B', 200), Add(2, 2, 'C', 300);
    CutHypothesis* h = Hyps();
    for (int i = 0; i < 3; ++i) {
        // The request builder takes a linked path, so the chain that lang_path_link_path would
        // make is set up by hand.
        h[i].next = i < 2 ? &h[i + 1] : nullptr;
        h[i].fx1 = h[i].x1, h[i].fy1 = h[i].y1, h[i].fx2 = h[i].x2, h[i].fy2 = h[i].y2;
    }
    TextLineNode copy = line_;
    LangPathParams params{};
    params.region[3] = 13u | 40u << 16;   // left 13, top 40
    params.region[4] = 212u | 100u << 16;
    params.char_height = params.char_width = 20;
    params.image_height = 60;
    OcrResultSet request{};
    int32_t status = -5;
    lang_path_build_request(0, 0, 0, nullptr, h, &request, 10, &status, 0, &copy, &copy, params, work_);
    ASSERT_EQ(status, REC_OK);
    ASSERT_GE(request.char_count, 3u);
    EXPECT_EQ(request.chars[0].candidates[0].code, 'A');
    EXPECT_EQ(request.chars[1].candidates[0].code, 'B');
    EXPECT_EQ(request.chars[2].candidates[0].code, 'C');
    EXPECT_EQ(request.chars[1].candidates[0].distance, 200);
    // The request ends with an extra entry coded 0xFFFE after the three characters, so char_count
    // is more than 3.
    EXPECT_EQ(request.chars[request.char_count - 1].candidates[0].code, 0xFFFE);
    // The left edge 13 is rounded down to a multiple of 8, so x1 = 0 + 8; the top 40 is added
    // unrounded.
    EXPECT_EQ(request.chars[0].box.x1, 8);  // shifted by the region's byte-aligned left and its top
    EXPECT_EQ(request.chars[0].box.y1, 40);
    EXPECT_EQ(copy.chars, nullptr);  // the copy's arrays are the request's business no more
    // The caller owns the request's character array and has to free it.
    OCR_FREE(request.chars);
}

TEST_F(LangPathChoice, WithoutTheLanguageModelNoPathIsChosen) {
    Add(0, 0, 'a', 100), Add(1, 1, 'b', 100);
    TextLineNode copy = line_;
    LangPathParams params{};
    params.image_height = 60;
    // No model is bound by this fixture, so asking for one with flag 1 ends in null just as flag 0
    // does.
    for (uint32_t flag : {0u, 1u}) {
        params.lang_model_flag = flag;
        EXPECT_EQ(lang_path_choose(Hyps(), 2, 0, &copy, &copy, params, work_), nullptr) << flag;
    }
}

}  // namespace
