// Child processes: started with posix_spawn (no shell), watched through a
// pidfd, reaped by whoever looks at them first (a wait, GetExitCodeProcess,
// or the last handle closing). A child whose handles all close while it
// still runs goes on an orphan list that later process calls reap, so no
// zombie stays behind for long.
#include "platform/kernel/Process.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Waitable.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

extern char** environ;

namespace plat {
namespace {

std::mutex g_orphanLock;
std::vector<pid_t>& Orphans() {
    static auto* list = new std::vector<pid_t>;  // never destroyed: used during exit
    return *list;
}

void ReapOrphans() {
    std::lock_guard<std::mutex> g(g_orphanLock);
    auto& list = Orphans();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](pid_t pid) {
                                  int status;
                                  pid_t r = ::waitpid(pid, &status, WNOHANG);
                                  return r == pid || (r < 0 && errno == ECHILD);
                              }),
               list.end());
}

DWORD ExitCodeOfSignal(int sig) {
    switch (sig) {
        case SIGSEGV:
        case SIGBUS: return 0xC0000005u;
        case SIGILL: return 0xC000001Du;
        case SIGFPE: return 0xC0000094u;
        case SIGABRT: return 3;
        default: return 0xC000013Au;
    }
}

class ProcessObject final : public detail::Waitable {
public:
    ProcessObject(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
    ~ProcessObject() override {
        {
            std::lock_guard<std::mutex> g(lock_);
            if (!Reap()) {
                std::lock_guard<std::mutex> o(g_orphanLock);
                Orphans().push_back(pid_);
            }
        }
        if (pidfd_ >= 0) ::close(pidfd_);
    }

    detail::LockKey Key() const override { return {1, reinterpret_cast<uintptr_t>(this), 0}; }
    void Lock() override { lock_.lock(); }
    void Unlock() override { lock_.unlock(); }
    bool Ready(const detail::Caller&, bool& abandoned) override {
        abandoned = false;
        return Reap();
    }
    void Take(const detail::Caller&) override {}
    detail::WakeWord Word() override { return {}; }
    uint32_t PollMs() override { return pidfd_ >= 0 ? 0 : 10; }
    int PollFd() override { return pidfd_; }

    // Under the lock: true once the child has ended (reaping it if needed).
    bool Reap() {
        if (reaped_) return true;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG) != 0) {
            if (errno != ECHILD) return false;
            reaped_ = true;  // reaped elsewhere: the code is lost
            exitCode_ = terminated_ ? terminateCode_ : 0xC000013Au;
            return true;
        }
        if (info.si_pid == 0) return false;
        reaped_ = true;
        if (info.si_code == CLD_EXITED)
            exitCode_ = static_cast<DWORD>(info.si_status);
        else
            exitCode_ = terminated_ ? terminateCode_ : ExitCodeOfSignal(info.si_status);
        return true;
    }

    BOOL ExitCode(DWORD* code) {
        std::lock_guard<std::mutex> g(lock_);
        *code = Reap() ? exitCode_ : STILL_ACTIVE;
        return TRUE;
    }

    BOOL Terminate(UINT code) {
        std::lock_guard<std::mutex> g(lock_);
        // The child is not reaped while we hold the lock, so its pid is ours.
        if (Reap() || ::kill(pid_, SIGKILL) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        terminated_ = true;
        terminateCode_ = code;
        return TRUE;
    }

    pid_t Pid() const { return pid_; }

private:
    std::mutex lock_;
    const pid_t pid_;
    const int pidfd_;
    bool reaped_ = false;
    bool terminated_ = false;
    DWORD terminateCode_ = 0;
    DWORD exitCode_ = STILL_ACTIVE;
};

// A process that this one did not start: it can only be waited on, through
// its pidfd (readable once it has ended).
class ForeignProcess final : public detail::Waitable {
public:
    ForeignProcess(int pidfd, pid_t pid, DWORD access) : pidfd_(pidfd), pid_(pid), access_(access) {}
    ~ForeignProcess() override { ::close(pidfd_); }
    detail::LockKey Key() const override { return {1, reinterpret_cast<uintptr_t>(this), 0}; }
    void Lock() override { lock_.lock(); }
    void Unlock() override { lock_.unlock(); }
    bool Ready(const detail::Caller&, bool& abandoned) override {
        abandoned = false;
        pollfd p{pidfd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
    }
    void Take(const detail::Caller&) override {}
    detail::WakeWord Word() override { return {}; }
    uint32_t PollMs() override { return 0; }
    int PollFd() override { return pidfd_; }

    pid_t Pid() const { return pid_; }
    DWORD Access() const { return access_; }
    // Ends the process through its pidfd (never a later process of the same id).
    BOOL Terminate() {
        if (!(access_ & PROCESS_TERMINATE) || syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return TRUE;
    }

private:
    std::mutex lock_;
    const int pidfd_;
    const pid_t pid_;
    const DWORD access_;
};

// The process id behind a handle of either kind and whether it may be
// inspected; 0 with the last error set otherwise.
pid_t InspectablePid(HANDLE process) {
    auto object = LookupHandle(process);
    if (!object) return 0;
    if (auto own = std::dynamic_pointer_cast<ProcessObject>(object)) return own->Pid();
    if (auto foreign = std::dynamic_pointer_cast<ForeignProcess>(object)) {
        if (foreign->Access() & (PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION))
            return foreign->Pid();
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

bool EndsWithExe(const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".exe";
}

// 0 when path is an executable file; else the Win32 error.
DWORD CheckProgram(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

std::string CurrentFolder() {
    char buf[4096];
    return ::getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string();
}

// The file to run for a program name, or "" with error set.
std::string ResolveProgram(const std::string& name, bool search, DWORD& error) {
    std::string prog = ToNativePath(name);
    error = ERROR_FILE_NOT_FOUND;
    if (prog.empty()) return {};
    std::vector<std::string> candidates;
    if (prog.find('/') != std::string::npos || !search) {
        candidates.push_back(prog.front() == '/' ? prog : JoinPath(CurrentFolder(), prog));
    } else {
        candidates.push_back(JoinPath(ProgramFolder(), prog));
        candidates.push_back(JoinPath(CurrentFolder(), prog));
        if (const char* path = std::getenv("PATH")) {
            std::string_view rest(path);
            while (!rest.empty()) {
                size_t colon = rest.find(':');
                std::string_view dir = rest.substr(0, colon);
                if (!dir.empty()) candidates.push_back(JoinPath(dir, prog));
                if (colon == std::string_view::npos) break;
                rest.remove_prefix(colon + 1);
            }
        }
    }
    for (const auto& c : candidates) {
        for (const std::string& file : {c, EndsWithExe(c) ? c.substr(0, c.size() - 4) : std::string()}) {
            if (file.empty()) continue;
            DWORD e = CheckProgram(file);
            if (e == ERROR_SUCCESS) return file;
            if (e == ERROR_ACCESS_DENIED) error = e;
        }
    }
    return {};
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

BOOL ProcessFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL CreateProcess(const char* applicationName, const char* commandLine, const void*, const void*, BOOL, DWORD creationFlags,
                   const void* environment, const char* currentDirectory, const STARTUPINFO*,
                   PROCESS_INFORMATION* processInformation) {
    ReapOrphans();
    if (!processInformation) return ProcessFail(ERROR_INVALID_PARAMETER);
    if (creationFlags & CREATE_SUSPENDED) return ProcessFail(ERROR_NOT_SUPPORTED);

    std::vector<std::string> args;
    if (commandLine) args = CommandLineToArgv(commandLine);
    bool hasApp = applicationName && *applicationName;
    if (args.empty()) {
        if (!hasApp) return ProcessFail(ERROR_INVALID_PARAMETER);
        args.push_back(applicationName);
    }
    DWORD error = ERROR_SUCCESS;
    std::string file = ResolveProgram(hasApp ? applicationName : args[0], !hasApp, error);
    if (file.empty()) return ProcessFail(error);

    std::string dir;
    if (currentDirectory && *currentDirectory) {
        dir = ToNativePath(currentDirectory);
        if (!DirectoryExists(dir)) return ProcessFail(ERROR_DIRECTORY);
    }

    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    char** env = environ;
    if (environment) {
        for (const char* p = static_cast<const char*>(environment); *p; p += std::strlen(p) + 1) envStrings.emplace_back(p);
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        env = envp.data();
    }

    SpawnSetup setup;
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, dir.c_str());
    // The child starts with no blocked signals and the default handlers.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &all);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int r = posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attr, argv.data(), env);
    if (r != 0) return ProcessFail(r == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ErrorFromErrno(r));

    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    auto obj = std::make_shared<ProcessObject>(pid, pidfd < 0 ? -1 : pidfd);
    processInformation->hProcess = InsertHandle(obj);
    processInformation->hThread = InsertHandle(obj);
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    auto p = LookupHandleAs<ProcessObject>(process);
    if (!p) return FALSE;
    if (!exitCode) return ProcessFail(ERROR_INVALID_PARAMETER);
    return p->ExitCode(exitCode);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    auto object = LookupHandle(process);
    if (!object) return FALSE;
    if (auto own = std::dynamic_pointer_cast<ProcessObject>(object)) return own->Terminate(exitCode);
    if (auto foreign = std::dynamic_pointer_cast<ForeignProcess>(object)) return foreign->Terminate();
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HANDLE OpenProcess(DWORD access, BOOL, DWORD processId) {
    const pid_t pid = static_cast<pid_t>(processId);
    const int pidfd = processId == 0 ? -1 : static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    constexpr DWORD kInspectOrEnd =
        PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION;
    if ((access & kInspectOrEnd) && syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0) != 0) {
        ::close(pidfd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return InsertHandle(std::make_shared<ForeignProcess>(pidfd, pid, access));
}

BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* bytesReturned) {
    if (!ids || !bytesReturned) return ProcessFail(ERROR_INVALID_PARAMETER);
    const DWORD room = bytes / sizeof(DWORD);
    DWORD n = 0;
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* e = ::readdir(d)) {
            if (n >= room) break;
            char* end = nullptr;
            const unsigned long pid = std::strtoul(e->d_name, &end, 10);
            if (end == e->d_name || *end != '\0' || pid == 0) continue;
            ids[n++] = static_cast<DWORD>(pid);
        }
        ::closedir(d);
    }
    *bytesReturned = n * static_cast<DWORD>(sizeof(DWORD));
    return TRUE;
}

DWORD GetProcessImageBaseName(HANDLE process, char* name, DWORD size) {
    const pid_t pid = InspectablePid(process);
    if (pid == 0) return 0;
    if (!name || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char target[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    std::string path(target, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        path.resize(path.size() - kDeleted.size());
    const std::string base = BaseName(path);
    const size_t copied = std::min<size_t>(base.size(), size - 1);
    std::memcpy(name, base.data(), copied);
    name[copied] = '\0';
    return static_cast<DWORD>(copied);
}

BOOL GetProcessCommandLine(HANDLE process, std::string* commandLine) {
    const pid_t pid = InspectablePid(process);
    if (pid == 0) return FALSE;
    if (!commandLine) return ProcessFail(ERROR_INVALID_PARAMETER);
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    if (!in) return ProcessFail(ERROR_ACCESS_DENIED);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    *commandLine = BuildCommandLine(args);
    return TRUE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(detail::CurrentProcessId()); }

BOOL IsDebuggerPresent() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0 ? TRUE : FALSE;
    return FALSE;
}

DWORD GetProcessId(HANDLE process) {
    auto p = LookupHandleAs<ProcessObject>(process);
    return p ? static_cast<DWORD>(p->Pid()) : 0;
}

}  // namespace plat
