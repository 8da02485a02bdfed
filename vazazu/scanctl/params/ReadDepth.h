// Read bit depth and compression of a slot: the depth the device reads and
// the depth of the output (a binary page may be read in gray or colour and
// binarised in software; a dropout the model cannot do in hardware forces a
// colour read), the pixel types and compositions the model offers, the
// pixel-type, bit-depth and bit-depth-reduction mapping onto the records, and
// the compression that applies in hardware or in the transfer.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

// Bits per pixel the device reads (readFlag 1: 1, 4, 8 or 24) or of the
// output (readFlag 0); *colour (when given) is set to whether the device
// reads colour although the output is not colour.
WORD GetReadBitDepth(const ImageSlotParamEx& ext, WORD* colour, int readFlag, const ImageSlotParam& slot);
// The same decisions in bits per sample (1, 4 or 8); the colour flag goes
// into the record's first word when given.
WORD GetReadBitDepthEx(WORD* record, int readFlag, const ImageSlotParam& slot, const ImageSlotParamEx& ext);
// Fills the 16-byte read-pixel record from the slot and copies it to `out`.
void SetReadPixelInfo(const ImageSlotParam& slot, void* out, const ImageSlotParamEx& ext);
// The read-pixel record SetReadPixelInfo last filled: colour flag, line
// multiplier, read bit depth, colour-order word and two more words.
struct ReadPixelInfo {
    WORD colour, lineMultiplier, bitDepth, colourOrder, word4, word5;
};
const ReadPixelInfo& CurrentReadPixelInfo();

bool IsPixelTypeSupported(WORD twpt);
bool IsImageModeSupported(WORD composition);

// Capability values onto the working and the two side records (or one slot).
void SetImageModeFromIndex(WORD twpt);
void SetSlotPixelType(ImageSlotParam& slot, WORD twpt);
void SetBitDepth(WORD bits);
void ApplyBitDepthReduction(WORD twbr);
// The same for one record pair.
void ApplyBitDepthReductionTo(WORD twbr, ImageSlotParam& slot, ImageSlotParamEx& slotEx);
WORD GetBitDepthReduction(WORD defaultValue);

// The compression (TWCP and argument) for the slot; hardware 1 asks what the
// device compresses. 1 when a compression applies.
BOOL GetSlotCompression(WORD* compression, WORD* argument, int hardware, const ImageSlotParam& slot,
                        const ImageSlotParamEx& ext);
BOOL GetSlotCompressionOfWorking(WORD* compression, WORD* argument, int hardware);

bool IsSlotGrayOrColor(const ImageSlotParam& slot, const ImageSlotParamEx& ext);
bool IsSlotMultiLevelRead(const ImageSlotParam& slot, const ImageSlotParamEx& ext);
bool UsesDeviceJpeg();
bool UsesDeviceJpegForSlot(const ImageSlotParam& slot, const ImageSlotParamEx& ext, int strict);
bool CheckReadDepthOrSizeKind(const ImageSlotParamEx& ext, const ImageSlotParam& slot);
// 0 binary, 1 gray (2, 8), 2 colour (5), 3 palette (6, 7).
WORD GetImageModeGroup(WORD composition);

// The file format of a DAT_SETUPFILEXFER; -1 while no file setup was made.
extern int FileSetupFormat;
