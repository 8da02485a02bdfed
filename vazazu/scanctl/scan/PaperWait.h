// Around every scan: waiting for the scanner (lamp warm-up, user
// authentication), looking at the paper before a read, moving the paper,
// and ending the scan on the device.
#pragma once

#include "platform/base/Types.h"

// 16-bit status before a page read (escape 0x1308 after the status reads).
WORD CheckPaperBeforeRead();
// Ends the device scan: the status that ends the page or batch, or 0x8004
// when the user chose Retry after a multifeed or jam.
WORD EndDeviceScan(int final, int force);
// Ends the device scan when one may be running; its status or 0.
WORD EndScanIfActive();
// The paper status after a sheet and its kind (0-3).
WORD WaitPaperStatus(WORD* kind);
// Waits until the device is ready: 0 ready, 1 cancelled or ran out, 2 ran
// out while the scanner asks for authentication, 3 the feeder is open.
WORD WaitDeviceReady();
WORD WaitDeviceReadyByEscape();
// One readiness probe: 1 ready, 0 not yet.
int PollDeviceReady();
// Waits while the scanner waits for paper: 1 to go on; 0 to stop with the
// status in *status (9 cancelled; 273 when no paper came within the bound).
int WaitPaperWithStatus(WORD* status, void* device);
// Moves the paper, first waiting for it on models that ask.
WORD ObjectPositionWithCheck(void* device, int position);
// Loads the paper on the open device: ObjectPositionWithCheck(device, 1);
// 267 without a device.
WORD ObjectPositionWithCheck();
// Loads and sends a custom dropout-colour pattern: 5 when the file cannot
// be read; 0 with checkOnly after the file was read.
WORD SendDropoutPattern(WORD index, int checkOnly);
// The scanner table's option byte tests.
int IsModelOptionBit(int index);

// The file name of custom dropout pattern `index` (0-2, custom colours 1-3):
// entry `index` of the settings' LUT name block, where the Gray page keeps
// the LUT file of each custom colour.
const char* CustomDropoutPatternName(WORD index);
// The last custom dropout pattern sent.
extern BYTE LastDropoutPattern[4096];
