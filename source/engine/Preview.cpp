// The preview functions: the handle and its raw files in the temporary
// folder, the scan phase through the engine's linear scan, and the image
// information of the processed preview.
#include "source/engine/Preview.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr uint32_t kInvalidParameter = 87;
constexpr uint32_t kInvalidLevel = 124;
constexpr uint32_t kNotEnoughMemory = 8;
constexpr uint32_t kInternalError = 1359;

// Creates an empty uniquely named "KVI" file in the temporary folder.
bool MakeTempFile(char (&name)[260]) {
    const std::string folder = plat::GetTempPath();
    if (folder.empty() || folder.size() + 10 >= sizeof name) return false;
    std::string pattern = folder + "KVIXXXXXX";
    std::strcpy(name, pattern.c_str());
    const int fd = mkstemp(name);
    if (fd < 0) {
        name[0] = 0;
        return false;
    }
    close(fd);
    return true;
}

void RemoveRawFiles(PreviewHandle* h) {
    for (auto& name : h->rawFile)
        if (name[0]) std::remove(name);
}

// The scan phase: the sheet read once into the handle's raw files.
uint32_t ScanPreview(PreviewHandle* h, int32_t* readFailed, int32_t* showError) {
    CTWAINDS_Vondra* ds = h->ds;
    CScanEngine* engine = ds->getScanEngine();
    if (!engine) return kInternalError;
    ds->ChangeStatusToXferReady();
    for (auto& ext : h->rawExt) clearExtImageInfo(&ext);
    TW_IMAGEINFO info[2]{};
    TW_EXTIMAGEINFO* ext[2]{};
    uint32_t rows[2]{};
    bool failedRead = false;
    const bool ok = engine->ScanLinearImageForPreview(ds->getBridge(), h->rawFile[0], h->rawFile[1], &info[0],
                                                      &info[1], &ext[0], &ext[1], &rows[0], &rows[1], &failedRead);
    *readFailed = failedRead ? 1 : 0;
    ds->ChangeStatusToEnabled();
    uint32_t result = 0;
    if (ok) {
        for (int i = 0; i < 2; ++i) {
            h->rawInfo[i] = info[i];
            h->rawBytesPerRow[i] = rows[i];
            h->rawExt[i] = ext[i];
        }
        return 0;
    }
    result = kInternalError;
    RemoveRawFiles(h);
    clearExtImageInfo(&h->processedExt);
    engine->ReopenScanctl();
    *showError = 1;
    return result;
}

uint32_t RunPreview(PreviewHandle* h, const char* outputFile, int32_t mode, int32_t scan, int32_t* readFailed,
                    int32_t* notCounted, int32_t* showError) {
    (void)mode;
    if (!h || !outputFile || !*outputFile || (scan == 0 && !h->rawExt[0] && !h->rawExt[1])) return kInvalidParameter;
    if (!readFailed) return kInvalidParameter;
    *readFailed = 0;
    if (!notCounted) return kInvalidParameter;
    *notCounted = 0;
    if (!showError) return kInvalidParameter;
    *showError = 0;
    if (scan) {
        if (const uint32_t rc = ScanPreview(h, readFailed, showError); rc != 0) return rc;
    }
    // The processing phase (the pipeline over the raw files in file mode)
    // is not offered yet: no processed preview is made.
    return kInternalError;
}

struct PreviewJob {
    PreviewHandle* handle;
    const char* outputFile;
    int32_t mode, scan;
    int32_t readFailed, notCounted, showError;
    uint32_t result;
};

uint32_t PreviewThreadStart(void* p) {
    auto* job = static_cast<PreviewJob*>(p);
    std::recursive_mutex* lock = job->handle && job->handle->ds ? job->handle->ds->m_PreviewLock : nullptr;
    if (lock) lock->lock();
    job->result = RunPreview(job->handle, job->outputFile, job->mode, job->scan, &job->readFailed, &job->notCounted,
                             &job->showError);
    if (lock) lock->unlock();
    return 0;
}

}  // namespace

extern "C" {

PreviewHandle* OpenPreview(CTWAINDS_Vondra* ds) {
    auto* h = static_cast<PreviewHandle*>(std::calloc(1, sizeof(PreviewHandle)));
    if (!h) return nullptr;
    h->ds = ds;
    if (!MakeTempFile(h->rawFile[0]) || !MakeTempFile(h->rawFile[1])) {
        RemoveRawFiles(h);
        std::free(h);
        return nullptr;
    }
    return h;
}

uint32_t GetPreview(PreviewHandle* handle, const char* outputFile, int32_t multiplexImageMode, int32_t scan,
                    int32_t* readFailed, int32_t* notCounted, int32_t* showError) {
    PreviewJob job{handle, outputFile, multiplexImageMode, scan, 0, 0, 0, kInvalidParameter};
    void* thread = plat::CreateThread(nullptr, 0, &PreviewThreadStart, &job, 0, nullptr);
    if (!thread) return kInternalError;
    plat::WaitForSingleObject(thread, plat::INFINITE);
    plat::CloseHandle(thread);
    if (readFailed) *readFailed = job.readFailed;
    if (notCounted) *notCounted = job.notCounted;
    if (showError) *showError = job.showError;
    return job.result;
}

uint32_t GetPreviewImageInfo(PreviewHandle* handle, TW_IMAGEINFO* info) {
    if (!handle || !info) return kInvalidParameter;
    if (!handle->processedExt) return kInvalidLevel;
    *info = handle->processedInfo;
    return 0;
}

uint32_t GetPreviewExtImageInfo(PreviewHandle* handle, TW_EXTIMAGEINFO** ext) {
    if (!handle || !ext) return kInvalidParameter;
    if (!handle->processedExt) return kInvalidLevel;
    return CopyExtImageInfo(handle->processedExt, ext) == 1 ? 0 : kNotEnoughMemory;
}

uint32_t ClosePreview(PreviewHandle* handle) {
    if (!handle) return kInvalidParameter;
    RemoveRawFiles(handle);
    for (auto& ext : handle->rawExt) clearExtImageInfo(&ext);
    clearExtImageInfo(&handle->processedExt);
    std::free(handle);
    return 0;
}

}  // extern "C"
