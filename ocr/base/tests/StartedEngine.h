// The engine started with the dictionaries of the tree, for tests that run
// it through its exports: the start finds its companion libraries in the
// folder of the engine library loaded in the process.
#pragma once

#include "ocr/base/tests/EngineStart.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ocrtest {

// Loads the engine library into *engine and starts it with the tree's
// dictionaries and MQDF parameters: 0, or the first failing start's code
// (1 when the library or the global data could not be had).
inline uint32_t StartEngineWithTreeDictionaries(plat::HMODULE* engine) {
    return StartEngineFrom(plat::test::TreeFile(KORVANE_OCR_DIR), engine);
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
