// The dialog procedures of the four device pages.
#pragma once

#include "platform/com/PropSheet.h"

class QWidget;

namespace shellext {

INT_PTR DiagnosisPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DeviceInfoPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DeviceSetPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AboutPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The Feeder Setting page of an image item: 1 when the page was offered
// and taken, 0 when none was added.
int AddFeederSettingPage(plat::HINSTANCE__* resourceModule, plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data);

// Puts a page's widget into the sheet's page window.
void EmbedPageWidget(plat::HWND window, QWidget* page);

// Whether a device page of this kind (1 Diagnosis, 2 Device Info, 3 Device
// Set, 4 About) closes its sheet at paint: Device Info and Device Set
// whenever the device state is not 0, Diagnosis when it is 1, About never.
bool ClosesSheetAtPaint(int kind, int deviceState);
// The sheet's Cancel pressed when the page closes it at paint.
void CloseSheetAtPaint(plat::HWND window, int kind, int deviceState);

// Window messages the page procedures answer.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_INITDIALOG = 0x0110;

// The page protocol of a device page: at WM_INITDIALOG prepare() (1), at
// WM_PAINT the sheet closed where the device state asks for it, at
// WM_DESTROY release(); 0 for any other message.
template <class Prepare, class Release>
INT_PTR RunPageProtocol(int kind, int deviceState, plat::HWND window, UINT message, Prepare prepare, Release release) {
    switch (message) {
    case WM_INITDIALOG:
        prepare();
        return 1;
    case WM_PAINT:
        CloseSheetAtPaint(window, kind, deviceState);
        return 0;
    case WM_DESTROY:
        release();
        return 0;
    default:
        return 0;
    }
}

// The sheet's Apply (PSN_APPLY in a WM_NOTIFY) and the page's timers
// (WM_TIMER), which the Device Set pages of every build answer alike,
// passed to a page that has started (to none before).
template <class Page>
INT_PTR ForwardApplyAndTimers(Page* page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!page) return 0;
    if (message == plat::WM_NOTIFY && lParam && reinterpret_cast<const plat::NMHDR*>(lParam)->code == plat::PSN_APPLY)
        page->Apply();
    else if (message == plat::WM_TIMER)
        page->OnTimer(static_cast<UINT_PTR>(wParam));
    return 0;
}

}  // namespace shellext
