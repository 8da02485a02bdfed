#include "ocr/base/Lifecycle.h"

#include "ocr/Lineexe/BigramTable.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/base/MqdfParams.h"
#include "ocr/base/BayesModel.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/DriverBinding.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/ThreadBinding.h"
#include "platform/base/MemoryProbe.h"

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kStatusNullArg = kOcrCatArgs | kOcrNullArgument;             // 0x20002
constexpr uint32_t kStatusBadOption = kOcrCatArgs | kOcrLangModelFailed;        // 0x2000D
constexpr uint32_t kStatusBadArg = kOcrCatArgs | kOcrNotSupported;              // 0x2000E
constexpr uint32_t kStatusCompanion = kOcrCatArgs | kOcrCompanionMissing;       // 0x20010
constexpr uint32_t kStatusInitialised = kOcrCatArgs | kOcrAlreadyInitialised;   // 0x20012
constexpr uint32_t kStatusCodePage = kOcrCatArgs | kOcrCodePageUnsupported;     // 0x20014
constexpr uint32_t kStatusNotInitialised = kOcrCatArgs | kOcrNotInitialised;    // 0x20015

constexpr struct {
    const char* name;
    uint32_t bits;
} kCodePages[] = {
    {"SHIFT_JIS", kCodePageShiftJis}, {"GBK", kCodePageGbk},     {"BIG5", kCodePageBig5},
    {"EUC_KR", kCodePageEucKr},       {"ASCII", kCodePageAscii},
};

uint32_t CodePageBits(const char* name) {
    for (const auto& c : kCodePages)
        if (std::strcmp(name, c.name) == 0) return c.bits;
    return 0;
}

// Whether the engine start loaded the Bayes model (the end releases it then).
bool bayes_loaded_by_start = false;

// The folder part of a path, without the trailing separator.
std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

void ReleaseBinarizer() {
    if (binarizer_binding.module) plat::FreeLibrary(binarizer_binding.module);
    binarizer_binding = BinarizerBinding{};
}

void ReleaseTableocr() {
    if (tableocr_module) plat::FreeLibrary(tableocr_module);
    tableocr_module = nullptr;
}

// Binds binarizer with its four entries from the engine folder.
bool BindBinarizer(const std::string& folder) {
    binarizer_binding.module = plat::LoadLibraryA((folder + "/binarizer.dll").c_str());
    if (!binarizer_binding.module) return false;
    auto entry = [](const char* name) { return plat::GetProcAddress(binarizer_binding.module, name); };
    binarizer_binding.niblack_noise_remove_fast = entry("Niblack_DeltaG_NoizeRemove_fast");
    binarizer_binding.niblack_noise_remove_tensen_fast = entry("Niblack_DeltaG_NoizeRemove_Tensen_fast");
    binarizer_binding.ndg_spnib_fast = entry("NDG_SPNibFast");
    binarizer_binding.free_bin_img = entry("FreeBinImg");
    if (!binarizer_binding.niblack_noise_remove_fast || !binarizer_binding.niblack_noise_remove_tensen_fast ||
        !binarizer_binding.ndg_spnib_fast || !binarizer_binding.free_bin_img) {
        ReleaseBinarizer();
        return false;
    }
    return true;
}

}  // namespace

uint32_t cpu_has_sse2() { return __builtin_cpu_supports("sse2") ? 1 : 0; }

bool engine_attach(plat::HMODULE module) { return engine_attach_from(plat::ModuleFileName(module)); }

bool engine_attach_from(const std::string& module_path) {
    bind_engine_drivers();
    std::string folder = FolderOf(module_path);
    if (!folder.empty()) folder += '/';
    dyn_pthread_load(folder.c_str());
    {
        // The cutter is loaded by its full path from the engine's folder.
        std::lock_guard<std::mutex> lock(cutter_lock());
        cutter_module = plat::LoadLibraryA((folder + "Q9CUFOOT.DLL").c_str());
        cutter_available = cutter_module ? 1 : 0;
    }
    if (global_data_init()) return true;
    // Without the thread library the engine runs single-threaded.
    while (dyn_pthread_available()) dyn_pthread_unload();
    return global_data_init() != 0;
}

void engine_detach() {
    profile_set_enabled(0);
    // The detaching thread's state would outlive its key otherwise (an
    // export that made it without a start-up leaves it).
    global_data_release_thread();
    global_data_release();
    {
        std::lock_guard<std::mutex> lock(cutter_lock());
        if (cutter_module) plat::FreeLibrary(cutter_module);
        cutter_module = nullptr;
        cutter_available = 0;
    }
    dyn_pthread_unload();
}

namespace {

// A caller's string: readable up to its terminating zero.
bool Readable(const char* text) { return !plat::IsBadStringPtrA(text, ~plat::UINT_PTR{0}); }

}  // namespace

uint32_t check_init_args(const char* const paths[10], const char* code_page, const InitOptions* options) {
    for (int i = 0; i <= 1; ++i)
        if (paths[i] && !Readable(paths[i])) return kStatusBadArg;
    for (int i = 2; i <= 7; ++i) {
        if (!paths[i]) return kStatusNullArg;
        if (!Readable(paths[i])) return kStatusBadArg;
    }
    if (!code_page) return kStatusNullArg;
    if (!Readable(code_page)) return kStatusBadArg;
    if (std::strcmp(code_page, "SHIFT_JIS") == 0) {
        // The record's size word first, then the whole record it declares.
        if (options && (plat::IsBadReadPtr(options, 4) || options->size < 8 || plat::IsBadReadPtr(options, 8)))
            return kStatusBadArg;
        const uint32_t value = options ? options->value : 1;
        switch (value & 0xF) {
            case 0: return 0;
            case 1:
                if (!paths[8]) return kStatusNullArg;
                if (!Readable(paths[8]) || (paths[9] && !Readable(paths[9]))) return kStatusBadArg;
                return 0;
            default: return kStatusBadOption;
        }
    }
    if (CodePageBits(code_page) != 0) return paths[8] || paths[9] || options ? kStatusBadArg : 0;
    return kStatusCodePage;
}

// Export: starts the engine with its ten file paths, a code page and an
// option record (or null); see the status table of the start-up.
OCR_EXPORT uint32_t yobl_ocr_init_globalization(const char* p0, const char* p1, const char* p2, const char* p3,
                                                const char* p4, const char* p5, const char* p6, const char* p7,
                                                const char* p8, const char* p9, const char* code_page,
                                                const InitOptions* options) {
    if (engine_initialised) return kStatusInitialised;
    const char* const paths[10] = {p0, p1, p2, p3, p4, p5, p6, p7, p8, p9};
    if (const uint32_t r = check_init_args(paths, code_page, options)) return r;
    DictionarySet& set = engine_dictionary_set();
    set.has_sse2 = cpu_has_sse2();
    code_page_bits = CodePageBits(code_page);
    if (code_page_bits == 0) return kStatusCodePage;

    plat::HMODULE self = plat::GetModuleHandleA("orientocr.dll");
    const std::string folder = self ? FolderOf(plat::ModuleFileName(self)) : std::string();
    if (folder.empty()) return kStatusCompanion;

    uint32_t r = load_dictionary_set(paths, 7, &set);
    if (r != 0) return merge_error_code(&r, kOcrCatArgs);
    // The Bayes model the build made beside the basic dictionary, when there:
    // the classifier then re-ranks its leading candidates with it.
    r = bayes_model_load_beside(p2, &set);
    if (r != 0) {
        release_dictionary_set(&set);
        return merge_error_code(&r, kOcrCatArgs);
    }
    bayes_loaded_by_start = set.bayes_model != nullptr;
    engine_initialised = 1;

    form_recognition_load();
    handwriting_bind();
    if (code_page_bits == kCodePageAscii) alnum_bind();
    anks_bind("../DicAnks");

    if (code_page_bits == kCodePageShiftJis) {
        const uint32_t option = options ? options->value : 0x11;
        if (option & 1) {
            r = lang_model_bind(folder.c_str(), p8, p9);
            if (r != 0) {
                lang_model_enabled = 0;
                // A missing library or entry is folded; the refusal (0x2000D)
                // and out of memory (1) come back as the binding gave them.
                if (r == kOcrLangModelMissing) return kOcrCatArgs | kOcrLangModelMissing;
                return r;
            }
        }
        lang_model_enabled = option & 1;
    }

    debug_window_load(0);
    if (!BindBinarizer(folder)) return kStatusCompanion;
    tableocr_module = plat::LoadLibraryA((folder + "/tableocr.dll").c_str());
    if (!tableocr_module) {
        ReleaseBinarizer();
        return kStatusCompanion;
    }

    yobl_ocr_end_bigram();
    mqdf_free_params(&set.mqdf);
    engine_param_reset_all();
    return 0;
}

// Export: starts the engine with the Shift_JIS code page; the option value's
// bit 0 turns the language model on.
OCR_EXPORT uint32_t yobl_ocr_init(const char* p0, const char* p1, const char* p2, const char* p3, const char* p4,
                                  const char* p5, const char* p6, const char* p7, const char* p8, const char* p9,
                                  uint32_t option) {
    const InitOptions options{8, option};
    return yobl_ocr_init_globalization(p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, "SHIFT_JIS", &options);
}

// Export: stops the engine and releases everything the start-up made, and the
// calling thread's state. 0, or 0x20001 / 0x2000E when that state cannot be
// released.
OCR_EXPORT uint32_t yobl_ocr_end() {
    if (!engine_initialised) return 0;
    engine_initialised = 0;
    code_page_bits = 0;
    DictionarySet& set = engine_dictionary_set();
    yobl_ocr_end_bigram();
    // The hypotheses the last recognition collected for the language output.
    lang_seg_release();
    mqdf_free_params(&set.mqdf);
    anks_end();
    alnum_end();
    handwriting_end();
    form_recognition_release();
    if (bayes_loaded_by_start) yobl_ocr_end_bayes();
    bayes_loaded_by_start = false;
    bayes_model_detach(&set);
    release_dictionary_set(&set);
    if (lang_model_enabled || lang_model_bound()) lang_model_unbind();
    lang_model_enabled = 0;
    debug_window_release();
    ReleaseBinarizer();
    ReleaseTableocr();
    const int r = global_data_release_thread();
    return r ? static_cast<uint32_t>(r) | kOcrCatArgs : 0;
}

// Export: loads the MQDF parameter file (Shift_JIS and EUC_KR); its loader's
// status.
OCR_EXPORT uint32_t yobl_ocr_init_mqdf(const char* path) {
    if (code_page_bits == kCodePageShiftJis || code_page_bits == kCodePageEucKr) {
        if (!path) return kStatusNullArg;
        if (!Readable(path)) return kStatusBadArg;
        return mqdf_load_params(path, &engine_dictionary_set().mqdf);
    }
    if (code_page_bits == kCodePageGbk || code_page_bits == kCodePageBig5) return path ? kStatusBadArg : 0;
    return kStatusNotInitialised;
}

// Export: releases the MQDF parameter set; 0.
OCR_EXPORT uint32_t yobl_ocr_end_mqdf() {
    mqdf_free_params(&engine_dictionary_set().mqdf);
    return 0;
}
