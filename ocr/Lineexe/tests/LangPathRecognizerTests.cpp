// The language-path recogniser on lines drawn with FreeType and read with
// the dictionaries of the tree. Without a language model every re-decision
// finds no path: the lines keep the first reading, which must equal the
// default recogniser's, and nothing is counted. With the model's test
// double bound and answering, the model's choice becomes the reading.
#include "ocr/Lineexe/LangPathChoice.h"
#include "ocr/Lineexe/LangPathRecognizer.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/RecogniserWork.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Draw builds the image and the line chain, Args hands out raw pointers to them, a recogniser
// fills in the candidates, Texts reads those, and Free releases the arrays. Free has to come
// before the next Draw, which overwrites lines_ without releasing what the old lines held.
class LangPathLines : public ocrtest::RecogniserWork {
protected:
    // Two drawn lines stacked into one image, as the driver holds them.
    void Draw(const std::vector<std::u32string>& texts, int spacing = 12) {
        ocrtest::LineDrawer drawer;
        ASSERT_TRUE(drawer.ok());
        std::vector<ocrtest::DrawnLine> drawn;
        for (const auto& t : texts) drawn.push_back(drawer.Draw(t, 12, 300, false, spacing));
        width_ = 0, height_ = 0;
        // The widest line sets the width, rounded to whole bytes by its stride, and the heights
        // add up, so width_ / 8 is the exact row length of the stacked image.
        for (const auto& d : drawn) width_ = std::max(width_, d.Stride() * 8), height_ += d.height;
        image_.assign(static_cast<size_t>(width_ / 8) * height_, 0);
        int top = 0;
        lines_.assign(drawn.size(), TextLineNode{});
        for (size_t l = 0; l < drawn.size(); ++l) {
            const auto& d = drawn[l];
            // Rows are copied one at a time because a narrower line has a shorter stride than the
            // image; the rest of each row stays zero, which is blank.
            for (int y = 0; y < d.height; ++y)
                std::memcpy(&image_[static_cast<size_t>(top + y) * (width_ / 8)], &d.rows[static_cast<size_t>(y) * d.Stride()],
                            static_cast<size_t>(d.Stride()));
            TextLineNode& line = lines_[l];
            line = d.line;
            // Coordinates were relative to the line's own drawing, so they move down by the
            // heights of the lines above it.
            line.y1 = static_cast<int16_t>(line.y1 + top), line.y2 = static_cast<int16_t>(line.y2 + top);
            // The boxes are copied into a tracked allocation, since the drawn lines end with this
            // function and Free releases the array with OCR_FREE.
            line.chars = static_cast<CharBoxNode*>(OCR_CALLOC(d.boxes.size(), sizeof(CharBoxNode)));
            for (size_t i = 0; i < d.boxes.size(); ++i) {
                line.chars[i] = d.boxes[i];
                line.chars[i].y = static_cast<int16_t>(line.chars[i].y + top);
                // The chain is rebuilt within the new array, with null after the last box; the
                // copied pointers belonged to the drawn line.
                line.chars[i].next = i + 1 < d.boxes.size() ? &line.chars[i + 1] : nullptr;
            }
            line.count = static_cast<int16_t>(d.boxes.size());
            line.cands = nullptr;
            top += d.height;
        }
        // The lines are linked once the vector has its final size, so the next pointers stay
        // valid.
        for (size_t l = 0; l + 1 < lines_.size(); ++l) lines_[l].next = &lines_[l + 1];
    }
    LineRecogniserArgs Args() {
        // Resizing may move the buffer, so each recogniser call takes fresh Args instead of
        // reusing an earlier set.
        buffer_.assign(2 * static_cast<size_t>(std::max(width_, height_)), 0);
        return LineRecogniserArgs{lines_.data(), 1, image_.data(), width_, height_, 10, buffer_.data(), &status_,
                                  nullptr, 0, 0, 0, 0, nullptr, work_};
    }
    // Needs recognised lines, as it reads cands, which Draw leaves null. The cast to char is
    // enough because the texts drawn here are plain ASCII.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const TextLineNode& l : lines_) {
            std::string s;
            for (int c = 0; c < l.count; ++c) s += static_cast<char>(l.cands[c].pairs[0].code);
            out.push_back(s);
        }
        return out;
    }
    void Free() {
        for (TextLineNode& l : lines_) {
            OCR_FREE(l.chars);
            OCR_FREE(l.cands);
            // Clearing the pointers and the count keeps a second Free or a later Texts from
            // touching released memory.
            l.chars = nullptr;
            l.cands = nullptr;
            l.count = 0;
        }
    }

    std::vector<uint8_t> image_;
    std::vector<uint16_t> buffer_;
    std::vector<TextLineNode> lines_;
    int width_ = 0, height_ = 0;
    int status_ = -5;
};

TEST_F(LangPathLines, LinesTheLanguageModelDoesNotSettleKeepTheDefaultReading) {
    const std::vector<std::u32string> texts = {U"HEL47", U"AB12", U"XY9"};
    for (size_t n : {size_t{1}, size_t{3}}) {
        SCOPED_TRACE(n);
        Draw({texts.begin(), texts.begin() + static_cast<long>(n)});
        status_ = -5;
        ASSERT_GT(kdrec2_recognize_lines(Args()), 0);
        ASSERT_EQ(status_, REC_OK);
        // The default recogniser's reading is the reference; its texts are copied out before Free
        // releases the candidates.
        const std::vector<std::string> want = Texts();
        Free();
        for (uint32_t flag : {0u, 1u}) {
            // The lines are drawn again for each flag, because the previous run's arrays have been
            // freed.
            Draw({texts.begin(), texts.begin() + static_cast<long>(n)});
            LangPathParams params{};
            params.lang_model_flag = flag;
            // The starting 0x80 shows that the low byte is replaced: setting just the lowest bit
            // would leave 0x81, not the 1 expected below.
            params.second_option_word = 0x80;
            params.image = image_.data();
            params.image_width = static_cast<uint16_t>(width_);
            params.image_height = static_cast<uint16_t>(height_);
            status_ = -5;
            // The return value counts characters settled by the language model, so it is 0 here
            // even though the lines have been read.
            EXPECT_EQ(kdrec2_recognize_lines_lang_path(Args(), params), 0) << flag;
            EXPECT_EQ(status_, REC_OK);
            EXPECT_EQ(Texts(), want) << flag;
            EXPECT_EQ(params.second_option_word & 0xFF, 1u);  // set before each choice
            Free();
        }
    }
}

TEST_F(LangPathLines, TheLanguageModelsChoiceBecomesTheReadingAndIsCounted) {
    const std::string folder = KORVANE_OCR_DOUBLES_DIR;
    const plat::HMODULE lib = plat::LoadLibraryA((folder + "/Onxipq9alocrl.so").c_str());
    ASSERT_NE(lib, nullptr);
    // The double exports a function that selects how it answers, and the test uses it to switch
    // modes between runs.
    const auto answer = reinterpret_cast<void (*)(int)>(plat::GetProcAddress(lib, "LangDoubleAnswerFlagOne"));
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(lang_model_bind(folder.c_str(), "data", "more"), 0u);
    const std::vector<std::u32string> texts = {U"HEL47", U"AB12", U"XY9"};
    // Spacing 0 replaces the default 12 used in the test above, for the reference reading and for
    // both model runs.
    Draw(texts, 0);
    ASSERT_GT(kdrec2_recognize_lines(Args()), 0);
    ASSERT_EQ(status_, REC_OK);
    const std::vector<std::string> want = Texts();
    Free();
    // Mode 1: every path scores alike, so the cheapest path stays and each
    // line's characters are counted. Mode 2: the model prefers the fewest
    // characters, which a merged hypothesis gives.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        answer(mode);
        Draw(texts, 0);
        LangPathParams params{};
        params.lang_model_flag = 1;
        params.char_height = params.char_width = 50;  // 12 points at 300 dpi
        params.image = image_.data();
        params.image_width = static_cast<uint16_t>(width_);
        params.image_height = static_cast<uint16_t>(height_);
        status_ = -5;
        const int counted = kdrec2_recognize_lines_lang_path(Args(), params);
        EXPECT_EQ(status_, REC_OK);
        const std::vector<std::string> got = Texts();
        size_t total = 0, shorter = 0;
        for (size_t l = 0; l < got.size(); ++l) {
            total += got[l].size();
            // Merging hypotheses can shorten a line, but a choice must not give more characters
            // than the default reading.
            EXPECT_LE(got[l].size(), want[l].size()) << l;
            if (got[l].size() < want[l].size()) ++shorter;
        }
        // All lines are settled by the model in both modes, so the count equals the characters of
        // the final readings, merged ones included.
        EXPECT_EQ(counted, static_cast<int>(total));
        if (mode == 1) EXPECT_EQ(got, want);
        else EXPECT_GT(shorter, 0u);
        Free();
    }
    // This pointer leads into the loaded library, so the answer is reset before FreeLibrary.
    answer(0);
    EXPECT_EQ(lang_model_unbind(), 0u);
    plat::FreeLibrary(lib);
}

TEST_F(LangPathLines, ALineNeedingTooManyHypothesesEndsTheCall) {
    // One tall bar and 600 specks, where the default recogniser goes on.
    width_ = 8 + 600 * 6 + 16, height_ = 40;
    const int stride = width_ / 8;
    image_.assign(static_cast<size_t>(stride) * height_, 0);
    // Pixels are packed with the leftmost in the high bit: x = 10 falls in byte 1 with mask 0x80
    // >> 2 = 0x20.
    auto set = [&](int x, int y) { image_[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    for (int y = 4; y < 34; ++y)
        for (int x = 2; x < 6; ++x) set(x, y);
    lines_.assign(1, TextLineNode{});
    TextLineNode& line = lines_[0];
    line.dir = 1;
    line.count = 601;
    line.x1 = 2, line.y1 = 4, line.x2 = static_cast<int16_t>(width_ - 17), line.y2 = 33;
    line.chars = static_cast<CharBoxNode*>(OCR_CALLOC(601, sizeof(CharBoxNode)));
    line.chars[0].x = 2, line.chars[0].y = 4, line.chars[0].width = 4, line.chars[0].height = 30;
    for (int i = 0; i < 600; ++i) {
        // Specks are 3 pixels wide and start 6 apart, so blank columns separate them; the last one
        // covers x from 3604 to 3606.
        const int x0 = 10 + i * 6;
        for (int y = 30; y < 33; ++y)
            for (int x = x0; x < x0 + 3; ++x) set(x, y);
        CharBoxNode& b = line.chars[i + 1];
        b.x = static_cast<int16_t>(x0), b.y = 30, b.width = 3, b.height = 3;
    }
    // Links run from the bar through all the specks; box 600 keeps the null next that the zeroed
    // allocation gave it.
    for (int i = 0; i < 600; ++i) line.chars[i].next = &line.chars[i + 1];
    LangPathParams params{};
    params.lang_model_flag = 1;
    status_ = -5;
    EXPECT_EQ(kdrec2_recognize_lines_lang_path(Args(), params), 0);
    // The limit is reported through the status, while the return value is the same 0 as for lines
    // on which no path was chosen.
    EXPECT_EQ(status_, REC_LIMIT);
    Free();
}

}  // namespace
