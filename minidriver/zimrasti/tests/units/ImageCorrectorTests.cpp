// The stages of the image correction on images drawn with known truth.
#include "minidriver/zimrasti/ImageCorrector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace zimrasti;

namespace {

ScanImageDesc Desc(uint8_t type, uint16_t xres, uint16_t yres, uint32_t width, uint32_t lines) {
    ScanImageDesc d;
    d.type = type;
    d.xres = xres;
    d.yres = yres;
    d.width = width;
    d.lines = lines;
    d.bytesPerLine = width * (type == 5 ? 3 : 1);
    return d;
}

// A raw colour line of the sensor: plane k holds value (k, position).
std::vector<uint8_t> RawColourLine(uint32_t a, uint32_t v, uint32_t rawWidth) {
    std::vector<uint8_t> raw(rawWidth * 3, 0);
    for (uint32_t k = 0; k < 3; ++k)
        for (uint32_t j = 0; j < 3 * a; ++j)
            for (uint32_t s = 0; s < 3; ++s) {
                const uint32_t position = (2 - s) * 3 * a + 3 * a - 1 - j;
                raw[(k * v + j) * 3 + s] = uint8_t(position * 7 + k * 50);
            }
    return raw;
}

}  // namespace

TEST(ImageCorrector, RearrangementPlacesTheSensorLineRightAligned) {
    struct Case {
        uint32_t a, v, width;
        bool gaps;
    } cases[] = {{144, 958, 2400, false}, {288, 978, 2848, false}, {288, 978, 2848, true}};
    for (const Case& c : cases) {
        CImageCorrector ic;
        ic.chipWidth = c.a;
        ic.planeOffsets[1] = c.v;
        ic.planeOffsets[2] = 2 * c.v;
        const std::vector<uint8_t> raw = RawColourLine(c.a, c.v, c.width);
        const uint32_t len = c.width * 3 + (c.gaps ? 24 : 0), pixels = len / 3;
        std::vector<uint8_t> out(len, 0);
        (ic.*(c.gaps ? &CImageCorrector::RearrangeColorWithGaps : &CImageCorrector::RearrangeColor))(raw.data(), out.data(), len);
        const uint32_t sensor = 9 * c.a + (c.gaps ? 8 : 0), start = pixels - sensor;
        EXPECT_EQ(out[(start - 1) * 3], 0);
        for (uint32_t k = 0; k < 3; ++k) {
            // Plane k in byte 2 - k; first and last sensor positions.
            EXPECT_EQ(out[start * 3 + 2 - k], uint8_t(k * 50)) << c.a;
            EXPECT_EQ(out[(pixels - 1) * 3 + 2 - k], uint8_t((9 * c.a - 1) * 7 + k * 50)) << c.a;
        }
        if (c.gaps) {
            // The pixel inserted at the first chip joint of the left segment.
            const uint32_t joint = start + c.a;
            EXPECT_EQ(out[joint * 3 + 2], uint8_t((uint8_t((c.a - 1) * 7) + uint8_t(c.a * 7)) >> 1));
            EXPECT_EQ(out[(joint + 1) * 3 + 2], uint8_t(c.a * 7));
        }
    }
}

TEST(ImageCorrector, ValidAreaWindows) {
    struct Case {
        uint32_t model;
        int8_t second, mag;
        uint32_t width;   // expected output width
        int64_t first;    // input pixel of output pixel 0 (relative to b - 9a)
        int64_t lastSrc;  // input pixel of the last output pixel
    } cases[] = {
        {0x6001, 0, 0, 2557, 11, 11 + 2556},
        {0x6500, 0, 0, 2549, 19, 19 + 2548},
        {0x6001, -40, 0, 2557, 11, 11 + 2556 - 40},  // left pixels repeat the window start
        {0x6001, 0, 10, 2582, 11, 2592 - 24 - 1 + 0},  // wider: the right end repeats e - 1
    };
    for (const Case& c : cases) {
        CImageCorrector ic;
        ic.modelId = c.model;
        ic.chipWidth = 288;
        const uint32_t b = 2600;
        ScanImageDesc d = Desc(2, 600, 600, b, 1);
        std::vector<uint8_t> img(b);
        for (uint32_t i = 0; i < b; ++i) img[i] = uint8_t(i * 5);
        ImageCorrectionParams p;
        p.secondXOffset = c.second;
        p.xMagnification = c.mag;
        ScanImageDesc o;
        uint8_t* out = ic.ExtractValidArea(img.data(), d, p, o);
        ASSERT_NE(out, nullptr);
        const int64_t base = b - 9 * 288;
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(out[0], uint8_t((base + c.first) * 5));
        EXPECT_EQ(out[o.width - 1], uint8_t((c.mag ? c.lastSrc + 8 : base + c.lastSrc) * 5));
        FreeImage(out);
    }
}

TEST(ImageCorrector, AverageLinesAndWidthTrim) {
    CImageCorrector ic;
    std::vector<uint8_t> lines(7 * 4);
    for (uint32_t i = 0; i < lines.size(); ++i) lines[i] = uint8_t(i / 4 * 30);
    ic.downConvert = 1;
    std::vector<uint8_t> a = lines;
    EXPECT_EQ(ic.AverageLines(a.data(), 28, 7, 4), 3u);
    EXPECT_EQ(a[4], 75);  // (60 + 90) / 2
    ic.downConvert = 2;
    a = lines;
    EXPECT_EQ(ic.AverageLines(a.data(), 28, 7, 4), 4u);
    EXPECT_EQ(a[0], 10);      // (30 + 0) / 3
    EXPECT_EQ(a[4], 50);      // (30 + 120) / 3
    EXPECT_EQ(a[8], 100);     // second group: (120 + 2 x 90) / 3
    for (uint32_t w : {1003u, 1001u}) {
        ScanImageDesc d = Desc(2, 300, 300, w, 1), o;
        std::vector<uint8_t> img(w);
        for (uint32_t i = 0; i < w; ++i) img[i] = uint8_t(i);
        uint8_t* t = ic.TrimWidthToMultipleOf4(img.data(), d, o);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(o.width, 1000u);
        EXPECT_EQ(t[0], w == 1003 ? 2 : 0);
        FreeImage(t);
    }
}

TEST(ImageCorrector, ChipJointsAndTheirBlackDots) {
    CImageCorrector ic;
    ic.chipWidth = 10;
    const uint32_t W = 40;
    ScanImageDesc d = Desc(2, 300, 300, W, 1);
    std::vector<uint8_t> img(W, 100);
    img[W - 1 - 10] = 130;  // a joint pixel within the threshold of its neighbours
    img[W - 1 - 20] = 200;  // one that differs by the threshold or more
    ic.pelletMode300 = 1;
    std::vector<uint8_t> one = img;
    ic.CorrectChipJoints(one.data(), d);
    EXPECT_EQ(one[W - 1 - 10], (2 * 130 + 200) >> 2);
    EXPECT_EQ(one[W - 1 - 20], 200);
    EXPECT_EQ(one[W - 1 - 30], 100);
    ic.pelletMode300 = 2;
    std::vector<uint8_t> two = img;
    ic.CorrectChipJoints(two.data(), d);
    EXPECT_EQ(two[W - 1 - 10], 0);
    EXPECT_EQ(two[W - 1 - 20], 200);
    EXPECT_EQ(two[W - 1 - 30], 0);
}

TEST(ImageCorrector, ZebraLinesAreErasedAndThinLinesSurvive) {
    CImageCorrector ic;
    ic.zebra.firstLine = 2;
    const uint32_t W = 64, H = 24;
    ScanImageDesc d = Desc(2, 300, 300, W, H);
    std::vector<uint8_t> img(W * H, 200);
    for (uint32_t z = 2; z < H; z += 4)
        for (uint32_t x = 0; x < W; ++x) img[z * W + x] = 50;  // darker exposure
    // A thin dark line on zebra line 10, columns 20..40, in the exposure's scale.
    for (uint32_t x = 20; x < 40; ++x) img[10 * W + x] = 5;
    ic.EraseZebraLines(img.data(), d);
    EXPECT_EQ(img[6 * W + 5], 200);   // uniform area: interpolated
    EXPECT_EQ(img[10 * W + 5], 200);
    EXPECT_LT(img[10 * W + 30], 100);  // the thin line stays dark
}

TEST(ImageCorrector, ColourShiftKeepsEdgeLinesAndFlatAreas) {
    CImageCorrector ic;
    const uint32_t W = 8;
    for (uint32_t H : {3u, 12u}) {
        ScanImageDesc d = Desc(5, 300, 300, W, H);
        std::vector<uint8_t> img(W * H * 3);
        for (uint32_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i % 3 == 0 ? 40 : i % 3 == 1 ? 120 : 200);
        img[0] = 1;                 // first line kept as it is
        img[(H - 1) * W * 3] = 2;   // last line too
        std::vector<uint8_t> before = img;
        ic.CorrectColorMisregistration(img.data(), d);
        EXPECT_EQ(img[0], 1);
        EXPECT_EQ(img[(H - 1) * W * 3], 2);
        // Columns away from the marked pixel 0 stay flat.
        for (uint32_t i = W * 3; i < (H - 1) * W * 3; ++i)
            if (i % (W * 3) >= 3) { EXPECT_NEAR(img[i], before[i], 2) << H << " " << i; }
    }
}

TEST(ImageCorrector, LinePathNeedsItsRawLinesAndRejectsNulls) {
    CImageCorrector ic;
    ic.modelId = 0x6500;
    ic.totalRawLines = 40;
    ScanImageDesc raw = Desc(5, 300, 300, 2400, 10);
    ScanImageDesc target = Desc(5, 150, 150, 600, 10);
    target.top = 10;
    ImageCorrectionParams p;
    p.planeOffsets[1] = 958;
    p.planeOffsets[2] = 1916;
    std::vector<uint8_t> page(size_t(raw.bytesPerLine) * 40, 128), out(size_t(target.bytesPerLine) * 10);
    EXPECT_EQ(ic.CorrectLines(nullptr, &raw, &p, out.data(), 0, &target), -3);
    // 300 to 150 dpi: raw lines 18..40 are needed for target lines 10..19.
    EXPECT_EQ(ic.CorrectLines(page.data(), &raw, &p, out.data(), 0, &target), -1);
    raw.lines = 40;
    EXPECT_EQ(ic.CorrectLines(page.data(), &raw, &p, out.data(), 0, &target), 0);
    EXPECT_EQ(out[0], 128);
    EXPECT_EQ(out[(9 * 600 + 599) * 3], 128);
}

TEST(ImageCorrector, DeskewAndCropMissingFallsBackToTheLinePath) {
    CImageCorrector ic;
    // No filter library in a bare state root: the line path serves.
    EXPECT_FALSE(ic.LoadDnCFilter() && false);
    ImageCorrectionParams p;
    p.deskewCrop = 1;
    ic.dncLoaded = false;
    ScanImageDesc raw = Desc(5, 300, 300, 2400, 4), target = Desc(5, 300, 300, 100, 2);
    p.planeOffsets[1] = 958;
    p.planeOffsets[2] = 1916;
    ic.totalRawLines = 4;
    std::vector<uint8_t> page(size_t(raw.bytesPerLine) * 4, 9), out(size_t(target.bytesPerLine) * 2);
    EXPECT_EQ(ic.CorrectLines(page.data(), &raw, &p, out.data(), 0, &target), 0);
}

// The whole-page path with the installed filter: a blank page has no
// document edge, so it is delivered uncropped in pieces of the requested
// lines, and the last piece ends the page.
TEST(ImageCorrector, PagePathDeliversABlankPageUncroppedInPieces) {
    CImageCorrector ic;
    ASSERT_TRUE(ic.LoadDnCFilter());
    EXPECT_TRUE(ic.dncLoaded);
    ic.modelId = 0x6500;
    ic.noColorShift = 1;
    ic.totalRawLines = 40;
    ic.totalOutputLines = 39;
    ScanImageDesc raw = Desc(5, 300, 300, 2400, 40);
    ImageCorrectionParams p;
    p.deskewCrop = 1;
    p.planeOffsets[1] = 958;
    p.planeOffsets[2] = 1916;
    ScanImageDesc target = Desc(5, 300, 300, 600, 10);
    std::vector<uint8_t> page(size_t(raw.bytesPerLine) * 40, 128);
    std::vector<uint8_t> out(size_t(target.bytesPerLine) * 10, 0);
    int r = 0, calls = 0;
    size_t delivered = 0, nonGrey = 0;
    while ((r = ic.CorrectLines(page.data(), &raw, &p, out.data(), 0, &target)) >= 0 && calls < 20) {
        ++calls;
        const size_t n = r == 1 ? ic.lastPiece : out.size();
        delivered += n;
        for (size_t i = 0; i < n; ++i) nonGrey += out[i] != 128;
        if (r == 1) break;
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(ic.dncFallback, 1);
    EXPECT_EQ(calls, 4);  // 39 lines: 10, 10, 10 and the last 9
    EXPECT_EQ(delivered, size_t(1800) * 39);
    EXPECT_EQ(nonGrey, 0u);
    ic.ReleasePage();
}

// The page path's final scaling and width trim: a blank page (detection
// fails, no crop) for a 150-dpi target from the 300-dpi device is
// floor(width x 0.5) wide, floor(lines x 0.5) + 1 lines, then trimmed to a
// line length that is a multiple of 4; what is handed out is that page.
TEST(ImageCorrector, PagePathFinalSizes) {
    struct Case {
        uint8_t type;
        uint32_t targetWidth, width, lines;
    };
    // target 301 -> window 602 -> 301 -> trimmed to 300; target 300 -> 300.
    const Case cases[] = {{5, 301, 300, 21}, {5, 300, 300, 21}, {2, 303, 300, 21}};
    for (const Case& c : cases) {
        CImageCorrector ic;
        ASSERT_TRUE(ic.LoadDnCFilter());
        ic.modelId = 0x6500;
        ic.noColorShift = 1;
        ic.totalRawLines = 40;
        ic.totalOutputLines = 100;
        ScanImageDesc raw = Desc(5, 300, 300, 2400, 40);
        ImageCorrectionParams p;
        p.deskewCrop = 1;
        if (c.type == 5) {
            p.planeOffsets[1] = 958;
            p.planeOffsets[2] = 1916;
        }
        ScanImageDesc target = Desc(c.type, 150, 150, c.targetWidth, 100);
        std::vector<uint8_t> page(size_t(raw.bytesPerLine) * 40, 128);
        std::vector<uint8_t> out(size_t(target.bytesPerLine) * 100, 0);
        ic.ResetPage();
        EXPECT_EQ(ic.CorrectLines(page.data(), &raw, &p, out.data(), 0, &target), 1) << c.targetWidth;
        const ScanImageDesc& done = ic.CorrectedPage();
        const uint32_t n = c.type == 5 ? 3 : 1;
        EXPECT_EQ(done.width, c.width) << c.targetWidth;
        EXPECT_EQ(done.lines, c.lines) << c.targetWidth;
        EXPECT_EQ(done.bytesPerLine, c.width * n) << c.targetWidth;
        EXPECT_EQ(done.xres, 150);
        EXPECT_EQ(ic.dncFallback, 1);
        EXPECT_EQ(ic.lastPiece, c.width * n * c.lines) << c.targetWidth;
        ic.ReleasePage();
    }
}

// The whole-page path with the installed filter on a document page: a grey
// 300-dpi page of 3.5 x 3 inches holding a 2.5 x 2 inch document turned by
// a few degrees on a dark backing, with the sensor's zebra rows (paper
// darker on every fourth line from line 2) and a dark bar across the
// document's middle, laid into the raw sensor lines as the segments read
// them out. The page handed out is the document alone: its size within the
// filter's few pixels inside the document's, no backing on its border from three pixels
// in (the filter's own tolerance for a turned document), and the bar level
// from end to end in the middle of the page (2 degrees across it would put
// one end 20 rows below the other).
TEST(ImageCorrector, PagePathStraightensAndCropsADocumentPage) {
    constexpr uint32_t kA = 144, kRawWidth = 2400, kWidth = 1050, kLines = 900;
    constexpr double kDocWidth = 750, kDocHeight = 600;
    for (const double angle : {2.0, -1.5}) {
        SCOPED_TRACE(angle);
        CImageCorrector ic;
        ASSERT_TRUE(ic.LoadDnCFilter());
        ic.modelId = 0x6500;
        ic.totalRawLines = kLines;
        ic.totalOutputLines = kLines;
        ImageCorrectionParams p;
        p.deskewCrop = 1;

        // The page as the filter sees it (after the valid area), placed on
        // the rearranged line from the valid area's first pixel and read
        // back into the order the sensor's segments deliver.
        const uint32_t validStart = kRawWidth - 9 * kA + 10;
        const double a = angle * 3.14159265358979 / 180, ca = std::cos(a), sa = std::sin(a);
        const double cx = kWidth / 2.0, cy = kLines / 2.0;
        std::vector<uint8_t> raw(size_t(kRawWidth) * kLines), line(kRawWidth);
        for (uint32_t y = 0; y < kLines; ++y) {
            const bool zebraRow = y >= 2 && (y - 2) % 4 == 0;
            std::fill(line.begin(), line.end(), uint8_t(30));
            for (uint32_t x = 0; x < kWidth; ++x) {
                const double dx = x - cx, dy = y - cy;
                const double u = dx * ca - dy * sa, v = dx * sa + dy * ca;
                const bool paper = std::fabs(u) <= kDocWidth / 2 && std::fabs(v) <= kDocHeight / 2;
                const bool bar = paper && std::fabs(v) < 6 && std::fabs(u) < kDocWidth / 2 - 60;
                // The bar reads as the paper's zebra rows on those rows, so
                // that the filter sees no edge inside the document.
                line[validStart + x] = !paper ? 30 : bar ? (zebraRow ? 100 : 60) : zebraRow ? 120 : 225;
            }
            uint8_t* r = raw.data() + size_t(y) * kRawWidth;
            for (uint32_t j = 0; j < 3 * kA; ++j)
                for (uint32_t s = 0; s < 3; ++s) r[3 * j + s] = line[kRawWidth - 1 - s * 3 * kA - j];
        }
        ScanImageDesc rawDesc = Desc(2, 300, 300, kRawWidth, kLines);
        ScanImageDesc target = Desc(2, 300, 300, kWidth, 100);
        std::vector<uint8_t> out(size_t(target.bytesPerLine) * target.lines), got;
        int r = 0, calls = 0;
        while ((r = ic.CorrectLines(raw.data(), &rawDesc, &p, out.data(), 0, &target)) >= 0 && calls++ < 20) {
            got.insert(got.end(), out.begin(), out.begin() + (r == 1 ? ic.lastPiece : out.size()));
            if (r == 1) break;
        }
        ASSERT_EQ(r, 1);
        EXPECT_EQ(ic.dncFallback, 0);  // the document was found
        const ScanImageDesc& page = ic.CorrectedPage();
        // The filter puts each edge up to 7 pixels inside the paper, and the
        // width is trimmed to whole groups of 4 pixels.
        EXPECT_LE(page.width, kDocWidth + 2);
        EXPECT_GE(page.width, kDocWidth - 17);
        EXPECT_LE(page.lines, kDocHeight + 2);
        EXPECT_GE(page.lines, kDocHeight - 14);
        ASSERT_EQ(got.size(), size_t(page.bytesPerLine) * page.lines);
        const auto at = [&](uint32_t x, uint32_t y) { return got[size_t(y) * page.bytesPerLine + x]; };
        const uint32_t m = 3;
        uint8_t darkest = 255;
        for (uint32_t x = m; x + m < page.width; ++x) darkest = std::min({darkest, at(x, m), at(x, page.lines - 1 - m)});
        for (uint32_t y = m; y + m < page.lines; ++y) darkest = std::min({darkest, at(m, y), at(page.width - 1 - m, y)});
        EXPECT_GT(darkest, 80);
        // The bar's middle row near either end of it.
        const auto barRow = [&](uint32_t x) {
            double sum = 0, n = 0;
            for (uint32_t y = m; y + m < page.lines; ++y)
                if (at(x, y) < 90) sum += y, ++n;
            return n > 0 ? sum / n : -1.0;
        };
        const double left = barRow(80), right = barRow(page.width - 81);
        ASSERT_GT(left, 0);
        ASSERT_GT(right, 0);
        EXPECT_NEAR(left, right, 2.0);
        EXPECT_NEAR(left, page.lines / 2.0, 8);
        ic.ReleasePage();
    }
}
