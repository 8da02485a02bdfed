// Reading and writing TWAIN capability containers as text.
#pragma once

#include <string>
#include <vector>

#include "platform/twain/TwainTypes.h"

namespace twainapp {

// One item of the given type stored at p, as text ("2", "200.5", "TRUE",
// "\"text\"", "0,0,8.5,11"); "?" for an unknown type. An integer item of a
// capability whose values have names is shown by its name ("TWPT_RGB").
std::string FormatItem(TW_UINT16 itemType, const void* p, TW_UINT16 cap = 0);

// A whole container of capability `cap` (the locked data of
// TW_CAPABILITY::hContainer): a one-value as its item; an enumeration as
// "TWPT_RGB (default TWPT_BW; one of TWPT_BW, TWPT_GRAY, TWPT_RGB)"; a range
// as "200 (default 200; 50 to 600 in steps of 1)"; an array as "[a, b]".
// `size` is the number of readable bytes at container.
std::string FormatContainer(TW_UINT16 conType, const void* container, size_t size, TW_UINT16 cap = 0);

// The bytes of one item of the given type read from text: integers in
// decimal (a leading 0 is no octal) and within the type's range, or by the
// name of a value of capability `cap` ("TWPT_GRAY"); TW_FIX32 within
// -32768 to 32767.99998 after rounding to 1/65536. False when the text does
// not parse or does not fit the type.
bool ParseItem(TW_UINT16 itemType, const std::string& text, std::vector<unsigned char>& out, TW_UINT16 cap = 0);

// What ParseItem takes for an item type, for messages: "a decimal number
// from 0 to 65535 or a value's name", "a number from -32768 to 32767.99998".
std::string ItemTypeValues(TW_UINT16 itemType, TW_UINT16 cap = 0);

// TW_FIX32 conversions, rounding to the nearest 1/65536.
TW_FIX32 ToFix32(double value);
double FromFix32(TW_FIX32 value);

}  // namespace twainapp
