// A test alone in a child process of the test program.
#include "pipeline/OnxipCore/tests/OwnProcess.h"

#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace onxip::test {

namespace {

bool g_ownProcess = false;
constexpr uint32_t kChildBoundMs = 120000;

}  // namespace

bool InOwnProcess() { return g_ownProcess; }

std::string StateRoot() {
    const std::string root = plat::test::CurrentStateRoot();
    if (!root.empty()) return root;
    const char* env = std::getenv("KORVANE_ROOT");
    return env ? env : "";
}

std::string CoreLogText() {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(StateRoot(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() == "OnxipCore.log") return plat::test::ReadFile(it->path().string());
    }
    return {};
}

int RunInOwnProcess() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return -1;
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    const std::string exe = plat::test::SelfExe();
    const std::string command = plat::test::ChildCommandLine("onxip_own_process", {name});
    plat::STARTUPINFO startup{};
    startup.cb = sizeof startup;
    plat::PROCESS_INFORMATION child{};
    if (!plat::CreateProcess(exe.c_str(), command.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr,
                             &startup, &child))
        return -1;
    plat::CloseHandle(child.hThread);
    int result = -1;
    if (plat::WaitForSingleObject(child.hProcess, kChildBoundMs) == plat::WAIT_OBJECT_0) {
        plat::DWORD code = 0;
        if (plat::GetExitCodeProcess(child.hProcess, &code)) result = static_cast<int>(code);
    } else {
        plat::TerminateProcess(child.hProcess, 9);
    }
    plat::CloseHandle(child.hProcess);
    return result;
}

}  // namespace onxip::test

// The child: runs the one test named, under the parent's state root (its
// temporary folders go there too, so they go with it).
KORVANE_CHILD_ROLE(onxip_own_process) {
    if (args.empty()) return 2;
    onxip::test::g_ownProcess = true;
    if (const char* root = std::getenv("KORVANE_ROOT")) setenv("TMPDIR", root, 1);
    std::string self = plat::test::SelfExe();
    std::string filter = "--gtest_filter=" + args[0];
    int argc = 2;
    char* argv[] = {self.data(), filter.data(), nullptr};
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
