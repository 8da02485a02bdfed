// The read-ahead of RAM cache mode: a reading thread drives the device sheet
// by sheet into a small ring of image readers, a worker thread turns each
// filled reader into a page record and appends it to the page list, from
// which the transfers take their pages. When the batch ends, fails or is
// stopped, one last record that carries only the end status follows.
#pragma once

#include "platform/twain/TwainTypes.h"
#include "platform/base/Types.h"

#include <atomic>

class CImageReader;
struct PageRecord;

// The read-ahead object: the reading thread and its state.
class CAsyncReadCache {
public:
    CAsyncReadCache() = default;
    CAsyncReadCache(const CAsyncReadCache&) = delete;
    CAsyncReadCache& operator=(const CAsyncReadCache&) = delete;
    ~CAsyncReadCache();

    void* DeviceHandle = nullptr;
    DWORD PageBufferUnit = 0;
    DWORD CompressionDiffers = 0;
    WORD ReadCompression = 0, ReadCompressionArg = 0;
    WORD XferCompression = 0, XferCompressionArg = 0;
    void* StopEvent = nullptr;  // manual-reset; published as ReadStopEvent
    DWORD PixelsPerLine = 0, Lines = 0;
    // The whole image information those two come from: the reading thread
    // and the worker read this copy, not the current one, which the
    // application's thread refills at every page.
    TW_IMAGEINFO StartImageInfo{};
    DWORD ReadBlockSize = 0;
    DWORD ImagesPerSheet = 1;
    bool SlotImages = false;  // a flagged multi-image output: each image is one slot's
    std::atomic<int32_t> PageLimit{-1};  // -1: no limit
    WORD ExitCode = 0;
    std::atomic<int32_t> PagesRead{0};    // images the worker finished
    std::atomic<int32_t> PagesQueued{0};  // images the reading thread read
    std::atomic<DWORD> PageState{0};
    void* EndEvent = nullptr;     // output modes 19-21 and 26-44 only
    void* ResumeEvent = nullptr;
    int32_t EndCode = 0;
    std::atomic<int32_t> SheetCountdown{-1};
    void* Thread = nullptr;       // the reading thread
};

// The one read-ahead object, or null.
extern CAsyncReadCache* ReadCache;
// The stop event of ReadCache (null without one).
extern void* ReadStopEvent;

// Bounds of the read-ahead: its waits between its two threads (a wait that
// reaches its bound ends the reading with 265) and the memory its spare page
// mappings may hold (tests lower them).
struct ReadAheadWaitBounds {
    DWORD ringWaitMs = 120000;   // for a reader to be filled or freed
    DWORD endWaitMs = 600000;    // WaitReadThreadEnd
    // The spare mappings' bytes: as many spares as pages can be on their
    // way, but no more than fit in this, and at least one. Six A3 colour
    // pages at 300 dpi fit, so the page count rules there; at a high
    // resolution a page finds no spare sooner and is copied instead.
    uint64_t spareMappingBytes = uint64_t{384} << 20;
    // The pages the source that loads scanctl may hold once they are handed
    // over (its pipeline reads about ten ahead of the application): spares
    // for them beyond those on their way here are made as the source comes
    // to hold them, within the bytes above.
    size_t sourceHeldPages = 10;
    // For the worker to pass on the page of the reader that takes a duplex
    // sheet's back side (beyond it the back side goes through the library's
    // store instead, a copy more).
    DWORD lendWaitMs = 50;
};
ReadAheadWaitBounds& ReadAheadBounds();

// Starts the read-ahead in cache mode 2 when no ReadCache exists (else
// changes nothing). 1 when afterwards the page list and ReadCache exist,
// else 0. `refill` has no further effect.
int StartPageReadThread(void* device, DWORD pageBufferUnit, DWORD compressionDiffers, WORD readCompression,
                        WORD readCompressionArg, WORD xferCompression, WORD xferCompressionArg, int refill);
// Stops the read-ahead, waits for its threads and deletes ReadCache; the
// current page is cleared (not freed). Nothing without a ReadCache.
void SignalReadEvents();
// For output modes 19-21 and 26-44: the colour transfer order 1 and a
// restart of the read-ahead (StartPageReadThread's result); else 0.
int RestartReadForOutputMode();
// For output modes 19-21 and 26-44 with an end event: waits (pumping
// messages) until the reading thread ends and returns EndCode; -1 when there
// is nothing to wait for or the wait reached its bound.
int32_t WaitReadThreadEnd();
// Tells the read side to stop: ReadStopEvent and, in RAM cache mode, the
// ResumeEvent of ReadCache (when they exist).
void SetReadEvents();
// The same with the cache mode given, for the read cancel, which runs beside
// a transfer and may not work the mode out from the settings.
void SetReadEvents(WORD cacheMode);
// True once the read side was told to stop (SetReadEvents, SignalReadEvents):
// a retry loop of the reading thread then ends instead of asking again.
bool IsReadStopRequested();
// True while a ReadCache exists whose reading thread has not ended.
bool IsReadAheadRunning();
// The image information the calling thread may read: on the read-ahead's
// reading thread and its worker the copy their read-ahead took at its start
// (the application's thread refills the current one at every page while
// they read), on any other thread the current one.
const TW_IMAGEINFO& ThreadImageInfo();

// A page record's image in a page mapping that a reader of the ring handed
// over to it in place of a copy (PageRecord::heldImage).
struct HeldPageImage;
// Unmaps and closes a held image; while the read-ahead runs its mapping is
// kept as a spare for the readers' next pages. Null is ignored.
void ReleaseHeldPageImage(HeldPageImage* held);
// Tells the running read-ahead that a held image left scanctl (the
// in-process page hand-off) and comes back only when the source is done
// with it: the read-ahead then makes its spare mappings early.
void NotePageImageHandedOut();
