// The per-thread texture memory list: pages of 4096 slots filled lowest
// first, pages freed with their last block, and the sweep that frees what is
// left after a figure (the sanitizer build catches a block freed twice or
// never).
#include "ocr/Color/TextureMemory.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The page layout the list keeps: previous, next, occupied slots, slots.
struct PageView {
    PageView* previous;
    PageView* next;
    int32_t count;
    void* slots[4096];
};

class TextureMemory : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(global_data_init(), 1);
        figure_texture_reset();
    }
    void TearDown() override { figure_texture_free(); }
    static PageView* Head() { return static_cast<PageView*>(global_data_get()->texture_pages_head); }
    static PageView* Tail() { return static_cast<PageView*>(global_data_get()->texture_pages_tail); }
};

TEST_F(TextureMemory, PagesGrowAndShrinkWithTheirBlocks) {
    std::vector<void*> blocks;
    for (int i = 0; i < 4097; ++i) {
        blocks.push_back(texture_alloc(1, 8));
        ASSERT_NE(blocks.back(), nullptr);
    }
    PageView* first = Head();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->count, 4096);
    EXPECT_EQ(first->next->count, 1);
    EXPECT_EQ(first->next->slots[0], blocks[4096]);
    EXPECT_EQ(Tail(), first->next);
    EXPECT_EQ(Tail()->previous, first);
    // Freeing every block of the first page frees the page: the second one
    // is the whole list.
    for (int i = 0; i < 4096; ++i) texture_free(blocks[i]);
    EXPECT_EQ(Head(), Tail());
    EXPECT_EQ(Head()->previous, nullptr);
    EXPECT_EQ(Head()->slots[0], blocks[4096]);
    texture_free(blocks[4096]);
    EXPECT_EQ(Head(), nullptr);
    EXPECT_EQ(Tail(), nullptr);
}

TEST_F(TextureMemory, AFreedSlotIsTheNextOneUsed) {
    void* a = texture_alloc(4, 4);
    void* b = texture_alloc2(4, 4);
    void* c = texture_alloc(4, 4);
    ASSERT_TRUE(a && b && c);
    static_cast<uint8_t*>(b)[15] = 0xFF;
    texture_free(b);
    void* d = texture_alloc(16, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Head()->slots[1], d);
    EXPECT_EQ(Head()->count, 3);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint8_t*>(d)[i], 0) << "blocks are zeroed";
}

TEST_F(TextureMemory, TheSweepFreesEveryRecordedBlockOnce) {
    for (int i = 0; i < 5000; ++i) ASSERT_NE(texture_alloc(1, 32), nullptr);
    texture_free(texture_alloc(3, 3));
    figure_texture_free();
    EXPECT_EQ(Head(), nullptr);
    EXPECT_EQ(Tail(), nullptr);
    figure_texture_free();
    EXPECT_EQ(Head(), nullptr);
}

TEST_F(TextureMemory, ResetForgetsWithoutFreeing) {
    void* a = texture_alloc(2, 2);
    ASSERT_NE(a, nullptr);
    PageView* head = Head();
    EXPECT_EQ(figure_texture_reset(), 0);
    EXPECT_EQ(Head(), nullptr);
    // The block is still usable; put the page back so that the sweep frees it.
    static_cast<uint8_t*>(a)[3] = 1;
    global_data_get()->texture_pages_head = head;
    global_data_get()->texture_pages_tail = head;
}

TEST_F(TextureMemory, UnrecordedBlocksAreFreedAllTheSame) {
    texture_free(OCR_CALLOC(1, 10));
    texture_free(nullptr);
    EXPECT_EQ(Head(), nullptr);
}

}  // namespace
