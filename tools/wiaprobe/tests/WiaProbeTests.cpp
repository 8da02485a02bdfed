// The WIA service checker: other Windows versions end at once; on 6.1 its
// hidden window probes at start and on its timer, each probe failing to
// reach the WIA service that this system does not have, or leaving WIA
// alone while another program holds it; one instance; the log's form, its
// limit and its switch; the COM layer's answers; the installed program.
#include "tools/wiaprobe/WiaProbe.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/com/Activation.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/wia/WiaDevMgr.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace wiaprobe {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LogLines(const std::string& folder) {
    std::vector<std::string> lines;
    std::istringstream in(plat::test::ReadFile(folder + "/wiaprobe.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Probing : public ::testing::Test {
protected:
    void SetUp() override { folder = plat::test::MakeTempDir("wiaprobe"); }
    void Settings(const char* polling, const char* log = "1") {
        ASSERT_TRUE(plat::test::WriteFile(folder + "/wiaprobe.ini",
                                          std::string("[Env]\nWiaPollingTime=") + polling + "\nLogMode=" + log + "\n"));
    }
    // Starts the checker on 6.1 and waits (at most 10 s) for its window.
    void Start() {
        runner = std::thread([this] { result = RunWiaProbe({folder, 6, 1}); });
        for (int i = 0; i < 1000 && !plat::FindWindow(kClassName, kWindowTitle); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_NE(plat::FindWindow(kClassName, kWindowTitle), nullptr);
    }
    // Waits (at most 10 s) until the log holds `n` lines.
    void WaitForLines(std::size_t n) {
        for (int i = 0; i < 1000 && LogLines(folder).size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GE(LogLines(folder).size(), n);
    }
    void Close() {
        ASSERT_TRUE(plat::PostMessage(plat::FindWindow(kClassName, kWindowTitle), 0x0010, 0, 0));
        runner.join();
        EXPECT_EQ(result, 0);
    }
    void TearDown() override {
        if (runner.joinable()) {
            plat::PostMessage(plat::FindWindow(kClassName, kWindowTitle), 0x0002, 0, 0);
            runner.join();
        }
    }
    std::string folder;
    std::thread runner;
    int result = -1;
};

TEST_F(Probing, OtherWindowsVersionsEndAtOnce) {
    Settings("10");
    for (auto [major, minor] : {std::pair{10u, 0u}, {6u, 0u}, {6u, 2u}, {5u, 1u}})
        EXPECT_EQ(RunWiaProbe({folder, major, minor}), 0);
    EXPECT_FALSE(fs::exists(folder + "/wiaprobe.log"));
}

// Without the WIA service every probe logs its failure: once at start, and
// with a polling time below 10 no more, the window staying until closed.
TEST_F(Probing, OneProbeAtStartWithoutTheTimer) {
    Settings("5");
    Start();
    WaitForLines(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::vector<std::string> lines = LogLines(folder);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(plat::test::MatchesPattern(
        lines[0], "\\[[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\\]\t\\.\\\\BvWiaChecker\\(00374\\):\t"
                  "Failed CoCreateInstance\\(IID_IWiaDevMgr\\)\r"))
        << lines[0];
    EXPECT_NE(plat::FindWindow(kClassName, kWindowTitle), nullptr);
    // A second instance ends at once.
    EXPECT_EQ(RunWiaProbe({folder, 6, 1}), 0);
    Close();
    EXPECT_EQ(LogLines(folder).size(), 1u);
    EXPECT_EQ(plat::FindWindow(kClassName, kWindowTitle), nullptr);
}

TEST_F(Probing, TheTimerProbesAgainAndTheExclusiveMutexKeepsWiaAlone) {
    Settings("20");
    plat::HANDLE exclusive = plat::CreateMutex(nullptr, plat::FALSE, kExclusiveMutex);
    ASSERT_NE(exclusive, nullptr);
    Start();
    WaitForLines(3);
    plat::CloseHandle(exclusive);
    const std::size_t held = LogLines(folder).size();
    WaitForLines(held + 2);
    Close();
    const std::vector<std::string> lines = LogLines(folder);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(lines[i].find("(00354):\tFailed CreateMutex(ERROR_ALREADY_EXISTS) WIASTART"), std::string::npos) << i;
    EXPECT_NE(lines.back().find("(00374):\tFailed CoCreateInstance(IID_IWiaDevMgr)"), std::string::npos);
}

TEST_F(Probing, TheLogStartsOverPastItsLimitAndCanBeOff) {
    Settings("5", "0");
    ::wiaprobe::Settings off = ReadSettings(folder);
    EXPECT_FALSE(off.log);
    EXPECT_EQ(off.pollingMs, 5u);
    Probe(off, folder);
    EXPECT_FALSE(fs::exists(folder + "/wiaprobe.log"));
    ::wiaprobe::Settings on;
    on.log = true;
    std::string full(102400, 'x');  // a log of exactly its limit, one line
    full.back() = '\n';
    ASSERT_TRUE(plat::test::WriteFile(folder + "/wiaprobe.log", full));
    WriteLog(on, folder, 172, "Failed CoInitialize()");
    EXPECT_EQ(LogLines(folder).size(), 2u);  // kept: not larger than the limit
    std::string over(102401, 'x');
    over.back() = '\n';
    ASSERT_TRUE(plat::test::WriteFile(folder + "/wiaprobe.log", over));
    WriteLog(on, folder, 172, "Failed CoInitialize()");
    const std::vector<std::string> lines = LogLines(folder);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(00172):\tFailed CoInitialize()"), std::string::npos);
    // Defaults without a settings file.
    const ::wiaprobe::Settings none = ReadSettings(plat::test::MakeTempDir("none"));
    EXPECT_EQ(none.pollingMs, 10000u);
    EXPECT_FALSE(none.log);
}

TEST(WiaActivation, TheServiceIsNotThere) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(plat::CoCreateInstance(plat::CLSID_WiaDevMgr, nullptr, plat::CLSCTX_LOCAL_SERVER, plat::IID_IWiaDevMgr, &object),
              plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(plat::CoInitialize(nullptr), plat::S_OK);
    EXPECT_EQ(plat::CoInitialize(nullptr), plat::S_FALSE);
    plat::CoUninitialize();
    EXPECT_EQ(plat::CoCreateInstance(plat::CLSID_WiaDevMgr, nullptr, plat::CLSCTX_LOCAL_SERVER, plat::IID_IWiaDevMgr, &object),
              plat::REGDB_E_CLASSNOTREG);
    // A registered local server cannot be started here.
    ASSERT_EQ(plat::WriteClassString(plat::ClassKeyPath(plat::CLSID_WiaDevMgr) + "\\LocalServer32", nullptr, "wiaservice"),
              plat::S_OK);
    EXPECT_EQ(plat::CoCreateInstance(plat::CLSID_WiaDevMgr, nullptr, plat::CLSCTX_LOCAL_SERVER, plat::IID_IWiaDevMgr, &object),
              plat::CO_E_SERVER_EXEC_FAILURE);
    EXPECT_EQ(object, nullptr);
    plat::CoUninitialize();
}

// The installed program beside its settings file: this system stands for a
// later Windows than 6.1, so it ends at once.
TEST(WiaProbeProgram, EndsAtOnceOnThisSystem) {
    const std::string exe = plat::test::TreeFile("wiaprobe/wiaprobe");
    ASSERT_TRUE(fs::exists(plat::test::TreeFile("wiaprobe/wiaprobe.ini")));
    plat::STARTUPINFO si{};
    plat::PROCESS_INFORMATION pi{};
    const std::string cmd = plat::BuildCommandLine({exe});
    ASSERT_TRUE(plat::CreateProcess(exe.c_str(), cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(plat::WaitForSingleObject(pi.hProcess, 30000), plat::WAIT_OBJECT_0);
    plat::DWORD code = 99;
    plat::GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
}

}  // namespace
}  // namespace wiaprobe
