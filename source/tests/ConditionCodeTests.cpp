// Condition codes are kept per calling thread under one lock.
#include "source/core/ConditionCode.h"

#include "platform/twain/Twain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace twsource;

// Checks that a thread reads 0 until it sets a code, then its own code, and 0 again after deleting
// it. All threads share one map keyed by ConditionCodeThreadKey(), so walking it directly needs
// the lock, while the get and set functions also work inside it. Tests that set a code on the main
// thread delete it at the end, because the next test may expect to start from 0.
TEST(ConditionCode, EachThreadSeesOnlyItsOwnCode) {
    constexpr int kThreads = 8;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches] {
            if (getConditionCode() != 0)
                ++mismatches;  // a thread that never failed reads 0
            for (int i = 0; i < 2000; ++i) {
                // The ranges do not overlap: thread 3 uses 300 to 349, so a code from another
                // thread is recognised as foreign.
                short code = static_cast<short>(t * 100 + i % 50);
                setConditionCode(code);
                // Yielding between set and get gives the other threads a chance to write in
                // between.
                std::this_thread::yield();
                if (getConditionCode() != code)
                    ++mismatches;
            }
            deleteThreadConditionCode();
            if (getConditionCode() != 0)
                ++mismatches;
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ConditionCode, EntriesOfOtherThreadsStay) {
    // The thread ends without deleting its code, so its entry must still be in the map after the
    // join.
    std::thread([] { setConditionCode(TWCC_PAPERJAM); }).join();
    setConditionCode(TWCC_BADVALUE);
    LockConditionCode(false);
    size_t withJam = 0;
    for (const auto& [thread, code] : ThreadConditionCodes())
        if (code == TWCC_PAPERJAM)
            ++withJam;
    EXPECT_GE(withJam, 1u);
    EXPECT_EQ(ThreadConditionCodes().at(ConditionCodeThreadKey()), TWCC_BADVALUE);
    // The lock is recursive: the functions work while it is held.
    setConditionCode(TWCC_SEQERROR);
    EXPECT_EQ(getConditionCode(), TWCC_SEQERROR);
    UnLockConditionCode();
    UnLockConditionCode();  // one unlock too many is ignored
    deleteThreadConditionCode();
}

TEST(ConditionCode, StatusAnswersTheCallersCode) {
    TW_STATUS status{};
    // A marker that must come through unchanged, since only the condition code is to be written.
    status.Data = 0x1234;
    EXPECT_TRUE(writeConditionCodeToStatus(&status));
    EXPECT_EQ(status.ConditionCode, 0);
    setConditionCode(TWCC_CAPUNSUPPORTED);
    EXPECT_TRUE(writeConditionCodeToStatus(&status));
    EXPECT_EQ(status.ConditionCode, TWCC_CAPUNSUPPORTED);
    EXPECT_EQ(status.Data, 0x1234);
    EXPECT_FALSE(writeConditionCodeToStatus(nullptr));
    deleteThreadConditionCode();
}

}  // namespace
