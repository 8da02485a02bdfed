// Reporting of every device status: the status message table, the boxes
// the user sees (once, or not twice in a row), the hardware-status
// refinement of hardware errors, the error-recovery guide's notice and the
// hardware-error log.
#pragma once

#include "platform/base/SharedWord.h"

#include "platform/base/Types.h"

#include <string>

// The report memory (process-wide). Reports are made on the application's
// thread and on the read-ahead's reading thread, one at a time (the report
// mutex), and the callers of both read the answer and the code the last
// report left: each word is atomic, so that a caller reads what a report
// wrote as a whole while the record stays a plain value.
struct ReportMemory {
    SharedWord<int16_t> lastShownCode = -1;
    SharedWord<int16_t> memoryErrorShown = -1;
    SharedWord<int16_t> commErrorShown = -1;
    SharedWord<int16_t> savedCancelCode = -1;
    SharedWord<int32_t> lastAnswer = 2;  // IDCANCEL 2, IDRETRY 4
    SharedWord<WORD> lastError = 0;
    SharedWord<WORD> counterCorrectionPending = 0;
    SharedWord<int32_t> counterCorrection = 0;
    SharedWord<WORD> hardwareStatusCode = 0;
    SharedWord<int> notices = 0;  // error-guide notices sent
};
ReportMemory& ErrorReportMemory();

// The message-suppression mask of the capability sets: bit 0 clear forces
// the show flag on for most codes, bit 0x800 for multifeeds, 0x400 for some
// jams. 0 until the capability sets give one.
extern DWORD g_MessageSuppressMask;

// True on models whose hardware status tells an abnormal skew ('S' or 'T'
// in byte 7) from a double feed.
bool HasSkewFlag();

// Reports a status: kind 0 interactive, 1 recorded, 2 OK boxes only;
// endOfBatch non-zero when the feeder is expected to run empty; show the
// caller's wish to show boxes. Returns the code, a refined code, the saved
// cancel code (for 9) or 0xFFFF (the reset code, which re-arms the
// once-only boxes). The device name is not read.
WORD ShowDeviceError(WORD code, const char* deviceName, WORD kind, WORD endOfBatch, WORD show);
// Closes the error-report mutex that the reports of this source keep open
// (the source's close).
void CloseReportMutex();

// The text of the first status-table row with the code and its DS suffix;
// "" for a code without a row.
std::string GetStatusText(WORD code);
// The message id of the first row with the code; 0xFFFF when none.
WORD GetStatusMessageId(WORD code);
// 0 for multifeeds after a shown multifeed, and for once-per-code codes
// equal to the last shown code; else 1.
int ShouldNotifyErrorGuide(WORD code);
// The hardware-error log line for a sense key and ASC/ASCQ word (ASC low
// byte, ASCQ high byte): 1 written or nothing to write, 0 a file failure.
int WriteHardwareErrorLog(WORD senseKey, WORD ascWord);
// Where the log lies.
std::string HardwareErrorLogPath();
// The refinement of 296 by the hardware status code.
WORD RefineHardwareError296(WORD statusCode);
