// The component labelling when its working memory runs out: the labelling
// tells a page without ink from a labelling that could not run, and the
// decision's labelling stage turns the latter into its out-of-memory. This
// program replaces the global allocation functions so that one allocation
// can be made to fail.
#include "plugins/OnxipDetectOrientation/decision/Stages.h"
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Armed: the countdown-th allocation from now fails, or (countdown 0) every
// allocation of a size within [low, high].
struct Failure {
    bool armed = false;
    int countdown = 0;
    size_t low = 0, high = 0;
    int failed = 0;
};
Failure g_fail;

bool ShouldFail(size_t size) {
    if (!g_fail.armed) return false;
    bool fail = false;
    if (g_fail.countdown > 0) fail = --g_fail.countdown == 0;
    else fail = size >= g_fail.low && size <= g_fail.high;
    if (fail) ++g_fail.failed;
    return fail;
}

void* Allocate(size_t size) {
    if (ShouldFail(size)) return nullptr;
    return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace orient;

constexpr int32_t kW = 64, kH = 48;

// Three blobs on white.
std::vector<uint8_t> Blobs() {
    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH, 255);
    for (int32_t b = 0; b < 3; ++b)
        for (int32_t y = 10; y < 20; ++y)
            for (int32_t x = 5 + 20 * b; x < 12 + 20 * b; ++x) px[static_cast<size_t>(y) * kW + x] = 0;
    return px;
}

struct Armed {
    Armed(int countdown, size_t low = 0, size_t high = 0) { g_fail = Failure{true, countdown, low, high, 0}; }
    ~Armed() { g_fail.armed = false; }
};

TEST(LabellingMemory, EveryFailedAllocationIsToldApartFromAPageWithoutInk) {
    std::vector<int32_t> map(static_cast<size_t>(kW) * kH), counts;
    bool oom = true;
    std::vector<uint8_t> px = Blobs();
    ASSERT_EQ(lines::label_components(kW, kH, px.data(), map.data(), &counts, &oom), 3);
    EXPECT_FALSE(oom);
    std::vector<uint8_t> white(static_cast<size_t>(kW) * kH, 255);
    EXPECT_EQ(lines::label_components(kW, kH, white.data(), map.data(), &counts, &oom), 0);
    EXPECT_FALSE(oom);
    // Each allocation the labelling makes, failed in turn: no components,
    // the flag set, and no exception out of the routine.
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        px = Blobs();
        std::vector<int32_t>().swap(counts);  // no capacity: the counts are allocated too
        int32_t n = -1;
        int failed = 0;
        {
            Armed a(k);
            EXPECT_NO_THROW(n = lines::label_components(kW, kH, px.data(), map.data(), &counts, &oom));
            failed = g_fail.failed;
        }
        if (failed == 0) {
            EXPECT_EQ(n, 3);  // past the last allocation: labelled as before
            EXPECT_FALSE(oom);
            EXPECT_GE(k, 3);  // the counts, the table, the final counts
            break;
        }
        EXPECT_EQ(n, 0);
        EXPECT_TRUE(oom);
    }
}

TEST(LabellingMemory, TheDecisionsLabellingReportsTheTableThatWasNotMade) {
    std::vector<uint8_t> bw = Blobs();
    PassPages pages;
    pages.rw = kW;
    pages.rh = kH;
    pages.bw = bw.data();
    ComponentLabels labels;
    EXPECT_EQ(label_components(pages, &labels), 0);
    EXPECT_EQ(labels.count, 3);
    // The provisional-label table is about a quarter of the page's labels
    // (one word per pixel); failing allocations of that size only.
    const size_t page = static_cast<size_t>(kW) * kH;
    const std::vector<uint8_t> blobs = Blobs();
    std::copy(blobs.begin(), blobs.end(), bw.begin());
    labels = ComponentLabels{};
    int failed = 0;
    int32_t rc = 0;
    {
        Armed a(0, page / 2, 2 * page);
        rc = label_components(pages, &labels);
        failed = g_fail.failed;
    }
    ASSERT_GT(failed, 0);
    EXPECT_EQ(rc, 0xFFFF);
    EXPECT_EQ(labels.count, 0);
}

}  // namespace
