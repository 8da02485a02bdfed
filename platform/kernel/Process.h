// Child processes started from a Windows command line (never through a
// shell), waitable handles on them, exit codes, and the command-line quoting
// rules that the started programs use to split their arguments.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Wait.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {


// Creation flags: accepted and without effect here (no consoles, no
// windows), except CREATE_SUSPENDED (Thread.h), which is refused.
inline constexpr DWORD DETACHED_PROCESS = 0x00000008u;
inline constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010u;
inline constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200u;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000u;

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001u;
inline constexpr DWORD STARTF_USESTDHANDLES = 0x00000100u;

// Start-up details of a new process; accepted and ignored (the child keeps
// the standard streams of the caller).
struct STARTUPINFO {
    DWORD cb;
    char* lpReserved;
    char* lpDesktop;
    char* lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess;  // waitable; signalled when the process ends
    HANDLE hThread;   // the main thread: a second handle that ends with the process
    DWORD dwProcessId;
    DWORD dwThreadId; // the main thread's id (equal to the process id here)
};

// Starts a program. commandLine is split with CommandLineToArgv; the program
// is applicationName when given (a path, not searched), else the first
// argument, looked for in the program's folder, the current folder and PATH
// when it holds no '/' or '\'. A trailing ".exe" is dropped when only the
// name without it exists. environment, when given, is a block of
// "NAME=value\0" strings ending in an empty one; else the caller's
// environment is inherited. currentDirectory is the child's working folder.
// FALSE on failure: ERROR_FILE_NOT_FOUND (no such program),
// ERROR_ACCESS_DENIED (not executable), ERROR_DIRECTORY (no such working
// folder), ERROR_INVALID_PARAMETER (nothing to start, no processInformation),
// ERROR_NOT_SUPPORTED (CREATE_SUSPENDED).
PLAT_API BOOL CreateProcess(const char* applicationName, const char* commandLine, const void* processAttributes,
                            const void* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                            const void* environment, const char* currentDirectory, const STARTUPINFO* startupInfo,
                            PROCESS_INFORMATION* processInformation);

// The exit code, STILL_ACTIVE while the process runs. A process ended by a
// signal reports the code given to TerminateProcess, else a Windows-like
// status (0xC0000005 for a memory fault, 3 for abort, 0xC000013A otherwise).
// Exit codes above 255 do not survive on Linux. FALSE with
// ERROR_INVALID_HANDLE for a handle that is no process.
PLAT_API BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// Ends the process at once with exitCode. FALSE with ERROR_ACCESS_DENIED
// when it has already ended (or, for a process this one did not start, when
// it was not opened with PROCESS_TERMINATE), ERROR_INVALID_HANDLE for a bad
// handle.
PLAT_API BOOL TerminateProcess(HANDLE process, UINT exitCode);

// Access rights of OpenProcess.
inline constexpr DWORD PROCESS_TERMINATE = 0x0001u;
inline constexpr DWORD PROCESS_VM_READ = 0x0010u;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400u;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000u;

// Opens a running process (not necessarily a child). Every handle can be
// waited on (SYNCHRONIZE: it is signalled when the process ends). With
// PROCESS_TERMINATE, PROCESS_QUERY_INFORMATION or PROCESS_VM_READ the
// caller must be allowed to signal the process (same user, or root), else
// null with ERROR_ACCESS_DENIED; TerminateProcess then ends it and the two
// query functions below read its program name and command line. Null with
// ERROR_INVALID_PARAMETER when no such process runs (or pid is 0).
PLAT_API HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);

// The ids of the running processes (EnumProcesses): as many as fit into
// bytes / 4 entries of ids, *bytesReturned the bytes written. FALSE with
// ERROR_INVALID_PARAMETER for null pointers.
PLAT_API BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* bytesReturned);

// The file name of a process's program (the base name of its first module,
// GetModuleBaseName with no module), NUL-terminated and cut to size - 1;
// returns the characters copied, 0 with ERROR_ACCESS_DENIED when the process
// cannot be inspected or ERROR_INVALID_HANDLE.
PLAT_API DWORD GetProcessImageBaseName(HANDLE process, char* name, DWORD size);

// The command line of a process as its program was started (its arguments
// joined as BuildCommandLine joins them); FALSE with ERROR_ACCESS_DENIED or
// ERROR_INVALID_HANDLE.
PLAT_API BOOL GetProcessCommandLine(HANDLE process, std::string* commandLine);

// Id of the calling process; cannot fail.
PLAT_API DWORD GetCurrentProcessId();
// Process id of a process handle; 0 with ERROR_INVALID_HANDLE.
PLAT_API DWORD GetProcessId(HANDLE process);

// TRUE while a debugger (a tracer) is attached to the calling process.
PLAT_API BOOL IsDebuggerPresent();

// Splits a command line as Windows programs do: whitespace separates
// arguments; "..." groups; 2n backslashes before a quote give n and the quote
// groups, 2n+1 give n and a literal quote; other backslashes are literal;
// "" inside quotes is a literal quote. The first argument (the program) only
// groups by quotes and keeps backslashes.
PLAT_API std::vector<std::string> CommandLineToArgv(std::string_view commandLine);

// One argument quoted so that CommandLineToArgv gives it back unchanged.
PLAT_API std::string QuoteArgument(std::string_view argument);

// Joins arguments into a command line that CommandLineToArgv splits back
// into the same arguments (the program name must not hold a quote).
PLAT_API std::string BuildCommandLine(const std::vector<std::string>& args);

}  // namespace plat
