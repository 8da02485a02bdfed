// The run of a pipeline: its ordered page list, the worker threads, the host
// callbacks that bring pages in (reason 1) and hand finished pages back in
// list order (reason 5), and page splitting.
#include "pipeline/OnxipCore/Page.h"
#include "pipeline/OnxipCore/PageInternal.h"
#include "pipeline/OnxipCore/Pipeline.h"
#include "pipeline/OnxipCore/PipelineInternal.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace onxip::core {

namespace {

constexpr uint32_t kNextFlagReleased = 1u << 2;

// Atomic: the page may be another worker's, whose processing sets other
// bits of the word (MarkPageFlag) while this one looks at it.
bool PipelineRunIsDummy(const Page* page) {
    auto& flags = const_cast<uint32_t&>(page->record.flags);
    return (std::atomic_ref<uint32_t>(flags).load(std::memory_order_relaxed) & kPageFlagDummy) != 0;
}

bool HasStream0Image(const Page* page) {
    const PageStream& s = page->streams[0];
    for (int k = ONXIP_KIND_SOURCE; k <= ONXIP_KIND_GRAY; ++k)
        if (s.images[k] && s.images[k]->data) return true;
    return false;
}

// A copy of a block that begins with its own u32 length (at least the word).
int32_t DuplicateBlock(const void* block, void** copy) {
    *copy = nullptr;
    if (!block) return ONXIP_OK;
    uint32_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    if (size < sizeof(uint32_t)) size = sizeof(uint32_t);
    void* mem = nullptr;
    if (OnxipCommonAllocMem(&mem, size) != ONXIP_OK || !mem) return ONXIP_ERR_NO_MEMORY;
    std::memcpy(mem, block, size);
    *copy = mem;
    return ONXIP_OK;
}

// Deletes a listed page through the core once the pipeline has let go of it.
// The caller holds the list lock and has taken the page out of the list.
void DropPage(Core* core, Page* page, const char* caller) {
    page->SetPhase(ONXIP_PHASE_NONE, caller);
    page->pipeline = nullptr;
    core->DeletePage(page->id);
}

}  // namespace

int WorkerPriorityLevel(int8_t setting) {
    const int value = static_cast<uint8_t>(setting) == 0xFF ? -1 : setting;
    switch (value) {
        case -2: return -2;
        case -1: return -1;
        case 1: return 1;
        default: return 2;
    }
}

// ---- Page copy (split pages).

int32_t Page::Copy(Page* newPage, const Page* source) {
    if (!newPage || !source) return ONXIP_ERR_INVALID_ARG;
    void* endorserCopy = nullptr;
    void* attachedCopy = nullptr;
    void* structCopies[kPageStreams][kStreamStructs] = {};
    int32_t rc = DuplicateBlock(source->endorser, &endorserCopy);
    if (rc == ONXIP_OK) rc = DuplicateBlock(source->attachedData, &attachedCopy);
    for (int s = 0; s < kPageStreams && rc == ONXIP_OK; ++s)
        for (int i = 0; i < kStreamStructs && rc == ONXIP_OK; ++i)
            rc = DuplicateBlock(source->streams[s].structs[i], &structCopies[s][i]);
    if (rc != ONXIP_OK) {
        OnxipCommonFreeMem(endorserCopy);
        OnxipCommonFreeMem(attachedCopy);
        for (auto& row : structCopies)
            for (void* block : row) OnxipCommonFreeMem(block);
        return ONXIP_ERR_NO_MEMORY;
    }
    OnxipCommonFreeMem(newPage->endorser);
    OnxipCommonFreeMem(newPage->attachedData);
    newPage->record = source->record;
    newPage->record.pipelineWord96 = 0;
    newPage->record.pipelineWord100 = 0;
    newPage->endorser = endorserCopy;
    newPage->attachedData = attachedCopy;
    std::memcpy(newPage->params, source->params, sizeof(newPage->params));
    for (int s = 0; s < kPageStreams; ++s) {
        PageStream& d = newPage->streams[s];
        std::memcpy(d.params, source->streams[s].params, sizeof(d.params));
        for (int i = 0; i < kStreamStructs; ++i) {
            OnxipCommonFreeMem(d.structs[i]);
            d.structs[i] = structCopies[s][i];
        }
        // Images stay with the source page.
        for (Image*& image : d.images) {
            if (!image) continue;
            image->FreeData();
            delete image;
            image = nullptr;
        }
        d.presentMask = 0;
    }
    newPage->pipeline = source->pipeline;
    newPage->createdMs = source->createdMs;
    newPage->run = source->run;
    newPage->run.busy = 0;
    newPage->SetPhase(source->Phase(), "Page::Copy");
    return ONXIP_OK;
}

// ---- The page list.

void Pipeline::StampPage(Page* page, int slot) { page->record.pipelineTimes[slot] = SysDep::TimeMs(); }

int32_t Pipeline::AddPage(Page* page) {
    static const char* const kFn = "Pipeline::AddPage";
    if (!page) {
        OnxLog(ONXLOG_ERROR, "%s page=NULL", kFn);
        return ONXIP_ERR_INVALID_ARG;
    }
    ListLock lock(*this);
    if (!PipelineRunIsDummy(page) && !HasStream0Image(page)) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X no-image", kFn, page->id);
        return ONXIP_ERR_INVALID_ARG;
    }
    if (page->Phase() != ONXIP_PHASE_NONE || page->pipeline) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X phase=%s pl=0x%08X", kFn, page->id, PhaseName(page->Phase()),
               page->pipeline ? page->pipeline->id : 0u);
        return ONXIP_ERR_ALREADY_STARTED;
    }
    try {
        pages_.push_back(page);
    } catch (...) {
        return ONXIP_ERR_NO_MEMORY;
    }
    page->SetPhase(ONXIP_PHASE_WAIT, kFn);
    page->pipeline = this;
    page->record.pipelineWord96 = lastAddedPage_;
    lastAddedPage_ = page->id;
    StampPage(page, kStampAdded);
    NotifyChange();
    return ONXIP_OK;
}

int32_t Pipeline::InsertPage(Page* page, Page* newPage) {
    static const char* const kFn = "Pipeline::InsertPage";
    if (!page || !newPage) return ONXIP_ERR_INVALID_ARG;
    ListLock lock(*this);
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (*it != page) continue;
        try {
            pages_.insert(it + 1, newPage);
        } catch (...) {
            return ONXIP_ERR_NO_MEMORY;
        }
        OnxLog(ONXLOG_TRACE, "%s page=0x%08X new-page=0x%08X", kFn, page->id, newPage->id);
        NotifyChange();
        return ONXIP_OK;
    }
    OnxLog(ONXLOG_ERROR, "%s not-found page=0x%08X", kFn, page->id);
    return ONXIP_ERR_WAIT;
}

int32_t Pipeline::GetPage(Page** out) {
    static const char* const kFn = "Pipeline::GetPage";
    if (!out) return ONXIP_ERR_INVALID_ARG;
    *out = nullptr;
    ListLock lock(*this);
    while (!pages_.empty() && !pages_.front()) pages_.pop_front();
    Page* front = pages_.empty() ? nullptr : pages_.front();
    if (!front || front->Phase() != ONXIP_PHASE_DONE || front->run.busy) {
        // Routine: the host asks until the front page is done.
        OnxLog(ONXLOG_TRACE, "%s no-page", kFn);
        return kHostNoMorePages;
    }
    pages_.pop_front();
    front->SetPhase(ONXIP_PHASE_NONE, kFn);
    front->pipeline = nullptr;
    StampPage(front, kStampTaken);
    const uint32_t ec = front->record.resultCode;
    OnxLog((ec & kLow12) ? ONXLOG_ERROR : ONXLOG_TRACE, "%s page=0x%08X ec=0x%08X", kFn, front->id, ec);
    *out = front;
    NotifyProgress();
    return ONXIP_OK;
}

int32_t Pipeline::DeletePage(Page* page) {
    static const char* const kFn = "Pipeline::DeletePage";
    if (!page) return ONXIP_ERR_INVALID_ARG;
    ListLock lock(*this);
    if (page->pipeline && page->pipeline != this) return 49;
    // A page a worker holds stays until the worker lets it go.
    if (page->run.busy) return ONXIP_ERR_PAGE_IN_USE;
    bool found = false;
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (*it == page) {
            pages_.erase(it);
            found = true;
            break;
        }
    }
    if (!found) OnxLog(ONXLOG_TRACE, "%s not-found page=0x%08X", kFn, page->id);
    page->SetPhase(ONXIP_PHASE_NONE, kFn);
    page->pipeline = nullptr;
    NotifyChange();
    return ONXIP_OK;
}

void Pipeline::DeleteAllPages() {
    static const char* const kFn = "Pipeline::DeleteAllPages";
    if (!core) return;
    ListLock lock(*this);
    std::deque<Page*> pages;
    pages.swap(pages_);
    for (Page* page : pages) {
        if (!page) continue;
        const int8_t phase = page->Phase();
        if (phase == ONXIP_PHASE_WAIT_SPLIT || phase == ONXIP_PHASE_WAIT || phase == ONXIP_PHASE_PROC)
            page->SetPhase(ONXIP_PHASE_ERR, kFn);
        page->run.busy = 0;
        DropPage(core, page, kFn);
    }
    NotifyAll();
}

int32_t Pipeline::CountupPages(uint32_t pageId, uint32_t order, uint32_t* count) {
    if (!count) return ONXIP_ERR_INVALID_ARG;
    *count = 0;
    ListLock lock(*this);
    uint32_t n = 0;
    for (Page* page : pages_) {
        if (!page) continue;
        const int8_t phase = page->Phase();
        if (phase >= ONXIP_PHASE_WAIT_NEXT && phase <= ONXIP_PHASE_PROC && page->record.word136 <= order) ++n;
        if (page->id == pageId) break;
    }
    *count = n;
    return ONXIP_OK;
}

// ---- Run state.

int Pipeline::ThreadNum() const {
    if (!running_.load(std::memory_order_acquire)) return 0;
    const int count = threadCount_.load();
    return count > 0 ? count : 1;
}

int Pipeline::EffectiveThreadCount() const {
    int count = threadNum_;
    // The processors this process may run on: a process started on a few
    // of the system's processors gets as many workers, not one per
    // processor of the system, each holding a page and its workspaces.
    if (count == 0) count = static_cast<int>(plat::GetProcessProcessorCount());
    if (count < 1) count = 1;
    if (count > kMaxThreads) {
        OnxLog(ONXLOG_TRACE, "%s pl=0x%08Xs mThreadNum=%d->%d", "Pipeline::StartThreads", id, count, kMaxThreads);
        count = kMaxThreads;
    }
    return count;
}

void Pipeline::SetPipelineError(uint32_t code) {
    // The first error of a run is kept: replaced only while below 32.
    uint32_t current = pipelineError_.load(std::memory_order_acquire);
    while ((current & kLow12) < 32 && !pipelineError_.compare_exchange_weak(current, code)) {
    }
    NotifyAll();
}

bool Pipeline::CountChange() {
    std::lock_guard<std::mutex> g(changeLock_);
    ++changeCount_;
    return endWaiters_ > 0;
}

void Pipeline::NotifyChange() {
    // The workers waiting for the run's last pages share the condition with
    // the idle ones: once any waits, every change wakes all, so that no
    // wake meant for one of them goes to the other kind.
    if (CountChange()) changed_.notify_all();
    else changed_.notify_one();
}

void Pipeline::NotifyProgress() {
    if (CountChange()) changed_.notify_all();
}

void Pipeline::NotifyAll() {
    CountChange();
    changed_.notify_all();
}

uint64_t Pipeline::ChangeCount() {
    std::lock_guard<std::mutex> g(changeLock_);
    return changeCount_;
}

void Pipeline::WaitForChange(uint64_t seen, bool idle) {
    // Every state this waits on is changed by a thread that counts the
    // change afterwards, so the wait needs no time-out and never polls.
    std::unique_lock<std::mutex> g(changeLock_);
    if (changeCount_ == seen) {
        int& waiters = idle ? idleWaiters_ : endWaiters_;
        ++waiters;
        changed_.wait(g, [&] { return changeCount_ != seen; });
        --waiters;
    }
}

bool Pipeline::IdleWorkersTakeNewPages() {
    size_t waiting = 0;
    {
        ListLock lock(*this);
        for (const Page* page : pages_)
            if (page && page->Phase() == ONXIP_PHASE_WAIT && !page->run.busy) ++waiting;
    }
    // A woken idle worker counts until it runs, as does the page it takes.
    std::lock_guard<std::mutex> g(changeLock_);
    return waiting > 0 && waiting <= static_cast<size_t>(idleWaiters_);
}

// ---- Start and the workers.

int32_t Pipeline::Start() {
    static const char* const kFn = "Pipeline::Start";
    OnxLog(ONXLOG_TRACE, "%s begin", kFn);
    endOfPages_ = false;
    endCallbackStopped_ = false;
    serialNewPage_ = !(flags_ & 0x1);
    serialPageDone_ = !(flags_ & 0x2);
    int32_t result;
    if (!callback_) {
        OnxLog(ONXLOG_ERROR, "%s FuncNoPage-no-callback", kFn);
        result = static_cast<int32_t>(kNormalEnd);
    } else {
        DeleteAllPages();
        OnxLog(ONXLOG_TRACE, "%s IP-Order  ip    order    kind       flags     log", kFn);
        for (uint32_t i = 0; units_ && i < tableUnits_; ++i) {
            const OnxipIpunitEntry& u = units_[i];
            OnxLog(ONXLOG_TRACE, "%s IP-Order 0x%03X 0x%06X 0x%08X 0x%08X %d %s", kFn, u.ipCode, u.order, u.kindMask,
                   static_cast<uint32_t>(u.flags), u.logSwitch, u.name ? u.name : "");
        }
        OnxLogMemoryUsage(ONXLOG_MEMORY_USAGE);
        result = StartThreads();
    }
    DeleteAllPages();
    OnxLogMemoryUsage(ONXLOG_MEMORY_USAGE);
    OnxLog(ONXLOG_TRACE, "%s end rc=0x%08X", kFn, static_cast<uint32_t>(result));
    return result;
}

int32_t Pipeline::StartThreads() {
    static const char* const kFn = "Pipeline::StartThreads";
    pipelineError_ = 0;
    hostEndCode_ = 0;
    lastAddedPage_ = 0;
    const int wanted = EffectiveThreadCount();

    // Split flags of the front and back pages.
    frontSplit_ = backSplit_ = false;
    if (FindParam(ONXIP_PARAM_SPLIT_ENABLE) >= 0) {
        constexpr uint32_t kSplitIp = OnxipParamIpCode(ONXIP_PARAM_SPLIT_ENABLE);
        OnxipIpunitExtInfo ext{0, 0, {0, 0}, 0};
        OnxipParamEntry e{};
        frontSplit_ = GetIpunitParam(&ext, kSplitIp, ONXIP_PARAM_SPLIT_ENABLE, &e) == ONXIP_OK && e.value == 1;
        backSplit_ = frontSplit_;
        if (streams_[0].paramSideMask & 0x2) {
            ext.side = 1;
            e = OnxipParamEntry{};
            backSplit_ = GetIpunitParam(&ext, kSplitIp, ONXIP_PARAM_SPLIT_ENABLE, &e) == ONXIP_OK && e.value == 1;
        }
    }
    // A stream that serves pages reads its parameters at least for the front.
    for (OnxipStreamParam& st : streams_)
        if (st.outputSideMask != 0 && st.paramSideMask == 0) st.paramSideMask = 1;

    // The workers are the core's, kept from run to run: a run makes threads
    // only when too few are idle.
    WorkerPool::Run run;
    plat::EnterCriticalSection(&threadLock_);
    runningThreads_ = 0;
    startedThreads_ = 0;
    waitingThreads_ = 0;
    inCallbackThreads_ = 0;
    plat::ResetEvent(startEvent_);
    OnxipCommonInitThrTable(1);
    // The workers count themselves in under this lock, after the count is set.
    const int started = core->workers.Start(run, this, wanted, stackSize_);
    // A thread that cannot be created leaves the run to the workers that
    // started; the last of them sets the start event.
    threadCount_ = started;
    plat::LeaveCriticalSection(&threadLock_);
    if (started == 0) {
        OnxLog(ONXLOG_ERROR, "%s pl=0x%08X no-thread", kFn, id);
        return ONXIP_ERR_THREAD;
    }
    if (started < wanted) OnxLog(ONXLOG_ERROR, "%s pl=0x%08X threads=%d/%d", kFn, id, started, wanted);

    if (SysDep::WaitEvent(startEvent_) == ONXIP_OK) plat::ResetEvent(startEvent_);
    core->workers.Wait(run);
    return static_cast<int32_t>(PipelineError());
}

int32_t Pipeline::WorkerMain() {
    ConvertPages();
    return ONXIP_OK;
}

void Pipeline::ConvertPages() {
    static const char* const kFn = "Pipeline::ConvertPages";
    // The priority this worker asks for. The platform layer keeps every
    // worker at normal priority (no priority call exists there), so the
    // level is only logged.
    const int level = WorkerPriorityLevel(threadPriority_);
    OnxLog(ONXLOG_TRACE, "%s Thread=0x%08X Priority=%d", kFn, plat::GetCurrentThreadId(), level);

    plat::EnterCriticalSection(&threadLock_);
    ++startedThreads_;
    ++runningThreads_;
    if (startedThreads_ == threadCount_) plat::SetEvent(startEvent_);
    plat::LeaveCriticalSection(&threadLock_);

    int32_t status = 0;
    for (;;) {
        for (;;) {
            Page* page = nullptr;
            status = CallbackNoPage(&page);
            if ((static_cast<uint32_t>(status) & kLow12) >= 16 || !page) break;
            // Read under the lock: once let go, the page may be handed out.
            bool again = false;
            if ((flags_ & 0x8) && !(flags_ & 0x40000000u)) {
                ListLock lock(*this);
                page->record.streams[0].outputKindMask = ONXIP_KIND_MASK_COLOR;
                page->SetPhase(ONXIP_PHASE_DONE, kFn);
                OnxLog(ONXLOG_TRACE, "%s no-ip page=0x%08X", kFn, page->id);
                page->run.busy = 0;
                status = 0;
            } else {
                status = ConvertPage(page);
                ListLock lock(*this);
                page->run.busy = 0;
                again = MayBeTaken(page);
            }
            // The page is let go: work for an idle worker only when it
            // waits to be taken (or dropped) again.
            if (again) NotifyChange();
            else NotifyProgress();
            const uint32_t low = static_cast<uint32_t>(status) & kLow12;
            OnxLogMemoryUsage(ONXLOG_MEMORY_USAGE);
            if (low != kStatusMemoryStop && low != kStatusUnitPhase) CallbackEnd();
            OnxLogTimeFlush();
            if (low == kStatusMemoryStop) break;
            if ((endOfPages_ || endCallbackStopped_) && (PipelineError() & kLow12)) break;
        }
        plat::EnterCriticalSection(&threadLock_);
        // The last active worker never stops for a memory shortage.
        if ((static_cast<uint32_t>(status) & kLow12) == kStatusMemoryStop && WorkersBusy() <= 1) {
            plat::LeaveCriticalSection(&threadLock_);
            continue;
        }
        --runningThreads_;
        const int run = runningThreads_, started = startedThreads_;
        plat::LeaveCriticalSection(&threadLock_);
        NotifyAll();
        KillIpProc();
        const bool stop = (static_cast<uint32_t>(status) & kLow12) == kStatusMemoryStop;
        OnxLog(stop ? ONXLOG_ERROR : ONXLOG_TRACE, "%s %s pl=0x%08X run=%d start=%d/%d ec=0x%08X", kFn,
               stop ? "stop" : "end", id, run, started, threadCount_.load(), PipelineError());
        return;
    }
}

int32_t Pipeline::CallbackNoPage(Page** out) {
    static const char* const kFn = "Pipeline::CallbackNoPage";
    *out = nullptr;
    plat::EnterCriticalSection(&threadLock_);
    ++waitingThreads_;
    plat::LeaveCriticalSection(&threadLock_);

    int32_t status = 0;
    bool statusFromSearch = false;
    // The pages this worker's last host call added go to idle workers: the
    // host is asked again at once, as one worker does, instead of leaving
    // the next call to a worker that must first wake up.
    bool leavePages = false;
    while (PipelineError() == 0) {
        uint64_t seen = ChangeCount();
        const bool searched = !leavePages;
        leavePages = false;
        if (searched) {
            status = GetNewPage(out);
            if (status != ONXIP_OK) {
                statusFromSearch = true;
                break;
            }
            if (*out) break;
        }
        // One thread at a time asks the host for pages; the others wait
        // until that call ends or the list changes (a worker that skipped
        // the search looks at the list first).
        uint8_t none = 0;
        if (!inCallbackThreads_.compare_exchange_strong(none, 1)) {
            if (searched) WaitForChange(seen, true);
            continue;
        }
        // The host makes its pages inside this call. A host may hold one
        // lock over all its calls: a page slot it waited for here could only
        // come free through another worker's page-done call, which that lock
        // keeps out. The host is asked once a slot is free.
        if (PipelineError() == 0 && hostEndCode_ == 0) core->WaitForFreePageSlot();
        if (serialNewPage_) plat::EnterCriticalSection(&newPageLock_);
        if (PipelineError() == 0 && hostEndCode_ == 0) {
            OnxLog(ONXLOG_TRACE, "%s CB start pl=0x%08X", kFn, id);
            const uint32_t answer = static_cast<uint32_t>(callback_(kReasonNoPage, id, 0, 0, 0));
            const uint32_t code = answer & kLow12;
            OnxLog(HostAnswerLevel(code), "%s CB end pl=0x%08X rc=0x%08X", kFn, id, answer);
            if (code >= 16) {
                uint32_t expected = 0;
                hostEndCode_.compare_exchange_strong(expected, kHostEndBase + code);
            }
        }
        if (serialNewPage_) plat::LeaveCriticalSection(&newPageLock_);
        inCallbackThreads_ = 0;
        // The host's end of pages concerns every worker; otherwise this
        // worker goes on (the pages it added woke workers to take them).
        if (hostEndCode_ != 0) NotifyAll();
        else NotifyProgress();

        const uint32_t hostEnd = hostEndCode_;
        if (hostEnd == 0) {
            leavePages = IdleWorkersTakeNewPages();
            continue;
        }
        seen = ChangeCount();
        // An error set since the loop's test (another worker's page-done
        // call failed during the host call) is counted before `seen`, and
        // the workers that could count a change after it may all be gone.
        if (PipelineError() != 0) continue;
        bool onlyWaiting = true;
        bool frontDone = false;
        {
            ListLock lock(*this);
            for (Page* page : pages_) {
                if (!page) continue;
                const int8_t phase = page->Phase();
                // A page a worker still holds is not waiting, whatever phase
                // its unit has already given it.
                if ((phase != ONXIP_PHASE_WAIT_NEXT && phase != ONXIP_PHASE_WAIT_SPLIT) || page->run.busy)
                    onlyWaiting = false;
            }
            frontDone = !pages_.empty() && pages_.front() && pages_.front()->Phase() == ONXIP_PHASE_DONE &&
                        !pages_.front()->run.busy;
        }
        if (onlyWaiting) {
            // At the normal end the last page waiting for a next one is
            // released and taken before the end is published: once the
            // pipeline error is set, another worker's page-done call finishes
            // a waiting front page as it is, without its units' second run.
            if (!*out && hostEnd == kNormalEnd) {
                status = GetNewPage(out);
                statusFromSearch = status != ONXIP_OK;
            }
            uint32_t expected = 0;
            pipelineError_.compare_exchange_strong(expected, hostEnd);
            endOfPages_ = true;
            NotifyAll();
            break;
        }
        // Finished pages at the front that no worker is handing out (a unit
        // took charge of their phase) go to the host from here.
        if (frontDone) CallbackEnd();
        // The pages still in work end in other workers, which count the
        // change when they let them go.
        WaitForChange(seen, false);
    }

    // A worker that leaves with a page while no worker asks the host hands
    // the wake on: the next waiting worker asks the host or takes a page of
    // its own. A worker in the host call goes on by itself after it.
    if (*out && inCallbackThreads_ == 0) NotifyChange();
    int32_t result = ONXIP_OK;
    if (statusFromSearch) result = status;
    else if (!*out) result = static_cast<int32_t>(PipelineError() & kLow12);
    plat::EnterCriticalSection(&threadLock_);
    --waitingThreads_;
    plat::LeaveCriticalSection(&threadLock_);
    return result;
}

int32_t Pipeline::GetNewPage(Page** out) {
    static const char* const kFn = "Pipeline::GetNewPage";
    *out = nullptr;
    Page* taken = nullptr;
    {
        ListLock lock(*this);
        bool again = true;
        while (again) {
            again = false;
            waitNextCount_ = waitSplitCount_ = 0;
            // Unfilled split pages that reached the front are dropped.
            while (!pages_.empty()) {
                Page* front = pages_.front();
                if (front && (front->Phase() != ONXIP_PHASE_WAIT_SPLIT || front->run.busy)) break;
                pages_.pop_front();
                if (front) DropPage(core, front, kFn);
            }
            for (size_t i = 0; i < pages_.size(); ++i) {
                Page* page = pages_[i];
                if (!page) continue;
                const int8_t phase = page->Phase();
                if (phase == ONXIP_PHASE_WAIT_NEXT) {
                    ++waitNextCount_;
                } else if (phase == ONXIP_PHASE_WAIT_SPLIT) {
                    ++waitSplitCount_;
                } else if (phase == ONXIP_PHASE_WAIT && !page->run.busy) {
                    page->SetPhase(ONXIP_PHASE_PROC, kFn);
                    page->run.busy = 1;
                    page->run.workerThread = plat::GetCurrentThreadId();
                    taken = page;
                    break;
                } else if (phase == ONXIP_PHASE_GONE && !page->run.busy) {
                    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(i));
                    DropPage(core, page, kFn);
                    again = true;
                    break;
                }
            }
            if (taken || again) continue;
            if (hostEndCode_ != 0 && !pages_.empty()) {
                Page* last = pages_.back();
                if (pages_.size() == 2 && last && PipelineRunIsDummy(last)) last = pages_.front();
                if (last && last->Phase() == ONXIP_PHASE_WAIT_NEXT && !last->run.busy) {
                    last->run.nextFlags |= kNextFlagReleased;
                    // The page's state flags tell its units that no other side comes.
                    last->record.word88 |= kNextFlagReleased;
                    last->SetPhase(ONXIP_PHASE_WAIT, kFn);
                    again = true;
                }
            }
        }
    }
    if (!taken) return ONXIP_OK;
    *out = taken;
    // Splitting creates a page through the core, which may wait for a free
    // page slot: it runs without the list lock.
    return SplitPage(taken);
}

int32_t Pipeline::SplitPage(Page* page) {
    static const char* const kFn = "Pipeline::SplitPage";
    if (page->run.splitChild || page->run.splitCount || PipelineRunIsDummy(page)) return ONXIP_OK;
    const bool back = page->record.side == 1;
    if (!(back ? backSplit_ : frontSplit_)) return ONXIP_OK;
    uint32_t newId = 0;
    int32_t rc = core->CreatePage(&newId);
    if (rc == ONXIP_OK) {
        ListLock lock(*this);
        Page* split = nullptr;
        rc = CheckPageId(*core, newId, kFn, &split);
        if (rc == ONXIP_OK) rc = Page::Copy(split, page);
        if (rc == ONXIP_OK) {
            page->record.pipelineWord100 = newId;
            page->run.splitCount = 1;
            split->run.splitCount = 0;
            // The record's split count (byte 71): the split unit cuts the
            // page it finds at 1, and the host reads it as "more pages of
            // this sheet follow".
            page->record.morePagesFollow = 1;
            split->record.morePagesFollow = 0;
            split->run.splitChild = 1;
            split->run.busy = 0;
            split->record.pipelineWord96 = page->id;
            split->pipeline = this;
            split->SetPhase(ONXIP_PHASE_WAIT_SPLIT, kFn);
            rc = InsertPage(page, split);
        }
        if (rc != ONXIP_OK && split) {
            split->pipeline = nullptr;
            split->SetPhase(ONXIP_PHASE_NONE, kFn);
            core->DeletePage(newId);
        }
    }
    if (rc != ONXIP_OK) {
        // The page is processed unsplit and carries the failure, so that it
        // still reaches the host and the run ends with the error.
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X ec=0x%08X", kFn, page->id, static_cast<uint32_t>(rc));
        page->run.splitError = static_cast<uint32_t>(rc);
    }
    return ONXIP_OK;
}

int32_t Pipeline::CallbackEnd() {
    static const char* const kFn = "Pipeline::CallbackEnd";
    int32_t answer = 0;
    Page* offered = nullptr;
    while (!endCallbackStopped_) {
        if (serialPageDone_) plat::EnterCriticalSection(&pageDoneLock_);
        // Another worker's host call may have stopped the hand-over meanwhile.
        if (endCallbackStopped_) {
            if (serialPageDone_) plat::LeaveCriticalSection(&pageDoneLock_);
            break;
        }
        Page* front = nullptr;
        {
            ListLock lock(*this);
            while (!pages_.empty()) {
                Page* f = pages_.front();
                if (f && (f->Phase() != ONXIP_PHASE_GONE || f->run.busy)) break;
                pages_.pop_front();
                if (f) DropPage(core, f, kFn);
            }
            if (pages_.empty()) {
                OnxLog(ONXLOG_TRACE, "%s pl=0x%08X page=NULL", kFn, id);
                if (serialPageDone_) plat::LeaveCriticalSection(&pageDoneLock_);
                return answer;
            }
            front = pages_.front();
            OnxLog(ONXLOG_TRACE, "%s pl=0x%08X page=0x%08X phase=%s", kFn, id, front->id, PhaseName(front->Phase()));
            const uint32_t plError = PipelineError();
            // An unfilled split page is never finished this way: it has no
            // image of its own and is dropped at the front instead.
            if ((plError & kLow12) > 16 && front->Phase() < ONXIP_PHASE_PROC &&
                front->Phase() != ONXIP_PHASE_WAIT_SPLIT && !front->run.busy) {
                front->SetPhase(ONXIP_PHASE_DONE, kFn);
                if ((front->record.resultCode & kLow12) < 16) front->record.resultCode = plError;
            }
            // The host is offered each front page once per call: a host
            // that leaves it in the list gets it offered again later.
            if (front->Phase() != ONXIP_PHASE_DONE || front->run.busy || front == offered) {
                if (serialPageDone_) plat::LeaveCriticalSection(&pageDoneLock_);
                return answer;
            }
        }
        offered = front;
        const uint32_t pageId = front->id;
        OnxLog(ONXLOG_TRACE, "%s CB start pl=0x%08X page=0x%08X", kFn, id, pageId);
        answer = callback_(kReasonPageDone, id, 0, 0, 0);
        const uint32_t code = static_cast<uint32_t>(answer) & kLow12;
        OnxLog(HostAnswerLevel(code), "%s CB end pl=0x%08X page=0x%08X ec=0x%08X", kFn, id, pageId,
               static_cast<uint32_t>(answer));
        // The stop is recorded before the lock is let go, so that no other
        // worker hands the host a page after its error.
        if (code >= 16 && code != kHostNoMorePages) {
            SetPipelineError(kHostDoneErrorBase + code);
            endCallbackStopped_ = true;
        }
        if (serialPageDone_) plat::LeaveCriticalSection(&pageDoneLock_);
    }
    return answer;
}

}  // namespace onxip::core
