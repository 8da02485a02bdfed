// What the parts of OnxipCore share inside the library: the Core object
// (pipeline and page slots, serials, the page-freed event and the three
// locks), the started-core pointer, the module folders and the hooks between
// the core and the page objects.
//
// Lock order: the page lock, the plug-in lock and the reserve lock are never
// held together; the OnxipCommon locks are innermost.
#pragma once

#include "pipeline/include/OnxipRecords.h"
#include "pipeline/OnxipCore/SysDep.h"
#include "pipeline/OnxipCore/WorkerPool.h"
#include "platform/kernel/Sync.h"

#include <cstdint>
#include <string>

namespace onxip::core {

class Pipeline;  // Pipeline.h
class Page;      // the page object, defined with the pages

inline constexpr int kPipelineSlots = 4;
inline constexpr int kPageSlots = 50;

// The one Core object of the process, alive from OnxipInitCore to
// OnxipShutdownCore.
class Core {
public:
    // Builds the core: serials 0, page-freed event, the three locks, the log
    // and the core settings file.
    Core();
    // Frees the locks and the event (Teardown does the rest).
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Tears pipelines, pages and plug-ins down and closes the log. False
    // (nothing done) while a pipeline's worker threads run.
    bool Teardown();

    // ---- Pipelines (the slots are used from the host's scan thread only).
    // 0 with the pipeline and its slot index, or 37 (logged at level 8).
    int32_t CheckPipelineId(uint32_t pl, Pipeline** pipeline, int* index) const;
    int32_t CreatePipeline(uint32_t* pl);
    int32_t DeletePipeline(uint32_t pl);

    // ---- Plug-ins, under the plug-in lock.
    // Loads (or shares) the plug-in of that name from the module folder and
    // copies its descriptor out. 0, 35 bad name, 45 no file or entry point,
    // 55 not loadable, or the plug-in's init result.
    int32_t LoadIpunit(const char* name, OnxipIpunitInfo* info);
    // Lets go of the plug-in named in the descriptor; clears the descriptor. 0.
    int32_t UnloadIpunit(OnxipIpunitInfo* info);

    // ---- Memory reserve and limits.
    int32_t AllocALotOfMemory(uint32_t sizeMB);
    void FreeALotOfMemory();
    uint32_t ReservedMB() const;
    // Largest reserve the memory limits allow: the size limit when its check
    // is on, else 1024 MB; at most half the free physical memory.
    uint32_t ReserveLimitMB() const;
    void SetMemSizeLimits(int32_t flags, int32_t num, int32_t sizeMB, int32_t prm1);
    // Frees every loaded plug-in without calling its shutdown (teardown).
    void FreeAllPlugins();

    // ---- Pages (defined with the page objects). Every page operation runs
    // under pageLock; CreatePage waits for a free slot without holding it.
    int32_t CreatePage(uint32_t* page);
    int32_t DeletePage(uint32_t page);
    // Waits, without holding pageLock, until a page slot is free, with the
    // bounds CreatePage waits by. False when none came free within them.
    bool WaitForFreePageSlot();

    // ---- State.
    Pipeline* pipelines[kPipelineSlots] = {};
    uint32_t pipelineSerial = 0;
    Page* pages[kPageSlots] = {};
    uint32_t pageSerial = 0;
    void* pageFreedEvent = nullptr;  // auto-reset; DeletePage signals it
    plat::CRITICAL_SECTION pageLock;
    plat::CRITICAL_SECTION pluginLock;
    plat::CRITICAL_SECTION reserveLock;
    // The pipelines' worker threads, kept from run to run.
    WorkerPool workers;
};

// The started core, or null while the core is not started.
Core* TheCore();

// The memory limits (process-wide) and their check for OnxipCheckMemSize.
struct MemLimits {
    uint32_t flags = 1;  // bit 0 count check, bit 1 size check
    int32_t countLimit = 10;
    int32_t sizeLimitMB = 0;
    int32_t prm1 = 5;
};
MemLimits& Limits();
int32_t CheckMemSize(uint32_t count1, uint64_t bytes1, uint32_t count2, uint64_t bytes2);

// ---- Hooks the page objects provide (defined with the pages).

// Frees a page object with its images and blocks; used at teardown, with no
// lock held and no event signalled.
void DeletePageObject(Page* page);
// The id of a page object.
uint32_t PageObjectId(const Page* page);
// The GetPageDataEx slot: OnxipGetPageDataEx with the grey-conversion flags.
int32_t GetPageDataWithGray(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                            OnxipImageInfo* image, uint32_t grayFlags);

// ---- The shared module-folder routine (built with the pages): fills the
// folder texts once per process; never fails.
struct ModuleFolderTexts {
    std::string module;     // folder of OnxipCore, no trailing separator
    std::string windows;
    std::string roaming;    // roaming application data + "/Vondra"
    std::string local;      // local application data + "/Vondra" (created)
    std::string log;        // local + "/Log" (created)
    std::string common;     // all-users application data + "/Vondra"
    std::string documents;
    std::string desktop;
    std::string other;
};
int32_t InitModuleFolders();
// The folder texts, running InitModuleFolders first when needed.
const ModuleFolderTexts& ModuleFolders();

}  // namespace onxip::core
