// KVRTWSVIC: the registration service. It does the privileged work of the
// registration station (file copies and deletions in its folder, device
// retargeting) and answers the device-control source's pipe commands. Run
// by the service manager under the name "KVRTWSVIC"; started any other way
// it ends at once with the system error as its exit code.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/service/Service.h"
#include "setup/KVRTWSVIC/RegistrationPipe.h"
#include "setup/KVRTWSVIC/RequestWorker.h"

#include <memory>
#include <string>
#include <thread>

namespace {

plat::SERVICE_STATUS_HANDLE g_status = nullptr;
plat::HANDLE g_stopA = nullptr;
kvrtwsvic::RegistrationPipe* g_pipe = nullptr;  // its stop event is stop B
plat::DWORD g_state = plat::SERVICE_START_PENDING;

void SetBothStops() {
    if (g_stopA) plat::SetEvent(g_stopA);
    if (g_pipe) g_pipe->AskStop();
}

// Reports a state; a report that fails ends the service.
bool Report(plat::DWORD state, plat::DWORD checkpoint, plat::DWORD waitHint, plat::DWORD exitCode = 0) {
    g_state = state;
    plat::SERVICE_STATUS s{};
    s.dwServiceType = plat::SERVICE_WIN32_OWN_PROCESS;
    s.dwCurrentState = state;
    s.dwControlsAccepted =
        state == plat::SERVICE_START_PENDING ? 0 : plat::SERVICE_ACCEPT_STOP | plat::SERVICE_ACCEPT_SHUTDOWN;
    s.dwWin32ExitCode = exitCode;
    s.dwServiceSpecificExitCode = 0;
    s.dwCheckPoint = checkpoint;
    s.dwWaitHint = waitHint;
    if (plat::SetServiceStatus(g_status, &s)) return true;
    SetBothStops();
    return false;
}

// The system error of a failed start step (never 0, so that it counts).
plat::DWORD StepError() {
    const plat::DWORD error = plat::GetLastError();
    return error ? error : plat::ERROR_INVALID_HANDLE;
}

void Control(plat::DWORD control) {
    switch (control) {
        case plat::SERVICE_CONTROL_STOP:
            Report(plat::SERVICE_STOP_PENDING, 1, 5000);
            SetBothStops();
            break;
        case plat::SERVICE_CONTROL_SHUTDOWN: break;
        default: Report(g_state, 0, 0); break;
    }
}

void ServiceMain(plat::DWORD, char**) {
    g_status = plat::RegisterServiceCtrlHandlerA("KVRTWMKIC", Control);
    if (!g_status) return;
    plat::DWORD failed = 0;
    kvrtwsvic::ServiceObjects objects;
    std::thread worker;
    std::unique_ptr<kvrtwsvic::RegistrationPipe> pipe;
    const std::string folder = plat::ProgramFolder();
    do {
        // A status report that fails during the start is a failed step too:
        // the stopped report then carries the service-specific error.
        if (!Report(plat::SERVICE_START_PENDING, 1, 5000)) {
            failed = StepError();
            break;
        }
        g_stopA = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
        if (!g_stopA || !objects.Create()) {
            failed = StepError();
            break;
        }
        if (!Report(plat::SERVICE_START_PENDING, 2, 1000) || !Report(plat::SERVICE_START_PENDING, 3, 5000)) {
            failed = StepError();
            break;
        }
        worker = std::thread([&] { kvrtwsvic::RunRequestWorker(objects, g_stopA, folder); });
        // The pipe thread; without a pipe the service keeps running.
        pipe = std::make_unique<kvrtwsvic::RegistrationPipe>(kvrtwsvic::ServicePipeNameFor(folder),
                                                             kvrtwsvic::ServiceCommands(folder));
        if (pipe->Start()) g_pipe = pipe.get();
        if (!Report(plat::SERVICE_RUNNING, 0, 0)) {
            failed = StepError();
            break;
        }
        while (plat::WaitForSingleObject(g_stopA, 55) == plat::WAIT_TIMEOUT) {
        }
    } while (false);
    SetBothStops();
    plat::Sleep(55);
    if (worker.joinable()) worker.join();
    g_pipe = nullptr;
    pipe.reset();
    objects.Close();
    if (g_stopA) plat::CloseHandle(g_stopA);
    g_stopA = nullptr;
    Report(plat::SERVICE_STOPPED, 0, 0, failed ? plat::ERROR_SERVICE_SPECIFIC_ERROR : 0);
}

}  // namespace

int main() {
    const plat::SERVICE_TABLE_ENTRYA table[] = {{"KVRTWMKIC", ServiceMain}, {nullptr, nullptr}};
    if (!plat::StartServiceCtrlDispatcherA(table)) return static_cast<int>(plat::GetLastError());
    return 0;
}
