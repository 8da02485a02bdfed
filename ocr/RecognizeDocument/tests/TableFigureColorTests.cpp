// Tables, figures and line blocks of colour pages drawn by code: a figure,
// a horizontal and a vertical ruled line among text-sized marks; the figure
// size limit; a page of specks; stop requests; stamps on the same step.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TableFigureColor.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/TableResult.h"

namespace {

using doctest_pages::ColourPage;
using doctest_pages::NewNode;

class TableFigureColorTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the steps below never run on
    // global data that failed to initialise.
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
};

// Rows of text-sized marks (20 x 24, gaps of 12) over a band of the page.
void DrawText(ColourPage& page, int x1, int y1, int x2, int y2) {
    // A mark is drawn only if it fits whole. For the band 60..300 the rows start at 60, 100, up to
    // 260 (260 + 24 = 284); a row at 300 would end outside the band. The step of 40 leaves 16
    // blank pixel rows between marks, the step of 32 leaves 12 columns.
    for (int y = y1; y + 24 <= y2; y += 40)
        for (int x = x1; x + 20 <= x2; x += 32) page.Fill(x, y, x + 19, y + 23, 0x202020, true);
}

struct Found {
    uint32_t kind;
    OcrBox box;
};

// Kinds and boxes are copied by value, so the list does not depend on the tree staying alive. It
// keeps the order of the root's block array.
std::vector<Found> Blocks(const DocNode* root) {
    std::vector<Found> out;
    for (uint32_t i = 0; i < root->block_count; ++i) out.push_back({root->blocks[i]->kind, root->blocks[i]->box});
    return out;
}

TEST_F(TableFigureColorTest, FindsFiguresAndRuledLines) {
    {
        // Figures only: no candidate is looked up in the table library.
        const int engine = 2;
        ColourPage page(800, 800);
        DrawText(page, 60, 60, 700, 300);
        // Inner radius 0 makes the ring a filled disc: centre (300, 450) with radius 100 spans
        // 200..400 by 350..550, the box expected below.
        page.Ring(300, 450, 0, 100, 0x3060C0);             // figure 201 x 201
        page.Fill(100, 640, 700, 642, 0x000000, true);     // horizontal rule
        page.Fill(750, 100, 752, 700, 0x000000, true);     // vertical rule
        OcrBitImage image = page.Image();
        DocumentOptions options{};
        options.size = sizeof options;
        // Bit 0x20, which the stamp test adds to these flags, is absent here, so the stamp pointer
        // has to stay null.
        options.flags = 0x7;
        DocNode* root = NewNode({0, 0, 799, 799});
        int32_t stop = 0;
        TableResultList cells{};
        OcrBox* stamps = nullptr;
        ASSERT_EQ(table_figure_color(page.dib.data(), image, &options, root, &stop, &cells, nullptr, &stamps, engine), 0u);
        EXPECT_EQ(stop, 0);
        EXPECT_EQ(stamps, nullptr);  // stamp removal not asked for
        const auto blocks = Blocks(root);
        // The kind must match exactly, while each box side may be off by one pixel. The search
        // ignores block order, so the checks do not depend on the order in which figures and rules
        // are appended.
        const auto has = [&](uint32_t kind, int x1, int y1, int x2, int y2) {
            return std::any_of(blocks.begin(), blocks.end(), [&](const Found& f) {
                return f.kind == kind && std::abs(f.box.x1 - x1) <= 1 && std::abs(f.box.y1 - y1) <= 1 &&
                       std::abs(f.box.x2 - x2) <= 1 && std::abs(f.box.y2 - y2) <= 1;
            });
        };
        EXPECT_TRUE(has(kDocBlockFigure, 200, 350, 400, 550));
        EXPECT_TRUE(has(4, 100, 640, 700, 642));
        EXPECT_TRUE(has(5, 750, 100, 752, 700));
        // Together with the three matches above, the exact count shows that no text mark became a
        // block of its own.
        EXPECT_EQ(blocks.size(), 3u);
        for (uint32_t i = 0; i < root->block_count; ++i) EXPECT_EQ(root->blocks[i]->direction, 255);
        table_result_free(&cells);
        free_layout_tree(nullptr, root);
    }
}

TEST_F(TableFigureColorTest, ATableLookUpThatFailsEndsTheStep) {
    // The first generation asks the table library for each candidate's
    // frame; without the library that fails, and the step ends with the
    // failure folded into the segmentation category, nothing appended.
    ColourPage page(800, 800);
    DrawText(page, 60, 60, 700, 300);
    page.Ring(300, 450, 0, 100, 0x3060C0);
    OcrBitImage image = page.Image();
    DocumentOptions options{};
    options.size = sizeof options;
    DocNode* root = NewNode({0, 0, 799, 799});
    int32_t stop = 0;
    // The expected codes below hold only while no table library is loaded. The assertion stops the
    // test early if something else in the process has loaded one.
    ASSERT_EQ(tableocr_module, nullptr);
    EXPECT_EQ(table_figure_color(page.dib.data(), image, &options, root, &stop, nullptr, nullptr, nullptr, 0),
              0x40000u | 0x20010u);
    EXPECT_EQ(root->block_count, 0u);
    // The cell step must report the same combined code, 0x60010, as the direct call. The same root
    // can be used again because the failed call left it without blocks.
    EXPECT_EQ(new_table_cell_step(page.dib.data(), image, nullptr, &options, root, &stop, nullptr, nullptr, 0),
              0x40000u | 0x20010u);
    free_layout_tree(nullptr, root);
}

TEST_F(TableFigureColorTest, FigureSizeLimitAtTheResolution) {
    struct Case {
        // The limit is inclusive and does not grow in proportion to the resolution: 120 pixels
        // pass at 300 dpi, and 180, not 240, are enough at 600 dpi. Each passing size is paired
        // with one a single pixel smaller.
        int size, dpi;
        bool figure;
    } cases[] = {{120, 300, true}, {119, 300, false}, {180, 600, true}, {179, 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.dpi);
        ColourPage page(700, 700, 0xFFFFFF, c.dpi);
        DrawText(page, 60, 60, 600, 200);
        // Fill takes inclusive corners, so size 120 covers 100..219, exactly 120 pixels. An end of
        // 100 + size would shift both sides of the limit by one.
        page.Fill(100, 300, 99 + c.size, 299 + c.size, 0x3060C0, true);
        page.Fill(400, 300, 400 + 170, 300 + 170, 0x3060C0, true);  // the largest mean extent
        OcrBitImage image = page.Image();
        DocumentOptions options{};
        options.size = sizeof options;
        DocNode* root = NewNode({0, 0, 699, 699});
        int32_t stop = 0;
        ASSERT_EQ(table_figure_color(page.dib.data(), image, &options, root, &stop, nullptr, nullptr, nullptr, 2), 0u);
        bool found = false;
        // The left edge must be exactly 100, so the second square at x = 400 cannot pass for the
        // one under test.
        for (const Found& f : Blocks(root)) found = found || (f.kind == kDocBlockFigure && f.box.x1 == 100);
        EXPECT_EQ(found, c.figure);
        free_layout_tree(nullptr, root);
    }
}

TEST_F(TableFigureColorTest, SpecksOnlyGiveNothingToClassify) {
    ColourPage page(200, 200);
    // The specks are 3 x 3 pixels with 6 blank pixels between them, well below the size of the
    // marks DrawText makes.
    for (int y = 10; y < 190; y += 9)
        for (int x = 10; x < 190; x += 9) page.Fill(x, y, x + 2, y + 2, 0, true);
    OcrBitImage image = page.Image();
    DocNode* root = NewNode({0, 0, 199, 199});
    int32_t stop = 0;
    // The result is the separate code 8, not 0 and not the look-up failure 0x60010, so a caller
    // can tell a page without candidates from both. The null options pointer is accepted on this
    // path.
    EXPECT_EQ(table_figure_color(page.dib.data(), image, nullptr, root, &stop, nullptr, nullptr, nullptr, 0), 8u);
    EXPECT_EQ(root->block_count, 0u);
    free_layout_tree(nullptr, root);
}

// The progress callback is a plain function without a context argument, so the counter and the
// stopping point are shared through globals. Both must be set before each run, or counts from the
// previous run would carry over.
int32_t g_calls = 0, g_stop_at = 0;
int32_t StopAt(ProgressEvent* e) {
    EXPECT_EQ(e->kind, 1u);
    // A return of 1 lets the step go on and 0 asks it to stop. With g_stop_at = 3, calls one and
    // two return 1 and the third returns 0; further calls would also return 0, so a request is not
    // withdrawn.
    return ++g_calls >= g_stop_at ? 0 : 1;
}

TEST_F(TableFigureColorTest, AStopRequestEndsTheStepWithoutError) {
    // Stopping at the fourth call works only if the step reports progress at least four times on
    // this page. With fewer reports, stop would stay 0 and the check below would fail.
    for (int at : {1, 2, 3, 4}) {
        SCOPED_TRACE(at);
        ColourPage page(400, 400);
        page.Fill(100, 100, 300, 300, 0x3060C0, true);
        DrawText(page, 40, 320, 360, 390);
        OcrBitImage image = page.Image();
        DocumentOptions options{};
        options.size = sizeof options;
        options.progress = StopAt;
        g_calls = 0;
        g_stop_at = at;
        DocNode* root = NewNode({0, 0, 399, 399});
        int32_t stop = 0;
        EXPECT_EQ(table_figure_color(page.dib.data(), image, &options, root, &stop, nullptr, nullptr, nullptr, 0), 0u);
        // Since the return value is 0 as for a finished step, the stop flag is what tells the
        // caller that the work was cut short.
        EXPECT_EQ(stop, 1);
        EXPECT_EQ(root->block_count, 0u);
        free_layout_tree(nullptr, root);
    }
}

TEST_F(TableFigureColorTest, StampsAreDetectedOnThePageRootOnly) {
    ColourPage page(400, 300);
    DrawText(page, 40, 40, 360, 120);
    // Centre (200, 200) and outer radius 40 give a ring reaching from 160 to 240 on both axes,
    // which is where the expected x1 and y2 come from.
    page.Ring(200, 200, 30, 40, 0xD02020);
    OcrBitImage image = page.Image();
    DocumentOptions options{};
    options.size = sizeof options;
    options.flags = 0x27;
    DocNode* root = NewNode({0, 0, 399, 299});
    int32_t stop = 0;
    OcrBox* stamps = nullptr;
    ASSERT_EQ(new_table_cell_step(page.dib.data(), image, nullptr, &options, root, &stop, nullptr, &stamps, 0), 0u);
    ASSERT_NE(stamps, nullptr);
    EXPECT_EQ(stamps[0].x1, 160);
    EXPECT_EQ(stamps[0].y2, 240);
    // One ring gives one entry, and the entry after it is zero in x2, which marks the end of the
    // list because no count is returned.
    EXPECT_EQ(stamps[1].x2, 0);
    // The caller owns the list. The pointer keeps its old address after this, so the null check
    // after the second call also shows that the step resets it when it does not look for stamps.
    OCR_FREE(stamps);
    DocBlock owner{};
    // An owning block makes this node something other than the page root, although its box equals
    // the page's.
    DocNode* inner = NewNode({0, 0, 399, 299}, &owner);
    ASSERT_EQ(new_table_cell_step(page.dib.data(), image, nullptr, &options, inner, &stop, nullptr, &stamps, 0), 0u);
    EXPECT_EQ(stamps, nullptr);
    free_layout_tree(nullptr, root);
    free_layout_tree(nullptr, inner);
}

}  // namespace
