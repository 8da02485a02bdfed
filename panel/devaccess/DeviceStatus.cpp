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
