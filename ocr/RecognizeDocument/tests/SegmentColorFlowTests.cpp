// The segment-colour recognition flow and the character-size estimation
// through their exports, and the table re-analysis, on pages drawn with
// FreeType in a face the dictionary builder never saw (DejaVu Serif, 12
// points, 300 dpi): two text lines above four words laid out as the cells
// of a two-by-two table, as a 1-bit page and as a colour page (dark blue
// and green text on cream paper). The ruled form of the table is left out:
// the layout analysis hands a ruled area to the table extraction, which
// this build does not hold yet.
#include "ocr/RecognizeDocument/CharSizeEstimation.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RegionRecognition.h"
#include "ocr/RecognizeDocument/TableReanalysis.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/WorkerThreads.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFlowLatin = 0x00010380;  // half-width digits and letters

void Blit(ocrtest::DrawnPage& dst, const ocrtest::DrawnPage& src, int dx, int dy) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            if (src.bits[static_cast<size_t>(y) * src.row_bytes + x / 8] & (0x80 >> (x % 8))) dst.Set(x + dx, y + dy);
}

// A 1-bit DIB of the page, bottom-up, palette entry 0 white, 1 black.
std::vector<uint8_t> MonoDib(const ocrtest::DrawnPage& page) {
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

// The same page with palette entry 0 black and 1 white, every bit turned
// over (the padding bits too, which then stand for black).
std::vector<uint8_t> BlackFirstDib(const ocrtest::DrawnPage& page) {
    std::vector<uint8_t> d = MonoDib(page);
    d[40] = d[41] = d[42] = 0;
    d[44] = d[45] = d[46] = 0xFF;
    for (size_t i = 48; i < d.size(); ++i) d[i] = static_cast<uint8_t>(~d[i]);
    return d;
}

// A 24-bit DIB of the page, bottom-up: ink in the colour, paper tinted;
// ruled lines (in lines) in their own colour.
std::vector<uint8_t> ColourDib(const ocrtest::DrawnPage& page, const ocrtest::DrawnPage& lines, uint32_t ink,
                               uint32_t line_colour, uint32_t paper) {
    const int stride = (page.width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> d(40 + static_cast<size_t>(stride) * page.height, 0);
    const int32_t v[] = {40, page.width, page.height};
    std::memcpy(d.data(), v, sizeof v);
    d[12] = 1, d[14] = 24;
    const int32_t ppm = static_cast<int32_t>(page.dpi * 100 / 2.54 + 0.5);
    std::memcpy(d.data() + 24, &ppm, 4);
    std::memcpy(d.data() + 28, &ppm, 4);
    const auto at = [](const ocrtest::DrawnPage& p, int x, int y) {
        return (p.bits[static_cast<size_t>(y) * p.row_bytes + x / 8] >> (7 - x % 8)) & 1;
    };
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint32_t c = at(lines, x, y) ? line_colour : at(page, x, y) ? ink : paper;
            uint8_t* p = d.data() + 40 + static_cast<size_t>(page.height - 1 - y) * stride + 3 * x;
            p[0] = c & 0xFF, p[1] = c >> 8 & 0xFF, p[2] = c >> 16 & 0xFF;
        }
    return d;
}

std::string Text(const DocBlock* b) {
    std::string s;
    for (uint32_t i = 0; i < b->char_count; ++i) {
        const uint16_t c = b->chars[i]->result[0];
        if (c > ' ' && c < 0x80) s += static_cast<char>(c);
    }
    return s;
}

// The longest common subsequence of the read text and the truth, as a
// share of the truth: misread and extra characters cost, order counts.
using ocrtest::Matched;

class SegmentColorFlow : public ocrtest::StartedEngine {
protected:
    // The second build of these tests binds the thread library first, so
    // that "UseThread" starts the extra recognition worker.
    static void SetUpTestSuite() {
#ifdef KORVANE_SEGMENT_THREADS
        dyn_pthread_load(plat::test::TreeFile(KORVANE_OCR_DIR).c_str());
#endif
        StartedEngine::SetUpTestSuite();
    }
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
        ASSERT_TRUE(drawer.ok());
        text_ = drawer.Draw({U"HELLO 2026", U"COLOUR PAGE"}, 12, 300, false);
        for (ocrtest::DrawnPage* p : {&page_}) {
            p->dpi = 300;
            p->width = 1200;
            p->height = 1000;
            p->row_bytes = (p->width + 31) / 32 * 4;
            p->bits.assign(static_cast<size_t>(p->row_bytes) * p->height, 0);
        }
        Blit(page_, text_, 100, 60);
        // The cells: x 100..1100, y 420..900, split at x 600 and y 660.
        const int xs[] = {100, 600, 1100}, ys[] = {420, 660, 900};
        const char32_t* words[] = {U"NAME", U"DATE", U"KORVANE", U"2026"};
        for (int i = 0; i < 4; ++i) {
            const ocrtest::DrawnPage w = drawer.Draw({words[i]}, 12, 300, false);
            Blit(page_, w, xs[i % 2] + 60, ys[i / 2] + 60);
        }
        mono_dib_ = MonoDib(page_);
        // The words in green, the lines in dark blue.
        ocrtest::DrawnPage lines = page_;
        std::fill(lines.bits.begin(), lines.bits.begin() + static_cast<size_t>(lines.row_bytes) * 400, 0);
        colour_dib_ = ColourDib(page_, lines, 0x183070, 0x207030, 0xF4EEDC);
        options_.size = sizeof options_;
        options_.categories = kFlowLatin;
        options_.direction = 4;
        options_.flags = 15;
    }
    void TearDown() override {
        if (doc_) yobl_ocr_free_document_structure(doc_, nullptr);
        engine_param_set("UseThread", nullptr);
    }
    uint32_t Run(const std::vector<uint8_t>& dib, int x1, int y1, int x2, int y2) {
        if (doc_) yobl_ocr_free_document_structure(doc_, nullptr);
        doc_ = nullptr;
        record_ = ColorPageRecord{0, dib.data(), 300, uint32_t(x1) | uint32_t(y1) << 16, uint32_t(x2) | uint32_t(y2) << 16,
                                  nullptr, 0};
        const ColorRecognitionInput input{&record_, {0, 0}};
        return yobl_ocr_segment_color_recognition(&input, reinterpret_cast<const uint32_t*>(&options_), &doc_);
    }
    // Every block of kinds 0, 1 and 10 ends with an end record and keeps no
    // lines; the page's character list has a separator after each of them
    // but the last, which ends with the one end record of the list.
    void CheckFlatLists() {
        ASSERT_NE(doc_, nullptr);
        int text_blocks = 0;
        for (uint32_t i = 0; i < doc_->block_count; ++i) {
            const DocBlock* b = doc_->blocks[i];
            if (b->kind != kDocBlockText && b->kind != kDocBlockTable && b->kind != kDocBlockTableText) continue;
            ++text_blocks;
            ASSERT_GE(b->char_count, 1u);
            EXPECT_EQ(b->chars[b->char_count - 1]->result[0], kDocCodeEndOfList);
            EXPECT_EQ(b->line_count, 0u);
        }
        ASSERT_GE(doc_->node_count, 2u);
        EXPECT_EQ(doc_->nodes[0], doc_->root);
        EXPECT_EQ(doc_->nodes[doc_->node_count - 1]->flags, 0x80000000u);
        EXPECT_EQ(doc_->lines, nullptr);
        int separators = 0, ends = 0;
        for (uint32_t i = 0; i < doc_->char_count; ++i) {
            separators += doc_->chars[i]->result[0] == 12;
            ends += doc_->chars[i]->result[0] == kDocCodeEndOfList;
        }
        if (text_blocks == 0) return;
        EXPECT_EQ(doc_->chars[doc_->char_count - 1]->result[0], kDocCodeEndOfList);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(separators, text_blocks - 1);
    }
    std::string TextAbove(int y) const {
        std::string s;
        for (uint32_t i = 0; i < doc_->block_count; ++i)
            if (doc_->blocks[i]->kind == kDocBlockText && doc_->blocks[i]->box.y2 < y) s += Text(doc_->blocks[i]);
        return s;
    }

    ocrtest::DrawnPage text_, page_;
    std::vector<uint8_t> mono_dib_, colour_dib_;
    ColorPageRecord record_{};
    DocumentOptions options_{};
    DocumentStructure* doc_ = nullptr;
};

std::string AllText(const DocumentStructure* doc, uint32_t kind, int y1, int y2) {
    std::string s;
    for (uint32_t i = 0; i < doc->block_count; ++i) {
        const DocBlock* b = doc->blocks[i];
        if (b->kind == kind && b->box.y1 >= y1 && b->box.y2 <= y2) s += Text(b);
    }
    return s;
}

// The lines and the words are read in text blocks, by one thread or two,
// on the colour page and on the 1-bit page, also when its palette puts
// black first.
TEST_F(SegmentColorFlow, TextOfColourAndOneBitPages) {
    std::vector<uint8_t> black_first = BlackFirstDib(page_);
    for (const std::vector<uint8_t>* dib : {&colour_dib_, &mono_dib_, &black_first})
        for (const char* threads : {"false", "true"}) {
            SCOPED_TRACE(std::string(dib == &mono_dib_ ? "1-bit " : dib == &black_first ? "black first " : "colour ") +
                         threads);
            engine_param_set("UseThread", threads);
            ASSERT_EQ(Run(*dib, 0, 0, 1199, 999), 0u);
            CheckFlatLists();
            const std::string top = AllText(doc_, kDocBlockText, 0, 419);
            EXPECT_GE(Matched(top, "HELLO2026COLOURPAGE"), 0.8) << top;
            // Held-out face, green on cream: most characters read, in order.
            const std::string words = AllText(doc_, kDocBlockText, 420, 999);
            EXPECT_GE(Matched(words, "NAMEDATEKORVANE2026"), 0.7) << words;
        }
}

// The figure kind of a region goes to the figure recognition: on a 1-bit
// page without the table library's labeller its text cannot be cut out,
// which leaves the region unread with nothing pending (0x20003), a result
// the flow goes on from.
TEST_F(SegmentColorFlow, FigureRegionGoesToTheFigureRecognition) {
    const DocumentImage image{sizeof(DocumentImage), mono_dib_.data(), 300, {0, 0, 1199, 999}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    auto* block = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
    ASSERT_NE(block, nullptr);
    block->box = OcrBox{100, 60, 1100, 300};
    EXPECT_EQ(callBinaryRecognition(&input, &options_, block, nullptr, kRegionFigure), 0x20003u);
    EXPECT_EQ(block->char_count, 0u);
    OCR_FREE(block);
}

// Kind, box and text of every block.
std::vector<std::string> Blocks(const DocumentStructure* doc) {
    std::vector<std::string> out;
    for (uint32_t i = 0; doc && i < doc->block_count; ++i) {
        const DocBlock* b = doc->blocks[i];
        out.push_back(std::to_string(b->kind) + " " + std::to_string(b->box.x1) + "," + std::to_string(b->box.y1) +
                      "," + std::to_string(b->box.x2) + "," + std::to_string(b->box.y2) + " " + Text(b));
    }
    return out;
}

// The threaded path gives what the calling thread alone gives, also while
// another flow holds the one extra worker (the flow then does all the work
// itself and leaves that worker's count alone).
TEST_F(SegmentColorFlow, ThreadedRecognitionMatchesTheCallingThread) {
#ifdef KORVANE_SEGMENT_THREADS
    ASSERT_TRUE(dyn_pthread_available());
#endif
    ASSERT_EQ(Run(mono_dib_, 0, 0, 1199, 999), 0u);
    const std::vector<std::string> alone = Blocks(doc_);
    ASSERT_GE(alone.size(), 3u);
    engine_param_set("UseThread", "true");
    ASSERT_EQ(Run(mono_dib_, 0, 0, 1199, 999), 0u);
    EXPECT_EQ(Blocks(doc_), alone);
    EXPECT_EQ(worker_thread_count, 0u);
    worker_thread_count = 1;
    const uint32_t held = Run(mono_dib_, 0, 0, 1199, 999);
    EXPECT_EQ(worker_thread_count, 1u);
    worker_thread_count = 0;
    ASSERT_EQ(held, 0u);
    EXPECT_EQ(Blocks(doc_), alone);
}

// A table region whose re-analysis finds text blocks only: they are
// appended to the page as new top-level blocks with their characters, and
// the page's own table block is left as it was.
TEST_F(SegmentColorFlow, TableRegionFoundToHoldTextIsAppended) {
    const DocumentImage image{sizeof(DocumentImage), mono_dib_.data(), 300, {0, 0, 1199, 999}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    options_.direction = 2;
    doc_ = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
    doc_->blocks = static_cast<DocBlock**>(OCR_CALLOC(1, sizeof(DocBlock*)));
    DocBlock* table = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
    table->kind = kDocBlockTable;
    table->box = OcrBox{100, 420, 1100, 900};
    doc_->blocks[0] = table;
    doc_->block_count = 1;
    ASSERT_EQ(callTableRecognition2(&input, &options_, doc_, 0), 0u);
    ASSERT_GE(doc_->block_count, 2u);
    EXPECT_EQ(doc_->blocks[0], table);
    EXPECT_EQ(table->char_count, 0u);
    EXPECT_EQ(table->sub_node_count, 0u);
    std::string words;
    for (uint32_t i = 1; i < doc_->block_count; ++i) {
        const DocBlock* b = doc_->blocks[i];
        EXPECT_NE(b->kind, kDocBlockTable);
        EXPECT_GE(b->box.x1, 100);
        EXPECT_GE(b->box.y1, 420);
        EXPECT_LE(b->box.x2, 1100);
        EXPECT_LE(b->box.y2, 900);
        for (uint32_t k = 0; k < b->char_count; ++k) EXPECT_EQ(b->chars[k]->block, b);
        words += Text(b);
    }
    EXPECT_GE(Matched(words, "NAMEDATEKORVANE2026"), 0.7) << words;
}

// The second generation re-analyses a table region over the page's
// bi-level image: the layout analysis keeps one for a colour page, and a
// 1-bit page, for which it keeps none, is its own. Both find the words.
TEST_F(SegmentColorFlow, SecondGenerationReanalysisOfOneBitAndColourPages) {
    engine_param_set("UseLayoutStructure2OnSegmentColorRecognition", "true");
    const struct {
        const char* name;
        const std::vector<uint8_t>* dib;
        bool force, given;
    } cases[] = {{"1-bit page, forced", &mono_dib_, true, false}, {"colour page", &colour_dib_, false, true}};
    options_.direction = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine_param_set("ForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition", c.force ? "true" : nullptr);
        const DocumentImage image{sizeof(DocumentImage), c.dib->data(), 300, {0, 0, 1199, 999}, nullptr, 0, 0};
        const DocumentInput input{&image, nullptr, 0};
        doc_ = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
        doc_->blocks = static_cast<DocBlock**>(OCR_CALLOC(1, sizeof(DocBlock*)));
        doc_->blocks[0] = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
        doc_->blocks[0]->kind = kDocBlockTable;
        doc_->blocks[0]->box = OcrBox{100, 420, 1100, 900};
        doc_->block_count = 1;
        if (c.given) {
            auto* bi = static_cast<OcrBitImage*>(OCR_CALLOC(1, sizeof(OcrBitImage)));
            auto* px = static_cast<uint8_t*>(OCR_MALLOC(page_.bits.size()));
            std::memcpy(px, page_.bits.data(), page_.bits.size());
            bi->resolution_rowbytes = 300u | static_cast<uint32_t>(page_.row_bytes) << 16;
            bi->rows = static_cast<uint32_t>(page_.height);
            bi->pixels = px;
            bi->region_end = static_cast<uint32_t>(page_.width - 1) | static_cast<uint32_t>(page_.height - 1) << 16;
            doc_->bilevel_image = bi;
        }
        ASSERT_EQ(callTableRecognition2(&input, &options_, doc_, 0), 0u);
        // The words in reading order (the generations order their blocks
        // each their own way).
        std::vector<const DocBlock*> found(doc_->blocks + 1, doc_->blocks + doc_->block_count);
        std::sort(found.begin(), found.end(), [](const DocBlock* a, const DocBlock* b) {
            return a->box.y1 / 100 != b->box.y1 / 100 ? a->box.y1 < b->box.y1 : a->box.x1 < b->box.x1;
        });
        std::string words;
        for (const DocBlock* b : found) words += Text(b);
        EXPECT_GE(Matched(words, "NAMEDATEKORVANE2026"), 0.7) << words;
        yobl_ocr_free_document_structure(doc_, nullptr);
        doc_ = nullptr;
    }
    engine_param_set("UseLayoutStructure2OnSegmentColorRecognition", nullptr);
    engine_param_set("ForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition", nullptr);
}

// With "BigCharTh" at 20 points a block of 48-point characters is emptied
// into a figure and the block list is sorted by kind; unset, it stays text.
TEST_F(SegmentColorFlow, OversizedCharactersBecomeAFigure) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
    const ocrtest::DrawnPage big = drawer.Draw({U"BIG"}, 48, 300, false);
    ocrtest::DrawnPage page = page_;
    std::fill(page.bits.begin() + static_cast<size_t>(page.row_bytes) * 400, page.bits.end(), 0);
    Blit(page, big, 100, 420);
    const std::vector<uint8_t> dib = MonoDib(page);
    const auto big_block = [&](uint32_t kind) {
        for (uint32_t i = 0; i < doc_->block_count; ++i) {
            const DocBlock* b = doc_->blocks[i];
            if (b->kind == kind && b->box.y1 >= 400) return b;
        }
        return static_cast<const DocBlock*>(nullptr);
    };
    ASSERT_EQ(Run(dib, 0, 0, 1199, 999), 0u);
    ASSERT_NE(big_block(kDocBlockText), nullptr);
    EXPECT_GT(big_block(kDocBlockText)->char_count, 1u);
    engine_param_set("BigCharTh", "20");
    const uint32_t rc = Run(dib, 0, 0, 1199, 999);
    engine_param_set("BigCharTh", nullptr);
    ASSERT_EQ(rc, 0u);
    const DocBlock* figure = big_block(kDocBlockFigure);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->char_count, 0u);
    EXPECT_EQ(big_block(kDocBlockText), nullptr);
    for (uint32_t i = 1; i < doc_->block_count; ++i) EXPECT_LE(doc_->blocks[i - 1]->kind, doc_->blocks[i]->kind);
    EXPECT_GE(Matched(TextAbove(400), "HELLO2026COLOURPAGE"), 0.8) << TextAbove(400);
}

// An empty region completes with no characters; a layout direction the
// analysis does not take is refused with no result.
TEST_F(SegmentColorFlow, EmptyRegionAndWrongDirection) {
    ASSERT_EQ(Run(colour_dib_, 0, 950, 1199, 999), 0u);
    CheckFlatLists();
    for (uint32_t i = 0; i < doc_->char_count; ++i) EXPECT_GE(doc_->chars[i]->result[0], 12u);
    options_.direction = 0;
    EXPECT_EQ(Run(colour_dib_, 0, 0, 1199, 999), 0x6000Eu);
    EXPECT_EQ(doc_, nullptr);
}

// The character sizes of the two text lines: the height of a capital at 12
// points and 300 dpi, within a quarter.
TEST_F(SegmentColorFlow, CharacterSizesOfARegion) {
    const DocumentImage image{sizeof(DocumentImage), mono_dib_.data(), 300, {60, 30, 800, 360}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    options_.direction = 0;
    ASSERT_EQ(yobl_ocr_charsize_estimation(&input, &options_, &doc_), 0u);
    ASSERT_NE(doc_, nullptr);
    EXPECT_EQ(doc_->block_count, 0u);
    ASSERT_EQ(doc_->root->block_count, 1u);
    const DocBlock* b = doc_->root->blocks[0];
    EXPECT_EQ(b->line_count, 2u);
    const int cap = text_.chars[0][0].y2 - text_.chars[0][0].y1 + 1;
    EXPECT_NEAR(b->char_size, cap, cap * 0.25) << cap;
    EXPECT_GE(Matched(Text(b), "HELLO2026COLOURPAGE"), 0.8) << Text(b);
    // A region reaching the page's right and bottom edges (x2 and y2 on the
    // width and height) is read inside the page: the last row of words.
    yobl_ocr_free_document_structure(doc_, nullptr);
    doc_ = nullptr;
    const DocumentImage edge{sizeof(DocumentImage), mono_dib_.data(), 300, {1, 680, 1200, 1000}, nullptr, 0, 0};
    const DocumentInput edge_input{&edge, nullptr, 0};
    ASSERT_EQ(yobl_ocr_charsize_estimation(&edge_input, &options_, &doc_), 0u);
    EXPECT_EQ(doc_->root->blocks[0]->box.x2, 1199);
    EXPECT_GE(Matched(Text(doc_->root->blocks[0]), "KORVANE2026"), 0.7) << Text(doc_->root->blocks[0]);
    // A failing recognition still hands back the structure.
    yobl_ocr_free_document_structure(doc_, nullptr);
    doc_ = nullptr;
    options_.categories = 0xFFFF;  // no dictionary part: the text export refuses it
    EXPECT_NE(yobl_ocr_charsize_estimation(&input, &options_, &doc_), 0u);
    EXPECT_NE(doc_, nullptr);
}

}  // namespace
