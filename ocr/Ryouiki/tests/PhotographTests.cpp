// Photograph judgement and speck-cluster removal on 1-bit pages drawn by
// code: a halftone-like block, a solid block and a block of text-sized
// boxes, at 400 dpi with a dominant size of 40.
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Photograph.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

LabelRect PhotoBox(int x1, int y1, int x2, int y2) {
    LabelRect r{};
    r.x1 = static_cast<uint16_t>(x1);
    r.y1 = static_cast<uint16_t>(y1);
    r.x2 = static_cast<uint16_t>(x2);
    r.y2 = static_cast<uint16_t>(y2);
    return r;
}

struct Page {
    int row_bytes, height;
    std::vector<uint8_t> bits;
    Page(int w, int h) : row_bytes((w + 31) / 32 * 4), height(h), bits(static_cast<size_t>(row_bytes) * h) {}
    void set(int x, int y) { bits[static_cast<size_t>(y) * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
};

TEST(PhotoUnitSize, DominantWithinTheBand) {
    EXPECT_EQ(photo_unit_size(40, 400), 40);
    EXPECT_EQ(photo_unit_size(60, 400), 40);  // above 1.2 x 40
    EXPECT_EQ(photo_unit_size(31, 400), 40);  // below 0.8 x 40
    EXPECT_EQ(photo_unit_size(45, 400), 45);
}

struct Judged {
    int rc;
    std::vector<AreaEntry> photos;
    std::vector<LabelRect> blocks;
};

Judged Judge(const Page& page, const std::vector<LabelRect>& chars, std::vector<LabelRect> blocks, int mode) {
    AreaSet* set = area_set_new();
    Judged j{pad_judge_photographs(page.bits.data(), page.row_bytes, page.height, chars.data(),
                                   static_cast<uint16_t>(chars.size()), blocks.data(),
                                   static_cast<uint16_t>(blocks.size()), 40, set, 400, mode),
             {}, blocks};
    EXPECT_EQ(set->lists[4].kind, 4);
    j.photos.assign(set->lists[4].entries, set->lists[4].entries + set->lists[4].count);
    area_set_free(set);
    return j;
}

TEST(JudgePhotographs, HalftoneAndSolidBlocksAreTakenOut) {
    // Block 0: a 1-pixel checkerboard of 300 x 300 (runs); block 1: solid
    // 600 x 600 (black); block 2: a sparse frame of 300 x 300 (neither);
    // block 3: 200 x 200, below the half perimeter of 6 U = 240.
    Page page(1700, 700);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if ((x + y) % 2 == 0) page.set(x, y);
    for (int y = 0; y < 600; ++y)
        for (int x = 320; x < 920; ++x) page.set(x, y);
    for (int i = 0; i < 300; ++i) {
        page.set(1000 + i, 0);
        page.set(1000 + i, 299);
        page.set(1000, i);
        page.set(1299, i);
    }
    for (int y = 400; y < 600; ++y)
        for (int x = 1000; x < 1200; ++x) page.set(x, y);
    const std::vector<LabelRect> chars = {PhotoBox(1500, 10, 1530, 45)};
    const Judged j = Judge(page, chars,
                           {PhotoBox(0, 0, 299, 299), PhotoBox(320, 0, 919, 599), PhotoBox(1000, 0, 1299, 299),
                            PhotoBox(1000, 400, 1199, 599)},
                           0);
    ASSERT_EQ(j.rc, 0);
    ASSERT_EQ(j.photos.size(), 2u);
    EXPECT_EQ(j.photos[0].index, 0);
    EXPECT_EQ(j.photos[0].x2, 299);
    EXPECT_EQ(j.photos[1].index, 1);
    EXPECT_EQ(j.photos[1].x1, 320);
    // Photographs are collapsed to their top-left point, the others kept.
    EXPECT_EQ(j.blocks[0].x2, 0);
    EXPECT_EQ(j.blocks[0].y2, 0);
    EXPECT_EQ(j.blocks[1].x2, 320);
    EXPECT_EQ(j.blocks[2].x2, 1299);
}

TEST(JudgePhotographs, CharacterCoverageKeepsTextExceptInModeOne) {
    // A solid 400 x 400 block with character-sized boxes (30 x 30) laid
    // over a quarter of it: kept in modes 0 and 2, a photograph in mode 1.
    Page page(500, 500);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) page.set(x, y);
    std::vector<LabelRect> chars;
    for (int y = 0; y < 200; y += 40)
        for (int x = 0; x < 200; x += 40) chars.push_back(PhotoBox(x, y, x + 29, y + 29));
    for (int mode : {0, 2, 1}) {
        SCOPED_TRACE(mode);
        const Judged j = Judge(page, chars, {PhotoBox(0, 0, 399, 399)}, mode);
        EXPECT_EQ(j.rc, 0);
        EXPECT_EQ(j.photos.size(), mode == 1 ? 1u : 0u);
    }
}

TEST(JudgePhotographs, BadArguments) {
    Page page(64, 64);
    const std::vector<LabelRect> chars = {PhotoBox(1, 1, 20, 20)};
    EXPECT_EQ(Judge(page, chars, {PhotoBox(10, 10, 5, 20)}, 0).rc, 8);
    EXPECT_EQ(Judge(page, {PhotoBox(9, 1, 2, 3)}, {PhotoBox(0, 0, 10, 10)}, 0).rc, 8);
    // A block reaching below or right of the page is refused, not read.
    EXPECT_EQ(Judge(page, chars, {PhotoBox(0, 0, 30, 400)}, 0).rc, 8);
    EXPECT_EQ(Judge(page, chars, {PhotoBox(0, 0, 400, 30)}, 0).rc, 8);
    AreaSet* set = area_set_new();
    std::vector<LabelRect> blocks = {PhotoBox(0, 0, 10, 10)};
    EXPECT_EQ(pad_judge_photographs(nullptr, 8, 64, chars.data(), 1, blocks.data(), 1, 40, set, 400, 0), 8);
    EXPECT_EQ(pad_judge_photographs(page.bits.data(), 8, 64, chars.data(), 1, blocks.data(), 1, 0, set, 400, 0), 8);
    area_set_free(set);
}

TEST(RemoveAbnormalAreas, SpeckClustersGoSingleSpecksStay) {
    // U = 40: specks of 2 x 2 are small (area 4 < 160). Twelve within 0.6 U
    // of each other are all removed; a lone speck and a large box stay.
    std::vector<LabelRect> rects = {PhotoBox(500, 500, 560, 540)};
    for (int i = 0; i < 12; ++i) rects.push_back(PhotoBox(100 + 5 * (i % 4), 100 + 5 * (i / 4), 101 + 5 * (i % 4),
                                                     101 + 5 * (i / 4)));
    rects.push_back(PhotoBox(300, 300, 301, 301));
    uint16_t n = static_cast<uint16_t>(rects.size());
    ASSERT_EQ(pad_remove_abnormal_areas(rects.data(), &n, 400, 40), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(rects[0].x1, 500);
    EXPECT_EQ(rects[1].x1, 300);
    EXPECT_EQ(pad_remove_abnormal_areas(rects.data(), nullptr, 400, 40), 8);
    EXPECT_EQ(pad_remove_abnormal_areas(rects.data(), &n, 400, 0), 8);
}

TEST(DenseWindowsAndAppend, Selection) {
    // Window 0 (40 x 40, one unit) holds 4 of the first set and 1 of the
    // second: selected; window 1 holds 2 and 2: not.
    std::vector<LabelRect> first, second = {PhotoBox(5, 5, 6, 6), PhotoBox(105, 5, 106, 6), PhotoBox(110, 5, 111, 6)};
    for (int i = 0; i < 4; ++i) first.push_back(PhotoBox(10 + 5 * i, 10, 11 + 5 * i, 11));
    first.push_back(PhotoBox(120, 10, 121, 11));
    first.push_back(PhotoBox(125, 10, 126, 11));
    const std::vector<LabelRect> windows = {PhotoBox(0, 0, 39, 39), PhotoBox(100, 0, 139, 39)};
    uint16_t selected[2], n = 9;
    ASSERT_EQ(pad_dense_windows(first.data(), 6, second.data(), 3, windows.data(), 2, 40, selected, &n), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(selected[0], 0);

    AreaSet* set = area_set_new();
    set->lists[2].entries = static_cast<AreaEntry*>(tracked_calloc(1, sizeof(AreaEntry), __FILE__, __LINE__));
    set->lists[2].entries[0] = {1, 2, 3, 4, 2, 5};
    set->lists[2].count = 1;
    set->lists[4].entries = static_cast<AreaEntry*>(tracked_calloc(1, sizeof(AreaEntry), __FILE__, __LINE__));
    set->lists[4].entries[0] = {10, 20, 30, 40, 7, 0};
    set->lists[4].count = 1;
    ASSERT_EQ(pad_append_photographs(set), 0);
    ASSERT_EQ(set->lists[2].count, 2);
    EXPECT_EQ(set->lists[2].entries[0].flags, 5);
    EXPECT_EQ(set->lists[2].entries[1].x1, 10);
    EXPECT_EQ(set->lists[2].entries[1].index, 7);
    EXPECT_EQ(set->lists[4].count, 1);
    area_set_free(set);
}

}  // namespace
