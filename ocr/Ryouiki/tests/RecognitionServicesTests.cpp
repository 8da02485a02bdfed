// The small services of character recognition that the colour, figure and
// document-direction flows call: grey-window Otsu thresholds, the window
// cutter of the texture analysis, hierarchical clustering, bitmap header
// queries, and one region's recognition through the engine's text export
// (on a line drawn with FreeType, with the tree's dictionaries).
#include "ocr/Color/TextureComponents.h"
#include "ocr/Color/TextureMemory.h"
#include "ocr/Lineexe/Clust2.h"
#include "ocr/Color/GreyWindow.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/RegionRecognize.h"
#include "ocr/Ryouiki/tests/EngineFixture.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tools/Label.h"
#include "platform/base/Bitmap.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class GreyWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
};

TEST_F(GreyWindow, OneGreyLevelHasNoThreshold) {
    std::vector<uint8_t> img(16 * 8, 90);
    int high = -1, low = -1;
    float sep = -1;
    EXPECT_EQ(gray_window_otsu(img.data(), 16, 0, 2, 1, 9, 6, 0.5, &high, &low, &sep), 0);
    EXPECT_EQ(sep, 0.0f);
    // t = 0 makes every pixel high: mean high 90, mean low 0.
    EXPECT_EQ(high, 45);
    EXPECT_EQ(low, 0);
}

TEST_F(GreyWindow, TwoLevelsSplitBetweenThemAndMoveTowardTheMeans) {
    // Left half 40, right half 200, a column of 250 outside the window.
    std::vector<uint8_t> img(20 * 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) img[y * 20 + x] = x < 8 ? 40 : x < 16 ? 200 : 250;
    int high = 0, low = 0;
    float sep = 0;
    const int t = gray_window_otsu(img.data(), 20, 0, 0, 0, 15, 9, 0.5, &high, &low, &sep);
    // The first level of greatest variance is the lower class's top, 40.
    EXPECT_EQ(t, 40);
    EXPECT_NEAR(sep, 0.25 * 160 * 160, 1.0);
    // Mean high over levels >= 40 is (40 + 200) / 2; mean low (below 40) empty.
    EXPECT_EQ(high, static_cast<int>(0.5 * 40 + 0.5 * 120));
    EXPECT_EQ(low, 20);
    int h1, h2, l1, l2;
    float var, ratio;
    EXPECT_EQ(gray_window_otsu2(img.data(), 20, 0, 0, 0, 15, 9, 0.0, 0.6f, &h1, &h2, &l1, &l2, &var, &ratio), 40);
    EXPECT_EQ(h1, 40);
    EXPECT_EQ(l1, 40);
    EXPECT_EQ(h2, static_cast<int>(0.4f * 40 + 0.6f * 120.0));
    // Two equal classes: all the variance lies between them.
    EXPECT_NEAR(ratio, 1.0f, 1e-5);
}

TEST_F(GreyWindow, CutWindowKeepsTheWindowBitsAtByteBoundaries) {
    std::vector<uint8_t> img(2 * 4, 0xFF);  // 16 pixels wide, 4 rows
    uint8_t* cut = nullptr;
    ASSERT_EQ(texture_cut_window(img.data(), &cut, 3, 1, 12, 2, 16, 0), 0);
    ASSERT_NE(cut, nullptr);
    // Bits 3-7 of the first byte and bits 0-4 of the second (from the MSB).
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(cut[2 * y], 0x1F);
        EXPECT_EQ(cut[2 * y + 1], 0xF8);
    }
    texture_free(cut);
    EXPECT_EQ(texture_cut_window(img.data(), &cut, 3, 2, 12, 1, 16, 0), 0);
    EXPECT_EQ(cut, nullptr);
}

TEST_F(GreyWindow, TextureListFreesWhatIsLeftRecorded) {
    figure_texture_reset();
    void* a = texture_alloc(10, 4);
    void* b = texture_alloc2(3, 3);
    ASSERT_TRUE(a && b);
    texture_free(a);
    EXPECT_NE(global_data_get()->texture_pages_head, nullptr);
    figure_texture_free();  // frees b (the sanitizer would see a leak otherwise)
    EXPECT_EQ(global_data_get()->texture_pages_head, nullptr);
    EXPECT_EQ(global_data_get()->texture_pages_tail, nullptr);
}

TEST_F(GreyWindow, TextureSizeFiltersAndOrder) {
    // s = 40: E = floor(60 x 77 / 100) = 46, F = floor(2 x 77 / 100) = 1.
    struct Case {
        int w, h, vertical;
        bool kept;
    };
    const Case cases[] = {{20, 30, 0, true},  {46, 30, 0, false}, {45, 60, 0, true},  {1, 1, 0, false},
                          {30, 20, 1, true},  {30, 46, 1, false}, {60, 45, 1, true},  {20, 30, 2, false}};
    for (const Case& c : cases) {
        figure_texture_reset();
        auto* list = static_cast<LabelRect*>(texture_alloc(2, sizeof(LabelRect)));
        ASSERT_NE(list, nullptr);
        list[1].x1 = 10, list[1].y1 = 10;
        list[1].x2 = static_cast<uint16_t>(10 + c.w - 1), list[1].y2 = static_cast<uint16_t>(10 + c.h - 1);
        uint16_t count = 1;
        ASSERT_EQ(texture_filter_components(&list, &count, 40, c.vertical), 0);
        EXPECT_EQ(count, c.kept ? 1 : 0) << c.w << "x" << c.h << " v" << c.vertical;
        figure_texture_free();
    }
    // White components must also lie off the black components' bounds.
    figure_texture_reset();
    auto* white = static_cast<LabelRect*>(texture_alloc(3, sizeof(LabelRect)));
    ASSERT_NE(white, nullptr);
    white[1] = {1, 0, 5, 20, 35, 0, 0};   // y1 5 is not above by1 + 1 = 5
    white[2] = {2, 0, 6, 20, 35, 0, 0};
    uint16_t count = 2;
    ASSERT_EQ(texture_filter_inverse_components(&white, &count, 40, 0, 0, 4, 100, 100), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(white[1].id, 2);
    figure_texture_free();
    // Order: second field up, then the third to fifth down.
    LabelRect a{0, 5, 1, 1, 1, 0, 0}, b{0, 5, 2, 1, 1, 0, 0}, c{0, 4, 0, 0, 0, 0, 0};
    EXPECT_GT(texture_component_order(&a, &b), 0);
    EXPECT_LT(texture_component_order(&c, &a), 0);
}

TEST_F(GreyWindow, TexturePreparationNeedsTheTableLibrarysLabeller) {
    // This build's table library has no labeller: the first step says so
    // and nothing is handed out.
    std::vector<uint8_t> img(8 * 16, 0x3C);
    const TextureWindow window{0, 0, 0, 63, 15};
    TexturePrepared out;
    std::memset(&out, 0xAB, sizeof(out));
    figure_texture_reset();
    EXPECT_EQ(maesyori_prepare_textures(img.data(), 64, 16, 8, &window, 16, 0, 0, 0, 63, 0, &out, nullptr, nullptr),
              kTextureNoLabeller);
    EXPECT_EQ(out.components, nullptr);
    EXPECT_EQ(out.filtered, nullptr);
    EXPECT_EQ(global_data_get()->texture_pages_head, nullptr);
    figure_texture_free();
}

TEST_F(GreyWindow, TexturePreparationLabelsFiltersAndGroupsBothWindows) {
    // With a labeller (the table library's double: all black pixels one
    // component) both windows are labelled, copied, sorted, filtered and
    // grouped. s = 60 gives E = 69, F = 2: the 8 x 8 square stays; the white
    // component (the whole window) touches the black bounds and goes.
    const plat::HMODULE saved = tableocr_module;
    tableocr_module = plat::LoadLibraryA(KORVANE_TABLE_LABELLER_DOUBLE);
    ASSERT_NE(tableocr_module, nullptr);
    std::vector<uint8_t> img(8 * 16, 0);
    for (int y = 4; y < 12; ++y) img[static_cast<size_t>(y) * 8 + 2] = 0xFF;  // an 8 x 8 square
    const TextureWindow window{0, 0, 0, 63, 15};
    TexturePrepared out;
    std::memset(&out, 0xAB, sizeof(out));
    RingSet* rings = nullptr;
    RingSet* inverse_rings = nullptr;
    figure_texture_reset();
    ASSERT_EQ(maesyori_prepare_textures(img.data(), 64, 16, 8, &window, 60, 0, 0, 0, 63, 0, &out, &rings,
                                        &inverse_rings),
              0);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.components[1].spare32, 64u);
    ASSERT_EQ(out.filtered_count, 1);
    EXPECT_EQ(out.inverse_count, 1);
    EXPECT_EQ(out.inverse_filtered_count, 0);
    const auto* pixels = static_cast<const ComponentPixels*>(out.groups);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0].pixel_count, 64);
    EXPECT_EQ(pixels[0].boundary_count, 28);
    EXPECT_EQ(pixels[0].points[0].x, 16);
    EXPECT_EQ(pixels[0].points[0].y, 4);
    ASSERT_NE(rings, nullptr);
    EXPECT_EQ(rings[0].ring_count, 1);
    EXPECT_EQ(rings[0].rings[0].count, 0);
    EXPECT_EQ(out.inverse_groups, nullptr);
    EXPECT_EQ(inverse_rings, nullptr);
    figure_texture_free();
    EXPECT_EQ(global_data_get()->texture_pages_head, nullptr);
    plat::FreeLibrary(tableocr_module);
    tableocr_module = saved;
}

struct Clusters {
    int rc;
    std::vector<Cluster> records;
    Cluster* raw = nullptr;
    ~Clusters() {
        if (!raw) return;
        for (const Cluster& c : records) OCR_FREE(c.mean);
        OCR_FREE(raw[0].members);
        OCR_FREE(raw);
    }
};

void RunClusters(Clusters* out, int count, const void* samples, int type, int n, int target) {
    out->rc = clust2_hierarchical(count, samples, type, n, target, &out->raw);
    if (out->rc == 0) out->records.assign(out->raw, out->raw + count);
}

TEST_F(GreyWindow, ClusteringMergesNearestByGroupAverage) {
    // Points 0, 1 and 3 on a line, target 2: 0 and 1 merge.
    const float line[] = {0.0f, 1.0f, 3.0f};
    Clusters c;
    RunClusters(&c, 3, line, kClustFloat, 1, 2);
    ASSERT_EQ(c.rc, 0);
    EXPECT_EQ(c.records[0].id, 0);
    EXPECT_EQ(c.records[0].count, 2);
    EXPECT_FLOAT_EQ(c.records[0].mean[0], 0.5f);
    EXPECT_EQ(c.records[1].id, 2);
    EXPECT_EQ(c.records[1].members[0], 2);
    EXPECT_EQ(c.records[2].id, -1);
    EXPECT_EQ(c.records[2].mean, nullptr);
    // Target 1: the new distance to 3 is 0.5 x 3 + 0.5 x 2 = 2.5; all merge.
    Clusters one;
    RunClusters(&one, 3, line, kClustFloat, 1, 1);
    ASSERT_EQ(one.rc, 0);
    EXPECT_EQ(one.records[0].count, 3);
    EXPECT_FLOAT_EQ(one.records[0].mean[0], 4.0f / 3.0f);
}

TEST_F(GreyWindow, ClusteringTakesIdenticalSamplesFirstAndKeepsAllAtLargeTargets) {
    // Points (16-bit x, y): two identical far from the rest, which lie 1 apart.
    const uint16_t points[] = {0, 0, 1, 0, 500, 500, 2, 0, 500, 500};
    Clusters c;
    RunClusters(&c, 5, points, kClustUint16, 2, 4);
    ASSERT_EQ(c.rc, 0);
    EXPECT_EQ(c.records[2].id, 2);
    ASSERT_EQ(c.records[2].count, 2);
    EXPECT_EQ(c.records[2].members[1], 4);
    Clusters all;
    RunClusters(&all, 5, points, kClustUint16, 2, 9);
    ASSERT_EQ(all.rc, 0);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(all.records[k].id, k);
        EXPECT_EQ(all.records[k].count, 1);
        EXPECT_FLOAT_EQ(all.records[k].mean[0], points[2 * k]);
    }
    // Colours (three bytes): float means of the byte values.
    const uint8_t colours[] = {10, 20, 30, 11, 21, 32, 200, 200, 200};
    Clusters rgb;
    RunClusters(&rgb, 3, colours, kClustUint8, 3, 2);
    ASSERT_EQ(rgb.rc, 0);
    EXPECT_FLOAT_EQ(rgb.records[0].mean[0], 10.5f);
    EXPECT_FLOAT_EQ(rgb.records[0].mean[2], 31.0f);
}

TEST(BitmapHeader, RowBytesPaletteAndValidity) {
    struct Case {
        int bits, width, used, compression, height;
        uint32_t row, palette;
        bool valid;
    };
    const Case cases[] = {
        {1, 33, 0, 0, 5, 8, 2, true},     {24, 5, 0, 0, 5, 16, 0, true},   {4, 7, 0, 0, -5, 4, 16, true},
        {8, 10, 0, 0, 5, 12, 256, true},  {8, 10, 17, 0, 5, 12, 17, true}, {24, 5, 9, 0, 5, 16, 0, true},
        {8, 10, 0, 1, 5, 12, 256, false}, {8, 10, 0, 0, 0, 12, 256, false}, {32, 4, 0, 0, 5, 0, 0, true},
    };
    for (const Case& c : cases) {
        plat::BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = c.width;
        h.biHeight = c.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<uint16_t>(c.bits);
        h.biClrUsed = static_cast<uint32_t>(c.used);
        h.biCompression = static_cast<uint32_t>(c.compression);
        EXPECT_EQ(dib_row_bytes(&h), c.row) << c.bits << "/" << c.width;
        EXPECT_EQ(dib_palette_size(&h), c.palette) << c.bits << "/" << c.used;
        EXPECT_EQ(dib_is_valid(&h), c.valid) << c.compression << "/" << c.height;
    }
    EXPECT_FALSE(dib_is_valid(nullptr));
    EXPECT_EQ(dib_row_bytes(nullptr), 0u);
    EXPECT_EQ(dib_palette_size(nullptr), 0u);
}

class RegionRecognition : public ryotest::EngineSuite {};

TEST_F(RegionRecognition, RecognisesTheDrawnLine) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnPage page = drawer.Draw({U"HANDOVER"}, 12, 300, false);
    OcrResultSet result;
    std::memset(&result, 0xAB, sizeof(result));
    ASSERT_EQ(recog_execute_line(page.Image(), &result), 1);
    ASSERT_NE(result.chars, nullptr);
    ASSERT_GE(result.char_count, 8u);
    // The characters' boxes lie on the drawn line (2-pixel tolerance).
    const ocrtest::InkBox& line = page.lines[0];
    int letters = 0;
    for (uint32_t i = 0; i < result.char_count; ++i) {
        const OcrCharResult& c = result.chars[i];
        if (c.candidates[0].code < 0x21 || c.candidates[0].code >= 0xFFFD) continue;
        ++letters;
        EXPECT_GE(c.box.x1, line.x1 - 2);
        EXPECT_LE(c.box.x2, line.x2 + 2);
        EXPECT_GE(c.box.y1, line.y1 - 2);
        EXPECT_LE(c.box.y2, line.y2 + 2);
    }
    EXPECT_EQ(letters, 8);
    EXPECT_EQ(result.blocks, nullptr);
    EXPECT_EQ(result.lines, nullptr);
    OCR_FREE(result.chars);
}

TEST_F(RegionRecognition, FailureLeavesNoArray) {
    OcrBitImage bad{};
    OcrResultSet result;
    std::memset(&result, 0xAB, sizeof(result));
    EXPECT_EQ(recog_execute_line(bad, &result), 0);
    EXPECT_EQ(result.chars, nullptr);
    EXPECT_EQ(result.char_count, 0u);
}

}  // namespace
