// The stroke-edge image: the threaded and single paths under the engine's
// worker budget, the merge of a second image, and the border cleanup.
#include "ocr/Color/StrokeEdge.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/WorkerThreads.h"
#include "ocr/base/tools/Label.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the stroke-edge functions on a drawn text line and on bitmaps set by hand, and checks the
// image bits and component boxes they return. Edges makes the call for the threading and
// tiny-image tests and turns its raw buffers into the vectors held here, so two runs can be
// compared with ==. Only the threading test uses the fixture, because it asks for four threads and
// reads the shared worker count; the other image calls ask for one thread.
struct Result {
    int status;
    std::vector<uint8_t> image;
    std::vector<LabelRect> rects;
};

// Copies both returned buffers and frees them, so callers own nothing but vectors. A null buffer
// leaves its vector empty, which a loop over the image bytes accepts silently.
Result Edges(const testpage::Grey& g, uint32_t flags, int threads) {
    uint8_t* image = nullptr;
    LabelRect* rects = nullptr;
    uint16_t n = 0;
    Result r;
    r.status = stroke_edge_image(g.pixels.data(), g.width, g.height, &image, &rects, &n, flags, threads);
    // Rows are packed to whole bytes without further padding: a width of 600 gives 75 bytes a row.
    if (image) r.image.assign(image, image + static_cast<size_t>((g.width + 7) / 8) * g.height);
    if (rects) r.rects.assign(rects, rects + n);
    OCR_FREE(image);
    OCR_FREE(rects);
    return r;
}

testpage::Grey TextPage() {
    testpage::Grey page(600, 120, 1, 235);
    EXPECT_TRUE(testpage::DrawText(page, "Stroke edges 1234", 12, 300, 10, 70, 20));
    return page;
}

// The thread library is loaded before the global data is set up, and teardown runs in the reverse
// order with the thread's own data released first.
class StrokeEdgeThreads : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dyn_pthread_load(KORVANE_OCR_BIN_DIR), 1);
        ASSERT_EQ(global_data_init(), 1);
    }
    void TearDown() override {
        global_data_release_thread();
        global_data_release();
        dyn_pthread_unload();
    }
};

TEST_F(StrokeEdgeThreads, WorkersGiveTheImageOfTheSinglePath) {
    const testpage::Grey page = TextPage();
    // The calling thread's profile tells which path ran.
    profile_set_enabled(1);
    for (uint32_t flags : {0u, 0x10u, 0x04u, 0x0Cu, 0x18u}) {
        const Result single = Edges(page, flags, 1);
        ASSERT_EQ(single.status, 0);
        EXPECT_GT(single.rects.size(), 10u) << flags;
        const Result threaded = Edges(page, flags, 4);
        ASSERT_EQ(threaded.status, 0);
        EXPECT_EQ(threaded.image, single.image) << flags;
        EXPECT_EQ(threaded.rects.size(), single.rects.size()) << flags;
        // Each run must hand its workers back, or the next threaded run would start with a smaller
        // budget.
        EXPECT_EQ(worker_thread_count, 0u);
    }
    // Five flag values, each run once with four threads and once with one, give five entries for
    // either path.
    EXPECT_EQ(profile_count("EdgeImageOutThread"), 5u);
    EXPECT_EQ(profile_count("EdgeImageOut_Single"), 5u);
    // With the budget taken by other work the single path runs.
    global_lock_threads();
    // The count is raised by hand, under the lock that guards it, to stand for six busy workers.
    // The request for four threads must then fall back and leave the six untouched.
    worker_thread_count = 6;
    global_unlock_threads();
    const Result busy = Edges(page, 0, 4);
    EXPECT_EQ(busy.image, Edges(page, 0, 1).image);
    EXPECT_EQ(worker_thread_count, 6u);
    EXPECT_EQ(profile_count("EdgeImageOutThread"), 5u);
    // The count is global, so it is put back to zero for whatever runs next.
    worker_thread_count = 0;
    profile_set_enabled(0);
}

TEST(StrokeEdge, ThresholdAdjustments) {
    // Columns are input, flags and result. Without 0x20, inputs below 100 rise to 100; with it,
    // they follow 10 + 0.9 x, cut to an integer: 40 gives 46 and 99 stays 99.
    const int soft[][3] = {{99, 0, 100}, {40, 0, 100}, {40, 0x20, 46}, {99, 0x20, 99}, {0, 0x20, 10}, {120, 0x20, 120},
                           {130, 0, 130}};
    for (const auto& c : soft) EXPECT_EQ(stroke_edge_threshold(c[0], static_cast<uint32_t>(c[1])), c[2]) << c[0];
    // The pairs sit on both sides of each step, and the result is not monotonic: 79 gives 89 (plus
    // 10), but 80 gives 50 (minus 30). From 120 on, 20 is taken off.
    const int stepped[][2] = {{0, 60}, {59, 60}, {60, 70}, {79, 89}, {80, 50}, {119, 89}, {120, 100}, {255, 235}};
    for (const auto& c : stepped) EXPECT_EQ(stroke_edge_plain_threshold(c[0]), c[1]) << c[0];
}

TEST(StrokeEdge, TinyImagesHaveNoComponents) {
    for (int size : {1, 2}) {
        testpage::Grey g(size, 5, 1, 0);
        // One white pixel on black gives strong contrast, yet with a width of 1 or 2 no pixel has
        // a neighbour on both sides.
        g.at(0, 2) = 255;
        const Result r = Edges(g, 0, 1);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.rects.empty());
        for (uint8_t b : r.image) EXPECT_EQ(b, 0);
    }
}

TEST(StrokeEdge, MergeTakesTheSmallComponentsOfTheSecondImage) {
    const int w = 256, h = 120, rb = (w + 7) / 8;
    std::vector<uint8_t> first(static_cast<size_t>(rb) * h, 0), second(first.size(), 0);
    // Two squares outlined in the second image: 100 wide (x2 - x1 = 99) and
    // 101 wide (x2 - x1 = 100).
    auto outline = [&](int x1, int y1, int x2, int y2) {
        for (int x = x1; x <= x2; ++x) testpage::SetBit(second, rb, x, y1), testpage::SetBit(second, rb, x, y2);
        for (int y = y1; y <= y2; ++y) testpage::SetBit(second, rb, x1, y), testpage::SetBit(second, rb, x2, y);
    };
    outline(0, 0, 99, 50);
    outline(120, 0, 220, 50);
    LabelRect boxes[2] = {};
    boxes[0].x1 = 0, boxes[0].y1 = 0, boxes[0].x2 = 99, boxes[0].y2 = 50;
    boxes[1].x1 = 120, boxes[1].y1 = 0, boxes[1].x2 = 220, boxes[1].y2 = 50;
    LabelRect* rects = nullptr;
    uint16_t n = 0;
    // The first image starts blank, so any bit found in it afterwards was copied from the second.
    ASSERT_EQ(stroke_edge_merge(2, boxes, w, h, first.data(), second.data(), &rects, &n), 0);
    EXPECT_TRUE(testpage::Bit(first.data(), rb, 0, 0));
    EXPECT_FALSE(testpage::Bit(first.data(), rb, 120, 0));
    // Must stop the test on failure, since the next line reads rects[0].
    ASSERT_EQ(n, 1);
    EXPECT_EQ(rects[0].x2, 99);
    OCR_FREE(rects);
}

TEST(StrokeEdge, BorderCleanupClearsHalfFullBandLines) {
    const int w = 40, h = 30, rb = (w + 7) / 8;
    std::vector<uint8_t> img(static_cast<size_t>(rb) * h, 0);
    for (int x = 0; x < 30; ++x) testpage::SetBit(img, rb, x, 2);    // 30 > 20: cleared
    for (int x = 0; x < 15; ++x) testpage::SetBit(img, rb, x, 27);   // 15: kept
    // The column ends at y = 19, so it adds no bit to row 27, whose count stays at 15 of 40.
    for (int y = 0; y < 20; ++y) testpage::SetBit(img, rb, 38, y);   // 20 > 15: cleared
    for (int x = 0; x < 30; ++x) testpage::SetBit(img, rb, x, 10);   // outside the bands
    clear_border_lines(img.data(), w, h);
    EXPECT_FALSE(testpage::Bit(img.data(), rb, 5, 2));
    EXPECT_TRUE(testpage::Bit(img.data(), rb, 5, 27));
    EXPECT_FALSE(testpage::Bit(img.data(), rb, 38, 5));
    EXPECT_TRUE(testpage::Bit(img.data(), rb, 5, 10));
}

TEST(StrokeEdge, PlainAndPairFormsFindTheStrokes) {
    const testpage::Grey page = TextPage();
    uint8_t* image = nullptr;
    LabelRect* rects = nullptr;
    uint16_t n = 0;
    ASSERT_EQ(stroke_edge_image_plain(page.pixels.data(), page.width, page.height, &image, &rects, &n, 0, 1), 0);
    EXPECT_GT(n, 10);
    // Freed here because the next call overwrites both pointers.
    OCR_FREE(image);
    OCR_FREE(rects);
    ASSERT_EQ(stroke_edge_pair(page.pixels.data(), page.pixels.data(), page.width, page.height, &image, &rects, &n, 0, 1),
              0);
    EXPECT_GT(n, 10);
    // Every box lies in the text's band.
    for (int i = 0; i < n; ++i) {
        // The baseline is at y = 70 and 12 points at 300 dpi make a 50-pixel em, so 40 rows above
        // and 20 below leave room for the glyphs and their edges.
        EXPECT_GE(rects[i].y1, 30);
        EXPECT_LE(rects[i].y2, 90);
    }
    OCR_FREE(image);
    OCR_FREE(rects);
}

}  // namespace
