// The device read thread: the only thread that moves image data from
// scanctl into the source during a scan. It configures a memory transfer,
// enables scanctl without a user interface, reads every page in strips into
// one growing buffer of pipeline memory, asks for the page's image
// information and queues the raw page for the pipeline feed, then decides
// from the pending count, the end-of-job flag and the run flags whether to
// read on.
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/Refdat.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/DataSourceServices.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanctlBridge.h"
#include "source/engine/ScanctlMemory.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

using engine_caps::ReadNumber;

constexpr TW_UINT16 DAT_READCANCEL = 0x8013;

// Waits that scanctl's notice ends: in slices, giving up when the run is
// cancelled (the notice may never come then).
constexpr plat::DWORD kReadySliceMs = 50;

std::atomic<bool> g_pageHandOff{true};
std::atomic<uint64_t> g_pagesHandedOver{0};

}  // namespace

void SetPageHandOff(bool on) { g_pageHandOff = on; }
uint64_t PagesHandedOver() { return g_pagesHandedOver.load(); }

// ---- the thread ----

uint32_t CScanEngine::ReadThreadScan(void* engine) { return static_cast<CScanEngine*>(engine)->ReadThread(0); }
uint32_t CScanEngine::ReadThreadAssist(void* engine) { return static_cast<CScanEngine*>(engine)->ReadThread(2); }

CScanctlBridge* CScanEngine::Bridge() { return bridge ? bridge : (owner ? owner->getBridge() : nullptr); }

void CScanEngine::ControlFailed(EngineError& err, uint32_t cls, TW_UINT16 rc, uint32_t where) {
    CScanctlBridge* b = Bridge();
    const TW_UINT16 cc = b ? b->GetLastConditionCode(nullptr) : TW_UINT16{TWCC_BUMMER};
    err = {cls, static_cast<uint32_t>(rc) << 16 | cc, where};
}

bool CScanEngine::WaitXferReady() {
    void* ready = GetXferReadyEvent();
    for (;;) {
        if (!ready || plat::WaitForSingleObject(ready, kReadySliceMs) == plat::WAIT_OBJECT_0) return true;
        if (cancelRequested || transferCancelled) return false;
    }
}

int CScanEngine::ReadThread(int mode) {
    const bool assisted = mode != 0;
    CScanctlBridge* b = Bridge();
    EngineError err{};
    bool enabled = false, pageRead = false, pausedHere = false, separator = false;
    bool lockHeld = false;
    TW_PENDINGXFERS pending{0xFFFF, {0}};
    const bool keepReading = owner && owner->m_KeepReading;

    auto pushEnd = [&](bool toRaw) { return toRaw ? PushRawEnd() : PushAssistRawEnd(); };
    auto finishThread = [&](int result) {
        deviceReadActive = false;
        if (lockHeld) plat::ReleaseMutex(readLock);
        lockHeld = false;
        RestoreDuplexAfterRead();
        CTWAINDS_Vondra::deleteThreadConditionCode();
        return result;
    };
    auto errorExit = [&]() {
        if (enabled && pageRead && doubleFeedAnswerCopy == 0) {
            doubleFeedAnswerCopy = 101;
            plat::SetEvent(doubleFeedResume);
        }
        if (err.cls == 4 || err.cls == 100) FetchExtendedStatus();
        if (!assisted) {
            PushRawError(err.cls, err.code, err.location);
            PushRawXfer(DeviceXferRecord{});
            PushRawEnd();
        } else {
            PushAssistRawError(err.cls, err.code, err.location);
            PushAssistRawXfer(DeviceXferRecord{});
            PushAssistRawEnd();
        }
        if (enabled && b) {
            TW_USERINTERFACE ui{};
            b->CallDSEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        }
        return finishThread(1);
    };
    // A page whose read scanctl cancelled (not the user's cancel, condition
    // 2) as its sheet found no paper: the device status is that of an empty
    // feeder, one of the normal ends of a read.
    auto ranOutOfPaper = [&]() {
        if (err.cls != 100 || err.code >> 16 != TWRC_CANCEL || (err.code & 0xFFFF) == 2) return false;
        FetchExtendedStatus();
        return extStatus.ErrorCode == 3 && extStatus.AddInfo == 0x380;
    };
    auto resetPending = [&](uint32_t where) {
        const TW_UINT16 rc = b->CallDSEntry(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        if (rc != TWRC_SUCCESS) ControlFailed(err, 4, rc, where);
        return rc == TWRC_SUCCESS;
    };

    // 1. The application has begun asking for images.
    WaitPumping(transferRequested, false);
    // The pages the application still wants as the run starts (-1 all), and
    // the pages read for it since: a pause is forwarded to the device only
    // while pages after the one just read are wanted, so that a pause asked
    // as the last wanted page is taken never reaches a batch that ends.
    const int32_t wantedPages = owner ? owner->getXferCount() : -1;
    int32_t pagesRead = 0;
    uint32_t estimate = 0, preferred = 0;
    if (!b) {
        err = {4, static_cast<uint32_t>(TWRC_FAILURE) << 16 | TWCC_BUMMER, 0x61100};
        return errorExit();
    }
    if (ConfigureDeviceTransfer(&err) != 0 || EstimateImageSize(&estimate, &preferred, &err) != 0) return errorExit();

    // 2. The transfer template and the read lock.
    TW_IMAGEMEMXFER templ{};
    templ.Compression = 0xFFFF;
    templ.BytesPerRow = templ.Columns = templ.Rows = templ.XOffset = templ.YOffset = templ.BytesWritten = 0xFFFFFFFF;
    templ.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    templ.Memory.Length = preferred;
    lockHeld = plat::WaitForSingleObject(readLock, plat::INFINITE) != plat::WAIT_FAILED;

    // 3-4. Enable without a user interface and wait for the device.
    TW_USERINTERFACE ui{};
    ui.hParent = owner ? owner->m_hParent : nullptr;
    if (const TW_UINT16 rc = b->CallDSEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui); rc != TWRC_SUCCESS) {
        ControlFailed(err, 4, rc, 0x6116E);
        FetchExtendedStatus();
        return errorExit();
    }
    enabled = true;
    deviceReadActive = true;
    WaitXferReady();

    // A wait for the application's next request: while it blocks, the
    // transfer side may answer the page it ended without waiting further.
    auto waitForRequest = [&](void* event) {
        if (plat::WaitForSingleObject(event, 0) != plat::WAIT_TIMEOUT) return;
        readHeld = true;
        WaitPumping(event, false);
        readHeld = false;
    };
    bool toFinish = false;  // step 6
    // A sheet's back is read whatever bytes the pages in flight hold: its
    // front may wait in the pipeline for it (the sides are judged together).
    TW_UINT16 duplexRead = 0;
    if (!b->GetCurrentCap(CAP_DUPLEXENABLED, TWTY_BOOL, &duplexRead)) duplexRead = 0;
    bool backFollows = false;
    for (;;) {
        // 5.1
        waitForRequest(nextPageRequested);
        WaitForPipelineMemory(backFollows);
        // 5.2
        if (cancelRequested) {
            if (!pageRead) pushEnd(true);
        } else {
            // 5.3
            waitForRequest(continueScan);
            readPaused = false;
            if ((transferCancelled || assistStopped || cancelRequested) && !keepReading) {
                pending.Count = 0;
                pushEnd(!assisted || transferCancelled || assistStopped);
                break;  // step 7
            }
            // 5.4
            uint32_t written = 0, bytesPerRow = 0;
            void* buffer = nullptr;
            const int stripsRead = ReadImageStrips(estimate, templ, &written, &buffer, &bytesPerRow, &err);
            // The assisted-scan window stays in front of the device's own windows.
            if (owner && owner->m_hAssistWnd) plat::SetForegroundWindow(static_cast<plat::HWND>(owner->m_hAssistWnd.load()));
            if (stripsRead != 0) {
                // A feeder found empty as a later sheet of the run starts is
                // the run's end, as when scanctl's read-ahead meets it: the
                // pages before it stand and no failure follows them.
                if (!(pageRead && ranOutOfPaper())) return errorExit();
                if (assisted)
                    ClearLastAssistPendingCount();
                else
                    ClearLastPendingCount();
                pending.Count = 0;
                toFinish = true;
                break;
            }
            // 5.5
            void* keptCopy = nullptr;
            TW_IMAGEINFO info{};
            TW_EXTIMAGEINFO* ext = nullptr;
            uint32_t quality = 0;
            bool ok = KeepDoubleFeedImage(written, buffer, assisted ? nullptr : &keptCopy, &err.cls, &err.code,
                                          &err.location) == 0;
            pageRead = true;
            ok = ok && GetDeviceImageInfo(&info, &err) == 0 && GetDeviceExtImageInfo(&ext, &err) == 0 &&
                 FixJpegFrameSize(buffer, written, info, ext, &err) == 0 && GetQualityCheckState(&quality, &err) == 0;
            if (!ok) {
                FreePipelineBuffer(buffer);
                FreePipelineBuffer(keptCopy);
                clearExtImageInfo(&ext);
                return errorExit();
            }
            // 5.6 From here the buffers belong to the queue.
            const int side = FindExtImageInfo(TWEI_PAGESIDE, ext);
            backFollows = duplexRead != 0 && side >= 0 && ext->Info[side].ReturnCode == TWRC_SUCCESS &&
                          ext->Info[side].Item == 1;
            MarkDoubleFeedPage(ext);
            UpdateContinueEvent(ext, mode);
            ++pagesRead;
            ++runPagesRead;
            if (!assisted)
                PushRawPage(written, buffer, keptCopy, info, ext, quality, separator ? 1 : 0, preferred, bytesPerRow);
            else
                PushAssistRawPage(written, buffer, info, ext, quality, separator ? 1 : 0, preferred, bytesPerRow);
            // 5.7
            const bool atBoundary = QueueHandOver(ext, assisted);
            const bool stopping = transferCancelled || assistStopped || cancelRequested;
            // 5.8
            if (!(atBoundary && stopping && !keepReading)) {
                if (const TW_UINT16 rc = b->CallDSEntry(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
                    rc != TWRC_SUCCESS) {
                    pending.Count = 0xFFFF;
                    DeviceXferRecord r{};
                    r.pending = pending;
                    PushRawXfer(r);
                    ControlFailed(err, 100, rc, 0x611F7);
                    return errorExit();
                }
            }
            // 5.9
            const SCANNER_TYPE family = owner && owner->m_Refdat ? owner->m_Refdat->getScannerType() : SCANNER_TYPE_0;
            const bool pausingFamily = family == SCANNER_TYPE_0 || family == SCANNER_TYPE_2 ||
                                       family == SCANNER_TYPE_5 || family == SCANNER_TYPE_8;
            uint32_t pauseState = 0;
            const bool laterPagesWanted = wantedPages < 0 || pagesRead < wantedPages;
            if (pausingFamily) {
                if (!b->GetCurrentCap(CAP_EXT_PAUSESTATE, TWTY_UINT32, &pauseState)) pauseState = 0;
                if (pauseRequested && pending.Count != 0 && !pausedHere && laterPagesWanted &&
                    b->SetOneValueCap(CAP_EXT_PAUSESCANNING, TWTY_BOOL, 1))
                    pausedHere = true;
            }
            // 5.10
            FetchExtendedStatus();
            // 5.11
            if (pending.EOJ == 1) {
                const int kind = GetJobControlKind(&err.cls, &err.code, &err.location);
                if (kind == 0) return errorExit();
                if (kind == 2) separator = true;
                if (kind == 3) separator = false;
            } else {
                separator = false;
            }
            // 5.12
            auto pushCount = [&](const TW_PENDINGXFERS& p) {
                DeviceXferRecord r{};
                r.pending = p;
                return assisted ? PushAssistRawXfer(r) : PushRawXfer(r);
            };
            if (!atBoundary || (doubleFeedAnswer != 4 && pausedForDoubleFeed)) {
                if (pausingFamily) {
                    if (pending.Count == 0) {
                        // The next-page event is cleared before the pause's
                        // record is queued: once queued, the application may
                        // take it and ask for the next page at once, and a
                        // later clear would lose that request for good.
                        const bool paused = pauseState != 0;
                        if (paused) plat::ResetEvent(nextPageRequested);
                        PushRawXferChecked(pending);
                        if (paused) {
                            pausedHere = false;
                            pending.Count = 0xFFFF;
                        }
                    } else {
                        pushCount(pending);
                    }
                } else if (pending.Count == 0) {
                    PushRawXferChecked(pending);
                } else if (pauseRequested && laterPagesWanted) {
                    plat::ResetEvent(nextPageRequested);  // before the record, as above
                    pushCount(TW_PENDINGXFERS{0, {pending.EOJ}});
                    pending.Count = 0xFFFF;
                } else {
                    pushCount(pending);
                }
                pausedForDoubleFeed = false;
            } else if (doubleFeedAnswer == 4) {
                plat::ResetEvent(handOverEvent);
            } else {
                // A device that paused after the handed-over page is no read
                // error: the application is answered the pause, and the run
                // goes on when it asks for its next page.
                if (pausingFamily && pending.Count == 0 && pauseState != 0) {
                    pausedHere = false;
                    pending.Count = 0xFFFF;
                    readPaused = true;
                }
                EndRawRead(pending, assisted);
            }
            // 5.13
            WaitPumping(doubleFeedDecided, false);
            if (doubleFeedAnswer == 4) {
                if (pending.Count == 0 || snapshot.carrierSheetType == 3) {
                    if (engine_caps::ReadNumberOr(owner, CAP_EXT_DOUBLEFEEDACTION, 0) != 2) {
                        TW_USERINTERFACE off{};
                        b->CallDSEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
                        enabled = false;
                        if (ReconfigureDevice(&err) != 0) return errorExit();
                        if (const TW_UINT16 rc = b->CallDSEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
                            rc != TWRC_SUCCESS) {
                            ControlFailed(err, 100, rc, 0x61271);
                            return errorExit();
                        }
                        enabled = true;
                        WaitXferReady();
                        pending.Count = 0xFFFF;
                    }
                }
            } else if (doubleFeedAnswer == 2) {
                if (pending.Count != 0) b->CallDSEntry(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
                pending.Count = 0;
            }
            doubleFeedAnswer = 0;
        }
        // 5.14
        if (pending.Count == 0) {
            toFinish = true;
            break;
        }
        if (cancelRequested || stopFeederRequested || transferCancelled) break;
    }
    // 6.
    if (toFinish) pushEnd(!assisted || transferCancelled || assistStopped);
    // 7.
    if (assisted && (transferCancelled || cancelRequested)) b->CallDSEntry(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    // 8.
    if (pending.Count != 0 && cancelRequested) {
        if (!resetPending(0x612B0)) return errorExit();
        pushEnd(!assisted);
    }
    if (pending.Count != 0 && stopFeederRequested) {
        if (!b->SetOneValueCap(CAP_EXT_PAUSESCANNING, TWTY_BOOL, 1)) {
            err = {4, b->GetLastConditionCode(nullptr), 0x612CB};
            return errorExit();
        }
        if (assisted)
            ClearLastAssistPendingCount();
        else
            ClearLastPendingCount();
        pushEnd(!assisted);
    }
    if (pending.Count != 0 && transferCancelled) {
        if (!resetPending(0x612E8)) return errorExit();
        pushEnd(!assisted);
    }
    // 9.
    TW_USERINTERFACE off{};
    b->CallDSEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    return finishThread(0);
}

// ---- configuration ----

int CScanEngine::ConfigureDeviceTransfer(EngineError* err) {
    CScanctlBridge* b = Bridge();
    EngineError local{};
    EngineError& e = err ? *err : local;
    auto set = [&](TW_UINT16 cap, TW_UINT16 type, uint32_t value, uint32_t where) {
        if (b && b->SetOneValueCap(cap, type, value)) return true;
        ControlFailed(e, 4, TWRC_FAILURE, where);
        return false;
    };
    auto setFix = [&](TW_UINT16 cap, float value, uint32_t where) {
        if (b && b->SetOneValueFix32(cap, TWTY_FIX32, value)) return true;
        ControlFailed(e, 4, TWRC_FAILURE, where);
        return false;
    };
    auto refusedUnsupported = [&] { return b && b->GetLastConditionCode(nullptr) == TWCC_CAPUNSUPPORTED; };
    // 1.
    if (!set(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY, 0x61400)) return 1;
    // 2.
    if (DuplexForcing() && (owner->getSettingMode() == 0 || owner->getSettingMode() == 1)) {
        if (!set(CAP_DUPLEXENABLED, TWTY_BOOL, 1, 0x61401)) return 1;
        if (owner->getSettingMode() == 0) forcedDuplex = true;
    }
    // 3.
    bool grey = false;
    if (!fileMode) {
        uint32_t kinds = 0;
        const OnxipEntryTable& api = OnxipEntries();
        if (api.AcceptableImageKind && api.AcceptableImageKind(mainPipeline, &kinds) == ONXIP_OK)
            grey = (kinds & ONXIP_KIND_MASK_GRAY) != 0;
    }
    if (!set(ICAP_PIXELTYPE, TWTY_UINT16, grey ? TWPT_GRAY : TWPT_RGB, 0x61402) ||
        !set(ICAP_BITDEPTH, TWTY_UINT16, grey ? 8 : 24, 0x61403))
        return 1;
    // 4.
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    const ScanThreadParams params = GetScanThreadParams();
    float maxResolution = 0;
    if (owner) owner->getMaxResolution(&maxResolution);
    if (id == 28) {
        if (!set(ICAP_COMPRESSION, TWTY_UINT16, TWCP_NONE, 0x61404)) return 1;
    } else if (id != 64 && id != 65) {
        bool jpeg = false;
        if (params.transferMode == 1)
            jpeg = true;
        else if (params.transferMode != 2) {
            uint32_t hw = 1;
            if (!b->GetCurrentCap(CAP_EXT_HWCOMPRESSION, TWTY_UINT16, &hw)) hw = 1;
            jpeg = (hw & 0xFFFF) == 1;
        }
        if (jpeg) {
            if (!set(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG, 0x61405)) return 1;
            const bool fine = id == 20 && maxResolution >= 400;
            int quality = params.jpegQuality != 0xFFFF ? (params.jpegQuality > 100 ? 75 : params.jpegQuality)
                                                       : (fine ? 100 : 75);
            int sampling = params.jpegSubSampling == 1 ? 2 : params.jpegSubSampling == 2 ? 1 : (fine ? 1 : 0);
            if (sampling != 0 && !b->SetOneValueCap(ICAP_EXT_QTABLE, TWTY_UINT16, static_cast<uint32_t>(sampling)) &&
                !refusedUnsupported()) {
                ControlFailed(e, 4, TWRC_FAILURE, 0x61406);
                return 1;
            }
            if (!set(ICAP_JPEGQUALITY, TWTY_INT16, static_cast<uint32_t>(quality), 0x61407)) return 1;
        } else if (!set(ICAP_COMPRESSION, TWTY_UINT16, TWCP_NONE, 0x61408)) {
            return 1;
        }
    }
    // 5.
    if (grey) {
        int32_t filter = engine_caps::ReadNumberOr(owner, ICAP_FILTER, 1);
        if (filter == 3 || filter == 4 || (filter >= 0x8001 && filter <= 0x8004)) filter = 1;
        else if (filter == 0x8801) filter = deviceDropoutColor == 17 ? 0 : deviceDropoutColor == 68 ? 2 : 1;
        if (!set(ICAP_FILTER, TWTY_UINT16, static_cast<uint32_t>(filter), 0x61409)) return 1;
    }
    // 6.
    float tone[5] = {0.0f, 0.0f, 1.0f, 255.0f, 0.0f};
    static constexpr TW_UINT16 kTone[5] = {ICAP_BRIGHTNESS, ICAP_CONTRAST, ICAP_GAMMA, ICAP_HIGHLIGHT, ICAP_SHADOW};
    if (IsBrevikMode(owner)) {
        for (int i = 0; i < 5; ++i)
            if (!engine_caps::ReadFix32Any(owner, kTone[i], tone[i])) {
                e = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 0x6140A};
                return 1;
            }
    }
    for (int i = 0; i < 5; ++i)
        if (!setFix(kTone[i], tone[i], 0x6140B + i)) return 1;
    // 7.
    if (!b->SetOneValueCap(ICAP_AUTOMATICROTATE, TWTY_BOOL, 0) && !refusedUnsupported()) {
        ControlFailed(e, 4, TWRC_FAILURE, 0x61410);
        return 1;
    }
    if (!setFix(ICAP_ROTATION, 0.0f, 0x61411)) return 1;
    // 8.
    if (id >= 36 && id <= 39 && !set(0x8117, TWTY_UINT16, 1, 0x61412)) return 1;
    // 9.
    if (!owner->m_OffModeExplicit) b->SetOneValueCap(CAP_EXT_OFFMODE, TWTY_UINT16, 1);
    return 0;
}

bool CScanEngine::DuplexForcing() {
    const int32_t a059 = engine_caps::ReadNumberOr(owner, ICAP_EXT_A059, 0);
    return scanKind == 0 && snapshot.carrierSheetType == 0 &&
           (snapshot.internalScanMode == 0 || snapshot.internalScanMode == 99) && snapshot.feederEnabled && a059 == 1;
}

int CScanEngine::ReconfigureDevice(EngineError* err) {
    struct Step {
        TW_UINT16 (*call)(CTWAINDS_Vondra*, int);
        int argument;
        uint32_t where;
        uint32_t message;
    };
    const Step steps[] = {
        {[](CTWAINDS_Vondra* ds, int) { return scan_push::SetMaxResolutionAndPapersizeCaps(ds); }, 0, 0x61500, 0xC0001B59},
        {[](CTWAINDS_Vondra* ds, int k) { return scan_push::SetOutPutSize(ds, k); }, scanKind, 0x61501, 0xC0001B59},
        {[](CTWAINDS_Vondra* ds, int) { return scan_push::SetMsgMode(ds); }, 0, 0x61502, 0xC0001B59},
        {[](CTWAINDS_Vondra* ds, int) { return scan_push::SetJobControl(ds); }, 0, 0x61503, 0xC0001B59},
        {[](CTWAINDS_Vondra* ds, int k) { return scan_push::SetCarrierSheetAndMultiFeed(ds, k); }, scanKind, 0x61504,
         0xC0001B59},
        {[](CTWAINDS_Vondra* ds, int) { return scan_push::AdjustXferCount(ds, 1); }, 0, 0x61505, 0xC0001770},
    };
    for (const Step& s : steps) {
        const TW_UINT16 rc = s.call(owner, s.argument);
        if (rc == 2 && s.where == 0x61500 && CTWAINDS_Vondra::m_ScannerID == 28) {
            owner->displayPaperSizeErr();
            if (err) *err = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), s.where};
            return 1;
        }
        if (rc != TWRC_SUCCESS) {
            const uint32_t code = 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode());
            owner->displayErrMsg(8, static_cast<int>(code), static_cast<int>(s.where), s.message);
            if (err) *err = {8, code, s.where};
            return 1;
        }
    }
    return ConfigureDeviceTransfer(err);
}

int CScanEngine::EstimateImageSize(uint32_t* estimate, uint32_t* preferred, EngineError* err) {
    float resolution = 0;
    if (owner->getMaxResolution(&resolution) != TWRC_SUCCESS || resolution <= 0) {
        if (err) *err = {8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), 0x61600};
        return 1;
    }
    // The scan area in 1/1200 inch.
    float width = 0, length = 0;
    int32_t internal = 0;
    engine_caps::ReadInternal(owner, INTERNAL_ICAP_CROPPING, internal);
    const bool byFrame = internal == 1 || internal == 2 || internal == 3 || internal == 7 || internal == 8;
    CTWAINContainer* frames = engine_caps::Find(owner, ICAP_FRAMES);
    FrameValue frame{};
    if (byFrame && frames && frames->GetContainerKind() == CONTAINER_KIND_FRAME &&
        static_cast<CTWAINContainerFrame*>(frames)->GetCurrent(frame)) {
        width = frame.right - frame.left;
        length = frame.bottom - frame.top;
    } else {
        bool feeder = true;
        if (!engine_caps::ReadBool(owner, CAP_FEEDERENABLED, feeder)) feeder = false;
        const int32_t size = engine_caps::ReadNumberOr(owner, ICAP_SUPPORTEDSIZES, 0);
        uint32_t w = 0, l = 0;
        if (!feeder && owner->m_Refdat) {
            owner->m_Refdat->getScanSize(false, &w, &l);
            width = static_cast<float>(w);
            length = static_cast<float>(l);
        } else if (size == 0 || size == 54) {
            engine_caps::ReadFix32Any(owner, ICAP_EXT_PAPERWIDTH, width);
            engine_caps::ReadFix32Any(owner, ICAP_EXT_PAPERLENGTH, length);
        } else if (size == 0x8100 && owner->m_Refdat) {
            owner->m_Refdat->getScannerMaximumSize(REFDAT_BORDER_OFF, true, resolution, &w, &l);
            width = static_cast<float>(w);
            length = static_cast<float>(l);
        } else {
            CRefdat::getPaperSize(static_cast<uint32_t>(size), &w, &l);
            width = static_cast<float>(w) / 10.0f;  // 1/12000 inch
            length = static_cast<float>(l) / 10.0f;
        }
    }
    const auto px = [&](float v) { return static_cast<uint64_t>(std::max(0.0f, v) / 1200.0f * resolution + 0.5f); };
    uint64_t bytes = px(length) * ((px(width) * 24 + 31) / 32) * 4;
    TW_SETUPMEMXFER setup{};
    CScanctlBridge* b = Bridge();
    const TW_UINT16 rc = b ? b->CallDSEntry(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) : TWRC_FAILURE;
    if (rc != TWRC_SUCCESS || setup.Preferred == 0) {
        EngineError local{};
        ControlFailed(err ? *err : local, 4, rc == TWRC_SUCCESS ? TWRC_FAILURE : rc, 0x61601);
        return 1;
    }
    const uint64_t p = setup.Preferred;
    bytes = std::max<uint64_t>(p, p * ((bytes + p - 1) / p));
    if (estimate) *estimate = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
    if (preferred) *preferred = setup.Preferred;
    return 0;
}

int CScanEngine::ReadImageStrips(uint32_t estimate, const TW_IMAGEMEMXFER& templ, uint32_t* written, void** buffer,
                                 uint32_t* bytesPerRow, EngineError* err) {
    const OnxipEntryTable& api = OnxipEntries();
    CScanctlBridge* b = Bridge();
    const ScanThreadParams params = GetScanThreadParams();
    const uint64_t p = templ.Memory.Length ? templ.Memory.Length : 1;
    const uint64_t e = estimate;
    EngineError local{};
    EngineError& out = err ? *err : local;
    uint64_t allocated = p * (e * static_cast<uint64_t>(params.imageBuffInitialRate) / 100 / p + 2);
    void* block = nullptr;
    // The buffer holds from the start the address space of the largest size
    // the steps below reach for a page of the estimate's size (memory only
    // where strips are written), so that each step grows it in place instead
    // of copying or moving it.
    const uint64_t step = p * (std::max<uint64_t>(e * params.imageBuffStep / 100, p) / p + 1);
    const uint32_t reserve = static_cast<uint32_t>(std::min<uint64_t>(std::max(e + p + step, allocated), 0xFFFFFFFFu));
    int32_t rc = !api.AllocMem                   ? ONXIP_ERR_NOT_STARTED
                 : api.AllocMemReserved && api.GrowMem ? api.AllocMemReserved(&block, static_cast<uint32_t>(allocated), reserve)
                                                       : api.AllocMem(&block, static_cast<uint32_t>(allocated));
    if (rc != ONXIP_OK) {
        out = {1, static_cast<uint32_t>(rc), 0x609D1};
        return 1;
    }
    uint64_t used = 0;
    auto fail = [&](EngineError error) {
        api.FreeMem(block);
        out = error;
        return 1;
    };
    // The buffer's next size once a strip has filled it to `filled`: the
    // same size while a whole strip more fits, else one step more; 0 when
    // that step passes four times the estimate.
    auto sizeAfter = [&](uint64_t size, uint64_t filled) -> uint64_t {
        if (size >= filled + p) return size;
        const uint64_t grown = size + step;
        return 4 * e < grown ? 0 : grown;
    };
    // A cancel given before the device read was under way (the indicator's
    // Cancel as the window opens) reaches scanctl now, so that the page's
    // first device read is its last.
    if (owner && owner->getCancelFlg() && b) b->CallDSEntry(DG_CONTROL, DAT_READCANCEL, MSG_SET, nullptr);
    // The page's first strip is asked for so that scanctl, in the same
    // process, may hand the whole page's block over instead of copying it.
    bool firstStrip = api.AdoptMem && b && b->CanHandPagesOver() && g_pageHandOff.load();
    for (;;) {
        TW_IMAGEMEMXFER strip = templ;
        strip.Memory.TheMem = static_cast<uint8_t*>(block) + used;
        plat::SetEvent(stripReadEvent);
        CScanctlBridge::HandedPage page{};
        const TW_UINT16 result = !b           ? TW_UINT16{TWRC_FAILURE}
                                 : firstStrip ? b->TakePageOrStrip(&strip, &page)
                                              : b->CallDSEntry(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        firstStrip = false;
        if (page.data) {
            // scanctl handed the whole page over, answering as for its last
            // strip: its block becomes the page buffer in place of ours. A
            // restart notice keeps what was just read, the whole page.
            SetScanctlDeviceNotice(false);
            if (const int32_t adopted = api.AdoptMem(page.data, page.bytes, page.release, page.context);
                adopted != ONXIP_OK) {
                page.release(page.context, page.data);
                return fail({1, static_cast<uint32_t>(adopted), 0x60A80});
            }
            api.FreeMem(block);
            block = page.data;
            // The page fails where its strips would have grown the buffer
            // past four times the estimate.
            const uint64_t stripBytes = strip.BytesPerRow ? p / strip.BytesPerRow * strip.BytesPerRow : 0;
            for (uint64_t filled = stripBytes, size = allocated; stripBytes && filled < page.bytes; filled += stripBytes) {
                size = sizeAfter(size, filled);
                if (size == 0) return fail({1, ONXIP_ERR_NO_MEMORY, 0x60A7C});
            }
            g_pagesHandedOver.fetch_add(1, std::memory_order_relaxed);
            if (written) *written = page.bytes;
            if (bytesPerRow) *bytesPerRow = strip.BytesPerRow;
            *buffer = block;
            return 0;
        }
        if ((result == TWRC_SUCCESS || result == TWRC_XFERDONE) && GetScanctlDeviceNotice()) {
            // The device restarts the page: keep only the strip just read.
            std::memmove(block, strip.Memory.TheMem, strip.BytesWritten);
            used = 0;
            SetScanctlDeviceNotice(false);
        }
        if (result == TWRC_SUCCESS) {
            used += strip.BytesWritten;
            const uint64_t grown = sizeAfter(allocated, used);
            if (grown == allocated) continue;
            if (grown == 0) return fail({1, ONXIP_ERR_NO_MEMORY, 0x60A7C});
            // The new size, without a copy where the pipeline memory can grow
            // the block (it may move; what was read stays).
            if (api.GrowMem && api.GrowMem(&block, static_cast<uint32_t>(grown)) == ONXIP_OK) {
                allocated = grown;
                continue;
            }
            void* bigger = nullptr;
            rc = api.AllocMem(&bigger, static_cast<uint32_t>(grown));
            if (rc != ONXIP_OK) return fail({1, static_cast<uint32_t>(rc), 0x60A80});
            std::memcpy(bigger, block, used);
            rc = api.FreeMem(block);
            block = bigger;
            allocated = grown;
            if (rc != ONXIP_OK) return fail({1, static_cast<uint32_t>(rc), 0x60A81});
            continue;
        }
        if (result == TWRC_XFERDONE) {
            used += strip.BytesWritten;
            if (written) *written = static_cast<uint32_t>(used);
            if (bytesPerRow) *bytesPerRow = strip.BytesPerRow;
            *buffer = block;
            return 0;
        }
        const TW_UINT16 cc = b ? b->GetLastConditionCode(nullptr) : TW_UINT16{TWCC_BUMMER};
        const uint32_t where = result == TWRC_FAILURE || result == TWRC_CANCEL ? 0x60A90 : 0x60A91;
        return fail({100, static_cast<uint32_t>(result) << 16 | cc, where});
    }
}

int CScanEngine::GetDeviceImageInfo(TW_IMAGEINFO* info, EngineError* err) {
    *info = TW_IMAGEINFO{};
    CScanctlBridge* b = Bridge();
    const TW_UINT16 rc = b ? b->CallDSEntry(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, info) : TWRC_FAILURE;
    if (rc == TWRC_SUCCESS) return 0;
    EngineError local{};
    ControlFailed(err ? *err : local, 4, rc, 0x61700);
    return 1;
}

int CScanEngine::GetDeviceExtImageInfo(TW_EXTIMAGEINFO** out, EngineError* err) {
    EngineError local{};
    EngineError& e = err ? *err : local;
    *out = nullptr;
    const uint32_t count = CountExtImageInfoInUse(EXTINFO_USE_DEVICE);
    auto* record = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GPTR, ExtImageInfoRecordBytes(count)));
    if (!record) {
        e = {3, plat::GetLastError(), 0x61710};
        return 1;
    }
    record->NumInfos = count;
    uint32_t n = 0;
    for (uint32_t i = 0; i < GetExtImageInfoTableSize() && n < count; ++i) {
        const TW_UINT16 id = GetExtImageInfoTableId(i);
        if (IsExtImageInfoInUse(id, EXTINFO_USE_DEVICE)) record->Info[n++].InfoID = id;
    }
    CScanctlBridge* b = Bridge();
    const TW_UINT16 rc = b ? b->CallDSEntry(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, record) : TWRC_FAILURE;
    if (rc != TWRC_SUCCESS) {
        plat::GlobalFree(record);
        ControlFailed(e, 4, rc, 0x61711);
        return 1;
    }
    // The camera name and the frame move into blocks of the source's own;
    // every other handle scanctl gave is released.
    bool failed = false;
    for (uint32_t i = 0; i < record->NumInfos; ++i) {
        TW_INFO& info = record->Info[i];
        const bool byHandle = IsExtImageInfoByHandle(info) && info.ReturnCode == TWRC_SUCCESS && info.Item;
        if (!byHandle) continue;
        auto* from = reinterpret_cast<TW_HANDLE>(info.Item);
        info.Item = 0;
        const bool camera = info.InfoID == TWEI_CAMERA, frame = info.InfoID == TWEI_FRAME;
        if ((camera || frame) && !failed) {
            const size_t size = camera ? 256 : 16;
            plat::HGLOBAL block = plat::GlobalAlloc(plat::GPTR, size);
            const void* src = ScanctlMemLock(from);
            if (block && src) {
                std::memcpy(block, src, std::min(size, ScanctlMemSize(from)));
                info.Item = reinterpret_cast<TW_UINTPTR>(block);
            } else {
                if (block) plat::GlobalFree(block);
                failed = true;
            }
            if (src) ScanctlMemUnlock(from);
        } else {
            info.ReturnCode = TWRC_DATANOTAVAILABLE;
        }
        ScanctlMemFree(from);
    }
    if (failed) {
        clearExtImageInfo(&record);
        e = {3, plat::ERROR_NOT_ENOUGH_MEMORY, 0x61712};
        return 1;
    }
    *out = record;
    return 0;
}

int CScanEngine::FixJpegFrameSize(void* data, uint32_t length, const TW_IMAGEINFO& info, const TW_EXTIMAGEINFO* ext,
                                  EngineError*) {
    if (!owner || !owner->m_JpegFrameFix || info.Compression != TWCP_JPEG) return 0;
    auto item = [&](TW_UINT16 id) -> uint32_t {
        const int at = FindExtImageInfo(id, ext);
        return at >= 0 && ext->Info[at].ReturnCode == TWRC_SUCCESS ? static_cast<uint32_t>(ext->Info[at].Item) : 0;
    };
    SetJpegFrameSize(static_cast<uint8_t*>(data), length, item(0x8004), item(0x8005));
    return 0;
}

int CScanEngine::GetQualityCheckState(uint32_t* value, EngineError* err) {
    *value = 0;
    CScanctlBridge* b = Bridge();
    if (b && b->GetCurrentCap(ICAP_EXT_RQMX_STATE, TWTY_UINT32, value)) return 0;
    if (b && b->GetLastConditionCode(nullptr) == TWCC_CAPUNSUPPORTED) {
        *value = 0;
        return 0;
    }
    EngineError local{};
    ControlFailed(err ? *err : local, 4, TWRC_FAILURE, 0x61720);
    return 1;
}

void CScanEngine::UpdateContinueEvent(const TW_EXTIMAGEINFO* ext, int mode) {
    const bool autoScan = GetAutoScanMode(owner);
    const int at = FindExtImageInfo(TWEI_PAGESIDE, ext);
    const bool backPage = at >= 0 && ext->Info[at].ReturnCode == TWRC_SUCCESS && ext->Info[at].Item == 2;
    const int32_t carrier = snapshot.carrierSheetType;
    bool reset = false;
    if (carrier == 1)
        reset = !autoScan && backPage;
    else if (carrier != 0)
        reset = !autoScan;
    else if (mode != 0)
        reset = true;
    else if (!autoScan)
        reset = !DuplexForcing() || backPage;
    if (reset) plat::ResetEvent(continueScan);
}

void CScanEngine::WaitForPipelineMemory(bool backFollows) {
    const OnxipEntryTable& api = OnxipEntries();
    for (;;) {
        WaitPumping(outputFreed, false);
        if (cancelRequested || transferCancelled || stopFeederRequested || !api.CheckMemSize) return;
        uint32_t rawCount = 0, outCount = 0;
        uint64_t rawBytes = 0, outBytes = 0;
        if (LockList(rawListLock, false)) {
            if (LockList(outputListLock, false)) {
                bool endSeen = false;
                // Every raw record still in the queue counts, whether it
                // waits for the pipeline's feed or the pipeline took it and
                // works on its page: a raw record leaves the queue only once
                // its page is finished. Counting only the records not yet
                // taken let each pipeline worker hold a page beyond the
                // limit, so the pages in flight grew with the worker count.
                for (const RawPageRecord* r : rawRecords) {
                    ++rawCount;
                    if (r->head.kind == kRecordEnd) {
                        endSeen = true;
                        continue;
                    }
                    rawBytes += static_cast<uint64_t>(r->imageInfo.ImageWidth) * r->imageInfo.ImageLength * 3;
                }
                if (endSeen && rawCount) --rawCount;
                for (const _VD_IMAGEDATAVIP* r : outputRecords) {
                    if (r->head.kind != kRecordPage) continue;
                    outBytes += static_cast<uint64_t>(r->imageInfo.ImageWidth) * r->imageInfo.ImageLength * 3;
                    ++outCount;
                }
                plat::ReleaseMutex(outputListLock);
            }
            plat::ReleaseMutex(rawListLock);
        }
        const uint32_t held = rawCount + outCount;
        if (held > peakQueuedPages.load()) peakQueuedPages.store(held);
        // Bounded by bytes as well as by the core's page count: the pages'
        // own bytes, and the pipeline memory the pages in flight hold in
        // truth (a page in work holds several images of its size, and the
        // pages handed out stay in it until the application takes them).
        // One page always goes, however large.
        const uint64_t limit = static_cast<uint64_t>(std::max(GetScanThreadParams().queuedPagesMaxMB, 1)) << 20;
        uint64_t inUse = 0;
        if (api.GetMemStat) api.GetMemStat(nullptr, nullptr, &inUse, nullptr);
        const bool room = api.CheckMemSize(rawCount, rawBytes, outCount, outBytes, mainPipeline) != ONXIP_ERR_NO_MEMORY &&
                          (held == 0 || backFollows || (rawBytes + outBytes <= limit && inUse <= limit));
        if (room) return;
        ++pipelineMemoryWaits;
        plat::ResetEvent(outputFreed);
    }
}

void CScanEngine::ClearLastPendingCount() {
    if (!LockList(rawListLock, false)) return;
    if (!rawXfers.empty()) rawXfers.back().pending.Count = 0;
    plat::ReleaseMutex(rawListLock);
}

void CScanEngine::ClearLastAssistPendingCount() {
    if (!LockList(rawListLock, false)) return;
    if (!assistRawXfers.empty()) assistRawXfers.back().pending.Count = 0;
    plat::ReleaseMutex(rawListLock);
}

void CScanEngine::RestoreDuplexAfterRead() {
    // Taken before the cropping priority is put back: the read was set up
    // with the value it had.
    const bool forced = DuplexForcing();
    // An automatic-sense-medium scan that found no paper in the feeder set
    // the cropping priority to 0 for this read; it goes back to 1.
    if (owner && owner->m_CropPriorityRestore) {
        if (CTWAINContainer* c = owner->findCapability(ICAP_EXT_A059, false, CALLMODE_SOURCE);
            c && c->GetContainerKind() == CONTAINER_KIND_INT)
            static_cast<CTWAINContainerInt*>(c)->SetCurrent(TW_UINT32{1});
        owner->m_CropPriorityRestore = false;
    }
    CScanctlBridge* b = Bridge();
    if (!b) return;
    if (forced) {
        b->SetOneValueCap(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        b->SetOneValueCap(CAP_EXT_FEEDSIDEORDER, TWTY_UINT16, owner->getSettingMode() == 1 ? 2 : 0);
    }
}

void CScanEngine::CancelDeviceRead() {
    // Before the device read began there is nothing to reach: the read
    // passes the cancel on itself as it begins (ReadImageStrips).
    if (!deviceReadActive) return;
    // A strip read must have begun for the cancel to reach it; the wait is
    // bounded since the read may already have ended. scanctl keeps the
    // cancel until its next enable, so it goes at once: the read stops at
    // its next device read.
    if (plat::WaitForSingleObject(stripReadEvent, readCancelWaitMs) != plat::WAIT_OBJECT_0) return;
    if (CScanctlBridge* b = Bridge()) b->CallDSEntry(DG_CONTROL, DAT_READCANCEL, MSG_SET, nullptr);
}
