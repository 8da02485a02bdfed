// The line character checks under the GBK code page, reached through the
// checks the line recognisers call.
#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/Checkchar2.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/CheckcharGbk.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/EngineState.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

class CheckcharGbk : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = code_page_bits;
        code_page_bits = kCodePageGbk;
    }
    void TearDown() override { code_page_bits = saved_; }
    uint32_t saved_ = 0;
};

TEST_F(CheckcharGbk, LineHeightIsTheLargestBoxHeight) {
    TextLineNode line{};
    EXPECT_EQ(checkchar_line_max_height(&line), 0);  // no boxes
    std::vector<CharBoxNode> boxes(3);
    line.chars = boxes.data();
    line.count = 3;
    EXPECT_EQ(checkchar_line_max_height(&line), 0);  // all heights 0
    boxes[0].height = 12;
    boxes[1].height = 31;
    boxes[2].height = -5;
    EXPECT_EQ(checkchar_line_max_height(&line), 31);
}

TEST_F(CheckcharGbk, UniqueCodesKeepTheFirstOfEachAndFillWith3000) {
    struct Case {
        std::vector<CandidatePair> in;
        int kept;
        std::vector<CandidatePair> out;
    } const cases[] = {
        {{{'A', 10}, {'B', 20}, {'A', 30}, {0xFFFE, 40}, {'C', 50}},
         3,
         {{'A', 10}, {'B', 20}, {'C', 50}, {0, 3000}, {0, 3000}}},
        // A list that starts with code 0 keeps nothing.
        {{{0, 10}, {'B', 20}, {'C', 30}}, 0, {{0, 3000}, {0, 3000}, {0, 3000}}},
        // Code 0 ends the list: what follows it goes, even when new.
        {{{0xB0A1, 5}, {0, 9}, {0xB0A2, 7}}, 1, {{0xB0A1, 5}, {0, 3000}, {0, 3000}}},
    };
    for (const Case& c : cases) {
        std::vector<CandidatePair> list = c.in;
        EXPECT_EQ(checkchar_mark_unique_codes(list.data(), static_cast<int>(list.size())), c.kept);
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].code, c.out[i].code) << i;
            EXPECT_EQ(list[i].dist, c.out[i].dist) << i;
        }
    }
}

TEST_F(CheckcharGbk, BoxRelationComparesBothRatiosWithTheLimit) {
    const int16_t small[4] = {0, 0, 6, 6};     // 7 x 7
    const int16_t wide[4] = {0, 0, 19, 9};     // 20 x 10
    const int16_t tall[4] = {0, 0, 9, 39};     // 10 x 40
    const int16_t flat[4] = {0, 0, 19, -1};    // height 0
    const int16_t swapped[4] = {9, 0, 0, 6};   // width taken unsigned: huge
    struct Case {
        const int16_t* a;
        const int16_t* b;
        int kind;
        int want;
    } const cases[] = {
        {small, wide, 0, 0},  // 7/20 = 0.35, 7/10: the height fails
        {small, tall, 0, 0},  // 0.7 and 0.175: the width fails
        {small, wide, 1, 1},   {small, wide, 2, 0}, {small, tall, 2, 1}, {small, tall, 1, 0},
        {small, flat, 2, 1},  // a zero divisor gives ratio 0
        {swapped, wide, 1, 0}, {small, wide, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkchar_box_relation(c.a, c.b, c.kind, 0, 0.35f), c.want) << c.kind;
    // Both ratios within the limit.
    const int16_t tiny[4] = {0, 0, 2, 2};
    EXPECT_EQ(checkchar_box_relation(tiny, wide, 0, 0, 0.35f), 1);
}


// The context rules on GBK candidates: a frame of 100 x 100 pixels with the
// ink placed in it, the nominal size 100 (wide cells) or 125 (narrow ones).
// A 32 x 16 image (4 bytes a row) with the given boxes black.
std::vector<uint8_t> Bits(std::initializer_list<std::array<int, 4>> boxes) {
    std::vector<uint8_t> rows(4 * 16, 0);
    for (const auto& b : boxes)
        for (int y = b[1]; y <= b[3]; ++y)
            for (int x = b[0]; x <= b[2]; ++x) rows[static_cast<size_t>(y) * 4 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return rows;
}

class GbkRules : public CheckcharGbk {
protected:
    void SetUp() override {
        CheckcharGbk::SetUp();
        work_.global = &global_;
        work_.prev_code = work_.prev_code_saved = CODE_NONE;
    }
    uint16_t Decide(uint16_t code, std::array<int16_t, 4> ink, int size, int kind, uint32_t mask, uint16_t prev) {
        global_.category_word = mask;
        work_.prev_code = prev;
        list_[0] = {code, 100};
        return checkchar2_decide_code(ink.data(), frame_, list_, kind, kLineCandidates, size, nullptr, 0, &work_);
    }
    static constexpr uint32_t kAll = 0x1FFF;
    static constexpr int kWide = 100, kNarrow = 125;
    const int16_t frame_[4] = {0, 0, 99, 99};
    CandidatePair list_[2 * kLineCandidates] = {};
    GlobalData global_{};
    RecognitionWork work_{};
};

TEST_F(GbkRules, DecideTheFirstCodeOnGbkForms) {
    const std::array<int16_t, 4> full{0, 0, 99, 99}, stroke{40, 0, 59, 99};
    const struct {
        const char* what;
        uint16_t code;
        std::array<int16_t, 4> ink;
        int size, kind;
        uint32_t mask;
        uint16_t prev, expected;
    } cases[] = {
        {"a hanzi as classified", 0xB0A1, {0, 60, 99, 69}, kNarrow, 1, kAll, 'a', 0xB0A1},
        {"reject unchanged", 0xFFFD, full, kWide, 1, kAll, CODE_NONE, 0xFFFD},
        {"full-width C low: small", 0xA3C3, {0, 30, 99, 99}, kWide, 1, kAll, CODE_NONE, 0xA3E3},
        {"full-width c tall: capital", 0xA3E3, full, kWide, 1, kAll, CODE_NONE, 0xA3C3},
        {"c tall, capitals not allowed", 0xA3E3, full, kWide, 1, CAT_FULL_LOWER, CODE_NONE, 0xA3E3},
        {"O after a digit: zero", 'O', full, kNarrow, 1, kAll, '7', '0'},
        {"full-width O after a full-width digit", 0xA3CF, full, kWide, 1, kAll, 0xA3B2, 0xA3B0},
        {"one after a small letter: l", '1', stroke, kNarrow, 1, kAll, 'a', 'l'},
        {"full-width l after a full-width digit", 0xA3EC, stroke, kWide, 1, kAll, 0xA3B5, 0xA3B1},
        {"short stroke low: comma", '1', {40, 60, 59, 89}, kNarrow, 1, kAll, CODE_NONE, ','},
        {"short stroke high, wide: right quote", 0xA3AC, {40, 10, 59, 39}, kWide, 1, kAll, CODE_NONE, 0xA1AF},
        {"low dash: low line", 0x2D, {0, 80, 99, 84}, kNarrow, 1, kAll, CODE_NONE, 0x5F},
        {"wide dash after a hanzi: hanzi one", 0xA3AD, {0, 45, 99, 54}, kWide, 1, kAll, 0xB0A1, 0xD2BB},
        {"high dash: overline", 0xA3AD, {0, 5, 99, 9}, kWide, 1, kAll, CODE_NONE, 0xA3FE},
        {"large dot: black circle", 0x2E, {20, 20, 79, 79}, kNarrow, 1, kAll, CODE_NONE, 0xA1F1},
        {"middle dot kept wide", 0x2E, {40, 40, 59, 59}, kWide, 1, kAll, CODE_NONE, 0xA1A4},
        {"plus after a hanzi: ten", 0xA3AB, full, kWide, 1, kAll, 0xB0A1, 0xCAAE},
        {"narrow full-width letter to half width", 0xA3C1, full, kNarrow, 1, CAT_HALF_UPPER, CODE_NONE, 'A'},
        {"wide letter to full width", 'A', full, kWide, 1, CAT_FULL_UPPER, CODE_NONE, 0xA3C1},
        {"narrow star without full-width symbols", 0xA1EE, full, kNarrow, 1, CAT_HALF_SYMBOL, CODE_NONE, 0xFFFF},
        {"narrow star with them", 0xA1EE, full, kNarrow, 1, kAll, CODE_NONE, 0xA1EE},
        {"vertical ideographic comma long: backslash", 0xA1A2, {30, 0, 69, 59}, kWide, 2, kAll, CODE_NONE, 0xA3DC},
        {"vertical ditto high up", 0xA1E5, {30, 20, 69, 59}, kWide, 2, kAll, CODE_NONE, 0xA1A8},
    };
    for (const auto& c : cases) EXPECT_EQ(Decide(c.code, c.ink, c.size, c.kind, c.mask, c.prev), c.expected) << c.what;
}

TEST_F(GbkRules, BracesRingsAndThePathForm) {
    // A full-width brace with a parenthesis close behind it.
    list_[2] = {0xA3A8, 140};
    EXPECT_EQ(Decide(0xA3FB, {0, 0, 99, 99}, kWide, 1, kAll, CODE_NONE), 0xA3A8);
    EXPECT_EQ(Decide(0xA3FB, {0, 0, 99, 99}, kNarrow, 1, kAll, CODE_NONE), '(');
    // A dot with a ring's ink is the ideographic stop; the stop with a dot's ink a full stop.
    const std::vector<uint8_t> ring = Bits({{2, 4, 9, 4}, {2, 11, 9, 11}, {2, 4, 2, 11}, {9, 4, 9, 11}});
    const std::vector<uint8_t> dot = Bits({{2, 4, 9, 11}});
    const int16_t box[4] = {2, 4, 9, 11}, frame[4] = {0, -6, 19, 11};
    global_.category_word = kAll;
    list_[0] = {0xA3AE, 100};
    EXPECT_EQ(checkchar2_decide_code(box, frame, list_, 1, 10, 40, ring.data(), 32, &work_), 0xA1A3);
    list_[0] = {0xA1A3, 100};  // low in a narrow cell: the half-width stop
    EXPECT_EQ(checkchar2_decide_code(box, frame, list_, 1, 10, 40, dot.data(), 32, &work_), '.');
    // The path form reads the node's box against its frame.
    CharBoxNode node{};
    node.x = 0, node.y = 30, node.width = 100, node.height = 70, node.fx2 = node.fy2 = 99;
    list_[0] = {0xA3C3, 100};
    EXPECT_EQ(checkchar2_decide_path_code(node, list_, 1, 10, kWide, nullptr, 0, &work_), 0xA3E3);
}

// The GBK post-check: the decided code in front, the context moved on, the
// counterpart filter on GBK widths and the reject code.
TEST_F(GbkRules, ThePostCheckPutsTheDecisionInFrontAndFiltersByGbkWidths) {
    const int16_t low[4] = {0, 30, 99, 99};
    global_.category_word = kAll;
    CandidatePair list[kLineCandidates] = {{0xA3C3, 300}, {0xA3C7, 400}};
    checkchar2_fix_candidates(low, frame_, list, 1, kLineCandidates, kWide, nullptr, 0, &work_);
    EXPECT_EQ(list[0].code, 0xA3E3);   // ｃ
    EXPECT_EQ(list[0].dist, 225);      // 300 x 300 / 400
    EXPECT_EQ(list[1].code, 0xA3C3);
    EXPECT_EQ(list[2].code, 0xA3C7);
    EXPECT_EQ(work_.prev_code, 0xA3E3);
    EXPECT_EQ(work_.prev_dist, 300);

    // A forbidden decision is taken out again: the list keeps its order and
    // the context becomes none.
    const int16_t full[4] = {0, 0, 99, 99};
    global_.category_word = CAT_HALF_SYMBOL | CAT_KANJI;
    CandidatePair star[kLineCandidates] = {{0xA1EE, 300}, {0xB0A1, 500}};
    checkchar2_fix_candidates(full, frame_, star, 1, kLineCandidates, kNarrow, nullptr, 0, &work_);
    EXPECT_EQ(star[0].code, 0xA1EE);
    EXPECT_EQ(star[1].code, 0xB0A1);
    EXPECT_EQ(work_.prev_code, 0xFFFF);

    // Full-width digits asked for, half-width ones allowed as counterparts:
    // the half-width candidates come back in full width, the path form on
    // its ten entries; a list with nothing left gets the reject code.
    CharBoxNode node{};
    node.width = node.height = 100, node.fx2 = node.fy2 = 99;
    global_.twin_categories = CAT_HALF_DIGIT;
    global_.category_word = CAT_FULL_DIGIT | CAT_HALF_DIGIT;
    CandidatePair digits[2 * kLineCandidates] = {{'3', 200}, {0xA3B8, 300}};
    checkchar2_fix_path_candidates(node, digits, 1, kLineCandidates, kWide, nullptr, 0, &work_);
    EXPECT_EQ(digits[0].code, 0xA3B3);  // a wide 3 decided ３
    EXPECT_EQ(digits[1].code, 0xA3B3);  // the half-width 3 widened (the unique pass drops it later)
    EXPECT_EQ(digits[2].code, 0xA3B8);
    EXPECT_EQ(global_.category_word, CAT_FULL_DIGIT);
    CandidatePair symbols[2 * kLineCandidates] = {{0xA1EE, 200}};
    global_.twin_categories = CAT_FULL_SYMBOL;
    global_.category_word = CAT_HALF_SYMBOL | CAT_FULL_SYMBOL;
    checkchar2_fix_path_candidates(node, symbols, 1, kLineCandidates, kNarrow, nullptr, 0, &work_);
    EXPECT_EQ(symbols[0].code, 0xFFFD);
}
}  // namespace
