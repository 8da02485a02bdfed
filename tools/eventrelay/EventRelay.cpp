#include "tools/eventrelay/EventRelay.h"

#include "tools/eventrelay/HardwareErrorLog.h"

#include "minidriver/zimrasti/ErpLot6Notice.h"
#include "panel/panelapp/AgentWindowTitle.h"

#include "platform/base/Paths.h"
#include "platform/base/Security.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/Shell.h"
#include "platform/window/Window.h"

#include <cstdlib>
#include <cstring>

namespace eventrelay {

namespace {

using errorguide::RecordByte;
using errorguide::RecordU32;

constexpr WORD kCreateNewEventCommand = 1000;

// Events any process of the session may set, as the relay's peers expect.
struct OpenToAll {
    plat::SECURITY_DESCRIPTOR sd{};
    plat::SECURITY_ATTRIBUTES sa{};
    bool ok = false;
    OpenToAll() {
        ok = plat::InitializeSecurityDescriptor(&sd, plat::SECURITY_DESCRIPTOR_REVISION) &&
             plat::SetSecurityDescriptorDacl(&sd, plat::TRUE, nullptr, plat::FALSE);
        sa = {sizeof sa, &sd, plat::FALSE};
    }
};

bool StartsWithNoCase(const char* text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return std::strlen(text) >= n && plat::EqualsNoCase(std::string_view(text, n), prefix);
}

}  // namespace

void CMyCommandLineInfo::ParseParam(const char* param) {
    if (!param || !StartsWithNoCase(param, "NINFO")) return;
    const char* equals = std::strchr(param, '=');
    if (!equals) return;
    notificationMask = std::atoi(equals + 1);
}

void CMyCommandLineInfo::ParseCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* token = argv[i];
        if (token && (*token == '/' || *token == '-')) ++token;
        ParseParam(token);
    }
}

NotificationAdapter::NotificationAdapter(const void* data, uint32_t size) : errorguide::RztNotification{} {
    errorguide::CopyRecord(static_cast<errorguide::RztNotification*>(this), sizeof(errorguide::RztNotification), data,
                           size);
}

CEventDlg::CEventDlg(int mask, std::string programFolder) : mask_(mask), programFolder_(std::move(programFolder)) {}

CEventDlg::~CEventDlg() {
    if (window_) plat::DestroyWindow(window_);
    if (launchEvent_) plat::CloseHandle(launchEvent_);
    if (powerOffEvent_) plat::CloseHandle(powerOffEvent_);
}

bool CEventDlg::Create() {
    // Set up before the window can be found, so that no record meets a
    // relay without its listener name.
    OnInitDialog();
    // The window layer registers the class together with its first window.
    window_ = plat::CreateCopyDataMessageWindow(
        errorguide::kRelayWindowClass, kRelayCaption,
        [this](plat::HWND from, const plat::COPYDATASTRUCT& data) -> plat::LRESULT {
            return static_cast<plat::LRESULT>(OnCopyData(from, data));
        },
        [this](plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) -> plat::LRESULT {
            return static_cast<plat::LRESULT>(OnMessage(message, wParam, lParam));
        });
    return window_ != nullptr;
}

void CEventDlg::OnInitDialog() {
    // The window is never shown and has no taskbar button; its system-menu
    // item 16 is the about box (OnMessage).
    std::lock_guard<std::mutex> hold(lock_);
    OpenToAll security;
    const void* sa = security.ok ? &security.sa : nullptr;
    launchEvent_ = plat::CreateEvent(sa, plat::TRUE, plat::FALSE, kLaunchEvent);
    powerOffEvent_ = plat::CreateEvent(sa, plat::TRUE, plat::FALSE, zimrasti::kErpEventName);
    timerRunning_ = launchEvent_ && powerOffEvent_;
    if (!timerRunning_) {
        // Without both there is no panel start and no power-off relay.
        for (void** e : {&launchEvent_, &powerOffEvent_}) {
            if (*e) plat::CloseHandle(*e);
            *e = nullptr;
        }
    }
    char name[260] = {};
    plat::GetPrivateProfileString("Common", "WindowName", kDefaultWindowName, name, sizeof name,
                                  plat::JoinPath(programFolder_, "eventrelay.ini").c_str());
    windowName_ = name;
}

bool CEventDlg::Destroyed() const {
    std::lock_guard<std::mutex> hold(lock_);
    return destroyed_;
}

std::string CEventDlg::PanelToolPath() {
    // The tree keeps the operation panel in its own folder of the Windows
    // folder (bin/panel); the shell maps the program's Windows name.
    return plat::JoinPath(plat::SystemWindowsFolder(), "panel/panelapp.exe");
}

void CEventDlg::Forward(plat::HWND to, const plat::COPYDATASTRUCT& data) const {
    if (to) plat::SendCopyDataTimeout(to, window_, data, kForwardTimeoutMs, nullptr);
}

void CEventDlg::ForwardToRegistered(const plat::COPYDATASTRUCT& data) {
    const NotificationAdapter form(data.lpData, data.cbData);
    const int kind = form.statusKind;
    bool send = false;
    if (!jobOpen_) {
        if (kind == errorguide::kStatusJobStart && (mask_ & 1)) send = true, jobOpen_ = 1;
    } else if (kind == errorguide::kStatusJobStart) {
        send = (mask_ & 1) != 0;
    } else if (kind == errorguide::kStatusPageCount) {
        send = (mask_ & 2) != 0;
    } else if (kind == errorguide::kStatusValue) {
        send = (mask_ & 8) != 0;
    } else if (kind == errorguide::kStatusJobEnd && (mask_ & 4)) {
        send = true;
        jobOpen_ = 0;
    }
    // A window that died since it registered fails the send silently.
    if (send) Forward(reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(registeredWindow_)), data);
}

intptr_t CEventDlg::OnCopyData(plat::HWND, const plat::COPYDATASTRUCT& data) {
    std::lock_guard<std::mutex> hold(lock_);
    const void* p = data.lpData;
    const uint32_t size = data.cbData;
    const uint32_t identify = RecordU32(p, size, 16);
    const plat::HWND agent = plat::FindWindow(nullptr, AgentWindowTitle);
    const plat::HWND iniWindow = plat::FindWindow(nullptr, windowName_.c_str());

    // Bookkeeping of the job for the agent and the INI window, whatever the mask.
    if (identify == errorguide::kStatusTag) {
        const int32_t kind = static_cast<int32_t>(RecordU32(p, size, 20));
        if (kind == errorguide::kStatusJobStart) {
            savedPageCount_ = 0;
        } else if (kind == errorguide::kStatusPageCount) {
            savedPageCount_ = static_cast<int32_t>(RecordU32(p, size, 24));
        } else if (kind == errorguide::kStatusJobEnd) {
            errorguide::CopyRecord(&jobEndCopy_, sizeof jobEndCopy_, p, size);
            jobEndCopy_.statusValue = savedPageCount_;
            const plat::COPYDATASTRUCT end{errorguide::kStatusTag, errorguide::kStatusFormSize, &jobEndCopy_};
            Forward(agent, end);
            Forward(iniWindow, end);
        }
    }
    if (identify == errorguide::kRegistrationTag) {
        registeredWindow_ = RecordU32(p, size, 20);
        return 1;
    }
    if (registeredWindow_ != 0 && identify == errorguide::kStatusTag) ForwardToRegistered(data);

    if (const plat::HWND guide = plat::FindWindow(errorguide::kGuideWindowClass, nullptr)) {
        if (!p) return 0;
        Forward(guide, data);
        if (size != errorguide::kErrorFormSize) return 0;
    }
    const uint8_t errorClass = RecordByte(p, size, 20);
    if ((RecordByte(p, size, 16) & 1) || !(errorClass & 0x80))
        Forward(plat::FindWindow(kPtEventClass, nullptr), data);
    const bool codes = (errorClass & 0x7F) || RecordByte(p, size, 21) || RecordByte(p, size, 22) ||
                       RecordByte(p, size, 23);
    if (agent && codes) Forward(agent, data);
    Forward(iniWindow, data);
    LogHardwareError(p, size);
    return 0;
}

void CEventDlg::OnTimer() {
    bool panelFailed = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!timerRunning_ || destroyed_) return;
        const plat::HANDLE events[2] = {launchEvent_, powerOffEvent_};
        const DWORD which = plat::WaitForMultipleObjects(2, events, plat::FALSE, 0);
        if (which == plat::WAIT_OBJECT_0) {
            plat::ResetEvent(launchEvent_);
            const INT_PTR started =
                plat::ShellExecuteA(nullptr, "open", panelToolPath.c_str(), "/TOOL", ".", 1 /* SW_SHOWNORMAL */);
            panelFailed = started <= 32;
        } else if (which == plat::WAIT_OBJECT_0 + 1) {
            // The writer resets this event itself once its wait is over.
            RelayPowerOffNotice();
        }
    }
    // Shown outside the lock: records go on arriving while the box is up.
    if (Host* host = host_.load(); panelFailed && host) host->ShowMessage("Cannot run Dialvane");
}

void CEventDlg::RelayPowerOffNotice() {
    uint8_t notice[errorguide::kPowerOffSize] = {};
    bool present = false;
    if (plat::HANDLE mapping = plat::OpenFileMapping(plat::FILE_MAP_ALL_ACCESS, plat::FALSE, zimrasti::kErpMapName)) {
        if (const void* view = plat::MapViewOfFile(mapping, plat::FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
            std::memcpy(notice, view, sizeof notice);
            plat::UnmapViewOfFile(view);
            present = true;
        }
        plat::CloseHandle(mapping);
    }
    if (plat::HANDLE end = plat::OpenEvent(plat::EVENT_MODIFY_STATE, plat::FALSE, zimrasti::kErpEndEventName)) {
        plat::SetEvent(end);
        plat::CloseHandle(end);
    }
    if (!present) return;
    if (const plat::HWND guide = plat::FindWindow(errorguide::kGuideWindowClass, nullptr)) {
        const plat::COPYDATASTRUCT data{errorguide::kPowerOffTag, errorguide::kPowerOffSize, notice};
        plat::SendCopyDataTimeout(guide, nullptr, data, kForwardTimeoutMs, nullptr);
    }
}

intptr_t CEventDlg::OnMessage(unsigned message, uintptr_t wParam, intptr_t) {
    if (message == plat::WM_CLOSE) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            destroyed_ = true;
        }
        if (Host* host = host_.load()) host->RequestQuit();
    } else if (message == plat::WM_SYSCOMMAND) {
        if (Host* host = host_.load(); host && (wParam & 0xFFF0) == kAboutCommand) host->ShowAbout();
    } else if (message == plat::WM_COMMAND && (wParam & 0xFFFF) == kCreateNewEventCommand) {
        // The hidden "Create New Event" button does nothing.
    }
    return 0;
}

}  // namespace eventrelay
