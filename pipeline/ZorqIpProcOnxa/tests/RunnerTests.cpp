// The runner program and the core's runner object end to end: a copy of
// the runner, the service library and a test double of the barcode plug-in
// in a module folder laid out as installed; requests through IpProcOnxa.
#include "pipeline/OnxipCore/IpProc.h"
#include "pipeline/OnxipCore/SysDep.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Thread.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
// SetUp assigns this before a test makes its first runner object. The worker threads of the last
// test only read it through GetModuleFolder, so it needs no lock.
std::string g_moduleFolder;
}

// The module folder the core object starts its runner from.
std::string onxip::core::SysDep::GetModuleFolder() { return g_moduleFolder; }

namespace onxip::core {
namespace {

// One image mapping of a request, filled with the given bytes.
struct Mapping {
    explicit Mapping(const std::vector<unsigned char>& bytes) {
        // Workers make mappings at the same time: a name made twice would
        // open the other worker's mapping and overwrite its bytes.
        static std::atomic<int> counter{0};
        // The counter is raised before use, so the first mapping is named
        // IpProcOnxaMapObj_test_1_Barcode_1. The runner finds the bytes by this name alone.
        name = "IpProcOnxaMapObj_test_" + std::to_string(++counter) + "_Barcode_1";
        handle = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0,
                                         static_cast<uint32_t>(bytes.size()), name.c_str());
        // A length of 0 maps the whole object, so the copy below can fill every byte.
        void* view = plat::MapViewOfFile(handle, plat::FILE_MAP_ALL_ACCESS, 0, 0, 0);
        std::memcpy(view, bytes.data(), bytes.size());
        // Only the view goes here. The handle keeps the named object alive for the runner to open.
        plat::UnmapViewOfFile(view);
    }
    // Closing the handle lets the name go, so a Mapping has to outlive the Read of the request
    // that names it.
    ~Mapping() { plat::CloseHandle(handle); }
    std::string name;
    plat::HANDLE handle = nullptr;
};

// The two sizes split the mapped bytes: image 2 begins where image 1 ends. mapSize is their sum
// and is not taken from the mapping, so the caller keeps the sum within the bytes it mapped. The
// mode selects the behaviour of the plug-in double. The sequence number stays 0, since Write fills
// it in.
OnxipBarcodeReqPacket BarcodeRequest(const Mapping& m, uint32_t size1, uint32_t size2, int32_t mode = 0) {
    OnxipBarcodeReqPacket r{};
    r.header.size = sizeof r;
    r.header.kind = ONXIP_PKT_KIND_BARCODE_REQ;
    r.header.ipCode = ONXIP_PKT_BARCODE_IP_CODE;
    std::snprintf(r.mapName, sizeof r.mapName, "%s", m.name.c_str());
    r.mapSize = size1 + size2;
    // Above the limit of 20 on purpose, so that an answer shows whether the count was cut.
    r.maxCount = 35;
    r.image1.dataSize = size1;
    r.image2.dataSize = size2;
    r.value1D009 = mode;
    return r;
}

class RunnerTest : public ::testing::Test {
protected:
    // Each test gets an installation of its own, which is why some tests can delete the runner or
    // the plug-in. The link and copy calls throw if their target exists, so the folder must be new
    // every time.
    void SetUp() override {
        const std::string root = plat::test::MakeTempDir("ipproc");
        // Three levels up from OnxipCore is root itself, which is where the platform link has to
        // be.
        g_moduleFolder = root + "/twain_32/Kvrvondra/OnxipCore";
        fs::create_directories(g_moduleFolder);
        // The runner finds the platform layer and the service library as
        // installed: bin/platform three levels up, OnxipCommon beside it.
        fs::create_directory_symlink(IPPROC_TEST_PLATFORM_DIR, root + "/platform");
        fs::create_symlink(IPPROC_TEST_COMMON, g_moduleFolder + "/OnxipCommon.so");
        fs::copy_file(IPPROC_TEST_RUNNER, g_moduleFolder + "/ZorqIpProcOnxa");
        fs::copy_file(IPPROC_TEST_FAKE_PLUGIN, g_moduleFolder + "/OnxipBarcode.onxu");
        // The first value bounds Read, as ReadGivesUpAfterItsBound relies on. The setting is not
        // tied to one object, so TearDown puts both values back to 0.
        SetIpProcTimeouts(0, 5000);
    }
    void TearDown() override { SetIpProcTimeouts(0, 0); }

    // The runner's exit code once it has ended (waits a bounded time).
    static uint32_t ExitCode(const IpProcOnxa& proc) {
        // EXPECT and not ASSERT, because gtest's fatal checks can't be used in a function that
        // returns a value. The wait has to come first: a process still running has no exit code of
        // its own to give.
        EXPECT_EQ(plat::WaitForSingleObject(static_cast<plat::HANDLE>(proc.Process()), 5000), plat::WAIT_OBJECT_0);
        plat::DWORD code = 0;
        plat::GetExitCodeProcess(static_cast<plat::HANDLE>(proc.Process()), &code);
        return code;
    }
};

// Sends three requests through one object. The mapping's five bytes are split 3 + 2 at first, so
// the sums are 1 + 2 + 3 = 6 and 10 + 20 = 30.
TEST_F(RunnerTest, BarcodeAndPatchCodeRequestsAreAnsweredByOneRunner) {
    Mapping m({1, 2, 3, 10, 20});
    IpProcOnxa proc(plat::GetCurrentThreadId());
    OnxipBarcodeReqPacket req = BarcodeRequest(m, 3, 2);
    ASSERT_EQ(proc.Write(&req, sizeof req), ONXIP_OK);
    // Write stores the number in the caller's packet. Answers from the runner don't advance it:
    // the next request gets 3.
    EXPECT_EQ(req.header.seqNo, 2) << "the handshake answer was the first";
    void* const runner = proc.Process();
    ASSERT_NE(runner, nullptr);
    // 16 bytes of header and the 16-byte result block of the plug-in double.
    unsigned char answer[32];
    ASSERT_EQ(proc.Read(sizeof answer, answer), ONXIP_OK);
    OnxipPacketHeader h;
    std::memcpy(&h, answer, sizeof h);
    EXPECT_EQ(h.size, 32u);
    EXPECT_EQ(h.kind, ONXIP_PKT_KIND_BARCODE_ANS);
    EXPECT_EQ(h.ipCode, ONXIP_PKT_BARCODE_IP_CODE);
    uint32_t words[4];
    std::memcpy(words, answer + 16, sizeof words);
    EXPECT_EQ(words[0], 16u);
    EXPECT_EQ(words[1], 20u) << "the count is limited to 20";
    EXPECT_EQ(words[2], 6u) << "image 1 at the start of the view";
    EXPECT_EQ(words[3], 30u) << "image 2 behind image 1";

    // No result block: a 16-byte answer. No second image: no address.
    req = BarcodeRequest(m, 3, 0, 3);
    ASSERT_EQ(proc.Write(&req, sizeof req), ONXIP_OK);
    EXPECT_EQ(req.header.seqNo, 3);
    ASSERT_EQ(proc.Read(16, &h), ONXIP_OK);
    EXPECT_EQ(h.size, 16u);

    OnxipPatchCodeReqPacket patch{};
    patch.header.size = sizeof patch;
    patch.header.kind = ONXIP_PKT_KIND_PATCHCODE_REQ;
    std::snprintf(patch.mapName, sizeof patch.mapName, "%s", m.name.c_str());
    patch.mapSize = 5;
    // One byte less than is mapped: the sum is 1 + 2 + 3 + 10 = 16, and with direction 2 the code
    // becomes 2 * 1000 + 16 = 2016. Counting the fifth byte would give 2036.
    patch.image.dataSize = 4;
    patch.direction = 2;
    ASSERT_EQ(proc.Write(&patch, sizeof patch), ONXIP_OK);
    OnxipPatchCodeAnsPacket pa{};
    ASSERT_EQ(proc.Read(sizeof pa, &pa), ONXIP_OK);
    EXPECT_EQ(pa.header.size, 20u);
    EXPECT_EQ(pa.header.kind, ONXIP_PKT_KIND_PATCHCODE_ANS);
    EXPECT_EQ(pa.header.ipCode, ONXIP_PKT_PATCHCODE_IP_CODE);
    EXPECT_EQ(pa.code, 2016);
    EXPECT_EQ(proc.Process(), runner) << "one runner serves every request of its worker";
}

TEST_F(RunnerTest, MalformedRequestsAndFailuresEndTheRunnerWithTheirCode) {
    Mapping m({1, 2, 3, 4});
    // Each case spoils one field of a valid request. For the long block, the 16-byte header plus a
    // block of the buffer size less 15 is one byte too many. For the images, 2 + 9 = 11 bytes
    // exceed a mapSize of 4.
    struct Case {
        const char* name;
        void (*mutate)(OnxipBarcodeReqPacket&);
        uint32_t exitCode;
    } cases[] = {
        {"unknown kind", [](OnxipBarcodeReqPacket& r) { r.header.kind = 7; }, 154},
        {"plug-in error", [](OnxipBarcodeReqPacket& r) { r.value1D009 = 1; }, 77},
        {"result block too long", [](OnxipBarcodeReqPacket& r) { r.value1D009 = 2; }, 153},
        {"images beyond the mapping", [](OnxipBarcodeReqPacket& r) { r.image2.dataSize = 9; }, 153},
        {"name not terminated", [](OnxipBarcodeReqPacket& r) { std::memset(r.mapName, 'x', 64); }, 153},
        {"no such mapping", [](OnxipBarcodeReqPacket& r) { std::strcpy(r.mapName, "IpProcOnxaMapObj_none"); }, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, since a failed one does not start a second runner.
        IpProcOnxa proc(plat::GetCurrentThreadId());
        OnxipBarcodeReqPacket req = BarcodeRequest(m, 2, 2);
        c.mutate(req);
        // Write succeeds even for these requests: the core side compares sizes, while the contents
        // are judged in the runner.
        ASSERT_EQ(proc.Write(&req, sizeof req), ONXIP_OK);
        OnxipPacketHeader h;
        EXPECT_EQ(proc.Read(sizeof h, &h), ONXIP_ERR_IPPROC_IO) << "no answer, no hang";
        EXPECT_EQ(ExitCode(proc), c.exitCode);
        EXPECT_EQ(proc.Write(&req, sizeof req), ONXIP_ERR_IPPROC_IO) << "the worker's later requests fail";
    }
    // A ready request whose header gives 20 bytes.
    IpProcOnxa proc(plat::GetCurrentThreadId());
    // The header's size agrees with the count given to Write, so the packet passes the core's size
    // check and it is the runner that refuses it.
    unsigned char ready[20] = {};
    OnxipPacketHeader h{sizeof ready, 0, ONXIP_PKT_KIND_READY_REQ, 0, 0};
    std::memcpy(ready, &h, sizeof h);
    ASSERT_EQ(proc.Write(ready, sizeof ready), ONXIP_OK);
    EXPECT_EQ(proc.Read(sizeof h, &h), ONXIP_ERR_IPPROC_IO);
    EXPECT_EQ(ExitCode(proc), 153u);
}

// Making the object starts no process; the first acceptable Write does. Until then Read has no
// runner to read from, and a count below the 16-byte header or a null packet is refused as an
// argument error.
TEST_F(RunnerTest, CoreSideRefusesBadCallsBeforeTouchingThePipe) {
    IpProcOnxa proc(plat::GetCurrentThreadId());
    OnxipPacketHeader h{};
    EXPECT_EQ(proc.Read(sizeof h, &h), ONXIP_ERR_IPPROC_MISSING);
    EXPECT_EQ(proc.Write(&h, 8), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(proc.Write(nullptr, 16), ONXIP_ERR_INVALID_ARG);
    h.size = 20;  // the header does not give the packet's size
    EXPECT_EQ(proc.Write(&h, sizeof h), ONXIP_ERR_IPPROC_SIZE);
    EXPECT_EQ(proc.Process(), nullptr) << "nothing was started";

    // The packet is made valid below, so Write gets as far as starting the program, and the
    // missing file is what fails.
    fs::remove(g_moduleFolder + "/ZorqIpProcOnxa");
    h.size = sizeof h;
    h.kind = ONXIP_PKT_KIND_READY_REQ;
    EXPECT_EQ(proc.Write(&h, sizeof h), ONXIP_ERR_IPPROC_START);
}

// The plug-in is loaded on the runner's side, so Write still succeeds. The caller sees only a
// failed Read, and the cause is found in the exit code.
TEST_F(RunnerTest, MissingPluginEndsTheRunnerWithItsLoadError) {
    fs::remove(g_moduleFolder + "/OnxipBarcode.onxu");
    Mapping m({1, 2});
    IpProcOnxa proc(plat::GetCurrentThreadId());
    OnxipBarcodeReqPacket req = BarcodeRequest(m, 2, 0);
    ASSERT_EQ(proc.Write(&req, sizeof req), ONXIP_OK);
    OnxipPacketHeader h;
    EXPECT_EQ(proc.Read(sizeof h, &h), ONXIP_ERR_IPPROC_IO);
    EXPECT_EQ(ExitCode(proc), static_cast<uint32_t>(ONXIP_ERR_LOAD_LIBRARY));
}

TEST_F(RunnerTest, RunnerKilledMidRequestFailsTheReadAtOnce) {
    Mapping m({1, 2});
    IpProcOnxa proc(plat::GetCurrentThreadId());
    OnxipBarcodeReqPacket req = BarcodeRequest(m, 2, 0, 4);  // the plug-in takes 1.5 s
    ASSERT_EQ(proc.Write(&req, sizeof req), ONXIP_OK);
    // The thread must be joined before the test can return, or its destructor would end the whole
    // test program. The checks up to the join are therefore EXPECT, which doesn't return early.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        plat::TerminateProcess(static_cast<plat::HANDLE>(proc.Process()), 9);
    });
    const auto start = std::chrono::steady_clock::now();
    OnxipPacketHeader h;
    EXPECT_EQ(proc.Read(sizeof h, &h), ONXIP_ERR_IPPROC_IO);
    killer.join();
    // Less than the plug-in's 1.5 s, so a Read that waited for the recognition to finish would
    // fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
    EXPECT_EQ(proc.Write(&req, sizeof req), ONXIP_ERR_IPPROC_IO);
    EXPECT_EQ(proc.Read(sizeof h, &h), ONXIP_ERR_IPPROC_IO);
}

TEST_F(RunnerTest, ReadGivesUpAfterItsBound) {
    // Well below the 1.5 s the plug-in sleeps, so the bound runs out while the request is still in
    // progress.
    SetIpProcTimeouts(200, 5000);
    Mapping m({1, 2});
    IpProcOnxa proc(plat::GetCurrentThreadId());
    OnxipBarcodeReqPacket req = BarcodeRequest(m, 2, 0, 4);
    ASSERT_EQ(proc.Write(&req, sizeof req), ONXIP_OK);
    const auto start = std::chrono::steady_clock::now();
    OnxipPacketHeader h;
    EXPECT_EQ(proc.Read(sizeof h, &h), ONXIP_ERR_IPPROC_IO);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
    // The late answer is never taken for a later request's.
    EXPECT_EQ(proc.Write(&req, sizeof req), ONXIP_ERR_IPPROC_IO);
    // The code is the runner's own, so it was not killed. The 5 s wait in ExitCode leaves room for
    // the rest of the plug-in's sleep.
    EXPECT_EQ(ExitCode(proc), static_cast<uint32_t>(ONXIP_ERR_IPPROC_IO));
}

TEST_F(RunnerTest, EndingTheObjectEndsTheRunnerWithABrokenPipe) {
    const uint32_t oldMask = OnxLogGetMask();
    // Set before the first Write, which starts the runner.
    OnxLogSetMask(ONXLOG_ERROR | ONXLOG_TRACE);  // the runner takes the core's mask over
    {
        // The inner block ends the object, and with it the pipe, before the log is searched.
        IpProcOnxa proc(plat::GetCurrentThreadId());
        OnxipPacketHeader h{16, 0, ONXIP_PKT_KIND_READY_REQ, 0, 0};
        ASSERT_EQ(proc.Write(&h, sizeof h), ONXIP_OK);
        ASSERT_EQ(proc.Read(sizeof h, &h), ONXIP_OK);
        EXPECT_EQ(h.kind, ONXIP_PKT_KIND_READY_ANS);
    }
    OnxLogSetMask(oldMask);
    // The runner logs its end; wait for that line a bounded time.
    const std::string path =
        plat::GetSpecialFolder(plat::SpecialFolder::LocalAppData) + "/Vondra/Log/ZorqIpProcOnxa.log";
    std::string log;
    // The object and its process handle are gone, so the log is polled instead: 100 rounds of 50
    // ms, about 5 s at most.
    for (int i = 0; i < 100 && log.find("_tmain end") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = plat::test::ReadFile(path);
    }
    // The runner was waiting for the next 16-byte header and got nothing; 0x6D is 109,
    // ERROR_BROKEN_PIPE.
    EXPECT_NE(log.find("ReadFromIpCore count=16 read-count=0 LastError=0x0000006D"), std::string::npos) << log;
    EXPECT_NE(log.find("_tmain end ec=0x00000094"), std::string::npos) << log;
}

// The test plays the core's part itself, because IpProcOnxa refuses to write less than a full
// header.
TEST_F(RunnerTest, PartialHeaderIsBoundedLikeABody) {
    // The runner on a pipe of the test's own, with a short read bound.
    setenv("KORVANE_RUNNER_READ_BOUND_MS", "300", 1);
    const std::string name = "\\\\.\\pipe\\ZorqIpProcOnxa_partial_header";
    // Created before the process starts, since the runner gets the name as its argument and
    // connects to it.
    plat::HANDLE pipe = plat::CreateNamedPipe(name.c_str(), plat::PIPE_ACCESS_DUPLEX,
                                              plat::PIPE_TYPE_BYTE | plat::PIPE_READMODE_BYTE | plat::PIPE_WAIT, 1, 0,
                                              0, 100, nullptr);
    ASSERT_NE(pipe, plat::INVALID_HANDLE_VALUE);
    const std::string program = g_moduleFolder + "/ZorqIpProcOnxa";
    const std::string command = "\"" + program + "\" " + name;
    plat::STARTUPINFO startup{};
    startup.cb = sizeof startup;
    plat::PROCESS_INFORMATION info{};
    const bool started = plat::CreateProcess(program.c_str(), command.c_str(), nullptr, nullptr, plat::FALSE, 0,
                                             nullptr, nullptr, &startup, &info);
    // The child took its copy of the environment when it was created. Removing the variable before
    // the check below keeps it from later runners even if the start failed.
    unsetenv("KORVANE_RUNNER_READ_BOUND_MS");
    ASSERT_TRUE(started);
    plat::CloseHandle(info.hThread);
    // The runner may connect before this call is made. That is reported as ERROR_PIPE_CONNECTED
    // and counts as a connection.
    ASSERT_TRUE(plat::ConnectNamedPipe(pipe, 5000) || plat::GetLastError() == plat::ERROR_PIPE_CONNECTED);
    plat::SetPipeReadTimeout(pipe, 5000);
    OnxipPacketHeader h{};
    plat::DWORD n = 0;
    // The runner speaks first. Its ready request is sent back with only the kind changed, which
    // completes the handshake and brings it to waiting for requests.
    ASSERT_TRUE(plat::ReadFile(pipe, &h, sizeof h, &n));
    ASSERT_EQ(h.kind, ONXIP_PKT_KIND_READY_REQ);
    h.kind = ONXIP_PKT_KIND_READY_ANS;
    ASSERT_TRUE(plat::WriteFile(pipe, &h, sizeof h, &n));

    // Half a header, and the pipe kept open: the runner gives up after its
    // bound instead of waiting for ever.
    h = OnxipPacketHeader{sizeof h, 1, ONXIP_PKT_KIND_READY_REQ, 0, 0};
    ASSERT_TRUE(plat::WriteFile(pipe, &h, 8, &n));
    // With the pipe still open, no broken pipe can end the runner, only its 300 ms bound; 5 s is
    // ample for that.
    EXPECT_EQ(plat::WaitForSingleObject(info.hProcess, 5000), plat::WAIT_OBJECT_0);
    plat::DWORD code = 0;
    plat::GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, static_cast<plat::DWORD>(ONXIP_ERR_IPPROC_IO));
    // Ends the runner if the wait above ran out, so that none is left behind. The exit code has
    // been taken by then.
    plat::TerminateProcess(info.hProcess, 9);
    plat::CloseHandle(info.hProcess);
    plat::CloseHandle(pipe);
}

TEST_F(RunnerTest, SeveralWorkersEachUseTheirOwnRunner) {
    constexpr int kWorkers = 4;
    constexpr int kRequests = 5;
    // Sized up front and never resized; each worker writes only its own element, so no lock is
    // needed.
    std::vector<int> failures(kWorkers, 0);
    std::vector<void*> runners(kWorkers, nullptr);
    std::vector<std::thread> workers;
    // Every runner stays alive until all are recorded: a closed handle's
    // value may be handed out again, and two live runners must differ.
    std::latch recorded(kWorkers);
    for (int w = 0; w < kWorkers; ++w) {
        // w is captured by value, because the loop changes it while the threads run.
        workers.emplace_back([&, w] {
            IpProcOnxa proc(plat::GetCurrentThreadId());
            for (int r = 0; r < kRequests; ++r) {
                // Differs for every worker and request, from 0 to 34, so an answer that reached
                // the wrong worker shows up. Worker 3's last request has v = 34 and expects the
                // sums 68 and 1.
                const unsigned char v = static_cast<unsigned char>(w * 10 + r);
                Mapping m({v, v, 1});
                OnxipBarcodeReqPacket req = BarcodeRequest(m, 2, 1);
                unsigned char answer[32] = {};
                uint32_t words[4] = {};
                // Failures are counted and the loop goes on: a worker that returned early would
                // never reach the latch, and the others would wait for ever.
                if (proc.Write(&req, sizeof req) != ONXIP_OK || proc.Read(sizeof answer, answer) != ONXIP_OK) {
                    ++failures[w];
                    continue;
                }
                std::memcpy(words, answer + 16, sizeof words);
                if (words[2] != 2u * v || words[3] != 1u) ++failures[w];
            }
            runners[w] = proc.Process();
            recorded.arrive_and_wait();
        });
    }
    for (auto& t : workers) t.join();
    for (int w = 0; w < kWorkers; ++w) {
        EXPECT_EQ(failures[w], 0) << "worker " << w;
        // Compares each pair once, 6 pairs for 4 workers.
        for (int o = 0; o < w; ++o) EXPECT_NE(runners[w], runners[o]);
    }
}

}  // namespace
}  // namespace onxip::core
