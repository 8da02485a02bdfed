/*
 * Runs one routine over several bands at once, in threads plus the calling thread, and folds their
 * results into one code. runWorkerBands gives each worker its own copy of the argument record and
 * holds the gate while it starts threads and writes band numbers. A routine has to call
 * passBandGate before it reads its band or the worker count.
 */
#include "ocr/tableocr/SrcTableMain2/WorkerBands.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/LibrarySettings.h"

#include <cstring>

namespace {
constexpr const char* kBandsUnit = "SrcTableMain2/WorkerBands";

int MutexCode(int rc) { return rc == 12 ? 1 : 14; }
}  // namespace

int bandWorkerCount() {
    const int n = tableocr::Settings().workers;
    return n > 1 && dyn_pthread_available() ? n : 1;
}

int passBandGate(const BandHead* head) {
    if (!head->gate) return 0;
    // The lock is released at once: it only waits for the caller to open the gate and does not
    // serialise the work.
    if (const int rc = dyn_pthread_mutex_lock(head->gate)) return MutexCode(rc);
    if (const int rc = dyn_pthread_mutex_unlock(head->gate)) return MutexCode(rc);
    return 0;
}

int runWorkerBands(const void* proto, size_t argSize, void* (*routine)(void*), int workers) {
    if (workers < 1) workers = 1;
    auto* records = static_cast<uint8_t*>(tracked_calloc(static_cast<size_t>(workers), argSize, kBandsUnit, __LINE__));
    auto* handles = static_cast<DynThreadId*>(tracked_calloc(static_cast<size_t>(workers), sizeof(DynThreadId), kBandsUnit, __LINE__));
    auto* results = static_cast<int*>(tracked_calloc(static_cast<size_t>(workers), sizeof(int), kBandsUnit, __LINE__));
    const auto release = [&] {
        tracked_free(records, kBandsUnit, __LINE__);
        tracked_free(handles, kBandsUnit, __LINE__);
        tracked_free(results, kBandsUnit, __LINE__);
    };
    if (!records || !handles || !results) {
        release();
        return kBandAllocFailed;
    }
    const auto record = [&](int j) { return reinterpret_cast<BandHead*>(records + argSize * static_cast<size_t>(j)); };
    DynMutex gate{};
    if (workers > 1) {
        if (const int rc = dyn_pthread_mutex_init(&gate, nullptr)) {
            release();
            return MutexCode(rc);
        }
    }
    for (int j = 0; j < workers; ++j) {
        std::memcpy(record(j), proto, argSize);
        record(j)->gate = workers > 1 ? &gate : nullptr;
    }
    if (workers > 1) {
        // Taken before any thread exists, so early starters block until the final worker count is
        // written.
        if (const int rc = dyn_pthread_mutex_lock(&gate)) {
            dyn_pthread_mutex_destroy(&gate);
            release();
            return MutexCode(rc);
        }
    }
    int started = 0;
    for (int attempt = 0; attempt < workers - 1; ++attempt) {
        record(started)->band = started;
        // A failed start leaves started unchanged and the next attempt reuses the slot. With 4
        // workers and one failure, threads get bands 0 and 1, the caller band 2, and workers
        // becomes 3.
        if (dyn_pthread_create(&handles[started], nullptr, routine, record(started)) == 0) ++started;
    }
    record(started)->band = started;
    for (int j = 0; j <= started; ++j) record(j)->workers = started + 1;
    int failure = 0;
    if (workers > 1) {
        if (const int rc = dyn_pthread_mutex_unlock(&gate)) failure = MutexCode(rc);
    }
    if (!failure) results[started] = static_cast<int>(reinterpret_cast<intptr_t>(routine(record(started))));
    // Joining comes before the gate is destroyed and the records are freed, because running
    // threads still use both.
    for (int j = 0; j < started; ++j) {
        void* value = nullptr;
        results[j] = dyn_pthread_join(handles[j], &value) ? 14 : static_cast<int>(reinterpret_cast<intptr_t>(value));
    }
    if (workers > 1) dyn_pthread_mutex_destroy(&gate);
    int rc = failure;
    for (int j = 0; j <= started && !rc; ++j) rc = results[j];
    release();
    return rc;
}
