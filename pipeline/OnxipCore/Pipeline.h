// A pipeline of the core: its parameter record, the plug-ins it uses, the
// sorted unit table, the 18 parameter blocks (stream x side x image kind),
// its settings files and its run state.
#pragma once

#include "pipeline/include/OnxipRecords.h"
#include "platform/kernel/Sync.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace onxip::core {

class Core;
class Page;
class IpProcOnxa;  // a worker's runner process and its pipe, kept with the runner code

inline constexpr int kMaxThreads = 16;
inline constexpr int kIpProcSlots = 16;

// One slot of the runner table: a worker's runner and the worker's thread id.
struct IpProcSlot {
    IpProcOnxa* proc = nullptr;
    uint32_t threadId = 0;
};

// The run's page-processing statuses (low 12 bits of a status count).
inline constexpr int32_t kStatusStopPage = 2;    // stop the units on this page
inline constexpr int32_t kStatusMemoryStop = 3;  // page back to Wait, worker stops
inline constexpr int32_t kStatusUnitPhase = 4;   // a unit has taken charge of the phase
inline constexpr int32_t kHostNoMorePages = 17;  // host answer: no more pages

inline constexpr int kParamBlocks = 18;
inline constexpr uint32_t kDefaultStackSize = 1048576;
inline constexpr int32_t kDefaultPreviewMaxSize = 32760;

class Pipeline {
public:
    explicit Pipeline(Core* core);
    // Frees the tables and lets go of the plug-ins.
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // ---- Parameter record. 35 null, 33 wrong size, else 0.
    int32_t SetParam(const OnxipPipelineParam* param);
    int32_t GetParam(OnxipPipelineParam* param) const;

    // ---- Ext-info: the stream, side and kinds later parameter calls use.
    // 0, or 35 when a field is out of range.
    static int32_t CheckParamExtinfo(const OnxipIpunitExtInfo& ext);
    void SetIpunitParamExtInfo(const OnxipIpunitExtInfo& ext) { extInfo_ = ext; }
    int32_t GetIpunitParamExtInfo(OnxipIpunitExtInfo* ext) const;

    // ---- Tables.
    int32_t SetTables();
    int32_t SortOrders();
    void SortParams();
    int32_t SetOrderDropout();
    int32_t CopyBaseBlock();
    int32_t SetIpcodeFlags(uint32_t ip, uint32_t flags);
    int32_t SetIpcodeOrder(uint32_t ip, uint32_t order);
    // Sets or reads a unit parameter; ext null takes the current ext-info.
    // 0, 33 wrong structure size, 34 no memory, 35 bad ext-info, ip code or
    // id, 36 not settable, out of range or no data.
    int32_t SetIpunitParam(const OnxipIpunitExtInfo* ext, uint32_t ip, uint32_t id, const OnxipParamEntry* value);
    int32_t SetIpunitParamIdx(const OnxipParamEntry* value, int index, const OnxipIpunitExtInfo& ext);
    int32_t GetIpunitParam(const OnxipIpunitExtInfo* ext, uint32_t ip, uint32_t id, OnxipParamEntry* out) const;
    int32_t GetIpunitParamIdx(const OnxipIpunitExtInfo& ext, int index, OnxipParamEntry* out) const;

    // ---- Settings files.
    // Reads the default file (name without extension, wildcards allowed;
    // empty: "OnxipDefault*"), then the user files. 0, 39, 44 or a table error.
    int32_t LoadSettings(const std::string& name);
    // Reads one user file (full path). 0 or 44.
    int32_t LoadUserSettings(const std::string& path);
    // Applies one line of either kind of file. 0, 43 or the setter's error.
    int32_t LoadSettingsSub(const OnxipIpunitExtInfo& ext, const std::vector<std::string>& tokens);

    // ---- Run: the page list (PipelineRun.cpp).
    // Appends a page with phase Wait. 0; 35 null or no image (and not a
    // dummy page); 39 in a phase other than None or already owned.
    int32_t AddPage(Page* page);
    // Puts newPage directly behind page. 0, or 1793 when page is not listed.
    int32_t InsertPage(Page* page, Page* newPage);
    // Takes the front page when it is Done. 0; 35 null out; 17 none ready.
    int32_t GetPage(Page** page);
    // Takes the page out of the list. 0; 35 null; 49 another pipeline's.
    // The caller holds the core's page lock.
    int32_t DeletePage(Page* page);
    // Deletes every listed page through the core.
    void DeleteAllPages();
    // Counts the listed pages up to the given one in phases 1-4 whose
    // progress order is not above order. 0; 35 null out.
    int32_t CountupPages(uint32_t pageId, uint32_t order, uint32_t* count);
    // Runs the pipeline until its workers end; the run's first error (0x1011
    // for a normal end of pages).
    int32_t Start();
    // The worker of one thread (run by SysDep::StartThread). 0.
    int32_t WorkerMain();
    // Non-zero while a run is under way (refuses record and setting changes).
    int ThreadNum() const;
    // Marks the pipeline running; false when it already runs.
    bool BeginRun() {
        bool idle = false;
        return running_.compare_exchange_strong(idle, true);
    }
    void EndRun() {
        threadCount_ = 0;
        running_ = false;
    }
    void SetCallback(OnxipHostCallback callback) { callback_ = callback; }
    // Counts a change of the run up that may give a waiting worker work (a
    // page added, inserted, deleted or let go, a phase the page search acts
    // on) and wakes one worker that waits for one (every one while a worker
    // waits for the run's last pages). The waiting workers all look at the
    // same state, so one of them is enough: one that finds nothing to do
    // leaves the others asleep, one that takes the work wakes the next.
    // Callable under the page lock.
    void NotifyChange();
    // Counts a change that gives an idle worker nothing to do (a page taken,
    // finished or handed out, the host call left while its caller goes on):
    // it wakes only the workers that wait for the run's last pages.
    void NotifyProgress();
    // The same, waking every waiting worker: the run ends or fails.
    void NotifyAll();

    // ---- Page processing (PageProcessing.cpp).
    // Runs the units on a page a worker has taken; the status of its last step.
    int32_t ConvertPage(Page* page);
    // Makes a stream's grey image through the colour-dropout unit. 42 no
    // owner or no dropout unit, 35 null page, 1 no conversion wanted, else
    // the unit's status.
    static int32_t CreateGrayImage(Page* page, uint32_t stream, bool force);
    // The scan kind the host should ask for: 0x04 colour or 0x08 grey. 0.
    int32_t AcceptableImageKind(uint32_t* mask);

    // ---- Runner processes (defined with the runner code). The table is
    // guarded by runnerLock.
    int32_t GetIpProc(IpProcOnxa** proc);
    void KillIpProc();
    void KillAllIpProc();
    IpProcSlot ipProcs[kIpProcSlots];
    plat::CRITICAL_SECTION runnerLock;

    // ---- Read access for the core and for tests of the tables.
    uint32_t id = 0;
    uint32_t serial = 0;
    Core* core = nullptr;
    uint32_t Flags() const { return flags_; }
    const OnxipIpunitEntry* Units() const { return units_; }
    const OnxipIpunitEntry* DropoutUnit() const { return dropoutUnit_; }
    uint32_t UnitCount() const { return tableUnits_; }
    uint32_t ParamCount() const { return tableParams_; }
    uint8_t ThreadCount() const { return threadNum_; }
    int8_t ThreadPriority() const { return threadPriority_; }
    uint32_t StackSize() const { return stackSize_; }
    int32_t PreviewMaxSize() const { return previewMaxSize_; }

private:
    void FreeTables();
    void FreeBlockData(OnxipParamEntry* block);
    // Index of the id in the base block, or -1.
    int FindParam(uint32_t id) const;
    const OnxipParamEntry* BaseBlock() const { return blocks_[0] ? blocks_[0] : params_; }
    int32_t LoadPlugin(const std::string& name);
    int32_t SetPathParam(uint32_t id, const std::string& path, const OnxipIpunitExtInfo& ext);
    int32_t StorePath(OnxipParamEntry* entry, const OnxipParamEntry* value, int index,
                      const OnxipIpunitExtInfo& ext, int kindBlock);
    void StoreScannerName(OnxipParamEntry* entry, const void* data);

    // Record fields.
    uint32_t flags_ = 0;
    uint32_t hostContext_ = 0;
    uint32_t pageDefaults_[4] = {};
    uint8_t side_ = 0xFF;
    uint8_t feed_ = 0;
    int8_t bgColor_ = 0;
    int8_t orientation_ = 0;
    OnxipStreamParam streams_[3] = {{0x10, 0, 3, 1, {0, 0}, 0}, {}, {}};
    uint8_t threadNum_ = 0;
    int8_t threadPriority_ = -1;
    uint32_t stackSize_ = kDefaultStackSize;
    int32_t previewMaxSize_ = kDefaultPreviewMaxSize;
    OnxipIpunitExtInfo extInfo_ = {0, 0, {0, 0}, 0};

    // Plug-ins and tables.
    std::vector<OnxipIpunitInfo> plugins_;
    uint32_t unitCount_ = 0;
    uint32_t paramCount_ = 0;
    uint32_t tableUnits_ = 0;   // entries of the tables as built
    uint32_t tableParams_ = 0;
    OnxipIpunitEntry* units_ = nullptr;
    OnxipParamEntry* params_ = nullptr;
    OnxipParamEntry* blocks_[kParamBlocks] = {};
    OnxipIpunitEntry* dropoutUnit_ = nullptr;

    // Scanner lists of the gray and colour decisions.
    std::vector<std::string> grayDevices_;
    bool grayAllDevices_ = false;
    std::vector<std::string> colorDevices_;
    bool colorAllDevices_ = false;

    // ---- Run.
    int32_t StartThreads();
    void ConvertPages();
    int32_t CallbackNoPage(Page** page);
    int32_t GetNewPage(Page** page);
    int32_t SplitPage(Page* page);
    int32_t CallbackEnd();
    int EffectiveThreadCount() const;
    int WorkersBusy() const;  // running workers not waiting for a page
    void SetPipelineError(uint32_t code);
    uint32_t PipelineError() const { return pipelineError_.load(std::memory_order_acquire); }
    void StampPage(Page* page, int slot);
    // The change count, and the wait until it differs from one seen before
    // the state was looked at (so that no change is missed).
    uint64_t ChangeCount();
    // Counts a change up; whether a worker waits for the run's last pages.
    bool CountChange();
    // `idle`: the waiter has no page and another worker asks the host; it
    // waits for work (a page to take, the caller gone) and counts as a
    // worker that takes the next page added. Otherwise it waits for any
    // change (the run's last pages).
    void WaitForChange(uint64_t seen, bool idle);
    // Whether the idle workers take every page waiting to be taken, so that
    // the worker that asked the host for them may ask for more at once.
    bool IdleWorkersTakeNewPages();

    // Page processing steps.
    void SetupPage(Page* page);
    int32_t ConvertPageLoop(Page* page);
    int32_t SetupPageData(Page* page);
    int32_t ConvertPageCallback(const OnxipIpunitEntry& unit, uint32_t reason, Page* page);
    int32_t ConvertPageProc(Page* page, const OnxipIpunitEntry& unit);
    int32_t CopyImagesForMultiStream(Page* page);
    int32_t FreeColorImage(Page* page);
    void ReduceMemoryUsage(Page* page);
    void CheckIpResults(Page* page);
    int32_t RunUnitForGray(Page* page, uint32_t stream, bool force);
    OnxipIpunitExtInfo UnitExtInfo(const Page* page, int stream) const;
    bool StreamServesPage(int stream, const Page* page) const;
    void SetPageError(Page* page, uint32_t code);

    // Locks: the page list (taken inside the core's page lock), thread
    // counters, host calls of reasons 1 and 5.
    plat::CRITICAL_SECTION threadLock_;
    plat::CRITICAL_SECTION pageLock_;
    plat::CRITICAL_SECTION newPageLock_;
    plat::CRITICAL_SECTION pageDoneLock_;
    void* startEvent_ = nullptr;  // auto-reset
    friend class ListLock;

    std::mutex changeLock_;  // innermost: taken under the page lock, never around it
    std::condition_variable changed_;
    uint64_t changeCount_ = 0;
    int idleWaiters_ = 0;  // workers in an idle WaitForChange
    int endWaiters_ = 0;   // workers in any other WaitForChange

    std::deque<Page*> pages_;  // the ordered page list (entries may be null)
    OnxipHostCallback callback_ = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<int> threadCount_{0};  // workers of this run
    // Counters changed under the thread lock (atomic so that log lines may
    // read them without it).
    std::atomic<uint8_t> runningThreads_{0};
    std::atomic<uint8_t> startedThreads_{0};
    std::atomic<uint8_t> waitingThreads_{0};
    std::atomic<uint8_t> inCallbackThreads_{0};
    std::atomic<uint32_t> pipelineError_{0};
    std::atomic<uint32_t> hostEndCode_{0};
    std::atomic<bool> endOfPages_{false};
    std::atomic<bool> endCallbackStopped_{false};
    bool serialNewPage_ = true;
    bool serialPageDone_ = true;
    bool frontSplit_ = false;
    bool backSplit_ = false;
    uint32_t lastAddedPage_ = 0;
    int waitNextCount_ = 0;
    int waitSplitCount_ = 0;
};

}  // namespace onxip::core
