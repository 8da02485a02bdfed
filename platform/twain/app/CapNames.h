// Names of capabilities, return codes, condition codes and item types, as
// twainapp prints and reads them.
#pragma once

#include <string>

#include "platform/twain/TwainTypes.h"

namespace twainapp {

// "ICAP_PIXELTYPE"; a capability without a standard name gives "0x8001".
std::string CapName(TW_UINT16 cap);
// A capability by standard name or by number (decimal or 0x hexadecimal);
// false for anything else.
bool ParseCap(const std::string& text, TW_UINT16& cap);
// "TWRC_FAILURE", "TWCC_SEQERROR", "TWTY_UINT16"; unknown values as hex.
std::string ReturnCodeName(TW_UINT16 rc);
std::string ConditionCodeName(TW_UINT16 cc);
std::string ItemTypeName(TW_UINT16 type);

}  // namespace twainapp
