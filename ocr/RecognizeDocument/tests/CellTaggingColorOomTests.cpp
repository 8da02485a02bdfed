// The colour cell tagging with each tracked allocation failing in turn:
// every failing run answers 1, the records made stay on their cells and go
// with them, and nothing leaks (the sanitizer's leak check).
#include "ocr/RecognizeDocument/CellTagging.h"
#include "ocr/RecognizeDocument/tests/ColorCellTable.h"
#include "ocr/Ryouiki/tests/OomRuns.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorCellTaggingOutOfMemory, EveryFailureAnswersOne) {
    ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const long points = ryotest::EveryFailure([mode](long n) {
            colortag::CellTable t(2, 3);
            t.Fill(0, 0), t.Fill(0, 1), t.Fill(1, 0);
            t.Mark(t.At(1, 2), colortag::Box(560, 130, 590, 170));
            t.At(0, 0)->background_color.measured = ColorEntry{10, 20, 30, 0, {}, 1.0f};
            int rc = -1;
            const ryotest::Outcome r = ryotest::FailingTracked(n, [&] {
                rc = cell_tagging_color(1, t.frame, mode);
                return rc == 0;
            });
            if (rc != 0) {
                EXPECT_EQ(rc, 1) << n;
            }
            return r;
        });
        EXPECT_GT(points, 10);
    }
}

}  // namespace
