// The records that the drivers, the event relay and the error-recovery guide
// exchange with WM_COPYDATA: the error form (288 bytes, dwData 0x44444444),
// the job-state form (80 bytes, tag "FXL1" as dwData and at byte 16), the
// registration form (tag "FXLW" at byte 16, at least 24 bytes) and, from the
// relay to the guide only, the 52-byte power-off notice (dwData 0x10000000).
// All fields are little-endian. A reader looks at a record only as far as
// its size covers it: a field beyond the size reads as zero.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace errorguide {

// The relay's hidden window and the guide's main window.
inline constexpr char kRelayWindowClass[] = "RztErrorGuidance";
inline constexpr char kGuideWindowClass[] = "RztErr2";

inline constexpr DWORD kErrorFormTag = 0x44444444;
inline constexpr DWORD kErrorFormSize = 288;
inline constexpr uint32_t kStatusTag = 0x46584C31;        // "FXL1"
inline constexpr DWORD kStatusFormSize = 80;
inline constexpr uint32_t kRegistrationTag = 0x46584C57;  // "FXLW"
inline constexpr DWORD kRegistrationMinSize = 24;
inline constexpr DWORD kPowerOffTag = 0x10000000;
inline constexpr DWORD kPowerOffSize = 52;

// The status form's kinds: single bits, so that a listener's mask selects them.
inline constexpr int32_t kStatusJobStart = 1;
inline constexpr int32_t kStatusPageCount = 2;
inline constexpr int32_t kStatusJobEnd = 4;
inline constexpr int32_t kStatusValue = 8;

#pragma pack(push, 1)
// The error form.
struct ErrorGuideRecord {
    char productName[16];  // NUL-terminated inside the 16 bytes when shorter
    int32_t identify;      // 0 or 1
    uint8_t errorClass;    // bits 0-6 the sense key; bit 7 set by every sender
    uint8_t asc;
    uint8_t ascq;
    uint8_t hardwareCode;  // the hardware status's error code, 0 when not read
    int32_t serialNumber;
    uint8_t errorData[260];
};

// The job-state (status) form.
struct RztNotification {
    char productName[16];
    int32_t identify;  // kStatusTag
    int32_t statusKind;
    int32_t statusValue;
    uint32_t modeWord;
    uint8_t reserved[48];
};

// The registration form an outside listener sends to the relay.
struct RztRegistration {
    char unused[16];
    int32_t identify;           // kRegistrationTag
    uint32_t registeredWindow;  // the window that wants the job-state forms
};
#pragma pack(pop)
static_assert(sizeof(ErrorGuideRecord) == kErrorFormSize);
static_assert(sizeof(RztNotification) == kStatusFormSize);
static_assert(sizeof(RztRegistration) == kRegistrationMinSize);

// Byte `offset` of a record of `size` bytes; 0 beyond its end.
inline uint8_t RecordByte(const void* data, DWORD size, DWORD offset) {
    return data && offset < size ? static_cast<const uint8_t*>(data)[offset] : 0;
}

// The little-endian 32-bit field at `offset`; the bytes beyond the end read as 0.
inline uint32_t RecordU32(const void* data, DWORD size, DWORD offset) {
    uint32_t v = 0;
    for (DWORD i = 0; i < 4; ++i) v |= uint32_t{RecordByte(data, size, offset + i)} << (8 * i);
    return v;
}

// Copies a record into a zero-filled buffer of outSize bytes, never reading
// past `size`.
inline void CopyRecord(void* out, DWORD outSize, const void* data, DWORD size) {
    std::memset(out, 0, outSize);
    if (data) std::memcpy(out, data, size < outSize ? size : outSize);
}

// The product name of a record: at most its first 16 bytes, taken into a
// zero-filled 20-byte buffer, so a 16-character name needs no terminator.
inline std::string RecordProductName(const void* data, DWORD size) {
    char name[20] = {};
    for (DWORD i = 0; i < 16; ++i) name[i] = static_cast<char>(RecordByte(data, size, i));
    return name;
}

}  // namespace errorguide
