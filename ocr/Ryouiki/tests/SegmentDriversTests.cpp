// The stage drivers of region segmentation with the discrimination passes:
// the abnormal-box filter, the region-table filter, and the entries' codes
// while the region records of the discrimination share are not in this
// build.
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentDrivers.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SegComponent Comp(int x0, int y0, int x1, int y1) {
    return {1, static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), static_cast<uint16_t>(x1),
            static_cast<uint16_t>(y1), {0, 0}};
}

TEST(SegmentDrivers, AbnormalBoxesAreDroppedInClusters) {
    // At 300 dpi with an estimate of 30: a box below 90 pixels goes when the
    // square of half side 18 around its centre holds ten or more such boxes,
    // itself counted. Large boxes are kept first, then the kept small ones.
    struct Case {
        int specks;
        uint16_t kept;
    };
    for (const Case c : {Case{11, 2}, Case{10, 2}, Case{9, 11}}) {
        std::vector<LabelRect> boxes;
        const auto add = [&boxes](int x, int y, int w, int h) {
            LabelRect r{};
            r.x1 = static_cast<uint16_t>(x), r.y1 = static_cast<uint16_t>(y);
            r.x2 = static_cast<uint16_t>(x + w - 1), r.y2 = static_cast<uint16_t>(y + h - 1);
            boxes.push_back(r);
        };
        for (int i = 0; i < c.specks; ++i) add(100 + 3 * (i % 4), 100 + 3 * (i / 4), 2, 2);  // a cluster of specks
        add(400, 400, 2, 2);                                                                 // a lone speck
        add(100, 100, 30, 30);                                                               // a character over them
        uint16_t n = static_cast<uint16_t>(boxes.size());
        EXPECT_EQ(pad_del_abnormal_boxes(boxes.data(), &n, 300, 30), 0);
        ASSERT_EQ(n, c.kept) << c.specks;
        EXPECT_EQ(boxes[0].x2, 129);
        EXPECT_EQ(boxes[n - 1].x1, 400);
    }
}

TEST(SegmentDrivers, EntriesFoldTheirCodes) {
    ASSERT_EQ(global_data_init(), 1);
    const SegComponent tiny[] = {Comp(10, 10, 12, 12)};
    RegionTable table{};
    int dominant = -1;
    EXPECT_EQ(doc_segment_blocks_and_lines(nullptr, 100, 100, 2, &table, tiny, 1, 300, &dominant), 0x20008);
    EXPECT_EQ(table.records, nullptr);
    PtrList* components = nullptr;
    PtrList groups{};
    EXPECT_EQ(doc_segment_for_layout(nullptr, 100, 100, 2, &table, tiny, 1, 300, &dominant, &components, &groups, 2, 1),
              0x20008);
    EXPECT_EQ(components, nullptr);
    EXPECT_EQ(doc_segment_region(nullptr, 100, 100, 2, &table, tiny, 1, 300, nullptr, 0, 0, 0, 0), 0x20008);
    // A region of ten filled boxes in a row: every entry completes with a
    // table whose records match the lists it was built from.
    std::vector<uint8_t> image(static_cast<size_t>(64) * 400, 0);
    std::vector<SegComponent> text;
    for (int c = 0; c < 10; ++c) {
        const int x = 40 + 40 * c;
        text.push_back(Comp(x, 100, x + 29, 139));
        for (int y = 100; y <= 139; ++y)
            for (int xx = x; xx <= x + 29; ++xx) image[static_cast<size_t>(y) * 64 + xx / 8] |= static_cast<uint8_t>(0x80 >> (xx % 8));
    }
    EXPECT_EQ(doc_segment_blocks_and_lines(image.data(), 512, 400, 2, &table, text.data(), 10, 300, &dominant), 0);
    EXPECT_EQ(dominant, 40);
    EXPECT_EQ(table.count, table.capacity);
    OCR_FREE(table.records);
    EXPECT_EQ(doc_segment_region(image.data(), 512, 400, 2, &table, text.data(), 10, 300, nullptr, 0, 0, 0, 0), 0);
    ASSERT_GE(table.count, 1);
    EXPECT_EQ(table.count, table.capacity);
    for (int i = 0; i < table.count; ++i) {
        EXPECT_EQ(table.records[i].kind, kRegionText);
        EXPECT_EQ(table.records[i].lines, nullptr);
        EXPECT_GE(table.records[i].y1, 100);
        EXPECT_LE(table.records[i].y2, 139);
    }
    OCR_FREE(table.records);
    // The tree text-block extraction recognises its seeds: without a
    // started engine it fails, and the table stays empty.
    const int rc = doc_segment_region(image.data(), 512, 400, 2, &table, text.data(), 10, 300, nullptr, 0, 0, 0, 1);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(rc & 0xF0000, 0x20000);
    EXPECT_EQ(table.records, nullptr);
}

RegionRecord Region(int kind, int x0, int y0, int x1, int y1) {
    RegionRecord r{};
    r.kind = static_cast<uint16_t>(kind);
    r.x1 = static_cast<uint16_t>(x0), r.y1 = static_cast<uint16_t>(y0);
    r.x2 = static_cast<uint16_t>(x1), r.y2 = static_cast<uint16_t>(y1);
    return r;
}

TEST(SegmentDrivers, FilterBlocksSizeCandidatesAndWidening) {
    EXPECT_EQ(docseg_filter_size(400, 0), 40);
    EXPECT_EQ(docseg_filter_size(400, 31), 40);
    EXPECT_EQ(docseg_filter_size(400, 32), 32);
    EXPECT_EQ(docseg_filter_size(400, 48), 48);
    EXPECT_EQ(docseg_filter_size(400, 49), 40);
    EXPECT_FALSE(docseg_filter_candidate(Region(0, 0, 0, 299, 39), 40));   // not above 80 tall
    EXPECT_TRUE(docseg_filter_candidate(Region(0, 0, 0, 299, 99), 40));    // ratio 3
    EXPECT_FALSE(docseg_filter_candidate(Region(0, 0, 0, 199, 99), 40));   // ratio 2
    EXPECT_FALSE(docseg_filter_candidate(Region(2, 0, 0, 299, 99), 40));   // a figure already
    RegionRecord tall = Region(0, 1, 10, 100, 400);
    docseg_filter_widen(&tall, 102, 500);
    EXPECT_EQ(tall.x1, 0);
    EXPECT_EQ(tall.x2, 101);
    EXPECT_EQ(tall.y1, 10);
    RegionRecord wide = Region(0, 10, 20, 400, 100);
    docseg_filter_widen(&wide, 500, 500);
    EXPECT_EQ(wide.y1, 17);
    EXPECT_EQ(wide.y2, 103);
    EXPECT_EQ(wide.x1, 10);
}

TEST(SegmentDrivers, FilterBlocksChangesNothingItCannotSelect) {
    RegionRecord records[] = {Region(0, 0, 0, 299, 99), Region(0, 400, 0, 449, 39)};
    RegionTable table{records, 2, 2};
    // No character-like component: nothing to select, nothing changed.
    const SegComponent big[] = {Comp(0, 0, 199, 199)};
    EXPECT_EQ(doc_segment_filter_blocks(&table, big, 1, 400, 1000, 1000, 40), 0);
    // Characters beside the candidate and no specks in it: nothing is
    // selected, and the table is left as it was.
    const SegComponent text[] = {Comp(500, 500, 529, 539), Comp(540, 500, 569, 539)};
    EXPECT_EQ(doc_segment_filter_blocks(&table, text, 2, 400, 1000, 1000, 40), 0);
    for (const RegionRecord& r : records) EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(records[0].y2, 99);
}

TEST(SegmentDrivers, FilterBlocksTurnsASpeckFieldIntoAFigure) {
    // 300 x 100 at size 40 holds 18 unit squares: 60 specks of 3 x 3 inside
    // it are denser than 3 a square and outnumber the characters there.
    RegionRecord records[] = {Region(0, 0, 0, 299, 99), Region(0, 400, 0, 449, 39)};
    RegionTable table{records, 2, 2};
    std::vector<SegComponent> comps = {Comp(500, 500, 529, 539), Comp(540, 500, 569, 539)};
    for (int i = 0; i < 60; ++i) comps.push_back(Comp(5 + 19 * (i % 15), 5 + 22 * (i / 15), 7 + 19 * (i % 15),
                                                      7 + 22 * (i / 15)));
    EXPECT_EQ(doc_segment_filter_blocks(&table, comps.data(), static_cast<int>(comps.size()), 400, 1000, 1000, 40), 0);
    EXPECT_EQ(records[0].kind, 2);
    // Widened by 3 across its shorter side (height), not above row 0.
    EXPECT_EQ(records[0].y1, 0);
    EXPECT_EQ(records[0].y2, 102);
    EXPECT_EQ(records[0].x2, 299);
    EXPECT_EQ(records[1].kind, 0);
}

}  // namespace
