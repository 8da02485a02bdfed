/*
 * Checks how the tracked allocation calls behave while no allocator library is bound: which blocks
 * come back zeroed, which bytes a reallocation keeps, and which requests must answer null. The
 * first test asserts that unbound state before it allocates.
 */
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool AllZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

TEST(TrackedAlloc, ReallocCopiesIntoANewZeroedBlockAndKeepsTheOldOneOnSizeZero) {
    ASSERT_FALSE(ocr::TrackedAllocatorBound());
    auto* big = static_cast<unsigned char*>(OCR_MALLOC(100));
    ASSERT_NE(big, nullptr);
    for (int i = 0; i < 100; ++i) big[i] = static_cast<unsigned char>(i + 1);
    // Size 0: null, the block stays valid.
    EXPECT_EQ(OCR_REALLOC(big, 0), nullptr);
    // Filled above with 99 + 1 = 100. The next call reallocates this same block, so it must still
    // be alive here.
    EXPECT_EQ(big[99], 100);
    auto* small = static_cast<unsigned char*>(OCR_REALLOC(big, 40));
    ASSERT_NE(small, nullptr);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(small[i], i + 1);
    // Growing again gives zeros behind the kept bytes.
    auto* grown = static_cast<unsigned char*>(OCR_REALLOC(small, 64));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[39], 40);
    // 64 - 40 = 24 bytes lie behind the kept ones.
    EXPECT_TRUE(AllZero(grown + 40, 24));
    OCR_FREE(grown);

    void* fresh = OCR_REALLOC(nullptr, 40);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(AllZero(fresh, 40));
    EXPECT_GE(OCR_MSIZE(fresh), 40u);
    OCR_FREE(fresh);
}

TEST(TrackedAlloc, AlignedBlocksAreSixteenByteAlignedAndZeroedAndOnlyForAlignmentSixteen) {
    // One aligned address could be luck, so the check repeats. Each round also dirties its block
    // before freeing it, so a reused block passes only if it is zeroed again.
    for (int round = 0; round < 32; ++round) {
        void* p = tracked_aligned_calloc(3, 10, 16, __FILE__, __LINE__);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_TRUE(AllZero(p, 30));
        std::memset(p, 0xAB, 30);  // the whole asked size is writable
        tracked_aligned_free(p, __FILE__, __LINE__);
    }
    EXPECT_EQ(tracked_aligned_malloc(64, 8, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(tracked_aligned_calloc(2, 8, 32, __FILE__, __LINE__), nullptr);
    // Alignment 16 is accepted, so the refusal must come from the product, which does not fit
    // size_t.
    EXPECT_EQ(tracked_aligned_calloc(SIZE_MAX / 2, 4, 16, __FILE__, __LINE__), nullptr);
    tracked_aligned_free(nullptr, __FILE__, __LINE__);
    // Without the allocator library the pass-through calls do nothing.
    EXPECT_EQ(tracked_mm_init(1, 2), 0);
    EXPECT_EQ(tracked_mm_end(), 0);
}

}  // namespace
