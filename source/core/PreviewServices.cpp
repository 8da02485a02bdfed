// What the preview road of the scan engine uses of the data-source object:
// the preview lock, the split-image value kept while a preview changes it,
// the linear scan into the raw files and the pipeline run over them.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"

#include <mutex>

void CTWAINDS_Vondra::LockPreview() {
    if (m_PreviewLock) m_PreviewLock->lock();
}

void CTWAINDS_Vondra::UnlockPreview() {
    if (m_PreviewLock) m_PreviewLock->unlock();
}

bool CTWAINDS_Vondra::IsPreviewing() {
    if (!m_PreviewLock) return false;
    if (!m_PreviewLock->try_lock()) return true;
    m_PreviewLock->unlock();
    return false;
}

void CTWAINDS_Vondra::saveCapVarueForPreview(bool save) {
    if (!m_ScanEngine) return;
    if (!save) {
        m_ScanEngine->previewCapture = -1;
        return;
    }
    uint32_t value = 0;
    if (!getCurrentCapValue(ICAP_EXT_SPLITIMAGE, CALLMODE_SOURCE, &value)) value = 0;
    m_ScanEngine->previewCapture = static_cast<int32_t>(value);
}

bool CTWAINDS_Vondra::ScanLinearImageForPreview(char files[][260], TW_IMAGEINFO infos[2], TW_EXTIMAGEINFO* exts[2],
                                                uint32_t rows[2], bool* readFailed, float resolution) {
    if (!m_ScanEngine) {
        setConditionCode(TWCC_BUMMER);
        return false;
    }
    adjustCapabilitySet(false);  // its result is not used here
    const bool ok = m_ScanEngine->ScanLinearImageForPreview(m_Bridge, files[0], files[1], &infos[0], &infos[1],
                                                            &exts[0], &exts[1], &rows[0], &rows[1], readFailed,
                                                            resolution);
    restoreAutomaticsensemediumInfo();
    return ok;
}

bool CTWAINDS_Vondra::PrepareForGettingPreviewImage(char files[][260], TW_IMAGEINFO infos[2],
                                                    TW_EXTIMAGEINFO* exts[2], uint32_t rows[2]) {
    (void)rows;  // the raw rows are as wide as the image information says
    if (!m_ScanEngine) {
        for (int i = 0; i < 2; ++i) clearExtImageInfo(&exts[i]);
        setConditionCode(TWCC_BUMMER);
        return false;
    }
    // The run's last page ends the batch; a second raw file (the back) is
    // queued behind the first.
    const TW_PENDINGXFERS pending{0, {0}};
    CScanEngine::PreviewBackPage& back = m_ScanEngine->previewBack;
    back = {};
    if (files[1][0]) back = {files[1], infos[1], exts[1]};
    const bool started = m_ScanEngine->Start(m_Bridge, files[0], &infos[0], exts[0], &pending, 0);
    clearExtImageInfo(&back.ext);  // still here when the run ended before queueing it
    back = {};
    return started;
}
