// A test double of the handwriting recogniser "Q9cufoil.dll": it answers
// every recognition with six items of the kinds 0, 2, 1, 0, 1, 0, item i
// with the box (10 i, 1, 10 i + 5, 9) and first candidate 0x100 + i.
#include <cstdint>
#include <cstring>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_terms = 0;
}

DOUBLE_EXPORT int Q9cuFcrInit(uint32_t* handle, uintptr_t) {
    *handle = 77;
    return 0;
}

DOUBLE_EXPORT int Q9cuFcrTerm(uint32_t handle) { return handle == 77 ? ++g_terms, 0 : 1; }

DOUBLE_EXPORT int Q9cuFcrRecog(uint32_t handle, uint8_t* request) {
    if (handle != 77) return 1;
    uint8_t* result = nullptr;
    std::memcpy(&result, request + 144 + sizeof(void*), sizeof(void*));
    const uint16_t kinds[6] = {0, 2, 1, 0, 1, 0};
    const uint32_t count = 6;
    std::memcpy(result + 20, &count, 4);
    for (int i = 0; i < 6; ++i) {
        uint8_t* item = result + 32 + 52 * i;
        const uint16_t words[8] = {kinds[i], 0, static_cast<uint16_t>(10 * i), 1, static_cast<uint16_t>(10 * i + 5),
                                   9, static_cast<uint16_t>(0x100 + i), 50};
        std::memcpy(item, words, sizeof(words));
    }
    return 0;
}

DOUBLE_EXPORT int HandwritingDoubleTerms() { return g_terms; }
