// CTempBuffer: the library's single-threaded chunked store of the buffered
// read path. Bytes are appended in fixed-size chunks (at most 4095 of them)
// and read back from a cursor. Used only under the library's command mutex.
// A caller may lend the store the buffer that will receive the stored bytes:
// the store's first bytes are then kept in it, and reading them back to the
// same place copies nothing.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

class CTempBuffer {
public:
    static constexpr uint32_t kMaxChunks = 4095;

    CTempBuffer() = default;
    virtual ~CTempBuffer();
    CTempBuffer(const CTempBuffer&) = delete;
    CTempBuffer& operator=(const CTempBuffer&) = delete;

    // Adds chunks until `target` bytes are allocated; 0 when a chunk cannot
    // be allocated, the table is full or the chunk size is 0.
    BOOL Grow(uint32_t target);
    // Stores `length` bytes at the cursor; end = cursor afterwards. 0 when
    // the store cannot grow.
    BOOL Append(uint32_t length, const BYTE* source);
    // Room for `length` bytes at the cursor within one chunk (the chunk is
    // added when missing), so that a reader can write them in place; null
    // when they would cross the chunk's end or the store cannot grow.
    BYTE* SpaceAtCursor(uint32_t length);
    // Counts `length` bytes written at the cursor as stored, as Append does.
    void Commit(uint32_t length);
    // Reads up to `length` bytes from the cursor; bytes read. At the stored
    // end it rewinds the cursor to 0 and returns 0.
    uint32_t Read(BYTE* destination, uint32_t length);
    // Bytes left in the chunk that holds the cursor.
    uint32_t SpaceInChunk() const;
    // Frees every chunk and zeroes the counters (the chunk size too); a lent
    // buffer is given back as it is.
    void FreeAll();
    // Keeps the store's bytes 0 to `size` - 1 in `memory` from now on, until
    // Lend is called again; refused (0) while bytes are stored and not read.
    // Null gives a lent buffer back: its bytes not yet read move to the
    // store's own chunks first, so the store loses nothing (0 when the
    // chunks cannot take them).
    BOOL Lend(BYTE* memory, uint32_t size);
    BYTE* LentBuffer() const { return lent_; }

    BYTE* chunks[kMaxChunks] = {};
    uint32_t cursor = 0;
    uint32_t chunkSize = 0;
    uint32_t allocated = 0;
    uint32_t end = 0;

private:
    // Where the store's byte `at` lives and how many bytes follow it there
    // (0 when no chunk holds it yet).
    BYTE* Place(uint32_t at, uint32_t* run) const;
    // Moves the unread bytes out of the lent buffer into chunks and stops
    // the lend; 0 when the chunks cannot take them.
    BOOL Unlend();

    BYTE* lent_ = nullptr;
    uint32_t lentSize_ = 0;
};

namespace tamorcap {
// The one temporary buffer of the library.
CTempBuffer& TempBuffer();
}  // namespace tamorcap
