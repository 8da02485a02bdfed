// The transfer side's view of the output queue: WaitOutputPage hands the
// next deliverable record to the image triplets and transfers (it stays
// queued), EndOutputPage removes the transferred image and answers the
// pending count. Both pace the device: they release the read side in the
// modes where it waits for the application and drop images that are not to
// be delivered.
#include "source/caps/classes/ClassSupport.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/DataSourceServices.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"

#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/MessagePump.h"

namespace {

constexpr TW_UINT16 kCustomBlankMark = 0x8801;     // 1 not counted, 2 counted
constexpr TW_UINT16 kCustomPatchDelivered = 0x8809;

TW_UINTPTR ExtItem(const TW_EXTIMAGEINFO* ext, TW_UINT16 id, TW_UINTPTR fallback) {
    const int at = FindExtImageInfo(id, ext);
    return at < 0 ? fallback : ext->Info[at].Item;
}

bool AutoScanOn(CTWAINDS_Vondra* ds) { return GetAutoScanMode(ds); }

constexpr uint32_t kReloadPaperBox = 0x40002AF9;
constexpr int kAnswerRetry = 4;

// The transfers the application still wants (CAP_XFERCOUNT left, -1 all),
// as the source's triplets keep it. The source counts a transferred page off
// after its MSG_ENDXFER has been answered, so while that answer is made the
// page being ended is counted off here.
int32_t OwnerXferCount(CTWAINDS_Vondra* ds, bool pageEnded) {
    if (!ds) return -1;
    const int32_t count = ds->getXferCount();
    if (count == -1) return -1;
    return pageEnded && count > 0 ? count - 1 : count;
}

bool PaperLoaded(CTWAINDS_Vondra* ds) { return ds && twsource::classes::getFeederLoaded(ds); }

// Each page the device reads gives one image (no split halves, carrier-sheet
// halves or further image streams): the application's count is the device's.
bool OneImagePerPage(CTWAINDS_Vondra* ds, const ScanCapSnapshot& snapshot) {
    int32_t split = 0;
    if (!ds || snapshot.carrierSheetType != 0 ||
        (engine_caps::ReadNumber(ds, ICAP_EXT_SPLITIMAGE, split) && split != 0))
        return false;
    TW_UINT16 front = 0, back = 0, streams[9] = {};
    ds->getScanStreams(0, &front, streams);
    ds->getScanStreams(1, &back, streams);
    return front < 2 && back < 2;
}

bool IsImage(const _VD_IMAGEDATAVIP* r) {
    return r->head.kind != kRecordEnd && r->head.kind != kRecordReadError && r->head.kind != kRecordOutputError;
}

}  // namespace

// The records that the transfer side removes: an erase with its counted
// consume and the pending record behind it.
static void EraseFrontWithPending(CScanEngine* engine) {
    engine->DropOutputFront();
    engine->SignalOutputFreed();
}

void CScanEngine::ReloadPaperOrRestart(uint32_t location) {
    auto queueNoPaper = [this] {
        if (!LockList(outputListLock, true)) return;
        QueueNoPaperOutput();
        plat::ReleaseMutex(outputListLock);
    };
    for (;;) {
        if (PaperLoaded(owner)) {
            if (!Restart(bridge)) queueNoPaper();
            return;
        }
        StartPanelWatch();
        const int answer = owner->displayErrMsg(100, static_cast<int>(kReloadPaperBox), static_cast<int>(location),
                                                kReloadPaperBox);
        StopPanelWatch();
        if (answer == kAnswerRetry) continue;
        if (answer == 1 || answer == 2) queueNoPaper();
        return;
    }
}

bool CScanEngine::RunEndedWithQueueEmpty() {
    if (!LockList(outputListLock, true)) return false;
    const bool empty = outputRecords.empty();
    plat::ReleaseMutex(outputListLock);
    return empty;
}

bool CScanEngine::RunEndedWithoutOutput() {
    // A run was started (its thread is kept until the scan is stopped) and
    // has ended.
    return scanThread && !queueBroken && !ScanThreadRunning() && RunEndedWithQueueEmpty();
}

bool CScanEngine::ScanThreadRunning() {
    return scanThread && plat::WaitForSingleObject(scanThread, 0) == plat::WAIT_TIMEOUT;
}

// The waits of both operations: the output and pending events, pumping
// messages. 0 when both are signalled; 1 when a wait failed or the scan
// thread has ended leaving the queue empty.
int CScanEngine::WaitOutputSignals() {
    void* events[2] = {queueEvents[kOutputList], queueEvents[kOutputXferList]};
    for (;;) {
        const plat::DWORD r = plat::WaitForMultipleObjects(2, events, plat::TRUE, 50);
        if (r == plat::WAIT_FAILED) return 1;
        if (r != plat::WAIT_TIMEOUT) return 0;
        plat::PumpWaitingMessages();
        const bool ended = !scanThread || plat::WaitForSingleObject(scanThread, 0) != plat::WAIT_TIMEOUT;
        if (ended && LockList(outputListLock, true)) {
            const bool empty = outputRecords.empty();
            plat::ReleaseMutex(outputListLock);
            if (empty) return 1;
        }
    }
}

bool CScanEngine::RawPagesInFlight() {
    if (!LockList(rawListLock, true)) return false;
    bool inFlight = false;
    for (const RawPageRecord* r : rawRecords) inFlight = inFlight || r->head.kind != kRecordEnd;
    plat::ReleaseMutex(rawListLock);
    return inFlight;
}

// How long the answer for a transferred page waits for the next record
// while the read side keeps reading.
constexpr uint64_t kNextOutputWaitMs = 60000;

CScanEngine::NextOutput CScanEngine::WaitNextOutput() {
    void* events[2] = {queueEvents[kOutputList], queueEvents[kOutputXferList]};
    const uint64_t end = plat::GetTickCount64() + kNextOutputWaitMs;
    for (;;) {
        const plat::DWORD r = plat::WaitForMultipleObjects(2, events, plat::TRUE, 20);
        if (r == plat::WAIT_FAILED) return NextOutput::Ended;
        if (r != plat::WAIT_TIMEOUT) return NextOutput::Record;
        plat::PumpWaitingMessages();
        // The read side holds the next sheet until the application asks for
        // it, or the device paused: nothing more comes before then. Pages
        // still in the pipeline come first.
        if (readHeld && !RawPagesInFlight() && RunEndedWithQueueEmpty()) return NextOutput::Held;
        if (!ScanThreadRunning() && RunEndedWithQueueEmpty()) return NextOutput::Ended;
        if (plat::GetTickCount64() >= end) return NextOutput::TimedOut;
    }
}

int CScanEngine::WaitOutputPage(_VD_IMAGEDATAVIP** out, TW_UINT16 dat) {
    if (out) *out = nullptr;
    CTWAINDS_Vondra* ds = owner;
    const bool isis = ds && ds->getDsType() != DS_TYPE_TWAIN;
    for (;;) {
        // 1. Pacing: after the first call, let the device feed the next sheet
        // once the last handed-out record ended a batch.
        if (!fileMode) {
            if (!firstWaitDone) {
                firstWaitDone = true;
            } else {
                const bool infoDat = dat == DAT_IMAGEINFO || dat == DAT_IMAGELAYOUT;
                if (!AutoScanOn(ds) && lastOfBatch && scanKind == 0 && !transferSinceLast &&
                    (!infoDat || (ds && ds->getState() == DS_STATE_XFER_READY)))
                    plat::SetEvent(continueScan);
                lastOfBatch = false;
                transferSinceLast = true;
            }
        }
        // 2. Wait for an output record and its pending record; once the scan
        // thread has ended with nothing queued, nothing more will come.
        if (WaitOutputSignals() != 0) return 1;
        if (queueBroken) return 1;
        if (!LockList(outputListLock, true)) return 1;
        // 3. The first record past end marks that is to be delivered.
            const int discardMode = GetAutodiscardBlankPagesMode(ds);
        size_t endsAhead = 0;
        for (_VD_IMAGEDATAVIP* r : outputRecords) {
            if (r->head.kind == kRecordEnd) {
                ++endsAhead;
                continue;
            }
            const bool uncounted = IsImage(r) && ExtItem(r->extInfo, kCustomBlankMark, 0) == 1 && !isis &&
                                   snapshot.feederEnabled && !fileMode && discardMode != 1;
            if (uncounted) break;
            // End marks ahead of the record closed runs that went on (a pause
            // at the panel, a feed restarted): their end was answered with
            // the count of the page before them. They leave the queue, so
            // that this transfer's end meets its own record, not an end that
            // would end the batch and keep this page queued.
            for (; endsAhead > 0; --endsAhead) EraseFrontWithPending(this);
            if (out) *out = r;
            if (IsImage(r)) ++pagesHandedOut;
            // A batch's last image lets the next call release the device once more.
            if (r->sheetEnd == 1) {
                lastOfBatch = true;
                transferSinceLast = false;
            }
            plat::ReleaseMutex(outputListLock);
            return 0;
        }
        // 4. The front record is an end mark or an image not to be delivered.
        if (outputRecords.empty()) {
            // A signal without its record: drop it and wait again.
            ConsumeQueueSignal(kOutputList);
            plat::ReleaseMutex(outputListLock);
            continue;
        }
        _VD_IMAGEDATAVIP* front = outputRecords.front();
        if (front->head.kind == kRecordEnd) {
            EraseFrontWithPending(this);
            plat::ReleaseMutex(outputListLock);
            // The run has ended: a feeder scan goes on with the paper that
            // is loaded (a flatbed or a preview has none to sense). The
            // next records, if any, are waited for from the top.
            // Only an end mark with nothing after it, once the scan thread
            // has ended, ends the run.
            if (ScanThreadRunning() || !RunEndedWithQueueEmpty()) continue;
            // A run that read pages and gave the application none (every
            // one discarded as blank) has ended the batch: there is no page
            // to give, and no paper to ask for.
            if (runPagesRead > 0 && pagesHandedOut == 0) return 1;
            if (snapshot.feederEnabled && !fileMode) ReloadPaperOrRestart(0x63331);
            continue;
        }
        const int side = static_cast<int>(ExtItem(front->extInfo, TWEI_PAGESIDE, 1));
        const bool boundary = (IsStopAtPageBoundary(side, static_cast<int>(front->imageIndex)) & 0xFF) != 0;
        if (boundary) {
            ConsumeQueueSignal(kOutputXferList);
            plat::SetEvent(handOverEvent);
            plat::ReleaseMutex(outputListLock);
            if (WaitPumping(queueEvents[kOutputXferList], true) != 0) return 1;
            if (!LockList(outputListLock, true)) return 1;
            EraseFrontWithPending(this);
            plat::SetEvent(continueScan);
        } else {
            EraseFrontWithPending(this);
        }
        plat::ReleaseMutex(outputListLock);
    }
}

int CScanEngine::EndOutputPage(TW_PENDINGXFERS* pending) {
    if (!pending) return 1;
    CTWAINDS_Vondra* ds = owner;
    const bool isis = ds && ds->getDsType() != DS_TYPE_TWAIN;
    const int32_t jobKind = GetBatchJobControl();
    const bool separatorsRemoved = jobKind == 3 || jobKind == 4;
    // 2. Release the read side's hand-over wait.
    if (!fileMode && ((scanKind != 0 && !transferActive) || (!AutoScanOn(ds) && lastOfBatch && !cancelRequested))) {
        ConsumeQueueSignal(kOutputXferList);
        plat::SetEvent(handOverEvent);
    }
    pending->Count = 0;
    pending->EOJ = 0;
    bool removed = false;
    TW_UINT16 keptCount = 0;
    TW_UINT32 keptEoj = 0;
    for (;;) {
        if (!removed) {
            if (WaitOutputSignals() != 0) return 1;
        } else {
            // After an image was removed the next records decide the
            // answer. When none can come before the application's next
            // request, the device's answer for the page stands (0 after a
            // pause at the panel).
            const NextOutput next = WaitNextOutput();
            if (next == NextOutput::Ended) return 1;
            if (next != NextOutput::Record) {
                pending->Count = next == NextOutput::Held && readPaused ? 0 : keptCount;
                pending->EOJ = keptEoj;
                return 0;
            }
        }
        if (queueBroken) return 1;
        if (!LockList(outputListLock, true)) return 1;
        if (outputRecords.empty()) {
            plat::ReleaseMutex(outputListLock);
            return 1;
        }
        _VD_IMAGEDATAVIP* front = outputRecords.front();
        const TW_PENDINGXFERS frontPending = outputXfers.empty() ? TW_PENDINGXFERS{0, 0} : outputXfers.front().pending;
        if (front->head.kind == kRecordEnd) {
            // 7. The run ended. A feeder scan goes on when no image was
            // removed in this call, or when more transfers are wanted and
            // paper is loaded; the next run's records are then awaited.
            const bool goOn = snapshot.feederEnabled && !fileMode && outputRecords.size() == 1 &&
                              !ScanThreadRunning() && (!removed || (OwnerXferCount(ds, removed) >= 1 && PaperLoaded(ds)));
            if (!goOn) {
                pending->Count = 0;
                pending->EOJ = removed ? keptEoj : 0;
                plat::ReleaseMutex(outputListLock);
                return 0;
            }
            EraseFrontWithPending(this);
            plat::ReleaseMutex(outputListLock);
            ReloadPaperOrRestart(0x63880);
            continue;
        }
        if (front->head.kind == kRecordReadError || front->head.kind == kRecordOutputError) {
            if (removed) {
                pending->Count = 0xFFFF;
                pending->EOJ = 0;
            } else {
                pending->Count = 0;
                pending->EOJ = 0;
                EraseFrontWithPending(this);
            }
            plat::ReleaseMutex(outputListLock);
            return 0;
        }
        if (fileMode) {
            *pending = frontPending;
            EraseFrontWithPending(this);
            plat::ReleaseMutex(outputListLock);
            return 0;
        }
        const TW_UINTPTR blank = ExtItem(front->extInfo, kCustomBlankMark, 0);
        const bool patchDropped = IsPatchCodeSelected(static_cast<int>(front->patchCodeKind), 8) &&
                                  ExtItem(front->extInfo, kCustomPatchDelivered, 0) != 1;
        const int side = static_cast<int>(ExtItem(front->extInfo, TWEI_PAGESIDE, 1));
        const bool boundary = (IsStopAtPageBoundary(side, static_cast<int>(front->imageIndex)) & 0xFF) != 0;
        if (!isis && ((blank == 1 && GetAutodiscardBlankPagesMode(ds) == 0) || patchDropped)) {
            // An image that is not counted: dropped silently.
            AdvanceEndorserCounters(front);
            keptCount = frontPending.Count;
            keptEoj = frontPending.EOJ & 0xFFFF;
            pending->Count = keptCount;
            pending->EOJ = keptEoj;
            EraseFrontWithPending(this);
            plat::ReleaseMutex(outputListLock);
            if (boundary && keptCount != 0) plat::SetEvent(continueScan);
            if (keptCount == 0) return 0;
            continue;
        }
        if (removed) {
            // The next image stays for the next transfer.
            pending->Count = 0xFFFF;
            pending->EOJ = (ds && jobKind == 2 && !separatorsRemoved) ? frontPending.EOJ : keptEoj;
            plat::ReleaseMutex(outputListLock);
            return 0;
        }
        // The transferred image. The read side waits at a hand-over point
        // until its image has been taken.
        if (frontPending.Count == kHandOverCount) plat::SetEvent(handOverEvent);
        keptCount = frontPending.Count;
        keptEoj = frontPending.EOJ & 0xFFFF;
        *pending = frontPending;
        EraseFrontWithPending(this);
        removed = true;
        plat::ReleaseMutex(outputListLock);
        // The application's transfer count is used up with this image while
        // the device would go on: the run stops and the batch ends here.
        if (keptCount != 0 && OwnerXferCount(ds, true) == 0 && (boundary || OneImagePerPage(ds, snapshot))) {
            CancelAll();
            // The batch is over: a pause asked for it has nothing left to pause.
            pauseRequested = false;
            pending->Count = 0;
            pending->EOJ = keptEoj;
            QueueOutputEnd();
            return 0;
        }
        if (boundary) plat::SetEvent(continueScan);
        // The device stopped after this image (it paused, or the feeder ran
        // empty) while it used up the application's transfer count: the
        // batch is over either way, and a pause asked for it has nothing
        // left to pause.
        if (keptCount == 0 && OwnerXferCount(ds, true) == 0) pauseRequested = false;
        // An assisted scan ends a run after each page it hands over; the
        // next transfer waits for the next one.
        if (keptCount == 0 || scanKind != 0) return 0;
    }
}
