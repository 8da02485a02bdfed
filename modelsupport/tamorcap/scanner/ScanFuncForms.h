// The device-generation pieces of the command layer that every build of the
// support library brings in its own form: the page bytes of the automatic
// deskew and size-detection MODE SELECT pages (before the model's mask), the
// capability-table setup after a model or compliance change (ScannerTable.h),
// and the window-parameter family: which parameter set a window code gets
// (CreateSWParam, SWParamFerrul.h) and how descriptors and tone tables differ.
#pragma once

#include <cstdint>

#include "modelsupport/tamorcap/caps/ScannerTableEntry.h"

namespace tamorcap {

// Page bytes 6..11 of the deskew page from its arguments P1..P8.
void BuildAutoDeskewPage(const int a[8], BYTE p[6]);

// Page bytes 6..11 of the size-detection page from its arguments P1..P12.
void BuildAutoSizePage(const int b[12], const ScannerTableEntry& model, BYTE p[6]);

// True when SET WINDOW descriptors carry the window's brightness and contrast
// (bytes 22 and 24); the master family sends 0 there.
bool WindowSendsBrightnessContrast();

// The SEND qualifier of a parameter set's tone tables for its bit depth: 16
// for one table, 0 for the three tables of 24-bit colour where the family
// sends them.
BYTE ToneTableQualifier(uint16_t bitDepth);

// True when only the front set's tone table is built and sent, always in the
// first SEND form.
bool ToneTablesFrontOnly();

// True when the build drives multi-image window codes through a scan
// interface; without one, every window code but duplex (1) is a simplex
// window and SC_BeginScan starts only codes 0 and 1.
bool HasScanInterface();

// The mode byte of the interlace page for the caller's mode (the master
// family sends 0).
BYTE InterlaceModeByte(int mode);

// True when SC_SetWindow sends one tone table per colour channel for a
// window of more than 8 bits.
bool PerChannelToneTables();

// True when SC_CheckPaperJam polls the motor before OBJECT POSITION.
bool PaperJamPollsMotor();

// True when SC_Escape serves the scan-interface codes 0x1302, 0x1303 and
// 0x1305.
bool EscapeKnowsScanInterfaceCodes();

// Bytes of the after-page information READ (data type 0x80).
DWORD AfterPageInfoLength();

// True when SC_GetReadInfoAfter reports the reply's sizes with size status 1
// (no status byte or extended reply is read).
bool AfterPageSizeStatusFixed();

// The build's time-out of a command (by operation code) whose master
// time-out is `master`, in ms; and its wait between busy retries.
DWORD CommandTimeout(BYTE opcode, DWORD master);
WORD BusyRetryWaitMs();

}  // namespace tamorcap
