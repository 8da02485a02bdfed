// The colour-profile files of the carrier-sheet modes ("RZTCSPROF.INI" beside
// the source, "RZTFBPROF.INI" in the folder above it) and the crop-frame file
// "RZTCRPFRM.INI": read into module-wide blocks with model-dependent defaults
// and range checks. The source only reads these files.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

// The shadow, highlight and gamma values (gamma in tenths) of one side, per
// colour: red, green, blue.
struct ColorProfileSide {
    BYTE Shadow[3];
    BYTE Highlight[3];
    BYTE Gamma[3];
};

// One profile file as read: its front and back sections and the option
// section's CompressAtXfer (6, -1 or 0; -1 leaves the slots' value alone).
struct ColorProfile {
    ColorProfileSide Front;
    ColorProfileSide Back;
    LONG CompressAtXfer;
};

// The two profile blocks; all zero until the first read.
extern ColorProfile CarrierSheetProfile;  // "RZTCSPROF.INI", modes 1 and 3
extern ColorProfile FrontBackProfile;     // "RZTFBPROF.INI", mode 2

// Reads the carrier-sheet profile into CarrierSheetProfile. A missing file
// gives the defaults. The whole file is read before the block changes; 0
// (block unchanged) when the file exists but cannot be read, or memory runs
// out; else 1.
int ReadCsColorProfileIni();
// The same for the front-back profile.
int ReadFbColorProfileIni();
// Whether the slot may use the model's colour-profile defaults: the model
// has colour profiles and the slot is colour, or gray with the extension
// option applicable and GammaPattern 0.
bool IsColorProfileUsable(const ImageSlotParam& slot, const ImageSlotParamEx& slotEx);

// The crop-frame settings, cleared and read by ReadCropFrameIni.
struct CropFrameSettings {
    LONG Mode;  // 0 or 1
    LONG OffsetTop;
    LONG OffsetLeft;
    LONG OffsetRight;
    LONG OffsetBottom;
};
extern CropFrameSettings CropFrame;
// Reads section "CropFrame" of "RZTCRPFRM.INI" beside the source; 1 after
// reading (a missing or unreadable file leaves every value 0), 0 only when
// memory runs out.
int ReadCropFrameIni();

