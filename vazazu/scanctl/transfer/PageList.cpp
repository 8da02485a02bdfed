// Page records, the page list and the current page.
#include "vazazu/scanctl/transfer/PageList.h"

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
    while (PageListCount() != 0) FreePageRecord(PageListTake());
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
        // No reading side fills the list on this path: nothing will come.
        if (plat::GetTickCount() - start >= timeoutMs) return nullptr;
        plat::ProcessWidgetEvents();
        plat::Sleep(1);
    }
}
