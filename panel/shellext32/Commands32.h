// The SCSI commands of the 32-bit generation: each fills one pass-through
// request (type 2, passed to the mini driver unchanged) and sends it with
// escape code 0 (no data), 1 (data in) or 2 (data out) through the page
// record's still-image context. 1 success, 0 failure.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>

namespace shellext32 {

struct PageRecord;

// The pass-through request. Its two addresses are this platform's
// pointers, so the record is 32 bytes in a 32-bit process and 40 here;
// the fields keep their order and are packed.
#pragma pack(push, 1)
struct ScsiEscapeRequest {
    DWORD size;        // sizeof(ScsiEscapeRequest)
    DWORD type;        // 2, SCSI pass-through
    WORD cdbLength;    // 6 or 10
    DWORD dataLength;
    BYTE* data;        // null when no data
    BYTE* sense;       // zeroed sense area owned by the caller
    BYTE cdb[10];
};
#pragma pack(pop)
static_assert(sizeof(ScsiEscapeRequest) == 24 + 2 * sizeof(void*));
// The sense area: the driver's result block (status bytes and sense data).
inline constexpr size_t kSenseAreaSize = 26;

// Escape codes.
inline constexpr DWORD kEscapeNoData = 0;
inline constexpr DWORD kEscapeDataIn = 1;
inline constexpr DWORD kEscapeDataOut = 2;

// Kinds of RunDiagnosticCommand.
enum DiagnosticKind32 : int {
    kDiagRead = 1,
    kDiagWrite = 2,
    kDiagCommit = 3,
    kDiagClearInk = 4,
    kDiagGetImpLife = 5,
    kDiagFirmVersion = 6,
    kDiagReadLong = 7,
    kDiagWriteLong = 8,
    kDiagClearInk1 = 9,
    kDiagGetImpLife1 = 10,
    kDiagClearInk2 = 11,
    kDiagGetImpLife2 = 12,
};

// The command name of a kind for a device type (null for no such kind in
// this build).
const char* DiagnosticCommandName(int kind, WORD deviceType);

int SendDiagnosticInquiry(PageRecord* r, int evpd, BYTE page, BYTE length, BYTE* buffer);
int RequestSense(PageRecord* r, BYTE* buffer, DWORD length);
// 0 sense key 0, 3 sense key 3, -1 any other or a failed request.
int GetSenseState(PageRecord* r);
int SendSelfTest(PageRecord* r);
int ReceiveDiagnosticResult(PageRecord* r, BYTE* buffer, WORD length);
// RECEIVE DIAGNOSTIC RESULTS with its CDB as given (the earlier build's
// 240-byte read).
int ReceiveDiagnosticResultCdb(PageRecord* r, const BYTE cdb[6], BYTE* buffer, WORD length);
int ReadVendorBlock(PageRecord* r, BYTE* block);
// Puts the counter value into bytes 0-1 (big-endian) first.
int WriteVendorBlock(PageRecord* r, BYTE* block, WORD counter);
int ReadPowerSaveModePage(PageRecord* r, BYTE* value);
int WriteModePage3D(PageRecord* r, BYTE value);
int WritePowerSaveModePage(PageRecord* r, int minutes);
int SendPowerModeCommand(PageRecord* r, int mode);
int GetHardwareStatus(PageRecord* r, BYTE* buffer, WORD length);
int RunDiagnosticCommand(PageRecord* r, int kind, const BYTE* data, DWORD length);

// Escape operations of the still-image context that differ from the x64
// module's: the request goes to the driver as it is.
int SendStiEscapeCommand(PageRecord* r, DWORD code, void* request, DWORD requestSize, void* data, DWORD dataSize,
                         DWORD* returned);

}  // namespace shellext32
