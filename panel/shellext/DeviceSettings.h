// The Device Set page's copy of the scanner's setting bytes and what the
// page does with it on the device: reading the image by device type,
// decoding the counters, writing the changed bytes back with setting write
// and commit, the imprinter ink-life reset and the registry values kept
// under the device's name.
#pragma once

#include "platform/base/Types.h"

#include <string>

namespace shellext {

struct PageRecord;

inline constexpr size_t kSettingImageSize = 511;

struct DeviceSettingImage {
    BYTE bytes[kSettingImageSize];
};

struct DeviceSetPageData {
    DWORD imageLength;
    DeviceSettingImage image;
    int32_t changed;
    DWORD feederTotal;
    DWORD flatbedTotal;
    DWORD padCounter;
    DWORD pickRoller;
    DWORD secondPad;
    int32_t remainingInk;
    DWORD brakeRoller;
    int32_t inkCleared;
    BYTE hardwareStatus[12];
    int32_t powerMinutes;  // multiples of 5
    WORD lampSeconds;
    int32_t quarnFlag;
    BYTE inquiry[96];
    BYTE vpd[100];  // vendor page 0xF0; byte 92 bits 5-7: imprinter
};

// The page's record data (static, one per module) and the page-set flags
// the setting dialogs read.
DeviceSetPageData& DeviceSetData();
extern int32_t FlatbedFlag;
extern int32_t SingleSideFlag;
extern int32_t ResmaFlag;

// Whether the build leaves a device type out of the master's type lists:
// 20 where it is unlisted or a family of its own, 19 and 20 in the Quarn build.
bool DroppedFromMasterLists(WORD type);

// The model flags from the device description.
void ComputeModelFlags(const std::string& description);
bool HasImprinter();

int ReadDeviceSettings(PageRecord* r);
// Decodes the counters of the image into the page data.
void DecodeCounters();
int WriteChangedSettingBlock(PageRecord* r);
int WriteChangedEepromAt109(PageRecord* r);
int ResetImprinterInkLife(PageRecord* r);
// The Kemlo family's vendor block made ready for writing: the counters and
// the power-saving minutes of the page, and the offsets the offset dialog
// kept for it. 1, or 0 without a block.
int BuildVendorWriteBlock(PageRecord* r, BYTE* block);
int ApplyDeviceSettings(PageRecord* r);
int SaveDeviceRegistryValues(const std::string& deviceName);
// The lamp seconds from the "LampTimer" registry value: 60 when none is kept.
WORD StoredLampSeconds(const std::string& deviceName);

}  // namespace shellext
