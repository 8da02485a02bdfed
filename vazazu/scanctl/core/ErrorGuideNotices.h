// The notices to the error-recovery guide's event relay (the 288-byte
// error-guide record and the 80-byte job-state form), the device values they
// carry, and the paper-status and operation-panel checks after each page.
#pragma once

#include "platform/base/Types.h"

#include <string>

// The job-state counters of the guide: all 0 between jobs.
struct ErrorGuideJobCounters {
    DWORD jobActive = 0;
    DWORD pagesReported = 0;  // the count last sent with kind 2
    DWORD pagesRead = 0;      // the running count of pages read
};
// The transfers count the pages read on the application's thread while the
// read-ahead's after-page checks and job-state notices read and reset the
// counters on the reading thread: the record has a lock of its own, and
// every access goes through these, which take it.
ErrorGuideJobCounters ErrorGuideJob();
void SetErrorGuideJob(const ErrorGuideJobCounters& counters);
// Adds `delta` (1 a page read, -1 a page read again) to the pages read.
void CountErrorGuidePages(int delta);

// The values of the device's settings memory read at open.
struct DeviceInfoValues {
    DWORD deviceValue = 0;   // bytes 112-114, big-endian; in every error-guide record
    BYTE derivedStatus = 0;  // byte 223 on the families with flags 0x2000 or 0x200
    BYTE modelCodeBytes[3] = {};
};
DeviceInfoValues& DeviceInfo();

// Reads the device's settings memory (SC_Escape 12; 323 bytes on models
// with flag 0x4000 in the word at 208, else 256) and keeps its values.
// 0 or the library's error (values unchanged then). Called under the
// command mutex.
int ReadDeviceInfoBlock();

// The product name the guide's records carry: the open device's model name
// (its model-table row), which the guide knows the device by; the source's
// product name when the row is not known. At most 15 characters are sent.
std::string ErrorGuideProductName();

// Sends a 288-byte error-guide record (null: a zeroed one) to the relay
// window "RztErrorGuidance" with the product name, the network flag, bit 7
// of byte 20 and the device value filled in. Nothing without a relay.
void NotifyErrorGuide(const void* record);

// The job-state form: kind 1 starts a job, 2 reports the pages read (value),
// 4 ends the job, 8 reports a page value; 2, 4 and 8 are sent only while a
// job is active; 3, 5, 6 and 7 are sent unchanged.
void NotifyErrorGuideJobState(WORD kind, DWORD value);
// The same with the running count of pages read as the value (the
// double-feed check's notice).
void NotifyErrorGuideJobState(WORD kind);

// The operation panel's double-feed notice: kind 1 gives notice kind 0x55,
// 2 gives 0x56, any other kind follows the effective double-feed setting.
// Only with a device open.
void NotifyPanelNotice(WORD kind);

// A page handed to the application: from the feeder it counts for the
// guide's page counter, and the running count goes to the guide at once
// (job state kind 2) on models with the guide's status feature.
void CountGuidePage();
// As CountGuidePage for a page already counted (the memory transfer counts
// its page before the paper check after the sheet): only the running count
// goes to the guide.
void ReportGuidePage();

// After each page: the paper status for the guide. 0 when nothing was done,
// else the device code.
WORD CheckPaperStatusForGuide();

// After each page: the operation panel's double-feed state (settled once per
// job). The device code, 0 when nothing was done.
WORD CheckOperationPanelState();

// The operation panel's double-feed state: -1 not known yet, 0 or 1. The
// read-ahead keeps its own copy in RAM cache mode.
extern int16_t PanelDoubleFeedState;
extern int16_t RamCachePanelDoubleFeedState;
// The copy in force for the current cache mode.
int16_t& CurrentPanelDoubleFeedState();
