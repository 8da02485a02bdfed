// The image-filter plug-ins of the source: the "*.ipc" libraries of a
// "Filters" folder beside the module, each loaded with its entry points
// into one record. Plug-ins come from outside the package; a library that
// lacks one of the first six entry points, or has only part of the
// pixel-type, interface and filter trio, is not taken.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <vector>

namespace plat {
struct HINSTANCE__;
}

// The entry points the source calls by kind (the others are only checked).
using FilterSetParameterProc = int (*)(int kind, void* block);
using FilterGetParameterProc = int (*)(int kind, void* block);
using FilterPropertiesProc = int (*)(void* ownerWindow);
using FilterUniqueIdProc = DWORD (*)();

struct FilterPluginRecord {
    void* rztvd_GetID = nullptr;
    void* rztvd_GetVersion = nullptr;
    void* rztvd_QueryProperties = nullptr;
    FilterPropertiesProc rztvd_Properties = nullptr;
    void* rztvd_QueryUninstall = nullptr;
    void* rztvd_Uninstall = nullptr;
    void* rztvd_QueryPixelType = nullptr;
    void* rztvd_GetInterface = nullptr;
    void* rztvd_ExecFilter = nullptr;
    void* rztvd_SetScannerName = nullptr;
    FilterSetParameterProc rztvd_SetParameter = nullptr;
    FilterGetParameterProc rztvd_GetParameter = nullptr;
    FilterUniqueIdProc rztvd_GetUniqueID = nullptr;
    plat::HINSTANCE__* module = nullptr;
    int active = 1;
    std::string path;
    DWORD kind = 0;  // what rztvd_GetUniqueID answers (0 without it)
};

// Loads every plug-in of `folder` not loaded yet (file names in order);
// returns the number of records.
int LoadFilterPlugins(const std::string& folder);
// The records, in load order.
std::vector<FilterPluginRecord>& FilterPlugins();
// Frees every plug-in and empties the list.
void UnloadFilterPlugins();
// The "Filters" folder beside the source's module.
std::string FilterPluginFolder();
