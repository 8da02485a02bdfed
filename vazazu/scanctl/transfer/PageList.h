// Page records and the synchronised page list between the page-reading side
// and the transfer handlers, and the current page being transferred.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>

struct ImageSlotParam;
struct HeldPageImage;
struct TW_IMAGEINFO;

// One page on its way to the caller. The record owns its buffers.
struct PageRecord {
    BYTE* imageBuffer = nullptr;
    // Set when imageBuffer is a view of a page mapping that a reader handed
    // over (the read-ahead's worker); null when it is a page buffer.
    HeldPageImage* heldImage = nullptr;
    DWORD bufferSize = 0;          // bytes allocated, or the page's bytes when listed
    WORD status = 0xFFFF;          // result of reading the page; -1 when created
    DWORD EOJ = 0;
    DWORD readOffset = 0;          // bytes already handed out
    WORD multiImageIndex = 0;
    DWORD colorOrder = 0;
    int sideBuffersOwned = 0;
    BYTE* sideBuffer[2] = {nullptr, nullptr};
    DWORD pageNumber = 0;
    DWORD frameNumber = 0;
    WORD endCode = 0;
    LONG detectedWidth = -1;
    LONG detectedLength = -1;
    // Filled by the read-ahead side (RAM cache mode).
    LONG width = 0;                // pixels per line of the page delivered
    LONG length = 0;               // lines of the page delivered
    int backSide = 0;              // the page is a back image
    WORD checkState = 0;           // bit 1: the sheet was double-fed
    WORD markWord = 0;             // the sheet mark of the page
    DWORD markValue = 0;
    // The document's x and y position, its detected width and length and the
    // length the device measured after the page; the device's state word.
    DWORD detected[5] = {};
    WORD deviceStateWord = 0;
    int linesTruncated = 0;        // TWEI_DESKEWSTATUS: the page's lines were cut short
    LONG skewAngle = 3600;         // of the page's own sheet (tenths of a degree; 3600: none told)
};

// A page that is not there: an entry of -1 in the list.
inline PageRecord* const kNoPageEntry = reinterpret_cast<PageRecord*>(~static_cast<std::uintptr_t>(0));

// A new record, status -1. For a unit above 0 the size is the page's image
// bytes rounded up to a multiple of the unit, doubled for two sides; a unit
// of 0 leaves the size 0. The reading thread passes the bytes of the image
// information it took at its start: the transfers rewrite the current image
// information while it reads.
PageRecord* NewPageRecord(DWORD unit, int twoSides, DWORD imageBytes);
// The image bytes of an image information.
DWORD PageImageBytes(const TW_IMAGEINFO& info);
// The image bytes of the current page's image information (the
// application's thread).
DWORD PageImageBytes();
// The image bytes of a slot's page: its region at its resolutions and its
// read bit depth, rows padded as a page's.
struct ImageSlotParamEx;
DWORD PageImageBytes(const ImageSlotParam& slot, const ImageSlotParamEx& slotEx);
// A new record sized for a slot's page (doubled for two sides).
PageRecord* NewSlotPageRecord(const ImageSlotParam& slot, const ImageSlotParamEx& slotEx, int twoSides);
// Frees a record with its buffers; null is ignored.
void FreePageRecord(PageRecord* record);
// Allocates `length` bytes (or the record's size when 0) unless `skip`;
// 1 when the allocation fails, else 0.
int AllocPageBuffer(DWORD length, PageRecord* record, int skip);

// The list: appends at the tail, takes from the head. Each call takes the
// list's own lock around one operation.
void PageListAppend(PageRecord* record);
// Takes the head; null when the list is empty (the drained flag then is 1).
PageRecord* PageListTake();
size_t PageListCount();
bool PageListDrained();
// Frees every queued page and empties the list; the list no longer exists
// for the read-ahead side until it is created again.
void DestroyPageList();

// RAM cache mode: the list is created with a capacity (pages it may hold)
// by the read-ahead start and exists until DestroyPageList.
void CreatePageList(size_t capacity);
bool PageListExists();
size_t PageListCapacity();
// Appends when the list exists and holds fewer pages than its capacity (the
// drained flag is cleared); false otherwise.
bool PageListAppendIfRoom(PageRecord* record);
// Appends whatever the list holds; false when the list does not exist.
bool PageListAppendAlways(PageRecord* record);

// The page being transferred, under the page lock.
void EnterPageLock();
void LeavePageLock();
PageRecord* CurrentPage();
void SetCurrentPage(PageRecord* record);
// Frees the current page under the page lock.
void FreeCurrentPage();

// Takes the next page from the list, pumping messages and sleeping 1 ms
// between polls while the read-ahead side still produces pages; an entry of
// -1 is no page. The reader's state is read before each take, so a reader
// that ended has handed over every page it made. With the source's own
// dialog, Enter or Escape stops the batch (the read side is woken in RAM
// cache mode). With `checkPaper` on a continuous feed, an empty-hopper page
// asks the user for paper and restarts the read (`slot` gives its
// compressions). The wait is bounded by `timeoutMs`. Null when no page came
// (at once when no read-ahead thread runs and the list is empty).
PageRecord* WaitForNextPage(unsigned timeoutMs, int checkPaper = 0, const ImageSlotParam* slot = nullptr,
                            const ImageSlotParamEx* slotEx = nullptr);
// Waits until the page list is drained: 1 then, or when no wait is needed
// (no list, not RAM cache mode, or an output mode whose read side signals
// its own end); 0 when the read side was told to stop first.
int WaitCacheEvent();
