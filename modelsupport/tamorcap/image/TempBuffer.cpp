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

BOOL CTempBuffer::Append(uint32_t length, const BYTE* source) {
    if (static_cast<uint64_t>(cursor) + length > UINT32_MAX) {
        return 0;
    }
    if (allocated < cursor + length && !Grow(cursor + length)) {
        return 0;
    }
    while (length != 0) {
        const uint32_t n = std::min(length, SpaceInChunk());
        std::memcpy(chunks[cursor / chunkSize] + cursor % chunkSize, source, n);
        cursor += n;
        source += n;
        length -= n;
    }
    end = cursor;
    return 1;
}

BYTE* CTempBuffer::SpaceAtCursor(uint32_t length) {
    if (chunkSize == 0 || length == 0 || cursor % chunkSize + static_cast<uint64_t>(length) > chunkSize) {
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
    const uint32_t total = length;
    while (length != 0) {
        const uint32_t n = std::min(length, SpaceInChunk());
        std::memcpy(destination, chunks[cursor / chunkSize] + cursor % chunkSize, n);
        cursor += n;
        destination += n;
        length -= n;
    }
    return total;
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
}

namespace tamorcap {
CTempBuffer& TempBuffer() {
    static CTempBuffer buffer;
    return buffer;
}
}  // namespace tamorcap
