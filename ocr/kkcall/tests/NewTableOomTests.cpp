// The second generation's grid into table blocks with each tracked
// allocation failing in turn: every failing run answers 0 and leaves the
// node without blocks, and nothing leaks (the sanitizer's leak check).
#include "ocr/kkcall/tests/GridFixture.h"
#include "ocr/Ryouiki/tests/OomRuns.h"

#include <gtest/gtest.h>

namespace {

TEST(NewTableExtractOutOfMemory, EveryFailureAnswersZeroAndLeavesTheNode) {
    ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
    const long points = ryotest::EveryFailure([](long n) {
        // Two tables, the second's frame disagreeing, a dropped line and a
        // nested cell: every path that allocates.
        kktest::GridFixture f(3, 3, 3, [](int r, int c, GridCell& g) {
            g.blockIndex = r;
            g.region = r == 2 && c == 2 ? 1 : 0;
            if (r == 0 && c == 0) g.hasChildren = 1;
            if (r == 1) g.parent = 0;
        });
        f.h[2].present = 0;
        EXPECT_TRUE(f.Build());
        auto* root = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
        int rc = -1;
        const ryotest::Outcome r = ryotest::FailingTracked(n, [&] {
            rc = call_new_table_extract(root, &f.grid, &f.result, 5, 7);
            return rc == 1;
        });
        if (rc != 1) {
            EXPECT_EQ(rc, 0) << n;
            EXPECT_EQ(root->block_count, 0u) << n;
            EXPECT_EQ(root->blocks, nullptr) << n;
        } else {
            EXPECT_EQ(root->block_count, 2u);
        }
        free_layout_tree(nullptr, root);
        return r;
    });
    EXPECT_GT(points, 30);
}

}  // namespace
