// The dialog procedures of the four device pages.
#pragma once

#include "platform/com/PropSheet.h"

namespace shellext {

INT_PTR DiagnosisPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DeviceInfoPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DeviceSetPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AboutPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The Feeder Setting page of an image item: 1 when the page was offered
// and taken, 0 when none was added.
int AddFeederSettingPage(plat::HINSTANCE__* resourceModule, plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data);

// Window messages the page procedures answer.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_INITDIALOG = 0x0110;

}  // namespace shellext
