// The 78 SC_* exports of the support library, in the order of scanctl's
// binding table. The handle is the scanner object returned by
// SC_Initialize; a null handle gives 267 before anything is touched.
// Device failures come back as ScError codes (command/ScError.h).
#pragma once

#include "modelsupport/tamorcap/frame/Export.h"
#include "platform/base/Types.h"

struct ScDeviceRecord;
struct ScannerTableEntry;

using SC_HANDLE = void*;

// Opens a device session: creates the scanner object for the record's
// connection, opens the device, optionally resets it, checks it with INQUIRY
// and up to ten TEST UNIT READY tries. Null on failure, with the cause in *error.
TAMORCAP_EXPORT SC_HANDLE SC_Initialize(WORD hostAdapter, WORD target, WORD lun, const ScDeviceRecord* record,
                                        int resetFirst, WORD* error);
// Ends the session: closes the library mutexes and destroys the object; 0.
TAMORCAP_EXPORT WORD SC_Terminate(SC_HANDLE h);
TAMORCAP_EXPORT WORD SC_ResetDevice(SC_HANDLE h);
// No effect; 0.
TAMORCAP_EXPORT WORD SC_GetScannerScannerCaps(int, int);
// Image geometry of an area: area is four i32 (x, y, width, length in
// 1/1200 inch), info the caller's result record (at least 90 bytes).
TAMORCAP_EXPORT WORD SC_ComputeImageInfo(WORD xResolution, WORD yResolution, WORD bitsPerPixel, WORD alignMode,
                                         DWORD rightLimit, DWORD bottomLimit, const void* area, void* info,
                                         const int* roundLines);
// The same with a centring width and one unused value; flags is i32[3].
TAMORCAP_EXPORT WORD SC_ComputeImageInfo2(WORD xResolution, WORD yResolution, WORD bitsPerPixel, WORD alignMode,
                                          DWORD rightLimit, DWORD bottomLimit, DWORD centringWidth, int,
                                          const void* area, void* info, const int* flags);
TAMORCAP_EXPORT WORD SC_Lock(SC_HANDLE h);
TAMORCAP_EXPORT WORD SC_Unlock(SC_HANDLE h, int release);
TAMORCAP_EXPORT WORD SC_SetWindow(SC_HANDLE h, int duplex, const void* window, int, int);
TAMORCAP_EXPORT WORD SC_SetWindow_SWParam(SC_HANDLE h, WORD modeCode, const void* front, const void* back,
                                          int toneMode);
TAMORCAP_EXPORT WORD SC_ObjectPosition(SC_HANDLE h, int action);
// Pattern downloads: number, the pattern, its length in bytes.
TAMORCAP_EXPORT WORD SC_SendDitherPattern(SC_HANDLE h, int number, const void* pattern, int length);
TAMORCAP_EXPORT WORD SC_SendGammaPattern(SC_HANDLE h, int number, const void* pattern, int length);
TAMORCAP_EXPORT WORD SC_GetReadInfo(SC_HANDLE h, DWORD*, DWORD*);
TAMORCAP_EXPORT WORD SC_GetReadInfoAfter(SC_HANDLE h, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*);
TAMORCAP_EXPORT WORD SC_BeginScan(SC_HANDLE h, WORD modeCode, int, int);
TAMORCAP_EXPORT WORD SC_ReadImage(SC_HANDLE h, DWORD bufferSize, void* buffer, DWORD* delivered, int* flag);
TAMORCAP_EXPORT WORD SC_ReadImageHandle(SC_HANDLE h, DWORD count, void* memory, DWORD* out);
// Lends the library the caller's buffer for the side that a duplex read
// keeps until it is asked for: the kept side's first `size` bytes are
// written there, and reading them back to the same place copies nothing.
// Taken only after the sheet's scan start, before anything is kept, on the
// read path that keeps a side (not JPEG); 0 when taken. A null buffer gives
// the buffer back (bytes not yet read stay with the library); the caller
// gives it back before it frees or rewrites it. Not in scanctl's table of
// 78 entries: resolved on its own, and optional.
TAMORCAP_EXPORT WORD SC_LendSideBuffer(SC_HANDLE h, void* buffer, DWORD size);
TAMORCAP_EXPORT WORD SC_EndScan(SC_HANDLE h, int final);
// The detected paper size: reply bytes 3, 2 and 4; back nonzero asks for the back side.
TAMORCAP_EXPORT WORD SC_ReadPaperSize(SC_HANDLE h, DWORD* a, DWORD* b, DWORD* c, int back);
TAMORCAP_EXPORT WORD SC_Scan(SC_HANDLE h, WORD count, int, int, const BYTE* windows);
// Last-sense access: kind 1 saves the handle's last sense, 2 restores it,
// 3 sets it from *key and *word, any other kind reads it. 1; 267 for null.
TAMORCAP_EXPORT WORD SC_GetLastError(SC_HANDLE h, WORD* key, WORD* word, int kind);
// Clears the handle's last sense; 1 (267 for a null handle).
TAMORCAP_EXPORT WORD SC_ResetLastError(SC_HANDLE h);
// record: the 8-byte endorser control record.
TAMORCAP_EXPORT WORD SC_SetEndorser(SC_HANDLE h, const void* record);
TAMORCAP_EXPORT WORD SC_SendEndorserPattern(SC_HANDLE h, int number, int length, const void* pattern);
TAMORCAP_EXPORT WORD SC_CheckPaperJam(SC_HANDLE h);
TAMORCAP_EXPORT WORD SC_TestUnitReady(SC_HANDLE h);
// No effect; 0.
TAMORCAP_EXPORT WORD SC_TestUnitReadyBrenta(SC_HANDLE);
// The setters' first argument is a handle slot that they do not read.
TAMORCAP_EXPORT void SC_SetWasteReadMode(SC_HANDLE, WORD mode);
// Configures the file trace (name, level) and the event trace (level).
TAMORCAP_EXPORT void SC_SaveLoggingInfo(const char* fileName, int level);
TAMORCAP_EXPORT void SC_SaveLoggingInfoEvt(int level);
TAMORCAP_EXPORT WORD SC_SendOverScanSize(SC_HANDLE h, int enable, int, int, int, int);
TAMORCAP_EXPORT WORD SC_ModeSelectAutoSizeDetect(SC_HANDLE h, int, int, int, int, int, int, int, int, int, int, int,
                                                 int);
TAMORCAP_EXPORT WORD SC_ModeSelectPrePick(SC_HANDLE h, int);
TAMORCAP_EXPORT WORD SC_ModeSelectAutoDeskew(SC_HANDLE h, int, int, int, int, int, int, int, int);
TAMORCAP_EXPORT WORD SC_ModeSelectJobSeparation(SC_HANDLE h, int);
TAMORCAP_EXPORT DWORD SC_GetMemorySize(SC_HANDLE h);
TAMORCAP_EXPORT DWORD SC_CheckIPC3(SC_HANDLE h);
TAMORCAP_EXPORT DWORD SC_SupportEndoCounterType(SC_HANDLE h);
TAMORCAP_EXPORT WORD SC_GetHardwareStatus(SC_HANDLE h, int length, void* buffer);
TAMORCAP_EXPORT WORD SC_GetHardwareStatus2(SC_HANDLE h, int length, void* buffer);
TAMORCAP_EXPORT WORD SC_GetHardwareStatus3(SC_HANDLE h, int length, void* buffer);
TAMORCAP_EXPORT WORD SC_GetButtonStatus(SC_HANDLE h, int, void* buffer);
TAMORCAP_EXPORT void SC_SetReadReverse(SC_HANDLE, int flag);
TAMORCAP_EXPORT void SC_SetEachSide(SC_HANDLE, int flag);
TAMORCAP_EXPORT void SC_SetJpegType(SC_HANDLE, int type);
TAMORCAP_EXPORT WORD SC_ModeSelectPageGuideColor(SC_HANDLE h, int);
TAMORCAP_EXPORT WORD SC_ModeSelectDoubleFeed(SC_HANDLE h, int, int, int);
// words: the two 32-bit words of the page, as the caller stores them.
TAMORCAP_EXPORT WORD SC_ModeSelectDropOutColor(SC_HANDLE h, const DWORD* words);
TAMORCAP_EXPORT WORD SC_ModeSelectBufferRead(SC_HANDLE h, int, int, int, int);
TAMORCAP_EXPORT WORD SC_ModeSelectLampTimer(SC_HANDLE h, int);
// record: five flag bytes and two 16-bit values.
TAMORCAP_EXPORT WORD SC_ModeSelectDataStatistic(SC_HANDLE h, const void* record);
TAMORCAP_EXPORT WORD SC_ModeSelectSleepMode(SC_HANDLE h, int);
// Stores the hardware-rotation flag under the command mutex; 0.
TAMORCAP_EXPORT WORD SC_SetHwRotation(SC_HANDLE, int flag);
TAMORCAP_EXPORT WORD SC_ModeSelectInterlaceRead(SC_HANDLE h, int, int);
TAMORCAP_EXPORT WORD SC_ModeSelectDrvFuncConfirm(SC_HANDLE h, int);
TAMORCAP_EXPORT WORD SC_ModeSelectPowerControl(SC_HANDLE h, int);
TAMORCAP_EXPORT WORD SC_SendPowerControl(SC_HANDLE h, int);
// Interface version 1.1; 0.
TAMORCAP_EXPORT WORD SC_CheckDLLVersion(WORD* major, WORD* minor);
// date: the diagnostic block ("FIRST READ DATE " and the date bytes).
TAMORCAP_EXPORT WORD SC_SetFirstReadDate(SC_HANDLE h, const void* date, int length);
TAMORCAP_EXPORT WORD SC_Escape(WORD code, void* record, SC_HANDLE h);
// SCANNER CONTROL with the function code in CDB byte 1 (data: the caller's
// one-byte data; the command block carries none of it).
TAMORCAP_EXPORT WORD SC_ScannerControl(SC_HANDLE h, int function, const void* data);
// Second form: function code in CDB byte 1, the data byte in CDB byte 5;
// the flag has no place in the command block.
TAMORCAP_EXPORT WORD SC_ScannerControl2(SC_HANDLE h, int function, int data, int flag);
// Vendor control 0xF2 with the function code; 309 where the command gives 267.
TAMORCAP_EXPORT WORD SC_CertifyControlF2(SC_HANDLE h, int function, int data);
TAMORCAP_EXPORT WORD SC_SetColorXferOrder(int order);
TAMORCAP_EXPORT WORD SC_SetCancelXfer(SC_HANDLE h);
TAMORCAP_EXPORT WORD SC_SetupImageLibPtr(int, int);
TAMORCAP_EXPORT WORD SC_UpdateObjPosTimeout(int timeout);
// Refines the model entry in place from the device and makes it the current
// model; 1 when done, 267 for a null handle or entry.
TAMORCAP_EXPORT WORD SC_InitializeScannerTable(SC_HANDLE h, int, ScannerTableEntry* entry);
TAMORCAP_EXPORT int SC_GetColorXferOrder();
TAMORCAP_EXPORT WORD SC_HardwareCheck(SC_HANDLE h, int which);
TAMORCAP_EXPORT WORD SC_GetReadInfo2(SC_HANDLE h, DWORD*, DWORD*, int);
TAMORCAP_EXPORT WORD SC_GetReadInfoAfter2(SC_HANDLE h, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, int qualifier,
                                          WORD* status);
// The connection kind (-1 before SC_InitializeScannerTable); the handle is not read.
TAMORCAP_EXPORT int SC_GetConnectedIF(SC_HANDLE);
TAMORCAP_EXPORT WORD SC_SetReadPixelType(SC_HANDLE, WORD type);
TAMORCAP_EXPORT WORD SC_SendLUT(SC_HANDLE h, int variant, const void* table, BYTE value);
TAMORCAP_EXPORT WORD SC_ModeSelectSynchronousEjection(SC_HANDLE h, int, int, int);
TAMORCAP_EXPORT WORD SC_ModeSelectHighQualityPrint(SC_HANDLE h, int, int, int, int);
