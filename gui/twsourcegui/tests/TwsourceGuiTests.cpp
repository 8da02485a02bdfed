// The settings GUI library's process marker.
#include "gui/twsourcegui/TwsourceGui.h"

#include "platform/kernel/IpcSupport.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace twsource_gui_tests {

namespace {

// Runs this program in a role and returns its exit code (-1 if it did not exit).
int RunRole(const std::string& role) {
    std::vector<std::string> argv = {plat::test::SelfExe(), "--korvane-child", role};
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t MarkerFiles() {
    size_t n = 0;
    for (const auto& name : plat::ipc::MappingObjectNames())
        n += name.find("twsourcegui_FileMapping_QtLib") != std::string::npos;
    return n;
}

}  // namespace

// Pins the library as the data source does, twice, and ends normally.
KORVANE_CHILD_ROLE(gui_pin) { return loadQtCommonDll() == 1 && loadQtCommonDll() == 0 ? 0 : 1; }

TEST(TwsourceGui, MarkerGoesWithTheProcess) {
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(RunRole("gui_pin"), 0) << "run " << run;
        EXPECT_EQ(MarkerFiles(), 0u) << "run " << run;
    }
}

}  // namespace twsource_gui_tests
