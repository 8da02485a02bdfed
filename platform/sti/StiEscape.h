// The escape requests that a scanner's still-image driver understands: one
// SCSI command per escape, in the still-image form (kind 2: data passed by
// pointer) and in the WIA form (kind 0x80000002: data inside the escape's in-
// and out-data), and the 26-byte result block both forms return.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>

namespace plat {

// Still-image form, the in-data of Escape. The data and result pointers are
// this platform's pointers; the record is packed with those two fields at
// pointer width.
#pragma pack(push, 1)
struct StiEscapeRequest {
    DWORD size;            // sizeof(StiEscapeRequest)
    DWORD kind;            // kStiEscapeKindScsi
    WORD cdbLength;        // 1..10
    DWORD dataLength;
    BYTE* data;
    BYTE* result;          // the StiEscapeResult the driver fills
    BYTE cdb[10];
};
#pragma pack(pop)
inline constexpr DWORD kStiEscapeKindScsi = 2;

// Result block (zeroed by the caller, filled by the driver).
struct StiEscapeResult {
    BYTE requestStatus;    // kStiRequest* below
    BYTE rsvd1[3];
    BYTE targetStatus;     // SCSI status byte
    BYTE rsvd2;
    BYTE hostStatus;
    BYTE rsvd3;
    BYTE sense[18];
};
static_assert(sizeof(StiEscapeResult) == 26);

// Request status values of the result block that the transports tell
// apart (any other value is a failure).
inline constexpr BYTE kStiRequestCheck = 0;      // check condition, sense valid
inline constexpr BYTE kStiRequestDone = 1;
inline constexpr BYTE kStiRequestError = 4;      // failed, with sense data when the device gave it
inline constexpr BYTE kStiRequestBusy = 5;

// WIA form: 40 bytes, followed by the data for data to the device. The
// out-data holds the result block, followed by the data from the device.
struct WiaScsiRequest {
    DWORD size;            // 40
    DWORD kind;            // kWiaEscapeKindScsi
    WORD cdbLength;
    BYTE dataLength[4];    // u32 little-endian (unaligned in the wire layout)
    BYTE zero1[4];
    BYTE zero2[4];
    BYTE cdb[10];
    BYTE zero3[8];
};
static_assert(sizeof(WiaScsiRequest) == 40);
static_assert(offsetof(WiaScsiRequest, cdb) == 22);
inline constexpr DWORD kWiaEscapeKindScsi = 0x80000002u;

// Escape function codes.
inline constexpr DWORD kStiEscapeNone = 0;
inline constexpr DWORD kStiEscapeDataIn = 1;
inline constexpr DWORD kStiEscapeDataOut = 2;
inline constexpr DWORD kWiaEscapeDataOut = 3;
inline constexpr DWORD kWiaEscapeDataIn = 4;   // also the WOW64 form of vendor query 9
inline constexpr DWORD kWiaEscapeNone = 5;

}  // namespace plat
