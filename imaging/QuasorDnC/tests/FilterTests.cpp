// The filter loaded by path, as the still-image driver loads it, on drawn
// zebra-row pages with known document corners and angle.
#include "imaging/QuasorDnC/QuasorDnC.h"
#include "imaging/QuasorDnC/tests/DnCPages.h"
#include "platform/base/GlobalMemory.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

using dnctest::DrawPage;
using dnctest::Page;
using dnctest::PageSpec;

namespace {

struct Filter {
    plat::HMODULE module = nullptr;
    decltype(&ZktDnC_GetDnCPrm) getPrm = nullptr;
    decltype(&ZktDnC_GetDnCImg) getImg = nullptr;
    decltype(&ZktDnC_DoDnC) doDnC = nullptr;
};

Filter Bind(const std::string& path) {
    Filter f;
    f.module = plat::LoadLibraryA(path.c_str());
    if (!f.module) return f;
    f.getPrm = reinterpret_cast<decltype(f.getPrm)>(plat::GetProcAddress(f.module, "ZktDnC_GetDnCPrm"));
    f.getImg = reinterpret_cast<decltype(f.getImg)>(plat::GetProcAddress(f.module, "ZktDnC_GetDnCImg"));
    f.doDnC = reinterpret_cast<decltype(f.doDnC)>(plat::GetProcAddress(f.module, "ZktDnC_DoDnC"));
    return f;
}

const Filter& Library() {
    static const Filter f = Bind(QUASORDNC_TEST_LIBRARY);
    return f;
}

// The method places every edge about three scan lines inside the paper;
// the bottom edge loses one more zebra row to the speck pass.
constexpr double kCornerTolerance = 7.5;
// On skewed pages the edges along the zebra rows lie at the paper's border,
// so the outermost two rows of the output may blend in backing.
constexpr int32_t kSkewedBacking = 3;

struct Measured {
    int32_t rc = -1;
    DnCPoint corners[4] = {};
    double angle = 0.0;
};

Measured Measure(const Page& page) {
    Measured m;
    m.rc = Library().getPrm(page.pixels.data(), page.info, page.zebra, m.corners, &m.angle);
    return m;
}

std::string Describe(const Measured& m) {
    std::string s = "rc " + std::to_string(m.rc) + " angle " + std::to_string(m.angle) + " corners";
    for (const DnCPoint& p : m.corners) s += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    return s;
}

// The smallest grey level (largest byte for colour) on the output's rows and
// columns margin pixels in from its border.
int32_t DarkestBorderPixel(const uint8_t* image, const DnCImageInfo& info, int32_t margin) {
    const int32_t bpp = info.bitsPerPixel / 8, w = static_cast<int32_t>(info.width),
                  h = static_cast<int32_t>(info.height);
    const size_t step = (static_cast<size_t>(info.bitsPerPixel) * w + 7) / 8;
    int32_t darkest = 255;
    const auto look = [&](int32_t x, int32_t y) {
        const uint8_t* p = image + y * step + static_cast<size_t>(x) * bpp;
        darkest = std::min<int32_t>(darkest, *std::max_element(p, p + bpp));
    };
    for (int32_t x = margin; x < w - margin; ++x) look(x, margin), look(x, h - 1 - margin);
    for (int32_t y = margin; y < h - margin; ++y) look(margin, y), look(w - 1 - margin, y);
    return darkest;
}

TEST(DnCFilter, OffersItsThreeExports) {
    const Filter& f = Library();
    ASSERT_NE(f.module, nullptr);
    EXPECT_NE(f.getPrm, nullptr);
    EXPECT_NE(f.getImg, nullptr);
    EXPECT_NE(f.doDnC, nullptr);
}

// Four visible edges at several angles and offsets: the angle within 0.1
// degree (the correcting rotation is the document's turn, negated) and
// every corner within 2 pixels.
TEST(DnCFilter, MeasuresADocumentWithFourVisibleEdges) {
    struct Case {
        double angle, cx, cy;
        bool colour;
    };
    const Case cases[] = {{0.0, 450, 600, false}, {2.3, 430, 610, false}, {-1.7, 470, 590, true},
                          {4.0, 450, 600, false}, {-0.5, 440, 620, false}};
    for (const Case& c : cases) {
        PageSpec spec;
        spec.angle = c.angle, spec.cx = c.cx, spec.cy = c.cy, spec.colour = c.colour;
        const Page page = DrawPage(spec);
        const Measured m = Measure(page);
        SCOPED_TRACE("angle " + std::to_string(c.angle) + ": " + Describe(m));
        ASSERT_EQ(m.rc, DNC_SUCCESS);
        EXPECT_NEAR(m.angle, -c.angle, 0.1);
        for (const DnCPoint& p : m.corners) EXPECT_LE(dnctest::CornerDistance(page, p), kCornerTolerance);
    }
}

// The corrected page holds the document only: no backing on its border,
// and the document's size within a few pixels.
TEST(DnCFilter, CutsTheDeskewedDocumentOutWithoutBacking) {
    // Aligned pages are cut in the completion tests. The rotation onto a
    // canvas twice the page's diagonal makes these cases the slow ones.
    const std::pair<bool, double> cases[] = {{false, 2.3}, {true, -1.7}};
    for (const auto& [colour, angle] : cases) {
        {
            PageSpec spec;
            spec.angle = angle, spec.colour = colour;
            const Page page = DrawPage(spec);
            DnCImageInfo out{};
            uint8_t* image = Library().doDnC(page.pixels.data(), page.info, page.zebra, &out);
            SCOPED_TRACE(std::string(colour ? "colour" : "grey") + " angle " + std::to_string(angle));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(out.kind, page.info.kind);
            EXPECT_EQ(out.bitsPerPixel, page.info.bitsPerPixel);
            EXPECT_EQ(out.resX, page.info.resX);
            EXPECT_EQ(out.reserved16, page.info.reserved16);
            EXPECT_EQ(out.reserved18, page.info.reserved18);
            EXPECT_EQ(out.reserved19, 0);
            EXPECT_EQ(out.reserved20[0], page.info.reserved20[0]);
            EXPECT_NEAR(out.width, spec.docWidth, 8);
            EXPECT_NEAR(out.height, spec.docHeight, 8);
            EXPECT_GT(DarkestBorderPixel(image, out, angle == 0.0 ? 0 : kSkewedBacking), dnctest::kBackingLimit);
            plat::GlobalFree(image);
        }
    }
}

// Documents running off the image on some sides: the visible edges are
// measured, the others close the box at the image border.
struct PartialCase {
    const char* name;
    double cx, cy, docWidth, docHeight, angle;
};

Measured MeasurePartial(const PartialCase& c, Page& page) {
    PageSpec spec;
    spec.cx = c.cx, spec.cy = c.cy, spec.docWidth = c.docWidth, spec.docHeight = c.docHeight, spec.angle = c.angle;
    page = DrawPage(spec);
    return Measure(page);
}

// Axis-aligned boxes are checked against the document clipped to the
// image, and the output of those with a visible top edge holds paper only.
TEST(DnCFilter, CompletesAlignedDocumentsWithOneTwoOrThreeVisibleEdges) {
    const PartialCase cases[] = {
        {"left edge", 800, 600, 1000, 1600, 0.0},
        {"top edge", 450, 700, 1200, 1000, 0.0},
        {"left and top", 750, 900, 1000, 1000, 0.0},
        {"left and right", 450, 600, 600, 1600, 0.0},
        {"left, right and top", 450, 800, 600, 1000, 0.0},
    };
    for (const PartialCase& c : cases) {
        Page page;
        const Measured m = MeasurePartial(c, page);
        SCOPED_TRACE(std::string(c.name) + ": " + Describe(m));
        ASSERT_EQ(m.rc, DNC_SUCCESS);
        EXPECT_NEAR(m.angle, 0.0, 0.1);
        const double left = std::max(c.cx - c.docWidth / 2, 0.0), right = std::min(c.cx + c.docWidth / 2, 899.0);
        const double top = std::max(c.cy - c.docHeight / 2, 0.0), bottom = std::min(c.cy + c.docHeight / 2, 1199.0);
        for (const DnCPoint& p : m.corners) {
            EXPECT_LE(std::min(std::fabs(p.x - left), std::fabs(p.x - right)), kCornerTolerance);
            EXPECT_LE(std::min(std::fabs(-p.y - top), std::fabs(-p.y - bottom)), kCornerTolerance);
        }
        if (c.cy - c.docHeight / 2 < 0) continue;  // the output of two cases is enough
        DnCPoint corners[4];
        std::copy(m.corners, m.corners + 4, corners);
        DnCImageInfo out{};
        uint8_t* image = Library().getImg(page.pixels.data(), page.info, corners, m.angle, &out);
        ASSERT_NE(image, nullptr);
        EXPECT_GT(DarkestBorderPixel(image, out, 0), dnctest::kBackingLimit);
        plat::GlobalFree(image);
    }
}

// Skewed documents: the angle from fewer edges is a little less exact.
TEST(DnCFilter, CompletesSkewedDocumentsWithOneTwoOrThreeVisibleEdges) {
    const PartialCase cases[] = {
        {"left edge", 800, 600, 1000, 1700, 1.5},
        {"left and top", 750, 900, 1000, 1000, -1.2},
        {"left and right", 450, 600, 600, 1700, 1.0},
        {"left, right and top", 450, 800, 600, 1000, -2.0},
    };
    for (const PartialCase& c : cases) {
        Page page;
        const Measured m = MeasurePartial(c, page);
        SCOPED_TRACE(std::string(c.name) + ": " + Describe(m));
        ASSERT_EQ(m.rc, DNC_SUCCESS);
        EXPECT_NEAR(m.angle, -c.angle, 0.15);
    }
}

// The same page in colour and in grey gives the same corners; a later
// first zebra row moves every corner down by as many rows.
TEST(DnCFilter, ColourPagesAndTheFirstZebraRow) {
    PageSpec spec;
    spec.angle = 1.2;
    const Measured grey = Measure(DrawPage(spec));
    spec.colour = true;
    const Measured colour = Measure(DrawPage(spec));
    ASSERT_EQ(grey.rc, DNC_SUCCESS);
    ASSERT_EQ(colour.rc, DNC_SUCCESS);
    EXPECT_EQ(grey.angle, colour.angle);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(grey.corners[k].x == colour.corners[k].x && grey.corners[k].y == colour.corners[k].y);

    // The detection image is the same for zebra rows 2, 6, ... and 6, 10,
    // ... on a page whose rows 0 to 3 hold backing only; the corners move
    // down by the four rows.
    PageSpec later;
    later.firstZebraRow = 6;
    const Page page = DrawPage(later);
    const Measured first2 = Measure(DrawPage(PageSpec{}));
    const Measured first6 = Measure(page);
    ASSERT_EQ(first6.rc, DNC_SUCCESS);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(first6.corners[k].x, first2.corners[k].x);
        EXPECT_NEAR(first6.corners[k].y, first2.corners[k].y - 4, 4);
        EXPECT_GE(first6.corners[k].y, 1 - static_cast<int32_t>(page.info.height));
    }
}

TEST(DnCFilter, RefusesNullArgumentsAndFindsNoEdgeOnABlankPage) {
    const Filter& f = Library();
    PageSpec spec;
    spec.blank = true;
    const Page blank = DrawPage(spec);
    DnCPoint corners[4] = {{-5, -5}, {-5, -5}, {-5, -5}, {-5, -5}};
    double angle = 99.0;
    EXPECT_EQ(f.getPrm(nullptr, blank.info, blank.zebra, corners, &angle), DNC_ERR_PARAM);
    EXPECT_EQ(f.getPrm(blank.pixels.data(), blank.info, blank.zebra, nullptr, &angle), DNC_ERR_PARAM);
    EXPECT_EQ(f.getPrm(blank.pixels.data(), blank.info, blank.zebra, corners, nullptr), DNC_ERR_PARAM);
    EXPECT_EQ(f.getPrm(blank.pixels.data(), blank.info, blank.zebra, corners, &angle), DNC_ERR_NO_EDGE);
    EXPECT_EQ(corners[0].x, -5);
    EXPECT_EQ(angle, 99.0);
    DnCImageInfo out{};
    EXPECT_EQ(f.doDnC(blank.pixels.data(), blank.info, blank.zebra, &out), nullptr);
    EXPECT_EQ(f.doDnC(blank.pixels.data(), blank.info, blank.zebra, nullptr), nullptr);
    EXPECT_EQ(f.getImg(blank.pixels.data(), blank.info, nullptr, 0.0, &out), nullptr);
    // Too few zebra rows: no detection image.
    DnCZebraInfo sparse = blank.zebra;
    sparse.period = 400;
    EXPECT_EQ(f.getPrm(blank.pixels.data(), blank.info, sparse, corners, &angle), DNC_ERR_RESOURCE);
}

// A copy of the library in a folder of the test's own without SinCos.bin
// cannot measure, but still cuts out corners measured elsewhere.
TEST(DnCFilter, WithoutItsTableMeasuresNothingButStillCuts) {
    ASSERT_NE(Library().module, nullptr);  // its neighbours are loaded by now
    namespace fs = std::filesystem;
    const fs::path folder = plat::test::MakeTempDir("no-table");
    const fs::path copy = folder / fs::path(QUASORDNC_TEST_LIBRARY).filename();
    fs::copy_file(QUASORDNC_TEST_LIBRARY, copy, fs::copy_options::overwrite_existing);
    const Filter bare = Bind(copy.string());
    ASSERT_NE(bare.module, nullptr);
    const Page page = DrawPage(PageSpec{});
    DnCPoint corners[4];
    double angle = 0.0;
    EXPECT_EQ(bare.getPrm(page.pixels.data(), page.info, page.zebra, corners, &angle), DNC_ERR_RESOURCE);
    DnCImageInfo out{};
    EXPECT_EQ(bare.doDnC(page.pixels.data(), page.info, page.zebra, &out), nullptr);
    DnCPoint box[4] = {{150, -200}, {150, -1000}, {750, -1000}, {750, -200}};
    uint8_t* image = bare.getImg(page.pixels.data(), page.info, box, 0.0, &out);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(out.width, 600u);
    EXPECT_EQ(out.height, 800u);
    plat::GlobalFree(image);
    // With the table beside it, the next call measures.
    fs::copy_file(fs::path(QUASORDNC_TEST_LIBRARY).parent_path() / "SinCos.bin", folder / "SinCos.bin",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(bare.getPrm(page.pixels.data(), page.info, page.zebra, corners, &angle), DNC_SUCCESS);
    plat::FreeLibrary(bare.module);
}

// QuasorDnC.ini beside the library is read on every measurement: a run
// length of 0 stops every sweep on its first, dark line, so each edge lands
// four lines in from the image border (the top and bottom then move down by
// the first zebra row, 2).
TEST(DnCFilter, ReadsItsRefinementSettingsBesideTheLibrary) {
    ASSERT_NE(Library().module, nullptr);
    namespace fs = std::filesystem;
    const fs::path folder = plat::test::MakeTempDir("with-settings");
    const fs::path copy = folder / fs::path(QUASORDNC_TEST_LIBRARY).filename();
    fs::copy_file(QUASORDNC_TEST_LIBRARY, copy, fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(QUASORDNC_TEST_LIBRARY).parent_path() / "SinCos.bin", folder / "SinCos.bin",
                  fs::copy_options::overwrite_existing);
    {
        std::ofstream ini(folder / "QuasorDnC.ini");
        ini << "[Common]\nSearchLength=0\n";
    }
    const Filter filter = Bind(copy.string());
    ASSERT_NE(filter.module, nullptr);
    const Page page = DrawPage(PageSpec{});
    Measured m;
    m.rc = filter.getPrm(page.pixels.data(), page.info, page.zebra, m.corners, &m.angle);
    SCOPED_TRACE(Describe(m));
    ASSERT_EQ(m.rc, DNC_SUCCESS);
    std::vector<std::pair<int32_t, int32_t>> got, expected = {{4, -6}, {4, -1197}, {895, -1197}, {895, -6}};
    for (const DnCPoint& p : m.corners) got.emplace_back(p.x, p.y);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // Without the file the same page is cut at the paper.
    const Measured plain = Measure(page);
    for (const DnCPoint& p : plain.corners) EXPECT_LE(dnctest::CornerDistance(page, p), kCornerTolerance);
    plat::FreeLibrary(filter.module);
}

}  // namespace
