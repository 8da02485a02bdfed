// The common label utilities of the table-frame extractions (frames of a
// window, label erasing and removal, the enclosure count), outline following,
// and the nesting analysis of page labels, on drawn pages.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/NestLabels.h"
#include "ocr/tableocr/SrcCmn/Outline.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <gtest/gtest.h>

#include <vector>

namespace nesttest {

using tabletest::Bitmap;

void Frame(Bitmap& b, int x0, int y0, int x1, int y1) {
    b.Fill(x0, y0, x1, y0);
    b.Fill(x0, y1, x1, y1);
    b.Fill(x0, y0, x0, y1);
    b.Fill(x1, y0, x1, y1);
}

TEST(CmnUtilities, EnclosureRemovalSpecksAndFrames) {
    // A closed frame encloses its inside on four sides; an open bracket on three.
    Bitmap box(24, 16);
    Frame(box, 0, 0, 23, 15);
    EXPECT_EQ(count_enclosing_sides(10, 8, 0, 0 | 0 << 16, 23 | 15 << 16, 0, box.px.data()), 4);
    Bitmap bracket(24, 16);
    bracket.Fill(0, 0, 23, 0);
    bracket.Fill(0, 15, 23, 15);
    bracket.Fill(0, 0, 0, 15);
    EXPECT_EQ(count_enclosing_sides(10, 8, 0, 0, 23 | 15 << 16, 0, bracket.px.data()), 3);
    // Removal keeps the order of the others; an empty list changes nothing.
    std::vector<LblRect> l(6);
    for (int i = 1; i <= 5; ++i) l[i] = LblRect{i, static_cast<uint16_t>(i), 0, static_cast<uint16_t>(i + (i % 2 ? 0 : 5)), 0, 0};
    EXPECT_EQ(lbl_remove_labels(l.data(), 5, nullptr, 0), 5);
    const int32_t gone[2] = {2, 4};
    EXPECT_EQ(lbl_remove_labels(l.data(), 5, gone, 2), 3);
    EXPECT_EQ(l[2].no, 3);
    EXPECT_EQ(l[3].no, 5);
    // Specks: smaller than the mode's speck size both ways (1 in the first mode).
    set_mode_flags(0);
    int32_t specks[6];
    EXPECT_EQ(list_speck_labels(l.data(), 3, specks), 3);
    // Clearing a frame around a window and restoring it gives the image back.
    Bitmap page(64, 20);
    page.Fill(0, 0, 63, 19);
    const std::vector<uint8_t> before = page.px;
    std::vector<uint8_t> save(page.px.size());
    border_save_clear(page.px.data(), 64, 10, 3, 41, 12, save.data());
    EXPECT_FALSE(page.Get(20, 3));
    EXPECT_FALSE(page.Get(9, 6));
    EXPECT_FALSE(page.Get(41, 6));
    EXPECT_TRUE(page.Get(10, 6));
    EXPECT_TRUE(page.Get(40, 6));
    border_restore(page.px.data(), 64, 10, 3, 41, 12, save.data());
    EXPECT_EQ(page.px, before);
    border_clear_image(page.px.data(), 64, 20);
    EXPECT_FALSE(page.Get(5, 0));
    EXPECT_FALSE(page.Get(63, 5));
    EXPECT_TRUE(page.Get(62, 5));
    const int32_t erase[1] = {1};
    std::vector<LblRect> one = {LblRect{}, LblRect{1, 2, 2, 5, 4, 0}};
    erase_labels(one.data(), 0, erase, 1, page.px.data(), 8);
    EXPECT_FALSE(page.Get(3, 3));
    EXPECT_TRUE(page.Get(6, 3));
}

TEST(Outline, TracesOuterOutlinesAndFindsTheirStart) {
    Bitmap b(48, 32);
    b.Fill(5, 4, 20, 12);
    Frame(b, 25, 3, 44, 28);
    uint16_t box[4];
    trace_outline(b.px.data(), 48, 32, 20, 4, 6, 1, box);
    EXPECT_EQ(box[0], 5);
    EXPECT_EQ(box[1], 4);
    EXPECT_EQ(box[2], 20);
    EXPECT_EQ(box[3], 12);
    // Started on the inner edge of the frame the trace is not an outer one;
    // trace_outline then traces the frame's outside.
    EXPECT_EQ(trace_outline_checked(b.px.data(), 48, 32, 26, 10, 2, 1, box), 0);
    trace_outline(b.px.data(), 48, 32, 26, 10, 2, 1, box);
    EXPECT_EQ(box[0], 25);
    EXPECT_EQ(box[2], 44);
    EXPECT_EQ(box[3], 28);
    EXPECT_EQ(find_outline_start(b.px.data(), 48, 25, 3, 44, 28), 44);
    EXPECT_LT(find_outline_start(b.px.data(), 48, 25, 3, 40, 28), 25);
    // A single pixel has no step to make.
    Bitmap dot(16, 8);
    dot.Set(5, 4);
    int x = 5, y = 4, dir = 2;
    EXPECT_EQ(contour_step_in_image(dot.px.data(), 16, 8, &x, &y, &dir, 1), 0);
    EXPECT_EQ(dir, -1);
}

// The nesting analysis of a labelled page with its buffers.
struct Analysis {
    std::vector<uint8_t> work = std::vector<uint8_t>(kLabelWorkBytes);
    std::vector<LblRect> labels = std::vector<LblRect>(4096);
    std::vector<LblRect> boxes = std::vector<LblRect>(kLblWorkBoxes);
    std::vector<int32_t> map = std::vector<int32_t>(kLblMapEntries), rows = std::vector<int32_t>(kLblRowEntries);
    std::vector<LblRegion> regions = std::vector<LblRegion>(kLblRegionEntries);
    std::vector<LblInfo> info;
    std::vector<LblOverlap> overlap;
    std::vector<LblSolo> solo;
    std::vector<LblNest> nest;
    std::vector<int32_t> cross, inside, index, area;
    int count = 0, soloCount = 0, nestCount = 0, rc = -1;
    explicit Analysis(Bitmap& page) {
        LblRect* array = labels.data();
        count = lbefs_xy2_label(page.px.data(), nullptr, work.data(), page.w, 0, 0, page.w - 1, page.h - 1, &count, &array);
        info.resize(count + 1);
        overlap.resize(count + 1);
        solo.resize(count + 1);
        nest.resize(count + 1);
        cross.resize(count + 1);
        inside.resize(count + 1);
        index.resize(count + 1);
        area.resize(count + 1);
        g_lblSortIndex = index.data();
        g_lblArea = area.data();
        LblRect* work2 = boxes.data();
        rc = lbl_label(page.px.data(), nullptr, map.data(), rows.data(), work.data(), page.w, page.h, count, &array,
                       &work2, info.data(), overlap.data(), solo.data(), nest.data(), regions.data(), cross.data(),
                       inside.data(), &soloCount, &nestCount);
    }
    ~Analysis() {
        for (int i = 1; i <= count; ++i) tracked_free(overlap[i].list, "test", 0);
        for (int i = 0; i < nestCount; ++i) tracked_free(nest[i].regions, "test", 0);
    }
};

TEST(NestAnalysis, IsolatedLabelsAreSoloInAscendingArea) {
    Bitmap page(128, 64);
    page.Fill(10, 10, 30, 20);
    page.Fill(50, 10, 52, 12);
    page.Fill(70, 30, 100, 50);
    Analysis a(page);
    ASSERT_EQ(a.rc, 0);
    ASSERT_EQ(a.count, 3);
    EXPECT_EQ(a.soloCount, 3);
    EXPECT_EQ(a.nestCount, 0);
    EXPECT_EQ(a.solo[0].no, 2u);  // the smallest box first
    EXPECT_EQ(a.solo[2].no, 3u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(a.info[i].done, 1);
        EXPECT_EQ(a.info[i].no_list, 1);
        EXPECT_EQ(a.info[i].y1, a.labels[i].y1);  // page rows, the padding row removed
    }
}

TEST(NestAnalysis, ComponentsInsideAFrameAreListedInItsRegions) {
    Bitmap page(128, 96);
    Frame(page, 8, 8, 110, 80);
    page.Fill(20, 20, 40, 30);   // a blob inside the frame
    page.Fill(60, 40, 62, 70);   // a bar inside the frame
    page.Fill(115, 10, 120, 15);  // a blob outside
    Analysis a(page);
    ASSERT_EQ(a.rc, 0);
    ASSERT_EQ(a.count, 4);
    EXPECT_EQ(a.soloCount, 1);
    ASSERT_EQ(a.nestCount, 3);
    // The frame, with the largest box, is analysed last; it lists the two
    // inner components (as references: they were described before it).
    const LblNest& frame = a.nest[2];
    EXPECT_EQ(frame.no, 1u);
    EXPECT_EQ(frame.y1, 8);
    ASSERT_NE(frame.regions, nullptr);
    int refs = 0;
    for (const LblRegion* r = frame.regions; r->kind != 3; ++r) refs += r->kind == 2;
    EXPECT_EQ(refs, 2);
    EXPECT_EQ(a.overlap[1].has_overlap, 1);
    EXPECT_EQ(a.overlap[1].inner_count, 2);
    EXPECT_EQ(a.info[1].done, 1);
}

}  // namespace nesttest
