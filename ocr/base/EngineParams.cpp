/*
 * Stores engine parameters as short text in a fixed table of slots and converts them each time a
 * getter is called. One macro list generates the indices, the names and the getters, so the three
 * stay in step. An empty slot means the default, which is why clearing the table restores every
 * default at once. Nothing here locks the slots.
 */
#include "ocr/base/EngineParams.h"

#include "ocr/base/OcrExport.h"
#include "ocr/base/Profiler.h"

#include <cstdlib>
#include <cstring>

namespace {

// The three kinds expand to the same enumerator form, so an index follows list order whatever the
// type. kNames expands the same list, which lets one i address both name and slot.
enum ParamIndex {
#define OCR_INDEX(name, def) kParam_##name,
    OCR_ENGINE_PARAMS(OCR_INDEX, OCR_INDEX, OCR_INDEX)
#undef OCR_INDEX
    kParamCount
};
static_assert(kParamCount == 33);

constexpr const char* kNames[] = {
#define OCR_NAME(name, def) #name,
    OCR_ENGINE_PARAMS(OCR_NAME, OCR_NAME, OCR_NAME)
#undef OCR_NAME
};

constexpr size_t kMaxValue = 10;
char g_slots[kParamCount][kMaxValue + 1];

// "true" in any letter case.
bool IsTrue(const char* text) {
    static constexpr char kTrue[] = "true";
    for (int i = 0; i < 4; ++i) {
        const char c = text[i];
        // Setting bit 0x20 folds case: 'T' (0x54) becomes 't' (0x74). The NUL test stops at the
        // end of a shorter text.
        if (c == '\0' || (c | 0x20) != kTrue[i]) return false;
    }
    return text[4] == '\0';
}

// Only an empty text gives the default; "1" or "yes" reads as false even where the default is
// true.
bool ParseFlag(const char* text, bool def) { return *text ? IsTrue(text) : def; }
int ParseInt(const char* text, int def) { return *text ? static_cast<int>(std::strtol(text, nullptr, 10)) : def; }
double ParseReal(const char* text, double def) { return *text ? std::strtod(text, nullptr) : def; }

}  // namespace

uint32_t engine_param_set(const char* name, const char* value) {
    if (!name) return 1;
    if (std::strcmp(name, "EnableProfile") == 0) {
        profile_set_enabled(value && ParseFlag(value, false));
        return 0;
    }
    for (int i = 0; i < kParamCount; ++i) {
        if (std::strcmp(name, kNames[i]) != 0) continue;
        const size_t length = value ? std::strlen(value) : 0;
        // Tested before the copy, so an 11-character value returns 2 and the slot keeps its
        // earlier text.
        if (length > kMaxValue) return 2;
        std::memcpy(g_slots[i], value ? value : "", length);
        g_slots[i][length] = '\0';
        return 0;
    }
    return 1;
}

void engine_param_reset_all() { std::memset(g_slots, 0, sizeof(g_slots)); }

#define OCR_DEFINE_FLAG(name, def) \
    int engine_param_##name() { return ParseFlag(g_slots[kParam_##name], def) ? 1 : 0; }
#define OCR_DEFINE_INT(name, def) \
    int engine_param_##name() { return ParseInt(g_slots[kParam_##name], def); }
#define OCR_DEFINE_REAL(name, def) \
    double engine_param_##name() { return ParseReal(g_slots[kParam_##name], def); }
OCR_ENGINE_PARAMS(OCR_DEFINE_FLAG, OCR_DEFINE_INT, OCR_DEFINE_REAL)

// Export: sets an engine parameter by name; see engine_param_set.
OCR_EXPORT uint32_t yobl_ocr_set_engine_param(const char* name, const char* value) {
    return engine_param_set(name, value);
}
