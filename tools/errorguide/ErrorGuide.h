// The error-recovery guide's notice: the 288-byte record that data sources
// and the device-control source send with WM_COPYDATA (dwData 0x44444444)
// to the event relay's window of class "RztErrorGuidance", which passes it
// on to the guide.
#pragma once

#include <cstdint>

namespace errorguide {

inline constexpr const char kRelayWindowClass[] = "RztErrorGuidance";
inline constexpr uint32_t kErrorGuideTag = 0x44444444;
// The longest a sender waits for the relay to take a record.
inline constexpr uint32_t kDefaultSendTimeoutMs = 5000;

#pragma pack(push, 1)
struct ErrorGuideRecord {
    char productName[16];  // zero-terminated
    uint32_t networkFlag;  // 1: reached over the network with user authentication
    uint8_t senseKind;     // with bit 7 set by every sender
    uint8_t asc;
    uint8_t ascq;
    uint8_t detail;        // notice kind or hardware status code
    uint32_t jobValue;
    uint8_t reserved[260];
};
#pragma pack(pop)
static_assert(sizeof(ErrorGuideRecord) == 288);

// Whether a relay window is registered now.
bool IsRelayRunning();

// Sends the record to the relay and waits up to timeoutMs for it to be
// taken. False when there is no relay or it did not take the record in time
// (the sender's decision goes on either way).
bool SendErrorGuideRecord(const ErrorGuideRecord& record, uint32_t timeoutMs = kDefaultSendTimeoutMs);

}  // namespace errorguide
