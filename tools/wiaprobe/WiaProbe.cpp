/*
 * Tries to create the WIA device manager through COM, once at the start and then at the polling
 * interval, and logs failures when logging is on. RunWiaProbe holds a named mutex for its whole
 * run, reads the settings once, and creates a window whose close or destroy message sets an event.
 * Waiting on that event, with the interval as timeout, serves as both timer and message loop end.
 * A changed ini file therefore takes effect at the next start.
 */
#include "tools/wiaprobe/WiaProbe.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/com/Activation.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/wia/WiaDevMgr.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace wiaprobe {

namespace {

constexpr std::uintmax_t kLogLimitBytes = 102400;
constexpr plat::UINT kWmDestroy = 0x0002;
constexpr plat::UINT kWmClose = 0x0010;

std::string Ini(const std::string& folder) { return plat::JoinPath(folder, "wiaprobe.ini"); }

// The window of the probe: the messages that end it reach the loop through
// the quit event.
struct Window {
    plat::HANDLE quit = nullptr;
};

}  // namespace

Settings ReadSettings(const std::string& folder) {
    Settings s;
    const std::string ini = Ini(folder);
    s.pollingMs = plat::GetPrivateProfileInt("Env", "WiaPollingTime", 10000, ini.c_str());
    s.log = plat::GetPrivateProfileInt("Env", "LogMode", 0, ini.c_str()) != 0;
    return s;
}

// The line argument is a fixed number given by the caller, not a position in this source: 348 is
// printed as "(00348)".
void WriteLog(const Settings& settings, const std::string& folder, int line, const char* message) {
    if (!settings.log) return;
    const std::string path = plat::JoinPath(folder, "wiaprobe.log");
    std::error_code ec;
    // The size is tested before writing, so the log can pass the limit by one line: at 102400
    // bytes it still grows, at 102401 it is started over.
    const bool startOver = std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > kLogLimitBytes;
    // Binary mode keeps the CR LF as written; a Windows text stream would turn it into CR CR LF.
    std::ofstream out(path, std::ios::binary | (startOver ? std::ios::trunc : std::ios::app));
    if (!out) return;
    plat::SYSTEMTIME t{};
    plat::GetLocalTime(&t);
    char text[512];
    // A text-mode line of Windows: it ends in CR LF.
    std::snprintf(text, sizeof text, "[%02d/%02d/%04d %02d:%02d:%02d]\t%s(%05d):\t%s\r\n", t.wMonth, t.wDay, t.wYear,
                  t.wHour, t.wMinute, t.wSecond, ".\\BvWiaChecker", line, message);
    out << text;
}

// The mutex is created unowned and never waited on: its mere existence marks a probe in progress,
// so the handle stays open until the attempt is over. If it exists already, this round is skipped;
// if it cannot be created, the probe goes on without it.
void Probe(const Settings& settings, const std::string& folder) {
    plat::HANDLE exclusive = plat::CreateMutex(nullptr, plat::FALSE, kExclusiveMutex);
    if (!exclusive) {
        WriteLog(settings, folder, 348, "Failed CreateMutex(NULL) WIASTART");
    } else if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        WriteLog(settings, folder, 354, "Failed CreateMutex(ERROR_ALREADY_EXISTS) WIASTART");
        // CreateMutex returns a valid handle for an existing mutex too, and keeping it would hold
        // the name alive for later rounds.
        plat::CloseHandle(exclusive);
        return;
    }
    void* manager = nullptr;
    if (plat::FAILED(plat::CoCreateInstance(plat::CLSID_WiaDevMgr, nullptr, plat::CLSCTX_LOCAL_SERVER, plat::IID_IWiaDevMgr,
                                            &manager)) ||
        !manager)
        WriteLog(settings, folder, 374, "Failed CoCreateInstance(IID_IWiaDevMgr)");
    else
        static_cast<plat::IWiaDevMgr*>(manager)->Release();
    if (exclusive) plat::CloseHandle(exclusive);
}

int RunWiaProbe(const StartOptions& options) {
    // Only version 6.1 goes on; 6.0 or 10.0 leaves here with nothing created.
    if (options.osMajor != 6 || options.osMinor != 1) return 0;
    plat::HANDLE instance = plat::CreateMutex(nullptr, plat::FALSE, kClassName);
    if (!instance) return 0;
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(instance);
        return 0;
    }
    const Settings settings = ReadSettings(options.folder);
    if (plat::FAILED(plat::CoInitialize(nullptr))) {
        WriteLog(settings, options.folder, 172, "Failed CoInitialize()");
        plat::CloseHandle(instance);
        return 0;
    }
    // The hidden window (its class is registered with it): closing or
    // destroying it ends the message loop.
    Window window;
    // Manual reset: a close that arrives during a probe leaves the event set, and the next wait
    // ends the loop at once.
    window.quit = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    // Without the event no window is made, so both failures end in the same log message below.
    plat::HWND hwnd = window.quit ? plat::CreateMessageWindow(kClassName, kWindowTitle, nullptr,
                                                              [&window](plat::UINT message, plat::WPARAM, plat::LPARAM) {
                                                                  if (message == kWmClose || message == kWmDestroy)
                                                                      plat::SetEvent(window.quit);
                                                                  return plat::LRESULT{0};
                                                              })
                                  : nullptr;
    if (!hwnd) {
        WriteLog(settings, options.folder, 209, "Failed CreateWindow(NULL)");
    } else {
        // On creation: one probe, then the timer (id 50) when polling is on.
        Probe(settings, options.folder);
        // With an infinite wait the loop body never runs and the first probe is the only one.
        // Otherwise the time counts from the end of a probe: at 10000, one that takes 2 seconds is
        // followed by the next 12 seconds after it began.
        const plat::DWORD interval = settings.Periodic() ? settings.pollingMs : plat::INFINITE;
        while (plat::WaitForSingleObject(window.quit, interval) == plat::WAIT_TIMEOUT) Probe(settings, options.folder);
        // The window goes before the event is closed, since its handler may still set the event on
        // the destroy message.
        plat::DestroyWindow(hwnd);
    }
    if (window.quit) plat::CloseHandle(window.quit);
    plat::CloseHandle(instance);
    plat::CoUninitialize();
    return 0;
}

}  // namespace wiaprobe
