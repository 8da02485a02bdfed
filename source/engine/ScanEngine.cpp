// The scan engine: construction, thread parameters, waits and signals,
// cancel and reset, and the small services other parts use.
#include "source/engine/ScanEngine.h"
#include "KorvaneVersion.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/core/SourceModule.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanctlBridge.h"
#include "source/engine/ScanctlMemory.h"

#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/module/VersionInfo.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/Power.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// The thread parameters: process-wide, read at every engine construction.
std::mutex g_paramsLock;
// The lambda sets the library path before any engine has read the ini, so GetScanThreadParams
// gives usable values even when called first. The other fields start from the defaults in
// ScanThreadParams.
ScanThreadParams g_params = [] {
    ScanThreadParams p;
    p.vondraPath = twsource::ModuleFile("OnxipCore/OnxipCore.dll");
    return p;
}();

// These are process-wide because ScanctlNotify is a static callback that gets no engine pointer.
// They are atomic because the callback and the code polling them need not run on the same thread.
std::atomic<bool> g_closeRequest{false};
std::atomic<bool> g_deviceNotice{false};
std::atomic<bool> g_deviceError{false};
std::atomic<void*> g_xferReadyEvent{nullptr};

// A pumping wait looks at the handle this often so that the caller's
// messages are dispatched promptly; the slice of the contract is 1000 ms.
constexpr plat::DWORD kPumpPollMs = 20;

// The second argument makes each event manual-reset: once set it stays set and releases every
// waiter until ResetEvent is called. The signalling below relies on this, since a set event also
// lets later waits through.
void* NewEvent(bool initialState) {
    return plat::CreateEvent(nullptr, plat::TRUE, initialState ? plat::TRUE : plat::FALSE, nullptr);
}

// Takes the handle by reference and nulls it, so a second pass through CloseHandles finds nothing
// left to close.
void CloseOnce(void*& handle) {
    if (handle) plat::CloseHandle(handle);
    handle = nullptr;
}

}  // namespace

// Returns a copy made under the lock. The caller keeps a consistent set, string included, even if
// another engine's construction replaces the store meanwhile.
ScanThreadParams GetScanThreadParams() {
    std::lock_guard<std::mutex> lock(g_paramsLock);
    return g_params;
}

int GetMessageLevel() { return GetScanThreadParams().messageLevel; }

bool GetScanctlCloseRequest() { return g_closeRequest.load(); }
void SetScanctlCloseRequest(bool value) { g_closeRequest = value; }
bool GetScanctlDeviceNotice() { return g_deviceNotice.load(); }
void SetScanctlDeviceNotice(bool value) { g_deviceNotice = value; }
bool GetDeviceErrorFlag() { return g_deviceError.load(); }
void SetDeviceErrorFlag(bool value) { g_deviceError = value; }
void* GetXferReadyEvent() { return g_xferReadyEvent.load(); }

// ---- construction and life ----

CScanEngine::CScanEngine(CTWAINDS_Vondra* ownerObject)
    : pageWord(0), pageByte(0), bridge(nullptr), owner(nullptr), scanThread(nullptr), mainPipeline(0),
      assistPipeline(0), assistPipelineParam{}, extStatus{}, extStatus2{}, internalError{}, queueEvents{},
      signalCounters{}, sequenceCounters{}, pageCounters{}, doubleFeedAnswer(0), doubleFeedAnswerCopy(0),
      previewResolution(300), errorGuideId(0), previewCapture(-1), scanKind(0), deviceDropoutColor(0),
      assistValues{} {
    std::memset(endorserText, 0, sizeof endorserText);
    std::memset(endorserNextText, 0, sizeof endorserNextText);
    std::memset(endorserInfo, 0, sizeof endorserInfo);
    // ResetState does not touch fileMode, cameraFlag, flatbedSensed, forcedDuplex or errorBoxOpen,
    // so they need their first value here.
    cancelRequested = stopFeederRequested = transferCancelled = fileMode = deviceReadActive = false;
    pauseRequested = cameraFlag = assistStopped = assistPipelineEnded = assistScanEnded = false;
    flatbedSensed = forcedDuplex = queueBroken = errorBoxOpen = false;
    lastOfBatch = transferSinceLast = firstWaitDone = pausedForDoubleFeed = keepDeviceStatus = false;
    outputEndsRun = false;
    outputEndDeferred = false;

    // Kernel mutexes rather than std::mutex, because LockList may have to wait for one while
    // dispatching window messages. They are created without an owner.
    readLock = plat::CreateMutex(nullptr, plat::FALSE, nullptr);
    rawListLock = plat::CreateMutex(nullptr, plat::FALSE, nullptr);
    outputListLock = plat::CreateMutex(nullptr, plat::FALSE, nullptr);
    // The queue events start unsignalled to agree with signalCounters, which start at 0.
    for (void*& e : queueEvents) e = NewEvent(false);
    assistPipelineDone = NewEvent(false);
    stripReadEvent = NewEvent(false);
    handOverEvent = NewEvent(false);
    // The last engine made in the process owns the process-wide event.
    g_xferReadyEvent = NewEvent(false);
    transferRequested = NewEvent(false);
    outputFreed = NewEvent(false);
    // These four start signalled, so a wait on them passes at once until some step resets them, as
    // MarkDoubleFeedPage does with the two double-feed events.
    nextPageRequested = NewEvent(true);
    doubleFeedDecided = NewEvent(true);
    doubleFeedResume = NewEvent(true);
    continueScan = NewEvent(true);

    ResetState();
    owner = ownerObject;
    static constexpr uint16_t kAssistInitial[11] = {10, 10, 0, 0, 0, 10, 0, 0, 0, 10, 0};
    std::memcpy(assistValues, kAssistInitial, sizeof assistValues);
    // ResetState clears only pageCounters[3], so these two start values are not undone by a later
    // reset.
    pageCounters[0] = pageCounters[1] = 1;
    snapshot = ScanCapSnapshot{};
    LoadThreadParams();
}

// CloseHandles may already have been called before the delete. The nulled handles and emptied
// lists then leave this second call no handle to close and no record to free.
CScanEngine::~CScanEngine() {
    ForgetEngineId();
    CloseHandles();
}

void CScanEngine::CloseHandles() {
    // Comes first because the watch thread works on this engine. It has to end before the handles
    // and records go.
    StopPanelWatch();
    for (void*& e : queueEvents) CloseOnce(e);
    for (void** h : {&assistPipelineDone, &stripReadEvent, &handOverEvent, &transferRequested, &outputFreed,
                     &nextPageRequested, &doubleFeedDecided, &doubleFeedResume, &continueScan, &readLock,
                     &rawListLock, &outputListLock})
        CloseOnce(*h);
    void* ready = g_xferReadyEvent.load();
    // The exchange succeeds only while the global still holds the pointer just loaded, so when two
    // callers get here together just one of them closes the event.
    if (ready && g_xferReadyEvent.compare_exchange_strong(ready, nullptr)) plat::CloseHandle(ready);
    // The records go; their pipeline buffers are left to the pipeline core,
    // which may already be shut down.
    auto dropExt = [](TW_EXTIMAGEINFO*& ext) { clearExtImageInfo(&ext); };
    // The record lists hold raw pointers, so each record is deleted before its list is cleared;
    // the Xfer lists hold values and need only clear(). The list locks are already closed here, so
    // no thread may still be using the queues.
    for (auto* r : rawRecords) { dropExt(r->extInfo); delete r; }
    for (auto* r : outputRecords) { dropExt(r->extInfo); delete r; }
    for (auto* r : assistRawRecords) { dropExt(r->extInfo); delete r; }
    for (auto* r : assistInputRecords) { dropExt(r->extInfo); delete r; }
    for (auto* r : assistOutputRecords) { dropExt(r->extInfo); delete r; }
    rawRecords.clear();
    outputRecords.clear();
    assistRawRecords.clear();
    assistInputRecords.clear();
    assistOutputRecords.clear();
    rawXfers.clear();
    outputXfers.clear();
    assistRawXfers.clear();
    assistInputXfers.clear();
    assistOutputXfers.clear();
}

// Fills a local set first and takes the lock only for the final assignment. Readers see the old
// set or the new one, never a mixture, and do not wait on file access. The store is shared, so
// constructing an engine also changes what existing engines read.
void CScanEngine::LoadThreadParams() {
    const std::string ini = twsource::ReadThreadParamIni();
    const char* file = ini.c_str();
    ScanThreadParams p;
    char path[256] = {};
    plat::GetPrivateProfileString("Common", "VondraPath", "", path, sizeof path, file);
    // A missing key and an empty value both give an empty path here, and both fall back to the
    // library beside the module.
    p.vondraPath = path[0] ? std::string(path) : twsource::ModuleFile("OnxipCore/OnxipCore.dll");
    struct Key {
        const char* name;
        int ScanThreadParams::*field;
        int fallback;
    };
    // Each fallback repeats the default of its field in ScanThreadParams, so a changed default has
    // to be changed in both places. A new int parameter without a row here keeps its struct
    // default whatever the ini says.
    static constexpr Key kKeys[] = {
        {"JpegQuality", &ScanThreadParams::jpegQuality, 65535},
        {"JpegSubSampling", &ScanThreadParams::jpegSubSampling, 0},
        {"OutputJpegQuality", &ScanThreadParams::outputJpegQuality, 50},
        {"OutputJpegSubSampling", &ScanThreadParams::outputJpegSubSampling, 0},
        {"OutputJpegMode", &ScanThreadParams::outputJpegMode, 0},
        {"OutputJpegInitialRate", &ScanThreadParams::outputJpegInitialRate, 0},
        {"ImageBuffInitialRate", &ScanThreadParams::imageBuffInitialRate, 20},
        {"ImageBuffStep", &ScanThreadParams::imageBuffStep, 10},
        {"TransferMode", &ScanThreadParams::transferMode, 0},
        {"MessageLevel", &ScanThreadParams::messageLevel, 1},
        {"IndicatorMode", &ScanThreadParams::indicatorMode, 0},
        {"BwHighlightShadowMode", &ScanThreadParams::bwHighlightShadowMode, 0},
        {"IsHardCropSupport", &ScanThreadParams::isHardCropSupport, 1},
        {"IsNoBleedThrough", &ScanThreadParams::isNoBleedThrough, 0},
        {"QueuedPagesMaxMB", &ScanThreadParams::queuedPagesMaxMB, 768},
    };
    for (const Key& k : kKeys) p.*k.field = static_cast<int>(plat::GetPrivateProfileInt("Common", k.name, k.fallback, file));
    std::lock_guard<std::mutex> lock(g_paramsLock);
    g_params = p;
}

int CScanEngine::GetIndicatorMode() const { return GetScanThreadParams().indicatorMode; }

// ---- waiting and signalling ----

int CScanEngine::WaitPumping(void* handle, bool pump) {
    // Only WAIT_FAILED counts as failure. An abandoned mutex gives 0, because the caller owns it
    // at that point and has to release it.
    if (!pump) return plat::WaitForSingleObject(handle, plat::INFINITE) == plat::WAIT_FAILED ? 1 : 0;
    for (;;) {
        // A slice holds about 50 polls of 20 ms. The execution-state call after it only restarts
        // the idle timers once, as it lacks the continuous flag, so it has to be repeated for
        // every slice of a long wait.
        const uint64_t sliceEnd = plat::GetTickCount64() + 1000;
        while (plat::GetTickCount64() < sliceEnd) {
            const plat::DWORD r = plat::WaitForSingleObject(handle, kPumpPollMs);
            if (r == plat::WAIT_FAILED) return 1;
            if (r != plat::WAIT_TIMEOUT) return 0;
            // Dispatching runs window procedures on this thread, so other code of the application
            // can run before the wait returns. Callers should not assume that engine state is
            // unchanged afterwards.
            plat::PumpWaitingMessages();
        }
        // The application waits on the scan: the session stays awake.
        plat::SetThreadExecutionState(plat::ES_SYSTEM_REQUIRED | plat::ES_DISPLAY_REQUIRED);
    }
}

// The wait leaves the handle open and scanThread set; StopScanThread is what closes and clears it.
int CScanEngine::WaitScanThread(bool pump) { return scanThread ? WaitPumping(scanThread, pump) : 0; }

void CScanEngine::SignalQueue(EngineList list) {
    std::lock_guard<std::mutex> hold(signalLock);
    void* event = queueEvents[list];
    switch (list) {
    // This event follows whether the list is empty, not a counter, so the record has to be added
    // or removed before the signal call.
    case kAssistOutputList:
        if (assistOutputRecords.empty()) plat::ResetEvent(event);
        else plat::SetEvent(event);
        return;
    case kAssistRawXferList:
    case kAssistInputXferList:
    case kAssistOutputXferList:
        // These transfer lists set their event on every signal, not just on the first one counted.
        ++signalCounters[list];
        plat::SetEvent(event);
        return;
    default:
        // Sets the event only on the step from 0 to 1. With two pushes, the first sets it and the
        // second just raises the count to 2.
        if (signalCounters[list]++ == 0) plat::SetEvent(event);
        return;
    }
}

// Undoes one SignalQueue. After two pushes, the first call takes the counter from 2 to 1 and
// leaves the event set; the second takes it to 0 and resets the event.
int CScanEngine::ConsumeQueueSignal(EngineList list) {
    std::lock_guard<std::mutex> hold(signalLock);
    void* event = queueEvents[list];
    if (list == kAssistOutputList) {
        if (assistOutputRecords.empty()) plat::ResetEvent(event);
        else plat::SetEvent(event);
        return 0;
    }
    // Returns before the decrement, so the counter cannot go negative and a later signal still
    // sees the step from 0 to 1.
    if (signalCounters[list] <= 0) return 1;
    if (--signalCounters[list] == 0) plat::ResetEvent(event);
    return 0;
}

int CScanEngine::SignalOutputFreed() { plat::SetEvent(outputFreed); return 0; }
int CScanEngine::SignalTransferRequested() { plat::SetEvent(transferRequested); return 0; }
int CScanEngine::SignalNextPage() { plat::SetEvent(nextPageRequested); return 0; }
int CScanEngine::SignalContinue() { plat::SetEvent(continueScan); return 0; }

int CScanEngine::CancelAll() {
    // The flag is set before the events, so a thread woken by one of them already finds the cancel
    // request.
    cancelRequested = true;
    for (void* e : {nextPageRequested, transferRequested, outputFreed, doubleFeedDecided, doubleFeedResume,
                    continueScan, handOverEvent})
        plat::SetEvent(e);
    return 0;
}

// ---- resetting ----

void CScanEngine::ResetState() {
    extStatus = tagTW_EXT_STATUS{};
    extStatus2 = tagTW_EXT_STATUS2{};
    std::memset(internalError, 0, 4);
    // The counters have to agree with queueEvents, because most lists set their event only when
    // the count leaves 0. ResetForScan resets those events and empties the lists after this.
    std::memset(signalCounters, 0, sizeof signalCounters);
    std::memset(sequenceCounters, 0, sizeof sequenceCounters);
    cancelRequested = stopFeederRequested = transferCancelled = deviceReadActive = pauseRequested = false;
    assistStopped = assistPipelineEnded = assistScanEnded = queueBroken = false;
    lastOfBatch = transferSinceLast = firstWaitDone = pausedForDoubleFeed = keepDeviceStatus = false;
    readHeld = readPaused = false;
    pageByte = 0;
    pageWord = 0;
    g_closeRequest = false;
    g_deviceNotice = false;
    g_deviceError = false;
    // If a thread handle is still held, StopScanThread has to run first; after this line nothing
    // here can wait for that thread or close it.
    scanThread = nullptr;  // forgotten, not closed
    doubleFeedAnswer = doubleFeedAnswerCopy = 0;
    pageCounters[3] = 0;
    mainPipeline = assistPipeline = 0;
    assistPipelineParam = OnxipPipelineParam{};
}

void CScanEngine::ResetForScan() {
    ResetState();
    peakQueuedPages = 0;
    pipelineMemoryWaits = 0;
    runPagesRead = 0;
    pagesHandedOut = 0;
    // Opens the three pacing gates so that the new run does not block on a state left by the last
    // one. outputFreed is created unsignalled, so a first scan needs this too.
    plat::SetEvent(continueScan);
    plat::SetEvent(outputFreed);
    plat::SetEvent(nextPageRequested);
    // Drops a transfer-ready signal left from an earlier run, which would otherwise end the next
    // wait at once.
    if (void* ready = g_xferReadyEvent.load()) plat::ResetEvent(ready);
    for (void* e : queueEvents) plat::ResetEvent(e);
    plat::ResetEvent(assistPipelineDone);
    plat::ResetEvent(stripReadEvent);
    plat::ResetEvent(handOverEvent);
    ClearRawQueue(false);
    ClearXferQueues(false);
    ClearAssistRawRecords();
    ClearAssistRawXfers();
    ClearAssistInputRecords();
    ClearAssistInputXfers();
    ClearAssistOutputRecords();
    ClearAssistOutputXfers();
}

void CScanEngine::StopScanThread() {
    if (scanThread) {
        // Has to come before the wait, which has no time limit: a scan thread blocked on a pacing
        // event would never end by itself.
        CancelAll();
        plat::WaitForSingleObject(scanThread, plat::INFINITE);
        plat::CloseHandle(scanThread);
        scanThread = nullptr;
    }
    // Emptied only after the thread has ended, so that it cannot add records behind the clearing.
    // This also runs when there was no thread.
    ClearRawQueue(false);
    ClearXferQueues(false);
}

void CScanEngine::AbortTransfer() {
    // If the lock cannot be had, only the drop of the front record is skipped; the rest of the
    // abort still runs.
    if (LockList(outputListLock, true)) {
        if (!outputRecords.empty() || !outputXfers.empty()) DropOutputFront();
        plat::ReleaseMutex(outputListLock);
    }
    // Wakes the same events as CancelAll but leaves cancelRequested as it is.
    for (void* e : {nextPageRequested, transferRequested, outputFreed, doubleFeedDecided, doubleFeedResume,
                    continueScan, handOverEvent})
        plat::SetEvent(e);
    WaitScanThread(true);
    ClearRawQueue(true);
    ClearXferQueues(true);
    // Cleared last, so the flag stays up while the thread runs out and the queues are emptied.
    transferCancelled = false;
}

// True means that the calling thread owns the mutex and must release it. A null lock, as after
// CloseHandles, gives false without waiting.
bool CScanEngine::LockList(void* lock, bool pump) {
    if (!lock) return false;
    return pump ? WaitPumping(lock, true) == 0 : plat::WaitForSingleObject(lock, plat::INFINITE) != plat::WAIT_FAILED;
}

// ---- scanctl ----

TW_UINT16 CScanEngine::SetScanctlEntryPoint() {
    bridge = owner ? owner->getBridge() : nullptr;
    if (!bridge) {
        CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    TW_ENTRYPOINT ep{};
    ep.Size = sizeof ep;
    ep.DSM_Entry = &CScanEngine::ScanctlNotify;
    // scanctl's blocks are the memory of the source's calls to scanctl, not
    // the application's: these are the functions that free and lock them.
    ep.DSM_MemAllocate = &ScanctlMemAllocate;
    ep.DSM_MemFree = &ScanctlMemFree;
    ep.DSM_MemLock = &ScanctlMemLock;
    ep.DSM_MemUnlock = &ScanctlMemUnlock;
    const TW_UINT16 rc = bridge->CallDSEntry(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
    // Copies scanctl's condition code into the source's own, so that the reason for the failure
    // can be read from the source.
    if (rc != TWRC_SUCCESS) CTWAINDS_Vondra::setConditionCode(static_cast<short>(bridge->GetLastConditionCode(nullptr)));
    return rc;
}

// The identities are ignored and the results go into process-wide state. Messages without a case
// are still answered with success.
TW_UINT16 CScanEngine::ScanctlNotify(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 MSG, TW_MEMREF) {
    switch (MSG) {
    case MSG_CLOSEDSREQ: g_closeRequest = true; break;
    case MSG_XFERREADY:
        if (void* ready = g_xferReadyEvent.load()) plat::SetEvent(ready);
        break;
    case 0x8001: g_deviceNotice = true; break;
    default: break;
    }
    return TWRC_SUCCESS;
}

void CScanEngine::FetchExtendedStatus() {
    // Falls back to the owner's bridge, because the member stays null until it has been assigned.
    CScanctlBridge* b = bridge ? bridge : (owner ? owner->getBridge() : nullptr);
    // Receive buffers are larger than the records kept, whatever scanctl writes.
    uint8_t buffer[64] = {};
    if (b && b->CallDSEntry(DG_CONTROL, DAT_EXT_INTERNALERROR, MSG_GET, buffer) == TWRC_SUCCESS)
        std::memcpy(internalError, buffer, sizeof internalError);
    // keepDeviceStatus works for one call: the two status records kept earlier survive this fetch,
    // and the flag is cleared at the end so that the next call asks the device again. The internal
    // error is fetched either way.
    if (!keepDeviceStatus) {
        std::memset(buffer, 0, sizeof buffer);
        if (b && b->CallDSEntry(DG_CONTROL, DAT_EXT_STATUS, MSG_GET, buffer) == TWRC_SUCCESS)
            std::memcpy(&extStatus, buffer, sizeof extStatus);
        else
            extStatus = {0x000B, 0x000F};
        // Cleared again so that no bytes of the previous reply can end up in this record.
        std::memset(buffer, 0, sizeof buffer);
        if (b && b->CallDSEntry(DG_CONTROL, DAT_EXT_STATUS2, MSG_GET, buffer) == TWRC_SUCCESS)
            std::memcpy(&extStatus2, buffer, sizeof extStatus2);
        else
            extStatus2 = {0x000B, 0x000F, 0};
    }
    keepDeviceStatus = false;
}

uint32_t CScanEngine::NullThread(void*) { return 0; }

// ---- services ----

void CScanEngine::BuildImageInfo(TW_IMAGEINFO* info) {
    if (!info) return;
    *info = TW_IMAGEINFO{};
    float xres = 300.0f, yres = 300.0f;
    if (!engine_caps::ReadFix32Any(owner, ICAP_XRESOLUTION, xres)) xres = 300.0f;
    if (!engine_caps::ReadFix32Any(owner, ICAP_YRESOLUTION, yres)) yres = xres;
    info->XResolution = FloatToFIX32(xres);
    info->YResolution = FloatToFIX32(yres);
    // These sizes stand only when there is no frame container with a current frame.
    info->ImageWidth = 200;
    info->ImageLength = 200;
    CTWAINContainer* frames = engine_caps::Find(owner, ICAP_FRAMES);
    FrameValue frame;
    // The kind is checked before the static_cast, which does no check of its own.
    if (frames && frames->GetContainerKind() == CONTAINER_KIND_FRAME &&
        static_cast<CTWAINContainerFrame*>(frames)->GetCurrent(frame)) {
        // Frame edges are in 1/1200 inch. A width of 10200 at 300 dpi gives 10200 / 1200 * 300 =
        // 2550 pixels; a fraction is cut off, not rounded.
        info->ImageWidth = static_cast<TW_INT32>((frame.right - frame.left) / 1200.0f * xres);
        info->ImageLength = static_cast<TW_INT32>((frame.bottom - frame.top) / 1200.0f * yres);
    }
    int32_t pixelType = TWPT_RGB;
    if (!engine_caps::ReadInt(owner, ICAP_PIXELTYPE, pixelType)) pixelType = TWPT_RGB;
    info->PixelType = static_cast<TW_INT16>(pixelType);
    switch (pixelType) {
    case TWPT_BW: info->SamplesPerPixel = 1; info->BitsPerSample[0] = 1; info->BitsPerPixel = 1; break;
    case TWPT_GRAY: info->SamplesPerPixel = 1; info->BitsPerSample[0] = 8; info->BitsPerPixel = 8; break;
    default:
        info->SamplesPerPixel = 3;
        info->BitsPerSample[0] = info->BitsPerSample[1] = info->BitsPerSample[2] = 8;
        info->BitsPerPixel = 24;
        break;
    }
    info->Planar = 0;
    int32_t compression = 0;
    if (!engine_caps::ReadInt(owner, ICAP_COMPRESSION, compression)) compression = 0;
    info->Compression = static_cast<TW_UINT16>(compression);
    // Defaults have replaced every value that could not be read, so no condition code from those
    // reads is left standing.
    CTWAINDS_Vondra::setConditionCode(0);
}

int CScanEngine::GetJobControlKind(uint32_t* errClass, uint32_t* errCode, uint32_t* errLocation) {
    int32_t jobControl = 0, mode = 0;
    // The result is kept so that the error location can tell which read failed: 0x60C65 for the
    // job control, 0x60C70 for its mode.
    const bool haveJob = engine_caps::ReadNumber(owner, CAP_JOBCONTROL, jobControl);
    if (!haveJob || !engine_caps::ReadNumber(owner, CAP_EXT_JOBCONTROLMODE, mode)) {
        if (errClass) *errClass = 8;
        // The condition code goes into the low 16 bits below a fixed 0x10000, so code 10 is
        // reported as 0x1000A.
        if (errCode) *errCode = 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode());
        if (errLocation) *errLocation = haveJob ? 0x60C70 : 0x60C65;
        return 0;
    }
    // Any mode other than 1 gives kind 1, whatever the job control value is.
    if (mode != 1) return 1;
    if (jobControl == 1 || jobControl == 2) return 2;
    if (jobControl == 3 || jobControl == 4) return 3;
    return 1;
}

// Walks the segments from behind the start marker to the baseline frame header and overwrites its
// size in place. Returns 1 when that header was found, 0 when the data ends or stops looking like
// segments first.
int CScanEngine::SetJpegFrameSize(uint8_t* jpeg, uint32_t length, uint32_t width, uint32_t height) {
    if (!jpeg || length < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return 0;
    uint32_t pos = 2;
    for (;;) {
        if (pos + 4 > length || jpeg[pos] != 0xFF) return 0;
        const uint8_t marker = jpeg[pos + 1];
        if (marker == 0xD9) return 0;
        // Only the baseline header matches. Other frame types, such as progressive 0xC2, are
        // stepped over like any other segment.
        if (marker == 0xC0) {
            if (pos + 9 > length) return 0;
            // A zero height or width keeps the stored value. The bytes go high first: 3300 is
            // 0x0CE4 and is written as 0x0C, 0xE4.
            if (height) { jpeg[pos + 5] = static_cast<uint8_t>(height >> 8); jpeg[pos + 6] = static_cast<uint8_t>(height); }
            if (width) { jpeg[pos + 7] = static_cast<uint8_t>(width >> 8); jpeg[pos + 8] = static_cast<uint8_t>(width); }
            return 1;
        }
        // The stored length counts its own two bytes but not the marker, hence the extra 2: a
        // segment of length 16 at position 2 leads to position 20. Even a length of 0 moves on by
        // 2, so the loop ends.
        const uint32_t segment = static_cast<uint32_t>(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        pos += 2 + segment;
    }
}

void CScanEngine::MarkDoubleFeedPage(TW_EXTIMAGEINFO* extInfo) {
    int32_t control = 0;
    if (!engine_caps::ReadNumber(owner, CAP_EXT_DOUBLEFEEDCONTROL, control)) {
        control = 0;
        CTWAINDS_Vondra::setConditionCode(0);
    }
    // Control 1 hands the choice to the value captured at scan start.
    if (control == 1) control = snapshot.doubleFeedControl;
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    const bool exempt = (id >= 12 && id <= 18) || id == 20 || id == 28 || id == 64 || id == 65;
    if (exempt || control == 0 || snapshot.carrierSheetType == 0) return;
    uint8_t status[64] = {};
    uint32_t mark = 0;
    CScanctlBridge* b = bridge ? bridge : (owner ? owner->getBridge() : nullptr);
    if (b && b->CallDSEntry(DG_CONTROL, DAT_EXT_HWSTATUS_VONDRA, MSG_GET, status) == TWRC_SUCCESS) {
        // The hardware error code (byte 7) and the hardware status (byte 6,
        // bit 0: a double feed noted) of scanctl's 12-byte status record; the
        // record ends before byte 14, so a detail byte read there was always 0.
        const uint8_t error = status[7], detail = status[6];
        // Control 2 accepts only error 'U', control 3 only 'V', and control 4 either. Bit 0 of the
        // detail byte must be set as well; otherwise the mark stays 0.
        if ((control == 2 || control == 4) && error == 'U' && (detail & 1)) mark = 1;
        else if ((control == 3 || control == 4) && error == 'V' && (detail & 1)) mark = 2;
    }
    // The mark is written even when it is 0, so the item never keeps an older value. A page
    // without the item is left as it is.
    const int at = FindExtImageInfo(0x8000, extInfo);
    if (at >= 0) extInfo->Info[at].Item = mark;
    // With sheet type 1, only a page whose side item is 1 closes the resume gate; with other types
    // every page does. The gates close whatever the mark is.
    if (snapshot.carrierSheetType == 1) {
        const int side = FindExtImageInfo(TWEI_PAGESIDE, extInfo);
        if (side >= 0 && extInfo->Info[side].Item == 1) plat::ResetEvent(doubleFeedResume);
    } else {
        plat::ResetEvent(doubleFeedResume);
    }
    plat::ResetEvent(doubleFeedDecided);
}

int CScanEngine::KeepDoubleFeedImage(uint32_t length, const void* source, void** target, uint32_t* errClass,
                                     uint32_t* errCode, uint32_t* errLocation) {
    int32_t action = 0;
    if (!engine_caps::ReadNumber(owner, CAP_EXT_DOUBLEFEEDACTION, action)) {
        action = 0;
        CTWAINDS_Vondra::setConditionCode(0);
    }
    // With nothing to keep this is success and *target is not written, so the caller has to
    // initialise it beforehand.
    if (!target || !snapshot.carrierSheetType || action != 1) return 0;
    const OnxipEntryTable& api = OnxipEntries();
    const int32_t rc = api.AllocMem ? api.AllocMem(target, length) : ONXIP_ERR_NOT_STARTED;
    if (rc != ONXIP_OK) {
        if (errClass) *errClass = 1;
        if (errCode) *errCode = static_cast<uint32_t>(rc);
        if (errLocation) *errLocation = 0x60D4A;
        return 1;
    }
    // The block comes from the pipeline core's allocator and has to go back through the core. With
    // a null source it is handed over unfilled.
    if (source) std::memcpy(*target, source, length);
    return 0;
}

// ---- the pipeline binding ----

// Each engine holds at most one reference of the library: an open that
// follows a failed open without a close does not pile up references.
int CScanEngine::OpenPipelineCore() {
    const int rc = ::OpenPipelineCore();
    if (rc == kPipelineLoadFailed) return rc;
    // The global open has just taken another reference. An engine that already holds one gives the
    // extra back; otherwise it records its first. Any result except a load failure counts as
    // having taken one.
    if (holdsPipelineCore)
        ReleasePipelineLibrary();
    else
        holdsPipelineCore = true;
    return rc;
}

int CScanEngine::ShutdownPipelineCore() {
    if (!holdsPipelineCore) return 0;
    // Cleared before the call, so a second shutdown returns 0 and does not release a reference
    // belonging to another engine.
    holdsPipelineCore = false;
    return ::ShutdownPipelineCore();
}
uint32_t CScanEngine::GetLastLoadError() { return GetPipelineLoadError(); }

// The file version of the module, which is also its version resource (the
// version the profile tools read from the file).
namespace {
constexpr char kFileVersion[] = KORVANE_FILE_VERSION;
KORVANE_MODULE_VERSION(kFileVersion);
}  // namespace

int GetModuleFileVersionText(char* buffer, size_t size) {
    // sizeof includes the terminating null. A buffer that is too small gives 0 and stays
    // untouched, so a shortened version text is never returned.
    if (!buffer || size < sizeof kFileVersion) return 0;
    std::memcpy(buffer, kFileVersion, sizeof kFileVersion);
    return 1;
}
