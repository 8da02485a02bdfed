// The assisted pipeline's side of the pipeline callbacks: pages come from the
// assisted input queue and finished pages become records of the assisted
// output queue (one image each), which the assisted-scan window reads.
#include "source/engine/ScanEngine.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"

#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

namespace {

// FeedNextAssistPage returns this after taking the end record. It is the quiet way out: no error
// is queued and CancelAll is not called, unlike the two failure codes below.
constexpr int32_t kNoMorePages = 17;
constexpr int32_t kFeedFailed = 0x801;
constexpr int32_t kFinishFailed = 0x803;
constexpr int32_t kPageErrorCancel = 0x804;

// The mask keeps the low 12 bits, so 113 (0x071) passes whatever the upper bits hold: 0x10071 &
// 0xFFF is 0x071. Plain success has to be exactly 0; a result such as 0x10000, whose low bits are
// 0, does not pass.
bool PageResultOk(uint32_t result) { return result == 0 || (result & 0xFFF) == 113; }

}  // namespace

// Moves one record from the assisted input queue into the pipeline: pop, create a page, hand the
// image buffer to it, then FinishFeed. Returns 0 when the page is in, 17 at the end of the input
// and 0x801 after a failure that has already been queued and cancelled.
int32_t CScanEngine::FeedNextAssistPage(uint32_t pl) {
    const OnxipEntryTable& api = OnxipEntries();
    plat::SetEvent(assistPipelineDone);
    EngineError err{};
    AssistRawPageRecord* raw = nullptr;
    uint32_t page = 0;
    const int popped = PopAssistImage(&raw);
    if (popped == 200) {
        // The end record goes with its own transfer record; the first one
        // may still belong to a page in the pipeline.
        if (LockList(rawListLock, false)) {
            // Copied before the erase, because the loop below still needs the number once the
            // record is gone.
            const uint32_t sequence = raw->head.sequence;
            EraseAssistInputRecord(raw);
            for (auto it = assistInputXfers.begin(); it != assistInputXfers.end(); ++it)
                if (it->sequence == sequence) {
                    // The erase invalidates the iterator, so the loop has to stop here; one
                    // transfer record belongs to the end record.
                    assistInputXfers.erase(it);
                    break;
                }
            plat::ReleaseMutex(rawListLock);
        }
        return kNoMorePages;
    }
    // Common failure exit. The error goes in before the end record, so the reader meets the reason
    // first. It relies on two zero values: a null raw gives key 0, and page 0 means there is
    // nothing to delete.
    auto fail = [&]() {
        QueueAssistError(raw ? raw->head.sequence : 0, err.cls, err.code, err.location);
        QueueAssistEnd();
        CancelAll();
        if (page) api.DeletePage(page);
        return kFeedFailed;
    };
    if (popped != 0 || !raw) {
        // Makes fail report key 0 instead of reading a record that the pop did not deliver
        // properly.
        raw = nullptr;
        err = {7, 0x10002, 408853};
        return fail();
    }
    if (const int32_t rc = api.CreatePage(&page); rc != ONXIP_OK) {
        // Keeps fail from deleting a page that was not created.
        page = 0;
        err = {1, static_cast<uint32_t>(rc), 408869};
        return fail();
    }
    // Records of other kinds skip this block and enter the pipeline as a page without image data;
    // FinishFeed still gets their head.
    if (raw->head.kind == kRecordPage) {
        OnxipPageInfo info{};
        OnxipImageInfo image{};
        if (PrepareAssistPageRecord(page, *raw, &info, &image, &err) != 0) return fail();
        void* buffer = nullptr;
        uint32_t length = 0;
        // The record lets go of the buffer before the page is given it, so that record and page do
        // not both own it. The local copies serve only to give it back if SetPageData refuses.
        if (LockList(rawListLock, false)) {
            buffer = raw->imageBuffer;
            length = raw->dataLength;
            raw->imageBuffer = nullptr;
            raw->dataLength = 0;
            plat::ReleaseMutex(rawListLock);
        }
        if (const int32_t rc = api.SetPageData(page, &info, ONXIP_KIND_SOURCE, &image); rc != ONXIP_OK) {
            // The page did not take the buffer: it stays the record's.
            if (LockList(rawListLock, false)) {
                raw->imageBuffer = buffer;
                raw->dataLength = length;
                plat::ReleaseMutex(rawListLock);
            }
            err = {1, static_cast<uint32_t>(rc), 408906};
            return fail();
        }
    }
    // FinishFeed describes its failure in err, which fail queues under the record's sequence; the
    // page is nonzero by now and is deleted there too.
    if (FinishFeed(pl, page, raw->head, {408927, 408940, 408954}, &err) != 0) return fail();
    return 0;
}

// Takes a finished page out of the pipeline and turns it into output records. hostPageKey leads
// back to the input record, and that record's sequence leads to the device's transfer record; both
// are needed before anything can be queued. Returns 0, 0x803 when a step failed, or 0x804 when the
// page itself came out with an error.
int32_t CScanEngine::OnAssistPageFinished(uint32_t pl) {
    const OnxipEntryTable& api = OnxipEntries();
    EngineError err{};
    uint32_t page = 0;
    OnxipPageInfo info{};
    info.size = kOnxipPageInfoSize;
    // Pass false when the error and the end are already in the output queue, otherwise the reader
    // would get them twice. Until GetPageData has filled info, hostPageKey is 0 and the error is
    // queued under that key.
    auto fail = [&](bool queue) {
        if (queue) {
            QueueAssistError(info.hostPageKey, err.cls, err.code, err.location);
            QueueAssistEnd();
        }
        CancelAll();
        if (page) api.DeletePage(page);
        return kFinishFailed;
    };
    if (const int32_t rc = api.GetPageFromPipeline(pl, &page); rc != ONXIP_OK) {
        page = 0;
        err = {1, static_cast<uint32_t>(rc), 410937};
        return fail(true);
    }
    if (const int32_t rc = api.GetPageData(page, &info, ONXIP_KIND_NONE, nullptr); rc != ONXIP_OK) {
        err = {1, static_cast<uint32_t>(rc), 411103};
        return fail(true);
    }
    AssistRawPageRecord* raw = nullptr;
    if (FindTakenAssistImage(info.hostPageKey, &raw) != 0) {
        err = {7, 0x10002, 410966};
        return fail(true);
    }
    DeviceXferRecord xfer{};
    if (const int rc = FindAssistPending(raw->head.sequence, &xfer); rc != 0) {
        err = {7, static_cast<uint32_t>(rc), 410982};
        return fail(true);
    }
    // QueueAssistPageImages has queued its own error and end when it fails, hence false; the page
    // is still deleted here.
    if (DispatchAssistPage(page, 1, info, *raw, xfer) != 0) return fail(false);
    if (ReleasePipelinePage(page, 1, info, &err) != 0) {
        // After ReleasePipelinePage the page is no longer deleted from here, even if the release
        // reported an error.
        page = 0;
        return fail(true);
    }
    // The page's input record and its transfer record go once its last
    // output is queued.
    if (info.pendingOutputPages == 0) DropAssistInputFront();
    // The error record was queued during dispatch, so only the cancel is left to do. Pages with
    // flag bit 0 are left out: they carry a read error from the input and count as handled.
    if (!PageResultOk(info.resultCode) && !(info.flags & 1)) {
        CancelAll();
        return kPageErrorCancel;
    }
    return 0;
}

// The order of the tests matters: a page with flag bit 0 set goes out as a status record even if
// its result code is an error as well. Result 113 counts as success and takes the image path.
int CScanEngine::DispatchAssistPage(uint32_t page, uint32_t count, const OnxipPageInfo& info,
                                    const AssistRawPageRecord& raw, const DeviceXferRecord& xfer) {
    if (info.flags & 1) return QueueAssistStatusPage(page, info, raw, xfer);
    if (info.resultCode != 0 && (info.resultCode & 0xFFF) != 113) return QueueAssistPageError(page, info, raw, xfer);
    return QueueAssistPageImages(page, count, info, raw, xfer);
}

// Passes a read error on unchanged: class, code and location are those of the input record, and
// the device's pending values go with it. Output record and transfer record are pushed under one
// lock so that the two lists stay in step. Returning 0 lets the caller release the page as usual.
int CScanEngine::QueueAssistStatusPage(uint32_t, const OnxipPageInfo&, const AssistRawPageRecord& raw,
                                       const DeviceXferRecord& xfer) {
    if (LockList(outputListLock, false)) {
        _VD_ASSISTIMAGEIP r{};
        r.head = {kRecordOutput, kRecordReadError, raw.head.errorClass, raw.head.errorCode, raw.head.errorLocation, 0};
        r.pageKey = raw.head.sequence;
        r.imageInfo = raw.imageInfo;
        PendingXferRecord p{};
        p.pending = xfer.pending;
        p.deviceSequence = xfer.sequence;
        PushAssistOutputRecord(r);
        PushAssistOutputXfer(p);
        plat::ReleaseMutex(outputListLock);
    }
    QueueAssistEnd();
    return 0;
}

// Reports a page that the pipeline finished with an error, with the result code as the error code.
// It returns 0 because the queuing worked; OnAssistPageFinished looks at the result code again and
// cancels.
int CScanEngine::QueueAssistPageError(uint32_t, const OnxipPageInfo& info, const AssistRawPageRecord& raw,
                                      const DeviceXferRecord& xfer) {
    if (LockList(outputListLock, false)) {
        _VD_ASSISTIMAGEIP r{};
        r.head = {kRecordOutput, kRecordOutputError, 2, info.resultCode, 412263, 0};
        r.pageKey = raw.head.sequence;
        BuildImageInfo(&r.imageInfo);
        // Zeroed, so Count stays 0 and the reader is told that no transfer follows.
        PendingXferRecord p{};
        p.deviceSequence = xfer.sequence;
        PushAssistOutputRecord(r);
        PushAssistOutputXfer(p);
        plat::ReleaseMutex(outputListLock);
    }
    QueueAssistEnd();
    return 0;
}

// Lets the assisted path use BuildOutputImageInfo, which wants a RawPageRecord: only imageInfo is
// filled in the stand-alone view, and the format is cleared on a copy so the caller's image stays
// as it was.
void CScanEngine::BuildAssistImageInfo(const AssistRawPageRecord& raw, const OnxipImageInfo& image,
                                       TW_IMAGEINFO* out) {
    RawPageRecord view{};
    view.imageInfo = raw.imageInfo;
    OnxipImageInfo plain = image;
    plain.format = 0;  // no compressed case here
    BuildOutputImageInfo(view, plain, out);
}

// Queues one output record and one transfer record for each image of the page. On failure it
// queues the error and the end itself and returns 1, so the caller must not queue them again;
// images pushed before the failure stay in the queue.
int CScanEngine::QueueAssistPageImages(uint32_t page, uint32_t count, const OnxipPageInfo& info,
                                       const AssistRawPageRecord& raw, const DeviceXferRecord& xfer) {
    EngineError err{};
    auto fail = [&]() {
        QueueAssistError(info.hostPageKey, err.cls, err.code, err.location);
        QueueAssistEnd();
        return 1;
    };
    // Signed on purpose: a Count of 0xFFFF becomes -1 and cannot be mistaken for the 0 that ends
    // the scan below.
    int16_t lastCount = -1;
    for (uint32_t i = 0; i < count; ++i) {
        OnxipImageInfo image{};
        if (GetOutputImageRecord(page, info, i, &image, &err) != 0) return fail();
        if (image.format != 0) {
            err = {7, 0x30002, 411798};
            return fail();
        }
        TW_IMAGEINFO imageInfo{};
        BuildAssistImageInfo(raw, image, &imageInfo);
        TW_EXTIMAGEINFO* ext = nullptr;
        if (BuildAssistExtImageInfo(raw, xfer, page, info, image, i, &ext, &err) != 0) return fail();
        if (!LockList(outputListLock, false)) {
            // Until it is stored in an output record, ext belongs to this loop and has to be
            // released on the way out.
            clearExtImageInfo(&ext);
            err = {7, 0x30003, 411800};
            return fail();
        }
        // Being the last image of the page is not enough. With count 1 and morePagesFollow 1, last
        // is false and the Count below becomes 0xFFFF.
        const bool last = i + 1 == count && info.morePagesFollow == 0;
        _VD_ASSISTIMAGEIP r{};
        r.head = {kRecordOutput, kRecordPage, 0, 0, 0, 0};
        r.imageIndex = i;
        r.pageKey = info.hostPageKey;
        r.qualityState1 = info.bytes64[1];
        r.qualityState2 = raw.values[0];
        r.sheetEnd = last ? 1 : 0;
        r.patchCodeKind = IsPatchCodeSelected(info.patchCode, 8) ? info.patchCode : 0;
        r.one = 1;
        r.dataSize = image.dataSize;
        r.pixels = image.data;
        r.imageInfo = imageInfo;
        r.extInfo = ext;
        PushAssistOutputRecord(r);
        PendingXferRecord p{};
        // In TWAIN a Count of 0xFFFF means more transfers follow but their number is unknown. Only
        // the last image passes on the device's own count.
        if (fileMode) {
            p.pending.Count = 0;
        } else if (!last) {
            p.pending.Count = 0xFFFF;
        } else {
            p.pending.Count = xfer.pending.Count;
            // When two device transfers made this page, the count of the second one is the valid
            // one: for sequence 6 the record with sequence 7 is looked up, and without it the
            // first count stays. rawListLock is taken while outputListLock is held, so code that
            // needs both must keep this order.
            if (info.twoTransfers == 1 && LockList(rawListLock, false)) {
                for (const DeviceXferRecord& d : assistInputXfers)
                    if (d.sequence == xfer.sequence + 1) p.pending.Count = d.pending.Count;
                plat::ReleaseMutex(rawListLock);
            }
        }
        // These two scan kinds override whatever count was chosen above, so they have to come
        // after it.
        if (scanKind == 1) p.pending.Count = 0;
        if (scanKind == 3) p.pending.Count = info.pendingOutputPages != 0 ? 0xFFFF : 0;
        const int patch = info.patchCode;
        // Indexed by patch code; entry 0 only fills the gap. Patch 4 gives 5, patch 5 gives 7 and
        // patch 6 gives 6. An unselected patch code gives 0.
        static constexpr uint32_t kPatchEoj[7] = {0, 2, 3, 4, 5, 7, 6};
        p.pending.EOJ = patch >= 1 && patch <= 6 && IsPatchCodeSelected(patch, 2) ? kPatchEoj[patch] : 0;
        // With these starting values the job control step below stays off unless the reads supply
        // a nonzero job and mode 1.
        int32_t job = 0, jobMode = 2, split = 0;
        engine_caps::ReadNumber(owner, CAP_JOBCONTROL, job);
        engine_caps::ReadNumber(owner, CAP_EXT_JOBCONTROLMODE, jobMode);
        engine_caps::ReadNumber(owner, ICAP_EXT_SPLITIMAGE, split);
        CTWAINDS_Vondra::setConditionCode(0);
        if (jobMode == 1 && job != 0)
            p.pending.EOJ = ScannerJobControlEoj(p.pending.EOJ, count, split == 1, xfer.pending.EOJ,
                                                 raw.values[1] == 1, i + 1 == count, info.morePagesFollow != 0);
        p.imageIndex = i;
        p.deviceSequence = xfer.sequence;
        PushAssistOutputXfer(p);
        plat::ReleaseMutex(outputListLock);
        lastCount = static_cast<int16_t>(p.pending.Count);
    }
    // A final count of 0 promises that nothing follows, so the end record goes right behind the
    // image. After 0xFFFF the queue stays open for the next page.
    if (count > 0 && lastCount == 0) QueueAssistEnd();
    return 0;
}
