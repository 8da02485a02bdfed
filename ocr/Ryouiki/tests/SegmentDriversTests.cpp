// The stage drivers of region segmentation with the discrimination passes:
// the abnormal-box filter, and the entries' codes while the frame step and
// the region records of the discrimination share are not in this build.
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentDrivers.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/tools/Label.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SegComponent Comp(int x0, int y0, int x1, int y1) {
    return {1, static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), static_cast<uint16_t>(x1),
            static_cast<uint16_t>(y1), {0, 0}};
}

TEST(SegmentDrivers, AbnormalBoxesAreDroppedInClusters) {
    // At 300 dpi with an estimate of 30: boxes below 90 pixels with ten or
    // more such boxes within 18 pixels of their centre go.
    std::vector<LabelRect> boxes;
    const auto add = [&boxes](int x, int y, int w, int h) {
        LabelRect r{};
        r.x1 = static_cast<uint16_t>(x), r.y1 = static_cast<uint16_t>(y);
        r.x2 = static_cast<uint16_t>(x + w - 1), r.y2 = static_cast<uint16_t>(y + h - 1);
        boxes.push_back(r);
    };
    for (int i = 0; i < 11; ++i) add(100 + 3 * (i % 4), 100 + 3 * (i / 4), 2, 2);  // a cluster of 11 specks
    add(400, 400, 2, 2);                                                           // a lone speck
    add(100, 100, 30, 30);                                                         // a character over the cluster
    uint16_t n = static_cast<uint16_t>(boxes.size());
    EXPECT_EQ(pad_del_abnormal_boxes(boxes.data(), &n, 300, 30), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(boxes[0].x1, 400);
    EXPECT_EQ(boxes[1].x2, 129);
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
    // A region of text: the frame step and the region records of the
    // discrimination share are not in this build, and say so.
    std::vector<uint8_t> image(static_cast<size_t>(64) * 400, 0);
    std::vector<SegComponent> text;
    for (int c = 0; c < 10; ++c) {
        const int x = 40 + 40 * c;
        text.push_back(Comp(x, 100, x + 29, 139));
        for (int y = 100; y <= 139; ++y)
            for (int xx = x; xx <= x + 29; ++xx) image[static_cast<size_t>(y) * 64 + xx / 8] |= static_cast<uint8_t>(0x80 >> (xx % 8));
    }
    EXPECT_EQ(doc_segment_blocks_and_lines(image.data(), 512, 400, 2, &table, text.data(), 10, 300, &dominant), 0x2000E);
    EXPECT_EQ(dominant, 40);
    EXPECT_EQ(doc_segment_region(image.data(), 512, 400, 2, &table, text.data(), 10, 300, nullptr, 0, 0, 0, 0), 0x2000E);
    EXPECT_EQ(table.records, nullptr);
    EXPECT_EQ(table.count, 0);
}

}  // namespace
