// The registration service's pipe, client side, and the device-open watchdog.
#include "vazazu/scanctl/devices/ServicePipe.h"

#include "vazazu/scanctl/devices/DevicesInternal.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"

#include <cstring>

namespace devices {

DWORD g_ServiceWatchdogTimeoutMs = kServiceWatchdogTimeoutMs;
// The service restarts the still-image service before it answers, which may
// take about a minute; the answer is not waited for beyond two.
DWORD g_ServiceAnswerTimeoutMs = 120000;

namespace {
constexpr char kServiceLibrary[] = "onxdcmn.dll";
constexpr char kPipeNameEntry[] = "onxCmnGetIPCNameDevice2SrvA";
using PipeNameProc = int (*)(char* nameOut);
constexpr char kRestart[] = "Restart";
constexpr char kKill[] = "Kill";
constexpr DWORD kAnswerSize = 32;
}  // namespace

std::string ServiceLibraryPath() {
    // The library lies in the parent folder of this module's folder.
    return plat::JoinPath(plat::DirName(plat::ThisModuleFolder()), kServiceLibrary);
}

int GetServicePipeNameFrom(const std::string& libraryPath, char* nameOut) {
    if (!nameOut) return 0;
    plat::HMODULE library = plat::LoadLibraryExA(libraryPath.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) return 0;
    auto proc = reinterpret_cast<PipeNameProc>(plat::GetProcAddress(library, kPipeNameEntry));
    int result = 0;
    if (proc) {
        char name[kServicePipeNameSize] = {};
        if (proc(name) != 0) {
            name[kServicePipeNameSize - 1] = '\0';
            std::memcpy(nameOut, name, kServicePipeNameSize);
            result = 1;
        }
    }
    plat::FreeLibrary(library);
    return result;
}

int SendServiceRequest(const char* request, DWORD length) {
    char name[kServicePipeNameSize] = {};
    if (!GetServicePipeName(name)) std::memcpy(name, kDefaultServicePipeName, sizeof kDefaultServicePipeName);
    plat::HANDLE pipe = plat::CreateFileForPipe(name, plat::GENERIC_READ | plat::GENERIC_WRITE);
    if (pipe == plat::INVALID_HANDLE_VALUE || !pipe) return 0;
    DWORD written = 0;
    if (plat::WriteFile(pipe, request, length, &written)) {
        char answer[kAnswerSize];
        DWORD read = 0;
        plat::SetPipeReadTimeout(pipe, g_ServiceAnswerTimeoutMs);
        plat::ReadFile(pipe, answer, sizeof answer, &read);
    }
    plat::CloseHandle(pipe);
    return 1;
}

}  // namespace devices

int GetServicePipeName(char* nameOut) { using namespace devices; return GetServicePipeNameFrom(ServiceLibraryPath(), nameOut); }

int SendServiceRestart() { using namespace devices; return SendServiceRequest(kRestart, sizeof kRestart - 1); }

int SendServiceKill() { using namespace devices; return SendServiceRequest(kKill, sizeof kKill - 1); }

DWORD ServiceWatchdogThread(void* eventHandlePointer) {
    using namespace devices;
    plat::HANDLE event = eventHandlePointer ? *static_cast<plat::HANDLE*>(eventHandlePointer) : nullptr;
    if (event && plat::WaitForSingleObject(event, g_ServiceWatchdogTimeoutMs) == plat::WAIT_TIMEOUT)
        SendServiceKill();
    return 0;
}
