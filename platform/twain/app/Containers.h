// Reading and writing TWAIN capability containers as text.
#pragma once

#include <string>
#include <vector>

#include "platform/twain/TwainTypes.h"

namespace twainapp {

// One item of the given type stored at p, as text ("2", "200.5", "TRUE",
// "\"text\"", "0,0,8.5,11"); "?" for an unknown type.
std::string FormatItem(TW_UINT16 itemType, const void* p);

// A whole container (the locked data of TW_CAPABILITY::hContainer):
// a one-value as its item, the other forms with their fields.
// `size` is the number of readable bytes at container.
std::string FormatContainer(TW_UINT16 conType, const void* container, size_t size);

// The bytes of one item of the given type read from text. False when the
// text does not parse or does not fit the type.
bool ParseItem(TW_UINT16 itemType, const std::string& text, std::vector<unsigned char>& out);

// TW_FIX32 conversions, rounding to the nearest 1/65536.
TW_FIX32 ToFix32(double value);
double FromFix32(TW_FIX32 value);

}  // namespace twainapp
