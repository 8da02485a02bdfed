// Property-sheet pages as a sheet extension hands them to its host: a page
// description (resource module, dialog template id, dialog procedure and
// the page's parameter), the page handle the host owns once it accepted the
// page, and the host's add-page callback.
#pragma once

#include "platform/base/Types.h"

#include <new>

namespace plat {

struct HWND__;
struct HINSTANCE__;
using HWND = HWND__*;

using DLGPROC = INT_PTR (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct PROPSHEETPAGE {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE__* hInstance;  // the module the template and strings come from
    UINT templateId;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    // The caption of the page's tab, which a dialog template would carry;
    // null: the sheet names the tab by the template id.
    const char* pszTitle = nullptr;
};

// A created page: a copy of its description.
struct PropSheetPageObject {
    PROPSHEETPAGE page;
};
using HPROPSHEETPAGE = PropSheetPageObject*;

// The host's callback: TRUE when it took the page (it then destroys it).
using LPFNADDPROPSHEETPAGE = BOOL (*)(HPROPSHEETPAGE page, LPARAM data);

inline HPROPSHEETPAGE CreatePropertySheetPage(const PROPSHEETPAGE* page) {
    if (!page || !page->pfnDlgProc) return nullptr;
    return new (std::nothrow) PropSheetPageObject{*page};
}

inline BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    if (!page) return FALSE;
    delete page;
    return TRUE;
}

// Messages a page sends or posts to its sheet (SendSheetMessage,
// PostSheetMessage of platform/ui/PropertySheet.h).
inline constexpr UINT PSM_CHANGED = 0x0400 + 104;    // wParam: the page window
inline constexpr UINT PSM_UNCHANGED = 0x0400 + 109;  // wParam: the page window
inline constexpr UINT PSM_PRESSBUTTON = 0x0400 + 113;
inline constexpr WPARAM PSBTN_OK = 3;
inline constexpr WPARAM PSBTN_APPLYNOW = 4;
inline constexpr WPARAM PSBTN_CANCEL = 5;

// Messages the sheet sends to a page's dialog procedure.
inline constexpr UINT WM_NOTIFY = 0x004E;  // lParam: an NMHDR
inline constexpr UINT WM_TIMER = 0x0113;   // wParam: the timer id

// The head of a notification; for the sheet's notifications idFrom is 0
// and hwndFrom the sheet.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
// The sheet's Apply (OK or Apply pressed): sent to every created page.
inline constexpr UINT PSN_APPLY = 0u - 202u;

}  // namespace plat
