// The read-ahead thread of RAM cache mode and its worker.
#include "vazazu/scanctl/transfer/ReadAhead.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/DoubleFeedCheck.h"
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageConversion.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/ProcessingMode.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/PageBuffers.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/twain/Twain.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

CAsyncReadCache* ReadCache = nullptr;
void* ReadStopEvent = nullptr;

struct HeldPageImage {
    ImageBuffer* holder = nullptr;      // owns the mapping that holds the page
    std::unique_ptr<MappedView> view;   // the page's bytes: the record's imageBuffer
};

namespace {

constexpr WORD kReadAheadNoMemory = 265;
constexpr WORD kNoSheetYet = 0x8004;
constexpr WORD kEndOfDocuments = 273;
constexpr WORD kHopperEmpty = 11;
constexpr WORD kReadAheadCancelled = 9;
constexpr int kReadAheadAnswerRetry = 4;
constexpr int kReadAheadAnswerCancel = 2;
constexpr WORD kReadAheadEscapeReadBlock = 3;
constexpr WORD kSeparatorStop = 4;
constexpr TW_UINT16 kReadAheadCapMultifeedErrorMode = 0x8111;
constexpr DWORD kPanelStateModel = 0x4000000;  // model flag at byte 330: the panel's double-feed state

// The image information of the read-ahead whose thread this is (null on
// other threads).
thread_local const TW_IMAGEINFO* t_startImageInfo = nullptr;

// One reader of the ring between the reading thread and the worker.
struct ReadRingEntry {
    plat::HANDLE FilledEvent = nullptr;  // set by the reading thread: a new page (or the end)
    plat::HANDLE FreeEvent = nullptr;    // set by the worker: done with the reader
    CImageReader* Reader = nullptr;
    PageRecord* Page = nullptr;
    std::atomic<ReadRingEntry*> Next{nullptr};  // null tells the worker to end
    PageRecord* SecondPage = nullptr;
    int Skip = 0;
    // Set by the worker once it handed the reader's page over (the page
    // buffer then holds a spare mapping the worker no longer touches), so
    // that the buffer can be lent before the worker frees the entry; the
    // event is set with it, for the reading thread to wait on.
    std::atomic<bool> PageHandedOver{false};
    plat::HANDLE HandedOverEvent = nullptr;
};

// What a worker starts from: its cache and the first entry of its ring, given
// to the thread itself (a batch that ends while the next one starts never
// changes the next one's ring).
struct WorkerStart {
    CAsyncReadCache* cache;
    ReadRingEntry* first;
    plat::HANDLE ended;  // set by the worker as it ends early
};

bool IsSet(plat::HANDLE event) { return event && plat::WaitForSingleObject(event, 0) == plat::WAIT_OBJECT_0; }

bool IsFeederPaper() { return WorkingParam.PaperSupply == 0; }

bool IsDuplexFlow() { return model::DuplexUnit() != 0 && WorkingParam.DoubleSide != 0 && IsFeederPaper(); }

bool IsEndEventMode(WORD mode) {
    const WORD m = mode & 0x3FFF;
    return (m >= 19 && m <= 21) || (m >= 26 && m <= 44);
}

// Waits for a ring event within the bound and resets it; false at the bound.
bool WaitRing(plat::HANDLE event) {
    if (plat::WaitForSingleObject(event, ReadAheadBounds().ringWaitMs) != plat::WAIT_OBJECT_0) return false;
    plat::ResetEvent(event);
    return true;
}

// Whether the worker is done with the page of `next`'s reader (it freed the
// entry or handed the page over), so that the reader's page buffer can take
// the coming back side. The reading thread, which runs ahead, often asks
// while the worker is still taking that page: it waits for it within
// ReadAheadBounds().lendWaitMs, since otherwise the whole back side goes
// through the library's store and is copied once more.
bool ReaderFreeForBackSide(const ReadRingEntry& next) {
    const auto done = [&next] { return IsSet(next.FreeEvent) || next.PageHandedOver.load(std::memory_order_acquire); };
    if (done()) return true;
    const plat::HANDLE either[2] = {next.FreeEvent, next.HandedOverEvent};
    plat::WaitForMultipleObjects(2, either, plat::FALSE, ReadAheadBounds().lendWaitMs);
    return done();
}

bool ContinueReading(const CAsyncReadCache& c) {
    const int32_t limit = c.PageLimit;
    if (c.SheetCountdown == 0 || IsSet(c.StopEvent)) return false;
    return !(limit != -1 && c.PagesRead >= limit);
}

// Appends a page: directly (or for a cancel) whatever the list holds, else
// waiting for room until the stop event or a missing list ends the wait.
// True when appended; the caller keeps a record that was not.
bool EnqueuePage(CAsyncReadCache& c, PageRecord* page, bool direct) {
    if (page->status == kEndOfDocuments && c.PageState == 1) page->status = kHopperEmpty;
    if (page->status != kHopperEmpty) c.PageState = 0xFFFF;
    if (direct || page->status == kReadAheadCancelled) return PageListAppendAlways(page);
    while (!IsSet(c.StopEvent) && PageListExists()) {
        if (PageListAppendIfRoom(page)) return true;
        plat::Sleep(1);
    }
    return false;
}

void EnqueueOrFree(CAsyncReadCache& c, PageRecord* page, bool direct) {
    if (!EnqueuePage(c, page, direct)) FreePageRecord(page);
}

// Page mappings of the readers' size that records gave back, for the next
// pages: kept while the read-ahead runs (up to a limit; the rest are
// closed), so that a running batch meets memory it has used before.
struct SpareMappings {
    std::mutex lock;
    bool open = false;
    size_t limit = 0;
    // The most once pages are handed to the source: it holds pages of its
    // own (its pipeline reads ahead of the application) beyond those on
    // their way here, and without a spare a page is copied and the back side
    // of the next sheet goes through the library's store. A page met without
    // one while fewer exist makes one, which the batch then keeps reusing.
    size_t heldLimit = 0;
    // The spare mappings in existence: kept here, or holding a record's
    // image (in the list, or handed to the source that loads scanctl) until
    // it is given back. No more than the limit are made: a page the source
    // still holds when none is left is copied, where a new mapping would
    // hold memory the readers must fault in page by page.
    size_t live = 0;
    // Set once a page image of this read-ahead was handed to the source: its
    // pages come back late, so the spares are made up to the limit in the
    // batch's first pages rather than when a late page first needs one.
    bool handedOut = false;
    std::vector<ImageBuffer*> spares;
    ~SpareMappings() {
        for (ImageBuffer* b : spares) FreeImageBuffer(b);
    }
};

SpareMappings& Spares() {
    static SpareMappings s;
    return s;
}

void OpenSpareMappings(size_t limit, size_t heldLimit) {
    SpareMappings& s = Spares();
    std::lock_guard<std::mutex> g(s.lock);
    s.open = true;
    s.limit = limit;
    s.heldLimit = std::max(limit, heldLimit);
    s.handedOut = false;
}

// The most spare mappings there may be now, under the lock.
size_t SpareMappingLimit(const SpareMappings& s) { return s.handedOut ? s.heldLimit : s.limit; }

void CloseSpareMappings() {
    SpareMappings& s = Spares();
    std::vector<ImageBuffer*> spares;
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.open = false;
        spares.swap(s.spares);
        s.live -= spares.size();
    }
    for (ImageBuffer* b : spares) FreeImageBuffer(b);
}

// Frees a spare mapping (null: one that could not be made) and counts it
// gone.
void DropSpareMapping(ImageBuffer* b) {
    FreeImageBuffer(b);
    SpareMappings& s = Spares();
    std::lock_guard<std::mutex> g(s.lock);
    --s.live;
}

// Counts one more spare mapping when fewer than the limit exist (and, with
// `ahead`, pages are handed out while the read-ahead runs); false otherwise.
// Made ahead, only as many as the pages on their way here: those beyond are
// made when a page the source holds leaves none.
bool CountNewSpareMapping(SpareMappings& s, bool ahead) {
    if (s.live >= (ahead ? s.limit : SpareMappingLimit(s)) || (ahead && !(s.open && s.handedOut))) return false;
    ++s.live;
    return true;
}

// A new spare mapping of `bytes` for a page buffer of side `side`, counted
// before; null (and no longer counted) when it cannot be made.
ImageBuffer* NewSpareMapping(LONG side, DWORD bytes, DWORD viewSize) {
    auto* b = new (std::nothrow) ImageBuffer;
    if (b == nullptr) {
        DropSpareMapping(nullptr);
        return nullptr;
    }
    b->Side = side;
    if (!CreatePageMapping(bytes, b, viewSize)) {
        DropSpareMapping(b);
        return nullptr;
    }
    return b;
}

// A spare mapping of `bytes` for a page buffer of side `side`: one given
// back, else a new one while fewer than the limit exist; null when none can
// be had.
ImageBuffer* TakeSpareMapping(LONG side, DWORD bytes, DWORD viewSize) {
    SpareMappings& s = Spares();
    {
        std::lock_guard<std::mutex> g(s.lock);
        for (auto it = s.spares.begin(); it != s.spares.end(); ++it) {
            if ((*it)->Side == side && (*it)->MappingBytes == bytes) {
                ImageBuffer* b = *it;
                s.spares.erase(it);
                return b;
            }
        }
        if (!CountNewSpareMapping(s, false)) return nullptr;
    }
    return NewSpareMapping(side, bytes, viewSize);
}

void GiveBackSpareMapping(ImageBuffer* b) {
    SpareMappings& s = Spares();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.open && s.spares.size() < SpareMappingLimit(s)) {
            s.spares.push_back(b);
            return;
        }
    }
    DropSpareMapping(b);
}

// While pages are handed out, one more spare like the ones taken, its
// memory touched now, until the limit is reached: with the source holding
// its pages, a spare first met late in the batch would cost the reader a
// fault for each of its memory pages there.
void AddSpareMappingAhead(LONG side, DWORD bytes, DWORD viewSize) {
    SpareMappings& s = Spares();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!CountNewSpareMapping(s, true)) return;
    }
    ImageBuffer* b = NewSpareMapping(side, bytes, viewSize);
    if (b == nullptr) return;
    if (!FillMappedImage(*b, 0, bytes)) {
        DropSpareMapping(b);
        return;
    }
    GiveBackSpareMapping(b);
}

// Hands the reader's page over to the record in place of CopyReaderImage:
// the record takes the page buffer's mapping, which holds the image, and
// the page buffer a spare mapping of the same size for the reader's next
// page. The reader is left as a whole copy leaves it. False (nothing
// changed) where the image is not the page buffer's own, whole and not yet
// handed out, or no spare mapping can be had.
bool HandPageOver(CImageReader& reader, PageRecord* page) {
    ImageBuffer* buffer = reader.PageBuffer;
    if (buffer == nullptr || reader.CurrentImage != buffer || buffer->Mapping == nullptr || reader.EndReached ||
        reader.ReadPosition != 0 || reader.ImageBytes == 0 || reader.ImageBytes > buffer->MappingBytes)
        return false;
    ImageBuffer* spare = TakeSpareMapping(buffer->Side, buffer->MappingBytes, buffer->ViewSize);
    if (spare == nullptr) return false;
    auto held = std::unique_ptr<HeldPageImage>(new (std::nothrow) HeldPageImage);
    if (held) {
        SwapPageMappings(*buffer, *spare);
        held->holder = spare;
        held->view = std::make_unique<MappedView>(*spare, 0, reader.ImageBytes);
        if (!*held->view) {
            held->view.reset();
            SwapPageMappings(*buffer, *spare);
            held.reset();
        }
    }
    if (!held) {
        GiveBackSpareMapping(spare);
        return false;
    }
    plat::PageBufferFree(page->imageBuffer);
    page->imageBuffer = held->view->Data();
    page->heldImage = held.release();
    page->bufferSize = reader.ImageBytes;
    reader.ReadPosition = reader.ImageBytes;
    reader.EndReached = 1;
    return true;
}

// Copies the reader's image into the record in blocks; 8 when the whole
// image was copied. A block that cannot be taken gives 265, reported when
// the reader hands the device's image on as it is (a Retry answer copies
// on). A failure the read itself did not give becomes 0x8004.
WORD CopyReaderImage(const CAsyncReadCache& c, CImageReader& reader, DWORD total, DWORD* copied, BYTE* destination) {
    *copied = 0;
    const DWORD imageBytes = reader.ImageBytes;
    WORD result = 0;
    for (;;) {
        if (*copied >= total) {
            result = 8;
            break;
        }
        WORD step = 8;
        if (!reader.EndReached) {
            DWORD bytes = std::min(c.ReadBlockSize, total - *copied);
            if (reader.ReadPosition + bytes >= imageBytes) {
                bytes = imageBytes - reader.ReadPosition;
                reader.EndReached = 1;
            }
            step = bytes == 0 || reader.ReadMappedImage(destination + *copied, bytes) ? 0 : kReadAheadNoMemory;
            if (step == 0) {
                reader.ReadPosition += bytes;
                *copied += bytes;
            }
        }
        // Only a failure is reported: a report of 0 or 8 would take back the
        // answer that the reading thread may be about to read.
        if (reader.ProcessingMode == kDirectMode && step != 0 && step != 8)
            step = ShowDeviceError(step, nullptr, 0, 0, 0);
        if (step == kNoSheetYet) continue;
        if (step != 0) {
            result = step;
            break;
        }
    }
    if (result != 0 && result != 8 && result != 10 && LastReadError == 0) result = kNoSheetYet;
    return result;
}

// The worker: turns filled readers into page records in ring order.
DWORD ReadAheadWorker(void* parameter) {
    const WorkerStart& start = *static_cast<const WorkerStart*>(parameter);
    CAsyncReadCache& c = *start.cache;
    t_startImageInfo = &c.StartImageInfo;
    ReadRingEntry* entry = start.first;
    WORD last = 0;
    bool lastDiscarded11 = false;
    const bool split = IsSplitImageAvailable(0);
    const bool backFlow = IsDuplexFlow();
    bool secondHalf = false;  // the reader's second half of a split page is next
    DWORD passed = 0;         // the entries the worker has passed
    for (;;) {
        if (!secondHalf) {
            if (!WaitRing(entry->FilledEvent)) {
                plat::SetEvent(start.ended);
                return kReadAheadNoMemory;
            }
            while (entry->Skip && entry->Next) {
                // The entry is the reading thread's again once FreeEvent is
                // set (it may end the ring on it): take Next first.
                ReadRingEntry* next = entry->Next;
                entry->Skip = 0;
                plat::SetEvent(entry->FreeEvent);
                entry = next;
                ++passed;
                if (!WaitRing(entry->FilledEvent)) {
                    plat::SetEvent(start.ended);
                    return kReadAheadNoMemory;
                }
            }
            if (entry->Next == nullptr) {
                if (IsRamCacheFrontOption() && lastDiscarded11 && c.PagesRead == 0) {
                    auto* end = NewPageRecord(0, 0, 0);
                    end->status = kEndOfDocuments;
                    EnqueueOrFree(c, end, true);
                }
                return last;
            }
        }
        CImageReader& reader = *entry->Reader;
        PageRecord* page = nullptr;
        if (secondHalf) {
            page = entry->SecondPage;
            entry->SecondPage = nullptr;
            reader.EndReached = 0;
            reader.ReadPosition = 0;
            reader.ReportedWidth = reader.ReportedLength = 0;
        } else {
            page = entry->Page;
            entry->Page = nullptr;
        }
        SplitHalfPending = secondHalf ? 1 : 0;
        // The side of the image, and the settings of its side: the side
        // stores when the sides have settings of their own, the carrier
        // sheet's set in the carrier-sheet modes that read with it.
        const bool back = IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2() ? page->backSide != 0
                          : backFlow                                                 ? (passed % 2) == 1
                                                                                     : false;
        const ImageSlotPair* side = nullptr;
        if (IsDuplexSelected() && WorkingParam.SetSameDuplex != 0) side = back ? &BackSideStore : &FrontSideStore;
        if ((IsCarrierSheetMode1(WorkingParam) && (model::ModelFlags334() & 0x100000) != 0) ||
            GetCarrierSheetMode3State() != 0)
            side = &CarrierSheetSetB;
        WORD result = side ? ConvertReaderImage(reader, side->param, side->ex)
                           : ConvertReaderImage(reader, WorkingParam, WorkingParamEx);
        // A page whose processing reports 11 is not delivered.
        if (result == kHopperEmpty) reader.Discard = 1;
        DWORD copied = 0;
        const ImageBuffer* handedFrom = nullptr;  // the page buffer whose mapping went with the page
        if (result == 0 && !split && HandPageOver(reader, page)) {
            // The image changed owner: what a whole copy gives.
            copied = reader.ImageBytes;
            result = 8;
            handedFrom = reader.PageBuffer;
            entry->PageHandedOver.store(true, std::memory_order_release);
            plat::SetEvent(entry->HandedOverEvent);
        } else if (result == 0) {
            if (AllocPageBuffer(reader.ImageBytes, page, 0) != 0) {
                result = kReadAheadNoMemory;
            } else {
                result = CopyReaderImage(c, reader, reader.ImageBytes, &copied, page->imageBuffer);
            }
        }
        if (!reader.Discard) {
            ++c.PagesRead;
        } else if (result == kHopperEmpty) {
            result = 0;
            lastDiscarded11 = IsRamCacheFrontOption() != 0;
        }
        page->bufferSize = copied;
        page->status = result;
        page->width = reader.ResultWidth > 0 ? reader.ResultWidth : static_cast<LONG>(c.PixelsPerLine);
        page->length = reader.ResultLength > 0 ? reader.ResultLength : static_cast<LONG>(c.Lines);
        page->detectedWidth = reader.DetectedWidth;
        page->detectedLength = reader.DetectedLength;
        page->markWord = reader.MarkWord;
        page->markValue = reader.MarkValue;
        page->checkState = IsDuplexSelected() && back ? BackCheckState : reader.CheckState;
        std::copy(std::begin(reader.DetectedValues), std::end(reader.DetectedValues), page->detected);
        page->deviceStateWord = reader.DeviceStateWord;
        page->linesTruncated = IsLinesTruncated(reader);
        page->skewAngle = reader.SheetSkewAngle;
        last = result;
        const bool failed = result != 0 && result != 8;
        if (reader.Discard && !failed) {
            FreePageRecord(page);
            if (c.PageState != 0xFFFF) c.PageState = 1;
        } else if (!EnqueuePage(c, page, failed)) {
            FreePageRecord(page);
            plat::SetEvent(start.ended);
            plat::SetEvent(entry->FreeEvent);
            return failed ? result : 0;
        }
        // With a split page the worker stays on the reader for its second half.
        if (split && !secondHalf && !failed && entry->SecondPage != nullptr) {
            secondHalf = true;
            continue;
        }
        secondHalf = false;
        SplitHalfPending = 0;
        ReadRingEntry* next = entry->Next;
        // The spare's size, read before the reader is the reading thread's again.
        const LONG spareSide = handedFrom ? handedFrom->Side : 0;
        const DWORD spareBytes = handedFrom ? handedFrom->MappingBytes : 0;
        const DWORD spareView = handedFrom ? handedFrom->ViewSize : 0;
        plat::SetEvent(entry->FreeEvent);
        // Once the page is on its way, the next spare is made ahead of need.
        if (handedFrom != nullptr) AddSpareMappingAhead(spareSide, spareBytes, spareView);
        if (failed) {
            plat::SetEvent(start.ended);
            return result;
        }
        // The reading thread put its end mark on the entry the worker had
        // in hand: the ring ends there, as at an entry marked while waited for.
        if (next == nullptr) {
            if (IsRamCacheFrontOption() && lastDiscarded11 && c.PagesRead == 0) {
                auto* end = NewPageRecord(0, 0, 0);
                end->status = kEndOfDocuments;
                EnqueueOrFree(c, end, true);
            }
            return last;
        }
        entry = next;
        ++passed;
    }
}

// The end-of-page step of the reading loop.
WORD EndOfPage(int last) {
    if (FirstPageDone == 0) FirstPageDone = 1;
    PendingState = -1;
    if (ScanState().PendingBackSide) FirstPageDone = 0;
    return EndDeviceScan(last, 1);
}

// The device steps of a sheet whose images the double-feed window shows.
struct SheetStepContext {
    CAsyncReadCache* cache;
    LONG remaining;
};

WORD ReadOneSheetImage(void* context, CImageReader& reader, int back) {
    auto& k = *static_cast<SheetStepContext*>(context);
    if (back) {
        // The front's session ends; the back image has a start of its own.
        const WORD e = EndOfPage(0);
        if (e != 0 && e != 8) return e;
        const WORD s = StartDeviceScan(2, 0, 1, 0, k.remaining);
        if (s != 0 && s != 8) return s;
    }
    WORD r = reader.ReadImageFromDevice(back);
    // A multifeed that ends the read counts as read: the check decides.
    if (r == 10 || r == 15 || r == 17) {
        SheetReadMultifeed = r == 10;
        r = 0;
    }
    return r == 8 ? 0 : r;
}

WORD CheckSheetDoubleFeed(void* context, CImageReader& reader, ImageBuffer* front, ImageBuffer* back) {
    auto& k = *static_cast<SheetStepContext*>(context);
    // The window opens the page buffers' own mappings by name.
    auto describe = [](ImageBuffer* image, SheetImageBuffer& b) {
        b.page = image;
        b.bytes = static_cast<DWORD>(std::max(image->Header.imageSize, 0));
        b.width = image->Header.width;
        b.length = image->Header.height;
        b.bitsPerPixel = static_cast<WORD>(ThreadImageInfo().BitsPerPixel);
    };
    SheetImageBuffer f, b;
    if (front) describe(front, f);
    if (back) describe(back, b);
    // The page reader offers the whole window (mode 1: with Rescan and the counter).
    return ShowMultifeedCheck(back ? &b : nullptr, &reader, k.cache->DeviceHandle, front ? &f : nullptr,
                              k.cache->ReadCompression, 0);
}

WORD ReadAheadMain(CAsyncReadCache& c) {
    ImageSlotParam& w = WorkingParam;
    const bool split = IsSplitImageAvailable(0);
    DWORD multifeedMode = 0;
    if (model::ModelFlags330() & kPanelStateModel) supportlib::CAP_GetSettingData(kReadAheadCapMultifeedErrorMode, &multifeedMode);
    multifeedMode &= 0xFFFF;
    int32_t panelPageCap = -1;  // -1: not set
    bool evenRaised = false;
    if ((model::ModelFlags326() & 2) && (model::ModelId() == 59 || model::ModelId() == 60) && w.DoubleSide &&
        c.PageLimit != -1 && (c.PageLimit % 2) != 0) {
        ++c.PageLimit;
        evenRaised = true;
    }
    const bool duplexFlow = IsDuplexFlow();
    if (model::DuplexUnit() == 0) w.DoubleSide = 0;

    const size_t ringSize = duplexFlow ? (split ? 2 : 3) : (split ? 1 : 2);
    std::vector<ReadRingEntry> ring(ringSize);
    for (ReadRingEntry& e : ring) {
        e.Reader = NewImageReader();
        if (e.Reader == nullptr) {
            for (ReadRingEntry& f : ring) delete f.Reader;
            return kReadAheadNoMemory;
        }
    }
    c.PagesRead = 0;
    c.PagesQueued = 0;
    for (size_t k = 0; k < ringSize; ++k) {
        ring[k].FilledEvent = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
        ring[k].FreeEvent = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
        ring[k].HandedOverEvent = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
        ring[k].Next = &ring[(k + 1) % ringSize];
    }
    // As many spares as there can be pages on their way (the ring's, the
    // list's, the one the worker holds and the one in transfer), within the
    // spares' bytes: a running batch then makes no mapping after its first
    // pages, and holds no more memory than at its fullest.
    // Once pages are handed to the source, as many more as it may hold
    // (ReadAheadBounds().sourceHeldPages), within the same bytes.
    size_t spares = ringSize + PageListCapacity() + 2;
    size_t heldSpares = spares + ReadAheadBounds().sourceHeldPages;
    if (const DWORD pageBytes = PageImageBytes(); pageBytes > 0) {
        const size_t fit = std::max<uint64_t>(1, ReadAheadBounds().spareMappingBytes / pageBytes);
        spares = std::min(spares, fit);
        heldSpares = std::min(heldSpares, fit);
    }
    OpenSpareMappings(spares, heldSpares);
    // Lives until the worker is joined below.
    const WorkerStart workerStart{&c, &ring[0], plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr)};
    plat::HANDLE worker =
        plat::CreateThread(nullptr, 0, &ReadAheadWorker, const_cast<WorkerStart*>(&workerStart), 0, nullptr);
    // The device is served without gaps: this thread reads at the highest
    // priority the system grants it (the worker converts at normal
    // priority). Without the right to raise it, it reads at normal priority.
    if (worker) plat::SetCurrentThreadPriority(plat::THREAD_PRIORITY_HIGHEST);

    WORD end = worker ? 0 : kReadAheadNoMemory;
    bool startFailed = false;
    bool backImage = false;
    bool afterRetry = false;
    bool entryHeldByWorker = false;  // the loop ended before the current entry was freed
    size_t i = 0;
    uint32_t pageNumber = static_cast<uint32_t>(PageNumber);  // the number of the next image
    // The multi-image slot of the next image, kept by this thread: the
    // batch starts on the front primary slot.
    const bool multiImage = c.SlotImages;
    LONG multiSlot = 0;
    auto remaining = [&c] {
        const int32_t limit = c.PageLimit;
        return limit == -1 ? LONG(-1) : LONG(limit - c.PagesRead);
    };
    // A pass repeated: the back entry of a duplex sheet is passed over.
    auto repeatPass = [&](ReadRingEntry& entry) {
        afterRetry = true;
        // The repeated pass reads a sheet's front again.
        multiSlot = 0;
        if (duplexFlow && (i % 2) == 1) {
            entry.Skip = 1;
            plat::SetEvent(entry.FilledEvent);
            ++i;
            afterRetry = false;  // the skipped entry is waited for in the next round
        }
    };
    // The reader whose page buffer is lent to the library for the sheet's
    // back side, from the front's read to the back's.
    CImageReader* lent = nullptr;
    auto endLend = [&lent] {
        if (lent != nullptr) lent->EndPageLend();
        lent = nullptr;
    };
    while (worker) {
        ReadRingEntry& entry = ring[i % ringSize];
        CImageReader& reader = *entry.Reader;
        // Once the ring has wrapped the entry is the worker's until its
        // FreeEvent: nothing of it is touched before.
        if (i >= ringSize && !afterRetry && !WaitRing(entry.FreeEvent)) {
            end = kReadAheadNoMemory;
            entryHeldByWorker = true;
            break;
        }
        entry.Skip = 0;
        entry.PageHandedOver.store(false, std::memory_order_relaxed);
        plat::ResetEvent(entry.HandedOverEvent);
        const bool retryPass = afterRetry;
        afterRetry = false;
        backImage = (i % 2) == 1;
        const int32_t limit = c.PageLimit;
        if (!ContinueReading(c) || end == kReadAheadNoMemory) {
            c.SheetCountdown = -1;
            break;
        }
        if (limit != -1 && c.PagesQueued >= limit && c.SheetCountdown == -1 && !IsRamCacheFrontOption()) break;
        if (panelPageCap != -1 && c.PagesQueued >= panelPageCap) break;
        if (duplexFlow && (i % 2) == 1) {
            const CImageReader& front = *ring[(i + ringSize - 1) % ringSize].Reader;
            reader.DetectedWidth = front.DetectedWidth;
            reader.DetectedLength = front.DetectedLength;
            reader.DetectionFlags = front.DetectionFlags;
        }
        PageRecord* page = nullptr;
        try {
            page = NewPageRecord(c.PageBufferUnit, (c.CompressionDiffers || c.XferCompression) ? 1 : 0,
                                 PageImageBytes(c.StartImageInfo));
        } catch (const std::bad_alloc&) {
            page = nullptr;
        }
        entry.Page = page;
        if (page != nullptr && split) {
            // The second half of a split page gets a record of its own.
            entry.SecondPage = new (std::nothrow) PageRecord{};
            if (entry.SecondPage == nullptr) page = nullptr;
        }
        if (page == nullptr || IsSet(workerStart.ended)) {
            end = kReadAheadNoMemory;
            break;
        }
        if (TransferPhase < 3 && !ScanState().PendingBackSide) {
            PrepareReadInfo(1);
            TransferPhase = 3;
        }
        // The images of a sheet are read together with the double-feed
        // window, in the carrier-sheet modes and for the size detection of
        // kind 6 with duplex accuracy 5; the back image of such a sheet is
        // delivered from the pending buffer: no sheet start, no device read.
        const bool window = GetFeedAlertMode(w) != 0;
        const bool together = window || IsCarrierSheetMode1(w) || IsCarrierSheetMode2() ||
                              GetCarrierSheetMode3State() != 0 ||
                              (GetAutoSizeSkewKind(w) == 6 && IsDuplexAccuracy5(w));
        const bool pendingBack = together && SheetPending != 0;
        const int next = (i == 0 || retryPass) ? 0 : 1;
        WORD r = pendingBack ? 0 : StartDeviceScan(2, 0, next, 0, remaining());
        if (r == kNoSheetYet) {
            FreePageRecord(entry.Page);
            entry.Page = nullptr;
            FreePageRecord(entry.SecondPage);
            entry.SecondPage = nullptr;
            EndOfPage(1);
            repeatPass(entry);
            continue;
        }
        if (r == kEndOfDocuments && SeparatorDetected != 0 && w.JobSeparation == TWJC_JSXC) {
            r = kSeparatorStop;
            page->EOJ = SeparatorDetected;
        }
        if (r != 0 && r != 8) {
            end = r;
            startFailed = true;
            break;
        }
        // A job separator: the job continues (its flag cleared when the
        // separator is excluded), stops without the separator's image, or
        // stops after the separator sheet's images.
        if (SeparatorDetected != 0) {
            const WORD job = w.JobSeparation;
            const bool proceed = SeparatorContinuesJob(job);
            const bool exclude = SeparatorExcluded(job);
            page->EOJ = SeparatorDetected;
            if (proceed) {
                if (exclude) SeparatorDetected = 0;
            } else if (exclude) {
                c.PageLimit = 0;
                EndOfPage(1);
                end = kSeparatorStop;
                break;
            } else if (c.SheetCountdown == -1) {
                const int32_t cap = c.PagesQueued + static_cast<int32_t>(c.ImagesPerSheet);
                if (c.PageLimit == -1 || c.PageLimit > cap) c.PageLimit = cap;
                c.SheetCountdown = static_cast<int32_t>(split ? c.ImagesPerSheet / 2 : c.ImagesPerSheet);
            }
        }
        // The image.
        if (together) {
            SheetStepContext context{&c, remaining()};
            SheetReadSteps steps;
            steps.readImage = &ReadOneSheetImage;
            steps.checkDoubleFeed = &CheckSheetDoubleFeed;
            steps.context = &context;
            r = ReadSheetImages(reader, steps, duplexFlow, !duplexFlow && w.BackSide != 0,
                                window && w.DoubleFeed != 0);
            if (r == kEndOfDocuments) r = 0;
        } else {
            // The back side of a duplex sheet, which the library keeps while
            // the front is read, goes straight into the page buffer of the
            // reader of the back image when the worker is done with it.
            if (duplexFlow && !split && !backImage) {
                endLend();
                ReadRingEntry& next = ring[(i + 1) % ringSize];
                if ((i + 1 < ringSize || ReaderFreeForBackSide(next)) && next.Reader->LendPageToLibrary())
                    lent = next.Reader;
            }
            r = reader.ReadImageFromDevice(IsDuplexSelected() ? (backImage ? 1 : 0) : (w.BackSide != 0 ? 1 : 0));
            if (r == 8) r = 0;
            if (backImage || r != 0) endLend();
            SheetReadMultifeed = 0;
        }
        if (r == 271 || r == 342 || r == 10 || r == 319) {
            // A paper condition: the user's answer decides (the double-feed
            // window answers itself; otherwise the error report asks).
            if (r != 10 || DoubleFeedAnswer != 10) ShowDeviceError(r, nullptr, 2, 0, 0);
            DoubleFeedAnswer = 0;
            const int answer = ErrorReportMemory().lastAnswer;
            FreePageRecord(entry.Page);
            entry.Page = nullptr;
            FreePageRecord(entry.SecondPage);
            entry.SecondPage = nullptr;
            if (answer == kReadAheadAnswerRetry) {
                // The same page again: it keeps its number.
                EndOfPage(1);
                repeatPass(entry);
                continue;
            }
            EndOfPage(1);
            end = r;
            break;
        }
        if (r != 0) {
            // The failed read is told here, as the page-by-page read tells
            // it: the transfer side only gets the page's status (a cancel
            // is no failure; a lack of memory is told at the end).
            if (r != kReadAheadCancelled && r != kReadAheadNoMemory) ShowDeviceError(r, nullptr, 0, 0, 0);
            end = r;
            break;
        }
        // The end of the page.
        int lastFlag = 0;
        bool endsHere = false;
        if (evenRaised && c.PagesRead + 1 >= c.PageLimit) {
            lastFlag = 1;
            endsHere = true;
        } else if (ScanState().ReadCancelRequest || (w.DoubleSide == 1 && c.PageLimit != -1 &&
                                                        (c.PageLimit % 2) != 0 && c.PagesRead >= c.PageLimit)) {
            lastFlag = 1;
            endsHere = true;
        } else if ((model::ModelKind() == 11 && c.DeviceHandle == nullptr) ||
                   ((model::ModelFlags252() & 0x200) != 0 && !IsDeviceReady())) {
            // The device is gone: the batch ends with this page.
            lastFlag = 1;
            endsHere = true;
            end = 267;
        }
        const WORD e = pendingBack ? 0 : EndOfPage(lastFlag);
        if (endsHere) {
            c.PageLimit = 0;
            ScanState().PendingBackSide = 0;
            FirstPageDone = 1;
        }
        if (e == kNoSheetYet) {
            FreePageRecord(entry.Page);
            entry.Page = nullptr;
            FreePageRecord(entry.SecondPage);
            entry.SecondPage = nullptr;
            EndOfPage(1);
            repeatPass(entry);
            ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
            continue;
        }
        if (e != 0 && e != 8) {
            end = e;
            break;
        }
        // The record of the image.
        page->backSide = (IsCarrierSheetMode1(w) || IsCarrierSheetMode2()) ? 0 : (w.DoubleSide == 1 ? (backImage ? 1 : 0) : (w.BackSide ? 1 : 0));
        // The numbers of the image, counted here (the transfer side numbers
        // the layout as it hands the pages over): a page read again after a
        // retry keeps its number, the second half of a split page is frame 2.
        page->pageNumber = pageNumber;
        page->frameNumber = 1;
        // With a multi-image output each image is one slot's, in the slot
        // sequence of the sheet; the transfer side takes the slot from it.
        page->multiImageIndex = static_cast<WORD>(multiSlot);
        if (entry.SecondPage != nullptr) {
            entry.SecondPage->backSide = page->backSide;
            entry.SecondPage->pageNumber = pageNumber;
            entry.SecondPage->frameNumber = 2;
            entry.SecondPage->multiImageIndex = page->multiImageIndex;
        }
        if (multiImage) multiSlot = SlotAfter(multiSlot);
        // The operation panel's double-feed state caps the pages of the job.
        if ((model::ModelFlags330() & kPanelStateModel) && RamCachePanelDoubleFeedState == 1) {
            if (panelPageCap == -1) {
                int32_t more = (IsDuplexSelected() ? 2 : 1) * (split ? 2 : 1);
                const int mode3 = GetCarrierSheetMode3State();
                if (IsCarrierSheetMode1(w))
                    more = 2;
                else if (mode3 == 1 || mode3 == 2)
                    more = mode3;
                panelPageCap = c.PagesQueued + more;
            }
            if (multifeedMode == 1) page->endCode = static_cast<WORD>(RamCachePanelDoubleFeedState);
        }
        if (SheetMarkCount == 1) {
            reader.MarkWord = 1;
            reader.MarkValue = SheetMarkValue;
        }
        const bool sheetDone = !duplexFlow || (i % 2) == 1;
        plat::SetEvent(entry.FilledEvent);
        if (sheetDone && SheetMarkCount > 0 && --SheetMarkCount == 0) SheetMarkValue = 0;
        ++i;
        ++pageNumber;
        c.PagesQueued += split ? 2 : 1;
        if (c.SheetCountdown != -1) --c.SheetCountdown;
        if (endsHere) break;
    }
    // A back side not read here stays with the library.
    endLend();

    // The slot the next image would have gone to: the colour-detection
    // outputs go on from it once this read has ended (WaitReadThreadEnd).
    c.EndCode = multiImage ? multiSlot : 0;

    if (worker) {
        if (i > 0 && duplexFlow && (i % 2) == 1 && SheetPending == 0) {
            StartDeviceScan(2, 1, 1, 0, remaining());
            EndOfPage(1);
        }
        // The end mark goes on the entry the worker reaches next. An entry
        // the worker still holds is left alone: the worker then ends at its
        // own bounded wait for that entry.
        if (!entryHeldByWorker) {
            ReadRingEntry& current = ring[i % ringSize];
            current.Next = nullptr;
            plat::SetEvent(current.FilledEvent);
        }
        // The worker's own waits are bounded, so this join ends.
        plat::WaitForSingleObject(worker, plat::INFINITE);
        plat::CloseHandle(worker);
    }

    // The end record.
    ReadRingEntry& current = ring[i % ringSize];
    PageRecord* record = worker ? current.Page : nullptr;
    current.Page = nullptr;
    // A job capped by the panel's double-feed state: the device's own check
    // decides the end status.
    if (worker && multifeedMode == 1 && panelPageCap != -1 && (model::ModelFlags252() & 3) != 0) {
        if (const WORD hw = supportlib::SC_HardwareCheck(c.DeviceHandle, 0); hw != 0) {
            end = hw;
            if (record == nullptr) record = NewPageRecord(0, 0, 0);
        }
    }
    // With the panel's double-feed state the device's buffered read is set
    // back and the record says that the job ends on it.
    auto panelEnd = [&c, &w, multifeedMode](PageRecord* r) {
        if (RamCachePanelDoubleFeedState != 1) return;
        if (model::BufferedRead() != 0 && w.HardwareCache == 1) {
            const bool carrier = IsCarrierSheetMode1(w) || GetCarrierSheetMode3State() != 0 ||
                                 multifeedMode == 1;
            const int flag =
                (model::ModelFlags330() & kPanelStateModel) && GetEffectiveDoubleFeed() != 0 && carrier ? 0x80 : 0;
            supportlib::SC_ModeSelectBufferRead(c.DeviceHandle, 1, 0, 0xC0, flag);
        }
        r->endCode = 2;
    };
    // The user's cancel: the progress window's button, or the application's
    // read cancel, which also ends the device's buffered read and, where the
    // model has it, its transfer. True when the batch ends on it.
    auto cancelEnd = [&c, &w]() {
        if (ScanState().ReadCancelRequest) {
            if (model::BufferedRead() != 0 && w.HardwareCache == 1) {
                SetBufferReadMode();
                if ((model::ModelFlags252() & 0x80) != 0 && c.DeviceHandle) supportlib::SC_SetCancelXfer(c.DeviceHandle);
            }
            return true;
        }
        return ScanDialogCancelPressed();
    };
    if (record != nullptr) {
        record->status = end;
        // A record a worker had begun for the next page when a cancel ended
        // the batch holds no image: it is the cancelled end, never a page.
        if (end == 0 && cancelEnd()) record->status = kReadAheadCancelled;
        panelEnd(record);
        const bool direct = end == 369 || end == 4 || (end == kEndOfDocuments && IsRamCacheFrontOption());
        EnqueueOrFree(c, record, direct);
        if ((end == 9 || end == kReadAheadNoMemory) && !startFailed) ShowDeviceError(kReadAheadNoMemory, nullptr, 0, 0, 0);
    } else {
        record = new (std::nothrow) PageRecord{};
        if (record != nullptr) {
            bool direct = false;
            const int32_t limit = c.PageLimit;
            if ((end == 0 || end == 8) && (limit == -1 || c.PagesRead <= limit)) {
                record->status = kEndOfDocuments;
                direct = IsRamCacheFrontOption() != 0;
            } else if (end == 369) {
                record->status = 369;
                direct = true;
            } else {
                record->status = cancelEnd() ? kReadAheadCancelled : 0;
                if (end == 271 || end == 342 || end == 10 || end == 319 || end == kReadAheadNoMemory) record->status = end;
            }
            if (record->status == kEndOfDocuments || record->status == 369 || record->status == 0) {
                CheckOperationPanelState();
                const WORD paper = CheckPaperStatusForGuide();
                if (record->status == 0) {
                    record->status = paper;
                    panelEnd(record);
                }
            }
            EnqueueOrFree(c, record, direct);
        }
    }

    // The side buffers of two-image sheets go before the readers that share them.
    ReleaseSideBuffers();
    for (size_t k = ringSize; k-- > 0;) {
        ReadRingEntry& e = ring[k];
        if (e.FilledEvent) plat::CloseHandle(e.FilledEvent);
        if (e.FreeEvent) plat::CloseHandle(e.FreeEvent);
        if (e.HandedOverEvent) plat::CloseHandle(e.HandedOverEvent);
        delete e.Reader;
        FreePageRecord(e.Page);
        FreePageRecord(e.SecondPage);
    }
    CloseSpareMappings();
    plat::CloseHandle(workerStart.ended);
    SplitHalfPending = 0;
    return end;
}

// Held while ReadCache and ReadStopEvent change and while SetReadEvents uses
// them: the application's read cancel runs without the DS lock, beside the
// calls that make and delete the read-ahead, and would otherwise set events
// of a cache being deleted.
std::mutex& ReadEventsLock() {
    static std::mutex lock;
    return lock;
}

DWORD ReadAheadThread(void* parameter) {
    CAsyncReadCache& c = *static_cast<CAsyncReadCache*>(parameter);
    t_startImageInfo = &c.StartImageInfo;
    c.PageState = 0;
    RamCachePanelDoubleFeedState = -1;
    c.ExitCode = ReadAheadMain(c);
    if (c.EndEvent) plat::SetEvent(c.EndEvent);
    return c.ExitCode;
}

}  // namespace

ReadAheadWaitBounds& ReadAheadBounds() {
    static ReadAheadWaitBounds bounds;
    return bounds;
}

CAsyncReadCache::~CAsyncReadCache() {
    for (void* h : {Thread, StopEvent, EndEvent, ResumeEvent})
        if (h) plat::CloseHandle(h);
}

bool IsReadStopRequested() { return IsSet(ReadStopEvent); }

bool IsReadAheadRunning() {
    return ReadCache != nullptr && ReadCache->Thread != nullptr &&
           plat::WaitForSingleObject(ReadCache->Thread, 0) != plat::WAIT_OBJECT_0;
}

int StartPageReadThread(void* device, DWORD pageBufferUnit, DWORD compressionDiffers, WORD readCompression,
                        WORD readCompressionArg, WORD xferCompression, WORD xferCompressionArg, int) {
    if (GetCacheMode() != 2 || ReadCache != nullptr) return PageListExists() && ReadCache != nullptr ? 1 : 0;
    auto* c = new (std::nothrow) CAsyncReadCache;
    if (c == nullptr) return 0;
    c->DeviceHandle = device;
    c->PageBufferUnit = pageBufferUnit;
    c->CompressionDiffers = compressionDiffers;
    c->ReadCompression = readCompression;
    c->ReadCompressionArg = readCompressionArg;
    c->XferCompression = xferCompression;
    c->XferCompressionArg = xferCompressionArg;
    c->StopEvent = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    if (c->StopEvent == nullptr) {
        delete c;
        return 0;
    }
    // The current image information: the page in hand, else the page the
    // settings describe.
    TW_IMAGEINFO info{};
    if (!GetCurrentPageImageInfo(&info)) FillFrontImageInfo(&info);
    c->PixelsPerLine = static_cast<DWORD>(std::max<LONG>(info.ImageWidth, 0));
    c->Lines = static_cast<DWORD>(std::max<LONG>(info.ImageLength, 0));
    c->StartImageInfo = info;
    // The escape's record: the read bit depth in, the read block size out.
    WORD colour = 0;
    struct {
        WORD depth;
        WORD pad;
        DWORD block;
    } escape{static_cast<WORD>(GetReadBitDepth(WorkingParamEx, &colour, 0, WorkingParam)), 0, 0};
    static_assert(sizeof escape == 8);
    if (device == nullptr || supportlib::SC_Escape(kReadAheadEscapeReadBlock, &escape, device) != 0 || escape.block == 0)
        escape.block = 256 * 1024;
    c->ReadBlockSize = escape.block;

    const WORD mode = GetImageOutputMode();
    const ImageSlotParam& w = WorkingParam;
    const WORD code = mode & 0x3FFF;
    c->SlotImages = IsFlaggedMultiImageOutput();
    if (code != 0 && !((code >= 19 && code <= 22) || (code >= 26 && code <= 44))) {
        c->ImagesPerSheet = IsDuplexSelected() ? 4 : 2;
    } else {
        c->ImagesPerSheet = (model::DuplexUnit() != 0 && IsFeederPaper() && w.DoubleSide) ? 2 : 1;
        if (IsSplitImageAvailable(0)) c->ImagesPerSheet *= 2;
    }
    if (IsEndEventMode(mode) && code != 22) {
        c->EndEvent = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, nullptr);
        c->ResumeEvent = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, nullptr);
    }
    const DWORD sources = model::SourceFlags();
    const bool flatbedOnly = (mode & kOutputModeFlag8000) && (sources & 1) && ((sources & 0xE) == 0 || !IsFeederPaper());
    c->PageLimit = flatbedOnly ? 1 : RemainingTransferCount;

    if (!PageListExists()) {
        const ImageSlotParam& front = FrontSideStore.param;
        const DWORD pages = LinesPerBufferFor(front.CacheSize, info.BitsPerPixel, info.ImageWidth, info.ImageLength,
                                              front.CachePage);
        CreatePageList(std::max<DWORD>(pages & 0xFFFF, 1));
    }
    {
        std::lock_guard<std::mutex> g(ReadEventsLock());
        ReadStopEvent = c->StopEvent;
        ReadCache = c;
    }
    c->Thread = plat::CreateThread(nullptr, 0, &ReadAheadThread, c, 0, nullptr);
    if (c->Thread == nullptr) {
        {
            std::lock_guard<std::mutex> g(ReadEventsLock());
            ReadCache = nullptr;
            ReadStopEvent = nullptr;
        }
        delete c;
        return 0;
    }
    plat::Sleep(0);
    return PageListExists() ? 1 : 0;
}

void SignalReadEvents() {
    CAsyncReadCache* c = ReadCache;
    if (c == nullptr) return;
    plat::SetEvent(ReadStopEvent);
    if (GetCacheMode() == 2 && c->ResumeEvent) plat::SetEvent(c->ResumeEvent);
    // Every wait of the reading thread is bounded, so it ends; the caller's
    // messages are served meanwhile.
    while (c->Thread && plat::WaitForSingleObject(c->Thread, 1) == plat::WAIT_TIMEOUT) plat::ProcessWidgetEvents();
    {
        std::lock_guard<std::mutex> g(ReadEventsLock());
        ReadCache = nullptr;
        ReadStopEvent = nullptr;
    }
    delete c;
    SetCurrentPage(nullptr);
}

void SetReadEvents() { SetReadEvents(GetCacheMode()); }

const TW_IMAGEINFO& ThreadImageInfo() { return t_startImageInfo != nullptr ? *t_startImageInfo : CurrentImageInfo(); }

void SetReadEvents(WORD cacheMode) {
    std::lock_guard<std::mutex> g(ReadEventsLock());
    if (ReadStopEvent) plat::SetEvent(ReadStopEvent);
    if (cacheMode == 2 && ReadCache && ReadCache->ResumeEvent) plat::SetEvent(ReadCache->ResumeEvent);
}

int RestartReadForOutputMode() {
    if (!IsEndEventMode(GetImageOutputMode())) return 0;
    supportlib::SC_SetColorXferOrder(1);
    return StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0);
}

int32_t WaitReadThreadEnd() {
    CAsyncReadCache* c = ReadCache;
    if (!IsEndEventMode(GetImageOutputMode()) || c == nullptr || c->EndEvent == nullptr) return -1;
    const ULONGLONG until = plat::GetTickCount64() + ReadAheadBounds().endWaitMs;
    while (plat::WaitForSingleObject(c->EndEvent, 0) != plat::WAIT_OBJECT_0) {
        if (plat::GetTickCount64() >= until) return -1;
        plat::ProcessWidgetEvents();
        plat::Sleep(1);
    }
    plat::CloseHandle(c->EndEvent);
    c->EndEvent = nullptr;
    return c->EndCode;
}

void ReleaseHeldPageImage(HeldPageImage* held) {
    if (held == nullptr) return;
    held->view.reset();
    GiveBackSpareMapping(held->holder);
    delete held;
}

void NotePageImageHandedOut() {
    SpareMappings& s = Spares();
    std::lock_guard<std::mutex> g(s.lock);
    s.handedOut = s.open;
}
