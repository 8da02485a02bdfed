/*
 * Runs this test program again as a child process and collects its exit code; a failed start
 * yields -1, which the wait passes on as -1.
 */
#include "ProcessHelper.h"

#include "platform/testsupport/TestSupport.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

KORVANE_CHILD_ROLE(cfg_exit) { return 0; }

namespace plat::test {

int EndedProcessId() {
    int pid = StartChild("cfg_exit", {});
    return WaitChild(pid) == 0 ? pid : -1;
}

int StartChild(const std::string& role, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {SelfExe(), "--korvane-child", role};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers refer into argv, which must stay unchanged until the spawn.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, cargv[0], nullptr, nullptr, cargv.data(), environ) != 0) return -1;
    return pid;
}

int WaitChild(int pid) {
    if (pid <= 0) return -1;
    int status = 0;
    // A signal can interrupt waitpid, so EINTR waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plat::test
