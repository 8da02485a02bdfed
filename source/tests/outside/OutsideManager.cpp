/*
 * Plays the application and its data source manager for a TWAIN source loaded at run time: it
 * hands the source memory functions and a message entry, then passes triplets straight to its
 * DS_Entry. Load fills the source's identity, which Open reads to decide whether to offer the
 * entry points, so Load must succeed before Open. Messages travel the other way, through a queue
 * that WaitMessage drains. That queue and the memory bookkeeping are process-wide, each behind its
 * own mutex, because the plain function pointers given to the source carry no Manager.
 */
#include "source/tests/outside/OutsideManager.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace outside {

namespace {

// ---- memory ----

struct MemoryState {
    std::mutex lock;
    bool counting = false;
    bool failLock = false;
    std::unordered_set<void*> blocks;
    MemoryCounts counts;
};

MemoryState& Mem() {
    static MemoryState state;
    return state;
}

// True when the handle is one of ours; counts a wrong-side call otherwise.
bool Known(MemoryState& m, void* handle) {
    // The caller must hold m.lock, since both the set and the counter are touched here.
    if (m.blocks.count(handle) != 0) return true;
    ++m.counts.wrongSide;
    return false;
}

// ---- messages the source sends through the manager ----

struct Messages {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<TW_UINT16> queue;
};

Messages& Queue() {
    static Messages messages;
    return messages;
}

// The manager's entry as the source reaches it: DAT_NULL messages for the
// application are queued; nothing else is served.
TW_UINT16 ManagerEntry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void*) {
    if (dg != DG_CONTROL || dat != DAT_NULL) return TWRC_FAILURE;
    Messages& q = Queue();
    {
        std::lock_guard<std::mutex> g(q.lock);
        q.queue.push_back(msg);
    }
    // Notified after the lock is released, so a woken waiter does not run straight into a held
    // mutex.
    q.arrived.notify_all();
    return TWRC_SUCCESS;
}

void SetName(char* field, const char* text) {
    std::memset(field, 0, sizeof(TW_STR32));
    // The field was zeroed first and the last two bytes are left out of the copy, so a longer text
    // is cut and still ends in a zero.
    std::strncpy(field, text, sizeof(TW_STR32) - 2);
}

}  // namespace

TW_HANDLE AppAlloc(TW_UINT32 size) {
    void* block = std::calloc(size, 1);
    MemoryState& m = Mem();
    std::lock_guard<std::mutex> g(m.lock);
    // A failed allocation is neither registered nor counted.
    if (m.counting && block) {
        m.blocks.insert(block);
        ++m.counts.allocated;
    }
    return block;
}

void AppFree(TW_HANDLE handle) {
    MemoryState& m = Mem();
    {
        std::lock_guard<std::mutex> g(m.lock);
        if (m.counting && (handle == nullptr || !Known(m, handle))) return;
        // Unregistered before the memory is released: once freed, the address could be given to
        // another thread's AppAlloc, and a later erase would drop that new block's entry.
        m.blocks.erase(handle);
    }
    std::free(handle);
}

TW_MEMREF AppLock(TW_HANDLE handle) {
    MemoryState& m = Mem();
    std::lock_guard<std::mutex> g(m.lock);
    // Tested before failLock, so a foreign handle is counted even while locks are set to fail.
    if (m.counting && !Known(m, handle)) return nullptr;
    return m.failLock ? nullptr : handle;
}

void AppUnlock(TW_HANDLE handle) {
    MemoryState& m = Mem();
    std::lock_guard<std::mutex> g(m.lock);
    if (m.counting) Known(m, handle);
}

void UseCountingMemory(bool counting) {
    MemoryState& m = Mem();
    std::lock_guard<std::mutex> g(m.lock);
    m.counting = counting;
    // Blocks allocated before the switch become unknown: with counting on, freeing one is refused
    // and counted as wrong-side.
    m.blocks.clear();
    m.counts = MemoryCounts{};
}

void UseFailingLock(bool failing) {
    MemoryState& m = Mem();
    std::lock_guard<std::mutex> g(m.lock);
    m.failLock = failing;
}

MemoryCounts CountedMemory() {
    MemoryState& m = Mem();
    std::lock_guard<std::mutex> g(m.lock);
    MemoryCounts c = m.counts;
    // The live figure is taken from the set at each call. Two blocks allocated and one of them
    // freed twice give allocated 2, live 1, wrongSide 1.
    c.live = m.blocks.size();
    return c;
}

// ---- the manager ----

Manager::Manager() {
    app_.Id = 1;
    app_.Version.MajorNum = 3;
    app_.Version.MinorNum = 1;
    app_.ProtocolMajor = 2;
    app_.ProtocolMinor = 4;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    SetName(app_.Manufacturer, "Someone Else");
    SetName(app_.ProductFamily, "Scanning");
    SetName(app_.ProductName, "Outside Application");
    std::lock_guard<std::mutex> g(Queue().lock);
    // The queue outlives any one Manager, so messages left by an earlier one are dropped here.
    Queue().queue.clear();
}

Manager::~Manager() { Unload(); }

bool Manager::Load(const std::string& path, std::string& error) {
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) {
        const char* why = dlerror();
        error = why ? why : "dlopen failed";
        return false;
    }
    entry_ = reinterpret_cast<DSENTRYPROC>(dlsym(module_, "DS_Entry"));
    if (!entry_) {
        error = "no DS_Entry in " + path;
        return false;
    }
    // Listing sources, the manager asks each for its identity.
    if (entry_(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source_) != TWRC_SUCCESS) {
        error = "the source gave no identity";
        return false;
    }
    return true;
}

TW_UINT16 Manager::Open() {
    source_.Id = 2;
    if (source_.SupportedGroups & DF_DS2) {
        TW_ENTRYPOINT ep{};
        ep.Size = sizeof ep;
        ep.DSM_Entry = &ManagerEntry;
        ep.DSM_MemAllocate = &AppAlloc;
        ep.DSM_MemFree = &AppFree;
        ep.DSM_MemLock = &AppLock;
        ep.DSM_MemUnlock = &AppUnlock;
        // Sent before MSG_OPENDS so the source already has the memory functions and message entry
        // when it opens; a refusal ends the open here.
        const TW_UINT16 rc = entry_(&app_, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
        if (rc != TWRC_SUCCESS) return rc;
    }
    const TW_UINT16 rc = entry_(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
    open_ = rc == TWRC_SUCCESS;
    return rc;
}

TW_UINT16 Manager::Close() {
    if (!open_) return TWRC_FAILURE;
    // Cleared before the call, so a source that refuses to close is not asked again by Unload.
    open_ = false;
    return entry_(&app_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
}

void Manager::Unload() {
    // Closing comes before dlclose because entry_ points into the module. Resetting both pointers
    // afterwards lets the destructor follow an explicit Unload harmlessly.
    if (open_) Close();
    if (module_) dlclose(module_);
    module_ = nullptr;
    entry_ = nullptr;
}

TW_UINT16 Manager::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return entry_ ? entry_(&app_, dg, dat, msg, data) : TW_UINT16{TWRC_FAILURE};
}

TW_UINT16 Manager::ConditionCode() {
    TW_STATUS status{};
    if (Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) return 0xFFFF;
    return status.ConditionCode;
}

bool Manager::WaitMessage(TW_UINT16* msg, int timeoutMs) {
    Messages& q = Queue();
    std::unique_lock<std::mutex> g(q.lock);
    // The predicate covers a message queued before the wait began and spurious wake-ups. On a
    // timeout *msg is left untouched; otherwise one message is taken, oldest first.
    if (!q.arrived.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return !q.queue.empty(); })) return false;
    *msg = q.queue.front();
    q.queue.pop_front();
    return true;
}

}  // namespace outside
