// Out of memory in the white-background frame extraction's line detection:
// this program runs beside the allocator stand-in that fails one chosen
// tracked allocation. A detector that cannot get its work memory must fail
// the call with the allocation code, never pass for a window without lines.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcColorWb/FrameExtractWbCl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" void memctl_fail_at(long n);
extern "C" long memctl_allocations();

namespace {

// A white grey window with a ruled 2 x 2 grid (lines 3 pixels wide).
std::vector<uint8_t> GridWindow(int w, int h) {
    std::vector<uint8_t> g(static_cast<size_t>(w) * h, 255);
    const auto hline = [&](int y) {
        for (int t = 0; t < 3; ++t)
            for (int x = 20; x <= w - 21; ++x) g[static_cast<size_t>(y + t) * w + x] = 0;
    };
    const auto vline = [&](int x) {
        for (int y = 20; y <= h - 21; ++y)
            for (int t = 0; t < 3; ++t) g[static_cast<size_t>(y) * w + x + t] = 0;
    };
    for (int y : {20, h / 2, h - 23}) hline(y);
    for (int x : {20, w / 2, w - 23}) vline(x);
    return g;
}

TEST(WbClOutOfMemory, DetectorMemoryFailureIsTheAllocationCode) {
    ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
    const int W = 240, H = 160;
    const std::vector<uint8_t> window = GridWindow(W, H);
    std::vector<YokoRun> yr(kMaxWbClRuns + 1);
    std::vector<TateRun> tr(kMaxWbClRuns + 1);
    // Without a failure the grid's lines come back as runs.
    int yc = 0, tc = 0;
    memctl_fail_at(-1);
    ASSERT_EQ(SetHyou(window.data(), yr.data(), tr.data(), &yc, &tc, 0, 0, W - 1, H - 1, 1), 0);
    EXPECT_GE(yc, 3);
    EXPECT_GE(tc, 3);
    long points = 0;
    for (long n = 0; n < 1000; ++n) {
        yc = tc = 0;
        memctl_fail_at(n);
        const int rc = SetHyou(window.data(), yr.data(), tr.data(), &yc, &tc, 0, 0, W - 1, H - 1, 1);
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            EXPECT_EQ(rc, 0) << "without a failure";
            break;
        }
        ++points;
        EXPECT_EQ(rc, 10) << "allocation " << n << " failing";
        EXPECT_EQ(yc, 0);
        EXPECT_EQ(tc, 0);
    }
    EXPECT_GE(points, 6);  // the detector's six work arrays at least
}

}  // namespace
