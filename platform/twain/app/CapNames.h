// Names of capabilities, their values, return codes, condition codes and
// item types, as twainapp prints and reads them.
#pragma once

#include <string>

#include "platform/twain/TwainTypes.h"

namespace twainapp {

// Whether the vendor capabilities (0x8000 and up) are named by the Korvane
// source's vocabulary ("CAP_EXT_DUALSIDE"): on while a source whose
// manufacturer is Korvane is open; any other source's are shown as numbers.
void UseVendorNames(bool on);

// "ICAP_PIXELTYPE", a vendor name (above), else the number ("0x8001").
std::string CapName(TW_UINT16 cap);
// A capability by standard or Korvane vendor name, or by number (decimal or
// 0x hexadecimal); false for anything else.
bool ParseCap(const std::string& text, TW_UINT16& cap);
// The known capability name nearest to a misspelt one ("ICAP_XRESOLUTON" gives
// "ICAP_XRESOLUTION"); empty when none is near.
std::string NearestCapName(const std::string& text);

// The name of a capability's value ("TWPT_RGB" for ICAP_PIXELTYPE 2, a
// capability's name for the items of CAP_SUPPORTEDCAPS); empty when the value
// has none.
std::string ValueName(TW_UINT16 cap, TW_INT32 value);
// "TWEI_BARCODETEXT", else the id as a number ("0x8801").
std::string ExtImageInfoIdName(TW_UINT16 id);
// Whether the capability's values have names.
bool HasValueNames(TW_UINT16 cap);
// A value of the capability by name ("TWPT_GRAY"); false when it is not one.
bool ParseValueName(TW_UINT16 cap, const std::string& text, TW_INT32& value);

// "TWRC_FAILURE", "TWCC_SEQERROR", "TWTY_UINT16"; unknown values as hex.
std::string ReturnCodeName(TW_UINT16 rc);
std::string ConditionCodeName(TW_UINT16 cc);
std::string ItemTypeName(TW_UINT16 type);

}  // namespace twainapp
