// The grey classifier binding and the grey character recognition, against
// test doubles of the classifier's two libraries that sit beside this
// program (the engine finds them there as it would beside itself).
#include "ocr/GrayText/GrayClassify.h"
#include "ocr/GrayText/GrayTextStages.h"
#include "ocr/GrayText/tests/doubles/GreyClassifierDouble.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/TreeDictionaries.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TextRecognize.h"
#include "platform/base/Bitmap.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A top-down 24-bit picture; pixel (x, y) is (R, G, B) = (x, y, x + y) unless painted.
struct Picture {
    int width, height, stride;
    std::vector<uint8_t> bytes;
    Picture(int w, int h) : width(w), height(h), stride((w * 3 + 3) / 4 * 4), bytes(40 + stride * h) {
        plat::BITMAPINFOHEADER hd{};
        hd.biSize = 40;
        hd.biWidth = w;
        hd.biHeight = -h;
        hd.biPlanes = 1;
        hd.biBitCount = 24;
        std::memcpy(bytes.data(), &hd, sizeof hd);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Set(x, y, x, y, x + y);
    }
    void Set(int x, int y, int r, int g, int b) {
        uint8_t* p = bytes.data() + 40 + y * stride + 3 * x;
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
    }
};

// The classifier double's record (bound only while the library is loaded).
GreyDoubleState* DoubleState() {
    plat::HMODULE m = plat::GetModuleHandleA("DualEigen1.dll");
    if (!m) return nullptr;
    auto fn = reinterpret_cast<GreyDoubleState* (*)()>(plat::GetProcAddress(m, "grey_double_state"));
    return fn ? fn() : nullptr;
}

class GreyClassifier : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(global_data_init(), 1); }
    static void TearDownTestSuite() {
        global_data_release_thread();
        global_data_release();
    }
    void SetUp() override {
        log_ = (std::filesystem::temp_directory_path() / ("grey_double_" + std::to_string(::getpid()) + ".log")).string();
        std::filesystem::remove(log_);
        ::setenv("GREY_DOUBLE_LOG", log_.c_str(), 1);
        work_ = global_data_create_work();
        ASSERT_NE(work_, nullptr);
    }
    void TearDown() override {
        gray_text_release();
        global_data_free_work(work_);
        ::unsetenv("GREY_DOUBLE_LOG");
        std::filesystem::remove(log_);
    }
    static GreyDoubleState* State() { return DoubleState(); }
    std::string Log() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string log_;
    RecognitionWork* work_ = nullptr;
};

TEST_F(GreyClassifier, BindsBothLibrariesAndASecondStartBeginsAfresh) {
    int a = 0, b = 0, c = 0;
    ASSERT_EQ(gray_text_init(&a, &b, &c), 0u);
    EXPECT_TRUE(gray_text_bound());
    GreyDoubleState* s = State();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->init_args[0], &a);
    EXPECT_EQ(s->init_args[2], &c);
    ASSERT_EQ(gray_text_init(nullptr, nullptr, nullptr), 0u);
    gray_text_release();
    EXPECT_FALSE(gray_text_bound());
    EXPECT_EQ(gray_text_mode, 2);
    EXPECT_EQ(plat::GetModuleHandleA("DualEigen1.dll"), nullptr);
    // Both libraries went and came back, the classifier released in between.
    EXPECT_EQ(Log(),
              "DualEigen1 load\nImageBase load\ninit\nrelease\nImageBase unload\nDualEigen1 unload\n"
              "DualEigen1 load\nImageBase load\ninit\nrelease\nImageBase unload\nDualEigen1 unload\n");
}

TEST_F(GreyClassifier, AClassifierThatDoesNotStartLeavesNothingBound) {
    ::setenv("GREY_DOUBLE_INIT_FAILS", "1", 1);
    EXPECT_EQ(gray_text_init(nullptr, nullptr, nullptr), 0x10000u);
    ::unsetenv("GREY_DOUBLE_INIT_FAILS");
    EXPECT_FALSE(gray_text_bound());
    EXPECT_EQ(plat::GetModuleHandleA("DualEigen1.dll"), nullptr);
    EXPECT_EQ(plat::GetModuleHandleA("ImageBase.dll"), nullptr);
    EXPECT_EQ(Log(), "DualEigen1 load\nImageBase load\ninit\nrelease\nImageBase unload\nDualEigen1 unload\n");
}

TEST_F(GreyClassifier, CategoryFlagsMapToTheRangeArgumentsAndTheCategoryWord) {
    struct Case {
        uint32_t flags;
        int32_t ranges[6];
        int32_t word;
    } const cases[] = {
        {0xFFFF, {1, 0, 1, 1, 1, 1}, 61},  {0x80001, {1, 1, 0, 0, 0, 0}, 3}, {0x8FFFF, {1, 1, 1, 1, 1, 1}, 63},
        {0x2, {0, 0, 1, 0, 0, 0}, 60},     {0x100, {0, 0, 0, 1, 0, 0}, 60},  {0x800, {0, 0, 0, 0, 0, 1}, 0},
        {0x80000, {0, 1, 0, 0, 0, 0}, 2},  {0, {0, 0, 0, 0, 0, 0}, 0},
    };
    ASSERT_EQ(gray_text_init(nullptr, nullptr, nullptr), 0u);
    for (const Case& c : cases) {
        call_set_range_JP(c.flags);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(State()->ranges[i], c.ranges[i]) << std::hex << c.flags << " " << i;
        EXPECT_EQ(gray_category_word(c.flags), c.word) << std::hex << c.flags;
    }
}

TEST_F(GreyClassifier, ACharacterIsReRankedFromItsGreyWindow) {
    ASSERT_EQ(gray_text_init(nullptr, nullptr, nullptr), 0u);
    GreyDoubleState* s = State();
    // The classifier answers two of the three candidates.
    s->answer_count = 2;
    s->answer_codes[0] = 0x12345;  // only the low 16 bits count
    s->answer_codes[1] = 0x8AE0;
    s->answer_scores[0] = 0.01f;    // 0.5 truncated to 0, raised to 1
    s->answer_scores[1] = 30.999f;  // 1549.95 truncated
    work_->global->category_word = 0x80001;

    Picture pic(40, 30);
    pic.Set(10, 5, 30, 60, 91);  // grey (30 + 60 + 91) / 3 = 60
    GreySourceRecord source{0, pic.bytes.data(), 0, 0, 0};
    std::vector<uint8_t> bits(8 * 30);
    OcrCharResult result{};
    result.candidates[0] = {0x8AE0, 300};
    result.candidates[1] = {0x8AE1, 400};
    result.candidates[2] = {0x8AE2, 500};
    const int mqdf_marker = 0;
    int32_t status = -1;
    const uint32_t r = ocr_gray_text_recognize(bits.data(), 64, 30, 2, 3, 9, 12, &source, 0, 10, 5, 20, 17, &result, 3,
                                               &status, &mqdf_marker, 0.0f, work_);
    EXPECT_EQ(r, 1u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gray_text_mode, 0);  // the text path no longer hands boxes over
    EXPECT_EQ(gray_text_current_set, nullptr);
    // The classifier's inputs.
    EXPECT_EQ(s->graybin_calls, 1);
    EXPECT_EQ(s->grey_width, 10);
    EXPECT_EQ(s->grey_height, 12);
    EXPECT_EQ(s->grey[0], 60);
    EXPECT_EQ(s->grey[1], (11 + 5 + 16) / 3);
    const int32_t window[4] = {0, 0, 10, 12}, box[4] = {2, 3, 9, 12};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->window[i], window[i]);
        EXPECT_EQ(s->box[i], box[i]);
    }
    EXPECT_EQ(s->second_width, 64);
    EXPECT_EQ(s->second_height, 30);
    EXPECT_EQ(s->mqdf, &mqdf_marker);
    EXPECT_EQ(s->category, 3);
    EXPECT_EQ(s->count, 3);
    EXPECT_EQ(s->codes[2], 0x8AE2);
    EXPECT_EQ(s->scores[1], 400.0f);
    // The answer: two candidates re-ranked, the third as it was.
    EXPECT_EQ(result.candidates[0].code, 0x2345);
    EXPECT_EQ(result.candidates[0].distance, 1);
    EXPECT_EQ(result.candidates[1].code, 0x8AE0);
    EXPECT_EQ(result.candidates[1].distance, 1549);
    EXPECT_EQ(result.candidates[2].code, 0x8AE2);
    EXPECT_EQ(result.candidates[2].distance, 500);
    // The grey box was written back into the source record.
    EXPECT_EQ(source.box_start, 10u | 5u << 16);
    EXPECT_EQ(source.box_end, 19u | 16u << 16);

    // A failing classifier leaves the candidates exactly as they were.
    s->classify_result = 3;
    const OcrCharResult before = result;
    EXPECT_EQ(ocr_gray_text_recognize(bits.data(), 64, 30, 2, 3, 9, 12, &source, 0, 10, 5, 20, 17, &result, 3, &status,
                                      nullptr, 0.0f, work_),
              0u);
    EXPECT_EQ(status, 8);
    EXPECT_EQ(std::memcmp(&before, &result, sizeof result), 0);
    // A box outside the picture gives no window.
    EXPECT_EQ(ocr_gray_text_recognize(bits.data(), 64, 30, 2, 3, 9, 12, &source, 0, 50, 5, 60, 17, &result, 3, &status,
                                      nullptr, 0.0f, work_),
              kGrayWindowFailed);
    EXPECT_EQ(gray_text_mode, 0);
}

// The single-character export through the bound doubles.
TEST_F(GreyClassifier, TheGreyCharacterExportReRanksAndMarksTheCharacter) {
    ASSERT_EQ(yobl_ocr_init_ex(nullptr, nullptr, nullptr, nullptr, nullptr), 0u);
    GreyDoubleState* s = State();
    s->answer_count = 1;
    s->answer_codes[0] = 0x8AE1;
    s->answer_scores[0] = 2.0f;
    Picture pic(32, 32);
    OcrGrayImageRecord grey{0, pic.bytes.data(), 0, 4u | 5u << 16, 20u | 25u << 16};
    const OcrGrayCharRequest request{{0, 0xFFFF, 0, 0}, &grey, 1};
    std::vector<uint8_t> pixels(8 * 32, 0);
    const OcrCharImage image{0, 8, 32, 0, pixels.data(), 1, 2, 30, 29};
    OcrCharResult result{};
    result.candidates[0] = {0x8AE0, 300};
    result.candidates[1] = {0x8AE1, 400};
    EXPECT_EQ(yobl_ocr_char_ex(&image, &request, &result), 0u);
    EXPECT_EQ(s->range_calls, 1);
    EXPECT_EQ(s->ranges[5], 1);
    EXPECT_EQ(s->count, 10);
    EXPECT_EQ(s->grey_width, 17);
    EXPECT_EQ(s->grey_height, 21);
    const int32_t box[4] = {1, 2, 31, 30};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->box[i], box[i]);
    EXPECT_EQ(result.candidates[0].code, 0x8AE1);
    EXPECT_EQ(result.candidates[0].distance, 100);
    EXPECT_EQ(result.candidates[1].code, 0x8AE1);
    EXPECT_EQ(result.confidence, 999);
    EXPECT_EQ(result.box.x1, 4);
    EXPECT_EQ(result.second_box.y2, 25);
    EXPECT_EQ(yobl_ocr_end_ex(), 0u);
    EXPECT_FALSE(gray_text_bound());
}

// While a grey recognition runs, the text path's boxes go to the
// classifier's one-character entry with the current images.
TEST_F(GreyClassifier, TheTextPathHandsItsBoxesToTheOneCharacterEntry) {
    ASSERT_EQ(gray_text_init(nullptr, nullptr, nullptr), 0u);
    GreyDoubleState* s = State();
    s->answer_count = 1;
    s->answer_codes[0] = 'A';
    s->answer_scores[0] = 4.0f;
    uint8_t grey[6] = {};
    GreyImageSet set{grey, 3, 2, nullptr, 32, 7, {}, {0, 0, 3, 2}};
    gray_text_current_set = &set;
    CandidatePair c[2] = {{'B', 10}, {'C', 20}};
    int32_t status = -1;
    EXPECT_EQ(gray_text_classify_box(1, 2, 3, 4, c, 2, &status, work_), 200);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s->onechar_calls, 1);
    EXPECT_EQ(s->box[2], 3);
    EXPECT_EQ(s->second_height, 7);
    EXPECT_EQ(c[0].code, 'A');
    EXPECT_EQ(c[1].code, 'C');
    gray_text_current_set = nullptr;
    EXPECT_EQ(gray_text_classify_box(1, 2, 3, 4, c, 2, &status, work_), 0);  // no images: failure
    EXPECT_EQ(status, 8);
}

// The extended text export with a grey page: the classifier's ranges are
// set once, and exactly the kanji read below confidence 800 are handed to
// the classifier and take its answer; every other character stays as the
// export reads it without the grey page. Kanji of a face the dictionary
// builder never saw, small at 200 dpi, so that some of them read weakly.
class GreyTextPath : public ocrtest::TreeDictionaries {
protected:
    void TearDown() override { gray_text_release(); }
    static std::vector<OcrCharResult> Read(const OcrBitImage& image, const void* grey) {
        OcrTextCounts counts{};
        if (yobl_ocr_text_ex(image, 0, 0x0201FFFF, 0, nullptr, grey, 1, &counts) != 0) return {};
        std::vector<OcrCharResult> chars(OcrCountChars(counts) + 1u);
        std::vector<OcrLineResult> lines(OcrCountLines(counts) + 1u);
        std::vector<OcrTextMark> marks(OcrCountMarks(counts) + 1u);
        OcrResultSet set{nullptr,      0, chars.data(), static_cast<uint32_t>(chars.size()), lines.data(),
                         static_cast<uint32_t>(lines.size()), marks.data(), static_cast<uint32_t>(marks.size())};
        if (yobl_ocr_result(&set) != 0) return {};
        chars.resize(set.char_count);
        return chars;
    }
};

TEST_F(GreyTextPath, TheExtendedTextExportReRanksItsWeakKanjiFromTheGreyPage) {
    ocrtest::LineDrawer drawer(KORVANE_HELD_OUT_JAPANESE_FACE);
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnLine d = drawer.Draw(U"日本語の文字認識と漢字変換機能", 8, 200);
    const int width = (d.width + 40 + 31) / 32 * 32, height = d.height + 40, row = width / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(row) * height, 0);
    Picture grey_page(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool ink = x >= 20 && y >= 20 && x - 20 < d.width && y - 20 < d.height && d.Black(x - 20, y - 20);
            // The second half of the line worn: a fixed scatter of its ink lost.
            if (ink && x - 20 > d.width / 2 && (x * 7 + y * 13) % 10 < 3) ink = false;
            if (ink) bits[static_cast<size_t>(y) * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            const int v = ink ? 20 : 230;
            grey_page.Set(x, y, v, v, v);
        }
    const OcrBitImage image{200u | static_cast<uint32_t>(row) << 16, static_cast<uint32_t>(height), bits.data(), 0,
                            static_cast<uint32_t>(width - 1) | static_cast<uint32_t>(height - 1) << 16, nullptr, 0};
    const std::vector<OcrCharResult> plain = Read(image, nullptr);
    ASSERT_FALSE(plain.empty());
    const auto weak_kanji = [](const OcrCharResult& c) {
        return c.confidence < 800 && c.candidates[0].code >= 0x889F && c.candidates[0].code <= 0xEAA1;
    };
    const auto weak = static_cast<int>(std::count_if(plain.begin(), plain.end(), weak_kanji));
    ASSERT_GT(weak, 0);

    ASSERT_EQ(gray_text_init(nullptr, nullptr, nullptr), 0u);
    GreyDoubleState* s = DoubleState();
    ASSERT_NE(s, nullptr);
    s->answer_count = 1;
    s->answer_codes[0] = 0x8AE1;
    s->answer_scores[0] = 3.0f;
    GreySourceRecord grey{0, grey_page.bytes.data(), 0, 0, 0};
    const std::vector<OcrCharResult> reranked = Read(image, &grey);
    ASSERT_EQ(reranked.size(), plain.size());
    EXPECT_EQ(s->range_calls, 1);
    EXPECT_EQ(s->ranges[0], 1);  // kanji asked for
    EXPECT_EQ(s->graybin_calls, weak);
    EXPECT_EQ(gray_text_mode, 0);
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        const OcrCharResult& was = plain[i];
        const OcrCharResult& now = reranked[i];
        EXPECT_EQ(now.box.x1, was.box.x1);
        EXPECT_EQ(now.confidence, was.confidence);
        if (weak_kanji(was)) {
            EXPECT_EQ(now.candidates[0].code, 0x8AE1);
            EXPECT_EQ(now.candidates[0].distance, 150);
            EXPECT_EQ(now.candidates[1].code, was.candidates[1].code);  // beyond the classifier's answer
        } else {
            EXPECT_EQ(now.candidates[0].code, was.candidates[0].code);
            EXPECT_EQ(now.candidates[0].distance, was.candidates[0].distance);
        }
    }
    // The last character's grey window: its box cut from the grey page.
    EXPECT_GT(s->grey_width, 0);
    EXPECT_EQ(s->grey[0], 230);
}

TEST(GreyImages, BoxDownscaleAndGreyBytes) {
    struct Case {
        uint16_t in[4];
        uint32_t f;
        uint16_t out[4];
    } const cases[] = {
        {{7, 9, 7, 20}, 3, {7, 9, 7, 20}},    // one pixel wide: unchanged
        {{10, 4, 11, 9}, 3, {5, 2, 5, 4}},    // width 2, f 3: divided by 2
        {{30, 6, 59, 33}, 3, {10, 2, 19, 11}},  // wider than f: divided by f
        {{30, 6, 59, 33}, 0, {30, 6, 59, 33}},  // no divisor: unchanged
    };
    for (const Case& c : cases) {
        uint16_t box[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        char_box_downscale(box, c.f);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.out[i]) << c.in[0] << " " << i;
    }
    Picture pic(4, 3);
    pic.Set(1, 2, 30, 60, 91);
    uint8_t out[12];
    const int32_t window[4] = {1, 2, 2, 3};
    for (auto [type, want] : {std::pair{0, 60}, {1, 30}, {2, 60}, {3, 91}}) {
        ASSERT_EQ(dib_window_to_gray(out, pic.bytes.data(), type, window), 0);
        EXPECT_EQ(out[0], want) << type;
    }
    // An 8-bit picture through its palette, bottom-up, whole.
    std::vector<uint8_t> dib(40 + 256 * 4 + 4 * 2);
    plat::BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 3;
    h.biHeight = 2;
    h.biBitCount = 8;
    std::memcpy(dib.data(), &h, sizeof h);
    const uint8_t colour[4] = {90, 60, 30, 0};  // B, G, R
    std::memcpy(dib.data() + 40 + 4 * 7, colour, 4);
    dib[40 + 1024 + 4 + 2] = 7;  // storage row 1 is the top row
    ASSERT_EQ(dib_window_to_gray(out, dib.data(), 0, nullptr), 0);
    EXPECT_EQ(out[2], 60);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(dib_window_to_gray(out, dib.data(), 0, window), -1);  // window below the picture
}

}  // namespace
