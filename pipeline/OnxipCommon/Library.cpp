// Library life of OnxipCommon: the use count, the copy of the core's service
// table, and what happens when the library is loaded into and unloaded from
// the process.
#include "pipeline/OnxipCommon/Internal.h"
#include "pipeline/include/OnxipCommon.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Thread.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace onxip::common {

namespace {

struct LibraryState {
    std::mutex lifeLock;             // serialises start and end of the registry
    std::atomic<int> useCount{0};    // OnxipCommonInit calls not yet matched by OnxipCommonTerm
    std::atomic<bool> haveCoreFuncs{false};
    OnxipCoreFuncs coreFuncs{};
    std::string moduleFileName;
};

// Never destroyed: other modules may still call in while the process ends.
LibraryState& SharedLibraryState() {
    static LibraryState* state = new LibraryState;
    return *state;
}

// Called with lifeLock held.
void StartLocked(LibraryState& s) {
    StartRegistry();
    s.useCount.store(1, std::memory_order_release);
}

}  // namespace

void EnsureInUse() {
    auto& s = SharedLibraryState();
    if (s.useCount.load(std::memory_order_acquire) > 0) return;
    std::lock_guard<std::mutex> g(s.lifeLock);
    if (s.useCount.load(std::memory_order_relaxed) <= 0) StartLocked(s);
}

const OnxipCoreFuncs* CoreFuncs() {
    auto& s = SharedLibraryState();
    return s.haveCoreFuncs.load(std::memory_order_acquire) ? &s.coreFuncs : nullptr;
}

const std::string& ModuleFileName() { return SharedLibraryState().moduleFileName; }

uint32_t ThreadId() { return plat::GetCurrentThreadId(); }

namespace {

// The module's own path, taken when the library is loaded; and at unload
// the registry ends when the library is still in use.
[[gnu::constructor]] void OnLoad() {
    std::string path = plat::ThisModulePath();
    if (path.size() > plat::MAX_PATH) path.resize(plat::MAX_PATH);
    SharedLibraryState().moduleFileName = path;
}

[[gnu::destructor]] void OnUnload() {
    auto& s = SharedLibraryState();
    std::lock_guard<std::mutex> g(s.lifeLock);
    if (s.useCount.load() > 0) {
        s.useCount.fetch_sub(1);
        EndRegistry();
    }
}

}  // namespace

}  // namespace onxip::common

using namespace onxip::common;

int32_t OnxipCommonInit(const OnxipCoreFuncs* coreFuncs) {
    auto& s = SharedLibraryState();
    std::lock_guard<std::mutex> g(s.lifeLock);
    if (s.useCount.load() <= 0) {
        StartRegistry();
        s.useCount.store(0);
    }
    s.useCount.fetch_add(1, std::memory_order_acq_rel);
    if (coreFuncs) {
        s.haveCoreFuncs.store(false, std::memory_order_release);
        std::memcpy(&s.coreFuncs, coreFuncs, kOnxipCoreFuncsSize);
        s.haveCoreFuncs.store(true, std::memory_order_release);
    }
    return ONXIP_OK;
}

int32_t OnxipCommonTerm(uint32_t force) {
    auto& s = SharedLibraryState();
    std::lock_guard<std::mutex> g(s.lifeLock);
    if (s.useCount.load() <= 0) return ONXIP_OK;
    const int left = s.useCount.fetch_sub(1) - 1;
    if (left == 0 || (force & 0xFF) != 0) {
        // A forced end leaves the library not in use, so that the next call
        // sets the registry up again instead of using an ended one.
        s.useCount.store(0);
        // The core's table points into the core, which may be unloaded next.
        s.haveCoreFuncs.store(false, std::memory_order_release);
        EndRegistry();
    }
    return ONXIP_OK;
}
