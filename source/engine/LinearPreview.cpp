// The preview's linear scan: a reader thread of the engine that reads up to
// two pages from scanctl and writes each page's device bytes to its file.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/Preview.h"
#include "source/engine/ScanEngine.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"
#include "platform/kernel/Sync.h"

#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <cstdio>
#include <cstring>

// Runs a preview scan of one or two pages on a thread of its own while the caller waits for it.
// The settings are pushed to the device first, then a LinearPreviewJob carries the file names in
// and the image records, row sizes and failure flags out. The thread holds the read lock from
// before the device is enabled until after it is disabled, and writes each page to its file before
// ending that transfer. The extended records pass to the caller only on success.
bool CScanEngine::ScanLinearImageForPreview(CScanctlBridge* scanBridge, const char* file0, const char* file1,
                                            TW_IMAGEINFO* info0, TW_IMAGEINFO* info1, TW_EXTIMAGEINFO** ext0,
                                            TW_EXTIMAGEINFO** ext1, uint32_t* rows0, uint32_t* rows1,
                                            bool* readFailed, float resolution) {
    // A null bridge keeps the one already set; PushPreviewSettings refuses to go on when there is
    // none.
    if (scanBridge) bridge = scanBridge;
    if (owner) owner->setCancelFlg(false);
    previewResolution = PreviewScanResolution(resolution, CTWAINDS_Vondra::m_ScannerID);
    // Cleared before the thread starts, because it reads both flags after a page and a leftover
    // request would end the scan early.
    cancelRequested = stopFeederRequested = false;
    fileMode = true;
    // PushPreviewSettings reads previewResolution, so that must be set by now. Up to the end of
    // the wait, a return leaves the output arguments as the caller set them.
    if (!PushPreviewSettings()) return false;
    pageCounters[0] = pageCounters[1] = 1;
    // The job lives on this stack frame while the thread uses it, which is why the wait below has
    // no time limit.
    LinearPreviewJob job{};
    std::snprintf(job.fileName[0], sizeof job.fileName[0], "%s", file0);
    std::snprintf(job.fileName[1], sizeof job.fileName[1], "%s", file1);
    job.engine = this;
    void* thread = plat::CreateThread(nullptr, 0, &CScanEngine::LinearPreviewThreadStart, &job, 0, nullptr);
    if (!thread) return false;
    const bool waited = plat::WaitForSingleObject(thread, plat::INFINITE) == plat::WAIT_OBJECT_0;
    plat::CloseHandle(thread);
    *readFailed = job.readFailed;
    if (!waited || job.failed) {
        for (auto& e : job.ext) clearExtImageInfo(&e);
        return false;
    }
    *info0 = job.info[0];
    *info1 = job.info[1];
    *ext0 = job.ext[0];
    *ext1 = job.ext[1];
    *rows0 = job.bytesPerRow[0];
    *rows1 = job.bytesPerRow[1];
    return true;
}

// The device settings of the preview scan, through the data source's
// setters in the order the device needs them. A refused setter shows the
// source's error box with its condition code and ends the scan.
bool CScanEngine::PushPreviewSettings() {
    CTWAINDS_Vondra* ds = owner;
    if (!ds || !bridge) return false;
    // The location differs from call to call, so the error shown tells which setter refused.
    const auto failed = [ds](uint32_t location) {
        const int code = static_cast<int>(CTWAINDS_Vondra::getConditionCode()) + 0x10000;
        ds->displayErrMsg(8, code, static_cast<int>(location), 0xC0001B59);
        return false;
    };
    const TW_INT16 size = ds->setMaxResolutionAndPapersizeCapsToKvrtwain();
    // Result 2 on scanner 28 gets the paper-size message; it must be tested before the general
    // check below, which would take it too.
    if (size == 2 && CTWAINDS_Vondra::m_ScannerID == 28) {
        ds->displayPaperSizeErr();
        return false;
    }
    if (size != TWRC_SUCCESS) return failed(0x62B66);
    if (ds->setResolutionToScanctl(static_cast<float>(previewResolution)) != TWRC_SUCCESS) return failed(0x62B80);
    if (ds->setEndorserCapsByDatToKvrtwain() != TWRC_SUCCESS) return failed(0x62B8C);
    if (ds->kvrtwChangeCacheMode(0) != TWRC_SUCCESS) return failed(0x62B98);
    if (ds->retentionCapValue() != TWRC_SUCCESS) return failed(0x62BAC);
    if (!ds->GetCapsFromScanctlPreScan()) return failed(0x62BB9);
    if (ds->setOutPutSize(0) != TWRC_SUCCESS) return failed(0x62BC5);
    uint32_t count = 0;
    if (!ds->getCurrentCapValue(CAP_XFERCOUNT, CALLMODE_SOURCE, &count)) return failed(0x62BD2);
    // The low 16 bits are read as signed: 0xFFFF becomes -1, TWAIN's value for an unlimited number
    // of pages.
    const auto pages = static_cast<int16_t>(count & 0xFFFF);
    ds->setXferCount(pages);
    if (!bridge->SetOneValueCap(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint16_t>(pages))) return false;
    if (ds->setCarrierSheetAndMultiFeed(0) != TWRC_SUCCESS) return failed(0x62BE7);
    if (ds->setVerticalLineReduction() != TWRC_SUCCESS) return failed(0x62BF3);
    if (ds->setRecoverySendTo() != TWRC_SUCCESS) return failed(0x62BFF);
    if (ds->setIndicatorsMode() != TWRC_SUCCESS) return failed(0x62C0B);
    return true;
}

// The fraction is dropped before the limits apply: 1200 gives 600, and 74.9 gives 75 on scanner 28
// but 74 on others.
int32_t CScanEngine::PreviewScanResolution(float resolution, uint16_t scannerId) {
    int32_t dpi = static_cast<int32_t>(resolution);
    if (dpi > 600) dpi = 600;
    if (scannerId == 28 && dpi < 75) dpi = 75;
    return dpi;
}

uint32_t CScanEngine::LinearPreviewThreadStart(void* p) {
    auto* job = static_cast<LinearPreviewJob*>(p);
    return static_cast<uint32_t>(job->engine->LinearPreviewThread(job));
}

// Leaves through finish on every path. The caller learns of a failure from job->failed, not from
// the return value.
int CScanEngine::LinearPreviewThread(LinearPreviewJob* job) {
    CScanctlBridge* b = Bridge();
    EngineError err{};
    bool enabled = false, lockHeld = false;
    // Undoes just what was reached, as enabled and lockHeld record. The source is disabled while
    // the read lock is still held.
    auto finish = [&](int result) {
        if (enabled && b) {
            TW_USERINTERFACE off{};
            b->CallDSEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        }
        deviceReadActive = false;
        if (lockHeld) plat::ReleaseMutex(readLock);
        RestoreDuplexAfterRead();
        CTWAINDS_Vondra::deleteThreadConditionCode();
        return result;
    };
    // A failure on the second page also drops the first page's record. The extended status is
    // fetched before finish disables the source.
    auto failExit = [&]() {
        job->failed = true;
        for (auto& e : job->ext) clearExtImageInfo(&e);
        if (err.cls == 4 || err.cls == 100) FetchExtendedStatus();
        return finish(1);
    };
    uint32_t estimate = 0, preferred = 0;
    if (!b || ConfigureDeviceTransfer(&err) != 0 || EstimateImageSize(&estimate, &preferred, &err) != 0)
        return failExit();
    TW_IMAGEMEMXFER templ{};
    // 0xFFFF and 0xFFFFFFFF are TWAIN's "don't care" values, and the flags declare the strip
    // memory to be the application's.
    templ.Compression = 0xFFFF;
    templ.BytesPerRow = templ.Columns = templ.Rows = templ.XOffset = templ.YOffset = templ.BytesWritten = 0xFFFFFFFF;
    templ.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    templ.Memory.Length = preferred;
    // An abandoned mutex is owned by the waiter as well, so only WAIT_FAILED counts as not held.
    lockHeld = plat::WaitForSingleObject(readLock, plat::INFINITE) != plat::WAIT_FAILED;
    TW_USERINTERFACE ui{};
    if (const TW_UINT16 rc = b->CallDSEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui); rc != TWRC_SUCCESS) {
        ControlFailed(err, 4, rc, 0);
        return failExit();
    }
    enabled = true;
    deviceReadActive = true;
    WaitXferReady();
    TW_PENDINGXFERS pending{0xFFFF, {0}};
    for (int page = 0; page < 2; ++page) {
        uint32_t written = 0, bytesPerRow = 0;
        void* buffer = nullptr;
        // readFailed lets the caller tell a failed image read from other failures.
        if (ReadImageStrips(estimate, templ, &written, &buffer, &bytesPerRow, &err) != 0) {
            job->readFailed = true;
            return failExit();
        }
        TW_EXTIMAGEINFO* ext = nullptr;
        if (GetDeviceImageInfo(&job->info[page], &err) != 0 || GetDeviceExtImageInfo(&ext, &err) != 0) {
            FreePipelineBuffer(buffer);
            return failExit();
        }
        FILE* f = std::fopen(job->fileName[page], "wb");
        const bool stored = f && std::fwrite(buffer, 1, written, f) == written;
        // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed
        // write; a null f carries that to the test below.
        if (f && std::fclose(f) != 0) f = nullptr;
        FreePipelineBuffer(buffer);
        if (!stored || !f) {
            // This record is not in job->ext yet, so failExit would not release it.
            clearExtImageInfo(&ext);
            err = {1, TWCC_FILEWRITEERROR, 0};
            return failExit();
        }
        job->bytesPerRow[page] = bytesPerRow;
        job->ext[page] = ext;  // the device record is the thread's own
        // A refused end of transfer is taken as no more pages, so the scan ends normally with what
        // it has.
        if (b->CallDSEntry(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) pending.Count = 0;
        if (pending.Count == 0) return finish(0);
        // A cancel drops the pages still pending but counts as success: the pages already written
        // stay valid.
        if (cancelRequested) {
            if (const TW_UINT16 rc = b->CallDSEntry(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
                rc != TWRC_SUCCESS) {
                ControlFailed(err, 4, rc, 0);
                return failExit();
            }
            return finish(0);
        }
        if (stopFeederRequested) break;
    }
    if (stopFeederRequested && !b->SetOneValueCap(CAP_EXT_PAUSESCANNING, TWTY_BOOL, 1)) {
        err = {4, TWCC_BUMMER, 0};
        return failExit();
    }
    return finish(0);
}
