// The component tools of the figure analysis on 1-bit images drawn here:
// labelling a region and a cut image through the table library's labeller
// (a test double that labels 8-connected components), pixel counts, pixel
// lists with boundary counts, rings, and the cross erosion against a
// per-pixel reference.
#include "ocr/Color/TextureComponents.h"
#include "ocr/Color/TextureMemory.h"
#include "ocr/Color/GreyWindow.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/tools/Label.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Bits {
    int width, height, row;
    std::vector<uint8_t> data;
    Bits(int w, int h) : width(w), height(h), row((w + 7) / 8), data(static_cast<size_t>(row) * h, 0) {}
    void Set(int x, int y) { data[static_cast<size_t>(y) * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    bool Get(int x, int y) const { return (data[static_cast<size_t>(y) * row + x / 8] >> (7 - x % 8)) & 1; }
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) Set(x, y);
    }
    void Frame(int x1, int y1, int x2, int y2) {
        Fill(x1, y1, x2, y1), Fill(x1, y2, x2, y2), Fill(x1, y1, x1, y2), Fill(x2, y1, x2, y2);
    }
};

class TextureTools : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(global_data_init(), 1);
        saved_ = tableocr_module;
        tableocr_module = plat::LoadLibraryA(KORVANE_COMPONENT_LABELLER_DOUBLE);
        ASSERT_NE(tableocr_module, nullptr);
        figure_texture_reset();
    }
    void TearDown() override {
        figure_texture_free();
        EXPECT_EQ(global_data_get()->texture_pages_head, nullptr);
        plat::FreeLibrary(tableocr_module);
        tableocr_module = saved_;
    }
    plat::HMODULE saved_ = nullptr;
};

// A filled block, a hollow square and a diagonal stroke.
Bits ThreeShapes() {
    Bits page(200, 60);
    page.Fill(20, 10, 29, 17);   // 10 x 8: 80 pixels, 32 on the boundary
    page.Frame(60, 10, 71, 21);  // 12 x 12 outline: 44 pixels, hollow 10 x 10
    for (int i = 0; i <= 10; ++i) page.Set(100 + i, 20 + i);  // 11 pixels
    return page;
}

TEST_F(TextureTools, RegionComponentsAreLabelledMeasuredAndRinged) {
    const Bits page = ThreeShapes();
    const TextureWindow window{0, 16, 4, 150, 40};
    uint16_t* map = nullptr;
    LabelRect* list = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(texture_label_region(page.data.data(), 200, 60, page.row, &window, &map, &list, &count), 0);
    ASSERT_EQ(count, 3);
    struct Expect {
        int x1, y1, x2, y2;
        uint32_t pixels;
        int32_t boundary, ring;
    };
    // Ring of the outline: the outer pixels of its hollow (4 x 10 - 4); of
    // the stroke: the two diagonals on either side of it (2 x 10 + 2 x 9).
    const Expect expect[] = {{20, 10, 29, 17, 80, 32, 0}, {60, 10, 71, 21, 44, 44, 36}, {100, 20, 110, 30, 11, 11, 38}};
    for (int c = 1; c <= 3; ++c) {
        const Expect& e = expect[c - 1];
        EXPECT_EQ(list[c].id, c);
        EXPECT_EQ(list[c].x1, e.x1);
        EXPECT_EQ(list[c].y1, e.y1);
        EXPECT_EQ(list[c].x2, e.x2);
        EXPECT_EQ(list[c].y2, e.y2);
        EXPECT_EQ(list[c].spare32, e.pixels) << c;
    }
    texture_shift_rects(list, &window, count);
    EXPECT_EQ(list[1].x1, 4);
    EXPECT_EQ(list[1].y1, 6);
    int bx1, by1, bx2, by2;
    texture_rects_bbox(list, count, &bx1, &by1, &bx2, &by2);
    EXPECT_EQ(bx1, 4);
    EXPECT_EQ(by1, 6);
    EXPECT_EQ(bx2, 94);
    EXPECT_EQ(by2, 26);

    const int ww = window.x2 - window.x1 + 1;
    ComponentPixels* pixels = nullptr;
    RingSet* rings = nullptr;
    ASSERT_EQ(components_pixel_lists(ww, map, list, count, &pixels), 0);
    ASSERT_EQ(components_ring_sets(ww, map, list, count, &rings), 0);
    for (int c = 1; c <= 3; ++c) {
        const Expect& e = expect[c - 1];
        const ComponentPixels& p = pixels[c - 1];
        EXPECT_EQ(p.label, c);
        ASSERT_EQ(p.pixel_count, static_cast<int32_t>(e.pixels));
        EXPECT_EQ(p.boundary_count, e.boundary) << c;
        for (int i = 0; i < p.pixel_count; ++i)
            EXPECT_TRUE(page.Get(p.points[i].x + window.x1, p.points[i].y + window.y1)) << c << " point " << i;
        if (e.ring == 0) {
            EXPECT_EQ(rings[c - 1].ring_count, 0);
            continue;
        }
        ASSERT_EQ(rings[c - 1].ring_count, 1);
        const PointList& ring = rings[c - 1].rings[0];
        ASSERT_EQ(ring.count, e.ring) << c;
        for (int i = 0; i < ring.count; ++i)
            EXPECT_FALSE(page.Get(ring.points[i].x + window.x1, ring.points[i].y + window.y1));
    }
    // The first ring pixel of the outline is the hollow's top-left corner,
    // row by row.
    EXPECT_EQ(rings[1].rings[0].points[0].x, 61 - 16);
    EXPECT_EQ(rings[1].rings[0].points[0].y, 11 - 4);
    free_pixel_lists(pixels, count);
    free_ring_sets(rings, count);
    texture_free(map);
    texture_free(list);
}

TEST_F(TextureTools, ACutImageIsLabelledInsideItsFrame) {
    const Bits page = ThreeShapes();
    uint8_t* cut = nullptr;
    ASSERT_EQ(texture_cut_window(page.data.data(), &cut, 56, 6, 79, 25, 200, 0), 0);
    // Rows of 79 / 8 - 56 / 8 + 1 = 3 bytes: 24 x 20, inner window 1..22, 1..18.
    const TextureWindow inner{0, 1, 1, 22, 18};
    uint16_t* map = nullptr;
    LabelRect* list = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(texture_label_cut(cut, 24, 20, &inner, &map, &list, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[1].x1, 4);
    EXPECT_EQ(list[1].y1, 4);
    EXPECT_EQ(list[1].x2, 15);
    EXPECT_EQ(list[1].y2, 15);
    EXPECT_EQ(list[1].spare32, 44u);
    EXPECT_EQ(map[(10 - 1) * 22 + (4 - 1)], 1);
}

TEST_F(TextureTools, LabellingGivesUpOnNoneOrTooManyComponents) {
    // 256 x 256 single pixels: 65536 components, more than 0xFFFD.
    Bits dots(512, 512);
    for (int y = 0; y < 512; y += 2)
        for (int x = 0; x < 512; x += 2) dots.Set(x, y);
    uint16_t* map = reinterpret_cast<uint16_t*>(1);
    LabelRect* list = reinterpret_cast<LabelRect*>(1);
    uint16_t count = 7;
    const TextureWindow all{0, 0, 0, 511, 511};
    EXPECT_EQ(texture_label_region(dots.data.data(), 512, 512, dots.row, &all, &map, &list, &count), 8);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    // 0xFFFD components still pass.
    const TextureWindow fewer{0, 0, 0, 511, 509};  // 255 rows of 256 dots = 65280
    ASSERT_EQ(texture_label_region(dots.data.data(), 512, 512, dots.row, &fewer, &map, &list, &count), 0);
    EXPECT_EQ(count, 65280);
    texture_free(map);
    texture_free(list);
    // A white window.
    const Bits white(64, 8);
    const TextureWindow w{0, 0, 0, 63, 7};
    EXPECT_EQ(texture_label_region(white.data.data(), 64, 8, white.row, &w, &map, &list, &count), 8);
    // No labeller in the table library.
    plat::HMODULE labeller = tableocr_module;
    tableocr_module = nullptr;
    EXPECT_EQ(texture_label_region(dots.data.data(), 512, 512, dots.row, &all, &map, &list, &count),
              kTextureNoLabeller);
    tableocr_module = labeller;
    EXPECT_EQ(global_data_get()->texture_pages_head, nullptr);
}

// The same labelling through the table library itself, from the engine's
// folder: its labeller export hands back its own label records, which the
// engine turns into its component lists.
class TextureToolsWithTableLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(global_data_init(), 1);
        saved_ = tableocr_module;
        tableocr_module = plat::LoadLibraryA(KORVANE_OCR_BIN_DIR "/tableocr.so");
        ASSERT_NE(tableocr_module, nullptr);
        figure_texture_reset();
    }
    void TearDown() override {
        figure_texture_free();
        plat::FreeLibrary(tableocr_module);
        tableocr_module = saved_;
    }
    plat::HMODULE saved_ = nullptr;
};

TEST_F(TextureToolsWithTableLibrary, RegionAndCutComponentsComeFromTheLibrarysLabeller) {
    const Bits page = ThreeShapes();
    const TextureWindow window{0, 16, 4, 150, 40};
    uint16_t* map = nullptr;
    LabelRect* list = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(texture_label_region(page.data.data(), 200, 60, page.row, &window, &map, &list, &count), 0);
    ASSERT_EQ(count, 3);
    // Numbered in the order of their first pixel, boxes in image coordinates.
    const struct {
        int x1, y1, x2, y2;
        uint32_t pixels;
    } want[] = {{20, 10, 29, 17, 80}, {60, 10, 71, 21, 44}, {100, 20, 110, 30, 11}};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(list[i].id, i);
        EXPECT_EQ(list[i].x1, want[i - 1].x1);
        EXPECT_EQ(list[i].y1, want[i - 1].y1);
        EXPECT_EQ(list[i].x2, want[i - 1].x2);
        EXPECT_EQ(list[i].y2, want[i - 1].y2);
        EXPECT_EQ(list[i].spare32, want[i - 1].pixels);
    }
    EXPECT_EQ(map[(12 - 4) * (150 - 16 + 1) + (25 - 16)], 1);
    texture_free(map);
    texture_free(list);
    uint8_t* cut = nullptr;
    ASSERT_EQ(texture_cut_window(page.data.data(), &cut, 56, 6, 79, 25, 200, 0), 0);
    const TextureWindow inner{0, 1, 1, 22, 18};
    ASSERT_EQ(texture_label_cut(cut, 24, 20, &inner, &map, &list, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[1].x1, 4);
    EXPECT_EQ(list[1].y2, 15);
    EXPECT_EQ(list[1].spare32, 44u);
    EXPECT_EQ(map[(10 - 1) * 22 + (4 - 1)], 1);
    // A white window has no component.
    const Bits white(64, 8);
    const TextureWindow w{0, 0, 0, 63, 7};
    EXPECT_EQ(texture_label_region(white.data.data(), 64, 8, white.row, &w, &map, &list, &count), 8);
}

// The erosion pixel by pixel: a set pixel stays when its four neighbours
// are set, off the image counting as set.
std::vector<uint8_t> ErodeReference(const std::vector<uint8_t>& src, int bytes, int rows) {
    const auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= bytes * 8 || y >= rows) return true;
        return ((src[static_cast<size_t>(y) * bytes + x / 8] >> (7 - x % 8)) & 1) != 0;
    };
    std::vector<uint8_t> out(src.size(), 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < bytes * 8; ++x)
            if (at(x, y) && at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1))
                out[static_cast<size_t>(y) * bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return out;
}

TEST_F(TextureTools, CrossErosion) {
    struct Case {
        const char* name;
        Bits image;
        std::vector<std::pair<int, int>> kept;
    };
    Bits line(16, 8), square(16, 8), border(16, 4);
    line.Fill(2, 3, 13, 3);
    square.Fill(5, 2, 7, 4);
    border.Fill(0, 0, 15, 1);
    std::vector<std::pair<int, int>> top;
    for (int x = 0; x < 16; ++x) top.push_back({x, 0});
    const Case cases[] = {{"one-pixel line", line, {}}, {"3 x 3 square", square, {{6, 3}}}, {"border rows", border, top}};
    for (const Case& c : cases) {
        uint8_t* out = nullptr;
        ASSERT_EQ(bits_erode_cross(c.image.data.data(), 0, 0, c.image.width - 1, c.image.height - 1, 1, &out), 0);
        Bits want(c.image.width, c.image.height);
        for (auto [x, y] : c.kept) want.Set(x, y);
        EXPECT_EQ(std::vector<uint8_t>(out, out + want.data.size()), want.data) << c.name;
        texture_free(out);
    }
    // Random cut images with an odd region against the reference.
    std::mt19937 rng(22143);
    for (int round = 0; round < 10; ++round) {
        const int x1 = 3 + round, x2 = 40 + 7 * round, rows = 5 + round;
        const int bytes = x2 / 8 - x1 / 8 + 1;
        std::vector<uint8_t> src(static_cast<size_t>(bytes) * rows);
        for (auto& b : src) b = static_cast<uint8_t>(rng() | rng());  // mostly black
        uint8_t* out = nullptr;
        ASSERT_EQ(bits_erode_cross(src.data(), x1, 0, x2, rows - 1, 1, &out), 0);
        EXPECT_EQ(std::vector<uint8_t>(out, out + src.size()), ErodeReference(src, bytes, rows)) << round;
        texture_free(out);
    }
}

TEST_F(TextureTools, EmptyRingSetsAndTheGroupNames) {
    RingSet* sets = nullptr;
    ASSERT_EQ(texture_groups_init(3, &sets), 0);
    ASSERT_NE(sets, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sets[i].ring_count, 1);
        EXPECT_EQ(sets[i].rings[0].count, 0);
    }
    free_ring_sets(sets, 3);
    EXPECT_EQ(global_data_get()->texture_pages_head, nullptr);
    ASSERT_EQ(components_empty_ring_sets(0, &sets), 0);
    EXPECT_EQ(sets, nullptr);
}

TEST_F(TextureTools, TexturePreparationKeepsTheTextSizedComponents) {
    // Black: three characters of 10 x 14 between two long lines; white: the
    // hollows inside the frames. A horizontal region 200 x 40 (s = 40: E =
    // 46, F = 1): the characters stay, the 150-pixel lines go.
    Bits page(200, 40);
    page.Frame(10, 10, 19, 23);
    page.Frame(30, 10, 39, 23);
    page.Fill(50, 10, 59, 23);
    page.Fill(10, 2, 159, 3);
    page.Fill(10, 36, 159, 37);
    const TextureWindow window{0, 0, 0, 199, 39};
    TexturePrepared out;
    RingSet* rings = nullptr;
    RingSet* inverse_rings = nullptr;
    ASSERT_EQ(maesyori_prepare_textures(page.data.data(), 200, 40, page.row, &window, 40, 0, 0, 0, 199, 0, &out, &rings,
                                        &inverse_rings),
              0);
    EXPECT_EQ(out.count, 5);
    ASSERT_EQ(out.filtered_count, 3);
    const auto* pixels = static_cast<const ComponentPixels*>(out.groups);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out.filtered[i + 1].y2 - out.filtered[i + 1].y1 + 1, 14);
    EXPECT_EQ(pixels[0].pixel_count + pixels[1].pixel_count + pixels[2].pixel_count, 44 + 44 + 140);
    // White: the background (touches the black bounds) goes, the two hollows
    // of 8 x 12 stay.
    ASSERT_EQ(out.inverse_filtered_count, 2);
    const auto* holes = static_cast<const ComponentPixels*>(out.inverse_groups);
    EXPECT_EQ(holes[0].pixel_count, 96);
    EXPECT_EQ(holes[1].pixel_count, 96);
    ASSERT_NE(inverse_rings, nullptr);
    EXPECT_EQ(inverse_rings[1].ring_count, 1);
}

}  // namespace
