// The manager side of the service layer: the database in the registry
// store, the detached start of a service's program, its published state and
// the controls sent to it.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/service/ServiceShared.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace plat {
namespace service_detail {

bool IsServiceName(const char* name) {
    if (!name || !*name || std::strlen(name) > 256) return false;
    return std::strpbrk(name, "\\/") == nullptr;
}

std::string ServiceKey(const std::string& name) {
    return IsServiceName(name.c_str()) ? plat::Cat({kServicesKey, "\\", name}) : std::string();
}

namespace {
// The name as a part of a named object's name: lower case (service names
// compare without case), characters other than letters and digits as '_'.
std::string ObjectPart(const std::string& name) {
    std::string out = ToLowerAscii(name);
    for (char& c : out)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '_';
    return out;
}
}  // namespace

std::string LiveMappingName(const std::string& name) { return "Global\\KorvaneService." + ObjectPart(name); }
std::string LiveLockName(const std::string& name) { return "Global\\KorvaneService." + ObjectPart(name) + ".lock"; }
std::string ControlEventName(const std::string& name) {
    return "Global\\KorvaneService." + ObjectPart(name) + ".control";
}

LiveLock::LiveLock(const std::string& name) {
    mutex_ = CreateMutex(nullptr, FALSE, LiveLockName(name).c_str());
    if (mutex_) {
        const DWORD w = WaitForSingleObject(mutex_, 5000);
        if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) {
            CloseHandle(mutex_);
            mutex_ = nullptr;
        }
    }
}

LiveLock::~LiveLock() {
    if (mutex_) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
}

bool ProcessAlive(uint32_t pid) {
    if (pid == 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace service_detail

namespace {

using namespace service_detail;

class ManagerObject final : public KernelObject {
public:
    explicit ManagerObject(DWORD access) : access(access) {}
    const DWORD access;
};

class ServiceObject final : public KernelObject {
public:
    ServiceObject(std::string name, DWORD access) : name(std::move(name)), access(access) {}
    const std::string name;
    const DWORD access;
};

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

DWORD MapGeneric(DWORD access) {
    if (access & SERVICE_GENERIC_ALL) access |= SERVICE_ALL_ACCESS;
    if (access & SERVICE_GENERIC_READ) access |= SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS;
    if (access & SERVICE_GENERIC_WRITE) access |= SERVICE_CHANGE_CONFIG;
    return access;
}

std::shared_ptr<ManagerObject> Manager(SC_HANDLE h) {
    return LookupHandleAs<ManagerObject>(reinterpret_cast<HANDLE>(h));
}

// The service object of a handle that holds `right`; null with the error set.
std::shared_ptr<ServiceObject> Service(SC_HANDLE h, DWORD right) {
    auto s = LookupHandleAs<ServiceObject>(reinterpret_cast<HANDLE>(h));
    if (!s) return nullptr;
    if ((s->access & right) != right) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return s;
}

// The canonical name of a registered service (as it was created), found
// without regard to case; "" when none.
std::string RegisteredName(const std::string& name) {
    if (!IsServiceName(name.c_str())) return {};
    RegKey services;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kServicesKey, 0, KEY_READ, services.put()) != ERROR_SUCCESS) return {};
    for (DWORD i = 0;; ++i) {
        char sub[257];
        DWORD n = sizeof sub;
        if (RegEnumKeyEx(services.get(), i, sub, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return {};
        if (EqualsNoCase(sub, name)) return sub;
    }
}

bool MarkedForDelete(const std::string& name) {
    return RegReadDword(HKEY_LOCAL_MACHINE, ServiceKey(name), "DeleteFlag", 0) != 0;
}

// The published state; false when the service's program does not run.
bool ReadLive(const std::string& name, LiveService& out) {
    UniqueHandle mapping(OpenFileMapping(FILE_MAP_READ, FALSE, LiveMappingName(name).c_str()));
    if (!mapping) return false;
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(LiveService));
    if (!view) return false;
    {
        LiveLock lock(name);
        std::memcpy(&out, view, sizeof out);
    }
    UnmapViewOfFile(view);
    return out.magic == kLiveMagic && ProcessAlive(out.pid);
}

SERVICE_STATUS CurrentStatus(const std::string& name) {
    LiveService live{};
    if (ReadLive(name, live)) return live.status;
    SERVICE_STATUS stopped{};
    stopped.dwServiceType = RegReadDword(HKEY_LOCAL_MACHINE, ServiceKey(name), "Type", SERVICE_WIN32_OWN_PROCESS);
    stopped.dwCurrentState = SERVICE_STOPPED;
    return stopped;
}

// The program file of an image path's program: as given, or without a
// final ".exe" when only that file exists.
std::string ProgramFile(const std::string& imagePathProgram) {
    std::string path = ToNativePath(imagePathProgram);
    if (!FileExists(path) && path.size() > 4 && EqualsNoCase(path.substr(path.size() - 4), ".exe"))
        path.resize(path.size() - 4);
    return path;
}

// Starts the program detached: a session of its own, its standard streams
// on /dev/null, no descriptor of ours; returns its pid (0 with error).
pid_t SpawnDetached(const std::string& program, const std::vector<std::string>& args, const std::string& name,
                    DWORD& error) {
    if (::access(program.c_str(), X_OK) != 0) {
        error = errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return 0;
    }
    std::vector<std::string> envText;
    const std::string variable = plat::Cat({kServiceNameVariable, "="});
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, variable.c_str(), variable.size()) != 0) envText.emplace_back(*e);
    envText.push_back(variable + name);
    std::vector<char*> envp, argv;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = args;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return 0;
    }
    const pid_t first = ::fork();
    if (first < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        error = ERROR_NOT_ENOUGH_MEMORY;
        return 0;
    }
    if (first == 0) {
        // Only async-signal-safe calls from here to the exec.
        ::setsid();
        const pid_t second = ::fork();
        if (second != 0) ::_exit(second < 0 ? 1 : 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        const pid_t self = ::getpid();
        (void)!::write(fds[1], &self, sizeof self);
        ::close_range(3, ~0U, 0);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t child = 0;
    ssize_t got = 0;
    do {
        got = ::read(fds[0], &child, sizeof child);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    if (got != static_cast<ssize_t>(sizeof child) || child <= 0) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return 0;
    }
    return child;
}

// Waits until the started program has connected (it published its state
// with its pid) or ended; within the bound.
DWORD AwaitConnection(const std::string& name, pid_t pid, DWORD boundMs) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    DWORD result = ERROR_SERVICE_REQUEST_TIMEOUT;
    for (;;) {
        LiveService live{};
        if (ReadLive(name, live) && live.pid == static_cast<uint32_t>(pid)) {
            result = ERROR_SUCCESS;
            break;
        }
        if (pidfd < 0 ? !ProcessAlive(static_cast<uint32_t>(pid)) : [&] {
                pollfd p{pidfd, POLLIN, 0};
                return ::poll(&p, 1, 0) > 0;
            }())
            break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        Sleep(5);
    }
    if (pidfd >= 0) ::close(pidfd);
    return result;
}

}  // namespace

namespace service_detail {

void DropIfDeletedAndStopped(const std::string& name) {
    if (!MarkedForDelete(name)) return;
    LiveService live{};
    if (ReadLive(name, live) && live.status.dwCurrentState != SERVICE_STOPPED) return;
    RegDeleteTree(HKEY_LOCAL_MACHINE, ServiceKey(name).c_str());
}

}  // namespace service_detail

SC_HANDLE OpenSCManagerA(const char* machine, const char* database, DWORD access) {
    if ((machine && *machine) || (database && *database)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (access & SERVICE_GENERIC_ALL) access |= SC_MANAGER_ALL_ACCESS;
    if (access & (SERVICE_GENERIC_READ | SERVICE_GENERIC_WRITE)) access |= SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE;
    if (access & SERVICE_GENERIC_WRITE) access |= SC_MANAGER_CREATE_SERVICE;
    access |= SC_MANAGER_CONNECT;
    return reinterpret_cast<SC_HANDLE>(InsertHandle(std::make_shared<ManagerObject>(access)));
}

SC_HANDLE CreateServiceA(SC_HANDLE manager, const char* name, const char* displayName, DWORD access,
                         DWORD serviceType, DWORD startType, DWORD errorControl, const char* binaryPath,
                         const char* loadOrderGroup, DWORD* tagId, const char* dependencies, const char* account,
                         const char*) {
    auto m = Manager(manager);
    if (!m) return nullptr;
    if (!(m->access & SC_MANAGER_CREATE_SERVICE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (!IsServiceName(name)) {
        SetLastError(ERROR_INVALID_SERVICE_NAME);
        return nullptr;
    }
    if (!binaryPath || !*binaryPath || tagId || (loadOrderGroup && *loadOrderGroup) ||
        (dependencies && *dependencies) || startType > SERVICE_DISABLED) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string existing = RegisteredName(name);
    if (!existing.empty()) {
        DropIfDeletedAndStopped(existing);
        if (!RegisteredName(name).empty()) {
            SetLastError(MarkedForDelete(existing) ? ERROR_SERVICE_MARKED_FOR_DELETE : ERROR_SERVICE_EXISTS);
            return nullptr;
        }
    }
    const std::string key = ServiceKey(name);
    RegKey k;
    LONG rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(), nullptr);
    auto setDword = [&](const char* v, DWORD d) {
        if (rc == ERROR_SUCCESS) rc = RegSetValueEx(k.get(), v, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4);
    };
    auto setText = [&](const char* v, const char* t, DWORD type) {
        if (rc == ERROR_SUCCESS)
            rc = RegSetValueEx(k.get(), v, 0, type, reinterpret_cast<const BYTE*>(t), static_cast<DWORD>(std::strlen(t) + 1));
    };
    setDword("Type", serviceType);
    setDword("Start", startType);
    setDword("ErrorControl", errorControl);
    setText("ImagePath", binaryPath, REG_EXPAND_SZ);
    setText("DisplayName", displayName && *displayName ? displayName : name, REG_SZ);
    setText("ObjectName", account && *account ? account : "LocalSystem", REG_SZ);
    if (rc != ERROR_SUCCESS) {
        k.reset();
        RegDeleteTree(HKEY_LOCAL_MACHINE, key.c_str());
        SetLastError(static_cast<DWORD>(rc));
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<SC_HANDLE>(InsertHandle(std::make_shared<ServiceObject>(name, MapGeneric(access))));
}

SC_HANDLE OpenServiceA(SC_HANDLE manager, const char* name, DWORD access) {
    if (!Manager(manager)) return nullptr;
    if (!IsServiceName(name)) {
        SetLastError(ERROR_INVALID_SERVICE_NAME);
        return nullptr;
    }
    std::string registered = RegisteredName(name);
    if (!registered.empty()) {
        DropIfDeletedAndStopped(registered);
        registered = RegisteredName(name);
    }
    if (registered.empty()) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<SC_HANDLE>(InsertHandle(std::make_shared<ServiceObject>(registered, MapGeneric(access))));
}

BOOL StartServiceA(SC_HANDLE service, DWORD argc, const char** argv) {
    auto s = Service(service, SERVICE_START);
    if (!s) return FALSE;
    if (MarkedForDelete(s->name)) return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
    const std::string key = ServiceKey(s->name);
    if (RegisteredName(s->name).empty()) return Fail(ERROR_SERVICE_DOES_NOT_EXIST);
    if (RegReadDword(HKEY_LOCAL_MACHINE, key, "Start", SERVICE_DEMAND_START) == SERVICE_DISABLED)
        return Fail(ERROR_SERVICE_DISABLED);
    if (CurrentStatus(s->name).dwCurrentState != SERVICE_STOPPED) return Fail(ERROR_SERVICE_ALREADY_RUNNING);
    // The image path is a command line: the program, then its own arguments.
    std::vector<std::string> args = CommandLineToArgv(RegReadString(HKEY_LOCAL_MACHINE, key, "ImagePath", ""));
    if (args.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    const std::string program = ProgramFile(args[0]);
    args[0] = program;
    for (DWORD i = 0; argv && i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    DWORD error = ERROR_SUCCESS;
    const pid_t pid = SpawnDetached(program, args, s->name, error);
    if (pid == 0) return Fail(error);
    error = AwaitConnection(s->name, pid, 30000);
    if (error != ERROR_SUCCESS) return Fail(error);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status) {
    const DWORD right = control == SERVICE_CONTROL_STOP          ? SERVICE_STOP
                        : control == SERVICE_CONTROL_INTERROGATE ? SERVICE_INTERROGATE
                                                                 : 0;
    if (right == 0) {
        if (!Service(service, 0)) return FALSE;
        return Fail(ERROR_INVALID_SERVICE_CONTROL);
    }
    auto s = Service(service, right);
    if (!s) return FALSE;
    if (!status) return Fail(ERROR_INVALID_PARAMETER);
    UniqueHandle mapping(OpenFileMapping(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, LiveMappingName(s->name).c_str()));
    LiveService live{};
    if (!mapping || !ReadLive(s->name, live) || live.status.dwCurrentState == SERVICE_STOPPED) {
        *status = CurrentStatus(s->name);
        return Fail(ERROR_SERVICE_NOT_ACTIVE);
    }
    if (control == SERVICE_CONTROL_STOP &&
        (!(live.status.dwControlsAccepted & SERVICE_ACCEPT_STOP) || live.status.dwCurrentState == SERVICE_START_PENDING ||
         live.status.dwCurrentState == SERVICE_STOP_PENDING)) {
        *status = live.status;
        return Fail(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    }
    auto* view = static_cast<LiveService*>(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(LiveService)));
    if (!view) return Fail(ERROR_SERVICE_NOT_ACTIVE);
    uint32_t seq = 0;
    {
        LiveLock lock(s->name);
        seq = view->controlSeq + 1;
        view->controlCode = control;
        view->controlSeq = seq;
    }
    if (HANDLE event = OpenEvent(EVENT_MODIFY_STATE, FALSE, ControlEventName(s->name).c_str())) {
        SetEvent(event);
        CloseHandle(event);
    }
    bool done = false;
    for (int waited = 0; waited < 5000 && !done; waited += 2) {
        {
            LiveLock lock(s->name);
            done = view->ackSeq == seq;
            *status = view->status;
        }
        if (!done) {
            if (!ProcessAlive(view->pid)) break;
            Sleep(2);
        }
    }
    UnmapViewOfFile(view);
    if (!done) {
        *status = CurrentStatus(s->name);
        if (status->dwCurrentState == SERVICE_STOPPED) return TRUE;  // it ended while handling the control
        return Fail(ERROR_SERVICE_REQUEST_TIMEOUT);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status) {
    auto s = Service(service, SERVICE_QUERY_STATUS);
    if (!s) return FALSE;
    if (!status) return Fail(ERROR_INVALID_PARAMETER);
    *status = CurrentStatus(s->name);
    DropIfDeletedAndStopped(s->name);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL QueryServiceConfigA(SC_HANDLE service, QUERY_SERVICE_CONFIGA* config, DWORD bufferSize, DWORD* bytesNeeded) {
    auto s = Service(service, SERVICE_QUERY_CONFIG);
    if (!s) return FALSE;
    if (!bytesNeeded) return Fail(ERROR_INVALID_PARAMETER);
    const std::string key = ServiceKey(s->name);
    if (RegisteredName(s->name).empty()) return Fail(ERROR_SERVICE_DOES_NOT_EXIST);
    const std::string texts[] = {RegReadString(HKEY_LOCAL_MACHINE, key, "ImagePath", ""), "", "",
                                 RegReadString(HKEY_LOCAL_MACHINE, key, "ObjectName", ""),
                                 RegReadString(HKEY_LOCAL_MACHINE, key, "DisplayName", s->name)};
    // The dependencies are a double-NUL list.
    DWORD needed = sizeof(QUERY_SERVICE_CONFIGA);
    for (const std::string& t : texts) needed += static_cast<DWORD>(t.size() + 1);
    needed += 1;
    *bytesNeeded = needed;
    if (!config || bufferSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    char* at = reinterpret_cast<char*>(config + 1);
    auto put = [&](const std::string& t, bool list) {
        char* p = at;
        std::memcpy(at, t.c_str(), t.size() + 1);
        at += t.size() + 1;
        if (list) *at++ = '\0';
        return p;
    };
    config->dwServiceType = RegReadDword(HKEY_LOCAL_MACHINE, key, "Type", SERVICE_WIN32_OWN_PROCESS);
    config->dwStartType = RegReadDword(HKEY_LOCAL_MACHINE, key, "Start", SERVICE_DEMAND_START);
    config->dwErrorControl = RegReadDword(HKEY_LOCAL_MACHINE, key, "ErrorControl", SERVICE_ERROR_NORMAL);
    config->dwTagId = 0;
    config->lpBinaryPathName = put(texts[0], false);
    config->lpLoadOrderGroup = put(texts[1], false);
    config->lpDependencies = put(texts[2], true);
    config->lpServiceStartName = put(texts[3], false);
    config->lpDisplayName = put(texts[4], false);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL ChangeServiceConfigA(SC_HANDLE service, DWORD serviceType, DWORD startType, DWORD errorControl,
                          const char* binaryPath, const char* loadOrderGroup, DWORD* tagId, const char* dependencies,
                          const char* account, const char*, const char* displayName) {
    auto s = Service(service, SERVICE_CHANGE_CONFIG);
    if (!s) return FALSE;
    if (MarkedForDelete(s->name)) return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
    if (tagId || (loadOrderGroup && *loadOrderGroup) || (dependencies && *dependencies) ||
        (startType != SERVICE_NO_CHANGE && startType > SERVICE_DISABLED))
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string key = ServiceKey(s->name);
    LONG rc = ERROR_SUCCESS;
    auto dword = [&](const char* v, DWORD d) {
        if (rc == ERROR_SUCCESS && d != SERVICE_NO_CHANGE) rc = RegWriteDword(HKEY_LOCAL_MACHINE, key, v, d);
    };
    auto text = [&](const char* v, const char* t) {
        if (rc == ERROR_SUCCESS && t) rc = RegWriteString(HKEY_LOCAL_MACHINE, key, v, t);
    };
    dword("Type", serviceType);
    dword("Start", startType);
    dword("ErrorControl", errorControl);
    text("ImagePath", binaryPath);
    text("ObjectName", account);
    text("DisplayName", displayName);
    if (rc != ERROR_SUCCESS) return Fail(static_cast<DWORD>(rc));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL DeleteService(SC_HANDLE service) {
    auto s = Service(service, SERVICE_DELETE);
    if (!s) return FALSE;
    if (MarkedForDelete(s->name)) return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
    const LONG rc = RegWriteDword(HKEY_LOCAL_MACHINE, ServiceKey(s->name), "DeleteFlag", 1);
    if (rc != ERROR_SUCCESS) return Fail(static_cast<DWORD>(rc));
    DropIfDeletedAndStopped(s->name);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
    HANDLE h = reinterpret_cast<HANDLE>(handle);
    if (!LookupHandleAs<ManagerObject>(h) && !LookupHandleAs<ServiceObject>(h)) return FALSE;
    return CloseHandle(h);
}

}  // namespace plat
