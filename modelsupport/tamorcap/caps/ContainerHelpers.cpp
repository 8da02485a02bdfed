#include "modelsupport/tamorcap/caps/ContainerHelpers.h"

#include "modelsupport/tamorcap/caps/ScannerTableEntry.h"

namespace tamorcap {

int IsModelFunctionSupported(const ScannerTableEntry* record, DWORD id) {
    if (record == nullptr) {
        return 0;
    }
    if ((id & 0x80000000u) == 0) {
        return (record->CapabilityWord1 & id) == id ? 1 : 0;
    }
    const DWORD* list = record->ExtendedFunctions;
    if (list == nullptr) {
        return 0;
    }
    for (DWORD i = 0; i < list[0]; ++i) {
        if (list[1 + i] == id) {
            return 1;
        }
    }
    return 0;
}

}  // namespace tamorcap
