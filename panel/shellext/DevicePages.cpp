// The device pages' dialog procedures. Each follows the page protocol
// (device check at start, closing an unusable sheet at paint, release at
// the end); the Device Info and Device Set pages build their controls
// into the page window their sheet gives them.
#include "panel/shellext/DevicePages.h"

#include "panel/shellext/AboutPage.h"
#include "panel/shellext/DeviceInfoPage.h"
#include "panel/shellext/DiagnosisPage.h"
#include "panel/shellext/FeederSettingPage.h"
#include "panel/shellext/DeviceSetPage.h"
#include "panel/shellext/builds/LaterDeviceSetPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/builds/BuildPages.h"
#include "platform/ui/PropertySheet.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace shellext {

// State 0 is the one value the Device Info and Device Set pages accept. The Diagnosis page closes
// for 1 alone, so it stays open at 2, which StartDeviceInfoPage sets for a device that is not
// online.
bool ClosesSheetAtPaint(int kind, int deviceState) {
    switch (kind) {
    case kPageDeviceInfo:
    case kPageDeviceSet:
        return deviceState != 0;
    case kPageDiagnosis:
        return deviceState == 1;
    default:
        return false;
    }
}

void CloseSheetAtPaint(plat::HWND window, int kind, int deviceState) {
    if (ClosesSheetAtPaint(kind, deviceState))
        plat::PostSheetMessage(window, plat::PSM_PRESSBUTTON, plat::PSBTN_CANCEL, 0);
}

void EmbedPageWidget(plat::HWND window, QWidget* page) {
    QWidget* host = plat::WidgetOfWindow(window);
    if (!host) return;
    // A widget can hold one layout, so an existing one is reused. Adding page to it makes host the
    // Qt parent of page.
    auto* layout = host->layout() ? host->layout() : new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

namespace {

INT_PTR ProtocolOnly(DevicePageKind kind, plat::HWND window, UINT message) {
    PageRecord& r = PageRecordOf(kind);
    return RunPageProtocol(
        kind, ThePageSet().deviceState, window, message,
        [&r, kind, window] {
            // The window goes into the record before the device is prepared, as PreparePageDevice
            // receives that same record.
            r.window = window;
            PreparePageDevice(&r, kind, window);
        },
        [] { ReleaseStiDevice(); });
}

// The function-local statics here and below hold a page from WM_INITDIALOG to WM_DESTROY, so there
// is one page of each kind at a time, and a second WM_INITDIALOG replaces the first page.
std::unique_ptr<DeviceSetPage>& TheDeviceSetPage() {
    static std::unique_ptr<DeviceSetPage> page;
    return page;
}
std::unique_ptr<AboutPage>& TheAboutPage() {
    static std::unique_ptr<AboutPage> page;
    return page;
}
std::unique_ptr<DiagnosisPage>& TheDiagnosisPage() {
    static std::unique_ptr<DiagnosisPage> page;
    return page;
}
std::unique_ptr<QWidget>& TheDeviceInfoWidget() {
    static std::unique_ptr<QWidget> widget;
    return widget;
}

}  // namespace

INT_PTR DiagnosisPageProc(plat::HWND window, UINT message, WPARAM, LPARAM) {
    // A window without a Qt widget cannot host the controls, so just the device protocol runs for
    // it. The Device Info, Device Set and About procedures start the same way.
    if (!plat::WidgetOfWindow(window)) return ProtocolOnly(kPageDiagnosis, window, message);
    auto& page = TheDiagnosisPage();
    switch (message) {
    case WM_INITDIALOG:
        page = std::make_unique<DiagnosisPage>();
        EmbedPageWidget(window, page->Widget());
        page->Start(window);
        return 1;
    case WM_DESTROY:
        page.reset();
        ReleaseStiDevice();
        return 0;
    default:
        return ProtocolOnly(kPageDiagnosis, window, message);
    }
}

INT_PTR DeviceInfoPageProc(plat::HWND window, UINT message, WPARAM, LPARAM) {
    if (!plat::WidgetOfWindow(window)) return ProtocolOnly(kPageDeviceInfo, window, message);
    auto& widget = TheDeviceInfoWidget();
    switch (message) {
    case WM_INITDIALOG:
        widget = CreateDeviceInfoPageWidget();
        EmbedPageWidget(window, widget.get());
        // The result is not used here: a device that is not online leaves deviceState at 2, and
        // the page simply keeps an unfilled list.
        StartDeviceInfoPage(widget.get());
        // StartDeviceInfoPage stored the owner handle it got from the widget; the record has to
        // end up with the page window itself, as ProtocolOnly stores it.
        PageRecordOf(kPageDeviceInfo).window = window;
        return 1;
    case WM_DESTROY:
        // The widget is also a Qt child of the host window's widget. Deleting it here takes it off
        // that parent's list of children, so the parent will not delete it a second time.
        widget.reset();
        ReleaseStiDevice();
        return 0;
    default:
        return ProtocolOnly(kPageDeviceInfo, window, message);
    }
}

namespace {

// The Device Set page of a later build.
INT_PTR LaterDeviceSetPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static std::unique_ptr<LaterDeviceSetPage> page;
    switch (message) {
    case WM_INITDIALOG:
        page = std::make_unique<LaterDeviceSetPage>();
        page->HostIn(window);
        EmbedPageWidget(window, page->Widget());
        page->Start();
        return 1;
    case plat::WM_NOTIFY:
        if (page && lParam) {
            const auto* header = reinterpret_cast<const plat::NMHDR*>(lParam);
            // Each notification reaches OnNotify with its control id, and for PSN_APPLY this comes
            // before Apply. A zero lParam carries no header and is skipped.
            page->OnNotify(static_cast<int>(header->idFrom));
            if (header->code == plat::PSN_APPLY) page->Apply();
        }
        return 0;
    case plat::WM_TIMER:
        if (page) page->OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_DESTROY:
        // End needs the live page, so it runs before the reset. Without an earlier WM_INITDIALOG
        // there is no page to end.
        if (page) page->End();
        page.reset();
        return 0;
    default:
        return ProtocolOnly(kPageDeviceSet, window, message);
    }
}

}  // namespace

INT_PTR DeviceSetPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!plat::WidgetOfWindow(window)) return ProtocolOnly(kPageDeviceSet, window, message);
    // Has to give the same answer for the whole life of a page: the two branches keep their page
    // in separate statics, so WM_DESTROY must reach the branch that handled WM_INITDIALOG.
    if (HasLaterDeviceSetPage()) return LaterDeviceSetPageProc(window, message, wParam, lParam);
    auto& page = TheDeviceSetPage();
    switch (message) {
    case WM_INITDIALOG:
        page = std::make_unique<DeviceSetPage>();
        page->HostIn(window);
        EmbedPageWidget(window, page->Widget());
        page->Start();
        return 1;
    case plat::WM_NOTIFY:
    case plat::WM_TIMER:
        return ForwardApplyAndTimers(page.get(), message, wParam, lParam);
    case WM_DESTROY:
        if (page) page->End();
        page.reset();
        return 0;
    default:
        return ProtocolOnly(kPageDeviceSet, window, message);
    }
}

INT_PTR AboutPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (!plat::WidgetOfWindow(window)) return ProtocolOnly(kPageAbout, window, message);
    auto& page = TheAboutPage();
    switch (message) {
    case WM_INITDIALOG:
        page = std::make_unique<AboutPage>();
        EmbedPageWidget(window, page->Widget());
        page->Start(window);
        return 0;
    case plat::WM_TIMER:
        // The pointer is null before WM_INITDIALOG and after WM_DESTROY, so a timer message
        // outside that span is ignored.
        if (page) page->OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_DESTROY:
        page.reset();
        ReleaseStiDevice();
        return 0;
    default:
        return 0;  // the About page never closes the sheet
    }
}

int AddFeederSettingPage(plat::HINSTANCE__* resourceModule, plat::LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    static plat::PROPSHEETPAGE description;
    // The WIA 2.0 builds describe the page with 104 bytes.
    const DWORD size = ThePages().wia2 ? 104 : 88;
    description = plat::PROPSHEETPAGE{size, 0, resourceModule, 1028, &FeederSettingPageProc, data, "Feeder Setting"};
    plat::HPROPSHEETPAGE page = plat::CreatePropertySheetPage(&description);
    if (!page) return 0;
    // Until addPage accepts the handle it belongs to this function, so a null callback or a
    // refusal has to destroy it here; after that it belongs to the sheet.
    if (!addPage || !addPage(page, data)) {
        plat::DestroyPropertySheetPage(page);
        return 0;
    }
    return 1;
}

}  // namespace shellext
