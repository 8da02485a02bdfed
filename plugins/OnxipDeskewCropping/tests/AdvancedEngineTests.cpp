// The advanced engine's main flow: refused pages, the fixed window without
// detection, a step's failure, and the moves of lines and edge points
// between the analysis image and the input image.
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/advanced/DeskewAndCropping.h"
#include "plugins/OnxipDeskewCropping/advanced/ImageCopies.h"
#include "plugins/OnxipDeskewCropping/advanced/LineTransforms.h"
#include "plugins/OnxipDeskewCropping/advanced/SinCosTable.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"
#include "plugins/OnxipDeskewCropping/units/OutputCallbacks.h"
#include "plugins/LeastForm/LeastForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using namespace advanced;
using onxdc_test::DocumentColour;
using onxdc_test::DrawPage;
using onxdc_test::PageSpec;

int g_callbacks = 0;
int32_t CountingCallback(OnxipImageInfo* image, const SizeLimits* limits) {
    ++g_callbacks;
    return AdvancedCropping::NotifyOutImageInfo(image, limits);
}

struct Page {
    PageSpec spec;
    OnxipImageInfo image{};
    explicit Page(uint8_t bits) {
        spec.width = 300;
        spec.height = 200;
        spec.dpi = 254;
        spec.bits = bits;
        spec.docWidth = 250;
        spec.docHeight = 150;
        spec.left = 20;
        spec.top = 30;
        image = DrawPage(spec);
    }
    ~Page() { OnxipCommonFreeMem(image.data); }
};

AdvancedCropParam FixedWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    AdvancedCropParam p{};
    p.flags = kCropKindFixedWindow;
    p.outWidth = w;
    p.outHeight = h;
    p.offsetX = x;
    p.offsetY = y;
    p.notifyOutImageInfo = &CountingCallback;
    return p;
}

// Page flags bit 2 or 3: refused before anything is allocated.
TEST(AdvancedFlow, RefusedPages) {
    Page page(24);
    for (uint32_t flags : {0x4u, 0x8u, 0xDu}) {
        AdvancedCropParam p = FixedWindow(10, 10, 0, 0);
        p.pageFlags = flags;
        OnxipImageInfo out{};
        g_callbacks = 0;
        EXPECT_EQ(DeskewAndCropping(&page.image, &p, &out), kAdvancedRefused) << flags;
        EXPECT_EQ(g_callbacks, 0);
        EXPECT_EQ(out.data, nullptr);
    }
}

// Crop kind 1 without background cancelling is the window at the offset,
// with no detection; offsets at or past the image give a plain window.
TEST(AdvancedFlow, FixedWindowWithoutDetection) {
    struct Case {
        const char* name;
        uint8_t bits;
        uint32_t w, h, x, y, fillWhite;
    };
    const Case cases[] = {
        {"colour window inside", 24, 250, 150, 20, 30, 0},
        {"grey window past the right edge", 8, 200, 100, 150, 60, 0},
        {"grey window past the bottom, white", 8, 100, 300, 10, 20, 1},
        {"offset at the width", 24, 40, 30, 300, 0, 0},
        {"offset past the height, white", 8, 40, 30, 0, 250, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(c.bits);
        AdvancedCropParam p = FixedWindow(c.w, c.h, c.x, c.y);
        p.fillWhite = c.fillWhite;
        OnxipImageInfo out{};
        out.size = kOnxipImageInfoSize;
        ASSERT_EQ(DeskewAndCropping(&page.image, &p, &out), kAdvancedOk);
        ASSERT_EQ(out.width, c.w);
        ASSERT_EQ(out.height, c.h);
        const size_t pixel = c.bits / 8;
        int wrong = 0;
        for (uint32_t y = 0; y < c.h; y += 7)
            for (uint32_t x = 0; x < c.w; x += 7) {
                const uint8_t got = static_cast<const uint8_t*>(out.data)[y * out.bytesPerLine + x * pixel];
                const uint32_t px = c.x + x, py = c.y + y;
                uint8_t want = c.fillWhite ? 255 : 0;
                if (px < page.spec.width && py < page.spec.height) {
                    const bool inDoc = px >= 20 && px < 270 && py >= 30 && py < 180;
                    want = inDoc ? DocumentColour(page.spec, px - 20 + 0.5, py - 30 + 0.5)[0]
                                 : onxdc_test::kBlackBacking[0];
                }
                wrong += got != want;
            }
        EXPECT_EQ(wrong, 0);
        OnxipCommonFreeMem(out.data);
    }
}

// The call-back's failure ends the window with its code.
TEST(AdvancedFlow, CallbackFailureIsReturned) {
    Page page(8);
    AdvancedCropParam p = FixedWindow(10, 10, 0, 0);
    p.notifyOutImageInfo = [](OnxipImageInfo*, const SizeLimits*) -> int32_t { return 77; };
    OnxipImageInfo out{};
    EXPECT_EQ(DeskewAndCropping(&page.image, &p, &out), 77);
}

// Every crop kind that needs the document (and a fixed window in
// background-cancel mode) stops at the first step this build cannot run,
// with that step's code, the input untouched and no output made.
TEST(AdvancedFlow, UnavailableStepEndsTheCall) {
    for (uint32_t flags : {0x0u, 0x2u, 0x3u, 0x43u, 0x1u}) {
        SCOPED_TRACE(flags);
        Page page(24);
        const std::vector<uint8_t> before(static_cast<uint8_t*>(page.image.data),
                                          static_cast<uint8_t*>(page.image.data) + page.image.dataSize);
        AdvancedCropParam p = FixedWindow(10, 10, 0, 0);
        p.pageFlags = kPageBackgroundCancel;
        p.flags = flags;
        OnxipImageInfo out{};
        g_callbacks = 0;
        EXPECT_EQ(DeskewAndCropping(&page.image, &p, &out), onxip_plugin::kUnitNotBuilt);
        EXPECT_EQ(g_callbacks, 0);
        EXPECT_EQ(out.data, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(page.image.data),
                                       static_cast<uint8_t*>(page.image.data) + page.image.dataSize),
                  before);
    }
    // The table was built on the way, once.
    const double* table = SinCosTable();
    ASSERT_NE(table, nullptr);
    EXPECT_NEAR(table[2 * 900], 1.0, 1e-15);
    EXPECT_NEAR(table[2 * 1800 + 1], -1.0, 1e-15);
    EXPECT_NEAR(table[2 * 300], std::sin(std::numbers::pi / 6), 1e-15);
    EXPECT_EQ(BuildSinCosTable(), 0);
    EXPECT_EQ(SinCosTable(), table);
    FreeSinCosTable();
    EXPECT_EQ(SinCosTable(), nullptr);
}

TEST(AdvancedCopies, CopyAndDiagonal) {
    Page page(8);
    OnxipImageInfo copy{};
    ASSERT_EQ(CopyImage(&copy, page.image), kAdvancedOk);
    EXPECT_NE(copy.data, page.image.data);
    EXPECT_EQ(copy.dataSize, page.image.dataSize);
    EXPECT_EQ(std::memcmp(copy.data, page.image.data, copy.dataSize), 0);
    OnxipCommonFreeMem(copy.data);
    OnxipImageInfo big{};
    big.width = 60000;
    big.height = 80000;
    EXPECT_EQ(ImageDiagonal(big), 100000);
    EXPECT_EQ(ImageDiagonal(page.image), 361);  // sqrt(300^2 + 200^2) = 360.56
}

TEST(AdvancedLines, ShiftAndScale) {
    DocLine lines[4] = {{1, 40, 0, 0}, {0, 0, 0, -300}, {0, 0, 0.5, -10}, {0, 0, 1e-12, 20}};
    ShiftLines(lines, 16, -16);
    EXPECT_DOUBLE_EQ(lines[0].x, 24);
    EXPECT_DOUBLE_EQ(lines[1].intercept, -284);            // the row moves up by 16
    EXPECT_DOUBLE_EQ(lines[2].intercept, -10 + 16 + 8);    // plus dx x slope
    EXPECT_DOUBLE_EQ(lines[3].intercept, 36);              // slope below 1e-10 counts as 0
    ScaleLines(lines, 0.5);
    EXPECT_DOUBLE_EQ(lines[0].x, 48);
    EXPECT_DOUBLE_EQ(lines[1].intercept, -568);
    EXPECT_DOUBLE_EQ(lines[2].slope, 0.5);
}

EdgeLists Lists(std::initializer_list<EdgePoint> left, std::initializer_list<EdgePoint> bottom,
                std::initializer_list<EdgePoint> right, std::initializer_list<EdgePoint> top) {
    return EdgeLists{EdgeList(left), EdgeList(bottom), EdgeList(right), EdgeList(top)};
}

std::vector<std::vector<int32_t>> Flat(const EdgeLists& lists) {
    std::vector<std::vector<int32_t>> out;
    for (const EdgeList& l : lists) {
        std::vector<int32_t> v;
        for (const EdgePoint& p : l) v.insert(v.end(), {p.x, p.y, p.state});
        out.push_back(v);
    }
    return out;
}

// At 600 dpi the analysis ran at 300 (s = 0.5): points double, neighbours
// gain midpoints and the corners are joined.
TEST(AdvancedEdgePoints, ScaledApartGainMidpointsAndCornerJoins) {
    EdgeLists lists = Lists({{10, 10, 0}, {10, 20, 1}}, {{12, 30, -1}, {30, 30, 0}}, {{40, 12, 1}, {41, 28, 0}},
                            {{12, 9, 0}, {38, 9, 1}});
    ScaleEdgePoints(&lists, 0.5);
    const auto flat = Flat(lists);
    // Left: doubled, one midpoint, then the join toward the bottom's first.
    EXPECT_EQ(flat[0], (std::vector<int32_t>{20, 20, 0, 20, 30, 1, 20, 40, 1, 22, 50, 1}));
    // Bottom: then the join toward the right list's last point.
    EXPECT_EQ(flat[1], (std::vector<int32_t>{24, 60, -1, 42, 60, 0, 60, 60, 0, 71, 58, 0}));
    // Right: the join from the top list's last point in front.
    EXPECT_EQ(flat[2], (std::vector<int32_t>{78, 21, 1, 80, 24, 1, 81, 40, 0, 82, 56, 0}));
    // Top: the join from the left list's first point in front.
    EXPECT_EQ(flat[3], (std::vector<int32_t>{22, 19, 0, 24, 18, 0, 50, 18, 1, 76, 18, 1}));
}

// Scaled together (s = 2), points that fall on their predecessor go; edge
// points leave the bordered analysis image by the border, rounded.
TEST(AdvancedEdgePoints, ScaledTogetherLoseRepeatsAndShift) {
    EdgeLists lists = Lists({{10, 10, 0}, {9, 9, 1}, {12, 12, 0}, {14, 14, 0}}, {}, {}, {});
    ScaleEdgePoints(&lists, 2);
    EXPECT_EQ(Flat(lists)[0], (std::vector<int32_t>{5, 5, 0, 6, 6, 0, 7, 7, 0}));
    ShiftEdgePoints(&lists, 16, 15.4);
    EXPECT_EQ(Flat(lists)[0], (std::vector<int32_t>{-11, -10, 0, -10, -9, 0, -9, -8, 0}));
}

TEST(AdvancedBorder, FewerThanFourLinesAreNeverNearTheBorder) {
    Page page(8);
    const DocLine lines[4] = {};
    EXPECT_FALSE(IsDocumentNearBorder(page.image, lines, 3));
}

}  // namespace
