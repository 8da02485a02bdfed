// The out-of-memory paths of red stamps, the tables and figures of colour
// pages, their frame records and the separator sorting, beside the
// allocator stand-in that fails one chosen allocation: every failing run
// reports out of memory, the caller's records stay usable and nothing
// leaks (the sanitizer's leak check).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RedStamp.h"
#include "ocr/RecognizeDocument/TableFigureColor.h"
#include "ocr/RecognizeDocument/TableFrame.h"
#include "ocr/RecognizeDocument/TableReanalysis.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/Ryouiki/AreaDiscretionColor.h"
#include "ocr/Ryouiki/tests/OomRuns.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/kkcall/ColorTableExtract.h"
#include "platform/module/Module.h"

namespace {

using doctest_pages::ColourPage;
using doctest_pages::NewNode;

// Runs each operation again and again with a different allocation failing, and checks after every
// run that the outputs are either complete or in their documented failed state. Bodies given to
// EveryFailure receive the number of the allocation to fail, arm it with memctl_fail_at just
// before the call under test, read memctl_allocations and disarm with -1; they return whether the
// call succeeded and how many allocations it made. Bodies given to EveryTrackedFailure arm nothing
// themselves and return only success. Both give back a number of failure points, which the tests
// check so that a loop that never failed anything cannot pass.
struct StampTableOutOfMemory : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
        ASSERT_EQ(global_data_init(), 1);
    }
};

// Text marks, a figure, a rule and a red seal on one page.
ColourPage DrawnPage() {
    // The marks are 20 by 24 pixels in four rows (y 40, 80, 120, 160; a row at 200 would end past
    // the limit) of sixteen (x 40 to 520 in steps of 32), which leaves 12 pixels between
    // neighbours and 16 between rows.
    ColourPage page(600, 600);
    for (int y = 40; y + 24 <= 200; y += 40)
        for (int x = 40; x + 20 <= 560; x += 32) page.Fill(x, y, x + 19, y + 23, 0x202020, true);
    page.Ring(200, 380, 0, 90, 0x3060C0);
    page.Fill(40, 520, 560, 522, 0x000000, true);
    page.Ring(450, 380, 40, 50, 0xD01818);
    return page;
}

TEST_F(StampTableOutOfMemory, TablesFiguresAndStampsOfAColourPage) {
    ColourPage page = DrawnPage();
    OcrBitImage image = page.Image();
    const OcrBox excluded[] = {{40, 40, 59, 63}};  // one text mark: the labelled window is a copy
    // The image only points at the local array, so the array has to outlive all the runs below.
    image.exclusions = excluded;
    image.exclusion_count = 1;
    DocumentOptions options{};
    options.size = sizeof options;
    options.flags = 0x27;
    const long points = ryotest::EveryFailure([&](long n) {
        // The root is made before the failure is armed, so the failing allocation falls in the
        // call under test and not in the setup. For the same reason the count is read and the
        // failure disarmed before any check, as a failing EXPECT may allocate too.
        DocNode* root = NewNode({0, 0, 599, 599});
        int32_t stop = 0;
        OcrBox* stamps = nullptr;
        memctl_fail_at(n);
        const uint32_t rc = table_figure_color(page.dib.data(), image, &options, root, &stop, nullptr, nullptr, &stamps, 2);
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        EXPECT_TRUE(rc == 0 || rc == 0x10001u) << std::hex << rc;
        if (rc == 0) {
            // The seal is not one of the two blocks; it comes back through stamps, an array that
            // the caller has to free.
            EXPECT_EQ(root->block_count, 2u);  // the figure and the horizontal rule
            EXPECT_NE(stamps, nullptr);
        } else {
            EXPECT_EQ(stamps, nullptr);
        }
        OCR_FREE(stamps);
        // The root belongs to the caller whether the call succeeded or not, and is released with
        // any blocks it gained before a failure.
        free_layout_tree(nullptr, root);
        return ryotest::Outcome{rc == 0, made};
    });
    EXPECT_GT(points, 5);
}

TEST_F(StampTableOutOfMemory, StampsCutOutAndPastedBack) {
    // Two seals cut out through the form library's double, then pasted back
    // into a 1-bit page: a failing cut-out releases the stamps taken so far
    // and returns 0, a failing paste leaves the page as it was.
    const plat::HMODULE lib = plat::LoadLibraryA(KORVANE_STAMP_FORM_DOUBLE);
    ASSERT_NE(lib, nullptr);
    // Called once the double is in the process; at the end the order is reversed, with
    // form_recognition_release before the library is unloaded.
    form_recognition_load();
    ColourPage page(240, 120);
    page.Ring(60, 60, 20, 28, 0xD01818);
    page.Ring(180, 60, 20, 28, 0xD01818);
    const long points = ryotest::EveryFailure([&](long n) -> ryotest::Outcome {
        // Each run cuts from its own copy, so page.dib keeps both seals for the next run and for
        // the cut-out that feeds the paste below.
        std::vector<uint8_t> dib = page.dib;
        // No count is passed to extract_stamps: the all-zero box ends the list, so two stamps are
        // expected from three entries.
        OcrBox boxes[] = {{20, 20, 100, 100}, {140, 20, 220, 100}, {0, 0, 0, 0}};
        StampList list{};
        memctl_fail_at(n);
        const int ok = extract_stamps(dib.data(), 300, &list, boxes);
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        // All or nothing: when the second stamp fails, the first must not remain in the list
        // either.
        EXPECT_EQ(list.count, ok ? 2u : 0u);
        EXPECT_EQ(list.entries == nullptr, !ok);
        free_stamp_images(&list);
        return ryotest::Outcome{ok == 1, made};
    });
    EXPECT_GT(points, 3);
    std::vector<uint8_t> dib = page.dib;
    OcrBox boxes[] = {{20, 20, 100, 100}, {140, 20, 220, 100}, {0, 0, 0, 0}};
    StampList list{};
    // Done with no failure armed, to give the paste runs one complete list that they share.
    ASSERT_EQ(extract_stamps(dib.data(), 300, &list, boxes), 1);
    ColourPage bits(240, 120);
    OcrBitImage image = bits.Image();
    const long pastes = ryotest::EveryTrackedFailure([&] {
        // The image writes into bits.ink, so ink left by an earlier successful paste would make a
        // failed one look as if it had drawn something.
        std::fill(bits.ink.begin(), bits.ink.end(), 0);
        const int ok = restore_stamp_images(&image, &list);
        const bool inked = std::any_of(bits.ink.begin(), bits.ink.end(), [](uint8_t b) { return b != 0; });
        EXPECT_EQ(inked, ok == 1);
        return ok == 1;
    });
    EXPECT_GT(pastes, 0);
    free_stamp_images(&list);
    form_recognition_release();
    plat::FreeLibrary(lib);
}

TEST_F(StampTableOutOfMemory, SeparatorsAndCandidateAreas) {
    // A bar 1000 pixels wide and 10 high, a square of 300 and a speck of 10. A complete run
    // returns 1 and finds one separator.
    const std::vector<LabelRect> comps{{1, 0, 0, 999, 9, 0, 0}, {1, 0, 20, 299, 319, 0, 0}, {1, 400, 20, 409, 29, 0, 0}};
    const long points = ryotest::EveryTrackedFailure([&] {
        // The function changes the rectangles in place, so every run needs a fresh copy.
        std::vector<LabelRect> work = comps;
        AreaCandidate* cand = nullptr;
        SeparatorSet seps{};
        // Starts as true, so that a successful run passes only if the function really clears it.
        bool no_memory = true;
        const int n = area_discretion_color(work.data(), 1000, 3, 300, 100, &cand, &seps, &no_memory);
        EXPECT_EQ(no_memory, n == 0);
        if (n == 0) {
            EXPECT_EQ(cand, nullptr);
            EXPECT_EQ(seps.entries, nullptr);
            EXPECT_EQ(seps.count, 0);
            EXPECT_EQ(work[0].x2, 999);  // not collapsed
        } else {
            EXPECT_EQ(seps.count, 1);
        }
        OCR_FREE(cand);
        OCR_FREE(seps.entries);
        return n == 1;
    });
    // An exact number here, not a lower bound: it matches the two arrays handed back, the
    // candidates and the separator entries. Another allocation in the function changes it.
    EXPECT_EQ(points, 2);
}

TEST_F(StampTableOutOfMemory, TableBlocksOfExtractionResults) {
    // Two results with a cell inside, a ruled line and a cell each, and a
    // result image: a failing run keeps the blocks it appended, and what no
    // block took goes with the result.
    std::vector<uint8_t> pixels(4 * 8, 0x0F);
    const long points = ryotest::EveryFailure([&](long n) -> ryotest::Outcome {
        // Built anew in every run, because the blocks take the nodes, lines and cells out of the
        // result.
        ColorTableExtraction result{};
        result.count = 2;
        result.tables = static_cast<ColorTableResult*>(OCR_CALLOC(2, sizeof(ColorTableResult)));
        for (uint32_t t = 0; t < 2; ++t) {
            ColorTableResult& r = result.tables[t];
            // Corners are packed with x in the low and y in the high 16 bits: table 0 spans (10,
            // 10) to (90, 50) and table 1 (10, 60) to (90, 100), hence the y1 of 60 checked for
            // the second block.
            r.corner1 = 10u | (10u + 50 * t) << 16;
            r.corner2 = 90u | (50u + 50 * t) << 16;
            r.node_count = r.line1_count = r.cell_count = 1;
            r.nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
            r.nodes[0] = NewNode({12, static_cast<uint16_t>(12 + 50 * t), 40, static_cast<uint16_t>(40 + 50 * t)});
            r.lines1 = static_cast<DocRuledLine**>(OCR_CALLOC(1, sizeof(DocRuledLine*)));
            r.lines1[0] = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
            r.cells = static_cast<DocCell**>(OCR_CALLOC(1, sizeof(DocCell*)));
            r.cells[0] = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
        }
        DocNode* root = NewNode({0, 0, 199, 199});
        const ColorTableImage image{pixels.data(), 4, 8};
        memctl_fail_at(n);
        const int ok = add_table_blocks(root, result.tables, 2, image, 8, 0);
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (ok) {
            EXPECT_EQ(root->block_count, 2u);
            EXPECT_EQ(root->blocks[1]->box.y1, 60);
        } else {
            // A failure in the first table leaves no block, one in the second may leave the first
            // block in place.
            EXPECT_LE(root->block_count, 1u);
        }
        // This holds for failed runs too: a block that stays on the root must already have its
        // image.
        for (uint32_t i = 0; i < root->block_count; ++i) {
            const OcrBitImage* img = root->blocks[i]->image;
            EXPECT_TRUE(img && img->pixels && img->pixels[0] == 0x0F);
        }
        // Both releases are needed after either outcome, and each record must by then have just
        // one owner, the result or a block; one left in both would be freed twice.
        kkcall_color_free_tables(&result);
        free_layout_tree(nullptr, root);
        return ryotest::Outcome{ok == 1, made};
    });
    EXPECT_GT(points, 5);
}

TEST_F(StampTableOutOfMemory, FrameRecordsOfExtractionResults) {
    // Two results of one region, each with two cell insides (exclusions
    // copied too), a ruled line and a cell.
    const auto make = [](OcrBox a, OcrBox b) {
        ColorTableResult r{};
        // Both results get the same region number, yet they are expected to give two records.
        r.region = 7;
        r.node_count = 2;
        r.nodes = static_cast<DocNode**>(OCR_CALLOC(2, sizeof(DocNode*)));
        const OcrBox boxes[] = {a, b};
        for (int i = 0; i < 2; ++i) {
            r.nodes[i] = NewNode(boxes[i]);
            // The exclusions are a separate allocation, so copying a node has one more point at
            // which it can fail, after the node itself exists.
            r.nodes[i]->exclusions = static_cast<OcrBox*>(OCR_CALLOC(1, sizeof(OcrBox)));
            r.nodes[i]->exclusion_count = 1;
        }
        r.line1_count = 1;
        r.lines1 = static_cast<DocRuledLine**>(OCR_CALLOC(1, sizeof(DocRuledLine*)));
        r.lines1[0] = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
        r.cell_count = 1;
        r.cells = static_cast<DocCell**>(OCR_CALLOC(1, sizeof(DocCell*)));
        r.cells[0] = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
        return r;
    };
    ColorTableExtraction result{};
    result.count = 2;
    result.tables = static_cast<ColorTableResult*>(OCR_CALLOC(2, sizeof(ColorTableResult)));
    // Built once and used by all runs: the records are copies, so the results stay whole and are
    // freed only after the last run.
    result.tables[0] = make({10, 10, 40, 40}, {50, 10, 80, 40});
    result.tables[1] = make({10, 60, 40, 90}, {50, 60, 80, 90});
    const long points = ryotest::EveryTrackedFailure([&] {
        // Starts at 9 so that the 0 expected after a failure shows that the function resets the
        // count, which the release below then uses together with the null pointer.
        uint32_t n = 9;
        TableFrameRecord* recs = nullptr;
        const int ok = make_table_frame_records(&n, &recs, result.tables, 2, 0, 100u | 100u << 16, 1);
        if (!ok) {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(recs, nullptr);
        } else {
            EXPECT_EQ(n, 2u);
        }
        free_table_frame_records(n, recs);
        return ok == 1;
    });
    EXPECT_GT(points, 5);
    kkcall_color_free_tables(&result);
}

TEST_F(StampTableOutOfMemory, FramesOfACopiedTable) {
    // A table block with two ruled lines, two cell nodes (one holding a text
    // block) and a frame holding both, linked both ways: a failing copy
    // reports out of memory, and what it made goes with the copy.
    const auto make_source = [] {
        // Nodes, lines and frame refer to one another, so a copy cannot just take over the
        // pointers: each has to be turned into the matching record of the new table.
        DocNode* root = NewNode({0, 0, 199, 199});
        DocBlock* table = doctest_pages::AddBlock(root, kDocBlockTable, {10, 10, 190, 100});
        table->ruled_lines = static_cast<DocRuledLine**>(OCR_CALLOC(2, sizeof(DocRuledLine*)));
        table->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(2, sizeof(DocNode*)));
        table->cells = static_cast<DocCell**>(OCR_CALLOC(1, sizeof(DocCell*)));
        auto* frame = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
        frame->block = table;
        frame->nodes = static_cast<DocNode**>(OCR_CALLOC(2, sizeof(DocNode*)));
        frame->cell_lines = static_cast<DocRuledLine**>(OCR_CALLOC(2, sizeof(DocRuledLine*)));
        table->cells[table->cell_count++] = frame;
        for (uint16_t i = 0; i < 2; ++i) {
            auto* l = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
            l->block = table;
            // The two lines lie at y 10..11 and 100..101, the top and bottom of the table; the two
            // nodes below take x 12..98 and 102..188 between them.
            l->box = {10, static_cast<uint16_t>(10 + 90 * i), 190, static_cast<uint16_t>(11 + 90 * i)};
            l->cells = static_cast<DocCell**>(OCR_CALLOC(1, sizeof(DocCell*)));
            l->cells[l->cell_count++] = frame;
            table->ruled_lines[table->ruled_line_count++] = l;
            frame->cell_lines[frame->cell_line_count++] = l;
            const auto x = static_cast<uint16_t>(90 * i);
            DocNode* n = NewNode({static_cast<uint16_t>(12 + x), 12, static_cast<uint16_t>(98 + x), 98}, table);
            n->frame = frame;
            table->sub_nodes[table->sub_node_count++] = n;
            // The node now stands in two lists, the table's sub_nodes and the frame's nodes, but
            // it is a single record and must be freed once.
            frame->nodes[frame->node_count++] = n;
        }
        frame->border_top = table->ruled_lines[0];
        frame->border_bottom = table->ruled_lines[1];
        doctest_pages::AddBlock(table->sub_nodes[0], kDocBlockText, {20, 20, 60, 40});
        return root;
    };
    // The source is only read, so one serves all runs; the target is new each time.
    DocNode* source = make_source();
    const long points = ryotest::EveryFailure([&](long n) -> ryotest::Outcome {
        DocNode* root = NewNode({0, 0, 199, 199});
        // An empty block of another kind, already hung on the root, so that whatever a failing
        // copy has put into it is released with that tree.
        DocBlock* copy = doctest_pages::AddBlock(root, kDocBlockText, {0, 0, 0, 0});
        memctl_fail_at(n);
        const bool ok = copy_block_tree(source->blocks[0], copy, root) == 0;
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (ok) {
            EXPECT_EQ(copy->cell_count, 1u);
            EXPECT_EQ(copy->cells[0]->node_count, 2u);
            // Compared with the copy's own records: a link still leading into the source would
            // pass a null check but dangle once the source is freed.
            EXPECT_EQ(copy->cells[0]->border_bottom, copy->ruled_lines[1]);
            EXPECT_EQ(copy->sub_nodes[1]->frame, copy->cells[0]);
        }
        free_layout_tree(nullptr, root);
        return ryotest::Outcome{ok, made};
    });
    free_layout_tree(nullptr, source);
    EXPECT_GT(points, 10);
}

}  // namespace
