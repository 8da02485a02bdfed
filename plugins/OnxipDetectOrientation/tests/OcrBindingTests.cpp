// The recognition calls of the OCR binding, against a double of the engine
// that records what it is given, and the binding of the tree's engine.
#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"

#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

struct DoubleState {
    uint32_t text_status;
    OcrTextCounts counts;
    uint32_t result_status;
    int inits, ends, results;
    OcrBitImage image;
    uint32_t mode, category;
    std::vector<uint8_t> bits;
    uint32_t capacities[4];
    std::atomic<int> inside;
    std::atomic<bool> overlapped;
};

namespace {

using namespace orient;

class OcrBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = plat::test::MakeTempDir("dic");
        std::filesystem::copy_file(ENGINE_DOUBLE, dir + "/orientocr.so");
        binding = ocr_engine_open(dir.c_str());
        ASSERT_NE(binding, nullptr);
        auto state = reinterpret_cast<DoubleState* (*)()>(
            plat::GetProcAddress(static_cast<plat::HMODULE>(binding->module), "double_state"));
        ASSERT_NE(state, nullptr);
        s = state();
    }
    void TearDown() override { ocr_engine_close(binding); }
    std::string dir;
    OcrEngineBinding* binding = nullptr;
    DoubleState* s = nullptr;
};

TEST_F(OcrBindingTest, OneBitImageArgumentsAndResultArrays) {
    EXPECT_EQ(s->inits, 1);
    EXPECT_EQ(binding->char_, nullptr);  // the double has none: its slot stays empty
    const struct {
        int32_t width, mode;
        uint32_t rowBytes, modeCode;
    } cases[] = {{1, 0, 4, 0}, {33, 1, 8, 1}, {64, 5, 8, 2}, {100, 2, 16, 2}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bits(c.rowBytes * 10, 0x81);
        s->counts = {0, 3u | 2u << 16, 1u | 4u << 16};  // 3 characters, 2 lines, 1 mark, 4 blocks
        OcrResultSet set{};
        EXPECT_EQ(ocr_recognize_bitimage(binding, &set, bits.data(), c.width, 10, c.mode), 0);
        EXPECT_EQ(s->image.resolution_rowbytes, 150u | c.rowBytes << 16);
        EXPECT_EQ(s->image.rows, 10u);
        EXPECT_EQ(s->image.region_start, 0u);
        EXPECT_EQ(s->image.region_end, static_cast<uint32_t>(c.width - 1) | 9u << 16);
        EXPECT_EQ(s->mode, c.modeCode);
        EXPECT_EQ(s->category, 0x0201FFFFu);
        // The character array is allocated twice the count.
        EXPECT_EQ(s->capacities[0], 4u);
        EXPECT_EQ(s->capacities[1], 6u);
        EXPECT_EQ(s->capacities[2], 2u);
        EXPECT_EQ(s->capacities[3], 1u);
        ASSERT_NE(set.chars, nullptr);
        EXPECT_EQ(set.chars[0].candidates[0].code, 'A');
        free_result_set(&set);
        EXPECT_EQ(set.chars, nullptr);
    }
    // Nothing recognised: no arrays, the hand-over still runs.
    s->counts = {};
    const int before = s->results;
    OcrResultSet set{};
    std::vector<uint8_t> bits(40);
    EXPECT_EQ(ocr_recognize_bitimage(binding, &set, bits.data(), 10, 10, 0), 0);
    EXPECT_EQ(s->results, before + 1);
    EXPECT_EQ(set.chars, nullptr);
    EXPECT_EQ(set.blocks, nullptr);
    // A failed recognition is -1; the hand-over's status passes through.
    s->text_status = 0x20005;
    EXPECT_EQ(ocr_recognize_bitimage(binding, &set, bits.data(), 10, 10, 0), -1);
    s->text_status = 0;
    s->result_status = 0x20003;
    EXPECT_EQ(ocr_recognize_bitimage(binding, &set, bits.data(), 10, 10, 0), 0x20003);
}

TEST_F(OcrBindingTest, GreyImageBecomesOneBitAtLevel128) {
    // 40 columns: 127 is black, 128 white, in rows of 8 bytes.
    std::vector<uint8_t> grey(40 * 2, 128);
    grey[0] = 127;
    grey[9] = 0;
    grey[40 + 39] = 127;
    s->counts = {};
    OcrResultSet set{};
    EXPECT_EQ(ocr_recognize_grayimage(binding, grey.data(), 40, 2, 0, &set), 0);
    ASSERT_EQ(s->bits.size(), 16u);
    EXPECT_EQ(s->bits[0], 0x80);
    EXPECT_EQ(s->bits[1], 0x40);
    EXPECT_EQ(s->bits[8 + 4], 0x01);
    int ones = 0;
    for (uint8_t b : s->bits) ones += __builtin_popcount(b);
    EXPECT_EQ(ones, 3);
}

// Recognitions of several page steps at once: each text call and its
// hand-over run under the engine lock, never interleaved.
TEST_F(OcrBindingTest, RecognitionsAreSerialised) {
    s->counts = {0, 2, 0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            std::vector<uint8_t> grey(48 * 16, 200);
            for (int i = 0; i < 50; ++i) {
                OcrResultSet set{};
                ocr_recognize_grayimage(binding, grey.data(), 48, 16, 0, &set);
                free_result_set(&set);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(s->overlapped.load());
    EXPECT_EQ(s->results, 200);
}

TEST(OcrEngineBinding, TheTreesEngineIsBoundAndStartedFromItsFolder) {
    // A folder that holds no engine gives no binding.
    EXPECT_EQ(ocr_engine_open(plat::test::MakeTempDir("none").c_str()), nullptr);
    EXPECT_EQ(ocr_engine_open(std::string(300, 'x').c_str()), nullptr);  // longer than its field
    OcrEngineBinding* b = ocr_engine_open(plat::test::TreeFile(KORVANE_OCR_DIR).c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->init, nullptr);
    EXPECT_NE(b->end, nullptr);
    EXPECT_NE(b->text3_auto_orientation, nullptr);
    EXPECT_NE(b->result, nullptr);
    // Of the four that are only bound and kept, the engine of the tree has
    // the single-character call and the two grey conversions (the DIB
    // conversion's slot stays empty while the engine lacks it).
    EXPECT_NE(b->char_, nullptr);
    EXPECT_NE(b->extract_text_para, nullptr);
    EXPECT_NE(b->gray_to_text_img, nullptr);
    // A blank page: the engine finds nothing to recognise.
    std::vector<uint8_t> bits(8 * 64);
    OcrResultSet set{};
    EXPECT_EQ(ocr_recognize_bitimage(b, &set, bits.data(), 64, 64, 0), -1);
    ocr_engine_close(b);
}

}  // namespace
