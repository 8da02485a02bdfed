// A test fixture that loads the dictionaries the build puts into the
// engine's folder straight into the engine's dictionary set, the way the
// engine start loads them, with a Shift_JIS thread state.
#pragma once

#include "ocr/base/MqdfParams.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ocrtest {

class TreeDictionaries : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(global_data_init(), 1);
        code_page_bits = kCodePageShiftJis;
        const std::string dic = KORVANE_OCR_BIN_DIR;
        DictionarySet& set = engine_dictionary_set();
        std::memset(&set, 0, sizeof(set));
        set.has_sse2 = 1;
        const char* names[8] = {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                                "USER1.dic",        "USER1.mag",        "USER2.dic",        "USER2.mag"};
        std::vector<std::string> paths;
        for (const char* n : names) paths.push_back(dic + "/" + n);
        const char* p[8];
        for (int i = 0; i < 8; ++i) p[i] = paths[static_cast<size_t>(i)].c_str();
        ASSERT_EQ(load_dictionary_set(p, 7, &set), 0u);
        ASSERT_EQ(mqdf_load_params((dic + "/3all_reduceM.mqdf").c_str(), &set.mqdf), 0u);
    }
    static void TearDownTestSuite() {
        DictionarySet& set = engine_dictionary_set();
        mqdf_free_params(&set.mqdf);
        release_dictionary_set(&set);
        global_data_release_thread();
        global_data_release();
    }
};

}  // namespace ocrtest
