// A small property-sheet host: a window with one tab per page and the OK,
// Cancel and Apply buttons, which takes the pages a sheet extension offers
// through its add-page callback and runs each page's dialog procedure:
// WM_INITDIALOG (lParam: the page's PROPSHEETPAGE) when the page is first
// shown, WM_PAINT when it paints, WM_NOTIFY with PSN_APPLY on OK or Apply,
// WM_TIMER for its timers and WM_DESTROY when the sheet closes. A page
// builds its controls into the window it is given (WidgetOfWindow) and
// talks to its sheet with SendSheetMessage / PostSheetMessage.
// OpenDeviceSheetExtensions loads the sheet extensions registered for a
// device class through the COM layer and lets them add their pages.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"
#include "platform/com/Com.h"
#include "platform/com/PropSheet.h"

#include <memory>

class QWidget;

namespace plat {

class PLAT_API PropertySheet {
public:
    explicit PropertySheet(const char* caption);
    // Closes the sheet when it is still open (Close).
    ~PropertySheet();
    PropertySheet(const PropertySheet&) = delete;
    PropertySheet& operator=(const PropertySheet&) = delete;

    // The add-page callback: `sheet` is the PropertySheet; TRUE when the
    // sheet took the page (it destroys the page handle when it closes),
    // FALSE for a null page or a closed sheet.
    static BOOL AddPage(HPROPSHEETPAGE page, LPARAM sheet);

    int PageCount() const;
    // The template id of page `index`; 0 for no such page.
    UINT PageTemplate(int index) const;
    // The window of page `index` once it was created; else null.
    HWND PageWindow(int index) const;
    // Shows the sheet with its first page (when it has one).
    void Show();
    // Creates page `index` when it was not yet and brings it to the front;
    // false for no such page or a closed sheet.
    bool SelectPage(int index);
    // PSBTN_APPLYNOW: PSN_APPLY to every created page, then Apply is
    // disabled; PSBTN_OK: the same, then Close; PSBTN_CANCEL: Close.
    // False for any other button or a closed sheet.
    bool PressButton(WPARAM button);
    // Whether the Apply button is enabled (a page sent PSM_CHANGED since
    // the last apply and no PSM_UNCHANGED).
    bool ApplyEnabled() const;
    bool IsOpen() const;
    // WM_DESTROY to every created page in order, then the page handles
    // are destroyed and the window is closed.
    void Close();
    // The sheet's window.
    QWidget* Window() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The widget of a page window of an open sheet; null for any other handle.
PLAT_API QWidget* WidgetOfWindow(HWND window);

// Sends a PSM_* message to the sheet of a page window and returns the
// answer (0 when the window is no page of an open sheet). PSM_CHANGED and
// PSM_UNCHANGED take the page window as wParam; PSM_PRESSBUTTON presses a
// button at once.
PLAT_API LRESULT SendSheetMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The same, handled once the calling event has returned; FALSE when the
// window is no page of an open sheet.
PLAT_API BOOL PostSheetMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// A timer of a page window: WM_TIMER with `id` reaches the page's dialog
// procedure every `ms` milliseconds until KillTimer. Returns id (non-zero)
// or 0 when the window is no page of an open sheet or id is 0.
PLAT_API UINT_PTR SetTimer(HWND page, UINT_PTR id, UINT ms);
PLAT_API BOOL KillTimer(HWND page, UINT_PTR id);

// Loads every property-sheet handler registered below
// HKEY_CLASSES_ROOT\CLSID\{deviceClass}\shellex\PropertySheetHandlers
// from its InprocServer32 module, initialises it with a data object that
// names the device (deviceName, UTF-8) and a WIA item of type itemType,
// and lets it add its pages to the sheet. Returns the number of handlers
// that could be loaded and initialised (an extension's AddPages result is
// its own: it may report a failure after adding pages); 0 when none is
// registered or none loads.
PLAT_API int OpenDeviceSheetExtensions(PropertySheet& sheet, REFCLSID deviceClass, const char* deviceName,
                                       LONG itemType);

}  // namespace plat
