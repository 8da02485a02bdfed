// The table export's reading of cells when memory runs out: this program runs
// beside a stand-in for the optional allocator library that fails one chosen
// allocation. A one-cell table is read with its first, second, ...
// allocation failing until a run goes through; a failing run either works
// round the failure with a whole result or reports out of memory with no
// result and cleared counts, and leaks nothing (the leak checker of the
// sanitizer build).
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TableExport.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"
#include "ocr/kkcall/TableExtraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" void memctl_fail_at(long n);
extern "C" long memctl_allocations();

namespace {

TEST(TableCellsOutOfMemory, EveryFailingAllocationLeavesNoResult) {
    ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
    plat::HMODULE engine = nullptr;
    ASSERT_EQ(ocrtest::StartEngineWithTreeDictionaries(&engine), 0u);
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf"));
    ASSERT_TRUE(drawer.ok());
    ocrtest::DrawnPage page = drawer.Draw({U"42"}, 12, 300, false);
    const ocrtest::InkBox& ink = page.lines[0];
    OcrBox text{static_cast<uint16_t>(ink.x1 - 6), static_cast<uint16_t>(ink.y1 - 6), static_cast<uint16_t>(ink.x2 + 6),
                static_cast<uint16_t>(ink.y2 + 6)};
    OcrBox rule{0, 0, static_cast<uint16_t>(page.width - 1), 1};
    TableCellBoxes cell{&text, 1, &rule, 1, nullptr, 0, 0, 0, nullptr, 0};
    const TableCellRecord cells{&cell, 1, {1, 1, 0}};

    GlobalData* g = global_data_get();
    ASSERT_NE(g, nullptr);
    long points = 0;
    for (long n = 0;; ++n) {
        OcrTextCounts counts{1, 1, 1};
        memctl_fail_at(n);
        const uint32_t r =
            table_recognize_cells(page.Image(), 0, 0, cells, 0, 0x00010380, nullptr, nullptr, &counts, g);
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        OcrCharResult chars[64];
        OcrResultSet set{nullptr, 0, chars, 64, nullptr, 0, nullptr, 0};
        const uint32_t fetched = yobl_ocr_result(&set);
        if (made <= n) {
            EXPECT_EQ(r, 0u) << "without a failure";
            EXPECT_EQ(fetched, 0u);
            break;
        }
        // A few of the recogniser's own allocations have a way round them.
        if (r == 0) {
            EXPECT_EQ(fetched, 0u) << "allocation " << n << " failing";
            continue;
        }
        ++points;
        EXPECT_EQ(r, 0x10001u) << "allocation " << n << " failing";
        EXPECT_EQ(fetched, 0x20003u) << "allocation " << n << " failing";
        EXPECT_EQ(counts.chars_lines, 0u);
        if (n > 20000) {
            ADD_FAILURE() << "no end";
            break;
        }
    }
    EXPECT_GT(points, 10);
    yobl_ocr_end();
    global_data_release();
    plat::FreeLibrary(engine);
}

}  // namespace
