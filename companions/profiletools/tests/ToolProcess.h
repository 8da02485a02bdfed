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

// The tool's exit code once it ended (within a minute); -1 when it could
// not start. environment: as for CreateProcess (null: this process's).
inline int RunToolProcess(const char* tool, const std::vector<std::string>& args,
                          const char* environment = nullptr) {
    std::vector<std::string> words{std::string(PROFILETOOLS_BIN) + "/" + tool};
    words.insert(words.end(), args.begin(), args.end());
    const std::string line = plat::BuildCommandLine(words);
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    plat::PROCESS_INFORMATION pi{};
    if (!plat::CreateProcess(nullptr, line.c_str(), nullptr, nullptr, 0, 0, environment, nullptr, &si, &pi))
        return -1;
    EXPECT_EQ(plat::WaitForSingleObject(pi.hProcess, 60000), plat::WAIT_OBJECT_0) << line;
    plat::DWORD code = 0;
    plat::GetExitCodeProcess(pi.hProcess, &code);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

}  // namespace profiletools::test
