// The still-image SCSI pass-through block that IOCTL_SCSISCAN_CMD carries
// (platform/sti/DeviceFile.h): one command with its direction, transfer
// length, CDB and the caller's status byte and sense buffer. The block holds
// pointers and stays inside one process: 44 bytes in a 32-bit process, 56
// here.
#pragma once

#include "platform/base/Types.h"

namespace plat {

struct SCSISCAN_CMD {
    DWORD Reserved1;
    DWORD Size;            // sizeof(SCSISCAN_CMD)
    DWORD SrbFlags;        // SRB_FLAGS_DATA_IN / _OUT, 0 for no data
    BYTE CdbLength;
    BYTE SenseLength;
    BYTE Reserved2;
    BYTE Reserved3;
    DWORD TransferLength;
    BYTE Cdb[16];
    BYTE* pSrbStatus;
    BYTE* pSenseBuffer;
};
static_assert(sizeof(SCSISCAN_CMD) == 20 + 16 + (sizeof(void*) == 8 ? 4 : 0) + 2 * sizeof(void*));

inline constexpr DWORD SRB_FLAGS_DATA_IN = 0x40;
inline constexpr DWORD SRB_FLAGS_DATA_OUT = 0x80;

// SRB status codes of the storage interface.
inline constexpr BYTE SRB_STATUS_PENDING = 0x00;
inline constexpr BYTE SRB_STATUS_SUCCESS = 0x01;
inline constexpr BYTE SRB_STATUS_ERROR = 0x04;
inline constexpr BYTE SRB_STATUS_BUSY = 0x05;
inline constexpr BYTE SRB_STATUS_NO_DEVICE = 0x08;

}  // namespace plat
