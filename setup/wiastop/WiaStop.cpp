// wiastop: ends every service host of the still-image service (a process
// whose program is "svchost.exe" and whose command line holds " -k
// imgsvc"), with exit code 1. Every other process is left running. Reads no
// command line; ends with 1.
#include "platform/base/Text.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"

#include <string>

int main() {
    plat::DWORD ids[1024];
    plat::DWORD bytes = 0;
    if (!plat::EnumProcesses(ids, sizeof ids, &bytes)) return 1;
    const plat::DWORD self = plat::GetCurrentProcessId();
    for (plat::DWORD i = 0; i < bytes / sizeof(plat::DWORD); ++i) {
        if (ids[i] == self) continue;
        plat::UniqueHandle process(plat::OpenProcess(
            plat::PROCESS_QUERY_INFORMATION | plat::PROCESS_VM_READ | plat::PROCESS_TERMINATE, plat::FALSE, ids[i]));
        if (!process) continue;
        char name[260];
        if (plat::GetProcessImageBaseName(process.get(), name, sizeof name) == 0) continue;
        if (!plat::EqualsNoCase(name, "svchost.exe")) continue;
        std::string commandLine;
        if (!plat::GetProcessCommandLine(process.get(), &commandLine)) continue;
        if (commandLine.find(" -k imgsvc") != std::string::npos) plat::TerminateProcess(process.get(), 1);
    }
    return 1;
}
