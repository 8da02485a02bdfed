// What one build of the support library carries of its own. The shared
// sources are compiled once; every build links them with its own definition
// of kBuildData (its model table and the lists that differ from the master
// build's) and with its variant pieces (ScanFuncForms.h, SetupCapabilityTables).
#pragma once

#include "modelsupport/tamorcap/caps/ModelLists.h"
#include "modelsupport/tamorcap/caps/ScannerTableEntry.h"

namespace tamorcap {

// A value list of the build that replaces the master build's list.
struct ListOverride {
    int list;  // ListId
    U16ListData data;
};

struct BuildData {
    const char* name;
    const ScannerTableEntry* modelTable;  // ended by the row with model id 0xFFFF
    // Differences from the master build's supported-capability list, each a
    // u16 count followed by the ids.
    const WORD* capabilitiesAdded;
    const WORD* capabilitiesRemoved;
    const ListOverride* listOverrides;
    int listOverrideCount;
    const DoubleListData* resolutions600;  // null: the master build's list
    double physicalWidth;                  // inches
    double physicalHeight;
    const DoubleListData* scaling;  // null: the master build's list
    double shamResolution;          // dpi
};

// The data of the build this library is; constant-initialised, so static
// objects of the shared sources may read it while they are constructed.
extern const BuildData kBuildData;

// True when the build brings a non-empty list of its own for `list`.
inline bool BuildHasOwnList(int list) {
    for (int i = 0; i < kBuildData.listOverrideCount; ++i) {
        if (kBuildData.listOverrides[i].list == list && kBuildData.listOverrides[i].data.count != 0) return true;
    }
    return false;
}

// The master build's enumerated lists (the base of every build's lists).
const U16ListData* MasterEnumLists();

}  // namespace tamorcap
