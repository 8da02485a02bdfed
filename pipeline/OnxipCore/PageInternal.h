// What the page files share: the page lock guard and the page id check.
#pragma once

#include "pipeline/OnxipCore/CoreInternal.h"

#include <cstdint>

namespace onxip::core {

class Page;

// Holds the core's page lock for a scope; Release and Take let a wait run
// without it.
class PageLock {
public:
    explicit PageLock(Core& core) : core_(core) { Take(); }
    ~PageLock() {
        if (held_) plat::LeaveCriticalSection(&core_.pageLock);
    }
    PageLock(const PageLock&) = delete;
    PageLock& operator=(const PageLock&) = delete;
    void Take() {
        plat::EnterCriticalSection(&core_.pageLock);
        held_ = true;
    }
    void Release() {
        plat::LeaveCriticalSection(&core_.pageLock);
        held_ = false;
    }

private:
    Core& core_;
    bool held_ = false;
};

// Checks a page id under the page lock. 0 with the page, or 37 (logged).
int32_t CheckPageId(const Core& core, uint32_t page, const char* caller, Page** out);

}  // namespace onxip::core
