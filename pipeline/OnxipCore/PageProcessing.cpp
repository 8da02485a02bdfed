// Processing of one page by a worker: the page set up from the pipeline's
// record, its source images converted, the sorted units run with the host
// asked around each, per-stream copies and early release of images, and the
// final check that leaves each stream the kinds it asks for. Also the grey
// image through the colour-dropout unit and the scan-kind decision.
#include "pipeline/OnxipCore/Page.h"
#include "pipeline/OnxipCore/PageInternal.h"
#include "pipeline/OnxipCore/Pipeline.h"
#include "pipeline/OnxipCore/PipelineInternal.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"
#include "platform/kernel/Thread.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace onxip::core {

namespace {

// These order values are compared with the order field of the unit table. The smaller threshold
// makes the per-stream copies earlier when bit 0 of the page's thresholdWord is set. Units
// therefore have to keep their place relative to these values: giving one an order on the other
// side changes which images it finds.
constexpr uint32_t kCopyOrder = 0x30000;
constexpr uint32_t kCopyOrderThreshold = 0x16B33;
constexpr uint32_t kFreeColorOrder = 0x80000;
constexpr uint32_t kFreeGrayOrder = 0x54800;
constexpr uint32_t kLogUnitImage = 0x20000;
constexpr uint32_t kLogResultImage = 0x1000000;
constexpr uint32_t kLogTime = 0x1000;

// Set while this thread runs the colour-dropout unit for a grey image, so
// that a grey request from inside the unit does not run it again.
thread_local bool t_inGrayUnit = false;

bool IsDummy(const Page* page) { return (page->record.flags & kPageFlagDummy) != 0; }

// Sets a progress bit of the page's flags word, which another worker may
// read (for the dummy bit) under the list lock while this one processes
// the page: an atomic OR, as that reader loads it atomically.
void MarkPageFlag(Page* page, uint32_t flag) {
    // Relaxed ordering covers the bit alone. A reader that sees it set may conclude nothing about
    // the page's images or other fields.
    std::atomic_ref<uint32_t>(page->record.flags).fetch_or(flag, std::memory_order_relaxed);
}

// Releases the pixels, then the Image object, and clears the slot and its presence bit together so
// that images[] and presentMask agree. For kind 2 the bit cleared is 0x4. An empty slot is left
// alone, so callers need not test first, but a pointer copied from the slot earlier is dangling
// afterwards.
void FreeSlot(PageStream& s, int kind) {
    Image*& image = s.images[kind];
    if (!image) return;
    image->FreeData();
    delete image;
    image = nullptr;
    s.presentMask &= ~(1u << kind);
}

void DumpImage(uint32_t level, const Image* image, const char* tag) {
    if (!image || !image->data || image->format != 0) return;
    OnxLogImageRaw(level, image->height, image->width, image->bytesPerLine, image->bitsPerPixel, image->dpi,
                   image->data, tag);
}

// Bytes in one row: the pixel bits are rounded up to whole bytes, then to a multiple of alignment,
// where 0 counts as 1. A width of 101 at 24 bits gives 303 bytes, and with alignment 4 becomes 306
// / 4 * 4 = 304. The product is formed in 64 bits so that a large width does not wrap before the
// division.
uint32_t PackedLine(uint32_t width, uint32_t bitsPerPixel, uint32_t alignment) {
    if (alignment == 0) alignment = 1;
    const uint64_t line = (static_cast<uint64_t>(width) * bitsPerPixel + 7) / 8 + alignment - 1;
    return static_cast<uint32_t>(line / alignment * alignment);
}

}  // namespace

// ---- Helpers.

bool Pipeline::StreamServesPage(int stream, const Page* page) const {
    // Side 1 is tested against bit 0x2. Every other value, including the unset 0xFF, is tested
    // against bit 0x1.
    const uint8_t bit = page->record.side == 1 ? 0x2 : 0x1;
    return (streams_[stream].outputSideMask & bit) != 0;
}

// Builds the parameter selector handed to a unit. Side 1 is reported only when the page is a back
// side and the stream has bit 0x2 in paramSideMask; otherwise a back page uses the parameters of
// side 0. The kind mask comes from the page record, so the record must have been filled before
// this is called.
OnxipIpunitExtInfo Pipeline::UnitExtInfo(const Page* page, int stream) const {
    OnxipIpunitExtInfo ext{};
    ext.stream = static_cast<int8_t>(stream);
    ext.side = (page->record.side == 1 && (streams_[stream].paramSideMask & 0x2)) ? 1 : 0;
    std::memcpy(ext.reserved, extInfo_.reserved, sizeof(ext.reserved));
    ext.outputKindMask = page->record.streams[stream].outputKindMask;
    return ext;
}

// Keeps the code on the page and passes it to the pipeline, so one page's failure is visible at
// both levels. Paths that stop for memory avoid this call, because they expect to run the page
// again.
void Pipeline::SetPageError(Page* page, uint32_t code) {
    page->record.resultCode = code;
    SetPipelineError(code);
}

// Running workers minus waiting ones, read together under the thread lock so the two counts match.
// With 4 running and 3 waiting the result is 1. Callers treat a value above 1 as a sign that
// another worker may still give memory back; at 1 or less, running out of memory becomes the
// page's error. The number can be out of date as soon as the lock is left.
int Pipeline::WorkersBusy() const {
    plat::EnterCriticalSection(const_cast<plat::CRITICAL_SECTION*>(&threadLock_));
    const int busy = static_cast<int>(runningThreads_) - static_cast<int>(waitingThreads_);
    plat::LeaveCriticalSection(const_cast<plat::CRITICAL_SECTION*>(&threadLock_));
    return busy;
}

// ---- One page.

void Pipeline::SetupPage(Page* page) {
    static const char* const kFn = "Pipeline::SetupPage";
    // A split child leaves before any field is filled in, so it keeps the masks, side and defaults
    // it already carries.
    if (page->run.splitChild) {
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X splitted=%d", kFn, page->id, page->run.splitCount);
        return;
    }
    // A non-zero word136 is the order the page had reached when it stopped. Filling the record
    // again would wipe its masks and result in the middle of the run, so a resumed page keeps
    // them.
    if (page->record.word136 != 0) {
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X order=0x%08X", kFn, page->id, page->record.word136);
        return;
    }
    OnxLog(ONXLOG_TRACE, "%s page=0x%08X split=%d", kFn, page->id, page->run.splitCount);
    const bool back = page->record.side == 1;
    for (int s = 0; s < kPageStreams; ++s) {
        OnxipPageStream& ps = page->record.streams[s];
        ps.outputKindMask = 0;
        ps.flags = 0;
        // A stream that does not serve this side keeps a zero mask, and CheckIpResults later frees
        // whatever images it still holds.
        if (!StreamServesPage(s, page)) continue;
        const OnxipStreamParam& st = streams_[s];
        ps.flags = st.flags;
        ps.outputKindMask = (back && (st.paramSideMask & 0x2)) ? st.backKindMask : st.frontKindMask;
    }
    PageRun& run = page->run;
    // From here on, only fields that are still unset take the pipeline's value, so what an earlier
    // step stored on the page wins. Zero means unset here, and pageDefaults is copied as a block
    // only when all four entries are zero.
    if (run.hostContext == 0) run.hostContext = hostContext_;
    if (!run.pageDefaults[0] && !run.pageDefaults[1] && !run.pageDefaults[2] && !run.pageDefaults[3])
        std::memcpy(run.pageDefaults, pageDefaults_, sizeof(run.pageDefaults));
    // For the side, 0xFF is the unset mark because 0 is a real side. If the pipeline has none
    // either, the page becomes side 0.
    if (page->record.side == 0xFF) page->record.side = side_ == 0xFF ? 0 : side_;
    if (run.feed == 0) run.feed = feed_;
    if (run.bgColor == 0) run.bgColor = bgColor_;
    // The page's orientation is its rotation code (record byte 67): a page
    // no earlier step gave one takes the pipeline's, so a rotation the host
    // asked for reaches the rotation unit.
    if (page->record.bytes64[3] == 0) page->record.bytes64[3] = static_cast<uint8_t>(orientation_);
    page->record.resultCode = 0;
    run.nextFlags = 0;
    run.dropoutPassed = 0;
    page->record.pipelineTimes[kStampProcStart] = 0;
    page->record.pipelineTimes[kStampProcEnd] = 0;
}

// Runs the page from setup to its final phase. The status decides the ending: a memory stop puts
// the page back to waiting, a unit-phase status leaves the phase as it is, and any other status
// leads to the final image check and the done phase, provided the page is in one of the four
// phases tested below.
int32_t Pipeline::ConvertPage(Page* page) {
    SetupPage(page);
    // This has to follow SetupPage, which zeroes resultCode and would erase the split error.
    // Clearing splitError afterwards keeps a second pass from reporting it again. The page still
    // goes through its units.
    if (page->run.splitError) {
        SetPageError(page, page->run.splitError);
        page->run.splitError = 0;
    }
    StampPage(page, kStampProcStart);
    OnxLogTime(kLogTime);
    const int32_t status = ConvertPageLoop(page);
    StampPage(page, kStampProcEnd);
    OnxLogTime(kLogTime);
    const uint32_t low = static_cast<uint32_t>(status) & kLow12;
    static const char* const kFn = "Pipeline::ConvertPage";
    // word136 is left untouched, so the next pass over the waiting page continues from the unit
    // that stopped.
    if (low == kStatusMemoryStop) {
        ListLock lock(*this);
        page->SetPhase(ONXIP_PHASE_WAIT, kFn);
        return status;
    }
    if (low == kStatusUnitPhase) return status;
    int8_t phase;
    {
        // The phase is read in its own short scope so that the list lock is not held during
        // CheckIpResults, which may take the page lock and create a grey image.
        ListLock lock(*this);
        phase = page->Phase();
    }
    if (phase == ONXIP_PHASE_PROC || phase == ONXIP_PHASE_DONE || phase == ONXIP_PHASE_GONE ||
        phase == ONXIP_PHASE_ERR) {
        CheckIpResults(page);
        ListLock lock(*this);
        // Phase and finished order change under one hold of the list lock, so another holder of
        // that lock does not see one without the other.
        page->SetPhase(ONXIP_PHASE_DONE, kFn);
        page->record.word136 = kFinishedOrder;
    }
    return status;
}

// Converts the colour and grey source images in place, and runs only while word136 is 0. The
// result is OK, a memory stop, or an error already stored on the page.
int32_t Pipeline::SetupPageData(Page* page) {
    static const char* const kFn = "Pipeline::SetupPageData";
    int found = 0;
    for (int s = 0; s < kPageStreams; ++s) {
        PageStream& st = page->streams[s];
        for (int k : {ONXIP_KIND_COLOR, ONXIP_KIND_GRAY}) {
            Image* image = st.images[k];
            if (!image || !image->data) continue;
            // Counts slots visited, not distinct images: an image moved from colour to grey below
            // is met again in the grey slot. The count is only tested for zero.
            ++found;
            const int32_t rc = image->ConvertSourceImage();
            // No error is stored here, since the page is expected to run again. word136 is still 0
            // at this point, so the next pass enters this method once more.
            if (rc == ONXIP_ERR_NO_MEMORY && WorkersBusy() > 1) {
                OnxLog(ONXLOG_ERROR, "%s ConvertSourceImage stop-thread pl=0x%08X page=0x%08X stream=%d", kFn, id,
                       page->id, s);
                return kStatusMemoryStop;
            }
            if (rc != ONXIP_OK) {
                OnxLog(ONXLOG_ERROR, "%s ConvertSourceImage page=0x%08X stream=%d ec=0x%08X", kFn, page->id, s,
                       static_cast<uint32_t>(rc));
                SetPageError(page, static_cast<uint32_t>(rc));
                return rc;
            }
            // A decoded colour image of 8 bits is the stream's grey image.
            if (k == ONXIP_KIND_COLOR && image->bitsPerPixel == 8) {
                // The image changes slot without being copied. Any old grey image is freed first,
                // and the colour slot is cleared so that a single slot owns the image; both
                // presence bits are changed to match.
                FreeSlot(st, ONXIP_KIND_GRAY);
                st.images[ONXIP_KIND_GRAY] = image;
                st.images[ONXIP_KIND_COLOR] = nullptr;
                st.presentMask = (st.presentMask & ~(1u << ONXIP_KIND_COLOR)) | (1u << ONXIP_KIND_GRAY);
            }
        }
    }
    // Tested before the image count, because a dummy page without images is not an error.
    if (IsDummy(page)) {
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X dummy-page", kFn, page->id);
        return ONXIP_OK;
    }
    if (found == 0) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X no-image ec=0x%08X", kFn, page->id, ONXIP_ERR_NO_IMAGE);
        SetPageError(page, ONXIP_ERR_NO_IMAGE);
        return ONXIP_ERR_NO_IMAGE;
    }
    return ONXIP_OK;
}

// Walks the unit table in ascending order and records progress in word136, which is also the point
// a stopped page resumes from. The returned status tells ConvertPage how the walk ended, while
// failures are stored in the page's resultCode.
int32_t Pipeline::ConvertPageLoop(Page* page) {
    static const char* const kFn = "Pipeline::ConvertPageLoop";
    int32_t status = ONXIP_OK;
    if (page->record.word136 == 0) {
        status = SetupPageData(page);
        if (status != ONXIP_OK) {
            OnxLog((status & kLow12) < 32 ? ONXLOG_TRACE : ONXLOG_ERROR, "%s end page=0x%08X ec=0x%08X", kFn,
                   page->id, static_cast<uint32_t>(status));
            return status;
        }
    }
    const uint32_t copyOrder = (page->run.thresholdWord & 1) ? kCopyOrderThreshold : kCopyOrder;
    for (uint32_t i = 0; units_ && i < tableUnits_; ++i) {
        const OnxipIpunitEntry& unit = units_[i];
        // An entry with no code, no order and no function ends the table before tableUnits_ is
        // reached.
        if (unit.ipCode == 0 && unit.order == 0 && !unit.process) break;
        // The comparison is strict so that the unit that ran out of memory is run again. A page
        // stopped at order 0x30000 skips a unit at 0x16B33 and restarts with the one at 0x30000.
        // This relies on the table being sorted by order.
        if (unit.order == 0xFFFFFFFFu || !unit.process || unit.order < page->record.word136) continue;
        // Stored before the callbacks and the unit run, so a stop at any later step leaves the
        // right resume point.
        page->record.word136 = unit.order;
        if (endCallbackStopped_) {
            status = static_cast<int32_t>(PipelineError() & kLow12);
            OnxLog(ONXLOG_TRACE, "%s page=0x%08X callback-end=%d", kFn, page->id, status);
            break;
        }
        // A dummy page still advances word136 and still notices a stopped end callback, but
        // reaches no unit and no host callback.
        if (IsDummy(page)) continue;
        // Copies are made just before the first unit at or beyond copyOrder. Earlier units work
        // once on the shared images; later ones run per stream. The flag stays on the page, so a
        // resumed page does not copy again.
        if (!(page->record.flags & kPageFlagCopiesMade) && unit.order >= copyOrder) {
            const int32_t rc = CopyImagesForMultiStream(page);
            const uint32_t low = static_cast<uint32_t>(rc) & kLow12;
            if (low == ONXIP_ERR_NO_MEMORY && WorkersBusy() > 1) {
                OnxLog(ONXLOG_ERROR, "%s CopyImagesForMultiStream stop-thread pl=0x%08X page=0x%08X thread=0x%04X",
                       kFn, id, page->id, plat::GetCurrentThreadId());
                // The result is cleared because the page is not failed, only put off. Images that
                // can be spared are released before the worker gives the page up.
                page->record.resultCode = 0;
                ReduceMemoryUsage(page);
                status = kStatusMemoryStop;
                break;
            }
            if (low >= 16) {
                OnxLog(ONXLOG_ERROR, "%s page=0x%08X CopyImagesForMultiStream ec=0x%08X", kFn, page->id,
                       static_cast<uint32_t>(rc));
                SetPageError(page, static_cast<uint32_t>(rc));
                status = rc;
                break;
            }
            MarkPageFlag(page, kPageFlagCopiesMade);
        }
        // Tried once per page: the flag is set whatever FreeColorImage returns, and a failure
        // there does not end the walk.
        if (unit.order >= kFreeColorOrder && !(page->record.flags & kPageFlagColorFreed)) {
            FreeColorImage(page);
            MarkPageFlag(page, kPageFlagColorFreed);
        }
        // True only for units placed strictly after the dropout unit. With dropout at 0x20000, it
        // is false for a unit at 0x20000 and true for one at 0x30000. CreateGrayImage reads it to
        // decide whether the dropout unit may supply a grey image.
        if (dropoutUnit_) page->run.dropoutPassed = dropoutUnit_->order < unit.order;

        uint32_t low = static_cast<uint32_t>(ConvertPageCallback(unit, kReasonBeforeUnit, page));
        if (low >= 16 || low == kStatusStopPage) {
            status = static_cast<int32_t>(low);
            break;
        }
        // An answer of 1 before the unit skips it, and the callback after the unit is then not
        // made either.
        if (low == 1) continue;
        status = ConvertPageProc(page, unit);
        low = static_cast<uint32_t>(status) & kLow12;
        // Besides errors of 16 and up, three low statuses end the walk. Other values below 16
        // count as success and go on to the second callback.
        if (low == kStatusStopPage || low == kStatusMemoryStop || low == kStatusUnitPhase || low >= 16) break;
        low = static_cast<uint32_t>(ConvertPageCallback(unit, kReasonAfterUnit, page));
        if (low >= 16 || low == kStatusStopPage) {
            status = static_cast<int32_t>(low);
            break;
        }
    }
    // The log level follows the page's stored result rather than the status, since a status may
    // only say that the host or a unit stopped the page.
    const uint32_t ec = page->record.resultCode;
    OnxLog((ec & kLow12) < 32 ? ONXLOG_TRACE : ONXLOG_ERROR, "%s end page=0x%08X ec=0x%08X", kFn, page->id, ec);
    return status;
}

// Asks the host about one unit and returns the low 12 bits of its answer. Without a callback the
// answer is OK, so the unit runs.
int32_t Pipeline::ConvertPageCallback(const OnxipIpunitEntry& unit, uint32_t reason, Page* page) {
    if (!callback_) return ONXIP_OK;
    const uint32_t answer = static_cast<uint32_t>(callback_(reason, id, unit.ipCode, page->id, 0));
    const uint32_t code = answer & kLow12;
    if (code != 0)
        OnxLog(ONXLOG_TRACE, "%s func=%d pl=0x%08X page=0x%08X ip=0x%03X ec=0x%08X", "Pipeline::ConvertPageCallback",
               static_cast<int>(reason), id, page->id, unit.ipCode, answer);
    // Errors start at 16; smaller answers are instructions and are not stored. The stored code
    // carries the unit in its upper half: unit 0x123 answering 0x20 gives 0x01230020 combined with
    // kHostUnitErrorBase.
    if (code >= 16) SetPageError(page, (unit.ipCode << 16) | kHostUnitErrorBase | code);
    return static_cast<int32_t>(code);
}

// Runs one unit for the page, once on the shared images or once per stream after the copies are
// made. It returns the low 12 bits of the unit's status; the full error code goes to the page.
int32_t Pipeline::ConvertPageProc(Page* page, const OnxipIpunitEntry& unit) {
    static const char* const kFn = "Pipeline::ConvertPageProc";
    if (!unit.process) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X callback=NULL", kFn, page->id);
        return ONXIP_ERR_NO_PARAM;
    }
    int streams[kPageStreams];
    int count = 0;
    for (int s = 0; s < kPageStreams; ++s)
        if (StreamServesPage(s, page)) streams[count++] = s;
    // If no stream serves this side, stream 0 stands in, so units that run regardless of kind
    // still get their turn.
    if (count == 0) streams[count++] = 0;

    const bool copiesMade = (page->record.flags & kPageFlagCopiesMade) != 0;
    int32_t status = ONXIP_OK;
    for (int i = 0; i < count; ++i) {
        const int s = streams[i];
        const uint32_t streamMask = page->record.streams[s].outputKindMask;
        // Bit 0x1 in the unit's flags means it runs whatever the stream outputs. Otherwise the
        // masks must share a bit: kindMask 0x4 against a stream mask of 0x3 skips the unit.
        if (!((unit.flags & 0x1) || (unit.kindMask & streamMask))) continue;
        // streamNumber counts from 1 and 0 means every stream. A page with number 2 runs only for
        // index 1, where CopyImagesForMultiStream has moved its images.
        if (copiesMade && page->run.streamNumber != 0 && page->run.streamNumber != s + 1) continue;
        const OnxipIpunitExtInfo ext = UnitExtInfo(page, s);
        OnxLog(ONXLOG_TRACE, "%s start pl=0x%08X ip=0x%03X page=0x%08X ext-info=[%d,%d,0x%08X]", kFn, id, unit.ipCode,
               page->id, ext.stream, ext.side, ext.outputKindMask);
        const int32_t rc = unit.process(id, page->id, &unit, &ext);
        const uint32_t low = static_cast<uint32_t>(rc) & kLow12;
        OnxLog(low < 16 ? ONXLOG_TRACE : ONXLOG_ERROR,
               "%s end pl=0x%08X ip=0x%03X page=0x%08X ext-info=[%d,%d,0x%08X] ec=0x%08X run=%u no-page=%u", kFn, id,
               unit.ipCode, page->id, ext.stream, ext.side, ext.outputKindMask, static_cast<uint32_t>(rc),
               static_cast<uint32_t>(runningThreads_), static_cast<uint32_t>(waitingThreads_));
        if (low >= 16) {
            // Only the low bits are compared, as a unit may set higher bits. If no other worker is
            // busy, waiting would free nothing, so the failure falls through to a page error.
            if (low == ONXIP_ERR_NO_MEMORY && WorkersBusy() > 1) {
                OnxLog(ONXLOG_ERROR, "%s stop-thread pl=0x%08X ip=0x%03X page=0x%08X thread=0x%04X", kFn, id,
                       unit.ipCode, page->id, plat::GetCurrentThreadId());
                page->record.word136 = unit.order;
                page->record.resultCode = 0;
                ReduceMemoryUsage(page);
                return kStatusMemoryStop;
            }
            SetPageError(page, (unit.ipCode << 16) | kUnitErrorBase | low);
            return static_cast<int32_t>(low);
        }
        // These statuses lie below the error range and must be handed up at once, so the remaining
        // streams do not run.
        if (low == kStatusStopPage || low == kStatusMemoryStop || low == kStatusUnitPhase)
            return static_cast<int32_t>(low);
        if (unit.logSwitch >= 1 && unit.logSwitch <= 3) {
            const PageStream& st = page->streams[s];
            const Image* image = nullptr;
            if (unit.logSwitch == 1) image = st.images[ONXIP_KIND_COLOR];
            else if (unit.logSwitch == 2) image = st.images[ONXIP_KIND_GRAY];
            else
                for (int k = ONXIP_KIND_MONO; k >= ONXIP_KIND_COLOR && !image; --k)
                    if (streamMask & (1u << k)) image = st.images[k];
            char tag[48];
            std::snprintf(tag, sizeof(tag), "ConvertPageProc-%08X-%d-%03X-%d", page->id, s, unit.ipCode,
                          unit.logSwitch);
            DumpImage(kLogUnitImage, image, tag);
        }
        status = static_cast<int32_t>(low);
        // Before the per-stream copies exist the images serve every stream:
        // the unit runs once.
        if (!copiesMade) return status;
    }
    return status;
}

// Gives each stream its own images so that later units can change them independently. Depending on
// streamNumber, the images of stream 0 are copied to the others, moved to one of them, or left in
// place.
int32_t Pipeline::CopyImagesForMultiStream(Page* page) {
    static const char* const kFn = "Pipeline::CopyImagesForMultiStream";
    // Any image beyond stream 0 means the streams have already been separated. This test also
    // proves the target slots empty, which the move below needs because it overwrites them without
    // freeing.
    for (int s = 1; s < kPageStreams; ++s)
        for (const Image* image : page->streams[s].images)
            if (image) return ONXIP_OK;
    PageStream& s0 = page->streams[0];
    const uint8_t number = page->run.streamNumber;
    if (number == 0) {
        // One kind is copied, colour if present and grey otherwise. With neither there is nothing
        // to copy, and that counts as success.
        const int kind = s0.images[ONXIP_KIND_COLOR] ? ONXIP_KIND_COLOR : ONXIP_KIND_GRAY;
        const Image* source = s0.images[kind];
        if (!source) return ONXIP_OK;
        for (int s = 1; s < kPageStreams; ++s) {
            if (streams_[s].outputSideMask == 0) continue;
            Image* copy = nullptr;
            const int32_t rc = Image::Copy(source, &copy);
            if (rc != ONXIP_OK) {
                OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d ec=0x%08X", kFn, page->id, s, static_cast<uint32_t>(rc));
                return rc;
            }
            PageStream& st = page->streams[s];
            FreeSlot(st, kind);
            st.images[kind] = copy;
            st.presentMask |= 1u << kind;
        }
    } else if (number == 2 || number == 3) {
        // The page belongs to a single stream, so pointers are moved and no pixel memory is
        // needed. Number 3 goes to index 2. Stream 0 must end up empty, or two slots would own the
        // same image; number 1 needs no move.
        PageStream& target = page->streams[number - 1];
        for (int k = 0; k < kImageKinds; ++k) {
            target.images[k] = s0.images[k];
            s0.images[k] = nullptr;
        }
        target.presentMask = s0.presentMask;
        s0.presentMask = 0;
    }
    return ONXIP_OK;
}

// Drops the colour image of streams that do not output colour, making sure first that a grey image
// exists to take its place. It returns the last grey error but still tries the remaining streams.
int32_t Pipeline::FreeColorImage(Page* page) {
    static const char* const kFn = "Pipeline::FreeColorImage";
    int32_t last = ONXIP_OK;
    for (int s = 0; s < kPageStreams; ++s) {
        PageStream& st = page->streams[s];
        if ((page->record.streams[s].outputKindMask & ONXIP_KIND_MASK_COLOR) || !st.images[ONXIP_KIND_COLOR]) continue;
        if (!st.images[ONXIP_KIND_GRAY]) {
            OnxipImageInfo image{};
            image.size = kOnxipImageInfoSize;
            // Called for its effect on the stream's grey slot; the image description it fills in
            // is not used.
            const int32_t rc =
                GetPageDataWithGray(page->id, nullptr, static_cast<uint32_t>(s), ONXIP_KIND_GRAY, &image, 0);
            if (rc != ONXIP_OK) {
                OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d GetPageData(GRAY) ec=0x%08X", kFn, page->id, s,
                       static_cast<uint32_t>(rc));
                last = rc;
            }
        }
        // The slot itself is checked rather than the return code. Without grey pixels the colour
        // image is kept, as it may be the only picture the stream has.
        if (!st.images[ONXIP_KIND_GRAY] || !st.images[ONXIP_KIND_GRAY]->data) {
            OnxLog(ONXLOG_ERROR, "%s page=0x%08X stream=%d gray=NULL", kFn, page->id, s);
            continue;
        }
        FreeSlot(st, ONXIP_KIND_COLOR);
    }
    return last;
}

// Frees images the page can do without when memory runs out, judged by how far word136 has come.
// It must run while word136 still holds the order of the stopped unit.
void Pipeline::ReduceMemoryUsage(Page* page) {
    static const char* const kFn = "Pipeline::ReduceMemoryUsage";
    const uint32_t order = page->record.word136;
    for (int s = 0; s < kPageStreams; ++s) {
        if (!StreamServesPage(s, page)) continue;
        PageStream& st = page->streams[s];
        const uint32_t mask = page->record.streams[s].outputKindMask;
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X stream=%d order=0x%08X present=0x%08X mask=0x%08X", kFn, page->id, s,
               order, st.presentMask, mask);
        const bool colour = st.images[ONXIP_KIND_COLOR] != nullptr;
        if (colour && st.images[ONXIP_KIND_SOURCE]) FreeSlot(st, ONXIP_KIND_SOURCE);
        // Before this order a grey image is given up whenever the colour image exists, even if the
        // stream outputs grey; the colour image stays as the base for a new one.
        if (order < kFreeGrayOrder && colour && st.images[ONXIP_KIND_GRAY]) FreeSlot(st, ONXIP_KIND_GRAY);
        // Late in the run, one of the pair goes if the stream does not output it. At order 0x90000
        // with only grey requested, colour is freed; with both requested, both stay. From 0x54800
        // up to and including 0x80000, neither is touched here.
        if (order > kFreeColorOrder && st.images[ONXIP_KIND_COLOR] && st.images[ONXIP_KIND_GRAY]) {
            if (!(mask & ONXIP_KIND_MASK_COLOR)) FreeSlot(st, ONXIP_KIND_COLOR);
            else if (!(mask & ONXIP_KIND_MASK_GRAY)) FreeSlot(st, ONXIP_KIND_GRAY);
        }
    }
}

// Final step before the page is done. The first pass tries to fill missing grey and colour slots
// from what the stream holds; the second frees kinds not requested, adjusts the rest and counts
// them. The order matters, because the second pass may free the very image the first one draws
// from.
void Pipeline::CheckIpResults(Page* page) {
    static const char* const kFn = "Pipeline::CheckIpResults";
    for (int s = 0; s < kPageStreams; ++s) {
        if (!StreamServesPage(s, page)) continue;
        PageStream& st = page->streams[s];
        const uint32_t mask = page->record.streams[s].outputKindMask;
        const int candKind = st.images[ONXIP_KIND_COLOR] ? ONXIP_KIND_COLOR : ONXIP_KIND_SOURCE;
        Image* cand = st.images[candKind];
        const bool plain = cand && cand->format == 0 && cand->data;
        if ((mask & ONXIP_KIND_MASK_GRAY) && !st.images[ONXIP_KIND_GRAY] && plain) {
            // Already 8 bits deep, so the image is moved rather than converted. cand is cleared
            // because the slot it came from no longer owns it, and the colour step below must not
            // move it again.
            if (cand->bitsPerPixel == 8) {
                st.images[ONXIP_KIND_GRAY] = cand;
                st.images[candKind] = nullptr;
                st.presentMask = (st.presentMask & ~(1u << candKind)) | (1u << ONXIP_KIND_GRAY);
                cand = nullptr;
            } else if (cand->bitsPerPixel == 24) {
                // The page lock is held for this call. The qualified name selects the namespace
                // function, not the member of the same name that runs the dropout unit.
                PageLock lock(*core);
                onxip::core::CreateGrayImage(page, static_cast<uint32_t>(s), 0);
            }
            // Reached only when a raw candidate existed. A stream with no usable candidate gets no
            // grey error here and shows up only in the count of kept images.
            if (!st.images[ONXIP_KIND_GRAY] || !st.images[ONXIP_KIND_GRAY]->data) SetPageError(page, kNoGrayError);
        }
        if ((mask & ONXIP_KIND_MASK_COLOR) && !st.images[ONXIP_KIND_COLOR] && cand && candKind == ONXIP_KIND_SOURCE &&
            cand->format == 0 && cand->bitsPerPixel == 24) {
            st.images[ONXIP_KIND_COLOR] = cand;
            st.images[ONXIP_KIND_SOURCE] = nullptr;
            st.presentMask = (st.presentMask & ~(1u << ONXIP_KIND_SOURCE)) | (1u << ONXIP_KIND_COLOR);
        }
    }
    int kept = 0;
    const bool limit = previewMaxSize_ > 0 && (flags_ & 0x30);
    for (int s = 0; s < kPageStreams; ++s) {
        PageStream& st = page->streams[s];
        const uint32_t mask = page->record.streams[s].outputKindMask;
        for (int k = 0; k < kImageKinds; ++k) {
            Image* image = st.images[k];
            if (!image) continue;
            // Also clears streams that do not serve this side, whose mask SetupPage left at zero.
            if (!(mask & (1u << k))) {
                FreeSlot(st, k);
                continue;
            }
            // Height and width are capped separately: with a maximum of 1000, an image 3000 high
            // and 800 wide is adjusted to 1000 by 800. Compressed or otherwise non-raw formats are
            // passed over.
            if (limit && image->format == 0) {
                const uint32_t max = static_cast<uint32_t>(previewMaxSize_);
                const uint32_t h = image->height > max ? max : image->height;
                const uint32_t w = image->width > max ? max : image->width;
                Image::AdjustSize(image, h, w);
            }
            // Recomputes the row and data sizes from the width alone, after the size limit has
            // been applied. At width 1000, 24 bits, alignment 4 and height 500, a row is 3000
            // bytes and the data 1,500,000.
            if (image->margin && image->format == 0) {
                const uint32_t line = PackedLine(image->width, image->bitsPerPixel, image->alignment);
                const uint32_t size = line * image->height;
                OnxLog(ONXLOG_TRACE, "%s margin=%u size=%u->%u", kFn, image->margin, image->dataSize, size);
                image->bytesPerLine = line;
                image->dataSize = size;
            }
            char tag[32];
            std::snprintf(tag, sizeof(tag), "CheckIpResults-%d-%d", s, k);
            DumpImage(kLogResultImage, image, tag);
            ++kept;
        }
    }
    // A dummy page carries no image by design.
    if (kept == 0 && page->record.resultCode == 0 && !IsDummy(page)) {
        page->record.resultCode = ONXIP_ERR_NO_IMAGE;
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X num=%d ec=0x%08X", kFn, page->id, kept, ONXIP_ERR_NO_IMAGE);
    }
}

// ---- Grey image through the colour-dropout unit.

int32_t Pipeline::CreateGrayImage(Page* page, uint32_t stream, bool force) {
    // Works on the page's own pipeline and lets its dropout unit produce the grey image. A return
    // of 1 means the unit was not run; otherwise the unit's own result is returned.
    if (!page) return ONXIP_ERR_INVALID_ARG;
    Pipeline* p = page->pipeline;
    if (!p || !p->dropoutUnit_ || !p->dropoutUnit_->process) return ONXIP_ERR_TOO_MANY;
    if (stream >= static_cast<uint32_t>(kPageStreams)) return ONXIP_ERR_INVALID_ARG;
    const uint32_t mask = page->record.streams[stream].outputKindMask;
    // Unless forced or allowed by flag 0x4, the walk must have passed the dropout unit and the
    // stream must output grey or mono. A stream that outputs only colour therefore gets 1.
    if (!force && !(p->flags_ & 0x4) &&
        (!page->run.dropoutPassed || !(mask & (ONXIP_KIND_MASK_GRAY | ONXIP_KIND_MASK_MONO))))
        return 1;
    if (t_inGrayUnit) return 1;
    OnxipIpunitExtInfo ext = p->UnitExtInfo(page, static_cast<int>(stream));
    // A forced call asks for grey alone, whatever the stream outputs.
    ext.outputKindMask = force ? ONXIP_KIND_MASK_GRAY : mask;
    // The flag is per thread, so workers on other pages are not held back. It must be cleared
    // again after the call, or this thread would refuse every later grey request.
    t_inGrayUnit = true;
    const int32_t rc = p->dropoutUnit_->process(p->id, page->id, p->dropoutUnit_, &ext);
    t_inGrayUnit = false;
    return rc;
}

// ---- The scan kind.

int32_t Pipeline::AcceptableImageKind(uint32_t* mask) {
    // Chooses between a colour and a grey scan. Grey is the result only if the device permits it
    // and no active stream side needs colour; the first reason for colour ends the search. Both
    // outcomes return OK, with the choice in mask.
    static const char* const kFn = "Pipeline::AcceptableImageKind";
    if (!mask) return ONXIP_ERR_INVALID_ARG;
    // Logs the reason, sets the mask and returns OK, so each test can leave with a single return.
    const auto colour = [&](const char* why, int32_t value) {
        OnxLog(ONXLOG_TRACE, "%s %s=%d", kFn, why, value);
        OnxLog(ONXLOG_TRACE, "%s SCAN-COLOR-IMAGE", kFn);
        *mask = ONXIP_KIND_MASK_COLOR;
        return ONXIP_OK;
    };
    // The value of a numeric parameter, or fallback when the pipeline has none.
    const auto value = [&](const OnxipIpunitExtInfo& ext, uint32_t id, int32_t fallback) {
        if (FindParam(id) < 0) return fallback;
        OnxipParamEntry e{};
        // The unit code is taken from bits 12 to 23 of the parameter id: 0x00123456 belongs to
        // unit 0x123. A failed read or a kind of 0 or less gives the fallback, just like a missing
        // parameter.
        if (GetIpunitParam(&ext, (id >> 12) & 0xFFF, id, &e) != ONXIP_OK || e.kind <= 0) return fallback;
        return e.value;
    };

    std::string scanner;
    if (FindParam(ONXIP_PARAM_SCANNER_NAME) >= 0) {
        OnxipIpunitExtInfo ext{0, 0, {0, 0}, 0};
        OnxipParamEntry e{};
        if (GetIpunitParam(&ext, ONXIP_PIPELINE_IP_CODE, ONXIP_PARAM_SCANNER_NAME, &e) == ONXIP_OK && e.data &&
            e.maximum > 4) {
            // The value starts with four bytes that are not part of the text, and maximum includes
            // them; the test above keeps the subtraction from going below one. The total is capped
            // at 40, so at most 36 characters are read, and strnlen stops there even without a
            // terminator.
            const size_t room = static_cast<size_t>(e.maximum < 40 ? e.maximum : 40) - sizeof(uint32_t);
            const char* text = static_cast<const char*>(e.data) + sizeof(uint32_t);
            scanner.assign(text, strnlen(text, room));
        }
    }
    // An entry matches every name that begins with it, so "AB1" matches "AB12". Empty entries are
    // ignored because they would match any scanner.
    const auto prefixOf = [&](const std::vector<std::string>& list) {
        for (const std::string& entry : list)
            if (!entry.empty() && scanner.compare(0, entry.size(), entry) == 0) return true;
        return false;
    };
    if (!grayAllDevices_) {
        // Without the all-devices setting, grey must be earned: an empty list or an unknown
        // scanner name leads to colour.
        if (grayDevices_.empty() || scanner.empty()) return colour("gray-device-list", 0);
        if (!prefixOf(grayDevices_)) return colour("gray-device", 0);
    }
    // Checked even when all devices are allowed grey, so the colour list takes precedence.
    if (prefixOf(colorDevices_)) return colour("color-device", 1);

    // Holds the one dropout colour found so far, or -1 for none. Sides with dropout switched off
    // do not take part in the comparison.
    int32_t dropoutColour = -1;
    for (int s = 0; s < kPageStreams; ++s) {
        const OnxipStreamParam& st = streams_[s];
        for (int side = 0; side < 2; ++side) {
            if (!(st.outputSideMask & (1u << side))) continue;
            const uint32_t kinds = side == 1 ? st.backKindMask : st.frontKindMask;
            if (kinds & ONXIP_KIND_MASK_COLOR) return colour("output-kind-mask", static_cast<int32_t>(kinds));
            OnxipIpunitExtInfo ext{static_cast<int8_t>(s), static_cast<int8_t>(side), {0, 0}, kinds};
            if (value(ext, ONXIP_PARAM_DROPOUTCOLOR_IP_ENABLE, 0) != 0) {
                const int32_t c = value(ext, ONXIP_PARAM_DROPOUTCOLOR_COLOR, 0);
                if (c < 1 || c > 3) return colour("ONXIP_PARAM_DROPOUTCOLOR_COLOR", c);
                // One grey scan can drop out only one colour. If the front asks for 1 and the back
                // for 2, the scan has to be in colour so that each can be handled afterwards.
                if (dropoutColour >= 0 && dropoutColour != c) return colour("ONXIP_PARAM_DROPOUTCOLOR_COLOR", c);
                dropoutColour = c;
            }
            if (int32_t v = value(ext, ONXIP_PARAM_RMVSTK_IP_ENABLE, 0))
                return colour("ONXIP_PARAM_RMVSTK_IP_ENABLE", v);
            // Detection being enabled is enough to require colour; the allowed kinds are read only
            // for the log.
            if (value(ext, ONXIP_PARAM_DETECT_COLOR_ENABLE, 0) != 0)
                return colour("ONXIP_IMAGE_KIND_MASK_COLOR", value(ext, ONXIP_PARAM_DETECT_COLOR_ALLOWED_KINDS, 0));
            if (value(ext, ONXIP_PARAM_BIN_KIND, 0) == 1 && value(ext, ONXIP_PARAM_BIN_AUTO_ANALYZE_BG, 0) == 2)
                return colour("ONXIP_PARAM_BIN_AUTO_ANALYZE_BG", 2);
            if (int32_t v = value(ext, ONXIP_PARAM_CROP_CS_MODE, 0)) return colour("ONXIP_PARAM_CROP_CS_MODE", v);
            if (int32_t v = value(ext, ONXIP_PARAM_BACKGROUNDSMOOTHING_IP_ENABLE, 0))
                return colour("ONXIP_PARAM_BACKGROUNDSMOOTHING_IP_ENABLE", v);
        }
    }
    // Also reached when no stream outputs either side, since the loops then find no reason for
    // colour.
    OnxLog(ONXLOG_TRACE, "%s SCAN-GRAY-IMAGE", kFn);
    *mask = ONXIP_KIND_MASK_GRAY;
    return ONXIP_OK;
}

}  // namespace onxip::core
