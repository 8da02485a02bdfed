// The pipeline run through the exports: a test host feeds pages from its
// callback and takes finished ones back; the TestPipeline plug-in's units do
// what each page's parameters ask (delays, errors, splits, drops, waits).
#include "pipeline/OnxipCommon/OnxipCommonTesting.h"
#include "pipeline/OnxipCore/tests/OwnProcess.h"
#include "pipeline/OnxipCore/tests/PipelineHost.h"

#include "platform/testsupport/TestSupport.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace onxip::test {
namespace {


using PipelineRunTest = PipelineFixture;

// Action words of the TestPipeline units (see the plug-in).
constexpr int32_t Delay(int ms) { return 1 | ms << 8; }
constexpr int32_t Return(int code) { return 2 | code << 8; }
constexpr int32_t kGone = 3;
constexpr int32_t kFillSplit = 4;
constexpr int32_t kWaitNext = 5;
constexpr int32_t kNoMemoryOnce = 6;
constexpr int32_t kCheckGrey = 7;

TEST_F(PipelineRunTest, PagesComeBackInInputOrderWhateverOrderWorkersFinish) {
    for (int workers : {1, 2, 4}) {
        SCOPED_TRACE(workers);
        const uint32_t pl = MakePipeline(workers);
        TestHost host(api, pl, 40);
        host.prepare = [&](uint32_t page, int) {
            api.SetPageParamInt32(page, OnxipPageParamId(1), Delay(6));
            api.SetPageParamInt32(page, OnxipPageParamId(2), Delay(3));
        };
        EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
        ASSERT_EQ(host.got.size(), 40u);
        for (int i = 0; i < 40; ++i) {
            const Received& r = host.got[i];
            EXPECT_EQ(r.seq, i + 1);
            EXPECT_EQ(r.code, 0u);
            // Step-1 and Step-2 once; Never (order 0xFFFFFFFF) never; the
            // mono-only unit not on a colour stream; the any-kind unit (flags
            // bit 0) once; so three runs on stream 0.
            EXPECT_EQ(r.runs[1], 1);
            EXPECT_EQ(r.runs[2], 1);
            EXPECT_EQ(r.runs[3], 0);
            EXPECT_EQ(r.runs[4], 0);
            EXPECT_EQ(r.runs[5], 1);
            EXPECT_EQ(r.streamRuns, 3);
            EXPECT_TRUE(r.hasColour);
        }
        EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
}

// Quick pages, one or two per host call and now and then none (a host that
// has no page ready yet): every worker count gets each page back once, in
// order, and the run ends (a missed wake-up hangs it). Fewer pages than the
// core has slots: the test host holds one lock over all its calls, so a page
// slot awaited inside its reason-1 call would never come free.
TEST_F(PipelineRunTest, QuickPagesFewAtATimeComeBackInOrderWithAnyWorkerCount) {
    constexpr int kPages = 45;
    for (int workers : {2, 3, 4, 8}) {
        for (int perCall : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "workers " << workers << " per call " << perCall);
            const uint32_t pl = MakePipeline(workers);
            TestHost host(api, pl, kPages);
            int calls = 0;
            host.onNoPage = [&] { host.perCall = ++calls % 4 == 0 ? 0 : perCall; };
            EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
            ASSERT_EQ(host.got.size(), static_cast<size_t>(kPages));
            for (int i = 0; i < kPages; ++i) {
                EXPECT_EQ(host.got[i].seq, i + 1);
                EXPECT_EQ(host.got[i].code, 0u);
            }
            EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
        }
    }
}

// A host that holds one lock over all its calls, while the core's page
// slots are all taken: the first page is held in its unit until the host
// has made a page for every slot, so that the next page the host would make
// finds none. The core asks the host for that page only once a slot is
// free again (the first page handed out and deleted through the host's
// page-done call, which the host's lock would keep out of a new-page call
// that waited for a slot); every page comes back once, in order.
TEST_F(PipelineRunTest, AHostThatHoldsOneLockIsNotAskedForAPageWhileNoSlotIsFree) {
    constexpr int kSlots = 50;
    constexpr int kPages = kSlots + 10;
    const uint32_t pl = MakePipeline(2);
    TestHost host(api, pl, kPages);
    host.perCall = 1;
    std::atomic<int> made{0};
    host.prepare = [&](uint32_t, int) { ++made; };
    host.unitAnswer = [&](uint32_t, uint32_t, int seq) {
        // Bounded, so that a core that still waits inside the host's call
        // fails the test instead of hanging it.
        for (int i = 0; seq == 1 && made < kSlots && i < 20000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    };
    EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
    ASSERT_EQ(host.got.size(), static_cast<size_t>(kPages));
    for (int i = 0; i < kPages; ++i) EXPECT_EQ(host.got[i].seq, i + 1);
    EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
}

TEST_F(PipelineRunTest, AddAndTakeRefusals) {
    const uint32_t pl = MakePipeline(1);
    uint32_t page = 0;
    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    EXPECT_EQ(api.AddPageToPipeline(pl, page), ONXIP_ERR_INVALID_ARG);  // no image, not a dummy
    SetImage(api, page, 8, 4);
    EXPECT_EQ(api.AddPageToPipeline(pl, page), ONXIP_OK);
    EXPECT_EQ(api.AddPageToPipeline(pl, page), ONXIP_ERR_ALREADY_STARTED);
    uint32_t out = 7;
    EXPECT_EQ(api.GetPageFromPipeline(pl, &out), 17);  // the page is not Done
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(api.GetPageFromPipeline(pl, nullptr), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(api.AddPageToPipeline(pl, 0x9999), ONXIP_ERR_BAD_ID);

    // Deleting a listed page takes it out of the list.
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);

    // Pages added before the start are deleted when the run starts; the
    // host answering 17 at once ends the run normally.
    uint32_t early = 0;
    ASSERT_EQ(api.CreatePage(&early), ONXIP_OK);
    SetImage(api, early, 8, 4);
    ASSERT_EQ(api.AddPageToPipeline(pl, early), ONXIP_OK);
    TestHost host(api, pl, 0);
    EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
    EXPECT_TRUE(host.got.empty());
    OnxipPageInfo info{};
    info.size = kOnxipPageInfoSize;
    EXPECT_EQ(api.GetPageData(early, &info, 0, nullptr), ONXIP_ERR_BAD_ID);
}

TEST_F(PipelineRunTest, RunWithoutCallbackEndsAtOnceAndSecondStartIsRefused) {
    const uint32_t pl = MakePipeline(2);
    EXPECT_EQ(api.StartPipeline(pl), static_cast<int32_t>(0x1011));
    EXPECT_EQ(api.StartPipeline(0x777), ONXIP_ERR_BAD_ID);

    // While a run is under way, a second start and record changes are refused.
    TestHost host(api, pl, 3);
    host.onNoPage = [&] {
        EXPECT_EQ(api.StartPipeline(pl), ONXIP_ERR_RUNNING);
        OnxipPipelineParam param{};
        param.size = sizeof(param);
        EXPECT_EQ(api.SetPipelineParam(pl, &param), ONXIP_ERR_RUNNING);
        EXPECT_EQ(api.DeletePipeline(pl), ONXIP_ERR_RUNNING);
    };
    EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
    EXPECT_EQ(host.got.size(), 3u);
}

TEST_F(PipelineRunTest, HostAnswersAroundUnits) {
    // ip of Step-1 is 0x0A1, of Step-2 0x0A2.
    struct Case {
        const char* name;
        uint32_t reason;
        uint32_t ip;
        int32_t answer;
        int step1Runs, step2Runs;
        uint32_t pageCode;
        int32_t runResult;
    };
    const Case cases[] = {
        {"skip unit", 2, 0x0A1, 1, 0, 1, 0, 0x1011},
        {"stop page before", 2, 0x0A1, 2, 0, 0, 0, 0x1011},
        {"error before", 2, 0x0A2, 0x30, 1, 0, 0x00A22030, 0x00A22030},
        {"stop page after", 4, 0x0A1, 2, 1, 0, 0, 0x1011},
        {"error after", 4, 0x0A1, 0x25, 1, 0, 0x00A12025, 0x00A12025},
        {"other answer runs on", 4, 0x0A1, 7, 1, 1, 0, 0x1011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t pl = MakePipeline(2);
        TestHost host(api, pl, 1);
        host.unitAnswer = [&](uint32_t reason, uint32_t ip, int) { return reason == c.reason && ip == c.ip ? c.answer : 0; };
        EXPECT_EQ(host.Run(), c.runResult);
        ASSERT_EQ(host.got.size(), 1u);
        EXPECT_EQ(host.got[0].runs[1], c.step1Runs);
        EXPECT_EQ(host.got[0].runs[2], c.step2Runs);
        EXPECT_EQ(host.got[0].code, c.pageCode);
        EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
}

TEST_F(PipelineRunTest, HostErrorsOnNewPageAndPageDoneEndTheRun) {
    {
        const uint32_t pl = MakePipeline(2);
        TestHost host(api, pl, 2);
        host.endAnswer = 0x20;  // instead of 17 after the pages
        EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1020));
        EXPECT_EQ(host.got.size(), 2u);
        EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
    {
        const uint32_t pl = MakePipeline(2);
        TestHost host(api, pl, 6);
        host.doneAnswer = [](int seq) { return seq == 2 ? 0x21 : 0; };
        EXPECT_EQ(host.Run(), static_cast<int32_t>(0x5021));
        ASSERT_GE(host.got.size(), 2u);
        EXPECT_EQ(host.got[0].seq, 1);
        EXPECT_EQ(host.got[1].seq, 2);
        EXPECT_LT(host.got.size(), 6u);  // no page is handed out after the error
        EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
}

TEST_F(PipelineRunTest, UnitErrorEndsTheRunWithTheFirstErrorKept) {
    const uint32_t pl = MakePipeline(3);
    TestHost host(api, pl, 12);
    host.prepare = [&](uint32_t page, int seq) {
        api.SetPageParamInt32(page, OnxipPageParamId(1), Delay(2));
        if (seq == 5) api.SetPageParamInt32(page, OnxipPageParamId(2), Return(0x25));
    };
    // The host's own error when it takes the failed page comes second: the
    // unit's error stays the run's result.
    host.doneAnswer = [](int seq) { return seq == 5 ? 0x21 : 0; };
    EXPECT_EQ(host.Run(), static_cast<int32_t>(0x00A23025));
    ASSERT_GE(host.got.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(host.got[i].seq, i + 1);
        EXPECT_EQ(host.got[i].code, 0u);
    }
    EXPECT_EQ(host.got[4].seq, 5);
    EXPECT_EQ(host.got[4].code, 0x00A23025u);
    for (size_t i = 5; i < host.got.size(); ++i) EXPECT_EQ(host.got[i].seq, static_cast<int>(i) + 1);
}

TEST_F(PipelineRunTest, SplitDroppedAndDummyPages) {
    // Split on: each page gets an empty page behind it. Where a unit fills
    // it, it follows its page to the host; where none does, it is dropped.
    {
        const uint32_t pl = MakePipeline(3);
        OnxipParamNum split{sizeof(OnxipParamNum), 1, 0, 0, 0};
        ASSERT_EQ(api.SetParamNum(pl, 0x01A, 0x1A001, &split), ONXIP_OK);
        TestHost host(api, pl, 6);
        host.prepare = [&](uint32_t page, int seq) {
            api.SetPageParamInt32(page, OnxipPageParamId(1), seq % 2 ? kFillSplit : Delay(2));
        };
        EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
        std::vector<int> seqs;
        for (const Received& r : host.got) seqs.push_back(r.seq);
        EXPECT_EQ(seqs, (std::vector<int>{1, 1, 2, 3, 3, 4, 5, 5, 6}));
        for (const Received& r : host.got) EXPECT_EQ(r.code, 0u);
        EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
    // Gone pages never reach the host; a dummy page runs no unit and needs
    // no image.
    {
        const uint32_t pl = MakePipeline(2);
        TestHost host(api, pl, 6);
        host.dummy = [](int seq) { return seq == 4; };
        host.prepare = [&](uint32_t page, int seq) {
            if (seq == 2 || seq == 5) api.SetPageParamInt32(page, OnxipPageParamId(2), kGone);
        };
        EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
        std::vector<int> seqs;
        for (const Received& r : host.got) seqs.push_back(r.seq);
        EXPECT_EQ(seqs, (std::vector<int>{1, 3, 4, 6}));
        ASSERT_EQ(host.got.size(), 4u);
        EXPECT_EQ(host.got[2].runs[1] + host.got[2].runs[2] + host.got[2].runs[5], 0);
        EXPECT_EQ(host.got[2].code, 0u);
        EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
}

TEST_F(PipelineRunTest, LastPageInWaitNextIsReleasedWhenTheHostEnds) {
    const uint32_t pl = MakePipeline(2);
    TestHost host(api, pl, 3);
    host.prepare = [&](uint32_t page, int seq) {
        if (seq == 3) api.SetPageParamInt32(page, OnxipPageParamId(2), kWaitNext);
    };
    EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
    ASSERT_EQ(host.got.size(), 3u);
    EXPECT_EQ(host.got[2].seq, 3);
    EXPECT_EQ(host.got[2].runs[2], 2);  // parked once, run again when released
    EXPECT_EQ(host.got[2].runs[5], 1);
}

TEST_F(PipelineRunTest, MemoryShortageOfTheLastWorkerIsAnError) {
    const uint32_t pl = MakePipeline(1);
    TestHost host(api, pl, 2);
    host.prepare = [&](uint32_t page, int seq) {
        if (seq == 1) api.SetPageParamInt32(page, OnxipPageParamId(2), kNoMemoryOnce);
    };
    EXPECT_EQ(host.Run(), static_cast<int32_t>(0x00A23022));
    ASSERT_GE(host.got.size(), 1u);
    EXPECT_EQ(host.got[0].code, 0x00A23022u);
}

// Units on four workers read the grey image of the page each holds at the
// same time: the core converts each without its page lock, and every page
// gets the grey bytes of its own colour image.
TEST_F(PipelineRunTest, WorkersReadTheGreyImagesOfTheirPagesAtOnce) {
    const uint32_t pl = MakePipeline(4);
    TestHost host(api, pl, 24);
    host.width = 67;
    host.height = 40;
    host.prepare = [&](uint32_t page, int) { api.SetPageParamInt32(page, OnxipPageParamId(1), kCheckGrey); };
    EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
    ASSERT_EQ(host.got.size(), 24u);
    for (const auto& page : host.got) EXPECT_EQ(page.code, 0u);
}

// The page buffers a batch frees are kept for the next batch, which finds
// its memory already in; they go with the core.
TEST_F(PipelineRunTest, PageBuffersAreKeptForTheNextBatchUntilTheCoreGoes) {
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        const uint32_t pl = MakePipeline(2);
        TestHost host(api, pl, 6);
        host.width = 400;
        host.height = 500;  // 600,000 bytes a page: of page size
        EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
        EXPECT_EQ(host.got.size(), 6u);
        const uint32_t kept = onxip::testing::PooledBlockCount();
        EXPECT_GE(kept, 1u);
        EXPECT_LE(kept, 20u) << "no more than two blocks for each page of the page-count limit";
        ASSERT_EQ(api.DeletePipeline(pl), ONXIP_OK);
        EXPECT_EQ(onxip::testing::PooledBlockCount(), kept);
    }
    ASSERT_EQ(api.ShutdownCore(), ONXIP_OK);
    EXPECT_EQ(onxip::testing::PooledBlockCount(), 0u);
}

// The workers are kept from run to run: a later run of any pipeline finds
// them idle and makes no thread; the core's end ends them.
TEST_F(PipelineRunTest, WorkersServeTheNextRunsAndEndWithTheCore) {
    ONXIP_TEST_IN_OWN_PROCESS();
    const auto threads = [] {
        std::set<pid_t> ids;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
            ids.insert(static_cast<pid_t>(std::stoi(e.path().filename().string())));
        return ids;
    };
    // ThreadSanitizer's runtime starts a thread of its own at the process's
    // first thread: one is made and ended first, so that it is in `before`.
    std::thread([] {}).join();
    const std::set<pid_t> before = threads();
    std::set<pid_t> afterFirst;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const uint32_t pl = MakePipeline(4);
        TestHost host(api, pl, 12);
        std::mutex lock;
        std::set<pid_t> workers;
        host.unitAnswer = [&](uint32_t, uint32_t, int) {
            std::lock_guard<std::mutex> g(lock);
            workers.insert(static_cast<pid_t>(syscall(SYS_gettid)));
            return 0;
        };
        EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
        EXPECT_EQ(host.got.size(), 12u);
        if (run == 0) afterFirst = threads();
        EXPECT_EQ(threads(), afterFirst) << "no thread made or lost after the first run";
        for (pid_t id : workers) EXPECT_EQ(afterFirst.count(id), 1u) << "worker " << id;
        EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
    EXPECT_EQ(afterFirst.size(), before.size() + 4);
    ASSERT_EQ(api.ShutdownCore(), ONXIP_OK);
    // A thread is still listed for a moment after its wait is signalled:
    // a bounded poll for its end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threads() != before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(threads(), before);
}

TEST_F(PipelineRunTest, NormalRunWritesNothingAtTheDefaultMask) {
    ONXIP_TEST_IN_OWN_PROCESS();
    ASSERT_EQ(api.SetLogMask(ONXLOG_DEFAULT_MASK), ONXIP_OK);
    const uint32_t pl = MakePipeline(2);
    TestHost host(api, pl, 8);
    EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
    EXPECT_EQ(host.got.size(), 8u);
    EXPECT_EQ(CoreLogText(), "");
}

TEST_F(PipelineRunTest, ThreadCountAboveSixteenRunsSixteenWorkers) {
    ONXIP_TEST_IN_OWN_PROCESS();
    ASSERT_EQ(api.SetLogMask(0x7), ONXIP_OK);
    const uint32_t pl = MakePipeline(20);
    TestHost host(api, pl, 4);
    EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
    EXPECT_EQ(host.got.size(), 4u);
    const std::string log = CoreLogText();
    EXPECT_NE(log.find("mThreadNum=20->16"), std::string::npos);
    EXPECT_NE(log.find("start=16/16"), std::string::npos);
    EXPECT_EQ(log.find("start=17"), std::string::npos);
}

// Without a worker count in the record or the settings, a pipeline runs one
// worker per processor the process may run on: a process kept to two
// processors runs two, however many the system has.
TEST_F(PipelineRunTest, WorkerCountFollowsTheProcessorsOfTheProcess) {
    ONXIP_TEST_IN_OWN_PROCESS();
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++kept;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    ASSERT_EQ(api.SetLogMask(0x7), ONXIP_OK);
    const uint32_t pl = MakePipeline(0);
    TestHost host(api, pl, 6);
    EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
    EXPECT_EQ(host.got.size(), 6u);
    const std::string workers = std::to_string(kept);
    EXPECT_NE(CoreLogText().find("start=" + workers + "/" + workers), std::string::npos) << CoreLogText();
}

TEST_F(PipelineRunTest, CountupPagesCountsUnfinishedPagesUpToThePage) {
    const uint32_t pl = MakePipeline(1);
    uint32_t pages[3] = {};
    for (uint32_t& page : pages) {
        ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
        SetImage(api, page, 8, 4);
        ASSERT_EQ(api.AddPageToPipeline(pl, page), ONXIP_OK);
    }
    uint32_t count = 99;
    EXPECT_EQ(OnxipCommonCountupPages(pl, 0, pages[1], 0, &count), ONXIP_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(OnxipCommonCountupPages(pl, 0, pages[2], 0, &count), ONXIP_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(OnxipCommonCountupPages(pl, 0, pages[2], 0, nullptr), ONXIP_ERR_INVALID_ARG);
}


std::vector<int> SeqsOf(const TestHost& h) {
    std::vector<int> s;
    for (const Received& r : h.got) s.push_back(r.seq);
    return s;
}

// A page-done call fails while another worker is in the host's last
// new-page call: that worker, back with the end code, sees the error and
// leaves, even when every other worker has left before it (it hung waiting).
TEST_F(PipelineRunTest, PageDoneErrorDuringTheLastNewPageCallEndsTheRun) {
    for (int round = 0; round < 12; ++round) {
        for (int workers : {2, 5, 16}) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " workers " << workers);
            const uint32_t pl = MakePipeline(workers);
            TestHost host(api, pl, 12);
            host.perCall = 1 + round % 3;
            host.doneAnswer = [](int seq) { return seq == 4 ? 0x21 : 0; };
            EXPECT_EQ(host.Run(), static_cast<int32_t>(0x5021));
            ASSERT_GE(host.got.size(), 4u);
            EXPECT_EQ(host.got[3].seq, 4);
            EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
        }
    }
}

// Split, gone, dummy, parked and memory-short pages, and pages added by the
// host outside its calls, with any worker count: each run ends, in order.
TEST_F(PipelineRunTest, EveryKindOfPageEndsTheRunWithAnyWorkerCount) {
    for (int workers : {2, 3, 5, 8, 16}) {
        for (int perCall : {1, 2, 3}) {
            SCOPED_TRACE(::testing::Message() << "workers " << workers << " per call " << perCall);
            // split, fill odd
            {
                const uint32_t pl = MakePipeline(workers);
                OnxipParamNum split{sizeof(OnxipParamNum), 1, 0, 0, 0};
                ASSERT_EQ(api.SetParamNum(pl, 0x01A, 0x1A001, &split), ONXIP_OK);
                TestHost host(api, pl, 8);
                host.perCall = perCall;
                host.prepare = [&](uint32_t page, int seq) {
                    api.SetPageParamInt32(page, OnxipPageParamId(1), seq % 2 ? kFillSplit : 0);
                };
                EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
                EXPECT_EQ(SeqsOf(host), (std::vector<int>{1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8}));
                EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
            }
            // gone and dummy
            {
                const uint32_t pl = MakePipeline(workers);
                TestHost host(api, pl, 12);
                host.perCall = perCall;
                host.dummy = [](int seq) { return seq % 4 == 0; };
                host.prepare = [&](uint32_t page, int seq) {
                    if (seq % 3 == 2) api.SetPageParamInt32(page, OnxipPageParamId(2), kGone);
                };
                EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
                EXPECT_EQ(SeqsOf(host), (std::vector<int>{1, 3, 4, 6, 7, 8, 9, 10, 12}));
                EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
            }
            // a unit short of memory on some pages
            {
                const uint32_t pl = MakePipeline(workers);
                TestHost host(api, pl, 12);
                host.perCall = perCall;
                host.prepare = [&](uint32_t page, int seq) {
                    if (seq % 3 == 0) api.SetPageParamInt32(page, OnxipPageParamId(2), kNoMemoryOnce);
                };
                // The shortage is retried, or is the error of the last busy worker.
                const int32_t rc = host.Run();
                EXPECT_TRUE(rc == 0x1011 || rc == 0x00A23022) << std::hex << rc;
                ASSERT_GE(host.got.size(), 2u);
                EXPECT_EQ(host.got[0].seq, 1);
                EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
            }
            // last page parked, host end 0x20
            {
                const uint32_t pl = MakePipeline(workers);
                TestHost host(api, pl, 7);
                host.perCall = perCall;
                host.endAnswer = 0x20;
                host.prepare = [&](uint32_t page, int seq) {
                    if (seq == 7) api.SetPageParamInt32(page, OnxipPageParamId(2), kWaitNext);
                };
                EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1020));
                EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
            }
        }
        // pages added outside the host call by another thread, which starts
        // at the first new-page call: a run begins by deleting every page
        // already in the pipeline
        {
            const uint32_t pl = MakePipeline(workers);
            TestHost host(api, pl, 0);
            host.endAnswer = 0;
            std::atomic<bool> fedAll{false};
            std::thread feeder;
            host.onNoPage = [&] {
                if (!feeder.joinable()) {
                    feeder = std::thread([&] {
                        for (int seq = 1; seq <= 20; ++seq) {
                            EXPECT_EQ(api.AddPageToPipeline(pl, host.NewPage(seq)), ONXIP_OK);
                            std::this_thread::sleep_for(std::chrono::microseconds(200 * (seq % 3)));
                        }
                        fedAll = true;
                    });
                }
                if (fedAll) host.endAnswer = 17;
                std::this_thread::yield();
            };
            EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
            ASSERT_TRUE(feeder.joinable());
            feeder.join();
            std::vector<int> want;
            for (int i = 1; i <= 20; ++i) want.push_back(i);
            EXPECT_EQ(SeqsOf(host), want);
            EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
        }
    }
}

}  // namespace
}  // namespace onxip::test
