/*
 * Exercises, with GoogleTest, how recognised character codes are filtered and rewritten by a
 * category word, whose low bits pick kinds of characters and whose bits from 0x10000 up pick
 * sub-dictionaries. The tests that look codes up in the dictionaries first put a small made-up set
 * into the engine-wide state, through a guard object that restores it at scope end. They then
 * check availability, candidate filtering, the class bitmap and the merged code list against that
 * set. The column, code-number and punctuation tests need no such set: they build short character
 * sequences, let the function rewrite them in place and compare the first candidates.
 */
#include "ocr/base/CharCategories.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A dictionary set built in place: sub-dictionary 1 holds kanji (0-1),
// full-width digits (2), half-width digits (3) and hiragana (4, also its
// vertical range); sub-dictionary 2 holds one half-width capital (index 0 of
// its block, code-list index 5).
struct TestDictionaries {
    // Order matters: the ranges below are indexes into this list. Indexes 0 to 4 belong to the
    // first block and index 5 to the second.
    std::vector<uint16_t> codes = {0x889F, 0x88A0, 0x824F, 0x0031, 0x82A0, 0x0041};
    DictionarySet saved;
    // Read by the member initialiser, so before the constructor body overwrites code_page_bits.
    uint32_t saved_page = code_page_bits;
    TestDictionaries() {
        DictionarySet& set = engine_dictionary_set();
        // The copy has to come before the first change to the set, since the destructor puts these
        // bytes back.
        std::memcpy(&saved, &set, sizeof set);
        std::memset(set.category_blocks, 0, sizeof set.category_blocks);
        // The set borrows this vector's storage. The destructor body restores the old pointer
        // before the members are destroyed, so the engine does not keep a pointer to freed codes.
        set.code_list = codes.data();
        set.code_count = static_cast<uint32_t>(codes.size());
        // Stores a half-open range for one category, start in slot 2 * key and end in the slot
        // after it. Kanji as 0 to 2 therefore covers indexes 0 and 1.
        auto range = [&](int d, int key, uint16_t start, uint16_t end) {
            set.category_blocks[d][2 * key] = start;
            set.category_blocks[d][2 * key + 1] = end;
        };
        // Slot 1 of a block holds its number of codes. The next block's indexes are counted from
        // there, so this 5 must match the codes given to the first block.
        set.category_blocks[0][1] = 5;
        range(0, kKeyKanji, 0, 2);
        range(0, kKeyNumF, 2, 3);
        range(0, kKeyNumH, 3, 4);
        range(0, kKeyHiraganaF, 4, 5);
        range(0, kKeyHiraganaT, 4, 5);
        set.category_blocks[1][1] = 1;
        // Relative to its own block: 0 plus the first block's 5 codes gives list index 5, the code
        // 0x0041.
        range(1, kKeyAlphUpperH, 0, 1);
        code_page_bits = kCodePageShiftJis;
    }
    // Runs also when an ASSERT leaves a test early, so later tests find the engine's own set and
    // code page.
    ~TestDictionaries() {
        std::memcpy(&engine_dictionary_set(), &saved, sizeof saved);
        code_page_bits = saved_page;
    }
};

TEST(OcrCharCategories, AvailabilityKeepsWhatTheDictionariesServe) {
    TestDictionaries dict;
    GlobalData g{};
    // Bit 0 of flags enables sub-dictionary 1 and bit 1 sub-dictionary 2. left is the category
    // word after the call, code the return value: 0 when some category survives, 12 when none
    // does. For example 0x10080 in direction 2 loses its half-width digits, leaving 0x10000 and
    // code 12.
    const struct {
        int16_t flags;
        uint32_t word;
        int direction;
        uint32_t left, code;
    } cases[] = {
        {1, 0x1FFFF, 1, 0x10000 | 0x1 | 0x2 | 0x20 | 0x80, 0},
        {1, 0x1FFFF, 2, 0x10000 | 0x1 | 0x2 | 0x20, 0},  // no half-width categories in vertical writing
        {1, 0x10080, 2, 0x10000, 12},
        {3, 0x30100, 1, 0x30100, 0},                    // the capital of sub-dictionary 2
        {1, 0x10100, 1, 0x10000, 12},                   // ... not enabled
    };
    for (const auto& c : cases) {
        g.dictionary_flags = c.flags;
        // Set again for each case because the check narrows the word in place.
        g.category_word = c.word;
        EXPECT_EQ(category_availability_check(c.direction, nullptr, 0, &g), c.code) << std::hex << c.word;
        EXPECT_EQ(g.category_word, c.left) << std::hex << c.word;
    }
    const uint16_t list[] = {0x41};
    g.dictionary_flags = 1;
    g.category_word = 0x10080;
    // The same word and direction gave 12 in the table above; one listed code turns that into
    // success.
    EXPECT_EQ(category_availability_check(2, list, 1, &g), 0u);  // an explicit list is enough
}

TEST(OcrCharCategories, FiltersCandidatesByCategoryAndList) {
    TestDictionaries dict;
    // 0x20000 picks sub-dictionary 2 and 0x100 the half-width capitals. The range 0 to 1 moved up
    // by 5 lands on 0x0041.
    EXPECT_EQ(code_is_allowed(0x0041, 0x20100, nullptr, 0), 1);  // block 2 offset by block 1's count
    EXPECT_EQ(code_is_allowed(0x0041, 0x10100, nullptr, 0), 0);
    EXPECT_EQ(code_is_allowed(0x82A0, 0x10020, nullptr, 0), 1);
    const uint16_t list[] = {0x9999};
    // 0x9999 is in neither sub-dictionary, so only the explicit list can admit it.
    EXPECT_EQ(code_is_allowed(0x9999, 0x10001, list, 1), 1);

    OcrCharResult chars[3]{};
    const uint16_t first[] = {0x0031, 0x889F, 0x0041, 0x88A0};
    // Distances 10 to 13 tell the candidates apart: the survivors, at 11 and 13, must move up with
    // their own distances.
    for (int k = 0; k < 4; ++k) chars[0].candidates[k] = {first[k], static_cast<uint16_t>(10 + k)};
    chars[1].candidates[0] = {0x0041, 5};
    // A line feed belongs to no requested category, yet has to pass through the filter unchanged.
    chars[2].candidates[0] = {0x000A, 0};
    filter_char_results(chars, 3, 0x10001, nullptr, 0);
    EXPECT_EQ(chars[0].candidates[0].code, 0x889F);
    EXPECT_EQ(chars[0].candidates[0].distance, 11);
    EXPECT_EQ(chars[0].candidates[1].code, 0x88A0);
    EXPECT_EQ(chars[0].candidates[9].distance, 0xFFFF);
    EXPECT_EQ(chars[1].candidates[0].code, 0xFFFD);  // nothing allowed: reject
    EXPECT_EQ(chars[1].candidates[0].distance, 0xFFFF);
    EXPECT_EQ(chars[2].candidates[0].code, 0x000A);
    // Put back because the previous call replaced this candidate with the reject code.
    chars[1].candidates[0] = {0x0041, 5};
    // Same request with bit 0x40000000 added: a character left without candidates now gets 0xFFFF
    // instead of 0xFFFD.
    filter_char_results(chars + 1, 1, 0x40010001, nullptr, 0);
    EXPECT_EQ(chars[1].candidates[0].code, 0xFFFF);
    // The whole-result filter agrees with code_is_allowed on the list and on
    // the later sub-dictionaries' offset ranges.
    OcrCharResult more{};
    const uint16_t codes[] = {0x9999, 0x0041, 0x0031, 0x889F};
    for (int k = 0; k < 4; ++k) more.candidates[k] = {codes[k], static_cast<uint16_t>(k)};
    // 0x9999 passes by the list and 0x0041 by sub-dictionary 2. 0x0031 and 0x889F are served by
    // sub-dictionary 1 alone, which is not selected, so the third slot ends up empty.
    filter_char_results(&more, 1, 0x20100, list, 1);
    EXPECT_EQ(more.candidates[0].code, 0x9999);
    EXPECT_EQ(more.candidates[1].code, 0x0041);
    EXPECT_EQ(more.candidates[1].distance, 1);
    EXPECT_EQ(more.candidates[2].code, 0);
}

// A column's result in full width: its words keep the width, a capital
// drawn alike in both cases among small letters is the small one, the zero
// read as a ring beside TEL and between digits is the digit.
TEST(OcrCharCategories, ColumnLatinWordsKeepTheirWidthAndTheirCase) {
    struct Case {
        const char* what;
        std::vector<uint16_t> codes, expected;
        // Clearing a bit here forbids the matching replacement: 0xFFBF lacks 0x40, full-width
        // symbols, and 0xFFFD lacks 0x2, full-width digits.
        uint32_t category;
    };
    const uint16_t space = kOcrCodeSpaceHalf;
    // In Shift-JIS the full-width digits start at 0x824F, capitals at 0x8260 and small letters at
    // 0x8281. So 0x8277 (X) becomes 0x8298 (x), both 23 past their A, and 0x826E (O), 0x828F (o)
    // or 0x8287 (g) becomes the zero 0x824F.
    const Case cases[] = {
        {"a word of capitals between kana stays", {0x82CD, 0x826F, 0x8263, 0x8265, 0x82E2},
         {0x82CD, 0x826F, 0x8263, 0x8265, 0x82E2}, 0x0201FFFF},
        {"a lone letter before its number stays", {0x826A, 0x817C, 0x8256, 0x8256}, {0x826A, 0x817C, 0x8256, 0x8256},
         0x0201FFFF},
        {"a capital drawn alike in both cases among small letters",
         {0x8285, 0x8277, 0x8281, 0x828D}, {0x8285, 0x8298, 0x8281, 0x828D}, 0x0201FFFF},
        {"a capital after a small letter at the word's end stays", {0x8285, 0x8277}, {0x8285, 0x8277}, 0x0201FFFF},
        {"the zero after TEL and a space", {0x8273, 0x8264, 0x826B, space, 0x826E, 0x8255},
         {0x8273, 0x8264, 0x826B, space, 0x824F, 0x8255}, 0x0201FFFF},
        {"g after a kanji before a digit", {0x9862, 0x8287, 0x8252}, {0x9862, 0x824F, 0x8252}, 0x0201FFFF},
        {"g after a digit (grams) stays", {0x8254, 0x8287, 0x82C5}, {0x8254, 0x8287, 0x82C5}, 0x0201FFFF},
        {"a ring or g between digits", {0x8251, 0x8287, 0x8251, 0x828F, 0x8253}, {0x8251, 0x824F, 0x8251, 0x824F, 0x8253},
         0x0201FFFF},
        {"a ring after a letter before a digit stays", {0x8268, 0x8272, 0x826E, 0x8258}, {0x8268, 0x8272, 0x826E, 0x8258},
         0x0201FFFF},
        {"a hyphen between a letter and a digit is the minus", {0x826A, 0x815D, 0x8256, 0x8256},
         {0x826A, 0x817C, 0x8256, 0x8256}, 0x0201FFFF},
        {"a hyphen between digits is the minus", {0x8252, 0x815D, 0x8256}, {0x8252, 0x817C, 0x8256}, 0x0201FFFF},
        {"a hyphen before kana stays", {0x826A, 0x815D, 0x82CD}, {0x826A, 0x815D, 0x82CD}, 0x0201FFFF},
        {"no full-width symbols asked for: the hyphen stays", {0x826A, 0x815D, 0x8256}, {0x826A, 0x815D, 0x8256},
         0x0201FFBF},
        {"no digits asked for: the ring stays", {0x9862, 0x8287, 0x8252}, {0x9862, 0x8287, 0x8252}, 0x0201FFFD},
        {"a middle dot between small letters is the full stop", {0x8285, 0x8145, 0x828A, 0x8290},
         {0x8285, 0x8144, 0x828A, 0x8290}, 0x0201FFFF},
        {"a middle dot between capitals stays", {0x8269, 0x8145, 0x8265}, {0x8269, 0x8145, 0x8265}, 0x0201FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OcrCharResult> chars(c.codes.size());
        // Just the first candidate is filled in; boxes stay zero, so these cases rest on the codes
        // and not on measured sizes.
        for (size_t i = 0; i < chars.size(); ++i) chars[i].candidates[0] = {c.codes[i], 100};
        column_latin_words(chars.data(), static_cast<int>(chars.size()), c.category);
        std::vector<uint16_t> got;
        for (const OcrCharResult& r : chars) got.push_back(r.candidates[0].code);
        EXPECT_EQ(got, c.expected);
    }
}

// The width of a column's words of letters from their ink across against the
// page's kanji (three kanji 40 pixels across in every case but one).
TEST(OcrCharCategories, ColumnWordWidthsByTheInkAcross) {
    struct Case {
        const char* what;
        // Needs one entry in widths per code, as both are read with the same index.
        std::vector<uint16_t> codes;
        std::vector<int> widths;  // ink across, pixels
        std::vector<uint16_t> expected;
        uint32_t category;
    };
    const uint16_t k = 0x88A0, space = kOcrCodeSpaceHalf;
    // Against kanji of 40, capitals of 19 to 21 turn half-width while 26 and 30 stay; the cases do
    // not fix the limit more closely. Digits and the bar follow their word's decision, not their
    // own ink: an 18 pixel figure changes after capitals of 20 and 21 but stays after 28 and 30.
    const Case cases[] = {
        {"narrow capitals", {k, k, k, 0x826F, 0x8263, 0x8265}, {40, 40, 40, 20, 21, 19}, {k, k, k, 'P', 'D', 'F'},
         0x0201FFFF},
        {"wide capitals stay", {k, k, k, 0x826B, 0x8277}, {40, 40, 40, 26, 30}, {k, k, k, 0x826B, 0x8277}, 0x0201FFFF},
        {"Ｉ is not measured: TIFF by its T and Fs", {k, k, k, 0x8273, 0x8268, 0x8265, 0x8265},
         {40, 40, 40, 20, 30, 20, 20}, {k, k, k, 'T', 'I', 'F', 'F'}, 0x0201FFFF},
        {"one capital in a word of three, a space of the word gaps step", {k, k, k, 0x8276, space, 0x8285, 0x8282},
         {40, 40, 40, 21, 0, 17, 18}, {k, k, k, 'W', space, 'e', 'b'}, 0x0201FFFF},
        {"one capital in a word of two stays", {k, k, k, 0x8276, 0x8285}, {40, 40, 40, 21, 17},
         {k, k, k, 0x8276, 0x8285}, 0x0201FFFF},
        {"small letters alone are not measured", {k, k, k, 0x8284, 0x8290, 0x8289}, {40, 40, 40, 18, 18, 8},
         {k, k, k, 0x8284, 0x8290, 0x8289}, 0x0201FFFF},
        {"fewer than three kanji", {k, k, 0x826F, 0x8263, 0x8265}, {40, 40, 20, 21, 19}, {k, k, 0x826F, 0x8263, 0x8265},
         0x0201FFFF},
        {"a code's figures after its letters", {k, k, k, 0x826A, 0x8277, 0x817C, 0x8253, 0x8254, 0x82C5},
         {40, 40, 40, 20, 21, 20, 18, 18, 30}, {k, k, k, 'K', 'X', '-', '4', '5', 0x82C5}, 0x0201FFFF},
        {"a bar not before a digit stays", {k, k, k, 0x826A, 0x8277, 0x817C, 0x82C5},
         {40, 40, 40, 20, 21, 20, 30}, {k, k, k, 'K', 'X', 0x817C, 0x82C5}, 0x0201FFFF},
        {"no half-width digits asked for: the figures stay", {k, k, k, 0x826A, 0x8277, 0x8253},
         {40, 40, 40, 20, 21, 18}, {k, k, k, 'K', 'X', 0x8253}, 0x0201FF7F},
        {"the figures of a wide word stay", {k, k, k, 0x826A, 0x8277, 0x8253}, {40, 40, 40, 28, 30, 18},
         {k, k, k, 0x826A, 0x8277, 0x8253}, 0x0201FFFF},
        {"half-width capitals not asked for: the word stays whole", {k, k, k, 0x826F, 0x8263, 0x8281},
         {40, 40, 40, 20, 21, 18}, {k, k, k, 0x826F, 0x8263, 0x8281}, 0x0201FEFF},
        {"half-width small letters not asked for, a word of capitals", {k, k, k, 0x826F, 0x8263, 0x8265},
         {40, 40, 40, 20, 21, 19}, {k, k, k, 'P', 'D', 'F'}, 0x0201FDFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OcrCharResult> chars(c.codes.size());
        for (size_t i = 0; i < chars.size(); ++i) {
            chars[i].candidates[0] = {c.codes[i], 100};
            // The characters run down the column 50 pixels apart, and the ink across lies between
            // the first and third coordinates. Both ends count, hence the -1: a width of 20 spans
            // 100 to 119, and the space's 0 gives 100 to 99, an empty extent.
            chars[i].box = {100, static_cast<uint16_t>(50 * i), static_cast<uint16_t>(100 + c.widths[i] - 1),
                            static_cast<uint16_t>(50 * i + 40)};
        }
        column_word_widths(chars.data(), static_cast<int>(chars.size()), c.category);
        std::vector<uint16_t> got;
        for (const OcrCharResult& r : chars) got.push_back(r.candidates[0].code);
        EXPECT_EQ(got, c.expected);
    }
}

// ワ read for the sevens of a code number, of the width of the digit after.
TEST(OcrCharCategories, CodeNumberSevensReadWa) {
    struct Case {
        const char* what;
        std::vector<uint16_t> codes, expected;
        uint32_t category;
    };
    // A run of ワ (0x838F, or 0xDC in half width) changes when a digit or hyphen stands before it
    // and a digit after it. The new seven is 0x8256 or '7', following that later digit; without
    // the half-width digit bit 0x80 it falls back to 0x8256, and with 0x2 cleared as well nothing
    // changes.
    const Case cases[] = {
        {"after a hyphen, before a run that reaches a digit", {0x826A, 0x815D, 0x838F, 0x838F, 0x8251},
         {0x826A, 0x815D, 0x8256, 0x8256, 0x8251}, 0x0201FFFF},
        {"between digits", {0x8252, 0x838F, 0x8251}, {0x8252, 0x8256, 0x8251}, 0x0201FFFF},
        {"half-width digits", {'K', '-', 0xDC, 0x838F, '2'}, {'K', '-', '7', '7', '2'}, 0x0201FFFF},
        {"after a column's flat hyphen", {0x8260, 0x8162, 0x838F, 0x8251}, {0x8260, 0x8162, 0x8256, 0x8251}, 0x0201FFFF},
        {"half-width digits not asked for", {'K', '-', 0x838F, '2'}, {'K', '-', 0x8256, '2'}, 0x0201FF7F},
        {"in a katakana word", {0x838F, 0x8343, 0x8374, 0x838F, 0x8251}, {0x838F, 0x8343, 0x8374, 0x838F, 0x8251},
         0x0201FFFF},
        {"after a bar before kana", {0x815D, 0x838F, 0x82CD}, {0x815D, 0x838F, 0x82CD}, 0x0201FFFF},
        {"no digits asked for", {0x8252, 0x838F, 0x8251}, {0x8252, 0x838F, 0x8251}, 0x0201FF7D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OcrCharResult> chars(c.codes.size());
        for (size_t i = 0; i < chars.size(); ++i) chars[i].candidates[0] = {c.codes[i], 100};
        code_number_sevens(chars.data(), static_cast<int>(chars.size()), c.category);
        std::vector<uint16_t> got;
        for (const OcrCharResult& r : chars) got.push_back(r.candidates[0].code);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(OcrCharCategories, AllowedClassBitmapMarksCategoriesListAndSecondWord) {
    TestDictionaries dict;
    GlobalData g{};
    g.dictionary_flags = 1;
    g.category_word = 0x10002;       // full-width digits
    g.second_category_word = 0x80;   // half-width digits, sub-dictionary 1
    const uint16_t list[] = {0x0041, 0, 0x88A0};
    // A class's position here is its bit number in the result. 0x824F appears twice, so both bit 2
    // and bit 6 must be set.
    const uint16_t classes[] = {0x889F, 0x88A0, 0x824F, 0x0031, 0x82A0, 0x0041, 0x824F};
    AllowedClassBitmap* b = build_allowed_class_bitmap(list, 3, classes, 7, &g);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->words, 1u);
    // Bits 2 and 6 come from the category word, bit 3 from the second word and bit 5 from the
    // list. Bit 1 stays clear because 0x88A0 follows the terminating 0.
    EXPECT_EQ(b->bits[0], (1 << 2) | (1 << 3) | (1 << 5) | (1 << 6));  // the list stops at its 0
    // The caller owns the bitmap and must free it before b is reused for the next one.
    free_allowed_class_bitmap(b);
    // The top bit switches the second word off while bit 0 keeps sub-dictionary 1 enabled, so
    // 0x0031 loses its bit.
    g.dictionary_flags = static_cast<int16_t>(0x8001);  // no second word
    b = build_allowed_class_bitmap(nullptr, 0, classes, 7, &g);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bits[0], (1 << 2) | (1 << 6));
    free_allowed_class_bitmap(b);
}

TEST(OcrCharCategories, PunctuationSubstitution) {
    const uint16_t list[] = {0x8143, 0x002D};
    // The first two are commas or hyphens in a form the list lacks, and each is replaced by the
    // listed form. 0x41 is not in the list either, but is no punctuation and stays.
    OcrCandidate c[4] = {{0x002C, 1}, {0x815D, 2}, {0x8143, 3}, {0x41, 4}};
    substitute_punctuation(list, 2, c, 4);
    EXPECT_EQ(c[0].code, 0x8143);
    EXPECT_EQ(c[1].code, 0x002D);
    EXPECT_EQ(c[2].code, 0xFFFE);  // repeated after the substitution
    EXPECT_EQ(c[3].code, 0x41);
    const uint16_t only_comma[] = {0x002C};
    OcrCandidate d[1] = {{0x815B, 1}};
    substitute_punctuation(only_comma, 1, d, 1);
    EXPECT_EQ(d[0].code, 0);  // hyphen-like without a hyphen in the list
}

TEST(OcrCharCategories, MergeCategoryBuildsAndReleasesTheList) {
    TestDictionaries dict;
    uint32_t word = 0;
    uint16_t* merged = nullptr;
    // Starts at -1 so that the expected 0 proves the call wrote it.
    int count = -1;
    // Without codes to merge, the word is passed on as it is and no list is allocated.
    EXPECT_EQ(yobl_ocr_merge_category(0x10003, nullptr, 0, &word, &merged, &count), 1);
    EXPECT_EQ(word, 0x10003u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(merged, nullptr);

    const uint16_t codes[] = {0x0031, 0x82A0, 0x7777, 0};
    // An ASSERT, since the comparison below reads through merged.
    ASSERT_EQ(yobl_ocr_merge_category(0x10001, codes, 4, &word, &merged, &count), 1);
    ASSERT_NE(merged, nullptr);
    // The kanji range, then the caller's codes up to the 0; the codes' own
    // categories join the word.
    EXPECT_EQ(std::vector<uint16_t>(merged, merged + count),
              (std::vector<uint16_t>{0x889F, 0x88A0, 0x0031, 0x82A0, 0x7777}));
    // 0x0031 adds 0x80 and 0x82A0 adds 0x20; 0x7777 is in no category and adds nothing.
    EXPECT_EQ(word, 0x10001u | 0x80 | 0x20);
    // Repeating the call with the earlier results still in place releases the list instead of
    // building another, and clears all three outputs.
    EXPECT_EQ(yobl_ocr_merge_category(0x10001, codes, 4, &word, &merged, &count), 1);
    EXPECT_EQ(merged, nullptr);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(count, 0);
}

}  // namespace
