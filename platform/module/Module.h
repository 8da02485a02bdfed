// Module loading in place of the Win32 loader: libraries by path or by
// Windows module name, reference counted, with entry points by name or by
// ordinal and the DllMain process attach/detach calls.
//
// Windows module names are mapped to Linux file names here and nowhere else
// ("OnxipCore.dll" -> "OnxipCore.so"; ".so", ".ds", ".onxu" stay). A bare
// name is searched in the folder of the module whose code calls, then in the
// program's folder, then on the dynamic linker's standard path; a module of
// that name already in the process is used first, as Windows does.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Paths.h"
#include "platform/base/Types.h"

#include <string>
#include <string_view>

namespace plat {

// Opaque module handle; it names a module record of this layer, never an
// address inside the module.
struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using HINSTANCE = HMODULE;
using HANDLE = void*;

// What GetProcAddress returns: cast it to the entry's real type. It is
// void (*)() rather than Win32's INT_PTR (*)() because the compiler accepts
// that type's casts to any function type without a warning.
using FARPROC = void (*)();

// LoadLibraryEx flags. Flags not listed are accepted and ignored.
inline constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

// Reasons passed to a module's DllMain. Thread notifications are never sent.
inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

// A module's entry, exported as extern "C" BOOL DllMain(HMODULE, DWORD, void*).
using DllMainProc = BOOL (*)(HMODULE module, DWORD reason, void* reserved);

// Ordinals: GetProcAddress accepts a small integer in place of the name.
inline const char* MAKEINTRESOURCEA(WORD id) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(id));
}
inline bool IS_INTRESOURCE(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

// One row of a module's ordinal table: the ordinal and the exported name
// that it stands for.
struct ModuleOrdinal {
    WORD ordinal;
    const char* name;
};

// The symbol under which a module exports its ordinal table.
inline constexpr const char kModuleOrdinalTableSymbol[] = "KorvaneModuleOrdinals";

// One row of a module's table of decorated exports: an export name that an
// ELF symbol cannot carry (an x86 stdcall name such as "_Name@8": '@' names
// a symbol version here) and the entry exported under it. An entry that a
// module exports only under its decorated name stays hidden and is listed
// here.
struct ModuleDecoratedExport {
    const char* name;
    void (*entry)();
};

// The symbol under which a module exports its table of decorated exports.
inline constexpr const char kModuleDecoratedExportsSymbol[] = "KorvaneModuleDecoratedExports";

}  // namespace plat

// Declares the ordinal table of the module being built, once per module:
//   KORVANE_MODULE_ORDINALS({6, "onxCmnGetInstallFolder"}, {7, "..."});
// The table ends with a {0, nullptr} row that the macro adds.
#define KORVANE_MODULE_ORDINALS(...)                                                      \
    extern "C" __attribute__((visibility("default"), used))                               \
    const ::plat::ModuleOrdinal KorvaneModuleOrdinals[] = {__VA_ARGS__, {0, nullptr}}

// Declares the table of decorated exports of the module being built, once
// per module:
//   KORVANE_MODULE_DECORATED_EXPORTS({"_Name@8", reinterpret_cast<void (*)()>(&Name)});
// The table ends with a {nullptr, nullptr} row that the macro adds.
#define KORVANE_MODULE_DECORATED_EXPORTS(...)                                             \
    extern "C" __attribute__((visibility("default"), used))                               \
    const ::plat::ModuleDecoratedExport KorvaneModuleDecoratedExports[] = {__VA_ARGS__, {nullptr, nullptr}}

namespace plat {

// The Linux file name for a Windows module name; the folder part is kept
// (backslashes become '/'). ".dll" in any case becomes ".so", ".exe" is
// dropped (programs have no extension), a name without extension gets ".so",
// a trailing '.' means "no extension"; every other extension stays.
PLAT_API std::string MapModuleName(std::string_view windowsName);

namespace detail {
// The loader itself; callerFolder is the folder of the calling module, the
// first place searched for a bare name.
PLAT_API HMODULE LoadLibraryFrom(const std::string& callerFolder, const char* name, DWORD flags);
PLAT_API HMODULE LoadLibraryFromW(const std::string& callerFolder, const WCHAR* name, DWORD flags);
}  // namespace detail

// Loads a module (or adds a reference to it when it is loaded already) and
// returns its handle. Null on failure with GetLastError: ERROR_MOD_NOT_FOUND
// (no such file, or a dependency missing), ERROR_PROC_NOT_FOUND (an
// unresolved symbol), ERROR_BAD_FORMAT (not a loadable module),
// ERROR_DLL_INIT_FAILED (DllMain refused the attach), ERROR_INVALID_PARAMETER.
// LOAD_WITH_ALTERED_SEARCH_PATH loads the module's dependencies from its own
// folder first; LOAD_LIBRARY_AS_DATAFILE only records the file (no code is
// run, GetProcAddress fails on it).
[[gnu::visibility("hidden")]] inline HMODULE LoadLibraryExA(const char* name, HANDLE /*reserved*/, DWORD flags) {
    return detail::LoadLibraryFrom(ThisModuleFolder(), name, flags);
}
[[gnu::visibility("hidden")]] inline HMODULE LoadLibraryExW(const WCHAR* name, HANDLE /*reserved*/, DWORD flags) {
    return detail::LoadLibraryFromW(ThisModuleFolder(), name, flags);
}
[[gnu::visibility("hidden")]] inline HMODULE LoadLibraryA(const char* name) {
    return detail::LoadLibraryFrom(ThisModuleFolder(), name, 0);
}
[[gnu::visibility("hidden")]] inline HMODULE LoadLibraryW(const WCHAR* name) {
    return detail::LoadLibraryFromW(ThisModuleFolder(), name, 0);
}
[[gnu::visibility("hidden")]] inline HMODULE LoadLibraryEx(const char* name, HANDLE reserved, DWORD flags) {
    return LoadLibraryExA(name, reserved, flags);
}
[[gnu::visibility("hidden")]] inline HMODULE LoadLibraryEx(const WCHAR* name, HANDLE reserved, DWORD flags) {
    return LoadLibraryExW(name, reserved, flags);
}
[[gnu::visibility("hidden")]] inline HMODULE LoadLibrary(const char* name) { return LoadLibraryA(name); }
[[gnu::visibility("hidden")]] inline HMODULE LoadLibrary(const WCHAR* name) { return LoadLibraryW(name); }

// Drops one reference; at the last one DllMain gets DLL_PROCESS_DETACH and
// the module is unloaded. FALSE with ERROR_INVALID_HANDLE for a handle that
// is not loaded. The program's own handle is never unloaded.
PLAT_API BOOL FreeLibrary(HMODULE module);

// The entry point of a module by name, or by ordinal (MAKEINTRESOURCEA(n))
// through the module's ordinal table. Only the module's own exports count,
// not those of its dependencies. A null module means the program. Null on
// failure: ERROR_INVALID_HANDLE for an unknown handle, ERROR_PROC_NOT_FOUND
// for a missing entry or ordinal. A decorated stdcall name ("_Init@0") is
// looked up in the module's table of decorated exports, and finds the plain
// export ("Init") when the module has no export of that name.
PLAT_API FARPROC GetProcAddress(HMODULE module, const char* name);

// The handle of a module already in the process, by Windows name or path,
// without adding a reference; null names the program. Null with
// ERROR_MOD_NOT_FOUND when no such module is loaded.
PLAT_API HMODULE GetModuleHandleA(const char* name);
PLAT_API HMODULE GetModuleHandleW(const WCHAR* name);
inline HMODULE GetModuleHandle(const char* name) { return GetModuleHandleA(name); }
inline HMODULE GetModuleHandle(const WCHAR* name) { return GetModuleHandleW(name); }
inline HMODULE GetModuleHandle(std::nullptr_t) { return GetModuleHandleA(nullptr); }

// The handle of the module that holds an address of code or data; null with
// ERROR_MOD_NOT_FOUND when none does.
PLAT_API HMODULE ModuleHandleOf(const void* address);
// The handle of the module whose code calls this.
[[gnu::visibility("hidden")]] inline HMODULE ThisModuleHandle() { return ModuleHandleOf(&detail::kModuleAnchor); }

// Copies the full path of a module (null: the program) into buffer.
// Returns the characters copied without the NUL. When the path does not fit,
// it is truncated to size - 1 characters and terminated, the result is size
// and the error ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_INVALID_HANDLE for an
// unknown handle.
PLAT_API DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
PLAT_API DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);
inline DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size) {
    return GetModuleFileNameA(module, buffer, size);
}
inline DWORD GetModuleFileName(HMODULE module, WCHAR* buffer, DWORD size) {
    return GetModuleFileNameW(module, buffer, size);
}

// The full path of a module as a string; "" for an unknown handle.
PLAT_API std::string ModuleFileName(HMODULE module);

// Accepted for the modules that switch thread notifications off; this layer
// never sends them. FALSE with ERROR_INVALID_HANDLE for an unknown handle.
PLAT_API BOOL DisableThreadLibraryCalls(HMODULE module);

}  // namespace plat
