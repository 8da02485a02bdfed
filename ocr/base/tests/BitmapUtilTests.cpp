// The DIB utilities, the debug dumps, the page-image tools and the search
// for a rule's own runs on small images built here, whose pixels are known.
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/DebugDumps.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/PageImage.h"
#include "ocr/base/RuleRuns.h"
#include "ocr/base/tools/Label.h"
#include "platform/base/Bitmap.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Header = plat::BITMAPINFOHEADER;

// A packed DIB of the depth with a grey-ramp table (entry i = i, i, i) for
// depths up to 8; every pixel set by its function (the raw value).
template <class F>
std::vector<uint8_t> MakeDib(int width, int height, int depth, bool top_down, F value, uint32_t colours_used = 0) {
    Header h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = top_down ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(depth);
    h.biClrUsed = colours_used;
    const int64_t stride = bmi_stride(&h);
    const int palette = bmi_palette_count(&h);
    std::vector<uint8_t> dib(40 + 4 * palette + stride * height, 0);
    std::memcpy(dib.data(), &h, 40);
    for (int i = 0; i < palette; ++i) {
        const uint8_t v = static_cast<uint8_t>(palette == 2 ? (i ? 0 : 255) : i);
        dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = v;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bmi_set_raw(dib.data(), x, y, value(x, y));
    return dib;
}

int Width(const void* dib) { return static_cast<const Header*>(dib)->biWidth; }
int Height(const void* dib) { return static_cast<const Header*>(dib)->biHeight; }

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(OcrBitmapUtil, GeometryAndPixelAccess) {
    Header h{};
    h.biSize = 40;
    h.biPlanes = 1;
    const struct {
        int depth, width;
        int64_t stride;
    } strides[] = {{1, 13, 4}, {4, 5, 4}, {8, 5, 8}, {24, 5, 16}, {32, 5, 20}, {16, 5, -1}};
    for (const auto& c : strides) {
        h.biBitCount = static_cast<uint16_t>(c.depth);
        h.biWidth = c.width;
        h.biHeight = -3;
        EXPECT_EQ(bmi_stride(&h), c.stride) << c.depth;
        EXPECT_EQ(bmi_image_size(&h), c.stride < 0 ? -1 : 3 * c.stride) << c.depth;
    }
    h.biBitCount = 32;
    h.biCompression = 3;
    EXPECT_EQ(bmi_palette_count(&h), 3);
    EXPECT_EQ(bmi_packed_size(&h), 40 + 12 + 60);
    // A header's image size short of its rows (a grey page's header kept on
    // its 24-bit copy) gives the rows' size; a larger one stands.
    h.biSizeImage = 20;
    EXPECT_EQ(bmi_packed_size(&h), 40 + 12 + 60);
    h.biSizeImage = 64;
    EXPECT_EQ(bmi_packed_size(&h), 40 + 12 + 64);
    h.biSizeImage = 0;
    // Raw values and colours through both row orders.
    for (bool top_down : {false, true}) {
        auto rgb = MakeDib(4, 3, 24, top_down, [](int x, int y) { return uint32_t(x) << 24 | uint32_t(y) << 16 | 0x7F00; });
        EXPECT_EQ(bmi_get_pixel(rgb.data(), 2, 1), 0x7F0102u);
        const uint8_t* row = bmi_row(rgb.data(), 0);
        EXPECT_EQ(row - bmi_bits(rgb.data()), top_down ? 0 : 24);
        auto grey = MakeDib(5, 2, 8, top_down, [](int x, int y) { return uint32_t(x + 10 * y); });
        EXPECT_EQ(bmi_get_raw(grey.data(), 3, 1), 13u);
        EXPECT_EQ(bmi_get_pixel(grey.data(), 3, 1), 0x0D0D0Du);
        const uint8_t near[3] = {20, 21, 19};
        EXPECT_EQ(bmi_nearest_index(grey.data(), near), 20);
        bmi_set_pixel(grey.data(), 0, 0, near);
        EXPECT_EQ(bmi_get_raw(grey.data(), 0, 0), 20u);
        auto nib = MakeDib(5, 2, 4, top_down, [](int x, int y) { return uint32_t(x + y) & 0xF; });
        EXPECT_EQ(bmi_get_raw(nib.data(), 3, 1), 4u);
        EXPECT_EQ(bmi_get_raw(nib.data(), 4, 0), 4u);
    }
}

TEST(OcrBitmapUtil, CropPasteReduceConvert) {
    // A bottom-up 8-bit image cropped (0, 0, 4, 2): the two top rows.
    auto grey = MakeDib(6, 5, 8, false, [](int x, int y) { return uint32_t(x + 10 * y); });
    void* crop = bmi_crop(grey.data(), 0, 0, 4, 2);
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(Width(crop), 4);
    EXPECT_EQ(Height(crop), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(bmi_get_raw(crop, x, y), uint32_t(x + 10 * y));
    bmi_free(crop);
    EXPECT_EQ(bmi_crop(grey.data(), 0, 0, 7, 2), nullptr);  // past the width
    EXPECT_EQ(bmi_crop(grey.data(), 3, 0, 3, 2), nullptr);  // empty

    // 1-bit crops from an unaligned x keep the pixels from there, the rest clear.
    auto checker = [](int x, int y) { return uint32_t((x * 7 + y * 3) % 5 == 0); };
    auto mono = MakeDib(37, 4, 1, true, checker);
    for (int x1 : {0, 3, 9}) {
        void* c = bmi_crop_rect(mono.data(), x1, 1, 30, 4, 0);
        ASSERT_NE(c, nullptr);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 30 - x1; ++x) EXPECT_EQ(bmi_get_raw(c, x, y), checker(x + x1, y + 1)) << x1;
            const uint8_t* row = bmi_row(c, y);
            const int w = 30 - x1;
            if (w % 8) {
                EXPECT_EQ(row[w / 8] & (0xFF >> (w % 8)), 0);
            }
        }
        bmi_free(c);
    }
    // Pasting it back at an unaligned x merges with the bits around it.
    auto ones = MakeDib(40, 6, 1, true, [](int, int) { return 1u; });
    void* piece = bmi_crop_rect(mono.data(), 3, 0, 20, 4, 0);
    ASSERT_EQ(bmi_paste(piece, ones.data(), 5, 1), 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool in = x >= 5 && x < 22 && y >= 1 && y < 5;
            EXPECT_EQ(bmi_get_raw(ones.data(), x, y), in ? checker(x - 5 + 3, y - 1) : 1u) << x << "," << y;
        }
    EXPECT_EQ(bmi_paste(piece, ones.data(), 24, 0), 0);  // does not fit
    auto bottom_up = MakeDib(40, 6, 1, false, [](int, int) { return 0u; });
    EXPECT_EQ(bmi_paste(piece, bottom_up.data(), 0, 0), 0);  // other row order
    bmi_free(piece);

    // 5 x 5 reduced by 2: pixels 0, 2, 4 of rows 0, 2, 4, in every depth.
    for (int depth : {1, 4, 8, 24}) {
        auto value = [depth](int x, int y) {
            const uint32_t v = uint32_t(x * 5 + y);
            return depth == 1 ? (v % 3 == 0) : depth == 4 ? v & 0xF : depth == 8 ? v : v << 24 | 0x10000u * y;
        };
        auto src = MakeDib(5, 5, depth, false, value);
        for (int flag : {0, 1}) {
            void* r = bmi_reduce(src.data(), 2, flag);
            ASSERT_NE(r, nullptr) << depth;
            EXPECT_EQ(Width(r), 3);
            EXPECT_EQ(Height(r), 3);
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(bmi_get_raw(r, i, flag ? 2 - j : j), value(2 * i, 2 * j)) << depth << " " << flag;
            bmi_free(r);
        }
    }
    // Wider 1-bit rows, through the halving table and the general loop, with
    // ink in the padding that must not leak in.
    for (int factor : {2, 3}) {
        auto src = MakeDib(37, 9, 1, true, checker);
        for (int y = 0; y < 9; ++y) bmi_row(src.data(), y)[4] |= 0x07;
        void* r = bmi_reduce(src.data(), factor, 0);
        ASSERT_NE(r, nullptr);
        const int w = (37 + factor - 1) / factor;
        ASSERT_EQ(Width(r), w);
        for (int j = 0; j < (9 + factor - 1) / factor; ++j) {
            for (int i = 0; i < w; ++i) EXPECT_EQ(bmi_get_raw(r, i, j), checker(factor * i, factor * j)) << factor;
            if (w % 8) {
                EXPECT_EQ(bmi_row(r, j)[w / 8] & (0xFF >> (w % 8)), 0) << factor;
            }
        }
        bmi_free(r);
    }
    // 1-bit white, black table: a 0 bit is white in 24 bits.
    auto bw = MakeDib(9, 2, 1, false, [](int x, int) { return uint32_t(x % 2); });
    void* rgb = bmi_to_24bit(bw.data());
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(static_cast<const Header*>(rgb)->biBitCount, 24);
    EXPECT_EQ(bmi_get_pixel(rgb, 0, 1), 0xFFFFFFu);
    EXPECT_EQ(bmi_get_pixel(rgb, 1, 1), 0u);
    bmi_free(rgb);
    auto deep = MakeDib(3, 3, 32, false, [](int, int) { return 0u; });
    EXPECT_EQ(bmi_to_24bit(deep.data()), nullptr);
    // Smoothing: a single white pixel in black spreads by the kernel's weights.
    auto dot = MakeDib(3, 3, 24, true, [](int x, int y) { return x == 1 && y == 1 ? 0xF0F0F000u : 0u; });
    const struct {
        int kernel;
        uint32_t centre, corner;
    } kernels[] = {{0, 240 / 9, 240 / 4}, {1, 240 * 8 / 16, 240 / 11}, {2, 240 * 4 / 16, 240 / 9}, {7, 240, 0}};
    for (const auto& k : kernels) {
        void* s = bmi_smooth(dot.data(), k.kernel);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(bmi_get_pixel(s, 1, 1) & 0xFF, k.centre) << k.kernel;
        EXPECT_EQ(bmi_get_pixel(s, 0, 0) & 0xFF, k.corner) << k.kernel;
        bmi_free(s);
    }
}

TEST(OcrBitmapUtil, FilesAndDumps) {
    const std::string dir = plat::test::MakeTempDir("bmi");
    auto grey = MakeDib(7, 3, 8, false, [](int x, int y) { return uint32_t(x * 3 + y); });
    ASSERT_EQ(bmi_write_bmp(grey.data(), (dir + "/g.bmp").c_str()), 1);
    void* back = bmi_read_bmp((dir + "/g.bmp").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, grey.data(), grey.size()), 0);
    bmi_free(back);
    // Run-length compression is refused.
    std::string file = ReadAll(dir + "/g.bmp");
    file[14 + 16] = 1;
    plat::test::WriteFile(dir + "/rle.bmp", file);
    EXPECT_EQ(bmi_read_bmp((dir + "/rle.bmp").c_str()), nullptr);
    EXPECT_EQ(bmi_read_bmp((dir + "/none.bmp").c_str()), nullptr);
    plat::test::WriteFile(dir + "/short.bmp", file.substr(0, 100));
    EXPECT_EQ(bmi_read_bmp((dir + "/short.bmp").c_str()), nullptr);

    // TIFF: 1-bit only, rows from the top at 254.
    EXPECT_EQ(bmi_write_tiff(grey.data(), 300, (dir + "/g.tif").c_str()), 0);
    EXPECT_FALSE(std::ifstream(dir + "/g.tif").good());
    auto mono = MakeDib(12, 3, 1, false, [](int x, int y) { return uint32_t(x == y); });
    ASSERT_EQ(bmi_write_tiff(mono.data(), 300, (dir + "/m.tif").c_str()), 1);
    const std::string tif = ReadAll(dir + "/m.tif");
    ASSERT_EQ(tif.size(), 254u + 3 * 2);
    EXPECT_EQ(tif.substr(0, 4), std::string("II*\0", 4));
    EXPECT_EQ(static_cast<uint8_t>(tif[8]), 17);
    EXPECT_EQ(tif.substr(234, 14), "BITMAPINFOUtil");
    EXPECT_EQ(static_cast<uint8_t>(tif[218]) | static_cast<uint8_t>(tif[219]) << 8, 300);
    EXPECT_EQ(static_cast<uint8_t>(tif[254]), 0x80);  // top row: pixel 0
    EXPECT_EQ(static_cast<uint8_t>(tif[256]), 0x40);

    // Dumps.
    const uint8_t rows[2][4] = {{0xF0, 0x0F, 0xAA, 0}, {0x01, 0x02, 0x03, 0}};
    ASSERT_EQ(write_pbm((dir + "/a.pbm").c_str(), &rows[0][0], 12, 2, 4), 1);
    EXPECT_EQ(ReadAll(dir + "/a.pbm"), std::string("P4\n12 2\n\xF0\x0F\x01\x02", 12));
    ASSERT_EQ(write_pgm_rect((dir + "/a.pgm").c_str(), &rows[0][0], 1, 2, 0, 1, 4), 1);
    EXPECT_EQ(ReadAll(dir + "/a.pgm"), std::string("P5\n2 2\n255\n\x0F\xAA\x02\x03", 15));
    const uint8_t bgr[2][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    ASSERT_EQ(write_ppm_bottom_up((dir + "/a.ppm").c_str(), &bgr[0][0], 1, 2), 1);
    EXPECT_EQ(ReadAll(dir + "/a.ppm"), "P3\n1 2 255\n6 5 4 3 2 1 ");
    const OcrBox boxes[] = {{10, 20, 30, 41}};
    ASSERT_EQ(write_rect_list(boxes, 1, 2, (dir + "/r.txt").c_str()), 1);
    EXPECT_EQ(ReadAll(dir + "/r.txt"), "1\n5 10 15 20\n");
    const OriginSizeBox sized[] = {{10, 20, 5, 6}};
    ASSERT_EQ(write_rect_list(sized, 1, 1, (dir + "/s.txt").c_str()), 1);
    EXPECT_EQ(ReadAll(dir + "/s.txt"), "1\n10 20 14 25\n");
    ASSERT_EQ(write_bmp_file(&rows[0][0], 12, 1, (dir + "/w.bmp").c_str()), 1);
    const std::string bmp = ReadAll(dir + "/w.bmp");
    ASSERT_EQ(bmp.size(), 62u + 4);
    EXPECT_EQ(bmp.substr(62), std::string("\xF0\x0F\0\0", 4));
    EXPECT_EQ(write_pbm((dir + "/missing/a.pbm").c_str(), &rows[0][0], 12, 2, 4), 0);
}

TEST(OcrPageImage, SmallDibFunctions) {
    // A 1-bit DIB 10 pixels wide: inversion keeps the padding and the bits beyond the width 0.
    auto mono = MakeDib(10, 3, 1, false, [](int x, int y) { return uint32_t((x + y) % 3 == 0); });
    const auto before = mono;
    dib_invert_bilevel(mono.data());
    for (int y = 0; y < 3; ++y) {
        const uint8_t* row = bmi_row(mono.data(), y);
        EXPECT_EQ(row[1] & 0x3F, 0);
        EXPECT_EQ(row[2] | row[3], 0);
        for (int x = 0; x < 10; ++x) EXPECT_EQ(bmi_get_raw(mono.data(), x, y), 1 - bmi_get_raw(before.data(), x, y));
    }
    EXPECT_EQ(mono[40], 0);   // entry 0 now black
    EXPECT_EQ(mono[44], 255);
    // An 8-bit two-colour image exchanges its indexes.
    auto two = MakeDib(5, 2, 8, true, [](int x, int) { return uint32_t(x % 2); }, 2);
    dib_invert_bilevel(two.data());
    EXPECT_EQ(bmi_get_raw(two.data(), 0, 0), 1u);
    EXPECT_EQ(bmi_get_raw(two.data(), 1, 0), 0u);
    // Clone and flip of a top-down DIB copy and reverse all rows.
    auto grey = MakeDib(5, 3, 8, true, [](int x, int y) { return uint32_t(x + 10 * y); });
    EXPECT_EQ(dib_image_size(grey.data()), 24u);
    EXPECT_EQ(dib_bits(grey.data()) - grey.data(), 40 + 1024);
    void* clone = dib_clone(grey.data());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::memcmp(clone, grey.data(), grey.size()), 0);
    ASSERT_EQ(dib_flip_rows(clone), 1);
    EXPECT_EQ(bmi_get_raw(clone, 2, 0), 22u);
    EXPECT_EQ(bmi_get_raw(clone, 2, 2), 2u);
    dib_free(clone);
    EXPECT_EQ(dib_clone(nullptr), nullptr);
    // Bit inversion, 32 bits at a time.
    const uint8_t bits[8] = {0, 0xFF, 0x0F, 1, 2, 3, 4, 5};
    uint8_t* inverted = nullptr;
    ASSERT_EQ(invert_bits(bits, 4, 2, &inverted), 0u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(inverted[i], static_cast<uint8_t>(~bits[i]));
    invert_bits_in_place(inverted, 4, 2);
    EXPECT_EQ(std::memcmp(inverted, bits, 8), 0);
    bmi_free(inverted);
}

TEST(OcrPageImage, PagesBecomeTheLayoutImage) {
    // Resolutions, depths and the reduction they get.
    const struct {
        int depth, dpi;
        uint32_t status;
        int width;
        double resolution;
    } cases[] = {
        {1, 600, 0, 50, 300}, {1, 500, 0, 100, 500}, {1, 1400, 0x40008, 0, 0}, {1, 0, 0x40008, 0, 0},
        {24, 300, 0, 50, 150}, {24, 660, 0, 34, 220}, {24, 661, 0x40008, 0, 0}, {8, 200, 0, 100, 200},
    };
    for (const auto& c : cases) {
        auto dib = MakeDib(100, 40, c.depth, false, [&](int x, int y) {
            return c.depth == 1 ? uint32_t(x < 10) : c.depth == 8 ? uint32_t(x) : uint32_t(x) << 24 | uint32_t(y) << 16;
        });
        const ColorPageRecord page{0, dib.data(), c.dpi, 0, 0, nullptr, 0};
        void* image = nullptr;
        double res = -1;
        ASSERT_EQ(bitmap2myimg(&page, &image, &res, 0x7), c.status) << c.depth << "/" << c.dpi;
        if (c.status) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Width(image), c.width) << c.depth << "/" << c.dpi;
        EXPECT_DOUBLE_EQ(res, c.resolution);
        EXPECT_EQ(static_cast<const Header*>(image)->biBitCount, c.depth == 1 ? 1 : 24);
        bitmap2myimg_free(&page, image);
    }
    // The internal image runs from the top; set bits are black whatever the table.
    for (bool top_down : {false, true})
        for (bool black_first : {false, true}) {
            auto value = [&](int x, int y) { return uint32_t((x == 3 && y == 0) != black_first); };
            auto dib = MakeDib(20, 5, 1, top_down, value);
            if (black_first) {
                std::memset(dib.data() + 40, 0, 4);
                std::memset(dib.data() + 44, 255, 3);
            }
            const ColorPageRecord page{0, dib.data(), 300, 0, 0, nullptr, 0};
            void* image = nullptr;
            double res = 0;
            ASSERT_EQ(bitmap2myimg(&page, &image, &res, 0x7), 0u);
            // Header, an empty table of two entries, then rows of 4 bytes from the top.
            const uint8_t* table = static_cast<const uint8_t*>(image) + 40;
            EXPECT_EQ(std::vector<uint8_t>(table, table + 8), std::vector<uint8_t>(8, 0));
            const uint8_t* rows = table + 8;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 20; ++x)
                    EXPECT_EQ(rows[4 * y + x / 8] >> (7 - x % 8) & 1, x == 3 && y == 0 ? 1 : 0)
                        << top_down << black_first << " " << x << "," << y;
            bitmap2myimg_free(&page, image);
        }
    // Without the top-down option the page's own DIB may come back.
    auto dib = MakeDib(20, 5, 1, false, [](int, int) { return 0u; });
    const ColorPageRecord page{0, dib.data(), 300, 0, 0, nullptr, 0};
    void* image = nullptr;
    double res = 0;
    ASSERT_EQ(bitmap2myimg(&page, &image, &res, 0x3), 0u);
    EXPECT_EQ(image, dib.data());
    EXPECT_EQ(bitmap2myimg_free(&page, image), 0u);
}

TEST(OcrPageImage, ContainmentLists) {
    auto box = [](int x1, int y1, int x2, int y2) {
        return LabelRect{0, uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2), 0, 0};
    };
    std::vector<LabelRect> regions = {box(0, 0, 9, 10), box(0, 0, 99, 99), box(10, 10, 60, 60), box(20, 20, 30, 30),
                                      box(200, 0, 210, 10), box(70, 70, 90, 90)};
    uint16_t count = static_cast<uint16_t>(regions.size());
    ContainList* lists = nullptr;
    int n = 0;
    ASSERT_EQ(make_contain(regions.data(), &count, 5, &lists, &n), 0u);
    // 10 x 11 dropped, 11 x 11 kept; ids are the former positions.
    ASSERT_EQ(n, 5);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(regions[0].id, 1);
    EXPECT_EQ(regions[3].id, 4);
    const std::vector<std::vector<int>> want = {{1, 4}, {2}, {}, {}, {}};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(std::vector<int>(lists[i].members, lists[i].members + lists[i].count), want[i]) << i;
    }
    free_contain(lists, n);
}

// A rule 3 pixels thick falling 4 rows over 200 columns, recorded 2 rows
// off; on it a letter's stem, an E's foot bar whose lowest row is the rule's
// middle, and a cell side crossing it. The rule's own runs go, the crossing
// side with them; the stem and the bar stay whole. Read for a region above
// the rule (its bottom side) the strokes join it from the region's side:
// the region reaches to the rule's outer edge and, under the strokes, the
// rule's outer row is left out too; read for a region below it (its top
// side) nothing joins from there and nothing is given. A line recorded
// straight through a skewed rule lies off it at a cell near its end: a
// course up to four bands off the region's edge is read when the rule found
// comes within two of it.
TEST(RuleRuns, ARulesOwnRunsGoAndTheStrokesJoinedToItStay) {
    constexpr int w = 200, h = 100, rb = 32;
    std::vector<uint8_t> bits(static_cast<size_t>(rb) * h, 0);
    const auto set = [&](int x, int y) { bits[static_cast<size_t>(y) * rb + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    const auto get = [&](int x, int y) { return (bits[static_cast<size_t>(y) * rb + x / 8] & (0x80 >> (x % 8))) != 0; };
    const auto middle = [](int x) { return 40 + (4 * x + 99) / 199; };
    for (int x = 0; x < w; ++x)
        for (int y = middle(x) - 1; y <= middle(x) + 1; ++y) set(x, y);
    for (int x = 50; x <= 53; ++x)
        for (int y = 20; y <= middle(x); ++y) set(x, y);  // a stem
    for (int x = 100; x <= 120; ++x)
        for (int y = middle(x) - 2; y <= middle(x); ++y) set(x, y);  // a foot bar
    for (int y = 0; y < h; ++y) set(180, y), set(181, y);  // a crossing side
    const RuleRunsFound found = find_rule_runs(bits.data(), w, h, rb, 0, 42, 199, 46, 2.0f, 300, 0, w - 1);
    ASSERT_TRUE(found.found);
    EXPECT_TRUE(found.joined_before);
    EXPECT_FALSE(found.joined_after);
    EXPECT_EQ(found.least, 39);
    EXPECT_EQ(found.most, 45);
    std::vector<OcrBox> above, below;
    int grow = 0;
    EXPECT_TRUE(rule_runs_at_edge(bits.data(), w, h, rb, OcrBox{0, 0, 199, 40}, 1, 0, 42, 199, 46, 2.0f, 300, &above, &grow));
    EXPECT_EQ(grow, 45);
    EXPECT_FALSE(rule_runs_at_edge(bits.data(), w, h, rb, OcrBox{0, 44, 199, 99}, 0, 0, 42, 199, 46, 2.0f, 300, &below, nullptr));
    EXPECT_TRUE(below.empty());
    // The line recorded level 19 rows below a region that ends 6 rows above
    // the rule (a skewed page's cell near the line's end): the rule is read
    // and the region reaches its outer edge; a region ending 19 rows above
    // the rule is not taken to it.
    std::vector<OcrBox> short_of;
    grow = 0;
    EXPECT_TRUE(rule_runs_at_edge(bits.data(), w, h, rb, OcrBox{0, 0, 199, 33}, 1, 0, 52, 199, 52, 2.0f, 300, &short_of, &grow));
    EXPECT_EQ(grow, 45);
    EXPECT_FALSE(short_of.empty());
    EXPECT_FALSE(rule_runs_at_edge(bits.data(), w, h, rb, OcrBox{0, 0, 199, 20}, 1, 0, 42, 199, 46, 2.0f, 300, &below, nullptr));
    EXPECT_TRUE(below.empty());
    const auto left_out = [&](int x, int y) {
        for (const OcrBox& b : above)
            if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) return true;
        return false;
    };
    EXPECT_TRUE(left_out(110, middle(110) + 1));  // the rule's outer row under the bar
    EXPECT_FALSE(left_out(110, middle(110)));
    for (const RuleRun& r : found.runs)
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) bits[static_cast<size_t>(y) * rb + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    for (const int x : {0, 10, 75, 150, 180, 199})
        for (int y = 36; y <= 48; ++y) EXPECT_FALSE(get(x, y)) << x << "," << y;
    EXPECT_FALSE(get(181, 5));
    for (int y = 20; y <= middle(51) + 1; ++y) EXPECT_TRUE(get(51, y)) << y;
    for (int x = 100; x <= 120; ++x) EXPECT_TRUE(get(x, middle(x) - 2) && get(x, middle(x) + 1)) << x;
}

// A cell's diagonal falling half a row a column, drawn as a stroke two
// pixels wide (its runs down the columns two or three rows long, in
// steps), crossed by a letter's stem and a bar. Its own runs go, the three
// rows long ones included; the stem and the bar stay whole, but for the
// diagonal's rows where they cross it.
TEST(RuleRuns, ADiagonalsOwnRunsGoAndTheStrokesCrossingItStay) {
    constexpr int w = 300, h = 200, rb = 40;
    std::vector<uint8_t> bits(static_cast<size_t>(rb) * h, 0);
    const auto set = [&](int x, int y) { bits[static_cast<size_t>(y) * rb + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    const auto get = [&](int x, int y) { return (bits[static_cast<size_t>(y) * rb + x / 8] & (0x80 >> (x % 8))) != 0; };
    const auto course = [](int x) { return 20.0 + 0.5 * x; };
    const auto on_diagonal = [&](int x, int y) { return std::abs(y - course(x)) <= 1.0; };
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (on_diagonal(x, y)) set(x, y);
    std::vector<std::pair<int, int>> strokes;
    for (int x = 80; x <= 83; ++x)
        for (int y = 40; y <= 90; ++y) strokes.emplace_back(x, y);  // a stem
    for (int x = 180; x <= 215; ++x)
        for (int y = 108; y <= 110; ++y) strokes.emplace_back(x, y);  // a bar
    for (const auto& [x, y] : strokes) set(x, y);
    const RuleRunsFound found = find_rule_runs(bits.data(), w, h, rb, 0, 20, 299, 170, 0.0f, 300, 0, w - 1);
    ASSERT_TRUE(found.found);
    for (const RuleRun& r : found.runs)
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) bits[static_cast<size_t>(y) * rb + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    int left = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) left += get(x, y) && on_diagonal(x, y) && (x < 78 || (x > 85 && x < 176) || x > 219);
    EXPECT_EQ(left, 0);
    for (const auto& [x, y] : strokes) EXPECT_TRUE(get(x, y) || on_diagonal(x, y)) << x << "," << y;
}

// A level rule 3 pixels thick with a speck of two pixels on its top and a
// cell side crossing it whose left column ends 4 rows above the rule (a
// skewed page's side): neither is a letter's stroke. Read as the rule under
// a region, nothing joins it from the region's side, so the region is not
// taken to the rule's outer edge (the speck and the side's column were read
// as marks in the reach); a letter's stem standing on the rule still is.
TEST(RuleRuns, ASpeckOnTheRuleAndACrossingSidesShortEdgeAreNoStrokes) {
    constexpr int w = 200, h = 100, rb = 32;
    std::vector<uint8_t> bits(static_cast<size_t>(rb) * h, 0);
    const auto set = [&](int x, int y) { bits[static_cast<size_t>(y) * rb + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    for (int x = 0; x < w; ++x)
        for (int y = 40; y <= 42; ++y) set(x, y);
    set(60, 38), set(60, 39);  // a speck
    for (int y = 0; y < h; ++y) set(151, y), set(152, y), set(153, y);  // a side
    for (int y = 36; y < h; ++y) set(150, y);                           // its short edge column
    const RuleRunsFound plain = find_rule_runs(bits.data(), w, h, rb, 0, 41, 199, 41, 3.0f, 300, 0, w - 1);
    EXPECT_TRUE(plain.joined_before);
    const RuleRunsFound found = find_rule_runs(bits.data(), w, h, rb, 0, 41, 199, 41, 3.0f, 300, 0, w - 1, true);
    ASSERT_TRUE(found.found);
    EXPECT_FALSE(found.joined_before);
    EXPECT_EQ(found.least, 40);
    std::vector<OcrBox> runs;
    EXPECT_FALSE(rule_runs_at_edge(bits.data(), w, h, rb, OcrBox{0, 0, 199, 39}, 1, 0, 41, 199, 41, 3.0f, 300, &runs, nullptr));
    for (int x = 100; x <= 103; ++x)
        for (int y = 10; y <= 41; ++y) set(x, y);  // a stem standing on the rule
    int grow = 0;
    EXPECT_TRUE(rule_runs_at_edge(bits.data(), w, h, rb, OcrBox{0, 0, 199, 39}, 1, 0, 41, 199, 41, 3.0f, 300, &runs, &grow));
    EXPECT_EQ(grow, 42);
}

}  // namespace
