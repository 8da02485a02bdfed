// The model table of the master build and the current-model record.
#include "modelsupport/tamorcap/caps/ScannerTable.h"

#include <cstring>

#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/Capability.h"
#include "modelsupport/tamorcap/caps/ModelLists.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// Bytes 68-73 of every row (the record is packed: copied, not referenced).
constexpr WORD kReserved68[3] = {0x00FF, 0x00FF, 0x00FF};

// The master build's models have no extended functions.
constexpr DWORD kNoExtendedFunctions[] = {0};

// A row of the master build. Its resolution is a continuous range (family
// 2); `maxResolution` 1200 goes with feature bit 0x20 (no resolution
// strictly between 600 and 1200 dpi). The fields that only scanctl and the
// command layer read stay 0.
ScannerTableEntry MasterRow(WORD modelId, WORD maxResolution) {
    ScannerTableEntry row{};
    row.ModelId = modelId;
    row.FamilyCode = 2;
    row.MinResolution = 50;
    row.MaxResolution = maxResolution;
    row.BaseResolution = 600;
    row.ResolutionPair = maxResolution;
    row.ColorMaxResolution = maxResolution;
    std::memcpy(row.Reserved68, kReserved68, sizeof kReserved68);
    row.CapabilityWord3 = maxResolution > 600 ? 0x20 : 0;
    row.DefaultResolution = 300;
    row.ExtendedFunctions = kNoExtendedFunctions;
    row.ResolutionDefault = 600;
    return row;
}

// The generic row that ends the table and that an unknown model id selects:
// family code 99, a resolution list from 50 to 600 dpi.
ScannerTableEntry GenericRow() {
    ScannerTableEntry row{};
    row.ModelId = 0xFFFF;
    row.FamilyCode = 99;
    row.MinResolution = 50;
    row.MaxResolution = 600;
    row.BaseResolution = 600;
    row.ResolutionPair = 600;
    row.ColorMaxResolution = 600;
    std::memcpy(row.Reserved68, kReserved68, sizeof kReserved68);
    row.DefaultResolution = 300;
    row.ResolutionDefault = 600;
    return row;
}

const ScannerTableEntry kModelTable[] = {
    MasterRow(0x24, 1200), MasterRow(0x25, 1200), MasterRow(0x26, 600), MasterRow(0x27, 600), GenericRow(),
};

ScannerTableEntry g_currentModel{};
const MaxSizeRow* g_sizeTable = nullptr;

// Length limits in 1/12000 inch.
constexpr DWORD kMinFeederLength = 66000;   // 5.5 inches
constexpr DWORD kMaxFlatbedLength = 140316;
constexpr DWORD kMinFeederWidth = 54000;    // 4.5 inches

bool SizeChecksApply() { return (g_currentModel.CapabilityWord1 & 0x40) != 0; }

// Whether the feeder is in use: CAP_FEEDERENABLED's current value; a
// sheet-fed model without that capability object always feeds.
bool FeederInUse() {
    CCapability* feeder = FindCapabilityObject(CAP_FEEDERENABLED);
    if (feeder == nullptr) return true;
    DWORD value = 1;
    feeder->GetSettingData(&value);
    return (value & 0xFFFF) != 0;
}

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

const ScannerTableEntry* SelectModel(WORD modelId, const void* sizeTable) {
    const ScannerTableEntry* row = kModelTable;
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
    return g_sizeTable != nullptr ? &g_sizeTable[g_currentModel.BufferMode] : nullptr;
}

int SetupCapabilityTables() {
    SelectResolutionVariants(!ComplianceBit(0x08) && (g_currentModel.CapabilityWord3 & 0x20) != 0);
    BuildFilterList();
    return 1;
}

int CheckDocumentLength(DWORD length, DWORD* corrected) {
    const MaxSizeRow* size = CurrentMaxSizeRow();
    const DWORD feederLength =
        g_currentModel.MaxLengthOverride != 0 ? g_currentModel.MaxLengthOverride : (size ? size->maxLength : 0);
    const DWORD limit = feederLength * 10;  // 0: no limit known
    DWORD value = length;
    int result = 1;
    if (length != 0 && SizeChecksApply()) {
        if (FeederInUse()) {
            if (value < kMinFeederLength) value = kMinFeederLength, result = 0;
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
        if (FeederInUse() && value < kMinFeederWidth) value = kMinFeederWidth, result = 0;
        if (limit != 0 && value > limit) value = limit, result = 0;
    }
    if (corrected != nullptr) *corrected = value;
    return result;
}

}  // namespace tamorcap
