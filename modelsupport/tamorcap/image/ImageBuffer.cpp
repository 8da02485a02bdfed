/*
 * Passes bytes from a producer to a consumer through one linear block that does not wrap: writes
 * move writePos, reads move readPos. A consumer that finds too little data arms an event with a
 * target position, gives up the lock and waits, and SignalWaiterLocked sets that event from the
 * producer side. Functions whose names end in Locked expect the caller to hold the lock. One event
 * and one target serve the whole buffer, so there is room for a single waiter. The capacity has to
 * be set before Allocate.
 */
#include "modelsupport/tamorcap/image/ImageBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "modelsupport/tamorcap/image/ColorOffset.h"
#include "modelsupport/tamorcap/image/ImageReader.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Wait.h"

namespace tamorcap {

// All buffers share this one object, and it is returned by reference, so a changed value applies
// to the waits of every buffer.
ImageWaitLimits& WaitLimits() {
    static ImageWaitLimits limits;
    return limits;
}

}  // namespace tamorcap

CImageBuffer::CImageBuffer() { plat::InitializeCriticalSection(&lock); }

// With ownsData at 0 neither Free nor the destructor releases the block, so the caller keeps it
// alive while the buffer uses it. The block counts as empty until writePos is moved, for example
// by SetWritePosition.
CImageBuffer::CImageBuffer(uint32_t size, BYTE* block) : capacity(size), data(block), ownsData(0) {
    plat::InitializeCriticalSection(&lock);
}

// No thread may still be using the buffer here: the event and the lock are destroyed without the
// lock being taken.
CImageBuffer::~CImageBuffer() {
    if (ownsData != 0 && data != nullptr) {
        std::free(data);
    }
    data = nullptr;
    delete colourOffset;
    if (waitEvent != nullptr) {
        plat::CloseHandle(waitEvent);
    }
    plat::DeleteCriticalSection(&lock);
}

BYTE* CImageBuffer::Allocate() {
    if (capacity == 0) {
        return nullptr;
    }
    data = static_cast<BYTE*>(std::malloc(capacity));
    ownsData = 1;
    return data;
}

BOOL CImageBuffer::Free() {
    if (capacity == 0) {
        return 0;
    }
    if (ownsData != 0 && data != nullptr) {
        std::free(data);
        // Nulling the pointer keeps a second Free or the destructor from releasing the block
        // twice.
        data = nullptr;
    }
    return 1;
}

// With waitTarget 4096, a writePos of 4000 leaves the consumer asleep and 4096 wakes it. The sign
// is tested first because a negative writePos cast to unsigned would exceed nearly any target.
void CImageBuffer::SignalWaiterLocked(bool always) {
    if (waitEvent != nullptr && (always || (writePos >= 0 && static_cast<uint32_t>(writePos) >= waitTarget))) {
        plat::SetEvent(waitEvent);
    }
}

// A failed page is also complete. The waiter is woken whatever its target, because no further
// bytes will bring writePos there.
void CImageBuffer::MarkEnded(bool failed) {
    plat::CriticalSectionLock guard(lock);
    complete = 1;
    if (failed) {
        aborted = 1;
    }
    SignalWaiterLocked(true);
}

int32_t CImageBuffer::WriteAt(int32_t position, const BYTE* source, uint32_t length) {
    plat::CriticalSectionLock guard(lock);
    if (position < 0 || data == nullptr) {
        return 0;
    }
    const uint32_t pos = static_cast<uint32_t>(position);
    const uint32_t room = pos < capacity ? capacity - pos : 0;
    const uint32_t n = std::min(length, room);
    if (n != 0) {
        std::memcpy(data + pos, source, n);
    }
    // The position becomes the end of this write, even if it was higher before. With capacity 100,
    // 20 bytes at position 90 store 10, leave writePos at 100 and wake the waiter because the
    // write was cut.
    writePos = static_cast<int32_t>(pos + n);
    SignalWaiterLocked(n < length);
    return static_cast<int32_t>(n);
}

// The lock covers fetching and advancing writePos but not the copy between them, so a long copy
// does not hold up the consumer. This relies on a single appending thread.
int32_t CImageBuffer::Append(const BYTE* source, uint32_t length) {
    int32_t wp;
    {
        plat::CriticalSectionLock guard(lock);
        wp = writePos;
        // A negative position counts bytes still to be dropped: at -300, an append of 100 stores
        // nothing and moves it to -200.
        if (wp < 0) {
            writePos = wp + static_cast<int32_t>(length);
            return 0;
        }
    }
    const uint32_t pos = static_cast<uint32_t>(wp);
    const uint32_t room = pos < capacity ? capacity - pos : 0;
    const bool clipped = length > room;
    const uint32_t n = clipped ? room : length;
    if (n != 0 && data != nullptr) {
        std::memcpy(data + pos, source, n);
    }
    // The position advances only after the copy, so a consumer that sees the new value finds the
    // bytes in place.
    plat::CriticalSectionLock guard(lock);
    writePos += static_cast<int32_t>(n);
    // A clipped write is the last that fits: wake the consumer whatever it waits for.
    SignalWaiterLocked(clipped);
    return static_cast<int32_t>(n);
}

int32_t CImageBuffer::SetWritePosition(int32_t position) {
    plat::CriticalSectionLock guard(lock);
    writePos = position;
    SignalWaiterLocked(false);
    return position;
}

// The event is auto-reset and starts unsignalled. A successful call has to be paired with
// CloseWaitLocked, since the next arming overwrites the handle.
bool CImageBuffer::ArmWaitLocked(uint32_t target) {
    waitTarget = target;
    waitEvent = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, nullptr);
    if (waitEvent == nullptr) {
        return false;
    }
    // The producer may have passed the target (or ended the page) between
    // the caller's snapshot and now; it would never signal again.
    if ((writePos >= 0 && static_cast<uint32_t>(writePos) >= target) || complete != 0 || aborted != 0) {
        plat::SetEvent(waitEvent);
    }
    return true;
}

void CImageBuffer::CloseWaitLocked() {
    if (waitEvent != nullptr) {
        plat::CloseHandle(waitEvent);
        // A null handle is how SignalWaiterLocked knows that nobody waits.
        waitEvent = nullptr;
    }
}

int32_t CImageBuffer::Read(BYTE* destination, uint32_t length, uint32_t* endFlag) {
    uint32_t rp;
    int32_t wp;
    uint32_t isComplete;
    uint32_t isAborted;
    {
        plat::CriticalSectionLock guard(lock);
        rp = readPos;
        wp = writePos;
        isComplete = complete;
        isAborted = aborted;
    }
    if (endFlag != nullptr) {
        *endFlag = 0;
    }
    if (rp > capacity) {
        if (endFlag != nullptr) {
            *endFlag = 1;
        }
        return 0;
    }
    // An abort wins over bytes still in the store, so the rest of a failed page is not delivered.
    if (isAborted != 0) {
        return -1;
    }
    // The difference is signed and 64 bits wide because writePos may be negative or behind
    // readPos.
    const int64_t available = static_cast<int64_t>(wp) - rp;
    if (available >= static_cast<int64_t>(length)) {
        std::memcpy(destination, data + rp, length);
        plat::CriticalSectionLock guard(lock);
        readPos = rp + length;
        return static_cast<int32_t>(length);
    }
    // No more bytes will come, so the rest is handed out: with rp 900, wp 1000 and length 300, 100
    // bytes are returned. A complete page sets the end flag with them; a store that is merely full
    // sets it on the read that finds nothing.
    if (isComplete != 0 || (wp >= 0 && static_cast<uint32_t>(wp) >= capacity)) {
        const uint32_t n = available > 0 ? static_cast<uint32_t>(std::min<int64_t>(length, available)) : 0;
        if (n != 0) {
            std::memcpy(destination, data + rp, n);
        }
        {
            plat::CriticalSectionLock guard(lock);
            readPos = rp + n;
        }
        if (endFlag != nullptr && (isComplete != 0 || n == 0)) {
            *endFlag = 1;
        }
        return static_cast<int32_t>(n);
    }

    // The target is cut to what can still arrive: with capacity 1000, rp 900 and length 300 it is
    // 1000, since appends cannot bring writePos to 1200.
    const uint32_t want = std::min(length, capacity - rp);
    {
        plat::CriticalSectionLock guard(lock);
        if (!ArmWaitLocked(rp + want)) {
            return -1;
        }
    }
    const tamorcap::ImageWaitLimits& limits = tamorcap::WaitLimits();
    bool signalled = false;
    // Short polls instead of one long wait let the loop notice that the reader thread has ended.
    // The default limits add up to about ten minutes.
    for (uint32_t i = 0; i < limits.pollCount && !signalled; ++i) {
        if (!tamorcap::CurrentReaderThreadRunning()) {
            break;
        }
        signalled = plat::WaitForSingleObject(waitEvent, limits.pollMs) == plat::WAIT_OBJECT_0;
    }
    uint32_t n = 0;
    {
        plat::CriticalSectionLock guard(lock);
        CloseWaitLocked();
        if (!signalled) {
            return -1;  // "Cause Error / Timeout"
        }
        // A wake does not promise the full amount, since an ended page or a clipped write also
        // signals, so the count is taken from the present writePos.
        const int64_t now = static_cast<int64_t>(writePos) - rp;
        n = now > 0 ? static_cast<uint32_t>(std::min<int64_t>(want, now)) : 0;
    }
    if (n != 0) {
        std::memcpy(destination, data + rp, n);
    }
    plat::CriticalSectionLock guard(lock);
    readPos = rp + n;
    return static_cast<int32_t>(n);
}

int32_t CImageBuffer::ReadAt(uint32_t position, BYTE* destination, uint32_t length, uint32_t* endFlag) {
    plat::CriticalSectionLock guard(lock);
    if (endFlag != nullptr) {
        *endFlag = 0;
    }
    uint32_t n = 0;
    if (static_cast<int64_t>(writePos) >= static_cast<int64_t>(position) + length) {
        n = length;
    } else if (aborted != 0) {
        return -1;
    } else if (complete == 0 && (writePos < 0 || static_cast<uint32_t>(writePos) < capacity)) {
        length = std::min(length, position < capacity ? capacity - position : 0);
        if (!ArmWaitLocked(position + length)) {
            return -1;
        }
        const plat::HANDLE event = waitEvent;
        // The producer needs the lock to advance writePos and to signal, so holding it across the
        // wait would block the very event waited for.
        plat::LeaveCriticalSection(&lock);
        plat::WaitForSingleObject(event, tamorcap::WaitLimits().oneShotMs);
        plat::EnterCriticalSection(&lock);
        CloseWaitLocked();
        n = length;
        const int64_t present = static_cast<int64_t>(writePos) - readPos;
        if (aborted != 0 || present < static_cast<int64_t>(length)) {
            n = present > 0 ? static_cast<uint32_t>(present) : 0;
            if (aborted != 0 && endFlag != nullptr) {
                *endFlag = 1;
            }
        }
    } else {
        const int64_t present = static_cast<int64_t>(writePos) - position;
        n = present > 0 ? static_cast<uint32_t>(present) : 0;
        if (endFlag != nullptr && (complete != 0 || aborted != 0)) {
            *endFlag = 1;
        }
    }
    // Callers pass the current read position; the copy never leaves the store.
    if (readPos < capacity) {
        n = std::min(n, capacity - readPos);
    } else {
        n = 0;
    }
    if (n != 0 && data != nullptr) {
        std::memcpy(destination, data + readPos, n);
    }
    readPos = position + n;
    return static_cast<int32_t>(n);
}

int32_t CImageBuffer::ReadImage(BYTE* destination, uint32_t length, uint32_t* endFlag) {
    return Read(destination, length, endFlag);
}

// The result is the same after a wake and after a time-out; a caller that must tell them apart has
// to look at the positions or flags.
uint32_t CImageBuffer::WaitForPosition(uint32_t position) {
    plat::HANDLE event;
    {
        plat::CriticalSectionLock guard(lock);
        if ((writePos >= 0 && position < static_cast<uint32_t>(writePos)) || complete != 0 ||
            (writePos >= 0 && static_cast<uint32_t>(writePos) >= capacity)) {
            return position;
        }
        if (static_cast<uint64_t>(position) + readPos > capacity) {
            position = capacity - std::min(readPos, capacity);
        }
        if (!ArmWaitLocked(position)) {
            return position;
        }
        event = waitEvent;
    }
    plat::WaitForSingleObject(event, tamorcap::WaitLimits().oneShotMs);
    plat::CriticalSectionLock guard(lock);
    CloseWaitLocked();
    return position;
}

uint32_t CImageBuffer::SetCapacity(uint32_t value) { return capacity = value; }
uint32_t CImageBuffer::GetCapacity() { return capacity; }
int32_t CImageBuffer::SetLineBytes(int32_t value) { return lineBytes = value; }
int32_t CImageBuffer::GetLineBytes() { return lineBytes; }
uint32_t CImageBuffer::SetLineCount(uint32_t value) { return lineCount = value; }
uint32_t CImageBuffer::GetLineCount() { return lineCount; }
uint16_t CImageBuffer::SetBitsPerPixel(uint16_t value) { return bitsPerPixel = value; }
uint16_t CImageBuffer::GetBitsPerPixel() { return bitsPerPixel; }
int32_t CImageBuffer::SetTag1(int32_t value) { return tag1 = value; }
int32_t CImageBuffer::GetTag1() { return tag1; }
int32_t CImageBuffer::SetTag2(int32_t value) { return tag2 = value; }
int32_t CImageBuffer::GetTag2() { return tag2; }

// Passing the object already held keeps it; passing null deletes the present one and leaves none.
CColorOffset* CImageBuffer::SetColorOffset(CColorOffset* offset) {
    if (offset != colourOffset) {
        delete colourOffset;
    }
    return colourOffset = offset;
}

BYTE* CImageBuffer::GetData() { return data; }

// Belongs between pages, when no consumer waits, because it closes the event a waiter would be
// using.
int32_t CImageBuffer::Reset() {
    plat::CriticalSectionLock guard(lock);
    writePos = 0;
    readPos = 0;
    CloseWaitLocked();
    waitTarget = 0;
    return 0;
}

// A nonzero value wakes the waiter as MarkEnded does but leaves the aborted flag alone; zero only
// clears the flag.
uint32_t CImageBuffer::SetComplete(uint32_t value) {
    plat::CriticalSectionLock guard(lock);
    complete = value;
    if (value != 0) {
        SignalWaiterLocked(true);
    }
    return value;
}

uint32_t CImageBuffer::GetComplete() { return complete; }
