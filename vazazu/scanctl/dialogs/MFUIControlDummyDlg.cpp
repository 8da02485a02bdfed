// The double-feed window's launcher of scanctl.
#include "vazazu/scanctl/dialogs/MFUIControlDummyDlg.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/transfer/DoubleFeedCheck.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"

#include "companions/feedalert/FeedAlertHandOver.h"
#include "companions/feedalert/FeedAlertLaunch.h"
#include "source/engine/MultifeedControlBlock.h"

#include "platform/base/Paths.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/window/Window.h"

#include <cstring>
#include <mutex>

namespace {

constexpr unsigned kMsgBlockRequest = 0x500;
// The button poll (timer 17).
constexpr uint32_t kButtonPollMs = 1000;

// The scanner's 32-byte hardware status; false without a device or when the
// read fails.
bool MFUIControlDummyDlgReadHardwareStatus(BYTE (&status)[32]) {
    return DeviceHandle != nullptr && IsSupportDllBound() &&
           supportlib::SC_GetHardwareStatus(DeviceHandle, sizeof status, status) == 0;
}

}  // namespace

CMFUIControlDummyDlg::CMFUIControlDummyDlg(void* parent, const uint32_t (&block)[21], std::string frontName,
                                           std::string backName)
    : parent_(parent), frontName_(std::move(frontName)), backName_(std::move(backName)) {
    std::memcpy(block_, block, sizeof block_);
}

int CMFUIControlDummyDlg::DoModal() {
    // The dialog never shows; its window is the one feedalert talks to.
    plat::HANDLE block = nullptr;
    std::mutex blockLock;
    plat::HWND window = plat::CreateMessageWindow("#32770", "", nullptr,
                                                  [this, &block, &blockLock](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        // feedalert asks for the block before it opens it.
        if (message == kMsgBlockRequest && wParam == 1) {
            std::lock_guard<std::mutex> hold(blockLock);
            if (void* view = block ? plat::MapViewOfFile(block, plat::FILE_MAP_WRITE, 0, 0, sizeof block_) : nullptr) {
                std::memcpy(view, block_, sizeof block_);
                plat::UnmapViewOfFile(view);
            }
        }
        return 0;
    });
    if (!window) return feedalert::kFailed;
    window_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    // It stands (without a size) at the centre of its parent, or of the
    // screen without one; feedalert's windows centre themselves on it.
    plat::RECT around{};
    bool placed = parent_ != nullptr && plat::GetWindowRect(static_cast<plat::HWND>(parent_), &around);
    if (!placed) {
        const int width = plat::GetSystemMetrics(plat::SM_CXFULLSCREEN);
        const int height = plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
        around = {0, 0, width, height};
        placed = width > 0 && height > 0;
    }
    if (placed) plat::SetWindowRect(window, plat::CentredRect(around, 0, 0));
    {
        std::lock_guard<std::mutex> hold(blockLock);
        block = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, sizeof block_,
                                        MultifeedBlockName(window_).c_str());
    }
    int result = feedalert::kFailed;
    if (block) {
        const std::string product(SourceIdentity.ProductFamily,
                                  strnlen(SourceIdentity.ProductFamily, sizeof SourceIdentity.ProductFamily));
        feedalert::FeedAlertWatch watch;
        watch.timeoutMs = DoubleFeedWindowTimeoutMs;
        watch.stopRequested = [] {
            return ReadStopEvent != nullptr && plat::WaitForSingleObject(ReadStopEvent, 0) == plat::WAIT_OBJECT_0;
        };
        if (DeviceHandle != nullptr) {
            // The button state before the window: read once and dropped.
            BYTE status[32] = {};
            MFUIControlDummyDlgReadHardwareStatus(status);
            watch.buttonMessage = [] {
                BYTE now[32] = {};
                return MFUIControlDummyDlgReadHardwareStatus(now) ? feedalert::RelayMessageOfStatus(now) : 0u;
            };
            watch.tickMs = kButtonPollMs;
        }
        result = feedalert::StartAndWatchFeedAlert(
            feedalert::FeedAlertCommandLine(plat::JoinPath(ScanctlModule().moduleFolder, "feedalert"), window_, product,
                                            frontName_, backName_),
            watch);
        // The counter that feedalert left, when it offered one.
        if (block_[18] != 0) {
            if (void* view = plat::MapViewOfFile(block, plat::FILE_MAP_READ, 0, 0, sizeof block_)) {
                std::memcpy(&block_[20], static_cast<const BYTE*>(view) + 80, 4);
                plat::UnmapViewOfFile(view);
            }
        }
    }
    plat::DestroyWindow(window);
    if (block) plat::CloseHandle(block);
    window_ = 0;
    return result;
}
