// The helper-library slot of a plug-in and its binding of the OnxHelper
// kernels, in the form the orientation plug-in and the plug-ins that carry
// its routines share. Each plug-in links its own copy: one slot and one set
// of entry points per plug-in module.
#pragma once

#include "imaging/OnxHelper/OnxHelper.h"

#include <cstdint>
#include <string>

namespace SysDep {

// The folder of the plug-in module that links this code, without a
// trailing separator ("" when its file name cannot be had).
std::string GetModuleDir();

// Loads the library at path (its dependencies from its own folder first)
// into the plug-in's helper-library slot: 0, or 55 when it cannot be loaded.
int32_t LoadLib(const char* path);
// Frees the library of the slot, when there is one; always 0.
int32_t UnloadLib();

}  // namespace SysDep

namespace Binarization {

// The six kernels, bound by name.
struct OnxHelperEntries {
    decltype(&onxHelper_SumFilter8u) sumFilter8u;
    decltype(&onxHelper_BinarizeTo8u) binarizeTo8u;
    decltype(&onxHelper_BinarizeTo8uCombined) binarizeTo8uCombined;
    decltype(&onxHelper_GetEdgeThreshold16s8u) getEdgeThreshold16s8u;
    decltype(&onxHelper_GetEdgeThreshold8u8u) getEdgeThreshold8u8u;
    decltype(&onxHelper_SumFilter8u16s) sumFilter8u16s;
};

// Loads OnxHelper from the plug-in's own folder and binds the six kernels,
// once per process under the plug-in's helper lock: 0 when bound (or bound
// already), 55 when the library cannot be loaded, 60 when a kernel is
// missing (the library is then unloaded again).
int32_t LoadOnxHelper();
// Unloads it and clears the entry points, when loaded; always 0.
int32_t UnloadOnxHelper();
// The bound kernels; all null until LoadOnxHelper succeeded.
const OnxHelperEntries& OnxHelper();

}  // namespace Binarization
