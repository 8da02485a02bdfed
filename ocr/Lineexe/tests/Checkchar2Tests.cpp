// The context and shape rules on measured characters: a frame of 100 x 100
// pixels, ink boxes placed in it, the nominal size 100 (wide, tall cells) or
// 125 (narrow ones), the category mask and the previous code of the thread.
#include "ocr/Lineexe/Checkchar2.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/GlyphImage.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr uint32_t kAll = 0x1FFF;
constexpr int kWide = 100, kNarrow = 125;

class ShapeRules : public testing::Test {
protected:
    void SetUp() override {
        saved_ = code_page_bits;
        code_page_bits = kCodePageShiftJis;
        work_.global = &global_;
    }
    void TearDown() override { code_page_bits = saved_; }

    uint16_t Decide(uint16_t code, std::array<int16_t, 4> ink, int size, int kind, uint32_t mask, uint16_t prev,
                    const uint8_t* image = nullptr, int image_width = 0) {
        global_.category_word = mask;
        work_.prev_code = prev;
        list_[0] = {code, 100};
        return checkchar2_decide_code(ink.data(), frame_, list_, kind, kLineCandidates, size, image, image_width, &work_);
    }

    const int16_t frame_[4] = {0, 0, 99, 99};
    CandidatePair list_[2 * kLineCandidates] = {};
    GlobalData global_{};
    RecognitionWork work_{};
    uint32_t saved_ = 0;
};

TEST_F(ShapeRules, DecidesTheFirstCodeFromShapeSizeAndNeighbours) {
    struct Case {
        const char* what;
        uint16_t code;
        std::array<int16_t, 4> ink;
        int size, kind;
        uint32_t mask;
        uint16_t prev, expected;
    };
    const std::array<int16_t, 4> full{0, 0, 99, 99};
    const Case cases[] = {
        {"reject unchanged", 0xFFFD, full, kWide, 1, kAll, CODE_NONE, 0xFFFD},
        {"empty unchanged", 0, full, kWide, 1, kAll, CODE_NONE, 0},
        {"tsu tall enough: large", 0x82C1, {10, 10, 89, 59}, kWide, 1, kAll, CODE_NONE, 0x82C2},
        {"tsu flat: small", 0x82C2, {10, 10, 89, 49}, kWide, 1, kAll, CODE_NONE, 0x82C1},
        {"katakana tsu small by size", 0x8363, {0, 20, 99, 79}, kWide, 1, kAll, CODE_NONE, 0x8362},
        {"kanji power after katakana", 0x97CD, full, kWide, 1, CAT_KANJI | CAT_FULL_KATAKANA, 0x834A, 0x834A},
        {"kanji power after kanji", 0x97CD, full, kWide, 1, CAT_KANJI | CAT_FULL_KATAKANA, 0x889F, 0x97CD},
        {"divination sign as katakana to", 0x966D, full, kWide, 1, CAT_FULL_KATAKANA, CODE_NONE, 0x8367},
        {"narrow long vowel after katakana", 0x815B, {0, 45, 99, 54}, kNarrow, 1, CAT_HALF_SYMBOL, 0x8341, 0xB0},
        {"wide long vowel after katakana", 0x815B, {0, 45, 99, 54}, kWide, 1, kAll, 0x8341, 0x815B},
        {"long vowel after kanji: kanji one", 0x815B, {0, 45, 99, 54}, kWide, 1, kAll, 0x889F, 0x88EA},
        {"low dash: low line", 0x2D, {0, 80, 99, 84}, kNarrow, 1, kAll, CODE_NONE, 0x5F},
        {"wide one: full-width digit", '1', {40, 0, 59, 99}, kWide, 1, CAT_FULL_DIGIT, CODE_NONE, 0x8250},
        {"narrow full-width one: digit", 0x8250, {40, 0, 59, 99}, kNarrow, 1, CAT_HALF_DIGIT, CODE_NONE, '1'},
        {"short one high up: apostrophe", '1', {40, 10, 59, 39}, kNarrow, 1, kAll, CODE_NONE, '\''},
        {"short one low: comma", '1', {40, 60, 59, 89}, kNarrow, 1, kAll, CODE_NONE, ','},
        {"one after a letter: small l", '1', {40, 0, 59, 99}, kNarrow, 1, kAll, 'a', 'l'},
        {"narrow star without full symbols", 0x8199, full, kNarrow, 1, CAT_HALF_SYMBOL, CODE_NONE, 0xFFFF},
        {"size 0 counts as narrow", 0x8199, full, 0, 1, CAT_HALF_SYMBOL, CODE_NONE, 0xFFFF},
        {"O small by height", 'O', {0, 0, 99, 69}, kNarrow, 1, CAT_HALF_LOWER | CAT_HALF_UPPER, CODE_NONE, 'o'},
        {"o capital by height", 'o', {0, 0, 99, 79}, kNarrow, 1, CAT_HALF_LOWER | CAT_HALF_UPPER, CODE_NONE, 'O'},
        {"o small but lower case not allowed", 'O', {0, 0, 99, 69}, kNarrow, 1, CAT_HALF_UPPER, CODE_NONE, 'O'},
        {"zero after a letter", '0', full, kNarrow, 1, kAll, 'A', 'O'},
        {"hiragana he after katakana", 0x82D6, full, kWide, 1, kAll, 0x8341, 0x8377},
        {"plus after kanji", 0x817B, full, kWide, 1, kAll, 0x889F, 0x8F5C},
        {"vertical comma long: backslash", 0x8141, {30, 0, 69, 59}, kWide, 2, kAll, CODE_NONE, 0x815F},
        {"vertical comma form short: vertical hyphen", 0x2E23, {30, 0, 69, 49}, kWide, 2, 0, CODE_NONE, 0x2E29},
        {"vertical small tsu by width", 0x82C2, {20, 20, 69, 79}, kWide, 2, kAll, CODE_NONE, 0x82C1},
        // In a column a kana is small or large by its size against the column,
        // wherever it lies across it; ゎ alone keeps the place across.
        {"vertical small i at the left", 0x82A2, {5, 5, 74, 74}, kWide, 2, kAll, CODE_NONE, 0x82A1},
        {"vertical large i off the left", 0x82A1, {25, 0, 99, 99}, kWide, 2, kAll, CODE_NONE, 0x82A2},
        {"vertical small yo, flat and small", 0x8388, {20, 30, 84, 79}, kWide, 2, kAll, CODE_NONE, 0x8387},
        {"vertical large yo", 0x8387, {15, 0, 84, 71}, kWide, 2, kAll, CODE_NONE, 0x8388},
        {"vertical small wa by place", 0x82ED, {70, 0, 99, 40}, kWide, 2, kAll, CODE_NONE, 0x82EC},
    };
    for (const Case& c : cases) EXPECT_EQ(Decide(c.code, c.ink, c.size, c.kind, c.mask, c.prev), c.expected) << c.what;
}

TEST_F(ShapeRules, BracesFollowTheFirstParenthesisAmongTheOtherCandidates) {
    list_[2] = {0x8169, 140};  // within 1.5 x 100
    EXPECT_EQ(Decide(0x816F, {0, 0, 99, 99}, kWide, 1, kAll, CODE_NONE), 0x8169);
    EXPECT_EQ(Decide(0x816F, {0, 0, 99, 99}, kNarrow, 1, kAll, CODE_NONE), '(');
    list_[1] = {'(', 160};  // the first one is too far: no further look
    EXPECT_EQ(Decide(0x816F, {0, 0, 99, 99}, kWide, 1, kAll, CODE_NONE), 0x816F);
    list_[1] = {'A', 50}, list_[2] = {0x816A, 160};  // closing: factor 1.7
    EXPECT_EQ(Decide(0x8170, {0, 0, 99, 99}, kWide, 1, kAll, CODE_NONE), 0x816A);
}

// An upright stroke after a small letter reads as l, unless the classifier
// told a capital I clearly from l (l at least 1.15 times as far); the same
// for I of either width as the first code, in narrow and in wide cells.
TEST_F(ShapeRules, AClearCapitalIStaysIAfterASmallLetter) {
    const std::array<int16_t, 4> stroke{40, 0, 59, 99};
    const struct {
        const char* what;
        CandidatePair second;
        uint16_t prev, narrow, wide;
    } cases[] = {
        {"no l among the candidates", {'T', 300}, 'a', 'I', 0x8268},
        {"l far behind", {'l', 120}, 'a', 'I', 0x8268},
        {"l as close as I", {'l', 110}, 'a', 'l', 0x828C},
        {"full-width l as close", {0x828C, 105}, 'a', 'l', 0x828C},
        {"after a digit: one", {'l', 300}, '7', '1', 0x8250},
        {"after a capital: unchanged", {'l', 101}, 'A', 'I', 0x8268},
    };
    for (const uint16_t first : {uint16_t{'I'}, uint16_t{0x8268}})
        for (const auto& c : cases) {
            std::fill(std::begin(list_), std::end(list_), CandidatePair{});
            list_[1] = c.second;
            EXPECT_EQ(Decide(first, stroke, kNarrow, 1, kAll, c.prev), c.narrow) << c.what << ", first " << first;
            std::fill(std::begin(list_), std::end(list_), CandidatePair{});
            list_[1] = c.second;
            EXPECT_EQ(Decide(first, stroke, kWide, 1, kAll, c.prev), c.wide) << c.what << ", first " << first << ", wide";
        }
}

TEST_F(ShapeRules, SmallDotsAreToldFromRingsByTheirInk) {
    // A ring (8 x 8 outline) and a filled dot of the same size.
    const ocrtest::GlyphImage ring = ocrtest::DrawnImage(32, 16, {{2, 4, 9, 4}, {2, 11, 9, 11}, {2, 4, 2, 11}, {9, 4, 9, 11}});
    const ocrtest::GlyphImage dot = ocrtest::DrawnImage(32, 16, {{2, 4, 9, 11}});
    const int16_t box[4] = {2, 4, 9, 11};
    EXPECT_EQ(checkchar_is_ring(box, ring.rows.data(), 32, 1.1f), 1);
    EXPECT_EQ(checkchar_is_ring(box, dot.rows.data(), 32, 1.1f), 0);
    // A full stop with a ring's ink becomes the half-width ideographic stop; a ring's code with a dot's ink a stop.
    const int16_t frame[4] = {0, -6, 19, 11};  // low in the frame: a stop, not a middle dot
    list_[0] = {'.', 100};
    global_.category_word = kAll;
    work_.prev_code = CODE_NONE;
    EXPECT_EQ(checkchar2_decide_code(box, frame, list_, 1, 10, 40, ring.rows.data(), 32, &work_), 0xA1);
    list_[0] = {0xA1, 100};
    EXPECT_EQ(checkchar2_decide_code(box, frame, list_, 1, 10, 40, dot.rows.data(), 32, &work_), '.');
}

TEST_F(ShapeRules, ThePathFormReadsTheNextCharacter) {
    std::vector<CharBoxNode> nodes(2);
    for (CharBoxNode& n : nodes) n.width = n.height = 100, n.fx2 = n.fy2 = 99;
    nodes[0].next = &nodes[1];
    CandidatePair list[2 * kLineCandidates] = {};
    global_.category_word = kAll;
    work_.prev_code = CODE_NONE;
    list[0] = {0x9E48, 100};
    list[kLineCandidates] = {0x82AD, 100};  // followed by ku: stays
    EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 1, 10, kWide, nullptr, 0, &work_), 0x9E48);
    list[kLineCandidates] = {0x82A0, 100};
    EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 1, 10, kWide, nullptr, 0, &work_), 0x93FA);
    EXPECT_EQ(checkchar2_decide_path_code(nodes[1], list, 1, 10, kWide, nullptr, 0, &work_), 0x93FA);  // last of the line
    // A square before katakana reads as ro, before kanji as mouth.
    list[0] = {0x81A0, 100};
    list[kLineCandidates] = {0x8341, 100};
    EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 1, 10, kWide, nullptr, 0, &work_), 0x838D);
    list[kLineCandidates] = {0x889F, 100};
    EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 1, 10, kWide, nullptr, 0, &work_), 0x8CFB);
    // Under GBK the GBK form answers: a code of none of its rows stays.
    code_page_bits = kCodePageGbk;
    list[0] = {0x8199, 100};
    EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 1, 10, kNarrow, nullptr, 0, &work_), 0x8199);
}

// In a column the path form reads the next character for へ after a
// katakana word, the cross beside kanji numerals and 工 before a kanji; the
// arc ⌒ is the turned opening bracket. A line's cross goes by its size.
TEST_F(ShapeRules, AColumnReadsTheWordAroundKanaAndCrosses) {
    std::vector<CharBoxNode> nodes(2);
    for (CharBoxNode& n : nodes) n.width = n.height = 100, n.fx2 = n.fy2 = 99;
    nodes[0].next = &nodes[1];
    nodes[1].prev = &nodes[0];
    global_.category_word = kAll;
    struct Case {
        const char* what;
        uint16_t code, prev, next;  // next 0: the last of the column
        int kind;
        uint16_t expected;
    };
    const Case cases[] = {
        {"he after katakana, before no: the particle", 0x8377, 0x8374, 0x82CC, 2, 0x82D6},
        {"he after katakana, before a kanji: the particle", 0x82D6, 0x815B, 0x8F91, 2, 0x82D6},
        {"he after katakana, last of the column: the particle", 0x8377, 0x8374, 0, 2, 0x82D6},
        {"he inside a katakana word", 0x82D6, 0x8374, 0x838B, 2, 0x8377},
        {"he before a long vowel mark", 0x82D6, 0x8374, 0x2E27, 2, 0x8377},
        {"he after katakana in a line: the script rule", 0x82D6, 0x8374, 0x82CC, 1, 0x8377},
        {"cross after a comma before a numeral", 0x817B, 0x8141, 0x93F1, 2, 0x8F5C},
        {"cross after katakana before a numeral", 0x817B, 0x8357, 0x93F1, 2, 0x8F5C},
        {"cross among kana stays", 0x817B, 0x82A0, 0x82A2, 2, 0x817B},
        {"cross of the line's full size before a numeral: 十 by its size", 0x817B, 0x8141, 0x93F1, 1, 0x8F5C},
        {"cross of the line's full size before a digit stays", 0x817B, 0x8141, 0x35, 1, 0x817B},
        {"work after katakana before a kanji", 0x8D48, 0x838B, 0x8E96, 2, 0x8D48},
        {"work after katakana before katakana: e", 0x8D48, 0x838B, 0x8352, 2, 0x8347},
        {"work after katakana before a look-alike: e", 0x8D48, 0x838B, 0x8CFB, 2, 0x8347},
        {"work after katakana in a line: e", 0x8D48, 0x838B, 0x8E96, 1, 0x8347},
        {"arc in a column: the turned bracket", 0x81DC, 0x8A4F, 0x93FA, 2, 0x2E33},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CandidatePair list[2 * kLineCandidates] = {};
        list[0] = {t.code, 100};
        list[kLineCandidates] = {t.next, 100};
        nodes[0].prev = nullptr;
        work_.prev_code = t.prev;
        const CharBoxNode& node = t.next ? nodes[0] : nodes[1];
        EXPECT_EQ(checkchar2_decide_path_code(node, list, t.kind, 10, kWide, nullptr, 0, &work_), t.expected);
    }
    // エ read first with 工 close behind it between a katakana and a kanji is
    // 工; with 工 far behind it stays エ.
    CandidatePair list[2 * kLineCandidates] = {};
    list[0] = {0x8347, 100};
    list[1] = {0x8D48, 110};
    list[kLineCandidates] = {0x8E96, 100};
    work_.prev_code = 0x838B;
    EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 2, 10, kWide, nullptr, 0, &work_), 0x8D48);
    list[1] = {0x8D48, 140};
    EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 2, 10, kWide, nullptr, 0, &work_), 0x8347);
    // 力 with カ close behind it after a colon and before a katakana is カ;
    // before a kanji it stays.
    list[0] = {0x97CD, 100};
    list[1] = {0x834A, 110};
    list[kLineCandidates] = {0x8389, 100};
    work_.prev_code = 0x8146;
    EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 2, 10, kWide, nullptr, 0, &work_), 0x834A);
    list[kLineCandidates] = {0x8E96, 100};
    EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 2, 10, kWide, nullptr, 0, &work_), 0x97CD);
}

// A column's numbers, bars and small kana by their neighbours: ニ and 二,
// the upright bar between numbers, the flat bar after katakana, the cross
// before a kanji, and a small ゃ ゅ ょ after no kana of the i-row. Lines keep
// their readings.
TEST_F(ShapeRules, AColumnReadsNumbersBarsAndSmallKanaByTheirNeighbours) {
    std::vector<CharBoxNode> nodes(2);
    for (CharBoxNode& n : nodes) n.width = n.height = 100, n.fx2 = n.fy2 = 99;
    nodes[0].next = &nodes[1];
    nodes[1].prev = &nodes[0];
    global_.category_word = kAll;
    struct Case {
        const char* what;
        uint16_t code, behind, prev, next;  // behind: the second candidate, 10% further
        int kind, size;                     // size: the box's side in a frame of 100
        uint16_t expected;
    };
    const Case cases[] = {
        {"ni between numerals before another ni", 0x836A, 0x93F1, 0x8E4F, 0x836A, 2, 100, 0x93F1},
        {"ni after a prefix before another ni", 0x836A, 0x93F1, 0x91E6, 0x836A, 2, 100, 0x93F1},
        {"ni before another ni in a line stays", 0x836A, 0x93F1, 0x8E4F, 0x836A, 1, 100, 0x836A},
        {"ni after katakana before a numeral", 0x836A, 0x93F1, 0x8369, 0x8F5C, 2, 100, 0x93F1},
        {"two read first after katakana before a counter", 0x93F1, 0x836A, 0x838B, 0x8A4B, 2, 100, 0x93F1},
        {"ni inside a katakana word stays", 0x836A, 0x93F1, 0x837E, 0x834A, 2, 100, 0x836A},
        {"ni after katakana before a plain kanji stays", 0x836A, 0x93F1, 0x837E, 0x94C5, 2, 100, 0x836A},
        {"ni after katakana before a numeral in a line stays", 0x836A, 0x93F1, 0x8369, 0x8F5C, 1, 100, 0x836A},
        {"bar between numerals: the minus", 0x2E27, 0x828C, 0x8E4F, 0x8E4F, 2, 100, 0x2E28},
        {"letter I between a capital and ni: the minus", 0x8268, 0x2E27, 0x8271, 0x836A, 2, 100, 0x2E28},
        {"hyphen between capitals stays", 0x2E29, 0x2E27, 0x8262, 0x8271, 2, 35, 0x2E29},
        {"tall stroke read as the hyphen between capitals: I", 0x2E29, 0x2E27, 0x8273, 0x8265, 2, 75, 0x8268},
        {"long vowel mark after katakana stays", 0x2E27, 0x2E29, 0x8352, 0x8368, 2, 100, 0x2E27},
        {"flat bar after katakana: one", 0x2E2C, 0x88EA, 0x8393, 0x82C2, 2, 100, 0x88EA},
        {"flat bar after a wave dash: one", 0x2E2C, 0x88EA, 0x2E2A, 0x8C8E, 2, 100, 0x88EA},
        {"cross before a kanji", 0x817B, 0x8F5C, 0x816A, 0x8E9E, 2, 100, 0x8F5C},
        {"cross after a kana before the turned bar: ten", 0x817B, 0x8F5C, 0x82E7, 0x2E2C, 2, 100, 0x8F5C},
        {"flat bar after the postal mark: one", 0x2E2C, 0x88EA, 0x81A7, 0x81FC, 2, 100, 0x88EA},
        {"bar between a numeral and a circle: the minus", 0x2E27, 0x828C, 0x815A, 0x81FC, 2, 100, 0x2E28},
        {"circle after a comma before a circle: zero", 0x81FC, 0x815A, 0x8141, 0x819B, 2, 100, 0x815A},
        {"circle after the minus before a circle: zero", 0x819B, 0x815A, 0x2E28, 0x81FC, 2, 100, 0x815A},
        {"circle after a comma before a kanji stays", 0x819B, 0x815A, 0x8141, 0x9594, 2, 100, 0x819B},
        {"circle after a comma before a circle in a line stays", 0x81FC, 0x815A, 0x8141, 0x819B, 1, 100, 0x81FC},
        {"stroke between capitals: I", 0x828C, 0x8268, 0x8273, 0x8265, 2, 100, 0x8268},
        {"union before a capital: U", 0x81BE, 0x8274, 0x8141, 0x8272, 2, 100, 0x8274},
        {"union among kanji stays", 0x81BE, 0x8274, 0x8F57, 0x8D87, 2, 100, 0x81BE},
        {"small yo after a kanji: large", 0x82E5, 0x82E6, 0x93FA, 0x82E8, 2, 60, 0x82E6},
        {"small yo after su: large", 0x82E5, 0x82E6, 0x82B7, 0x82A4, 2, 60, 0x82E6},
        {"small yo after ki stays", 0x82E5, 0x82E6, 0x82AB, 0x82A4, 2, 60, 0x82E5},
        {"small katakana yu after hu stays", 0x8385, 0x8386, 0x8374, 0x815B, 2, 60, 0x8385},
        {"small katakana ya after ka: large", 0x8383, 0x8384, 0x834A, 0x8393, 2, 60, 0x8384},
        {"flat bar between Arabic digits: the minus", 0x2E2C, 0x88EA, 0x8252, 0x8250, 2, 100, 0x2E28},
        {"one between Arabic digits: the minus", 0x88EA, 0x2E2C, 0x8254, 0x8256, 2, 100, 0x2E28},
        {"flat bar after a capital before a digit: the minus", 0x2E2C, 0x88EA, 0x8261, 0x8251, 2, 100, 0x2E28},
        {"flat bar between a numeral and a digit stays one", 0x2E2C, 0x88EA, 0x8CDC, 0x8251, 2, 100, 0x88EA},
        {"quote between Arabic digits: the comma", 0x8166, 0x2E30, 0x8251, 0x8252, 2, 30, 0x8143},
        {"quote after a letter stays", 0x8166, 0x2E30, 0x8272, 0x8252, 2, 30, 0x8166},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CandidatePair list[2 * kLineCandidates] = {};
        list[0] = {t.code, 100};
        list[1] = {t.behind, 110};
        list[kLineCandidates] = {t.next, 100};
        nodes[0].width = nodes[0].height = static_cast<int16_t>(t.size);
        work_.prev_code = t.prev;
        EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, t.kind, 10, kWide, nullptr, 0, &work_), t.expected);
    }
}

// The flat bars of numbers by their ink and neighbours (a line's minus
// between kanji numerals, 一 after a colon, a wave dash, a circle or the
// minus), the column's minus before a bar read for 一, べ ぺ before
// katakana in both writings, and a line's look-alikes of katakana. A bar spans its cell's width in the frame of
// 100; the line's size is 100.
TEST_F(ShapeRules, BarsOfNumbersAndKatakanaBeByTheirNeighbours) {
    std::vector<CharBoxNode> nodes(2);
    for (CharBoxNode& n : nodes) n.width = n.height = 100, n.fx2 = n.fy2 = 99;
    nodes[0].next = &nodes[1];
    nodes[1].prev = &nodes[0];
    global_.category_word = kAll;
    struct Case {
        const char* what;
        uint16_t code, prev, next;
        int kind, width;  // width: the ink across, of a bar 5 high; 100 for a full cell
        uint16_t expected;
    };
    const Case cases[] = {
        {"short bar between kanji numerals: the minus", 0x817C, 0x8CDC, 0x8E4F, 1, 78, 0x817C},
        {"short bar before a bar read for one: the minus", 0x88EA, 0x8CDC, 0x817C, 1, 78, 0x817C},
        {"short bar between a circle and a numeral: the minus", 0x817C, 0x81FC, 0x8E4F, 1, 78, 0x817C},
        {"wide bar between kanji numerals: one", 0x817C, 0x8CDC, 0x8E4F, 1, 92, 0x88EA},
        {"short bar after a kanji before kana: one", 0x817C, 0x8FED, 0x82C2, 1, 78, 0x88EA},
        {"wide bar after a colon: one", 0x817C, 0x8146, 0x8EAE, 1, 92, 0x88EA},
        {"wide bar after a half-width colon: one", 0x817C, 0x3A, 0x8EAE, 1, 92, 0x88EA},
        {"short bar after a colon stays the minus", 0x817C, 0x8146, 0x8E4F, 1, 78, 0x817C},
        {"wide bar after a wave dash: one", 0x817C, 0x8160, 0x8C8E, 1, 92, 0x88EA},
        {"wide bar after a circle read for zero: one", 0x817C, 0x81FC, 0x93F1, 1, 92, 0x88EA},
        {"long vowel mark after the minus: one", 0x815B, 0x817C, 0x836A, 1, 92, 0x88EA},
        {"long vowel mark after katakana stays", 0x815B, 0x838B, 0x8358, 1, 92, 0x815B},
        {"column: bar before a flat bar: the minus", 0x2E27, 0x8CDC, 0x2E2C, 2, 100, 0x2E28},
        {"column: flat bar after the minus: one", 0x2E2C, 0x2E28, 0x836A, 2, 100, 0x88EA},
        {"be after a kanji before katakana", 0x82D7, 0x8FED, 0x838B, 1, 100, 0x8378},
        {"be after hiragana before a long vowel mark", 0x82D7, 0x82CC, 0x815B, 1, 100, 0x8378},
        {"be after a kanji before hiragana stays", 0x82D7, 0x92B2, 0x82C4, 1, 100, 0x82D7},
        {"pe after a ro read as the kanji mouth before katakana", 0x8379, 0x8CFB, 0x8358, 1, 100, 0x8379},
        {"be in a column after a kanji before katakana", 0x8378, 0x8FED, 0x838B, 2, 100, 0x8378},
        {"he after a kanji before katakana stays the particle", 0x8377, 0x8ED0, 0x8381, 1, 100, 0x82D6},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CandidatePair list[2 * kLineCandidates] = {};
        list[0] = {t.code, 100};
        list[kLineCandidates] = {t.next, 100};
        const bool bar = t.width < 100;
        nodes[0].x = static_cast<int16_t>((100 - t.width) / 2);
        nodes[0].width = static_cast<int16_t>(t.width);
        nodes[0].y = static_cast<int16_t>(bar ? 48 : 0);
        nodes[0].height = static_cast<int16_t>(bar ? 5 : 100);
        work_.prev_code = t.prev;
        EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, t.kind, 10, kWide, nullptr, 0, &work_), t.expected);
    }
    // A bar short against a size a tall box of its line raised, but filling
    // its own cell, between kanji numerals stays 一 (二〇一一).
    {
        CandidatePair list[2 * kLineCandidates] = {};
        list[0] = {0x88EA, 100};
        list[kLineCandidates] = {0x88EA, 100};
        nodes[0].x = 8, nodes[0].width = 84, nodes[0].y = 48, nodes[0].height = 5;
        nodes[0].fx1 = 5, nodes[0].fx2 = 94;
        work_.prev_code = 0x815A;
        EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 1, 10, kWide, nullptr, 0, &work_), 0x88EA);
        nodes[0].fx1 = 0, nodes[0].fx2 = 99;
    }
    // A line's kanji look-alikes that open a katakana word, the katakana a
    // tenth behind: 工, 力 and 口 after a kana or a mark before a katakana;
    // and a line's zeros read as the letter Ｏ or a circle, 〇 behind.
    nodes[0].x = nodes[0].y = 0;
    nodes[0].width = nodes[0].height = 100;
    struct Twin {
        const char* what;
        uint16_t code, behind, prev, next;
        uint16_t expected;
    };
    const Twin twins[] = {
        {"work after ha before re: e", 0x8D48, 0x8347, 0x82CD, 0x838C, 0x8347},
        {"power after a bracket before ru: ka", 0x97CD, 0x834A, 0x8175, 0x838B, 0x834A},
        {"mouth after a comma before pe read as hiragana: ro", 0x8CFB, 0x838D, 0x8141, 0x82D8, 0x838D},
        {"mouth after a kanji stays", 0x8CFB, 0x838D, 0x8BE0, 0x8DC0, 0x8CFB},
        {"mouth after a comma before a kanji stays", 0x8CFB, 0x838D, 0x8141, 0x8DC0, 0x8CFB},
        {"letter O between kanji numerals: zero", 0x826E, 0x815A, 0x93F1, 0x93F1, 0x815A},
        {"circle after a colon before a bar read for one: zero", 0x81FC, 0x815A, 0x8146, 0x815B, 0x815A},
        {"letter O after a letter before a minus stays", 0x826E, 0x815A, 0x826F, 0x817C, 0x826E},
    };
    for (const Twin& t : twins) {
        SCOPED_TRACE(t.what);
        CandidatePair list[2 * kLineCandidates] = {};
        list[0] = {t.code, 100};
        list[1] = {t.behind, 110};
        list[kLineCandidates] = {t.next, 100};
        work_.prev_code = t.prev;
        EXPECT_EQ(checkchar2_decide_path_code(nodes[0], list, 1, 10, kWide, nullptr, 0, &work_), t.expected);
    }
}

// The mark rows of the horizontal table and the rows of the vertical one,
// with the measures given directly.
TEST_F(ShapeRules, MarkAndVerticalSymbolRows) {
    struct HCase {
        uint16_t code;
        float hr, wr, top, cw;
        uint32_t mask;
        uint16_t prev, expected;
    };
    constexpr float kN = 0.5f, kW = 1.0f;  // narrow and wide cells
    const HCase horizontal[] = {
        {0xDE, 0.3f, 0.3f, 0.7f, kN, kAll, 'a', '.'},        // a voiced mark after no kana: a stop
        {0xA5, 0.3f, 0.3f, 0.1f, kN, kAll, 0xB1, 0xDE},       // high after half-width kana: the mark
        {0x8145, 0.3f, 0.3f, 0.1f, kW, kAll, 0x82A0, 0x814A}, // high after hiragana: the full mark
        {'.', 0.6f, 0.6f, 0.2f, kN, kAll, CODE_NONE, 0x819C},
        {'.', 0.6f, 0.6f, 0.2f, kN, CAT_HALF_SYMBOL, CODE_NONE, '.'},
        {'.', 0.3f, 0.3f, 0.3f, kN, kAll, CODE_NONE, 0xA5},
        {'.', 0.3f, 0.3f, 0.3f, kW, kAll, CODE_NONE, 0x8145},
        {'<', 0.5f, 0.5f, 0.2f, kN, kAll, 0x82A0, 0x82AD},
        {'<', 0.5f, 0.6f, 0.2f, kW, CAT_FULL_SYMBOL, CODE_NONE, 0x8183},
        {0x8183, 0.5f, 0.3f, 0.2f, kW, kAll, CODE_NONE, 0x8171},
        {'o', 0.9f, 0.9f, 0.0f, kN, kAll, CODE_NONE, 0x819B},
        {0x819B, 0.6f, 0.6f, 0.2f, kN, kAll, 'a', 'o'},
        {0xA1, 0.3f, 0.3f, 0.2f, kN, kAll, 0xB1, 0xDF},
        {0xA1, 0.3f, 0.3f, 0.2f, kW, kAll, 0x8341, 0x814B},
        {0x8142, 0.3f, 0.3f, 0.6f, kN, kAll, CODE_NONE, 0xA1},
        {0xA4, 0.3f, 0.3f, 0.6f, kN, 0, 'a', ','},             // whatever the mask
        {0x8141, 0.6f, 0.3f, 0.1f, kW, kAll, CODE_NONE, 0x815F},
        {0x818D, 0.3f, 0.3f, 0.2f, kW, kAll, CODE_NONE, 0x8156},
        {0x8184, 0.5f, 0.5f, 0.2f, kW, kAll, CODE_NONE, 0x8172},
        {0x818C, 0.3f, 0.3f, 0.5f, kW, kAll, CODE_NONE, 0x8143},
        {0x81A1, 0.5f, 0.5f, 0.6f, kW, kAll, CODE_NONE, 0x8144},
        {0x82E8, 0.9f, 0.9f, 0.0f, kW, kAll, 0x8341, 0x838A},  // り after katakana
        {0xCD, 0.9f, 0.9f, 0.0f, kN, kAll, 0x82A0, 0x82D6},    // ﾍ after hiragana
    };
    for (const HCase& c : horizontal) {
        global_.category_word = c.mask;
        work_.prev_code = c.prev;
        EXPECT_EQ(checkchar_horizontal_symbol_rules(c.code, c.hr, c.wr, c.top, c.cw, &work_), c.expected)
            << std::hex << c.code << " after " << c.prev;
    }
    struct VCase {
        uint16_t code;
        float hr, wr, top, left, ch;
        uint32_t mask;
        uint16_t prev, expected;
    };
    constexpr float kTall = 1.0f;
    const VCase vertical[] = {
        {0x818B, 0.9f, 0.9f, 0.0f, 0.0f, kTall, kAll, CODE_NONE, 0x819B},
        {0x819D, 0.9f, 0.9f, 0.0f, 0.0f, kTall, kAll, CODE_NONE, 0x819D},  // ◎ stays
        {0x819B, 0.5f, 0.5f, 0.1f, 0.5f, kTall, kAll, CODE_NONE, 0x2E22},
        {0x819B, 0.4f, 0.5f, 0.3f, 0.3f, kTall, kAll, CODE_NONE, 0x8145},
        {0x819B, 0.6f, 0.6f, 0.1f, 0.1f, kTall, kAll, 0x8260, 0x828F},
        {0x818B, 0.32f, 0.31f, 0.21f, 0.62f, kTall, kAll, CODE_NONE, 0x2E22},  // the stop, low in its frame
        {0x8250, 0.5f, 0.3f, 0.0f, 0.3f, kTall, 0, CODE_NONE, 0x2E29},     // no mask test
        {0x8250, 0.57f, 0.3f, 0.0f, 0.3f, kTall, kAll, CODE_NONE, 0x2E30},
        {0x8250, 0.57f, 0.3f, 0.3f, 0.5f, kTall, kAll, CODE_NONE, 0x2E23},
        {0x8250, 0.57f, 0.3f, 0.5f, 0.5f, kTall, kAll, CODE_NONE, 0x2E2F},
        {0x8250, 0.57f, 0.3f, 0.5f, 0.5f, 0.5f, kAll, CODE_NONE, 0x8250},  // not tall
        {0x8268, 0.7f, 0.3f, 0.0f, 0.3f, kTall, kAll, 0x8252, 0x8250},
        {0x8268, 0.7f, 0.3f, 0.0f, 0.3f, kTall, kAll, 0x8281, 0x828C},
        {0x8268, 0.7f, 0.3f, 0.0f, 0.3f, kTall, kAll, 0x8341, 0x2E27},     // after katakana, always
        {0x8145, 0.6f, 0.6f, 0.3f, 0.3f, kTall, kAll, CODE_NONE, 0x819C},
        {0x819C, 0.4f, 0.4f, 0.1f, 0.3f, kTall, kAll, CODE_NONE, 0x2E24},
        {0x2E24, 0.4f, 0.4f, 0.3f, 0.3f, kTall, kAll, CODE_NONE, 0x8145},
        {0x8144, 0.2f, 0.2f, 0.43f, 0.4f, kTall, kAll, CODE_NONE, 0x8145},   // a line's ． in the middle
        {0x8144, 0.2f, 0.2f, 0.3f, 0.75f, kTall, kAll, CODE_NONE, 0x2E24},   // at the right: the stop
        {0x8145, 0.2f, 0.2f, 0.3f, 0.8f, kTall, kAll, CODE_NONE, 0x2E24},
        {0x8162, 0.9f, 0.2f, 0.0f, 0.4f, kTall, kAll, 0x8341, 0x2E27},
        {0x8162, 0.9f, 0.2f, 0.0f, 0.4f, kTall, kAll, 0x8260, 0x2E29},
        {0x8162, 0.9f, 0.2f, 0.0f, 0.1f, kTall, kAll, 0x8341, 0x8162},     // off centre
        {0x2E2C, 0.9f, 0.2f, 0.0f, 0.4f, kTall, kAll, 0x82A0, 0x88EA},
        {0x2E2C, 0.1f, 0.9f, 0.4f, 0.0f, kTall, kAll, 0x815A, 0x88EA},     // after 〇
        {0x2E2C, 0.1f, 0.9f, 0.4f, 0.0f, kTall, kAll, 0x2E33, 0x88EA},     // after a column's （
        {0x2E2C, 0.1f, 0.9f, 0.4f, 0.0f, kTall, kAll, 0x8146, 0x88EA},     // after a colon
        {0x2E2C, 0.1f, 0.9f, 0.4f, 0.0f, kTall, kAll, 0x8260, 0x2E2C},     // after a letter
        {0x8141, 0.6f, 0.3f, 0.0f, 0.0f, kTall, kAll, CODE_NONE, 0x815F},
        {0x815F, 0.4f, 0.3f, 0.0f, 0.0f, kTall, kAll, CODE_NONE, 0x8141},
        {0x8156, 0.4f, 0.3f, 0.05f, 0.0f, kTall, kAll, CODE_NONE, 0x818D},
        {0x818C, 0.3f, 0.3f, 0.5f, 0.0f, kTall, kAll, CODE_NONE, 0x8143},
        {0x81A1, 0.4f, 0.4f, 0.3f, 0.7f, kTall, kAll, CODE_NONE, 0x2E24},
        {0x81A1, 0.4f, 0.4f, 0.3f, 0.3f, kTall, kAll, CODE_NONE, 0x8145},
        {0x826E, 0.9f, 0.9f, 0.0f, 0.0f, kTall, kAll, 0x8254, 0x824F},
        {0x824F, 0.9f, 0.9f, 0.0f, 0.0f, kTall, kAll, 0x8260, 0x826E},
    };
    for (const VCase& c : vertical) {
        global_.category_word = c.mask;
        work_.prev_code = c.prev;
        EXPECT_EQ(checkchar_vertical_symbol_rules(c.code, c.hr, c.wr, c.top, c.left, c.ch, &work_), c.expected)
            << std::hex << c.code << " after " << c.prev;
    }
}

}  // namespace
