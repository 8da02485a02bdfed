// The device pages' dialog procedures as far as the pages are built: each
// follows the page protocol (device check at start, release at the end).
#include "panel/shellext/DevicePages.h"

#include "panel/shellext/PageSet.h"

namespace shellext {
namespace {

INT_PTR ProtocolOnly(DevicePageKind kind, plat::HWND window, UINT message) {
    PageRecord& r = PageRecordOf(kind);
    switch (message) {
    case WM_INITDIALOG:
        r.window = window;
        PreparePageDevice(&r, kind, window);
        return 1;
    case WM_DESTROY:
        ReleaseStiDevice();
        return 0;
    default:
        return 0;
    }
}

}  // namespace

INT_PTR DiagnosisPageProc(plat::HWND window, UINT message, WPARAM, LPARAM) {
    return ProtocolOnly(kPageDiagnosis, window, message);
}
INT_PTR DeviceInfoPageProc(plat::HWND window, UINT message, WPARAM, LPARAM) {
    return ProtocolOnly(kPageDeviceInfo, window, message);
}
INT_PTR DeviceSetPageProc(plat::HWND window, UINT message, WPARAM, LPARAM) {
    return ProtocolOnly(kPageDeviceSet, window, message);
}
INT_PTR AboutPageProc(plat::HWND window, UINT message, WPARAM, LPARAM) {
    return ProtocolOnly(kPageAbout, window, message);
}

int AddFeederSettingPage(plat::LPFNADDPROPSHEETPAGE, LPARAM) {
    return 0;  // the feeder page is not built yet: no page is offered
}

}  // namespace shellext
