// The device data readers: one function per kind of firmware data, each
// opening and locking one found scanner for its call and exchanging vendor
// diagnostics (SEND DIAGNOSTIC with a 16-character name, then RECEIVE
// DIAGNOSTIC RESULTS). Results: 1 read, 0 not available, -3 send failed,
// -10 scanner not found or not lockable, -13 receive failed.
#pragma once

#include <cstdint>

namespace fwlogtool {

// The buffer every diagnostic parameter list is composed in.
inline constexpr std::uint32_t kDiagCommandBufferSize = 544;
std::uint8_t* DiagCommandBuffer();

int COM_GetDeviceID(const char* model, std::uint8_t* identity, int index);
int COM_GetFirmVersion(const char* model, const char* logPath, std::uint8_t* answer, int index);
// kind 0-6: EEPROM areas; phase: in (kinds 4 and 5) and out; length: out
// (kind 4, two bytes, high byte first).
int COM_GetEEPROM(const char* model, const char* logPath, std::uint8_t* buffer, int kind, std::uint8_t* phase,
                  std::uint8_t* length, int index);
int COM_GetMemoryDump(const char* model, const char* logPath, std::uint32_t address, std::uint16_t size,
                      std::uint8_t* buffer, int index);
int COM_GetCalibration(const char* model, const char* logPath, std::uint8_t* buffer, std::uint16_t type,
                       std::uint16_t resolution, int index);
int COM_GetFlashInformation(const char* model, const char* logPath, std::uint8_t* buffer, std::uint8_t blockCode,
                            std::uint16_t length, int index);
int COM_GetFlashInformationSOC(const char* model, const char* logPath, std::uint8_t* buffer, std::uint8_t blockCode,
                               std::uint16_t length, int index);
int COM_GetHardwareStatus(const char* model, std::uint8_t* buffer, std::uint32_t length, int index);
int COM_GetHardwareStatus2(const char* model, std::uint8_t* buffer, std::uint32_t length, int index);

int COM_GetErrorLog(const char* model, const char* logPath, std::uint8_t* buffer, std::uint8_t* count,
                    std::uint8_t* phase, int index);
int COM_GetLError(const char* model, const char* logPath, std::uint8_t* buffer, std::uint8_t* phase, int index);
int COM_GetLifetimeLog(const char* model, const char* logPath, std::uint8_t* buffer, std::uint8_t* phase, int index);
int COM_GetPRNU(const char* model, const char* logPath, std::uint8_t* buffer, std::uint8_t* phase, int index);
// The event log: a 4-byte head (length, imprinter mark, event byte) and the
// data; 0 when the device has no log.
int COM_GetEvent(const char* model, const char* logPath, std::uint8_t* buffer, std::uint8_t* phase, int index);

// The boot-mode query: a bit mask of the firmware modules in boot state (1
// main, 2, 4, 8, 10h the further version fields), 0 when none is, or the
// negative result of the firmware-version or hardware-status read (record
// byte 24 then names the phase: 5, 3 or 4). Fills the 32-byte record.
inline constexpr std::uint32_t kBootModeRecordSize = 32;
int COM_GetBootMode(const char* model, const char* logPath, std::uint8_t* record, int index);
// The two hardware-status stores (1: the 32-byte status, 2: the 2-byte second
// status) as the last boot-mode query read them.
inline constexpr std::uint32_t kHardwareStatusStoreSize = 64;
std::uint8_t* HardwareStatusStore(int which);

// Whether the product name is one of the system-on-chip models of the INI
// file's [SOC_SCANNER] section (a listed name that contains it).
bool IsSocModel(const char* product);

}  // namespace fwlogtool
