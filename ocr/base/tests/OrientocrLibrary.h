// The OCR engine library loaded from the installation tree by its path, as
// the orientation plug-in loads it, with its exports bound by name.
#pragma once

#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ocrtest {

// Passed by pointer as the last argument of the globalization start, so its layout must agree with
// the library's.
struct OcrInitOptions {
    uint32_t size;
    uint32_t value;
};

using InitFn = uint32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, uint32_t);
using InitGlobalizationFn = uint32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                         const char*, const char*, const char*, const char*, const char*,
                                         const OcrInitOptions*);
using EndFn = uint32_t (*)();
using PathFn = uint32_t (*)(const char*);
using SetParamFn = uint32_t (*)(const char*, const char*);
using WordFn = int (*)(int);

// Owns one load of the library. A slot stays null when the load failed or the export is not found,
// so test a slot before calling it.
struct Orientocr {
    plat::HMODULE module = nullptr;
    InitFn init = nullptr;
    InitGlobalizationFn initGlobalization = nullptr;
    EndFn end = nullptr;
    PathFn initMqdf = nullptr;
    EndFn endMqdf = nullptr;
    EndFn endBigram = nullptr;
    SetParamFn setParam = nullptr;

    // Loads orientocr.so from the given folder (default: the tree's).
    explicit Orientocr(const std::string& folder = plat::test::TreeFile(KORVANE_OCR_DIR)) {
        module = plat::LoadLibraryExA((folder + "/orientocr.dll").c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        // Leaves the slots null: a start then answers 1 and the destructor does nothing.
        if (!module) return;
        Bind(init, "yobl_ocr_init");
        Bind(initGlobalization, "yobl_ocr_init_globalization");
        Bind(end, "yobl_ocr_end");
        Bind(initMqdf, "yobl_ocr_init_mqdf");
        Bind(endMqdf, "yobl_ocr_end_mqdf");
        Bind(endBigram, "yobl_ocr_end_bigram");
        Bind(setParam, "yobl_ocr_set_engine_param");
    }
    ~Orientocr() {
        // Runs before the library is freed, since its code lives there, and whether or not a start
        // succeeded.
        if (end) end();
        if (module) plat::FreeLibrary(module);
    }
    // A copy would end the engine and free the module a second time.
    Orientocr(const Orientocr&) = delete;
    Orientocr& operator=(const Orientocr&) = delete;

    // Starts the loaded engine with the tree's dictionaries and, unless told
    // not to, its MQDF parameters: 0, or the first failing start's code (1
    // without the library).
    uint32_t StartWithTreeDictionaries(bool mqdf = true) const {
        // Both exports are required, even when mqdf is false.
        if (!init || !initMqdf) return 1;
        // The dictionaries come from the tree's folder even if the library was loaded from another
        // one.
        const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
        std::vector<std::string> p;
        // The order is that of init's first eight parameters. The strings stay in p so that their
        // c_str() pointers hold during the call.
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        const uint32_t started = init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(),
                                      p[5].c_str(), p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        // Reads as (started != 0 || !mqdf) ? started : initMqdf(...): a start code of 0 with mqdf
        // false gives 0.
        return started != 0 || !mqdf ? started : initMqdf((dir + "3all_reduceM.mqdf").c_str());
    }

    template <typename F>
    void Bind(F& slot, const char* name) {
        slot = reinterpret_cast<F>(plat::GetProcAddress(module, name));
    }
    // For exports without a slot of their own; F must match the export's signature, and the result
    // is null if the name is not found.
    template <typename F>
    F Entry(const char* name) const {
        return reinterpret_cast<F>(plat::GetProcAddress(module, name));
    }
};

}  // namespace ocrtest
