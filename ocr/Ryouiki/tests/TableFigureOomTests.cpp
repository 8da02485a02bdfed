// The out-of-memory paths of the tables and figures of a region and of the
// base division, beside the allocator stand-in that fails one chosen
// allocation: every failing run reports out of memory, leaves the result
// empty and leaks nothing (the sanitizer's leak check).
#include "ocr/Ryouiki/DivideBase.h"
#include "ocr/Ryouiki/SegNode.h"
#include "ocr/Ryouiki/TableFigure.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/Ryouiki/tests/OomRuns.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultFree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test builds its input once and passes EveryTrackedFailure a callback that makes one call of
// the code under test with fresh outputs, checks and releases them, and returns true only on
// success. The input stays outside the callback because the runs share it. The fixture first
// requires the failing allocator to be bound, as the error paths would otherwise go untested.
struct TableFigureOutOfMemory : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
        ASSERT_EQ(global_data_init(), 1);
    }
};

TEST_F(TableFigureOutOfMemory, RegionWithRuledLines) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf"));
    ASSERT_TRUE(drawer.ok());
    ocrtest::DrawnPage p = ryotest::Embed(drawer.Draw({U"Ruled lines", U"and text"}, 10, 300, false), 120);
    p.Fill(60, p.height - 80, p.width - 60, p.height - 78);
    p.Fill(60, p.height - 60, p.width - 60, p.height - 58);
    // doc_tablefigure_run is given no row length, so rows are packed to whole bytes: a 100-pixel
    // row takes 13 bytes, where one padded to 32 bits takes 16.
    const int rb = (p.width + 7) / 8;
    std::vector<uint8_t> rows(static_cast<size_t>(rb) * p.height);
    for (int y = 0; y < p.height; ++y)
        std::copy_n(p.bits.begin() + static_cast<long>(y) * p.row_bytes, rb, rows.begin() + static_cast<long>(y) * rb);
    const std::vector<LabelRect> comps = ryotest::Components(p);
    const long points = ryotest::EveryTrackedFailure([&] {
        OcrLayoutResult out{};
        int stop = 0;
        const int rc = doc_tablefigure_run(rows.data(), p.width, p.height, comps.data(), static_cast<int>(comps.size()),
                                           300, 0, 0, &out, nullptr, nullptr, 600, &stop);
        // Out of memory is 1 here but 0x10001 from divide_base_set below.
        EXPECT_TRUE(rc == 0 || rc == 1) << rc;
        if (rc == 0) { EXPECT_EQ(out.block_count, 2); }
        if (rc == 1) { EXPECT_EQ(out.blocks, nullptr); }
        free_segment_result(&out);
        return rc == 0;
    });
    EXPECT_GT(points, 5);
}

TEST_F(TableFigureOutOfMemory, BaseDivision) {
    PtrList nodes{};
    // The nodes span x 10 to 40, 110 to 140 and so on up to 510 to 540, so three fall in each area
    // and none crosses the border at 300.
    for (int k = 0; k < 6; ++k)
        ASSERT_EQ(ptrlist_push(&nodes, segnode_new_box(1, 0, 1, static_cast<uint16_t>(10 + 100 * k), 10,
                                                       static_cast<uint16_t>(40 + 100 * k), 40)),
                  0);
    const long points = ryotest::EveryTrackedFailure([&] {
        BaseArea areas[2] = {{0, 0, 299, 100, 0, 0}, {300, 0, 599, 100, 0, 0}};
        int count = -1;
        PtrList* lists = nullptr;
        const int rc = divide_base_set(&nodes, nullptr, areas, 2, 1.0, &count, &lists);
        EXPECT_TRUE(rc == 0 || rc == 0x10001) << rc;
        if (rc) { EXPECT_EQ(lists, nullptr); }
        if (rc == 0) { EXPECT_EQ(lists[0].count + lists[1].count, 6); }
        divide_base_free(lists, count);
        return rc == 0;
    });
    EXPECT_GT(points, 3);
    // The runs share these nodes, so divide_base_free may release only the lists; the nodes go
    // here.
    segnode_free_list(&nodes);
}

}  // namespace
