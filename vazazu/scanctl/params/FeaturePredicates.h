// Transfer-kind predicates and record-wide setters over the module's
// transfer values, the slot records and the current model record.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;
struct TW_SETUPFILEXFER;

// The transfer values the capability layer and the transfer setup keep:
// the ICAP_XFERMECH value (0 native, 1 file, 2 memory), the current and the
// default file setup (both "TWAIN.TMP", TWFF_BMP at load) and whether the
// file setup was done. The file setup is read and written under the
// file-setup lock.
extern WORD TransferMechanism;
TW_SETUPFILEXFER& CurrentFileSetup();
TW_SETUPFILEXFER& DefaultFileSetup();
void EnterFileSetupLock();
void LeaveFileSetupLock();
void SetFileSetupDone(bool done);
// The settings value "MemoryXferRetry".
extern WORD MemoryXferRetry;

WORD GetTransferMechanism();
bool IsMemoryTransfer();
bool IsFileTransfer();
// File transfer with the current format TWFF_BMP.
bool IsBmpFileTransfer();
WORD GetImageFileFormat();
bool IsFileSetupDone();
// Memory transfer from the feeder with MemoryXferRetry 1.
bool IsAdfMemoryXferReady();
// 1 for any mechanism but memory; else IsAdfMemoryXferReady.
bool CheckMemoryXferSource();

// The length of the first long-page table entry whose resolution is at
// least `resolution`; 0 past the end or without a table.
DWORD GetLongPageLengthForResolution(WORD resolution);
// For applications that never set up a file transfer: takes the model's
// compression and mechanism and marks the setup done when the mechanism is
// file. Nothing when the setup is already done.
void InitFileTransferDefaults();
// JpegCompressionControl / PanelDisable in every extension record.
void SetJpegCompressionControlAll(WORD value);
void SetPanelDisableAll(DWORD value);
// The size-detection override of BorderDetection 3 in the carrier-sheet
// modes, or the model's special detection kinds.
bool IsAutoSizeSkewSpecial(const ImageSlotParam& slot);
// The overscan switch that ApplyModelOverride sets and the scan window reads.
extern WORD GlobalOverscanSwitch;

// The endorser prints in step with the pages: endorsing and EndorseSync on,
// no image-output mode and no split image.
bool IsEndorseSyncActive();
// Whether the SEE choice may be offered for the slot.
bool IsSeeChoiceAvailable(const ImageSlotParam& slot);
