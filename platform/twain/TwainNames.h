// The names of the standard TWAIN vocabulary, as programs and trace logs
// print them ("ICAP_PIXELTYPE", "DAT_IDENTITY", "MSG_OPENDS", "TWRC_FAILURE",
// "TWCC_SEQERROR", "TWTY_UINT16", "TWON_ONEVALUE"). Vendor and custom ids are
// not here: each module names its own.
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

}  // namespace plat::twain
