// The hardware-error log rztErlog.log that the event relay keeps: a header
// line "[HWERR]" and a ring of 10000 slots of exactly 120 bytes, each an
// event line or the end marker that stands after the newest event. Each line
// holds the time, the product name, the four code bytes, the serial number
// and the message looked up by code in the guide's message file.
#pragma once

#include "platform/base/Time.h"

#include <cstdint>
#include <string>

namespace eventrelay {

inline constexpr char kLogHeader[] = "[HWERR]\r\n";
inline constexpr long kLogHeaderSize = 9;
inline constexpr int kLogSlots = 10000;
inline constexpr size_t kLogLineSize = 120;

// The codes of one error form, as the log uses them.
struct HardwareError {
    std::string productName;  // at most 16 characters
    uint8_t errorClass = 0;   // all 8 bits
    uint8_t asc = 0;
    uint8_t ascq = 0;
    uint8_t hardwareCode = 0;
    int32_t serialNumber = 0;
};

// The log's path: on systems after version 5, the common application-data
// folder's Korvane/Kvrtwain/Dump/rztErlog.log, else the Windows folder's
// twain_32/Kvrscan32/Dump/rztErlog.log. The folders are not made here.
std::string HardwareErrorLogPath();

// The guide's message file that the log reads: the Windows folder's
// twain_32/Kvrscan32/FXL/RZTERGUID.ini.
std::string GuideMessageFilePath();

// The marker line: "00000000000000=", blanks and CR LF, 120 bytes.
std::string EndMarkerLine();

// The message of an error: the key "%02x%02x%02x%02x" of hardware code,
// sense key (errorClass & 0x7F), ASC and ASCQ read from the section of the
// product name, else from section "ErType", else with the hardware code's
// digits as "00" from "ErType"; empty when none has it.
std::string LookUpErrorMessage(const HardwareError& error, const std::string& messageFile);

// One event line of exactly 120 bytes: time, product name, codes, serial
// number and message (cut to 64 characters). Control characters in the name
// and the message become blanks, so a line never breaks the ring's layout; a
// serial number outside 0..99999999 keeps its last eight digits.
std::string FormatEventLine(const plat::SYSTEMTIME& time, const HardwareError& error, const std::string& message);

// Writes one event line into the ring of the log at logPath (created when
// missing, with the header and the marker), the marker after it. False when
// the file cannot be opened, or another writer holds it; nothing is written
// then.
bool WriteEventLine(const std::string& logPath, const std::string& line);

// Logs one error form of `size` bytes when its ASC, ASCQ or hardware code
// is not zero (the sense key alone logs nothing), at the current local time,
// with the message from the guide's message file. True when a line was
// written.
bool LogHardwareError(const void* record, uint32_t size);

}  // namespace eventrelay
