// Minimal form of the settings GUI library (see the header).
#include "gui/twsourcegui/TwsourceGui.h"

#include "platform/ui/ProgressWindow.h"

#include "platform/base/Paths.h"
#include "platform/kernel/FileMapping.h"
#include "platform/module/Module.h"

#include <cstdio>
#include <new>
#include <string>
#include <unistd.h>

namespace {
SourceFunctions g_source{};
// The title of the source's windows.
constexpr char kTitle[] = "Drevin IP";
}  // namespace

void SetSourceFunctions(const SourceFunctions& functions) { g_source = functions; }

CTWAIN_UI::CTWAIN_UI(CTWAINDS_Vondra* source) : m_Source(source), m_Displayed(false), m_Progress(nullptr) {}
CTWAIN_UI::~CTWAIN_UI() { HideCancelDialog(); }

int CTWAIN_UI::DisplayTWAINGUI(uint16_t showUI, void*, int settingsOnly, int, int) {
    // Without a window to show, the object only gets ready for the scan's
    // progress indicator (shown by ShowCancelDialog): nothing is missing.
    return showUI == 0 && settingsOnly == 0 ? 0 : 1;
}
void CTWAIN_UI::DestroyTWAINGUI() {
    HideCancelDialog();
    m_Displayed = false;
}
void CTWAIN_UI::Cancel() {}
void CTWAIN_UI::Scan() {}
void CTWAIN_UI::SaveA() {}
void CTWAIN_UI::HideCancelDialog() {
    if (m_Progress) plat::CloseProgressWindow(static_cast<plat::HWND>(m_Progress));
    m_Progress = nullptr;
}
bool CTWAIN_UI::processEvent(TW_EVENT*) { return false; }
void CTWAIN_UI::CancelScan() { HideCancelDialog(); }
void* CTWAIN_UI::ShowCancelDialog() {
    HideCancelDialog();
    CTWAINDS_Vondra* source = m_Source;
    m_Progress = plat::ShowProgressWindow(kTitle, "Now Scanning", true, [source] {
        if (g_source.setCancelFlg) g_source.setCancelFlg(source, true);
    });
    return m_Progress;
}
void CTWAIN_UI::ShowPreviewingDialog() {
    HideCancelDialog();
    m_Progress = plat::ShowProgressWindow(kTitle, "Now Scanning", false, nullptr);
}
void CTWAIN_UI::ActivateCancelDialog() {
    if (m_Progress) plat::ActivateProgressWindow(static_cast<plat::HWND>(m_Progress));
}
SELECT_SCAN_MODE CTWAIN_UI::ExecScanModeDialog() { return SELECT_SCAN_CANCEL; }
void CTWAIN_UI::SetPageNo(int page) {
    if (m_Progress) plat::SetProgressWindowLine(static_cast<plat::HWND>(m_Progress), ("Page: " + std::to_string(page)).c_str());
}
void CTWAIN_UI::SetEnabledWhileScanning(bool) {}
void CTWAIN_UI::CloseAssistedScan() {}
bool CTWAIN_UI::ExecCustomMessageBox() { return false; }
void* CTWAIN_UI::GetCurrentHandle() { return nullptr; }
bool CTWAIN_UI::Connect(AssistScanThread*) { return false; }

namespace {
// The marker of this process. Its handle is closed when the library unloads
// (it stays loaded until the process ends), so that the marker goes with it.
struct Marker {
    plat::HANDLE handle = nullptr;
    ~Marker() {
        if (handle) plat::CloseHandle(handle);
    }
} g_marker;
}  // namespace

extern "C" TWSOURCEGUI_API int loadQtCommonDll() {
    char name[64];
    std::snprintf(name, sizeof name, "twsourcegui_FileMapping_QtLib%d", static_cast<int>(getpid()));
    if (plat::HANDLE existing = plat::OpenFileMapping(plat::FILE_MAP_READ, plat::FALSE, name)) {
        plat::CloseHandle(existing);
        return 0;
    }
    // One more reference to this library from the installation folder keeps
    // it (and, later, its toolkit) loaded for the life of the process.
    const std::string self = plat::JoinPath(plat::ThisModuleFolder(), "twsourcegui.dll");
    if (!plat::LoadLibraryExA(self.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH)) return 0;
    g_marker.handle = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, 1, name);
    return g_marker.handle ? 1 : 0;
}

extern "C" TWSOURCEGUI_API CTWAIN_UI* CreateUI(CTWAINDS_Vondra* source) { return new (std::nothrow) CTWAIN_UI(source); }

extern "C" TWSOURCEGUI_API void DestroyUI(CTWAIN_UI* ui) { delete ui; }
