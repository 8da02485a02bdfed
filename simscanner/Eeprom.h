// The setting memories (EEPROM and the second setting memory) and the
// counters kept in them.
//
// Layout of the 1024-byte EEPROM (big-endian counters, every other byte 0
// on a new device):
//   0x12  option byte (bit 7: option bit of one-byte-address models)
//   0x34  option byte written by the option-byte commit
//   0x3C  u16 sheets since cleaning      0x3E  u16 roller sheets
//   0x40  u16 total sheets               0x46  u16 pad sheets
//   0x7C  u16 roller sheets (one-byte-address layout)
//   0xD2  option byte (bit 1: option bit of 16-bit-address models)
//   0x190 u32 roller sheets              0x194 u32 sheets since cleaning
// Every sheet fed adds one to each counter (16-bit ones stop at 0xFFFF).
#pragma once

#include "simscanner/Device.h"

#include <string>

namespace simscanner {

// Adds one fed sheet to every counter of both the working and the
// committed memory.
void CountSheet(Device& dev);

// The "READ COUNT      " answer (64 bytes): u32 at 0x190, u32 at 0x194, then
// the u16 counters at 0x40, 0x3E, 0x3C, 0x46 and 0x7C, the rest 0.
void BuildCounterBlock(const Device& dev, uint8_t* out, uint32_t size);
inline constexpr uint32_t kCounterBlockSize = 64;

// The device log: a short text naming the device and its counters.
std::string DeviceLogText(const Device& dev);

}  // namespace simscanner
