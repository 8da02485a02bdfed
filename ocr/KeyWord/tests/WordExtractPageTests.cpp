// Word extraction on a page recognised by the started engine from a form
// drawn with FreeType in a face the dictionary builder never saw (DejaVu
// Serif, 12 points, 300 dpi): two labels and their values. Through the
// export, a whole-area data word over each value's area reads the drawn
// value (most of its characters, in order) and its box lies on the value's
// ink; an area between the rows gives no word.
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLatin = 0x00010380;  // half-width digits and letters
const char32_t* const kWords[2][2] = {{U"TOTAL", U"2026"}, {U"NAME", U"KORVANE"}};
const char* const kTruth[2] = {"2026", "KORVANE"};
constexpr int kLabelX = 160, kValueX = 660, kRowY[2] = {480, 720};

using ocrtest::Matched;


void* Word(uintptr_t v) { return reinterpret_cast<void*>(v); }
uint32_t Pack(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

class WordExtractPage : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        std::string face = KORVANE_TEST_FONT_DIR;
        face += "/DejaVuSerif.ttf";
        const ocrtest::PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        page_.width = 1200, page_.height = 1000, page_.dpi = 300;
        page_.row_bytes = (page_.width + 31) / 32 * 4;
        page_.bits.assign(static_cast<size_t>(page_.row_bytes) * page_.height, 0);
        for (int r = 0; r < 2; ++r) {
            Blit(drawer.Draw({kWords[r][0]}, 12, 300, false), kLabelX, kRowY[r], nullptr);
            Blit(drawer.Draw({kWords[r][1]}, 12, 300, false), kValueX, kRowY[r], &ink_[r]);
        }
        dib_ = ocrtest::PageDib(page_);
        options_.size = sizeof options_;
        options_.categories = kLatin;
        options_.direction = 4;
        options_.flags = 15;
        record_ = ColorPageRecord{0, dib_.data(), 300, 0, 1199u | 999u << 16, nullptr, 0};
        const ColorRecognitionInput input{&record_, {0, 0}};
        ASSERT_EQ(yobl_ocr_segment_color_recognition(&input, reinterpret_cast<const uint32_t*>(&options_), &doc_), 0u);
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override { yobl_ocr_free_document_structure(doc_, nullptr); }
    void Blit(const ocrtest::DrawnPage& src, int dx, int dy, ocrtest::InkBox* ink) {
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                if (src.bits[static_cast<size_t>(y) * src.row_bytes + x / 8] & (0x80 >> (x % 8))) {
                    page_.Set(x + dx, y + dy);
                    if (ink) ink->Add(x + dx, y + dy);
                }
    }

    ocrtest::DrawnPage page_;
    ocrtest::InkBox ink_[2];
    std::vector<uint8_t> dib_;
    ColorPageRecord record_{};
    DocumentOptions options_{};
    DocumentStructure* doc_ = nullptr;
};

TEST_F(WordExtractPage, AWholeAreaDataWordReadsTheDrawnValue) {
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(kTruth[r]);
        DataExtractInfo data{};
        data.mode = 1;
        const uint32_t c1 = Pack(kValueX - 40, kRowY[r] - 40), c2 = Pack(1180, kRowY[r] + 150);
        ASSERT_EQ(yobl_ocr_extract_data(Word(300), Word(c1), Word(c2), nullptr, Word(0), doc_, &data), 0u);
        ASSERT_EQ(data.word_count, 1);
        const ExtractedWord& w = data.words[0];
        std::string read;
        for (int32_t i = 0; i < w.char_count; ++i) {
            const uint16_t code = static_cast<const DocChar*>(w.chars[i])->result[0];
            if (code < 0x80) read += static_cast<char>(code);
        }
        // Held-out face: most characters read, in order, nothing of the label.
        EXPECT_GE(Matched(read, kTruth[r]), 0.75) << read;
        EXPECT_LE(read.size(), std::strlen(kTruth[r]) + 1) << read;
        // The word's box lies on the value's ink (a few pixels of slack).
        EXPECT_LE(std::abs(w.box[0] - ink_[r].x1), 6);
        EXPECT_LE(std::abs(w.box[2] - ink_[r].x2), 6);
        EXPECT_LE(std::abs(w.box[1] - ink_[r].y1), 6);
        EXPECT_LE(std::abs(w.box[3] - ink_[r].y2), 6);
        ext_FreeCharInfo(nullptr, 0, &data, 1);
        auto* heap = static_cast<DataExtractInfo*>(tracked_calloc(1, sizeof(DataExtractInfo), __FILE__, __LINE__));
        *heap = data;
        ext_FreeData(heap, 1);
    }
    // Between the rows: no characters, no word.
    DataExtractInfo none{};
    none.mode = 1;
    ASSERT_EQ(yobl_ocr_extract_data(Word(300), Word(Pack(100, 620)), Word(Pack(1180, 700)), nullptr, Word(0), doc_, &none),
              0u);
    EXPECT_EQ(none.word_count, 0);
}

}  // namespace
