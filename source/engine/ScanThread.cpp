// The start of a scan and the scan thread: the settings push to scanctl in
// its fixed order, the reset of the engine, and the thread that owns one
// pipeline for the run (create, settings, record, parameters, callback,
// feeder thread, run, delete), reporting failures as queued errors.
#include "source/engine/ScanEngine.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/DataSourceServices.h"
#include "source/engine/PipelineBinding.h"

#include "platform/base/Errors.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <cstring>

namespace {

// The generic box of a failed settings step.
constexpr uint32_t kSettingsBox = 0xC0001B59;
// The message shown when the scan thread cannot be created.
constexpr uint32_t kThreadBox = 0xC0000BB8;

plat::HANDLE NewThread(plat::LPTHREAD_START_ROUTINE start, void* parameter) {
    return plat::CreateThread(nullptr, 0, start, parameter, 0, nullptr);
}

// Only the low 12 bits are compared, so 0x80000011 is a normal end just like 0x11. The cast keeps
// the mask free of the sign of a negative code.
bool NormalEnd(int32_t rc) { return rc == 0 || (static_cast<uint32_t>(rc) & 0xFFF) == 0x11; }

}  // namespace

// ---- thread entries ----

uint32_t CScanEngine::ScanThreadStart(void* engine) {
    // The last argument selects the kind of run: 0 here, 3 and 2 in the next two entries. The
    // engine travels as a bare pointer and must outlive the thread.
    return static_cast<uint32_t>(static_cast<CScanEngine*>(engine)->ScanThread(nullptr, nullptr, nullptr, nullptr, 0));
}
uint32_t CScanEngine::AssistPipelineThread(void* engine) {
    return static_cast<uint32_t>(static_cast<CScanEngine*>(engine)->ScanThread(nullptr, nullptr, nullptr, nullptr, 3));
}
uint32_t CScanEngine::AssistScanRunThread(void* engine) {
    return static_cast<uint32_t>(static_cast<CScanEngine*>(engine)->ScanThread(nullptr, nullptr, nullptr, nullptr, 2));
}
// Stands in for a feeder when no pages are to be read, so that ScanThread has a thread to join in
// every kind of run.
uint32_t CScanEngine::FeederNullThread(void* engine) {
    static_cast<CScanEngine*>(engine)->feederEnded = true;
    return 0;
}
uint32_t CScanEngine::FeederReadThread(void* engine) {
    auto* e = static_cast<CScanEngine*>(engine);
    // feederEnded is set only after the read side has returned; set earlier, it would announce the
    // end while pages could still be coming.
    const uint32_t rc = ReadThreadScan(engine);
    e->feederEnded = true;
    return rc;
}
uint32_t CScanEngine::FeederAssistedThread(void* engine) {
    auto* e = static_cast<CScanEngine*>(engine);
    const uint32_t rc = AssistedScanThread(engine);
    e->feederEnded = true;
    return rc;
}

// The assisted-scan thread's start routine: one assisted scan of this engine.
uint32_t CScanEngine::AssistedScanThread(void* engine) {
    return static_cast<CScanEngine*>(engine)->AssistedScanThread();
}

// The pages of an image file given to a scan: the file becomes the front
// page with the image information, extended information and pending record
// that describe it.
int CScanEngine::QueueFilePages(const char* file, int, const void* imageData, const void* extInfo,
                                const void* pending, int a, int b, int c) {
    // A preview's back page, when one is set, follows the file.
    const bool back = previewBack.file && previewBack.file[0];
    // An empty string marks the missing second page, as the array has two places in either case.
    const char* const files[2] = {file, back ? previewBack.file : ""};
    // A null pending or imageData leaves the structure zeroed. Otherwise the whole structure is
    // copied, so the pointer must lead to a complete one.
    TW_PENDINGXFERS p{};
    if (pending) std::memcpy(&p, pending, sizeof p);
    TW_IMAGEINFO infos[2]{};
    if (imageData) std::memcpy(&infos[0], imageData, sizeof infos[0]);
    if (back) infos[1] = previewBack.info;
    TW_EXTIMAGEINFO* ext[2] = {static_cast<TW_EXTIMAGEINFO*>(const_cast<void*>(extInfo)),
                               back ? previewBack.ext : nullptr};
    previewBack.ext = nullptr;  // the queues own it now, or free it on a failure
    const uint32_t values[3] = {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)};
    return QueueFilePages(files, p, infos, ext, values, 0, 0, 0);
}

// ---- start ----

bool CScanEngine::Start(CScanctlBridge* scanBridge, const char* imageFile, const void* imageData,
                        const void* extInfo, const void* pending, int mode) {
    // Without an image file, pushes the settings to scanctl step by step and stops at the first
    // failure; Launch runs only when all steps passed.
    bridge = scanBridge;
    CTWAINDS_Vondra::setConditionCode(0);
    owner->setCancelFlg(false);
    // Flags left by a cancelled run would otherwise carry over into this one.
    cancelRequested = stopFeederRequested = transferCancelled = false;
    pageCounters[0] = pageCounters[1] = pageCounters[2] = 1;
    std::memset(endorserText, 0, sizeof endorserText);
    std::memset(endorserNextText, 0, sizeof endorserNextText);
    // A scan from an image file skips all steps that talk to scanctl and goes straight to Launch.
    if (!imageFile) {
        fileMode = false;
        if (scan_push::ScanctlOnlineCheck(owner) == TWRC_FAILURE) {
            CTWAINDS_Vondra::setConditionCode(1);
            return false;
        }
        // Shows the failure and answers false, so each step can return it directly. The condition
        // code is read for the message before it is overwritten with 1: a code of 5 is shown as
        // 0x10005. The location tells the steps apart.
        auto box = [&](uint32_t location, bool setCode = true) {
            owner->displayErrMsg(8, 0x10000 | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()),
                                 static_cast<int>(location), kSettingsBox);
            if (setCode) CTWAINDS_Vondra::setConditionCode(1);
            return false;
        };
        if (scan_push::GetManualFeedMode(owner) == TWRC_FAILURE) return box(0x62CC1);
        if (const TW_UINT16 rc = scan_push::SetMaxResolutionAndPapersizeCaps(owner); rc != TWRC_SUCCESS) {
            // Result 2 on scanner 28 gets its own paper size message in place of the general box.
            if (rc == 2 && CTWAINDS_Vondra::m_ScannerID == 28) {
                owner->displayPaperSizeErr();
                CTWAINDS_Vondra::setConditionCode(1);
                return false;
            }
            return box(0x62CD4);
        }
        if (scan_push::SetEndorserCapsByDat(owner) == TWRC_FAILURE) return box(0x62CE2);
        if (scan_push::SetSynchronusEjection(owner) == TWRC_FAILURE) return box(0x62CEF);
        if (scan_push::ChangeCacheMode(owner, mode) == TWRC_FAILURE) return box(0x62CFC);
        if (scan_push::SetMsgMode(owner) == TWRC_FAILURE) return box(0x62D0C);
        // The only step that passes false: the condition code stays as it was when the step
        // failed.
        if (scan_push::SetIndicatorsMode(owner) == TWRC_FAILURE) return box(0x62D19, false);
        if (scan_push::RetentionCapValue(owner) == TWRC_FAILURE) return box(0x62D2D);
        // This step answers a bool, true for success, unlike the TWRC results around it;
        // modifyEepromData below answers 0 for success.
        if (!owner->GetCapsFromScanctlPreScan()) return box(0x62D3B);
        if (scan_push::SetOutPutSize(owner, mode) == TWRC_FAILURE) return box(0x62D48);
        if (scan_push::AdjustXferCount(owner, 0) == TWRC_FAILURE) return box(0x62D56);
        if (scan_push::SetJobControl(owner) == TWRC_FAILURE) return box(0x62D63);
        if (scan_push::SetCarrierSheetAndMultiFeed(owner, mode) == TWRC_FAILURE) return box(0x62D72);
        if (scan_push::SetVerticalLineReduction(owner) == TWRC_FAILURE) return box(0x62D7F);
        if (owner->modifyEepromData() != 0) return box(0x62D8D);
    }
    return Launch(imageFile, imageData, extInfo, pending, mode);
}

bool CScanEngine::Launch(const char* imageFile, const void* imageData, const void* extInfo, const void* pending,
                         int mode) {
    // The event and the run state must be reset before a thread exists, or a request made for the
    // new run could be wiped out.
    plat::ResetEvent(transferRequested);
    ResetForScan();
    feederEnded = false;
    // The ordinary scan runs in the background: true means only that the thread was started.
    // Failures of the run itself arrive later as queued errors.
    if (mode == 0 && !imageFile) {
        scanThread = NewThread(&CScanEngine::ScanThreadStart, this);
        if (!scanThread) {
            owner->displayErrMsg(3, static_cast<int>(plat::GetLastError()), 0x62DA2, kThreadBox);
            CTWAINDS_Vondra::setConditionCode(2);
            return false;
        }
        return true;
    }
    if (mode == 0) {
        // A file scan runs on the caller's thread and returns when it is over. scanThread receives
        // a thread that ends at once, so that the member still holds a handle.
        scanThread = NewThread(&CScanEngine::NullThread32, this);
        const int32_t rc = ScanThread(imageFile, imageData, extInfo, pending, 0);
        return NormalEnd(rc);
    }
    if (mode == 2) {
        scanThread = NewThread(&CScanEngine::AssistScanRunThread, this);
        if (!scanThread) {
            owner->displayErrMsg(3, static_cast<int>(plat::GetLastError()), 0x62DB8, kThreadBox);
            CTWAINDS_Vondra::setConditionCode(2);
            return false;
        }
    }
    // Modes other than 0 and 2 start no thread here; the state has only been reset.
    return true;
}

uint32_t CScanEngine::NullThread32(void*) { return 0; }

bool CScanEngine::Restart(CScanctlBridge* scanBridge) {
    // The old thread has to be gone before the bridge, the flags and scanThread are replaced,
    // since it works with the same members.
    StopScanThread();
    bridge = scanBridge;
    cancelRequested = stopFeederRequested = transferCancelled = false;
    auto box = [&](uint32_t location, uint32_t message) {
        owner->displayErrMsg(8, 0x10000 | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()),
                             static_cast<int>(location), message);
        return false;
    };
    // A shorter series than in Start, with scanKind of the last run in place of the mode. The box
    // here leaves the condition code alone.
    if (const TW_UINT16 rc = scan_push::SetMaxResolutionAndPapersizeCaps(owner); rc != TWRC_SUCCESS) {
        if (rc == 2 && CTWAINDS_Vondra::m_ScannerID == 28) {
            owner->displayPaperSizeErr();
            return false;
        }
        return box(0x62DF1, kSettingsBox);
    }
    if (scan_push::SetOutPutSize(owner, scanKind) == TWRC_FAILURE) return box(0x62DFE, kSettingsBox);
    if (scan_push::SetMsgMode(owner) == TWRC_FAILURE) return box(0x62E0D, kSettingsBox);
    if (scan_push::SetJobControl(owner) == TWRC_FAILURE) return box(0x62E19, kSettingsBox);
    if (scan_push::SetCarrierSheetAndMultiFeed(owner, scanKind) == TWRC_FAILURE) return box(0x62E25, kSettingsBox);
    // Start passes 0 to this call, a restart passes 1, and a failure shows a message of its own.
    if (scan_push::AdjustXferCount(owner, 1) == TWRC_FAILURE) return box(0x62E31, 0xC0001770);
    ResetForScan();
    feederEnded = false;
    // Every kind but 0 is restarted as an assisted scan, kind 2. If the thread cannot be created,
    // the caller learns it from the false result alone.
    scanThread = NewThread(scanKind != 0 ? &CScanEngine::AssistScanRunThread : &CScanEngine::ScanThreadStart, this);
    return scanThread != nullptr;
}

// ---- the run ----

int32_t CScanEngine::ScanThread(const char* imageFile, const void* imageData, const void* extInfo,
                                const void* pending, int kind) {
    // Runs one pipeline from creation to deletion. Setup steps record a failure in err and leave
    // through setupFailed; once the pipeline has run, its result code decides how the run is wound
    // up.
    const OnxipEntryTable& api = OnxipEntries();
    EngineError err{};
    uint32_t pl = 0;
    plat::HANDLE feeder = nullptr;
    int32_t result = 0;
    const bool withFile = kind == 0 && imageFile != nullptr;
    auto joinFeeder = [&] {
        // Without a feeder this does nothing, so it can be called on every path. The wait has no
        // limit: the feeder must come to its end by itself.
        if (!feeder) return;
        plat::WaitForSingleObject(feeder, plat::INFINITE);
        plat::CloseHandle(feeder);
        feeder = nullptr;
    };
    auto setupFailed = [&](bool deletePipeline) {
        // The pipeline goes before the feeder is joined, as at the regular end. The error is
        // queued ahead of the end record, so that whoever reads the output meets the error before
        // the end. err must be filled before this is called.
        if (deletePipeline && pl) api.DeletePipeline(pl);
        joinFeeder();
        QueueOutputError(0, err.cls, err.code, err.location);
        QueueOutputEnd();
        CTWAINDS_Vondra::deleteThreadConditionCode();
        return result;
    };
    // Turns a failing result code into a class 1 error with the place of the call, and keeps the
    // code as the thread's result.
    auto pipelineCall = [&](int32_t rc, uint32_t where) {
        if (rc == ONXIP_OK) return true;
        err = {1, static_cast<uint32_t>(rc), where};
        result = rc;
        return false;
    };
    // 1.
    if (!api.CreatePipeline) {
        // An empty entry means the pipeline functions are not available. No pipeline exists yet,
        // so none is to be deleted.
        err = {1, ONXIP_ERR_NOT_STARTED, 0x623ED};
        result = ONXIP_ERR_NOT_STARTED;
        return setupFailed(false);
    }
    if (!pipelineCall(api.CreatePipeline(&pl), 0x623ED)) return setupFailed(false);
    // 2.
    if (!pipelineCall(api.LoadPipelineSetting(pl, nullptr), 0x623F5)) return setupFailed(true);
    // 3.
    OnxipPipelineParam record{};
    // The size is set first, so the functions that fill the record receive it already there.
    record.size = sizeof record;
    if (kind == 1 || kind == 3) record.flags |= 0x20;
    if (withFile) record.flags |= 0x10;
    record.hostContext = EngineId();
    const bool filled = withFile ? FillPipelineRecordForImage(&record, &err.cls, &err.code, &err.location)
                                 : FillPipelineRecord(&record, &err.cls, &err.code, &err.location);
    if (!filled || !SetRecordFeed(&record, &err.cls, &err.code, &err.location) ||
        !SetRecordBackground(&record, &err.cls, &err.code, &err.location) ||
        !SetRecordOrientation(&record, &err.cls, &err.code, &err.location))
        return setupFailed(true);
    // The 16-bit field at offset 32 is 0xFF00: thread count from the
    // settings, priority byte 0xFF.
    record.threadNum = 0;
    // Set after the fill functions, so these two values hold whatever was filled in. As bytes they
    // are 00 and FF, which read as a little-endian 16-bit field gives 0xFF00.
    record.threadPriority = -1;
    if (IsBrevikMode(owner)) record.flags |= 0x08;
    record.hostContext = EngineId();
    // 4.
    if (!pipelineCall(api.SetPipelineParam(pl, &record), 0x62456)) return setupFailed(true);
    // 5.
    SetScannerNameParam(pl, &err.cls, &err.code, &err.location);
    // A scanner name that could not be set does not stop the run. Its error must be cleared,
    // because the test of err.cls after the feeder start would take it for a failed feeder.
    err = EngineError{};
    // 6.
    scanKind = kind;
    // The pipeline becomes known to the engine before its callback is set and before it starts.
    if (kind == 0 || kind == 2) {
        mainPipeline = pl;
    } else {
        // The copy is taken before the parameter pass, which gets the original record by pointer.
        assistPipelineParam = record;
        assistPipeline = pl;
    }
    // 7.
    const bool passed = kind == 0 && withFile
                            ? (fileMode = true, RunImageParameterPass(pl, &record, &err.cls, &err.code, &err.location))
                            : RunParameterPass(pl, &record, &err.cls, &err.code, &err.location);
    // The pass has written class, code and place into err, which setupFailed queues.
    if (!passed) return setupFailed(true);
    // 8.
    const OnxipHostCallback callback =
        kind == 0 || kind == 2 ? &CScanEngine::PipelineCallback : &CScanEngine::AssistPipelineCallback;
    // The callback has to be in place before the feeder starts and the pipeline runs, so that no
    // result comes without a receiver.
    if (!pipelineCall(api.SetCallback(pl, callback), 0x62487)) return setupFailed(true);
    // 9.
    feederEnded = false;
    // feederEnded was cleared just above, before the thread is created; done afterwards, it could
    // erase the mark of a feeder that ended quickly.
    if (kind == 0 && !withFile) {
        feeder = NewThread(&CScanEngine::FeederReadThread, this);
        if (!feeder) err = {3, plat::GetLastError(), 0x62496};
    } else if (kind == 0) {
        // The single file needs no reading thread: this thread queues its pages itself, after the
        // null feeder has been started.
        feeder = NewThread(&CScanEngine::FeederNullThread, this);
        if (!feeder)
            err = {3, plat::GetLastError(), 0x6249F};
        else if (QueueFilePages(imageFile, 0, imageData, extInfo, pending, 0, 0, 0) != 0)
            err = {3, plat::GetLastError(), 0x624A8};
    } else if (kind == 2) {
        feeder = NewThread(&CScanEngine::FeederAssistedThread, this);
        if (!feeder) err = {3, plat::GetLastError(), 0x624B2};
    } else {
        feeder = NewThread(&CScanEngine::FeederNullThread, this);
        if (!feeder) err = {3, plat::GetLastError(), 0x624BC};
    }
    // The feeder can already be running here, when only the queueing of the file failed;
    // setupFailed joins it.
    if (err.cls != 0) return setupFailed(true);
    // 10.
    result = api.StartPipeline(pl);
    // The cases below look at the low 12 bits only: 0x80000803 is handled as 0x803.
    const uint32_t low = static_cast<uint32_t>(result) & 0xFFF;
    // 11-13: the pipeline is deleted before the feeder is joined.
    api.DeletePipeline(pl);
    // A normal end queues no error and discards nothing that was read.
    if (NormalEnd(result)) {
        joinFeeder();
    } else if (low == 0x801 || low == 0x803 || low == 0x804) {
        // These three codes end the run without an error record. For kind 3 the ended flag and the
        // input end are set before the event, so a thread woken by it finds both.
        if (kind == 2) assistScanEnded = true;
        if (kind == 3) {
            assistPipelineEnded = true;
            PushAssistInputEnd();
            plat::SetEvent(assistPipelineDone);
        }
        joinFeeder();
        // The raw records are cleared after the join, because a feeder still running could add new
        // ones.
        ClearRawRecords(false);
        ClearRawXfers(false);
    } else {
        // Any other code is a failure. CancelAll comes before the join, which waits for the feeder
        // without limit.
        CancelAll();
        if (kind == 2) assistScanEnded = true;
        if (kind == 3) assistPipelineEnded = true;
        joinFeeder();
        ClearRawRecords(false);
        ClearRawXfers(false);
        // An assist pipeline reports its end through the input end and the event; the other kinds
        // put the error and then the end record into the output.
        if (kind == 3) {
            PushAssistInputEnd();
            plat::SetEvent(assistPipelineDone);
        } else {
            QueueOutputError(0, 1, static_cast<uint32_t>(result), 0x6254D);
            QueueOutputEnd();
        }
    }
    // The end record the read side left for after the pipeline (none when
    // the run's output already ends with one).
    if (outputEndDeferred.exchange(false) && (kind == 0 || kind == 2)) QueueOutputEnd();
    // 15.
    CTWAINDS_Vondra::deleteThreadConditionCode();
    // Becomes the exit code of the scan thread; for a file scan Launch tests it with NormalEnd.
    return result;
}
