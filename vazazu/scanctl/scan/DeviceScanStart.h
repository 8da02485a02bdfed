// The start of a sheet on the device: the state it shares with the page
// reading and the transfer handlers, and the window records it sends.
#pragma once

#include "platform/base/Types.h"

// Two window entries of 138 bytes each: an 8-byte header, then the window
// descriptor (values in host byte order).
inline constexpr size_t kWindowEntryBytes = 138;
inline constexpr size_t kWindowRecordBytes = 2 * kWindowEntryBytes;

struct ScanStartState {
    DWORD BatchState = 1;        // 1 settings of the batch still to send, 2 sent, 3 treated like 2
    WORD ReadPosition = 0xFFFF;  // set to 0xFFFF at every start
    DWORD FirstPageFlag = 0;     // a start clears it, or else counts a page
    DWORD PageStarted = 0;
    DWORD DeviceInfoRead = 0;    // the once-per-batch device information was read
    DWORD FlatbedScan = 0;       // a sheet was started with the flatbed as source
    WORD DetectedPaperSize = 0;  // paper code read back from the device
    DWORD EndorserCounterType = 0;
    DWORD EnableOptionBits = 0xF;  // bit 3: the start may wait for device readiness
    DWORD EnableState = 0;         // the readiness wait runs only while 0
    // The window records the slot reload fills before a start.
    BYTE FrontWindow[kWindowRecordBytes] = {};
    BYTE BackWindow[kWindowRecordBytes] = {};
    BYTE SecondWindow[kWindowRecordBytes] = {};
};
ScanStartState& ScanStart();
