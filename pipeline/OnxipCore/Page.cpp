// Page objects: creation and deletion in the core's page slots, page ids,
// phases and page parameters.
#include "pipeline/OnxipCore/Page.h"

#include "pipeline/OnxipCore/CoreInternal.h"
#include "pipeline/OnxipCore/PageInternal.h"
#include "pipeline/OnxipCore/Pipeline.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <cstring>
#include <new>

namespace onxip::core {

namespace {

constexpr int kCreateAttempts = 11;
constexpr uint32_t kPageParamType = 0x83;
constexpr uint32_t kStructParamType = 0x7F;

const char* const kPhaseNames[] = {"None", "Wait(Next)", "Wait(Split)", "Wait", "Proc", "Done", "Gone", "Err"};

// A stored copy of a block that begins with its u32 size; 34 without memory.
int32_t CopyBlock(const void* block, void** copy) {
    uint32_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    void* mem = nullptr;
    const int32_t rc = OnxipCommonAllocMem(&mem, size);
    if (rc != ONXIP_OK || !mem) return ONXIP_ERR_NO_MEMORY;
    std::memcpy(mem, block, size);
    *copy = mem;
    return ONXIP_OK;
}

int CountOccupied(const Core& core) {
    int n = 0;
    for (Page* p : core.pages) n += p != nullptr;
    return n;
}

int FindFreeSlot(const Core& core) {
    for (int i = 0; i < kPageSlots; ++i)
        if (!core.pages[i]) return i;
    return -1;
}

}  // namespace

const char* PhaseName(int phase) { return phase >= 0 && phase <= 7 ? kPhaseNames[phase] : "Invalid"; }

// ---- Page object.

Page::Page() { record.side = 255; }

Page::~Page() {
    OnxipCommonFreeMem(endorser);
    OnxipCommonFreeMem(attachedData);
    for (PageStream& s : streams) {
        std::memset(s.params, 0, sizeof(s.params));
        for (void*& block : s.structs) {
            OnxipCommonFreeMem(block);
            block = nullptr;
        }
        s.presentMask = 0;
        for (Image*& image : s.images) {
            if (!image) continue;
            image->FreeData();
            delete image;
            image = nullptr;
        }
    }
}

int32_t Page::SetPhase(int8_t phase, const char* caller) {
    if (phase == phase_) return ONXIP_OK;
    if (phase < 0 || phase > 7) {
        OnxLog(ONXLOG_UNEXPECTED, "%s phase=%d", caller, phase);
        return ONXIP_ERR_INVALID_ARG;
    }
    OnxLog(ONXLOG_TRACE, "%s page=0x%08X phase=%s->%s", caller, id, PhaseName(phase_), PhaseName(phase));
    phase_ = phase;
    if (!pipeline) return ONXIP_OK;
    if (MayBeTaken(this)) pipeline->NotifyChange();
    else pipeline->NotifyProgress();
    return ONXIP_OK;
}

namespace {

// Argument checks of the page parameter calls; each logs its fault as an error.
bool TypeOk(const char* fn, uint32_t pid, uint32_t type) {
    if ((pid & 0xFF) == type) return true;
    OnxLog(ONXLOG_ERROR, "%s type=%u", fn, pid & 0xFF);
    return false;
}

bool StreamOk(const char* fn, uint32_t stream) {
    if (stream < kPageStreams) return true;
    OnxLog(ONXLOG_ERROR, "%s stream=%d", fn, static_cast<int>(stream));
    return false;
}

bool OutOk(const char* fn, const void* out) {
    if (out) return true;
    OnxLog(ONXLOG_ERROR, "%s param=NULL", fn);
    return false;
}

}  // namespace

int32_t Page::SetParamInt32(uint32_t pid, int32_t value) {
    static const char* const kFn = "Page::SetParamInt32";
    if (!TypeOk(kFn, pid, kPageParamType)) return ONXIP_ERR_INVALID_ARG;
    const uint32_t index = pid >> 8;
    if (index < 1 || index > kPageParams) {
        OnxLog(ONXLOG_UNEXPECTED, "%s id=0x%08X ec=0x%08X %d->%d", kFn, pid, ONXIP_ERR_NO_PARAM, 0, value);
        return ONXIP_ERR_NO_PARAM;
    }
    OnxLog(ONXLOG_PARAM, "%s id=0x%08X ec=0x%08X %d->%d", kFn, pid, ONXIP_OK, params[index - 1], value);
    params[index - 1] = value;
    return ONXIP_OK;
}

int32_t Page::GetParamInt32(uint32_t pid, int32_t* value) const {
    static const char* const kFn = "Page::GetParamInt32";
    if (!TypeOk(kFn, pid, kPageParamType)) return ONXIP_ERR_INVALID_ARG;
    if (!OutOk(kFn, value)) return ONXIP_ERR_INVALID_ARG;
    const uint32_t index = pid >> 8;
    if (index < 1 || index > kPageParams) return ONXIP_ERR_NO_PARAM;
    *value = params[index - 1];
    return ONXIP_OK;
}

int32_t Page::SetParamInt32Ex(uint32_t stream, uint32_t pid, int32_t value) {
    static const char* const kFn = "Page::SetParamInt32Ex";
    if (!TypeOk(kFn, pid, kPageParamType)) return ONXIP_ERR_INVALID_ARG;
    if (!StreamOk(kFn, stream)) return ONXIP_ERR_INVALID_ARG;
    const uint32_t index = pid >> 16;
    if (index < 1 || index > kStreamParams) {
        OnxLog(ONXLOG_UNEXPECTED, "%s id=0x%08X ec=0x%08X %d->%d", kFn, pid, ONXIP_ERR_NO_PARAM, 0, value);
        return ONXIP_ERR_NO_PARAM;
    }
    int32_t& slot = streams[stream].params[index - 1];
    OnxLog(ONXLOG_PARAM, "%s id=0x%08X ec=0x%08X %d->%d", kFn, pid, ONXIP_OK, slot, value);
    slot = value;
    return ONXIP_OK;
}

int32_t Page::GetParamInt32Ex(uint32_t stream, uint32_t pid, int32_t* value) const {
    static const char* const kFn = "Page::GetParamInt32Ex";
    if (!TypeOk(kFn, pid, kPageParamType)) return ONXIP_ERR_INVALID_ARG;
    if (!StreamOk(kFn, stream)) return ONXIP_ERR_INVALID_ARG;
    if (!OutOk(kFn, value)) return ONXIP_ERR_INVALID_ARG;
    const uint32_t index = pid >> 16;
    if (index < 1 || index > kStreamParams) return ONXIP_ERR_NO_PARAM;
    *value = streams[stream].params[index - 1];
    return ONXIP_OK;
}

int32_t Page::SetParamStructEx(uint32_t stream, uint32_t pid, const void* block) {
    static const char* const kFn = "Page::SetParamStructEx";
    if (!TypeOk(kFn, pid, kStructParamType)) return ONXIP_ERR_INVALID_ARG;
    if (!StreamOk(kFn, stream)) return ONXIP_ERR_INVALID_ARG;
    const uint32_t index = pid >> 8;
    if (index < 1 || index > kStreamStructs) {
        OnxLog(ONXLOG_UNEXPECTED, "%s id=0x%08X ec=0x%08X 0x%p->0x%p", kFn, pid, ONXIP_ERR_NO_PARAM, nullptr, block);
        return ONXIP_ERR_NO_PARAM;
    }
    // A block must at least hold its own size word.
    uint32_t size = 0;
    if (block) std::memcpy(&size, block, sizeof(size));
    if (block && size < sizeof(uint32_t)) {
        OnxLog(ONXLOG_ERROR, "%s id=0x%08X size=%u", kFn, pid, size);
        return ONXIP_ERR_INVALID_ARG;
    }
    void*& stored = streams[stream].structs[index - 1];
    void* const old = stored;
    OnxipCommonFreeMem(stored);
    stored = nullptr;
    int32_t rc = ONXIP_OK;
    if (block) rc = CopyBlock(block, &stored);
    OnxLog(rc == ONXIP_OK ? ONXLOG_PARAM : ONXLOG_UNEXPECTED, "%s id=0x%08X ec=0x%08X 0x%p->0x%p", kFn, pid, rc, old,
           stored);
    return rc;
}

int32_t Page::GetParamStructEx(uint32_t stream, uint32_t pid, void** block) const {
    static const char* const kFn = "Page::GetParamStructEx";
    if (!TypeOk(kFn, pid, kStructParamType)) return ONXIP_ERR_INVALID_ARG;
    if (!StreamOk(kFn, stream)) return ONXIP_ERR_INVALID_ARG;
    if (!OutOk(kFn, block)) return ONXIP_ERR_INVALID_ARG;
    const uint32_t index = pid >> 8;
    if (index < 1 || index > kStreamStructs) return ONXIP_ERR_NO_PARAM;
    *block = nullptr;
    const void* stored = streams[stream].structs[index - 1];
    if (!stored) return ONXIP_OK;
    return CopyBlock(stored, block);
}

// ---- Page ids and slots.

int32_t CheckPageId(const Core& core, uint32_t page, const char* caller, Page** out) {
    const uint32_t idx = page & 0xFF;
    if (page == 0) {
        OnxLog(ONXLOG_UNEXPECTED, "%s page-id page=0x%08X page=0x%08X idx=0x%08X", caller, page, page, idx);
        return ONXIP_ERR_BAD_ID;
    }
    const int i = static_cast<int>(idx) - 1;
    if (idx < 1 || idx > kPageSlots) {
        OnxLog(ONXLOG_UNEXPECTED, "%s NUM page=0x%08X page=0x%08X idx=0x%08X i=%d", caller, page, page, idx, i);
        return ONXIP_ERR_BAD_ID;
    }
    Page* p = core.pages[i];
    if (!p) {
        OnxLog(ONXLOG_ERROR, "%s NULL page=0x%08X page=0x%08X idx=0x%08X i=%d", caller, page, page, idx, i);
        return ONXIP_ERR_BAD_ID;
    }
    if (p->id != page) {
        OnxLog(ONXLOG_ERROR, "%s ID page=0x%08X page=0x%08X idx=0x%08X i=%d", caller, page, p->id, idx, i);
        return ONXIP_ERR_BAD_ID;
    }
    if (out) *out = p;
    return ONXIP_OK;
}

int32_t Core::CreatePage(uint32_t* page) {
    static const char* const kFn = "Core::CreatePage";
    if (!page) {
        OnxLog(ONXLOG_ERROR, "%s page_id=NULL", kFn);
        return ONXIP_ERR_INVALID_ARG;
    }
    *page = 0;
    PageLock lock(*this);
    int slot = FindFreeSlot(*this);
    for (int attempt = 1; slot < 0 && attempt <= kCreateAttempts; ++attempt) {
        OnxLog(ONXLOG_UNEXPECTED, "%s too-many num=%d cnt=%d", kFn, CountOccupied(*this), attempt);
        if (!pageFreedEvent) return ONXIP_ERR_INVALID_ARG;
        plat::ResetEvent(pageFreedEvent);
        lock.Release();
        const int32_t rc = SysDep::WaitEvent(pageFreedEvent);
        lock.Take();
        if (rc != ONXIP_OK) return ONXIP_ERR_WAIT;
        slot = FindFreeSlot(*this);
    }
    if (slot < 0) return ONXIP_ERR_TOO_MANY;
    Page* p = new (std::nothrow) Page;
    if (!p) {
        OnxLog(ONXLOG_ERROR, "%s no-memory", kFn);
        return ONXIP_ERR_NO_MEMORY;
    }
    pages[slot] = p;
    ++pageSerial;
    p->serial = pageSerial;
    p->slot = slot + 1;
    p->id = pageSerial << 8 | static_cast<uint32_t>(slot + 1);
    *page = p->id;
    OnxLog(ONXLOG_TRACE, "%s page=0x%08X", kFn, p->id);
    p->createdMs = SysDep::TimeMs();
    return ONXIP_OK;
}

bool Core::WaitForFreePageSlot() {
    PageLock lock(*this);
    for (int attempt = 1; FindFreeSlot(*this) < 0 && attempt <= kCreateAttempts; ++attempt) {
        if (!pageFreedEvent) return false;
        plat::ResetEvent(pageFreedEvent);
        lock.Release();
        const int32_t rc = SysDep::WaitEvent(pageFreedEvent);
        lock.Take();
        if (rc != ONXIP_OK) return false;
    }
    return FindFreeSlot(*this) >= 0;
}

int32_t Core::DeletePage(uint32_t page) {
    OnxLog(ONXLOG_TRACE, "Core::DeletePage start page=0x%08X", page);
    Page* p = nullptr;
    uintptr_t address = 0;  // for the log lines only
    int32_t rc;
    {
        PageLock lock(*this);
        rc = CheckPageId(*this, page, "Core::DeletePage", &p);
        if (rc == ONXIP_OK && p->Phase() == ONXIP_PHASE_PROC) rc = ONXIP_ERR_PAGE_IN_USE;
        // A page in a pipeline leaves the pipeline's list first.
        if (rc == ONXIP_OK && p->pipeline) rc = p->pipeline->DeletePage(p);
        if (rc == ONXIP_OK) {
            pages[p->slot - 1] = nullptr;
            address = reinterpret_cast<uintptr_t>(p);
            OnxLog(ONXLOG_TRACE, "Core::DeletePage delete page=0x%08X adr=0x%p", page, static_cast<void*>(p));
            delete p;
            if (pageFreedEvent) plat::SetEvent(pageFreedEvent);
        }
    }
    OnxLog(ONXLOG_TRACE, "Core::DeletePage end page=0x%08X adr=0x%p ec=0x%08X", page, reinterpret_cast<void*>(address), rc);
    return rc;
}

void DeletePageObject(Page* page) { delete page; }

uint32_t PageObjectId(const Page* page) { return page ? page->id : 0; }

}  // namespace onxip::core
