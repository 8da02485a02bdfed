// The scanner's 8-byte status record (buttons, hopper, cover): the vendor
// status read 0xC2.
#include "panel/devaccess/DevAccess.h"

#include "panel/devaccess/DevAccessApp.h"
#include "panel/devaccess/Scanners.h"

#include <cstring>

RZTWC_API int32_t rztwc_GetStatus(uint16_t handle, void* buffer) {
    devaccess::App().keptError = kRztwcNoError;
    if (!devaccess::EnsureAspiLayer()) return 0;
    const devaccess::CScanner* r = devaccess::ScannerOf(handle);
    if (!r) return devaccess::Fail(kRztwcUnknownHandle);
    if (!buffer) return devaccess::Fail(kRztwcBadArgument);
    std::memset(buffer, 0, 8);
    devaccess::SelectScanner(r->hostAdapterId, r->targetId);
    const devaccess::OperationScope operation;
    devaccess::App().command.GetStatus(buffer, 8);
    if (devaccess::App().command.LastScopeRefused()) return 0;
    return devaccess::CheckLastCommand();
}

namespace {

// "ERROR LOG       " with its parameters, then `length` answer bytes.
int32_t DeviceStatusErrorLog(uint16_t handle, const uint8_t* parameters, uint32_t count, void* answer,
                             uint32_t length) {
    devaccess::App().keptError = kRztwcNoError;
    if (!devaccess::EnsureAspiLayer()) return 0;
    const devaccess::CScanner* r = devaccess::ScannerOf(handle);
    if (!r) return devaccess::Fail(kRztwcUnknownHandle);
    if (!answer || length == 0) return devaccess::Fail(kRztwcBadArgument);
    devaccess::SelectScanner(r->hostAdapterId, r->targetId);
    uint8_t list[16 + 5] = {'E', 'R', 'R', 'O', 'R', ' ', 'L', 'O', 'G', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::memcpy(list + 16, parameters, count);
    devaccess::CKvrExpScannerCtrl& c = devaccess::App().command;
    const devaccess::OperationScope operation;
    c.TestUnitReady();
    if (c.LastScopeRefused()) return 0;
    c.SendDiagnostic(list, 16 + count, 0);
    if (c.LastScopeRefused() || !devaccess::CheckLastCommand()) return 0;
    c.ReceiveDiagnostic(answer, length, 0);
    return !c.LastScopeRefused() && devaccess::CheckLastCommand();
}

}  // namespace

RZTWC_API int32_t rztwc_GetErrorCodeLength(uint16_t handle, uint16_t* count) {
    if (!count) return devaccess::Fail(kRztwcBadArgument);
    const uint8_t parameters[1] = {0x02};
    return DeviceStatusErrorLog(handle, parameters, 1, count, 2);
}

RZTWC_API int32_t rztwc_GetErrorCodeData(uint16_t handle, void* buffer, uint32_t count) {
    count &= 0xFFFF;
    if (!buffer || count == 0) return devaccess::Fail(kRztwcBadArgument);
    const uint8_t parameters[5] = {0x82, 0x00, 0x00, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    return DeviceStatusErrorLog(handle, parameters, 5, buffer, (16 * count) & 0xFFFF);
}
