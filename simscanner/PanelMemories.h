// The operation panel's memories and stored logs of the simulated device,
// reached by the vendor diagnostics of the scanner access library:
//   "GET Xqp SET LEN " / "GET Xqp SET DAT " / "PUT Xqp SET DAT "  the setting block
//   "GET QMFS PTN LEN" / "GET QMFS PTN DAT" / "PUT QMFS PTN DAT"  the multifeed pattern
//   "TPS THROUGH     "  0x00 0x20-0x22 + one of the setting commands, or
//                       the 12-byte LUT header and a 4096-byte table
//   "GET Xqp DEFAULT "  the factory-default setting image
// (The flash image, life-time log and error lists are the firmware logs of
// FirmwareLogs.h.)
// A store is answered with 4 status bytes, the first 0x80 when the block was
// refused (malformed, too long, or "storerefuse N"). The contents the device
// starts with are given by the functions below, so a reader can check them.
#pragma once

#include "simscanner/Device.h"

namespace simscanner {

// Setting block at reset: length 500, data byte i = XqpDataByte(i).
inline constexpr uint32_t kXqpInitialLength = 500;
inline uint8_t XqpDataByte(uint32_t i) { return static_cast<uint8_t>(i * 5 + 1); }
// Multifeed pattern at reset: length 64, data byte i = QmfsDataByte(i).
inline constexpr uint32_t kQmfsInitialLength = 64;
inline uint8_t QmfsDataByte(uint32_t i) { return static_cast<uint8_t>(0xC0 + i); }
// Device block at reset (the NVRAM bytes of the firmware-log readers).
inline uint8_t DeviceBlockByte(uint32_t i) { return static_cast<uint8_t>(i * 17 + 0x0B); }
// Factory-default setting image (kEepromSize bytes).
inline uint8_t FactoryDefaultByte(uint32_t i) { return static_cast<uint8_t>(i * 13 + 7); }
// Fills the memories of a fresh state with the contents above.
void InitPanelMemories(DeviceState& st);

// Runs one of these diagnostics when block is one of them (handled set);
// false for malformed parameters.
bool RunPanelDiagnostic(Device& dev, const uint8_t* block, uint32_t length, bool& handled);

}  // namespace simscanner
