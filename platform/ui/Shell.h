// ShellExecute for programs: starts the named program (a Windows path to
// the Windows folder, "C:\windows\...", is the installation's Windows
// folder here) and does not wait for it. The result is above 32 when the
// program started, else a Win32 error (ERROR_FILE_NOT_FOUND, ...).
#pragma once

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Types.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/module/Module.h"

#include <strings.h>

#include <cstring>

#include <string>

namespace plat {

inline INT_PTR ShellExecuteA(HWND, const char* verb, const char* file, const char* parameters, const char* directory,
                             int) {
    if (!file || !*file || (verb && *verb && strcasecmp(verb, "open") != 0)) return ERROR_INVALID_PARAMETER;
    std::string path = file;
    const char* windows = "C:\\windows\\";
    if (strncasecmp(path.c_str(), windows, std::strlen(windows)) == 0) {
        const std::string root = SystemWindowsFolder();
        if (root.empty()) return ERROR_FILE_NOT_FOUND;
        path = JoinPath(root, ToNativePath(path.substr(std::strlen(windows))));
    } else {
        path = ToNativePath(path);
    }
    const std::string folder = DirName(path);
    path = JoinPath(folder, MapModuleName(BaseName(path)));
    std::string commandLine = QuoteArgument(path);
    if (parameters && *parameters) commandLine += std::string(" ") + parameters;
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcess(path.c_str(), commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, directory, &startup,
                       &process))
        return static_cast<INT_PTR>(GetLastError() ? GetLastError() : ERROR_FILE_NOT_FOUND);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 33;
}

}  // namespace plat
