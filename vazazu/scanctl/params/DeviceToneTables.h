// Device tone tables: on models that apply a downloaded 256-entry look-up
// table themselves, the device's base table for a slot's image mode and the
// slot's table built from it through the slot's tone curve.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

// The base-table request of SC_Escape 17: the slot's ImageComposition,
// GammaPattern and HalfTone, four zero bytes, then the 256-byte table.
inline constexpr DWORD kBaseLutRequestBytes = 266;

// Fills `out` with the device's base table for the slot (SC_Escape 17) and
// returns the escape's status; the table is copied whatever the status.
// Without device tone tables `out` is the identity and the result 0.
WORD BuildBaseLut(const ImageSlotParam& slot, const ImageSlotParamEx& ext, BYTE (&out)[256]);

// Builds the slot's table in a zero-filled moveable global block of 256
// bytes that the caller owns: entry i is base[tone curve(i)] of the slot's
// red-channel tone values and `gamma`, on models with ModelFlags334 bit
// 0x200 and device tone tables; all zero otherwise. 0 with both counts 256
// and the handle in *handle; 265 when the block cannot be allocated or
// locked.
WORD BuildSlotLut(WORD* count1, void** handle, WORD* count2, const ImageSlotParam& slot, const ImageSlotParamEx& ext,
                  double gamma);
