// What the WIA side of the still-image service offers the support library:
// SCSI commands as escapes of kind 0x80000002 with the data inside the
// escape's in- and out-data (layouts in platform/sti/StiEscape.h), and the
// limits of one such transfer.
#pragma once

#include "platform/sti/StiEscape.h"

namespace plat::wia {

// Largest in- and out-data of one escape the driver accepts without a warning.
inline constexpr DWORD kEscapeTransferWarnBytes = 0x80000;
// Data bytes that fit the transfer buffers beside the header and result block.
inline constexpr DWORD kMaxDataToDevice = 525272;
inline constexpr DWORD kMaxDataFromDevice = 525286;

}  // namespace plat::wia
