// The images of a multi-image side: the device reads each side once, and
// the side's primary and secondary images (each with the image mode of its
// multi-image slot) are made from that one read.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>

class CImageReader;
struct TW_IMAGEINFO;

// The output mode hands each side out as a primary and a secondary image
// (multi-image codes 3-18 without flag 0x8000), by memory and by native
// transfers alike.
bool DeliversSecondaryImages();

// Bits per pixel of the image of the current multi-image slot: the slot's
// depth, no deeper than the side's read (`readBits`).
WORD SlotImageBits(WORD readBits);
// Describes the image of the current multi-image slot in `info` (filled for
// the side's read): its depth, samples and pixel type. Nothing outside a
// secondary-image output mode or for a compressed read (handed out as read).
void ApplySlotImageInfo(TW_IMAGEINFO* info);

// Makes the reader's current image the image of the current multi-image
// slot from the side's read held in its page buffer (`freshRead`: the side
// was just read from the device). The read itself when the depths agree,
// else its rows reduced into work buffer kind 4. 8 on success, 265 when the
// buffer cannot be made or mapped, or the reader holds no read.
WORD TakeSlotImage(CImageReader& reader, bool freshRead);

// Starts the secondary image of the side just handed out: no device read,
// the image made from the side's read. 8, or the failure of TakeSlotImage.
WORD StartSecondaryImage(CImageReader& reader);

// Reduces `rows` rows of `width` pixels from `srcBits` (24 RGB, 8 grey) to
// `dstBits` (8 grey, or 1 with bit set for a pixel darker than `threshold`,
// first pixel in the high bit), padding each destination row with zeros.
void ReduceRows(const BYTE* src, size_t srcStride, int srcBits, BYTE* dst, size_t dstStride, int dstBits,
                DWORD width, DWORD rows, BYTE threshold);
