// The per-thread item table: 16 entries of a thread id and 8 items, handed
// out to threads on first use and cleared only as a whole.
#include "pipeline/OnxipCommon/Internal.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <mutex>

using namespace onxip::common;

namespace {

constexpr int kThreadEntries = 16;
constexpr int kItemsPerThread = 8;
constexpr int32_t kTableId = 1;

struct ThreadEntry {
    uint32_t threadId;
    uint32_t items[kItemsPerThread];
};

struct ThreadTable {
    // The lock lives as long as the process: threads may still ask for
    // items while another unloads, so it is never deleted.
    std::mutex lock;
    ThreadEntry entries[kThreadEntries]{};
};

ThreadTable& Table() {
    static ThreadTable* table = new ThreadTable;
    return *table;
}

}  // namespace

int32_t OnxipCommonThrLoadLibrary() {
    Table();
    return ONXIP_OK;
}

int32_t OnxipCommonThrUnloadLibrary() { return ONXIP_OK; }

int32_t OnxipCommonInitThrTable(int32_t id) {
    if (id != kTableId) return ONXIP_ERR_INVALID_ARG;
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    for (auto& e : t.entries) e = ThreadEntry{};
    return ONXIP_OK;
}

int32_t OnxipCommonGetThrItem(int32_t id, int32_t index, uint32_t** item) {
    static const char* const kFn = "OnxipCommonGetThrItem";
    EnsureInUse();
    if (!item) return ONXIP_ERR_INVALID_ARG;
    *item = nullptr;
    if (id != kTableId) {
        OnxLog(ONXLOG_UNEXPECTED, "%s ID id=%d", kFn, id);
        return ONXIP_ERR_INVALID_ARG;
    }
    if (index < 0 || index >= kItemsPerThread) {
        OnxLog(ONXLOG_UNEXPECTED, "%s MAX id=%d idx=%d", kFn, id, index);
        return ONXIP_ERR_INVALID_ARG;
    }
    const uint32_t self = ThreadId();
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    ThreadEntry* mine = nullptr;
    ThreadEntry* firstFree = nullptr;
    for (auto& e : t.entries) {
        if (e.threadId == self) {
            mine = &e;
            break;
        }
        if (e.threadId == 0 && !firstFree) firstFree = &e;
    }
    if (!mine) {
        if (!firstFree) {
            OnxLog(ONXLOG_ERROR, "%s Too-many", kFn);
            return ONXIP_ERR_INVALID_ARG;
        }
        mine = firstFree;
        mine->threadId = self;
    }
    *item = &mine->items[index];
    return ONXIP_OK;
}
