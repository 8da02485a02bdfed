#include "platform/kernel/Handle.h"

#include "platform/base/Errors.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace plat {

KernelObject::~KernelObject() = default;

namespace {
// Handle values encode a slot index and a generation, so a value that was
// closed (and whose slot was reused) is never mistaken for the new object.
// Inserts and closes take the table's lock; a lookup takes none: the slots
// live in chunks that are never moved or freed, and a slot's object and
// generation are atomic (a close bumps the generation before it clears the
// object, so a lookup that finds the handle's generation after the object
// has read the object of that handle).
// One cache line each: a lookup's atomic steps on one handle do not make
// the threads that use its neighbours wait for their line.
struct alignas(64) Slot {
    std::atomic<std::shared_ptr<KernelObject>> object;
    std::atomic<uint32_t> generation{1};
};

constexpr uint32_t kChunkSlots = 1024;
constexpr uint32_t kMaxChunks = 4096;  // at most 4 Mi handles open at once

struct Chunk {
    Slot slots[kChunkSlots];
};

struct Table {
    std::mutex lock;                        // inserts and closes
    std::atomic<Chunk*> chunks[kMaxChunks] = {};
    uint32_t used = 0;                      // slots ever handed out
    std::vector<uint32_t> free;
    size_t open = 0;
};

Table& GetTable() {
    static Table* table = new Table;  // never destroyed: handles may be closed during exit
    return *table;
}

// The slot of an index; null when its chunk was never made.
Slot* SlotAt(Table& t, uint32_t index) {
    if (index / kChunkSlots >= kMaxChunks) return nullptr;
    Chunk* c = t.chunks[index / kChunkSlots].load(std::memory_order_acquire);
    return c ? &c->slots[index % kChunkSlots] : nullptr;
}

HANDLE Encode(uint32_t index, uint32_t generation) {
    uint64_t v = (static_cast<uint64_t>(generation) << 32) | ((static_cast<uint64_t>(index) + 1) << 2);
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(v));
}

bool Decode(HANDLE h, uint32_t& index, uint32_t& generation) {
    uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
    if (h == nullptr || h == INVALID_HANDLE_VALUE || (v & 3) != 0) return false;
    uint64_t low = v & 0xFFFFFFFFu;
    if (low == 0) return false;
    index = static_cast<uint32_t>((low >> 2) - 1);
    generation = static_cast<uint32_t>(v >> 32);
    return true;
}
}  // namespace

void SetLastErrorInvalidHandle() { SetLastError(ERROR_INVALID_HANDLE); }

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
    if (!object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Table& t = GetTable();
    std::lock_guard<std::mutex> g(t.lock);
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        if (t.used == kMaxChunks * kChunkSlots) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        index = t.used++;
        std::atomic<Chunk*>& chunk = t.chunks[index / kChunkSlots];
        if (chunk.load(std::memory_order_relaxed) == nullptr) chunk.store(new Chunk, std::memory_order_release);
    }
    Slot& s = *SlotAt(t, index);
    s.object.store(std::move(object));
    ++t.open;
    return Encode(index, s.generation.load());
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    uint32_t index, generation;
    if (Decode(handle, index, generation)) {
        if (Slot* s = SlotAt(GetTable(), index)) {
            std::shared_ptr<KernelObject> object = s->object.load();
            if (object && s->generation.load() == generation) return object;
        }
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> dying;  // released outside the table lock
    uint32_t index, generation;
    if (Decode(handle, index, generation)) {
        Table& t = GetTable();
        std::lock_guard<std::mutex> g(t.lock);
        Slot* s = SlotAt(t, index);
        if (s != nullptr && s->generation.load() == generation && s->object.load()) {
            s->generation.store(generation == 0xFFFFFFFFu ? 1 : generation + 1);
            dying = s->object.exchange(nullptr);
            t.free.push_back(index);
            --t.open;
        }
    }
    if (!dying) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    dying.reset();
    return TRUE;
}

HANDLE DuplicateHandle(HANDLE handle) {
    auto obj = LookupHandle(handle);
    return obj ? InsertHandle(std::move(obj)) : nullptr;
}

size_t OpenHandleCount() {
    Table& t = GetTable();
    std::lock_guard<std::mutex> g(t.lock);
    return t.open;
}

}  // namespace plat
