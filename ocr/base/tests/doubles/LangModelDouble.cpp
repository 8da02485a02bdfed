// A test double of the language-model library "Onxipq9alocrl.dll": its
// initialiser refuses the data path "refuse" and accepts any other; the
// other entries do nothing.
#include <cstdint>
#include <cstring>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
struct Context {
    uint32_t handle;
    uint16_t a;
    uint16_t b;
    uint8_t mode;
    uint8_t zero[3];
    char* path1;
    char* path2;
};
int g_destroys = 0;
}  // namespace

DOUBLE_EXPORT int yobl_ocr_lang_init(Context* context, void*) {
    if (!context->path1 || std::strcmp(context->path1, "refuse") == 0) return 5;
    context->handle = 42;
    return 0;
}
DOUBLE_EXPORT int yobl_ocr_lang_process(Context, void*, void*) { return 1; }
DOUBLE_EXPORT int yobl_ocr_lang_process2(Context, void*, void*, uint16_t*, void*) { return 1; }
DOUBLE_EXPORT int yobl_ocr_lang_destroy(Context, void*) { return ++g_destroys, 0; }
DOUBLE_EXPORT int yobl_ocr_lang_evaluate(void*, Context, void*, void*) { return 1; }
