// The runner table of a pipeline through the core services WriteToIpProc
// and ReadFromIpProc: one runner per worker thread, 16 at most, all ended
// when the pipeline is deleted.
#include "pipeline/OnxipCore/tests/CoreFixture.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipRecords.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace onxip::test {
namespace {

namespace fs = std::filesystem;

class IpProcTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The runner as built, started from beside the core copy.
        fs::create_symlink(fs::path(ONXIPCORE_TEST_CORE_PATH).parent_path() / "ZorqIpProcOnxa",
                           moduleFolder + "/ZorqIpProcOnxa");
        ASSERT_EQ(api.InitCore(), ONXIP_OK);
    }
};

// A ready request and its answer on the calling thread's runner.
int32_t ReadyRoundTrip(uint32_t pl) {
    OnxipPacketHeader h{sizeof h, 0, ONXIP_PKT_KIND_READY_REQ, 0, 0};
    int32_t rc = OnxipCommonWriteToIpProc(pl, &h, sizeof h);
    if (rc != ONXIP_OK) return rc;
    rc = OnxipCommonReadFromIpProc(pl, &h, sizeof h);
    if (rc != ONXIP_OK) return rc;
    return h.kind == ONXIP_PKT_KIND_READY_ANS ? ONXIP_OK : -1;
}

TEST_F(IpProcTest, ServicesCheckThePipelineAndTheRunner) {
    OnxipPacketHeader h{sizeof h, 0, ONXIP_PKT_KIND_READY_REQ, 0, 0};
    EXPECT_EQ(OnxipCommonWriteToIpProc(0x7F01, &h, sizeof h), ONXIP_ERR_BAD_ID);
    const uint32_t pl = NewPipeline();
    EXPECT_EQ(OnxipCommonReadFromIpProc(pl, &h, sizeof h), ONXIP_ERR_IPPROC_MISSING) << "no runner started yet";
    EXPECT_EQ(ReadyRoundTrip(pl), ONXIP_OK);
    EXPECT_EQ(ReadyRoundTrip(pl), ONXIP_OK) << "the same runner again";
    EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
}

TEST_F(IpProcTest, SixteenWorkersGetRunnersAndASeventeenthIsRefused) {
    const uint32_t pl = NewPipeline();
    constexpr int kWorkers = 17;
    std::mutex m;
    std::condition_variable cv;
    int done = 0;
    bool release = false;
    std::vector<int32_t> results(kWorkers, -2);
    std::vector<std::thread> workers;
    // Every worker stays alive until all have asked, so no thread id is reused.
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            const int32_t rc = ReadyRoundTrip(pl);
            std::unique_lock lock(m);
            results[w] = rc;
            ++done;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
    }
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return done == kWorkers; }));
        release = true;
        cv.notify_all();
    }
    for (auto& t : workers) t.join();
    int ok = 0, refused = 0;
    for (int32_t rc : results) {
        ok += rc == ONXIP_OK;
        refused += rc == ONXIP_ERR_WAIT;
    }
    EXPECT_EQ(ok, 16);
    EXPECT_EQ(refused, 1);
    // Deleting the pipeline ends every runner; a new pipeline starts afresh.
    EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    const uint32_t pl2 = NewPipeline();
    EXPECT_EQ(ReadyRoundTrip(pl2), ONXIP_OK);
    EXPECT_EQ(api.DeletePipeline(pl2), ONXIP_OK);
}

}  // namespace
}  // namespace onxip::test
