// Paths: the state root that holds all machine state Windows keeps outside
// the program folder, its special folders, the folder of the calling module,
// and checks for paths that come from outside input.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The state root: $KORVANE_ROOT, else $XDG_STATE_HOME/korvane, else
// ~/.local/state/korvane. Read anew at each call, created when missing.
PLAT_API std::string StateRoot();

// The machine's state of an installation (the common application-data
// folder, the machine registry store): /var/lib/korvane, a folder the
// package makes that only an administrator can write, so that no user
// changes what restricts the users. With $KORVANE_ROOT set (tests, one
// root for everything), or without that folder (a tree run without the
// package's installation), it is the state root. Not created here.
PLAT_API std::string MachineStateRoot();

// A folder below the state root (created when missing): "ProgramData",
// "registry/HKLM", "run", ... Returns "" if it cannot be created.
// "ProgramData..." and "registry/HKLM..." lie below the machine's root.
PLAT_API std::string StateFolder(std::string_view relative);

// True when only an administrator can have written the file: a regular
// file owned by the administrator that no group or other user may write,
// in a folder of the administrator's that others cannot write either.
PLAT_API bool IsAdministratorFile(const std::string& path);

enum class SpecialFolder {
    CommonAppData,  // ProgramData
    RoamingAppData, // AppData/Roaming
    LocalAppData,   // AppData/Local
    Temp,           // Temp
    Documents,      // Documents: the user's documents folder
    Desktop,        // Desktop: the user's desktop folder
    Programs,       // AppData/Roaming/Microsoft/Windows/Start Menu/Programs: the user's programs menu
    Startup,        // the user's programs menu's "Startup" folder
    CommonPrograms, // ProgramData/Microsoft/Windows/Start Menu/Programs: every user's programs menu
    CommonStartup,  // the common programs menu's "Startup" folder
    ProgramFiles,   // Program Files: the folder of installed programs of this machine
};

// The path of a special folder below the state root, created when missing.
PLAT_API std::string GetSpecialFolder(SpecialFolder which);

// The temporary folder with a trailing '/', as GetTempPath gives it.
PLAT_API std::string GetTempPath();

// Creates a new, empty file with a unique name in folder, as GetTempFileName
// does, and returns its path; "" when none could be made. The name is
// "<prefix><pid>_<n>.tmp", so that the files of a process that ended without
// removing them are known: those of the prefix go when the next is made.
PLAT_API std::string GetTempFileName(const std::string& folder, const std::string& prefix);

// Removes the files in folder named "<prefix><pid>_<n>", with anything after
// n, whose process has ended: temporaries of a process killed before it
// removed them. Those of live processes (and of this one) stay.
PLAT_API void RemoveTemporariesOfEndedProcesses(const std::string& folder, std::string_view prefix);

// The full path and the folder of the module (shared library or program)
// that holds the given code or data address; "" if none does.
PLAT_API std::string ModulePathOf(const void* address);
PLAT_API std::string ModuleFolderOf(const void* address);

namespace detail {
// One hidden copy of this anchor lies in every module that includes this
// header, so its address names the module whose code asks.
[[gnu::visibility("hidden")]] inline const char kModuleAnchor = 0;
}  // namespace detail

// The path and the folder of the module whose code calls this.
[[gnu::visibility("hidden")]] inline std::string ThisModulePath() { return ModulePathOf(&detail::kModuleAnchor); }
[[gnu::visibility("hidden")]] inline std::string ThisModuleFolder() { return ModuleFolderOf(&detail::kModuleAnchor); }

// The folder of the running program.
PLAT_API std::string ProgramFolder();

// The system Windows folder: the root of the installation tree, the folder
// that holds the platform layer's folder (bin/, where the data source
// manager lies beside its twain_32 folder). "" when it cannot be found.
PLAT_API std::string SystemWindowsFolder();

// The system folder: "system32" in the system Windows folder ("" when that
// cannot be found). Not created.
PLAT_API std::string SystemFolder();

// The name of the user the process runs as (the login name of its real user
// id); FALSE with ERROR_INSUFFICIENT_BUFFER and the needed size (with the
// NUL) in *size when the buffer is too small, ERROR_INVALID_PARAMETER for
// null arguments. A user without a name in the user database gets its
// numeric id as the name.
PLAT_API BOOL GetUserNameA(char* buffer, DWORD* size);

// Joins two path pieces with one '/'.
PLAT_API std::string JoinPath(std::string_view a, std::string_view b);
// Turns a Windows path ("sub\\file.ini") into one with '/'.
PLAT_API std::string ToNativePath(std::string_view path);
// The folder part of a path ("" for a bare name) and the file name part.
PLAT_API std::string DirName(std::string_view path);
PLAT_API std::string BaseName(std::string_view path);

// True when relative, coming from outside input, stays inside the folder it
// is joined to: not absolute, no ".." step that leaves it, no NUL.
PLAT_API bool IsContainedRelativePath(std::string_view relative);

// Opens a regular file for writing without following a link at its path
// and without waiting on a pipe there: appended to (append) or emptied, and
// made with mode `mode` (less the umask) when missing. Null when something
// other than a regular file lies at the path, or the file cannot be opened
// (errno tells why; ELOOP for a link, EISDIR or ENXIO for other kinds).
// *created (when given) tells whether this call made the file.
PLAT_API std::FILE* OpenRegularFileForWriting(const std::string& path, bool append, bool* created = nullptr,
                                              unsigned mode = 0666);
// True when path is a folder itself, not a link to one.
PLAT_API bool IsRealDirectory(const std::string& path);

// Creates a folder and its parents; true when it exists afterwards.
PLAT_API bool CreateDirectories(const std::string& path);
PLAT_API bool FileExists(const std::string& path);
PLAT_API bool DirectoryExists(const std::string& path);

// Every existing path that `path` names without regard to ASCII case, as
// Windows sees one where this file system holds several ("twain_32/Kvrscan32"
// and "twain_32/kvrscan32"): per component the exact name first, then the
// others by name. Empty when none exists.
PLAT_API std::vector<std::string> FindPathsNoCase(const std::string& path);

// The first of them; `path` unchanged when none exists.
PLAT_API std::string FindPathNoCase(const std::string& path);

}  // namespace plat
