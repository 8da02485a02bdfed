// Form discrimination on a page recognised by the started engine from a
// form drawn with FreeType in a face the dictionary builder never saw
// (DejaVu Serif, 12 points, 300 dpi): two labels with their values. The
// page's logical tree holds the drawn boxes; the template, recognised on a
// sample of the form placed 40 pixels right and 25 down, holds the sample's
// values. The template wins, moves onto the page, its labels fit the page's
// characters and keep their keywords, and its values are read again from
// the page.
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/logstructure/FormDiscrimination.h"
#include "ocr/logstructure/tests/LsTestTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLatin = 0x00010380;
constexpr int kLabelX = 160, kValueX = 660, kRowY[2] = {480, 720};
const char32_t* const kWords[2][2] = {{U"NAME", U"KORVANE"}, {U"TOTAL", U"2026"}};
const char* const kLabels[2] = {"NAME", "TOTAL"};
const char* const kValues[2] = {"KORVANE", "2026"};

std::vector<uint8_t> Dib(const ocrtest::DrawnPage& page) {
    const int stride = (page.width + 31) / 32 * 4;
    std::vector<uint8_t> d(48 + static_cast<size_t>(stride) * page.height, 0);
    const int32_t v[] = {40, page.width, page.height};
    std::memcpy(d.data(), v, sizeof v);
    d[12] = 1, d[14] = 1;
    const int32_t ppm = static_cast<int32_t>(page.dpi * 100 / 2.54 + 0.5);
    std::memcpy(d.data() + 24, &ppm, 4);
    std::memcpy(d.data() + 28, &ppm, 4);
    d[40] = d[41] = d[42] = 0xFF;
    for (int y = 0; y < page.height; ++y)
        std::memcpy(d.data() + 48 + static_cast<size_t>(page.height - 1 - y) * stride,
                    page.bits.data() + static_cast<size_t>(y) * page.row_bytes, static_cast<size_t>(stride));
    return d;
}

double Matched(const std::string& read, const std::string& truth) {
    std::vector<std::vector<int>> t(read.size() + 1, std::vector<int>(truth.size() + 1, 0));
    for (size_t i = 1; i <= read.size(); ++i)
        for (size_t j = 1; j <= truth.size(); ++j)
            t[i][j] = read[i - 1] == truth[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    return truth.empty() ? 0.0 : static_cast<double>(t[read.size()][truth.size()]) / truth.size();
}

char* Copy(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* out = static_cast<char*>(OCR_MALLOC(n));
    std::memcpy(out, text, n);
    return out;
}

class FormDiscriminationPage : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
        ASSERT_TRUE(drawer.ok());
        page_.width = 1200, page_.height = 1000, page_.dpi = 300;
        page_.row_bytes = (page_.width + 31) / 32 * 4;
        page_.bits.assign(static_cast<size_t>(page_.row_bytes) * page_.height, 0);
        for (int r = 0; r < 2; ++r) {
            Blit(drawer.Draw({kWords[r][0]}, 12, 300, false), kLabelX, kRowY[r], &ink_[r][0]);
            Blit(drawer.Draw({kWords[r][1]}, 12, 300, false), kValueX, kRowY[r], &ink_[r][1]);
        }
        dib_ = Dib(page_);
        options_.size = sizeof options_;
        options_.categories = kLatin;
        options_.direction = 4;
        options_.flags = 15;
        record_ = ColorPageRecord{0, dib_.data(), 300, 0, 1199u | 999u << 16, nullptr, 0};
        const ColorRecognitionInput input{&record_, {0, 0}};
        ASSERT_EQ(yobl_ocr_segment_color_recognition(&input, reinterpret_cast<const uint32_t*>(&options_), &doc_), 0u);
        ASSERT_NE(doc_, nullptr);
        image_ = DocumentImage{sizeof(DocumentImage), dib_.data(), 300, {0, 0, 1199, 999}, nullptr, 0, 0};
    }
    void TearDown() override { yobl_ocr_free_document_structure(doc_, nullptr); }
    void Blit(const ocrtest::DrawnPage& src, int dx, int dy, ocrtest::InkBox* ink) {
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                if (src.bits[static_cast<size_t>(y) * src.row_bytes + x / 8] & (0x80 >> (x % 8))) {
                    page_.Set(x + dx, y + dy);
                    ink->Add(x + dx, y + dy);
                }
    }
    // Label and value nodes of both rows, boxes the ink grown by 8 and moved.
    void Build(lstest::Tree& t, int dx, int dy, bool sample) {
        LogicalNode* root = t.Node(nullptr, kLogicalNodeItem, 0);
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 2; ++k) {
                LogicalNode* n = t.Node(root, k == 0 ? kLogicalNodeItem : kLogicalNodeData, 1 + 2 * r + k);
                const ocrtest::InkBox& b = ink_[r][k];
                LogicalString* s = t.Cell(n, static_cast<int16_t>(b.x1 - 8 + dx), static_cast<int16_t>(b.y1 - 8 + dy),
                                          static_cast<int16_t>(b.x2 + 8 + dx), static_cast<int16_t>(b.y2 + 8 + dy),
                                          nullptr, k == 1 && sample ? "SAMPLE" : nullptr);
                s->area_kind = kLogicalAreaChars;
                if (k == 0) s->keyword = Copy(kLabels[r]);
            }
    }

    ocrtest::DrawnPage page_;
    ocrtest::InkBox ink_[2][2];
    std::vector<uint8_t> dib_;
    ColorPageRecord record_{};
    DocumentOptions options_{};
    DocumentStructure* doc_ = nullptr;
    DocumentImage image_{};
};

TEST_F(FormDiscriminationPage, TheTemplateIsMovedFittedAndItsValuesReadFromThePage) {
    lstest::Tree page_tree, sample;
    Build(page_tree, 0, 0, false);
    Build(sample, 40, 25, true);
    std::vector<int16_t> flags(5, -1);
    FormTemplate form{sample.get(), {}, 0, flags.data()};
    FormTemplate* templates[1] = {&form};
    const DocumentInput input{&image_, nullptr, 0};
    LogicalTree* result = nullptr;
    ASSERT_EQ(yobl_ocr_form_discrimination_by_logical_structure(const_cast<DocumentInput*>(&input), &options_, doc_,
                                                                 0, page_tree.get(), templates, 1, nullptr, 0, 0,
                                                                 &result),
              0u);
    EXPECT_EQ(form.match_count, 4);
    ASSERT_NE(result, nullptr);
    // The caller's page record is as it was.
    EXPECT_EQ(image_.region[2], 1199);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(kValues[r]);
        const LogicalString* label = result->nodes[1 + 2 * r]->connected[0];
        const LogicalString* value = result->nodes[2 + 2 * r]->connected[0];
        ASSERT_NE(label->text, nullptr);
        EXPECT_STREQ(label->text, kLabels[r]);
        // The label fits the page's characters on its ink (a few pixels of slack).
        EXPECT_NEAR(label->box.x1, ink_[r][0].x1, 6);
        EXPECT_NEAR(label->box.x2, ink_[r][0].x2, 6);
        EXPECT_NEAR(label->box.y1, ink_[r][0].y1, 6);
        EXPECT_NEAR(label->box.y2, ink_[r][0].y2, 6);
        // The value's area is the page's and its text is read from it.
        EXPECT_EQ(value->box.x1, ink_[r][1].x1 - 8);
        EXPECT_EQ(value->box.y1, ink_[r][1].y1 - 8);
        const std::string read = value->text ? value->text : "";
        EXPECT_GE(Matched(read, kValues[r]), 0.75) << read;
        EXPECT_LE(read.size(), std::strlen(kValues[r]) + 2) << read;
        EXPECT_GE(value->char_count, 3u);
    }
    logical_tree_release(result);
    OCR_FREE(result);
}

}  // namespace
