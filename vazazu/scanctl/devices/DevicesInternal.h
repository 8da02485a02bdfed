// Pieces of the enumeration, device-mutex and service-pipe code that the
// module's tests reach directly: the enumeration on a given interface object,
// the name rules with the namespace decision given, and the time bounds they
// shorten.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <string>

class CScanFunc;

namespace devices {

// EnumerateScanners on an interface object the caller made (and deletes).
WORD EnumerateScannersWith(CScanFunc& scanner);

// Whether names take the "Global\" prefix (every system this runs on).
bool IsNt5OrLater();
// The format text of mutex kind 0, 1 or 2 (anything else: kind 0).
const char* MutexFormat(int kind, bool global);
// Formats a device mutex name with the two numbers.
void FormatMutexName(const char* format, unsigned modelIndex, unsigned instanceIndex, char* out, size_t size);
// Rebuilds g_CommandMutexName from a source product name ("Korvane " + model).
void RebuildCommandMutexName(const char* productName, bool global);
// Wait of one AcquireCommandMutex try with wait 1 (ms); 200.
extern DWORD g_CommandMutexTryMs;

// GetServicePipeName with the library path given.
int GetServicePipeNameFrom(const std::string& libraryPath, char* nameOut);
// The onxDCmn path GetServicePipeName loads.
std::string ServiceLibraryPath();
// Opens the service pipe and sends one request; 1 when the pipe opened.
int SendServiceRequest(const char* request, DWORD length);
// The watchdog's wait (ms); 30000.
extern DWORD g_ServiceWatchdogTimeoutMs;
// Bound of the wait for the service's answer (ms).
extern DWORD g_ServiceAnswerTimeoutMs;

}  // namespace devices
