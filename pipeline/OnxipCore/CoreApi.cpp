// The exported API of the core (all but the page exports): start and end,
// the service table handed to OnxipCommon, memory, pipelines, parameters,
// the run entry points and the log; and the library's load and unload.
#include "pipeline/include/OnxipCore.h"

#include "pipeline/OnxipCore/CoreInternal.h"
#include "pipeline/OnxipCore/Page.h"
#include "pipeline/OnxipCore/PageInternal.h"
#include "pipeline/OnxipCore/IpProc.h"
#include "pipeline/OnxipCore/Pipeline.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"

#include <atomic>
#include <cstring>
#include <new>

namespace onxip::core {

namespace {

// Turns flat calls made with numeric ids into calls on the one Core object and the pipelines it
// holds. The shared state is this pointer: OnxipInitCore publishes it, and OnxipShutdownCore or
// the unload hook clears it once Teardown has agreed. Entries that take a pipeline id go through
// FindPipeline first and use the Pipeline only when that returns ONXIP_OK. The same exported
// functions, with a few Slot adapters where the form differs, are gathered into a table that
// OnxipCommon receives before the Core is built. OnxipGetCoreInfo and the plain memory forwards
// also answer without a started core.
std::atomic<Core*> g_core{nullptr};

// Process-wide words set when the library is loaded.
struct ModuleState {
    uint32_t version = 0;
    uint32_t build = 0;
    std::string fileName;
};
// Reached through a function so that the load hook below never runs
// before the state is built.
ModuleState& Module() {
    static ModuleState state;
    return state;
}

// The checks every pipeline entry makes: core started (40), id valid (37).
int32_t FindPipeline(uint32_t pl, Pipeline** pipeline) {
    // Without a core the out pointer is left untouched, so callers start it at null and look at
    // the result before using it.
    Core* core = TheCore();
    if (!core) return ONXIP_ERR_NOT_STARTED;
    // The whole id is compared, not just the slot. Id 0x00000301 means serial 3 in slot 0 (low
    // byte 1, less one); once that pipeline is deleted and its slot reused, the newcomer has a
    // higher serial and the old id is refused.
    return core->CheckPipelineId(pl, pipeline, nullptr);
}

// Logs the refusal and gives the caller its return value. The format must take a string, the
// unsigned id and the thread count, in that order, because the arguments are fixed here and only
// the text varies.
int32_t RefuseRunning(const Pipeline* p, const char* fn, const char* fmt) {
    OnxLog(ONXLOG_UNEXPECTED, fmt, fn, p->id, p->ThreadNum());
    return ONXIP_ERR_RUNNING;
}

// ---- Service-table slots that have no export of the same form.

int32_t SlotInsertPageToPipeline(uint32_t pl, uint32_t page, uint32_t insertedPage) {
    static const char* const kFn = "Pipeline::InsertPage";
    Pipeline* p = nullptr;
    int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    Core* core = TheCore();
    // Held from the id checks to the end of the insertion, since page operations run under this
    // lock: a page looked up here cannot be deleted before it is linked.
    PageLock lock(*core);
    Page* after = nullptr;
    Page* inserted = nullptr;
    rc = CheckPageId(*core, page, kFn, &after);
    if (rc == ONXIP_OK) rc = CheckPageId(*core, insertedPage, kFn, &inserted);
    if (rc != ONXIP_OK) return rc;
    // The inserted page belongs to this pipeline from now on, so that
    // deleting it takes it out of the list; a page already in a pipeline
    // cannot be inserted again.
    if (inserted->pipeline || inserted == after) {
        OnxLog(ONXLOG_ERROR, "%s page=0x%08X in-pipeline", kFn, insertedPage);
        return ONXIP_ERR_ALREADY_STARTED;
    }
    rc = p->InsertPage(after, inserted);
    // Set only after the insertion succeeded, so a page that was refused still counts as free and
    // can be offered again.
    if (rc == ONXIP_OK) inserted->pipeline = p;
    return rc;
}

int32_t SlotGetPageDataEx(uint32_t page, OnxipPageInfo* pageInfo, uint32_t stream, int32_t kind,
                          OnxipImageInfo* image, uint32_t grayFlags) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    return GetPageDataWithGray(page, pageInfo, stream, kind, image, grayFlags);
}

// Adapts the argument order: the table passes the extension info last, the pipeline method takes
// it first. Unlike OnxipSetParamNum and OnxipSetParamStruct, which pass null there, this form lets
// the caller name the stream and side for the single call.
int32_t SlotSetIpunitParam(uint32_t pl, uint32_t ip, uint32_t id, const OnxipParamEntry* value,
                           const OnxipIpunitExtInfo* ext) {
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    return p->SetIpunitParam(ext, ip, id, value);
}

int32_t SlotGetIpunitParam(uint32_t pl, uint32_t ip, uint32_t id, OnxipParamEntry* value,
                           const OnxipIpunitExtInfo* ext) {
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    return p->GetIpunitParam(ext, ip, id, value);
}

// The calling worker's runner process (started on first use).
int32_t SlotWriteToIpProc(uint32_t pl, void* packet, uint32_t size) {
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    return rc != ONXIP_OK ? rc : WriteToIpProc(p, packet, size);
}

int32_t SlotReadFromIpProc(uint32_t pl, void* buffer, uint32_t size) {
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    return rc != ONXIP_OK ? rc : ReadFromIpProc(p, buffer, size);
}

// The unnamed second argument is there to match the table's signature and is ignored.
int32_t SlotCountupPages(uint32_t pl, uint32_t, uint32_t page, uint32_t order, uint32_t* count) {
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    return p->CountupPages(page, order, count);
}

// Value-initialised first, so that an entry not assigned below is null rather than garbage. When
// adding an entry, use the export itself if its signature matches and write a Slot adapter if it
// does not.
OnxipCoreFuncs BuildServiceTable() {
    OnxipCoreFuncs f{};
    f.version = ONXIP_VERSION_WORD;
    f.build = ONXIP_BUILD_WORD;
    f.GetCoreInfo = &OnxipGetCoreInfo;
    f.CreatePage = &OnxipCreatePage;
    f.DeletePage = &OnxipDeletePage;
    f.AddPageToPipeline = &OnxipAddPageToPipeline;
    f.InsertPageToPipeline = &SlotInsertPageToPipeline;
    f.SetPageParamInt32 = &OnxipSetPageParamInt32;
    f.GetPageParamInt32 = &OnxipGetPageParamInt32;
    f.SetPageParamInt32Ex = &OnxipSetPageParamInt32Ex;
    f.GetPageParamInt32Ex = &OnxipGetPageParamInt32Ex;
    f.SetPageParamStructEx = &OnxipSetPageParamStructEx;
    f.GetPageParamStructEx = &OnxipGetPageParamStructEx;
    f.SetPageData = &OnxipSetPageDataEx;
    f.GetPageData = &OnxipGetPageDataEx;
    f.GetPageDataEx = &SlotGetPageDataEx;
    f.SetIpunitParam = &SlotSetIpunitParam;
    f.GetIpunitParam = &SlotGetIpunitParam;
    f.WriteToIpProc = &SlotWriteToIpProc;
    f.ReadFromIpProc = &SlotReadFromIpProc;
    f.CountupPages = &SlotCountupPages;
    f.SetPipelineParam = &OnxipSetPipelineParam;
    f.GetPipelineParam = &OnxipGetPipelineParam;
    return f;
}

// Run by the loader before the host can call in, which is why OnxipGetCoreInfo can report version
// and build with no core started.
[[gnu::constructor]] void OnLoad() {
    ModuleState& m = Module();
    m.version = ONXIP_VERSION_WORD;
    m.build = ONXIP_BUILD_WORD;
    m.fileName = plat::ThisModulePath();
    // Keeps at most 260 characters, cutting from the end: a path of 300 loses its last 40.
    if (m.fileName.size() > 260) m.fileName.resize(260);
}

// Unloaded while still started: tear the core down, OnxipCommon stays counted.
[[gnu::destructor]] void OnUnload() {
    Core* core = g_core.load();
    if (!core) return;
    OnxLog(ONXLOG_WARNING, "%s start", "OnxipUnloadLibrary");
    // Teardown refuses while a pipeline's workers run. The object and the pointer then stay as
    // they are, because those threads still use the core.
    if (core->Teardown()) {
        g_core.store(nullptr);
        delete core;
    }
    OnxLog(ONXLOG_WARNING, "%s end", "OnxipUnloadLibrary");
}

}  // namespace

// The acquire load pairs with the release store in OnxipInitCore: a thread that sees the pointer
// also sees the fully constructed Core behind it.
Core* TheCore() { return g_core.load(std::memory_order_acquire); }

}  // namespace onxip::core

using namespace onxip::core;

int32_t OnxipInitCore() {
    // Starts are not counted: a second call without a shutdown between is an error, and one
    // shutdown ends the core however many starts were tried.
    if (TheCore()) return ONXIP_ERR_ALREADY_STARTED;
    const OnxipCoreFuncs funcs = BuildServiceTable();
    // Comes before the Core is built, because the Core constructor already calls into OnxipCommon
    // to set the pool limits.
    OnxipCommonInit(&funcs);
    Core* core = new (std::nothrow) Core();
    if (!core) return ONXIP_ERR_NO_MEMORY;
    // Published last, so no entry can find a core whose constructor is still running.
    g_core.store(core, std::memory_order_release);
    SysDep::GetOSKind();
    return ONXIP_OK;
}

int32_t OnxipShutdownCore() {
    Core* core = TheCore();
    // Stopping a core that is not started counts as success, so a host may call this again after a
    // completed shutdown.
    if (!core) return ONXIP_OK;
    OnxLog(ONXLOG_TRACE, "%s start", "OnxipShutdownCore");
    // A pipeline whose workers run still refers to the core: it stays.
    if (!core->Teardown()) return ONXIP_ERR_RUNNING;
    // Cleared before the delete, so calls that arrive from here on get ONXIP_ERR_NOT_STARTED
    // instead of a pointer to an object being destroyed.
    g_core.store(nullptr, std::memory_order_release);
    delete core;
    OnxLog(ONXLOG_TRACE, "%s end", "OnxipShutdownCore");
    // Ended last, since Teardown gives the reserve and the pool back through OnxipCommon.
    OnxipCommonTerm(0);
    return ONXIP_OK;
}

int32_t OnxipGetCoreInfo(OnxipCoreInfo* info) {
    if (!info) {
        OnxLog(ONXLOG_ERROR, "%s core_info=NULL", "GetCoreInfo");
        return ONXIP_ERR_INVALID_ARG;
    }
    // The caller fills in the size before the call; a record built to another layout is refused
    // before anything is written to it.
    if (info->size != sizeof(OnxipCoreInfo)) return ONXIP_ERR_RECORD_SIZE;
    info->version = Module().version;
    info->build = Module().build;
    info->coreCount = TheCore() ? 1 : 0;
    return ONXIP_OK;
}

// This and the next forwards do not test for a started core; the result is whatever OnxipCommon
// returns.
int32_t OnxipAllocMem(void** address, uint32_t size) { return OnxipCommonAllocMem(address, size); }

int32_t OnxipFreeMem(void* address) { return OnxipCommonFreeMem(address); }

int32_t OnxipAllocMemReserved(void** address, uint32_t size, uint32_t reserve) {
    return OnxipCommonAllocMemReserved(address, size, reserve);
}

int32_t OnxipGrowMem(void** address, uint32_t size) { return OnxipCommonGrowMem(address, size); }

int32_t OnxipAdoptMem(void* address, uint32_t size, OnxipReleaseMemProc release, void* context) {
    return OnxipCommonAdoptMem(address, size, release, context);
}

int32_t OnxipAllocImage(OnxipImageInfo* image) { return OnxipCommonAllocImage(image); }

int32_t OnxipGetMemStat(int32_t* count, uint32_t* peakCount, uint64_t* bytesInUse, uint64_t* peakBytes) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    OnxipCommonGetMemStat(count, peakCount, bytesInUse, peakBytes);
    return ONXIP_OK;
}

int32_t OnxipCheckMemSize(uint32_t count1, uint64_t bytes1, uint32_t count2, uint64_t bytes2, uint32_t) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    // With the default limits (count check on, 10 pages), counts 6 and 5 add up to 11 and give
    // ONXIP_ERR_NO_MEMORY, while 6 and 4 pass. A total of zero pages or zero bytes passes without
    // being compared. The last argument of the export is ignored.
    return CheckMemSize(count1, bytes1, count2, bytes2);
}

int32_t OnxipCreatePipeline(uint32_t* pl) {
    Core* core = TheCore();
    if (!core) return ONXIP_ERR_NOT_STARTED;
    return core->CreatePipeline(pl);
}

int32_t OnxipDeletePipeline(uint32_t pl) {
    Core* core = TheCore();
    if (!core) return ONXIP_ERR_NOT_STARTED;
    return core->DeletePipeline(pl);
}

int32_t OnxipLoadPipelineSetting(uint32_t pl, const char* name) {
    Pipeline* p = nullptr;
    int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    if (p->ThreadNum() > 0) return RefuseRunning(p, "Core::LoadPipelineSetting", "%s pl=0x%08X ThreadNum=%d");
    // A null name goes on as empty text, so LoadSettings is not handed a null pointer.
    rc = p->LoadSettings(name ? name : "");
    if (rc != ONXIP_OK)
        OnxLog(ONXLOG_TRACE, "%s LoadSettings pl=0x%08X ec=0x%08X", "Core::LoadPipelineSetting", pl,
               static_cast<uint32_t>(rc));
    return rc;
}

int32_t OnxipSetPipelineParam(uint32_t pl, const OnxipPipelineParam* param) {
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    if (p->ThreadNum() > 0) return RefuseRunning(p, "Core::SetPipelineParam", "%s id=0x%08X ThreadNum=%d");
    return p->SetParam(param);
}

// Unlike the setter, this is allowed while workers run.
int32_t OnxipGetPipelineParam(uint32_t pl, OnxipPipelineParam* param) {
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    return rc != ONXIP_OK ? rc : p->GetParam(param);
}

int32_t OnxipSetParamExtInfo(uint32_t pl, const OnxipExtInfo* extInfo) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    if (!extInfo || extInfo->size != sizeof(OnxipExtInfo)) return ONXIP_ERR_RECORD_SIZE;
    OnxipIpunitExtInfo ext{};
    ext.stream = extInfo->stream;
    ext.side = extInfo->side;
    ext.outputKindMask = extInfo->outputKindMask;
    Pipeline* p = nullptr;
    int32_t rc = FindPipeline(pl, &p);
    if (rc == ONXIP_OK) rc = Pipeline::CheckParamExtinfo(ext);
    // Stored only when both the id and the values were accepted; a rejected record leaves the
    // pipeline's earlier setting in force. The log line below is written either way, at error
    // level on failure.
    if (rc == ONXIP_OK) p->SetIpunitParamExtInfo(ext);
    OnxLog(rc == ONXIP_OK ? ONXLOG_PARAM : ONXLOG_ERROR, "OnxipSetParamExtInfo pl=0x%08X ext-info=[%d,%d]", pl,
           ext.stream, ext.side);
    return rc;
}

int32_t OnxipGetParamExtInfo(uint32_t pl, OnxipExtInfo* extInfo) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    if (!extInfo || extInfo->size != sizeof(OnxipExtInfo)) return ONXIP_ERR_RECORD_SIZE;
    Pipeline* p = nullptr;
    int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    // Read into a local record first, so the caller's record changes only when the whole call
    // succeeds.
    OnxipIpunitExtInfo ext{};
    rc = p->GetIpunitParamExtInfo(&ext);
    if (rc != ONXIP_OK) return rc;
    extInfo->stream = ext.stream;
    extInfo->side = ext.side;
    extInfo->outputKindMask = ext.outputKindMask;
    return ONXIP_OK;
}

int32_t OnxipSetParamNum(uint32_t pl, uint32_t ipCode, uint32_t paramId, const OnxipParamNum* param) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    if (!param || param->size != sizeof(OnxipParamNum)) return ONXIP_ERR_RECORD_SIZE;
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    // Only the value is filled in; kind, minimum and maximum stay zero on the way in and matter
    // only when reading.
    OnxipParamEntry entry{};
    entry.value = param->value;
    return p->SetIpunitParam(nullptr, ipCode, paramId, &entry);
}

int32_t OnxipGetParamNum(uint32_t pl, uint32_t ipCode, uint32_t paramId, OnxipParamNum* param) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    if (!param || param->size != sizeof(OnxipParamNum)) return ONXIP_ERR_RECORD_SIZE;
    Pipeline* p = nullptr;
    int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    OnxipParamEntry entry{};
    rc = p->GetIpunitParam(nullptr, ipCode, paramId, &entry);
    if (rc != ONXIP_OK) return rc;
    // The sign of kind tells the parameter types apart: positive is a number, negative a
    // structure, as OnxipGetParamStruct tests. Asking for a structure through this entry therefore
    // gives ONXIP_ERR_NO_PARAM and leaves the caller's record alone.
    if (entry.kind <= 0) return ONXIP_ERR_NO_PARAM;
    param->value = entry.value;
    param->kind = entry.kind;
    param->minimum = entry.minimum;
    param->maximum = entry.maximum;
    return ONXIP_OK;
}

int32_t OnxipSetParamStruct(uint32_t pl, uint32_t ipCode, uint32_t paramId, const void* block) {
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    if (!block) {
        OnxLog(ONXLOG_ERROR, "%s new_param=NULL", "SetParamStruct");
        return ONXIP_ERR_INVALID_ARG;
    }
    OnxipParamEntry entry{};
    // The same entry type carries data in both directions, so its pointer is not const and the
    // caller's block has to be cast.
    entry.data = const_cast<void*>(block);
    return p->SetIpunitParam(nullptr, ipCode, paramId, &entry);
}

int32_t OnxipGetParamStruct(uint32_t pl, uint32_t ipCode, uint32_t paramId, void* block) {
    Pipeline* p = nullptr;
    int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    if (!block) return ONXIP_ERR_RECORD_SIZE;
    OnxipParamEntry entry{};
    rc = p->GetIpunitParam(nullptr, ipCode, paramId, &entry);
    if (rc != ONXIP_OK) return rc;
    uint32_t callerSize = 0;
    // The block starts with its own size as a 32-bit word, which the caller sets before the call.
    // Copying it out makes no assumption about the block's alignment. For structures the entry's
    // maximum holds the size in bytes, so a block that says 64 is filled only if maximum is 64
    // too.
    std::memcpy(&callerSize, block, sizeof(callerSize));
    // A structure never set has no data to copy.
    if (entry.kind >= 0 || callerSize != static_cast<uint32_t>(entry.maximum) || !entry.data)
        return ONXIP_ERR_NO_PARAM;
    std::memcpy(block, entry.data, callerSize);
    return ONXIP_OK;
}

int32_t OnxipSetCallback(uint32_t pl, OnxipHostCallback callback) {
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    // Null is refused, so a callback can be replaced through this entry but not removed.
    if (!callback) return ONXIP_ERR_INVALID_ARG;
    if (p->ThreadNum() > 0) return RefuseRunning(p, "Core::SetCallback", "%s id=0x%08X ThreadNum=%d");
    p->SetCallback(callback);
    return ONXIP_OK;
}

// ---- The run.

int32_t OnxipAddPageToPipeline(uint32_t pl, uint32_t page) {
    Pipeline* p = nullptr;
    int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    Core* core = TheCore();
    // Covers both the lookup and the add, so the page cannot be deleted between them.
    PageLock lock(*core);
    Page* object = nullptr;
    rc = CheckPageId(*core, page, "Pipeline::AddPage", &object);
    return rc != ONXIP_OK ? rc : p->AddPage(object);
}

int32_t OnxipGetPageFromPipeline(uint32_t pl, uint32_t* page) {
    // Cleared ahead of the other checks, so the caller reads id 0 after any failure, a bad
    // pipeline id included.
    if (page) *page = 0;
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    if (!page) {
        OnxLog(ONXLOG_ERROR, "%s page_id=NULL", "Core::GetPageFromPipeline");
        return ONXIP_ERR_INVALID_ARG;
    }
    Page* object = nullptr;
    const int32_t got = p->GetPage(&object);
    // The result of GetPage is passed on unchanged; if it reports success without a page, the id
    // simply stays 0.
    if (got == ONXIP_OK && object) *page = object->id;
    return got;
}

int32_t OnxipStartPipeline(uint32_t pl) {
    Pipeline* p = nullptr;
    const int32_t rc = FindPipeline(pl, &p);
    if (rc != ONXIP_OK) return rc;
    // Claims the pipeline for this call. When the claim fails the function returns without EndRun,
    // which belongs to the call that holds the run.
    if (!p->BeginRun()) return ONXIP_ERR_RUNNING;
    const uint32_t zero = 0;
    // Done after the claim, so a refused start does not reset the memory figures of a run in
    // progress.
    OnxipCommonSetMemStat(&zero, &zero);
    const int32_t result = p->Start();
    // Reached whatever Start returned, which is why its result is kept in a variable; leaving
    // before this line would leave the run claimed.
    p->EndRun();
    return result;
}

int32_t OnxipAcceptableImageKind(uint32_t pl, uint32_t* mask) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    Pipeline* p = nullptr;
    int32_t rc = FindPipeline(pl, &p);
    // The fallback answer. Once the core is started, a bad pipeline id or a failed query is
    // logged, but the caller still gets ONXIP_OK and the colour mask, so success here does not
    // prove that the id was valid.
    uint32_t answer = ONXIP_KIND_MASK_COLOR;
    if (rc == ONXIP_OK) rc = p->AcceptableImageKind(&answer);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s ec=0x%08X", "OnxipAcceptableImageKind", static_cast<uint32_t>(rc));
        answer = ONXIP_KIND_MASK_COLOR;
    }
    if (mask) *mask = answer;
    return ONXIP_OK;
}

// ---- The log.

int32_t OnxipSetLogFileSizeMB(int32_t sizeMB) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    OnxLogSetFileSizeMB(sizeMB);
    return ONXIP_OK;
}

int32_t OnxipSetLogMask(uint32_t mask) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    OnxLogSetMask(mask);
    return ONXIP_OK;
}

int32_t OnxipLog(uint32_t level, const char* text) {
    if (!TheCore()) return ONXIP_ERR_NOT_STARTED;
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    OnxLog(level, "%s", text ? text : "");
    return ONXIP_OK;
}
