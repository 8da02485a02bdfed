// The scan engine of one data-source instance: the queues of page records
// between the device-read side, the pipelines and the transfer side, the
// events and locks that pace their threads, the run flags that cancel and
// stop them, the capability snapshot of a scan and the thread parameters of
// vdwReadThreadParam.ini. Engine operations return 0 for success and 1 for a
// failed or cancelled wait.
//
// Not built yet here (the scan start, the scan and read threads, the
// pipeline callbacks and the transfer side come with their own work): no
// scan thread is ever created by this build, so the waits on it return at
// once.
#pragma once

#include "pipeline/include/OnxipRecords.h"
#include "platform/twain/Twain.h"
#include "source/core/TwsourceApi.h"
#include "source/engine/EngineRecords.h"

#include <cstdint>
#include <list>
#include <string>

class CTWAINDS_Vondra;
class CScanctlBridge;
struct AS_OUTPUTIMAGE;

// The process-wide thread parameters of section "Common" of
// vdwReadThreadParam.ini beside the module (read at every engine construction).
struct ScanThreadParams {
    std::string vondraPath;  // the pipeline core library
    int jpegQuality = 65535;
    int jpegSubSampling = 0;
    int outputJpegQuality = 50;
    int outputJpegSubSampling = 0;
    int outputJpegMode = 0;
    int outputJpegInitialRate = 0;
    int imageBuffInitialRate = 20;
    int imageBuffStep = 10;
    int transferMode = 0;
    int messageLevel = 1;
    int indicatorMode = 0;
    int bwHighlightShadowMode = 0;
    int isHardCropSupport = 1;
    int isNoBleedThrough = 0;
};
TWSOURCE_API ScanThreadParams GetScanThreadParams();

// The process-wide message level of the triplet handlers (level 2 reports
// refused messages).
int GetMessageLevel();

// The process-wide flags that scanctl sets through the engine's callback.
TWSOURCE_API bool GetScanctlCloseRequest();
TWSOURCE_API void SetScanctlCloseRequest(bool value);
TWSOURCE_API bool GetScanctlDeviceNotice();
TWSOURCE_API void SetScanctlDeviceNotice(bool value);

// The ten lists of the five queues; each has its event, signal counter and
// sequence counter.
enum EngineList : int {
    kRawList,
    kRawXferList,
    kOutputList,
    kOutputXferList,
    kAssistRawList,
    kAssistRawXferList,
    kAssistInputList,
    kAssistInputXferList,
    kAssistOutputList,
    kAssistOutputXferList,
    kEngineListCount
};

// The values taken from the capabilities at every scan start.
struct ScanCapSnapshot {
    bool feederEnabled = false;
    int32_t internalScanMode = 0;
    int32_t orientation = 0;
    int32_t overscan = 0;
    int32_t units = 0;
    int32_t outErrorMsg = 1;
    int32_t outErrorMsg2 = 0;
    int32_t errorGuideId = 0;
    int32_t carrierSheetType = 0;
    int32_t doubleFeedControl = 0;
};

class TWSOURCE_API CScanEngine {
public:
    // Builds the lists, the locks and the events, resets the state and reads
    // the thread parameters. Throws std::bad_alloc when a list cannot be made.
    explicit CScanEngine(CTWAINDS_Vondra* owner);
    ~CScanEngine();
    CScanEngine(const CScanEngine&) = delete;
    CScanEngine& operator=(const CScanEngine&) = delete;

    // Closes every event and lock (each once) and frees the list records
    // without their buffers. Called before the engine is deleted.
    void CloseHandles();
    // Reads the thread parameters into the process-wide store.
    void LoadThreadParams();

    // ---- waiting and signalling ----
    // Waits for handle: without pump without limit (0); with pump in 1000 ms
    // slices, dispatching the caller's messages between them. 0 when the
    // handle is signalled, 1 when the wait fails.
    int WaitPumping(void* handle, bool pump);
    // Waits for the scan thread; 0 at once when there is none.
    int WaitScanThread(bool pump);
    void SignalQueue(EngineList list);
    // 1 when the list's counter is already 0 or less, else 0.
    int ConsumeQueueSignal(EngineList list);
    int SignalOutputFreed();
    int SignalTransferRequested();
    int SignalNextPage();
    int SignalContinue();
    // Sets the cancel flag and every pacing event so that no engine thread
    // stays blocked; 0.
    int CancelAll();

    // ---- resetting ----
    void ResetState();
    void ResetForScan();
    void StopScanThread();
    void AbortTransfer();

    // ---- queue operations ----
    // Pushes copy the record, set its sequence, append and signal. The raw
    // and assisted raw/input pushes take rawListLock; the output pushes
    // expect the caller to hold outputListLock. 0, or 1 when the list did not
    // grow (the queue is then broken).
    int PushRawRecord(const RawPageRecord& record);
    int PushOutputRecord(const _VD_IMAGEDATAVIP& record);
    int PushAssistRawRecord(const AssistRawPageRecord& record);
    int PushAssistInputRecord(const AssistRawPageRecord& record);
    int PushAssistOutputRecord(const _VD_ASSISTIMAGEIP& record);
    int PushRawXfer(const DeviceXferRecord& record);
    int PushOutputXfer(const PendingXferRecord& record);
    int PushAssistRawXfer(const DeviceXferRecord& record);
    int PushAssistInputXfer(const DeviceXferRecord& record);
    int PushAssistOutputXfer(const PendingXferRecord& record);
    // Erase one record: frees its pipeline buffers and its extended-image-
    // information copy, unlinks it. 1 when a buffer could not be freed.
    int EraseRawRecord(RawPageRecord* record);
    int EraseOutputRecord(_VD_IMAGEDATAVIP* record);
    int EraseAssistRawRecord(AssistRawPageRecord* record);
    int EraseAssistInputRecord(AssistRawPageRecord* record);
    int EraseAssistOutputRecord(_VD_ASSISTIMAGEIP* record);
    // Front transfer records; false when the list is empty.
    bool PopRawXfer(DeviceXferRecord* out);
    bool PopAssistRawXfer(DeviceXferRecord* out);
    bool PopAssistInputXfer(DeviceXferRecord* out);
    // Emptying the lists (each takes its lock, pumping when asked).
    void ClearRawRecords(bool pump);
    void ClearOutputRecords(bool pump);
    void ClearAssistRawRecords();
    void ClearAssistInputRecords();
    void ClearAssistOutputRecords();
    void ClearRawXfers(bool pump);
    void ClearOutputXfers(bool pump);
    void ClearAssistRawXfers();
    void ClearAssistInputXfers();
    void ClearAssistOutputXfers();
    void ClearRawQueue(bool pump);
    void ClearXferQueues(bool pump);
    // The names the source core calls.
    void ClearPageQueues(bool pump) { ClearRawQueue(pump); }
    void ClearRawQueues(bool pump) { ClearXferQueues(pump); }

    // ---- compound takers ----
    int DropOutputFront();
    int WaitAndDropOutput();
    int DropAssistOutputFront();
    int TakeAssistOutput();
    int TakeAssistPending(TW_PENDINGXFERS* pendingOut);
    int WaitAssistImage(_VD_ASSISTIMAGEIP* out);
    int DropAssistInputFront();

    // ---- record builders ----
    int PushRawPage(uint32_t length, void* buffer, void* doubleFeedCopy, const TW_IMAGEINFO& imageInfo,
                    TW_EXTIMAGEINFO* extInfo, uint32_t value1, uint32_t value2, uint32_t value3);
    int PushAssistRawPage(uint32_t length, void* buffer, const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                          uint32_t value1, uint32_t value2, uint32_t value3);
    int PushAssistInputPage(uint32_t length, void* buffer, const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                            uint32_t value1, uint32_t value2);
    int PushRawError(uint32_t errClass, uint32_t code, uint32_t location);
    int PushAssistRawError(uint32_t errClass, uint32_t code, uint32_t location);
    int PushRawEnd();
    int PushAssistRawEnd();
    int PushAssistInputEnd();
    int QueueOutputEnd();
    int QueueAssistEnd();
    int QueueOutputError(uint32_t page, uint32_t errClass, uint32_t code, uint32_t location);
    int QueueAssistError(uint32_t page, uint32_t errClass, uint32_t code, uint32_t location);
    int QueueCancelledOutput();
    // The caller holds outputListLock.
    int QueueNoPaperOutput();

    // ---- read-side hand-over ----
    bool QueueHandOver(const TW_EXTIMAGEINFO* extInfo, bool assisted);
    void PushRawXferChecked(const TW_PENDINGXFERS& pending);
    void EndRawRead(const TW_PENDINGXFERS& pending, bool assisted);

    // ---- services ----
    void BuildImageInfo(TW_IMAGEINFO* imageInfo);
    int GetJobControlKind(uint32_t* errClass, uint32_t* errCode, uint32_t* errLocation);
    static int SetJpegFrameSize(uint8_t* jpeg, uint32_t length, uint32_t width, uint32_t height);
    void MarkDoubleFeedPage(TW_EXTIMAGEINFO* extInfo);
    int KeepDoubleFeedImage(uint32_t length, const void* source, void** target, uint32_t* errClass,
                            uint32_t* errCode, uint32_t* errLocation);
    void FetchExtendedStatus();
    TW_UINT16 SetScanctlEntryPoint();
    // After the device came back on line: saves what lives only in scanctl
    // and the printer settings, closes, reloads and reopens scanctl and sets
    // the saved values back. 0, or 1 at the first failing step (scanctl may
    // then be closed or unloaded).
    int ReopenScanctl();
    // The manager entry scanctl calls; always 0.
    static TW_UINT16 ScanctlNotify(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 DG, TW_UINT16 DAT,
                                   TW_UINT16 MSG, TW_MEMREF data);
    static uint32_t NullThread(void* engine);

    // ---- operation-panel watch ----
    // Called around a paper-reload or double-feed box: StartPanelWatch before
    // the box sets errorBoxOpen and, when bit 0 of
    // CAP_EXT_OPERATIONPANELENABLED is set, starts the watch thread;
    // StopPanelWatch once the box is answered clears errorBoxOpen and waits
    // for the thread to end.
    void StartPanelWatch();
    void StopPanelWatch();
    // The watch thread's start routine (engine: this engine) and its loop:
    // while errorBoxOpen it polls the hardware status every
    // panelWatchIntervalMs; once the panel button has been seen pressed it
    // posts Retry to the source's box and ends.
    static uint32_t PanelWatchThreadStart(void* engine);
    static uint32_t PanelWatchThread(CScanEngine* engine);

    // ---- pipeline binding (the process-wide table) ----
    int OpenPipelineCore();
    int ShutdownPipelineCore();
    static uint32_t GetLastLoadError();

    // ---- pipeline record and parameter passes ----
    bool FillPipelineRecord(OnxipPipelineParam* record, uint32_t* errClass, uint32_t* errCode, uint32_t* location);
    bool FillPipelineRecordForImage(OnxipPipelineParam* record, uint32_t* errClass, uint32_t* errCode,
                                    uint32_t* location);
    bool SetRecordFeed(OnxipPipelineParam* record, uint32_t* errClass, uint32_t* errCode, uint32_t* location);
    bool SetRecordBackground(OnxipPipelineParam* record, uint32_t* errClass, uint32_t* errCode, uint32_t* location);
    bool SetRecordOrientation(OnxipPipelineParam* record, uint32_t* errClass, uint32_t* errCode, uint32_t* location);
    bool SetScannerNameParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location);
    bool RunParameterPass(uint32_t pl, const OnxipPipelineParam* record, uint32_t* errClass, uint32_t* errCode,
                          uint32_t* location);
    bool RunImageParameterPass(uint32_t pl, const OnxipPipelineParam* record, uint32_t* errClass,
                               uint32_t* errCode, uint32_t* location);

    // ---- setters of tone, binarisation and colour (pipeline id, error triple) ----
#define KORVANE_ENGINE_SETTER(name) bool name(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location);
#include "source/engine/ParamSetterList.inc"
#undef KORVANE_ENGINE_SETTER
    bool SetAutoColorParams(uint32_t pl, const OnxipPipelineParam* record, uint32_t* errClass, uint32_t* errCode,
                            uint32_t* location);
    // The dropout colour of SetDropoutColorParams (step 2 on): the custom
    // colour block and the device's own colour.
    bool SetCustomDropoutColorParam(uint32_t pl, TW_UINT16 capId, uint32_t* errClass, uint32_t* errCode,
                                    uint32_t* location);

    // A stand-in for the setters while a pass runs, for tests of the walk:
    // called with the setter's name in place of the setter. Null in the product.
    using PassSetterHook = bool (*)(CScanEngine* engine, const char* setter, void* context);
    PassSetterHook passSetterHook = nullptr;
    void* passSetterContext = nullptr;

    // ---- assisted scan (AssistEngine.cpp) ----
    // Keeps the step value of one of the eleven assisted capabilities; other ids are ignored.
    void SetAssistValue(TW_UINT16 capId, TW_UINT16 value);
    // The pipeline parameters of an image made from files (kind 1 unadjusted,
    // 3 variants) and its per-side pass; false when the assisted pipeline
    // ended, its wait ran out or a setter failed.
    bool PrepareImageFromFile(const AS_OUTPUTIMAGE* request, int32_t kind);
    bool PrepareImageFromFileSides();
    // Queues up to two page files (front, rear; an empty name ends): mode 0
    // last page after an error, 1 and 3 assisted input, 2 accepted page.
    // 0 success, 1 failure (the queues are then cleared).
    int QueueFilePages(const char* const files[2], const TW_PENDINGXFERS& pending, const TW_IMAGEINFO infos[2],
                       TW_EXTIMAGEINFO* extInfos[2], const uint32_t pageValues[3], int mode, uint32_t value1,
                       uint32_t value2);
    bool QueuePageFromFiles(const char* const files[2], const TW_PENDINGXFERS& pending, const TW_IMAGEINFO infos[2],
                            TW_EXTIMAGEINFO* extInfos[2], const uint32_t pageValues[3], int mode, uint32_t value1,
                            uint32_t value2) {
        return QueueFilePages(files, pending, infos, extInfos, pageValues, mode, value1, value2) == 0;
    }
    // The assisted-scan thread: one assisted scan over the owner's source
    // (AssistScanRun.cpp). 0 normal end, 1 failure, 2 the window closed.
    uint32_t AssistedScanThread();
    // The request the assisted-scan setters read while PrepareImageFromFile runs.
    const AS_OUTPUTIMAGE* assistRequest = nullptr;
    // Bound of the wait for the assisted pipeline before an image is prepared.
    uint32_t assistPrepareWaitMs = 30000;

    // ---- releasing and failing queued output records (QueuedErrors.cpp) ----
    // Frees the record's pixel memory (pipeline memory) and clears its
    // pointer under outputListLock, waited for with the message pump (the
    // assisted twin: plain wait). 0, or 1 when the lock could not be had or
    // the pipeline refused the buffer (the pointer then stays).
    int ReleaseImageData(_VD_IMAGEDATAVIP* record);
    int ReleaseAssistImageData(_VD_ASSISTIMAGEIP* record);
    // Marks the record failed (kind 4096) under outputListLock; later
    // readers see a status record. 0, or 1 when the lock could not be had.
    int MarkImageFailed(_VD_IMAGEDATAVIP* record);
    int MarkAssistImageFailed(_VD_ASSISTIMAGEIP* record);

    // ---- endorser and imprinter counters (EndorserCounters.cpp) ----
    // After an image was handed to the application: advances the digital
    // endorser's and the imprinter's counters for the next sheet. 0 done or
    // nothing to do, 1 a needed capability is missing.
    int AdvanceEndorserCounters(const _VD_IMAGEDATAVIP* record);

    bool HasScanThread() const { return scanThread != nullptr; }
    // Sets the current ICAP_EXT_RQMX_STATE from the first finished page of
    // the output queue: 0 while the queue holds none. 1 when the capability
    // is absent.
    TW_UINT16 PublishQualityCheckState();
    int GetIndicatorMode() const;
    CTWAINDS_Vondra* GetOwner() const { return owner; }

    // ---- members ----
    char endorserText[1024];
    char endorserNextText[1024];
    uint8_t endorserInfo[kOnxipEndorserInfoSize];
    uint32_t pageWord;
    uint8_t pageByte;
    bool cancelRequested;
    bool stopFeederRequested;
    bool transferCancelled;
    bool fileMode;
    bool deviceReadActive;
    bool pauseRequested;
    bool cameraFlag;
    bool assistStopped;
    bool assistPipelineEnded;
    bool assistScanEnded;
    bool flatbedSensed;
    bool forcedDuplex;
    bool queueBroken;
    bool errorBoxOpen;
    bool lastOfBatch;
    bool transferSinceLast;
    bool firstWaitDone;
    bool pausedForDoubleFeed;
    bool keepDeviceStatus;
    CScanctlBridge* bridge;
    CTWAINDS_Vondra* owner;
    void* scanThread;
    uint32_t mainPipeline;
    uint32_t assistPipeline;
    OnxipPipelineParam assistPipelineParam;
    tagTW_EXT_STATUS extStatus;
    tagTW_EXT_STATUS2 extStatus2;
    uint8_t internalError[kInternalErrorBytes];
    // The counted queue events, one per list.
    void* queueEvents[kEngineListCount];
    void* assistPipelineDone;
    void* stripReadEvent;
    void* handOverEvent;
    void* readLock;
    int32_t signalCounters[kEngineListCount];
    int32_t sequenceCounters[kEngineListCount];
    uint32_t pageCounters[4];
    ScanCapSnapshot snapshot;
    int32_t doubleFeedAnswer;
    int32_t doubleFeedAnswerCopy;
    int32_t previewResolution;
    int32_t errorGuideId;
    int32_t previewCapture;
    int32_t scanKind;
    uint8_t deviceDropoutColor;
    uint16_t assistValues[11];
    void* rawListLock;
    void* outputListLock;
    void* transferRequested;
    void* outputFreed;
    void* nextPageRequested;
    void* doubleFeedDecided;
    void* doubleFeedResume;
    void* continueScan;
    void* panelWatchThread = nullptr;
    void* panelWatchWake = nullptr;   // set to end the watch thread's wait at once
    uint32_t panelWatchIntervalMs = 500;

    // The lists (records are owned by the engine; buffers by the records).
    std::list<RawPageRecord*> rawRecords;
    std::list<DeviceXferRecord> rawXfers;
    std::list<_VD_IMAGEDATAVIP*> outputRecords;
    std::list<PendingXferRecord> outputXfers;
    std::list<AssistRawPageRecord*> assistRawRecords;
    std::list<DeviceXferRecord> assistRawXfers;
    std::list<AssistRawPageRecord*> assistInputRecords;
    std::list<DeviceXferRecord> assistInputXfers;
    std::list<_VD_ASSISTIMAGEIP*> assistOutputRecords;
    std::list<PendingXferRecord> assistOutputXfers;

private:
    bool holdsPipelineCore = false;  // this engine's open holds a reference of the core library
    bool LockList(void* lock, bool pump);
    int FreePipelineBuffer(void*& buffer);
    int SetterFailed(uint32_t* errClass, uint32_t* errCode, uint32_t* location, uint32_t cls, uint32_t code,
                     uint32_t where);
};

// The process-wide manual-reset event that scanctl's MSG_XFERREADY sets.
TWSOURCE_API void* GetXferReadyEvent();
