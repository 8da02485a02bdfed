// The memory registry: blocks crossing modules, statistics, frees of
// unknown blocks, registered foreign blocks, and the retry path when memory
// is short.
#include "pipeline/OnxipCommon/OnxipCommonTesting.h"
#include "pipeline/OnxipCommon/tests/TestEnv.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include "platform/base/GlobalMemory.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace onxtest;
using Clock = std::chrono::steady_clock;

namespace {

struct Stat {
    int32_t count = -1;
    uint32_t peakCount = 0;
    uint64_t bytes = 0;
    uint64_t peakBytes = 0;
};

Stat MemStat() {
    Stat s;
    EXPECT_EQ(OnxipCommonGetMemStat(&s.count, &s.peakCount, &s.bytes, &s.peakBytes), 0);
    return s;
}

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

bool LogHas(const std::string& text) { return ReadLog().find(text) != std::string::npos; }

}  // namespace

using OnxipCommonMemory = OnxipCommonTest;

TEST_F(OnxipCommonMemory, BlocksCrossModulesAndStatisticsFollow) {
    // The peer module allocates two blocks, this module one.
    void* a = PeerAlloc(1000);
    void* b = PeerAlloc(3000);
    void* c = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&c, 6000), 0);
    ASSERT_TRUE(a && b && c);
    std::memset(c, 0x5A, 6000);
    Stat s = MemStat();
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.peakCount, 3u);
    EXPECT_EQ(s.bytes, 10000u);
    EXPECT_EQ(s.peakBytes, 10000u);

    // Each module frees a block the other allocated.
    EXPECT_EQ(OnxipCommonFreeMem(a), 0);
    EXPECT_EQ(PeerFree(c), 0);
    s = MemStat();
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.peakCount, 3u);
    EXPECT_EQ(s.bytes, 3000u);
    EXPECT_EQ(s.peakBytes, 10000u);

    // Peaks can be reset; a null pointer leaves its figure alone.
    const uint32_t zero = 0;
    EXPECT_EQ(OnxipCommonSetMemStat(&zero, nullptr), 0);
    s = MemStat();
    EXPECT_EQ(s.peakCount, 0u);
    EXPECT_EQ(s.peakBytes, 10000u);
    EXPECT_EQ(OnxipCommonSetMemStat(nullptr, &zero), 0);
    EXPECT_EQ(MemStat().peakBytes, 0u);
    EXPECT_EQ(OnxipCommonFreeMem(b), 0);
    EXPECT_EQ(MemStat().count, 0);
    EXPECT_EQ(MemStat().bytes, 0u);
}

TEST_F(OnxipCommonMemory, DoubleAndUnknownFreesAreCountedAndIgnored) {
    OnxLogSetMask(ONXLOG_ERROR | ONXLOG_WARNING | ONXLOG_MEMORY);
    void* p = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&p, 64), 0);
    EXPECT_EQ(OnxipCommonFreeMem(p), 0);
    EXPECT_EQ(onxip::testing::UnregisteredFreeCount(), 0u);
    // The second free of the same block touches no memory.
    EXPECT_EQ(OnxipCommonFreeMem(p), 0);
    EXPECT_EQ(onxip::testing::UnregisteredFreeCount(), 1u);
    int local = 0;
    EXPECT_EQ(OnxipCommonFreeMem(&local), 0);
    EXPECT_EQ(onxip::testing::UnregisteredFreeCount(), 2u);
    EXPECT_EQ(OnxipCommonFreeMem(nullptr), 0);
    EXPECT_EQ(onxip::testing::UnregisteredFreeCount(), 2u);

    const std::string log = ReadLog();
    EXPECT_NE(log.find(", 0x20, OnxipCommonAllocMemEx ec=0x00000000 adr=0x"), std::string::npos);
    EXPECT_NE(log.find(", 0x01, OnxipCommonFreeMem adr=0x"), std::string::npos);
    EXPECT_NE(log.find(", 0x20, OnxipCommonFreeMem adr=NULL num=0/1 count=1/4 size=0/0KB"), std::string::npos);
}

TEST_F(OnxipCommonMemory, RoutineFreesWriteNothingAtTheDefaultMask) {
    void* p = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&p, 64), 0);
    EXPECT_EQ(OnxipCommonFreeMem(p), 0);
    EXPECT_EQ(OnxipCommonFreeMem(nullptr), 0);
    EXPECT_EQ(ReadLog(), "");
}

TEST_F(OnxipCommonMemory, FreedPageBlocksAreReusedWithinThePoolBounds) {
    constexpr uint32_t kPage = 1u << 20;
    OnxipCommonSetPoolLimits(2, 0);
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    void* small = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&a, kPage), 0);
    ASSERT_EQ(OnxipCommonAllocMem(&b, kPage), 0);
    ASSERT_EQ(OnxipCommonAllocMem(&c, kPage), 0);
    ASSERT_EQ(OnxipCommonAllocMem(&small, 4096), 0);
    OnxipCommonFreeMem(a);
    OnxipCommonFreeMem(b);
    OnxipCommonFreeMem(c);
    OnxipCommonFreeMem(small);
    EXPECT_EQ(onxip::testing::PooledBlockCount(), 2u) << "two blocks kept, small blocks never";
    EXPECT_EQ(MemStat().bytes, 0u) << "pooled blocks are not in use";

    // A request of about a page size takes a kept block; the statistics
    // count the size asked for.
    void* d = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&d, kPage - 1000), 0);
    EXPECT_TRUE(d == a || d == b || d == c);
    EXPECT_EQ(onxip::testing::PooledBlockCount(), 1u);
    EXPECT_EQ(MemStat().bytes, kPage - 1000);
    std::memset(d, 0x5A, kPage - 1000);
    // Far smaller or larger requests do not.
    void* e = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&e, 2 * kPage), 0);
    EXPECT_EQ(onxip::testing::PooledBlockCount(), 1u);
    OnxipCommonFreeMem(e);
    OnxipCommonFreeMem(d);
    EXPECT_EQ(onxip::testing::PooledBlockCount(), 2u) << "full: the block unused longest went back";

    // A shortage empties the pool before the allocation gives up.
    onxip::testing::SetMemoryShortage(true);
    void* f = nullptr;
    EXPECT_EQ(OnxipCommonAllocMemEx(&f, 3 * kPage, 0), ONXIP_ERR_NO_MEMORY);
    EXPECT_EQ(onxip::testing::PooledBlockCount(), 0u);
    onxip::testing::SetMemoryShortage(false);

    // A byte bound, and a pool turned off, free what they do not allow.
    OnxipCommonSetPoolLimits(10, 1);
    ASSERT_EQ(OnxipCommonAllocMem(&a, kPage / 2 + 1), 0);
    ASSERT_EQ(OnxipCommonAllocMem(&b, kPage / 2 + 1), 0);
    OnxipCommonFreeMem(a);
    OnxipCommonFreeMem(b);
    EXPECT_EQ(onxip::testing::PooledBlockCount(), 1u);
    OnxipCommonSetPoolLimits(0, 0);
    EXPECT_EQ(onxip::testing::PooledBlockCount(), 0u);
}

// A block asked for with a reserve grows up to it where it is, and beyond
// it by moving its pages; the bytes written stay and the statistics count
// the size. Blocks that cannot grow without a copy say so and stay as they
// were.
TEST_F(OnxipCommonMemory, AReservedBlockGrowsWithoutACopy) {
    constexpr uint32_t kPage = 1u << 20;
    void* p = nullptr;
    ASSERT_EQ(OnxipCommonAllocMemReserved(&p, kPage, 4 * kPage), 0);
    auto* bytes = static_cast<uint8_t*>(p);
    for (uint32_t i = 0; i < kPage; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(MemStat().bytes, kPage);

    void* q = p;
    ASSERT_EQ(OnxipCommonGrowMem(&q, 3 * kPage), 0);
    EXPECT_EQ(q, p) << "within the reserve: in place";
    EXPECT_EQ(MemStat().bytes, 3u * kPage);
    static_cast<uint8_t*>(q)[3 * kPage - 1] = 1;

    ASSERT_EQ(OnxipCommonGrowMem(&q, 9 * kPage), 0);
    bytes = static_cast<uint8_t*>(q);
    bool same = true;
    for (uint32_t i = 0; i < kPage; ++i) same = same && bytes[i] == static_cast<uint8_t>(i * 7);
    EXPECT_TRUE(same) << "the bytes read so far moved with the block";
    EXPECT_EQ(bytes[3 * kPage - 1], 1);
    bytes[9 * kPage - 1] = 2;
    EXPECT_EQ(MemStat().bytes, 9u * kPage);
    EXPECT_EQ(MemStat().count, 1);

    // A small block, a block of another allocator and no block.
    void* small = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&small, 4096), 0);
    void* before = small;
    EXPECT_EQ(OnxipCommonGrowMem(&small, 2 * kPage), ONXIP_ERR_NO_MEMORY);
    EXPECT_EQ(small, before);
    void* foreign = std::malloc(kPage);
    ASSERT_EQ(OnxipCommonRegistMem(foreign, kPage, nullptr), 0);
    before = foreign;
    EXPECT_EQ(OnxipCommonGrowMem(&foreign, 2 * kPage), ONXIP_ERR_NO_MEMORY);
    EXPECT_EQ(foreign, before);
    void* none = nullptr;
    EXPECT_EQ(OnxipCommonGrowMem(&none, kPage), ONXIP_ERR_INVALID_ARG);

    OnxipCommonFreeMem(q);
    OnxipCommonFreeMem(small);
    OnxipCommonFreeMem(foreign);
    EXPECT_EQ(MemStat().bytes, 0u);
    EXPECT_EQ(MemStat().count, 0);
}

TEST_F(OnxipCommonMemory, ForeignBlocksAreRegisteredAndFreedByKind) {
    // A C-heap block and a movable global-memory block, both from elsewhere.
    void* heap = std::malloc(100);
    plat::HGLOBAL h = plat::GlobalAlloc(plat::GMEM_MOVEABLE, 200);
    void* global = plat::GlobalLock(h);
    ASSERT_TRUE(heap && global);
    EXPECT_EQ(OnxipCommonRegistMem(heap, 100, nullptr), 0);
    EXPECT_EQ(OnxipCommonRegistMem(global, 200, h), 0);
    EXPECT_EQ(MemStat().bytes, 300u);
    EXPECT_EQ(OnxipCommonFreeMem(global), 0);
    EXPECT_EQ(plat::GlobalSize(h), 0u) << "the handle is freed";
    EXPECT_EQ(OnxipCommonFreeMem(heap), 0);
    EXPECT_EQ(MemStat().count, 0);
    EXPECT_EQ(onxip::testing::UnregisteredFreeCount(), 0u);

    EXPECT_EQ(OnxipCommonRegistMem(nullptr, 1, nullptr), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(OnxipCommonAllocMem(nullptr, 1), ONXIP_ERR_INVALID_ARG);

    // A zero-byte block is a block like any other: it can be freed.
    void* empty = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&empty, 0), 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(OnxipCommonFreeMem(empty), 0);
    EXPECT_EQ(onxip::testing::UnregisteredFreeCount(), 0u);
    EXPECT_EQ(MemStat().count, 0);
}

// A block adopted from another module goes back through that module's own
// release, once, with its context; it counts as in use meanwhile and never
// grows in place.
TEST_F(OnxipCommonMemory, AnAdoptedBlockGoesBackThroughItsOwnRelease) {
    struct Released {
        int calls = 0;
        void* address = nullptr;
    } released;
    const OnxipReleaseMemProc release = [](void* context, void* address) {
        auto* r = static_cast<Released*>(context);
        ++r->calls;
        r->address = address;
        std::free(address);
    };
    void* block = std::malloc(1u << 20);
    ASSERT_EQ(OnxipCommonAdoptMem(block, 1u << 20, release, &released), 0);
    EXPECT_EQ(MemStat().bytes, 1u << 20);
    void* grown = block;
    EXPECT_EQ(OnxipCommonGrowMem(&grown, 2u << 20), ONXIP_ERR_NO_MEMORY);
    EXPECT_EQ(grown, block);
    EXPECT_EQ(released.calls, 0);
    EXPECT_EQ(OnxipCommonFreeMem(block), 0);
    EXPECT_EQ(released.calls, 1);
    EXPECT_EQ(released.address, block);
    EXPECT_EQ(OnxipCommonFreeMem(block), 0) << "a second free is an unregistered one";
    EXPECT_EQ(released.calls, 1);
    EXPECT_EQ(MemStat().count, 0);

    int other = 0;
    EXPECT_EQ(OnxipCommonAdoptMem(nullptr, 1, release, &released), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(OnxipCommonAdoptMem(&other, 1, nullptr, nullptr), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(MemStat().count, 0);
}

TEST_F(OnxipCommonMemory, GigabyteBlocksComeFromGlobalMemory) {
    OnxLogSetMask(ONXLOG_TRACE);
    void* p = nullptr;
    const uint32_t size = 0x40000000;  // 1 GiB, never touched
    if (OnxipCommonAllocMemEx(&p, size, 0) != 0) GTEST_SKIP() << "no address space for 1 GiB here";
    EXPECT_TRUE(LogHas("OnxipCommonAllocMemEx GlobalAlloc size=1048576KB retry=0 handle=0x"));
    EXPECT_TRUE(LogHas("OnxipCommonAllocMemEx GlobalLock retry=0 adr=0x"));
    EXPECT_FALSE(LogHas(" malloc "));
    EXPECT_EQ(MemStat().bytes, size);
    EXPECT_EQ(OnxipCommonFreeMem(p), 0);
    EXPECT_EQ(MemStat().bytes, 0u);
}

TEST_F(OnxipCommonMemory, ShortageFailsAtOnceWithoutRetryFlag) {
    onxip::testing::SetMemoryShortage(true);
    void* p = reinterpret_cast<void*>(0x1);
    const auto t0 = Clock::now();
    EXPECT_EQ(OnxipCommonAllocMemEx(&p, 100, 0), ONXIP_ERR_NO_MEMORY);
    EXPECT_LT(MsSince(t0), 90);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(onxip::testing::RetryCount(), 0u);
    EXPECT_TRUE(LogHas(", 0x01, OnxipCommonAllocMemEx ec=0x00000022 adr=0x"));
    EXPECT_EQ(MemStat().count, 0);
}

TEST_F(OnxipCommonMemory, ShortageRetriesUntilAnotherThreadFrees) {
    void* held = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&held, 4096), 0);
    onxip::testing::SetMemoryShortage(true);
    // The peer frees once the allocation has met the shortage and retries.
    std::thread freer([&] {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (onxip::testing::RetryCount() == 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        onxip::testing::SetMemoryShortage(false);
        PeerFree(held);
    });
    void* p = nullptr;
    const auto t0 = Clock::now();
    const int32_t rc = OnxipCommonAllocMem(&p, 4096);
    const long long ms = MsSince(t0);
    freer.join();
    ASSERT_EQ(rc, 0);
    EXPECT_NE(p, nullptr);
    EXPECT_LT(ms, 3000) << "well inside the time limit";
    EXPECT_GE(onxip::testing::RetryCount(), 1u);
    EXPECT_EQ(OnxipCommonFreeMem(p), 0);
}

TEST_F(OnxipCommonMemory, ShortageGivesUpAfterTheTimeLimit) {
    onxip::testing::SetRetryTimeLimit(300);
    onxip::testing::SetMemoryShortage(true);
    // The image path passes the retry flag on.
    uint32_t bpl = 0, size = 0;
    void* p = nullptr;
    const auto t0 = Clock::now();
    EXPECT_EQ(OnxipCommonAllocMemImage(10, 10, 8, 1, 3, &bpl, &size, &p), ONXIP_ERR_NO_MEMORY);
    const long long ms = MsSince(t0);
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 2500);
    EXPECT_EQ(p, nullptr);
    EXPECT_GE(onxip::testing::RetryCount(), 1u);
    EXPECT_EQ(MemStat().count, 0);
}

TEST_F(OnxipCommonMemory, ProcessMemoryInfoIsDivided) {
    OnxipProcMemoryInfo bytes{}, kb{};
    ASSERT_EQ(OnxipCommonGetMemoryInfo(&bytes, 0), 0);
    ASSERT_EQ(OnxipCommonGetMemoryInfo(&kb, 1024), 0);
    EXPECT_GT(bytes.workingSet, 0u);
    EXPECT_GE(bytes.peakWorkingSet, bytes.workingSet);
    EXPECT_GE(bytes.peakPagefileUsage, bytes.pagefileUsage);
    EXPECT_NEAR(static_cast<double>(kb.pagefileUsage), bytes.pagefileUsage / 1024.0, 64 * 1024.0);
    EXPECT_EQ(OnxipCommonGetMemoryInfo(nullptr, 1), 0);
}

TEST_F(OnxipCommonMemory, ServesModulesThatNeverCalledInit) {
    // The fixture's use is ended; the next call brings the library back.
    OnxipCommonTerm(1);
    void* p = PeerAlloc(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemStat().count, 1);
    EXPECT_EQ(OnxipCommonFreeMem(p), 0);
    // One Term ends that use: registry ended, blocks forgotten.
    void* q = PeerAlloc(10);
    EXPECT_EQ(OnxipCommonTerm(0), 0);
    EXPECT_EQ(OnxipCommonTerm(0), 0) << "not in use: nothing";
    EXPECT_EQ(MemStat().count, 0);
    std::free(q);  // forgotten by the registry, still the caller's memory
}
