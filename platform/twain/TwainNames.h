// The names of the standard TWAIN vocabulary, as programs and trace logs
// print them ("ICAP_PIXELTYPE", "DAT_IDENTITY", "MSG_OPENDS", "TWRC_FAILURE",
// "TWCC_SEQERROR", "TWTY_UINT16", "TWON_ONEVALUE"). Vendor and custom ids are
// not here: each module names its own. The named values of the
// capabilities ("TWPT_RGB") are kept in TwainValueNames.cpp.
#pragma once

#include "platform/twain/TwainTypes.h"

#include <span>

namespace plat::twain {

// One id and its name.
struct TwainName {
    TW_UINT16 id;
    const char* name;
};

// The tables, each id once: the CAP_, ICAP_ and ACAP_ capabilities; the
// DATs of the control and image groups up to DAT_EXTIMAGEINFO with
// DAT_TWUNKIDENTITY and DAT_ENTRYPOINT; the classic MSGs of those DATs;
// every return code, condition code, item type and container type.
std::span<const TwainName> CapabilityNames();
std::span<const TwainName> DatNames();
std::span<const TwainName> MsgNames();
std::span<const TwainName> ReturnCodeNames();
std::span<const TwainName> ConditionCodeNames();
std::span<const TwainName> ItemTypeNames();
std::span<const TwainName> ContainerNames();

// The name of one id; nullptr when the table does not hold it.
const char* CapabilityName(TW_UINT16 cap);
const char* DatName(TW_UINT16 dat);
const char* MsgName(TW_UINT16 msg);
const char* ReturnCodeName(TW_UINT16 rc);
const char* ConditionCodeName(TW_UINT16 cc);
const char* ItemTypeName(TW_UINT16 type);
const char* ContainerName(TW_UINT16 conType);

// A named value of a capability ("TWPT_RGB" for ICAP_PIXELTYPE 2). Values
// are as the item reads as a signed number (TWBP_AUTO -1, TWJQ_LOW -3).
struct TwainValueName {
    TW_INT32 value;
    const char* name;
};

// The named values of a standard capability whose values stand for
// something (pixel types, units, compressions, paper sizes, languages ...);
// empty for a capability whose values are plain numbers or flags.
std::span<const TwainValueName> CapabilityValueNames(TW_UINT16 cap);
// The name of one value of such a capability; nullptr when it has none.
const char* CapabilityValueName(TW_UINT16 cap, TW_INT32 value);

// The extended image information ids (TWEI_BARCODETEXT, ...) and the name
// of one; nullptr for an id the table does not hold (the vendor's own).
std::span<const TwainName> ExtImageInfoNames();
const char* ExtImageInfoName(TW_UINT16 id);
// The name of a value of an extended image information entry whose values
// stand for something (TWEI_PAGESIDE 1 is "TWCS_TOP", TWEI_BARCODETYPE
// takes the TWBT_ names); nullptr when it has none.
const char* ExtImageInfoValueName(TW_UINT16 id, TW_INT32 value);

}  // namespace plat::twain
