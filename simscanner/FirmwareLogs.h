// The firmware's own logs as the simulated device holds them: flash logs and
// flash dumps of its two controllers, shading data, flash information, PRNU
// data, the extended EEPROM and the network unit's log archive. Their bytes
// follow the formulas below, so a reader's files can be checked byte for
// byte (header-only, for the tests of the collectors too).
#pragma once

#include "simscanner/FirmwareImages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace simscanner {

struct Device;

// Objects of the flash-log commands: 0 SCF log (LOGM), 1 ACF log (ALGM),
// 2 SCF dump (DUMP), 3 ACF dump (ADMP, the device has none).
inline constexpr uint32_t kFlashLogParts[4] = {2, 1, 1, 0};
inline constexpr uint32_t kFlashLogPartLength[4][2] = {{513, 1024}, {300, 0}, {600, 0}, {0, 0}};
inline uint8_t FlashLogByte(uint32_t object, uint32_t part, uint32_t i) {
    return static_cast<uint8_t>(i * 7 + part * 31 + object * 13 + 1);
}
inline std::vector<uint8_t> FlashLogPart(uint32_t object, uint32_t part) {
    std::vector<uint8_t> v(kFlashLogPartLength[object][part]);
    for (uint32_t i = 0; i < v.size(); ++i) v[i] = FlashLogByte(object, part, i);
    return v;
}

inline constexpr uint32_t kShadingLength = 1025;
inline uint8_t ShadingByte(uint32_t i) { return static_cast<uint8_t>(i * 5 + 3); }

// The network unit's archive is NetArchive() of FirmwareImages.h, a real
// .tgz read in chunks of 4080 bytes.

// Extended EEPROM ("DEBUG,E2T,RED  X"), 1024 bytes.
inline uint8_t ExEepromByte(uint32_t i) { return static_cast<uint8_t>(i * 3 + 0x11); }

// Flash information (unnamed block-code command): 3 blocks for every block
// code; entry e byte k is (code + e * 16 + k). The SoC form (code 250) has
// the count big-endian in bytes 2-3, the others in byte 1.
inline constexpr uint32_t kFlashInfoBlocks = 3;
inline uint8_t FlashInfoByte(uint32_t code, uint32_t entry, uint32_t k) {
    return static_cast<uint8_t>(code + entry * 16 + k);
}

// PRNU (raw F0 80 09 00), 2304 bytes.
inline uint8_t PrnuByte(uint32_t i) { return static_cast<uint8_t>(i ^ 0xA5); }
// The two-step PRNU form: "GET PRNU INFO   " answers 8 bytes,
// "GET PRNU POINT  " 288 bytes; byte i of the 296 (info first) is below.
inline constexpr uint32_t kPrnuInfoLength = 8;
inline constexpr uint32_t kPrnuPointLength = 288;
inline uint8_t PrnuStepByte(uint32_t i) { return static_cast<uint8_t>(i * 9 + 0x3C); }

// Factory calibration ("GET FACTORY CLB ", type and resolution big-endian),
// kept by the calibration model only (its product names hold "Calbo"; the
// others reject the command): type 1 AGC (28 bytes), 2-4 shading black,
// white and base (15552 bytes at 300 dpi, 31104 at 600); byte i of a block
// is below.
inline bool HasFactoryCalibration(const std::string& product) { return product.find("Calbo") != std::string::npos; }
inline constexpr uint32_t CalibrationLength(uint32_t type, uint32_t resolution) {
    return type == 1 ? 28 : resolution == 300 ? 15552 : 31104;
}
inline uint8_t CalibrationByte(uint32_t type, uint32_t resolution, uint32_t i) {
    return static_cast<uint8_t>(i * 13 + type * 0x21 + (resolution == 300 ? 0 : 0x80) + (i >> 8));
}

// The identity record of "GET DEVICE ID   " (12 bytes): serial number
// big-endian in bytes 0-3 (kDeviceSerialBase plus the device's number),
// bytes 4-5 zero, serial characters in 6-8, the serial suffix in 9,
// bytes 10-11 zero.
inline constexpr uint32_t kDeviceIdLength = 12;
inline constexpr uint32_t kDeviceSerialBase = 1234560;
inline constexpr char kDeviceSerialChars[4] = "KVR";
inline constexpr char kDeviceSerialSuffix = 'A';
inline void DeviceIdRecord(uint32_t deviceNumber, uint8_t* record) {
    const uint32_t serial = kDeviceSerialBase + deviceNumber;
    for (uint32_t i = 0; i < kDeviceIdLength; ++i) record[i] = 0;
    record[0] = static_cast<uint8_t>(serial >> 24);
    record[1] = static_cast<uint8_t>(serial >> 16);
    record[2] = static_cast<uint8_t>(serial >> 8);
    record[3] = static_cast<uint8_t>(serial);
    for (uint32_t i = 0; i < 3; ++i) record[6 + i] = static_cast<uint8_t>(kDeviceSerialChars[i]);
    record[9] = static_cast<uint8_t>(kDeviceSerialSuffix);
}

// The logs and EEPROM areas of the maintenance reads:
// "ERROR LOG       " with 1: the error-log count, with 80h: the entries
// (16 bytes each, 8 for the Rasko pair below); with 2: the last-error count, with 82h: its entries.
// An entry: year (two digits), month, day, hour, minute, second, entry
// type, code, alarm code, the two characters the operator panel shows for
// it (bytes 9-10), an unused byte, the all-scan count (big-endian). The log
// holds a jam, a roller alarm, a power-off and a driver start, with codes
// of the system-on-chip models' table; the last error is a multi-feed.
struct ErrorLogEntry {
    uint8_t year, month, day, hour, minute, second, type, code, alarm;
    char shown[3];
    uint32_t scans;
};
inline constexpr ErrorLogEntry kErrorLog[] = {
    {26, 3, 14, 9, 26, 53, 1, 0x31, 0x00, "SJ", 1200},   // sensor jam
    {26, 4, 2, 17, 5, 11, 4, 0x00, 0x01, "", 15000},     // pick-roller alarm
    {26, 5, 20, 8, 0, 0, 3, 0x00, 0x00, "", 15020},      // power button
    {26, 6, 1, 12, 30, 45, 2, 0x00, 0x00, "", 15020},    // driver started
};
inline constexpr ErrorLogEntry kLastError = {26, 6, 1, 12, 31, 2, 1, 0x55, 0x00, "MF", 15021};  // multi feed
inline constexpr uint32_t kErrorLogEntries = sizeof kErrorLog / sizeof kErrorLog[0];
inline constexpr uint32_t kLastErrorEntries = 1;
inline uint8_t ErrorLogEntryByte(const ErrorLogEntry& e, uint32_t k) {
    switch (k) {
        case 0: return e.year;
        case 1: return e.month;
        case 2: return e.day;
        case 3: return e.hour;
        case 4: return e.minute;
        case 5: return e.second;
        case 6: return e.type;
        case 7: return e.code;
        case 8: return e.alarm;
        case 9: return static_cast<uint8_t>(e.shown[0]);
        case 10: return static_cast<uint8_t>(e.shown[1]);
        case 12: case 13: case 14: case 15: return static_cast<uint8_t>(e.scans >> (8 * (15 - k)));
        default: return 0;
    }
}
inline uint8_t ErrorLogByte(uint32_t i) {
    return i / 16 < kErrorLogEntries ? ErrorLogEntryByte(kErrorLog[i / 16], i % 16) : 0;
}
inline uint8_t LastErrorByte(uint32_t i) { return i < 16 ? ErrorLogEntryByte(kLastError, i) : 0; }
// The Rasko pair (its lower-case product names) keeps the old 8-byte entries
// in its error log: the first eight bytes of an entry (date, time, type and
// code). Its last error keeps the 16-byte form.
inline constexpr uint32_t kShortErrorLogEntrySize = 8;
inline bool HasShortErrorLogEntries(const std::string& product) {
    return product.find("rasko") != std::string::npos || product.find("xantu") != std::string::npos;
}
inline uint8_t ShortErrorLogByte(uint32_t i) {
    return i / kShortErrorLogEntrySize < kErrorLogEntries
               ? ErrorLogEntryByte(kErrorLog[i / kShortErrorLogEntrySize], i % kShortErrorLogEntrySize)
               : 0;
}
// "LIFE TIME LOG   " with 1: the length; with 80h and the length: the log.
inline constexpr uint32_t kLifetimeLength = 256;
inline uint8_t LifetimeByte(uint32_t i) { return static_cast<uint8_t>(i * 3 + 0x07); }
// The flash ROM of the test-mode sequence ("DIAG START", "TEST LENGTH"
// with test 21, "TESTMODE" with 21 or "TESTMODE       Z" with 27, "DIAG END"):
// the factory copy of the EEPROM. Its bytes follow the formula, except the
// factory identity it keeps: the original serial number (24-bit big-endian)
// at 100-102, its three-character prefix at 384-386 and its check letter at
// 387. A device takes them from "FlashSerial" (0 to 0xFFFFFF) and
// "FlashSerialPrefix" (up to four characters, prefix and letter; "-" for
// none) of devices.ini; BackupByte is the flash ROM of the defaults.
inline constexpr uint32_t kBackupLength = 768;
inline constexpr uint32_t kFlashSerialOffset = 100;
inline constexpr uint32_t kFlashSerialPrefixOffset = 384;  // prefix, then the check letter
inline constexpr uint32_t kFlashSerialDefault = 1234567;
inline constexpr char kFlashSerialPrefixDefault[5] = "KVRA";
inline uint8_t FlashRomByte(uint32_t serial, const uint8_t (&prefix)[4], uint32_t i) {
    if (i >= kFlashSerialOffset && i < kFlashSerialOffset + 3)
        return static_cast<uint8_t>(serial >> (8 * (kFlashSerialOffset + 2 - i)));
    if (i >= kFlashSerialPrefixOffset && i < kFlashSerialPrefixOffset + 4) return prefix[i - kFlashSerialPrefixOffset];
    return static_cast<uint8_t>(i * 11 + 0x05);
}
inline uint8_t BackupByte(uint32_t i) {
    constexpr uint8_t prefix[4] = {kFlashSerialPrefixDefault[0], kFlashSerialPrefixDefault[1],
                                   kFlashSerialPrefixDefault[2], kFlashSerialPrefixDefault[3]};
    return FlashRomByte(kFlashSerialDefault, prefix, i);
}
// Imprinter EEPROMs ("GET IMP-EEPROM  " first, "GET IMP-EEPROM 2" second), 64 bytes.
inline uint8_t ImpEepromByte(uint32_t second, uint32_t i) { return static_cast<uint8_t>(i * 7 + second * 0x40 + 1); }
// The 128-byte EEPROM of "DEBUG,E2P1K,RED ".
inline uint8_t E2p1kByte(uint32_t i) { return static_cast<uint8_t>(i ^ 0x6C); }

// The 128-byte NVRAM that READ(10) with data type 69h answers.
inline constexpr uint32_t kNvramLength = 128;
inline uint8_t NvramByte(uint32_t i) { return static_cast<uint8_t>(i * 17 + 0x0B); }

// Runs one of these diagnostics when block is one of them (handled set);
// false with error for malformed parameters.
bool RunFirmwareLogDiagnostic(Device& dev, const uint8_t* block, uint32_t length, bool& handled);

}  // namespace simscanner
