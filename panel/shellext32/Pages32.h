// The dialog procedures of the 32-bit generation's device pages.
#pragma once

#include "platform/com/PropSheet.h"

namespace shellext32 {

INT_PTR DiagnosisPageProc32(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DeviceInfoPageProc32(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DeviceSetPageProc32(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AboutPageProc32(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace shellext32
