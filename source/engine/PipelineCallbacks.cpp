// The pipeline callbacks of the scan engine: raw pages go to the pipeline
// when it asks for one (reason 1), finished pages come back (reason 5) and
// become output records, are dropped, or become queued errors.
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityLookupLock.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/DataSourceServices.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/PipelineBinding.h"

#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <cstring>

namespace {

// The pipeline names one of these as the cause of a callback. Only 1 and 5 lead to work, 2 and 4
// are answered with 0, and any other value gets kOtherReason.
constexpr uint32_t kReasonNoPage = 1;
constexpr uint32_t kReasonBeforeUnit = 2;
constexpr uint32_t kReasonAfterUnit = 4;
constexpr uint32_t kReasonPageDone = 5;

// Values the callbacks hand back to the pipeline. kNoMorePages is the ordinary end of input; the
// 0x801, 0x803 and 0x804 returns come after CancelAll, while 0x806 is returned without touching an
// engine.
constexpr int32_t kNoMorePages = 17;
constexpr int32_t kFeedFailed = 0x801;
constexpr int32_t kFinishFailed = 0x803;
constexpr int32_t kPageErrorCancel = 0x804;
constexpr int32_t kOtherReason = 0x806;

// Only the low 12 bits are compared with 113, so 0x10071 passes (0x071 is 113) and 0x10072 does
// not. Zero must match in full.
bool PageResultOk(uint32_t result) { return result == 0 || (result & 0xFFF) == 113; }

// The callbacks are static and get just the pipeline handle, so the engine is found through the
// host context kept in the pipeline's parameters. Null when the table is not bound or the
// parameters cannot be read; callers must test for it.
CScanEngine* EngineOf(uint32_t pl) {
    OnxipPipelineParam param{};
    param.size = sizeof param;
    const OnxipEntryTable& api = OnxipEntries();
    if (!api.GetPipelineParam || api.GetPipelineParam(pl, &param) != ONXIP_OK) return nullptr;
    return CScanEngine::FromEngineId(param.hostContext);
}

}  // namespace

// Which flag bits count depends on the split kind: 0 and 1 accept bit 2 or bit 4, kinds 2 and 3
// bit 4 alone. With flags 2, kind 0 gives true and kind 3 false. With flags 4, kind 2 gives true
// unless kindsThreeOnly is set.
bool CScanEngine::PageCarriesDoubleFeed(const OnxipPageInfo& info, bool kindsThreeOnly) {
    const int kind = info.splitKind;
    if (kind == 0 || kind == 1) return (info.flags & 6) != 0;
    if (kind == 2) return !kindsThreeOnly && (info.flags & 4) != 0;
    if (kind == 3) return (info.flags & 4) != 0;
    return false;
}

int32_t CScanEngine::PipelineCallback(uint32_t reason, uint32_t pl, uint32_t, uint32_t, uint32_t) {
    CScanEngine* engine = EngineOf(pl);
    if (!engine) return kOtherReason;
    int32_t rc = 0;
    switch (reason) {
    case kReasonNoPage: rc = engine->FeedNextPage(pl); break;
    case kReasonBeforeUnit:
    // Returns before the condition code cleanup below, since neither feeding nor finishing has run
    // on this thread.
    case kReasonAfterUnit: return 0;
    case kReasonPageDone: rc = engine->OnPageFinished(pl); break;
    default: return kOtherReason;
    }
    // Pipeline workers are not application threads.
    CTWAINDS_Vondra::deleteThreadConditionCode();
    return rc;
}

// Same dispatch as PipelineCallback with the assist image's own feed and finish methods; both
// share EngineOf and the return values.
int32_t CScanEngine::AssistPipelineCallback(uint32_t reason, uint32_t pl, uint32_t, uint32_t, uint32_t) {
    CScanEngine* engine = EngineOf(pl);
    if (!engine) return kOtherReason;
    int32_t rc = 0;
    switch (reason) {
    case kReasonNoPage: rc = engine->FeedNextAssistPage(pl); break;
    case kReasonBeforeUnit:
    case kReasonAfterUnit: return 0;
    case kReasonPageDone: rc = engine->OnAssistPageFinished(pl); break;
    default: return kOtherReason;
    }
    CTWAINDS_Vondra::deleteThreadConditionCode();
    return rc;
}

// Last step of feeding a page. A read error record travels as a page without an image, marked with
// flag 1, so that DispatchFinishedPage later turns it into a status record. A page record must
// already have its data set by the caller. On failure only err is filled; deleting the page stays
// with the caller.
int CScanEngine::FinishFeed(uint32_t pl, uint32_t page, const EngineRecordHeader& head, const FeedLocations& at,
                            EngineError* err) {
    const OnxipEntryTable& api = OnxipEntries();
    if (head.kind == kRecordReadError) {
        OnxipPageInfo info{};
        info.size = kOnxipPageInfoSize;
        info.flags = 1;
        // OnPageFinished finds the raw record again by this key.
        info.hostPageKey = head.sequence;
        if (const int32_t rc = api.SetPageData(page, &info, ONXIP_KIND_NONE, nullptr); rc != ONXIP_OK) {
            *err = {1, static_cast<uint32_t>(rc), at.setData};
            return 1;
        }
    } else if (head.kind != kRecordPage) {
        *err = {7, 0x20002, at.wrongKind};
        return 1;
    }
    // Once this succeeds the feeding side leaves the handle alone; OnPageFinished takes it back
    // with GetPageFromPipeline and deletes it.
    if (const int32_t rc = api.AddPageToPipeline(pl, page); rc != ONXIP_OK) {
        *err = {1, static_cast<uint32_t>(rc), at.addPage};
        return 1;
    }
    return 0;
}

// Pops one raw record, wraps it in a new pipeline page and adds that page to the pipeline. Any
// failure after the pop ends the whole scan, not just this page.
int32_t CScanEngine::FeedNextPage(uint32_t pl) {
    const OnxipEntryTable& api = OnxipEntries();
    EngineError err{};
    RawPageRecord* raw = nullptr;
    uint32_t page = 0;
    const int popped = PopRawPage(&raw);
    // Nothing has been created yet, so this leaves without an error record and without cancelling.
    if (popped == 200) return kNoMorePages;
    // Captures by reference, so err, raw and page must be up to date before the call. The error is
    // queued before the end, so a reader meets the cause first. Without a record the key is 0.
    auto fail = [&]() {
        QueueOutputError(raw ? raw->head.sequence : 0, err.cls, err.code, err.location);
        QueueOutputEnd();
        CancelAll();
        if (page) api.DeletePage(page);
        return kFeedFailed;
    };
    if (popped != 0 || !raw) {
        // Cleared so that fail does not read a record from a pop that did not succeed.
        raw = nullptr;
        err = {7, 0x10002, 408649};
        return fail();
    }
    if (const int32_t rc = api.CreatePage(&page); rc != ONXIP_OK) {
        // Keeps fail from deleting a handle that was never properly created.
        page = 0;
        err = {1, static_cast<uint32_t>(rc), 408665};
        return fail();
    }
    if (raw->head.kind == kRecordPage) {
        OnxipPageInfo info{};
        OnxipImageInfo image{};
        if (PreparePageRecord(page, *raw, &info, &image, &err) != 0) return fail();
        // The page owns the buffer from here; it goes back to the record when
        // the page does not take it, so that it is freed with the record.
        void* buffer = nullptr;
        if (LockList(rawListLock, false)) {
            buffer = raw->imageBuffer;
            raw->imageBuffer = nullptr;
            plat::ReleaseMutex(rawListLock);
        }
        if (const int32_t rc = api.SetPageData(page, &info, ONXIP_KIND_SOURCE, &image); rc != ONXIP_OK) {
            if (LockList(rawListLock, false)) {
                raw->imageBuffer = buffer;
                plat::ReleaseMutex(rawListLock);
            }
            err = {1, static_cast<uint32_t>(rc), 408701};
            return fail();
        }
    }
    if (FinishFeed(pl, page, raw->head, {408722, 408735, 408749}, &err) != 0) return fail();
    return 0;
}

// Takes records from the front of both lists, not by key, so it relies on sheets finishing in the
// order they were read. With twoTransfers 1 two raw records and two transfers go, otherwise one of
// each. Each list is tested for empty on its own.
void CScanEngine::ReleaseSheetRecords(const OnxipPageInfo& info) {
    if (!LockList(rawListLock, false)) return;
    const int times = info.twoTransfers == 1 ? 2 : 1;
    for (int i = 0; i < times; ++i) {
        if (!rawRecords.empty()) EraseRawRecord(rawRecords.front());
        if (!rawXfers.empty()) rawXfers.pop_front();
    }
    // Set after the erasing and under the lock, so a waiter that then takes the lock sees the
    // shortened lists.
    plat::SetEvent(outputFreed);
    plat::ReleaseMutex(rawListLock);
}

// Takes one finished page and decides its fate in a fixed order: drop it, answer a double feed, or
// queue its images or error. The order matters, as a page dropped by an early test never reaches
// the double feed handling.
int32_t CScanEngine::OnPageFinished(uint32_t pl) {
    const OnxipEntryTable& api = OnxipEntries();
    EngineError err{};
    uint32_t page = 0;
    OnxipPageInfo info{};
    info.size = kOnxipPageInfoSize;
    // With queue false nothing is reported here: that is for a failed DispatchFinishedPage, which
    // does not fill err.
    auto queueAndCancel = [&](bool queue) {
        if (queue) {
            QueueOutputError(info.hostPageKey, err.cls, err.code, err.location);
            QueueOutputEnd();
        }
        CancelAll();
        if (page) api.DeletePage(page);
        return kFinishFailed;
    };
    // Discards the page without any output record. If the delete fails, the raw records stay in
    // place and 1 is returned.
    auto drop = [&]() -> int32_t {
        if (api.DeletePage(page) != ONXIP_OK) return 1;
        ReleaseSheetRecords(info);
        return 0;
    };
    // 1.
    WaitPumping(doubleFeedResume, false);
    // 2-3.
    if (const int32_t rc = api.GetPageFromPipeline(pl, &page); rc != ONXIP_OK) {
        // No page was delivered, so queueAndCancel must not delete one; info is still empty and
        // the error goes out with key 0.
        page = 0;
        err = {1, static_cast<uint32_t>(rc), 410524};
        return queueAndCancel(true);
    }
    if (const int32_t rc = api.GetPageData(page, &info, ONXIP_KIND_NONE, nullptr); rc != ONXIP_OK) {
        err = {1, static_cast<uint32_t>(rc), 411103};
        return queueAndCancel(true);
    }
    const bool back = info.side == 1;
    // 4.
    if ((info.resultCode & 0xFFF) == 56) return drop();
    // 5.
    if (fileMode && engine_caps::ReadNumberOr(owner, ICAP_EXT_A059, 0) == 1 && owner->getSettingMode() == 2) {
        // Modes 0 and 1 keep the front and drop the back, mode 2 does the reverse; other values
        // drop nothing.
        const int individual = owner->getIndividualMode();
        if ((individual == 0 || individual == 1) && back) return drop();
        if (individual == 2 && !back) return drop();
    }
    // 6.
    const int kind = info.splitKind;
    const int32_t carrier = snapshot.carrierSheetType;
    // Backs of kinds 2 and 3 are not dropped here and go on to the double feed test.
    if ((kind == 0 || kind == 1 || kind == 4) && (carrier == 1 || carrier == 3) && fileMode && back) return drop();
    // 7.
    RawPageRecord* raw = nullptr;
    DeviceXferRecord xfer{};
    // Run only on paths that need the records. With forcedDuplex the transfer is looked up one
    // number higher: raw sequence 6 asks for transfer 7.
    auto findRecords = [&]() {
        if (FindTakenRawPage(info.hostPageKey, &raw) != 0) {
            err = {7, 0x10002, 410744};
            return false;
        }
        const uint32_t want = raw->head.sequence + (forcedDuplex ? 1 : 0);
        if (const int rc = FindPending(want, &xfer); rc != 0) {
            err = {7, static_cast<uint32_t>(rc), 410764};
            return false;
        }
        return true;
    };
    if (PageCarriesDoubleFeed(info, false)) {
        const int32_t action = engine_caps::ReadNumberOr(owner, CAP_EXT_DOUBLEFEEDACTION, 0);
        const int32_t check = engine_caps::ReadNumberOr(owner, ICAP_EXT_RQMX_CHECK, 0);
        // Action 2, or bit 2 in the check value (2 or 3, for example), lets the page go on like
        // any other. So does an answer that none of the branches below takes.
        if (!(action == 2 || (check & 2))) {
            const int32_t answer = doubleFeedAnswerCopy;
            const bool autoScan = GetAutoScanMode(owner);
            const bool messageOn = snapshot.outErrorMsg == 0 || (snapshot.outErrorMsg2 & 1);
            if (answer == 4) {
                // A front page is never held back by this, so where a back is held back its front
                // can still have set the two events.
                const bool keepPaused = (carrier == 1 && back && kind != 2) || (carrier == 3 && action == 1 && back);
                if (!autoScan && !keepPaused) {
                    plat::SetEvent(handOverEvent);
                    plat::SetEvent(continueScan);
                }
                if (api.DeletePage(page) != ONXIP_OK) return 1;
                ReleaseSheetRecords(info);
                // Signalled after the sheet's records are gone; the normal path sets the same
                // event near its end.
                plat::SetEvent(doubleFeedDecided);
                return 0;
            }
            // Answer 1 stops the scan only with messages on and an action other than 1; answer 2
            // stops it regardless.
            if ((answer == 1 && messageOn && action != 1) || answer == 2) {
                // With a carrier sheet the front is dropped quietly, so that the stop is queued
                // once, by the back.
                if ((carrier == 1 && !back) || (carrier == 3 && action == 1 && !back && owner->m_XferCount != 1))
                    return drop();
                if (!findRecords()) return queueAndCancel(true);
                // Must come before drop, which erases raw records while raw may still point at one
                // of them.
                QueueMultifeedStop(page, info, *raw, xfer);
                return drop();
            }
            if (answer == 101 && action == 1) {
                if ((carrier == 1 || carrier == 3) && !back) return drop();
                if (!findRecords()) return queueAndCancel(true);
                QueueReadStop(page, info, *raw, xfer);
                return drop();
            }
        }
    }
    // 8.
    uint32_t count = 1;
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    if (fileMode) {
        // With splitting on, the page that has no more pages after it produces no output; drop
        // releases the sheet's records, as the release further down is not reached.
        if (engine_caps::ReadNumberOr(owner, ICAP_EXT_SPLITIMAGE, 0) == 1 && info.morePagesFollow == 0) return drop();
    } else {
        // For ids 36 to 39 the mode and stream reads below must see the settings of this page's
        // side. For other ids the scope does nothing.
        IndividualModeScope scope(owner, back, id >= 36 && id <= 39);
        if (id >= 36 && id <= 39 && owner->getMultiImageMode() == 7) {
            // One image for the page; ReleasePipelinePage asks the page itself which stream holds
            // it.
            count = 1;
        } else {
            TW_UINT16 n = 0, streams[3] = {};
            owner->getScanStreams(back ? 1 : 0, &n, streams);
            count = n;
        }
    }
    // 9-10.
    if (!findRecords()) return queueAndCancel(true);
    // 11.
    if (DispatchFinishedPage(page, count, info, *raw, xfer) != 0) return queueAndCancel(false);
    // Has to follow the dispatch, which still works on the page deleted here.
    if (ReleasePipelinePage(page, count, info, &err) != 0) {
        page = 0;  // deleted or not, the page is no longer ours to touch
        return queueAndCancel(true);
    }
    // The records serve all pages of a sheet, so they go only when no page follows and none is
    // pending. With morePagesFollow 1 they stay for the next callback.
    if (info.morePagesFollow == 0 && info.pendingOutputPages == 0) ReleaseSheetRecords(info);
    plat::SetEvent(doubleFeedDecided);
    // The error record is already queued by DispatchFinishedPage; what remains is to stop the scan
    // and tell the pipeline. Pages with flag 1 return 0 instead.
    if (!PageResultOk(info.resultCode) && !(info.flags & 1)) {
        CancelAll();
        return kPageErrorCancel;
    }
    return 0;
}

int CScanEngine::DispatchFinishedPage(uint32_t page, uint32_t count, const OnxipPageInfo& info,
                                      const RawPageRecord& raw, const DeviceXferRecord& xfer) {
    // Tested first, because such a page stands for a read error whose details are in the raw
    // record, not in the page's result code.
    if (info.flags & 1) return QueueStatusPage(page, info, raw, xfer);
    if (!PageResultOk(info.resultCode)) return QueuePageError(page, info, raw, xfer);
    // Runs through the streams before any image is queued, so one bad mask turns the whole page
    // into an error. The mask must be exactly 4, 8 or 16; a combination such as 12 is refused.
    for (uint32_t n = 0; n < count && n < 3; ++n) {
        const uint32_t k = info.streams[n].outputKindMask;
        if (k != 4 && k != 8 && k != 16) return QueuePageError(page, info, raw, xfer);
    }
    return QueuePageImages(page, count, info, raw, xfer);
}

// Passes on the class, code and location kept in the raw record since reading, together with its
// image information, and then queues the end.
int CScanEngine::QueueStatusPage(uint32_t, const OnxipPageInfo&, const RawPageRecord& raw,
                                 const DeviceXferRecord& xfer) {
    if (LockList(outputListLock, false)) {
        _VD_IMAGEDATAVIP r{};
        r.head = {kRecordOutput, kRecordReadError, raw.head.errorClass, raw.head.errorCode, raw.head.errorLocation, 0};
        r.pageKey = raw.head.sequence;
        r.imageInfo = raw.imageInfo;
        PendingXferRecord p{};
        p.pending = xfer.pending;
        p.deviceSequence = xfer.sequence;
        // Both pushes happen under one hold of the lock, so a reader holding it never sees a
        // record without its transfer entry.
        PushOutputRecord(r);
        PushOutputXfer(p);
        plat::ReleaseMutex(outputListLock);
    }
    QueueOutputEnd();
    return 0;
}

// Shared tail of the page error, multifeed and read stops: one error record, its transfer entry
// and the end. Unlike QueueStatusPage it builds the image information afresh and leaves pending at
// its initial value.
void CScanEngine::QueueOutputStop(uint32_t cls, uint32_t code, uint32_t location, const RawPageRecord& raw,
                                  const DeviceXferRecord& xfer) {
    if (LockList(outputListLock, false)) {
        _VD_IMAGEDATAVIP r{};
        r.head = {kRecordOutput, kRecordOutputError, cls, code, location, 0};
        r.pageKey = raw.head.sequence;
        BuildImageInfo(&r.imageInfo);
        PendingXferRecord p{};
        p.deviceSequence = xfer.sequence;
        PushOutputRecord(r);
        PushOutputXfer(p);
        plat::ReleaseMutex(outputListLock);
    }
    QueueOutputEnd();
}

int CScanEngine::QueuePageError(uint32_t, const OnxipPageInfo& info, const RawPageRecord& raw,
                                const DeviceXferRecord& xfer) {
    QueueOutputStop(2, info.resultCode, 412192, raw, xfer);
    return 0;
}

int CScanEngine::QueueMultifeedStop(uint32_t, const OnxipPageInfo& info, const RawPageRecord& raw,
                                    const DeviceXferRecord& xfer) {
    // The status fields are filled before the error is queued, so that whoever reads the error
    // finds them already set.
    keepDeviceStatus = true;
    if (doubleFeedAnswerCopy == 1 || doubleFeedAnswerCopy == 2) {
        extStatus = {3, 0x780};
        extStatus2.ErrorCode = 3;
        extStatus2.AddInfo = 0x780;
    }
    QueueOutputStop(100, info.resultCode, 412339, raw, xfer);
    return 0;
}

// Reports a fixed class 3 and code 8; the page's own result code is not used.
int CScanEngine::QueueReadStop(uint32_t, const OnxipPageInfo&, const RawPageRecord& raw, const DeviceXferRecord& xfer) {
    QueueOutputStop(3, 8, 412403, raw, xfer);
    return 0;
}

// For a good page, sets a null image on each output stream and then deletes the page; flagged or
// failed pages are just deleted. Stream errors delete the page before returning, so the caller
// must not use the handle after a failure. A null err is allowed.
int CScanEngine::ReleasePipelinePage(uint32_t page, uint32_t count, const OnxipPageInfo& info, EngineError* err) {
    const OnxipEntryTable& api = OnxipEntries();
    EngineError local{};
    EngineError& e = err ? *err : local;
    if (!(info.flags & 1) && PageResultOk(info.resultCode)) {
        const bool back = info.side == 1;
        const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
        for (uint32_t c = 0; c < count && c < 3; ++c) {
            uint32_t index = c;
            if (id >= 36 && id <= 39) {
                // The scope ends with this block, so the lookup lock is not held during the
                // pipeline calls below. In mode 7 the page's parameter picks the stream: 3 gives
                // index 2. If it cannot be read or lies outside 1 to 3, the index stays at c.
                IndividualModeScope scope(owner, back, true);
                int32_t which = 0;
                if (owner->getMultiImageMode() == 7 && api.GetPageParamInt32(page, 1923, &which) == ONXIP_OK &&
                    which >= 1 && which <= 3)
                    index = static_cast<uint32_t>(which - 1);
            }
            const uint32_t k = info.streams[index].outputKindMask;
            const int32_t code = k == 4 ? ONXIP_KIND_COLOR : k == 8 ? ONXIP_KIND_GRAY : k == 16 ? ONXIP_KIND_MONO : 0;
            if (code == 0) {
                e = {7, 0x30001, 412728};
                api.DeletePage(page);
                return 1;
            }
            if (const int32_t rc = api.SetPageDataEx(page, &info, index, code, nullptr); rc != ONXIP_OK) {
                e = {1, static_cast<uint32_t>(rc), 412737};
                api.DeletePage(page);
                return 1;
            }
        }
    }
    if (const int32_t rc = api.DeletePage(page); rc != ONXIP_OK) {
        e = {1, static_cast<uint32_t>(rc), 412754};
        return 1;
    }
    return 0;
}

// ---- the individual mode of a page's side ----

// The side switched here is the source's context, which the application's
// calls look capabilities up in while the pipeline's workers run these
// callbacks: it changes, and is restored, under the lookup lock, held for the
// scope's life as the transfer's image context and the parameter passes do.
IndividualModeScope::IndividualModeScope(CTWAINDS_Vondra* ds, bool back, bool active) : ds_(ds), active_(active) {
    if (!active_) return;
    // Locked before the mode is read, so that the kept value cannot be another scope's temporary
    // one.
    CapabilityLookupLock().lock();
    kept_ = ds_->getIndividualMode();
    // Switches to 2 for a back and 1 for a front, but only in setting mode 2 with a mode other
    // than 0; otherwise the destructor writes back the same value.
    if (ds_->getSettingMode() == 2 && kept_ != 0) ds_->setIndividualMode(static_cast<INDIVIDUAL_MODE>(back ? 2 : 1));
}

IndividualModeScope::~IndividualModeScope() {
    // An inactive scope holds no lock and kept no mode, so there is nothing to undo. In an active
    // one the mode is restored before the unlock, so other lookups never see the switched side.
    if (!active_) return;
    ds_->setIndividualMode(static_cast<INDIVIDUAL_MODE>(kept_));
    CapabilityLookupLock().unlock();
}
