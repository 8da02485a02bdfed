// The engine started with the dictionaries of the tree, for tests that run
// it through its exports: the start finds its companion libraries in the
// folder of the engine library loaded in the process.
#pragma once

#include "ocr/base/GlobalData.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" uint32_t yobl_ocr_init(const char*, const char*, const char*, const char*, const char*, const char*,
                                  const char*, const char*, const char*, const char*, uint32_t);
extern "C" uint32_t yobl_ocr_init_mqdf(const char*);
extern "C" uint32_t yobl_ocr_end();

namespace ocrtest {

// Loads the engine library into *engine and starts it with the tree's
// dictionaries and MQDF parameters: 0, or the first failing start's code
// (1 when the library or the global data could not be had).
inline uint32_t StartEngineWithTreeDictionaries(plat::HMODULE* engine) {
    *engine = plat::LoadLibraryA(plat::test::TreeFile(KORVANE_OCR_DIR "/orientocr.so").c_str());
    if (!*engine || global_data_init() != 1) return 1;
    const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
    std::vector<std::string> p;
    for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                          "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
        p.push_back(dir + n);
    const uint32_t started = yobl_ocr_init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(),
                                           p[5].c_str(), p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
    return started != 0 ? started : yobl_ocr_init_mqdf((dir + "3all_reduceM.mqdf").c_str());
}

// A suite that starts the engine once; its tests check started_ == 0.
class StartedEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() { started_ = StartEngineWithTreeDictionaries(&engine_); }
    static void TearDownTestSuite() {
        yobl_ocr_end();
        if (engine_) plat::FreeLibrary(engine_);
        engine_ = nullptr;
    }
    static inline uint32_t started_ = 1;
    static inline plat::HMODULE engine_ = nullptr;
};

}  // namespace ocrtest
