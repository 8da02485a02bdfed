// The ASPI-style transports of the collector: the system ASPI library
// "Wnaspi32.dll" and the pass-through bridge "Zktaupi.dll", loaded by name.
#pragma once

#include <cstdint>

namespace plat::aspi {
struct SRB_ExecSCSICmd;
}

namespace fwlogtool {

// 1 when a scanner (device type 6) answered the INQUIRY into buffer; the
// library, its event and the adapter and target stay loaded. 0 otherwise,
// with nothing left loaded.
int FindScannerByAspi(bool evpd, std::uint8_t page, std::uint8_t* buffer, std::uint32_t length);
int FindScannerByBridge(bool evpd, std::uint8_t page, std::uint8_t* buffer, std::uint32_t length);

// INQUIRY at the current adapter and target: 1 on success.
int AspiInquiry(bool evpd, std::uint8_t page, std::uint8_t* buffer, std::uint32_t length);
int AspiInquiryRetry(bool evpd, std::uint8_t page, std::uint8_t* buffer, std::uint32_t length);

// Issues an execute-command block and waits for it: 1 when it completed with
// success. The retry form makes up to 8 attempts.
int ExecAspiCommand(plat::aspi::SRB_ExecSCSICmd& block);
int ExecAspiCommandRetry(plat::aspi::SRB_ExecSCSICmd& block);
// 1 when the block's status is success; an error status sets the target
// status to check condition, a busy status to busy.
int CheckSrbResult(plat::aspi::SRB_ExecSCSICmd& block);

// Puts the current adapter, target and completion event into a block.
void AspiAddress(plat::aspi::SRB_ExecSCSICmd& block);

// The execute-command block of the ASPI commands.
plat::aspi::SRB_ExecSCSICmd& AspiBlock();

}  // namespace fwlogtool
