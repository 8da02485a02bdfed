// The device escape queries. Every escape goes to the open device through
// the bound support library; a failed escape gives the fallback its caller
// handles and changes nothing else.
#include "vazazu/scanctl/params/DeviceEscapes.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/ScanWindowSteps.h"

#include <cstring>
#include <exception>

WORD DeviceDropoutFilterCache = 0xFFFF;

namespace {

constexpr WORD kDeviceEscapesEscapeReadSettingsMemory = 0x0C;
constexpr WORD kEscapeWriteSettingsMemory = 0x17;
constexpr WORD kEscapeSideLength = 0x1309;
constexpr WORD kEscapeSideState = 0x130E;
constexpr WORD kDeviceEscapesEscapeDeviceCounters = 0x2869;
constexpr WORD kNoDeviceOrOutput = 0xFFFE;
constexpr TW_UINT16 kCapPollingScanButtonError = 0x9001;

WORD Escape(WORD code, void* data) { return supportlib::SC_Escape(code, data, DeviceHandle); }

// Asks a per-side escape: the 12-byte buffer carries the side in its first
// word and the answer after the call.
WORD SideEscape(WORD code, DWORD side, BYTE (&buffer)[12]) {
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, &side, sizeof side);
    EscapeDataBlock block{8, buffer};
    return Escape(code, &block);
}

}  // namespace

WORD GetSettingsMemorySize() {
    // The 16-bit size at byte 465 of the model record: the high byte of the
    // word at 464 and the byte at 466.
    const auto* b = reinterpret_cast<const BYTE*>(&model::Row().TrailingWord);
    return static_cast<WORD>(b[1] | (b[2] << 8));
}

int ReadEepromData(EepromDataRecord* record) {
    if (record == nullptr) return 1;
    try {
        const DWORD asked = record->length & 0xFFFF;
        const DWORD n = asked < GetSettingsMemorySize() ? asked : GetSettingsMemorySize();
        record->length = 0;
        EscapeDataBlock block{n, record->data};
        if (Escape(kDeviceEscapesEscapeReadSettingsMemory, &block) != 0) return 1;
        record->length = n;
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

int WriteEepromData(EepromDataRecord* record) {
    if (record == nullptr) return 1;
    try {
        const DWORD asked = record->length & 0xFFFF;
        record->length = 0;
        const WORD size = GetSettingsMemorySize();
        const bool accepted = (size == 256 && asked == 256) || (size == 512 && (asked == 256 || asked == 512));
        if (!accepted) return 1;
        EscapeDataBlock block{asked, record->data};
        const WORD rc = Escape(kEscapeWriteSettingsMemory, &block);
        record->length = block.length;
        return rc == 0 ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

namespace {

// The dropout colour the operator set on the device, from its settings
// memory (escape 12): 0 when the model keeps none there (*filter untouched),
// 1 when the read fails, else 2 with *filter set.
int ReadDropoutFromSettingsMemory(WORD* filter) {
    const DWORD flags = model::ModelFlags208();
    const bool form323 = (flags & 0x4000) != 0;
    const bool form256 = (flags & (0x2000 | 0x200)) != 0;
    if (!form323 && !form256) return 0;
    BYTE memory[512] = {};
    EscapeDataBlock block{form323 ? 323u : 256u, memory};
    if (Escape(kDeviceEscapesEscapeReadSettingsMemory, &block) != 0) return 1;
    const BYTE v = memory[form323 ? 322 : 211] & 0x0F;
    *filter = 1;  // green
    if (v == 1) {
        *filter = 0;
    } else if (v == 4) {
        *filter = 2;
    } else if (v == 7) {
        *filter = (flags & (0x4000 | 0x2000)) != 0 ? 3 : 4;
    }
    return 2;
}

}  // namespace

WORD ReadEepromDropoutFilter(WORD currentValue) {
    if (DeviceDropoutFilterCache == 0xFFFF) return currentValue;
    WORD filter = currentValue;
    switch (ReadDropoutFromSettingsMemory(&filter)) {
    case 0: DeviceDropoutFilterCache = currentValue; return currentValue;
    case 1: return 1;
    default: DeviceDropoutFilterCache = filter; return filter;
    }
}

WORD QueryDeviceStateByEscape(WORD word) {
    WORD filter = word;
    if (ReadDropoutFromSettingsMemory(&filter) == 2) DeviceDropoutFilterCache = filter;
    return DeviceDropoutFilterCache;
}

WORD GetDeviceDropoutFilter() { return DeviceDropoutFilterCache; }

WORD ReadEscape1309Value(DWORD* out, DWORD side) {
    if (!IsModelCapabilityBit(0x80000033)) return 0;
    if (DeviceHandle == nullptr || out == nullptr) return kNoDeviceOrOutput;
    BYTE buffer[12];
    const WORD rc = SideEscape(kEscapeSideLength, side, buffer);
    if (rc != 0) return rc;
    *out = (DWORD{buffer[6]} << 16) | (DWORD{buffer[7]} << 8) | buffer[8];
    return 0;
}

WORD ReadEscape130EState(DWORD side, DWORD* out) {
    if (!IsModelCapabilityBit(0x80000034)) return 0;
    if (DeviceHandle == nullptr || out == nullptr) return kNoDeviceOrOutput;
    BYTE buffer[12];
    const WORD rc = SideEscape(kEscapeSideState, side, buffer);
    if (rc != 0) return rc;
    if ((buffer[4] & 0x80) == 0) {
        *out = 0;
    } else {
        const BYTE bit = side == 0 ? 0x10 : 0x01;
        *out = (buffer[5] & bit) != 0 ? 2 : 1;
    }
    return 0;
}

int ReadDeviceEscape2869(DWORD* outSecond, DWORD* outFirst) {
    DWORD values[2] = {};
    EscapeDataBlock block{8, values};
    if (Escape(kDeviceEscapesEscapeDeviceCounters, &block) != 0) return 0;
    if (outFirst != nullptr) *outFirst = values[0];
    if (outSecond != nullptr) *outSecond = values[1];
    return 1;
}

int GetPollingScanBtnSetting() {
    DWORD value = 0;
    supportlib::CAP_GetSettingData(kCapPollingScanButtonError, &value);
    return (model::ModelFlags326() & 0x10000000) != 0 && (value & 0xFFFF) != 0 ? 1 : 0;
}
