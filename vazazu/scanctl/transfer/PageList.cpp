// Page records, the page list and the current page.
#include "vazazu/scanctl/transfer/PageList.h"

#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/twain/Twain.h"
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
    ListState() {
        plat::InitializeCriticalSection(&listLock);
        plat::InitializeCriticalSection(&pageLock);
    }
};

ListState& List() {
    static ListState state;
    return state;
}

}  // namespace

DWORD PageImageBytes() {
    const TW_IMAGEINFO& info = CurrentImageInfo();
    if (info.ImageLength <= 0 || info.ImageWidth <= 0) return 0;
    return static_cast<DWORD>(info.ImageLength) * PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
}

PageRecord* NewPageRecord(DWORD unit, int twoSides) {
    auto* record = new PageRecord{};
    if (unit > 0) {
        const DWORD bytes = PageImageBytes();
        DWORD size = (bytes + unit - 1) / unit * unit;
        if (twoSides) size *= 2;
        record->bufferSize = size;
    }
    return record;
}

void FreePageRecord(PageRecord* record) {
    if (record == nullptr || record == kNoPageEntry) return;
    std::free(record->imageBuffer);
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
    BYTE* buffer = static_cast<BYTE*>(std::malloc(size != 0 ? size : 1));
    if (buffer == nullptr) return 1;
    std::free(record->imageBuffer);
    record->imageBuffer = buffer;
    record->bufferSize = size;
    return 0;
}

void PageListAppend(PageRecord* record) {
    ListState& l = List();
    plat::EnterCriticalSection(&l.listLock);
    l.pages.push_back(record);
    l.drained = false;
    plat::LeaveCriticalSection(&l.listLock);
}

PageRecord* PageListTake() {
    ListState& l = List();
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
    ListState& l = List();
    plat::EnterCriticalSection(&l.listLock);
    const size_t n = l.pages.size();
    plat::LeaveCriticalSection(&l.listLock);
    return n;
}

bool PageListDrained() {
    ListState& l = List();
    plat::EnterCriticalSection(&l.listLock);
    const bool drained = l.drained;
    plat::LeaveCriticalSection(&l.listLock);
    return drained;
}

void DestroyPageList() {
    ListState& l = List();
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
    ListState& l = List();
    plat::EnterCriticalSection(&l.listLock);
    l.exists = true;
    l.capacity = capacity;
    l.drained = true;
    plat::LeaveCriticalSection(&l.listLock);
}

bool PageListExists() {
    ListState& l = List();
    plat::EnterCriticalSection(&l.listLock);
    const bool exists = l.exists;
    plat::LeaveCriticalSection(&l.listLock);
    return exists;
}

size_t PageListCapacity() {
    ListState& l = List();
    plat::EnterCriticalSection(&l.listLock);
    const size_t n = l.capacity;
    plat::LeaveCriticalSection(&l.listLock);
    return n;
}

bool PageListAppendIfRoom(PageRecord* record) {
    ListState& l = List();
    plat::EnterCriticalSection(&l.listLock);
    const bool room = l.exists && l.pages.size() < l.capacity;
    if (room) {
        l.pages.push_back(record);
        l.drained = false;
    }
    plat::LeaveCriticalSection(&l.listLock);
    return room;
}

bool PageListAppendAlways(PageRecord* record) {
    ListState& l = List();
    plat::EnterCriticalSection(&l.listLock);
    const bool exists = l.exists;
    if (exists) {
        l.pages.push_back(record);
        l.drained = false;
    }
    plat::LeaveCriticalSection(&l.listLock);
    return exists;
}

const DetectedPageSize* CurrentPageDetectedSize() {
    static DetectedPageSize size;
    EnterPageLock();
    const PageRecord* page = List().current;
    const bool has = page != nullptr && page != kNoPageEntry;
    if (has) size = {page->detectedWidth, page->detectedLength};
    LeavePageLock();
    return has ? &size : nullptr;
}

void EnterPageLock() { plat::EnterCriticalSection(&List().pageLock); }
void LeavePageLock() { plat::LeaveCriticalSection(&List().pageLock); }

PageRecord* CurrentPage() { return List().current; }

void SetCurrentPage(PageRecord* record) {
    EnterPageLock();
    List().current = record;
    LeavePageLock();
}

void FreeCurrentPage() {
    EnterPageLock();
    FreePageRecord(List().current);
    List().current = nullptr;
    LeavePageLock();
}

PageRecord* WaitForNextPage(unsigned timeoutMs) {
    const DWORD start = plat::GetTickCount();
    for (;;) {
        if (PageListCount() != 0) return PageListTake();
        // Without a running read-ahead thread nothing more will come.
        if (!IsReadAheadRunning() || plat::GetTickCount() - start >= timeoutMs) return nullptr;
        plat::ProcessWidgetEvents();
        plat::Sleep(1);
    }
}
