// CImageBuffer: a fixed-size byte store between one producer (the image
// reader thread) and one consumer (the SC_ReadImage caller). The producer
// advances the write position, the consumer the read position; a consumer
// that needs bytes not yet written waits on an event that the producer
// signals when the write position reaches its target.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/kernel/Sync.h"

class CColorOffset;

namespace tamorcap {

// Bounds of the consumer waits. The defaults are those of the library: 6000
// polls of 100 ms for Read, 600000 ms for ReadAt and WaitForPosition. Tests
// shorten them.
struct ImageWaitLimits {
    uint32_t pollCount = 6000;
    uint32_t pollMs = 100;
    uint32_t oneShotMs = 600000;
};
ImageWaitLimits& WaitLimits();

}  // namespace tamorcap

class CImageBuffer {
public:
    // Owning buffer: empty, the store is allocated by Allocate.
    CImageBuffer();
    // Viewing buffer over an existing block of `size` bytes; never frees it.
    CImageBuffer(uint32_t size, BYTE* block);
    // 0: frees an owned block, deletes the colour offset and the lock.
    virtual ~CImageBuffer();

    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;

    // 1: allocates `capacity` bytes; the data pointer, or null when the
    // capacity is 0 or no memory is left.
    virtual BYTE* Allocate();
    // 2: 0 when the capacity is 0; else releases an owned block; 1.
    virtual BOOL Free();
    // 3: producer write at a position; bytes stored.
    virtual int32_t WriteAt(int32_t position, const BYTE* source, uint32_t length);
    // 4: producer write at the write position; bytes stored (0 while a
    // negative write position discards incoming bytes).
    virtual int32_t Append(const BYTE* source, uint32_t length);
    // 5: sets the write position and wakes a waiter whose target it reaches.
    virtual int32_t SetWritePosition(int32_t position);
    // 6: one-shot consumer read with a stated position; bytes read, -1 on
    // failure. *endFlag (when given) is set at the end of the data.
    virtual int32_t ReadAt(uint32_t position, BYTE* destination, uint32_t length, uint32_t* endFlag);
    // 7: consumer read at the read position; may wait for the producer.
    // Bytes read; 0 with *endFlag at the end; -1 when the producer failed,
    // the reader thread has gone or the wait ran out.
    virtual int32_t Read(BYTE* destination, uint32_t length, uint32_t* endFlag);
    // 8: what outside readers call; here Read.
    virtual int32_t ReadImage(BYTE* destination, uint32_t length, uint32_t* endFlag);
    // 9: waits until the write position reaches `position` (clipped to the
    // capacity); returns the position waited for.
    virtual uint32_t WaitForPosition(uint32_t position);
    virtual uint32_t SetCapacity(uint32_t value);
    virtual uint32_t GetCapacity();
    virtual int32_t SetLineBytes(int32_t value);
    virtual int32_t GetLineBytes();
    virtual uint32_t SetLineCount(uint32_t value);
    virtual uint32_t GetLineCount();
    virtual uint16_t SetBitsPerPixel(uint16_t value);
    virtual uint16_t GetBitsPerPixel();
    virtual int32_t SetTag1(int32_t value);
    virtual int32_t GetTag1();
    virtual int32_t SetTag2(int32_t value);
    virtual int32_t GetTag2();
    // 22: takes ownership of the colour offset object.
    virtual CColorOffset* SetColorOffset(CColorOffset* offset);
    virtual BYTE* GetData();
    // 24: rewinds both positions and forgets a waiter (flags stay); 0.
    virtual int32_t Reset();
    virtual uint32_t SetComplete(uint32_t value);
    virtual uint32_t GetComplete();

    // Producer side of the split loop, which holds the lock itself.
    void Lock() { plat::EnterCriticalSection(&lock); }
    void Unlock() { plat::LeaveCriticalSection(&lock); }
    // Under the lock: signals the waiter when the write position reached
    // its target (or always, when `always`).
    void SignalWaiterLocked(bool always);
    // Marks the page ended (and failed when `failed`), under the lock,
    // waking a waiter.
    void MarkEnded(bool failed);

    int32_t tag1 = 0;
    int32_t tag2 = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t lineCount = 0;
    int32_t lineBytes = 0;
    uint32_t capacity = 0;
    BYTE* data = nullptr;
    CColorOffset* colourOffset = nullptr;
    int32_t writePos = 0;
    uint32_t readPos = 0;
    plat::HANDLE waitEvent = nullptr;
    uint32_t waitTarget = 0;
    uint32_t complete = 0;
    uint32_t aborted = 0;
    uint32_t ownsData = 1;
    plat::CRITICAL_SECTION lock;

protected:
    // Creates the waiter's event under the lock; false when none can be made.
    bool ArmWaitLocked(uint32_t target);
    void CloseWaitLocked();
};
