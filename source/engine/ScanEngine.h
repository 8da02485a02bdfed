// The scan engine of one data-source instance: the queues of page records
// between the device-read side, the pipelines and the transfer side, the
// events and locks that pace their threads, the run flags that cancel and
// stop them, the capability snapshot of a scan and the thread parameters of
// vdwReadThreadParam.ini. Engine operations return 0 for success and 1 for a
// failed or cancelled wait.
#pragma once

#include "pipeline/include/OnxipRecords.h"
#include "platform/twain/Twain.h"
#include "source/core/TwsourceApi.h"
#include "source/engine/EngineRecords.h"

#include <atomic>
#include <mutex>
#include <cstdint>
#include <list>
#include <string>

class CTWAINDS_Vondra;
class CScanctlBridge;
struct AS_OUTPUTIMAGE;

// The callback the carrier-sheet unit calls for a page with a double feed.
using CarrierDoubleFeedCallback = int32_t (*)(uint32_t pl, uint32_t page);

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
    // The bytes of the pages the read side lets wait in the pipeline's
    // queues before it reads the next one, in MB ("QueuedPagesMaxMB"): a
    // high resolution slows the batch instead of filling the memory. Ten A3
    // colour pages at 300 dpi fit, so the page count rules there.
    int queuedPagesMaxMB = 768;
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
// Whether the device read takes a page that scanctl can hand over whole (its
// image block becomes the page buffer) instead of copying it strip by strip;
// on by default, off to compare the two. And the pages taken so since the
// process started.
TWSOURCE_API void SetPageHandOff(bool on);
TWSOURCE_API uint64_t PagesHandedOver();
// The process-wide device-error flag: set when the device or the page queue
// reported an error during a job, cleared when a job's state is reset.
TWSOURCE_API bool GetDeviceErrorFlag();
TWSOURCE_API void SetDeviceErrorFlag(bool value);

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

// An error triple: class, code and location of a failure.
struct EngineError {
    uint32_t cls;
    uint32_t code;
    uint32_t location;
};

// The inputs of BuildRawImageGeometry taken from the raw record.
struct GeometryInput {
    uint32_t dataSize;
    void* pixels;
    uint32_t bytesPerLine;
    TW_IMAGEINFO imageInfo;
    const TW_EXTIMAGEINFO* extInfo;
    uint32_t dataKind;  // 2 JPEG stream
    float resolution;
    int32_t a05b;
    bool streak;
};

// The fields of a raw or assisted raw record that the page preparation reads.
struct RawPageView {
    uint32_t sequence;
    uint32_t dataKind;
    uint32_t dataLength;
    void* imageBuffer;
    TW_IMAGEINFO imageInfo;
    const TW_EXTIMAGEINFO* extInfo;
    uint32_t bytesPerLine;
};

// Switches the source's individual mode to a page's side while it lives
// (setting mode 2 with an individual mode other than 0), and restores it.
class IndividualModeScope {
public:
    IndividualModeScope(CTWAINDS_Vondra* ds, bool back, bool active);
    ~IndividualModeScope();
    IndividualModeScope(const IndividualModeScope&) = delete;
    IndividualModeScope& operator=(const IndividualModeScope&) = delete;

private:
    CTWAINDS_Vondra* ds_;
    bool active_;
    int kept_ = 0;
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
    // endTaken (when given) tells whether the record taken was the end record.
    int TakeAssistPending(TW_PENDINGXFERS* pendingOut, bool* endTaken = nullptr);
    int WaitAssistImage(_VD_ASSISTIMAGEIP* out);
    int DropAssistInputFront();

    // ---- record builders ----
    // `bytesPerLine` is the row stride of the device's strips (0: packed rows).
    int PushRawPage(uint32_t length, void* buffer, void* doubleFeedCopy, const TW_IMAGEINFO& imageInfo,
                    TW_EXTIMAGEINFO* extInfo, uint32_t value1, uint32_t value2, uint32_t value3,
                    uint32_t bytesPerLine = 0);
    int PushAssistRawPage(uint32_t length, void* buffer, const TW_IMAGEINFO& imageInfo, TW_EXTIMAGEINFO* extInfo,
                          uint32_t value1, uint32_t value2, uint32_t value3, uint32_t bytesPerLine = 0);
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
    // The assisted-scan setters with the adjustment block of an assisted
    // image (null from the passes).
    bool SetAssistScanBinaryParams(uint32_t pl, const void* assistBlock, uint32_t* errClass, uint32_t* errCode,
                                   uint32_t* location);
    bool SetAssistScanToneParams(uint32_t pl, const void* assistBlock, uint32_t* errClass, uint32_t* errCode,
                                 uint32_t* location);
    // The output-area kind 0, 1 or 2; -1 with the triple filled on failure
    // (a missing frame or settable size fills the triple and gives 1).
    int GetOutputAreaMode(uint32_t* errClass, uint32_t* errCode, uint32_t* location);
    // The digital endorser's start counter of the main pipeline copied to pl.
    bool CopyEndorserCounterParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location);
    // The page-event callback of the carrier-sheet unit (pipeline, page): the
    // double-feed decision of a page; always 0.
    static int32_t OnDoubleFeed(uint32_t pl, uint32_t page);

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
    // Bound of the wait for the assisted pipeline before an image is prepared.
    uint32_t assistPrepareWaitMs = 30000;

    // ---- scan start and the scan thread ----
    // Pushes the device settings in their fixed order (device scans), resets
    // the engine and starts the run of the mode: 0 ordinary scan, 2 assisted
    // scan, any other only pushes and resets. False when a step failed (its
    // box shown, the condition code set) or no thread could be made.
    bool Start(CScanctlBridge* scanBridge, const char* imageFile, const void* imageData, const void* extInfo,
               const void* pending, int mode);
    // The next run of the same kind after an automatic or continuous batch.
    bool Restart(CScanctlBridge* scanBridge);
    // One run on the calling thread: the pipeline's result (0 normal end).
    int32_t ScanThread(const char* imageFile, const void* imageData, const void* extInfo, const void* pending,
                       int kind);
    static uint32_t ScanThreadStart(void* engine);
    static uint32_t AssistPipelineThread(void* engine);
    static uint32_t AssistScanRunThread(void* engine);
    static uint32_t AssistedScanThread(void* engine);
    int QueueFilePages(const char* file, int index, const void* imageData, const void* extInfo, const void* pending,
                       int a, int b, int c);

    // ---- the preview's linear scan ----
    // Reads up to two pages from scanctl into the two raw files (device bytes,
    // no header); true with the image informations, ext infos and row lengths.
    bool ScanLinearImageForPreview(CScanctlBridge* scanBridge, const char* file0, const char* file1,
                                   TW_IMAGEINFO* info0, TW_IMAGEINFO* info1, TW_EXTIMAGEINFO** ext0,
                                   TW_EXTIMAGEINFO** ext1, uint32_t* rows0, uint32_t* rows1, bool* readFailed,
                                   float resolution = 0);
    // The resolution a preview scan is read at: at most 600 dpi, and for
    // scanner id 28 at least 75.
    static int32_t PreviewScanResolution(float resolution, uint16_t scannerId);
    // Pushes the preview scan's device settings; false (after the source's
    // error box where it shows one) when one is refused.
    bool PushPreviewSettings();
    static uint32_t LinearPreviewThreadStart(void* job);
    int LinearPreviewThread(struct LinearPreviewJob* job);

    // ---- the device read thread ----
    static uint32_t ReadThreadScan(void* engine);
    static uint32_t ReadThreadAssist(void* engine);
    // The thread body: 0 after a normal end, 1 after an error.
    int ReadThread(int mode);
    int ConfigureDeviceTransfer(EngineError* err);
    int ReconfigureDevice(EngineError* err);
    int EstimateImageSize(uint32_t* estimate, uint32_t* preferred, EngineError* err);
    int ReadImageStrips(uint32_t estimate, const TW_IMAGEMEMXFER& templ, uint32_t* written, void** buffer,
                        uint32_t* bytesPerRow, EngineError* err);
    int GetDeviceImageInfo(TW_IMAGEINFO* info, EngineError* err);
    int GetDeviceExtImageInfo(TW_EXTIMAGEINFO** out, EngineError* err);
    int FixJpegFrameSize(void* data, uint32_t length, const TW_IMAGEINFO& info, const TW_EXTIMAGEINFO* ext,
                         EngineError* err);
    int GetQualityCheckState(uint32_t* value, EngineError* err);
    void UpdateContinueEvent(const TW_EXTIMAGEINFO* ext, int mode);
    // Waits while the pages in flight pass their bounds (count and bytes);
    // the back of a sheet whose front was just read waits only on the count.
    void WaitForPipelineMemory(bool backFollows = false);
    // What WaitForPipelineMemory met since the scan started: the most
    // pages it found held (read and not yet processed, in the pipeline, and
    // processed), and how often their count or bytes made it wait.
    std::atomic<uint32_t> peakQueuedPages{0};
    std::atomic<uint32_t> pipelineMemoryWaits{0};
    // Pages the device gave the read side since the scan started, and
    // pages handed to the application since then: a run that read pages and
    // handed none out (all discarded as blank) ends without output.
    std::atomic<uint32_t> runPagesRead{0};
    std::atomic<uint32_t> pagesHandedOut{0};
    void ClearLastPendingCount();
    void ClearLastAssistPendingCount();
    void RestoreDuplexAfterRead();
    // Cancels a read in progress through scanctl's read cancel.
    void CancelDeviceRead();
    // The conditions under which a front-only or back-only scan reads duplex.
    bool DuplexForcing();
    // The read cancel waits this long for a strip read to begin.
    uint32_t readCancelWaitMs = 5000;

    // ---- pipeline callbacks and finished pages ----
    static int32_t PipelineCallback(uint32_t reason, uint32_t pl, uint32_t a, uint32_t b, uint32_t c);
    static int32_t AssistPipelineCallback(uint32_t reason, uint32_t pl, uint32_t a, uint32_t b, uint32_t c);
    int32_t FeedNextPage(uint32_t pl);
    int32_t OnPageFinished(uint32_t pl);
    int DispatchFinishedPage(uint32_t page, uint32_t count, const OnxipPageInfo& info, const RawPageRecord& raw,
                             const DeviceXferRecord& xfer);
    int QueueStatusPage(uint32_t page, const OnxipPageInfo& info, const RawPageRecord& raw,
                        const DeviceXferRecord& xfer);
    int QueuePageError(uint32_t page, const OnxipPageInfo& info, const RawPageRecord& raw,
                       const DeviceXferRecord& xfer);
    int QueueMultifeedStop(uint32_t page, const OnxipPageInfo& info, const RawPageRecord& raw,
                           const DeviceXferRecord& xfer);
    int QueueReadStop(uint32_t page, const OnxipPageInfo& info, const RawPageRecord& raw,
                      const DeviceXferRecord& xfer);
    int ReleasePipelinePage(uint32_t page, uint32_t count, const OnxipPageInfo& info, EngineError* err);
    int32_t FeedNextAssistPage(uint32_t pl);
    // The end both feeders share: a read-error record becomes a page without
    // an image (flag 1), a record of any other kind but an image page is
    // refused, then the page joins the pipeline. The error locations of the
    // three steps are the feeder's own. 0, or 1 with *err set.
    struct FeedLocations {
        uint32_t setData, wrongKind, addPage;
    };
    int FinishFeed(uint32_t pl, uint32_t page, const EngineRecordHeader& head, const FeedLocations& at, EngineError* err);
    int32_t OnAssistPageFinished(uint32_t pl);
    int DispatchAssistPage(uint32_t page, uint32_t count, const OnxipPageInfo& info, const AssistRawPageRecord& raw,
                           const DeviceXferRecord& xfer);
    int QueueAssistStatusPage(uint32_t page, const OnxipPageInfo& info, const AssistRawPageRecord& raw,
                              const DeviceXferRecord& xfer);
    int QueueAssistPageError(uint32_t page, const OnxipPageInfo& info, const AssistRawPageRecord& raw,
                             const DeviceXferRecord& xfer);
    // Whether a page carries double-feed flags (kinds 0, 1 and 3 only when asked).
    static bool PageCarriesDoubleFeed(const OnxipPageInfo& info, bool kindsThreeOnly);

    // ---- page preparation ----
    int PreparePageRecord(uint32_t page, const RawPageRecord& raw, OnxipPageInfo* info, OnxipImageInfo* image,
                          EngineError* err);
    int PrepareAssistPageRecord(uint32_t page, const AssistRawPageRecord& raw, OnxipPageInfo* info,
                                OnxipImageInfo* image, EngineError* err);
    // Cuts the raw image's stated width and length to what its data holds
    // (the frame in pixels can pass the device's aligned window by a few
    // pixels or a line) and names the data's row stride.
    static void FitImageToData(const GeometryInput& in, OnxipImageInfo* image);
    int BuildRawImageGeometry(uint32_t page, const GeometryInput& in, OnxipPageInfo* info, OnxipImageInfo* image,
                              EngineError* err);

    // ---- output records ----
    int QueuePageImages(uint32_t page, uint32_t count, const OnxipPageInfo& info, const RawPageRecord& raw,
                        const DeviceXferRecord& xfer);
    int GetOutputImageRecord(uint32_t page, const OnxipPageInfo& info, uint32_t index, OnxipImageInfo* image,
                             EngineError* err);
    void BuildOutputImageInfo(const RawPageRecord& raw, const OnxipImageInfo& image, TW_IMAGEINFO* out);
    bool IsPatchCodeSelected(int kind, int selection);
    int QueueAssistPageImages(uint32_t page, uint32_t count, const OnxipPageInfo& info, const AssistRawPageRecord& raw,
                              const DeviceXferRecord& xfer);
    void BuildAssistImageInfo(const AssistRawPageRecord& raw, const OnxipImageInfo& image, TW_IMAGEINFO* out);
    int FindOutputImageByCount(_VD_IMAGEDATAVIP** out);

    // ---- extended image information of output images ----
    int BuildPageExtImageInfo(const RawPageRecord& raw, const DeviceXferRecord& xfer, uint32_t page,
                              const OnxipPageInfo& info, const OnxipImageInfo& image, uint32_t index, uint32_t count,
                              bool mode7, TW_EXTIMAGEINFO** out, EngineError* err);
    int BuildAssistExtImageInfo(const AssistRawPageRecord& raw, const DeviceXferRecord& xfer, uint32_t page,
                                const OnxipPageInfo& info, const OnxipImageInfo& image, uint32_t index,
                                TW_EXTIMAGEINFO** out, EngineError* err);
    uint32_t AddBarcodeExtImageInfo(const OnxipPageInfo& info, uint32_t page, uint32_t index, uint32_t first,
                                    TW_EXTIMAGEINFO* record, EngineError* err);
    int AddAdjustmentExtImageInfo(const OnxipPageInfo& info, uint32_t at, TW_EXTIMAGEINFO* record, EngineError* err);
    int16_t BrightnessLevelToValue(int level, EngineError* err);
    int16_t ContrastLevelToValue(int level, EngineError* err);

    // ---- queue readers ----
    // Waits for a queued record, takes the first in state 1 (marking it 2):
    // 0 a record, 200 the end record, 1 none. The record stays in its list.
    int PopRawPage(RawPageRecord** out);
    int PopAssistImage(AssistRawPageRecord** out);
    // The same on the assisted raw queue; sets the last error to
    // ERROR_INVALID_ACCESS when nothing was found.
    int PopAssistedPage(AssistRawPageRecord** out);
    // The first assisted raw transfer record without removing it: 0, or 1.
    int PeekAssistPending(DeviceXferRecord* out);
    // The raw record in state 2 whose sequence is pageKey: 0, or 1.
    int FindTakenRawPage(uint32_t pageKey, RawPageRecord** out);
    int FindTakenAssistImage(uint32_t pageKey, AssistRawPageRecord** out);
    // The transfer record of a sequence, waiting until it is queued (at most
    // pendingWaitMs, or until a cancelled run's feeder has ended): 0, or 1.
    int FindPending(uint32_t sequence, DeviceXferRecord* out);
    int FindAssistPending(uint32_t sequence, DeviceXferRecord* out);
    // The answer of DAT_PENDINGXFERS from the output queue: 0 answered, 1 ended.
    int GetNextPending(TW_PENDINGXFERS* pending);
    void StartNextDocument();
    int32_t GetBatchJobControl();
    bool GetScannerMaxSizePixels(uint32_t* width, uint32_t* length);
    // Low byte 1 when the run stops at this page's boundary; the carrier-
    // sheet type in the bytes above.
    uint32_t IsStopAtPageBoundary(int pageSide, int streamValue);
    // The bound of FindPending's wait (the records come with the page).
    uint32_t pendingWaitMs = 30000;
    // Set by the feeder thread when it ends.
    std::atomic<bool> feederEnded{false};

    // ---- double feed ----
    // The notice to the error-recovery guide: record (288 bytes) or null
    // for a zeroed one; the model name, the sender bit and errorGuideId are
    // put in. Nothing is sent when no relay runs.
    void SendErrorGuideRecord(const void* record);
    // Runs feedalert for the kept images and waits for its answer: 1
    // continue, 4 retry, 2 cancel, else the exit code unchanged.
    int ShowDoubleFeedWindow(void* parent);
    // The state of the operation-panel button: 0 unknown or not pressed, 1
    // pressed with detail bit 1, 2 pressed without it.
    int PanelButtonState();
    // The longest the double-feed window may stay up before it counts as a
    // cancel (the user's answer has no bound of its own).
    uint32_t feedAlertTimeoutMs = 30u * 60u * 1000u;
    // The handle number of the hand-over names ("mfui_%x"); set at construction.
    uint32_t feedDialogHandle = 0;
    void* feedAlertProcess = nullptr;
    char frontImageName[32] = {};
    char backImageName[32] = {};

    // The id of this engine that the pipeline record carries (hostContext);
    // the engine of an id, null when none.
    uint32_t EngineId();
    static CScanEngine* FromEngineId(uint32_t id);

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

    // ---- output queue of the transfer side (OutputQueue.cpp) ----
    // The next record to report or transfer for the DAT being served; it
    // stays queued. 0, or 1 when a wait failed, the queue is broken or the
    // run ended without a record to hand out.
    int WaitOutputPage(_VD_IMAGEDATAVIP** out, TW_UINT16 dat);
    // Removes the transferred image and fills the pending answer; 0, or 1
    // when a wait failed or the queue is broken.
    int EndOutputPage(TW_PENDINGXFERS* pending);
    int WaitOutputSignals();
    // After the transferred image has left the queue: waits until the next
    // record is queued, the read side holds the next sheet until the next
    // request (or the device paused), or the run has ended. Bounded.
    enum class NextOutput { Record, Held, Ended, TimedOut };
    NextOutput WaitNextOutput();
    bool RawPagesInFlight();
    // At the end of a run: while the feeder is empty the reload-paper box
    // (Retry tests again; OK or Cancel queue the no-paper error record; any
    // other answer stops); with paper, Restart the next run (the no-paper
    // record when it cannot start). Called without outputListLock.
    void ReloadPaperOrRestart(uint32_t location);
    bool ScanThreadRunning();
    bool RunEndedWithQueueEmpty();
    // True when a run was started, is over and left nothing to hand out,
    // without an error: every page it made was dropped (blank pages
    // discarded).
    bool RunEndedWithoutOutput();
    // The owner's transfer-in-progress flag (memory and native transfers set
    // it; the file transfer and the end of a transfer clear it).
    bool transferActive = false;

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
    // Atomic: set by the application's cancel and the double-feed answer,
    // polled by the read and scan threads' waits.
    std::atomic<bool> cancelRequested{false};
    bool stopFeederRequested;
    bool transferCancelled;
    bool fileMode;
    std::atomic<bool> deviceReadActive;  // read by the cancel's thread
    std::atomic<bool> pauseRequested{false};  // set by the application's thread, read by the read thread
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
    // The newest record of the output queue is an end record (under
    // outputListLock; cleared by the reset of a run).
    bool outputEndsRun = false;
    // The read side ended normally while pages were in the pipeline: the
    // scan thread queues the end record after the pipeline.
    std::atomic<bool> outputEndDeferred{false};
    // The read side waits for the application's next request before it
    // reads on (readHeld); the device paused after the page it handed over
    // last (readPaused). Both are set and cleared by the read thread.
    std::atomic<bool> readHeld{false};
    std::atomic<bool> readPaused{false};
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
    // Held while a counter and its event change together: the read thread
    // signals the lists while the application's calls consume the signals,
    // and a lost count leaves an event reset with a record queued, or set
    // with none.
    std::mutex signalLock;
    int32_t sequenceCounters[kEngineListCount];
    uint32_t pageCounters[4];
    ScanCapSnapshot snapshot;
    int32_t doubleFeedAnswer;
    int32_t doubleFeedAnswerCopy;
    int32_t previewResolution;
    // The back's raw file of a preview's processing run, queued behind the
    // front file given to Start; empty outside such a run. The run owns ext.
    struct PreviewBackPage {
        const char* file = nullptr;
        TW_IMAGEINFO info{};
        TW_EXTIMAGEINFO* ext = nullptr;
    };
    PreviewBackPage previewBack;
    int32_t errorGuideId;
    // ICAP_EXT_SPLITIMAGE kept while a preview runs (-1: none kept).
    int32_t previewCapture;
    // Atomic: the scan thread sets it as its run starts while the
    // application's transfer and capability calls read it.
    std::atomic<int32_t> scanKind{0};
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
    bool Launch(const char* imageFile, const void* imageData, const void* extInfo, const void* pending, int mode);
    static uint32_t NullThread32(void*);
    static uint32_t FeederNullThread(void* engine);
    static uint32_t FeederReadThread(void* engine);
    static uint32_t FeederAssistedThread(void* engine);
    CScanctlBridge* Bridge();
    void ControlFailed(EngineError& err, uint32_t cls, TW_UINT16 rc, uint32_t where);
    bool WaitXferReady();
    void ReleaseSheetRecords(const OnxipPageInfo& info);
    void QueueOutputStop(uint32_t cls, uint32_t code, uint32_t location, const RawPageRecord& raw,
                         const DeviceXferRecord& xfer);
    int PreparePage(uint32_t page, const RawPageView& raw, bool assisted, OnxipPageInfo* info, OnxipImageInfo* image,
                    EngineError* err);
    int PrepareEndorser(uint32_t page, const TW_EXTIMAGEINFO* ext, EngineError* err);
    static int32_t Length1000Truncated(float length1200);
    bool AddEndorserExtImageInfo(uint32_t& at, TW_EXTIMAGEINFO* record, const RawPageRecord& raw,
                                 const OnxipPageInfo& info, const OnxipImageInfo& image, bool lastImage,
                                 EngineError* err);
    int WaitQueueEvents(EngineList first, int count);
    int FindPendingIn(std::list<DeviceXferRecord>& list, uint32_t sequence, DeviceXferRecord* out);
    void ForgetEngineId();
    bool holdsPipelineCore = false;  // this engine's open holds a reference of the core library
    bool LockList(void* lock, bool pump);
    int FreePipelineBuffer(void*& buffer);
    int SetterFailed(uint32_t* errClass, uint32_t* errCode, uint32_t* location, uint32_t cls, uint32_t code,
                     uint32_t where);
};

// The EOJ of a pending record under job control by the scanner: count images
// of the page, the split-image mode, the device's EOJ d, the raw record's
// separator flag s, whether the image is the last (last) and whether more
// pages of the sheet follow (f). eoj is the value so far.
uint32_t ScannerJobControlEoj(uint32_t eoj, uint32_t count, bool splitOn, uint32_t d, bool s, bool last, bool f);

// The TWAIN patch code of a pipeline patch kind 1-6; -1 for others.
TWSOURCE_API int PatchKindToTwain(int kind);
// The TWAIN barcode type of a pipeline barcode kind; -1 for others.
TWSOURCE_API int BarcodeKindToTwain(int kind);

// One counter value formatted into a buffer of 10 characters; the length.
TWSOURCE_API int FormatCounterText(char* buffer, const char* format, uint32_t value);

// The process-wide manual-reset event that scanctl's MSG_XFERREADY sets.
TWSOURCE_API void* GetXferReadyEvent();
