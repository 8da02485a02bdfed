// The model table of this build and the current-model record.
#include "modelsupport/tamorcap/caps/ScannerTable.h"

#include <cstring>

namespace tamorcap {
namespace {

// The generic row that ends the table and that an unknown model id selects:
// family code 99, resolutions 50 to 600 dpi. The rows of the individual
// models come with the capability classes of this library.
ScannerTableEntry MakeGenericRow() {
    ScannerTableEntry row{};
    row.ModelId = 0xFFFF;
    row.FamilyCode = 99;
    row.MinResolution = 50;
    row.MaxResolution = 600;
    row.BaseResolution = 600;
    return row;
}

const ScannerTableEntry kModelTable[] = {MakeGenericRow()};

ScannerTableEntry g_currentModel{};

}  // namespace

ScannerTableEntry* CurrentModel() { return &g_currentModel; }

void SetCurrentModel(const ScannerTableEntry* entry) {
    if (entry != nullptr && entry != &g_currentModel) {
        std::memcpy(&g_currentModel, entry, sizeof g_currentModel);
    }
}

bool CurrentModelHasFunction(DWORD id) {
    const DWORD* list = g_currentModel.ExtendedFunctions;
    if (list == nullptr) {
        return false;
    }
    for (DWORD i = 0; i < list[0]; ++i) {
        if (list[1 + i] == id) {
            return true;
        }
    }
    return false;
}

const ScannerTableEntry* ModelTable() { return kModelTable; }

}  // namespace tamorcap
