#include "platform/kernel/Handle.h"

#include "platform/base/Errors.h"

#include <mutex>
#include <vector>

namespace plat {

KernelObject::~KernelObject() = default;

namespace {
// Handle values encode a slot index and a generation, so a value that was
// closed (and whose slot was reused) is never mistaken for the new object.
struct Slot {
    std::shared_ptr<KernelObject> object;
    uint32_t generation = 1;
};

struct Table {
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
    size_t open = 0;
};

Table& GetTable() {
    static Table* table = new Table;  // never destroyed: handles may be closed during exit
    return *table;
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
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& s = t.slots[index];
    s.object = std::move(object);
    ++t.open;
    return Encode(index, s.generation);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    uint32_t index, generation;
    if (Decode(handle, index, generation)) {
        Table& t = GetTable();
        std::lock_guard<std::mutex> g(t.lock);
        if (index < t.slots.size() && t.slots[index].generation == generation && t.slots[index].object)
            return t.slots[index].object;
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
        if (index < t.slots.size() && t.slots[index].generation == generation && t.slots[index].object) {
            Slot& s = t.slots[index];
            dying = std::move(s.object);
            s.object.reset();
            s.generation = s.generation == 0xFFFFFFFFu ? 1 : s.generation + 1;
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
