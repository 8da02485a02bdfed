// The scan engine of one data-source object.
//
// Minimal form: this build holds the engine's settings, hands scanctl the
// source's entry points and binds the image-processing pipeline core; the
// scan and device-read threads, page queues and transfers arrive with the
// scan engine's own work and replace the members marked below.
#pragma once

#include "platform/twain/Twain.h"

#include <cstdint>
#include <string>

class CTWAINDS_Vondra;
class CScanctlBridge;

// The process-wide message level of the triplet handlers (level 2 reports
// unsupported MSGs); read when an engine is created.
int GetMessageLevel();

// The scanctl notifications received through the source's callback.
uint32_t GetScanctlXferReadyCount();

class CScanEngine {
public:
    explicit CScanEngine(CTWAINDS_Vondra* owner);
    ~CScanEngine();
    CScanEngine(const CScanEngine&) = delete;
    CScanEngine& operator=(const CScanEngine&) = delete;

    void CloseHandles();
    TW_UINT16 SetScanctlEntryPoint();
    int OpenPipelineCore();
    int ShutdownPipelineCore();
    // The Win32 error of the last failed pipeline load (126: not found).
    static uint32_t GetLastLoadError();

    // Minimal forms: no scan thread exists in this build, so these have
    // nothing to stop, wait for or empty.
    void CancelAll();
    void WaitScanThread(bool pump);
    void ClearPageQueues(bool wait);
    void ClearRawQueues(bool wait);
    bool HasScanThread() const { return m_ScanThread != nullptr; }

    // Sets the current ICAP_EXT_RQMX_STATE from the first finished page of
    // the output queue: 0 while the queue holds none (always, until the
    // queue arrives with the scan engine). 1 when the capability is absent.
    TW_UINT16 PublishQualityCheckState();

    int GetIndicatorMode() const { return m_IndicatorMode; }
    const std::string& GetPipelinePath() const { return m_PipelinePath; }

private:
    CTWAINDS_Vondra* m_Owner;
    void* m_ScanThread;
    bool m_Cancel;
    int m_IndicatorMode;
    std::string m_PipelinePath;
};
