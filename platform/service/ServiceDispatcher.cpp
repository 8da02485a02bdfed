// The service side of the service layer: the dispatcher that connects a
// started program to the manager, runs its main function and delivers the
// controls to its handler.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/service/ServiceShared.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace plat {
namespace {

using namespace service_detail;

volatile sig_atomic_t g_terminateAsked = 0;
void OnTerminate(int) { g_terminateAsked = 1; }

// The one running service of this process.
struct Running {
    std::string name;
    LiveService* live = nullptr;
    std::atomic<LPHANDLER_FUNCTION> handler{nullptr};
};
Running* g_running = nullptr;

SERVICE_STATUS_HANDLE StatusHandle() { return reinterpret_cast<SERVICE_STATUS_HANDLE>(g_running); }

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Delivers one control to the handler (when one is registered).
void Deliver(DWORD control) {
    if (LPHANDLER_FUNCTION handler = g_running->handler.load()) handler(control);
}

}  // namespace

BOOL StartServiceCtrlDispatcherA(const SERVICE_TABLE_ENTRYA* table) {
    if (!table || !table[0].lpServiceProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* variable = std::getenv(kServiceNameVariable);
    if (!variable || !*variable || g_running) {
        SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
        return FALSE;
    }
    Running running;
    running.name = variable;
    // The programs this service starts are no services themselves.
    ::unsetenv(kServiceNameVariable);

    const std::string root = StateRoot();
    UniqueHandle mapping(
        CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kLiveSize, LiveMappingName(running.name).c_str()));
    UniqueHandle control(CreateEvent(nullptr, FALSE, FALSE, ControlEventName(running.name).c_str()));
    auto* live = mapping ? static_cast<LiveService*>(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LiveService)))
                         : nullptr;
    if (!live || !control) {
        if (live) UnmapViewOfFile(live);
        SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
        return FALSE;
    }
    {
        LiveLock lock(running.name);
        std::memset(live, 0, sizeof *live);
        live->magic = kLiveMagic;
        live->pid = static_cast<uint32_t>(::getpid());
        live->status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        live->status.dwCurrentState = SERVICE_START_PENDING;
    }
    running.live = live;
    g_running = &running;

    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ::sigaction(SIGTERM, &action, &previous);

    std::atomic<bool> mainDone{false};
    std::vector<std::string> argText{running.name};
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::thread main([&] {
        table[0].lpServiceProc(1, argv.data());
        mainDone = true;
    });

    uint32_t seen = 0;
    bool stopSent = false;
    auto lastRootCheck = std::chrono::steady_clock::now();
    while (!mainDone) {
        WaitForSingleObject(control.get(), 100);
        uint32_t seq = 0;
        DWORD code = 0;
        {
            LiveLock lock(running.name);
            seq = live->controlSeq;
            code = live->controlCode;
        }
        if (seq != seen) {
            seen = seq;
            Deliver(code);
            if (code == SERVICE_CONTROL_STOP) stopSent = true;
            LiveLock lock(running.name);
            live->ackSeq = seq;
        }
        // A stop from outside the manager: SIGTERM, or a state root that is gone.
        bool outsideStop = g_terminateAsked != 0;
        if (!outsideStop && std::chrono::steady_clock::now() - lastRootCheck > std::chrono::seconds(1)) {
            lastRootCheck = std::chrono::steady_clock::now();
            outsideStop = !Exists(root);
        }
        if (outsideStop && !stopSent) {
            DWORD accepted = 0, state = 0;
            {
                LiveLock lock(running.name);
                accepted = live->status.dwControlsAccepted;
                state = live->status.dwCurrentState;
            }
            if ((accepted & SERVICE_ACCEPT_STOP) && state == SERVICE_RUNNING) {
                stopSent = true;
                Deliver(SERVICE_CONTROL_STOP);
            }
        }
    }
    main.join();
    ::sigaction(SIGTERM, &previous, nullptr);
    {
        LiveLock lock(running.name);
        live->status.dwCurrentState = SERVICE_STOPPED;
    }
    g_running = nullptr;
    UnmapViewOfFile(live);
    mapping = UniqueHandle();
    if (Exists(root)) DropIfDeletedAndStopped(running.name);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerA(const char*, LPHANDLER_FUNCTION handler) {
    if (!g_running) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    g_running->handler = handler;
    SetLastError(ERROR_SUCCESS);
    return StatusHandle();
}

BOOL SetServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status) {
    if (!g_running || handle != StatusHandle()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!status || status->dwCurrentState < SERVICE_STOPPED || status->dwCurrentState > SERVICE_PAUSED) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        LiveLock lock(g_running->name);
        g_running->live->status = *status;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace plat
