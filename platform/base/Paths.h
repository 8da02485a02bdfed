// Paths: the state root that holds all machine state Windows keeps outside
// the program folder, its special folders, the folder of the calling module,
// and checks for paths that come from outside input.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The state root: $KORVANE_ROOT, else $XDG_STATE_HOME/korvane, else
// ~/.local/state/korvane. Read anew at each call, created when missing.
std::string StateRoot();

// A folder below the state root (created when missing): "ProgramData",
// "registry/HKLM", "run", ... Returns "" if it cannot be created.
std::string StateFolder(std::string_view relative);

enum class SpecialFolder {
    CommonAppData,  // ProgramData
    RoamingAppData, // AppData/Roaming
    LocalAppData,   // AppData/Local
    Temp,           // Temp
};

// The path of a special folder below the state root, created when missing.
std::string GetSpecialFolder(SpecialFolder which);

// The temporary folder with a trailing '/', as GetTempPath gives it.
std::string GetTempPath();

// The full path and the folder of the module (shared library or program)
// that holds the given code or data address; "" if none does.
std::string ModulePathOf(const void* address);
std::string ModuleFolderOf(const void* address);

// The folder of the module whose code calls this: the platform layer is
// linked statically into each module, so this copy lies in the caller's image.
std::string ThisModuleFolder();
std::string ThisModulePath();

// The folder of the running program.
std::string ProgramFolder();

// Joins two path pieces with one '/'.
std::string JoinPath(std::string_view a, std::string_view b);
// Turns a Windows path ("sub\\file.ini") into one with '/'.
std::string ToNativePath(std::string_view path);
// The folder part of a path ("" for a bare name) and the file name part.
std::string DirName(std::string_view path);
std::string BaseName(std::string_view path);

// True when relative, coming from outside input, stays inside the folder it
// is joined to: not absolute, no ".." step that leaves it, no NUL.
bool IsContainedRelativePath(std::string_view relative);

// Creates a folder and its parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace plat
