#include "setup/KVRTWSVIC/StillImageService.h"

#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/service/Service.h"
#include "setup/KVRTWSVIC/RegistrationPipe.h"

namespace kvrtwsvic {
namespace {

// The helper programs are left to end, within a bound; one that is still
// running then is left running and counts as failed.
constexpr plat::DWORD kHelperBoundMs = 120000;

bool RunsAs32BitOn64Bit() {
    plat::BOOL wow64 = plat::FALSE;
    return plat::IsWow64Process(nullptr, &wow64) && wow64;
}

}  // namespace

bool RunAndWait(const std::string& serviceFolder, const char* program) {
    const std::string path = plat::JoinPath(serviceFolder, program);
    plat::STARTUPINFO startup{};
    startup.cb = sizeof startup;
    plat::PROCESS_INFORMATION process{};
    if (!plat::CreateProcess(path.c_str(), nullptr, nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    const bool ended = plat::WaitForSingleObject(process.hProcess, kHelperBoundMs) == plat::WAIT_OBJECT_0;
    plat::CloseHandle(process.hThread);
    plat::CloseHandle(process.hProcess);
    return ended;
}

int RestartStillImageService(const std::string& serviceFolder) {
    plat::SC_HANDLE manager = plat::OpenSCManagerA(nullptr, nullptr, plat::SERVICE_GENERIC_WRITE | plat::SC_MANAGER_ALL_ACCESS);
    if (!manager) return 0;
    plat::SC_HANDLE service = plat::OpenServiceA(manager, "StiSvc", plat::SERVICE_ALL_ACCESS);
    int result = 0;
    plat::SERVICE_STATUS status{};
    if (service && plat::QueryServiceStatus(service, &status)) {
        bool stopped = status.dwCurrentState == plat::SERVICE_STOPPED;
        if (!stopped && plat::ControlService(service, plat::SERVICE_CONTROL_STOP, &status)) {
            for (int i = 0; i < 1000 && !stopped; ++i) {
                stopped = plat::QueryServiceStatus(service, &status) && status.dwCurrentState == plat::SERVICE_STOPPED;
                if (!stopped) plat::Sleep(55);
            }
            stopped = true;  // the service goes on when it is still not stopped
        }
        if (stopped) {
            if (RunsAs32BitOn64Bit()) RunAndWait(serviceFolder, "wiastop4vd.exe");
            if (plat::StartServiceA(service, 0, nullptr)) result = 1;
        }
    }
    if (service) plat::CloseServiceHandle(service);
    plat::CloseServiceHandle(manager);
    if (result) plat::Sleep(1000);
    return result;
}

int KillStillImageServiceHost(const std::string& serviceFolder) {
    if (!RunAndWait(serviceFolder, RunsAs32BitOn64Bit() ? "KillStisvc64vd.exe" : "KillStisvc32vd.exe")) return 0;
    const int restarted = RestartStillImageService(serviceFolder);
    plat::Sleep(1000);
    return restarted;
}

void ChangeUninstallString() {
    plat::HMODULE library = plat::LoadLibraryA("Relicpurge.dll");
    if (!library) return;
    using Check = int (*)();
    if (auto check = reinterpret_cast<Check>(plat::GetProcAddress(library, "CheckUninstallRegistry"))) check();
    plat::FreeLibrary(library);
}

// The pipe answers " " once a command has run, whatever its result: the
// clients go on either way, so a restart that failed is not told to them.
PipeCommands ServiceCommands(const std::string& serviceFolder) {
    return PipeCommands{[serviceFolder] { (void)RestartStillImageService(serviceFolder); },
                        [serviceFolder] { (void)KillStillImageServiceHost(serviceFolder); }, [] { ChangeUninstallString(); }};
}

}  // namespace kvrtwsvic
