// Image buffers: line lengths, margins and buffer sizes, and the image
// record form with its corrections.
#include "pipeline/OnxipCommon/tests/TestEnv.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <cstring>

using namespace onxtest;

namespace {

uint64_t BytesInUse() {
    uint64_t bytes = 0;
    OnxipCommonGetMemStat(nullptr, nullptr, &bytes, nullptr);
    return bytes;
}

}  // namespace

using OnxipCommonImage = OnxipCommonTest;

TEST_F(OnxipCommonImage, LineAndBufferSizes) {
    struct Case {
        int32_t h, w, bpp, align, margin;
        uint32_t bpl, size;
    } cases[] = {
        {50, 100, 8, 1, 3, 100, 56 * 106},   // grey 100 x 50 with the grey margin
        {10, 33, 1, 4, 0, 8, 10 * 8},        // 33 bits: 5 bytes, to 8
        {2, 10, 24, 4, 0, 32, 2 * 32},       // 30 bytes, to 32
        {4, 5, 8, 0, 3, 5, 10 * 11},         // alignment 0 counts as 1
        {4, 5, 8, 2, 7, 6, 10 * 12},         // margin 7 becomes 3
        {3, 9, 1, 1, 3, 2, 9 * 2},           // 1-bit margin: 15 pixels
        {0, 0, 8, 1, 0, 0, 0},               // empty image: still a block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.h << "x" << c.w << " bpp " << c.bpp << " align " << c.align);
        uint32_t bpl = 0, size = 0;
        void* p = nullptr;
        ASSERT_EQ(OnxipCommonAllocMemImage(c.h, c.w, c.bpp, c.align, c.margin, &bpl, &size, &p), 0);
        EXPECT_EQ(bpl, c.bpl);
        EXPECT_EQ(size, c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(BytesInUse(), c.size);
        std::memset(p, 0xEE, size);  // the whole buffer is ours (ASan checks)
        EXPECT_EQ(OnxipCommonFreeMem(p), 0);
    }
    uint32_t bpl = 0, size = 0;
    EXPECT_EQ(OnxipCommonAllocMemImage(1, 1, 8, 1, 3, &bpl, &size, nullptr), ONXIP_ERR_INVALID_ARG);
    void* p = nullptr;
    EXPECT_EQ(OnxipCommonAllocMemImage(70000, 70000, 24, 4, 0, &bpl, &size, &p), ONXIP_ERR_INVALID_ARG)
        << "sizes past 32 bits are refused, not wrapped";
    EXPECT_EQ(p, nullptr);
}

TEST_F(OnxipCommonImage, MarginProblemsAreLogged) {
    OnxLogSetMask(ONXLOG_ERROR);
    uint32_t bpl = 0, size = 0;
    void* p = nullptr;
    ASSERT_EQ(OnxipCommonAllocMemImage(2, 2, 8, 1, 0, &bpl, &size, &p), 0);
    void* stale = p;
    ASSERT_EQ(OnxipCommonAllocMemImage(2, 2, 1, 1, 5, &bpl, &size, &p), 0);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("OnxipCommonAllocMemImageEx margin-size=0 bpp=8"), std::string::npos);
    EXPECT_NE(log.find("OnxipCommonAllocMemImageEx margin-size=5"), std::string::npos);
    EXPECT_NE(log.find("OnxipCommonAllocMemImageEx adr=0x"), std::string::npos);
    // The address already held is overwritten, not freed.
    EXPECT_NE(p, stale);
    EXPECT_EQ(OnxipCommonFreeMem(stale), 0);
    EXPECT_EQ(OnxipCommonFreeMem(p), 0);
}

TEST_F(OnxipCommonImage, ImageRecords) {
    OnxLogSetMask(ONXLOG_ERROR);
    struct Case {
        uint8_t bpp, align, margin;
        uint32_t w, h;
        uint8_t outMargin;
        uint32_t bpl, size, allocated;
    } cases[] = {
        // Grey records always get margin 3.
        {8, 1, 0, 100, 50, 3, 100, 56 * 106, 56 * 106},
        {8, 4, 3, 10, 2, 3, 12, 8 * 16, 8 * 16},
        // 1-bit buffers are made with 4-byte lines; the record keeps its own.
        {1, 1, 0, 33, 10, 0, 5, 10 * 5, 10 * 8},
        // ... unless its own alignment needs more than 4-byte lines give.
        {1, 3, 0, 32, 1, 0, 6, 6, 6},
        {24, 4, 0, 3, 2, 0, 12, 24, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bpp " << int(c.bpp) << " align " << int(c.align) << " w " << c.w);
        OnxipImageInfo img{};
        img.size = kOnxipImageInfoSize;
        img.bitsPerPixel = c.bpp;
        img.alignment = c.align;
        img.margin = c.margin;
        img.width = c.w;
        img.height = c.h;
        ASSERT_EQ(OnxipCommonAllocImage(&img), 0);
        EXPECT_EQ(img.margin, c.outMargin);
        EXPECT_EQ(img.bytesPerLine, c.bpl);
        EXPECT_EQ(img.dataSize, c.size);
        EXPECT_EQ(BytesInUse(), c.allocated);
        ASSERT_NE(img.data, nullptr);
        std::memset(img.data, 0, img.dataSize);
        EXPECT_EQ(OnxipCommonFreeMem(img.data), 0);
    }
    EXPECT_NE(ReadLog().find("OnxipCommonAllocImageEx invalid-margin-size=0"), std::string::npos);

    // Missing fields are refused before anything is allocated.
    EXPECT_EQ(OnxipCommonAllocImage(nullptr), ONXIP_ERR_INVALID_ARG);
    const auto refused = [](void (*spoil)(OnxipImageInfo&)) {
        OnxipImageInfo img{kOnxipImageInfoSize, 0, 8, 1, 3, 300, {}, 0, 10, 10, 0, 0, nullptr};
        spoil(img);
        return OnxipCommonAllocImageEx(&img, 0) == ONXIP_ERR_INVALID_ARG && img.data == nullptr;
    };
    EXPECT_TRUE(refused([](OnxipImageInfo& i) { i.width = 0; }));
    EXPECT_TRUE(refused([](OnxipImageInfo& i) { i.height = 0; }));
    EXPECT_TRUE(refused([](OnxipImageInfo& i) { i.bitsPerPixel = 0; }));
    EXPECT_TRUE(refused([](OnxipImageInfo& i) { i.alignment = 0; }));
    EXPECT_EQ(BytesInUse(), 0u);

    // A record that still holds an address gets a new block; the old one is
    // logged and left to its owner.
    void* old = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&old, 16), 0);
    OnxipImageInfo img{kOnxipImageInfoSize, 0, 24, 4, 0, 300, {}, 0, 2, 2, 0, 0, old};
    ASSERT_EQ(OnxipCommonAllocImage(&img), 0);
    EXPECT_NE(img.data, old);
    EXPECT_NE(ReadLog().find("OnxipCommonAllocImageEx adr=0x"), std::string::npos);
    EXPECT_EQ(OnxipCommonFreeMem(img.data), 0);
    EXPECT_EQ(OnxipCommonFreeMem(old), 0);
}
