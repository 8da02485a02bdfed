// The Core object: building and tearing down, the core settings file, the
// pipeline slots and ids, the memory reserve and the memory limits.

#include "pipeline/OnxipCore/CoreInternal.h"
#include "pipeline/OnxipCore/Pipeline.h"
#include "pipeline/OnxipCore/SettingsText.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/kernel/Handle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>

namespace onxip::core {

namespace {

constexpr int kReserveBlocks = 20;
constexpr uint32_t kReserveBlockMB = 200;
// Largest reserve, whatever the memory limits say: a settings file's size
// limit can lower it, never raise it, since the reserve is taken at once.
constexpr uint32_t kReserveCeilingMB = 1024;

// The memory reserve: block addresses and the reserved total in MB.
struct Reserve {
    void* blocks[kReserveBlocks] = {};
    uint32_t totalMB = 0;
};
Reserve g_reserve;

MemLimits g_limits;

// Available physical and commit memory in KB, from /proc/meminfo.
void AvailableMemoryKB(uint32_t* physical, uint32_t* virtualKB) {
    uint64_t available = 0, commitLimit = 0, committed = 0;
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == "MemAvailable:") available = value;
        else if (key == "CommitLimit:") commitLimit = value;
        else if (key == "Committed_AS:") committed = value;
    }
    const uint64_t virt = commitLimit > committed ? commitLimit - committed : 0;
    *physical = available > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(available);
    *virtualKB = virt > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(virt);
}

// Reads the greatest OnxipCore*.onxs of the module folder: LogMask, LogSize.
int32_t LoadCoreSettings() {
    const std::string folder = SysDep::GetModuleFolder();
    const auto names = SysDep::GetFileNames(folder, "OnxipCore*.onxs");
    if (names.empty()) return ONXIP_ERR_SETTINGS_FILE;
    const std::string path = folder + "/" + names.back();
    std::string text;
    if (!ReadSettingsFile(path, &text)) {
        OnxLog(ONXLOG_TRACE, "%s ec=%d onxs=%s", "Core::LoadSettings", ONXIP_ERR_SETTINGS_FILE, path.c_str());
        return ONXIP_ERR_SETTINGS_FILE;
    }
    int errors = 0;
    const bool toEnd = ForEachSettingsLine(text, [&](int lineNo, std::string_view line) {
        const auto pieces = SplitSettingsLine(line);
        if (!ApplyLogSetting(pieces)) {
            OnxLog(ONXLOG_ERROR, "%s file=\"%s\" line=%d", "Core::LoadSettings", path.c_str(), lineNo);
            if (++errors >= 10) return false;
        }
        return true;
    });
    const int32_t result = toEnd ? ONXIP_OK : ONXIP_ERR_SETTINGS;
    OnxLog(ONXLOG_TRACE, "%s ec=%d onxs=%s", "Core::LoadSettings", result, path.c_str());
    return result;
}

// Pages the memory pool keeps blocks for when the page-count check is off,
// and MB when the size check is off (ten A4 colour pages at 600 dpi).
constexpr uint32_t kDefaultPoolPages = 10;
constexpr uint32_t kDefaultPoolMB = 1024;
// Blocks kept for each page: a page in work holds several page-size buffers
// at once (its image, its grey copy, a unit's analysis images and output).
// With one block a page, a colour batch on several workers mapped fresh
// blocks for every page while blocks of other sizes went back.
constexpr uint32_t kPoolBlocksPerPage = 2;

// Bounds the pool of reused page buffers by the memory limits: two blocks
// for each page the host may hold, and no more bytes than the size limit.
void ApplyPoolLimits(const MemLimits& l) {
    const uint32_t pages =
        (l.flags & 1u) && l.countLimit > 0 ? static_cast<uint32_t>(l.countLimit) : kDefaultPoolPages;
    const uint32_t mb = (l.flags & 2u) && l.sizeLimitMB > 0 ? static_cast<uint32_t>(l.sizeLimitMB) : kDefaultPoolMB;
    const uint32_t blocks = pages > UINT32_MAX / kPoolBlocksPerPage ? UINT32_MAX : pages * kPoolBlocksPerPage;
    OnxipCommonSetPoolLimits(blocks, mb);
}

}  // namespace

MemLimits& Limits() { return g_limits; }

Core::Core() {
    g_reserve = Reserve{};
    pageFreedEvent = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, nullptr);
    plat::InitializeCriticalSection(&reserveLock);
    plat::InitializeCriticalSection(&pageLock);
    plat::InitializeCriticalSection(&pluginLock);
    OnxLogInit((SysDep::GetLogFolder() + "/OnxipCore.log").c_str(), 10);
    LoadCoreSettings();
    ApplyPoolLimits(g_limits);
    OnxLog(ONXLOG_TRACE, "Core::Core");
}

Core::~Core() {
    plat::DeleteCriticalSection(&reserveLock);
    plat::DeleteCriticalSection(&pageLock);
    plat::DeleteCriticalSection(&pluginLock);
    if (pageFreedEvent) plat::CloseHandle(pageFreedEvent);
}

bool Core::Teardown() {
    for (Pipeline* p : pipelines) {
        if (p && p->ThreadNum() > 0) {
            OnxLog(ONXLOG_ERROR, "%s Pipeline running pipeline=0x%08X", "Core::~Core", p->id);
            return false;
        }
    }
    // The idle workers end before the plug-ins they ran go.
    workers.Stop();
    for (int i = 0; i < kPipelineSlots; ++i) {
        if (!pipelines[i]) continue;
        OnxLog(ONXLOG_ERROR, "%s mPipelines[%d]=0x%08X", "Core::~Core", i, pipelines[i]->id);
        delete pipelines[i];
        pipelines[i] = nullptr;
    }
    for (int i = 0; i < kPageSlots; ++i) {
        if (!pages[i]) continue;
        OnxLog(ONXLOG_ERROR, "%s mPages[%d]=0x%08X", "Core::~Core", i, PageObjectId(pages[i]));
        DeletePageObject(pages[i]);
        pages[i] = nullptr;
    }
    FreeAllPlugins();
    FreeALotOfMemory();
    OnxipCommonSetPoolLimits(0, 0);  // no core, no pool: its blocks go back
    OnxLogTimeClear();
    OnxLog(ONXLOG_TRACE, "Core::~Core");
    OnxLogTerm();
    return true;
}

int32_t Core::CheckPipelineId(uint32_t pl, Pipeline** pipeline, int* index) const {
    if (pipeline) *pipeline = nullptr;
    const uint32_t idx = pl & 0xFF;
    if (pl == 0) {
        OnxLog(ONXLOG_UNEXPECTED, "%s pl=0x%08X pipeline=0x%08X idx=0x%08X", "Core::CheckPipelineId", pl, 0u, idx);
        return ONXIP_ERR_BAD_ID;
    }
    const int i = static_cast<int>(idx) - 1;
    if (idx < 1 || idx > kPipelineSlots) {
        OnxLog(ONXLOG_UNEXPECTED, "%s NUM pl=0x%08X pipeline=0x%08X idx=0x%08X i=%d", "Core::CheckPipelineId", pl,
               0u, idx, i);
        return ONXIP_ERR_BAD_ID;
    }
    Pipeline* p = pipelines[i];
    if (!p) {
        OnxLog(ONXLOG_UNEXPECTED, "%s ADR pl=0x%08X pipeline=0x%08X idx=0x%08X i=%d", "Core::CheckPipelineId", pl,
               0u, idx, i);
        return ONXIP_ERR_BAD_ID;
    }
    if (p->id != pl) {
        OnxLog(ONXLOG_UNEXPECTED, "%s ID pl=0x%08X pipeline=0x%08X idx=0x%08X i=%d", "Core::CheckPipelineId", pl,
               p->id, idx, i);
        return ONXIP_ERR_BAD_ID;
    }
    if (pipeline) *pipeline = p;
    if (index) *index = i;
    return ONXIP_OK;
}

int32_t Core::CreatePipeline(uint32_t* pl) {
    if (!pl) {
        OnxLog(ONXLOG_ERROR, "%s ec=0x%08X", "Core::CreatePipeline", ONXIP_ERR_INVALID_ARG);
        return ONXIP_ERR_INVALID_ARG;
    }
    *pl = 0;
    int slot = -1;
    for (int i = 0; i < kPipelineSlots && slot < 0; ++i)
        if (!pipelines[i]) slot = i;
    if (slot < 0) {
        OnxLog(ONXLOG_ERROR, "%s num=%d", "Core::CreatePipeline", kPipelineSlots);
        return ONXIP_ERR_TOO_MANY;
    }
    Pipeline* p = new (std::nothrow) Pipeline(this);
    if (!p) {
        OnxLog(ONXLOG_ERROR, "%s new-pipeline ec=0x%08X", "Core::CreatePipeline", ONXIP_ERR_NO_MEMORY);
        return ONXIP_ERR_NO_MEMORY;
    }
    p->serial = ++pipelineSerial;
    p->id = (p->serial << 8) | static_cast<uint32_t>(slot + 1);
    p->core = this;
    pipelines[slot] = p;
    *pl = p->id;
    OnxLog(ONXLOG_TRACE, "%s id=0x%08X", "Core::CreatePipeline", p->id);
    return ONXIP_OK;
}

int32_t Core::DeletePipeline(uint32_t pl) {
    Pipeline* p = nullptr;
    int index = 0;
    const int32_t rc = CheckPipelineId(pl, &p, &index);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s CheckPipelineId pl=0x%08X ec=0x%08X", "Core::DeletePipeline", pl, rc);
        return rc;
    }
    if (p->ThreadNum() > 0) {
        OnxLog(ONXLOG_ERROR, "%s id=0x%08X ThreadNum=%d", "Core::DeletePipeline", pl, p->ThreadNum());
        return ONXIP_ERR_RUNNING;
    }
    pipelines[index] = nullptr;
    delete p;
    // The pool's page buffers stay for the next batch: its pages find their
    // memory already in. They go with the core.
    OnxLog(ONXLOG_TRACE, "%s id=0x%08X", "Core::DeletePipeline", pl);
    return ONXIP_OK;
}

int32_t Core::AllocALotOfMemory(uint32_t sizeMB) {
    if (sizeMB == g_reserve.totalMB) return ONXIP_OK;
    FreeALotOfMemory();
    if (sizeMB == 0) return ONXIP_OK;
    int32_t rc = ONXIP_OK;
    {
        plat::CriticalSectionLock lock(reserveLock);
        uint32_t remaining = sizeMB;
        for (int i = 0; i < kReserveBlocks && remaining > 0; ++i) {
            const uint32_t mb = remaining < kReserveBlockMB ? remaining : kReserveBlockMB;
            void* block = nullptr;
            rc = OnxipCommonAllocMemEx(&block, mb << 20, 0);
            if (rc != ONXIP_OK || !block) {
                OnxLog(ONXLOG_ERROR, "%s no-memory size(MB)=%u adr=0x%p", "Core::AllocALotOfMemory", mb, block);
                if (rc == ONXIP_OK) rc = ONXIP_ERR_NO_MEMORY;
                break;
            }
            std::memset(block, 0x50, static_cast<size_t>(mb) << 20);
            g_reserve.blocks[i] = block;
            g_reserve.totalMB += mb;
            remaining -= mb;
            OnxLog(ONXLOG_ERROR, "%s size(MB)=%u adr=0x%p", "Core::AllocALotOfMemory", mb, block);
        }
    }
    if (rc != ONXIP_OK) FreeALotOfMemory();
    return rc;
}

void Core::FreeALotOfMemory() {
    plat::CriticalSectionLock lock(reserveLock);
    for (int i = 0; i < kReserveBlocks; ++i) {
        if (!g_reserve.blocks[i]) continue;
        OnxLog(ONXLOG_ERROR, "%s adr[%d]=0x%08X", "Core::FreeALotOfMemory", i,
               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g_reserve.blocks[i])));
        OnxipCommonFreeMem(g_reserve.blocks[i]);
        g_reserve.blocks[i] = nullptr;
    }
    // The reserve's blocks are not page buffers: they go back, not to the pool.
    if (g_reserve.totalMB) OnxipCommonFreePool();
    g_reserve.totalMB = 0;
}

uint32_t Core::ReservedMB() const { return g_reserve.totalMB; }

uint32_t Core::ReserveLimitMB() const {
    const MemLimits& l = g_limits;
    uint32_t limit = kReserveCeilingMB;
    if ((l.flags & 2u) && l.sizeLimitMB > 0) limit = std::min(limit, static_cast<uint32_t>(l.sizeLimitMB));
    // Never more than half the memory the machine has free now: the reserve
    // is filled at once, so more would push the system into swapping.
    uint32_t physicalKB = 0, virtualKB = 0;
    AvailableMemoryKB(&physicalKB, &virtualKB);
    if (physicalKB) limit = std::min(limit, physicalKB / 1024 / 2);
    return limit;
}

void Core::SetMemSizeLimits(int32_t flags, int32_t num, int32_t sizeMB, int32_t prm1) {
    MemLimits& l = g_limits;
    MemLimits n = l;
    if (flags >= 0) n.flags = static_cast<uint32_t>(flags);
    if (num == 0) {
        n.flags &= ~1u;
    } else if (num > 0) {
        n.flags |= 1u;
        n.countLimit = num;
    }
    if (sizeMB >= 0) {
        n.sizeLimitMB = sizeMB;
        n.flags |= 2u;
    }
    if (prm1 >= 0) n.prm1 = prm1;
    OnxLog(ONXLOG_TRACE, "%s flags=%X->%X num=%d->%d sizeMB=%d->%d prm1=%d->%d", "SetMemSizeLimits", l.flags, n.flags,
           l.countLimit, n.countLimit, l.sizeLimitMB, n.sizeLimitMB, l.prm1, n.prm1);
    l = n;
    ApplyPoolLimits(l);
}

int32_t CheckMemSize(uint32_t count1, uint64_t bytes1, uint32_t count2, uint64_t bytes2) {
    const MemLimits& l = g_limits;
    const uint64_t count = static_cast<uint64_t>(count1) + count2;
    const uint64_t bytes = bytes1 + bytes2;
    int32_t result = ONXIP_OK;
    uint32_t physical = 0, virtualKB = 0;
    if (count != 0 && bytes != 0) {
        if (l.countLimit > 0 && (l.flags & 1u) && static_cast<uint64_t>(l.countLimit) < count) {
            result = ONXIP_ERR_NO_MEMORY;
        } else {
            AvailableMemoryKB(&physical, &virtualKB);
            if (l.sizeLimitMB > 0 && (l.flags & 2u) && static_cast<uint64_t>(l.sizeLimitMB) < (bytes >> 20))
                result = ONXIP_ERR_NO_MEMORY;
        }
    }
    OnxLog(result == ONXIP_OK ? ONXLOG_TRACE : ONXLOG_ERROR, "%s, %u, %u, %u, %u, %u, %u, %u, %u, %u, %d",
           "CheckMemSize", static_cast<uint32_t>(result), count1, count2, static_cast<uint32_t>(l.countLimit),
           static_cast<uint32_t>(bytes1 / 1024), static_cast<uint32_t>(bytes2 / 1024), 0u, physical, virtualKB, -1);
    return result;
}

}  // namespace onxip::core
