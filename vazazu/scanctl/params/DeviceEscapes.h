// Device queries without an entry point of their own, asked through the
// support library's SC_Escape: the device's settings memory, the dropout
// colour the operator set on the device, two per-side values of the page
// reader, a pair of device counters and the scan-button polling setting.
#pragma once

#include "platform/base/Types.h"

// The data block of the device escapes: a length and a pointer to the bytes.
struct EscapeDataBlock {
    DWORD length;
    void* data;
};

// The caller's record of DAT_EXT_EEPROMDATA: in, the bytes asked for (low
// 16 bits); out, the bytes moved.
struct EepromDataRecord {
    DWORD length;
    void* data;
};

// The size of the model's settings memory (256, 323 or 512; 0 unknown).
WORD GetSettingsMemorySize();

// Reads the smaller of the asked length and the settings-memory size into
// the record's bytes. 0 with the length set, 1 on failure (length 0).
int ReadEepromData(EepromDataRecord* record);
// Writes 256 bytes (or 512 on a 512-byte model) of settings memory; other
// lengths are refused without a device call. 0 on success, 1 on failure;
// the record's length is what the library left in the block.
int WriteEepromData(EepromDataRecord* record);

// The device's dropout colour as an ICAP_FILTER value; 0xFFFF while the
// device has reported no such setting. Opening the source sets 0xFFFF.
extern WORD DeviceDropoutFilterCache;
// Refreshes the cache from the settings memory and returns it; currentValue
// when the cache holds 0xFFFF; 1 when the escape fails (cache kept).
WORD ReadEepromDropoutFilter(WORD currentValue);
// The device state that a batch starts from: reads the settings memory
// through escape 12 and keeps the dropout colour the operator set there in
// the cache (a model that keeps none there, or a failed read, leaves the
// cache as it is). Returns the cache.
WORD QueryDeviceStateByEscape(WORD word);

// The 24-bit per-side value of escape 0x1309 (a length in 1/1200 inch). 0
// with *out set, or 0 with *out untouched on a model without the feature;
// 0xFFFE without a device or out; else the escape's error.
WORD ReadEscape1309Value(DWORD* out, DWORD side);
// The per-side state of escape 0x130E into *out (0, 1 or 2); the same
// result convention.
WORD ReadEscape130EState(DWORD side, DWORD* out);
// The two device counters of escape 0x2869: 1 with the values, 0 when the
// escape fails (the support libraries answer "not supported").
int ReadDeviceEscape2869(DWORD* outSecond, DWORD* outFirst);
// 1 when the model reports scan-button polling errors and the setting is on.
int GetPollingScanBtnSetting();
