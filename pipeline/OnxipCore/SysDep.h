// SysDep: the thin system layer of the pipeline core: threads, event waits,
// library loading, the OS version line, the millisecond counter, file lists
// and the module folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace onxip::core {

class Pipeline;

namespace SysDep {

// Bound of WaitEvent: the wait ends with 1793 after this many milliseconds.
inline constexpr uint32_t kWaitEventBoundMs = 600000;

// Starts a thread at normal priority that runs entry(parameter): the
// pipelines' workers (WorkerPool), which run the worker function of each
// pipeline they are given. 0, or 62 (logged) when the thread cannot be
// started.
int32_t StartThread(void** thread, uint32_t (*entry)(void*), void* parameter, uint32_t stackSize);
// Waits until the event is signalled, at most boundMs. 0, or 1793 when the
// wait fails, is abandoned or passes boundMs.
int32_t WaitEvent(void* event, uint32_t boundMs = kWaitEventBoundMs);
// Loads a library, its own folder searched first for its dependencies.
// 0, or 55 (logged) with *module null.
int32_t LoadLib(const std::string& path, void** module);
// Frees a library; a null handle is skipped. Always 0.
int32_t UnloadLib(void* module);
// Logs the operating-system version at level 4.
void GetOSKind();
// The performance counter in milliseconds.
uint64_t TimeMs();
// The names (without folder) of the files matching folder + "/" + pattern,
// sorted by byte value; empty when nothing matches.
std::vector<std::string> GetFileNames(const std::string& folder, const std::string& pattern);

// Copies of the module folders (filled once per process by InitModuleFolders).
std::string GetModuleFolder();     // the folder of OnxipCore, no trailing separator
std::string GetRoamingFolder();    // roaming application data + "/Vondra"
std::string GetLocalFolder();      // local application data + "/Vondra" (created)
std::string GetCommonFolder();     // all-users application data + "/Vondra"
std::string GetDocumentsFolder();  // the user's documents
std::string GetDesktopFolder();    // the user's desktop
std::string GetLogFolder();        // local folder + "/Log" (created)

}  // namespace SysDep
}  // namespace onxip::core
