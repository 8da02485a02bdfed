// One assisted scan from start to end: auto-scan off, the window program's
// pipe open, pages taken from the assisted raw queue, stored, served until
// accepted, and the outcome left in the raw queue for the transfers.
#pragma once

#include "source/core/TwsourceApi.h"
#include "source/engine/AssistContext.h"

#include <cstdint>
#include <functional>
#include <string>

class CScanEngine;

struct AssistRunOptions {
    AssistSourcePort* port = nullptr;
    // The device read thread in assisted mode and the scan thread in its
    // assisted-image mode: start (0 or a Windows error) and wait for the end.
    // Unset: the scan path does not offer them and the start fails with 50.
    std::function<uint32_t()> startReadThread;
    std::function<uint32_t()> startScanThread;
    std::function<void()> joinReadThread;
    std::function<void()> joinScanThread;
    std::string programPath;        // the window program; empty: from the installation folder
    uint32_t pageWaitMs = 600000;   // bound of the wait for the next raw page
    uint32_t connectMs = 30000;     // bound of the window program's start
    uint32_t closeMs = 5000;        // the window program ends after the pipe closed
};

// Runs the scan on the calling thread. 0 normal end, 1 failure, 2 the window
// program closed the pipe.
TWSOURCE_API uint32_t RunAssistedScan(CScanEngine* engine, const AssistRunOptions& options);
