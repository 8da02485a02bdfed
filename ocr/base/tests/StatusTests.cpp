/*
 * Checks the helpers shared by the recognition stages on hand-made values: folding of status
 * codes, allocation and release of result arrays, erasing boxes in a bit image, the cancel
 * callback and box offsets. Each test builds its own input, and only the cancel test keeps state
 * outside itself, in g_answer.
 */
#include "ocr/base/OcrStatus.h"
#include "ocr/base/ResultFree.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OcrStatus, FoldsStageCodesIntoCategories) {
    const struct {
        uint32_t status, category, expected;
    } cases[] = {
        {1, kOcrCatLayout, 0x10001},          // out of memory is memory in every stage
        {0x40008, kOcrCatArgs, 0x60008},      // categories combine
        {8, kOcrCatRecognition, 0x30008},
        {0x10001, kOcrCatArgs, 0x30001},      // only the bare 1 is special
    };
    for (const auto& c : cases) {
        uint32_t s = c.status;
        EXPECT_EQ(merge_error_code(&s, c.category), c.expected) << std::hex << c.status;
        EXPECT_EQ(s, c.expected);
    }
}

TEST(OcrStatus, AllocatesResultArraysFromTheCounts) {
    OcrResultSet set;
    // The fill makes the null and zero checks prove that the call wrote every field.
    std::memset(&set, 0x5A, sizeof(set));
    ASSERT_EQ(alloc_result_arrays(OcrTextCounts{0xDEAD, 0, 0}, &set), 1);
    EXPECT_EQ(set.chars, nullptr);
    EXPECT_EQ(set.lines, nullptr);
    EXPECT_EQ(set.marks, nullptr);
    EXPECT_EQ(set.blocks, nullptr);
    EXPECT_EQ(set.char_count + set.line_count + set.mark_count + set.block_count, 0u);

    // Each word packs two counts, the low half first: 5 characters and 2 lines, then 3 marks and 4
    // blocks.
    ASSERT_EQ(alloc_result_arrays(OcrTextCounts{0, 5 | 2u << 16, 3 | 4u << 16}, &set), 1);
    EXPECT_EQ(set.char_count, 5u);
    EXPECT_EQ(set.line_count, 2u);
    EXPECT_EQ(set.mark_count, 3u);
    EXPECT_EQ(set.block_count, 4u);
    ASSERT_NE(set.chars, nullptr);
    EXPECT_EQ(set.chars[4].candidates[0].code, 0);
    OcrTextCounts counts{1, 2, 3};
    free_result_buffers(&set, &counts);
    EXPECT_EQ(set.chars, nullptr);
    EXPECT_EQ(counts.chars_lines, 0u);
    free_result_buffers(nullptr, nullptr);
}

// A page of set bits, 4 bytes a row.
struct Page {
    int rowBytes = 4, rows = 8;
    std::vector<uint8_t> px = std::vector<uint8_t>(32, 0xFF);
    // The leftmost pixel is the top bit: x 13 is mask 0x04 of byte 1.
    bool Bit(int x, int y) const { return px[y * rowBytes + x / 8] & (0x80 >> (x % 8)); }
};

TEST(OcrStatus, WindowStartsAtTheRegionsByteAndErasesOnlyBoxesInsideTheRegion) {
    Page page;
    OcrBitImage img{};
    img.resolution_rowbytes = 200 | static_cast<uint32_t>(page.rowBytes) << 16;
    img.rows = page.rows;
    img.pixels = page.px.data();
    img.region_start = 13 | 1u << 16;
    img.region_end = 29 | 6u << 16;
    const OcrImageWindow w = bitimage_window(img);
    // The window widens to whole bytes: x 13 to 29 touches bytes 1 to 3, so it starts at 8 and is
    // 24 wide.
    EXPECT_EQ(w.origin_x, 8);
    EXPECT_EQ(w.first, page.px.data() + 4 + 1);
    EXPECT_EQ(w.width, 24);
    EXPECT_EQ(w.rows, 6);

    const OcrBox boxes[] = {
        {14, 2, 27, 3},  // inside: erased, across three bytes
        {13, 5, 13, 5},  // one pixel at the region's corner
        {12, 4, 20, 4},  // crosses the region's left edge: kept
        {20, 6, 18, 6},  // inverted: kept
    };
    // Boxes stay in page coordinates with inclusive corners, although the pointer is at the
    // window's first byte; the region start relates the two.
    erase_rects_in_bitimage(img.region_start, img.region_end, boxes, 4, w.first, w.row_bytes);
    for (int y = 0; y < page.rows; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool erased = (y >= 2 && y <= 3 && x >= 14 && x <= 27) || (x == 13 && y == 5);
            EXPECT_EQ(page.Bit(x, y), !erased) << x << "," << y;
        }
}

int g_answer = 1;
int Answer() { return g_answer; }

TEST(OcrStatus, CancelAndBoxHelpers) {
    EXPECT_EQ(is_cancelled(nullptr), 0);
    g_answer = 1;
    EXPECT_EQ(is_cancelled(Answer), 0);
    // A zero answer means stop; a missing callback never cancels.
    g_answer = 0;
    EXPECT_EQ(is_cancelled(Answer), 1);

    OcrBox empty = rect_make(0, 0, 0, 0), box = rect_make(1, 2, 3, 4);
    rect_offset_nonempty(&empty, 5, 5);
    EXPECT_EQ(rect_is_empty(empty), 1);
    rect_offset_nonempty(&box, 10, 20);
    EXPECT_EQ(box.x1, 11);
    EXPECT_EQ(box.y2, 24);
    // Emptiness is not zero extent: moved to 1,1,1,1 the box counts as one pixel, which is why
    // rect_offset_nonempty left it at zero.
    rect_offset(&empty, 1, 1);
    EXPECT_EQ(rect_is_empty(empty), 0);
}

}  // namespace
