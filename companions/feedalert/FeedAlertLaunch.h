// Showing the double-feed window from a data source: the page images and
// the hand-over block are put into named mappings, feedalert is started on
// them and its answer is awaited. Shared by every source that shows the
// window, so the hand-over is written in one place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace feedalert {

// One side's image as the window shows it.
struct SideImage {
    const void* data = nullptr;  // image bytes (raw rows or JPEG data)
    uint32_t length = 0;         // bytes at data; 0: the side has no image
    uint32_t width = 0;          // pixels (0 for JPEG data)
    uint32_t height = 0;         // rows (0 for JPEG data)
    uint32_t bitsPerPixel = 8;   // 24 for RGB, else 8
    uint32_t colour = 0;         // the device's colour transfer order
    bool jpeg = false;
};

struct LaunchRequest {
    std::string program;        // full path of feedalert
    uint32_t dialog = 0;        // names the default image mappings (the block takes the run's own window)
    std::string product;        // product text shown in the window
    std::string frontName;      // mapping names; empty: ImageName(false/true, dialog)
    std::string backName;
    const SideImage* front = nullptr;  // null or empty: no image of that side
    const SideImage* back = nullptr;
    uint32_t timeoutMs = 30u * 60u * 1000u;  // no answer by then counts as cancel
    std::function<bool()> stopRequested;     // polled; true ends the window as cancel
    // Asked about every tickMs while the window is up: the message to relay
    // to the window for the scanner's buttons (kMsgRelayContinue 0x600,
    // kMsgRelayRescan 0x601), or 0 for none.
    std::function<unsigned()> buttonMessage;
    uint32_t tickMs = 500;
};

// How a launcher watches a running feedalert.
struct FeedAlertWatch {
    uint32_t timeoutMs = 30u * 60u * 1000u;  // no end by then counts as cancel
    std::function<bool()> stopRequested;     // polled; true ends the window as cancel
    // Asked every tickMs: the message to relay for the scanner's buttons
    // (0x600, 0x601) or 0 for none.
    std::function<unsigned()> buttonMessage;
    uint32_t tickMs = 500;
};

// The command line of feedalert: the program, the launcher's window as a
// decimal number, the product text as one quoted argument (quotes in it
// dropped) and the two mapping names ("none" for an empty name).
std::string FeedAlertCommandLine(const std::string& program, uint32_t window, const std::string& product,
                                 const std::string& frontName, const std::string& backName);

// Starts feedalert with `commandLine` and watches it every 100 ms until it
// ends: its answer (AnswerFromExitCode of its exit code, kFailed when that
// cannot be read), kFailed when it cannot be started, kAnswerCancel when the
// watch's time-out or stop came first (the process is ended then). The
// process handle is closed before it returns.
int StartAndWatchFeedAlert(const std::string& commandLine, const FeedAlertWatch& watch);

// Shows the window and waits for it. Returns the window's answer
// (kAnswerContinue, kAnswerRetry, kAnswerCancel), kFailedNoMemory when the
// hand-over could not be made, kFailed when feedalert could not be started or
// failed; kAnswerCancel when the wait reached timeoutMs or stopRequested. The
// process handle and every mapping are closed before it returns.
int RunFeedAlert(const LaunchRequest& request);

// The relay message of a scanner's hardware status for the window: 0 when
// no button is pressed (byte 4 bit 0 clear), 0x600 (continue) when byte 14
// bit 1 is set, else 0x601 (rescan). `status` holds at least 15 bytes.
inline unsigned RelayMessageOfStatus(const uint8_t* status) {
    if ((status[4] & 1) == 0) return 0;
    return (status[14] & 2) != 0 ? 0x600u : 0x601u;
}

// Posts `message` (wParam 0, lParam 0) to every window of process
// `feedAlertProcess` whose owner window belongs to this process.
void PostToFeedAlert(uint32_t feedAlertProcess, unsigned message);

}  // namespace feedalert
