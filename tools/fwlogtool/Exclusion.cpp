#include "tools/fwlogtool/Exclusion.h"

#include "tools/fwlogtool/ErrorReporter.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/Errors.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/window/Window.h"

#include <cstring>
#include <thread>

namespace fwlogtool {

namespace {

plat::HANDLE g_romUpMutex = nullptr;
plat::HWND g_captureWindow = nullptr;

constexpr unsigned kWaitMs = 100;
constexpr plat::UINT kWmClose = 0x0010;

void Wait(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void Put32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Closes the application whose window is found by class or title: up to 101
// close messages, 100 ms apart. False when it is still there.
bool CloseApplication(const char* windowClass, const char* title) {
    for (int sent = 0; sent <= 100; ++sent) {
        plat::HWND window = plat::FindWindow(windowClass, title);
        if (!window) return true;
        plat::PostMessage(window, kWmClose, 0, 0);
        Wait(kWaitMs);
    }
    return plat::FindWindow(windowClass, title) == nullptr;
}

bool NotTerminate(const char* key) {
    return plat::GetPrivateProfileInt("Not Terminate", key, 0, Settings().iniPath.c_str()) == 1;
}

}  // namespace

int CreateRomUpMutex() {
    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::FALSE, kRomUpMutexName);
    if (!mutex) return 0;
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(mutex);
        return 2;
    }
    g_romUpMutex = mutex;
    return 1;
}

void CloseRomUpMutex() {
    if (g_romUpMutex) plat::CloseHandle(g_romUpMutex);
    g_romUpMutex = nullptr;
}

bool IsAgentIdle() {
    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::FALSE, kAgentMutexName);
    if (!mutex) return false;
    const bool existed = plat::GetLastError() == plat::ERROR_ALREADY_EXISTS;
    plat::CloseHandle(mutex);
    return !existed;
}

void BuildCaptureRecord(unsigned request, unsigned char (&record)[kCaptureRecordSize]) {
    std::memset(record, 0, sizeof record);
    Put32(record + 0, request);
    Put32(record + 8, 10);
    std::memcpy(record + 12, "fwlogtool", 9);
    Put32(record + 112, 1);
    Put32(record + 116, plat::GetCurrentProcessId());
}

int CloseScannerApplications() {
    int tries = 0;
    for (;;) {
        const int created = CreateRomUpMutex();
        if (created == 0) {
            ShowErrorMessage(5010);
            return 0;
        }
        if (created == 1) break;
        Wait(kWaitMs);
        if (++tries > 100) {
            ShowErrorMessage(5001);
            return 0;
        }
    }
    while (!IsAgentIdle()) {
        Wait(kWaitMs);
        if (++tries > 1200) {
            ShowErrorMessage(5001);
            return 0;
        }
    }
    struct Application {
        const char* windowClass;
        const char* title;
        const char* notTerminateKey;
    };
    static const Application kApplications[] = {
        {kManagerWindowClass, nullptr, "Brevik Manager"},
        {kPartnerManagerWindowClass, nullptr, "Brevik Manager Halvex Edition"},
        {nullptr, kWifiToolWindowTitle, nullptr},
    };
    for (const Application& app : kApplications) {
        if (app.notTerminateKey && NotTerminate(app.notTerminateKey)) continue;
        if (!CloseApplication(app.windowClass, app.title)) {
            ShowErrorMessage(5012);
            return 0;
        }
    }
    g_captureWindow = plat::FindWindow(kCaptureAppWindowClass, nullptr);
    if (g_captureWindow) {
        unsigned char record[kCaptureRecordSize];
        BuildCaptureRecord(1, record);
        const plat::COPYDATASTRUCT data{0, kCaptureRecordSize, record};
        bool released = false;
        for (int sent = 0; sent < 101 && !released; ++sent) {
            plat::LRESULT answer = -1;
            if (!plat::SendCopyDataTimeout(g_captureWindow, nullptr, data, 5000, &answer)) answer = -1;
            Wait(kWaitMs);
            released = answer == 0;
        }
        if (!released) {
            ShowErrorMessage(5012);
            return 0;
        }
        Wait(900);
    }
    return 1;
}

void GiveScannerBackToCaptureApplication() {
    if (!g_captureWindow) return;
    Wait(2000);
    unsigned char record[kCaptureRecordSize];
    BuildCaptureRecord(0, record);
    const plat::COPYDATASTRUCT data{0, kCaptureRecordSize, record};
    plat::SendCopyDataTimeout(g_captureWindow, nullptr, data, 5000, nullptr);
    g_captureWindow = nullptr;
}

}  // namespace fwlogtool
