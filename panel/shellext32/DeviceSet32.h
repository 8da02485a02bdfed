// The Device Set page's record of the 32-bit generation and what the page
// does with the scanner: reading the setting bytes, decoding the counters,
// the registry values and the writes of an apply. The page widget
// (Pages32) shows and edits these values.
#pragma once

#include "panel/shellext32/PageSet32.h"

namespace shellext32 {

struct DeviceSetPageData {
    PageRecord record;
    BYTE image[511];        // DeviceSettingImage: the setting bytes as read
    int32_t settingLength;  // 96, 127, 128 or 511
    BYTE hardwareStatus[12];
    int32_t adfTotal, flatbedTotal, countA, countB, countC, inkPost, inkPre, countD, countE;
    int32_t inkPostResetPending, inkPreResetPending;
    int32_t counterUnit;
    int32_t powerMinutes;   // 15-55, device types 14-16
    WORD lampTime;          // seconds, 1-255
    int32_t changed;
    int32_t quarnFlag;
    // The earlier page's offsets: [unit][0 main, 1 sub], units flatbed,
    // ADF front, ADF back.
    int32_t offsets[3][2];
    // The Device Info page's record parts this page fills.
    BYTE inquiry[96];
    BYTE vendorPage[100];
};

// The page's module-wide record.
DeviceSetPageData& DeviceSetData();

// The model flags the page computes at start.
struct ModelFlags32 {
    int32_t flatbed;
    int32_t singleSide;
};
ModelFlags32& ModelFlags();
void ComputeModelFlags();

bool HasPostImprinter();
bool HasPreImprinter();

// Reads the identity (INQUIRY and vendor page 0xF0) into the record.
int ReadDeviceIdentity();
int ReadDeviceSettings();
void DecodeCounters();
// The lamp time from the registry value of the device's local name (60
// when missing or 0).
WORD StoredLampTime(const std::string& localName);
int SaveDeviceRegistryValues(const std::string& localName);
int WriteChangedSettingBlock();
int WriteChangedEepromAt109();
int ResetImprinterInkLife(int which);
int ApplyDeviceSettings();

// The earlier page's offsets (Device Set page of the earliest build).
// Units by item data: 1 flatbed, 2 ADF (front), 4 ADF back.
int OffsetUnitIndex(int unitData);
void LoadOffsetValues();
// The copy of the setting bytes with the offsets in the type's encoding.
void PutOffsetValues(BYTE* copy);
struct OffsetUnitEntry {
    const char* text;
    int data;
};
// The units the list offers, in order (count in *n, at most 3).
int OffsetUnits(OffsetUnitEntry* units);
bool WideOffsetUnit(int unitData);
// The range of main and sub for the selected unit (0 when none).
int OffsetLimit(int unitData);

}  // namespace shellext32
