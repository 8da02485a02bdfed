// Read bit depth and compression of a slot, as the output-mode, feature and
// shared queries ask for them. Least form: the bit-depth and compression
// rules of the device read are not built yet; what each answer covers is
// stated at the function.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

// Whether the device reads the slot at more than one bit. Least form: by the
// image composition alone (gray and colour compositions 2 and 5-8); the
// binary compositions that a dropout, carrier or detection rule turns into a
// multi-level read are not recognised yet.
bool IsSlotMultiLevelRead(const ImageSlotParam& slot, const ImageSlotParamEx& ext);

// Bits per pixel of the slot: the output depth of its composition (1 for the
// binary compositions, 8 for gray, 24 for 24-bit colour, 8 for 256 colours,
// 4 for 8 colours and 4-bit gray). Least form: the read flag is not taken
// into account (the device depth rules are not built) and *colour is 0.
WORD GetReadBitDepth(const ImageSlotParamEx& ext, WORD* colour, int readFlag, const ImageSlotParam& slot);

// The compression of the working pair for a transfer. Least form: no
// compression is derived yet; the answer is 0 and the outputs are untouched.
BOOL GetSlotCompressionOfWorking(WORD* compression, WORD* argument, int readFlag);

// Whether the working record is compressed by the device as JPEG. Least form: false.
bool UsesDeviceJpeg();
