// The scan engine's five queues: pushes, erases, clears, the compound takers,
// the record builders and the read side's hand-over operations.
#include "source/engine/ScanEngine.h"

#include "source/engine/DataSourceServices.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <new>

namespace {

// Holds a list lock taken by the caller for the scope.
class HeldLock {
public:
    // The caller runs LockList first and passes its result as held, so a lock that was not
    // obtained is not released at the end of the scope. Code that must not go on without the lock
    // asks held() before it touches the list.
    explicit HeldLock(void* lock, bool held) : lock_(lock), held_(held) {}
    ~HeldLock() {
        if (held_) plat::ReleaseMutex(lock_);
    }
    bool held() const { return held_; }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    void* lock_;
    bool held_;
};

// The device status pairs that are normal ends of a read.
bool IsNormalReadEnd(const tagTW_EXT_STATUS& s, bool withPair3280) {
    // Error code 0 passes whatever AddInfo holds. The pair {3, 0x3280} depends on the caller:
    // PushRawXferChecked passes true and takes it as a normal end, EndRawRead passes false and
    // takes it as an error.
    if (s.ErrorCode == 0) return true;
    return (s.ErrorCode == 3 && (s.AddInfo == 0x380 || s.AddInfo == 0x480 || s.AddInfo == 0x1380 ||
                                 (withPair3280 && s.AddInfo == 0x3280))) ||
           (s.ErrorCode == 2 && s.AddInfo == 0);
}

// Two queries of the source core.
bool OwnerAutoScanMode(CTWAINDS_Vondra* ds) { return GetAutoScanMode(ds); }
bool OwnerBrevikMode(CTWAINDS_Vondra* ds) { return IsBrevikMode(ds); }

// FindExtImageInfo gives a negative index when the id is absent, so a missing item matches no
// value, not even 0. QueueHandOver relies on this when a page carries no such item.
bool ItemIs(const TW_EXTIMAGEINFO* ext, TW_UINT16 id, TW_UINTPTR value) {
    const int at = FindExtImageInfo(id, ext);
    return at >= 0 && ext->Info[at].Item == value;
}

// Appends a copy of record to list with the next sequence number; false when
// the list did not grow.
template <class Rec>
bool AppendRecord(std::list<Rec*>& list, const Rec& record, int32_t& counter) {
    // The list holds pointers to heap copies, so a record keeps its address while others are added
    // or removed. Whoever unlinks a record must also delete it, as the erase methods and EraseAll
    // do.
    Rec* copy = new (std::nothrow) Rec(record);
    if (!copy) return false;
    // The counter is raised before the append, so a failed append leaves a gap in the numbers but
    // never gives one number twice. A counter at 4 gives this record 5. The readers later look a
    // taken record up by this number.
    copy->head.sequence = static_cast<uint32_t>(++counter);
    try {
        list.push_back(copy);
    } catch (const std::bad_alloc&) {
        delete copy;
        return false;
    }
    return true;
}

// Transfer records are held by value, so popping one needs no delete. The member pointer lets one
// template number both record types: DeviceXferRecord through sequence and PendingXferRecord
// through outputSequence.
template <class Rec>
bool AppendXfer(std::list<Rec>& list, Rec record, uint32_t Rec::*sequence, int32_t& counter) {
    record.*sequence = static_cast<uint32_t>(++counter);
    try {
        list.push_back(record);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Compares addresses, not contents, and leaves the delete to the caller. A record that is not in
// the list changes nothing.
template <class Rec>
void Unlink(std::list<Rec*>& list, Rec* record) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == record) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace

// A null buffer counts as freed. The pointer is set to null only after the pipeline has accepted
// the buffer, so an erase that failed halfway can be called again without freeing the same buffer
// twice. A missing FreeMem entry counts as a refusal and gives 1.
int CScanEngine::FreePipelineBuffer(void*& buffer) {
    if (!buffer) return 0;
    const OnxipEntryTable& api = OnxipEntries();
    if (!api.FreeMem || api.FreeMem(buffer) != ONXIP_OK) return 1;
    buffer = nullptr;
    return 0;
}

// ---- pushes ----

#define KORVANE_PUSH_RECORD(Name, Rec, listMember, listId, lockTaken)                      \
    int CScanEngine::Name(const Rec& record) {                                                \
        HeldLock lock(rawListLock, lockTaken && LockList(rawListLock, false));                \
        if (!AppendRecord(listMember, record, sequenceCounters[listId])) {                    \
            queueBroken = true;                                                               \
            return 1;                                                                         \
        }                                                                                     \
        SignalQueue(listId);                                                                  \
        return 0;                                                                             \
    }
// The last argument says who locks. The three lists of the raw side take rawListLock inside the
// push; PushAssistOutputRecord takes none, so its caller must hold outputListLock. The signal is
// sent after the append, so a waiter it wakes finds the record. A failed append sends no signal
// and sets queueBroken instead, which the output takers check so as not to hand out results from a
// queue with a hole in it.
KORVANE_PUSH_RECORD(PushRawRecord, RawPageRecord, rawRecords, kRawList, true)
KORVANE_PUSH_RECORD(PushAssistRawRecord, AssistRawPageRecord, assistRawRecords, kAssistRawList, true)
KORVANE_PUSH_RECORD(PushAssistInputRecord, AssistRawPageRecord, assistInputRecords, kAssistInputList, true)
KORVANE_PUSH_RECORD(PushAssistOutputRecord, _VD_ASSISTIMAGEIP, assistOutputRecords, kAssistOutputList, false)
#undef KORVANE_PUSH_RECORD

// The caller holds outputListLock.
int CScanEngine::PushOutputRecord(const _VD_IMAGEDATAVIP& record) {
    if (!AppendRecord(outputRecords, record, sequenceCounters[kOutputList])) {
        queueBroken = true;
        return 1;
    }
    // Follows the last record appended: an end record sets it and a later page or error record
    // clears it again. QueueOutputEnd reads it to avoid queueing two ends in a row.
    outputEndsRun = record.head.kind == kRecordEnd;
    SignalQueue(kOutputList);
    return 0;
}

#define KORVANE_PUSH_XFER(Name, Rec, seqField, listMember, listId, lockTaken)                           \
    int CScanEngine::Name(const Rec& record) {                                                            \
        HeldLock lock(rawListLock, lockTaken && LockList(rawListLock, false));                            \
        if (!AppendXfer(listMember, record, &Rec::seqField, sequenceCounters[listId])) {                  \
            queueBroken = true;                                                                           \
            return 1;                                                                                     \
        }                                                                                                 \
        SignalQueue(listId);                                                                              \
        return 0;                                                                                         \
    }
// Same locking rule as the record pushes: the two output lists expect outputListLock to be held by
// the caller. Each transfer list has its own counter and its own event, so a record and its
// transfer are two pushes, and a reader that waits for both events is held until the second one is
// made.
KORVANE_PUSH_XFER(PushRawXfer, DeviceXferRecord, sequence, rawXfers, kRawXferList, true)
KORVANE_PUSH_XFER(PushAssistRawXfer, DeviceXferRecord, sequence, assistRawXfers, kAssistRawXferList, true)
KORVANE_PUSH_XFER(PushAssistInputXfer, DeviceXferRecord, sequence, assistInputXfers, kAssistInputXferList, true)
KORVANE_PUSH_XFER(PushOutputXfer, PendingXferRecord, outputSequence, outputXfers, kOutputXferList, false)
KORVANE_PUSH_XFER(PushAssistOutputXfer, PendingXferRecord, outputSequence, assistOutputXfers,
                  kAssistOutputXferList, false)
#undef KORVANE_PUSH_XFER

// ---- erases ----

int CScanEngine::EraseRawRecord(RawPageRecord* r) {
    if (!r) return 0;
    // The buffers go first because the pipeline can refuse them. On a refusal the record stays
    // linked and 1 is returned, so the caller can still reach it. If only the second buffer is
    // refused, the first is already null and a repeated call goes straight on to the second.
    if (FreePipelineBuffer(r->imageBuffer) || FreePipelineBuffer(r->doubleFeedCopy)) return 1;
    clearExtImageInfo(&r->extInfo);
    Unlink(rawRecords, r);
    delete r;
    return 0;
}

#define KORVANE_ERASE(Name, Rec, buffer, listMember)    \
    int CScanEngine::Name(Rec* r) {                     \
        if (!r) return 0;                               \
        if (FreePipelineBuffer(r->buffer)) return 1;    \
        clearExtImageInfo(&r->extInfo);                 \
        Unlink(listMember, r);                          \
        delete r;                                       \
        return 0;                                       \
    }
// Same order as EraseRawRecord, with a single buffer: pixels for the two output types, imageBuffer
// for the two assisted input types. None of the erases takes a lock; the takers and clears in this
// file hold the list's lock around them. The pointer is dead after a return of 0.
KORVANE_ERASE(EraseOutputRecord, _VD_IMAGEDATAVIP, pixels, outputRecords)
KORVANE_ERASE(EraseAssistRawRecord, AssistRawPageRecord, imageBuffer, assistRawRecords)
KORVANE_ERASE(EraseAssistInputRecord, AssistRawPageRecord, imageBuffer, assistInputRecords)
KORVANE_ERASE(EraseAssistOutputRecord, _VD_ASSISTIMAGEIP, pixels, assistOutputRecords)
#undef KORVANE_ERASE

// ---- pops ----

bool CScanEngine::PopRawXfer(DeviceXferRecord* out) {
    // Takes no lock, so the caller must hold rawListLock. A null out drops the front record
    // unread, and false means that the list was empty. The pops leave the signal counts alone.
    if (rawXfers.empty()) return false;
    if (out) *out = rawXfers.front();
    rawXfers.pop_front();
    return true;
}

// Unlike the other two pops, this one takes rawListLock itself.
bool CScanEngine::PopAssistRawXfer(DeviceXferRecord* out) {
    HeldLock lock(rawListLock, LockList(rawListLock, false));
    if (assistRawXfers.empty()) return false;
    if (out) *out = assistRawXfers.front();
    assistRawXfers.pop_front();
    return true;
}

bool CScanEngine::PopAssistInputXfer(DeviceXferRecord* out) {
    // Called by DropAssistInputFront with rawListLock already held, so it takes no lock of its
    // own.
    if (assistInputXfers.empty()) return false;
    if (out) *out = assistInputXfers.front();
    assistInputXfers.pop_front();
    return true;
}

// ---- clears ----

namespace {

// Erases every record; one whose buffer the pipeline refuses still leaves the
// list (its buffer is lost rather than the list kept).
template <class Rec, class Erase>
void EraseAll(std::list<Rec*>& list, Erase erase) {
    while (!list.empty()) {
        Rec* r = list.front();
        // A refused erase leaves the record at the front, and without this branch the loop would
        // try the same one forever. The check that it is still the front keeps a record that has
        // already left the list from being deleted twice.
        if (erase(r) != 0 && !list.empty() && list.front() == r) {
            clearExtImageInfo(&r->extInfo);
            list.pop_front();
            delete r;
        }
    }
}

}  // namespace

// The signal count is zeroed under the same lock that guards the list, so a push cannot come
// between the reset of the count and the emptying of the list. pump is handed on to LockList.
void CScanEngine::ClearRawRecords(bool pump) {
    HeldLock lock(rawListLock, LockList(rawListLock, pump));
    signalCounters[kRawList] = 0;
    EraseAll(rawRecords, [this](RawPageRecord* r) { return EraseRawRecord(r); });
}

// Works as ClearRawRecords does, but under outputListLock, which guards the output side.
void CScanEngine::ClearOutputRecords(bool pump) {
    HeldLock lock(outputListLock, LockList(outputListLock, pump));
    signalCounters[kOutputList] = 0;
    EraseAll(outputRecords, [this](_VD_IMAGEDATAVIP* r) { return EraseOutputRecord(r); });
}

void CScanEngine::ClearAssistRawRecords() {
    HeldLock lock(rawListLock, LockList(rawListLock, false));
    signalCounters[kAssistRawList] = 0;
    EraseAll(assistRawRecords, [this](AssistRawPageRecord* r) { return EraseAssistRawRecord(r); });
    // The event is reset together with the count. Left set, it would let the next wait pass for a
    // record that is no longer there.
    plat::ResetEvent(queueEvents[kAssistRawList]);
}

void CScanEngine::ClearAssistInputRecords() {
    HeldLock lock(rawListLock, LockList(rawListLock, false));
    signalCounters[kAssistInputList] = 0;
    EraseAll(assistInputRecords, [this](AssistRawPageRecord* r) { return EraseAssistInputRecord(r); });
    plat::ResetEvent(queueEvents[kAssistInputList]);
}

// Assisted output records belong to the output side, so this clear takes outputListLock, where the
// assisted raw and input clears take rawListLock.
void CScanEngine::ClearAssistOutputRecords() {
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    signalCounters[kAssistOutputList] = 0;
    EraseAll(assistOutputRecords, [this](_VD_ASSISTIMAGEIP* r) { return EraseAssistOutputRecord(r); });
    plat::ResetEvent(queueEvents[kAssistOutputList]);
}

// Transfer records own no pipeline buffer, so the list can simply be cleared, with no refusal to
// deal with.
void CScanEngine::ClearRawXfers(bool pump) {
    HeldLock lock(rawListLock, LockList(rawListLock, pump));
    signalCounters[kRawXferList] = 0;
    rawXfers.clear();
}

void CScanEngine::ClearOutputXfers(bool pump) {
    HeldLock lock(outputListLock, LockList(outputListLock, pump));
    signalCounters[kOutputXferList] = 0;
    outputXfers.clear();
}

void CScanEngine::ClearAssistRawXfers() {
    HeldLock lock(rawListLock, LockList(rawListLock, false));
    signalCounters[kAssistRawXferList] = 0;
    assistRawXfers.clear();
    plat::ResetEvent(queueEvents[kAssistRawXferList]);
}

void CScanEngine::ClearAssistInputXfers() {
    HeldLock lock(rawListLock, LockList(rawListLock, false));
    signalCounters[kAssistInputXferList] = 0;
    assistInputXfers.clear();
    plat::ResetEvent(queueEvents[kAssistInputXferList]);
}

void CScanEngine::ClearAssistOutputXfers() {
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    signalCounters[kAssistOutputXferList] = 0;
    assistOutputXfers.clear();
    plat::ResetEvent(queueEvents[kAssistOutputXferList]);
}

// Empties the output records as well as the raw ones. The two locks are taken one after the other
// and never held together, so a push may land in one list while the other is being cleared.
void CScanEngine::ClearRawQueue(bool pump) {
    ClearRawRecords(pump);
    ClearOutputRecords(pump);
}

// Counterpart of ClearRawQueue for the transfer lists. Clearing a whole run takes both calls,
// since neither touches the other's lists.
void CScanEngine::ClearXferQueues(bool pump) {
    ClearRawXfers(pump);
    ClearOutputXfers(pump);
}

// ---- compound takers ----

int CScanEngine::DropOutputFront() {
    // The caller holds outputListLock. The record's signal is consumed when the record has gone or
    // when there was none, but not when the erase was refused: the record is then still queued and
    // its signal must stay with it.
    int rc = 0;
    if (outputRecords.empty()) {
        ConsumeQueueSignal(kOutputList);
    } else {
        rc = EraseOutputRecord(outputRecords.front());
        if (rc == 0) ConsumeQueueSignal(kOutputList);
    }
    if (!outputXfers.empty()) outputXfers.pop_front();
    ConsumeQueueSignal(kOutputXferList);
    return rc;
}

int CScanEngine::WaitAndDropOutput() {
    // A failed push sends no signal, so a wait on a broken queue could be for a record that never
    // got in.
    if (queueBroken) return 1;
    // Both signals, with the caller's messages pumped; the wait ends too once
    // the scan thread has gone and nothing is queued.
    if (WaitOutputSignals() != 0) return 1;
    HeldLock lock(outputListLock, LockList(outputListLock, true));
    if (!lock.held()) return 1;
    return DropOutputFront();
}

// The assisted counterpart of DropOutputFront, also called with outputListLock held. Both signals
// are consumed even when a list is empty.
int CScanEngine::DropAssistOutputFront() {
    int rc = 0;
    if (!assistOutputRecords.empty()) rc = EraseAssistOutputRecord(assistOutputRecords.front());
    ConsumeQueueSignal(kAssistOutputList);
    if (!assistOutputXfers.empty()) assistOutputXfers.pop_front();
    ConsumeQueueSignal(kAssistOutputXferList);
    return rc;
}

int CScanEngine::TakeAssistOutput() {
    if (queueBroken) return 1;
    // The record may still be on its way from the assisted pipeline; once
    // that pipeline has ended (or the run was stopped) nothing more comes.
    for (;;) {
        void* events[2] = {queueEvents[kAssistOutputList], queueEvents[kAssistOutputXferList]};
        // Waits for both events at once, because a record and its transfer are pushed separately.
        // The 50 ms limit only serves to look at the end and stop flags between waits. They are
        // read after a time-out and not before the wait, so an output that is already complete is
        // still taken after a stop.
        const plat::DWORD r = plat::WaitForMultipleObjects(2, events, plat::TRUE, 50);
        if (r == plat::WAIT_FAILED) return 1;
        if (r != plat::WAIT_TIMEOUT) break;
        if (assistPipelineEnded || cancelRequested || assistStopped) return 1;
    }
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    if (!lock.held()) return 1;
    return DropAssistOutputFront();
}

int CScanEngine::TakeAssistPending(TW_PENDINGXFERS* pendingOut, bool* endTaken) {
    // Preset so that each early return reports that no end was taken.
    if (endTaken) *endTaken = false;
    if (WaitPumping(queueEvents[kAssistOutputList], false) != 0 ||
        WaitPumping(queueEvents[kAssistOutputXferList], false) != 0)
        return 1;
    if (queueBroken) return 1;
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    if (!lock.held() || assistOutputRecords.empty()) return 1;
    // The last call deletes the front record, so the kind and the pending count are read before
    // it.
    const _VD_ASSISTIMAGEIP* front = assistOutputRecords.front();
    TW_PENDINGXFERS pending{};
    const uint32_t kind = front->head.kind;
    // End and error records answer with the zeroed structure, a count of 0, even if a transfer is
    // queued beside them. Only another kind of record passes on the count of its own transfer.
    if (kind != kRecordEnd && kind != kRecordReadError && kind != kRecordOutputError && !assistOutputXfers.empty())
        pending = assistOutputXfers.front().pending;
    if (pendingOut) *pendingOut = pending;
    if (endTaken) *endTaken = kind == kRecordEnd;
    return DropAssistOutputFront();
}

int CScanEngine::WaitAssistImage(_VD_ASSISTIMAGEIP* out) {
    if (WaitPumping(queueEvents[kAssistOutputList], false) != 0 ||
        WaitPumping(queueEvents[kAssistOutputXferList], false) != 0)
        return 1;
    if (queueBroken) return 1;
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    if (!lock.held() || assistOutputRecords.empty()) return 1;
    const _VD_ASSISTIMAGEIP* front = assistOutputRecords.front();
    // An end record is removed together with its transfer and reported as 1, the same value as a
    // failure. Any other record, an error record included, is copied out with 0 and stays at the
    // front, so the caller must look at the kind and drop the record afterwards with one of the
    // takers.
    if (front->head.kind == kRecordEnd) {
        DropAssistOutputFront();
        return 1;
    }
    if (out) *out = *front;
    return 0;
}

int CScanEngine::DropAssistInputFront() {
    // The lock covers both removals, so no other holder sees the record gone and its transfer
    // still there. If the pipeline refuses the buffer, the method returns before the pop and the
    // pair stays together. No signal is consumed here, since PopAssistImage did that when it took
    // the record.
    HeldLock lock(rawListLock, LockList(rawListLock, false));
    if (!assistInputRecords.empty()) {
        const int rc = EraseAssistInputRecord(assistInputRecords.front());
        if (rc != 0) return rc;
    }
    PopAssistInputXfer(nullptr);
    return 0;
}

// ---- record builders ----

namespace {

// A queued raw page record (of the scan or the assisted pipeline) holding
// the page's buffer and its image information.
template <typename Record>
Record RawPageOf(uint32_t length, void* buffer, const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                 uint32_t value1, uint32_t value2, uint32_t value3) {
    // Starting from a zeroed record leaves the fields not set here, such as bytesPerLine, at 0
    // until the caller fills them. The buffer and extInfo pointers are stored as they are, and the
    // erase of the queued record releases them, so after a successful push the caller must not
    // free them.
    Record r{};
    r.head.state = kRecordQueued;
    r.head.kind = kRecordPage;
    r.values[0] = value1;
    r.values[1] = value2;
    r.values[2] = value3;
    // JPEG data is marked 2, every other compression 1.
    r.dataKind = imageInfo.Compression == TWCP_JPEG ? 2 : 1;
    r.dataLength = length;
    r.imageBuffer = buffer;
    r.imageInfo = imageInfo;
    r.extInfo = extInfo;
    return r;
}

}  // namespace

// The double-feed copy may be null, and the erase then skips it. If the push fails, nothing here
// frees the two buffers.
int CScanEngine::PushRawPage(uint32_t length, void* buffer, void* doubleFeedCopy, const TW_IMAGEINFO& imageInfo,
                             TW_EXTIMAGEINFO* extInfo, uint32_t value1, uint32_t value2, uint32_t value3,
                             uint32_t bytesPerLine) {
    RawPageRecord r = RawPageOf<RawPageRecord>(length, buffer, imageInfo, extInfo, value1, value2, value3);
    r.doubleFeedCopy = doubleFeedCopy;
    r.bytesPerLine = bytesPerLine;
    return PushRawRecord(r);
}

int CScanEngine::PushAssistRawPage(uint32_t length, void* buffer, const TW_IMAGEINFO& imageInfo,
                                   TW_EXTIMAGEINFO* extInfo, uint32_t value1, uint32_t value2, uint32_t value3,
                                   uint32_t bytesPerLine) {
    AssistRawPageRecord r = RawPageOf<AssistRawPageRecord>(length, buffer, imageInfo, extInfo, value1, value2, value3);
    r.bytesPerLine = bytesPerLine;
    return PushAssistRawRecord(r);
}

// The assisted input has no third value and no line width: values[2] is passed as 0 and
// bytesPerLine keeps the 0 of the empty record.
int CScanEngine::PushAssistInputPage(uint32_t length, void* buffer, const TW_IMAGEINFO& imageInfo,
                                     TW_EXTIMAGEINFO* extInfo, uint32_t value1, uint32_t value2) {
    return PushAssistInputRecord(RawPageOf<AssistRawPageRecord>(length, buffer, imageInfo, extInfo, value1, value2, 0));
}

// Queues only the error record. PopRawPage waits for the record's event and the transfer's event
// together, so the caller must also push a transfer, as PushRawXferChecked and EndRawRead do with
// an empty one.
int CScanEngine::PushRawError(uint32_t errClass, uint32_t code, uint32_t location) {
    SetDeviceErrorFlag(true);
    RawPageRecord r{};
    r.head = {kRecordQueued, kRecordReadError, errClass, code, location, 0};
    BuildImageInfo(&r.imageInfo);
    return PushRawRecord(r);
}

// Same as PushRawError for the assisted raw list. Here too EndRawRead adds the empty transfer.
int CScanEngine::PushAssistRawError(uint32_t errClass, uint32_t code, uint32_t location) {
    SetDeviceErrorFlag(true);
    AssistRawPageRecord r{};
    r.head = {kRecordQueued, kRecordReadError, errClass, code, location, 0};
    BuildImageInfo(&r.imageInfo);
    return PushAssistRawRecord(r);
}

int CScanEngine::PushRawEnd() {
    RawPageRecord r{};
    r.head = {kRecordQueued, kRecordEnd, 0, 0, 0, 0};
    // The single bar makes both calls run even if the first one fails, where a double bar would
    // skip the second after a failure. The result is nonzero if either push failed. The empty
    // transfer is needed because PopRawPage waits for both events.
    return PushRawRecord(r) | PushRawXfer(DeviceXferRecord{});
}

int CScanEngine::PushAssistRawEnd() {
    AssistRawPageRecord r{};
    r.head = {kRecordQueued, kRecordEnd, 0, 0, 0, 0};
    return PushAssistRawRecord(r) | PushAssistRawXfer(DeviceXferRecord{});
}

// PopAssistImage waits for a record and a transfer too, so this end also needs its empty transfer.
// The pop then reports the end record as 200.
int CScanEngine::PushAssistInputEnd() {
    AssistRawPageRecord r{};
    r.head = {kRecordQueued, kRecordEnd, 0, 0, 0, 0};
    return PushAssistInputRecord(r) | PushAssistInputXfer(DeviceXferRecord{});
}

int CScanEngine::QueueOutputEnd() {
    // QueueCancelledOutput and EndRawRead call this while they already hold outputListLock, so the
    // lock has to be one that the same thread can take again.
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    // One end record closes the run's output: a second one (a failed page
    // has queued its end, then the read side reaches the end of the batch
    // before it sees the stop) would be met as a further, empty batch.
    if (outputEndsRun) return 0;
    _VD_IMAGEDATAVIP r{};
    r.head = {kRecordOutput, kRecordEnd, 0, 0, 0, 0};
    return PushOutputRecord(r) | PushOutputXfer(PendingXferRecord{});
}

// Does not look for an earlier end, unlike QueueOutputEnd: each call adds one more end record and
// transfer.
int CScanEngine::QueueAssistEnd() {
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    _VD_ASSISTIMAGEIP r{};
    r.head = {kRecordOutput, kRecordEnd, 0, 0, 0, 0};
    return PushAssistOutputRecord(r) | PushAssistOutputXfer(PendingXferRecord{});
}

// The error takes a page's place in the output: the record carries class, code and location, while
// the transfer beside it carries the page number in imageIndex. Both are pushed under one hold of
// the lock, so no other output gets between them.
int CScanEngine::QueueOutputError(uint32_t page, uint32_t errClass, uint32_t code, uint32_t location) {
    SetDeviceErrorFlag(true);
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    _VD_IMAGEDATAVIP r{};
    r.head = {kRecordOutput, kRecordOutputError, errClass, code, location, 0};
    BuildImageInfo(&r.imageInfo);
    PendingXferRecord p{};
    p.imageIndex = page;
    return PushOutputRecord(r) | PushOutputXfer(p);
}

// Same pairing as QueueOutputError, on the assisted output lists.
int CScanEngine::QueueAssistError(uint32_t page, uint32_t errClass, uint32_t code, uint32_t location) {
    SetDeviceErrorFlag(true);
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    _VD_ASSISTIMAGEIP r{};
    r.head = {kRecordOutput, kRecordOutputError, errClass, code, location, 0};
    BuildImageInfo(&r.imageInfo);
    PendingXferRecord p{};
    p.imageIndex = page;
    return PushAssistOutputRecord(r) | PushAssistOutputXfer(p);
}

// A cancelled run appears as an error record whose class, code and location are all 0, along with
// the run's end. GetNextPending answers such an error record with a count of 0, so the application
// stops asking for pages.
int CScanEngine::QueueCancelledOutput() {
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    _VD_IMAGEDATAVIP r{};
    r.head = {kRecordOutput, kRecordOutputError, 0, 0, 0, 0};
    r.pageKey = 1;
    return PushOutputRecord(r) | PushOutputXfer(PendingXferRecord{}) | QueueOutputEnd();
}

int CScanEngine::QueueNoPaperOutput() {
    // Sets the extended status to the pair {3, 0x380}, which IsNormalReadEnd counts as a normal
    // end, although the queued record itself is an output error of class 100.
    extStatus = {3, 0x380};
    extStatus2 = {3, 0x380, 0};
    _VD_IMAGEDATAVIP r{};
    r.head = {kRecordOutput, kRecordOutputError, 100, 0, 0x64BB8, 0};
    r.pageKey = 1;
    PendingXferRecord p{};
    p.deviceSequence = 1;
    return PushOutputRecord(r) | PushOutputXfer(p) | QueueOutputEnd();
}

// ---- read-side hand-over ----

bool CScanEngine::QueueHandOver(const TW_EXTIMAGEINFO* extInfo, bool assisted) {
    // Decides whether the read side pauses after this page. If not, it returns false with nothing
    // queued. If so, it queues a transfer marked with kHandOverCount, waits for handOverEvent and
    // returns true.
    int32_t a059 = 0;
    // A source without this capability is treated as having the value 0. The condition code is
    // cleared so that the failed query does not show up as the result of the current operation.
    if (!engine_caps::ReadNumber(owner, ICAP_EXT_A059, a059)) {
        a059 = 0;
        CTWAINDS_Vondra::setConditionCode(0);
    }
    const bool autoScan = OwnerAutoScanMode(owner);
    const bool backPage = ItemIs(extInfo, TWEI_PAGESIDE, 2);
    bool handOver;
    bool toAssisted = false;
    // The order of the cases matters: a carrier sheet setting is decided first, so an assisted
    // scan reaches its own branch only when the type is 0. With type 1 and no auto scan, a front
    // page goes on and its back page hands over; with any other nonzero type each page hands over.
    if (snapshot.carrierSheetType == 1) {
        handOver = !autoScan && backPage;
    } else if (snapshot.carrierSheetType != 0) {
        handOver = !autoScan;
    } else if (assisted) {
        handOver = true;
        toAssisted = true;
    } else if (!autoScan) {
        // When the sides are paired, a sheet hands over once, after its back page. If any of the
        // three conditions fails, for instance a059 is 0 or the feeder is off, each page hands
        // over.
        const bool sidePaired = (snapshot.internalScanMode == 0 || snapshot.internalScanMode == 99) &&
                                snapshot.feederEnabled && a059 == 1;
        handOver = sidePaired ? backPage : true;
    } else if (!OwnerBrevikMode(owner)) {
        handOver = false;
    } else if (owner && owner->getSettingMode() == SETTING_BOTH) {
        // In this setting the page must be a back page and carry item 0x8000 with the value 1. In
        // the other settings the item alone decides, on either side.
        handOver = backPage && ItemIs(extInfo, 0x8000, 1);
    } else {
        handOver = ItemIs(extInfo, 0x8000, 1);
    }
    if (!handOver) return false;
    DeviceXferRecord mark{};
    mark.pending.Count = kHandOverCount;
    if (toAssisted)
        PushAssistRawXfer(mark);
    else
        PushRawXfer(mark);
    // The mark is queued before the wait, since the other side has to see it to know that the read
    // is waiting. The event is reset afterwards, so the next hand-over waits for a new signal and
    // does not pass on this one.
    WaitPumping(handOverEvent, false);
    plat::ResetEvent(handOverEvent);
    return true;
}

void CScanEngine::PushRawXferChecked(const TW_PENDINGXFERS& pending) {
    CScanctlBridge* b = bridge ? bridge : (owner ? owner->getBridge() : nullptr);
    // Without a bridge of its own or the owner's there is no condition code to ask for, and
    // TWCC_BUMMER stands for the unknown failure.
    const TW_UINT16 cc = b ? b->GetLastConditionCode(nullptr) : TW_UINT16{TWCC_BUMMER};
    FetchExtendedStatus();
    DeviceXferRecord r{};
    r.pending = pending;
    if (extStatus.ErrorCode != 0 && !IsNormalReadEnd(extStatus, true)) {
        // A device error becomes three pushes: the page's own transfer with its count replaced by
        // kHandOverCount, the error record, and an empty transfer to go with that record. With a
        // status of {2, 5} this path runs; with {2, 0} or {3, 0x3280} the transfer is queued
        // unchanged.
        r.pending.Count = kHandOverCount;
        PushRawXfer(r);
        PushRawError(100, cc, 0x60F4A);
        PushRawXfer(DeviceXferRecord{});
        return;
    }
    PushRawXfer(r);
}

void CScanEngine::EndRawRead(const TW_PENDINGXFERS& pending, bool assisted) {
    FetchExtendedStatus();
    CScanctlBridge* b = bridge ? bridge : (owner ? owner->getBridge() : nullptr);
    HeldLock lock(outputListLock, LockList(outputListLock, false));
    // More sheets are to come, so no end is queued and only the transfer signal is given.
    if (pending.Count != 0) {
        SignalQueue(kOutputXferList);
        return;
    }
    if (IsNormalReadEnd(extStatus, false)) {
        // Pages still on their way through the pipeline (their raw records
        // stay until their images are queued) come before the end record:
        // the scan thread queues it once the pipeline has ended.
        bool pagesInFlight = false;
        // rawListLock is taken while outputListLock is held, and the error pushes further down do
        // the same. Code that needs both locks must take them in this order, or two threads could
        // block each other.
        if (!assisted && LockList(rawListLock, false)) {
            for (const RawPageRecord* r : rawRecords) pagesInFlight = pagesInFlight || r->head.kind != kRecordEnd;
            plat::ReleaseMutex(rawListLock);
        }
        // Example: with one page record still in the raw list, the end is left to
        // outputEndDeferred; if the list is empty or holds only end records, the end is queued
        // below at once. Queued too early, it would stand in front of images that belong to this
        // run.
        if (pagesInFlight) {
            outputEndDeferred = true;
            SignalQueue(kOutputXferList);
            return;
        }
        // The count belongs to the page just read, the last one queued: a
        // page read earlier may still wait for the application before it.
        if (!outputXfers.empty()) outputXfers.back().pending.Count = 0;
        SignalQueue(kOutputXferList);
        QueueOutputEnd();
        return;
    }
    // The last queued page no longer promises a normal next sheet but carries the hand-over count.
    // The error itself goes into the raw list, behind the pages already there, and not straight to
    // the output.
    if (!outputXfers.empty()) outputXfers.back().pending.Count = kHandOverCount;
    SignalQueue(kOutputXferList);
    const uint32_t cc = b ? b->GetLastConditionCode(nullptr) : TWCC_BUMMER;
    if (assisted) {
        PushAssistRawError(100, cc, 0x6367E);
        PushAssistRawXfer(DeviceXferRecord{});
    } else {
        PushRawError(100, cc, 0x63679);
        PushRawXfer(DeviceXferRecord{});
    }
}
