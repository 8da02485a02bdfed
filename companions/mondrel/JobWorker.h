// The worker side of the batch handshake, shared by the general worker and
// the OCR worker: setup (and restart), batches of source rows fed one by one
// through the worker's row schedule, the status word and the end command.
#pragma once

#include "companions/mondrel/Mondrel.h"

#include "platform/kernel/Sync.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace mondrel {

class JobWorker {
public:
    explicit JobWorker(MondrelParam* m, size_t workAreaBytes) : m_(m), workAreaBytes_(workAreaBytes) {}
    virtual ~JobWorker();
    JobWorker(const JobWorker&) = delete;
    JobWorker& operator=(const JobWorker&) = delete;

    // The thread's life: setup, then batches until the end command or a
    // refused setup.
    void Run();

protected:
    // Lays the rings out in the zero-filled work area; false when it does
    // not fit.
    virtual bool LayOut(uint8_t* area, size_t bytes) = 0;
    // Reads the record's settings; false refuses them.
    virtual bool Setup() = 0;
    // One fed row through the stages.
    virtual void FeedRow(const uint8_t* source) = 0;

    // Called by the output stage: one row of rowBytes written at the output
    // position, which then moves by the output stride.
    void WriteOutputRow(const uint8_t* row, int rowBytes);
    void MarkComplete() { status_ |= kMondrelEnd; }

    MondrelParam* m_;
    int sourceHeight_ = 0;  // H, set by Setup
    int sourceStride_ = 0, outputStride_ = 0;
    int fed_ = 0;

private:
    void Batch(uint32_t n);
    void Refuse();
    void End();

    size_t workAreaBytes_;
    uint8_t* block_ = nullptr;
    uint8_t* out_ = nullptr;
    uint32_t status_ = 0;

protected:
    void ResetStatus() { status_ = 0; }
    uint32_t Status() const { return status_; }
    void AddWritten() { ++status_; }
    uint8_t*& OutputPosition() { return out_; }
};

// A ring of N row buffers: slot 0 is the newest row, home the buffers as
// laid out.
template <class T, int N>
struct RowRing {
    T* slot[N];
    T* home[N];
    void Reset() { std::memcpy(slot, home, sizeof slot); }
    // The oldest row's buffer becomes slot 0.
    void Rotate() {
        T* oldest = slot[N - 1];
        std::memmove(slot + 1, slot, sizeof(T*) * (N - 1));
        slot[0] = oldest;
    }
};

// A worker thread's body: the worker of type W runs the job on the record;
// when it cannot be made the job is refused.
template <class W>
uint32_t RunWorkerThread(void* param) {
    auto* m = static_cast<MondrelParam*>(param);
    auto* worker = new (std::nothrow) W(m);
    if (!worker) {
        m->ctl |= kMondrelRefused;
        plat::SetEvent(m->pgm);
        return 0;
    }
    worker->Run();
    delete worker;
    return 0;
}

// The smallest 16-byte aligned address at or after p.
inline uint8_t* AlignUp16(uint8_t* p) {
    return p + ((16 - reinterpret_cast<uintptr_t>(p) % 16) % 16);
}

}  // namespace mondrel
