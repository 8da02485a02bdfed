/*
 * Pins the codes returned by the argument checks and the results of the helpers beside them, which
 * clip boxes, filter candidates, splice records, expand code lists and invert images. Inputs are
 * small hand-built pages and records, so each expected number can be worked out from the test
 * itself. A check answers 0 for accepted arguments; the colour check's refusals carry 0x20000 on
 * top of the code. Tests that change process-wide state, an engine parameter or code_page_bits,
 * put it back. Arrays the helpers allocate or resize belong to the test, which releases them with
 * OCR_FREE.
 */
#include "ocr/base/ArgumentChecks.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/LayoutResult.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 64 x 40 page (8 row bytes) at 200 dpi with the given region.
struct Page {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(8 * 40);
    std::vector<OcrBox> boxes;
    // Packs two 16-bit halves to a word: resolution low and row bytes high, x low and y high. The
    // corner (63, 39) becomes 0x0027003F. The image points into this Page and takes the box count
    // as it is now, so the Page must outlive it and a change to boxes needs a new image.
    OcrBitImage Image(int x1, int y1, int x2, int y2) const {
        return OcrBitImage{200u | 8u << 16,
                           40,
                           pixels.data(),
                           static_cast<uint32_t>(x1 | y1 << 16),
                           static_cast<uint32_t>(x2 | y2 << 16),
                           boxes.data(),
                           static_cast<uint32_t>(boxes.size())};
    }
};

TEST(OcrArgumentChecks, ImageLayoutAndTextChecksGiveTheirCodes) {
    Page page;
    OcrTextCounts counts{};
    // Corners are inclusive: 8 row bytes make 64 pixels, so 63 is the last valid x2 and 39 the
    // last valid y2. Equal corners pass the image check but give 3 from the text check.
    const struct {
        int x1, y1, x2, y2;
        uint32_t image, text;
    } cases[] = {
        {0, 0, 63, 39, 0, 0},
        {0, 0, 64, 39, 9, 9},   // x2 = W
        {0, 0, 63, 40, 9, 9},   // y2 = rows
        {5, 0, 5, 39, 0, 3},    // one pixel column: only the text check refuses it
        {0, 7, 63, 7, 0, 3},
        {10, 0, 9, 39, 9, 9},   // no width
    };
    for (const auto& c : cases) {
        const OcrBitImage image = page.Image(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(check_image_args(image, &counts), c.image) << c.x1 << "," << c.x2;
        EXPECT_EQ(check_text_args(image, 0, 0x1FFFF, 0, nullptr, &counts, nullptr, 0), c.text) << c.x1;
    }
    const OcrBitImage good = page.Image(0, 0, 63, 39);
    EXPECT_EQ(check_image_args(good, nullptr), 2u);
    EXPECT_EQ(check_text_args(good, 0, 0x1FFFF, 0, nullptr, nullptr, nullptr, 0), 2u);
    OcrBitImage no_pixels = good;
    no_pixels.pixels = nullptr;
    EXPECT_EQ(check_image_args(no_pixels, &counts), 2u);
    OcrBitImage bad_res = good;
    // Keeps the 8 row bytes in the high half and leaves a resolution of 0.
    bad_res.resolution_rowbytes = 8u << 16;
    EXPECT_EQ(check_image_args(bad_res, &counts), 9u);

    // Exclusion boxes must lie in the region.
    page.boxes = {{2, 2, 10, 10}};
    EXPECT_EQ(check_image_args(page.Image(0, 0, 63, 39), &counts), 0u);
    // The box is unchanged, but the region now starts at x = 3, to the right of the box's edge at
    // 2.
    EXPECT_EQ(check_image_args(page.Image(3, 0, 63, 39), &counts), 9u);
    // Both corners lie within the region; the box is refused because x1 = 10 is greater than x2 =
    // 2.
    page.boxes = {{10, 2, 2, 10}};
    EXPECT_EQ(check_image_args(page.Image(0, 0, 63, 39), &counts), 9u);
    page.boxes.clear();

    // Modes 0, 1, 2, 4 and 5 pass; 3, 6 and 7 give 10. The added 0x100 shows that this higher bit
    // does not spoil an accepted mode.
    for (uint32_t mode = 0; mode < 8; ++mode) {
        const uint32_t want = (mode == 3 || mode > 5) ? 10u : 0u;
        EXPECT_EQ(check_layout_args(good, mode | 0x100, &counts), want) << mode;
    }
}

TEST(OcrArgumentChecks, TextCategoryRules) {
    Page page;
    OcrTextCounts counts{};
    const OcrBitImage image = page.Image(0, 0, 63, 39);
    const uint16_t list[] = {0x41};
    // Rows are best read in pairs that differ in one thing. 0x10000 alone gives 12, yet passes
    // with a code list, which serves in place of a category. 0x10800 gives 12, but passes once
    // 0x20000 or 0x2000000 is added. In mode 1, 0x1F80 gives 12 and 0x0040 passes. In the first
    // row the category is acceptable and the mode alone is refused.
    const struct {
        uint8_t mode;
        uint32_t category;
        bool with_list;
        uint32_t want;
    } cases[] = {
        {3, 0x1FFFF, false, 10},
        {0, 0x0FFFF, false, 11},         // no sub-dictionary
        {0, 0x10000, false, 12},         // no category
        {0, 0x10000, true, 0},
        {0, 0x10000 | 0x0800, false, 12},  // half-width hiragana alone in sub-dictionary 1
        {0, 0x10000 | 0x0001, false, 0},
        {0, 0x30000 | 0x0800, false, 0},
        {0, 0x2010000 | 0x0800, false, 0},
        {1, 0x10000 | 0x1F80, false, 12},  // vertical text with half-width categories only
        {1, 0x10000 | 0x0040, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_text_args(image, c.mode, c.category, 0, nullptr, &counts, c.with_list ? list : nullptr,
                                  c.with_list ? 1 : 0),
                  c.want)
            << std::hex << c.category;
}

TEST(OcrArgumentChecks, CharacterBoxMustLieInRegionAndImage) {
    Page page;
    OcrCharResult result{};
    const OcrBitImage image = page.Image(4, 4, 50, 30);
    // The first box equals the region, so touching all its edges is allowed. The others stick out
    // by one pixel, at the left and at the bottom, while still lying inside the 64 x 40 image.
    const OcrBox inside{4, 4, 50, 30}, left{3, 4, 50, 30}, low{4, 4, 50, 31};
    EXPECT_EQ(check_char_args(image, 0x1FFFF, &inside, &result, nullptr, 0), 0u);
    EXPECT_EQ(check_char_args(image, 0x1FFFF, &left, &result, nullptr, 0), 9u);
    EXPECT_EQ(check_char_args(image, 0x1FFFF, &low, &result, nullptr, 0), 9u);
    EXPECT_EQ(check_char_args(image, 0x1FFFF, nullptr, nullptr, nullptr, 0), 2u);
    // The null box does not stop the check from reaching the category rules.
    EXPECT_EQ(check_char_args(image, 0xFFFF, nullptr, &result, nullptr, 0), 11u);
    EXPECT_EQ(check_char_args(image, 0x10000, nullptr, &result, nullptr, 0), 12u);
}

TEST(OcrArgumentChecks, ColourRecognitionChecks) {
    // Header, two palette entries of 4 bytes, and 16 rows: 20 pixels at 1 bit need 20 bits, padded
    // to 4 bytes.
    std::vector<uint8_t> dib(40 + 8 + 4 * 16);
    auto put32 = [&](int at, uint32_t v) { std::memcpy(dib.data() + at, &v, 4); };
    put32(0, 40);
    put32(4, 20);   // width
    put32(8, 16);   // height
    dib[12] = 1;    // planes
    dib[14] = 1;    // depth
    // The region ends at (19, 15), the last pixel of a 20 x 16 page.
    ColorPageRecord page{0, dib.data(), 200, 0, 19u | 15u << 16, nullptr, 0};
    ColorRecognitionInput input{&page, {0, 0}};
    DocumentOptions options{};
    options.size = sizeof options;
    options.limit = 50;
    options.flags = 15;
    // A view of the same options, so the changes made below are seen through params.
    const auto* params = reinterpret_cast<const uint32_t*>(&options);
    int out = 0;
    EXPECT_EQ(check_color_recognition_args(&input, params, &out), 0u);
    EXPECT_EQ(check_color_recognition_args(nullptr, params, &out), 0x20002u);
    EXPECT_EQ(check_color_recognition_args(&input, params, nullptr), 0x20002u);
    // From here on one value at a time is spoiled and then put back, so that each code has a
    // single cause. x = 20 is one past the last column.
    page.region_end = 20u | 15u << 16;
    EXPECT_EQ(check_color_recognition_args(&input, params, &out), 0x20009u);
    page.region_end = 19u | 15u << 16;
    options.flags = 14;
    EXPECT_EQ(check_color_recognition_args(&input, params, &out), 0x20008u);
    options.flags = 15;
    options.limit = 101;
    EXPECT_EQ(check_color_recognition_args(&input, params, &out), 0x20008u);
    options.limit = 50;
    input.reserved[1] = 1;
    EXPECT_EQ(check_color_recognition_args(&input, params, &out), 0x20008u);
    input.reserved[1] = 0;
    page.resolution = 0;
    EXPECT_EQ(check_color_recognition_args(&input, params, &out), 0x2000Eu);
    page.resolution = 200;
    dib[14] = 2;
    EXPECT_EQ(check_color_recognition_args(&input, params, &out), 0x20008u);
}

TEST(OcrArgumentChecks, ClipsAndOrdersBoxes) {
    // The window is (10, 20) to (40, 50). The first box covers it and shrinks to it, the second
    // has its corners reversed, and the third lies inside and stays as it is.
    OcrBox boxes[] = {{0, 0, 100, 100}, {50, 60, 20, 30}, {15, 25, 18, 28}};
    clip_rects_to_window(10 | 20 << 16, 40 | 50 << 16, boxes, 3);
    EXPECT_EQ(boxes[0].x1, 10);
    EXPECT_EQ(boxes[0].y2, 50);
    EXPECT_EQ(boxes[1].x1, 20);  // clamped to 40 and 20, then swapped
    EXPECT_EQ(boxes[1].x2, 40);
    EXPECT_EQ(boxes[1].y1, 30);
    EXPECT_EQ(boxes[1].y2, 50);
    EXPECT_EQ(boxes[2].x1, 15);
    EXPECT_EQ(boxes[2].y2, 28);
}

TEST(OcrArgumentChecks, ClipsEveryBoxOfALayoutResult) {
    LayoutBlock block{};
    block.box = {0, 0, 500, 500};
    LayoutRuledLine ruled{};
    ruled.box = {5, 30, 90, 31};
    LayoutFigure figure{};
    figure.box = {100, 100, 200, 200};
    // The window below is (10, 20) to (50, 60). The first box lies wholly to its left and above,
    // and the third wholly beyond it; such boxes collapse onto the nearest edge and are not
    // removed.
    const OcrBox more[4] = {{0, 0, 5, 5}, {20, 20, 30, 30}, {300, 300, 400, 400}, {60, 15, 10, 40}};
    // A figure keeps its four further boxes as plain words, so they are copied in and out as
    // bytes.
    std::memcpy(figure.words, more, sizeof more);
    OcrLayoutResult result{};
    result.blocks = &block;
    result.block_count = 1;
    result.ruled_lines = &ruled;
    result.ruled_line_count = 1;
    result.figures = &figure;
    result.figure_count = 1;
    clip_layout_result(&result, 10 | 20 << 16, 50 | 60 << 16);
    EXPECT_EQ(block.box.x1, 10);
    EXPECT_EQ(block.box.y2, 60);
    EXPECT_EQ(ruled.box.x1, 10);
    EXPECT_EQ(ruled.box.x2, 50);
    EXPECT_EQ(figure.box.x1, 50);
    OcrBox clipped[4];
    std::memcpy(clipped, figure.words, sizeof clipped);
    EXPECT_EQ(clipped[0].x2, 10);
    EXPECT_EQ(clipped[1].x1, 20);
    EXPECT_EQ(clipped[2].y1, 60);
    EXPECT_EQ(clipped[3].x1, 50);  // no reordering here
    EXPECT_EQ(clipped[3].x2, 10);
}

// Makes a record with the given candidate codes in order; the slots after them stay zero.
// Confidence and both boxes get non-zero values so that a test can see when they are cleared.
OcrCharResult Char(std::initializer_list<uint16_t> codes) {
    OcrCharResult r{};
    int k = 0;
    for (uint16_t c : codes) r.candidates[k++] = {c, static_cast<uint16_t>(100 + k)};
    r.confidence = 500;
    r.box = {1, 2, 3, 4};
    r.second_box = {5, 6, 7, 8};
    return r;
}

TEST(OcrArgumentChecks, HalfSymbolFilterRemovesAndRejects) {
    // The first record holds only symbols that are removed, the second mixes them with codes that
    // stay, and the third holds a control code that the filter leaves alone.
    OcrCharResult chars[] = {Char({0x00A5, 0x00B0}), Char({0x00A4, 0x8250, 0x00A2, 0x41}), Char({0x000A})};
    remove_half_symbols(3, chars);  // parameter off: unchanged
    EXPECT_EQ(chars[0].candidates[0].code, 0x00A5);
    engine_param_set("RemoveJapaneseHalfSymbols", "true");
    remove_half_symbols(3, chars);
    // The parameter is process-wide, so it is reset before anything is checked, and later tests
    // see the default.
    engine_param_reset_all();
    // With no candidate left the record becomes a reject: code 0xFFFF, distance 0, confidence 999
    // and empty boxes.
    EXPECT_EQ(chars[0].candidates[0].code, 0xFFFF);
    EXPECT_EQ(chars[0].candidates[0].distance, 0);
    EXPECT_EQ(chars[0].confidence, 999);
    EXPECT_EQ(chars[0].box.x2, 0);
    EXPECT_EQ(chars[0].second_box.x1, 0);
    // 0x00A4 and 0x00A2 are gone; the remaining two move up in their old order, the freed slot
    // reads 0, and the confidence is kept.
    EXPECT_EQ(chars[1].candidates[0].code, 0x8250);
    EXPECT_EQ(chars[1].candidates[1].code, 0x41);
    EXPECT_EQ(chars[1].candidates[2].code, 0);
    EXPECT_EQ(chars[1].confidence, 500);
    EXPECT_EQ(chars[2].candidates[0].code, 0x000A);
}

TEST(OcrArgumentChecks, HorizontalInVerticalCandidates) {
    // Neighbouring codes fix the limits: 0x889E gives 0 and 0x889F gives 1, 0xFFFC gives 1 and
    // 0xFFFD gives 0. 0x88EA and 0x93F1 are exceptions that lie between codes giving 1.
    const struct {
        uint16_t code;
        int want;
    } cases[] = {{0x8156, 1}, {0x8167, 1}, {0x88EA, 0}, {0x93F1, 0}, {0x889F, 1}, {0x889E, 0},
                 {0xFFFC, 1}, {0xFFFD, 0}, {0x0041, 0}};
    for (const auto& c : cases) EXPECT_EQ(is_horizontal_in_vertical_candidate(c.code), c.want) << std::hex << c.code;
}

TEST(OcrArgumentChecks, SplicesAndCopiesRecords) {
    OcrResultSet set{};
    // Allocated with the tracked allocator because the insertion has to enlarge this array.
    set.chars = static_cast<OcrCharResult*>(OCR_CALLOC(3, sizeof(OcrCharResult)));
    set.char_count = 3;
    for (int i = 0; i < 3; ++i) set.chars[i].candidates[0].code = static_cast<uint16_t>(0x100 + i);
    const OcrCharResult fresh[] = {Char({0x31}), Char({0x32}), Char({0x33})};
    int index = 1;
    // The new records replace the one at the index instead of being put before it: 3 - 1 + 3 = 5
    // records, and 0x101 is gone. The index moves to the last new record, 1 + 3 - 1 = 3.
    ASSERT_EQ(insert_char_records(&set, &index, fresh, 3), 1);
    EXPECT_EQ(index, 3);
    ASSERT_EQ(set.char_count, 5u);
    const uint16_t want[] = {0x100, 0x31, 0x32, 0x33, 0x102};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(set.chars[i].candidates[0].code, want[i]);
    index = 0;
    // One record for one: the count stays 5 and the index does not move.
    ASSERT_EQ(insert_char_records(&set, &index, fresh + 2, 1), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(set.chars[0].candidates[0].code, 0x33);

    OcrResultSet copy;
    OcrTextCounts counts{};
    const OcrTextMark marks[] = {{{1, 2, 3, 4}, 2}};
    // Of the trailing values 7, 8 and 9, the middle one arrives in chars_lines.
    ASSERT_EQ(copy_char_result(&copy, &counts, set.chars, 5, marks, 1, 7, 8, 9), 1);
    EXPECT_EQ(copy.char_count, 5u);
    EXPECT_EQ(copy.chars[4].candidates[0].code, 0x102);
    EXPECT_EQ(copy.mark_count, 1u);
    EXPECT_EQ(copy.marks[0].box.x2, 3);
    EXPECT_EQ(counts.chars_lines, 8u);
    // The copy has arrays of its own, so they are released separately from the source's.
    OCR_FREE(copy.chars);
    OCR_FREE(copy.marks);
    OCR_FREE(set.chars);
}

TEST(OcrArgumentChecks, ExpandsCodeListsUnderShiftJis) {
    const uint32_t saved = code_page_bits;
    uint16_t* list = nullptr;
    int n = 0;
    const uint16_t comma[] = {0x002C};
    code_page_bits = kCodePageShiftJis;
    ASSERT_EQ(expand_code_list(1, comma, &list, &n), 1);
    // The given code stays in front and its group of five follows, in which the comma occurs
    // again.
    EXPECT_EQ(std::vector<uint16_t>(list, list + n),
              (std::vector<uint16_t>{0x002C, 0x002C, 0x8143, 0x0027, 0x8166, 0x818C}));
    OCR_FREE(list);
    const uint16_t both[] = {0x815D, 0x8143, 0x41};
    ASSERT_EQ(expand_code_list(3, both, &list, &n), 1);
    // Three given codes plus groups of five and seven make 15. The last entry, 0x88EA, is not in
    // the comma's group, so the group of seven comes last although 0x815D is first in the input.
    EXPECT_EQ(n, 3 + 5 + 7);
    EXPECT_EQ(list[n - 1], 0x88EA);
    OCR_FREE(list);
    // Under this code page the comma gains no group, and the list is a plain copy of one entry.
    code_page_bits = kCodePageGbk;
    ASSERT_EQ(expand_code_list(1, comma, &list, &n), 1);
    EXPECT_EQ(n, 1);
    OCR_FREE(list);
    // An empty input succeeds with a null list, so there is nothing to release.
    ASSERT_EQ(expand_code_list(0, comma, &list, &n), 1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(n, 0);
    code_page_bits = saved;
}

TEST(OcrArgumentChecks, InvertsAndClearsBeyondTheWidth) {
    // The rows start as zeros, so inversion alone would give 0xFF throughout; the zero bits
    // expected come from clearing the padding. Width 10 keeps 0xFF and the top two bits, 0xC0. In
    // the last case a whole byte is padding.
    const struct {
        int row_bytes, width;
        std::vector<uint8_t> want;
    } cases[] = {
        {4, 10, {0xFF, 0xC0, 0x00, 0x00}},  // 22 padding bits
        {2, 12, {0xFF, 0xF0}},
        {1, 8, {0xFF}},
        {4, 1, {0x80, 0x00, 0x00, 0x00}},   // 31 padding bits
        {3, 16, {0xFF, 0xFF, 0x00}},
    };
    for (const auto& c : cases) {
        // Two rows, so that the second shows each row being cleared from its own start.
        std::vector<uint8_t> rows(c.row_bytes * 2, 0x00);
        invert_bitimage(2, c.row_bytes, rows.data(), c.width);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(std::vector<uint8_t>(rows.begin() + y * c.row_bytes, rows.begin() + (y + 1) * c.row_bytes),
                      c.want)
                << c.width;
    }
}

}  // namespace
