// The SCSI commands the pages send to the scanner, each one request of
// type 2 through the page record's still-image context: identification,
// sense, self test, named diagnostic commands, mode pages, the vendor block,
// the hardware status and the power mode. 1 success, 0 failure.
#pragma once

#include "platform/base/Types.h"

namespace shellext {

struct PageRecord;

// Named diagnostic commands (RunDiagnosticCommand's kind).
enum DiagnosticKind : int {
    kDiagEepromRead = 1,
    kDiagEepromWrite = 2,
    kDiagEepromCommit = 3,
    kDiagClearInkLife = 4,
    kDiagGetImpLife = 5,
    kDiagGetFirmVersion = 6,
    kDiagEepromReadLong = 7,
    kDiagEepromWriteLong = 8,
    kDiagClearInkLife1 = 9,
    kDiagGetImpLife1 = 10,
    kDiagClearInkLife2 = 11,
    kDiagGetImpLife2 = 12,
};

inline constexpr size_t kVendorBlockSize = 128;

int SendDiagnosticInquiry(PageRecord* r, int evpd, BYTE pageCode, BYTE length, BYTE* buffer);
int RequestSense(PageRecord* r, BYTE* buffer, DWORD length);
// 0 sense key 0, 3 sense key 3, -1 any other (also a failed request).
int GetSenseState(PageRecord* r);
int SendSelfTest(PageRecord* r);
int RunDiagnosticCommand(PageRecord* r, int kind, const BYTE* data, DWORD dataLength);
int ReceiveDiagnosticResult(PageRecord* r, BYTE* buffer, WORD length);
int ReadPowerSaveModePage(PageRecord* r, WORD* value);
int WritePowerSaveModePage(PageRecord* r, WORD value);
int WriteModePage3D(PageRecord* r, BYTE value);
// The vendor block: the first 128 bytes of the page's block; a write first
// puts the low 16 bits of the ablation counter into bytes 0-1, low byte
// first: the order in which the block holds it and the page reads it, so
// that writing the block back leaves the counter as it was read.
int ReadVendorBlock(PageRecord* r, BYTE* block);
int WriteVendorBlock(PageRecord* r, BYTE* block, DWORD ablationCounter);
int GetHardwareStatus(PageRecord* r, BYTE* buffer, WORD length);
int SendPowerModeCommand(PageRecord* r, int mode);

// The parameter byte of the power-saving mode page for a time in minutes.
BYTE PowerSaveParameter(WORD minutes);

}  // namespace shellext
