// A test double of the handwriting recogniser "Q9cufoil.dll" that reads
// only the top band of a page: a request whose box starts above row 100 is
// answered with two items (kind 0, codes 0x3042 and 0x3044, boxes from the
// request's corner), any other with none.
#include <cstdint>
#include <cstring>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

DOUBLE_EXPORT int Q9cuFcrInit(uint32_t* handle, uintptr_t) {
    *handle = 78;
    return 0;
}

DOUBLE_EXPORT int Q9cuFcrTerm(uint32_t handle) { return handle == 78 ? 0 : 1; }

DOUBLE_EXPORT int Q9cuFcrRecog(uint32_t handle, uint8_t* request) {
    if (handle != 78) return 1;
    uint8_t* result = nullptr;
    std::memcpy(&result, request + 144 + sizeof(void*), sizeof(void*));
    uint16_t x1 = 0, y1 = 0;
    std::memcpy(&x1, request + 32, 2);
    std::memcpy(&y1, request + 34, 2);
    const uint32_t count = y1 < 100 ? 2 : 0;
    std::memcpy(result + 20, &count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* item = result + 32 + 52 * i;
        const uint16_t words[8] = {0, 0, static_cast<uint16_t>(x1 + 20 * i), y1, static_cast<uint16_t>(x1 + 20 * i + 15),
                                   static_cast<uint16_t>(y1 + 20), static_cast<uint16_t>(0x3042 + 2 * i), 40};
        std::memcpy(item, words, sizeof(words));
    }
    return 0;
}
