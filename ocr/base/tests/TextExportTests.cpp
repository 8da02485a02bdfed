// The text exports through the engine library loaded from the tree, on
// 1-bit pages drawn here: the driver's codes around its stages, and the
// result a recognised page leaves pending.
#include "ocr/base/OcrRecords.h"
#include "ocr/base/tests/DictionaryFiles.h"
#include "ocr/base/tests/OrientocrLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ocrtest::DictionaryFolder;
using ocrtest::Orientocr;

using ProgressFn = int (*)(int, void*);
using Text3Fn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, ProgressFn, OcrTextCounts*, const uint16_t*,
                             uint32_t);
using TextFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, ProgressFn, OcrTextCounts*);
using ResultFn = uint32_t (*)(OcrResultSet*);
using EvalFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, ProgressFn, void*);
using BigramFn = uint32_t (*)(const char*, const char*, uint32_t);
using SizeFn = uint32_t (*)();

// A page of rows x (row_bytes x 8) pixels with black boxes.
struct Page {
    int row_bytes, rows;
    std::vector<uint8_t> bits;
    std::vector<OcrBox> exclusions;
    Page(int width, int height) : row_bytes((width + 31) / 32 * 4), rows(height), bits(row_bytes * height) {}
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) bits[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    // A row of glyph-like blobs (a bar and a dot each) at the given size.
    void Text(int x, int y, int count, int size) {
        for (int i = 0; i < count; ++i) {
            const int gx = x + i * size * 3 / 2;
            Fill(gx, y, gx + size / 5, y + size - 1);
            Fill(gx + size / 2, y + size / 3, gx + size - 1, y + size / 3 + size / 5);
        }
    }
    OcrBitImage Image(int x1, int y1, int x2, int y2) const {
        return {300u | static_cast<uint32_t>(row_bytes) << 16,
                static_cast<uint32_t>(rows),
                bits.data(),
                static_cast<uint32_t>(x1 | y1 << 16),
                static_cast<uint32_t>(x2 | y2 << 16),
                exclusions.data(),
                static_cast<uint32_t>(exclusions.size())};
    }
    OcrBitImage Whole() const { return Image(0, 0, row_bytes * 8 - 1, rows - 1); }
};

struct Engine {
    Orientocr e;
    DictionaryFolder dic;
    Text3Fn text3 = e.Entry<Text3Fn>("yobl_ocr_text3");
    Text3Fn text3Auto = e.Entry<Text3Fn>("yobl_ocr_text3_auto_orientation");
    TextFn text = e.Entry<TextFn>("yobl_ocr_text");
    ResultFn result = e.Entry<ResultFn>("yobl_ocr_result");
    EvalFn eval = e.Entry<EvalFn>("yobl_ocr_eval_text");
    BigramFn initBigram = e.Entry<BigramFn>("yobl_ocr_init_bigram");
    SizeFn searchSize = e.Entry<SizeFn>("yobl_ocr_get_searchword_size");
    explicit Engine(bool reduction = true) {
        const auto& p = dic.paths;
        start = e.init(reduction ? p[0].c_str() : nullptr, p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(),
                       p[5].c_str(), p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
    }
    uint32_t start;
    // Nothing is pending after a failed or stopped recognition.
    void ExpectNothingPending() const {
        OcrCharResult chars[4];
        OcrResultSet set{nullptr, 0, chars, 4, nullptr, 0, nullptr, 0};
        EXPECT_EQ(result(&set), 0x20003u);
        EXPECT_EQ(set.char_count, 0u);
    }
};

constexpr uint32_t kCategory = 0x0201FFFF;  // the orientation plug-in's word

TEST(OcrTextExports, ArgumentsAreCheckedWithTheirCodes) {
    Engine x;
    ASSERT_EQ(x.start, 0u);
    ASSERT_NE(x.text3, nullptr);
    ASSERT_NE(x.text3Auto, nullptr);
    ASSERT_NE(x.text, nullptr);
    Page page(256, 64);
    page.Text(8, 8, 6, 24);
    OcrTextCounts counts{1, 2, 3};
    const uint16_t list[] = {0x8250};
    const struct {
        const char* name;
        OcrBitImage image;
        uint32_t mode, category;
        bool with_counts, with_list;
        uint32_t want;
    } cases[] = {
        {"no counts", page.Whole(), 0, kCategory, false, false, 0x20002},
        {"past the width", page.Image(0, 0, 256, 63), 0, kCategory, true, false, 0x20009},
        {"past the rows", page.Image(0, 0, 255, 64), 0, kCategory, true, false, 0x20009},
        {"one column", page.Image(5, 0, 5, 63), 0, kCategory, true, false, 0x20003},
        {"mode 3", page.Whole(), 3, kCategory, true, false, 0x2000A},
        {"no dictionary", page.Whole(), 0, 0xFFFF, true, false, 0x2000B},
        {"no category", page.Whole(), 0, 0x10000, true, false, 0x2000C},
        {"list only", page.Whole(), 0, 0x10000, true, true, 0},
    };
    for (const auto& c : cases) {
        for (Text3Fn f : {x.text3, x.text3Auto}) {
            counts = {1, 2, 3};
            EXPECT_EQ(f(c.image, c.mode, c.category, 0, nullptr, c.with_counts ? &counts : nullptr,
                        c.with_list ? list : nullptr, c.with_list ? 1 : 0),
                      c.want)
                << c.name;
        }
    }
    counts = {1, 2, 3};
    EXPECT_EQ(x.text(page.Image(0, 0, 255, 64), 0, kCategory, 0, nullptr, &counts), 0x20009u);
    // Counts without their lists are refused as the other missing pointers
    // are: five exclusion boxes that are not there, a list of 100 codes that
    // is not there.
    OcrBitImage counted = page.Whole();
    counted.exclusions = nullptr;
    counted.exclusion_count = 5;
    for (Text3Fn f : {x.text3, x.text3Auto}) {
        EXPECT_EQ(f(counted, 0, kCategory, 0, nullptr, &counts, nullptr, 0), 0x20002u);
        EXPECT_EQ(f(page.Whole(), 0, kCategory, 0, nullptr, &counts, nullptr, 100), 0x20002u);
    }
    EXPECT_EQ(x.text(counted, 0, kCategory, 0, nullptr, &counts), 0x20002u);
}

// The extended text export reads a page as yobl_ocr_text3 does; a grey
// image changes nothing for characters outside the kanji range; its single
// lines are horizontal whatever the text mode.
TEST(OcrTextExports, TheExtendedTextExportReadsLikeText3) {
    using TextExFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, ProgressFn, const void*, uint32_t,
                                  OcrTextCounts*);
    Engine x;
    ASSERT_EQ(x.start, 0u);
    auto textEx = x.e.Entry<TextExFn>("yobl_ocr_text_ex");
    ASSERT_NE(textEx, nullptr);
    Page page(300, 80);
    page.Text(10, 20, 8, 28);
    const auto codes = [&x](OcrTextCounts counts) {
        std::vector<uint16_t> out(counts.chars_lines & 0xFFFF);
        std::vector<OcrCharResult> chars(out.size() + 1);
        OcrResultSet set{nullptr, 0, chars.data(), static_cast<uint32_t>(chars.size()), nullptr, 0, nullptr, 0};
        EXPECT_EQ(x.result(&set), 0u);
        for (size_t i = 0; i < out.size(); ++i) out[i] = chars[i].candidates[0].code;
        return out;
    };
    OcrTextCounts plain{}, extended{}, grey{};
    ASSERT_EQ(x.text3(page.Whole(), 0, kCategory, 0, nullptr, &plain, nullptr, 0), 0u);
    const auto expected = codes(plain);
    ASSERT_EQ(textEx(page.Whole(), 0, kCategory, 0, nullptr, nullptr, 0, &extended), 0u);
    EXPECT_EQ(codes(extended), expected);
    const uint32_t greyImage[8] = {};
    ASSERT_EQ(textEx(page.Whole(), 0, kCategory, 0, nullptr, greyImage, 1, &grey), 0u);
    EXPECT_EQ(codes(grey), expected);
    OcrTextCounts counts{};
    EXPECT_EQ(x.text3(page.Whole(), 2, kCategory | 0x00200000, 0, nullptr, &counts, nullptr, 0), 0x3000Au);
    EXPECT_EQ(textEx(page.Whole(), 2, kCategory | 0x00200000, 0, nullptr, nullptr, 0, &counts), 0u);
    EXPECT_FALSE(codes(counts).empty());
    EXPECT_EQ(textEx(page.Whole(), 3, kCategory, 0, nullptr, nullptr, 0, &counts), 0x2000Au);
}

TEST(OcrTextExports, BlankPagesRecognisersAndCallbackStops) {
    Engine x;
    ASSERT_EQ(x.start, 0u);
    Page blank(300, 80);
    OcrTextCounts counts{1, 2, 3};
    // No component: no dominant size.
    EXPECT_EQ(x.text3Auto(blank.Whole(), 0, kCategory, 0, nullptr, &counts, nullptr, 0), 0x30008u);
    EXPECT_EQ(counts.chars_lines, 0u);
    x.ExpectNothingPending();

    // Text runs through the line stages and the recogniser: the result is
    // pending with its counts until it is taken.
    Page page(300, 80);
    page.Text(10, 20, 8, 28);
    for (uint32_t mode : {0u, 1u, 2u}) {
        counts = {1, 2, 3};
        EXPECT_EQ(x.text3Auto(page.Whole(), mode, kCategory, 0, nullptr, &counts, nullptr, 0), 0u) << mode;
        EXPECT_GT(counts.chars_lines & 0xFFFF, 1u) << mode;
        OcrCharResult chars[256];
        OcrResultSet set{nullptr, 0, chars, 256, nullptr, 0, nullptr, 0};
        EXPECT_EQ(x.result(&set), 0u);

        EXPECT_EQ(set.char_count, counts.chars_lines & 0xFFFF);
        EXPECT_EQ(chars[set.char_count - 1].candidates[0].code, kOcrCodeEnd);
        // Bars and dots are no characters: every recognised piece is rejected.
        for (uint32_t i = 0; i + 1 < set.char_count; ++i) {
            const uint16_t code = chars[i].candidates[0].code;
            EXPECT_TRUE(code == 0xFFFD || code == kOcrCodeLineEnd || code == kOcrCodeSpaceFull) << code;
        }
        x.ExpectNothingPending();
    }
    EXPECT_EQ(x.text(page.Whole(), 0x00200000, kCategory, 0, nullptr, &counts), 0u);

    // A stop at the first poll is no failure and leaves nothing.
    static int polls;
    polls = 0;
    ProgressFn stop = [](int, void*) {
        ++polls;
        return 0;
    };
    counts = {1, 2, 3};
    EXPECT_EQ(x.text3(page.Whole(), 0, kCategory, 0, stop, &counts, nullptr, 0), 0u);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(counts.line_ends_direction | counts.chars_lines | counts.marks_blocks, 0u);
    x.ExpectNothingPending();
    // A callback that goes on is polled three times; lines of rejected
    // pieces only are not reported to it.
    static int reported;
    reported = 0;
    ProgressFn go = [](int n, void*) {
        ++polls;
        reported += n;
        return 1;
    };
    EXPECT_EQ(x.text3(page.Whole(), 0, kCategory, 0, go, &counts, nullptr, 0), 0u);
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(reported, 0);
}

TEST(OcrTextExports, ExclusionBoxesAreErasedInACopy) {
    Engine x;
    ASSERT_EQ(x.start, 0u);
    Page page(200, 60);
    page.Text(20, 20, 4, 20);
    page.Fill(150, 59, 160, 59);  // ink on the last row
    const std::vector<uint8_t> before = page.bits;
    OcrTextCounts counts{};
    // Region from an unaligned x1 down to the last row; the boxes cover all ink.
    page.exclusions = {{13, 10, 140, 45}, {145, 50, 170, 59}};
    EXPECT_EQ(x.text3(page.Image(13, 10, 199, 59), 0, kCategory, 0, nullptr, &counts, nullptr, 0), 0x30008u);
    EXPECT_EQ(page.bits, before);  // the caller's page is untouched
    page.exclusions = {{13, 10, 140, 45}};
    EXPECT_EQ(x.text3(page.Image(13, 10, 199, 59), 0, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
    EXPECT_EQ(page.bits, before);
    // A box outside the region is refused.
    page.exclusions = {{0, 0, 5, 5}};
    EXPECT_EQ(x.text3(page.Image(13, 10, 199, 59), 0, kCategory, 0, nullptr, &counts, nullptr, 0), 0x20009u);
}

TEST(OcrTextExports, MissingReductionTable) {
    Engine x(false);
    ASSERT_EQ(x.start, 0u);
    Page page(200, 60);
    page.Text(20, 20, 4, 20);
    OcrTextCounts counts{};
    EXPECT_EQ(x.text3(page.Whole(), 0, kCategory, 0, nullptr, &counts, nullptr, 0), 0x20006u);
    // Both stages off: nothing to look up, the page is still cut into lines.
    EXPECT_EQ(x.text3(page.Whole(), 0, kCategory | 0x30000000, 0, nullptr, &counts, nullptr, 0), 0u);
    EXPECT_GT(counts.chars_lines & 0xFFFF, 1u);
}

TEST(OcrTextExports, EvaluationBigramAndSearchExports) {
    Engine x;
    ASSERT_EQ(x.start, 0u);
    ASSERT_NE(x.eval, nullptr);
    ASSERT_NE(x.initBigram, nullptr);
    ASSERT_NE(x.searchSize, nullptr);
    Page blank(200, 60);
    struct {
        uint16_t x1, y1, x2, y2;
        uint8_t direction;
        int32_t line_count;
        void* lines;
    } evaluation{};
    EXPECT_EQ(x.eval(blank.Whole(), 0, kCategory, 0, nullptr, &evaluation), 0x30008u);
    // The region is checked against the page before anything is read.
    EXPECT_EQ(x.eval(blank.Image(0, 0, 199, 60), 0, kCategory, 0, nullptr, &evaluation), 0x20009u);
    EXPECT_EQ(x.eval(blank.Image(0, 0, 199, 4000), 0, kCategory, 0, nullptr, &evaluation), 0x20009u);
    EXPECT_EQ(x.eval(blank.Image(0, 0, 224, 59), 0, kCategory, 0, nullptr, &evaluation), 0x20009u);
    OcrBitImage counted = blank.Whole();
    counted.exclusions = nullptr;
    counted.exclusion_count = 5;
    EXPECT_EQ(x.eval(counted, 0, kCategory, 0, nullptr, &evaluation), 0x20002u);
    EXPECT_EQ(evaluation.lines, nullptr);
    Page page(200, 60);
    page.Text(20, 20, 4, 20);
    // The record takes one rated line per text line, each with its hypotheses
    // (the path's first); the caller frees them (the run-time heap here).
    struct Rating {
        int16_t x1, y1, x2, y2;
        int32_t values[3];
        void* detail;
    };
    EXPECT_EQ(x.eval(page.Whole(), 0, kCategory, 0, nullptr, &evaluation), 0u);
    ASSERT_NE(evaluation.lines, nullptr);
    ASSERT_EQ(evaluation.line_count, 1);
    auto* rating = static_cast<Rating*>(evaluation.lines);
    EXPECT_EQ(evaluation.direction, 1);
    EXPECT_GE(rating[0].values[0], 4);  // the four blobs, or their pieces
    EXPECT_GE(rating[0].values[1], rating[0].values[0]);
    EXPECT_GT(rating[0].values[2], 0);
    EXPECT_LE(rating[0].values[2], rating[0].values[0]);
    EXPECT_NE(rating[0].detail, nullptr);
    EXPECT_LE(rating[0].x1, 20);
    EXPECT_GE(rating[0].x2, 20 + 3 * 30 + 19);
    std::free(rating[0].detail);
    std::free(evaluation.lines);
    // Shift_JIS: the forward table's path is required.
    EXPECT_EQ(x.initBigram(nullptr, nullptr, 0), 0x20002u);
    EXPECT_EQ(x.initBigram((x.dic.dir + "/none.bpr").c_str(), nullptr, 0), 0x20004u);
    EXPECT_EQ(x.searchSize(), 0u);
}

// The alphanumeric engine is optional and not in the package: an ASCII page
// goes to it only when it is in the process; without it the engine's own
// recognisers read the page, whatever UseCenparmiEngine says.
TEST(OcrTextExports, AsciiPagesGoToTheAlphanumericEngineOnlyWhenItIsThere) {
    Orientocr e;
    DictionaryFolder dic;
    const auto& p = dic.paths;
    auto startAscii = [&] {
        return e.initGlobalization(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(),
                                   p[5].c_str(), p[6].c_str(), p[7].c_str(), nullptr, nullptr, "ASCII", nullptr);
    };
    const auto text3 = e.Entry<Text3Fn>("yobl_ocr_text3");
    ASSERT_NE(text3, nullptr);
    Page page(300, 80);
    page.Text(10, 20, 8, 28);
    struct Outcome {
        uint32_t status;
        OcrTextCounts counts;
    };
    // UseCenparmiEngine as given (null: its default, true).
    auto recognise = [&](const char* use_engine) {
        EXPECT_EQ(e.setParam("UseCenparmiEngine", use_engine), 0u);
        Outcome o{0, {}};
        o.status = text3(page.Whole(), 0, kCategory, 0, nullptr, &o.counts, nullptr, 0);
        return o;
    };

    ASSERT_EQ(startAscii(), 0u);
    const Outcome own = recognise("false");
    EXPECT_EQ(own.status, 0u);
    for (const char* use_engine : {static_cast<const char*>(nullptr), "true"}) {
        const Outcome o = recognise(use_engine);
        EXPECT_EQ(o.status, own.status) << (use_engine ? use_engine : "default");
        EXPECT_EQ(std::memcmp(&o.counts, &own.counts, sizeof(OcrTextCounts)), 0);
    }
    ASSERT_EQ(e.end(), 0u);

    // In the process, as the normal library search would find it: the engine
    // takes the lines. The double answers no character, so nothing is found.
    const std::string doubles = KORVANE_OCR_DOUBLES_DIR;
    plat::HMODULE engine = plat::LoadLibraryA((doubles + "/AlphaNumericRecogEngine.so").c_str());
    plat::HMODULE lexicon = plat::LoadLibraryA((doubles + "/OnlineLexicon.so").c_str());
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(lexicon, nullptr);
    ASSERT_EQ(startAscii(), 0u);
    EXPECT_EQ(recognise(nullptr).status, 0x30008u);
    EXPECT_EQ(recognise("false").status, own.status);
    EXPECT_EQ(e.end(), 0u);
    plat::FreeLibrary(lexicon);
    plat::FreeLibrary(engine);
}

}  // namespace
