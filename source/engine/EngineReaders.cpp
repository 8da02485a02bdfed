// Readers of the engine's queues (pops, peeks and look-ups of raw, assisted
// and transfer records), the pending-transfer answer of the output queue,
// the engine registry of the pipeline record, and small scan services.
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/Refdat.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ExtImageInfo.h"

#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/MessagePump.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace {

// The engines of the process by the id their pipelines carry.
std::mutex g_registryLock;
// Holds plain pointers and owns no engine. An engine must be taken out with ForgetEngineId before
// it is destroyed, or FromEngineId would return a dead pointer.
std::map<uint32_t, CScanEngine*> g_engines;
uint32_t g_nextEngineId = 0;

// Holds a mutex taken with a plain wait for the scope.
class ListLock {
public:
    // A null lock or a failed wait leaves held_ false, and the destructor then releases nothing.
    // Unlike LockList, this takes no pump argument: the thread simply blocks until the lock is
    // free.
    explicit ListLock(void* lock)
        : lock_(lock), held_(lock && plat::WaitForSingleObject(lock, plat::INFINITE) != plat::WAIT_FAILED) {}
    ~ListLock() {
        if (held_) plat::ReleaseMutex(lock_);
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    bool held() const { return held_; }

private:
    void* lock_;
    bool held_;
};

// The pops' wait on a queue's events: both (or the one) signalled. The
// wait looks at the run every slice: once the feeder has ended and the run
// is cancelled, nothing more will come.
constexpr plat::DWORD kPopSliceMs = 100;

// The value counts only if the item's own return code reports success, so an item the device could
// not supply does not make a page blank.
bool HasBlankMark(const TW_EXTIMAGEINFO* ext) {
    const int at = FindExtImageInfo(0x8801, ext);
    return at >= 0 && ext->Info[at].ReturnCode == TWRC_SUCCESS && ext->Info[at].Item == 1;
}

// Marks the first queued record as taken but leaves it in the list, where FindTaken finds it later
// by its number. Returns 0 for a page or an error record, 200 for an end record and 1 if nothing
// is queued. With the states taken, taken, queued, the third record is returned.
template <class Rec>
int TakeFirstQueued(std::list<Rec*>& list, Rec** out) {
    for (Rec* r : list) {
        if (r->head.state != kRecordQueued) continue;
        r->head.state = kRecordTakenByFeed;
        if (out) *out = r;
        return r->head.kind == kRecordEnd ? 200 : 0;
    }
    return 1;
}

// The state is checked as well as the number, so a record that no pop has handed out yet is not
// found.
template <class Rec>
int FindTaken(std::list<Rec*>& list, uint32_t key, Rec** out) {
    for (Rec* r : list)
        if (r->head.state == kRecordTakenByFeed && r->head.sequence == key) {
            if (out) *out = r;
            return 0;
        }
    return 1;
}

}  // namespace

// ---- the engine registry ----

uint32_t CScanEngine::EngineId() {
    std::lock_guard<std::mutex> lock(g_registryLock);
    // An engine that is already registered gets its old id back, so repeated calls add no second
    // entry.
    for (const auto& [id, engine] : g_engines)
        if (engine == this) return id;
    uint32_t id = ++g_nextEngineId;
    // Id 0 is never given out: after 0xFFFFFFFF the counter wraps to 0 and is raised once more to
    // 1.
    if (id == 0) id = ++g_nextEngineId;
    g_engines[id] = this;
    return id;
}

CScanEngine* CScanEngine::FromEngineId(uint32_t id) {
    std::lock_guard<std::mutex> lock(g_registryLock);
    const auto it = g_engines.find(id);
    return it == g_engines.end() ? nullptr : it->second;
}

void CScanEngine::ForgetEngineId() {
    // Afterwards a lookup with the old id gives null. An engine that was never registered is left
    // alone without an error.
    std::lock_guard<std::mutex> lock(g_registryLock);
    for (auto it = g_engines.begin(); it != g_engines.end(); ++it)
        if (it->second == this) {
            g_engines.erase(it);
            return;
        }
}

// ---- pops and peeks ----

int CScanEngine::WaitQueueEvents(EngineList first, int count) {
    // With a count of 2 the second event is that of the next list id, so each transfer list must
    // directly follow its record list in EngineList. Reordering that enumeration would make the
    // pops wait on the wrong event.
    void* events[2] = {queueEvents[first], count > 1 ? queueEvents[first + 1] : nullptr};
    for (;;) {
        const plat::DWORD r =
            plat::WaitForMultipleObjects(static_cast<plat::DWORD>(count), events, plat::TRUE, kPopSliceMs);
        if (r == plat::WAIT_FAILED) return 1;
        if (r != plat::WAIT_TIMEOUT) return 0;
        // Both flags are needed, and they are read only after a time-out, so records that are
        // already signalled are still handed out after a cancel.
        if (cancelRequested && feederEnded) return 1;
    }
}

int CScanEngine::PopRawPage(RawPageRecord** out) {
    if (WaitQueueEvents(kRawList, 2) != 0) return 1;
    ListLock lock(rawListLock);
    // The transfer stays in rawXfers although its signal is consumed below; FindPending looks it
    // up later by its sequence number.
    const int rc = TakeFirstQueued(rawRecords, out);
    ConsumeQueueSignal(kRawList);
    ConsumeQueueSignal(kRawXferList);
    return rc;
}

int CScanEngine::PopAssistImage(AssistRawPageRecord** out) {
    if (WaitQueueEvents(kAssistInputList, 2) != 0) return 1;
    ListLock lock(rawListLock);
    const int rc = TakeFirstQueued(assistInputRecords, out);
    ConsumeQueueSignal(kAssistInputList);
    ConsumeQueueSignal(kAssistInputXferList);
    return rc;
}

int CScanEngine::PopAssistedPage(AssistRawPageRecord** out) {
    // Waits for the record alone, since PeekAssistPending waits for the transfer on its own.
    if (WaitQueueEvents(kAssistRawList, 1) != 0) return 1;
    ListLock lock(rawListLock);
    const int rc = TakeFirstQueued(assistRawRecords, out);
    ConsumeQueueSignal(kAssistRawList);
    // Tells an empty list from the other results through the last error as well. A page or an end
    // record sets it to 0, so an older error does not linger.
    plat::SetLastError(rc == 1 ? plat::ERROR_INVALID_ACCESS : 0);
    return rc;
}

int CScanEngine::PeekAssistPending(DeviceXferRecord* out) {
    if (WaitQueueEvents(kAssistRawXferList, 1) != 0) return 1;
    ListLock lock(rawListLock);
    int rc = 1;
    if (!assistRawXfers.empty()) {
        // The front transfer is copied and stays in the list, but its signal is consumed;
        // PopAssistRawXfer is what removes it.
        if (out) *out = assistRawXfers.front();
        rc = 0;
    }
    ConsumeQueueSignal(kAssistRawXferList);
    return rc;
}

int CScanEngine::FindTakenRawPage(uint32_t pageKey, RawPageRecord** out) {
    // The lock covers only the search. The pointer returned is to the list's own record and is
    // good until that record is erased.
    ListLock lock(rawListLock);
    return FindTaken(rawRecords, pageKey, out);
}

int CScanEngine::FindTakenAssistImage(uint32_t pageKey, AssistRawPageRecord** out) {
    ListLock lock(rawListLock);
    return FindTaken(assistInputRecords, pageKey, out);
}

int CScanEngine::FindPendingIn(std::list<DeviceXferRecord>& list, uint32_t sequence, DeviceXferRecord* out) {
    // The list is searched before the deadline is checked, so even a pendingWaitMs of 0 gives one
    // look. The lock is released before each 5 ms sleep; held through it, it would keep out the
    // very push this is waiting for.
    const uint64_t deadline = plat::GetTickCount64() + pendingWaitMs;
    for (;;) {
        {
            ListLock lock(rawListLock);
            for (const DeviceXferRecord& r : list)
                if (r.sequence == sequence) {
                    if (out) *out = r;
                    return 0;
                }
        }
        if (plat::GetTickCount64() >= deadline || (cancelRequested && feederEnded)) return 1;
        plat::Sleep(5);
    }
}

int CScanEngine::FindPending(uint32_t sequence, DeviceXferRecord* out) {
    return FindPendingIn(rawXfers, sequence, out);
}

int CScanEngine::FindAssistPending(uint32_t sequence, DeviceXferRecord* out) {
    return FindPendingIn(assistInputXfers, sequence, out);
}

int CScanEngine::GetNextPending(TW_PENDINGXFERS* pending) {
    int waitResult = 0;
    for (;;) {
        // While the read side holds the next sheet until the application
        // asks for it (a paced scan, a pause), nothing is queued before
        // then: the device has more sheets.
        for (;;) {
            // Waits in 20 ms steps and handles the caller's window messages in between, so its
            // windows keep responding while no output is queued.
            const plat::DWORD r = plat::WaitForSingleObject(queueEvents[kOutputList], 20);
            if (r == plat::WAIT_FAILED) return 1;
            if (r != plat::WAIT_TIMEOUT) break;
            plat::PumpWaitingMessages();
            if (readHeld && !RawPagesInFlight() && RunEndedWithQueueEmpty()) {
                // A count of 0xFFFF is the TWAIN answer for more pages of an unknown number.
                if (pending) *pending = TW_PENDINGXFERS{static_cast<TW_UINT16>(0xFFFF), 0};
                return 0;
            }
        }
        if (queueBroken) return 1;
        if (!LockList(outputListLock, true)) return 1;
        bool answered = false;
        bool ended = false;
        // The first record that is neither an end nor a blank page decides. A blank page followed
        // by a good one gives 0xFFFF, a blank page followed by an error gives 0, and a blank page
        // followed by the end leaves the loop with 0. A blank page alone settles nothing, and the
        // look is repeated.
        for (const _VD_IMAGEDATAVIP* r : outputRecords) {
            if (r->head.state != kRecordOutput || r->head.kind == kRecordEnd) continue;
            if (r->head.kind == kRecordReadError || r->head.kind == kRecordOutputError) {
                if (pending) *pending = TW_PENDINGXFERS{0, 0};
                answered = true;
                break;
            }
            if (!HasBlankMark(r->extInfo)) {
                if (pending) *pending = TW_PENDINGXFERS{static_cast<TW_UINT16>(0xFFFF), 0};
                answered = true;
                break;
            }
        }
        if (!answered && !outputRecords.empty() && outputRecords.back()->head.kind == kRecordEnd) ended = true;
        plat::ReleaseMutex(outputListLock);
        if (answered) return 0;
        if (ended) break;
        // Nothing to answer yet: the event stays counted for the transfer
        // side, so the next look comes after a short pause.
        plat::Sleep(10);
    }
    if (pending) *pending = TW_PENDINGXFERS{0, 0};
    return waitResult;
}

TW_UINT16 CScanEngine::PublishQualityCheckState() {
    CTWAINContainer* c = owner ? owner->findCapability(ICAP_EXT_RQMX_STATE, true, CALLMODE_GUI) : nullptr;
    if (!c || c->GetContainerKind() != CONTAINER_KIND_INT) return 1;
    uint32_t value = 0;
    if (LockList(outputListLock, false)) {
        if (!outputRecords.empty()) {
            const _VD_IMAGEDATAVIP* first = outputRecords.front();
            // Each state of 2 sets one bit: the first gives 1, the second 2, both together 3. An
            // empty queue, a blank page or a front record that is no page publishes 0. The record
            // is only read and stays queued.
            if (first->head.kind == kRecordPage && !HasBlankMark(first->extInfo))
                value = (first->qualityState1 == 2 ? 1u : 0u) | (first->qualityState2 == 2 ? 2u : 0u);
        }
        plat::ReleaseMutex(outputListLock);
    }
    return static_cast<CTWAINContainerInt*>(c)->SetCurrent(value) ? 0 : 1;
}

// ---- small services ----

void CScanEngine::StartNextDocument() {
    // Page and frame numbers count within a document, so both restart at 1.
    if (!owner) return;
    ++owner->m_DocumentNumber;
    owner->m_PageNumber = 1;
    owner->m_FrameNumber = 1;
}

int32_t CScanEngine::GetBatchJobControl() {
    int32_t mode = 0, job = 0;
    // A job control value counts only in mode 2: mode 2 with job 3 gives 3, mode 1 with job 3
    // gives 0. If either value cannot be read, the condition code is cleared and the answer is 0,
    // no job control.
    if (!engine_caps::ReadNumber(owner, CAP_EXT_JOBCONTROLMODE, mode) ||
        !engine_caps::ReadNumber(owner, CAP_JOBCONTROL, job)) {
        CTWAINDS_Vondra::setConditionCode(0);
        return 0;
    }
    return mode == 2 && job != 0 ? job : 0;
}

bool CScanEngine::GetScannerMaxSizePixels(uint32_t* width, uint32_t* length) {
    bool border = false, longPage = false;
    engine_caps::ReadBool(owner, ICAP_AUTOMATICBORDERDETECTION, border);
    engine_caps::ReadBool(owner, ICAP_EXT_AUTOMATICBORDERDETECTIONLP, longPage);
    // The long page setting matters only while border detection is on; with detection off it is
    // ignored.
    const int mode = !border ? REFDAT_BORDER_OFF : longPage ? REFDAT_BORDER_ON_LONGPAGE : REFDAT_BORDER_ON;
    float resolution = 0;
    owner->getMaxResolution(&resolution);
    uint32_t w = 0, l = 0;
    // Without reference data both sizes stay 0 and the method still returns true, so the caller
    // must check the sizes. The owner is used without a check and must be set.
    if (owner->m_Refdat) owner->m_Refdat->getScannerMaximumSize(mode, snapshot.feederEnabled, resolution, &w, &l);
    if (width) *width = w;
    if (length) *length = l;
    return true;
}

uint32_t CScanEngine::IsStopAtPageBoundary(int pageSide, int streamValue) {
    int32_t carrier = 0, control = 0;
    engine_caps::ReadNumber(owner, ICAP_EXT_CARRIERSHEETTYPE, carrier);
    engine_caps::ReadNumber(owner, CAP_EXT_DOUBLEFEEDCONTROL, control);
    // The answer is packed: the carrier type from bit 8 up, the stop flag in bit 0. With scanKind
    // 0, carrier 1, control 1 and page side 1, a stream value of 2 gives 0x101 and a stream value
    // of 0 gives 0x100. The caller must therefore test bit 0, since the whole value can be nonzero
    // without a stop.
    const bool stops = (scanKind != 0 || (carrier != 0 && control != 0)) &&
                       (carrier != 1 || pageSide != 1 || streamValue == 2);
    return (static_cast<uint32_t>(carrier) << 8) | (stops ? 1u : 0u);
}

// The buffer must have room for 10 bytes, 9 characters and the closing null. Longer text is cut
// and the return value is what was really written: 1234567890 with "%u" leaves 123456789 and
// returns 9. A null argument or a format error returns 0.
int FormatCounterText(char* buffer, const char* format, uint32_t value) {
    if (!buffer || !format) return 0;
    const int n = std::snprintf(buffer, 10, format, value);
    return n < 0 ? 0 : (n > 9 ? 9 : n);
}
