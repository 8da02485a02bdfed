// The document recognition flow through the layout-structure exports, on
// pages drawn by code: a 1-bit page and a colour page with a figure, ruled
// lines and text marks; argument errors; the second generation's
// parameters; a structure without images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/NodeRecognition.h"
#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/DocumentExports.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/WorkerThreads.h"
#include "ocr/base/tools/ColorPalette.h"
#include "platform/module/Module.h"

namespace {

using doctest_pages::ColourPage;

// The flows below ask for figures only (flag 0x40, no table library bound):
// table look-ups need the table library's extraction.

// Binds the binarizer's entries from the tree, as the engine's start does.
struct FlowBinarizer {
    plat::HMODULE module = nullptr;
    FlowBinarizer() {
        module = plat::LoadLibraryA(KORVANE_OCR_BIN_DIR "/binarizer.dll");
        if (!module) return;
        binarizer_binding.module = module;
        binarizer_binding.niblack_noise_remove_fast = plat::GetProcAddress(module, "Niblack_DeltaG_NoizeRemove_fast");
        binarizer_binding.ndg_spnib_fast = plat::GetProcAddress(module, "NDG_SPNibFast");
        binarizer_binding.free_bin_img = plat::GetProcAddress(module, "FreeBinImg");
    }
    ~FlowBinarizer() {
        binarizer_binding = BinarizerBinding{};
        if (module) plat::FreeLibrary(module);
    }
};

// The figure, the rules and the text of both pages, in page pixels at the
// given factor.
void DrawLayout(ColourPage& page, int f) {
    for (int y = 40 * f; y + 12 * f <= 140 * f; y += 20 * f)
        for (int x = 40 * f; x + 10 * f <= 360 * f; x += 16 * f) page.Fill(x, y, x + 10 * f - 1, y + 12 * f - 1, 0x202020, true);
    page.Ring(150 * f, 260 * f, 0, 100 * f, 0x2050C0);                // figure
    page.Fill(40 * f, 380 * f, 360 * f - 1, 381 * f, 0x000000, true);   // horizontal rule
}

// A bottom-up 1-bit DIB (white, black) of the page's ink plane.
std::vector<uint8_t> MonoDib(const ColourPage& page, int dpi) {
    const int stride = page.ink_bytes;
    std::vector<uint8_t> d(48 + static_cast<size_t>(stride) * page.h, 0);
    const int32_t v[] = {40, page.w, page.h};
    std::memcpy(d.data(), v, sizeof v);
    d[12] = 1, d[14] = 1;
    const int32_t ppm = static_cast<int32_t>(dpi * 100 / 2.54 + 0.5);
    std::memcpy(d.data() + 24, &ppm, 4);
    d[40] = d[41] = d[42] = 0xFF;  // entry 0 white, entry 1 black
    for (int y = 0; y < page.h; ++y)
        std::memcpy(d.data() + 48 + static_cast<size_t>(page.h - 1 - y) * stride, page.ink.data() + static_cast<size_t>(y) * stride,
                    stride);
    return d;
}

struct Flow : testing::Test {
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    static DocumentOptions Options(uint32_t flags) {
        DocumentOptions o{};
        o.size = sizeof o;
        o.categories = 0x1FFFF;
        o.flags = flags;
        return o;
    }
    static bool HasBlock(const DocumentStructure* doc, uint32_t kind, int x1, int y1, int x2, int y2, int tol) {
        for (uint32_t i = 0; i < doc->block_count; ++i) {
            const OcrBox& b = doc->blocks[i]->box;
            if (doc->blocks[i]->kind == kind && std::abs(b.x1 - x1) <= tol && std::abs(b.y1 - y1) <= tol &&
                std::abs(b.x2 - x2) <= tol && std::abs(b.y2 - y2) <= tol)
                return true;
        }
        return false;
    }
};

TEST_F(Flow, OneBitPageGivesFigureLineAndTextBlocks) {
    ColourPage page(400, 440, 0xFFFFFF, 150);
    DrawLayout(page, 1);
    std::vector<uint8_t> dib = MonoDib(page, 150);
    const DocumentImage image{sizeof(DocumentImage), dib.data(), 150, {0, 0, 399, 439}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    for (uint32_t flags : {0x43u, 0x4Bu}) {
        SCOPED_TRACE(flags);
        const DocumentOptions options = Options(flags);
        DocumentStructure* doc = nullptr;
        ASSERT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0u);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(HasBlock(doc, kDocBlockFigure, 50, 160, 250, 360, 1));
        EXPECT_TRUE(HasBlock(doc, 4, 40, 380, 359, 381, 1));
        uint32_t text = 0;
        for (uint32_t i = 0; i < doc->block_count; ++i) {
            const DocBlock* b = doc->blocks[i];
            if (b->kind != kDocBlockText) continue;
            ++text;
            EXPECT_GE(b->box.y1, 30);
            EXPECT_LE(b->box.y2, 150);
        }
        EXPECT_GE(text, 1u);
        EXPECT_EQ(doc->scale, 1);
        ASSERT_NE(doc->text_para, nullptr);
        EXPECT_EQ(doc->text_para->scale, 1);
        EXPECT_NE(doc->page_dib, nullptr);
        EXPECT_NE(doc->root->background_color.color, nullptr);  // white paper, by default or measured
        EXPECT_EQ(layout_node_call_count(), 1u);
        yobl_ocr_free_document_structure(doc, nullptr);
    }
}

TEST_F(Flow, ColourPageIsReducedAndMappedBack) {
    FlowBinarizer bound;
    ASSERT_NE(bound.module, nullptr);
    ColourPage page(800, 880, 0xFFFFFF, 300);
    DrawLayout(page, 2);
    // Stored bottom-up, as a DIB usually is.
    std::vector<uint8_t> dib = page.dib;
    for (int y = 0; y < page.h; ++y)
        std::memcpy(dib.data() + 40 + static_cast<size_t>(y) * page.stride,
                    page.dib.data() + 40 + static_cast<size_t>(page.h - 1 - y) * page.stride, page.stride);
    const DocumentImage image{sizeof(DocumentImage), dib.data(), 300, {0, 0, 799, 879}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    DocumentOptions options = Options(0x43);
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->scale, 2);
    EXPECT_TRUE(HasBlock(doc, kDocBlockFigure, 100, 320, 500, 720, 4));
    // The paper colour measured on the page.
    const ColorEntry* paper = doc->root->background_color.color;
    ASSERT_NE(paper, nullptr);
    EXPECT_GT(paper->red + paper->green + paper->blue, 3 * 240);
    EXPECT_GT(doc->color_count, 0u);
    yobl_ocr_free_document_structure(doc, nullptr);
    // Without images.
    options.flags = 0x143;
    ASSERT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0u);
    EXPECT_EQ(doc->bilevel_image, nullptr);
    EXPECT_EQ(doc->text_image, nullptr);
    EXPECT_EQ(doc->text_para, nullptr);
    EXPECT_EQ(doc->page_dib, nullptr);
    yobl_ocr_free_document_structure(doc, nullptr);
}

TEST_F(Flow, ColourPagesNeedTheBinarizer) {
    ColourPage page(64, 64);
    const DocumentImage image{sizeof(DocumentImage), page.dib.data(), 150, {0, 0, 63, 63}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    const DocumentOptions options = Options(0x3);
    DocumentStructure* doc = nullptr;
    EXPECT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0x20010u);
    EXPECT_EQ(doc, nullptr);
}

TEST_F(Flow, RefusesBadInput) {
    ColourPage page(64, 64);
    std::vector<uint8_t> dib = MonoDib(page, 150);
    const OcrBox outside{10, 10, 70, 20};
    const OcrBox inverted{20, 10, 10, 20};
    struct Case {
        const char* name;
        uint16_t region[4];
        const OcrBox* exclusion;
        int resolution;
        uint32_t categories, flags;
        uint8_t direction;
        uint32_t expect;
    } cases[] = {
        {"only no-colour flag", {0, 0, 63, 63}, nullptr, 150, 0x1FFFF, 0x8, 0, 0x2000E},
        {"bad direction", {0, 0, 63, 63}, nullptr, 150, 0x1FFFF, 0x3, 3, 0x2000A},
        {"no dictionary bit", {0, 0, 63, 63}, nullptr, 150, 0xFFFF, 0x3, 0, 0x2000B},
        {"no category", {0, 0, 63, 63}, nullptr, 150, 0x10000, 0x3, 0, 0x2000C},
        {"region past the page", {0, 0, 64, 63}, nullptr, 150, 0x1FFFF, 0x3, 0, 0x20009},
        {"inverted region", {10, 0, 5, 63}, nullptr, 150, 0x1FFFF, 0x3, 0, 0x20009},
        {"exclusion outside the region", {0, 0, 63, 63}, &outside, 150, 0x1FFFF, 0x3, 0, 0x20009},
        {"inverted exclusion", {0, 0, 63, 63}, &inverted, 150, 0x1FFFF, 0x3, 0, 0x20009},
        {"no resolution", {0, 0, 63, 63}, nullptr, 0, 0x1FFFF, 0x3, 0, 0x20008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentImage image{sizeof(DocumentImage), dib.data(), c.resolution,
                                  {c.region[0], c.region[1], c.region[2], c.region[3]}, c.exclusion,
                                  static_cast<int16_t>(c.exclusion ? 1 : 0), 0};
        const DocumentInput input{&image, nullptr, 0};
        DocumentOptions options = Options(c.flags);
        options.categories = c.categories;
        options.direction = c.direction;
        DocumentStructure* doc = nullptr;
        EXPECT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), c.expect);
        EXPECT_EQ(doc, nullptr);
    }
}

TEST_F(Flow, SecondGenerationRestoresItsParameters) {
    ColourPage page(200, 200, 0xFFFFFF, 150);
    page.Fill(40, 40, 150, 150, 0, true);
    std::vector<uint8_t> dib = MonoDib(page, 150);
    const DocumentImage image{sizeof(DocumentImage), dib.data(), 150, {0, 0, 199, 199}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    const DocumentOptions options = Options(0x49);
    engine_param_set("KeisenHeightMax", "7");
    engine_param_set("SeparatorHeightMax", nullptr);
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(yobl_ocr_recognize_layout_structure2(&input, &options, &doc), 0u);
    EXPECT_EQ(engine_param_KeisenHeightMax(), 7);
    EXPECT_EQ(engine_param_SeparatorHeightMax(), 0);
    ASSERT_NE(doc, nullptr);
    // No page-edge strips in the second generation.
    EXPECT_EQ(doc->root->exclusion_count, 0);
    yobl_ocr_free_document_structure(doc, nullptr);
    engine_param_set("KeisenHeightMax", nullptr);
    engine_param_set("SeparatorHeightMax", nullptr);
}

}  // namespace

namespace {

using doctest_pages::ColourPage;

// Draws the layout of DrawLayout in colours on tinted paper: red text,
// a blue figure, a green rule.
void DrawColourLayout(ColourPage& page) {
    for (int y = 40; y + 12 <= 140; y += 20)
        for (int x = 40; x + 10 <= 360; x += 16) page.Fill(x, y, x + 9, y + 11, 0xC02020, true);
    page.Ring(150, 260, 0, 100, 0x2050C0);
    page.Fill(40, 380, 359, 381, 0x20A040, true);
}

struct AddColorFlow : testing::Test {
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
};

TEST_F(AddColorFlow, MeasuresTheColoursOfAStructure) {
    FlowBinarizer bound;
    ASSERT_NE(bound.module, nullptr);
    ColourPage page(400, 440, 0xF0E0B0, 150);
    DrawColourLayout(page);
    // The structure from the page's 1-bit twin, without colours.
    std::vector<uint8_t> mono = MonoDib(page, 150);
    const DocumentImage mono_image{sizeof(DocumentImage), mono.data(), 150, {0, 0, 399, 439}, nullptr, 0, 0};
    const DocumentInput mono_input{&mono_image, nullptr, 0};
    DocumentOptions options = Flow::Options(0x4B);
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(yobl_ocr_recognize_layout_structure(&mono_input, &options, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    // Top-down storage of the colour page as a negative height.
    const int32_t negative = -page.h;
    std::memcpy(page.dib.data() + 8, &negative, 4);
    const DocumentImage image{sizeof(DocumentImage), page.dib.data(), 150, {0, 0, 399, 439}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    ASSERT_EQ(yobl_ocr_add_color(const_cast<DocumentInput*>(&input), &options, 0, &doc), 0u);
    const auto near = [](const ColorEntry& c, int r, int g, int b) {
        return std::abs(c.red - r) <= 40 && std::abs(c.green - g) <= 40 && std::abs(c.blue - b) <= 40;
    };
    int text = 0, lines = 0;
    for (uint32_t i = 0; i < doc->block_count; ++i) {
        const DocBlock* b = doc->blocks[i];
        if (b->kind == kDocBlockText) {
            ++text;
            EXPECT_EQ(b->text_color.valid, 1);
            EXPECT_TRUE(near(b->text_color.measured, 0xC0, 0x20, 0x20))
                << int(b->text_color.measured.red) << "," << int(b->text_color.measured.green) << ","
                << int(b->text_color.measured.blue);
        }
        if (b->kind == 4) {
            ++lines;
            EXPECT_TRUE(near(b->text_color.measured, 0x20, 0xA0, 0x40));
        }
    }
    EXPECT_GE(text, 1);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(doc->root->background_color.valid, 1);
    // The root's mask leaves out tables, ruled lines and text lines only, so
    // the figure and the text ink darken the measured paper a little.
    const ColorEntry& paper = doc->root->background_color.measured;
    EXPECT_GT(paper.red, 180);
    EXPECT_GT(paper.red, paper.green);
    EXPECT_GT(paper.green, paper.blue);
    yobl_ocr_free_document_structure(doc, nullptr);
}

TEST_F(AddColorFlow, RefusesPagesThatAreNotColour) {
    FlowBinarizer bound;
    ColourPage page(64, 64);
    std::vector<uint8_t> mono = MonoDib(page, 150);
    const DocumentImage image{sizeof(DocumentImage), mono.data(), 150, {0, 0, 63, 63}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    const DocumentOptions options = Flow::Options(0x3);
    DocumentStructure empty{};
    DocumentStructure* doc = &empty;
    EXPECT_EQ(yobl_ocr_add_color(const_cast<DocumentInput*>(&input), &options, 0, &doc), 0x20008u);
    // A structure with nothing in it stays as it is.
    const DocumentImage colour{sizeof(DocumentImage), page.dib.data(), 150, {0, 0, 63, 63}, nullptr, 0, 0};
    const DocumentInput colour_input{&colour, nullptr, 0};
    EXPECT_EQ(yobl_ocr_add_color(const_cast<DocumentInput*>(&colour_input), &options, 0, &doc), 0u);
    EXPECT_EQ(empty.color_count, 0u);
    EXPECT_EQ(empty.colors, nullptr);
}

}  // namespace

