// The process's page buffers: a freed block serves the next request of about
// its size, a reserve is taken from a kept block of that size, growth keeps
// the bytes, and the bounds free what they do not allow.
#include "platform/base/PageBuffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace plat;

namespace {

constexpr size_t kPage = 4u << 20;

struct PoolReset {
    PoolReset() { PageBufferSetLimits(16, size_t{1} << 30), PageBufferTrim(); }
    ~PoolReset() { PageBufferTrim(); }
};

}  // namespace

TEST(PageBuffers, FreedBlocksServeTheNextPagesOfAboutTheirSize) {
    PoolReset reset;
    void* small = PageBufferAlloc(4096);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(PageBufferCapacity(small), 0u) << "from the C heap";
    PageBufferFree(small);
    EXPECT_EQ(PageBuffersKept(), 0u);

    struct Case {
        size_t bytes, reserve;
        bool reused;
    } cases[] = {
        {kPage, 0, true},
        {kPage - 100000, 0, true},
        {kPage / 2, 0, false},     // far smaller: a block of its own
        {kPage * 2, 0, false},     // larger
        {kPage / 8, kPage, true},  // small now, growing to a page: the kept page serves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        PageBufferTrim();
        void* page = PageBufferAlloc(kPage);
        ASSERT_NE(page, nullptr);
        EXPECT_GE(PageBufferCapacity(page), kPage);
        std::memset(page, 0x5A, kPage);
        PageBufferFree(page);
        EXPECT_EQ(PageBuffersKept(), 1u);
        uint64_t bytesBefore = 0, bytesAfter = 0;
        const uint64_t mappedBefore = KorvanePageBuffersMapped(&bytesBefore);
        void* b = PageBufferAlloc(c.bytes, c.reserve);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b == page, c.reused);
        EXPECT_EQ(PageBuffersKept(), c.reused ? 0u : 1u);
        // Only a block mapped fresh is counted, with its bytes.
        EXPECT_EQ(KorvanePageBuffersMapped(&bytesAfter) - mappedBefore, c.reused ? 0u : 1u);
        EXPECT_EQ(bytesAfter - bytesBefore, c.reused ? 0u : PageBufferCapacity(b));
        PageBufferFree(b);
    }
}

TEST(PageBuffers, GrowthKeepsTheBytesWithinAndBeyondTheReserve) {
    PoolReset reset;
    void* b = PageBufferAlloc(kPage / 4, kPage);
    ASSERT_NE(b, nullptr);
    auto* bytes = static_cast<uint8_t*>(b);
    for (size_t i = 0; i < kPage / 4; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    void* same = b;
    ASSERT_TRUE(PageBufferGrow(&same, kPage));
    EXPECT_EQ(same, b);
    void* moved = b;
    ASSERT_TRUE(PageBufferGrow(&moved, 3 * kPage));
    EXPECT_GE(PageBufferCapacity(moved), 3 * kPage);
    bytes = static_cast<uint8_t*>(moved);
    bool kept = true;
    for (size_t i = 0; i < kPage / 4; ++i) kept = kept && bytes[i] == static_cast<uint8_t>(i % 251);
    EXPECT_TRUE(kept);
    bytes[3 * kPage - 1] = 7;
    PageBufferFree(moved);

    void* heap = PageBufferAlloc(100);
    void* unchanged = heap;
    EXPECT_FALSE(PageBufferGrow(&unchanged, kPage)) << "a block of the C heap cannot grow without a copy";
    EXPECT_EQ(unchanged, heap);
    PageBufferFree(heap);
}

TEST(PageBuffers, BoundsFreeTheBlocksUnusedLongest) {
    PoolReset reset;
    PageBufferSetLimits(2, 3 * kPage);
    void* blocks[3] = {PageBufferAlloc(kPage), PageBufferAlloc(kPage), PageBufferAlloc(kPage)};
    for (void* b : blocks) PageBufferFree(b);
    EXPECT_EQ(PageBuffersKept(), 2u);
    // The two freed last stay: they serve the next two pages.
    void* x = PageBufferAlloc(kPage);
    void* y = PageBufferAlloc(kPage);
    EXPECT_TRUE((x == blocks[1] && y == blocks[2]) || (x == blocks[2] && y == blocks[1]));
    PageBufferFree(x);
    PageBufferFree(y);
    // A byte bound below two blocks keeps one; no blocks keeps none.
    PageBufferSetLimits(2, kPage + kPage / 2);
    EXPECT_EQ(PageBuffersKept(), 1u);
    PageBufferSetLimits(0, 0);
    EXPECT_EQ(PageBuffersKept(), 0u);
    void* z = PageBufferAlloc(kPage);
    PageBufferFree(z);
    EXPECT_EQ(PageBuffersKept(), 0u);
    PageBufferSetLimits(16, size_t{1} << 30);
}

// The byte bound covers the blocks in use too: a block freed while the
// blocks in use and kept would pass it is not kept, the kept ones unused
// longest go first, and what is mapped stays within the bound whenever a
// block is kept.
TEST(PageBuffers, BlocksInUseLeaveTheKeptBlocksOnlyWhatTheBoundSpares) {
    PoolReset reset;
    PageBufferSetLimits(16, 3 * kPage);
    void* a = PageBufferAlloc(kPage);
    void* b = PageBufferAlloc(kPage);
    void* c = PageBufferAlloc(kPage);
    EXPECT_EQ(PageBuffersMappedBytes(), 3 * kPage);
    PageBufferFree(a);  // three pages mapped: within the bound, kept
    EXPECT_EQ(PageBuffersKept(), 1u);
    void* large = PageBufferAlloc(2 * kPage);  // too large for the kept page: mapped fresh
    EXPECT_EQ(PageBuffersMappedBytes(), 5 * kPage);
    PageBufferFree(b);  // the kept page goes, and five pages in use and kept leave no room for b
    EXPECT_EQ(PageBuffersKept(), 0u);
    EXPECT_EQ(PageBuffersMappedBytes(), 3 * kPage);
    PageBufferFree(large);  // one page in use: the large block fits beside it
    EXPECT_EQ(PageBuffersKept(), 1u);
    EXPECT_EQ(PageBuffersMappedBytes(), 3 * kPage);
    PageBufferFree(c);  // nothing in use: both kept, three pages
    EXPECT_EQ(PageBuffersKept(), 2u);
    EXPECT_EQ(PageBuffersMappedBytes(), 3 * kPage);
    PageBufferSetLimits(16, size_t{1} << 30);
}
