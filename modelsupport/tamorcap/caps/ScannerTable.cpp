// The current-model record and the checks built on the build's model table.
#include "modelsupport/tamorcap/caps/ScannerTable.h"

#include <cstring>

#include "modelsupport/tamorcap/caps/BuildData.h"
#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/Capability.h"
#include "modelsupport/tamorcap/caps/ModelLists.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// Holds the record of the selected scanner model and checks custom paper sizes against it.
// SelectModel finds the row, copies it into the shared record and remembers the size table; the
// function lookup and the length and width checks then read that state. Until a model is selected
// the record is zero, so the size checks change nothing.
ScannerTableEntry g_currentModel{};
// Borrowed, not copied: the caller's table must stay valid while it is in use.
const MaxSizeRow* g_sizeTable = nullptr;

// Length limits in 1/12000 inch.
constexpr DWORD kMinFeederLength = 66000;   // 5.5 inches
// About 11.69 inches.
constexpr DWORD kMaxFlatbedLength = 140316;
constexpr DWORD kMinFeederWidth = 54000;    // 4.5 inches

bool SizeChecksApply() { return (g_currentModel.CapabilityWord1 & 0x40) != 0; }

bool FeederInUse() { return FeederEnabled(); }

}  // namespace

ScannerTableEntry* CurrentModel() { return &g_currentModel; }

void SetCurrentModel(const ScannerTableEntry* entry) {
    // Passing the record itself is skipped, since memcpy must not be given overlapping memory.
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

const ScannerTableEntry* ModelTable() { return kBuildData.modelTable; }

const ScannerTableEntry* SelectModel(WORD modelId, const void* sizeTable) {
    const ScannerTableEntry* row = kBuildData.modelTable;
    // The ending row is the loop's only bound, so the table must contain it.
    while (row->ModelId != modelId && row->ModelId != 0xFFFF) {
        ++row;
    }
    SetCurrentModel(row);
    if (sizeTable != nullptr) {
        g_sizeTable = static_cast<const MaxSizeRow*>(sizeTable);
    }
    return row;
}

const MaxSizeRow* CurrentMaxSizeRow() {
    // BufferMode is the row index, so the table needs a row for each class the models use.
    return g_sizeTable != nullptr ? &g_sizeTable[g_currentModel.BufferMode] : nullptr;
}

int CheckDocumentLength(DWORD length, DWORD* corrected) {
    const MaxSizeRow* size = CurrentMaxSizeRow();
    const DWORD feederLength =
        g_currentModel.MaxLengthOverride != 0 ? g_currentModel.MaxLengthOverride : (size ? size->maxLength : 0);
    // From 1/1200 to 1/12000 inch: 16800 (14 inches) becomes 168000.
    const DWORD limit = feederLength * 10;  // 0: no limit known
    DWORD value = length;
    int result = 1;
    if (length != 0 && SizeChecksApply()) {
        if (FeederInUse()) {
            if (value < kMinFeederLength) value = kMinFeederLength, result = 0;
            // Runs after the minimum, so the limit wins if the two conflict.
            if (limit != 0 && value > limit) value = limit, result = 0;
        } else if (value > kMaxFlatbedLength) {
            value = kMaxFlatbedLength, result = 0;
        }
    }
    if (corrected != nullptr) *corrected = value;
    return result;
}

int CheckDocumentWidth(DWORD* corrected, DWORD width) {
    const MaxSizeRow* size = CurrentMaxSizeRow();
    const DWORD limit = size != nullptr ? size->maxWidth * 10 : 0;  // 0: no limit known
    DWORD value = width;
    int result = 1;
    if (width != 0 && SizeChecksApply()) {
        // The minimum applies to the feeder only: 50000 becomes 54000 with result 0 there, but
        // passes it on the flatbed.
        if (FeederInUse() && value < kMinFeederWidth) value = kMinFeederWidth, result = 0;
        if (limit != 0 && value > limit) value = limit, result = 0;
    }
    if (corrected != nullptr) *corrected = value;
    return result;
}

}  // namespace tamorcap
