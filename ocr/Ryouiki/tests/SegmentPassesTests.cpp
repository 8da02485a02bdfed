// The discrimination passes of region segmentation on drawn pages: plain
// text runs one pass into the tree step; the frame step hands back the
// components inside a drawn frame of text for the next pass.
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentDrivers.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/Ryouiki/tests/EngineFixture.h"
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

// The entries over a drawn page: the segmentation runs through the real
// discrimination and its tree step and ends in a region table of text
// records covering the drawn lines; the region entry's tree text-block
// extraction recognises its seeds, so these run with the engine started.
class SegmentEntries : public ryotest::EngineSuite {};

TEST_F(SegmentEntries, EndInARegionTableOfTheText) {
    const ocrtest::DrawnPage page = Page({U"Plain running text on a page", U"with a second line of words",
                                          U"and a third line below them"});
    const int row = (page.width + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(row) * page.height);
    for (int y = 0; y < page.height; ++y)
        std::copy_n(page.bits.begin() + static_cast<ptrdiff_t>(y) * page.row_bytes, row,
                    bits.begin() + static_cast<ptrdiff_t>(y) * row);
    std::vector<SegComponent> comps;
    for (const LabelRect& r : ryotest::Components(page)) comps.push_back({1, r.x1, r.y1, r.x2, r.y2, {0, 0}});
    const int n = static_cast<int>(comps.size());
    const auto covers_text = [&](const RegionTable& table) {
        // Every drawn line lies inside some text record; no record is empty.
        int text = 0;
        for (int i = 0; i < table.count; ++i) {
            const RegionRecord& r = table.records[i];
            EXPECT_LE(r.x1, r.x2);
            EXPECT_LE(r.y1, r.y2);
            text += r.kind == kRegionText;
        }
        EXPECT_GE(text, 1);
        for (const auto& line : page.lines) {
            bool inside = false;
            for (int i = 0; i < table.count; ++i) {
                const RegionRecord& r = table.records[i];
                inside |= r.kind == kRegionText && r.x1 <= line.x1 + 2 && r.x2 + 2 >= line.x2 && r.y1 <= line.y1 + 2 &&
                          r.y2 + 2 >= line.y2;
            }
            EXPECT_TRUE(inside) << line.y1;
        }
    };
    RegionTable table{};
    int dominant = 0;
    ASSERT_EQ(doc_segment_blocks_and_lines(bits.data(), page.width, page.height, 0, &table, comps.data(), n, 300,
                                           &dominant),
              0);
    EXPECT_EQ(table.count, table.capacity);
    covers_text(table);
    OCR_FREE(table.records);
    ASSERT_EQ(doc_segment_region(bits.data(), page.width, page.height, 2, &table, comps.data(), n, 300, nullptr, 0, 0,
                                 0, 0),
              0);
    covers_text(table);
    OCR_FREE(table.records);
    // The tree text-block extraction: its blocks (on Latin text often a
    // word each) each lie within one drawn line, and those of a line span it.
    ASSERT_EQ(doc_segment_region(bits.data(), page.width, page.height, 2, &table, comps.data(), n, 300, nullptr, 0, 0,
                                 0, 1),
              0);
    EXPECT_EQ(table.count, table.capacity);
    std::vector<std::pair<int, int>> span(page.lines.size(), {1 << 20, -1});
    for (int i = 0; i < table.count; ++i) {
        const RegionRecord& r = table.records[i];
        EXPECT_EQ(r.kind, kRegionText);
        int line = -1;
        for (size_t l = 0; l < page.lines.size(); ++l) {
            const auto& b = page.lines[l];
            if (r.x1 + 2 >= b.x1 && r.x2 <= b.x2 + 2 && r.y1 + 2 >= b.y1 && r.y2 <= b.y2 + 2) line = static_cast<int>(l);
        }
        ASSERT_GE(line, 0) << r.x1 << "," << r.y1;
        span[line] = {std::min<int>(span[line].first, r.x1), std::max<int>(span[line].second, r.x2)};
    }
    for (size_t l = 0; l < page.lines.size(); ++l) {
        EXPECT_LE(span[l].first, page.lines[l].x1 + 2) << l;
        EXPECT_GE(span[l].second + 2, page.lines[l].x2) << l;
    }
    OCR_FREE(table.records);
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
