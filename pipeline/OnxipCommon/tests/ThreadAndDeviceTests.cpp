// The per-thread item table and the device parameter table.
#include "pipeline/OnxipCommon/tests/TestEnv.h"
#include "pipeline/include/OnxipCommon.h"

#include <barrier>
#include <thread>
#include <vector>

using namespace onxtest;

using OnxipCommonThreads = OnxipCommonTest;

TEST_F(OnxipCommonThreads, SixteenThreadsHoldEntriesTheSeventeenthIsRefused) {
    ASSERT_EQ(OnxipCommonThrLoadLibrary(), 0);
    ASSERT_EQ(OnxipCommonInitThrTable(1), 0);
    constexpr int kHolders = 16;
    // Both barriers count the 16 holders and the main thread. The first opens when every holder
    // has made its request, the second only after the extra thread has been refused, so all
    // holders are still running during that check.
    std::barrier allHold(kHolders + 1);
    std::barrier checked(kHolders + 1);
    std::vector<int> results(kHolders, -1);
    std::vector<std::thread> holders;
    for (int t = 0; t < kHolders; ++t) {
        holders.emplace_back([&, t] {
            uint32_t* item = nullptr;
            int rc = OnxipCommonGetThrItem(1, 7, &item);
            // A different value per thread, 100 to 115, would reveal two threads sharing an entry
            // when it is read again.
            if (rc == 0) *item = 100u + t;
            // Reached even when the request failed; a holder that skipped a barrier would leave
            // the other threads waiting forever.
            allHold.arrive_and_wait();
            checked.arrive_and_wait();
            // The entry and its value are still this thread's.
            uint32_t* again = nullptr;
            // A holder that fails any of these checks leaves its result at -1. Each thread writes
            // only its own element, and the main thread reads them after the joins.
            if (rc == 0 && OnxipCommonGetThrItem(1, 7, &again) == 0 && again == item && *again == 100u + t)
                results[t] = 0;
        });
    }
    allHold.arrive_and_wait();
    // A new thread has no entry yet, so its request needs a seventeenth. Joining it before the
    // second barrier keeps the refusal inside the time the table is full.
    std::thread([] {
        // Starts non-null so that the null seen afterwards must have been written by the refused
        // call.
        uint32_t* item = reinterpret_cast<uint32_t*>(0x1);
        EXPECT_EQ(OnxipCommonGetThrItem(1, 0, &item), ONXIP_ERR_INVALID_ARG);
        EXPECT_EQ(item, nullptr);
    }).join();
    checked.arrive_and_wait();
    for (auto& h : holders) h.join();
    for (int t = 0; t < kHolders; ++t) EXPECT_EQ(results[t], 0) << "holder " << t;

    // Only clearing the table frees entries.
    ASSERT_EQ(OnxipCommonInitThrTable(1), 0);
    std::thread([] {
        uint32_t* item = nullptr;
        EXPECT_EQ(OnxipCommonGetThrItem(1, 0, &item), 0);
        EXPECT_NE(item, nullptr);
        EXPECT_EQ(*item, 0u);
    }).join();
    EXPECT_EQ(OnxipCommonThrUnloadLibrary(), 0);
}

TEST_F(OnxipCommonThreads, ItemsOfOneThreadAndBadArguments) {
    ASSERT_EQ(OnxipCommonInitThrTable(1), 0);
    uint32_t* a = nullptr;
    uint32_t* b = nullptr;
    ASSERT_EQ(OnxipCommonGetThrItem(1, 0, &a), 0);
    ASSERT_EQ(OnxipCommonGetThrItem(1, 1, &b), 0);
    // Items of one thread lie side by side, so item 1 is one uint32_t after item 0.
    EXPECT_EQ(b, a + 1);
    uint32_t* out = nullptr;
    EXPECT_EQ(OnxipCommonGetThrItem(2, 0, &out), ONXIP_ERR_INVALID_ARG);
    // Item 7 is accepted in the test above, so 8 is the first index past the end, and -1 the last
    // one before the start.
    EXPECT_EQ(OnxipCommonGetThrItem(1, 8, &out), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(OnxipCommonGetThrItem(1, -1, &out), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(OnxipCommonGetThrItem(1, 0, nullptr), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(OnxipCommonInitThrTable(0), ONXIP_ERR_INVALID_ARG);
    // A rejected clear leaves the table alone.
    *a = 5;
    EXPECT_EQ(OnxipCommonInitThrTable(2), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(*a, 5u);
}

using OnxipCommonDevice = OnxipCommonTest;

TEST_F(OnxipCommonDevice, ParametersByModelPrefixWithDefaultRow) {
    struct Case {
        const char* model;
        // Expected values for parameters 1 to 6 in order. A full-length name that matches no row
        // expects 1600 first, while one too short to rule a row out expects the first row's 1500.
        int32_t values[6];
    } cases[] = {
        {"KRV-1100", {1500, 1500, -800, 800, 3, 2}},
        {"KRV-12", {1500, 1500, -800, 800, 3, 2}},
        {"KRV-2105", {1650, 1650, -900, 900, 3, 2}},
        {"KRV-3200X", {1600, 1700, -850, 850, 1, 2}},
        {"KRV-41", {1400, 1400, -700, 700, 3, 1}},
        {"KRV-5210", {1750, 1750, -950, 950, 2, 2}},
        {"KRV-6190", {1600, 1600, -850, 850, 0, 2}},
        {"KRV-7000", {1600, 1600, -850, 850, 3, 2}},    // no row: default
        {"other", {1600, 1600, -850, 850, 3, 2}},
        {"KRV", {1500, 1500, -800, 800, 3, 2}},         // shorter than every prefix: first row
        {"", {1500, 1500, -800, 800, 3, 2}},            // empty name: first prefix
    };
    for (const auto& c : cases) {
        for (int index = 1; index <= 6; ++index) {
            int32_t v = -1;
            EXPECT_EQ(OnxipCommonGetDevParam(c.model, index, &v), 0);
            // Parameter numbers start at 1 and the array at 0: index 3 for "KRV-3200X" is compared
            // with values[2], -850.
            EXPECT_EQ(v, c.values[index - 1]) << c.model << " index " << index;
        }
    }
    // 0 and 7 lie just outside the valid range of 1 to 6. Starting from -1 shows that a rejected
    // call sets the output to 0.
    for (int bad : {0, 7, -1}) {
        int32_t v = -1;
        EXPECT_EQ(OnxipCommonGetDevParam("KRV-1100", bad, &v), ONXIP_ERR_INVALID_ARG);
        EXPECT_EQ(v, 0);
    }
    int32_t v = -1;
    EXPECT_EQ(OnxipCommonGetDevParam(nullptr, 1, &v), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(OnxipCommonGetDevParam("KRV-1100", 1, nullptr), ONXIP_ERR_INVALID_ARG);
}
