// The values that the scan start sends to the scanner: the read pixel
// type, the interlace and hardware-cache choices, and the argument bytes of
// every mode select, computed from the settings and the model record. The
// senders send one command each with the computed values.
#pragma once

#include "vazazu/scanctl/params/ScanWindow.h"
#include "platform/base/Types.h"

#include <array>

// Read pixel type: 0 bilevel, 1 grey, 2 colour.
WORD ComputeReadPixelType();

struct InterlaceChoice {
    bool interlace = false;
    int jpegInterlace = 0;
    WORD hardwareCache = 0;
};
// From the front window: bits per pixel, compression type and window length.
InterlaceChoice ComputeInterlaceChoice(WORD bitsPerPixel, WORD compressionType, DWORD windowLength);

// 0 when nothing is sent.
BYTE ComputeDrvFuncConfirm();
BYTE ComputePrePick();
// The twelve values of the automatic size detect, in order.
std::array<int, 12> ComputeAutoSizeDetect();
// The page-guide colour byte (clears the back record's page-guide word on
// models without page-guide bit 1).
BYTE ComputePageGuideColor();
// The double-feed setting f.
WORD DoubleFeedSetting();
// The double-feed bytes; false when the command is not sent. Applies the
// family switch of the model record first.
bool ComputeDoubleFeed(std::array<BYTE, 3>* bytes);

// The dropout colour: what happens for the model's dropout family.
struct DropoutChoice {
    bool send = false;            // the 8-byte record is sent
    std::array<BYTE, 8> record{};
    bool descriptorByte = false;  // family 0x20000: window descriptor byte 45 instead
    BYTE byte45 = 0;
    bool backDescriptor = false;  // the back window gets byte 45 too
};
DropoutChoice ComputeDropout();

// Buffered read: which command and its values.
struct BufferReadChoice {
    enum Kind { kBufferRead, kSynchronousEjection, kHighQualityPrint } kind = kBufferRead;
    int a = 0, b = 0, c = 0, d = 0;
};
BufferReadChoice ComputeBufferRead(WORD hardwareCache);

// Interlaced read: false when nothing is sent.
bool ComputeInterlacedRead(const InterlaceChoice& choice, int* first, int* second);
// The hardware-rotation value.
int ComputeHardwareRotation();
// The paper size of a paper-size read code.
WORD PaperSizeFromReadCode(DWORD code);

// Senders: the computed command through the support library; the library's
// result, or 0 when nothing is to be sent. Without a device 267.
WORD SendPrePickModeSelect();
WORD SendAutoSizeDetectModeSelect();
WORD SendPageGuideModeSelect();
WORD SendDoubleFeedModeSelect();
WORD SendDropoutModeSelect();
WORD SendDrvFuncConfirmModeSelect();
WORD SendBufferReadModeSelect(WORD hardwareCache);

// The two slot predicates of the scan start, over the working pair: whether
// the crop detection at this accuracy level (-1: the slot's own) needs a
// grey read (NeedsGrayReadForCropping), and whether the working slot is read
// in grey or colour (IsSlotGrayOrColor). (The overscan code of the slot
// settings is GetOverscanCode of ScanWindow.h.)
bool IsSlotWord90Reached(int flags);
bool IsSlotGrayColorOption();
