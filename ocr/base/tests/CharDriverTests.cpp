// The settings-keeping character exports: the thread's recognition words
// come back whatever the driver answered, while the plain export leaves its
// own. No dictionary is loaded here, so the driver stops at the dictionary
// check after it has set its stage words.
#include "ocr/base/CharRecognize.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OcrCharDriver, SettingsKeepingFormsPutTheThreadsWordsBack) {
    ASSERT_EQ(global_data_init(), 1);
    const uint32_t saved_pages = code_page_bits;
    code_page_bits = kCodePageShiftJis;
    GlobalData* g = global_data_get();
    ASSERT_NE(g, nullptr);
    std::vector<uint8_t> bits(8 * 32, 0);
    const OcrBitImage image{300u | 8u << 16, 32, bits.data(), 0, 40u | 20u << 16, nullptr, 0};
    OcrCandidate slots[3] = {};
    OcrCharRequest request{3, slots, 0, {}, {}};
    auto set_words = [&] {
        g->dictionary_flags = 0x0123;
        g->text_mode = 1;
        g->category_word = 0x4567;
        g->stage_a_on = 0;
        g->stage_b_on = 0;
        g->stages_off = 1;
        g->twin_categories = 0x89;
        g->second_category_word = 0xAB;
    };
    set_words();
    EXPECT_EQ(yobl_ocr_char_1(image, 0, 0x1FFFF, 0, 0, nullptr, &request), 0x20006u);
    EXPECT_EQ(g->dictionary_flags, 0x0123);
    EXPECT_EQ(g->text_mode, 1);
    EXPECT_EQ(g->category_word, 0x4567u);
    EXPECT_EQ(g->stage_a_on | g->stage_b_on, 0u);
    EXPECT_EQ(g->stages_off, 1u);
    EXPECT_EQ(g->twin_categories, 0x89u);
    EXPECT_EQ(g->second_category_word, 0xABu);
    const uint16_t list[] = {'A'};
    EXPECT_EQ(yobl_ocr_char3_1(image, 0, 0x1FFFF, 0, 0, nullptr, &request, list, 1), 0x20006u);
    EXPECT_EQ(g->twin_categories, 0x89u);
    // The plain export keeps what it set.
    EXPECT_EQ(yobl_ocr_char(image, 0, 0x1FFFF, 0, 0, nullptr, &request), 0x20006u);
    EXPECT_EQ(g->stage_a_on, 1u);
    EXPECT_EQ(g->twin_categories, 0u);
    code_page_bits = saved_pages;
    global_data_release_thread();
    global_data_release();
}

}  // namespace
