// What the run files of a pipeline share: the list lock and the error-code
// forms of the run.
#pragma once

#include "pipeline/OnxipCore/CoreInternal.h"
#include "pipeline/OnxipCore/Pipeline.h"

#include <cstdint>

namespace onxip::core {

// Holds the core's page lock and then the pipeline's page lock: every change
// of the page list and every phase change the pipeline makes runs under
// both, so that the phase a unit writes through the page-data calls (under
// the core's lock) and the list are seen together. The core's lock always
// comes first.
class ListLock {
public:
    explicit ListLock(Pipeline& p) : p_(p) { Take(); }
    ~ListLock() {
        if (held_) Release();
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    void Take() {
        plat::EnterCriticalSection(&p_.core->pageLock);
        plat::EnterCriticalSection(&p_.pageLock_);
        held_ = true;
    }
    void Release() {
        plat::LeaveCriticalSection(&p_.pageLock_);
        plat::LeaveCriticalSection(&p_.core->pageLock);
        held_ = false;
    }

private:
    Pipeline& p_;
    bool held_ = false;
};

inline constexpr uint32_t kLow12 = 0xFFF;
inline constexpr uint32_t kHostEndBase = 0x1000;      // + host answer to reason 1
inline constexpr uint32_t kHostUnitErrorBase = 0x2000; // (ip << 16) | base | host answer to reason 2 or 4
inline constexpr uint32_t kUnitErrorBase = 0x3000;     // (ip << 16) | base | unit status
inline constexpr uint32_t kNoGrayError = 0x4022;
inline constexpr uint32_t kHostDoneErrorBase = 0x5000; // + host answer to reason 5
inline constexpr uint32_t kNormalEnd = 0x1011;
inline constexpr uint32_t kFinishedOrder = 0xFFFFFF;

// Page flag bits the pipeline keeps in the record's flags word.
inline constexpr uint32_t kPageFlagDummy = 1u << 0;
inline constexpr uint32_t kPageFlagColorFreed = 1u << 30;
inline constexpr uint32_t kPageFlagCopiesMade = 1u << 31;

// The pipeline time stamps of a page (record timing block).
inline constexpr int kStampAdded = 0;
inline constexpr int kStampTaken = 1;
inline constexpr int kStampProcStart = 2;
inline constexpr int kStampProcEnd = 3;

// Host callback reasons.
inline constexpr uint32_t kReasonNoPage = 1;
inline constexpr uint32_t kReasonBeforeUnit = 2;
inline constexpr uint32_t kReasonAfterUnit = 4;
inline constexpr uint32_t kReasonPageDone = 5;

// The log level of a host answer: 4 below 16 and for 17, else 1.
inline uint32_t HostAnswerLevel(uint32_t code) {
    return (code < 16 || code == 17) ? 0x4u : 0x1u;
}

// The worker priority a priority setting gives: -2 lowest, -1 below normal,
// 1 above normal, anything else (0 and 2 included) highest; 0xFF counts as -1.
// Levels: -2 lowest, -1 below normal, 1 above normal, 2 highest.
int WorkerPriorityLevel(int8_t setting);

}  // namespace onxip::core
