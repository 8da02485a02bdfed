// QCMprofimport <folder> <profile file>: runs the profile import tool of the
// data-source companions, "profimport.exe -a -m -z -f <profile file>" from
// the folder "Drevin IP/<folder>/Profile" of the program-files folder, and
// ends with its exit code; -1 with fewer than two arguments or when the
// tool cannot be started.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "setup/common/SetupPaths.h"

#include <cstdio>
#include <string>

namespace {

constexpr size_t kMaxCommandLine = 780;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return -1;
    const std::string folder = argv[1], profile = argv[2];
    // The folder is one name below the product folder: no way out of it.
    if (!plat::IsContainedRelativePath(folder) || folder.empty()) return -1;
    // A 32-bit program on a 64-bit system would take the 32-bit folder; every
    // program here is built for the system's own word size.
    const std::string programFiles = plat::GetSpecialFolder(plat::SpecialFolder::ProgramFiles);
    const std::string tool = kvrsetup::ResolveBelow(programFiles, "Drevin IP\\" + folder + "\\Profile\\profimport.exe");
    const std::string commandLine = "\"" + tool + "\" -a -m -z -f \"" + profile + "\"";
    // A longer line would be cut and could name another file: refused.
    if (commandLine.size() > kMaxCommandLine || profile.find('"') != std::string::npos) return -1;
    plat::STARTUPINFO startup{};
    startup.cb = sizeof startup;
    plat::PROCESS_INFORMATION process{};
    if (!plat::CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &startup,
                             &process))
        return -1;
    plat::CloseHandle(process.hThread);
    // The import takes as long as the profile needs: the tool is waited for
    // to its end.
    plat::DWORD code = static_cast<plat::DWORD>(-1);
    if (plat::WaitForSingleObject(process.hProcess, plat::INFINITE) != plat::WAIT_OBJECT_0 ||
        !plat::GetExitCodeProcess(process.hProcess, &code))
        code = static_cast<plat::DWORD>(-1);
    plat::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
