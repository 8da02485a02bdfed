// The colour, document, extended and Bayes exports bound by name from the
// engine library of the tree, as a caller of the engine binds them.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/tests/DictionaryFiles.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "ocr/logstructure/LsParams.h"
#include "platform/base/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using ocrtest::DictionaryFolder;
using ocrtest::Orientocr;

using SegmentColorFn = uint32_t (*)(DocumentImage*, uint32_t, void*);
using DistanceFn = float (*)(const uint8_t*, const uint8_t*, int32_t);
using InitBayesFn = int32_t (*)(const char*, int32_t);

std::vector<uint8_t> Dib(int width, int height, uint16_t bits) {
    const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + 1024 + stride * static_cast<size_t>(height), 0xFF);
    std::memset(dib.data(), 0, 40);
    const uint32_t size = 40;
    std::memcpy(dib.data(), &size, 4);
    std::memcpy(dib.data() + 4, &width, 4);
    std::memcpy(dib.data() + 8, &height, 4);
    std::memcpy(dib.data() + 14, &bits, 2);
    return dib;
}

TEST(DocumentExportLibrary, TheExportsAreBoundByName) {
    Orientocr e;
    ASSERT_NE(e.module, nullptr);
    for (const char* name :
         {"yobl_ocr_segment_color", "yobl_ocr_segment_color2", "yobl_ocr_segment_color_recognition",
          "yobl_ocr_add_color", "yobl_ocr_get_color_distance", "yobl_ocr_get_color_is_near", "yobl_ocr_tag",
          "yobl_ocr_recognize_layout_structure", "yobl_ocr_recognize_layout_structure2", "yobl_ocr_extract_keyword",
          "yobl_ext_ocr_extract_keyword", "yobl_ocr_recognize_logical_structure", "yobl_ocr_eval_text_end",
          "yobl_ocr_free_mathcing_info", "yobl_ocr_free_document_structure", "yobl_ocr_init_ex", "yobl_ocr_end_ex",
          "yobl_ocr_extended_recognize_logical_tree", "yobl_ocr_extended_partial_recognize_logical_tree",
          "yobl_ocr_extended_recognize_data_area", "yobl_ocr_extended_verify_data_area",
          "yobl_ocr_extended_extract_word_evaluate", "yobl_ocr_extract_data", "yobl_ocr_recog_extract_data",
          "yobl_ocr_extract_item", "yobl_ocr_recog_extract_item", "yobl_ocr_recognize_logical_tree",
          "yobl_ocr_init_bayes", "yobl_ocr_bayes_paramset", "yobl_ocr_end_bayes", "yobl_ocr_learn",
          "yobl_ocr_charsize_estimation", "yobl_ocr_extract_word_evaluate", "yobl_ocr_extract_word_light",
          "yobl_ocr_verify_data_area"})
        EXPECT_NE(plat::GetProcAddress(e.module, name), nullptr) << name;
    // The list-form variant of the logical-tree recognition.
    EXPECT_NE(plat::GetProcAddress(e.module, "yobl_ocr_recognize_logical_tree_for_quillon"), nullptr);
    const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
    EXPECT_NEAR(e.Entry<DistanceFn>("yobl_ocr_get_color_distance")(black, white, 1), 1.0f, 1e-5);
    EXPECT_EQ(e.Entry<InitBayesFn>("yobl_ocr_init_bayes")("/nonexistent/model.bin", 3), 4);
}

// The layout exports are bound by name from the engine library as well.
TEST(DocumentExportLibrary, TheLayoutExportsAreBoundByName) {
    Orientocr e;
    ASSERT_NE(e.module, nullptr);
    for (const char* name : {"yobl_ocr_segment2", "yobl_ocr_segment3", "yobl_ocr_segment4", "yobl_ocr_segment4_emf",
                             "yobl_ocr_free_segment4_emf_result", "yobl_ocr_textblock_emf", "yobl_ocr_figure",
                             "yobl_ocr_debug_get_layout_structure_process_time"})
        EXPECT_NE(plat::GetProcAddress(e.module, name), nullptr) << name;
}

// The checks of the colour segmentation run on the calling thread's state;
// a blank page that passes them has no block to segment, and its layout
// analysis finds no region.
TEST(DocumentExportLibrary, TheColourSegmentationChecksItsPage) {
    Orientocr e;
    ASSERT_NE(e.module, nullptr);
    auto segment = e.Entry<SegmentColorFn>("yobl_ocr_segment_color");
    auto segment2 = e.Entry<SegmentColorFn>("yobl_ocr_segment_color2");
    auto dib = Dib(64, 32, 24);
    DocumentImage page{sizeof(DocumentImage), dib.data(), 200, {0, 0, 63, 31}, nullptr, 0, 0};
    DictionaryFolder dic;
    const auto& p = dic.paths;
    ASSERT_EQ(e.init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(), p[6].c_str(),
                     p[7].c_str(), nullptr, nullptr, 0),
              0u);
    auto grey = Dib(64, 32, 8);
    DocumentImage greyPage = page;
    greyPage.dib = grey.data();
    EXPECT_EQ(segment(&greyPage, 0, nullptr), 0x40008u);
    auto empty = Dib(0, 32, 24);
    greyPage.dib = empty.data();
    EXPECT_EQ(segment(&greyPage, 0, nullptr), 0x40008u);
    EXPECT_EQ(segment(&page, 0, nullptr), 0x40008u);
    EXPECT_EQ(segment2(&page, 0, nullptr), 0u);
}

// The table export's checks on a started engine; past them the table
// library finds no table on the white (and the black) page: 8 in the table
// category.
// The first-generation logical tree bound by name: the run refuses a call
// without a document; with an empty one it makes the keyword sets of the
// definition and stops at the booking height, as there is no character,
// leaving no tree; freeing no array does nothing.
TEST(DocumentExportLibrary, TheLogicalTreeExportRunsTheFirstGeneration) {
    using RecognizeFn = uint32_t (*)(void*, void*, void*, void**, int32_t*, void*);
    using FreeFn = void (*)(void*, int32_t);
    Orientocr e;
    ASSERT_NE(e.module, nullptr);
    auto recognize = e.Entry<RecognizeFn>("yobl_ocr_recognize_logical_tree");
    auto release = e.Entry<FreeFn>("yobl_ocr_free_logical_tree");
    ASSERT_NE(recognize, nullptr);
    ASSERT_NE(release, nullptr);
    LsNodeDef root{};
    LsNodeDef* nodes[1] = {&root};
    LsNodeDefSet defs{};
    defs.nodes = nodes;
    defs.node_count = 1;
    DocumentStructure doc{};
    uint8_t page[64] = {};
    int32_t marker = 0;
    void* trees = &marker;
    int32_t count = 3;
    EXPECT_EQ(recognize(page, nullptr, nullptr, &trees, &count, &defs), 0x10000u);
    EXPECT_EQ(trees, nullptr);
    EXPECT_EQ(count, 0);
    trees = &marker;
    EXPECT_EQ(recognize(page, nullptr, &doc, &trees, &count, &defs), 0x10000u);
    EXPECT_EQ(trees, nullptr);
    EXPECT_EQ(count, 0);
    release(trees, count);
    release(nullptr, 5);
}

TEST(DocumentExportLibrary, TheTableExportChecksItsArguments) {
    using TableFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, const uint16_t*, void*, OcrTextCounts*);
    using ResultFn = uint32_t (*)(OcrResultSet*);
    constexpr uint32_t kCategory = 0x0201FFFF;
    for (bool reduction : {true, false}) {
        SCOPED_TRACE(reduction);
        Orientocr e;
        ASSERT_NE(e.module, nullptr);
        DictionaryFolder dic;
        const auto& p = dic.paths;
        ASSERT_EQ(e.init(reduction ? p[0].c_str() : nullptr, p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(),
                         p[5].c_str(), p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0),
                  0u);
        auto table = e.Entry<TableFn>("yobl_ocr_table");
        ASSERT_NE(table, nullptr);
        std::vector<uint8_t> pixels(16 * 64, 0);
        const OcrBitImage page{200u | 16u << 16, 64, pixels.data(), 0, 127u | 63u << 16, nullptr, 0};
        OcrTextCounts counts{};
        EXPECT_EQ(table(page, 0, kCategory, nullptr, nullptr, nullptr), 0x20002u);
        EXPECT_EQ(table(page, 3, kCategory, nullptr, nullptr, &counts), 0x2000Au);
        // Without the reduction data neither classifier part can run.
        EXPECT_EQ(table(page, 0, kCategory, nullptr, nullptr, &counts), reduction ? 0x50008u : 0x20006u);
        EXPECT_EQ(table(page, 0, kCategory | 0x30000000, nullptr, nullptr, &counts), 0x50008u);
        // Exclusion boxes: erased in the export's own copy, the caller's page untouched.
        std::fill(pixels.begin(), pixels.end(), 0xFF);
        const OcrBox boxes[] = {{8, 4, 40, 20}};
        const OcrBitImage excluded{200u | 16u << 16, 64, pixels.data(), 0, 127u | 63u << 16, boxes, 1};
        EXPECT_EQ(table(excluded, 0, kCategory | 0x30000000, nullptr, nullptr, &counts), 0x50008u);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0xFF; }));
        OcrCharResult chars[2];
        OcrResultSet set{nullptr, 0, chars, 2, nullptr, 0, nullptr, 0};
        EXPECT_EQ(e.Entry<ResultFn>("yobl_ocr_result")(&set), 0x20003u);  // nothing left pending
    }
}

// The grey classifier's libraries are not installed: the binding reports
// the missing classifier library, and a character asked for anyway keeps
// its candidates with status 8; a grey source without a picture is refused.
TEST(DocumentExportLibrary, TheGreyCharacterExportWithoutTheClassifierKeepsTheCandidates) {
    using CharExFn = uint32_t (*)(const OcrCharImage*, const OcrGrayCharRequest*, OcrCharResult*);
    using InitExFn = uint32_t (*)(void*, void*, void*, void*, void*);
    using EndExFn = uint32_t (*)();
    Orientocr e;
    ASSERT_NE(e.module, nullptr);
    DictionaryFolder dic;
    const auto& p = dic.paths;
    ASSERT_EQ(e.init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(), p[6].c_str(),
                     p[7].c_str(), nullptr, nullptr, 0),
              0u);
    auto initEx = e.Entry<InitExFn>("yobl_ocr_init_ex");
    auto endEx = e.Entry<EndExFn>("yobl_ocr_end_ex");
    auto charEx = e.Entry<CharExFn>("yobl_ocr_char_ex");
    ASSERT_NE(initEx, nullptr);
    ASSERT_NE(endEx, nullptr);
    ASSERT_NE(charEx, nullptr);
    EXPECT_EQ(initEx(nullptr, nullptr, nullptr, nullptr, nullptr), 0x10016u);

    std::vector<uint8_t> pixels(8 * 32, 0);
    const OcrCharImage image{0, 8, 32, 0, pixels.data(), 0, 0, 31, 31};
    OcrCharResult result{};
    result.confidence = 123;
    result.candidates[0] = {0x8AE0, 300};
    result.candidates[1] = {0x8AE1, 400};
    OcrGrayImageRecord none{0, nullptr, 0, 4u | 5u << 16, 20u | 25u << 16};
    const OcrGrayCharRequest refused{{0, 0x1 | 0x82, 0, 0}, &none, 1};
    EXPECT_EQ(charEx(&image, &refused, &result), 0x10000u);
    EXPECT_EQ(result.confidence, 123);
    EXPECT_EQ(result.box.x2, 0);

    // A 24-bit picture of 32 x 32 pixels, bottom-up.
    const int stride = 32 * 3;
    std::vector<uint8_t> dib(sizeof(plat::BITMAPINFOHEADER) + stride * 32, 0x80);
    plat::BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 32;
    h.biHeight = 32;
    h.biPlanes = 1;
    h.biBitCount = 24;
    std::memcpy(dib.data(), &h, sizeof h);
    OcrGrayImageRecord grey{0, dib.data(), 0, 4u | 5u << 16, 20u | 25u << 16};
    const OcrGrayCharRequest request{{0, 0x1 | 0x82, 0, 0}, &grey, 1};
    EXPECT_EQ(charEx(&image, &request, &result), 8u);
    EXPECT_EQ(result.candidates[0].code, 0x8AE0);
    EXPECT_EQ(result.candidates[0].distance, 300);
    EXPECT_EQ(result.candidates[1].code, 0x8AE1);
    EXPECT_EQ(result.confidence, 999);
    EXPECT_EQ(result.box.x1, 4);
    EXPECT_EQ(result.box.y2, 25);
    EXPECT_EQ(result.second_box.x2, 20);
    EXPECT_EQ(grey.box_start, 4u | 5u << 16);
    EXPECT_EQ(grey.box_end, 20u | 25u << 16);
    EXPECT_EQ(endEx(), 0u);
}

}  // namespace
