/*
 * Forwards recognition work to optional libraries loaded at run time, keeping their module handles
 * and most entry points in file-level globals. For the language model, ANKS, alphanumeric and
 * handwriting groups, a bind function loads the library, looks up its entries and initialises it;
 * a failed lookup undoes the load, so later calls need to test just one pointer. The matching end
 * functions run the library's own shutdown before unloading it, because that code lives in the
 * module. Language model calls share one context and one result record. Handwriting builds a
 * binary request and decodes the reply into character records, while form recognition looks its
 * entry up at each call.
 */
#include "ocr/base/OptionalEngines.h"

#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <cstring>
#include <string>

namespace {

using W = uintptr_t;

// The slot's declared type is the cast target, so the signature written in the global structs has
// to match the library's export. The slot is assigned even when the lookup fails, which leaves it
// null.
template <typename F>
bool Bind(plat::HMODULE module, F& slot, const char* name) {
    slot = reinterpret_cast<F>(plat::GetProcAddress(module, name));
    return slot != nullptr;
}

// Nulls the caller's handle through the reference, because a null handle is what the rest of the
// file reads as "not bound"; a second release then does nothing.
void Release(plat::HMODULE& module) {
    if (module) plat::FreeLibrary(module);
    module = nullptr;
}

// The copy includes the terminating zero, so "abc" takes 4 bytes. Returns null when the allocation
// fails; text itself must not be null.
char* CopyText(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(OCR_MALLOC(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Language model records.
struct LangContext {
    // The library receives this record by pointer in init and by value elsewhere, so field order
    // and sizes are part of the interface.
    uint32_t handle;
    uint16_t a;
    uint16_t b;
    uint8_t mode;
    // Explicit filler: 4 + 2 + 2 + 1 + 3 gives 12 bytes before the first pointer.
    uint8_t zero[3];
    // Both paths are copies owned by this file, made in lang_model_bind and released in ClearLang.
    char* path1;
    char* path2;
};
struct LangRequest {
    OcrCharResult* chars;
    void* p1;
    void* p2;
    void* p3;
    uint16_t count;
    uint8_t flag;
    uint8_t zero;
    uint32_t zero2;
};
struct LangResult {
    OcrCharResult* chars;
    uint16_t words[3];  // the third is the count
};

using LangInitFn = int (*)(LangContext*, LangResult*);
using LangProcessFn = int (*)(LangContext, LangRequest, LangResult*);
using LangProcess2Fn = int (*)(LangContext, LangRequest, void*, uint16_t*, LangResult*);
using LangDestroyFn = int (*)(LangContext, LangResult*);
using LangEvaluateFn = int (*)(void*, LangContext, LangRequest, LangResult*);

struct {
    plat::HMODULE module = nullptr;
    LangInitFn init = nullptr;
    LangProcessFn process = nullptr;
    LangProcess2Fn process2 = nullptr;
    LangDestroyFn destroy = nullptr;
    LangEvaluateFn evaluate = nullptr;
    // init can fill this through its pointer. Later calls pass it by value, so what the library
    // changes in its own copy does not come back here.
    LangContext context{};
    LangResult result{};
} g_lang;

// Frees the path copies before the context is reset, since the reset drops the pointers to them.
// It does not call destroy; lang_model_unbind does that first, while the module is still loaded.
void ClearLang() {
    OCR_FREE(g_lang.context.path1);
    OCR_FREE(g_lang.context.path2);
    Release(g_lang.module);
    g_lang.init = nullptr;
    g_lang.process = nullptr;
    g_lang.process2 = nullptr;
    g_lang.destroy = nullptr;
    g_lang.evaluate = nullptr;
    g_lang.context = LangContext{};
    g_lang.result = LangResult{};
}

// Writes the line's values into the shared context, so it has to run before the context is passed
// on. A mode byte of 0x06 is stored as 2.
void SetContext(const LangLine& line) {
    g_lang.context.a = line.first;
    g_lang.context.b = line.value;
    g_lang.context.mode = static_cast<uint8_t>(line.mode & 3);
}

// The request borrows the lattice's character array without copying it, so the array must stay
// alive until the library call returns.
LangRequest MakeRequest(const LangLattice* lattice, void* p1, void* p2, void* p3, uint8_t flag) {
    return LangRequest{lattice->chars, p1, p2, p3, lattice->count, flag, 0, 0};
}

// Takes the library's characters into the lattice: 0, or 1 when it gave none
// or they cannot be copied (the library's result is then destroyed).
uint32_t TakeResult(LangLattice* lattice) {
    const uint16_t count = g_lang.result.words[2];
    lattice->count = count;
    if (count != 0 && g_lang.result.chars) {
        // The new array is allocated before the old one is freed, so a failed allocation leaves
        // lattice->chars valid. The old array is released with OCR_FREE and must therefore come
        // from the tracked allocator.
        auto* copy = static_cast<OcrCharResult*>(OCR_MALLOC(sizeof(OcrCharResult) * count));
        if (copy) {
            std::memcpy(copy, g_lang.result.chars, sizeof(OcrCharResult) * count);
            OCR_FREE(lattice->chars);
            lattice->chars = copy;
            return 0;
        }
    }
    if (g_lang.destroy) g_lang.destroy(g_lang.context, &g_lang.result);
    return 1;
}

// ANKS engine.
struct {
    plat::HMODULE module = nullptr;
    int (*init)(const char*) = nullptr;
    int (*recog)(W, W, W, W, W, W, W, W, W, W) = nullptr;
    void (*free_result)(void*, W) = nullptr;
    int (*end)() = nullptr;
} g_anks;

// Alphanumeric engine and lexicon.
struct {
    plat::HMODULE engine = nullptr;
    plat::HMODULE lexicon = nullptr;
    int (*init)() = nullptr;
    int (*free_engine)() = nullptr;
    void (*free_mem)(void*) = nullptr;
    int (*string_nn)(W, W, W, W, W, W, W, W, W, W, W, W) = nullptr;
    int (*process_line)(W, W, W, W, W, W, W, W, W, W) = nullptr;
} g_alnum;

void ClearAlnum() {
    // Unloads in the reverse of the order in which alnum_bind loads the two libraries.
    Release(g_alnum.lexicon);
    Release(g_alnum.engine);
    g_alnum.init = nullptr;
    g_alnum.free_engine = nullptr;
    g_alnum.free_mem = nullptr;
    g_alnum.string_nn = nullptr;
    g_alnum.process_line = nullptr;
}

// Handwriting recogniser.
struct {
    plat::HMODULE module = nullptr;
    int (*init)(uint32_t*, W) = nullptr;
    int (*term)(uint32_t) = nullptr;
    int (*recog)(uint32_t, void*) = nullptr;
    uint32_t handle = 0;
    // Set by handwriting_end while it shuts the library down; it guards the call to term.
    bool ending = false;
} g_hand;

plat::HMODULE g_form = nullptr;

}  // namespace

// Language model.

uint32_t lang_model_bind(const char* engine_folder, const char* data_path1, const char* data_path2) {
    g_lang.context = LangContext{};
    // A null or empty folder leaves the bare library name, and the loader's search rules then
    // decide where it is found. "data/ocr" and "data/ocr/" give the same path.
    std::string path = engine_folder ? engine_folder : "";
    if (!path.empty() && path.back() != '/') path += '/';
    path += "Onxipq9alocrl.dll";
    g_lang.module = plat::LoadLibraryA(path.c_str());
    // The chain stops at the first missing entry, and ClearLang then resets the slots already
    // filled, so no half-bound state remains.
    if (!g_lang.module || !Bind(g_lang.module, g_lang.init, "yobl_ocr_lang_init") ||
        !Bind(g_lang.module, g_lang.process, "yobl_ocr_lang_process") ||
        !Bind(g_lang.module, g_lang.process2, "yobl_ocr_lang_process2") ||
        !Bind(g_lang.module, g_lang.destroy, "yobl_ocr_lang_destroy") ||
        !Bind(g_lang.module, g_lang.evaluate, "yobl_ocr_lang_evaluate")) {
        ClearLang();
        return 7;
    }
    g_lang.context.path1 = data_path1 ? CopyText(data_path1) : nullptr;
    g_lang.context.path2 = data_path2 ? CopyText(data_path2) : nullptr;
    // A path that was not supplied may stay null; a null copy counts as out of memory only when
    // the caller gave a path.
    if ((data_path1 && !g_lang.context.path1) || (data_path2 && !g_lang.context.path2)) {
        ClearLang();
        return 1;
    }
    // Runs last because init needs the path copies in the context. On refusal the full unbind is
    // used, so destroy is called as well, before the module goes.
    if (g_lang.init(&g_lang.context, &g_lang.result) != 0) {
        lang_model_unbind();
        return 0x2000D;
    }
    return 0;
}

uint32_t lang_model_unbind() {
    // destroy has to run before ClearLang, which frees the paths held in the context and unloads
    // the code. After one unbind both pointers are null, so a repeated call skips destroy.
    if (g_lang.destroy && g_lang.init) g_lang.destroy(g_lang.context, &g_lang.result);
    ClearLang();
    return 0;
}

bool lang_model_bound() { return g_lang.module != nullptr; }

uint32_t lang_path_process(const LangLine& line, LangLattice* lattice, void* p1, void* p2, void* p3, uint8_t flag) {
    if (!g_lang.process) return 13;
    SetContext(line);
    // A library error is reduced to 13 here, while lang_path_process2 and lang_path_evaluate
    // return the library's own code.
    if (g_lang.process(g_lang.context, MakeRequest(lattice, p1, p2, p3, flag), &g_lang.result) != 0) return 13;
    return TakeResult(lattice);
}

uint32_t lang_path_process2(const LangLine& line, LangLattice* lattice, void* p1, void* p2, void* p3, uint8_t flag,
                            uint16_t* selection, void* extra) {
    // Without a usable selection this reports success and leaves the lattice as it was.
    if (!selection || (selection[0] == 0 && selection[1] == 0) || selection[2] == 0) return 0;
    if (!g_lang.process2) return 13;
    SetContext(line);
    // The library works on a copy of the selection, four 16-bit values, so the caller's array must
    // have at least four even though the last is cleared at once.
    uint16_t copy[4];
    std::memcpy(copy, selection, sizeof(copy));
    copy[3] = 0;
    const int r = g_lang.process2(g_lang.context, MakeRequest(lattice, p1, p2, p3, flag), extra, copy, &g_lang.result);
    // The library's fourth value replaces the caller's third, and this happens before the error
    // check. If the library leaves the fourth value alone, the caller's third becomes 0, which
    // makes another call with the same selection return early.
    selection[2] = copy[3];
    if (r != 0) return static_cast<uint32_t>(r);
    return TakeResult(lattice);
}

uint32_t lang_path_run(const LangLine& line, LangLattice* lattice, uint16_t* selection, void* extra, void* p1,
                       void* p2, void* p3, uint8_t flag) {
    // The selection variant needs both pointers; with either one null the line takes the plain
    // path and the other pointer is ignored.
    if (selection && extra) return lang_path_process2(line, lattice, p1, p2, p3, flag, selection, extra);
    return lang_path_process(line, lattice, p1, p2, p3, flag);
}

uint32_t lang_path_evaluate(void* evaluation, const LangLine& line, LangLattice* lattice, void* p1, void* p2,
                            void* p3, uint8_t flag) {
    if (!g_lang.evaluate) return 13;
    SetContext(line);
    const int r = g_lang.evaluate(evaluation, g_lang.context, MakeRequest(lattice, p1, p2, p3, flag), &g_lang.result);
    if (r != 0) return static_cast<uint32_t>(r);
    return TakeResult(lattice);
}

// ANKS.

uint32_t anks_bind(const char* dictionary_folder) {
    g_anks.module = plat::LoadLibraryA("ANKSEngine.dll");
    if (!g_anks.module || !Bind(g_anks.module, g_anks.init, "init_anks_engine") ||
        !Bind(g_anks.module, g_anks.recog, "recog_anks") ||
        !Bind(g_anks.module, g_anks.free_result, "free_anks_result") ||
        !Bind(g_anks.module, g_anks.end, "end_anks_engine")) {
        Release(g_anks.module);
        g_anks = {};
        return 4;
    }
    // Here a nonzero result means refusal, unlike alnum_bind, where just negative results do. The
    // library is unloaded without calling end, since its initialisation did not succeed.
    const int r = g_anks.init(dictionary_folder);
    if (r != 0) {
        Release(g_anks.module);
        g_anks = {};
        return static_cast<uint32_t>(r);
    }
    return 0;
}

int anks_available() { return g_anks.module ? 1 : 0; }

int call_recog_anks(const uintptr_t v[10]) {
    // Testing the module is enough, because anks_bind keeps it loaded only when the four entries
    // were found.
    if (!g_anks.module) return 2;
    return g_anks.recog(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
}

void call_free_anks_result(void* result, uintptr_t value) {
    if (g_anks.module) g_anks.free_result(result, value);
}

int anks_end() {
    if (!g_anks.module) return 2;
    // The result is saved first, as the entry pointer is cleared and its code unloaded right
    // after.
    const int r = g_anks.end();
    Release(g_anks.module);
    g_anks = {};
    return r;
}

// Alphanumeric engine.

int alnum_bind() {
    // Returns 0 with nothing loaded for other code pages, so 0 does not prove that the engine is
    // there; alnum_bound does.
    if (code_page_bits != kCodePageAscii) return 0;
    g_alnum.engine = plat::LoadLibraryA("AlphaNumericRecogEngine.dll");
    if (!g_alnum.engine) return -1;
    g_alnum.lexicon = plat::LoadLibraryA("OnlineLexicon.dll");
    // The names carry 32-bit stdcall decoration, where the number after @ is the size of the
    // arguments in bytes: @48 is twelve 4-byte arguments, matching the twelve of string_nn.
    if (!g_alnum.lexicon || !Bind(g_alnum.engine, g_alnum.init, "_Init@0") ||
        !Bind(g_alnum.engine, g_alnum.free_engine, "_FreeEngineMemory@0") ||
        !Bind(g_alnum.engine, g_alnum.free_mem, "_FreeMemInDLL@4") ||
        !Bind(g_alnum.engine, g_alnum.string_nn, "_AlphaNumericCharStringNN@48") ||
        !Bind(g_alnum.lexicon, g_alnum.process_line, "nProcessLineCPP")) {
        ClearAlnum();
        return -1;
    }
    const int r = g_alnum.init();
    // A positive result is kept and returned as success; a negative one drops both libraries.
    if (r < 0) ClearAlnum();
    return r;
}

bool alnum_bound() { return g_alnum.engine != nullptr; }

int call_AlphaNumericCharStringNN(const uintptr_t v[12]) {
    if (code_page_bits != kCodePageAscii) return 0;
    if (!g_alnum.string_nn) return -1;
    return g_alnum.string_nn(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
}

int call_nProcessLineCPP(const uintptr_t v[10]) {
    if (code_page_bits != kCodePageAscii) return 0;
    if (!g_alnum.process_line) return -1;
    return g_alnum.process_line(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
}

void call_FreeMemInDLL(void* block) {
    if (code_page_bits == kCodePageAscii && g_alnum.free_mem) g_alnum.free_mem(block);
}

void alnum_end() {
    if (!g_alnum.engine) return;
    // The engine frees its memory while its module is still loaded; ClearAlnum unloads it.
    if (g_alnum.free_engine) g_alnum.free_engine();
    ClearAlnum();
}

// Handwriting.

int handwriting_bind() {
    g_hand.module = plat::LoadLibraryA("Q9cufoil.dll");
    if (!g_hand.module) return 0;
    if (!Bind(g_hand.module, g_hand.init, "Q9cuFcrInit") || !Bind(g_hand.module, g_hand.term, "Q9cuFcrTerm") ||
        !Bind(g_hand.module, g_hand.recog, "Q9cuFcrRecog")) {
        Release(g_hand.module);
        g_hand = {};
        return 0;
    }
    g_hand.handle = 0;
    // init receives the address of the handle, and the value left there is passed to each later
    // recog and to term.
    g_hand.init(&g_hand.handle, 0);
    return 1;
}

int handwriting_available() { return g_hand.module ? 1 : 0; }

int handwriting_end() {
    if (!g_hand.module) return 0;
    // The flag goes up before term runs, so a nested call made during term does not call term a
    // second time. Resetting g_hand afterwards clears it for the next bind.
    if (!g_hand.ending) {
        g_hand.ending = true;
        g_hand.term(g_hand.handle);
    }
    Release(g_hand.module);
    g_hand = {};
    return 1;
}

namespace {

// The request and its two records, laid out as the recogniser reads them
// (pointers at their own width).
struct HandBitmap {
    const uint8_t* pixels;
    uint16_t width;  // row bytes x 8
    uint16_t rows;
    uint16_t row_bytes;
    uint8_t rest[18];
};
struct HandImage {
    uint32_t one;
    uint32_t zero;
    HandBitmap* bitmap;
    uint8_t rest[16];
};

void OptionalEnginesPut16(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }
void OptionalEnginesPut32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
uint16_t Get16(const uint8_t* at) {
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

}  // namespace

int hand_write_recognize(const OcrBitImage& image, int* count, OcrCharResult** chars) {
    *count = 0;
    *chars = nullptr;
    if (!g_hand.module || !engine_param_RecognizeHandText()) return 0;
    // The upper 16 bits hold the row bytes: 0x00500190 gives 80, hence a width of 640 pixels,
    // padding included.
    const uint16_t rowBytes = static_cast<uint16_t>(image.resolution_rowbytes >> 16);
    HandBitmap bitmap{};
    bitmap.pixels = image.pixels;
    bitmap.width = static_cast<uint16_t>(rowBytes * 8);
    bitmap.rows = static_cast<uint16_t>(image.rows);
    bitmap.row_bytes = rowBytes;
    HandImage descriptor{1, 0, &bitmap, {}};
    // Each region corner packs x in the low and y in the high 16 bits.
    const uint16_t x1 = image.region_start & 0xFFFF, y1 = image.region_start >> 16;
    const uint16_t x2 = image.region_end & 0xFFFF, y2 = image.region_end >> 16;
    alignas(8) uint8_t request[204] = {};
    OptionalEnginesPut16(request + 0, 2);
    OptionalEnginesPut16(request + 4, 1);
    OptionalEnginesPut32(request + 6, 0x00880088);
    OptionalEnginesPut32(request + 10, 0x00010001);
    // The region as four x, y points going round the rectangle from (x1, y1); they fill request
    // bytes 32 to 47.
    const uint16_t corners[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
    std::memcpy(request + 32, corners, sizeof(corners));
    // Zeroed, so the item count at offset 20 reads as 0 if the library writes none. The buffer's
    // first four bytes tell the library its size.
    auto* result = static_cast<uint8_t*>(OCR_CALLOC(1, kHandResultBytes));
    if (!result) return 0;
    OptionalEnginesPut32(result, kHandResultBytes);
    // The request stores addresses, so the pointers are copied as raw bytes at native width: with
    // 8-byte pointers the image lands at 144 and the result buffer at 152. The descriptor and
    // bitmap live on this stack frame and are valid just for this call.
    HandImage* descriptorPtr = &descriptor;
    std::memcpy(request + 144, &descriptorPtr, sizeof(void*));
    std::memcpy(request + 144 + sizeof(void*), &result, sizeof(void*));
    if (g_hand.recog(g_hand.handle, request) != 0) {
        OCR_FREE(result);
        return 0;
    }
    uint32_t items = 0;
    std::memcpy(&items, result + 20, 4);
    // The buffer holds no more items than fit in it, whatever the count says.
    constexpr uint32_t kMaxItems = (kHandResultBytes - kHandItemsOffset) / kHandItemBytes;
    // The limit is (7156 - 32) / 52 = 137 items.
    if (items > kMaxItems) items = kMaxItems;
    // One record more than the items, so the end record fits even when no item is skipped.
    auto* out = static_cast<OcrCharResult*>(OCR_CALLOC(items + 1, sizeof(OcrCharResult)));
    if (!out) {
        OCR_FREE(result);
        return 0;
    }
    int n = 0;
    bool sawKind1 = false;
    for (uint32_t i = 0; i < items; ++i) {
        const uint8_t* item = result + kHandItemsOffset + i * kHandItemBytes;
        const uint16_t kind = Get16(item);
        if (kind == 1) {
            // The first item of kind 1 is kept; a second one ends the reading, and the items after
            // it are dropped.
            if (sawKind1) break;
            sawKind1 = true;
        }
        // Skipped items do not advance n, so the output has no gaps.
        if (kind == 2) continue;
        OcrCharResult& c = out[n++];
        // Ten pairs of code and distance, 4 bytes each, start at offset 12. The last distance sits
        // at 14 + 36 = 50 and ends exactly at the item's 52 bytes.
        for (int k = 0; k < 10; ++k) {
            c.candidates[k].code = Get16(item + 12 + 4 * k);
            c.candidates[k].distance = Get16(item + 14 + 4 * k);
        }
        c.box = OcrBox{Get16(item + 4), Get16(item + 6), Get16(item + 8), Get16(item + 10)};
        c.second_box = c.box;
        c.confidence = kOcrConfidenceFixed;
    }
    out[n].candidates[0].code = kOcrCodeEnd;
    out[n].confidence = kOcrConfidenceFixed;
    // The end record is counted too, so a reply without items gives a count of 1 and still returns
    // 1.
    ++n;
    OCR_FREE(result);
    *count = n;
    *chars = out;
    return 1;
}

// Form recognition.

void form_recognition_load() {
    // Drops an earlier handle first, so loading twice does not leak a module reference.
    form_recognition_release();
    g_form = plat::LoadLibraryA("VATFormRecognition.dll");
}

void form_recognition_release() { Release(g_form); }

bool form_recognition_loaded() { return g_form != nullptr; }

int call_ExtractTextPattern(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
    // The entry is looked up afresh each time, so no function pointer can outlive the module after
    // form_recognition_release.
    auto f = g_form ? reinterpret_cast<int (*)(W, W, W, W)>(plat::GetProcAddress(g_form, "ExtractTextPattern"))
                    : nullptr;
    return f ? f(a, b, c, d) : 4;
}

int call_ExtractStamp(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e) {
    auto f = g_form ? reinterpret_cast<int (*)(W, W, W, W, W)>(plat::GetProcAddress(g_form, "ExtractStamp")) : nullptr;
    return f ? f(a, b, c, d, e) : 4;
}

int call_FreeEstimatedOutput(void* output) {
    auto f = g_form ? reinterpret_cast<int (*)(void*)>(plat::GetProcAddress(g_form, "FreeEstimatedOutput")) : nullptr;
    return f ? f(output) : 4;
}
