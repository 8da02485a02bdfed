// Services and their control manager, in place of the Windows service
// control manager: a service is a program registered under a name, started
// as a process of its own that outlives its starter, which reports its state
// and takes stop and interrogate controls.
//
// The service database is the registry store:
// HKLM\SYSTEM\CurrentControlSet\Services\<name> with the values "Type",
// "Start", "ErrorControl", "ImagePath" (the program's path), "DisplayName",
// "ObjectName" and, once a running service is deleted, "DeleteFlag"; the key
// goes when that service has stopped. A running service publishes its state
// in a named file mapping and takes its controls through a named event, both
// of the state root, so every process of the root sees one state.
//
// Starting a service starts its program detached (a session of its own,
// standard streams on /dev/null, no descriptor of the starter kept open),
// with the service name in the environment variable KORVANE_SERVICE_NAME;
// the program's StartServiceCtrlDispatcherA takes it from there. A program
// that is run with that variable by another service manager (a systemd unit)
// is a service in the same way. The service runs as the user who started it:
// the account of CreateService is stored, not switched to. Start types are
// stored; no boot-time start happens here (the system's own service manager
// starts what must run at boot). A service whose state root is removed, or
// that gets SIGTERM, is sent the stop control.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

namespace plat {

struct SC_HANDLE__;
using SC_HANDLE = SC_HANDLE__*;
struct SERVICE_STATUS_HANDLE__;
using SERVICE_STATUS_HANDLE = SERVICE_STATUS_HANDLE__*;

// Manager rights.
inline constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
inline constexpr DWORD SC_MANAGER_CREATE_SERVICE = 0x0002;
inline constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
inline constexpr DWORD SC_MANAGER_ALL_ACCESS = 0xF003F;

// Service rights.
inline constexpr DWORD SERVICE_QUERY_CONFIG = 0x0001;
inline constexpr DWORD SERVICE_CHANGE_CONFIG = 0x0002;
inline constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
inline constexpr DWORD SERVICE_START = 0x0010;
inline constexpr DWORD SERVICE_STOP = 0x0020;
inline constexpr DWORD SERVICE_INTERROGATE = 0x0080;
inline constexpr DWORD SERVICE_DELETE = 0x00010000;  // DELETE
inline constexpr DWORD SERVICE_ALL_ACCESS = 0xF01FF;
// Generic rights, as the manager maps them.
inline constexpr DWORD SERVICE_GENERIC_READ = 0x80000000;
inline constexpr DWORD SERVICE_GENERIC_WRITE = 0x40000000;
inline constexpr DWORD SERVICE_GENERIC_ALL = 0x10000000;

// Types, start types, error control.
inline constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x00000010;
inline constexpr DWORD SERVICE_WIN32_SHARE_PROCESS = 0x00000020;
inline constexpr DWORD SERVICE_BOOT_START = 0;
inline constexpr DWORD SERVICE_SYSTEM_START = 1;
inline constexpr DWORD SERVICE_AUTO_START = 2;
inline constexpr DWORD SERVICE_DEMAND_START = 3;
inline constexpr DWORD SERVICE_DISABLED = 4;
inline constexpr DWORD SERVICE_ERROR_IGNORE = 0;
inline constexpr DWORD SERVICE_ERROR_NORMAL = 1;
inline constexpr DWORD SERVICE_NO_CHANGE = 0xFFFFFFFF;

// States.
inline constexpr DWORD SERVICE_STOPPED = 1;
inline constexpr DWORD SERVICE_START_PENDING = 2;
inline constexpr DWORD SERVICE_STOP_PENDING = 3;
inline constexpr DWORD SERVICE_RUNNING = 4;
inline constexpr DWORD SERVICE_CONTINUE_PENDING = 5;
inline constexpr DWORD SERVICE_PAUSE_PENDING = 6;
inline constexpr DWORD SERVICE_PAUSED = 7;

// Controls and the controls a service accepts.
inline constexpr DWORD SERVICE_CONTROL_STOP = 1;
inline constexpr DWORD SERVICE_CONTROL_PAUSE = 2;
inline constexpr DWORD SERVICE_CONTROL_CONTINUE = 3;
inline constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;
inline constexpr DWORD SERVICE_CONTROL_SHUTDOWN = 5;
inline constexpr DWORD SERVICE_ACCEPT_STOP = 0x00000001;
inline constexpr DWORD SERVICE_ACCEPT_PAUSE_CONTINUE = 0x00000002;
inline constexpr DWORD SERVICE_ACCEPT_SHUTDOWN = 0x00000004;

// Errors of the manager.
inline constexpr DWORD ERROR_INVALID_SERVICE_CONTROL = 1052;
inline constexpr DWORD ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
inline constexpr DWORD ERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr DWORD ERROR_SERVICE_DISABLED = 1058;
inline constexpr DWORD ERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr DWORD ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
inline constexpr DWORD ERROR_SERVICE_NOT_ACTIVE = 1062;
inline constexpr DWORD ERROR_FAILED_SERVICE_CONTROLLER_CONNECT = 1063;
inline constexpr DWORD ERROR_SERVICE_SPECIFIC_ERROR = 1066;
inline constexpr DWORD ERROR_PROCESS_ABORTED = 1067;
inline constexpr DWORD ERROR_SERVICE_MARKED_FOR_DELETE = 1072;
inline constexpr DWORD ERROR_SERVICE_EXISTS = 1073;
inline constexpr DWORD ERROR_INVALID_SERVICE_NAME = 1213;

struct SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
};
static_assert(sizeof(SERVICE_STATUS) == 28);

// The configuration as QueryServiceConfigA hands it: the strings lie in the
// caller's buffer after the record.
struct QUERY_SERVICE_CONFIGA {
    DWORD dwServiceType;
    DWORD dwStartType;
    DWORD dwErrorControl;
    char* lpBinaryPathName;
    char* lpLoadOrderGroup;
    DWORD dwTagId;
    char* lpDependencies;
    char* lpServiceStartName;
    char* lpDisplayName;
};

// ---- The manager side. Every call returns null or FALSE on failure with
// the last error set: ERROR_ACCESS_DENIED (a right the handle lacks),
// ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER, and the errors above.

// Opens the service manager of this machine (machine and database must be
// null or empty).
PLAT_API SC_HANDLE OpenSCManagerA(const char* machine, const char* database, DWORD access);

// Registers a service; ERROR_SERVICE_EXISTS when the name is taken,
// ERROR_SERVICE_MARKED_FOR_DELETE while a deleted one of that name still
// runs, ERROR_INVALID_SERVICE_NAME for an empty name or one holding '/' or
// '\'. The program path is a command line (the program, quoted when it
// holds blanks, then arguments of its own), stored as given. tagId must be null, the
// load-order group and the dependencies null or empty; the password is
// ignored.
PLAT_API SC_HANDLE CreateServiceA(SC_HANDLE manager, const char* name, const char* displayName, DWORD access,
                                  DWORD serviceType, DWORD startType, DWORD errorControl, const char* binaryPath,
                                  const char* loadOrderGroup, DWORD* tagId, const char* dependencies,
                                  const char* account, const char* password);

// Opens a registered service (names compare without case);
// ERROR_SERVICE_DOES_NOT_EXIST when there is none.
PLAT_API SC_HANDLE OpenServiceA(SC_HANDLE manager, const char* name, DWORD access);

// Starts the service's program and returns once it has connected (its
// StartServiceCtrlDispatcherA runs), within 30 s. The arguments are passed
// to the service's main function after its name. ERROR_SERVICE_ALREADY_RUNNING,
// ERROR_SERVICE_DISABLED, ERROR_SERVICE_MARKED_FOR_DELETE, the program's
// start error (ERROR_FILE_NOT_FOUND, ...), ERROR_SERVICE_REQUEST_TIMEOUT when
// the program ended or did not connect in time.
PLAT_API BOOL StartServiceA(SC_HANDLE service, DWORD argc, const char** argv);

// Sends a control (stop, interrogate) and waits up to 5 s for the service's
// handler to return; *status gets the state after it. ERROR_SERVICE_NOT_ACTIVE
// when the service is stopped, ERROR_SERVICE_CANNOT_ACCEPT_CTRL when it does
// not accept the control now (pending, or not in its accepted controls),
// ERROR_INVALID_SERVICE_CONTROL for another control,
// ERROR_SERVICE_REQUEST_TIMEOUT when the handler did not return in time.
PLAT_API BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status);

// The service's state as it last reported it; a service whose program is not
// running is SERVICE_STOPPED.
PLAT_API BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);

// The configuration, strings after the record in the buffer;
// ERROR_INSUFFICIENT_BUFFER with the size in *bytesNeeded when it does not
// fit (a null config with a size of 0 asks for the size).
PLAT_API BOOL QueryServiceConfigA(SC_HANDLE service, QUERY_SERVICE_CONFIGA* config, DWORD bufferSize,
                                  DWORD* bytesNeeded);

// Changes the configuration: SERVICE_NO_CHANGE and null strings keep a field.
PLAT_API BOOL ChangeServiceConfigA(SC_HANDLE service, DWORD serviceType, DWORD startType, DWORD errorControl,
                                   const char* binaryPath, const char* loadOrderGroup, DWORD* tagId,
                                   const char* dependencies, const char* account, const char* password,
                                   const char* displayName);

// Deletes the service: at once when it is stopped, else when it stops (it
// can no longer be started); ERROR_SERVICE_MARKED_FOR_DELETE when it is
// marked already.
PLAT_API BOOL DeleteService(SC_HANDLE service);

// Closes a manager or service handle.
PLAT_API BOOL CloseServiceHandle(SC_HANDLE handle);

// ---- The service side.

using LPSERVICE_MAIN_FUNCTIONA = void (*)(DWORD argc, char** argv);
struct SERVICE_TABLE_ENTRYA {
    const char* lpServiceName;
    LPSERVICE_MAIN_FUNCTIONA lpServiceProc;
};
using LPHANDLER_FUNCTION = void (*)(DWORD control);

// Connects the program to the manager and runs the service: its main
// function (the table's first entry; the table ends with a null entry) on a
// thread of its own while this thread delivers the controls; returns when
// the main function has returned. FALSE with
// ERROR_FAILED_SERVICE_CONTROLLER_CONNECT when the program was not started
// as a service, ERROR_INVALID_PARAMETER for an empty table.
PLAT_API BOOL StartServiceCtrlDispatcherA(const SERVICE_TABLE_ENTRYA* table);

// Registers the control handler of the running service (from its main
// function); null with ERROR_SERVICE_DOES_NOT_EXIST outside a service.
PLAT_API SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerA(const char* name, LPHANDLER_FUNCTION handler);

// Publishes the service's state. FALSE with ERROR_INVALID_HANDLE for another
// handle, ERROR_INVALID_PARAMETER for a null status or an unknown state.
PLAT_API BOOL SetServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status);

}  // namespace plat
