// A test double of the alphanumeric engine "AlphaNumericRecogEngine.dll"
// (ALNUM_ENGINE) or of its online lexicon "OnlineLexicon.dll": the engine's
// initialiser answers a value the test sets, recognition answers the sum of
// its values, and the calls of the release entries are counted.
#include <cstdint>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

using W = uintptr_t;

#ifdef ALNUM_ENGINE
namespace {
int g_init = 0, g_inits = 0, g_engineFrees = 0, g_blockFrees = 0;
}
// The engine's stdcall entries ("_Init@0" ...) under their plain names.
DOUBLE_EXPORT int Init() { return ++g_inits, g_init; }
DOUBLE_EXPORT int FreeEngineMemory() { return ++g_engineFrees, 0; }
DOUBLE_EXPORT void FreeMemInDLL(void*) { ++g_blockFrees; }
DOUBLE_EXPORT int AlphaNumericCharStringNN(W a, W b, W c, W d, W e, W f, W g, W h, W i, W j, W k, W l) {
    return static_cast<int>(a + b + c + d + e + f + g + h + i + j + k + l);
}

DOUBLE_EXPORT void AlnumDoubleSetInit(int value) { g_init = value; }
// Calls of the initialiser, of _FreeEngineMemory@0 and of _FreeMemInDLL@4.
DOUBLE_EXPORT void AlnumDoubleCounts(int out[3]) {
    out[0] = g_inits;
    out[1] = g_engineFrees;
    out[2] = g_blockFrees;
}
#else
DOUBLE_EXPORT int nProcessLineCPP(W a, W b, W c, W d, W e, W f, W g, W h, W i, W j) {
    return static_cast<int>(a + b + c + d + e + f + g + h + i + j);
}
#endif
