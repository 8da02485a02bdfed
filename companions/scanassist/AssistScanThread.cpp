/*
 * Runs one job of the assisted-scan window per thread start: the values given beforehand select
 * the job, run sends its requests through the pipe client, and results leave as signals or in the
 * error field. Images are requested only after a successful adjustment, whose reply also sets the
 * mode that decides how many there are. Fail records an error and the job ends early; when the
 * adjustment fails at start-up or after an accepted page, the client is dropped too, so later jobs
 * fail at once. Undo and redo fetch nothing themselves but signal the window what to change.
 */
#include "companions/scanassist/AssistScanThread.h"

#include "companions/scanassist/AssistPipeClient.h"

#include "platform/base/Errors.h"
#include "platform/window/Window.h"

#include <cstdint>

// The row is the chosen direction, the column the position to fill. Choosing 0 gives position 4
// the image from 0 and position 8 the one from 4, while 0, 1, 2, 3 and 6 hold -1 and need new
// images. Row 4, the centre, maps each position to itself.
const int kNineImageShift[9][9] = {
    {-1, -1, -1, -1, 0, 1, -1, 3, 4}, {-1, -1, -1, 0, 1, 2, 3, 4, 5}, {-1, -1, -1, 1, 2, -1, 4, 5, -1},
    {-1, 0, 1, -1, 3, 4, -1, 6, 7},   {0, 1, 2, 3, 4, 5, 6, 7, 8},    {1, 2, -1, 4, 5, -1, 7, 8, -1},
    {-1, 3, 4, -1, 6, 7, -1, -1, -1}, {3, 4, 5, 6, 7, 8, -1, -1, -1}, {4, 5, -1, 7, 8, -1, -1, -1, -1},
};
const int kThreeImageShift[3][3] = {{-1, 0, 1}, {0, 1, 2}, {1, 2, -1}};

namespace {
constexpr int32_t kThreeImageMode = 4;
uint32_t InvalidHandle() { return plat::ERROR_INVALID_HANDLE; }
}  // namespace

AssistScanThread::AssistScanThread(QObject* window, const QString& pipeName)
    : QThread(window), client(std::make_unique<AssistPipeClient>()) {
    // The client gets the address of the flag that Abandon raises, before the pipe is opened, so a
    // wait on this connection can be ended from another thread.
    client->SetAbandonFlag(&abandoned);
    if (!pipeName.isEmpty()) client->Open(pipeName.toStdString());
}

AssistScanThread::~AssistScanThread() {
    // run works on this object's members, so it must have returned before they are destroyed;
    // calling Abandon first shortens this wait.
    wait();
    client.reset();
}

bool AssistScanThread::IsConnected() const { return client && client->IsOpen(); }

void AssistScanThread::SetJob(int32_t newJob, int32_t newKind, int32_t newDirection, int32_t newPosition,
                              int32_t newTab, int32_t newStep, uint64_t newWindowHandle) {
    job = newJob;
    kind = newKind;
    direction = newDirection;
    position = newPosition;
    tab = newTab;
    step = newStep;
    windowHandle = newWindowHandle;
}

bool AssistScanThread::Fail(uint32_t result) {
    error = result;
    return false;
}

// Needs the mode of a successful adjustment: mode 4 gives 3 images with centre 1, any other value
// gives 9 with centre 4.
void AssistScanThread::SetCounts() {
    imageCount = mode == kThreeImageMode ? 3 : 9;
    centreIndex = mode == kThreeImageMode ? 1 : 4;
}

// Candidates count from 0; index -1 is requested ahead of them. The path becomes a QString before
// the local buffer goes, so a queued signal carries its own text.
bool AssistScanThread::FetchImage(int index) {
    if (!client) return Fail(InvalidHandle());
    char path[260] = {};
    int32_t horizontal = 1, vertical = 1;
    if (const uint32_t r = client->GetImage(index, path, &horizontal, &vertical)) return Fail(r);
    emit GetSingleImage_Signal(index, QString::fromLocal8Bit(path), horizontal, vertical);
    return true;
}

// Adjust with the job's values (kind as given); the caller closes the pipe
// on failure where the job says so.
bool AssistScanThread::AdjustOrClose(int32_t adjustKind) {
    uint32_t newMode = 0;
    bool savable = false;
    const uint32_t r =
        client ? client->Adjust(adjustKind, direction, position, tab, step, &newMode, &savable) : InvalidHandle();
    if (r) return Fail(r);
    // Reached only on success, so a failed request leaves the previous mode and savable state in
    // place.
    mode = static_cast<int32_t>(newMode);
    profileSavable = savable;
    return true;
}

// RunHistory raises the flag; the next tab, step or thumbnail job clears it and sends no button
// signal, so replaying a history entry is not announced like a new choice.
void AssistScanThread::HistoryButtons(int forJob) {
    if (historyReplay) {
        historyReplay = false;
    } else {
        emit SetHistoryButtonVisibility_Signal(forJob, true);
    }
}

void AssistScanThread::RunStart() {
    emit SetHistoryButtonVisibility_Signal(kJobStart, true);
    if (const uint32_t r = client->Connect(windowHandle, progressHandle)) {
        Fail(r);
        return;
    }
    uint64_t owner = 0;
    client->GetOwner(&owner);
    // The source's window becomes the owner of the assisted-scan window.
    if (windowHandle) {
        ownerHandle = owner;
        plat::SetWindowOwner(reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(windowHandle)),
                             reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(owner)));
    }
    // The result is kept and tested after the signal, because DisplayUI_Signal goes out even when
    // the adjustment failed.
    const bool adjusted = AdjustOrClose(kind);
    emit DisplayUI_Signal();
    if (!adjusted) {
        client.reset();
        return;
    }
    if (!FetchImage(-1)) return;
    SetCounts();
    for (int i = 0; i < imageCount; ++i) {
        if (!FetchImage(i)) return;
    }
}

void AssistScanThread::RunAdjustment() {
    if (job == kJobReset) {
        emit SetHistoryButtonVisibility_Signal(kJobReset, true);
    } else {
        HistoryButtons(job);
    }
    if (!AdjustOrClose(kind)) return;
    if (job == kJobReset) {
        for (int i = 0; i < imageCount; ++i) {
            if (!FetchImage(i)) return;
        }
    } else if (job == kJobThumbnail) {
        if (mode == kThreeImageMode) {
            FetchImage(direction);
            return;
        }
        // Keeps direction inside the table's nine rows. Direction 1 has -1 in its first three
        // columns, so only images 0, 1 and 2 are fetched.
        if (direction < 0 || direction > 8) return;
        for (int i = 0; i < 9; ++i) {
            if (kNineImageShift[direction][i] < 0 && !FetchImage(i)) return;
        }
    } else {
        // A tab or step choice renews the alternatives around the centre: with nine images, every
        // index but 4 is fetched.
        for (int i = 0; i < imageCount; ++i) {
            if (i != centreIndex && !FetchImage(i)) return;
        }
    }
}

void AssistScanThread::RunAccept() {
    emit SetHistoryButtonVisibility_Signal(kJobAccept, true);
    if (const uint32_t r = client->AcceptPage(progressHandle, &lastPage)) {
        Fail(r);
        return;
    }
    if (lastPage) return;
    // The source answers when the next page is scanned.
    if (!AdjustOrClose(0)) {
        client.reset();
        return;
    }
    emit DisplayUI_Signal();
    SetCounts();
    if (!FetchImage(-1)) return;
    for (int i = 0; i < imageCount; ++i) {
        if (!FetchImage(i)) return;
    }
}

void AssistScanThread::RunHistory() {
    AssistPipeClient::HistoryEntry entry{};
    if (const uint32_t r = client->HistoryStep(job == kJobRedo, &entry)) {
        Fail(r);
        return;
    }
    historyReplay = true;
    emit SetHistoryButtonVisibility_Signal(job, entry.more);
    // The first value that differs from the job's own is signalled, and the method returns without
    // ending the history. With step 3 in the job and 2 in the entry, StepChanged_Signal(2) is
    // sent. If nothing differs, or the kind is neither 1 nor 2, history mode ends below.
    if (entry.kind == 1) {
        if (mode == 2 && entry.tab != tab) {
            emit TabChanged_Signal(entry.tab);
            return;
        }
        if (entry.step != step) {
            emit StepChanged_Signal(entry.step);
            return;
        }
    } else if (entry.kind == 2) {
        emit IndexChangedHistory_Signal(entry.direction, entry.position, job == kJobRedo ? 1 : 0);
        return;
    }
    emit EndHistoryMode_Signal();
    client->EndHistory();
}

void AssistScanThread::run() {
    error = 0;
    if (!client) {
        // The connection was closed after a failed adjustment: the window
        // closes and runs no further job on it.
        error = InvalidHandle();
        return;
    }
    switch (job) {
    case kJobStart: RunStart(); break;
    case kJobTab:
    case kJobStep:
    case kJobThumbnail:
    case kJobReset: RunAdjustment(); break;
    case kJobAccept: RunAccept(); break;
    case kJobUndo:
    case kJobRedo: RunHistory(); break;
    case kJobSaveProfile:
        if (const uint32_t r = client->SaveProfile()) Fail(r);
        break;
    case kJobEnd:
        if (const uint32_t r = client->End(exitStatus)) Fail(r);
        break;
    default: break;
    }
}
