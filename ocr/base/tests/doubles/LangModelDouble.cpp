// A test double of the language-model library "Onxipq9alocrl.dll": its
// initialiser refuses the data path "refuse" and accepts any other. The
// processing entries answer by the request's flag: 0 returns the line's
// characters in reverse order, 1 fails (process 1, process2 7, evaluate 9),
// 2 returns no characters. The context of the last call can be read back.
// LangDoubleAnswerFlagOne(mode) makes flag 1 answer as flag 0 does; the
// evaluation then scores 0 (mode 1) or the request's character count
// (mode 2), so that the shortest reading wins.
// The selection entry builds a search text when it is given the driver's
// lattice (the request's first pointer) and a text buffer: one line
// "x1,y1,x2,y2" per hypothesis on the chosen path, as far as the capacity
// (the selection's third word) allows, its length left in the last word.
// Without a lattice it adds 0x55 to that word.
#include "ocr/base/LineRecords.h"

#include <cstdint>
#include <cstdio>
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
struct Char {
    uint16_t code;
    uint8_t rest[58];
};
static_assert(sizeof(Char) == 60);
struct Request {
    Char* chars;
    void* p1;
    void* p2;
    void* p3;
    uint16_t count;
    uint8_t flag;
    uint8_t zero;
    uint32_t zero2;
};
struct Result {
    Char* chars;
    uint16_t words[3];
};

int g_destroys = 0;
Context g_last{};
Char g_out[1024];
int g_flag_one = 0;

int Answer(const Context& context, const Request& request, Result* result, int failure) {
    g_last = context;
    if (request.flag == 1 && !g_flag_one) return failure;
    const int n = request.flag == 2 || request.count > 1024 ? 0 : request.count;
    for (int i = 0; i < n; ++i) g_out[i] = request.chars[n - 1 - i];
    result->chars = g_out;
    result->words[2] = static_cast<uint16_t>(n);
    return 0;
}
}  // namespace

DOUBLE_EXPORT int yobl_ocr_lang_init(Context* context, Result*) {
    if (!context->path1 || std::strcmp(context->path1, "refuse") == 0) return 5;
    context->handle = 42;
    return 0;
}
DOUBLE_EXPORT int yobl_ocr_lang_process(Context context, Request request, Result* result) {
    return Answer(context, request, result, 1);
}
DOUBLE_EXPORT int yobl_ocr_lang_process2(Context context, Request request, void* extra, uint16_t* selection,
                                         Result* result) {
    const auto* lattice = static_cast<const CutHypothesis*>(request.p1);
    if (!lattice || !extra) {
        selection[3] = static_cast<uint16_t>(selection[3] + 0x55);  // 0x55 when the engine cleared it
        return Answer(context, request, result, 7);
    }
    char* text = static_cast<char*>(extra);
    const uint32_t records = selection[0] | static_cast<uint32_t>(selection[1]) << 16;
    const size_t capacity = selection[2];
    size_t length = 0;
    uint32_t seen = 0;
    for (const CutHypothesis* h = lattice; h && seen < records; h = h->next, ++seen) {
        if (h->state != 5) continue;
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%d,%d,%d,%d\n", h->x1, h->y1, h->x2, h->y2);
        if (n <= 0 || length + static_cast<size_t>(n) > capacity) break;
        std::memcpy(text + length, line, static_cast<size_t>(n));
        length += static_cast<size_t>(n);
    }
    text[length] = '\0';
    selection[3] = static_cast<uint16_t>(length);
    return Answer(context, request, result, 7);
}
DOUBLE_EXPORT int yobl_ocr_lang_destroy(Context, Result*) { return ++g_destroys, 0; }
DOUBLE_EXPORT int yobl_ocr_lang_evaluate(void* evaluation, Context context, Request request, Result* result) {
    if (g_flag_one && evaluation) *static_cast<int32_t*>(evaluation) = g_flag_one == 2 ? request.count : 0;
    return Answer(context, request, result, 9);
}

DOUBLE_EXPORT void LangDoubleAnswerFlagOne(int mode) { g_flag_one = mode; }

DOUBLE_EXPORT int LangDoubleDestroys() { return g_destroys; }
// The last call's context: handle, A, B and mode.
DOUBLE_EXPORT void LangDoubleLastContext(uint32_t out[4]) {
    out[0] = g_last.handle;
    out[1] = g_last.a;
    out[2] = g_last.b;
    out[3] = g_last.mode;
}
