// Runs profimport or profexport of this build's installation tree as a
// process of its own, as the installer does.
#pragma once

#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace profiletools::test {

// Starts the tool; false when it could not start. environment: as for
// CreateProcess (null: this process's).
inline bool StartToolProcess(const char* tool, const std::vector<std::string>& args, const char* environment,
                             plat::PROCESS_INFORMATION& pi) {
    std::vector<std::string> words{std::string(PROFILETOOLS_BIN "/").append(tool)};
    words.insert(words.end(), args.begin(), args.end());
    const std::string line = plat::BuildCommandLine(words);
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    pi = plat::PROCESS_INFORMATION{};
    return plat::CreateProcess(nullptr, line.c_str(), nullptr, nullptr, 0, 0, environment, nullptr, &si, &pi);
}

// The tool's exit code once it ended (within a minute); -1 when it could
// not start.
inline int RunToolProcess(const char* tool, const std::vector<std::string>& args,
                          const char* environment = nullptr) {
    plat::PROCESS_INFORMATION pi{};
    if (!StartToolProcess(tool, args, environment, pi)) return -1;
    EXPECT_EQ(plat::WaitForSingleObject(pi.hProcess, 60000), plat::WAIT_OBJECT_0) << tool;
    plat::DWORD code = 0;
    plat::GetExitCodeProcess(pi.hProcess, &code);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

}  // namespace profiletools::test
