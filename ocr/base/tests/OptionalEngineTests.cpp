#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OptionalEngines, EveryBindingIsOffWithoutItsLibrary) {
    EXPECT_EQ(lang_model_bind("/nonexistent", "a", nullptr), 7u);
    EXPECT_FALSE(lang_model_bound());
    EXPECT_EQ(lang_model_unbind(), 0u);
    EXPECT_EQ(anks_bind("../DicAnks"), 4u);
    EXPECT_EQ(anks_available(), 0);
    const uintptr_t ten[10] = {};
    const uintptr_t twelve[12] = {};
    EXPECT_EQ(call_recog_anks(ten), 2);
    EXPECT_EQ(anks_end(), 2);

    code_page_bits = kCodePageShiftJis;
    EXPECT_EQ(alnum_bind(), 0);  // other code pages do not use it
    EXPECT_EQ(call_AlphaNumericCharStringNN(twelve), 0);
    EXPECT_EQ(call_nProcessLineCPP(ten), 0);
    code_page_bits = kCodePageAscii;
    EXPECT_EQ(alnum_bind(), -1);
    EXPECT_EQ(call_AlphaNumericCharStringNN(twelve), -1);
    EXPECT_EQ(call_nProcessLineCPP(ten), -1);
    alnum_end();
    code_page_bits = 0;

    EXPECT_EQ(handwriting_bind(), 0);
    EXPECT_EQ(handwriting_end(), 0);
    OcrBitImage image{};
    int count = -1;
    OcrCharResult* chars = reinterpret_cast<OcrCharResult*>(&image);
    EXPECT_EQ(hand_write_recognize(image, &count, &chars), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(chars, nullptr);

    form_recognition_load();
    EXPECT_FALSE(form_recognition_loaded());
    EXPECT_EQ(call_ExtractStamp(1, 2, 3, 4, 5), 4);
    EXPECT_EQ(call_ExtractTextPattern(1, 2, 3, 4), 4);
    EXPECT_EQ(call_FreeEstimatedOutput(nullptr), 4);

    // The language-model steps report failure without the library.
    LangLattice lattice{nullptr, 0};
    uint16_t selection[4] = {0, 0, 0, 0};
    EXPECT_EQ(lang_path_process2(LangLine{}, &lattice, nullptr, nullptr, nullptr, 0, selection, nullptr), 0u);
    EXPECT_EQ(lang_path_process(LangLine{}, &lattice, nullptr, nullptr, nullptr, 0), 13u);
}

// A test double put into the process by its path, as a library found by the
// normal search would be: binding by name then takes it.
struct Double {
    plat::HMODULE module;
    explicit Double(const char* file) : module(plat::LoadLibraryA((std::string(KORVANE_OCR_DOUBLES_DIR) + "/" + file).c_str())) {}
    ~Double() {
        if (module) plat::FreeLibrary(module);
    }
};

TEST(OptionalEngines, HandwritingItemsBecomeCharacterRecordsUntilTheSecondKindOne) {
    Double lib("Q9cufoil.so");
    ASSERT_NE(lib.module, nullptr);
    ASSERT_EQ(handwriting_bind(), 1);
    EXPECT_EQ(handwriting_available(), 1);
    std::vector<uint8_t> page(4 * 16, 0);
    OcrBitImage image{};
    image.resolution_rowbytes = 200 | 4u << 16;
    image.rows = 16;
    image.pixels = page.data();
    image.region_start = 0;
    image.region_end = 31 | 15u << 16;

    engine_param_set("RecognizeHandText", "false");
    int count = 0;
    OcrCharResult* chars = nullptr;
    EXPECT_EQ(hand_write_recognize(image, &count, &chars), 0);
    engine_param_set("RecognizeHandText", nullptr);

    ASSERT_EQ(hand_write_recognize(image, &count, &chars), 1);
    ASSERT_EQ(count, 4);
    const int items[] = {0, 2, 3};
    for (int k = 0; k < 3; ++k) {
        const int i = items[k];
        EXPECT_EQ(chars[k].candidates[0].code, 0x100 + i);
        EXPECT_EQ(chars[k].candidates[0].distance, 50);
        EXPECT_EQ(chars[k].box.x1, 10 * i);
        EXPECT_EQ(chars[k].second_box.x2, 10 * i + 5);
        EXPECT_EQ(chars[k].confidence, 999);
    }
    EXPECT_EQ(chars[3].candidates[0].code, kOcrCodeEnd);
    EXPECT_EQ(chars[3].confidence, 999);
    OCR_FREE(chars);

    auto terms = reinterpret_cast<int (*)()>(plat::GetProcAddress(lib.module, "HandwritingDoubleTerms"));
    ASSERT_NE(terms, nullptr);
    const int before = terms();
    EXPECT_EQ(handwriting_end(), 1);
    EXPECT_EQ(terms(), before + 1);
    EXPECT_EQ(handwriting_available(), 0);
}

TEST(OptionalEngines, AnksIsBoundWhenPresentAndReleasedWhenItRefuses) {
    Double lib("ANKSEngine.so");
    ASSERT_NE(lib.module, nullptr);
    EXPECT_EQ(anks_bind("refuse"), 9u);
    EXPECT_EQ(anks_available(), 0);
    ASSERT_EQ(anks_bind("../DicAnks"), 0u);
    const uintptr_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(call_recog_anks(ten), 55);
    EXPECT_EQ(anks_end(), 0);
    EXPECT_EQ(anks_available(), 0);
}

}  // namespace
