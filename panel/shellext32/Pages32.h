// The dialog procedures of the 32-bit generation's device pages.
#pragma once

#include "panel/shellext32/PageSet32.h"
#include "platform/com/PropSheet.h"

class QWidget;

namespace shellext32 {

INT_PTR DiagnosisPageProc32(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DeviceInfoPageProc32(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DeviceSetPageProc32(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AboutPageProc32(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);


// The page protocol: the device check at WM_INITDIALOG, closing an
// unusable sheet at WM_PAINT, the release at WM_DESTROY.
INT_PTR PageProtocol32(DevicePageKind kind, plat::HWND window, UINT message);

}  // namespace shellext32
