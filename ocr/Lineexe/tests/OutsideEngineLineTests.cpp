// Lines through the outside engines, on lines drawn with FreeType: the test
// doubles of the engines cut their image at the columns without ink, so the
// boxes that come back must be the drawn ink boxes wherever the engine was
// handed the line (the ANKS engine the page and the line box, the
// alphanumeric engine an 8-bit copy with a margin). Without the engines the
// lines get unrecognised characters or keep what they held.
#include "ocr/Lineexe/OutsideEngineLines.h"

#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using W = uintptr_t;

// Two drawn lines, one above the other, in one 1-bit page; the line records
// and their characters come from the tracked allocator, as the line
// builders make them.
struct Page {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
    std::vector<std::vector<CharBoxNode>> truth;
    TextLineNode* lines = nullptr;

    Page(const std::u32string& a, const std::u32string& b) {
        ocrtest::LineDrawer drawer;
        const ocrtest::DrawnLine d[2] = {drawer.Draw(a, 12, 300), drawer.Draw(b, 12, 300)};
        width = std::max(d[0].width, d[1].width);
        height = d[0].height + d[1].height;
        const int stride = (width + 7) / 8;
        rows.assign(static_cast<size_t>(stride) * height, 0);
        lines = static_cast<TextLineNode*>(OCR_CALLOC(2, sizeof(TextLineNode)));
        int dy = 0;
        for (int i = 0; i < 2; ++i) {
            for (int y = 0; y < d[i].height; ++y)
                std::memcpy(&rows[static_cast<size_t>(y + dy) * stride], &d[i].rows[static_cast<size_t>(y) * d[i].Stride()],
                            static_cast<size_t>(d[i].Stride()));
            std::vector<CharBoxNode> boxes = d[i].boxes;
            for (CharBoxNode& c : boxes) c.y = static_cast<int16_t>(c.y + dy), c.next = c.prev = nullptr;
            TextLineNode& line = lines[i];
            line = d[i].line;
            line.next = i == 0 ? &lines[1] : nullptr;
            line.y1 = static_cast<int16_t>(line.y1 + dy), line.y2 = static_cast<int16_t>(line.y2 + dy);
            line.chars = static_cast<CharBoxNode*>(OCR_CALLOC(boxes.size(), sizeof(CharBoxNode)));
            std::copy(boxes.begin(), boxes.end(), line.chars);
            for (size_t k = 0; k < boxes.size(); ++k) {
                line.chars[k].next = k + 1 < boxes.size() ? &line.chars[k + 1] : nullptr;
                line.chars[k].prev = k ? &line.chars[k - 1] : nullptr;
            }
            line.cands = nullptr;
            truth.push_back(boxes);
            dy += d[i].height;
        }
    }
    ~Page() {
        for (int i = 0; i < 2; ++i) {
            OCR_FREE(lines[i].chars);
            OCR_FREE(lines[i].cands);
        }
        OCR_FREE(lines);
    }
    LineRecogniserArgs Args(int* status, RecognitionWork* work) {
        return LineRecogniserArgs{lines, 1, rows.data(), width, height, kLineCandidates, nullptr, status, nullptr,
                                  0, 0, 0, 0, nullptr, work};
    }
};

void ExpectBoxes(const TextLineNode& line, const std::vector<CharBoxNode>& truth, const char* what) {
    ASSERT_EQ(line.count, static_cast<int>(truth.size())) << what;
    for (size_t k = 0; k < truth.size(); ++k) {
        const CharBoxNode& c = line.chars[k];
        EXPECT_EQ(c.x, truth[k].x) << what << k;
        EXPECT_EQ(c.y, truth[k].y) << what << k;
        EXPECT_EQ(c.width, truth[k].width) << what << k;
        EXPECT_EQ(c.height, truth[k].height) << what << k;
        EXPECT_EQ(c.next, k + 1 < truth.size() ? &line.chars[k + 1] : nullptr);
        EXPECT_EQ(c.prev, k ? &line.chars[k - 1] : nullptr);
    }
}

const CandidatePair* Cands(const TextLineNode& line, int k) { return line.cands[k].pairs; }

// A double put into the process by its path, as a library found by the
// normal search would be: binding by name then takes it.
struct Double {
    plat::HMODULE module;
    explicit Double(const char* file)
        : module(plat::LoadLibraryA(std::string(KORVANE_OCR_LINE_DOUBLES_DIR "/").append(file).c_str())) {}
    ~Double() {
        if (module) plat::FreeLibrary(module);
    }
    template <typename F>
    F Entry(const char* name) const {
        return reinterpret_cast<F>(plat::GetProcAddress(module, name));
    }
};

class OutsideEngines : public testing::Test {
protected:
    void SetUp() override {
        saved_ = code_page_bits;
        work_.global = &global_;
        global_.category_word = 0x0380;
    }
    void TearDown() override {
        engine_param_reset_all();
        code_page_bits = kCodePageAscii;
        alnum_end();
        anks_end();
        code_page_bits = saved_;
    }
    GlobalData global_{};
    RecognitionWork work_{};
    uint32_t saved_ = 0;
};

TEST_F(OutsideEngines, WithoutTheEnginesLinesGetUnrecognisedCharactersOrKeepTheirOwn) {
    Page page(U"Hello", U"World");
    int status = -7;
    // The ANKS engine answers nothing: one unrecognised character per box.
    EXPECT_EQ(kdrec2_recognize_lines_anks(page.Args(&status, &work_)), 10);
    EXPECT_EQ(status, REC_LIMIT);
    for (int i = 0; i < 2; ++i) {
        ExpectBoxes(page.lines[i], page.truth[i], "anks");
        for (int k = 0; k < page.lines[i].count; ++k) {
            EXPECT_EQ(Cands(page.lines[i], k)[0].code, CODE_NONE);
            EXPECT_EQ(Cands(page.lines[i], k)[0].dist, 0xFFFF);
            EXPECT_EQ(Cands(page.lines[i], k)[1].code, 0);
        }
    }
    // The alphanumeric engine answers -1: the lines keep what they hold.
    code_page_bits = kCodePageAscii;
    status = -7;
    EXPECT_EQ(kdrec2_recognize_lines_cenparmi(page.Args(&status, &work_)), 10);
    EXPECT_EQ(status, REC_LIMIT);
    ExpectBoxes(page.lines[0], page.truth[0], "alnum");
    EXPECT_EQ(Cands(page.lines[0], 0)[0].code, CODE_NONE);
    // So does the lexicon.
    EXPECT_EQ(online_lexicon_line(&page.lines[1], kLineCandidates), REC_LIMIT);
    ExpectBoxes(page.lines[1], page.truth[1], "lexicon");

    // A list that is not a line record is not read; the status stays.
    auto* small = static_cast<TextLineNode*>(OCR_MALLOC(8));
    LineRecogniserArgs args = page.Args(&status, &work_);
    args.lines = small;
    status = 42;
    EXPECT_EQ(kdrec2_recognize_lines_anks(args), 0);
    EXPECT_EQ(kdrec2_recognize_lines_cenparmi(args), 0);
    EXPECT_EQ(status, 42);
    OCR_FREE(small);
}

TEST_F(OutsideEngines, AnksLinesTakeTheEnginesBoxesFramesAndFirstThreeCandidates) {
    Double lib("ANKSEngine.so");
    ASSERT_NE(lib.module, nullptr);
    ASSERT_EQ(anks_bind("../DicAnks"), 0u);
    auto silent = lib.Entry<void (*)(int)>("AnksLineDoubleSetSilentCall");
    auto last = lib.Entry<void (*)(W*)>("AnksLineDoubleLast");
    auto frees = lib.Entry<int (*)()>("AnksLineDoubleFrees");
    ASSERT_TRUE(silent && last && frees);
    engine_param_set("DeslantByANKS", "true");
    Page page(U"Kerning", U"Wax");
    silent(2);  // the second line: nothing
    const int freed = frees();
    int status = -7;
    EXPECT_EQ(kdrec2_recognize_lines_anks(page.Args(&status, &work_)), 7 + 3);
    EXPECT_EQ(status, REC_LIMIT);  // the last line's status
    EXPECT_EQ(frees(), freed + 2);  // every result released
    W seen[3];
    last(seen);
    EXPECT_EQ(seen[0], 0x0380u);
    EXPECT_EQ(seen[1], 0u);
    EXPECT_EQ(seen[2], 1u);
    const TextLineNode& line = page.lines[0];
    ExpectBoxes(line, page.truth[0], "anks");
    for (int k = 0; k < line.count; ++k) {
        const CharBoxNode& c = line.chars[k];
        EXPECT_EQ(c.fx1, c.x - 1);
        EXPECT_EQ(c.fy1, c.y - 1);
        EXPECT_EQ(c.fx2, c.x + c.width);
        EXPECT_EQ(c.fy2, c.y + c.height);
        const CandidatePair* p = Cands(line, k);
        EXPECT_EQ(p[0].code, 'a' + k);
        EXPECT_EQ(p[0].dist, 10 + k);
        EXPECT_EQ(p[2].code, 'c');
        EXPECT_EQ(p[3].code, 0);  // only three pairs are read
    }
    ExpectBoxes(page.lines[1], page.truth[1], "silent");
    EXPECT_EQ(Cands(page.lines[1], 2)[0].code, CODE_NONE);
    // Both lines recognised: REC_OK.
    silent(0);
    EXPECT_EQ(kdrec2_recognize_lines_anks(page.Args(&status, &work_)), 10);
    EXPECT_EQ(status, REC_OK);
    ExpectBoxes(page.lines[1], page.truth[1], "second");
}

class AlnumEngine : public OutsideEngines {
protected:
    void SetUp() override {
        OutsideEngines::SetUp();
        code_page_bits = kCodePageAscii;
        ASSERT_NE(engine_.module, nullptr);
        ASSERT_NE(lexicon_.module, nullptr);
        ASSERT_GE(alnum_bind(), 0);
        set_ = engine_.Entry<void (*)(const char*, int)>("AlnumLineDoubleSet");
        frees_ = engine_.Entry<int (*)()>("AlnumLineDoubleFrees");
        mode_ = lexicon_.Entry<void (*)(int)>("LexiconDoubleSetMode");
        text_ = lexicon_.Entry<const char* (*)()>("LexiconDoubleLastText");
        calls_ = lexicon_.Entry<int (*)()>("LexiconDoubleCalls");
        ASSERT_TRUE(set_ && frees_ && mode_ && text_ && calls_);
        mode_(0);
    }
    Double engine_{"AlphaNumericRecogEngine.so"}, lexicon_{"OnlineLexicon.so"};
    void (*set_)(const char*, int) = nullptr;
    int (*frees_)() = nullptr;
    void (*mode_)(int) = nullptr;
    const char* (*text_)() = nullptr;
    int (*calls_)() = nullptr;
};

TEST_F(AlnumEngine, LinesGoThroughAnEightBitCopyAndComeBackAtTheirPlace) {
    Page page(U"Hello", U"World");
    set_("Hel1o", 0);
    engine_param_set("CenparmiClassifierType", "3");
    const int freed = frees_();
    int status = -7;
    EXPECT_EQ(kdrec2_recognize_lines_cenparmi(page.Args(&status, &work_)), 10);
    EXPECT_EQ(status, REC_OK);
    EXPECT_EQ(engine_.Entry<int (*)()>("AlnumLineDoubleType")(), 3);
    EXPECT_EQ(frees_(), freed + 4);  // records and auxiliary output of both lines
    for (int i = 0; i < 2; ++i) {
        const TextLineNode& line = page.lines[i];
        ExpectBoxes(line, page.truth[i], "alnum");
        for (int k = 0; k < line.count; ++k) {
            const CharBoxNode& c = line.chars[k];
            EXPECT_EQ(c.fx1, c.x);
            EXPECT_EQ(c.fx2, c.x + c.width);  // one past the box
            EXPECT_EQ(c.fy2, c.y + c.height);
            EXPECT_EQ(Cands(line, k)[0].code, "Hel1o"[k]);
            EXPECT_EQ(Cands(line, k)[0].dist, 25 * (k + 1));  // 100 x the score
            EXPECT_EQ(Cands(line, k)[1].code, 0);
        }
    }
    // A negative answer: REC_LIMIT, the lines keep what they hold.
    set_("xxxxx", -3);
    EXPECT_EQ(kdrec2_recognize_lines_cenparmi(page.Args(&status, &work_)), 10);
    EXPECT_EQ(status, REC_LIMIT);
    EXPECT_EQ(Cands(page.lines[0], 0)[0].code, 'H');
}

TEST_F(AlnumEngine, TheOnlineLexiconReadsTheLineWithItsLikelyLetters) {
    engine_param_set("UseOnlineLexicon", "true");
    engine_param_set("OnlineLexiconLngSubsToRun", "5");
    Page page(U"Hello", U"Wor");
    set_("He1lo", 0);
    int status = -7;
    const int freed = frees_();
    EXPECT_EQ(kdrec2_recognize_lines_cenparmi(page.Args(&status, &work_)), 8);
    EXPECT_EQ(status, REC_OK);
    EXPECT_EQ(frees_(), freed + 4);  // the engine's records went back to it
    EXPECT_STREQ(text_(), "He1");    // the last line: a 1 at its end stays
    W params[2];
    lexicon_.Entry<void (*)(W*)>("LexiconDoubleLastParams")(params);
    EXPECT_EQ(params[0], 5u);
    EXPECT_EQ(params[1], 1u);
    std::string first;
    for (int k = 0; k < page.lines[0].count; ++k) first += static_cast<char>(Cands(page.lines[0], k)[0].code);
    EXPECT_EQ(first, "Hello");  // a 1 between small letters read as l
    ExpectBoxes(page.lines[0], page.truth[0], "lexicon");

    // A lexicon that fails leaves the line as it was.
    mode_(1);
    EXPECT_EQ(kdrec2_recognize_lines_cenparmi(page.Args(&status, &work_)), 8);
    EXPECT_EQ(status, REC_LIMIT);
    EXPECT_EQ(Cands(page.lines[0], 1)[0].code, 'e');
    // So does one that answers no character.
    mode_(2);
    EXPECT_EQ(online_lexicon_line(&page.lines[0], kLineCandidates), REC_LIMIT);
    EXPECT_EQ(page.lines[0].count, 5);
    EXPECT_EQ(Cands(page.lines[0], 1)[0].code, 'e');
}

TEST_F(AlnumEngine, TheLexiconRebuildsARecognisedLineAndSkipsLongOnes) {
    Page page(U"aIbI1x1Y", U"ab");
    const char* codes = "aIbI1x1Y";
    auto* cands = static_cast<CandidateNode*>(OCR_CALLOC(page.lines[0].count, sizeof(CandidateNode)));
    for (int k = 0; k < page.lines[0].count; ++k) cands[k].pairs[0] = {static_cast<uint16_t>(codes[k]), 300};
    page.lines[0].cands = cands;
    ASSERT_EQ(page.lines[0].count, 8);
    EXPECT_EQ(online_lexicon_line(&page.lines[0], kLineCandidates), REC_OK);
    EXPECT_STREQ(text_(), "albl1x1Y");  // I after a letter beside a small one; 1 only between small ones
    ExpectBoxes(page.lines[0], page.truth[0], "rebuilt");
    const CharBoxNode& c = page.lines[0].chars[0];
    EXPECT_EQ(c.fx2, c.x + c.width);
    EXPECT_EQ(Cands(page.lines[0], 0)[0].dist, 0xFFFF);  // the line's own score, -1, is no distance

    // 1000 characters or more: the lexicon is not asked.
    TextLineNode& line = page.lines[1];
    OCR_FREE(line.chars);
    line.count = 1000;
    line.chars = static_cast<CharBoxNode*>(OCR_CALLOC(1000, sizeof(CharBoxNode)));
    line.cands = static_cast<CandidateNode*>(OCR_CALLOC(1000, sizeof(CandidateNode)));
    for (int k = 0; k < 1000; ++k) line.cands[k].pairs[0] = {'a', 100};
    const int calls = calls_();
    EXPECT_EQ(online_lexicon_line(&line, kLineCandidates), REC_LIMIT);
    EXPECT_EQ(calls_(), calls);
    EXPECT_EQ(line.count, 1000);
    EXPECT_EQ(line.cands[999].pairs[0].code, 'a');
}

}  // namespace
