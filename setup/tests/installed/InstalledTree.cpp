/*
 * Runs the installed set-up's programs as child processes and inspects what they leave on disk and
 * in the process list. Children start through one spawn helper and are collected by one bounded
 * wait that ends in a kill, so a hanging program cannot stall the tests. The test's state root and
 * manager folder reach the children through the environment they inherit, so both must be set
 * before a program starts. The folder searches share one global result list and must not run at
 * the same time.
 */
#include "setup/tests/installed/InstalledTree.h"
#include "platform/base/Text.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Process.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/window/Window.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace setup_test {

namespace fs = std::filesystem;

std::string Tree() { return KORVANE_SETUP_PREFIX "/lib/twain/korvane"; }
std::string DriverFolder() { return plat::Cat({Tree(), "/twain_32/Kvrvondra"}); }
std::string SetupProgram(const std::string& name) { return plat::Cat({Tree(), "/setup/", name}); }
std::string TreeProgram(const std::string& name) { return plat::Cat({Tree(), "/", name}); }
std::string StationProgram() { return plat::Cat({DriverFolder(), "/KVRTWMKIC"}); }

namespace {

// Standard output and error both go to "out", and standard input reads as empty. The caller keeps
// ownership of "out" and closes its copy itself. Gives -1 when the program cannot be started.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int out) {
    std::vector<std::string> text{program};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of "text", so that vector must be complete before this
    // loop and must outlive the spawn.
    for (auto& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for a child within the bound; its exit code or -1.
int Reap(pid_t pid, int boundMs) {
    // Polls every 10 ms, because waitpid has no timeout of its own. A bound of 0 still checks
    // once, so a child that has already ended gives its real exit code before any kill.
    for (int waited = 0;; waited += 10) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 || waited >= boundMs) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    // The second wait blocks until the killed child is gone, so no zombie is left behind.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return -1;
}

// nftw passes no user pointer to its callback, so the visitors hand over their finds here. Both
// searches clear it first.
std::vector<std::string> g_found;
int Visit(const char* path, const struct stat*, int type, struct FTW* at) {
    // Only the last path component is searched, so a folder named "x.ds" does not make the files
    // in it match. The text may stand anywhere in the name: "a.ds.bak" counts too.
    if (type == FTW_F && std::strstr(path + at->base, ".ds")) g_found.emplace_back(path);
    return 0;
}
int VisitAny(const char* path, const struct stat*, int, struct FTW* at) {
    if (std::strstr(path + at->base, ".ds")) g_found.emplace_back(path);
    return 0;
}

}  // namespace

Ran RunProgram(const std::string& program, const std::vector<std::string>& args) {
    Ran ran;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copies that dup2 puts on 1 and 2 do
    // not carry the flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) return ran;
    // The parent's write end must be closed after the spawn, or the read below would never see the
    // end of the output.
    const pid_t pid = Spawn(program, args, fds[1]);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return ran;
    }
    // The 200 ms poll lets the loop look at this deadline even when the program prints nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            ran.output.append(buffer, static_cast<size_t>(n));
        }
        if (std::chrono::steady_clock::now() > deadline) break;
    }
    ::close(fds[0]);
    // The output is drained before the wait, since a child blocked on a full pipe would never
    // exit. A program past the deadline gets up to 10 s more and is then killed, which gives -1.
    ran.exitCode = Reap(pid, 10000);
    return ran;
}

// Sections are numbered from 0: two devices give Count=2 with [Device0] and [Device1].
void WriteDevices(const std::vector<SimDevice>& devices) {
    std::string ini = "[Devices]\nCount=" + std::to_string(devices.size()) + "\n";
    for (size_t i = 0; i < devices.size(); ++i) {
        const SimDevice& d = devices[i];
        ini += "[Device" + std::to_string(i) + "]\nModel=" + std::to_string(d.model) + "\nInternalName=" +
               d.internalName + "\nVendor=" + d.vendor + "\nFolder=" + d.internalName + "\n";
        if (d.pages > 0) ini += "Pages=" + std::to_string(d.pages) + "\n";
    }
    // A failed assertion returns from this function only; the calling test goes on unless it
    // checks for the failure.
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
}

std::vector<std::string> RegisteredFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    // The error code form makes a missing driver folder an empty list, not an exception.
    for (fs::directory_iterator it(DriverFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Twelve characters are a five-letter prefix, four free characters and ".ds" (5 + 4 + 3).
        if (name.size() == 12 && name.compare(9, 3, ".ds") == 0 &&
            (name.rfind("Kvrvd", 0) == 0 || name.rfind("Kvrtw", 0) == 0 || name.rfind("Kvrsi", 0) == 0 ||
             name.rfind("Q3BCX", 0) == 0))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> PublicDsmFinds(const std::string& folder) {
    g_found.clear();
    ::nftw(folder.c_str(), Visit, 16, FTW_PHYS);
    std::sort(g_found.begin(), g_found.end());
    return g_found;
}

std::vector<std::string> DsNamedEntries(const std::string& folder) {
    g_found.clear();
    ::nftw(folder.c_str(), VisitAny, 16, FTW_PHYS);
    std::sort(g_found.begin(), g_found.end());
    return g_found;
}

std::string Dsm() { return std::getenv("KORVANE_TWAIN_DSM_FOLDER") ? std::getenv("KORVANE_TWAIN_DSM_FOLDER") : ""; }
std::string PublicationFolder() { return Dsm() + "/korvane-scanner-driver"; }
std::string Publication(const std::string& name) { return PublicationFolder() + "/" + name; }

bool ServiceProcessRuns() {
    const std::string root = plat::test::CurrentStateRoot();
    plat::DWORD ids[4096];
    plat::DWORD bytes = 0;
    if (!plat::EnumProcesses(ids, sizeof ids, &bytes)) return false;
    for (plat::DWORD i = 0; i < bytes / sizeof(plat::DWORD); ++i) {
        plat::UniqueHandle p(plat::OpenProcess(plat::PROCESS_QUERY_INFORMATION, plat::FALSE, ids[i]));
        char name[260];
        if (!p || !plat::GetProcessImageBaseName(p.get(), name, sizeof name) || std::strcmp(name, "KVRTWSVIC") != 0) continue;
        std::ifstream env("/proc/" + std::to_string(ids[i]) + "/environ", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(env)), std::istreambuf_iterator<char>());
        // The entries of environ end in a NUL. Searching with it keeps a root "/tmp/a" from
        // matching a service that runs on "/tmp/ab".
        if (text.find("KORVANE_ROOT=" + root + '\0') != std::string::npos) return true;
    }
    return false;
}

std::string AskServicePipe(const std::string& pipe, const std::string& request) {
    plat::HANDLE h = plat::INVALID_HANDLE_VALUE;
    // The service may still be starting, so opening is tried up to 100 times, with a wait for the
    // pipe after each failure.
    for (int i = 0; i < 100 && h == plat::INVALID_HANDLE_VALUE; ++i) {
        h = plat::CreateFileForPipe(pipe.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE);
        if (h == plat::INVALID_HANDLE_VALUE) plat::WaitNamedPipe(pipe.c_str(), 200);
    }
    if (h == plat::INVALID_HANDLE_VALUE) return {};
    plat::DWORD n = 0;
    plat::WriteFile(h, request.data(), static_cast<plat::DWORD>(request.size()), &n);
    plat::SetPipeReadTimeout(h, 20000);
    char answer[32];
    std::string got;
    if (plat::ReadFile(h, answer, sizeof answer, &n)) got.assign(answer, n);
    plat::CloseHandle(h);
    return got;
}

// The condition is checked before the first sleep and once more after the last (400 x 50 ms), so
// it should be cheap and repeatable.
bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 400; ++i) {
        if (condition()) return true;
        plat::Sleep(50);
    }
    return condition();
}

Daemon::~Daemon() { Stop(); }

bool Daemon::Start() {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The id is kept even when the window never appears, so Stop or the destructor still ends the
    // process.
    pid_ = Spawn(StationProgram(), {"Station"}, null);
    ::close(null);
    // Up when its window is there.
    return pid_ > 0 && Eventually([] { return plat::FindWindow("KvrtwMkic", nullptr) != nullptr; });
}

// May be called again: without a process it gives true at once. A station that outlasts the 20 s
// is killed and gives false, as does an exit code other than 0.
bool Daemon::Stop() {
    if (pid_ <= 0) return true;
    if (plat::HWND w = plat::FindWindow("KvrtwMkic", nullptr)) plat::PostMessage(w, 0x0010 /* WM_CLOSE */, 0, 0);
    const int code = Reap(pid_, 20000);
    pid_ = -1;
    return code == 0;
}

Background::Background(const std::string& program, const std::vector<std::string>& args) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ = Spawn(program, args, null);
    ::close(null);
}

Background::~Background() {
    // With a bound of 0 a program that is still running is killed at once.
    if (pid_ > 0) Reap(pid_, 0);
}

bool Background::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // This check also collects the ended child. Its id may then be reused, so it is forgotten here
    // and the destructor cannot kill a stranger.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
}

void InstalledTree::SetUp() {
    const std::string dsm = plat::test::MakeTempDir("dsm");
    ::setenv("KORVANE_TWAIN_DSM_FOLDER", dsm.c_str(), 1);
    for (const std::string& name : RegisteredFiles()) fs::remove(plat::JoinPath(DriverFolder(), name));
}

void InstalledTree::TearDown() {
    // The removal must run while the manager folder is still in the environment. The loop after it
    // deletes what the removal left, so the next test starts without data sources.
    RunProgram(SetupProgram("kvrsetup"), {"remove"});
    for (const std::string& name : RegisteredFiles()) fs::remove(plat::JoinPath(DriverFolder(), name));
    ::unsetenv("KORVANE_TWAIN_DSM_FOLDER");
}

}  // namespace setup_test
