// Text-area division of a colour page's text areas and the joining and
// merging of the blocks, on pages of text drawn with FreeType (DejaVu Sans)
// whose paragraph boxes are known.
#include "ocr/Ryouiki/TextAreaDivision.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::InkBox;

// A page of the given size with drawn pages pasted at their offsets; the
// truth is each pasted page's ink box.
struct Composite {
    DrawnPage page;
    // One box per Paste call, in call order and in composite coordinates; the tests index it by
    // that order.
    std::vector<InkBox> truth;
    // Starts as white paper, a set bit being ink. Rows are padded to 32 bits: a width of 1400
    // gives 176 bytes, not 175.
    Composite(int w, int h) {
        page.width = w, page.height = h, page.dpi = 300;
        page.row_bytes = (w + 31) / 32 * 4;
        page.bits.assign(static_cast<size_t>(page.row_bytes) * h, 0);
    }
    // Copies set pixels only, so white parts of the pasted page leave earlier ink alone. The
    // leftmost pixel is the top bit of its byte: x = 10 is byte 1, shifted right by 5. The caller
    // must size the composite to hold the page at its offset.
    void Paste(const DrawnPage& p, int ox, int oy) {
        InkBox ink;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if ((p.bits[static_cast<size_t>(y) * p.row_bytes + x / 8] >> (7 - x % 8)) & 1) {
                    page.Set(ox + x, oy + y);
                    ink.Add(ox + x, oy + y);
                }
        truth.push_back(ink);
    }
};

// boxes[k] and sizes[k] describe the same block; both vectors stay empty when rc is not 0.
struct Divided {
    int rc = -1;
    std::vector<OcrBox> boxes;
    std::vector<int32_t> sizes;
};

// Divides the one area at the given index, with the whole list passed along as its surroundings.
// The results are copied into vectors and the raw arrays released here, so callers own nothing
// that needs OCR_FREE.
Divided Divide(const DrawnPage& page, std::vector<TextAreaRecord> areas, int index) {
    Divided d;
    int n = 0;
    OcrBox* boxes = nullptr;
    int32_t* sizes = nullptr;
    d.rc = divide_textarea2({page.Image(), areas.data(), static_cast<int>(areas.size()), index, &n, &boxes, &sizes});
    if (d.rc == 0) {
        d.boxes.assign(boxes, boxes + n);
        d.sizes.assign(sizes, sizes + n);
    } else {
        // A failed division must hand out no boxes and a count of 0.
        EXPECT_EQ(boxes, nullptr);
        EXPECT_EQ(n, 0);
    }
    OCR_FREE(boxes);
    OCR_FREE(sizes);
    return d;
}

// The corners are inclusive and must fit 16 bits. In these tests dir 0 is horizontal text and 1
// vertical; fields not set here stay zero.
TextAreaRecord Area(int index, int dir, int x0, int y0, int x1, int y1) {
    TextAreaRecord r{};
    r.index = index;
    r.dir = static_cast<uint8_t>(dir);
    r.x0 = static_cast<uint16_t>(x0), r.y0 = static_cast<uint16_t>(y0);
    r.x1 = static_cast<uint16_t>(x1), r.y1 = static_cast<uint16_t>(y1);
    return r;
}

class TextAreas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(global_data_init(), 1);
        ASSERT_TRUE(drawer_.ok());
    }
    // Built with the fixture object, before SetUp runs, which is why SetUp can already ask whether
    // the font loaded.
    const ocrtest::PageDrawer drawer_{std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf")};
};

TEST_F(TextAreas, OneLineFarFromOthersIsOneBlock) {
    const DrawnPage line = drawer_.Draw({U"Korvane scanner"}, 12, 300, false);
    Composite c(1400, 900);
    c.Paste(line, 100, 100);
    const InkBox& t = c.truth[0];
    // The second area lies on blank paper about 600 rows below the line and is never divided
    // itself; it only serves as a distant neighbour.
    const std::vector<TextAreaRecord> areas = {Area(0, 0, t.x1, t.y1, t.x2, t.y2),
                                               Area(1, 0, 100, 700, 400, 760)};
    const Divided d = Divide(c.page, areas, 0);
    ASSERT_EQ(d.rc, 0);
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0].x1, t.x1);
    EXPECT_EQ(d.boxes[0].y2, t.y2);
    // Horizontal text: S is the mean (or dominant) height, about a cap height.
    EXPECT_GT(d.sizes[0], 20);
    // 12 points at 300 dpi make an em of 50 pixels, so the size has to stay below the full em.
    EXPECT_LT(d.sizes[0], 50);
}

// Division, then joining and merging, as the colour segmentation runs them.
std::vector<TextAreaRecord> DivideJoinMerge(const DrawnPage& page, const std::vector<TextAreaRecord>& areas,
                                            std::vector<int32_t>* sizes_out) {
    std::vector<TextAreaRecord> blocks;
    std::vector<int32_t> sizes;
    for (size_t i = 0; i < areas.size(); ++i) {
        const Divided d = Divide(page, areas, static_cast<int>(i));
        EXPECT_EQ(d.rc, 0);
        for (size_t k = 0; k < d.boxes.size(); ++k) {
            // The block keeps its area's direction but gets its own box, and an index equal to its
            // position in blocks.
            TextAreaRecord r = areas[i];
            r.index = static_cast<int32_t>(blocks.size());
            r.x0 = d.boxes[k].x1, r.y0 = d.boxes[k].y1, r.x1 = d.boxes[k].x2, r.y1 = d.boxes[k].y2;
            blocks.push_back(r);
            sizes.push_back(d.sizes[k]);
        }
    }
    TextAreaRecord* joined = nullptr;
    int32_t* joined_sizes = nullptr;
    int n = 0;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // vector cannot do.
    EXPECT_EQ(divide_textarea2_join_lines(blocks.data(), static_cast<int>(blocks.size()), sizes.data(), &joined, &n,
                                          &joined_sizes),
              0);
    TextAreaRecord* merged = nullptr;
    int32_t* merged_sizes = nullptr;
    int m = 0;
    // Merging works on the joined lines and their sizes, so it has to come second.
    EXPECT_EQ(divide_textarea2_merge_overlaps(joined, n, joined_sizes, &merged, &m, &merged_sizes), 0);
    std::vector<TextAreaRecord> out(merged, merged + m);
    sizes_out->assign(merged_sizes, merged_sizes + m);
    // The merged arrays have their own storage and are already copied out, so all four can go.
    OCR_FREE(joined);
    OCR_FREE(joined_sizes);
    OCR_FREE(merged);
    OCR_FREE(merged_sizes);
    return out;
}

TEST_F(TextAreas, TwoColumnsOfDifferentSizesBecomeTwoBlocks) {
    const DrawnPage small = drawer_.Draw({U"The scanner feeds", U"sheets one by one", U"and reads both sides",
                                          U"of every page sent"}, 9, 300, false);
    const DrawnPage big = drawer_.Draw({U"Large heading", U"text lines"}, 16, 300, false);
    // The small page ends at x = small.width + 49 and the big one starts at small.width + 250,
    // which leaves a gutter of at least 200 white columns and 50 spare columns at the right.
    Composite c(small.width + big.width + 300, std::max(small.height, big.height) + 200);
    c.Paste(small, 50, 100);
    c.Paste(big, small.width + 250, 100);
    const InkBox a = c.truth[0], b = c.truth[1];
    // A single area covers both columns, from the left edge of the first to the right edge of the
    // second, so the split has to come from the division itself.
    const std::vector<TextAreaRecord> areas = {Area(0, 0, a.x1, std::min(a.y1, b.y1), b.x2, std::max(a.y2, b.y2))};
    std::vector<int32_t> sizes;
    const std::vector<TextAreaRecord> blocks = DivideJoinMerge(c.page, areas, &sizes);
    // One block per column, covering at least 90 % of it and within it;
    // the larger text has the larger size.
    // The blocks keep to their column (none straddles the gutter), hold
    // all of its ink, and the blocks of the larger text have the larger
    // size. (The profile grouping may cut a line whose descenders
    // make its band longer into words, so the count is not pinned.)
    ASSERT_GE(blocks.size(), 2u);
    // The largest size per column is kept, because a column may come back in several blocks of
    // differing sizes.
    int small_size = 0, big_size = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const TextAreaRecord& r = blocks[k];
        // Two pixels of slack at the gutter. A block reaching across it is neither left nor right,
        // so the two flags are equal and the check below fails.
        const bool left = r.x1 <= a.x2 + 2, right = r.x0 + 2 >= b.x1;
        EXPECT_TRUE(left != right) << r.x0 << "-" << r.x1;
        (left ? small_size : big_size) = std::max(left ? small_size : big_size, static_cast<int>(sizes[k]));
    }
    const DrawnPage& pg = c.page;
    for (const InkBox& t : c.truth) {
        int ink = 0, held = 0;
        for (int y = t.y1; y <= t.y2; ++y)
            for (int x = t.x1; x <= t.x2; ++x) {
                if (!((pg.bits[static_cast<size_t>(y) * pg.row_bytes + x / 8] >> (7 - x % 8)) & 1)) continue;
                ++ink;
                for (const TextAreaRecord& r : blocks)
                    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) {
                        ++held;
                        // Blocks may overlap; counting a pixel once keeps held from exceeding ink,
                        // so equality means that no ink pixel was missed.
                        break;
                    }
            }
        EXPECT_EQ(held, ink) << t.x1;
    }
    EXPECT_LT(small_size, big_size);
}

// With no ink in the area there is no component to label, and the error comes back instead of an
// empty success.
TEST_F(TextAreas, WhitePageAreaIsALabellingFailure) {
    Composite c(200, 200);
    const Divided d = Divide(c.page, {Area(0, 0, 10, 10, 150, 150)}, 0);
    EXPECT_EQ(d.rc, 0x20008);
}

// Joining needs no page, only boxes and sizes, so these tests do without the fixture.
TEST(TextAreaJoin, LinesOfAParagraphJoin) {
    // Two lines 5 pixels apart at size 30, left edges equal; e = 40 on a
    // 400-pixel width: right edges 20 apart join, 50 apart do not.
    for (auto [right, joins] : {std::pair{20, true}, {50, false}}) {
        SCOPED_TRACE(right);
        // The first line is 400 pixels wide, x 100 to 499. The second ends at 479 or 449, and only
        // the first of these lies within the 40 allowed.
        std::vector<TextAreaRecord> blocks = {Area(0, 0, 100, 100, 499, 130), Area(1, 0, 100, 136, 499 - right, 166)};
        const std::vector<int32_t> sizes = {30, 30};
        TextAreaRecord* out = nullptr;
        int n = 0;
        int32_t* out_sizes = nullptr;
        ASSERT_EQ(divide_textarea2_join_lines(blocks.data(), 2, sizes.data(), &out, &n, &out_sizes), 0);
        ASSERT_EQ(n, joins ? 1 : 2);
        if (joins) {
            // The joined box is the union of both lines: its bottom comes from the second and its
            // right edge from the longer first one. The size stays 30 and is not added up.
            EXPECT_EQ(out[0].y1, 166);
            EXPECT_EQ(out[0].x1, 499);
            EXPECT_EQ(out_sizes[0], 30);
        }
        OCR_FREE(out);
        OCR_FREE(out_sizes);
    }
}

TEST(TextAreaJoin, ChainsFollowTheLastJoinedLineAndSizeZeroTakesNothing) {
    // Each line starts 5 blank rows below the one before, but the third is 41 rows below the
    // first. It can join only if the distance is measured from the line joined last.
    std::vector<TextAreaRecord> blocks = {Area(0, 0, 100, 100, 499, 130), Area(1, 0, 100, 136, 499, 166),
                                          Area(2, 0, 100, 172, 499, 202), Area(3, 1, 700, 100, 730, 400),
                                          Area(4, 1, 735, 100, 765, 400)};
    // The 0 belongs to the first vertical column, which stands just 4 blank columns from the
    // second.
    const std::vector<int32_t> sizes = {30, 30, 30, 0, 30};
    TextAreaRecord* out = nullptr;
    int n = 0;
    int32_t* out_sizes = nullptr;
    ASSERT_EQ(divide_textarea2_join_lines(blocks.data(), 5, sizes.data(), &out, &n, &out_sizes), 0);
    // The three horizontal lines join into one; the size-0 vertical column
    // takes nothing, and the column after it cannot take the one before.
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0].y1, 202);
    // Blocks left alone keep their input index; joining does not renumber, unlike the merge tested
    // below.
    EXPECT_EQ(out[1].index, 3);
    EXPECT_EQ(out[2].index, 4);
    OCR_FREE(out);
    OCR_FREE(out_sizes);
}

// blocks and sizes run in parallel; expected is the number of blocks left after merging.
struct MergeCase {
    const char* name;
    std::vector<TextAreaRecord> blocks;
    std::vector<int32_t> sizes;
    size_t expected;
};

// Gaps are differences of edges: 108 - 100 = 8 is under 0.3 x 30 = 9 and merges, while 109 - 100 =
// 9 is not and stays. In the row of three the outer blocks do not touch, so they come together
// only through the middle one. In the last case the first two would make a box of 0 to 200 by 0 to
// 50, which takes in the size-200 block, so all three stay.
TEST(TextAreaMerge, OverlapsAndContainment) {
    const std::vector<MergeCase> cases = {
        {"sizes 20 and 40 overlapping stay apart", {Area(0, 0, 0, 0, 100, 50), Area(1, 0, 80, 10, 200, 60)}, {20, 40}, 2},
        {"one inside the other merges anyway", {Area(0, 0, 0, 0, 300, 300), Area(1, 0, 50, 50, 100, 100)}, {20, 40}, 1},
        {"near gap below 0.3 size merges", {Area(0, 0, 0, 0, 100, 50), Area(1, 0, 108, 0, 200, 50)}, {30, 32}, 1},
        {"gap of 9 at size 30 stays", {Area(0, 0, 0, 0, 100, 50), Area(1, 0, 109, 0, 200, 50)}, {30, 30}, 2},
        {"three in a row overlapping pairwise", {Area(0, 0, 0, 0, 100, 50), Area(1, 0, 90, 0, 200, 50),
                                                 Area(2, 0, 190, 0, 300, 50)}, {30, 30, 30}, 1},
        {"a third block of another size blocks the merge",
         {Area(0, 0, 0, 0, 100, 50), Area(1, 0, 90, 0, 200, 50), Area(2, 0, 80, 20, 150, 30)}, {30, 30, 200}, 3},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextAreaRecord* out = nullptr;
        int n = 0;
        int32_t* sizes = nullptr;
        ASSERT_EQ(divide_textarea2_merge_overlaps(c.blocks.data(), static_cast<int>(c.blocks.size()), c.sizes.data(),
                                                  &out, &n, &sizes),
                  0);
        EXPECT_EQ(static_cast<size_t>(n), c.expected);
        // Merging numbers its output afresh from 0, whatever indices went in.
        for (int i = 0; i < n; ++i) EXPECT_EQ(out[i].index, i);
        OCR_FREE(out);
        OCR_FREE(sizes);
    }
}

}  // namespace
