// Region text-line segmentation on drawn pages: text lines become text
// blocks in reading order, framed text is segmented inside its frame, and
// regions of specks only give nothing to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/FrameCheck.h"
#include "ocr/Ryouiki/RegionResults.h"
#include "ocr/Ryouiki/SegmentLines.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

class SegmentLines : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override {
        region_results_free_lines(&out_);
        OCR_FREE(out_.records);
    }
    // The page in rows of (width + 7) / 8 bytes, as the segmentation reads it.
    static std::vector<uint8_t> Packed(const ocrtest::DrawnPage& p) {
        const int rb = (p.width + 7) / 8;
        std::vector<uint8_t> rows(static_cast<size_t>(rb) * p.height);
        for (int y = 0; y < p.height; ++y)
            std::copy_n(p.bits.begin() + static_cast<long>(y) * p.row_bytes, rb,
                        rows.begin() + static_cast<long>(y) * rb);
        return rows;
    }
    int Run(const ocrtest::DrawnPage& p, int mode) {
        std::vector<uint8_t> rows = Packed(p);
        const std::vector<LabelRect> comps = ryotest::Components(p);
        return doc_segmant_s_run(rows.data(), p.width, p.height, mode, &out_, comps.data(),
                                 static_cast<uint16_t>(comps.size()), p.dpi, &dominant_);
    }
    // The text records (kind 0) in the order written.
    std::vector<RegionRecord> Texts() const {
        std::vector<RegionRecord> v;
        for (int i = 0; i < out_.count; ++i)
            if (out_.records[i].kind == kRegionText) v.push_back(out_.records[i]);
        return v;
    }
    static bool Covers(const RegionRecord& r, const ocrtest::InkBox& b, int tol) {
        return r.x1 <= b.x1 + tol && r.y1 <= b.y1 + tol && r.x2 + tol >= b.x2 && r.y2 + tol >= b.y2;
    }
    RegionResultList out_{};
    int dominant_ = 0;
};

TEST_F(SegmentLines, DrawnLinesBecomeTextBlocks) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_TRUE(drawer.ok());
    struct Case {
        double points;
        int dpi;
        bool vertical;
        int mode;
        uint8_t direction;
    } const cases[] = {{12, 300, false, 0, 0},
                       {10, 300, false, 2, 0},
                       {9, 400, false, 0, 0},
                       {12, 300, true, 1, 1},
                       {12, 300, true, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + (c.vertical ? " vertical" : "") + " mode " + std::to_string(c.mode));
        const ocrtest::DrawnPage page = ryotest::Embed(
            drawer.Draw({U"Reading order matters", U"for every region", U"of a page"}, c.points, c.dpi, c.vertical),
            40);
        ASSERT_EQ(Run(page, c.mode), 0);
        // The dominant size is about the height of a lower-case letter or
        // a capital at this size.
        const int em = static_cast<int>(c.points * c.dpi / 72);
        EXPECT_GT(dominant_, em / 3);
        EXPECT_LT(dominant_, em * 3 / 2);
        const std::vector<RegionRecord> texts = Texts();
        ASSERT_FALSE(texts.empty());
        // Every drawn line lies in one text record of the judged direction.
        for (const ocrtest::InkBox& line : page.lines) {
            int holding = 0;
            for (const RegionRecord& r : texts)
                if (Covers(r, line, 3)) {
                    ++holding;
                    EXPECT_EQ(r.direction, c.direction);
                    EXPECT_EQ(r.subkind, 15);
                }
            EXPECT_EQ(holding, 1) << line.x1 << "," << line.y1;
        }
        // Reading order: the first text record holds the first drawn line.
        EXPECT_TRUE(Covers(texts.front(), page.lines.front(), 3));
        region_results_free_lines(&out_);
        OCR_FREE(out_.records);
        out_ = {};
    }
}

TEST_F(SegmentLines, SpecksOnlyAreNothingToDo) {
    ocrtest::DrawnPage page;
    page.width = 200, page.height = 100, page.row_bytes = 32, page.dpi = 300;
    page.bits.assign(static_cast<size_t>(page.row_bytes) * page.height, 0);
    for (int i = 0; i < 10; ++i) page.Fill(10 + i * 15, 20, 12 + i * 15, 22);  // 3 x 3 each
    RegionRecord untouched{};
    out_.records = nullptr;
    out_.count = 7;
    EXPECT_EQ(Run(page, 0), 8);
    EXPECT_EQ(out_.records, nullptr);
    EXPECT_EQ(out_.count, 7);
    out_ = {};
    (void)untouched;
}

TEST_F(SegmentLines, AFailedTableTestReleasesTheResult) {
    // A ruled grid is a large candidate area; its frame test runs the table
    // extraction, which fails without the table library loaded (0x20010):
    // its code comes back and the result list is released.
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ocrtest::DrawnPage page = ryotest::Embed(drawer.Draw({U"Above the grid", U"", U"", U"", U""}, 12, 300, false), 40);
    const int top = page.lines[0].y2 + 60, left = 60, w = 150, h = 70;
    for (int r = 0; r <= 2; ++r) page.Fill(left, top + r * h, left + 3 * w, top + r * h + 2);
    for (int k = 0; k <= 3; ++k) page.Fill(left + k * w, top, left + k * w + 2, top + 2 * h + 2);
    EXPECT_EQ(Run(page, 0), 0x20010);
    EXPECT_EQ(out_.records, nullptr);
    EXPECT_EQ(out_.count, 0);
}

// A frame check double: the first call checks as the engine's and then
// reports one framed text area over the page holding every component (so
// that a second pass runs, which this build reaches no other way: framed
// areas go through the table extraction, not carried here); every later
// call answers 8.
thread_local int frame_checks = 0;
int FrameCheckThenNothing(const LabelRect* components, uint16_t count, AreaSet* set, LabelRect* inside,
                          uint16_t* inside_count, int direction_mode, int resolution, int width, int height,
                          int max_nesting) {
    if (frame_checks++ > 0) return 8;
    if (int rc = ry_frame_check(components, count, set, inside, inside_count, direction_mode, resolution, width,
                                height, max_nesting))
        return rc;
    AreaList& text = set->lists[3];
    if (!text.entries) text.entries = static_cast<AreaEntry*>(OCR_CALLOC(1, sizeof(AreaEntry)));
    if (!text.entries) return 1;
    text.entries[0] = {0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1), 3, 0};
    text.count = 1;
    std::copy_n(components, count, inside);
    *inside_count = count;
    return 0;
}

TEST_F(SegmentLines, AFrameCheckAnsweringNothingInALaterPassLeavesAnEmptyResult) {
    // The first pass writes the records of the page's lines; the frame
    // check of the second answers 8.
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnPage page = ryotest::Embed(drawer.Draw({U"Some lines of", U"text on a page"}, 12, 300, false), 40);
    frame_checks = 0;
    doc_segmant_s_set_frame_check(FrameCheckThenNothing);
    const int rc = Run(page, 0);
    doc_segmant_s_set_frame_check(nullptr);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(frame_checks, 2);
    EXPECT_NE(out_.records, nullptr);  // the caller's, empty
    EXPECT_EQ(out_.count, 0);
    for (int i = 0; i < out_.capacity; ++i) EXPECT_EQ(out_.records[i].kind, 0) << i;
    // The same page with the engine's frame check throughout keeps its text.
    region_results_free_lines(&out_);
    OCR_FREE(out_.records);
    out_ = {};
    ASSERT_EQ(Run(page, 0), 0);
    EXPECT_FALSE(Texts().empty());
}

}  // namespace
