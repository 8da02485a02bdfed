// The error-recovery guide's notice: the 288-byte record that the data
// sources and the device-control source send with WM_COPYDATA (dwData
// 0x44444444) to the guide's event relay window of class "RztErrorGuidance",
// which passes it on to the guide. The relay and the guide are programs of
// their own; a driver only builds the record and sends it when the relay
// window exists.
#pragma once

#include "platform/base/Types.h"
#include "tools/errorguide/ErrorGuideRecord.h"

#include <cstdint>

namespace errorguide {

inline constexpr DWORD kNoticeTag = kErrorFormTag;
inline constexpr uint32_t kErrorGuideTag = kNoticeTag;
inline constexpr DWORD kRecordSize = kErrorFormSize;
// The longest a sender waits for the relay to take a record.
inline constexpr DWORD kSendTimeoutMs = 5000;
inline constexpr uint32_t kDefaultSendTimeoutMs = kSendTimeoutMs;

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

// Whether a relay window is registered now.
bool IsRelayRunning();

// The job-state form: 80 bytes sent with WM_COPYDATA (dwData the tag) to
// the same relay window. Bytes 0-15 the product name, u32 at 16 the tag, at
// 20 the kind (1 job start, 2 pages read, 4 job end, 8 value), at 24 the
// value, at 28 the paper supply.
inline constexpr DWORD kJobStateTag = kStatusTag;
inline constexpr DWORD kJobStateSize = kStatusFormSize;

// Sends a job-state form to the relay: 1 when the relay took it, 0 when no
// relay runs or it did not answer within kSendTimeoutMs.
int SendJobStateForm(const BYTE (&form)[kJobStateSize]);

// Sends the record to the relay and waits up to timeoutMs for it to be
// taken. False when there is no relay or it did not take the record in time
// (the sender's decision goes on either way).
bool SendErrorGuideRecord(const ErrorGuideRecord& record, uint32_t timeoutMs = kDefaultSendTimeoutMs);

// The same for a record built by BuildNoticeRecord: 1 when the relay took
// it, 0 when no relay runs or it did not answer within kSendTimeoutMs.
int SendNoticeRecord(const BYTE (&record)[kRecordSize]);

}  // namespace errorguide
