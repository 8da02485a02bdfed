/*
 * Checks the conversions between half-width and full-width character codes, the removal of
 * repeated candidates and a few line and box helpers. Most tests walk a table of inputs with their
 * expected results; where a conversion depends on the allowed categories, each row gets a work
 * record with its own mask. Double-byte codes follow the global code page, which the GBK test
 * switches and then restores, because the other expectations hold Shift-JIS values. The
 * counterpart-mask test instead uses the engine's thread state, which it creates and releases
 * itself.
 */
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/CheckcharGbk.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A work record over a thread state of its own with the given category mask.
struct Work {
    GlobalData global{};
    RecognitionWork work{};
    explicit Work(uint32_t mask) {
        global.category_word = mask;
        // The pointer leads to this object's own member, so a copied Work would still refer to the
        // state of its source. The tests construct each one in place.
        work.global = &global;
    }
};

// A lookup answers 0 for a code outside its table: 0x41 is a letter, so the symbol lookup does not
// know it. A voiced half-width kana is one 16-bit value with the base in the high byte and the
// mark in the low one, so 0x834B becomes 0xB6DE, which is 0xB6 followed by 0xDE.
TEST(Checkchar, LooksCodesUpInTheWidthTables) {
    struct Case {
        uint16_t (*lookup)(uint16_t);
        uint16_t in, out;
    } const cases[] = {
        {checkchar_half_symbol_to_full, 0x21, 0x8149},  {checkchar_half_symbol_to_full, 0xB0, 0x815B},
        {checkchar_full_symbol_to_half, 0x8151, 0x5F},  {checkchar_full_symbol_to_half, 0x815D, 0x2D},
        {checkchar_full_symbol_to_half, 0x818B, 0xA1},  {checkchar_full_symbol_to_half, 0x8167, 0x22},
        {checkchar_half_digit_to_full, 0x39, 0x8258},   {checkchar_full_digit_to_half, 0x824F, 0x30},
        {checkchar_half_upper_to_full, 0x5A, 0x8279},   {checkchar_full_lower_to_half, 0x8281, 0x61},
        {checkchar_half_kana_to_full, 0xA6, 0x8392},    {checkchar_half_kana_to_full, 0xDD, 0x8393},
        {checkchar_half_kana_to_full, 0xDE, 0x814A},    {checkchar_half_kana_to_full, 0xB3DE, 0x8394},
        {checkchar_full_kana_to_half, 0x834B, 0xB6DE},  {checkchar_full_kana_to_half, 0x837B, 0xCEDE},
        {checkchar_half_symbol_to_full, 0x41, 0},       {checkchar_full_kana_to_half, 0x889F, 0},
        {checkchar_half_digit_to_full, 0x8250, 0},      {checkchar_full_upper_to_half, 0x41, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.lookup(c.in), c.out) << std::hex << c.in;
    // 0xCADF carries the mark 0xDF in its low byte; the base 0xCA alone does not count as voiced.
    EXPECT_EQ(checkchar_is_voiced_half_kana(0xCADF), 1);
    EXPECT_EQ(checkchar_is_voiced_half_kana(0xCA), 0);
}

// The result 0 means that the code stays as it is, 0xFFFF that it is rejected, and anything else
// is the replacement. The filter moves a code only when its own width is disallowed, so 0x8199
// passes once full symbols are in the mask. The two to_..._width operations convert even when both
// widths are allowed: 0x8251 becomes 0x32 with both digit categories set.
TEST(Checkchar, MovesCodesToTheAllowedWidthOrRejectsThem) {
    struct Case {
        const char* name;
        uint16_t (*op)(uint16_t, const RecognitionWork*);
        uint32_t mask;
        uint16_t in, out;
    } const cases[] = {
        {"lone full symbol", checkchar_filter_code, CAT_HALF_SYMBOL, 0x8199, 0xFFFF},
        {"full symbol with a twin", checkchar_filter_code, CAT_HALF_SYMBOL, 0x8149, 0x21},
        {"lone full katakana", checkchar_filter_code, CAT_HALF_KATAKANA, 0x8396, 0xFFFF},
        {"voiced katakana", checkchar_filter_code, CAT_HALF_KATAKANA, 0x834B, 0xB6DE},
        {"full allowed", checkchar_filter_code, CAT_HALF_SYMBOL | CAT_FULL_SYMBOL, 0x8199, 0},
        {"full digit", checkchar_filter_code, CAT_HALF_DIGIT, 0x8250, 0x31},
        {"voice mark", checkchar_widen_code, CAT_FULL_KATAKANA, 0xDE, 0x814A},
        {"voiced pair", checkchar_widen_code, CAT_FULL_KATAKANA, 0xCADF, 0x8370},
        {"half allowed", checkchar_widen_code, CAT_FULL_KATAKANA | CAT_HALF_KATAKANA, 0xDE, 0},
        {"half letter", checkchar_widen_code, CAT_FULL_UPPER, 0x41, 0x8260},
        {"unknown code", checkchar_widen_code, CAT_FULL_SYMBOL, 0x889F, 0},
        {"narrow", checkchar_to_half_width, CAT_HALF_DIGIT | CAT_FULL_DIGIT, 0x8251, 0x32},
        {"narrow lone symbol", checkchar_to_half_width, CAT_HALF_SYMBOL, 0x817E, 0xFFFF},
        {"wide", checkchar_to_full_width, CAT_HALF_LOWER | CAT_FULL_LOWER, 0x7A, 0x829A},
        {"wide, full off", checkchar_to_full_width, CAT_HALF_LOWER, 0x7A, 0},
    };
    for (const Case& c : cases) {
        const Work w(c.mask);
        EXPECT_EQ(c.op(c.in, &w.work), c.out) << c.name;
    }
}

TEST(Checkchar, CounterpartMaskAddsTheOtherWidthOfSingleWidthCategories) {
    // This has to come before global_data_init, since the result 0 depends on the thread having no
    // state.
    EXPECT_EQ(checkchar_set_counterpart_mask(1), 0);  // no thread state yet
    ASSERT_EQ(global_data_init(), 1);
    GlobalData* g = global_data_get();
    ASSERT_NE(g, nullptr);
    struct Case {
        uint32_t requested;
        int mode;
        uint32_t counterpart;
    } const cases[] = {
        {CAT_FULL_DIGIT, 1, CAT_HALF_DIGIT},
        {CAT_FULL_DIGIT | CAT_HALF_DIGIT, 1, 0},
        {CAT_HALF_SYMBOL | CAT_HIRAGANA | CAT_KANJI, 1, CAT_FULL_SYMBOL | CAT_HALF_HIRAGANA},
        {CAT_FULL_DIGIT, 0, 0},
        {CAT_FULL_DIGIT, 2, 0},
    };
    // In mode 1 a category requested in one width brings in its other width. Half-width symbols
    // with hiragana and kanji give full-width symbols and half-width hiragana, while kanji adds
    // nothing; digits requested in both widths give 0.
    for (const Case& c : cases) {
        g->second_category_word = c.requested;
        // A nonzero start value shows that the function writes its result even when that is 0, as
        // modes 0 and 2 require.
        g->twin_categories = 0xDEAD;
        EXPECT_EQ(checkchar_set_counterpart_mask(c.mode), 1);
        EXPECT_EQ(g->twin_categories, c.counterpart) << std::hex << c.requested << " mode " << c.mode;
    }
    // Releasing the state also lets the check for a missing thread state hold if this test is
    // repeated in the same process.
    global_data_release_thread();
    global_data_release();
}

TEST(Checkchar, MarkUniqueCodesKeepsTheFirstOfEachCodeUpToTheFirstEmptySlot) {
    // The first 0x8341 stays with distance 10 and its repeat is dropped, the 0xFFFE entry is
    // skipped, and 0x8342 moves up to slot 1. Code 0 then ends the scan, so 0x8343 and 0x8344 are
    // lost although they are new.
    std::vector<CandidatePair> list = {{0x8341, 10}, {0x8341, 12}, {0xFFFE, 13}, {0x8342, 20},
                                       {0, 0},       {0x8343, 30}, {0x8344, 40}};
    EXPECT_EQ(checkchar_mark_unique_codes(list.data(), static_cast<int>(list.size())), 2);
    EXPECT_EQ(list[0].code, 0x8341);
    EXPECT_EQ(list[0].dist, 10);
    EXPECT_EQ(list[1].code, 0x8342);
    EXPECT_EQ(list[1].dist, 20);
    // Everything behind the kept entries is overwritten, including the slots after the empty one.
    for (size_t i = 2; i < list.size(); ++i) {
        EXPECT_EQ(list[i].code, 0);
        EXPECT_EQ(list[i].dist, 0xFFFF);
    }
}

// Full lists of every length: codes from a few values (many repeats) and
// from the whole code space (long probe runs in the lookup of kept codes),
// with marks and an empty slot here and there, against the first-of-each
// rule read off directly.
TEST(Checkchar, MarkUniqueCodesMatchesTheFirstOfEachRuleOnRandomLists) {
    // The fixed seed makes a failing list reproducible.
    std::mt19937 rng(7);
    for (int alphabet : {3, 40, 65535})
        for (int n = 1; n <= HYP_CANDIDATES; ++n) {
            std::vector<CandidatePair> list(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                const int pick = static_cast<int>(rng() % 100);
                // About one slot in a hundred is empty and two in a hundred hold 0xFFFE. The added
                // 1 keeps the random codes from being 0, so no further empty slots arise by
                // chance.
                const uint16_t code = pick == 0 ? 0 : pick < 3 ? 0xFFFE : static_cast<uint16_t>(1 + rng() % alphabet);
                // The distance is the slot's index, which reveals which of several equal codes was
                // kept.
                list[static_cast<size_t>(i)] = CandidatePair{code, static_cast<uint16_t>(i)};
            }
            // The expected list must be built first, because the call below rewrites its input in
            // place.
            std::vector<CandidatePair> want;
            for (const CandidatePair& p : list) {
                if (p.code == 0) break;
                bool seen = p.code == 0xFFFE;
                for (const CandidatePair& k : want) seen |= k.code == p.code;
                if (!seen) want.push_back(p);
            }
            ASSERT_EQ(checkchar_mark_unique_codes(list.data(), n), static_cast<int>(want.size()));
            for (int i = 0; i < n; ++i) {
                const CandidatePair expect = i < static_cast<int>(want.size()) ? want[static_cast<size_t>(i)] : CandidatePair{0, 0xFFFF};
                ASSERT_EQ(list[static_cast<size_t>(i)].code, expect.code) << alphabet << " " << n << " " << i;
                ASSERT_EQ(list[static_cast<size_t>(i)].dist, expect.dist) << alphabet << " " << n << " " << i;
            }
        }
}

TEST(Checkchar, LineHeightBoxRelationAndBreakCodes) {
    CharBoxNode boxes[3] = {};
    boxes[0].height = 12;
    boxes[1].height = 30;
    boxes[2].height = -4;
    TextLineNode line{};
    line.chars = boxes;
    line.count = 3;
    EXPECT_EQ(checkchar_line_max_height(&line), 30);
    // The count decides, not the pointer: the boxes are still attached, yet the height is 0.
    line.count = 0;
    EXPECT_EQ(checkchar_line_max_height(&line), 0);

    // Boxes are left, top, right, bottom with inclusive ends: a is 10 by 20, b is 20 by 20, and
    // flat has width 4 - 5 + 1 = 0.
    const int16_t a[4] = {0, 0, 9, 19}, b[4] = {0, 0, 19, 19}, flat[4] = {5, 0, 4, 9};
    // The limit itself still passes: 10 / 20 equals 0.5.
    EXPECT_EQ(checkchar_box_relation(a, b, 1, 0, 0.5f), 1);  // width ratio 0.5
    EXPECT_EQ(checkchar_box_relation(a, b, 2, 0, 0.5f), 0);  // height ratio 1
    EXPECT_EQ(checkchar_box_relation(a, b, 0, 0, 1.0f), 1);
    EXPECT_EQ(checkchar_box_relation(a, flat, 1, 0, 0.0f), 1);  // zero-width divisor: ratio 0
    // An unknown mode gives 0 however generous the limit is.
    EXPECT_EQ(checkchar_box_relation(a, b, 3, 0, 9.0f), 0);

    for (uint16_t code : {10, 11, 12, 0xFFFD, 0xFFFE, 0xFFFF}) EXPECT_EQ(is_break_or_special_code(code), 1);
    // These include the direct neighbours of both special ranges: 9 and 13 around 10 to 12, and
    // 0xFFFC below 0xFFFD.
    for (uint16_t code : {0, 9, 13, 0x20, 0xFFFC}) EXPECT_EQ(is_break_or_special_code(code), 0);
}

TEST(Checkchar, HandsOverToTheGbkFormsUnderGbk) {
    // The code page is a global shared with the other tests. Up to the point where it is restored
    // only EXPECT checks are used, so a failed one cannot return early and leave GBK switched on.
    const uint32_t saved = code_page_bits;
    code_page_bits = kCodePageGbk;
    // The width pairs: ASCII and row 0xA3, with $ and ~ in row 0xA1.
    for (uint16_t c = 0x21; c <= 0x7E; ++c) {
        const uint16_t full = checkchar_half_to_full_gbk(c);
        EXPECT_EQ(checkchar_full_to_half_gbk(full), c) << c;
        // For example '7' is 0x37, and 0xA3A1 + 0x37 - 0x21 gives 0xA3B7.
        if (c != '$' && c != '~') { EXPECT_EQ(full, 0xA3A1 + c - 0x21) << c; }
    }
    EXPECT_EQ(checkchar_half_to_full_gbk('$'), 0xA1E7);
    EXPECT_EQ(checkchar_half_to_full_gbk('~'), 0xA1AB);
    // This is the place the row formula would give to '$': 0xA3A1 + 0x24 - 0x21.
    EXPECT_EQ(checkchar_full_to_half_gbk(0xA3A4), 0);  // the yen sign has no ASCII twin
    EXPECT_EQ(checkchar_half_to_full_gbk(0xB6), 0);    // no half-width kana in GBK

    struct Case {
        uint32_t mask;
        uint16_t code;
        uint16_t widened, filtered;
    } const cases[] = {
        {CAT_FULL_UPPER | CAT_HALF_SYMBOL, 'A', 0xA3C1, 0},
        {CAT_FULL_UPPER | CAT_HALF_UPPER, 'A', 0, 0},  // both widths: nothing moves
        {CAT_FULL_DIGIT, '7', 0xA3B7, 0},
        {CAT_FULL_SYMBOL, '$', 0xA1E7, 0},
        {CAT_HALF_DIGIT, 0xA3B7, 0, '7'},
        {CAT_HALF_LOWER | CAT_FULL_UPPER, 0xA3E1, 0, 'a'},
        {CAT_HALF_SYMBOL, 0xA1AB, 0, '~'},
        {CAT_HALF_SYMBOL, 0xA1A3, 0, 0xFFFF},  // 。 has no half-width form
        {CAT_HALF_SYMBOL, 0xA3A4, 0, 0xFFFF},
        {CAT_HALF_SYMBOL | CAT_FULL_SYMBOL, 0xA1A3, 0, 0},
        {CAT_HALF_SYMBOL, 0xB0A1, 0, 0},  // a hanzi is no symbol
    };
    // Each code goes through both directions: widening leaves full-width codes alone and the
    // filter leaves half-width ones alone, so at most one of the two results is nonzero.
    for (const Case& c : cases) {
        const Work w(c.mask);
        EXPECT_EQ(checkchar_widen_code(c.code, &w.work), c.widened) << std::hex << c.mask << " " << c.code;
        EXPECT_EQ(checkchar_filter_code(c.code, &w.work), c.filtered) << std::hex << c.mask << " " << c.code;
    }
    std::vector<CandidatePair> list = {{0xB0A1, 5}, {0xB0A1, 6}, {0xB0A2, 7}};
    EXPECT_EQ(checkchar_mark_unique_codes(list.data(), 3), 2);
    code_page_bits = saved;
    // The same mask turned 'A' into 0xA3C1 under GBK, so the code page is consulted at each call.
    const Work w(CAT_FULL_UPPER | CAT_HALF_SYMBOL);
    EXPECT_EQ(checkchar_widen_code(0x41, &w.work), 0x8260);
}

}  // namespace
