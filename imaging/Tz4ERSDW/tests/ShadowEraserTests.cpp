// The shadow eraser through its export on drawn carrier-sheet scans: the
// shadow of a document edge along each of the four edges is found, judged
// and painted white; printed bands that are no shadow are kept. The
// judgement's tests on runs of known shape.
#include "imaging/Tz4ERSDW/ShadowEraser.h"

#include "imaging/include/Tz4ImageInfo.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using EraseShadowFn = int32_t (*)(Tz4ImageInfo*, int32_t, int32_t);

EraseShadowFn Export() {
    static const EraseShadowFn fn = [] {
        plat::HMODULE module = plat::LoadLibraryExA(TZ4ERSDW_TEST_LIBRARY, nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        return module ? reinterpret_cast<EraseShadowFn>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(2)))
                      : nullptr;
    }();
    return fn;
}

constexpr int32_t kDpi = 300;
constexpr uint8_t kPaper = 240, kCarrier = 215, kDark = 40;

struct Image {
    int32_t w, h, bpp, stride;
    std::vector<uint8_t> px;
    Image(int32_t width, int32_t height, int32_t bits)
        : w(width), h(height), bpp(bits), stride(bits == 1 ? (width + 31) / 32 * 4 : (width * bits / 8 + 3) / 4 * 4),
          px(static_cast<size_t>(stride) * height) {}
    Tz4ImageInfo Record(int32_t kind = 0) {
        return {px.data(), bpp, kind, w, h, stride, stride * h, kDpi, kDpi, 0, 0, w - 1, h - 1};
    }
    uint8_t* At(int32_t x, int32_t y) { return &px[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * (bpp / 8)]; }
    bool Bit(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8)); }
    void SetBit(int32_t x, int32_t y, bool on) {
        uint8_t& b = px[static_cast<size_t>(y) * stride + x / 8];
        b = static_cast<uint8_t>(on ? (b | (0x80 >> (x % 8))) : (b & ~(0x80 >> (x % 8))));
    }
};

// A grey scan whose document ends at row p: paper above, the carrier below,
// and the band rows [bandTop, bandTop + bandRows) dark over columns
// [x0, x1), shifted by slope rows per column.
Image GreyScan(int32_t w, int32_t h, int32_t p, int32_t bandTop, int32_t bandRows, int32_t x0, int32_t x1,
               double slope = 0) {
    Image img(w, h, 8);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t top = bandTop + static_cast<int32_t>(std::lround((x - x0) * slope));
            const bool band = x >= x0 && x < x1 && y >= top && y < top + bandRows;
            *img.At(x, y) = band ? kDark : y < p ? kPaper : kCarrier;
        }
    return img;
}

// The number of bytes that differ.
int32_t Changed(const Image& a, const Image& b) {
    int32_t n = 0;
    for (size_t i = 0; i < a.px.size(); ++i) n += a.px[i] != b.px[i];
    return n;
}

TEST(EraseShadow, BottomEdgeShadowOfGreyPage) {
    ASSERT_NE(Export(), nullptr);
    constexpr int32_t W = 800, H = 600, P = 400;
    struct Case {
        const char* name;
        int32_t bandTop, bandRows, x0, x1;
        double slope;
        bool erased;
    };
    const Case cases[] = {
        {"shadow along the whole edge", P, 18, 0, W, 0, true},
        {"shadow over part of the edge: borders follow", P, 18, 100, 700, 0, true},
        {"printed band 5 mm tall", P - 60, 60, 0, W, 0, false},
        {"narrow dark mark (40 columns)", P, 18, 300, 340, 0, false},
        {"band sloped by 10 degrees", P - 60, 18, 0, 500, std::tan(10 * 3.14159265358979 / 180), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img = GreyScan(W, H, P, c.bandTop, c.bandRows, c.x0, c.x1, c.slope);
        const Image before = img;
        Tz4ImageInfo rec = img.Record();
        ASSERT_EQ(Export()(&rec, ersdw::kEdgeBottom, P), 0);
        if (!c.erased) {
            EXPECT_EQ(Changed(before, img), 0);
            continue;
        }
        // From one row above the shadow's top to the bottom: white; above: as it was.
        int32_t wrong = 0;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) wrong += (*img.At(x, y) == 255) != (y >= P - 1);
        EXPECT_EQ(wrong, 0);
    }
}

// The same scan turned so that the edge lies at the top, right or left;
// the result is the bottom edge's result turned the same way.
TEST(EraseShadow, EveryEdgeTypeOfGreyAndColourPages) {
    constexpr int32_t W = 700, H = 500, P = 330;
    Image bottom = GreyScan(W, H, P, P, 16, 0, W);
    Image expected = bottom;
    Tz4ImageInfo rec = expected.Record();
    ASSERT_EQ(Export()(&rec, ersdw::kEdgeBottom, P), 0);
    ASSERT_EQ(*expected.At(10, H - 1), 255);

    // (x, y) of the bottom-edge image -> position in the turned scan.
    struct Turn {
        const char* name;
        int32_t type;
        bool swap;
        std::function<void(int32_t, int32_t, int32_t*, int32_t*)> map;
    };
    const Turn turns[] = {
        {"top", ersdw::kEdgeTop, false,
         [](int32_t x, int32_t y, int32_t* tx, int32_t* ty) { *tx = W - 1 - x, *ty = H - 1 - y; }},
        // The right edge: the search turns the scan clockwise, so the scan
        // is the bottom image turned anticlockwise.
        {"right", ersdw::kEdgeRight, true,
         [](int32_t x, int32_t y, int32_t* tx, int32_t* ty) { *tx = y, *ty = W - 1 - x; }},
        {"left", ersdw::kEdgeLeft, true,
         [](int32_t x, int32_t y, int32_t* tx, int32_t* ty) { *tx = H - 1 - y, *ty = x; }},
    };
    for (const Turn& t : turns) {
        for (const int32_t bits : {8, 24}) {
            SCOPED_TRACE(testing::Message() << t.name << " " << bits << " bits");
            Image scan(t.swap ? H : W, t.swap ? W : H, bits), want(t.swap ? H : W, t.swap ? W : H, bits);
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x) {
                    int32_t tx, ty;
                    t.map(x, y, &tx, &ty);
                    std::memset(scan.At(tx, ty), *bottom.At(x, y), static_cast<size_t>(bits / 8));
                    std::memset(want.At(tx, ty), *expected.At(x, y), static_cast<size_t>(bits / 8));
                }
            // The position is checked against the height as passed.
            Tz4ImageInfo r = scan.Record(1);
            if (P > r.height) continue;
            ASSERT_EQ(Export()(&r, t.type, P), 0);
            EXPECT_EQ(Changed(scan, want), 0);
        }
    }
}

TEST(EraseShadow, OneBitPagesArePaintedFromTheShadowsTop) {
    constexpr int32_t W = 300, H = 240, P = 150;
    Image bottom(W, H, 1);
    for (int32_t y = P; y < P + 15; ++y)
        for (int32_t x = 0; x < W; ++x) bottom.SetBit(x, y, true);
    bottom.SetBit(5, P - 3, true);  // a dot of ink on the document just above
    // Bytes past the row's pixels carry a pattern that the copy back keeps.
    for (int32_t y = 0; y < H; ++y) bottom.px[static_cast<size_t>(y) * bottom.stride + (W + 7) / 8] = 0x5A;
    for (const int32_t type : {ersdw::kEdgeBottom, ersdw::kEdgeTop}) {
        SCOPED_TRACE(type);
        Image img = bottom;
        if (type == ersdw::kEdgeTop) {
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x) img.SetBit(W - 1 - x, H - 1 - y, bottom.Bit(x, y));
        }
        Tz4ImageInfo rec = img.Record();
        ASSERT_EQ(Export()(&rec, type, P), 0);
        int32_t ink = 0;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) ink += img.Bit(x, y);
        EXPECT_EQ(ink, 1);
        EXPECT_TRUE(type == ersdw::kEdgeTop ? img.Bit(W - 1 - 5, H - 1 - (P - 3)) : img.Bit(5, P - 3));
        EXPECT_EQ(img.px[static_cast<size_t>(7) * img.stride + (W + 7) / 8], 0x5A);
    }
}

TEST(EraseShadow, RefusedArguments) {
    Image img = GreyScan(200, 100, 60, 60, 10, 0, 200);
    const Image before = img;
    Tz4ImageInfo rec = img.Record();
    EXPECT_EQ(Export()(&rec, ersdw::kEdgeBottom, -1), ersdw::kNotErased);
    EXPECT_EQ(Export()(&rec, ersdw::kEdgeBottom, 101), ersdw::kNotErased);
    // Types 1 and 3 check against the height as passed too.
    EXPECT_EQ(Export()(&rec, ersdw::kEdgeRight, 101), ersdw::kNotErased);
    EXPECT_EQ(Changed(before, img), 0);
    EXPECT_EQ(Export()(&rec, ersdw::kEdgeBottom, 100), 0);  // the height itself is accepted
    for (const int32_t bits : {4, 16}) {
        Tz4ImageInfo odd = img.Record();
        odd.bitsPerPixel = bits;
        EXPECT_EQ(Export()(&odd, ersdw::kEdgeBottom, 50), ersdw::kNotErased);
    }
}

// The channel order decides which byte weighs 77 (red) and which 29.
TEST(EraseShadow, ColourChannelOrder) {
    constexpr int32_t W = 400, H = 300, P = 200;
    for (const int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        Image img(W, H, 24);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                uint8_t* px = img.At(x, y);
                if (y >= P && y < P + 15) {
                    px[0] = 0, px[1] = 128, px[2] = 255;  // grey 103 with kind 0, 151 with kind 1
                } else {
                    std::memset(px, y < P ? kPaper : kCarrier, 3);
                }
            }
        Tz4ImageInfo rec = img.Record(kind);
        ASSERT_EQ(Export()(&rec, ersdw::kEdgeBottom, P), 0);
        EXPECT_EQ(img.At(50, H - 1)[0] == 255, kind == 0);
    }
}

// The settings file beside the library is read on every call, and a page
// without a shadow is logged only when the log is switched on. The library
// runs from a copy in the test's own folder, so its settings file there
// touches no other test.
TEST(EraseShadow, SettingsFileAndNoShadowLog) {
    namespace fs = std::filesystem;
    const fs::path built(TZ4ERSDW_TEST_LIBRARY);
    const fs::path dir = fs::path(plat::test::CurrentStateRoot()) / "lib";
    fs::create_directories(dir);
    for (const fs::path& file : {built, built.parent_path() / "Tz4gr2mo.so"}) fs::copy_file(file, dir / file.filename());
    plat::HMODULE module =
        plat::LoadLibraryExA((dir / built.filename()).c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    const auto erase = reinterpret_cast<EraseShadowFn>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(2)));
    ASSERT_NE(erase, nullptr);
    const auto settings = [&](const char* text) { std::ofstream(dir / "Tz4ERSDW.INI") << text; };

    constexpr int32_t W = 400, H = 300, P = 200;
    const Image shadowed = GreyScan(W, H, P, P, 18, 0, W);
    const auto erased = [&] {
        Image img = shadowed;
        Tz4ImageInfo rec = img.Record();
        EXPECT_EQ(erase(&rec, ersdw::kEdgeBottom, P), 0);
        return Changed(shadowed, img) > 0;
    };
    // A band left alone as wide as the page keeps the shadow; the next call
    // after the edit follows the file again.
    settings("[JUDSDW]\nSHADOW_LEAVE_LENGTH_MAX=1000\n");
    EXPECT_FALSE(erased());
    settings("[JUDSDW]\nSHADOW_LEAVE_LENGTH_MAX=12\n");
    EXPECT_TRUE(erased());

    const fs::path log = fs::path(plat::test::CurrentStateRoot()) / "C" / "Tz4ERSDW.log";
    const Image blank = GreyScan(W, H, P, P, 0, 0, W);
    const auto eraseBlank = [&] {
        Image img = blank;
        Tz4ImageInfo rec = img.Record();
        EXPECT_EQ(erase(&rec, ersdw::kEdgeBottom, P), 0);
        EXPECT_EQ(Changed(blank, img), 0);
    };
    settings("[COMMON]\nLOG_MODE=0\n");
    eraseBlank();
    EXPECT_FALSE(fs::exists(log));
    settings("[COMMON]\nLOG_MODE=1\n");
    eraseBlank();
    eraseBlank();
    // Two entries appended: the mark and the local date and time.
    std::ifstream in(log);
    std::string line;
    int32_t entries = 0;
    while (std::getline(in, line)) {
        ASSERT_EQ(line, "NO_SHADOW");
        ASSERT_TRUE(std::getline(in, line));
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "%4d/%2d/%2d - %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second), 6)
            << line;
        EXPECT_EQ(line.size(), 21u) << line;
        ++entries;
    }
    EXPECT_EQ(entries, 2);
    plat::FreeLibrary(module);
}

// The judgement on runs of known shape at 300 dpi with the defaults.
TEST(JudgeShadowSegments, Tests) {
    const ersdw::ShadowSettings s;
    constexpr int32_t E = 471, Span = 142;  // p = 400: limit row 329
    struct Case {
        const char* name;
        int32_t n;
        double slopeDegrees;
        int32_t tallColumns;
        uint8_t shadow;
    };
    const Case cases[] = {
        {"50 columns are left alone", 50, 0, 0, 0},
        {"51 columns may be a shadow", 51, 0, 0, 1},
        {"level band 600 columns", 600, 0, 0, 1},
        {"one tall column of 99", 99, 0, 1, 0},
        {"sloped 10 degrees, wider than 32 mm", 600, 10, 0, 0},
        {"sloped 10 degrees, 300 columns: slope test skipped, straight", 300, 10, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ersdw::ShadowRun> runs(static_cast<size_t>(c.n) + 10);
        const double t = std::tan(c.slopeDegrees * 3.14159265358979 / 180);
        for (int32_t x = 0; x < c.n; ++x) {
            const int32_t top = 400 + static_cast<int32_t>(x * t), height = x < c.tallColumns ? 40 : 18;
            runs[x] = {top, top + height - 1, height};
        }
        ersdw::ShadowSegment seg{0, c.n - 1, c.n, 1};
        ersdw::JudgeShadowSegments(&seg, runs.data(), 1, kDpi, E, Span, s);
        EXPECT_EQ(seg.shadow, c.shadow);
    }
}

// Tests 3, 4 and 6 on a level band of 600 (or 300) columns, 18 rows high at
// row 400 (limit row 329, maximum height 35, 1 % rates, margin 5 degrees):
// a few very tall columns within the 1 % of test 2 still lift the mean above
// the maximum; more than 1 % of the columns above the limit row fail; in the
// straightness test one deviating angle is tolerated, two are not.
TEST(JudgeShadowSegments, MeanHeightExistRangeAndDeviatingAngles) {
    const ersdw::ShadowSettings s;
    constexpr int32_t E = 471, Span = 142;
    const auto set = [](std::vector<ersdw::ShadowRun>& runs, int32_t from, int32_t count, int32_t top, int32_t height) {
        for (int32_t x = from; x < from + count; ++x) runs[static_cast<size_t>(x)] = {top, top + height - 1, height};
    };
    struct Case {
        const char* name;
        int32_t n;
        std::function<void(std::vector<ersdw::ShadowRun>&)> shape;
        uint8_t shadow;
    };
    const Case cases[] = {
        {"6 columns 2000 high: mean 37.8", 600, [&](auto& r) { set(r, 400, 6, 400, 2000); }, 0},
        {"5 columns 2000 high: mean 34.5", 600, [&](auto& r) { set(r, 400, 5, 400, 2000); }, 1},
        {"7 columns above the limit row", 600, [&](auto& r) { set(r, 400, 7, 300, 18); }, 0},
        {"6 columns above the limit row", 600, [&](auto& r) { set(r, 400, 6, 300, 18); }, 1},
        {"one angle deviates (j = 2)", 300, [&](auto& r) { set(r, 149, 3, 420, 18); }, 1},
        {"two angles deviate (j = 2, 3)", 300,
         [&](auto& r) {
             set(r, 149, 3, 420, 18);
             set(r, 99, 3, 420, 18);
         },
         0},
        {"the far part bends: every angle deviates", 300,
         [&](auto& r) {
             for (int32_t x = 150; x < 300; ++x) set(r, x, 1, 400 + (x - 150) / 2, 18);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ersdw::ShadowRun> runs(static_cast<size_t>(c.n) + 10);
        set(runs, 0, c.n, 400, 18);
        c.shape(runs);
        ersdw::ShadowSegment seg{0, c.n - 1, c.n, 1};
        ersdw::JudgeShadowSegments(&seg, runs.data(), 1, kDpi, E, Span, s);
        EXPECT_EQ(seg.shadow, c.shadow);
    }
}

}  // namespace
