// The text inside figure regions, on 1-bit pages drawn here with FreeType
// (DejaVu Sans, a face the dictionary builder never saw): dark text and
// light text on a dark band among figure strokes, read with the tree's
// dictionaries. The table library's labeller is a test double (the table
// library of this build offers none).
#include "ocr/Color/FigureText.h"
#include "ocr/Color/TextureComponents.h"
#include "ocr/Color/TextureMemory.h"
#include "ocr/Color/GreyWindow.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/TreeDictionaries.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A 1-bit page with rows of whole 32-bit words.
struct BitPage {
    int width, height, row;
    std::vector<uint8_t> bits;
    BitPage(int w, int h) : width(w), height(h), row((w + 31) / 32 * 4), bits(static_cast<size_t>(row) * h, 0) {}
    void Set(int x, int y, bool v = true) {
        auto& b = bits[static_cast<size_t>(y) * row + x / 8];
        const auto m = static_cast<uint8_t>(0x80 >> (x % 8));
        b = v ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m);
    }
    bool Get(int x, int y) const { return bits[static_cast<size_t>(y) * row + x / 8] >> (7 - x % 8) & 1; }
    void Fill(int x1, int y1, int x2, int y2, bool v = true) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) Set(x, y, v);
    }
    // The drawn line at (x, y); inverted: white ink on black.
    void Paste(const ocrtest::DrawnLine& d, int x, int y, bool inverted = false) {
        for (int yy = 0; yy < d.height; ++yy)
            for (int xx = 0; xx < d.width; ++xx)
                if (d.Black(xx, yy) != inverted) Set(x + xx, y + yy);
    }
};

class FigureText : public ocrtest::TreeDictionaries {
protected:
    void SetUp() override {
        saved_ = tableocr_module;
        tableocr_module = plat::LoadLibraryA(KORVANE_COMPONENT_LABELLER_DOUBLE);
        ASSERT_NE(tableocr_module, nullptr);
        figure_texture_reset();
    }
    void TearDown() override {
        figure_texture_free();
        plat::FreeLibrary(tableocr_module);
        tableocr_module = saved_;
    }
    // The figure's output image read as text, as the figure export does.
    static std::string Read(const uint8_t* image, int x1, int x2, int rows, int resolution) {
        const int row_bytes = (x2 / 8 - x1 / 8 + 4) / 4 * 4;
        const OcrBitImage text{static_cast<uint32_t>(resolution) | static_cast<uint32_t>(row_bytes) << 16,
                               static_cast<uint32_t>(rows),
                               image,
                               0,
                               static_cast<uint32_t>(x2 - (x1 & ~7)) | static_cast<uint32_t>(rows - 1) << 16,
                               nullptr,
                               0};
        OcrTextCounts counts{};
        if (yobl_ocr_text(text, 0, 0x1FFFF, 0, nullptr, &counts) != 0) return "";
        std::vector<OcrCharResult> chars(OcrCountChars(counts) + 1u);
        std::vector<OcrLineResult> lines(OcrCountLines(counts) + 1u);
        std::vector<OcrTextMark> marks(OcrCountMarks(counts) + 1u);
        OcrResultSet set{nullptr,      0, chars.data(), static_cast<uint32_t>(chars.size()), lines.data(),
                         static_cast<uint32_t>(lines.size()), marks.data(), static_cast<uint32_t>(marks.size())};
        if (yobl_ocr_result(&set) != 0) return "";
        std::string s;
        for (uint32_t i = 0; i < set.char_count; ++i) {
            uint16_t c = chars[i].candidates[0].code;
            if (c >= 0x8260 && c <= 0x8279) c = static_cast<uint16_t>('A' + c - 0x8260);
            if (c >= 0x824F && c <= 0x8258) c = static_cast<uint16_t>('0' + c - 0x824F);
            if (char_code_kind(c) == 1) s += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return s;
    }
    static int Matching(const std::string& got, const std::string& want) {
        int n = 0;
        for (char c : want) n += got.find(c) != std::string::npos ? 1 : 0;
        return n;
    }
    plat::HMODULE saved_ = nullptr;
};

// A figure: a frame, a diagonal stroke, a line of dark text and, on a dark
// band, a line of light text.
struct FigurePage {
    BitPage page{1000, 420};
    int x1 = 37, y1 = 40, x2 = 736, y2 = 339;  // 700 x 300
    std::string dark = "HELP42", light = "ZONE7";
    bool ok = false;
    explicit FigurePage(int dpi, bool with_light = true) {
        ocrtest::LineDrawer drawer;
        if (!drawer.ok()) return;
        page.Fill(x1 + 2, y1 + 2, x2 - 2, y1 + 4);  // the frame's top and bottom strokes
        page.Fill(x1 + 2, y2 - 4, x2 - 2, y2 - 2);
        for (int i = 0; i < 120; ++i) page.Fill(x1 + 560 + i, y1 + 30 + i / 2, x1 + 562 + i, y1 + 31 + i / 2);
        const ocrtest::DrawnLine d = drawer.Draw(std::u32string(dark.begin(), dark.end()), 24, dpi, false, 12);
        page.Paste(d, x1 + 30, y1 + 12);
        if (with_light) {
            const ocrtest::DrawnLine l = drawer.Draw(std::u32string(light.begin(), light.end()), 24, dpi, false, 12);
            page.Paste(l, x1 + 30, y1 + 160, true);
        }
        ok = true;
    }
};

TEST_F(FigureText, TheHighResolutionAnalysisKeepsTheDarkAndTheLightText) {
    FigurePage f(300);
    ASSERT_TRUE(f.ok);
    uint8_t* image = nullptr;
    int32_t score = -1;
    ASSERT_EQ(figure_text_highres(f.page.bits.data(), f.page.row * 8, f.page.height, f.x1, f.y1, f.x2, f.y2, &image,
                                  300, &score),
              0);
    ASSERT_NE(image, nullptr);
    EXPECT_GE(score, 250);
    const std::string got = Read(image, f.x1, f.x2, f.y2 - f.y1 + 1, 300);
    // Held-out face: most of both lines reads back.
    EXPECT_GE(Matching(got, f.dark), 4) << got;
    EXPECT_GE(Matching(got, f.light), 3) << got;
    // The frame strokes are no text: the output's rows there stay empty.
    const int row_bytes = (f.x2 / 8 - f.x1 / 8 + 4) / 4 * 4;
    int frame_ink = 0;
    for (int x = 0; x < row_bytes * 8; ++x) frame_ink += image[3 * row_bytes + x / 8] >> (7 - x % 8) & 1;
    EXPECT_EQ(frame_ink, 0);
    OCR_FREE(image);
}

TEST_F(FigureText, TheLowResolutionAnalysisKeepsTheRegionsBitPosition) {
    FigurePage f(200, false);
    ASSERT_TRUE(f.ok);
    uint8_t* image = nullptr;
    int32_t score = -1;
    const FigureTextArgs args{f.page.bits.data(), f.page.row * 8, f.page.height, f.x1, f.y1, f.x2, f.y2,
                              &image,             200,            &score};
    ASSERT_EQ(figure_text_lowres(&args), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_GE(score, 250);
    // Every output pixel is a black page pixel of the region, at the same
    // place relative to the region's first byte and row.
    const int row_bytes = (f.x2 / 8 - f.x1 / 8 + 4) / 4 * 4;
    int ink = 0, stray = 0;
    for (int y = 0; y <= f.y2 - f.y1; ++y)
        for (int x = 0; x < row_bytes * 8; ++x)
            if (image[static_cast<size_t>(y) * row_bytes + x / 8] >> (7 - x % 8) & 1) {
                ++ink;
                const int px = (f.x1 & ~7) + x, py = f.y1 + y;
                stray += px > f.x2 || !f.page.Get(px, py) ? 1 : 0;
            }
    EXPECT_GT(ink, 200);
    EXPECT_EQ(stray, 0);
    EXPECT_GE(Matching(Read(image, f.x1, f.x2, f.y2 - f.y1 + 1, 200), f.dark), 4);
    OCR_FREE(image);
}

// Only one-pixel strokes: the erosion leaves no black component, so the
// labelling answers 8 whatever white components there are; without the
// table library's labeller the analysis cannot start.
TEST_F(FigureText, AFigureWithoutErodedInkOrWithoutTheLabellerIsGivenUp) {
    BitPage page(400, 100);
    for (int x = 10; x < 390; x += 6) page.Fill(x, 10, x, 90);
    uint8_t* image = nullptr;
    int32_t score = -1;
    EXPECT_EQ(figure_text_highres(page.bits.data(), page.row * 8, page.height, 0, 0, 399, 99, &image, 300, &score), 8);
    EXPECT_EQ(image, nullptr);
    page.Fill(100, 30, 200, 60);
    plat::HMODULE labeller = tableocr_module;
    tableocr_module = nullptr;
    EXPECT_EQ(figure_text_highres(page.bits.data(), page.row * 8, page.height, 0, 0, 399, 99, &image, 300, &score),
              kTextureNoLabeller);
    EXPECT_EQ(image, nullptr);
    tableocr_module = labeller;
}

// Components that form no group: score 0 and an empty image.
TEST_F(FigureText, LoneComponentsGiveAnEmptyImage) {
    BitPage page(600, 120);
    page.Fill(50, 40, 60, 60);
    page.Fill(400, 40, 410, 60);
    uint8_t* image = nullptr;
    int32_t score = -1;
    ASSERT_EQ(figure_text_highres(page.bits.data(), page.row * 8, page.height, 10, 10, 589, 109, &image, 300, &score),
              0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(score, 0);
    const int bytes = (589 / 8 - 10 / 8 + 4) / 4 * 4 * 100;
    EXPECT_TRUE(std::all_of(image, image + bytes, [](uint8_t b) { return b == 0; }));
    OCR_FREE(image);
}

// The low-resolution preprocessing sorts the components of a horizontal
// region in component_rect_compare order (equal x1: the upper one first),
// and its white components, taken from the region's rows alone, are those
// of an inverted copy of the whole page.
TEST_F(FigureText, TheLowResolutionComponentsComeInBoxOrder) {
    BitPage page(400, 160);
    page.Fill(50, 30, 60, 40);    // upper
    page.Fill(50, 90, 58, 100);   // lower, same x1
    page.Fill(120, 90, 130, 100);
    page.Fill(120, 30, 128, 40);
    page.Fill(200, 20, 340, 110);  // a block too wide to keep, with two holes
    page.Fill(205, 30, 212, 40, false);
    page.Fill(205, 80, 212, 90, false);
    page.Fill(0, 0, 399, 5);  // ink outside the region
    const TextureWindow region{0, 10, 15, 389, 129};
    TexturePrepared t{};
    ASSERT_EQ(figure_preprocess(page.bits.data(), page.row * 8, page.height, page.row, &region, 115, 0, &t, nullptr,
                                nullptr),
              0);
    ASSERT_EQ(t.filtered_count, 4);
    const std::pair<int, int> corners[4] = {{40, 15}, {40, 75}, {110, 15}, {110, 75}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.filtered[i + 1].x1, corners[i].first) << i;
        EXPECT_EQ(t.filtered[i + 1].y1, corners[i].second) << i;
    }
    const auto in_box_order = [](const LabelRect& a, const LabelRect& b) { return component_rect_compare(&a, &b) < 0; };
    const LabelRect* white = t.inverse_filtered + 1;
    EXPECT_TRUE(std::is_sorted(white, white + t.inverse_filtered_count, in_box_order));
    ASSERT_EQ(t.inverse_filtered_count, 2);
    EXPECT_EQ(t.inverse_filtered[1].y1, 15);
    EXPECT_EQ(t.inverse_filtered[2].y1, 65);
    // The same white components as from the whole page inverted.
    TexturePrepared whole{};
    ASSERT_EQ(maesyori_prepare_textures(page.bits.data(), page.row * 8, page.height, page.row, &region, 115, 0, 10, 0,
                                        389, 0, &whole, nullptr, nullptr),
              0);
    ASSERT_EQ(whole.inverse_count, t.inverse_count);
    for (int i = 1; i <= t.inverse_count; ++i) {
        EXPECT_EQ(whole.inverse_components[i].x1, t.inverse_components[i].x1) << i;
        EXPECT_EQ(whole.inverse_components[i].y2, t.inverse_components[i].y2) << i;
        EXPECT_EQ(whole.inverse_components[i].spare32, t.inverse_components[i].spare32) << i;
    }
}

LabelRect Rect(int x1, int y1, int x2, int y2, uint32_t pixels = 0) {
    return LabelRect{0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                     static_cast<uint16_t>(y2), 0, pixels};
}

TEST(FigureTextSteps, OrdersCodeKindsMisfitsAndScores) {
    std::vector<LabelRect> r = {Rect(5, 9, 9, 9), Rect(5, 2, 9, 9), Rect(5, 2, 8, 9), Rect(1, 50, 2, 60),
                                Rect(5, 2, 8, 9, 3)};
    std::qsort(r.data(), r.size(), sizeof(LabelRect), component_rect_compare);
    EXPECT_EQ(r[0].x1, 1);
    EXPECT_EQ(r[1].x2, 8);
    EXPECT_EQ(r[1].spare32, 0u);
    EXPECT_EQ(r[2].spare32, 3u);
    EXPECT_EQ(r[3].x2, 9);
    EXPECT_EQ(r[4].y1, 9);

    for (uint16_t c : {10, 12, 0xFFFE}) EXPECT_EQ(char_code_kind(c), -1) << c;
    for (uint16_t c : {0, 9, 11, 13, 15, 32, 0x8140, 0xFFF0, 0xFFFD, 0xFFFF}) EXPECT_EQ(char_code_kind(c), 0) << c;
    for (uint16_t c : {16, 0x41, 0x8260, 0x889F, 0xFFEF}) EXPECT_EQ(char_code_kind(c), 1) << c;

    // Perfect alignment (m = 0) with equal ratios: 0.3; ratios 0.2 and 0.4: 0.6.
    const LabelRect a = Rect(0, 0, 9, 19), b = Rect(20, 0, 29, 19);
    EXPECT_FLOAT_EQ(component_pair_misfit(a, b, 0.4f, 0.4f), 0.3f);
    EXPECT_FLOAT_EQ(component_pair_misfit(a, b, 0.2f, 0.4f), 0.6f);
    EXPECT_GT(component_pair_misfit(a, b, 0.0f, 0.4f), 1e30f);

    // Boxes that only touch are apart; a failed group adds 10 x its ratio.
    FigureGroup g[2] = {};
    g[0] = {0, 0, 10, 10, 121, 0.25f, 0, 0, 10000, 10000, 0, 0};
    g[1] = {10, 0, 20, 10, 121, 0.5f, 0, 0, 10000, 10000, 0, 0};
    EXPECT_EQ(groups_disjoint(g[0], g[1]), 1);
    g[1].x1 = 9;
    EXPECT_EQ(groups_disjoint(g[0], g[1]), 0);
    const int32_t both[2] = {0, 1};
    EXPECT_EQ(clique_group_score(g, both, 2), 2 + 5);
    g[0].distance_mean = 0;  // read, but no character: nothing
    EXPECT_EQ(clique_group_score(g, both, 2), 5);
}

// The reach of the candidate search: for a horizontal region with s = 46,
// ry = 7 and rx = 22.
TEST(FigureTextSteps, NeighboursWithinTheReachAreGrouped) {
    ASSERT_EQ(global_data_init(), 1);
    figure_texture_reset();
    struct Case {
        int gap_x, shift_y;
        bool grouped;
    } const cases[] = {{20, 0, true}, {21, 0, false}, {5, 0, true}, {5, 2, true}, {5, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap_x);
        std::vector<LabelRect> comps = {LabelRect{}, Rect(10, 10, 19, 29), Rect(19 + c.gap_x + 1, 10 + c.shift_y,
                                                                               19 + c.gap_x + 10, 29 + c.shift_y)};
        std::vector<ComponentPixels> pix(2);
        for (auto& p : pix) p.pixel_count = 100, p.boundary_count = 40;
        ComponentGroups groups{};
        ASSERT_EQ(components_group(comps.data(), 2, pix.data(), 400, 46, 46, 400, 0, &groups), 0);
        EXPECT_EQ(groups.count, c.grouped ? 1 : 0);
    }
    // A component whose boundary ratio is above 0.5 looks for no neighbours,
    // but may still be found by one.
    std::vector<LabelRect> comps = {LabelRect{}, Rect(10, 10, 19, 29), Rect(25, 10, 34, 29)};
    std::vector<ComponentPixels> pix(2);
    pix[0].pixel_count = 100, pix[0].boundary_count = 90;
    pix[1].pixel_count = 100, pix[1].boundary_count = 90;
    ComponentGroups groups{};
    ASSERT_EQ(components_group(comps.data(), 2, pix.data(), 400, 46, 46, 400, 0, &groups), 0);
    EXPECT_EQ(groups.count, 0);
    figure_texture_free();
    global_data_release_thread();
    global_data_release();
}

}  // namespace
