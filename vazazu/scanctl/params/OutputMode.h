// The image-output mode: which images one sheet gives (front and back, a
// primary and a secondary multi-image image, colour decided per page) as one
// 16-bit code, the slot sequence of a sheet and the images still to come.
//
// Code: bits 0-13 the combination, bit 14 and bit 15 flags.
//   0 one image per side; 3-6 multi-image front (B/C, B/G, C/B, G/B);
//   7-10 the same for the back side only; 11-18 duplex multi-image;
//   19-21 automatic colour detection (front, duplex, back);
//   22 duplex with different settings per side; 26-28 colour detection with
//   gray output; 29-44 the second multi-image family; 45-50 colour detection
//   by paper length (always with bit 15).
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

inline constexpr WORD kOutputModeCodeMask = 0x3FFF;
inline constexpr WORD kOutputModeFlag4000 = 0x4000;
inline constexpr WORD kOutputModeFlag8000 = 0x8000;

// Image-mode groups of a slot, with the software option's override: a colour
// or gray slot that the option binarises (ExecMondrelS set, AutoMode 2)
// counts as binary.
bool IsSlotColor(const ImageSlotParam& slot, const ImageSlotParamEx& ext);
bool IsSlotGray(const ImageSlotParam& slot, const ImageSlotParamEx& ext);
bool IsSlotBinary(const ImageSlotParam& slot, const ImageSlotParamEx& ext);

// The model has a duplex feeder (DuplexUnit), the working PaperSupply is 0
// and DoubleSide is set.
bool IsDuplexSelected();
// The working BackSide is set and duplex is not selected.
bool IsBackSideOnly();

// The output-mode code of the current settings. Not a pure query: a slot
// pair that fits no multi-image combination is repaired in the slots, and
// without any multi-image output Multistream is cleared in the working
// record and the two side stores.
WORD GetImageOutputMode();
// A code for OutputMode from a request (1 duplex, 2 back side only, 0 front)
// or an output-mode code.
WORD NormalizeOutputModeCode(WORD request);
// Stores the normalised code of the current settings into OutputMode of the
// module's multi-image parameters.
void NormalizeOutputModeForDuplex();
// A multi-image output whose slot images the device reads one by one (a
// multi-image code with either flag bit).
bool IsFlaggedMultiImageOutput();
// The slot that follows `slot` in the sequence of the stored OutputMode.
LONG SlotAfter(LONG slot);
// Advances CurrentSlot by the stored OutputMode and returns it.
LONG NextMultiImageSlot();
// The number of further images of the current sheet (0, 1 or 2).
WORD GetImagesPerSheet();

// Pending images of the sheet being read, set and stepped by the transfer
// handlers: an image of the other side, a secondary multi-image image.
extern WORD PendingSideImage;
extern WORD PendingSecondaryImage;
// 1 while a multi-image read is prepared (the enable step and the main dialog set it).
extern WORD MultiImageScanFlag;
