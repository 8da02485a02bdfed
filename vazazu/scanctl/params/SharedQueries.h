// Shared slot and model queries: the paper source, the duplex feed, the
// size-detection kind of a slot, the read-depth escape, blank-page skipping
// with the RAM cache, the working compression, hardware rotation, the
// re-storing of the edited slot and the scan-area-to-frame conversion.
#pragma once

#include "platform/base/Types.h"
#include "platform/twain/TwainTypes.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

// A rectangle in 1/12000 inch.
struct AreaRect {
    DWORD left, top, right, bottom;
};

// The ADF is the paper source (the model has no flatbed, or has a feeder and
// the working PaperSupply is 0).
BOOL IsAdfSource();
// Duplex feed in force; clears the working DoubleSide on a model without a
// duplex unit.
BOOL IsDuplexFeed();
// The size-detection kind (0-9) of a slot.
WORD GetAutoSizeSkewKind(const ImageSlotParam& slot);
BOOL IsAutoSizeSkewKind1468();
// Asks the device (SC_Escape 4) at which resolution it will read the slot;
// 1 when that differs from the slot's resolution (the pair, X low and Y high,
// written to *pair when given), else 0.
BOOL SendReadDepthEscape(const ImageSlotParam& slot, DWORD* pair, const ImageSlotParamEx& ext);
BOOL SendFrontReadDepthEscape();
// Blank-page skipping runs with the RAM cache for the slot.
BOOL IsRamCacheSlotOption(const ImageSlotParam& slot, const ImageSlotParamEx& ext);
BOOL IsRamCacheFrontOption();
// The compression of the working pair; 1 when one applies.
BOOL GetFrontCompression(WORD* compression, WORD* argument, int hardware);
// Hardware rotation is in force.
BOOL IsFixedFeatureActive();
// Brings the stores in line with the working pair after a setting changed.
void ReloadEditedSlot();
// Tells a model that sends JPEG headers whether the page's data come as
// JPEG (escape 13): 1 for a JPEG front compression, a 1-bit read or an
// unknown connection, else 0. Nothing on other models.
void SendCompressionStateEscape();
// Converts a rectangle in 1/12000 inch into a TWAIN frame in inches.
void AreaToFrame(TW_FRAME* out, const AreaRect& rect);
