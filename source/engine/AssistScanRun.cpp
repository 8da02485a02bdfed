// The assisted-scan thread's run.
#include "source/engine/AssistScanRun.h"

#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/AssistScanThread.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"

#include <memory>

namespace {

constexpr uint32_t kClassWindows = 3;
constexpr uint32_t kClassAssist = 7;
constexpr uint32_t kClassCapability = 8;
constexpr uint32_t kStartFailed = 0x10001;
constexpr uint32_t kQueueEmpty = 0x10002;
// What the window program did, reported as assisted-scan failures of their
// own rather than as Windows errors (which read as "out of memory").
constexpr uint32_t kWindowRequestRefused = 0x10003;  // malformed or out of order
constexpr uint32_t kWindowNotAnswering = 0x10004;    // no request, or its reply not taken, in time
constexpr uint32_t kWindowAborted = 0x10005;         // the window ended the scan with an error
// Puts 6 in the upper half and the place in the lower one: Site(7) is 0x60007. Each number marks
// one place of failure, so keep them distinct when adding a place.
constexpr uint32_t Site(uint32_t n) { return 6u << 16 | n; }

// How the page loop ended. Any value but kNormal stops the loop and selects a branch of the final
// switch; kClosed makes the run return 2, the other abnormal ones 1.
enum class Outcome { kNormal, kClosed, kFailure, kReadError, kPipelineStopped, kPipelineFailed, kAborted };

struct ErrorTriple {
    uint32_t cls = 0, code = 0, location = 0;
};

// Mutex held for the scope (bounded; not held when the wait failed).
class ListGuard {
public:
    ListGuard(void* lock, uint32_t ms) : lock_(lock) {
        // A null lock counts as not held, and the destructor then releases nothing. Callers must
        // test held() before touching the list.
        held_ = lock && plat::WaitForSingleObject(lock, ms) != plat::WAIT_TIMEOUT;
    }
    ~ListGuard() {
        if (held_) plat::ReleaseMutex(lock_);
    }
    bool held() const { return held_; }

private:
    void* lock_;
    bool held_ = false;
};

// The front assisted raw record, copied; false when none came within ms.
bool PopAssistedPage(CScanEngine* e, AssistRawPageRecord* out, uint32_t ms) {
    // The record is copied but stays at the front; RunAssistedScan erases it once StorePage has
    // taken the page. The bound applies to the event and again to the lock, so the call can take
    // up to twice ms.
    if (plat::WaitForSingleObject(e->queueEvents[kAssistRawList], ms) != plat::WAIT_OBJECT_0) return false;
    ListGuard lock(e->rawListLock, ms);
    if (!lock.held() || e->assistRawRecords.empty()) return false;
    *out = *e->assistRawRecords.front();
    e->ConsumeQueueSignal(kAssistRawList);
    return true;
}

// The first assisted raw transfer record, kept in the list.
bool PeekAssistPending(CScanEngine* e, DeviceXferRecord* out, uint32_t ms) {
    // Works like PopAssistedPage on the transfer list; the record is removed later by
    // PopAssistRawXfer.
    if (plat::WaitForSingleObject(e->queueEvents[kAssistRawXferList], ms) != plat::WAIT_OBJECT_0) return false;
    ListGuard lock(e->rawListLock, ms);
    if (!lock.held() || e->assistRawXfers.empty()) return false;
    *out = e->assistRawXfers.front();
    e->ConsumeQueueSignal(kAssistRawXferList);
    return true;
}

// Whether the read side's next record, once one comes (within ms), is the
// end of the scan; false as well when the scan is being stopped.
bool EndFollows(CScanEngine* e, uint32_t ms) {
    // Waits in slices of 50 ms so that a stop is noticed long before the deadline. With ms 0 it
    // looks once and does not wait. The record stays in the list and ConsumeQueueSignal is not
    // called, so the page loop can still take the end in the normal way.
    const uint64_t until = plat::GetTickCount64() + ms;
    for (;;) {
        if (plat::WaitForSingleObject(e->queueEvents[kAssistRawList], ms ? 50 : 0) == plat::WAIT_OBJECT_0) {
            ListGuard lock(e->rawListLock, 1000);
            return lock.held() && !e->assistRawRecords.empty() && e->assistRawRecords.front()->head.kind == kRecordEnd;
        }
        if (e->cancelRequested || e->transferCancelled || e->assistStopped || plat::GetTickCount64() >= until)
            return false;
    }
}

// The error of a page that the server ended with kFailed: what the window
// did wrong is an assisted-scan failure, the rest the Windows error itself.
ErrorTriple ServerFailure(const AssistScanThread& server, uint32_t site) {
    const uint32_t failure = server.GetFailure();
    if (failure == plat::ERROR_INVALID_PARAMETER || failure == plat::ERROR_BAD_ENVIRONMENT)
        return {kClassAssist, kWindowRequestRefused, Site(site)};
    if (failure == plat::ERROR_TIMEOUT || failure == plat::ERROR_NO_DATA)
        return {kClassAssist, kWindowNotAnswering, Site(site)};
    // The number the window sent wins over the pipe's error. If both are 0, ERROR_INTERNAL_ERROR
    // stands in, so that a failure does not go out with the code for success.
    const uint32_t code = server.GetAssistError() ? server.GetAssistError() : failure;
    return {kClassWindows, code ? code : plat::ERROR_INTERNAL_ERROR, Site(site)};
}

// Leaves a complete ending in the raw queue: the error, a transfer record that says nothing more
// is pending, and the end record last.
void PushFailure(CScanEngine* e, const ErrorTriple& t) {
    e->PushRawError(t.cls, t.code, t.location);
    DeviceXferRecord x{};
    x.pending.Count = 0;
    e->PushRawXfer(x);
    e->PushRawEnd();
}

}  // namespace

// Each step runs only while outcome is kNormal, so the first failure skips the rest and falls
// through to the cleanup. The cleanup therefore has to cope with a run that stopped at any step:
// server may be null and the threads may not have been started.
uint32_t RunAssistedScan(CScanEngine* e, const AssistRunOptions& o) {
    AssistSourcePort* port = o.port;
    ErrorTriple err;
    Outcome outcome = Outcome::kNormal;
    bool readStarted = false, scanStarted = false;
    std::unique_ptr<AssistScanThread> server;
    // Only records the failure; inside the loop the caller still has to break.
    auto fail = [&](uint32_t cls, uint32_t code, uint32_t site) {
        err = {cls, code, Site(site)};
        outcome = Outcome::kFailure;
    };

    // 1. Auto-scan off for the run; a source without it goes on.
    uint32_t autoScan = 0;
    const uint32_t autoRead = port->GetCapValue(CAP_AUTOSCAN, &autoScan);
    // Remembers that there is a value to put back. It stays false for a source without the
    // capability, and then nothing is restored.
    const bool hasAutoScan = autoRead == 0;
    if (autoRead && autoRead != plat::ERROR_NOT_SUPPORTED) fail(kClassCapability, 0x10000 | TWCC_BUMMER, 1);
    else if (hasAutoScan && port->SetCapValue(CAP_AUTOSCAN, 0)) fail(kClassCapability, 0x10000 | TWCC_BUMMER, 2);

    // 2. Duplex feeding with an odd transfer count marks its last page.
    bool oddCount = false;
    int32_t remaining = -1;
    if (outcome == Outcome::kNormal) {
        uint32_t feeder = 0, duplex = 0, count = 0;
        const uint32_t e1 = port->GetCapValue(CAP_FEEDERENABLED, &feeder);
        const uint32_t e2 = port->GetCapValue(CAP_DUPLEXENABLED, &duplex);
        const uint32_t e3 = port->GetCapValue(CAP_XFERCOUNT, &count);
        // Only the first real error is kept. A capability that is not supported is no failure, but
        // it switches the odd-count handling off, because the test below wants all three reads to
        // succeed.
        for (uint32_t x : {e1, e2, e3})
            if (x && x != plat::ERROR_NOT_SUPPORTED && outcome == Outcome::kNormal)
                fail(kClassCapability, 0x10000 | TWCC_BUMMER, 3);
        // Through int16_t, 0xFFFF (no limit) becomes -1 and is not taken for an odd count, while 5
        // stays 5 and starts the countdown.
        const int32_t signedCount = static_cast<int16_t>(count);
        if (!e1 && !e2 && !e3 && feeder == 1 && duplex == 1 && signedCount > 0 && signedCount % 2 == 1) {
            oddCount = true;
            remaining = signedCount;
        }
    }

    // 3. The window program and its pipe.
    if (outcome == Outcome::kNormal) {
        // The bounds have to be in place before Open, which already uses connectMs.
        server = std::make_unique<AssistScanThread>(port, e);
        server->bounds.connectMs = o.connectMs;
        server->bounds.closeMs = o.closeMs;
        if (server->Open(o.programPath)) fail(kClassAssist, kStartFailed, 4);
        // Captures the options by reference; that holds because server is destroyed before this
        // function returns. ProcessRequests calls it when a page is accepted that is not yet known
        // to be the last.
        server->endsAfterPage = [e, &o] { return EndFollows(e, o.pageWaitMs); };
    }
    // 4. The threads that feed it.
    if (outcome == Outcome::kNormal) {
        // The two flags tell the cleanup which threads may be joined. An unset starter counts as a
        // failed start.
        const uint32_t r = o.startReadThread ? o.startReadThread() : plat::ERROR_NOT_SUPPORTED;
        if (r) fail(kClassWindows, r, 5);
        else readStarted = true;
    }
    if (outcome == Outcome::kNormal) {
        const uint32_t r = o.startScanThread ? o.startScanThread() : plat::ERROR_NOT_SUPPORTED;
        if (r) fail(kClassWindows, r, 6);
        else scanStarted = true;
    }

    // 5. Page by page.
    bool lastMarked = false;
    while (outcome == Outcome::kNormal) {
        AssistRawPageRecord page{};
        if (!PopAssistedPage(e, &page, o.pageWaitMs)) {
            fail(kClassAssist, kQueueEmpty, 7);
            break;
        }
        // The end record alone does not say why the input ended; the engine's flags do. With
        // neither set, outcome stays kNormal and the break leads to the normal end.
        if (page.head.kind == kRecordEnd) {
            if (e->assistScanEnded) outcome = Outcome::kPipelineStopped;
            else if (e->assistPipelineEnded) outcome = Outcome::kPipelineFailed;
            break;  // else the normal end
        }
        if (page.head.kind == kRecordReadError) {
            err = {page.head.errorClass, page.head.errorCode, page.head.errorLocation};
            outcome = Outcome::kReadError;
            break;
        }
        TW_EXTIMAGEINFO* ext = nullptr;
        // The page needs its own copy, because the raw record is erased further down while the
        // window may still be working on the page.
        if (page.extInfo && !CopyExtImageInfo(page.extInfo, &ext)) {
            fail(kClassWindows, plat::GetLastError(), 8);
            break;
        }
        DeviceXferRecord xfer{};
        if (!PeekAssistPending(e, &xfer, o.pageWaitMs)) {
            clearExtImageInfo(&ext);
            fail(kClassAssist, kQueueEmpty, 9);
            break;
        }
        // With a count of 3, remaining runs 3, 2, 1 and the third page is sent with Count 0. Blank
        // and separator pages do not count down, so this branch can be entered more than once;
        // lastMarked keeps the mark to one call.
        if (oddCount && remaining == 1) {
            xfer.pending.Count = 0;
            if (!lastMarked) {
                server->MarkLastPage();
                lastMarked = true;
            }
        }
        if (uint32_t r = server->StorePage(page.dataLength, page.imageBuffer, page.imageInfo, ext, xfer.pending,
                                           page.values)) {
            fail(kClassWindows, r, 10);
            break;
        }
        {
            // Erased only after StorePage has succeeded; until then the record has to stay, since
            // page was copied from it.
            ListGuard lock(e->rawListLock, o.pageWaitMs);
            if (lock.held() && !e->assistRawRecords.empty()) e->EraseAssistRawRecord(e->assistRawRecords.front());
        }
        e->PopAssistRawXfer(nullptr);

        // Blocks until the window has accepted the page, or until it closed, failed or ended the
        // scan.
        const int r = server->ProcessRequests();
        if (r == AssistScanThread::kNextPage || r == AssistScanThread::kLastPage) {
            if (oddCount && !server->IsBlankPage() && !server->IsSeparatorPage()) --remaining;
            // The end that made the page the last is taken as any end is.
            if (r == AssistScanThread::kLastPage && !EndFollows(e, 0)) break;
            continue;
        }
        // The breaks leave only the switch. The loop ends because every case has set an outcome
        // other than kNormal.
        switch (r) {
            case AssistScanThread::kClosed: outcome = Outcome::kClosed; break;
            case AssistScanThread::kFailed:
                err = ServerFailure(*server, 11);
                outcome = Outcome::kFailure;
                break;
            case AssistScanThread::kScanEnded: outcome = Outcome::kPipelineStopped; break;
            case AssistScanThread::kPipelineEnded: outcome = Outcome::kPipelineFailed; break;
            case AssistScanThread::kAborted:
                err = {kClassAssist, kWindowAborted, Site(12)};
                outcome = Outcome::kAborted;
                break;
            default: fail(kClassWindows, plat::ERROR_INTERNAL_ERROR, 13); break;
        }
    }

    uint32_t result = 1;
    // The order matters here. The read thread is joined first, then the input end tells the scan
    // thread that nothing more comes, so that joining it can finish. The raw end goes in last,
    // after both threads are done.
    if (outcome == Outcome::kNormal) {
        e->ClearAssistRawRecords();
        e->ClearAssistRawXfers();
        if (o.joinReadThread) o.joinReadThread();
        e->PushAssistInputEnd();
        if (o.joinScanThread) o.joinScanThread();
        server->Close();
        server.reset();
        e->PushRawEnd();
        // A scan that went well still returns 1 if the auto-scan setting could not be put back.
        result = hasAutoScan && port->SetCapValue(CAP_AUTOSCAN, autoScan) ? 1 : 0;
        CTWAINDS_Vondra::deleteThreadConditionCode();
        return result;
    }

    // The window program is told to stop and its last requests are answered.
    auto drain = [&] {
        // ProcessRequests runs once more in the stopped state, where it refuses most requests but
        // still answers them, so the window is not left waiting for a reply. Nothing happens if
        // the pipe is not open.
        if (server && server->IsOpen()) {
            server->Stop();
            server->ProcessRequests();
        }
    };
    switch (outcome) {
        // Only ProcessRequests produces this outcome, so server exists. The last page is queued
        // before the raw end, otherwise a reader that stops at the end would miss it.
        case Outcome::kClosed:
            e->transferCancelled = true;
            if (e->owner) e->owner->setCancelFlg(true);
            e->PushAssistInputEnd();
            server->QueueLastPageAfterError();
            e->PushRawEnd();
            result = 2;
            break;
        // The only abnormal outcome that can arise before the threads run, hence the test of
        // scanStarted.
        case Outcome::kFailure:
            e->assistStopped = true;
            PushFailure(e, err);
            if (scanStarted) e->PushAssistInputEnd();
            drain();
            break;
        case Outcome::kReadError:
            PushFailure(e, err);
            e->PushAssistInputEnd();
            drain();
            break;
        // Pushes neither an error nor a raw end, unlike the other branches.
        case Outcome::kPipelineStopped:
            e->PushAssistInputEnd();
            drain();
            break;
        case Outcome::kPipelineFailed:
            e->assistStopped = true;
            e->PushRawEnd();
            drain();
            break;
        // No drain: the window itself sent the ending request, and that command has no reply.
        case Outcome::kAborted:
            e->assistStopped = true;
            PushFailure(e, err);
            e->PushAssistInputEnd();
            break;
        case Outcome::kNormal: break;
    }
    // Joined after the switch, because the input end pushed there is what lets the scan thread
    // finish.
    if (readStarted && o.joinReadThread) o.joinReadThread();
    if (scanStarted && o.joinScanThread) o.joinScanThread();
    if (server) {
        server->Close();
        server.reset();
    }
    if (hasAutoScan) port->SetCapValue(CAP_AUTOSCAN, autoScan);
    CTWAINDS_Vondra::deleteThreadConditionCode();
    return result;
}
