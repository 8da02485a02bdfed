// The worker bands of the threaded image stages: the rows of a rectangle are
// dealt out by row number to worker threads, the calling thread being the
// last worker, behind a mutex that serves as the start gate so that a worker
// sees its band index and the final worker count only after the caller has
// written them.
#pragma once

#include "ocr/base/ThreadBinding.h"

#include <cstddef>
#include <cstdint>

// The head of every worker argument record.
struct BandHead {
    int32_t band;
    int32_t workers;
    DynMutex* gate;
};

// A band run could not allocate its records.
inline constexpr int kBandAllocFailed = -1;

// The worker count the stages use: the library setting when above 1 and the
// threads library is bound, else 1 (everything in the calling thread).
int bandWorkerCount();
// Passes the start gate: 0, 1 when the lock or unlock ran out of memory, 14
// for another failure.
int passBandGate(const BandHead* head);
// Runs `routine` on `workers` copies of the argument record `proto` (argSize
// bytes, beginning with a BandHead): workers - 1 threads and the calling
// thread. The first non-zero worker result in band order, 0, kBandAllocFailed,
// or 1/14 for a failed mutex step.
int runWorkerBands(const void* proto, size_t argSize, void* (*routine)(void*), int workers);

// A worker's result as a thread result, and back.
inline void* bandResult(int rc) { return reinterpret_cast<void*>(static_cast<intptr_t>(rc)); }
