// The operations of the support library's scanner object that have no SC_*
// entry point: the counter reset, the counter block, the panel lock, the
// EEPROM flag bit and the end-of-sheet operation. DeviceHandle is
// that object; its operations are reached through the object itself.
#pragma once

#include "platform/base/Types.h"

// Resets the device's wear counters (CScanFunc::ReadWriteEEPROMBlock with
// pad, brake, separator, the ink bits, pick and commit). Non-zero when done;
// 0 without a device or when the device refused.
int ResetDeviceCounters(DWORD pad, DWORD brake, DWORD separator, DWORD inkBits, DWORD pick, DWORD commit);

// Reads `length` bytes of the device's counter block (CScanFunc::ReadCount).
// Non-zero when read; 0 without a device or when refused.
int ReadDeviceCountBlock(void* out, WORD length);

// The operator-panel lock (CScanFunc::SwPanelDisable with the flag set).
// Non-zero when the device took the value; 0 without a device, on a model
// without the lock, or when the device refused.
int PanelDisableOnDevice(DWORD value);

// The device's job-separation flag bit in its setting memory
// (CScanFunc::ReadEEPROM): 1 when read (its value in *flag), 0 without a
// device or when the read failed. The library keeps the value it read first.
int ReadDeviceFlagBit(int* flag);
// Sets the flag bit on the device (CScanFunc::WriteEEPROM, no commit);
// non-zero when done.
int WriteDeviceFlagBit(int flag);

// Reads the first `length` bytes of the device's setting memory
// (CScanFunc::ReadEEPROM2). Non-zero when read; 0 without a device or when
// the device refused.
int ReadDeviceSettingMemory(void* out, WORD length);
