// Device files: the device paths ("\\.\Usbscan0", "\\.\Scanner0") that a
// driver opens as CreateFileA does, with blocking reads and writes and
// DeviceIoControl. They reach the simulated scanner by port name: the
// firmware-protocol devices of the mini driver's family, and the SCSI
// scanners (command blocks on the file, or IOCTL_SCSISCAN_CMD). Handles close with
// CloseHandle (platform/kernel/Handle.h).
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

namespace plat {

using HANDLE = void*;

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001u;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002u;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004u;

// The still-image SCSI pass-through control code.
inline constexpr DWORD IOCTL_SCSISCAN_CMD = 0x00190012u;

// Opens a device path (CreateFileA for devices). INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when no device has that port, ERROR_INVALID_PARAMETER
// for a null name or a disposition other than OPEN_EXISTING.
PLAT_API HANDLE CreateDeviceFileA(const char* name, DWORD access, DWORD share, const void* security,
                                  DWORD disposition, DWORD attributes, HANDLE templateFile);

// Writes and reads the device's bulk stream; a read returns what the device
// has to send, at most `bytes`, without waiting for more (0 bytes when it has
// nothing). FALSE with ERROR_INVALID_HANDLE, ERROR_DEVICE_NOT_CONNECTED (the
// device went away) or ERROR_GEN_FAILURE.
PLAT_API BOOL WriteDeviceFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* written);
PLAT_API BOOL ReadDeviceFile(HANDLE file, void* buffer, DWORD bytes, DWORD* read);

// Device control: IOCTL_SCSISCAN_CMD with a SCSISCAN_CMD block as in-data
// and the data buffer as out-data (both directions) runs one command on a
// SCSI scanner; the block's status byte receives the SRB status and its sense
// buffer the sense. FALSE with ERROR_INVALID_FUNCTION for another code or a
// firmware-protocol device, ERROR_INVALID_PARAMETER for a bad block.
PLAT_API BOOL DeviceIoControl(HANDLE file, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                              DWORD* returned, void* overlapped);

}  // namespace plat
