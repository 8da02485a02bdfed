// Test doubles of the outside grey classifier (DualEigen1) and its image
// library (ImageBase), one source built in several forms (with
// GREY_DOUBLE_WITHOUT_RANGE the classifier lacks set_range_JP).
#include "ocr/GrayText/GrayClassify.h"
#include "ocr/GrayText/tests/doubles/GreyClassifierDouble.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// C linkage keeps each name unmangled, so it can be looked up by its plain spelling, and default
// visibility keeps it exported even when the build hides symbols.
#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Opens, appends and closes on each call, so a line is on file before the library can be unloaded,
// and several libraries can share one log. An unset or empty path turns logging off, and a file
// that can't be opened is silently skipped.
void Log(const char* what) {
    const char* path = std::getenv("GREY_DOUBLE_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

#ifdef GREY_DOUBLE_CLASSIFIER
GreyDoubleState g_state;

// The request must be recorded before the answer is written, because both use the same count,
// codes and scores of the work block. The category is only read, so the caller finds it unchanged.
void Answer(GreyClassifierWork* w) {
    g_state.category = w->category;
    g_state.count = w->count;
    std::memcpy(g_state.codes, w->codes, sizeof g_state.codes);
    std::memcpy(g_state.scores, w->scores, sizeof g_state.scores);
    w->count = g_state.answer_count;
    std::memcpy(w->codes, g_state.answer_codes, sizeof w->codes);
    std::memcpy(w->scores, g_state.answer_scores, sizeof w->scores);
}
#endif

// The text is joined from adjacent literals, so GREY_DOUBLE_NAME must be defined as a string
// literal.
__attribute__((constructor)) void Loaded() { Log(GREY_DOUBLE_NAME " load"); }
__attribute__((destructor)) void Unloaded() { Log(GREY_DOUBLE_NAME " unload"); }

}  // namespace

#ifdef GREY_DOUBLE_CLASSIFIER
// The block lives inside the library, so the pointer is valid only until the unload, and a new
// load starts again from the defaults.
DOUBLE_EXPORT GreyDoubleState* grey_double_state() { return &g_state; }

DOUBLE_EXPORT int32_t init_MQDF(void* a, void* b, void* c) {
    Log("init");
    g_state.init_args[0] = a;
    g_state.init_args[1] = b;
    g_state.init_args[2] = c;
    // A start that fails must be asked for before the load: the state goes with an unload.
    const char* fail = std::getenv("GREY_DOUBLE_INIT_FAILS");
    // Any non-empty value forces 0, even the text "0"; otherwise the result set by the test is
    // returned.
    return fail && *fail ? 0 : g_state.init_result;
}

DOUBLE_EXPORT void release() { Log("release"); }

#ifndef GREY_DOUBLE_WITHOUT_RANGE
// Keeps only the latest six values, in argument order; range_calls tells a repeated call from a
// single one.
DOUBLE_EXPORT int32_t set_range_JP(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
    const int32_t v[6] = {a, b, c, d, e, f};
    std::memcpy(g_state.ranges, v, sizeof v);
    ++g_state.range_calls;
    return 0;
}
#endif

DOUBLE_EXPORT int32_t recogonechar_graybin1(const uint8_t* grey, int32_t w, int32_t h, int32_t wl, int32_t wt,
                                            int32_t wr, int32_t wb, const uint8_t*, int32_t sw, int32_t sh, int32_t bl,
                                            int32_t bt, int32_t br, int32_t bb, const void* mqdf,
                                            GreyClassifierWork* work) {
    ++g_state.graybin_calls;
    g_state.grey_width = w;
    g_state.grey_height = h;
    const int32_t win[4] = {wl, wt, wr, wb}, box[4] = {bl, bt, br, bb};
    std::memcpy(g_state.window, win, sizeof win);
    std::memcpy(g_state.box, box, sizeof box);
    // Copies at most the 64 bytes the record holds: a 20 x 20 image gives 64, while a 10 x 5 image
    // gives 50 and leaves the last 14 as they were before the call.
    std::memcpy(g_state.grey, grey, std::min<size_t>(sizeof g_state.grey, static_cast<size_t>(w) * h));
    g_state.second_width = sw;
    g_state.second_height = sh;
    g_state.mqdf = mqdf;
    Answer(work);
    return g_state.classify_result;
}

// Leaves window, grey and mqdf untouched, so after this call they still show an earlier
// recogonechar_graybin1 call, if there was one. The two call counters tell which entry was used.
DOUBLE_EXPORT int32_t recogonechar(const uint8_t*, int32_t w, int32_t h, const uint8_t*, int32_t sw, int32_t sh,
                                   int32_t bl, int32_t bt, int32_t br, int32_t bb, GreyClassifierWork* work) {
    ++g_state.onechar_calls;
    g_state.grey_width = w;
    g_state.grey_height = h;
    g_state.second_width = sw;
    g_state.second_height = sh;
    const int32_t box[4] = {bl, bt, br, bb};
    std::memcpy(g_state.box, box, sizeof box);
    Answer(work);
    return g_state.classify_result;
}
#elif defined(GREY_DOUBLE_IMAGES_BROKEN)
// An image library that lacks its stroke entry.
DOUBLE_EXPORT int32_t Zoom(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t) { return 0; }
// StrokeGeneration is not defined in this form, so a lookup of that name in the library finds
// nothing.
DOUBLE_EXPORT int32_t EdgeImageExtraction_rate(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*) { return 0; }
#else
// These three only have to exist: they report 0 and leave the output buffer as the caller passed
// it.
DOUBLE_EXPORT int32_t Zoom(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t) { return 0; }
DOUBLE_EXPORT int32_t EdgeImageExtraction_rate(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*) { return 0; }
DOUBLE_EXPORT int32_t StrokeGeneration(const uint8_t*, int32_t, int32_t, const uint8_t*, uint8_t*) { return 0; }
#endif
