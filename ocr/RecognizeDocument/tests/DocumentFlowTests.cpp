// The document recognition flow through the layout-structure exports, on
// pages drawn by code: a 1-bit page and a colour page with a figure, ruled
// lines and text marks; argument errors; the second generation's
// parameters; a structure without images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ocr/RecognizeDocument/AddColor.h"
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

// A region whose right and bottom edges lie on the page's width and height
// is read up to the last column and row of the page, and no further.
TEST_F(Flow, RegionOnThePageEdgeIsReadInsideThePage) {
    ColourPage page(400, 440, 0xFFFFFF, 150);
    DrawLayout(page, 1);
    std::vector<uint8_t> dib = MonoDib(page, 150);
    const DocumentImage image{sizeof(DocumentImage), dib.data(), 150, {1, 1, 400, 440}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    const DocumentOptions options = Options(0x43);
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(HasBlock(doc, kDocBlockFigure, 50, 160, 250, 360, 1));
    for (uint32_t i = 0; i < doc->block_count; ++i) {
        EXPECT_LE(doc->blocks[i]->box.x2, 399);
        EXPECT_LE(doc->blocks[i]->box.y2, 439);
    }
    yobl_ocr_free_document_structure(doc, nullptr);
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

// A node whose whole area lies under two tables of the structure is
// measured again without the mask and still gets its background colour.
TEST_F(AddColorFlow, NodeCoveredByItsTablesIsMeasuredWithoutTheMask) {
    ColourPage page(200, 100, 0xF0E0B0, 150);
    DocNode node{};
    node.box = OcrBox{10, 10, 189, 89};
    DocBlock left{}, right{};
    left.kind = right.kind = kDocBlockTable;
    left.box = OcrBox{0, 0, 100, 99};
    right.box = OcrBox{99, 0, 199, 99};
    DocNode* nodes[] = {&node};
    DocBlock* blocks[] = {&left, &right};
    DocumentStructure doc{};
    doc.nodes = nodes, doc.node_count = 1;
    doc.blocks = blocks, doc.block_count = 2;
    const OcrBitImage bilevel = page.Image();
    ASSERT_EQ(measure_structure_colors(&doc, bilevel, page.dib.data(), bilevel, 1), 0u);
    EXPECT_EQ(node.background_color.valid, 1);
    EXPECT_NEAR(node.background_color.measured.red, 0xF0, 8);
    EXPECT_NEAR(node.background_color.measured.green, 0xE0, 8);
    EXPECT_NEAR(node.background_color.measured.blue, 0xB0, 8);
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


// The page images of the flow's binarisation stage: the contrast-free and
// sub-pixel images, the per-cell rebinarisation and the given bi-level page.
#include "ocr/RecognizeDocument/DocumentFlowSteps.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"

namespace {

using doctest_pages::ColourPage;

bool InkAt(const OcrBitImage& image, int x, int y) {
    const int row = static_cast<int>(image.resolution_rowbytes >> 16);
    return (image.pixels[static_cast<size_t>(y) * row + x / 8] >> (7 - x % 8)) & 1;
}

int InkIn(const OcrBitImage& image, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += InkAt(image, x, y);
    return n;
}

// Ink of the page's ink plane inside the box.
int TruthIn(const ColourPage& page, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += (page.ink[static_cast<size_t>(y) * page.ink_bytes + x / 8] >> (7 - x % 8)) & 1;
    return n;
}

// A prepared 150 dpi page (rows stored from the top) with two squares of
// 3-pixel dark bars, like strokes of large text.
struct PreparedPage : testing::Test {
    ColourPage page{200, 160, 0xFFFFFF, 150};
    document_flow_impl::WorkingInput w;
    void SetUp() override {
        ASSERT_EQ(global_data_init(), 1);
        for (int k = 0; k < 5; ++k) {
            page.Fill(20, 20 + 9 * k, 59, 22 + 9 * k, 0x101010, true);
            page.Fill(120, 80 + 9 * k, 159, 82 + 9 * k, 0x101010, true);
        }
        w.image = DocumentImage{sizeof(DocumentImage), page.dib.data(), 150, {0, 0, 199, 159}, nullptr, 0, 0};
    }
    void TearDown() override { engine_param_set("UseContrastFreeWithNewTB", nullptr); }
};

TEST_F(PreparedPage, SubpixelImageIsTheRegionAtTheTextScale) {
    OcrBitImage* sub = nullptr;
    ASSERT_EQ(document_flow_impl::make_subpixel_text_image(w, page.dib.data(), 150, 0, &sub), 0u);
    ASSERT_NE(sub, nullptr);
    // 150 dpi pages are read at twice their size.
    EXPECT_EQ(sub->resolution_rowbytes & 0xFFFF, 300u);
    EXPECT_EQ(sub->resolution_rowbytes >> 16, static_cast<uint32_t>(((199 * 2 + 1) + 31) / 32 * 4));
    EXPECT_EQ(sub->rows, 159u * 2 + 1);
    EXPECT_EQ(sub->region_end, 398u | 318u << 16);
    // Both bar groups at twice their place, nothing elsewhere.
    EXPECT_GE(InkIn(*sub, 38, 38, 120, 120), TruthIn(page, 20, 20, 59, 59) * 3);
    EXPECT_GE(InkIn(*sub, 238, 158, 320, 240), TruthIn(page, 120, 80, 159, 119) * 3);
    EXPECT_EQ(InkIn(*sub, 140, 0, 220, 318), 0);
    document_flow_impl::free_image(sub);
}

TEST_F(PreparedPage, ContrastFreeImageFollowsItsParameter) {
    FlowBinarizer bound;
    ASSERT_NE(bound.module, nullptr);
    for (const char* use : {"true", "false"}) {
        SCOPED_TRACE(use);
        engine_param_set("UseContrastFreeWithNewTB", use);
        OcrBitImage *bilevel = nullptr, *text = nullptr, *free_image = nullptr;
        TextImgPara para{};
        int text_flag = 0;
        ASSERT_EQ(document_flow_impl::binarize_page(w, page.dib.data(), 150, &bilevel, &text, &para, &text_flag,
                                                    &free_image, 1, 0),
                  0u);
        ASSERT_NE(free_image, nullptr);
        // The bi-level page's geometry, ink on the squares only.
        EXPECT_EQ(free_image->resolution_rowbytes, bilevel->resolution_rowbytes);
        EXPECT_EQ(free_image->rows, 160u);
        EXPECT_GE(InkIn(*free_image, 20, 20, 59, 59), TruthIn(page, 20, 20, 59, 59) * 8 / 10);
        EXPECT_EQ(InkIn(*free_image, 70, 0, 110, 159), 0);
        const size_t bytes = static_cast<size_t>(bilevel->resolution_rowbytes >> 16) * 160;
        if (std::strcmp(use, "false") == 0) {
            EXPECT_EQ(std::memcmp(free_image->pixels, bilevel->pixels, bytes), 0);
        }
        document_flow_impl::free_image(bilevel);
        document_flow_impl::free_image(text);
        document_flow_impl::free_image(free_image);
    }
    // Without the sub-pixel request no contrast-free image is made.
    OcrBitImage *bilevel = nullptr, *text = nullptr, *free_image = nullptr;
    TextImgPara para{};
    int text_flag = 0;
    ASSERT_EQ(document_flow_impl::binarize_page(w, page.dib.data(), 150, &bilevel, &text, &para, &text_flag,
                                                &free_image, 0, 0),
              0u);
    EXPECT_EQ(free_image, nullptr);
    document_flow_impl::free_image(bilevel);
    document_flow_impl::free_image(text);
}

TEST_F(PreparedPage, CellsAreBinarisedAgainInPlace) {
    FlowBinarizer bound;
    ASSERT_NE(bound.module, nullptr);
    // A table whose one cell node covers the second square; a second,
    // degenerate cell node is left alone.
    DocNode* root = doctest_pages::NewNode(OcrBox{0, 0, 199, 159});
    DocBlock* table = doctest_pages::AddBlock(root, kDocBlockTable, OcrBox{100, 60, 179, 139});
    auto* cell = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
    cell->block = table;
    DocNode* inner = doctest_pages::NewNode(OcrBox{110, 70, 169, 129}, table);
    DocNode* line = doctest_pages::NewNode(OcrBox{20, 20, 20, 59}, table);
    cell->nodes = static_cast<DocNode**>(OCR_CALLOC(2, sizeof(DocNode*)));
    cell->nodes[0] = inner, cell->nodes[1] = line;
    cell->node_count = 2;
    table->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(2, sizeof(DocNode*)));
    table->sub_nodes[0] = inner, table->sub_nodes[1] = line;
    table->sub_node_count = 2;
    table->cells = static_cast<DocCell**>(OCR_CALLOC(1, sizeof(DocCell*)));
    table->cells[0] = cell;
    table->cell_count = 1;
    const int row = (200 + 7) / 8;
    for (bool into_contrast_free : {false, true}) {
        SCOPED_TRACE(into_contrast_free);
        // The flow writes into the bi-level image only when the contrast-free
        // image is not used.
        engine_param_set("UseContrastFreeWithNewTB", into_contrast_free ? "true" : "false");
        // Every target bit set: the cell box is written over, the rest kept.
        std::vector<uint8_t> bits(static_cast<size_t>(row) * 160, 0xFF);
        OcrBitImage target{150u | static_cast<uint32_t>(row) << 16, 160, bits.data(), 0, 199u | 159u << 16, nullptr, 0};
        OcrBitImage* sub = nullptr;
        ASSERT_EQ(document_flow_impl::make_subpixel_text_image(w, page.dib.data(), 150, 0, &sub), 0u);
        // Clear the sub-pixel image to see what the cell step draws.
        const size_t sub_bytes = static_cast<size_t>(sub->resolution_rowbytes >> 16) * sub->rows;
        std::memset(const_cast<uint8_t*>(sub->pixels), 0, sub_bytes);
        ASSERT_EQ(document_flow_impl::rebinarize_cells(root, page.dib.data(), 150, &target, into_contrast_free, sub),
                  0u);
        // The cell holds the bars' ink, the white around them is cleared.
        const int truth = TruthIn(page, 110, 70, 169, 129);
        const int found = InkIn(target, 110, 70, 169, 129);
        EXPECT_GE(found, truth * 8 / 10);
        EXPECT_LE(found, truth * 12 / 10);
        EXPECT_EQ(InkIn(target, 110, 70, 169, 78), 0);
        EXPECT_EQ(InkIn(target, 0, 0, 199, 69), 200 * 70);  // outside the cell, untouched
        EXPECT_EQ(InkIn(target, 20, 20, 20, 59), 40);        // the degenerate node's box, untouched
        // The sub-pixel image gets the cell at its scale with the
        // contrast-free target only.
        const int sub_ink = InkIn(*sub, 240, 160, 318, 238);
        if (into_contrast_free) {
            EXPECT_GE(sub_ink, truth * 3);
        } else {
            EXPECT_EQ(sub_ink, 0);
        }
        document_flow_impl::free_image(sub);
    }
    free_layout_tree(nullptr, root);
}

TEST_F(Flow, GivenBilevelImageReplacesTheBinarisation) {
    FlowBinarizer bound;
    ASSERT_NE(bound.module, nullptr);
    // A blank 300 dpi colour page; the figure and the rule are only in the
    // given 1-bit page, which has the page's size and resolution.
    ColourPage page(800, 880, 0xFFFFFF, 300);
    for (int y = 320; y <= 720; ++y)
        for (int x = 100; x <= 500; ++x)
            if ((x - 300) * (x - 300) + (y - 520) * (y - 520) <= 200 * 200) page.Ink(x, y);
    for (int y = 760; y <= 763; ++y)
        for (int x = 80; x <= 719; ++x) page.Ink(x, y);
    const OcrBitImage given = page.Image();
    const DocumentImage image{sizeof(DocumentImage), page.dib.data(), 300, {0, 0, 799, 879}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    const DocumentOptions options = Options(0x43);
    engine_param_set("KeisenHeightMax", "7");
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(recognize_layout_structure_given_image(&input, &options, &given, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->scale, 2);
    EXPECT_TRUE(HasBlock(doc, kDocBlockFigure, 100, 320, 500, 720, 4));
    // Both line-height parameters are unset afterwards.
    EXPECT_EQ(engine_param_KeisenHeightMax(), 0);
    EXPECT_EQ(engine_param_SeparatorHeightMax(), 0);
    // The bi-level image handed out is the given one at the working
    // resolution.
    ASSERT_NE(doc->bilevel_image, nullptr);
    EXPECT_TRUE(InkAt(*doc->bilevel_image, 150, 260));
    EXPECT_FALSE(InkAt(*doc->bilevel_image, 300, 100));
    yobl_ocr_free_document_structure(doc, nullptr);
    // The same page without the given image has no figure.
    ASSERT_EQ(yobl_ocr_recognize_layout_structure2(&input, &options, &doc), 0u);
    EXPECT_FALSE(HasBlock(doc, kDocBlockFigure, 100, 320, 500, 720, 4));
    yobl_ocr_free_document_structure(doc, nullptr);
    engine_param_set("KeisenHeightMax", nullptr);
    EXPECT_EQ(recognize_layout_structure_given_image(&input, &options, nullptr, &doc), 0x20002u);
}

TEST_F(Flow, SubpixelTextBlocksKeepPageCoordinates) {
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
    const DocumentOptions options = Options(0x243);
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    // The text marks fill (80..719, 80..279) of the page: the text blocks
    // lie on them and together span them.
    uint32_t text = 0;
    OcrBox all{0xFFFF, 0xFFFF, 0, 0};
    for (uint32_t i = 0; i < doc->block_count; ++i) {
        const DocBlock* b = doc->blocks[i];
        if (b->kind != kDocBlockText) continue;
        ++text;
        EXPECT_GE(b->box.x1, 70);
        EXPECT_GE(b->box.y1, 70);
        EXPECT_LE(b->box.x2, 730);
        EXPECT_LE(b->box.y2, 290);
        all = OcrBox{std::min(all.x1, b->box.x1), std::min(all.y1, b->box.y1), std::max(all.x2, b->box.x2),
                     std::max(all.y2, b->box.y2)};
    }
    EXPECT_GE(text, 1u);
    EXPECT_LE(all.x1, 90);
    EXPECT_LE(all.y1, 90);
    EXPECT_GE(all.x2, 700);
    EXPECT_GE(all.y2, 260);
    EXPECT_TRUE(HasBlock(doc, kDocBlockFigure, 100, 320, 500, 720, 4));
    yobl_ocr_free_document_structure(doc, nullptr);
}

}  // namespace

namespace {

using doctest_pages::ColourPage;

TEST_F(Flow, StampRemovedPageIsPreparedLikeTheWorkingPage) {
    FlowBinarizer bound;
    ASSERT_NE(bound.module, nullptr);
    ColourPage page(800, 880, 0xFFFFFF, 300);
    DrawLayout(page, 2);
    page.Ring(600, 600, 60, 76, 0xD01818);  // a red seal
    std::vector<uint8_t> dib = page.dib;
    for (int y = 0; y < page.h; ++y)
        std::memcpy(dib.data() + 40 + static_cast<size_t>(y) * page.stride,
                    page.dib.data() + 40 + static_cast<size_t>(page.h - 1 - y) * page.stride, page.stride);
    const DocumentImage image{sizeof(DocumentImage), dib.data(), 300, {0, 0, 799, 879}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    const auto page_of = [&](uint32_t flags) {
        const DocumentOptions options = Options(flags);
        DocumentStructure* doc = nullptr;
        EXPECT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0u);
        std::vector<uint8_t> bytes;
        if (doc && doc->page_dib)
            bytes.assign(static_cast<const uint8_t*>(doc->page_dib) + 40,
                         static_cast<const uint8_t*>(doc->page_dib) + 40 + 400 * 3 * 440);
        yobl_ocr_free_document_structure(doc, nullptr);
        return bytes;
    };
    const std::vector<uint8_t> plain = page_of(0x43);
    // Without the form-recognition library the stamps stay on the page, so
    // the stamp-removed page equals the prepared one: reduced, rows from
    // the top.
    const std::vector<uint8_t> stamped = page_of(0x63);
    ASSERT_EQ(plain.size(), stamped.size());
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(plain == stamped);
}

}  // namespace

namespace {

using doctest_pages::ColourPage;

TEST_F(Flow, BigCharactersOfAReducedPageAreMeasuredAtTheWorkingResolution) {
    FlowBinarizer bound;
    ASSERT_NE(bound.module, nullptr);
    engine_param_set("BigCharTh", "24");
    engine_param_set("RemoveBigCharOnLayoutStructure", "true");
    ColourPage page(800, 880, 0xFFFFFF, 300);
    // Given characters: a 29-point letter (120 pixels at 300 dpi) above a
    // line of 10-point ones far below it.
    std::vector<DocChar> storage(8);
    std::vector<DocChar*> chars;
    const auto add = [&](uint16_t code, int x1, int y1, int x2, int y2) {
        DocChar& c = storage[chars.size()];
        c.result[0] = code;
        c.result_word = 900;
        c.box = OcrBox{uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2)};
        chars.push_back(&c);
    };
    add('A', 100, 100, 219, 219);
    // Strokes in the letter's box, so that only its size can make it big.
    for (int y = 100; y <= 219; y += 8) page.Fill(100, y, 219, y + 3, 0x000000, true);
    for (int y = 700; y <= 741; y += 8) page.Fill(400, y, 639, y + 3, 0x000000, true);
    for (int i = 0; i < 5; ++i) add(uint16_t('a' + i), 400 + 50 * i, 700, 439 + 50 * i, 741);
    // Top-down storage as a negative height.
    const int32_t negative = -page.h;
    std::memcpy(page.dib.data() + 8, &negative, 4);
    const DocumentImage image{sizeof(DocumentImage), page.dib.data(), 300, {0, 0, 799, 879}, nullptr, 0, 0};
    const DocumentInput input{&image, chars.data(), static_cast<uint32_t>(chars.size())};
    const DocumentOptions options = Options(0x6);
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(yobl_ocr_recognize_layout_structure(&input, &options, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    bool big_emptied = false, small_kept = false;
    for (uint32_t i = 0; i < doc->block_count; ++i) {
        const DocBlock* b = doc->blocks[i];
        if (b->box.y1 <= 120 && b->box.y2 >= 200) big_emptied = b->kind == kDocBlockFigure && b->char_count == 0;
        if (b->box.y1 >= 680) small_kept = b->kind == kDocBlockText && b->char_count > 0;
    }
    EXPECT_TRUE(big_emptied);
    EXPECT_TRUE(small_kept);
    yobl_ocr_free_document_structure(doc, nullptr);
    engine_param_set("BigCharTh", nullptr);
    engine_param_set("RemoveBigCharOnLayoutStructure", nullptr);
}

}  // namespace

namespace {

using doctest_pages::ColourPage;

// The inner node of a framed cell segmented on the sub-pixel image: the
// blocks come back in the tree's coordinates, belong to the node, and the
// borders that the frame-line removal touched list the node itself.
TEST(NodeOnSubpixel, CellTextBlocksInTreeCoordinates) {
    ASSERT_EQ(global_data_init(), 1);
    ColourPage page(300, 200, 0xFFFFFF, 150);
    page.Fill(50, 40, 250, 41, 0x000000, true);
    page.Fill(50, 159, 250, 160, 0x000000, true);
    page.Fill(50, 40, 51, 160, 0x000000, true);
    page.Fill(249, 40, 250, 160, 0x000000, true);
    for (int y = 80; y <= 110; y += 20)
        for (int x = 80; x + 7 <= 200; x += 12) page.Fill(x, y, x + 7, y + 9, 0x202020, true);
    document_flow_impl::WorkingInput w;
    w.image = DocumentImage{sizeof(DocumentImage), page.dib.data(), 150, {0, 0, 299, 199}, nullptr, 0, 0};
    OcrBitImage* sub = nullptr;
    ASSERT_EQ(document_flow_impl::make_subpixel_text_image(w, page.dib.data(), 150, 0, &sub), 0u);
    OcrBitImage bilevel = page.Image();
    DocNode* root = doctest_pages::NewNode(OcrBox{0, 0, 299, 199});
    DocBlock* table = doctest_pages::AddBlock(root, kDocBlockTable, OcrBox{50, 40, 250, 160});
    const OcrBox sides[4] = {{50, 40, 51, 160}, {50, 40, 250, 41}, {249, 40, 250, 160}, {50, 159, 250, 160}};
    table->ruled_lines = static_cast<DocRuledLine**>(OCR_CALLOC(4, sizeof(DocRuledLine*)));
    for (int k = 0; k < 4; ++k) {
        table->ruled_lines[k] = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
        table->ruled_lines[k]->box = sides[k];
        table->ruled_lines[k]->block = table;
    }
    table->ruled_line_count = 4;
    DocNode* inner = doctest_pages::NewNode(OcrBox{52, 42, 248, 158}, table);
    inner->border_left = table->ruled_lines[0], inner->border_top = table->ruled_lines[1];
    inner->border_right = table->ruled_lines[2], inner->border_bottom = table->ruled_lines[3];
    table->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
    table->sub_nodes[0] = inner;
    table->sub_node_count = 1;
    DocumentOptions options{};
    options.size = sizeof options;
    options.categories = 0xFFFF;
    options.flags = 0x202;
    int32_t stop = 0;
    TextImgPara para{};
    para.scale = 2;
    const NodeRecognitionInput in{&w.image, page.dib.data(), &bilevel, nullptr, &para, &options, nullptr, 0, nullptr,
                                  &stop, nullptr, 0, nullptr, sub, 0, 150, 1, nullptr, nullptr};
    ASSERT_EQ(recognize_node(in, inner, 1), 0u);
    ASSERT_GE(inner->block_count, 1u);
    OcrBox all{0xFFFF, 0xFFFF, 0, 0};
    for (uint32_t i = 0; i < inner->block_count; ++i) {
        const DocBlock* b = inner->blocks[i];
        EXPECT_EQ(b->node, inner);
        EXPECT_GE(b->box.x1, inner->box.x1);
        EXPECT_LE(b->box.x2, inner->box.x2);
        EXPECT_LE(b->box.y2, inner->box.y2);
        all = OcrBox{std::min(all.x1, b->box.x1), std::min(all.y1, b->box.y1), std::max(all.x2, b->box.x2),
                     std::max(all.y2, b->box.y2)};
    }
    EXPECT_NEAR(all.x1, 80, 4);
    EXPECT_NEAR(all.y1, 80, 4);
    EXPECT_NEAR(all.x2, 199, 4);
    EXPECT_NEAR(all.y2, 109, 4);
    EXPECT_LE(inner->box.x2, 250);
    EXPECT_LE(inner->box.y2, 160);
    for (int k = 0; k < 4; ++k)
        for (uint32_t i = 0; i < table->ruled_lines[k]->node_count; ++i)
            EXPECT_EQ(table->ruled_lines[k]->nodes[i], inner);
    free_layout_tree(nullptr, root);
    document_flow_impl::free_image(sub);
}

}  // namespace

namespace {

// Adds a table block with one cell per box to the node; each cell holds one
// node with that box (owned by the table).
DocBlock* AddTable(DocNode* node, std::initializer_list<OcrBox> cells, std::vector<DocNode*>* inner) {
    DocBlock* table = doctest_pages::AddBlock(node, kDocBlockTable, node->box);
    const uint32_t n = static_cast<uint32_t>(cells.size());
    table->cells = static_cast<DocCell**>(OCR_CALLOC(n, sizeof(DocCell*)));
    table->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(n, sizeof(DocNode*)));
    for (const OcrBox& box : cells) {
        auto* cell = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
        cell->block = table;
        cell->box = box;
        DocNode* in = doctest_pages::NewNode(box, table);
        cell->nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
        cell->nodes[0] = in;
        cell->node_count = 1;
        table->cells[table->cell_count++] = cell;
        table->sub_nodes[table->sub_node_count++] = in;
        inner->push_back(in);
    }
    return table;
}

// The table-depth budget of node recognition: 1 enters no table, each
// entered table spends one level for the rest of the run, 0 enters all.
TEST(NodeRecognitionDepth, TablesAreEnteredWithinTheBudget) {
    ASSERT_EQ(global_data_init(), 1);
    struct Case {
        int32_t depth;
        uint32_t calls;
    } cases[] = {{0, 5}, {1, 1}, {2, 3}, {3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // root: table (A: table (C), B), table (D).
        DocNode* root = doctest_pages::NewNode(OcrBox{0, 0, 399, 399});
        std::vector<DocNode*> first, second, third;
        AddTable(root, {OcrBox{0, 0, 199, 199}, OcrBox{200, 0, 399, 199}}, &first);
        AddTable(first[0], {OcrBox{10, 10, 100, 100}}, &second);
        AddTable(root, {OcrBox{0, 200, 399, 399}}, &third);
        DocumentOptions options{};
        options.size = sizeof options;
        options.table_depth = c.depth;
        int32_t stop = 0;
        const NodeRecognitionInput in{nullptr, nullptr, nullptr, nullptr, nullptr, &options, nullptr, 0, nullptr,
                                      &stop, nullptr, 0, nullptr, nullptr, 0, 150, 1, nullptr, nullptr};
        layout_node_call_count() = 0;
        EXPECT_EQ(recognize_node(in, root, 0), 0u);
        EXPECT_EQ(layout_node_call_count(), c.calls);
        free_layout_tree(nullptr, root);
    }
}

// Page-edge strips and the reduction factor of a colour page.
TEST_F(Flow, EdgeStripsAndReduction) {
    FlowBinarizer bound;
    ASSERT_NE(bound.module, nullptr);
    struct Case {
        int dpi, w, h;
        uint16_t region[4];
        int generation;
        int scale, strips;
    } cases[] = {
        {150, 64, 64, {0, 0, 63, 63}, 1, 1, 6},  // whole page, first generation
        {150, 64, 64, {0, 0, 30, 63}, 1, 1, 0},  // 31 pixels wide
        {150, 64, 64, {1, 0, 63, 63}, 1, 1, 0},  // not the whole page
        {150, 64, 64, {0, 0, 63, 63}, 2, 1, 0},  // second generation
        {300, 128, 128, {0, 0, 127, 127}, 1, 2, 6},
        {600, 192, 192, {0, 0, 191, 191}, 1, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, region x1 " << c.region[0] << " x2 " << c.region[2]
                                        << ", generation " << c.generation);
        ColourPage page(c.w, c.h, 0xFFFFFF, c.dpi);
        const DocumentImage image{sizeof(DocumentImage), page.dib.data(), c.dpi,
                                  {c.region[0], c.region[1], c.region[2], c.region[3]}, nullptr, 0, 0};
        const DocumentInput input{&image, nullptr, 0};
        const DocumentOptions options = Options(0x9);
        DocumentStructure* doc = nullptr;
        const uint32_t rc = c.generation == 1 ? yobl_ocr_recognize_layout_structure(&input, &options, &doc)
                                              : yobl_ocr_recognize_layout_structure2(&input, &options, &doc);
        ASSERT_EQ(rc, 0u);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->scale, c.scale);
        EXPECT_EQ(doc->root->exclusion_count, c.strips);
        if (c.strips) {
            // The right strip, 10 pixels of the reduced page, in page pixels.
            const OcrBox& right = doc->root->exclusions[5];
            EXPECT_EQ(right.x2 - right.x1, 10 * c.scale);
        }
        yobl_ocr_free_document_structure(doc, nullptr);
    }
}

}  // namespace
