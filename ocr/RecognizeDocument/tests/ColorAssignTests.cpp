// Colour assignment of colour documents: item grouping, reserved colours,
// the report colours of blocks and cells, measurement and reconstruction on
// pages drawn by code, and the whole assignment.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ocr/RecognizeDocument/ColorChange.h"
#include "ocr/RecognizeDocument/ColorClust.h"
#include "ocr/RecognizeDocument/ColorClustIsNear.h"
#include "ocr/RecognizeDocument/ColorClustReservedColor.h"
#include "ocr/RecognizeDocument/ColorCorner.h"
#include "ocr/RecognizeDocument/ColorDistance.h"
#include "ocr/RecognizeDocument/ColorReconstruction.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/GetColor.h"
#include "ocr/RecognizeDocument/MakeGroup.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/tools/ColorPalette.h"
#include "platform/base/Bitmap.h"
#include "platform/module/Module.h"

namespace {

// ---- grouping ----

struct GroupCase {
    const char* name;
    std::vector<std::vector<int>> rows;  // set bits of each row
    // Expected groups, with items ascending inside each group and the groups ordered by their
    // lowest item. The comparison is exact, so a change of order fails the test as well.
    std::vector<std::vector<int>> groups;
};

TEST(MakeGroup, ConnectedRowsFormGroups) {
    // Rows need not be symmetric. In the chain case row 2 holds bit 0 and joins item 0, row 3
    // holds bit 2 and joins next, and only then does row 1 connect through bit 3. Row 1 lies
    // before row 3, so a single forward pass would miss it.
    const GroupCase cases[] = {
        {"pair and single", {{0, 1}, {0, 1}, {2}}, {{0, 1}, {2}}},
        {"linked through a third item's bit", {{0, 2}, {1, 2}, {2}, {3}}, {{0, 1, 2}, {3}}},
        {"chain found on a later pass", {{0}, {1, 3}, {2, 0}, {3, 2}}, {{0, 1, 2, 3}}},
        {"all apart", {{0}, {1}, {2}}, {{0}, {1}, {2}}},
        {"more than eight items", {{0, 9}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}}, {{0, 9}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row takes one bit per item, rounded up to whole bytes. Ten items need (10 + 7) / 8
        // = 2 bytes, which is why one case goes beyond eight items.
        const int n = static_cast<int>(c.rows.size()), bytes = (n + 7) / 8;
        std::vector<std::vector<uint8_t>> rows(n, std::vector<uint8_t>(bytes));
        std::vector<const uint8_t*> ptrs;
        for (int i = 0; i < n; ++i) {
            // Item 0 is the highest bit of the first byte. Item 9 lands in byte 1 as 0x80 >> 1 =
            // 0x40.
            for (int j : c.rows[i]) rows[i][j / 8] |= 0x80 >> (j % 8);
            ptrs.push_back(rows[i].data());
        }
        ItemGroup* groups = nullptr;
        int count = 0;
        ASSERT_EQ(make_group(ptrs.data(), n, &groups, &count), 0);
        ASSERT_EQ(count, static_cast<int>(c.groups.size()));
        for (int g = 0; g < count; ++g)
            EXPECT_EQ(std::vector<int>(groups[g].items, groups[g].items + groups[g].count), c.groups[g]);
        // make_group allocates the result and the caller gives it back, with the same count it
        // reported.
        free_groups(groups, count);
    }
}

// ---- palettes and trees ----

ColorEntry AssignRgb(uint8_t r, uint8_t g, uint8_t b) { return ColorEntry{r, g, b, 0, {0, 0, 0}, 1.0f}; }

// Owns a colour palette for the length of a test, either empty or filled with the reserved
// colours. Its clusters list the addresses of the ColorRef fields entered into them, so a document
// record must not be moved or copied once its colours are in the palette.
struct Palette {
    ColorPalette p{};
    explicit Palette(bool standard) {
        std::vector<ColorEntry> e;
        if (standard)
            for (auto& c : RESERVED_COLORS) e.push_back(AssignRgb(c[0], c[1], c[2]));
        // The palette functions answer 1 for success, while the assignment functions tested below
        // answer 0.
        EXPECT_EQ(color_palette_init(&p, 0, static_cast<uint32_t>(e.size()), e.data()), 1);
    }
    ~Palette() { color_palette_free(&p); }
};

// A reference without a colour counts as a mismatch instead of being followed. The valid flag is
// not looked at, so tests that care about it check it separately.
bool RgbIs(const ColorRef& r, int red, int green, int blue) {
    return r.color && r.color->red == red && r.color->green == green && r.color->blue == blue;
}

// A page node with one text block of characters.
struct TextPage {
    // The character array gets its full size in the constructor and must not grow afterwards,
    // because ptrs, the line and the block all point into it. The struct also points at its own
    // members, so a copy would still refer to the original.
    std::vector<DocChar> chars;
    std::vector<DocChar*> ptrs;
    DocLine line{};
    DocLine* lines[1] = {&line};
    DocBlock block{};
    DocBlock* blocks[1] = {&block};
    DocNode node{};
    // Lays out count equal characters in one row, each pitch pixels right of the one before. With
    // a first box of 10 to 20 and a pitch of 20, three characters stand at 10 to 20, 30 to 40 and
    // 50 to 60.
    TextPage(int count, OcrBox first, int pitch) : chars(count) {
        for (int i = 0; i < count; ++i) {
            chars[i].box = first;
            chars[i].box.x1 = static_cast<uint16_t>(first.x1 + i * pitch);
            chars[i].box.x2 = static_cast<uint16_t>(first.x2 + i * pitch);
            chars[i].block = &block;
            chars[i].line = &line;
            ptrs.push_back(&chars[i]);
        }
        line.block = &block;
        line.chars = ptrs.data();
        line.char_count = static_cast<uint32_t>(count);
        block.kind = kDocBlockText;
        block.node = &node;
        block.lines = lines;
        block.line_count = 1;
        block.chars = ptrs.data();
        block.char_count = static_cast<uint32_t>(count);
        // The block box reaches from the first character to the last: for three characters as
        // above the right side is 20 + 2 x 20 = 60. Without characters a fixed box stands in,
        // since count - 1 would be negative.
        block.box = count ? OcrBox{first.x1, first.y1, static_cast<uint16_t>(first.x2 + (count - 1) * pitch), first.y2}
                          : OcrBox{10, 10, 20, 20};
        // The node's own box stays all zero here. Tests that measure on a drawn page set it to the
        // page area first.
        node.blocks = blocks;
        node.block_count = 1;
    }
};

TEST(ReservedColors, NamesByGreyLevelAndHueBand) {
    struct Case {
        uint8_t r, g, b;
        int index;
    };
    // Greys are told apart by level alone: 0, 128, 192 and 255 give four different entries.
    // Colours of one hue are split by brightness as well, so full red gives 0 and half red gives
    // 9.
    const Case cases[] = {{128, 128, 128, 15}, {255, 255, 255, 6}, {0, 0, 0, 5}, {192, 192, 192, 8},
                          {255, 0, 0, 0},      {128, 0, 0, 9},     {0, 0, 255, 2}, {0, 255, 0, 7}};
    for (const Case& c : cases) {
        ColorSample s{};
        s.red = c.r, s.green = c.g, s.blue = c.b;
        // The index is chosen from hue, chroma and luma, so these have to be filled in from the
        // channels, scaled to 0 to 1, before the call.
        rgb_to_luma_chroma(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, &s.hue, &s.chroma, &s.luma);
        // A value that cannot be mistaken for a reset, so that the check for 0 below proves the
        // function cleared it.
        s.total = 0x7FFFFFFF;
        reserved_color_index(&s);
        EXPECT_EQ(s.link, c.index) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(s.total, 0u);
    }
}

TEST(ReservedColors, NearestModeMovesOnlyNearColours) {
    // Characters in pure red (a reserved colour), nearly pure blue and a far
    // orange; mode 3 maps the first two onto reserved entries and keeps the
    // orange.
    Palette pal(true);
    TextPage page(3, {10, 10, 20, 30}, 20);
    const uint8_t colours[3][3] = {{255, 0, 0}, {2, 0, 253}, {230, 140, 20}};
    for (int i = 0; i < 3; ++i) {
        page.chars[i].text_color.valid = 1;
        // The cast lets the palette treat the reference as one of its slots: it stores the pointer
        // to the colour entry there and remembers the slot's address as a cluster member.
        ASSERT_EQ(color_clusters_add_rgb(&pal.p, reinterpret_cast<ColorSlot*>(&page.chars[i].text_color),
                                         colours[i][0], colours[i][1], colours[i][2]),
                  1);
    }
    // The blue is 2 away from the reserved blue in two channels and moves onto it. The orange has
    // no reserved colour close by, so this mode must leave it alone, where a plain nearest-match
    // would change it.
    ASSERT_EQ(map_to_reserved_colors(&page.node, 32, 3, 0, &pal.p), 0);
    EXPECT_TRUE(RgbIs(page.chars[0].text_color, 255, 0, 0));
    EXPECT_TRUE(RgbIs(page.chars[1].text_color, 0, 0, 255));
    EXPECT_TRUE(RgbIs(page.chars[2].text_color, 230, 140, 20));
    // Without reserved entries nothing moves in modes 2 and 3.
    Palette empty(false);
    TextPage other(1, {10, 10, 20, 30}, 20);
    other.chars[0].text_color.valid = 1;
    ASSERT_EQ(color_clusters_add_rgb(&empty.p, reinterpret_cast<ColorSlot*>(&other.chars[0].text_color), 2, 0, 253), 1);
    for (int mode : {2, 3}) {
        ASSERT_EQ(map_to_reserved_colors(&other.node, 8, mode, 0, &empty.p), 0);
        EXPECT_TRUE(RgbIs(other.chars[0].text_color, 2, 0, 253));
    }
}

// ---- report colours ----

TEST(ColorChange, DefaultsAndTextBlockColours) {
    Palette pal(false);
    // A block without characters has no colour to count, so the defaults have to come from the
    // function itself and not from any division or maximum over an empty list.
    TextPage none(0, {0, 0, 0, 0}, 0);
    ASSERT_EQ(set_default_colors(&none.node, &pal.p), 0);
    EXPECT_TRUE(RgbIs(none.node.background_color, 255, 255, 255));
    EXPECT_TRUE(RgbIs(none.block.text_color, 0, 0, 0));
    EXPECT_EQ(none.block.text_color.valid, 0);  // no characters: black, not valid
    // The text colour is the most used character colour; a character with an
    // all-zero box is neither counted nor recoloured.
    TextPage page(4, {10, 10, 20, 30}, 20);
    // The all-zero box marks the fourth character as one to skip. Its green is still entered in
    // the palette below, which shows that the box decides and not a missing colour.
    page.chars[3].box = {};
    const uint8_t colours[4][3] = {{200, 0, 0}, {0, 0, 200}, {0, 0, 200}, {0, 200, 0}};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(color_clusters_add_rgb(&pal.p, reinterpret_cast<ColorSlot*>(&page.chars[i].text_color),
                                         colours[i][0], colours[i][1], colours[i][2]),
                  1);
    ASSERT_EQ(color_clusters_add_rgb(&pal.p, reinterpret_cast<ColorSlot*>(&page.node.background_color), 250, 250, 200), 1);
    // Blue is used by two characters and red by one, so the block's text colour becomes blue. The
    // page background is handed down to the block and to the characters that have a box.
    ASSERT_EQ(apply_node_colors(&page.node, &pal.p), 0);
    EXPECT_TRUE(RgbIs(page.block.text_color, 0, 0, 200));
    EXPECT_EQ(page.block.text_color.valid, 1);
    EXPECT_TRUE(RgbIs(page.block.background_color, 250, 250, 200));
    EXPECT_TRUE(RgbIs(page.chars[0].background_color, 250, 250, 200));
    EXPECT_EQ(page.chars[3].background_color.color, nullptr);
    // The line record gets no colour of its own; only the block and its characters do.
    EXPECT_EQ(page.line.text_color.color, nullptr);
}

TEST(ColorChange, CellNodesFlaggedAgainstThePageBackground) {
    Palette pal(false);
    DocNode root{}, same{}, other{};
    DocNode* nodes[2] = {&same, &other};
    DocCell cell{};
    cell.nodes = nodes;
    cell.node_count = 2;
    DocCell* cells[1] = {&cell};
    DocBlock table{};
    table.kind = kDocBlockTable;
    table.cells = cells;
    table.cell_count = 1;
    DocBlock* blocks[1] = {&table};
    root.blocks = blocks;
    root.block_count = 1;
    // Equal red and green with full blue: 255 gives white and 100 gives a clear blue. An assertion
    // that fails in here leaves only the lambda, and the test itself goes on.
    auto add = [&](ColorRef& r, int v) {
        ASSERT_EQ(color_clusters_add_rgb(&pal.p, reinterpret_cast<ColorSlot*>(&r), v, v, 255), 1);
    };
    add(root.background_color, 255);
    add(same.background_color, 255);
    add(other.background_color, 100);
    // Bit 0x4 on a cell's node says that its background differs from the page's. The node with the
    // page's white stays without it and the blue one gets it, while the cell's area colour comes
    // out white although one of its two nodes is not.
    ASSERT_EQ(apply_node_colors(&root, &pal.p), 0);
    EXPECT_EQ(same.flags & 0x4, 0u);
    EXPECT_EQ(other.flags & 0x4, 0x4u);
    EXPECT_TRUE(RgbIs(cell.area_color, 255, 255, 255));
}

TEST(ColorChange, FullPaletteTakesTheReservedMapping) {
    // Capacity = the 16 reserved clusters: one non-reserved colour in use is
    // named onto a reserved entry.
    Palette pal(true);
    TextPage page(1, {10, 10, 20, 30}, 20);
    ASSERT_EQ(color_clusters_add_rgb(&pal.p, reinterpret_cast<ColorSlot*>(&page.chars[0].text_color), 240, 10, 10), 1);
    // The 16 reserved entries already fill the limit of 16, so the extra red cannot stay as it is
    // and is mapped onto pure red.
    ASSERT_EQ(fit_colors_to_palette(&page.node, 0, &pal.p, 16), 0);
    EXPECT_TRUE(RgbIs(page.chars[0].text_color, 255, 0, 0));
    // With room to spare nothing changes.
    TextPage kept(1, {10, 10, 20, 30}, 20);
    ASSERT_EQ(color_clusters_add_rgb(&pal.p, reinterpret_cast<ColorSlot*>(&kept.chars[0].text_color), 240, 10, 10), 1);
    // With a limit of 20 the 16 reserved entries and the extra colour fit, so the mapping is not
    // run and the red keeps its exact bytes.
    ASSERT_EQ(fit_colors_to_palette(&kept.node, 0, &pal.p, 20), 0);
    EXPECT_TRUE(RgbIs(kept.chars[0].text_color, 240, 10, 10));
}

// ---- pages drawn by code ----

// A 24-bit page, rows in storage order, with its 1-bit ink plane.
struct ColourPage {
    // Pixels and ink are kept apart: the colour bytes say what a pixel looks like, the ink plane
    // says whether it counts as print. Both count y from the first stored row, so one coordinate
    // pair means the same pixel in both.
    int w, h, stride;
    std::vector<uint8_t> dib;
    std::vector<uint8_t> ink;  // 1-bit, rows of (w + 31) / 32 * 4 bytes
    int ink_bytes;
    // Colour rows are padded to 4 bytes, so a width of 9 needs 27 bytes and takes 28. The ink rows
    // are padded to 32 bits, so a width of 60 takes 8 bytes.
    ColourPage(int width, int height, uint32_t paper, int dpi = 300)
        : w(width), h(height), stride((3 * width + 3) & ~3), ink_bytes((width + 31) / 32 * 4) {
        dib.assign(40 + static_cast<size_t>(stride) * h, 0);
        auto* hd = reinterpret_cast<plat::BITMAPINFOHEADER*>(dib.data());
        hd->biSize = 40, hd->biWidth = w, hd->biHeight = h, hd->biPlanes = 1, hd->biBitCount = 24;
        // The header stores pixels per metre: 300 dpi is 11811.02 and is stored as 11811, 39 dpi
        // is 1535.43 and is stored as 1535. Readers have to round when they convert back.
        hd->biXPelsPerMeter = hd->biYPelsPerMeter = static_cast<int32_t>(dpi * 100 / 2.54 + 0.5);
        ink.assign(static_cast<size_t>(ink_bytes) * h, 0);
        Fill(0, 0, w - 1, h - 1, paper, false);
    }
    void Set(int x, int y, uint32_t rgb) {
        uint8_t* p = dib.data() + 40 + static_cast<size_t>(y) * stride + 3 * x;
        // DIB pixels are stored blue first, then green, then red, while the tests write colours as
        // 0xRRGGBB.
        p[0] = rgb & 0xFF, p[1] = rgb >> 8 & 0xFF, p[2] = rgb >> 16 & 0xFF;
    }
    // Both corners are included. Ink bits are only ever set, so painting over ink with is_ink
    // false changes the colour but leaves the pixel marked as ink.
    void Fill(int x1, int y1, int x2, int y2, uint32_t rgb, bool is_ink) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                Set(x, y, rgb);
                if (is_ink) ink[static_cast<size_t>(y) * ink_bytes + x / 8] |= 0x80 >> (x % 8);
            }
    }
    // This view and the one from Image point straight into the ink vector. They stay usable only
    // as long as the page lives, but they do show ink drawn after they were made.
    BitPlane Plane() { return BitPlane{ink.data(), ink_bytes, h}; }
    OcrBitImage Image() {
        // Two values share a 32-bit field here: resolution in the low half and row bytes in the
        // high half, then the last column and the last row. The resolution is 300 whatever dpi the
        // page header was given.
        return OcrBitImage{300u | static_cast<uint32_t>(ink_bytes) << 16, static_cast<uint32_t>(h), ink.data(), 0,
                           static_cast<uint32_t>(w - 1) | static_cast<uint32_t>(h - 1) << 16, nullptr, 0};
    }
};

// Mixes ink over paper channel by channel with coverage a, rounding to the nearest. Half coverage
// of 0x2020C0 on 0xFFFF00 gives 144 in red and 96 in blue. The coverage must stay within 0 to 1,
// or one channel would spill into the next.
uint32_t Blend(uint32_t ink, uint32_t paper, float a) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const float v = a * (ink >> s & 0xFF) + (1 - a) * (paper >> s & 0xFF);
        out |= static_cast<uint32_t>(v + 0.5f) << s;
    }
    return out;
}

TEST(GetColor, AveragesByKindAndFallsBack) {
    ColourPage page(60, 40, 0xC8E6FF);  // light blue paper
    page.Fill(20, 10, 29, 19, 0xD01010, true);  // a red square of ink
    page.Set(45, 30, 0x000000);
    // Set changes only the colour, so the ink bit has to be set by hand: x 45 is byte 5, bit 0x80
    // >> 5 = 0x04.
    page.ink[static_cast<size_t>(30) * page.ink_bytes + 45 / 8] |= 0x80 >> (45 % 8);  // an isolated dot
    const BitPlane plane = page.Plane();
    uint8_t r, g, b;
    int failed = 0;
    // The box holds the whole red square with a margin of paper around it. The argument 1 averages
    // the ink pixels and 0 the rest, so the same box has to give two clean colours without any
    // mixing.
    average_box_color(plane, page.dib.data(), 15, 5, 34, 24, 1, &r, &g, &b, &failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(r, 0xD0);
    EXPECT_EQ(g, 0x10);
    average_box_color(plane, page.dib.data(), 15, 5, 34, 24, 0, &r, &g, &b, &failed);
    EXPECT_EQ(r, 0xC8);
    EXPECT_EQ(b, 0xFF);
    // The dot alone is no interior pixel, but it is the kind's only pixel.
    average_box_color(plane, page.dib.data(), 40, 25, 50, 35, 1, &r, &g, &b, &failed);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(b, 0);
    // No ink in the box: the average of all its pixels.
    average_box_color(plane, page.dib.data(), 0, 0, 9, 9, 1, &r, &g, &b, &failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(r, 0xC8);
    // Any other depth reads as white.
    std::vector<uint8_t> odd(page.dib);
    // Only the depth in the copied header changes. The pixel bytes are still light blue, so the
    // white answer can come from nothing but the depth check.
    reinterpret_cast<plat::BITMAPINFOHEADER*>(odd.data())->biBitCount = 16;
    EXPECT_EQ(dib_pixel_rgb(odd.data(), 1, 1), 0xFFFFFFu);
}

TEST(GetColor, SmallBoxIsEnteredTwiceAndPageBackgroundSkipsBlocks) {
    ColourPage page(60, 40, 0xF0F0D0);
    page.Fill(20, 10, 22, 12, 0x2040C0, true);  // 3 x 3 character
    Palette pal(false);
    TextPage text(1, {20, 10, 22, 12}, 0);
    // The node has to cover the page, because the background is measured over its area outside the
    // blocks.
    text.node.box = {0, 0, 59, 39};
    ColorRef& ref = text.chars[0].text_color;
    const BitPlane plane = page.Plane();
    ASSERT_EQ(measure_area_colors(page.dib.data(), plane, plane, &text.node, &pal.p, 0), 0);
    EXPECT_EQ(ref.valid, 1);
    EXPECT_TRUE(RgbIs(ref, 0x20, 0x40, 0xC0));
    // The same reference is expected in two clusters: once under black and once under its measured
    // colour. The final colour alone would not show the first entry, so the cluster members are
    // searched for the reference's address.
    int black_members = 0;  // the first entry as black
    for (uint32_t k = 0; k < pal.p.clusterCount; ++k) {
        const ColorCluster* c = pal.p.clusters[k];
        if (c->representative->red == 0 && c->representative->blue == 0)
            for (uint32_t m = 0; m < c->memberCount; ++m) black_members += c->members[m] == reinterpret_cast<ColorSlot*>(&ref);
    }
    EXPECT_EQ(black_members, 1);
    const OcrBitImage img = page.Image();
    (void)img;
    // The only block is the 3 x 3 character, so what remains outside it is bare paper and the
    // result can be compared exactly.
    ASSERT_EQ(measure_page_background(page.dib.data(), plane, &text.node, &pal.p), 0);
    EXPECT_EQ(text.node.background_color.valid, 1);
    EXPECT_TRUE(RgbIs(text.node.background_color, 0xF0, 0xF0, 0xD0));
}

TEST(ColorReconstruction, MarginsAndResolution) {
    struct Case {
        int dpi, margin;
    };
    for (const Case& c : {Case{300, 7}, Case{200, 5}, Case{39, 0}}) {
        ColourPage page(8, 8, 0xFFFFFF, c.dpi);
        // The stored value falls just short of the true resolution: 11811 x 0.0254 is 299.9994 and
        // 1535 x 0.0254 is 38.99. Cutting off the fraction would give 299 and 38, so this holds
        // only if the function rounds.
        EXPECT_EQ(reconstruction_dpi(page.dib.data()), c.dpi);
        // The margin is a whole-number division by 40: 300 gives 7, 200 gives 5, and anything
        // below 40 gives no margin at all.
        EXPECT_EQ(reconstruction_dpi(page.dib.data()) / 40, c.margin);
    }
    ColourPage page(8, 8, 0xFFFFFF);
    reinterpret_cast<plat::BITMAPINFOHEADER*>(page.dib.data())->biXPelsPerMeter = 11811;
    EXPECT_EQ(reconstruction_dpi(page.dib.data()), 300);
}

TEST(ColorReconstruction, FitsInkAndPaperFromBlendedStrokes) {
    // A crop whose coverage map is known: centre column full ink, its
    // neighbours half, the rest paper; pixels blended from blue ink on yellow.
    const int w = 9, h = 6;
    ColourPage page(w, h, 0xFFFF00);
    std::vector<float> map(static_cast<size_t>(w) * h, 0.0f);
    const uint32_t ink = 0x2020C0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The three coverage levels give the fit more than it needs: each pixel is a x ink +
            // (1 - a) x paper, with two unknowns per channel.
            const float a = x == 4 ? 1.0f : (x == 3 || x == 5) ? 0.5f : 0.0f;
            map[static_cast<size_t>(y) * w + x] = a;
            page.Set(x, y, Blend(ink, 0xFFFF00, a));
        }
    uint8_t i = 0, b = 255;
    // Corners are packed with x in the low and y in the high 16 bits, both included, so this is
    // the whole 9 x 6 page. The start values are far from the right answer, so a call that wrote
    // nothing would fail.
    fit_channel_colours(page.dib.data(), map.data(), 0, (w - 1) | (h - 1) << 16, &i, &b, 2);  // blue
    // Blend rounds every mixed pixel to a whole byte, so the fit may come out one step off.
    EXPECT_NEAR(i, 0xC0, 1);
    EXPECT_NEAR(b, 0x00, 1);
    fit_channel_colours(page.dib.data(), map.data(), 0, (w - 1) | (h - 1) << 16, &i, &b, 0);  // red
    EXPECT_NEAR(i, 0x20, 1);
    EXPECT_NEAR(b, 0xFF, 1);
    // Against a known paper colour (modes 3-5) the same ink comes out.
    uint8_t ki = 0, kb = 0xFF;
    // Mode 3 is red again, but now kb is an input: the paper colour is given, only the ink is
    // solved for, and the paper byte must come back unchanged.
    fit_channel_colours(page.dib.data(), map.data(), 0, (w - 1) | (h - 1) << 16, &ki, &kb, 3);
    EXPECT_NEAR(ki, 0x20, 1);
    EXPECT_EQ(kb, 0xFF);
    // Coverage the same everywhere: no solution, the given bytes stay.
    std::vector<float> flat(map.size(), 0.0f);
    uint8_t fi = 7, fb = 9;
    fit_channel_colours(page.dib.data(), flat.data(), 0, (w - 1) | (h - 1) << 16, &fi, &fb, 1);
    EXPECT_EQ(fi, 7);
    EXPECT_EQ(fb, 9);
}

// Binds the engine's binarizer entries from the tree, as the engine's start does.
struct BinarizerBound {
    // Stays null when the library cannot be loaded. Each test that uses this struct asserts on it
    // first, because the colour code would otherwise run with unbound entries.
    plat::HMODULE module = nullptr;
    // Fills the program-wide binding, so the object has to live for the whole test. The tests
    // declare it first, which makes it the last local to be destroyed.
    BinarizerBound() {
        module = plat::LoadLibraryA(KORVANE_OCR_BIN_DIR "/binarizer.dll");
        if (!module) return;
        binarizer_binding.module = module;
        binarizer_binding.ndg_spnib_fast = plat::GetProcAddress(module, "NDG_SPNibFast");
        binarizer_binding.free_bin_img = plat::GetProcAddress(module, "FreeBinImg");
    }
    ~BinarizerBound() {
        // The binding is cleared before the library goes, so no entry is left pointing into
        // unloaded code for a later test.
        binarizer_binding = BinarizerBinding{};
        if (module) plat::FreeLibrary(module);
    }
};

TEST(ColorReconstruction, LineBlockAndTextBlockInksOnTintedPaper) {
    BinarizerBound bound;
    ASSERT_NE(bound.module, nullptr);
    ColourPage page(160, 80, 0xF8F0C0);  // cream paper
    // A green line block of kind 4: a 3-pixel bar with soft edges.
    for (int x = 10; x <= 149; ++x) {
        // The edge rows are 40 percent ink: red becomes 0.4 x 16 + 0.6 x 248 = 155. Averaging the
        // box would pull the colour towards the paper, which is what the reconstruction has to
        // undo.
        page.Set(x, 20, Blend(0x108030, 0xF8F0C0, 0.4f));
        for (int y = 21; y <= 23; ++y) page.Set(x, y, 0x108030);
        page.Set(x, 24, Blend(0x108030, 0xF8F0C0, 0.4f));
    }
    DocBlock bar{};
    bar.kind = 4;
    bar.box = {10, 20, 149, 24};
    // A text block of dark red strokes (vertical bars as characters).
    TextPage text(4, {20, 45, 27, 70}, 20);
    for (int c = 0; c < 4; ++c)
        for (int y = 45; y <= 70; ++y)
            for (int x = 20 + 20 * c; x <= 27 + 20 * c; ++x) page.Set(x, y, 0x901010);
    text.node.box = {0, 0, 159, 79};
    // Replaces the single-block list the TextPage made with one that also holds the bar. The text
    // block already points to its node; the bar needs that link set by hand.
    DocBlock* blocks[2] = {&bar, &text.block};
    text.node.blocks = blocks;
    text.node.block_count = 2;
    bar.node = &text.node;
    Palette pal(false);
    // Nothing in this test measures the page background, so it is entered by hand before the
    // reconstruction runs.
    ASSERT_EQ(color_clusters_add_rgb(&pal.p, reinterpret_cast<ColorSlot*>(&text.node.background_color), 0xF8, 0xF0,
                                     0xC0),
              1);
    ASSERT_EQ(reconstruct_document_colours(page.dib.data(), &text.node, 0, &pal.p), 0);
    ASSERT_EQ(bar.text_color.valid, 1);
    // The colour is worked out from estimated coverage and not read from one pixel, hence the wide
    // tolerance. It still tells ink from paper: green may lie between 104 and 152, while the paper
    // has 240.
    EXPECT_NEAR(bar.text_color.color->red, 0x10, 24);
    EXPECT_NEAR(bar.text_color.color->green, 0x80, 24);
    EXPECT_NEAR(bar.text_color.color->blue, 0x30, 24);
    for (const DocChar& ch : text.chars) {
        ASSERT_EQ(ch.text_color.valid, 1);
        EXPECT_NEAR(ch.text_color.color->red, 0x90, 24);
        EXPECT_LT(ch.text_color.color->green, 0x40);
    }
    // A box without ink: 8, nothing allocated, the item untouched.
    uint8_t* crop = nullptr;
    float* map = nullptr;
    uint32_t used[2];
    // The box from 0 to 5 in both directions is bare paper; the bar starts only at x 10. The two
    // null checks after it matter because a caller has nothing to free on this answer.
    EXPECT_EQ(coverage_map_for_box(page.dib.data(), 0, 5 | 5 << 16, 1, &crop, &map, 0, used), 8);
    EXPECT_EQ(crop, nullptr);
    EXPECT_EQ(map, nullptr);
}

TEST(ColorClustIsNear, GroupsNearColoursWeightedAndKeepsWeightlessGroups) {
    ColorSample s[3] = {};
    const int rgb[3][3] = {{200, 0, 0}, {204, 0, 0}, {0, 0, 200}};
    const uint32_t weight[3] = {3, 1, 5};
    for (int i = 0; i < 3; ++i) {
        // Every sample starts as its own group: link equals its own index until the grouping
        // points it at another one.
        s[i].index = s[i].link = i;
        s[i].red = rgb[i][0], s[i].green = rgb[i][1], s[i].blue = rgb[i][2];
        rgb_to_luma_chroma(s[i].red / 255.0f, s[i].green / 255.0f, s[i].blue / 255.0f, &s[i].hue, &s[i].chroma,
                           &s[i].luma);
        s[i].total = 1, s[i].char_uses = 1, s[i].weight = weight[i];
    }
    ColorSample merged[3];
    std::memcpy(merged, s, sizeof s);
    // Reads the samples from s and writes the joined colours to merged, which must start as a
    // copy. The two reds, 4 apart, join and the second links to sample 0; the blue stays alone.
    ASSERT_EQ(group_near_colors(s, merged, 3, 3), 0);
    EXPECT_EQ(merged[0].red, 201);  // (3 x 200 + 204) / 4
    EXPECT_EQ(merged[1].red, 201);
    EXPECT_EQ(merged[1].link, 0);
    EXPECT_EQ(merged[2].blue, 200);
    // With both weights at zero a weighted mean would divide by zero. The group must keep its
    // members' own colours instead, so 200 and 204 stay apart. The copy is made afresh because the
    // first call changed merged.
    s[0].weight = s[1].weight = 0;
    std::memcpy(merged, s, sizeof s);
    ASSERT_EQ(group_near_colors(s, merged, 3, 3), 0);
    EXPECT_EQ(merged[0].red, 200);
    EXPECT_EQ(merged[1].red, 204);
}

TEST(ColorClustIsNear, LineIdRangeAndCapacity) {
    DocRuledLine a{}, b{};
    a.number = 4, b.number = 4;
    DocRuledLine* lines[2] = {&a, &b};
    DocNode inner{};
    DocNode* nodes[1] = {&inner};
    DocCell cell{};
    cell.cell_lines = lines;
    cell.cell_line_count = 2;
    cell.nodes = nodes;
    cell.node_count = 1;
    DocCell* cells[1] = {&cell};
    DocBlock table{};
    table.kind = kDocBlockTable;
    table.cells = cells;
    table.cell_count = 1;
    // The range is widened from what the caller passes in, so it starts inverted: the first number
    // found, 4, replaces both ends.
    int lo = 0x7FFFFFFF, hi = 0;
    table_line_id_range(&table, &lo, &hi);
    EXPECT_EQ(lo, 4);
    EXPECT_EQ(hi, 4);
    DocNode root{};
    DocBlock* blocks[1] = {&table};
    root.blocks = blocks;
    root.block_count = 1;
    int count = 0;
    // Both lines carry the number 4 and are still counted one by one, since each record has a
    // colour reference of its own that may need room.
    count_color_refs(&root, &count);
    EXPECT_EQ(count, 4);  // two nodes and two inner lines
}

TEST(AssignDocumentColors, ColourPageOfTwoInksAndAOneBitPage) {
    BinarizerBound bound;
    ASSERT_NE(bound.module, nullptr);
    ColourPage page(200, 60, 0xFFFFF0);
    // The boxes repeat the drawing below: characters 8 pixels wide starting at 20, 45, 70 and so
    // on up to 145. If pitch or size changes in one place it has to change in the other.
    TextPage text(6, {20, 20, 27, 45}, 25);
    for (int c = 0; c < 6; ++c)
        page.Fill(20 + 25 * c, 20, 27 + 25 * c, 45, c < 3 ? 0xE00000 : 0x0000C8, true);
    text.node.box = {0, 0, 199, 59};
    Palette pal(true);
    const OcrBitImage img = page.Image();
    DocumentOptions opts{};
    opts.size = sizeof opts;
    CellFrameColors* frames = nullptr;
    ASSERT_EQ(assign_document_colors(page.dib.data(), &img, &img, &opts, nullptr, nullptr, nullptr, &text.node,
                                     &pal.p, &frames),
              0);
    EXPECT_EQ(frames, nullptr);  // no table cells
    ASSERT_NE(text.node.background_color.color, nullptr);
    EXPECT_GE(text.node.background_color.color->blue, 0xF0) << int(text.node.background_color.color->red) << "," << int(text.node.background_color.color->green);
    // The first three characters are red and the last three blue. The checks use limits instead of
    // exact bytes because colours may be reconstructed and joined on the way; what counts is that
    // the two inks stay apart.
    for (int c = 0; c < 6; ++c) {
        const ColorRef& r = text.chars[c].text_color;
        ASSERT_NE(r.color, nullptr);
        if (c < 3) {
            EXPECT_GT(r.color->red, 180);
            EXPECT_LT(r.color->blue, 60);
        } else {
            EXPECT_GT(r.color->blue, 150);
            EXPECT_LT(r.color->red, 60);
        }
    }
    EXPECT_EQ(text.block.text_color.valid, 1);
    // Inconsistent character-list arguments.
    int32_t flag = 1;
    // One of the character-list pointers is given while its partner is null. The call has to
    // refuse this with its own code and not work with half a list.
    EXPECT_EQ(assign_document_colors(page.dib.data(), &img, &img, &opts, nullptr, &flag, nullptr, &text.node,
                                     &pal.p, &frames),
              kAssignColorsBadArguments);
    // A 1-bit page gets the default colours.
    std::vector<uint8_t> mono(40 + 8 + 4 * 4, 0);
    auto* mh = reinterpret_cast<plat::BITMAPINFOHEADER*>(mono.data());
    mh->biSize = 40, mh->biWidth = 4, mh->biHeight = 4, mh->biBitCount = 1, mh->biPlanes = 1;
    TextPage plain(2, {1, 1, 2, 2}, 1);
    // Both ink images are null here, which a 1-bit page allows because nothing is measured on it.
    // Text becomes black and the background white.
    ASSERT_EQ(assign_document_colors(mono.data(), nullptr, nullptr, &opts, nullptr, nullptr, nullptr, &plain.node,
                                     &pal.p, &frames),
              0);
    EXPECT_TRUE(RgbIs(plain.chars[1].text_color, 0, 0, 0));
    EXPECT_TRUE(RgbIs(plain.node.background_color, 255, 255, 255));
    EXPECT_EQ(frames, nullptr);
}


// A 2 x 2 table drawn in colour: a red outer frame, black inner lines, the
// top-left cell tinted yellow with blue text in it.
TEST(AssignDocumentColors, TablePageGetsLineCellAndFrameColours) {
    BinarizerBound bound;
    ASSERT_NE(bound.module, nullptr);
    ColourPage page(260, 220, 0xFFFFFF);
    page.Fill(22, 22, 120, 100, 0xFFF080, false);  // the tint (no ink)
    for (int c = 0; c < 3; ++c) page.Fill(40 + 20 * c, 40, 47 + 20 * c, 80, 0x1020C0, true);
    struct L {
        int x1, y1, x2, y2;
        uint32_t rgb;
    };
    // The order of drawing matters: the black inner lines come last and run the full width and
    // height, so they cover the red frame where they meet it, for example at x 20 to 21, y 101 to
    // 102.
    const L drawn[6] = {{20, 20, 221, 21, 0xD00000},   {20, 200, 221, 201, 0xD00000}, {20, 20, 21, 201, 0xD00000},
                        {220, 20, 221, 201, 0xD00000}, {20, 101, 221, 102, 0x000000}, {121, 20, 122, 201, 0x000000}};
    DocRuledLine lines[6] = {};
    for (int i = 0; i < 6; ++i) {
        page.Fill(drawn[i].x1, drawn[i].y1, drawn[i].x2, drawn[i].y2, drawn[i].rgb, true);
        lines[i].box = {uint16_t(drawn[i].x1), uint16_t(drawn[i].y1), uint16_t(drawn[i].x2), uint16_t(drawn[i].y2)};
        // Numbers start at 1 so that every line has an identity of its own.
        lines[i].number = i + 1;
    }
    DocRuledLine *top = &lines[0], *bottom = &lines[1], *left = &lines[2], *right = &lines[3], *midh = &lines[4],
                 *midv = &lines[5];
    DocNode inner[4] = {};
    DocNode* inner_ptr[4][1];
    DocCell cells[4] = {};
    DocCell* cell_ptrs[4];
    DocRuledLine* cell_lines[4][4];
    TextPage text(3, {40, 40, 47, 80}, 20);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            // Row by row: 0 is the top-left cell, 1 top-right, 2 bottom-left and 3 bottom-right.
            const int i = 2 * r + c;
            DocNode& n = inner[i];
            // Neighbouring cells share one line record: the middle vertical is the right border of
            // column 0 and the left border of column 1. A colour set on a line is thus seen from
            // both sides.
            n.border_left = c ? midv : left, n.border_right = c ? right : midv;
            n.border_top = r ? midh : top, n.border_bottom = r ? bottom : midh;
            // The boxes are the space between the lines: column 0 runs from 22, after the left
            // line's 20 to 21, up to 120, before the middle line at 121.
            n.box = {uint16_t(c ? 123 : 22), uint16_t(r ? 103 : 22), uint16_t(c ? 219 : 120), uint16_t(r ? 199 : 100)};
            inner_ptr[i][0] = &n;
            cells[i].nodes = inner_ptr[i];
            cells[i].node_count = 1;
            cells[i].border_left = n.border_left, cells[i].border_right = n.border_right;
            cells[i].border_top = n.border_top, cells[i].border_bottom = n.border_bottom;
            DocRuledLine* own[4] = {n.border_left, n.border_top, n.border_right, n.border_bottom};
            for (int k = 0; k < 4; ++k) cell_lines[i][k] = own[k];
            cells[i].cell_lines = cell_lines[i];
            cells[i].cell_line_count = 4;
            cell_ptrs[i] = &cells[i];
        }
    // The text block sits in the top-left cell.
    DocBlock* cell_blocks[1] = {&text.block};
    inner[0].blocks = cell_blocks;
    inner[0].block_count = 1;
    // Moves the text block from the TextPage's own node into the first cell. That node is no
    // longer part of the tree given to the assignment.
    text.block.node = &inner[0];
    DocBlock table{};
    table.kind = kDocBlockTable;
    table.box = {20, 20, 221, 201};
    table.cells = cell_ptrs, table.cell_count = 4;
    DocNode root{};
    root.box = {0, 0, 259, 219};
    DocBlock* blocks[1] = {&table};
    root.blocks = blocks, root.block_count = 1;
    for (DocNode& n : inner) n.owner = &table;
    Palette pal(true);
    const OcrBitImage img = page.Image();
    DocumentOptions opts{};
    opts.size = sizeof opts;
    CellFrameColors* frames = nullptr;
    ASSERT_EQ(assign_document_colors(page.dib.data(), &img, &img, &opts, nullptr, nullptr, nullptr, &root, &pal.p,
                                     &frames),
              0);
    // Line colours: red frame, black grid; the tinted cell's background.
    ASSERT_NE(top->color.color, nullptr);
    EXPECT_GT(top->color.color->red, 150);
    EXPECT_LT(top->color.color->green, 60);
    ASSERT_NE(midh->color.color, nullptr);
    EXPECT_LT(midh->color.color->red, 60);
    ASSERT_NE(inner[0].background_color.color, nullptr);
    EXPECT_GT(inner[0].background_color.color->red, 200);
    EXPECT_LT(inner[0].background_color.color->blue, 180);
    // The yellow tint makes this cell differ from the white page, so it carries the flag. The
    // untinted bottom-right cell must not.
    EXPECT_EQ(inner[0].flags & 0x4, 0x4u);  // differs from the page
    EXPECT_EQ(inner[3].flags & 0x4, 0u);
    ASSERT_NE(text.chars[0].text_color.color, nullptr);
    EXPECT_GT(text.chars[0].text_color.color->blue, 120);
    // Frame colours: black peels first, the red frame holds all four cells.
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->cell_count, 4);
    ASSERT_EQ(frames->color_count, 2);
    // Each cell is bordered by two black and two red lines, so all four carry the same pair: the
    // black grid's colour first and the red frame's second.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frames->cells[i].values[0], frames->colors[0].id);
        EXPECT_EQ(frames->cells[i].values[1], frames->colors[1].id);
    }
    EXPECT_LT(frames->colors[0].color->color->red, 60);
    // The caller owns the frame list, so it is released here, after the last check that reads it.
    free_cell_frame_colors(frames);
}

}  // namespace
