// The scan engine: settings, the scanctl entry points and the pipeline core.
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityContainer.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/ConditionCode.h"
#include "source/core/DsmMemory.h"
#include "source/core/SourceModule.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/base/Errors.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::atomic<int> g_messageLevel{1};
std::atomic<uint32_t> g_xferReadyCount{0};

// The pipeline binding: one per process, shared by every object.
constexpr const char* kPipelineEntryNames[] = {
    "OnxipInitCore", "OnxipAllocMem", "OnxipFreeMem", "OnxipAllocImage", "OnxipCreatePipeline",
    "OnxipDeletePipeline", "OnxipLoadPipelineSetting", "OnxipSetPipelineParam", "OnxipGetPipelineParam",
    "OnxipSetParamNum", "OnxipGetParamNum", "OnxipSetParamStruct", "OnxipGetParamStruct", "OnxipSetParamExtInfo",
    "OnxipGetParamExtInfo", "OnxipSetCallback", "OnxipCreatePage", "OnxipDeletePage", "OnxipSetPageData",
    "OnxipGetPageData", "OnxipSetPageDataEx", "OnxipGetPageDataEx", "OnxipAddPageToPipeline",
    "OnxipGetPageFromPipeline", "OnxipStartPipeline", "OnxipSetLogFileSizeMB", "OnxipCheckMemSize",
    "OnxipGetPageParamInt32", "OnxipSetPageParamInt32", "OnxipGetPageParamInt32Ex", "OnxipSetPageParamInt32Ex",
    "OnxipGetPageParamStructEx", "OnxipShutdownCore", "OnxipAcceptableImageKind", "OnxipSetLogMask", "OnxipLog",
};
constexpr size_t kPipelineEntryCount = sizeof kPipelineEntryNames / sizeof kPipelineEntryNames[0];
static_assert(kPipelineEntryCount == 36);

struct PipelineBinding {
    plat::HMODULE library = nullptr;
    uint32_t lastLoadError = 0;
    plat::FARPROC entries[kPipelineEntryCount] = {};
};
PipelineBinding g_pipeline;
std::mutex g_pipelineLock;

// The pipeline libraries keep process-wide objects that live as long as the
// library is mapped; unloading them at a close would lose those objects and
// make new ones at the next open. The first load of each library takes one
// more reference that is never given back, so the library stays mapped for
// the life of the process; every open and close still loads and frees its own.
std::vector<plat::HMODULE>& PinnedLibraries() {
    static std::vector<plat::HMODULE> pinned;
    return pinned;
}

void PinLibrary(plat::HMODULE lib, const std::string& path) {
    auto& pinned = PinnedLibraries();
    if (std::find(pinned.begin(), pinned.end(), lib) != pinned.end()) return;
    plat::HMODULE again = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (again) pinned.push_back(again);
}

constexpr int kPipelineLoadFailed = 100;
constexpr int kPipelineInitFailed = 101;
constexpr int kPipelineAlreadyStarted = 39;

// The source's own manager entry, handed to scanctl: scanctl tells the
// source here that a page is ready (MSG_XFERREADY) or that it wants to be
// closed; the device-read thread of the full engine waits on it.
TW_UINT16 ScanctlCallback(TW_IDENTITY* /*origin*/, TW_IDENTITY* /*dest*/, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                          TW_MEMREF /*data*/) {
    if (DG == DG_CONTROL && DAT == DAT_NULL) {
        if (MSG == MSG_XFERREADY) g_xferReadyCount.fetch_add(1);
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}

int LoadPipelineLibrary(const std::string& path) {
    plat::HMODULE lib = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) {
        g_pipeline.lastLoadError = plat::GetLastError();
        return kPipelineLoadFailed;
    }
    plat::FARPROC entries[kPipelineEntryCount] = {};
    for (size_t i = 0; i < kPipelineEntryCount; ++i) {
        entries[i] = plat::GetProcAddress(lib, kPipelineEntryNames[i]);
        if (!entries[i]) {
            g_pipeline.lastLoadError = plat::GetLastError();
            plat::FreeLibrary(lib);
            return kPipelineLoadFailed;
        }
    }
    PinLibrary(lib, path);
    // Loaded again at every open (the loader counts references); the handle holds the latest.
    if (g_pipeline.library) plat::FreeLibrary(g_pipeline.library);
    g_pipeline.library = lib;
    for (size_t i = 0; i < kPipelineEntryCount; ++i) g_pipeline.entries[i] = entries[i];
    return 0;
}

}  // namespace

int GetMessageLevel() { return g_messageLevel.load(); }
uint32_t GetScanctlXferReadyCount() { return g_xferReadyCount.load(); }

CScanEngine::CScanEngine(CTWAINDS_Vondra* owner) : m_Owner(owner), m_ScanThread(nullptr), m_Cancel(false) {
    const std::string ini = twsource::ReadThreadParamIni();
    g_messageLevel = static_cast<int>(plat::GetPrivateProfileInt("Common", "MessageLevel", 1, ini.c_str()));
    m_IndicatorMode = static_cast<int>(plat::GetPrivateProfileInt("Common", "IndicatorMode", 0, ini.c_str()));
    char path[256] = {};
    plat::GetPrivateProfileString("Common", "VondraPath", "", path, sizeof path, ini.c_str());
    m_PipelinePath = path[0] ? std::string(path) : twsource::ModuleFile("OnxipCore/OnxipCore.dll");
}

CScanEngine::~CScanEngine() { CloseHandles(); }

void CScanEngine::CloseHandles() { m_ScanThread = nullptr; }

TW_UINT16 CScanEngine::SetScanctlEntryPoint() {
    CScanctlBridge* bridge = m_Owner ? m_Owner->getBridge() : nullptr;
    if (!bridge) {
        twsource::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    TW_ENTRYPOINT ep{};
    ep.Size = sizeof ep;
    ep.DSM_Entry = &ScanctlCallback;
    ep.DSM_MemAllocate = &_DSM_Alloc;
    ep.DSM_MemFree = &_DSM_Free;
    ep.DSM_MemLock = &_DSM_LockMemory;
    ep.DSM_MemUnlock = &_DSM_UnlockMemory;
    TW_UINT16 rc = bridge->CallDSEntry(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
    if (rc != TWRC_SUCCESS) {
        TW_UINT16 cc = 0;
        bridge->GetLastConditionCode(&cc);
        twsource::setConditionCode(static_cast<short>(cc));
    }
    return rc;
}

int CScanEngine::OpenPipelineCore() {
    std::lock_guard<std::mutex> lock(g_pipelineLock);
    int rc = LoadPipelineLibrary(m_PipelinePath);
    if (rc != 0) return rc;
    auto init = reinterpret_cast<int (*)()>(g_pipeline.entries[0]);
    int result = init();
    return (result == 0 || result == kPipelineAlreadyStarted) ? 0 : kPipelineInitFailed;
}

int CScanEngine::ShutdownPipelineCore() {
    std::lock_guard<std::mutex> lock(g_pipelineLock);
    if (!g_pipeline.library) return 0;
    auto shutdown = reinterpret_cast<int (*)()>(g_pipeline.entries[32]);
    if (shutdown) shutdown();
    plat::FreeLibrary(g_pipeline.library);
    const uint32_t lastError = g_pipeline.lastLoadError;
    g_pipeline = PipelineBinding{};
    g_pipeline.lastLoadError = lastError;
    return 0;
}

uint32_t CScanEngine::GetLastLoadError() {
    std::lock_guard<std::mutex> lock(g_pipelineLock);
    return g_pipeline.lastLoadError;
}

TW_UINT16 CScanEngine::PublishQualityCheckState() {
    CTWAINContainer* c = m_Owner ? m_Owner->findCapability(ICAP_EXT_RQMX_STATE, true, CALLMODE_GUI) : nullptr;
    if (!c || c->GetContainerKind() != CONTAINER_KIND_INT) return 1;
    // No output queue in this build: no finished page, so no check result.
    return static_cast<CTWAINContainerInt*>(c)->SetCurrent(0) ? 0 : 1;
}

void CScanEngine::CancelAll() { m_Cancel = true; }
void CScanEngine::WaitScanThread(bool /*pump*/) {}
void CScanEngine::ClearPageQueues(bool /*wait*/) {}
void CScanEngine::ClearRawQueues(bool /*wait*/) {}

int GetModuleFileVersionText(char* /*buffer*/, size_t /*size*/) {
    // Linux modules carry no version resource: nothing to write.
    return 0;
}
