// The free exchanges of the scanner access library: a caller's own ASPI
// request, diagnostic parameter blocks and their results, diagnostic mode
// over several exchanges, read-modify-write of the 128-byte device block and
// the LUT download through the "TPS THROUGH" channel.
#include "panel/devaccess/DevAccess.h"

#include "panel/devaccess/DeviceCommand.h"
#include "panel/devaccess/Scanners.h"

#include "platform/aspi/Aspi.h"

#include <cstring>
#include <vector>

namespace devaccess {
namespace passthrough {

constexpr uint32_t kDeviceBlock = 128;
constexpr uint32_t kListMax = 0xFFFF;
constexpr uint32_t kLutBytes = 4096;
constexpr uint32_t kLutHeader = 28;
constexpr uint8_t kLutParameters[12] = {0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00};

// The device block read after the unit-ready check; false when refused or
// not completed (code 8).
bool ReadDeviceBlock(uint8_t (&block)[kDeviceBlock]) {
    CKvrExpScannerCtrl& c = App().command;
    std::memset(block, 0, sizeof block);
    c.Read(block, kDeviceBlock, 1);
    return !c.LastScopeRefused() && CheckLastCommand();
}

}  // namespace passthrough
}  // namespace devaccess

using devaccess::App;
using devaccess::CheckLastCommand;
using devaccess::Fail;
using devaccess::StartDeviceCommand;
using devaccess::TurSent;

RZTWC_API int32_t rztwc_SendASPI32Command(uint16_t handle, void* request) {
    using namespace plat::aspi;
    if (!devaccess::EnsureAspiLayer()) return -1;
    const devaccess::CScanner* r = devaccess::ScannerOf(handle);
    if (!r) {
        Fail(kRztwcUnknownHandle);
        return -1;
    }
    auto* srb = static_cast<SRB_ExecSCSICmd*>(request);
    if (!srb || srb->SRB_Cmd != SC_EXEC_SCSI_CMD) {
        Fail(kRztwcBadArgument);
        return -1;
    }
    devaccess::SelectScanner(r->hostAdapterId, r->targetId);
    srb->SRB_Status = 0;
    srb->SRB_HaStat = 0;
    srb->SRB_TargStat = 0;
    srb->SRB_HaId = r->hostAdapterId;
    srb->SRB_Target = r->targetId;
    srb->SRB_Lun = 0;
    App().command.ExecCallerSrb(srb);
    if (App().command.LastScopeRefused()) return 0;
    return (int32_t(srb->SRB_HaStat) << 16) | (int32_t(srb->SRB_Status) << 8) | srb->SRB_TargStat;
}

RZTWC_API int32_t rztwc_SendDiagnostic(uint16_t handle, const void* parameters, uint32_t length) {
    if (!StartDeviceCommand(handle)) return 0;
    if (!parameters || length == 0 || length > devaccess::passthrough::kListMax) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    const auto* bytes = static_cast<const uint8_t*>(parameters);
    std::vector<uint8_t> area(bytes, bytes + length);
    return devaccess::SendJudged(area.data(), length, 1) ? 1 : 0;
}

RZTWC_API int32_t rztwc_ReceiveDiagnosticResult(uint16_t handle, void* buffer, uint32_t length) {
    if (!StartDeviceCommand(handle)) return 0;
    if (!buffer || length == 0 || length > devaccess::passthrough::kListMax) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    std::vector<uint8_t> area(length);
    devaccess::CKvrExpScannerCtrl& c = App().command;
    c.ReceiveDiagnostic(area.data(), length, 1);
    if (c.LastScopeRefused()) return 0;
    std::memcpy(buffer, area.data(), length);  // also what a failed request left
    return CheckLastCommand();
}

RZTWC_API int32_t rztwc_PrepareDiagnostic(uint16_t handle) {
    if (!StartDeviceCommand(handle, false)) return 0;
    App().command.BeginDiagnosticMode();
    return 1;
}

RZTWC_API int32_t rztwc_CleanupDiagnostic(uint16_t handle) {
    if (!StartDeviceCommand(handle, false)) return 0;
    App().command.EndDiagnosticMode();
    return 1;
}

RZTWC_API int32_t rztwc_Send(uint16_t handle, const void* data, uint32_t length, uint32_t dataType) {
    using namespace devaccess::passthrough;
    if (!StartDeviceCommand(handle)) return 0;
    if (!data || length == 0) return Fail(kRztwcBadArgument);
    const bool settingField = (dataType & 0xFF) == 0x59;
    const uint32_t offset = settingField ? 89 : 70;
    // Nothing is written past the block's end.
    if (length > kDeviceBlock - offset) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    uint8_t block[kDeviceBlock];
    if (!ReadDeviceBlock(block)) return 0;
    std::memcpy(block + offset, data, length);
    devaccess::CKvrExpScannerCtrl& c = App().command;
    c.Send(block, kDeviceBlock, settingField ? 0x85 : dataType);
    return !c.LastScopeRefused() && CheckLastCommand();
}

RZTWC_API int32_t rztwc_Read(uint16_t handle, void* buffer) {
    using namespace devaccess::passthrough;
    if (!StartDeviceCommand(handle)) return 0;
    if (!buffer) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    uint8_t block[kDeviceBlock];
    if (!ReadDeviceBlock(block)) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    out[0] = block[71];
    out[1] = block[70];
    return 1;
}

RZTWC_API int32_t rztwc_SendLutData(uint16_t handle, const void* table, uint32_t length) {
    using namespace devaccess::passthrough;
    const devaccess::OperationScope operation;
    if (!StartDeviceCommand(handle)) return -1;
    // The caller's table is `length` bytes (0: the whole 4096-byte table, as
    // the panel's colour page passes it); no more of it is read, and a length
    // past the table's size is refused. A shorter table leaves the rest of
    // the block zero.
    if (!table || length > kLutBytes) {
        Fail(kRztwcBadArgument);
        return -1;
    }
    if (!TurSent()) return -1;
    std::vector<uint8_t> list(kLutHeader + kLutBytes, 0);
    std::memcpy(list.data(), "TPS THROUGH     ", 16);
    std::memcpy(list.data() + 16, kLutParameters, sizeof kLutParameters);
    std::memcpy(list.data() + kLutHeader, table, length == 0 ? kLutBytes : length);
    if (!devaccess::SendJudged(list.data(), static_cast<uint32_t>(list.size()), 0)) return -1;
    char reply[8] = {};
    App().command.ReceiveDiagnostic(reply, sizeof reply, 0);
    if (App().command.LastScopeRefused()) return -1;
    if (strnlen(reply, sizeof reply) != 4 || std::memcmp(reply, "GOOD", 4) != 0) return -2;
    devaccess::DebugMemoryCommuter(table, length);
    return 0;
}
