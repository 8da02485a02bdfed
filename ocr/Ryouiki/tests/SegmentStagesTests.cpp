// Region segmentation stages: the component filters, the figure-box test,
// and the region flavour on a drawn page with a figure beside its text.
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/Ryouiki/SegmentStages.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tools/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SegComponent Comp(int x0, int y0, int x1, int y1) {
    return {1, static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), static_cast<uint16_t>(x1),
            static_cast<uint16_t>(y1), {0, 0}};
}

TEST(SegmentStages, LayoutFilterKeepsAboutFiveThousand) {
    struct Case {
        int small_count, small_side, large_count;
        int kept;
    } cases[] = {
        {1001, 5, 4999, 4999},  // the count passes 1000 at size 5: minimum 5
        {1000, 5, 5000, 5000},  // never passes 1000 below 10: minimum 10
        {10, 3, 100, 100},      // few components: minimum 3
        {10, 4, 100, 110},
    };
    for (const Case& c : cases) {
        std::vector<SegComponent> comps;
        for (int i = 0; i < c.small_count; ++i) comps.push_back(Comp(0, 0, c.small_side - 1, c.small_side - 1));
        for (int i = 0; i < c.large_count; ++i) comps.push_back(Comp(0, 0, 19, 19));
        SegComponent* kept = nullptr;
        int n = -1;
        ASSERT_EQ(docseg_filter_components(comps.data(), static_cast<int>(comps.size()), &kept, &n), 0);
        EXPECT_EQ(n, c.kept) << c.small_count << " " << c.small_side;
        tracked_free(kept, __FILE__, __LINE__);
    }
    EXPECT_EQ(docseg_component_passes(Comp(0, 0, 2, 2)), 0);
    EXPECT_EQ(docseg_component_passes(Comp(0, 0, 3, 0)), 1);
}

TEST(SegmentStages, ComponentsOfGivenFigures) {
    const RegionBox figure{100, 100, 600, 500};
    struct Case {
        SegComponent c;
        int excluded;
    } cases[] = {
        {Comp(10, 10, 11, 600), 1},      // 2 x 591: a thin line
        {Comp(10, 10, 11, 400), 0},      // 2 x 391: not thin enough, and small
        {Comp(10, 10, 300, 300), 0},     // small against 300 x 1.25
        {Comp(102, 98, 597, 503), 1},    // the figure, edges within 3
        {Comp(104, 98, 597, 503), 0},    // one edge 4 off
    };
    for (const Case& c : cases) EXPECT_EQ(docseg_component_excluded(c.c, 300, &figure, 1), c.excluded) << c.c.x0;
}

class RegionStages : public testing::Test {
protected:
    PtrList C{}, W{}, L{}, B{}, S{};
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override {
        for (PtrList* l : {&B, &L, &W, &C, &S}) free_line_groups(l);
    }
};

TEST_F(RegionStages, DrawnTextBesideAFigure) {
    ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_TRUE(drawer.ok());
    ocrtest::DrawnPage page = drawer.Draw({U"Text beside a figure", U"on two lines"}, 12, 300, false);
    // A figure: a filled box below the text, its box given in page
    // coordinates of a region placed at (1000, 2000).
    const int fy1 = page.lines[1].y2 + 60;
    page.height = fy1 + 260;
    page.bits.resize(static_cast<size_t>(page.row_bytes) * page.height, 0);
    page.Fill(60, fy1, 460, fy1 + 200);
    LabelRect* rects = nullptr;
    uint16_t count = 0;
    const LabelWindow window{0, 0, static_cast<uint16_t>(page.width - 1), static_cast<uint16_t>(page.height - 1)};
    ASSERT_EQ(clabel_label_window(&rects, &count, page.bits.data(), page.width, page.height, page.row_bytes, nullptr,
                                  nullptr, &window),
              0);
    std::vector<SegComponent> comps;
    for (int i = 0; i < count; ++i) comps.push_back(Comp(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2));
    tracked_free(rects, __FILE__, __LINE__);
    const RegionBox given{1060, static_cast<uint16_t>(2000 + fy1), 1460, static_cast<uint16_t>(2000 + fy1 + 200)};
    ASSERT_EQ(docseg_stages_region(comps.data(), static_cast<int>(comps.size()), page.width, page.height, 300, 2,
                                   &given, 1, 1000, 2000, 0, &C, &W, &L, &B, &S),
              0);
    ASSERT_EQ(S.count, 1);
    EXPECT_EQ(group_at(S, 0)->kind, 0x20);
    EXPECT_EQ(group_at(S, 0)->y1, fy1);
    // The figure's component takes no part: two lines of text, no record
    // over the figure.
    int text_lines = 0;
    for (int i = 0; i < L.count; ++i) {
        const LineGroup* l = group_at(L, i);
        EXPECT_LT(l->y2, fy1);
        text_lines += l->x2 - l->x1 > 100 ? 1 : 0;
    }
    EXPECT_EQ(text_lines, 2);
    ASSERT_GE(B.count, 1);
    for (int i = 0; i < C.count; ++i) EXPECT_LT(group_at(C, i)->y2, fy1);
    // With the new text-block extraction asked for, the lines step is the
    // caller's: the components and the figure segment are ready for it.
    const int components = C.count;
    for (PtrList* l : {&B, &L, &W, &C, &S}) free_line_groups(l);
    EXPECT_EQ(docseg_stages_region(comps.data(), static_cast<int>(comps.size()), page.width, page.height, 300, 2,
                                   &given, 1, 1000, 2000, 1, &C, &W, &L, &B, &S),
              0);
    EXPECT_EQ(C.count, components);
    EXPECT_EQ(S.count, 1);
    EXPECT_EQ(B.count + L.count + W.count, 0);
}

TEST_F(RegionStages, OnlyTinyComponentsGiveEight) {
    const SegComponent comps[] = {Comp(10, 10, 12, 12), Comp(20, 10, 22, 11)};
    EXPECT_EQ(docseg_stages_region(comps, 2, 100, 100, 300, 2, nullptr, 0, 0, 0, 0, &C, &W, &L, &B, &S), 8);
    EXPECT_EQ(C.count + B.count, 0);
}

}  // namespace
