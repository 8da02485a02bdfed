// Failures of the white-background frame extraction: out of memory in its
// line detection and in the whole call (this program runs beside the
// allocator stand-in that fails one chosen tracked allocation), and a
// dotted-line completion that overflows the run list. A detector that cannot
// get its work memory must fail the call with the allocation code, never
// pass for a window without lines; a failing call leaves no table.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/KeptBlocks.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcColorWb/FrameExtractWbCl.h"
#include "ocr/tableocr/SrcSELkkcall/FreeHyou.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/DottedChain.h"
#include "ocr/tableocr/gen1/TableDriver.h"
#include "ocr/tableocr/gen1/TableStep.h"
#include "ocr/tableocr/gen1/TableWork.h"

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

// A page of two ruled one-cell tables side by side (or only the first), at
// labelling scale with a stretch of 1, as the table step hands it to the
// frame extractions: the one-bit page, its grey form and the tables' labels.
// The white-background extraction runs at a low resolution, so that the
// dotted-line completion cuts short pieces.
struct TwoTables {
    static constexpr int W = 480, H = 200, kRes = 10;
    static constexpr int kBoxes[2][4] = {{20, 20, 220, 140}, {250, 20, 450, 140}};
    std::vector<uint8_t> bits = std::vector<uint8_t>(W / 8 * H), working, grey = std::vector<uint8_t>(W * H, 255);
    std::vector<YokoLine> tensen;
    std::vector<uint8_t> sides;
    std::vector<int32_t> ranges;
    DotBox dot{};
    LblRect* labels = nullptr;
    int labelCount = 2;
    HyouWork* tables = nullptr;
    int tableCount = 0;

    int drawn = 2;
    explicit TwoTables(int tables = 2) : drawn(tables) {
        const auto fill = [&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    bits[static_cast<size_t>(y) * (W / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                    grey[static_cast<size_t>(y) * W + x] = 0;
                }
        };
        for (int k = 0; k < drawn; ++k) {
            const auto& b = kBoxes[k];
            for (int y : {b[1], b[3] - 1}) fill(b[0], y, b[2], y + 1);
            for (int x : {b[0], b[2] - 1}) fill(x, b[1], x + 1, b[3]);
        }
        g_tablePage.stretch = 1;
        g_tablePage.fullWidth = W, g_tablePage.fullHeight = H, g_tablePage.fullResolution = kRes;
        g_tablePage.labelWidth = W, g_tablePage.labelHeight = H, g_tablePage.labelResolution = kRes;
        g_tablePage.rectScale = 1;
        select_tuning_set(0);
        set_mode_flags(0);
    }
    ~TwoTables() {
        S_FreeHYOU(tables, tableCount);
        tracked_free(labels, "test", __LINE__);
    }
    // count dotted lines across the second table, each its full width.
    void DottedLinesInSecond(int count) {
        const auto& b = kBoxes[1];
        tensen.assign(static_cast<size_t>(count), YokoLine{});
        for (int i = 0; i < count; ++i) {
            YokoLine& l = tensen[static_cast<size_t>(i)];
            l.xs = l.leftReach = b[0] + 4, l.xe = l.rightReach = b[2] - 4;
            l.top = b[1] + 10 + i % 90, l.bottom = l.top + 1;
            l.yStart = l.yEnd = l.top;
            l.kind = 1;
        }
        sides.assign(static_cast<size_t>(count), 1);
        ranges.assign(2 * static_cast<size_t>(count), 0);
        for (int i = 0; i < count; ++i) ranges[2 * static_cast<size_t>(i) + 1] = -1;  // no member dots
    }
    // The labels and the working page afresh for a call.
    void Prepare() {
        working = bits;
        tracked_free(labels, "test", __LINE__);
        labels = static_cast<LblRect*>(tracked_calloc(3, sizeof(LblRect), "test", __LINE__));
        ASSERT_NE(labels, nullptr);
        labelCount = drawn;
        for (int k = 0; k < drawn; ++k) {
            const auto& b = kBoxes[k];
            labels[k + 1] = LblRect{k + 1, static_cast<uint16_t>(b[0]), static_cast<uint16_t>(b[1]),
                                    static_cast<uint16_t>(b[2]), static_cast<uint16_t>(b[3]), 0};
        }
    }
    int Call() {
        DottedLists dotted;
        dotted.yoko = tensen.data(), dotted.yokoCount = static_cast<int>(tensen.size());
        dotted.yokoSides = sides.data(), dotted.yokoRanges = ranges.data();
        dotted.boxes = &dot;
        return SEL_fr_hyou_WbCl(bits.data(), working.data(), &labelCount, labels, W, LabelRunTables{}, dotted, kRes, W,
                                H, &tables, &tableCount, 0, grey.data(), W, H);
    }
    // The same page through the table step's plain extraction (no grey
    // page), at a resolution of 100.
    int CallPlain() {
        image = bits;
        return SEL_kk_getdata(bits.data(), working.data(), image.data(), W, H, 100, &labels, &labelCount, &tables,
                              &tableCount, 0, nullptr, 0, 0, nullptr, 0, 0);
    }
    std::vector<uint8_t> image;
};

// The second table's dotted lines cut into more pieces than the run list
// holds: the completion fails the call with 30, and the first table, already
// stored, is released with the array (the leak check sees it otherwise).
TEST(WbClFailures, ACompletionBeyondTheRunListFailsWith30) {
    TwoTables p;
    memctl_fail_at(-1);
    // Pieces of 9 pixels at this resolution, 22 a line: 1000 lines fit the
    // 30000 runs, 1500 do not (and are fewer than the 3000 lines a list holds).
    p.DottedLinesInSecond(1000);
    p.Prepare();
    ASSERT_EQ(p.Call(), 0);
    EXPECT_EQ(p.tableCount, 2);
    S_FreeHYOU(p.tables, p.tableCount);
    p.tables = nullptr, p.tableCount = 0;
    p.DottedLinesInSecond(1500);
    p.Prepare();
    EXPECT_EQ(p.Call(), 30);
    EXPECT_EQ(p.tables, nullptr);
    EXPECT_EQ(p.tableCount, 0);
}

// Every tracked allocation of the call failing in turn. A failure fails the
// call and leaves no table, also where the first table was already stored
// (the leak check sees an array left behind): with the allocation code, or
// with the labellers' own failure (-1 from the noise removal at the start,
// 20 for a cell's interior, as the plain extraction reports it). A few
// allocations have a way without them and leave the answer whole: the run
// buckets (a scan of the run list), a cell's part rectangles (the cell
// keeps none) and the hollow-run marking (skipped).
TEST(WbClFailures, AnAllocationFailureFailsTheCallAndFreesTheArray) {
    TwoTables p;
    long failures = 0, last = -1;
    for (long n = 0; n < 2000; ++n) {
        p.Prepare();
        memctl_fail_at(n);
        const int rc = p.Call();
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(p.tableCount, 2);
            break;
        }
        if (rc == 0) {
            ASSERT_EQ(p.tableCount, 2) << "allocation " << n << " failing";
            EXPECT_EQ(p.tables[0].cellCount + p.tables[1].cellCount, 2) << "allocation " << n << " failing";
        } else {
            ++failures, last = rc;
            EXPECT_TRUE(rc == 10 || rc == 20 || (rc == -1 && n < 8)) << "allocation " << n << " failing: " << rc;
            EXPECT_EQ(p.tables, nullptr) << "allocation " << n << " failing";
            EXPECT_EQ(p.tableCount, 0) << "allocation " << n << " failing";
        }
        S_FreeHYOU(p.tables, p.tableCount);
        p.tables = nullptr, p.tableCount = 0;
    }
    EXPECT_GE(failures, 40);
    EXPECT_EQ(last, 10);  // the second table's last allocations, the first one stored
}

// The plain extraction of the first table with each allocation failing in
// turn: a failure fails the call and leaves no table; an allocation the
// steps can do without leaves the answer of the run without a failure (the
// cell's kind included: a cell whose content could not be judged is not
// passed as judged).
TEST(PlainFrameFailures, AnAllocationFailureFailsTheCallOrChangesNothing) {
    TwoTables p(1);
    p.Prepare();
    memctl_fail_at(-1);
    ASSERT_EQ(p.CallPlain(), 0);
    ASSERT_EQ(p.tableCount, 1);
    std::vector<int> kinds;
    for (int i = 0; i < p.tables[0].cellCount; ++i) kinds.push_back(p.tables[0].cells[i].kind);
    S_FreeHYOU(p.tables, p.tableCount);
    p.tables = nullptr, p.tableCount = 0;
    long failures = 0;
    for (long n = 0; n < 4000; ++n) {
        p.Prepare();
        // A thread's first call: its kept work blocks are allocated afresh.
        tableocr::release_kept_blocks();
        memctl_fail_at(n);
        const int rc = p.CallPlain();
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) break;
        if (rc == 0) {
            ASSERT_EQ(p.tableCount, 1) << "allocation " << n << " failing";
            std::vector<int> got;
            for (int i = 0; i < p.tables[0].cellCount; ++i) got.push_back(p.tables[0].cells[i].kind);
            EXPECT_EQ(got, kinds) << "allocation " << n << " failing";
        } else {
            ++failures;
            EXPECT_EQ(p.tables, nullptr) << "allocation " << n << " failing";
            EXPECT_EQ(p.tableCount, 0) << "allocation " << n << " failing";
        }
        S_FreeHYOU(p.tables, p.tableCount);
        p.tables = nullptr, p.tableCount = 0;
    }
    EXPECT_GE(failures, 10);
}

// A 1-bit page of a ruled 3 x 2 grid at 300 dpi, size w x h, for the driver.
std::vector<uint8_t> RuledPage(int w, int h) {
    std::vector<uint8_t> bits(static_cast<size_t>((w + 7) / 8) * h);
    const auto set = [&](int x, int y) { bits[static_cast<size_t>(y) * ((w + 7) / 8) + x / 8] |= 0x80 >> (x % 8); };
    const int x0 = 40, x1 = w - 40, y0 = 40, y1 = h - 40;
    for (int k = 0; k <= 3; ++k)
        for (int t = 0; t < 3; ++t)
            for (int x = x0; x <= x1; ++x) set(x, y0 + (y1 - y0 - 3) * k / 3 + t);
    for (int k = 0; k <= 2; ++k)
        for (int y = y0; y <= y1; ++y)
            for (int t = 0; t < 3; ++t) set(x0 + (x1 - x0 - 3) * k / 2 + t, y);
    return bits;
}

// The driver's cells of a page (label-map labeller when method is 2), or
// the return code when it is not 0.
struct DriverRun {
    int rc = 0;
    std::vector<int> boxes;
};
DriverRun RunDriver(const std::vector<uint8_t>& page, int w, int h, int method) {
    std::vector<uint8_t> working = page;
    HyouResultSet result{};
    TableMainArgs a{};
    a.reference = page.data(), a.working = working.data(), a.width = w, a.height = h, a.resolution = 300;
    a.result = &result, a.method = method, a.keepEmpty = 1;  // the grid's cells are empty
    DriverRun run;
    run.rc = table_main1(a);
    for (int t = 0; t < result.tableCount; ++t)
        for (int i = 0; i < result.tables[t].cell_count; ++i) {
            const HyouBox& b = result.tables[t].cells[i].box;
            run.boxes.insert(run.boxes.end(), {b.x1, b.y1, b.x2, b.y2});
        }
    free_hyou_all(result);
    return run;
}

// The driver keeps its labelling blocks from call to call: a call after a
// larger page, a smaller one or a failed one answers as a thread's first
// call does; each allocation of a first call, and of a call whose page needs
// a larger label map than the last, failing in turn fails the call with 1 or
// 8 (10 for the labelling reduction; or leaves the answer whole) and leaves
// no result.
TEST(DriverKeptBlocks, CallsAnswerAsFirstCallsAndEveryFailureIsReported) {
    ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
    const int W1 = 900, H1 = 700, W2 = 1300, H2 = 1000;
    const std::vector<uint8_t> small = RuledPage(W1, H1), large = RuledPage(W2, H2);
    memctl_fail_at(-1);
    for (int method : {0, 2}) {
        SCOPED_TRACE(method);
        tableocr::release_kept_blocks();
        const DriverRun firstSmall = RunDriver(small, W1, H1, method);
        tableocr::release_kept_blocks();
        const DriverRun firstLarge = RunDriver(large, W2, H2, method);
        ASSERT_EQ(firstSmall.rc, 0);
        ASSERT_EQ(firstLarge.rc, 0);
        ASSERT_EQ(firstSmall.boxes.size(), 4u * 6);
        ASSERT_EQ(firstLarge.boxes.size(), 4u * 6);
        // Kept blocks hold the last page's values: smaller after larger, and back.
        EXPECT_EQ(RunDriver(small, W1, H1, method).boxes, firstSmall.boxes);
        EXPECT_EQ(RunDriver(large, W2, H2, method).boxes, firstLarge.boxes);
        EXPECT_EQ(RunDriver(small, W1, H1, method).boxes, firstSmall.boxes);
        // Every allocation failing in turn: of a first call, and of a larger
        // page's call after a smaller page.
        for (bool afterSmall : {false, true}) {
            long failures = 0;
            for (long n = 0; n < 20000; ++n) {
                tableocr::release_kept_blocks();
                if (afterSmall) {
                    ASSERT_EQ(RunDriver(small, W1, H1, method).rc, 0);
                }
                memctl_fail_at(n);
                const DriverRun run = RunDriver(large, W2, H2, method);
                const long made = memctl_allocations();
                memctl_fail_at(-1);
                if (made <= n) {
                    EXPECT_EQ(run.rc, 0);
                    break;
                }
                if (run.rc == 0) {
                    EXPECT_EQ(run.boxes, firstLarge.boxes) << "allocation " << n << " failing";
                } else {
                    ++failures;
                    EXPECT_TRUE(run.rc == 1 || run.rc == 8 || run.rc == 10) << "allocation " << n << " failing: " << run.rc;
                    EXPECT_TRUE(run.boxes.empty()) << "allocation " << n << " failing";
                }
                // The call after a failure answers whole.
                if (n % 16 == 0) {
                    EXPECT_EQ(RunDriver(large, W2, H2, method).boxes, firstLarge.boxes);
                }
            }
            EXPECT_GE(failures, afterSmall ? 1 : 10) << (afterSmall ? "after the small page" : "first call");
        }
    }
    tableocr::release_kept_blocks();
}

}  // namespace
