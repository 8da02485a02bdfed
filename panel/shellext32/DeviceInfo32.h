// The Device Info page of the 32-bit generation: the capability table
// beside the model table, the list of what the scanner reports, and the
// EEPROM dump (the fullest build only).
#pragma once

#include "panel/shellext/DeviceInfoPage.h"
#include "platform/base/Types.h"

#include <string>

namespace shellext32 {

using shellext::CapabilityOverride;

struct DeviceCapabilityRow32 {
    DWORD flags;  // 0x1 paper size, 0x4 window, 0x10 interface, 0x80 override, 0x100 resolutions
    DWORD paperSize;
    DWORD windowWidth;
    DWORD windowLength;
    DWORD zero1, zero2;
    DWORD interfaceCode;  // 1 SCSI, 2 SCSI-I/SCSI-II, 16 USB
    DWORD functions;
    DWORD zero3;
    const CapabilityOverride* override;
    WORD resolutions[6];
};

// 100 rows: one per model-table row, then an all-zero row.
const DeviceCapabilityRow32* DeviceCapabilityTable32();

void RefreshDeviceInfoItem32(BYTE* vendorPage, int32_t row);

// The EEPROM dump record (2304 bytes) of the page's data.
inline constexpr size_t kEepromDumpSize32 = 2304;
void FillEepromDumpRecord32(BYTE* record, DWORD now);
// Writes "<windows>/twain_32/kvrscan32/DUMP/EEP<product>.bin": 0 when the
// file cannot be created, 1 otherwise.
int DumpEepromToFile32(const std::string& windowsFolder);

}  // namespace shellext32
