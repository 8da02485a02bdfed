// The discrimination passes of region segmentation on drawn pages: plain
// text runs one pass into the tree step; the frame step hands back the
// components inside a drawn frame of text for the next pass.
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentDrivers.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class SegmentPasses : public testing::Test {
protected:
    PtrList components{}, groups{}, regions[6]{}, chars{}, lines{};
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override {
        for (PtrList* l : {&regions[0], &regions[1], &regions[2], &regions[3], &regions[4], &regions[5], &lines,
                           &chars, &components, &groups})
            free_line_groups(l);
    }
    // Runs the passes and the tree step over the page's components (rows
    // repacked to whole bytes, as the drivers read them).
    int Run(const ocrtest::DrawnPage& page, int* dominant) {
        const int row = (page.width + 7) / 8;
        packed.assign(static_cast<size_t>(row) * page.height, 0);
        for (int y = 0; y < page.height; ++y)
            std::copy_n(page.bits.begin() + static_cast<ptrdiff_t>(y) * page.row_bytes, row,
                        packed.begin() + static_cast<ptrdiff_t>(y) * row);
        std::vector<SegComponent> comps;
        for (const LabelRect& r : ryotest::Components(page)) comps.push_back({1, r.x1, r.y1, r.x2, r.y2, {0, 0}});
        const SegmentationLists view{&components,
                                     &groups,
                                     {&regions[0], &regions[1], &regions[2], &regions[3], &regions[4], &regions[5]},
                                     &chars,
                                     &lines};
        return docseg_stages(packed.data(), page.width, page.height, 0, comps.data(), static_cast<int>(comps.size()),
                             300, dominant, view, false, 0, 0);
    }
    // The wide lines found between y1 and y2.
    int LinesWithin(int y1, int y2) const {
        int n = 0;
        for (int i = 0; i < lines.count; ++i) {
            const LineGroup* l = group_at(lines, i);
            n += l->y1 >= y1 && l->y2 <= y2 && l->x2 - l->x1 > 200 ? 1 : 0;
        }
        return n;
    }
    std::vector<uint8_t> packed;
};

ocrtest::DrawnPage Page(const std::vector<std::u32string>& text) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    EXPECT_TRUE(drawer.ok());
    return ryotest::Embed(drawer.Draw(text, 12, 300, false), 120);
}

TEST_F(SegmentPasses, PlainTextReachesTheTreeStep) {
    const ocrtest::DrawnPage page = Page({U"Plain running text on a page", U"with a second line of words",
                                          U"and a third line below them"});
    int dominant = 0;
    ASSERT_EQ(Run(page, &dominant), 0);
    EXPECT_GT(dominant, 20);
    EXPECT_EQ(LinesWithin(0, page.height), 3);
    EXPECT_GE(regions[0].count, 1);
}

TEST_F(SegmentPasses, FrameStepHandsBackTheTextInsideAFrame) {
    // The frame step of a pass: a framed candidate holding three lines of
    // text goes to the text list and its inside components become the next
    // pass's boxes.
    ocrtest::DrawnPage page = Page({U"Words in a box drawn round", U"them with a second line here",
                                    U"and a third line of the box"});
    const int x1 = page.lines[0].x1 - 60, y1 = page.lines[0].y1 - 60;
    const int x2 = page.lines[2].x2 + 60, y2 = page.lines[2].y2 + 60;
    ryotest::Frame(page, x1, y1, x2, y2);
    const std::vector<LabelRect> comps = ryotest::Components(page);
    AreaSet* set = area_set_new();
    ASSERT_NE(set, nullptr);
    for (int k = 1; k <= 3; ++k) set->lists[k].entries = static_cast<AreaEntry*>(OCR_CALLOC(1, sizeof(AreaEntry)));
    int error = 0;
    const int flags = ryoiki_edge_flags(page.bits.data(), page.row_bytes, x1, y1, x2, y2, &error);
    set->lists[1].entries[0] = {static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                                static_cast<uint16_t>(y2), 0, static_cast<uint16_t>(flags)};
    set->lists[1].count = 1;
    LabelRect* frames = nullptr;
    uint16_t frame_count = 0;
    ASSERT_EQ(ry_frame_extract(comps.data(), static_cast<int>(comps.size()), set, &frames, &frame_count, 0, 300,
                               page.width, page.height, 30),
              0);
    EXPECT_EQ(set->lists[3].count, 1);
    EXPECT_EQ(set->lists[2].count, 0);
    size_t drawn = 0;
    for (const auto& line : page.chars) drawn += line.size();
    EXPECT_GE(frame_count, drawn * 9 / 10);
    ASSERT_NE(frames, nullptr);
    for (int i = 0; i < frame_count; ++i) {
        EXPECT_GT(frames[i].x1, x1);
        EXPECT_LT(frames[i].y2, y2);
    }
    OCR_FREE(frames);
    area_set_free(set);
}

}  // namespace
