// A test double of "ANKSEngine.dll": init refuses the folder "refuse" with
// 9, recognition answers the sum of its ten values.
#include <cstdint>
#include <cstring>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

DOUBLE_EXPORT int init_anks_engine(const char* folder) { return folder && std::strcmp(folder, "refuse") == 0 ? 9 : 0; }
DOUBLE_EXPORT int recog_anks(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f,
                             uintptr_t g, uintptr_t h, uintptr_t i, uintptr_t j) {
    return static_cast<int>(a + b + c + d + e + f + g + h + i + j);
}
DOUBLE_EXPORT void free_anks_result(void*, uintptr_t) {}
DOUBLE_EXPORT int end_anks_engine() { return 0; }
