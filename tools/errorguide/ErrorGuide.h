// The error-recovery guide's notice: a 288-byte record that a driver sends
// with WM_COPYDATA to the guide's event relay window, which passes it on to
// the guide. The relay and the guide are programs of their own; a driver
// only builds the record and sends it when the relay window exists.
#pragma once

#include "platform/base/Types.h"

namespace errorguide {

// The relay window's class and the tag of the notice.
inline constexpr char kRelayWindowClass[] = "RztErrorGuidance";
inline constexpr DWORD kNoticeTag = 0x44444444;
inline constexpr DWORD kRecordSize = 288;
// How long a notice waits for the relay to take it.
inline constexpr DWORD kSendTimeoutMs = 5000;

// What a device-status notice carries.
struct DeviceNotice {
    const char* productName = nullptr;  // at most 15 characters are kept
    DWORD networkFlag = 0;              // 1: reached over the network with user authentication
    BYTE senseKind = 0;                 // the notifier sets its top bit
    BYTE asc = 0;
    BYTE ascq = 0;
    BYTE hardwareStatus = 0;            // byte 7 of the hardware status, 0 when not read
    DWORD jobValue = 0;
};

// Fills a zeroed record: bytes 0-15 the product name (NUL-terminated), u32
// at 16 the network flag, byte 20 the sense kind | 0x80, 21 ASC, 22 ASCQ,
// 23 the hardware status code, u32 at 24 the job value (little-endian).
void BuildNoticeRecord(const DeviceNotice& notice, BYTE (&record)[kRecordSize]);

// True when a relay window is running.
bool IsRelayRunning();

// Sends a record to the relay window. 1 when the relay took it; 0 when no
// relay runs or it did not answer within kSendTimeoutMs.
int SendNoticeRecord(const BYTE (&record)[kRecordSize]);

}  // namespace errorguide
