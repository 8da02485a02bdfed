// The logical-structure tagging on a page recognised by the started engine
// (the segment-colour flow, dictionaries of the tree) from a form drawn
// with FreeType in a face the dictionary builder never saw (DejaVu Serif,
// 12 points, 300 dpi): two rows of a label and its value laid out as the
// cells of a table, without ruled lines (this build extracts no ruled
// table). Through the export the page has no table cells and gets an empty
// tag set; with the form's cells laid over the recognised page and the
// stand-in cell tagging, the values read the drawn words and each label's
// logical object carries its value's text.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/LogicalStructure.h"
#include "ocr/RecognizeDocument/TagFields.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/RecognizeDocument/tests/TaggedPage.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/DocumentExports.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFormLatin = 0x00010380;  // half-width digits and letters

// The form: labels at x 160, values at x 660, rows at y 480 and 720.
constexpr int kFormColumns[2] = {100, 600}, kFormRows[2] = {420, 660};
const char32_t* const kFormWords[2][2] = {{U"NAME", U"KORVANE"}, {U"DATE", U"2026"}};
const char* const kFormTruth[2][2] = {{"NAME", "KORVANE"}, {"DATE", "2026"}};

// Longest common subsequence of the read text and the truth, as a share of
// the truth.
double FormMatched(const std::string& read, const std::string& truth) {
    std::vector<std::vector<int>> t(read.size() + 1, std::vector<int>(truth.size() + 1, 0));
    for (size_t i = 1; i <= read.size(); ++i)
        for (size_t j = 1; j <= truth.size(); ++j)
            t[i][j] = read[i - 1] == truth[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    return truth.empty() ? 0.0 : static_cast<double>(t[read.size()][truth.size()]) / truth.size();
}

// A 1-bit DIB of the page, bottom-up, palette entry 0 white, 1 black.
std::vector<uint8_t> FormDib(const ocrtest::DrawnPage& page) {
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

class LogicalStructureFlow : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
        ASSERT_TRUE(drawer.ok());
        page_.width = 1200, page_.height = 1000, page_.dpi = 300;
        page_.row_bytes = (page_.width + 31) / 32 * 4;
        page_.bits.assign(static_cast<size_t>(page_.row_bytes) * page_.height, 0);
        const ocrtest::DrawnPage title = drawer.Draw({U"ORDER FORM"}, 12, 300, false);
        Blit(title, 100, 60);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) Blit(drawer.Draw({kFormWords[r][c]}, 12, 300, false), kFormColumns[c] + 60, kFormRows[r] + 60);
        dib_ = FormDib(page_);
        options_.size = sizeof options_;
        options_.categories = kFormLatin;
        options_.direction = 4;
        options_.flags = 15;
        record_ = ColorPageRecord{0, dib_.data(), 300, 0, 1199u | 999u << 16, nullptr, 0};
        const ColorRecognitionInput input{&record_, {0, 0}};
        ASSERT_EQ(yobl_ocr_segment_color_recognition(&input, reinterpret_cast<const uint32_t*>(&options_), &doc_), 0u);
        ASSERT_NE(doc_, nullptr);
        settings_.first_limit = settings_.second_limit = -1;
        tagged_page::CellTaggingDouble::Reset();
    }
    void TearDown() override { yobl_ocr_free_document_structure(doc_, tags_); }
    void Blit(const ocrtest::DrawnPage& src, int dx, int dy) {
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                if (src.bits[static_cast<size_t>(y) * src.row_bytes + x / 8] & (0x80 >> (x % 8))) page_.Set(x + dx, y + dy);
    }
    // The form's table over the recognised page: one cell per row, with a
    // label node and a value node; returns the nodes row by row.
    std::vector<DocNode*> LayFormTable() {
        DocNode* root = doc_->root;
        auto* table = tagged_page::Zeroed<DocBlock>();
        table->node = root;
        table->kind = kDocBlockTable;
        table->box = tagged_page::Box(100, 420, 1100, 899);
        tagged_page::Append(&root->blocks, &root->block_count, table);
        tagged_page::Append(&doc_->blocks, &doc_->block_count, table);
        std::vector<DocNode*> nodes;
        for (int r = 0; r < 2; ++r) {
            auto* cell = tagged_page::Zeroed<DocCell>();
            cell->block = table;
            cell->box = tagged_page::Box(100, kFormRows[r], 1100, kFormRows[r] + 239);
            for (int c = 0; c < 2; ++c) {
                DocNode* n = tagged_page::Zeroed<DocNode>();
                n->owner = table;
                n->box = tagged_page::Box(kFormColumns[c], kFormRows[r], kFormColumns[c] + 499, kFormRows[r] + 239);
                tagged_page::Append(&cell->nodes, &cell->node_count, n);
                tagged_page::Append(&table->sub_nodes, &table->sub_node_count, n);
                nodes.push_back(n);
            }
            tagged_page::Append(&table->cells, &table->cell_count, cell);
        }
        return nodes;
    }

    ocrtest::DrawnPage page_;
    std::vector<uint8_t> dib_;
    ColorPageRecord record_{};
    DocumentOptions options_{};
    DocumentStructure* doc_ = nullptr;
    TagSettings settings_{};
    TagSet* tags_ = nullptr;
};

TEST_F(LogicalStructureFlow, PageWithoutTableCellsGetsAnEmptySetThroughTheExport) {
    ASSERT_GT(doc_->char_count, 10u);
    ASSERT_EQ(yobl_ocr_recognize_logical_structure(reinterpret_cast<void*>(1), &settings_, doc_, &tags_, nullptr), 0u);
    ASSERT_NE(tags_, nullptr);
    EXPECT_EQ(tags_->objects, nullptr);
    EXPECT_EQ(tags_->object_count, 0u);
    EXPECT_EQ(tags_->values, nullptr);
    EXPECT_EQ(tags_->value_count, 0u);
    for (uint32_t i = 0; i < doc_->node_count; ++i) EXPECT_EQ(doc_->nodes[i]->aux, nullptr) << i;
}

TEST_F(LogicalStructureFlow, ValuesReadTheDrawnWordsAndLabelsCarryTheirValues) {
    const std::vector<DocNode*> nodes = LayFormTable();
    ASSERT_EQ(recognize_logical_structure(1, &settings_, 0, doc_, &tags_, tagged_page::CellTaggingDouble::Tag), 0u);
    ASSERT_NE(tags_, nullptr);
    ASSERT_EQ(tags_->object_count, 4u);
    ASSERT_EQ(tags_->value_count, 4u);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const DocNode* label = nodes[2 * r];
        const DocNode* value = nodes[2 * r + 1];
        const std::string label_read = label->aux->values[0]->text, value_read = value->aux->values[0]->text;
        // Held-out face: most characters read, in order, and nothing of the
        // title or of the other row.
        EXPECT_GE(FormMatched(label_read, kFormTruth[r][0]), 0.75) << label_read;
        EXPECT_GE(FormMatched(value_read, kFormTruth[r][1]), 0.75) << value_read;
        EXPECT_LE(label_read.size(), std::strlen(kFormTruth[r][0]) + 1) << label_read;
        EXPECT_LE(value_read.size(), std::strlen(kFormTruth[r][1]) + 1) << value_read;
        EXPECT_EQ(std::string(label->aux->objects[0]->text), value_read);
        // Depth first: the label's object and value, then the value node's.
        EXPECT_EQ(tags_->objects[2 * r], label->aux->objects[0]);
        EXPECT_EQ(tags_->values[2 * r + 1], value->aux->values[0]);
    }
}

}  // namespace
