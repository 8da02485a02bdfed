// Starting feedalert on a double-fed sheet and waiting for its answer.
#include "companions/feedalert/FeedAlertLaunch.h"

#include "companions/feedalert/FeedAlertHandOver.h"

#include "platform/base/Time.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/window/Window.h"

#include <cstring>

namespace feedalert {

namespace {

// The process is polled every 100 ms.
constexpr plat::DWORD kProcessPollMs = 100;

// Closes the mappings of one hand-over when it goes out of scope.
struct Mappings {
    // Slots 0 and 1 hold the front and back image mappings, slot 2 the control block; a slot left
    // null is skipped on closing. They stay open for the whole run because feedalert opens them by
    // name.
    plat::HANDLE handles[3] = {};
    ~Mappings() {
        for (plat::HANDLE h : handles)
            if (h) plat::CloseHandle(h);
    }
};

// A message window of this process for the time of one run.
struct Window {
    // The handler returns 0 to every message, which is enough to answer feedalert's block request.
    // The handle's value also names the control block, so the window has to exist before any name
    // is made.
    plat::HWND handle =
        plat::CreateMessageWindow("#32770", "", nullptr, [](plat::UINT, plat::WPARAM, plat::LPARAM) -> plat::LRESULT { return 0; });
    ~Window() {
        if (handle) plat::DestroyWindow(handle);
    }
};

// A null side, null data and a zero length all mean "no image". RunFeedAlert and FillSide both ask
// this, so a side is marked present only when its mapping was made.
bool HasImage(const SideImage* side) { return side != nullptr && side->data != nullptr && side->length != 0; }

// Returns a mapping that the caller must close, or null with nothing left open. The copied bytes
// outlive the view, since the mapping itself is still held by its handle.
plat::HANDLE CreateImageMapping(const std::string& name, const SideImage& side) {
    plat::HANDLE mapping =
        plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, side.length, name.c_str());
    if (!mapping) return nullptr;
    void* view = plat::MapViewOfFile(mapping, plat::FILE_MAP_WRITE, 0, 0, side.length);
    if (!view) {
        plat::CloseHandle(mapping);
        return nullptr;
    }
    std::memcpy(view, side.data, side.length);
    plat::UnmapViewOfFile(view);
    return mapping;
}

// Leaves the block's fields for this side untouched when there is no image. Raw rows must come
// without padding, because ReadSide takes a row as width * bits / 8 bytes: 100 pixels at 24 bits
// are 300 bytes.
void FillSide(MultifeedControlBlock& block, int index, const SideImage* side) {
    if (!HasImage(side)) return;
    block.present[index] = 1;
    block.imageSize[index] = side->length;
    // For JPEG data the reader takes the size from the decoded picture, so width and height are
    // passed as 0.
    block.width[index] = side->jpeg ? 0 : side->width;
    block.height[index] = side->jpeg ? 0 : side->height;
    block.jpeg[index] = side->jpeg ? 1 : 0;
    block.bitsPerPixel[index] = side->bitsPerPixel == 24 ? 24 : 8;
    block.colour[index] = side->colour;
}

}  // namespace

// Walks the top-level windows and returns TRUE each time so that the walk goes on to the end.
void PostToFeedAlert(uint32_t feedAlertProcess, unsigned message) {
    const plat::DWORD self = plat::GetCurrentProcessId();
    plat::EnumWindows([&](plat::HWND w) {
        if (plat::GetWindowThreadProcessId(w, nullptr) != feedAlertProcess) return plat::TRUE;
        const plat::HWND owner = plat::GetWindowOwner(w);
        // CDummyDlg creates its hidden window with the launcher's window as owner, which is how it
        // is told from feedalert's other windows. That window forwards the message to the check
        // dialog.
        if (owner && plat::GetWindowThreadProcessId(owner, nullptr) == self) plat::PostMessage(w, message, 0, 0);
        return plat::TRUE;
    });
}

// Order matters here: the window gives the names, then the image mappings and the block are
// filled, and only then is the process started, so feedalert finds everything complete.
int RunFeedAlert(const LaunchRequest& request) {
    // The launcher's window: the window names the block, answers the
    // window's block request (the block is written before the start) and
    // tells the window whether its launcher still runs.
    Window window;
    if (!window.handle) return kFailed;
    const uint32_t dialog = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window.handle));
    Mappings maps;
    const std::string names[2] = {
        request.frontName.empty() ? ImageName(false, dialog) : request.frontName,
        request.backName.empty() ? ImageName(true, dialog) : request.backName};
    const SideImage* sides[2] = {request.front, request.back};
    for (int i = 0; i < 2; ++i) {
        // A side without an image gets no mapping, yet its name still goes on the command line;
        // feedalert looks at the present flag before it opens a name.
        if (!HasImage(sides[i])) continue;
        maps.handles[i] = CreateImageMapping(names[i], *sides[i]);
        if (!maps.handles[i]) return kFailedNoMemory;
    }
    maps.handles[2] = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0,
                                              sizeof(MultifeedControlBlock), BlockName(dialog).c_str());
    // A length of 0 maps the whole block.
    void* view = maps.handles[2] ? plat::MapViewOfFile(maps.handles[2], plat::FILE_MAP_WRITE, 0, 0, 0) : nullptr;
    if (!view) return kFailedNoMemory;
    MultifeedControlBlock block{};
    FillSide(block, 0, request.front);
    FillSide(block, 1, request.back);
    // In mode 1 the check dialog has its Rescan button; mode 2 would leave it out.
    block.mode = 1;
    std::memcpy(view, &block, sizeof block);
    plat::UnmapViewOfFile(view);

    FeedAlertWatch watch;
    // The time-out is enforced by the watch in this process and is not written into the block.
    watch.timeoutMs = request.timeoutMs;
    watch.stopRequested = request.stopRequested;
    watch.buttonMessage = request.buttonMessage;
    watch.tickMs = request.tickMs;
    // window and maps are still in scope during this call and are released only after feedalert
    // has ended.
    return StartAndWatchFeedAlert(FeedAlertCommandLine(request.program, dialog, request.product, names[0], names[1]),
                                  watch);
}

std::string FeedAlertCommandLine(const std::string& program, uint32_t window, const std::string& product,
                                 const std::string& frontName, const std::string& backName) {
    // Each double quote becomes a space, so that the text cannot end its own quoted argument
    // early.
    std::string text = product;
    for (char& c : text)
        if (c == '"') c = ' ';
    // The order is what CDummyDlg::Run reads: window, product, front, back. "none" keeps the back
    // name in its place when the front name is empty. The mapping names are not quoted, so they
    // must not contain spaces.
    return "\"" + program + "\" " + std::to_string(window) + " \"" + text + "\" " +
           (frontName.empty() ? "none" : frontName) + " " + (backName.empty() ? "none" : backName);
}

int StartAndWatchFeedAlert(const std::string& commandLine, const FeedAlertWatch& watch) {
    plat::STARTUPINFO startup{};
    startup.cb = sizeof startup;
    plat::PROCESS_INFORMATION process{};
    if (!plat::CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &startup,
                             &process))
        return kFailed;
    // Only the process handle is needed for waiting and for the exit code.
    plat::CloseHandle(process.hThread);
    int result = kFailed;
    // With a time-out of 0 the deadline is already reached at the first check, so a process still
    // running after the first wait is ended as cancel.
    const uint64_t deadline = plat::GetTickCount64() + watch.timeoutMs;
    uint64_t nextTick = plat::GetTickCount64() + watch.tickMs;
    for (;;) {
        // This wait is also the loop's pause. The end of the process is looked at before the stop
        // request and the deadline, so an answer given in the same round still counts.
        if (plat::WaitForSingleObject(process.hProcess, kProcessPollMs) == plat::WAIT_OBJECT_0) {
            plat::DWORD code = kFailed;
            if (!plat::GetExitCodeProcess(process.hProcess, &code)) code = kFailed;
            // For example, 1001 arrives as 233 (1001 - 3 * 256) and is turned back into
            // kAnswerContinue.
            result = AnswerFromExitCode(code);
            break;
        }
        const uint64_t now = plat::GetTickCount64();
        if ((watch.stopRequested && watch.stopRequested()) || now >= deadline) {
            // The scan is being stopped, or nobody answered in time.
            plat::TerminateProcess(process.hProcess, kAnswerCancel);
            // Ending a process is not immediate; waiting here makes sure it is gone before the
            // caller closes the mappings.
            plat::WaitForSingleObject(process.hProcess, plat::INFINITE);
            result = kAnswerCancel;
            break;
        }
        if (watch.buttonMessage && now >= nextTick) {
            // The scanner's buttons answer the window as its OK and Rescan do.
            if (const unsigned message = watch.buttonMessage()) PostToFeedAlert(process.dwProcessId, message);
            // Counted from now and not from the missed tick, so a slow round is not followed by a
            // burst of questions.
            nextTick = now + watch.tickMs;
        }
    }
    plat::CloseHandle(process.hProcess);
    return result;
}

}  // namespace feedalert
