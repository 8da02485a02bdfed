#include "modelsupport/tamorcap/image/TempBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CTempBuffer::~CTempBuffer() { FreeAll(); }

uint32_t CTempBuffer::SpaceInChunk() const {
    if (cursor >= allocated || chunkSize == 0) {
        return 0;
    }
    return chunkSize - cursor % chunkSize;
}

BOOL CTempBuffer::Grow(uint32_t target) {
    while (allocated < target) {
        if (chunkSize == 0) {
            return 0;
        }
        const uint32_t index = allocated / chunkSize;
        if (index >= kMaxChunks) {
            return 0;
        }
        BYTE* chunk = static_cast<BYTE*>(std::malloc(chunkSize));
        if (chunk == nullptr) {
            return 0;
        }
        chunks[index] = chunk;
        allocated += chunkSize;
    }
    return 1;
}

BYTE* CTempBuffer::Place(uint32_t at, uint32_t* run) const {
    if (at < lentSize_) {
        *run = lentSize_ - at;
        return lent_ + at;
    }
    if (at >= allocated || chunkSize == 0) {
        *run = 0;
        return nullptr;
    }
    *run = chunkSize - at % chunkSize;
    return chunks[at / chunkSize] + at % chunkSize;
}

BOOL CTempBuffer::Append(uint32_t length, const BYTE* source) {
    if (static_cast<uint64_t>(cursor) + length > UINT32_MAX) {
        return 0;
    }
    // Chunks are needed only for the bytes past a lent buffer.
    const uint32_t last = cursor + length;
    if (last > lentSize_ && allocated < last && !Grow(last)) {
        return 0;
    }
    while (length != 0) {
        uint32_t run = 0;
        BYTE* to = Place(cursor, &run);
        const uint32_t n = std::min(length, run);
        std::memcpy(to, source, n);
        cursor += n;
        source += n;
        length -= n;
    }
    end = cursor;
    return 1;
}

BYTE* CTempBuffer::SpaceAtCursor(uint32_t length) {
    if (length != 0 && static_cast<uint64_t>(cursor) + length <= lentSize_) {
        return lent_ + cursor;
    }
    if (cursor < lentSize_ || chunkSize == 0 || length == 0 ||
        cursor % chunkSize + static_cast<uint64_t>(length) > chunkSize) {
        return nullptr;
    }
    if (allocated < cursor + length && !Grow(cursor + length)) {
        return nullptr;
    }
    return chunks[cursor / chunkSize] + cursor % chunkSize;
}

void CTempBuffer::Commit(uint32_t length) {
    cursor += length;
    end = cursor;
}

uint32_t CTempBuffer::Read(BYTE* destination, uint32_t length) {
    length = std::min(length, end > cursor ? end - cursor : 0u);
    if (length == 0) {
        if (cursor == end) {
            cursor = 0;
        }
        return 0;
    }
    // A destination that overlaps the unread bytes of a lent buffer at
    // another place would overwrite bytes still to be read: those move to
    // the chunks first. Read back to where they are, they need no copy.
    if (cursor < lentSize_) {
        const BYTE* from = lent_ + cursor;
        const BYTE* unreadEnd = lent_ + std::min(end, lentSize_);
        if (destination != from && destination < unreadEnd && destination + length > from && !Unlend()) {
            return 0;
        }
    }
    const uint32_t total = length;
    while (length != 0) {
        uint32_t run = 0;
        const BYTE* from = Place(cursor, &run);
        const uint32_t n = std::min(length, run);
        if (from != destination) {
            std::memcpy(destination, from, n);
        }
        cursor += n;
        destination += n;
        length -= n;
    }
    return total;
}

BOOL CTempBuffer::Unlend() {
    if (lent_ == nullptr) {
        return 1;
    }
    // The unread bytes inside the lent buffer go to the same places in the
    // chunks; the bytes before the cursor are read and are not kept.
    const uint32_t from = cursor;
    const uint32_t to = std::min(end, lentSize_);
    BYTE* const memory = lent_;
    if (from < to) {
        if (chunkSize == 0 || !Grow(std::max(to, end))) {
            return 0;
        }
        lent_ = nullptr;
        lentSize_ = 0;
        for (uint32_t at = from; at < to;) {
            uint32_t run = 0;
            BYTE* place = Place(at, &run);
            const uint32_t n = std::min(to - at, run);
            std::memcpy(place, memory + at, n);
            at += n;
        }
        return 1;
    }
    lent_ = nullptr;
    lentSize_ = 0;
    return 1;
}

BOOL CTempBuffer::Lend(BYTE* memory, uint32_t size) {
    if (memory == nullptr || size == 0) {
        if (Unlend()) {
            return 1;
        }
        // The owner takes its buffer back whatever happens: the unread bytes
        // could not move, and the stored side ends at the cursor.
        end = cursor;
        lent_ = nullptr;
        lentSize_ = 0;
        return 0;
    }
    if (cursor < end || !Unlend()) {
        return 0;
    }
    lent_ = memory;
    lentSize_ = size;
    return 1;
}

void CTempBuffer::FreeAll() {
    for (BYTE*& chunk : chunks) {
        if (chunk == nullptr) {
            break;
        }
        std::free(chunk);
        chunk = nullptr;
    }
    cursor = chunkSize = allocated = end = 0;
    lent_ = nullptr;
    lentSize_ = 0;
}

namespace tamorcap {
CTempBuffer& TempBuffer() {
    static CTempBuffer buffer;
    return buffer;
}
}  // namespace tamorcap
