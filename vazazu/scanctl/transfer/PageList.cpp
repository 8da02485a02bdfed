// Page records, the page list and the current page.
#include "vazazu/scanctl/transfer/PageList.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/PageBuffers.h"
#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/Widgets.h"

#include <cstdlib>
#include <deque>

namespace {

struct ListState {
    plat::CRITICAL_SECTION listLock;
    plat::CRITICAL_SECTION pageLock;
    std::deque<PageRecord*> pages;
    bool drained = true;
    bool exists = false;
    size_t capacity = 0;
    PageRecord* current = nullptr;
    // Set at every append (auto-reset): the wait for the next page wakes
    // when one comes instead of at its next millisecond.
    plat::HANDLE pageAdded = nullptr;
    ListState() {
        plat::InitializeCriticalSection(&listLock);
        plat::InitializeCriticalSection(&pageLock);
        pageAdded = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, nullptr);
    }
};

ListState& PageChain() {
    static ListState state;
    return state;
}

}  // namespace

DWORD PageImageBytes(const TW_IMAGEINFO& info) {
    if (info.ImageLength <= 0 || info.ImageWidth <= 0) return 0;
    return static_cast<DWORD>(info.ImageLength) * PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
}

DWORD PageImageBytes() { return PageImageBytes(CurrentImageInfo()); }

DWORD PageImageBytes(const ImageSlotParam& slot, const ImageSlotParamEx& slotEx) {
    const LONG width = static_cast<LONG>(static_cast<uint64_t>(slot.RegionWidth) * slot.XResolution / 12000);
    const LONG length = static_cast<LONG>(static_cast<uint64_t>(slot.RegionLength) * slot.YResolution / 12000);
    if (width <= 0 || length <= 0) return 0;
    const WORD depth = GetReadBitDepth(slotEx, nullptr, 0, slot);
    return static_cast<DWORD>(length) * PaddedRowBytes(width, depth);
}

PageRecord* NewSlotPageRecord(const ImageSlotParam& slot, const ImageSlotParamEx& slotEx, int twoSides) {
    auto* record = new PageRecord{};
    DWORD size = PageImageBytes(slot, slotEx);
    if (twoSides) size *= 2;
    record->bufferSize = size;
    return record;
}

PageRecord* NewPageRecord(DWORD unit, int twoSides, DWORD imageBytes) {
    auto* record = new PageRecord{};
    if (unit > 0) {
        const DWORD bytes = imageBytes;
        DWORD size = (bytes + unit - 1) / unit * unit;
        if (twoSides) size *= 2;
        record->bufferSize = size;
    }
    return record;
}

namespace {

// Lets go of the record's image, whichever owner it has.
void ReleaseImage(PageRecord* record) {
    if (record->heldImage != nullptr)
        ReleaseHeldPageImage(record->heldImage);
    else
        plat::PageBufferFree(record->imageBuffer);
    record->heldImage = nullptr;
    record->imageBuffer = nullptr;
}

}  // namespace

void FreePageRecord(PageRecord* record) {
    if (record == nullptr || record == kNoPageEntry) return;
    ReleaseImage(record);
    if (record->sideBuffersOwned) {
        std::free(record->sideBuffer[0]);
        std::free(record->sideBuffer[1]);
    }
    delete record;
}

int AllocPageBuffer(DWORD length, PageRecord* record, int skip) {
    if (record == nullptr) return 1;
    if (skip) return 0;
    const DWORD size = length != 0 ? length : record->bufferSize;
    // A page's buffer comes from the process's page buffers: the pages of a
    // batch reuse the memory of those before them.
    BYTE* buffer = static_cast<BYTE*>(plat::PageBufferAlloc(size != 0 ? size : 1));
    if (buffer == nullptr) return 1;
    ReleaseImage(record);
    record->imageBuffer = buffer;
    record->bufferSize = size;
    return 0;
}

void PageListAppend(PageRecord* record) {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    l.pages.push_back(record);
    l.drained = false;
    plat::LeaveCriticalSection(&l.listLock);
    plat::SetEvent(l.pageAdded);
}

PageRecord* PageListTake() {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    PageRecord* record = nullptr;
    if (!l.pages.empty()) {
        record = l.pages.front();
        l.pages.pop_front();
    }
    l.drained = l.pages.empty();
    plat::LeaveCriticalSection(&l.listLock);
    return record == kNoPageEntry ? nullptr : record;
}

size_t PageListCount() {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    const size_t n = l.pages.size();
    plat::LeaveCriticalSection(&l.listLock);
    return n;
}

bool PageListDrained() {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    const bool drained = l.drained;
    plat::LeaveCriticalSection(&l.listLock);
    return drained;
}

void DestroyPageList() {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    l.exists = false;
    l.capacity = 0;
    std::deque<PageRecord*> pages;
    pages.swap(l.pages);
    l.drained = true;
    plat::LeaveCriticalSection(&l.listLock);
    for (PageRecord* r : pages) FreePageRecord(r);
}

void CreatePageList(size_t capacity) {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    l.exists = true;
    l.capacity = capacity;
    l.drained = true;
    plat::LeaveCriticalSection(&l.listLock);
}

bool PageListExists() {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    const bool exists = l.exists;
    plat::LeaveCriticalSection(&l.listLock);
    return exists;
}

size_t PageListCapacity() {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    const size_t n = l.capacity;
    plat::LeaveCriticalSection(&l.listLock);
    return n;
}

bool PageListAppendIfRoom(PageRecord* record) {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    const bool room = l.exists && l.pages.size() < l.capacity;
    if (room) {
        l.pages.push_back(record);
        l.drained = false;
    }
    plat::LeaveCriticalSection(&l.listLock);
    if (room) plat::SetEvent(l.pageAdded);
    return room;
}

bool PageListAppendAlways(PageRecord* record) {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    const bool exists = l.exists;
    if (exists) {
        l.pages.push_back(record);
        l.drained = false;
    }
    plat::LeaveCriticalSection(&l.listLock);
    if (exists) plat::SetEvent(l.pageAdded);
    return exists;
}

const DetectedPageSize* CurrentPageDetectedSize() {
    static DetectedPageSize size;
    EnterPageLock();
    const PageRecord* page = PageChain().current;
    const bool has = page != nullptr && page != kNoPageEntry;
    if (has) size = {page->detectedWidth, page->detectedLength};
    LeavePageLock();
    return has ? &size : nullptr;
}

void EnterPageLock() { plat::EnterCriticalSection(&PageChain().pageLock); }
void LeavePageLock() { plat::LeaveCriticalSection(&PageChain().pageLock); }

PageRecord* CurrentPage() { return PageChain().current; }

void SetCurrentPage(PageRecord* record) {
    EnterPageLock();
    PageChain().current = record;
    LeavePageLock();
}

void FreeCurrentPage() {
    EnterPageLock();
    FreePageRecord(PageChain().current);
    PageChain().current = nullptr;
    LeavePageLock();
}

namespace {

// Takes the head of the list as it is (an entry of -1 included); false when
// the list is empty.
bool TakeHead(PageRecord** record) {
    ListState& l = PageChain();
    plat::EnterCriticalSection(&l.listLock);
    const bool any = !l.pages.empty();
    if (any) {
        *record = l.pages.front();
        l.pages.pop_front();
    }
    l.drained = l.pages.empty();
    plat::LeaveCriticalSection(&l.listLock);
    return any;
}

// Enter or Escape in the source's own dialog stops the batch: the read
// side is woken in RAM cache mode, the transfers stop otherwise.
void StopOnUserKey() {
    if (!IsSourceUiShown() || !plat::TakeStopKeyPress()) return;
    if (GetCacheMode() == 2)
        SetReadEvents();
    else
        TransferStopRequested = 1;
}

// An empty hopper on a continuous feed: the user is asked for paper. 1
// when the page goes to the caller (its status set), 0 when the read is to
// be restarted.
int AskForPaper(PageRecord* page) {
    const WORD answer = ShowDeviceError(9, nullptr, 0, 0, WorkingParam.OutErrorMsg);
    if (answer != 0xFFFF) {
        page->status = answer;
        return 1;
    }
    BYTE status[10] = {};
    while (DeviceHandle && supportlib::SC_GetHardwareStatus(DeviceHandle, sizeof status, status) == 0 &&
           (status[3] & 0x80) != 0) {
        ShowDeviceError(273, nullptr, 0, 0, WorkingParam.OutErrorMsg);
        const int32_t reply = ErrorReportMemory().lastAnswer;
        if (reply == 4) continue;  // retry: look at the paper again
        if (reply == 2) {
            page->status = 273;
            return 1;
        }
        break;
    }
    return 0;
}

// The read started afresh after the user put paper in.
void RestartRead(const ImageSlotParam* slot, const ImageSlotParamEx* slotEx) {
    // The colour-detection outputs go on with the slot the ended read gives.
    const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
    if ((code >= 19 && code <= 21) || (code >= 26 && code <= 28)) {
        const int32_t next = WaitReadThreadEnd();
        if (next > 0) MultiImageParam.CurrentSlot = next;
    }
    SignalReadEvents();
    DestroyPageList();
    WORD front = TWCP_NONE, back = TWCP_NONE;
    if (slot != nullptr && slotEx != nullptr) {
        GetSlotCompression(&front, nullptr, 1, *slot, *slotEx);
        GetSlotCompression(&back, nullptr, 0, *slot, *slotEx);
    }
    StartPageReadThread(DeviceHandle, 0, front != back ? 1 : 0, front, 0, back, 0, 1);
}

}  // namespace

PageRecord* WaitForNextPage(unsigned timeoutMs, int checkPaper, const ImageSlotParam* slot,
                            const ImageSlotParamEx* slotEx) {
    const DWORD start = plat::GetTickCount();
    const bool continuousFeed = WorkingParam.ContinuousManualFeed == 1;
    for (;;) {
        // Whether the reader still runs is read before the take: a reader
        // that had ended has put every page where the take finds it.
        const bool running = IsReadAheadRunning();
        PageRecord* record = nullptr;
        if (TakeHead(&record)) {
            if (record == kNoPageEntry) return nullptr;
            if (!(checkPaper && continuousFeed && record->status == 11)) return record;
            if (PageListCount() != 0) {
                // More pages are queued: the empty-hopper page is passed over.
                FreePageRecord(record);
                continue;
            }
            if (AskForPaper(record)) return record;
            FreePageRecord(record);
            RestartRead(slot, slotEx);
            plat::Sleep(1);
            continue;
        }
        if (!running || plat::GetTickCount() - start >= timeoutMs) return nullptr;
        plat::PumpWaitingMessages();
        StopOnUserKey();
        // At most the millisecond between two looks at the messages and
        // the keys; a page appended meanwhile ends the wait.
        plat::WaitForSingleObject(PageChain().pageAdded, 1);
    }
}

int WaitCacheEvent() {
    const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
    const bool ownEnd = (code >= 19 && code <= 21) || (code >= 26 && code <= 44);
    if (ownEnd && ReadCache != nullptr && ReadCache->EndEvent != nullptr) return 1;
    if (!PageListExists() || GetCacheMode() != 2) return 1;
    while (!PageListDrained()) {
        if (ReadStopEvent != nullptr && plat::WaitForSingleObject(ReadStopEvent, 1) == plat::WAIT_OBJECT_0) return 0;
        plat::PumpWaitingMessages();
        plat::Sleep(1);
    }
    return 1;
}
