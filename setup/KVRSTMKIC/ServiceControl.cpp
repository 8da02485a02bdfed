// KVRSTMKIC (and KVRSTMKSV): installs, removes, opens, starts, stops and
// closes one service. The build names the service, its program and the
// exports (KVR_SERVICE_NAME, KVR_SERVICE_PROGRAM, KVR_SERVICE_SUFFIX). Every
// function returns 1 for success and 0 for failure and shows nothing. The
// library keeps the open service and its manager for one caller thread.
#include "platform/base/Time.h"
#include "platform/service/Service.h"
#include "setup/common/Exports.h"
#include "setup/common/SetupPaths.h"

#include <string>

#define KVR_CAT2(a, b) a##b
#define KVR_CAT(a, b) KVR_CAT2(a, b)
#define KVR_EXPORT_NAME(verb) KVR_CAT(verb, KVR_SERVICE_SUFFIX)

namespace {

plat::SC_HANDLE g_service = nullptr;
plat::SC_HANDLE g_manager = nullptr;

void CloseHeld() {
    if (g_service) plat::CloseServiceHandle(g_service);
    if (g_manager) plat::CloseServiceHandle(g_manager);
    g_service = nullptr;
    g_manager = nullptr;
}

bool Query(plat::SC_HANDLE service, plat::DWORD& state) {
    plat::SERVICE_STATUS s{};
    if (!plat::QueryServiceStatus(service, &s)) return false;
    state = s.dwCurrentState;
    return true;
}

// Polls up to 100 times, 55 ms apart, while the state is not `wanted`.
void PollUntil(plat::SC_HANDLE service, plat::DWORD wanted) {
    plat::DWORD state = 0;
    for (int i = 0; i < 100; ++i) {
        if (Query(service, state) && state == wanted) return;
        plat::Sleep(55);
    }
}

}  // namespace

KVR_SETUP_EXPORT int KVR_EXPORT_NAME(Reg)() {
    // The program path is a command line: quoted, so that a folder with
    // blanks names the program and nothing else.
    const std::string program = "\"" + kvrsetup::WindowsPath(KVR_SERVICE_PROGRAM) + "\"";
    plat::SC_HANDLE manager = plat::OpenSCManagerA(nullptr, nullptr, plat::SC_MANAGER_CREATE_SERVICE);
    if (!manager) return 0;
    plat::Sleep(55);
    plat::SC_HANDLE service = plat::CreateServiceA(manager, KVR_SERVICE_NAME, KVR_SERVICE_NAME, plat::SERVICE_ALL_ACCESS,
                                                   plat::SERVICE_WIN32_OWN_PROCESS, plat::SERVICE_AUTO_START,
                                                   plat::SERVICE_ERROR_IGNORE, program.c_str(), nullptr, nullptr,
                                                   nullptr, nullptr, nullptr);
    int result = 0;
    if (service) {
        result = plat::StartServiceA(service, 0, nullptr) ? 1 : 0;
        plat::CloseServiceHandle(service);
    }
    plat::CloseServiceHandle(manager);
    return result;
}

KVR_SETUP_EXPORT int KVR_EXPORT_NAME(UnReg)() {
    plat::SC_HANDLE manager = plat::OpenSCManagerA(nullptr, nullptr, plat::SC_MANAGER_CREATE_SERVICE);
    if (!manager) return 0;
    plat::Sleep(55);
    plat::SC_HANDLE service = plat::OpenServiceA(manager, KVR_SERVICE_NAME, plat::SERVICE_ALL_ACCESS);
    int result = 0;
    plat::DWORD state = 0;
    if (service && Query(service, state)) {
        if (state != plat::SERVICE_STOPPED) {
            plat::SERVICE_STATUS s{};
            plat::ControlService(service, plat::SERVICE_CONTROL_STOP, &s);
            plat::Sleep(500);
            PollUntil(service, plat::SERVICE_STOPPED);
        }
        plat::DeleteService(service);
        result = 1;
    }
    if (service) plat::CloseServiceHandle(service);
    plat::CloseServiceHandle(manager);
    return result;
}

KVR_SETUP_EXPORT int KVR_EXPORT_NAME(Open)() {
    if (g_service && g_manager) return 1;
    CloseHeld();
    g_manager = plat::OpenSCManagerA(nullptr, nullptr, plat::SC_MANAGER_CONNECT);
    if (!g_manager) return 0;
    plat::Sleep(55);
    g_service = plat::OpenServiceA(g_manager, KVR_SERVICE_NAME,
                                   plat::SERVICE_QUERY_STATUS | plat::SERVICE_START | plat::SERVICE_STOP);
    if (!g_service) {
        CloseHeld();
        return 0;
    }
    return 1;
}

KVR_SETUP_EXPORT int KVR_EXPORT_NAME(Close)() {
    CloseHeld();
    return 1;
}

KVR_SETUP_EXPORT int KVR_EXPORT_NAME(Start)() {
    if (!g_service || !g_manager) return 0;
    plat::DWORD state = 0;
    if (!Query(g_service, state)) return 0;
    if (state == plat::SERVICE_RUNNING) return 1;
    if (!plat::StartServiceA(g_service, 0, nullptr)) return 0;
    PollUntil(g_service, plat::SERVICE_RUNNING);
    return 1;
}

KVR_SETUP_EXPORT int KVR_EXPORT_NAME(Stop)() {
    if (!KVR_EXPORT_NAME(Open)()) return 0;
    plat::DWORD state = 0;
    if (!Query(g_service, state)) return 0;
    if (state != plat::SERVICE_STOPPED) {
        plat::SERVICE_STATUS s{};
        if (!plat::ControlService(g_service, plat::SERVICE_CONTROL_STOP, &s)) return 0;
        PollUntil(g_service, plat::SERVICE_STOPPED);
    }
    CloseHeld();
    return 1;
}
