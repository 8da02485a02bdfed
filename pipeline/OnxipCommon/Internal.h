// Shared state between the parts of OnxipCommon (not exported).
#pragma once

#include "pipeline/include/OnxipRecords.h"

#include <cstdint>
#include <string>

namespace onxip::common {

// Sets up the memory registry and the use count when the library is not in
// use, so that modules that never called OnxipCommonInit are served too.
void EnsureInUse();

// The copy of the core's service table, or null when none is held.
const OnxipCoreFuncs* CoreFuncs();

// Memory registry life: started on the first use, ended on the last.
void StartRegistry();
void EndRegistry();

// Bytes in use of the registry (read under its lock).
uint64_t RegistryBytesInUse();

// Path of this library, taken when it was loaded.
const std::string& ModuleFileName();

// The calling thread's id, as log lines and the thread table show it.
uint32_t ThreadId();

}  // namespace onxip::common
