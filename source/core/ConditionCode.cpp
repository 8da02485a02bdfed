// Per-thread condition codes under one process-wide lock.
#include "source/core/ConditionCode.h"

#include "platform/kernel/Thread.h"
#include "platform/twain/Twain.h"

#include <mutex>

namespace twsource {
namespace {

// Recursive, as a critical section is: a caller holding LockConditionCode
// may still store or read codes.
std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
}

// How often the calling thread holds the lock through LockConditionCode, so
// that an unlock without a lock is ignored rather than undefined.
thread_local int t_lockDepth = 0;

}  // namespace

ThreadConditionCodeMap& ThreadConditionCodes() {
    // Exists before the first data-source object uses it.
    static ThreadConditionCodeMap map;
    return map;
}

uint32_t ConditionCodeThreadKey() { return plat::GetCurrentThreadId(); }

void setConditionCode(short code) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    ThreadConditionCodes()[ConditionCodeThreadKey()] = static_cast<uint16_t>(code);
}

short getConditionCode() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    const auto& map = ThreadConditionCodes();
    auto it = map.find(ConditionCodeThreadKey());
    return it == map.end() ? 0 : static_cast<short>(it->second);
}

void deleteThreadConditionCode() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    ThreadConditionCodes().erase(ConditionCodeThreadKey());
}

void LockConditionCode(bool) {
    Lock().lock();
    ++t_lockDepth;
}

void UnLockConditionCode() {
    if (t_lockDepth == 0) return;
    --t_lockDepth;
    Lock().unlock();
}

bool writeConditionCodeToStatus(void* status) {
    if (!status) return false;
    static_cast<TW_STATUS*>(status)->ConditionCode = static_cast<TW_UINT16>(getConditionCode());
    return true;
}

}  // namespace twsource
