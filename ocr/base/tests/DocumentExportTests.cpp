// The colour comparison, the document exports and the extended interface's
// versioned forwarders, called directly.
#include "ocr/RecognizeDocument/ColorDistance.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/DocumentExports.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/ResultSearch.h"
#include "ocr/base/TableExport.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(ColorDistance, TheColourSpaceOfBlackWhiteAndTheBlueYellowAxis) {
    float h, c, l;
    rgb_to_luma_chroma(0, 0, 0, &h, &c, &l);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(h, 0.0f);
    rgb_to_luma_chroma(1, 1, 1, &h, &c, &l);
    EXPECT_FLOAT_EQ(l, 1.0f);
    EXPECT_NEAR(c, 0.0f, 1e-6);
    EXPECT_EQ(h, 0.0f);
    rgb_to_luma_chroma(0, 0, 1, &h, &c, &l);
    EXPECT_NEAR(c, 1.0f, 1e-5);
    rgb_to_luma_chroma(1, 1, 0, &h, &c, &l);
    EXPECT_NEAR(c, 1.0f, 1e-5);
    // A chroma at the floor of its luma is weighted to about one half.
    EXPECT_NEAR(chroma_weight(0, 0.01f, 0.5f), 0.5f, 1e-3);
    EXPECT_NEAR(chroma_weight(0, 0.0f, 0.5f), 0.0f, 1e-3);
    EXPECT_GT(chroma_weight(0, 0.9f, 0.5f), 0.99f);
}

TEST(ColorDistance, NearnessByKindAndMode) {
    float d = -1;
    const ColorHcl grey = color_hcl_from_rgb(128, 128, 128);
    // Mode 128 measures only: never near, even for one colour.
    EXPECT_EQ(color_distance(grey, 3, grey, 3, 128, &d), 0);
    EXPECT_NEAR(d, 0.0f, 1e-3);
    EXPECT_EQ(color_distance(grey, 3, grey, 3, 13, &d), 1);
    // Two dark colours of different hue: kind 1 compares corrected chromas
    // outside mode 13, so they come nearer.
    const ColorHcl red = color_hcl_from_rgb(40, 0, 0), blue = color_hcl_from_rgb(0, 0, 40);
    float plain = 0, corrected = 0;
    color_distance(red, 1, blue, 1, 13, &plain);
    color_distance(red, 1, blue, 1, 1, &corrected);
    EXPECT_LT(corrected, plain);
    // The table of thresholds.
    const struct {
        int cls;
        float threshold;
    } rows[] = {{1, 0.08f}, {3, 0.115f}, {132, 0.3f}, {131, 0.02f}, {128, 0.0f}, {129, 0.1f}, {130, 0.11f}, {77, 0.162f}};
    for (const auto& r : rows) EXPECT_EQ(color_threshold(r.cls), r.threshold) << r.cls;
}

TEST(ColorExports, BlackAndWhiteAreTheReferenceForCharactersAndLines) {
    const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, nearBlack[3] = {12, 12, 12},
                  nearWhite[3] = {250, 250, 250}, mid[3] = {128, 128, 128}, midToo[3] = {132, 130, 128};
    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(yobl_ocr_get_color_is_near(black, nearBlack, kind), 1);
        EXPECT_EQ(yobl_ocr_get_color_is_near(nearBlack, black, kind), 1);
        EXPECT_EQ(yobl_ocr_get_color_is_near(black, mid, kind), 0);
        EXPECT_EQ(yobl_ocr_get_color_is_near(nearWhite, white, kind), 1);
        EXPECT_EQ(yobl_ocr_get_color_is_near(white, mid, kind), 0);
    }
    EXPECT_EQ(yobl_ocr_get_color_is_near(mid, midToo, 5), 1);
    EXPECT_EQ(yobl_ocr_get_color_is_near(black, white, 5), 0);
    EXPECT_NEAR(yobl_ocr_get_color_distance(black, white, 1), 1.0f, 1e-5);
    EXPECT_EQ(yobl_ocr_get_color_distance(mid, mid, 1), 0.0f);
    EXPECT_TRUE(std::isnan(yobl_ocr_get_color_distance(nullptr, mid, 1)));
    EXPECT_EQ(yobl_ocr_get_color_is_near(nullptr, mid, 3), 0);
}

TEST(ExtendedInterface, ForwardersByVersion) {
    int first = 0, second = 0;
    const OcrExtendedParams v1{1, 0, &first, nullptr}, v2{2, 0, nullptr, &second}, v3{3, 0, &first, &second},
        v2without{2, 0, &first, nullptr};
    void* trees = &first;
    int32_t count = 5;
    // Nothing asked for: 0 and nothing done.
    for (const OcrExtendedParams* p : {&v3, &v2without, static_cast<const OcrExtendedParams*>(nullptr)}) {
        EXPECT_EQ(yobl_ocr_extended_recognize_logical_tree(nullptr, nullptr, nullptr, &trees, &count, p), 0u);
        EXPECT_EQ(yobl_ocr_extended_partial_recognize_logical_tree(nullptr, nullptr, nullptr, nullptr, p), 0u);
        EXPECT_EQ(yobl_ocr_extended_recognize_data_area(nullptr, nullptr, nullptr, nullptr, nullptr, p), 0u);
        EXPECT_EQ(yobl_ocr_extended_verify_data_area(nullptr, nullptr, nullptr, p, nullptr, nullptr, nullptr), 0u);
        EXPECT_EQ(yobl_ocr_extended_extract_word_evaluate(nullptr, nullptr, nullptr, p, nullptr, nullptr), 0u);
    }
    EXPECT_EQ(trees, &first);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(yobl_ocr_extended_partial_recognize_logical_tree(nullptr, nullptr, nullptr, nullptr, &v1), 0x10000u);
    // Both generations refuse a call without a document: the first clears
    // the outputs first, the second leaves the caller's array as it stands.
    for (const OcrExtendedParams* p : {&v1, &v2}) {
        trees = &first;
        count = 5;
        EXPECT_EQ(yobl_ocr_extended_recognize_logical_tree(nullptr, nullptr, nullptr, &trees, &count, p), 0x10000u);
        EXPECT_EQ(trees, p == &v1 ? nullptr : &first);
        EXPECT_EQ(count, p == &v1 ? 0 : 5);
        // The data-area recognition has no structure to work on: 0.
        EXPECT_EQ(yobl_ocr_extended_recognize_data_area(nullptr, nullptr, nullptr, nullptr, nullptr, p), 0u);
        // Verification and word evaluation without a structure never report success.
        EXPECT_NE(yobl_ocr_extended_verify_data_area(nullptr, nullptr, nullptr, p, nullptr, nullptr, nullptr), 0u);
        EXPECT_NE(yobl_ocr_extended_extract_word_evaluate(nullptr, nullptr, nullptr, p, nullptr, nullptr), 0u);
    }
    EXPECT_EQ(yobl_ocr_extended_partial_recognize_logical_tree(nullptr, nullptr, nullptr, nullptr, &v2), 0x10000u);
    // The grey classifier's libraries are not installed.
    EXPECT_EQ(yobl_ocr_init_ex(nullptr, nullptr, nullptr, nullptr, nullptr), 0x10016u);
    EXPECT_EQ(yobl_ocr_end_ex(), 0u);
    // Word extraction: no document is a bad argument; no page fails the input checks.
    EXPECT_EQ(yobl_ocr_extract_data(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0x10000u);
    EXPECT_EQ(yobl_ocr_recog_extract_item(nullptr, nullptr, nullptr) & 0xFFFF0000u, 0x20000u);
}

// Without a work record of the thread: 0x10001; a null argument: 0x20002.
TEST(ExtendedInterface, TheGreyCharacterExportChecksItsArguments) {
    OcrCharResult result{};
    OcrGrayImageRecord gray{0, nullptr, 0, 0, 0};
    const OcrGrayCharRequest request{{0, 0, 0, 0}, &gray, 1};
    EXPECT_EQ(yobl_ocr_char_ex(nullptr, &request, &result), 0x20002u);
    std::vector<uint8_t> pixels(8, 0);
    const OcrCharImage image{0, 1, 8, 0, pixels.data(), 0, 0, 7, 7};
    EXPECT_EQ(yobl_ocr_char_ex(&image, &request, &result), 0x10001u);
}

TEST(DocumentExports, FlowsThatAreNotBuiltReportSoAndLeaveNoDocument) {
    int anchor = 0;
    auto* sentinel = reinterpret_cast<DocumentStructure*>(&anchor);
    DocumentStructure* doc = sentinel;
    // The layout flows refuse a missing input and leave the slot alone.
    EXPECT_EQ(yobl_ocr_recognize_layout_structure(nullptr, nullptr, &doc), 0x20002u);
    EXPECT_EQ(doc, sentinel);
    EXPECT_EQ(yobl_ocr_recognize_layout_structure2(nullptr, nullptr, &doc), 0x20002u);
    EXPECT_EQ(doc, sentinel);
    EXPECT_EQ(yobl_ocr_tag(nullptr, nullptr, nullptr, nullptr, nullptr), 0x20002u);
    EXPECT_EQ(yobl_ocr_extract_keyword(nullptr, nullptr, nullptr), 0x20002u);
    EXPECT_EQ(yobl_ocr_recognize_logical_structure(nullptr, nullptr, nullptr, nullptr, nullptr), 0x20002u);
    EXPECT_EQ(yobl_ocr_add_color(nullptr, nullptr, 0, nullptr), 0x20002u);

    // The evaluation record's lines and their buffers go back.
    EXPECT_EQ(yobl_ocr_eval_text_end(nullptr), 0u);
    OcrTextEvaluation evaluation{};
    evaluation.line_count = 2;
    evaluation.lines = static_cast<OcrLineRating*>(OCR_CALLOC(2, sizeof(OcrLineRating)));
    EXPECT_EQ(yobl_ocr_eval_text_end(&evaluation), 0u);
    EXPECT_EQ(evaluation.lines, nullptr);
    EXPECT_EQ(evaluation.line_count, 0);
}

// A 24-bit DIB of the size, white.
std::vector<uint8_t> Dib(int width, int height, uint16_t bits) {
    const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + stride * static_cast<size_t>(height < 0 ? -height : height), 0xFF);
    std::memset(dib.data(), 0, 40);
    const uint32_t size = 40;
    std::memcpy(dib.data(), &size, 4);
    std::memcpy(dib.data() + 4, &width, 4);
    std::memcpy(dib.data() + 8, &height, 4);
    const uint16_t planes = 1;
    std::memcpy(dib.data() + 12, &planes, 2);
    std::memcpy(dib.data() + 14, &bits, 2);
    return dib;
}

TEST(ColorExports, TheColourRecognitionChecksItsArguments) {
    const auto dib = Dib(64, 32, 24);
    ColorPageRecord page{0, dib.data(), 300, 0, 63u | 31u << 16, nullptr, 0};
    ColorRecognitionInput input{&page, {0, 0}};
    DocumentOptions record{};
    record.size = sizeof record;
    record.categories = 0x1FFFF;
    record.flags = 15;
    auto* options = reinterpret_cast<uint32_t*>(&record);
    int anchor = 0;
    auto* sentinel = reinterpret_cast<DocumentStructure*>(&anchor);
    const struct {
        const char* name;
        bool nullInput;
        int32_t resolution;
        uint32_t reserved;
        uint8_t mode;
        uint32_t status;
    } cases[] = {
        {"null input", true, 300, 0, 0, 0x20002},
        {"no resolution", false, 0, 0, 0, 0x2000E},
        {"second word set", false, 300, 1, 0, 0x20008},
        {"mode 2", false, 300, 0, 2, 0x2000E},
        // Past the checks the flow runs: its layout analysis takes only
        // the direction 4 (or 2), the direction of these options is 0.
        {"mode 4", false, 300, 0, 4, 0x6000E},
        {"mode 0", false, 300, 0, 0, 0x6000E},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.resolution = c.resolution;
        input.reserved[0] = c.reserved;
        options[kColorOptionModeWord] = c.mode;
        DocumentStructure* doc = sentinel;
        EXPECT_EQ(yobl_ocr_segment_color_recognition(c.nullInput ? nullptr : &input, options, &doc), c.status);
        EXPECT_EQ(doc, nullptr);
    }
    // Options asking for no character category are refused before the flow.
    page.resolution = 300;
    input.reserved[0] = 0;
    options[kColorOptionModeWord] = 4;
    record.direction = 4;
    record.categories = 0;
    DocumentStructure* doc = sentinel;
    EXPECT_EQ(yobl_ocr_segment_color_recognition(&input, options, &doc), 0x2000Eu);
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(engine_param_TblMaxLabel(), 64000);
}

// The table export works on a copy of the page in which the exclusion boxes
// inside the region are erased; the caller's page stays as it was, and a page
// without exclusions is used as it is.
TEST(TableExport, ExclusionBoxesAreErasedInACopyOfThePage) {
    constexpr int kRowBytes = 8, kRows = 24;
    std::vector<uint8_t> pixels(kRowBytes * kRows, 0xFF);
    const std::vector<uint8_t> original = pixels;
    const OcrBox boxes[] = {{10, 5, 20, 9}, {50, 20, 70, 23}};  // the second crosses the region's edge
    const OcrBitImage image{200u | kRowBytes << 16, kRows, pixels.data(), 0, 63u | 23u << 16, boxes, 2};
    const auto black = [](const uint8_t* p, int x, int y) { return (p[y * kRowBytes + x / 8] >> (7 - x % 8)) & 1; };

    OcrBitImage page{};
    uint8_t* copy = nullptr;
    ASSERT_TRUE(table_working_page(image, &page, &copy));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(page.pixels, copy);
    EXPECT_EQ(page.exclusions, nullptr);
    EXPECT_EQ(page.exclusion_count, 0u);
    EXPECT_EQ(page.region_start, image.region_start);
    EXPECT_EQ(page.region_end, image.region_end);
    int erased = 0;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kRowBytes * 8; ++x) {
            const bool inBox = x >= 10 && x <= 20 && y >= 5 && y <= 9;
            EXPECT_EQ(black(copy, x, y), inBox ? 0 : 1) << x << "," << y;
            erased += !black(copy, x, y);
        }
    EXPECT_EQ(erased, 11 * 5);
    EXPECT_EQ(pixels, original);
    OCR_FREE(copy);

    const OcrBitImage plain{200u | kRowBytes << 16, kRows, pixels.data(), 0, 63u | 23u << 16, boxes, 0};
    ASSERT_TRUE(table_working_page(plain, &page, &copy));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(page.pixels, pixels.data());
}

}  // namespace
