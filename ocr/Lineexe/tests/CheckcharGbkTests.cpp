// The line character checks under the GBK code page, reached through the
// checks the line recognisers call.
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/CheckcharGbk.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/EngineState.h"

#include <gtest/gtest.h>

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

}  // namespace
