// The registration service's message pipe, client side: its name (from the
// outside library onxDCmn, else a fixed name), the two requests "Restart"
// and "Kill", and the watchdog thread that sends "Kill" when opening a
// device hangs.
#pragma once

#include "platform/base/Types.h"

// The pipe name used when onxDCmn gives none.
inline constexpr char kDefaultServicePipeName[] = "\\\\.\\pipe\\KvrtwMkic";

// Room of a pipe name buffer, with its terminating zero.
inline constexpr size_t kServicePipeNameSize = 260;

// Asks onxDCmn ("onxdcmn.dll" in the parent of this module's folder) for the
// service pipe name. Returns 1 with the name in nameOut (260 characters),
// 0 when the library, its entry point or a name is missing.
int GetServicePipeName(char* nameOut);

// Send "Restart" / "Kill" to the service and read its answer (at most 32
// bytes, not looked at). 1 when the pipe was opened, 0 when it could not be.
int SendServiceRestart();
int SendServiceKill();

// How long the watchdog waits before it sends "Kill" (ms).
inline constexpr DWORD kServiceWatchdogTimeoutMs = 30000;

// Thread procedure: reads an event handle from eventHandlePointer; when it
// is not null, waits for it up to 30000 ms and sends "Kill" when the wait
// times out. Returns 0.
DWORD ServiceWatchdogThread(void* eventHandlePointer);
