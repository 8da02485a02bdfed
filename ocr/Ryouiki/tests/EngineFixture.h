// A test suite that starts the engine with the dictionaries of the tree:
// the start finds its companion libraries in the folder of the engine
// library loaded in the process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/base/GlobalData.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

extern "C" uint32_t yobl_ocr_init(const char*, const char*, const char*, const char*, const char*, const char*,
                                  const char*, const char*, const char*, const char*, uint32_t);
extern "C" uint32_t yobl_ocr_init_mqdf(const char*);
extern "C" uint32_t yobl_ocr_end();

namespace ryotest {

class EngineSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        started_ = 1;
        engine_ = plat::LoadLibraryA(plat::test::TreeFile(KORVANE_OCR_DIR "/orientocr.so").c_str());
        if (!engine_ || global_data_init() != 1) return;
        const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        started_ = yobl_ocr_init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                                 p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        if (started_ == 0) started_ = yobl_ocr_init_mqdf((dir + "3all_reduceM.mqdf").c_str());
    }
    static void TearDownTestSuite() {
        yobl_ocr_end();
        if (engine_) plat::FreeLibrary(engine_);
        engine_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        ASSERT_EQ(global_data_init(), 1);
    }
    static inline uint32_t started_ = 1;
    static inline plat::HMODULE engine_ = nullptr;
};

}  // namespace ryotest
