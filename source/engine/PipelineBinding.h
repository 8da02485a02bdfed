// The binding of the pipeline core: OnxipCore is loaded at run time at every
// open of a data source, its 36 entry points are taken by name into one
// process-wide table, and the core is started; every close shuts it down and
// frees the library. Every other part of the source reaches the pipeline
// through this table.
#pragma once

#include "pipeline/include/OnxipCore.h"
#include "source/core/TwsourceApi.h"

#include <cstdint>

// The process-wide entry table; members are null while not bound.
struct OnxipEntryTable {
#define ONXIP_ENTRY(name) decltype(&Onxip##name) name = nullptr;
#include "source/engine/PipelineEntries.inc"
#undef ONXIP_ENTRY
    // Taken when the core has them (a core without them still binds): a page
    // buffer that grows without a copy.
    decltype(&OnxipAllocMemReserved) AllocMemReserved = nullptr;
    decltype(&OnxipGrowMem) GrowMem = nullptr;
    // A page image that scanctl handed over taken in as pipeline memory.
    decltype(&OnxipAdoptMem) AdoptMem = nullptr;
    // The bytes of pipeline memory in use: what the pages in flight hold.
    decltype(&OnxipGetMemStat) GetMemStat = nullptr;
};
TWSOURCE_API const OnxipEntryTable& OnxipEntries();

// Results of the binding.
inline constexpr int kPipelineLoadFailed = 100;  // library or entry point missing
inline constexpr int kPipelineInitFailed = 101;  // OnxipInitCore refused

// Loads the library named by VondraPath (default: OnxipCore/OnxipCore.dll
// beside the source) and takes the entry points: 0, or 100 with the Win32
// error kept (the library is freed when an entry point is missing).
TWSOURCE_API int LoadPipelineLibrary();
// Every load takes a reference of the library that one shutdown or release
// gives back. LoadPipelineLibrary, then OnxipInitCore (0 and 39, already started, are
// success): 0, 100 or 101.
TWSOURCE_API int OpenPipelineCore();
// OnxipShutdownCore and one FreeLibrary when loaded; always 0. The core is
// process-wide: it stops for every instance; the library and the table stay
// until the last load is freed.
TWSOURCE_API int ShutdownPipelineCore();
// One FreeLibrary of a load, without stopping the core.
TWSOURCE_API void ReleasePipelineLibrary();
// The Win32 error of the last failed load or lookup (126: not found).
TWSOURCE_API uint32_t GetPipelineLoadError();
// Whether the library is bound now.
TWSOURCE_API bool IsPipelineBound();
