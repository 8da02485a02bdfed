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
// file-setup lock. The mechanism is the capability layer's own word
// (CapabilityValues().XferMech), which the transfers set as they run.
extern WORD& TransferMechanism;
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

// The endorser prints in step with the pages: endorsing and EndorseSync on,
// no image-output mode and no split image.
bool IsEndorseSyncActive();
// Whether the SEE choice may be offered for the slot.
bool IsSeeChoiceAvailable(const ImageSlotParam& slot);

// The JPEG-file option bits (bit 0 admits JFIF files, bit 1 TIFF files);
// opening the source clears them and nothing sets them afterwards.
extern WORD JpegFileOptionBits;
// A file transfer of a 1-bit read whose transfer compression is JPEG into a
// JFIF (bit 0 of the option bits) or TIFF (bit 1) file.
bool IsJpegOutputForSlot(const ImageSlotParam& slot, const ImageSlotParamEx& ext);
// The (kind, code) pair of a slot's output: memory transfer (1, 1); a file
// transfer (2, 6) into BMP and into the file formats the read depth does not
// suit, else (1, 1); native transfer (2, 6). Each output may be null. 0.
int GetSlotOutputCompression(WORD* outCode, WORD* outKind, const ImageSlotParam& slot, const ImageSlotParamEx& ext);
// The RAM-cache read-ahead has read (or, without the slot option, queued)
// every page the transfer asks for; 0 outside RAM-cache mode, without a
// read-ahead or without a page limit.
bool IsReadCacheFull();
// The slot's automatic size is cropped in the software for its read depth
// (size-detection kind 4, RealCropSize with the depth's mask, extra
// capability 0x80000017).
bool GetAutoSizeValue(const ImageSlotParamEx& ext, const ImageSlotParam& slot);
// The working size-detection kind is 4, 5, 6 or 8 and the image check has bit 0.
bool IsAutoSizeSkewKindWithGlobalBit();
// Extra capability 0x80000022 with IsCDTGrayoutMode on.
bool IsExtCap80000022On();
// Whether the duplex option ("Individual Setting") may be offered for the slot.
bool IsDuplexOptionForSlot(const ImageSlotParamEx& ext, const ImageSlotParam& slot);
// Whether the multi-image output may be offered for the slot.
bool IsMultiImageOutputAllowed(const ImageSlotParam& slot, const ImageSlotParamEx& ext);
// The second page of a duplex sheet starts: a sheet is in transfer, the
// model reads both sides from the feeder and no front image of the sheet
// was taken yet.
bool IsDuplexStartState();
