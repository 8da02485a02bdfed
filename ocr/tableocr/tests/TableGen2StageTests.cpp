// The second generation's image and ruled-line stages on their own, where a
// case needs their inside: parameters, the label map, work images, the
// analysed page, local thresholds, run filtering, candidate rules, line
// merging, end reaches, pseudo lines, the table area and the adjustment;
// the gap check, splitting and merging of candidates, the flatness check and
// its workers, character classification, dotted lines, cell lines and their
// measurement, cell levels of the grid and the worker bands.
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/LibrarySettings.h"
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"
#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"
#include "ocr/tableocr/SrcTableMain2/ImageAnalysis.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/Candidates.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/EkLabeling.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/EraseChar.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/Tensen.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenDriver.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenLines.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenParam.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/PseudoLines.h"
#include "ocr/tableocr/SrcTableMain2/WorkImages.h"
#include "ocr/tableocr/SrcTableMain2/WorkerBands.h"
#include "ocr/tableocr/SrcTableMain2/GridInfo.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/CellLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace stagetest {

// A 1-bit image with rows of (w + 7) / 8 bytes.
struct Bits {
    int w, h, stride;
    std::vector<uint8_t> px;
    Bits(int width, int height) : w(width), h(height), stride((width + 7) / 8), px(static_cast<size_t>(stride) * height) {}
    void Set(int x, int y) { px[static_cast<size_t>(stride) * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    bool Get(int x, int y) const { return px[static_cast<size_t>(stride) * y + x / 8] & (0x80 >> (x % 8)); }
};

KeisenParam ParamAt(int r) {
    HrImageInfo info{};
    info.resolution = r;
    info.niblackWeight = -0.1;
    info.window = std::max(((r + 24) / 48) / 2 * 2 + 1, 5);
    info.contrastLimit = 10;
    KeisenParam p;
    initKeisenParam(&info, &p);
    return p;
}

TEST(KeisenParam, ScalesWithTheResolutionAndTheExtractParameters) {
    const KeisenParam p = ParamAt(200);
    const struct {
        int32_t value, expected;
    } at200[] = {{p.edgeTrim, 7},       {p.minLineLen, 20},   {p.minRunLen, 80},     {p.eraseRunLen, 50},
                 {p.charMaxLong, 300},  {p.charMaxShort, 100}, {p.charMaxPixels, 1000}, {p.denseMinPixels, 300},
                 {p.charMinPixels, 3},  {p.maxLineThick, 30},  {p.longLineLen, 100},  {p.edgeBand, 12},
                 {p.minGapLen, 20},     {p.maxGapDepth, 50},   {p.nearDist, 2},       {p.alignTol, 5},
                 {p.joinLen, 100},      {p.bigBlackArea, 12},  {p.thickTol, 3},       {p.mergeGap, 6},
                 {p.crossTol, 4},       {p.endAlignTol, 8},    {p.endZone, 10},       {p.gapTol, 25},
                 {p.pieceLen, 40},      {p.pseudoAlignTol, 30}, {p.pseudoSpreadTol, 50}, {p.dotMinThick, 1},
                 {p.dotMaxThick, 6},    {p.dotMinLen, 2},      {p.dotMaxLen, 16},     {p.dotGap, 12},
                 {p.dotNeighbourCap, 25}, {p.dotNeighbourLen, 15}, {p.window, 5},      {p.contrastLimit, 10}};
    for (size_t i = 0; i < sizeof(at200) / sizeof(at200[0]); ++i) EXPECT_EQ(at200[i].value, at200[i].expected) << i;
    const KeisenParam q = ParamAt(100);
    EXPECT_EQ(q.minLineLen, 10);
    EXPECT_EQ(q.maxLineThick, 15);
    EXPECT_EQ(q.longLineLen, 50);
    EXPECT_EQ(q.edgeBand, 6);
    EXPECT_EQ(q.crossTol, 2);
    EXPECT_EQ(q.gapTol, 13);
    EXPECT_EQ(q.dotMinLen, 1);
    EXPECT_EQ(q.charMinPixels, 0);
    SetTableExtractParam(5, -1, 10, 12, 21, 100, 8, 10, 10);
    EXPECT_EQ(ParamAt(200).maxLineThick, 31);
    SetTableExtractParam(5, -1, 10, 12, 20, 100, 8, 10, 10);
}

TEST(EkLabel, JoinsAUShapeAndLabelsBothColours) {
    // A U of black in a white field, a white hole inside a black ring, an isolated black pixel.
    Bits b(40, 30);
    for (int y = 3; y <= 20; ++y) b.Set(3, y), b.Set(12, y);
    for (int x = 3; x <= 12; ++x) b.Set(x, 20);
    for (int x = 20; x <= 28; ++x) b.Set(x, 5), b.Set(x, 13);
    for (int y = 5; y <= 13; ++y) b.Set(20, y), b.Set(28, y);
    b.Set(35, 25);
    for (int dropIsolated : {0, 1}) {
        EkLabelMap m{};
        ASSERT_EQ(EkLabelImage(&m, b.w, b.h, b.px.data(), b.stride, nullptr, nullptr, 0, 0, 1, dropIsolated), 0);
        const int32_t u = *EkCell(&m, 3, 3), ring = *EkCell(&m, 20, 5), hole = *EkCell(&m, 24, 9);
        EXPECT_EQ(u, *EkCell(&m, 12, 3));
        const EkLabelRec& e = *EkEntry(&m, u);
        EXPECT_EQ(e.value, 1);
        EXPECT_EQ(e.x0, 3);
        EXPECT_EQ(e.x1, 12);
        EXPECT_EQ(e.y0, 3);
        EXPECT_EQ(e.y1, 20);
        EXPECT_EQ(e.pixels, 18 + 18 + 8);
        EXPECT_NE(hole, ring);
        EXPECT_EQ(EkEntry(&m, hole)->value, 0);
        EXPECT_EQ(EkEntry(&m, hole)->pixels, 7 * 7);
        EXPECT_NE(hole, *EkCell(&m, 1, 1));  // the hole is not the background
        EXPECT_EQ(*EkCell(&m, 35, 25), dropIsolated ? -1 : *EkCell(&m, 35, 25));
        if (!dropIsolated) {
            EXPECT_EQ(EkEntry(&m, *EkCell(&m, 35, 25))->pixels, 1);
        }
        for (int32_t i = 0; i < m.count; ++i) EXPECT_EQ(m.table[i].link, i + 1);
        EkLabelFree(&m);
    }
    // A rectangle of one row after clamping labels nothing.
    EkLabelMap m{};
    const EkRect row{0, 5, 39, 5};
    EXPECT_EQ(EkLabelImage(&m, b.w, b.h, b.px.data(), b.stride, &row, nullptr, 0, 0, 1, 0), 0);
    EXPECT_EQ(m.map, nullptr);
}

TEST(EkLabel, StopsAtTheLabelLimit) {
    // 600 separate black specks on white: more labels than a limit of 700 allows after the first 500.
    Bits b(8 * 61, 40);
    for (int i = 0; i < 600; ++i) b.Set(2 + (i % 60) * 8, 2 + (i / 60) * 3);
    for (const auto& c : std::vector<std::pair<int, int>>{{700, 8}, {0, 0}}) {
        SetTableMaxLabel(c.first);
        EkLabelMap m{};
        EXPECT_EQ(EkLabelImage(&m, b.w, b.h, b.px.data(), b.stride, nullptr, nullptr, 0, 0, 1, 0), c.second);
        if (c.second) {
            EXPECT_EQ(m.map, nullptr);
        } else {
            EXPECT_EQ(m.count, 601);
        }
        EkLabelFree(&m);
    }
}

TEST(WorkImages, ReduceCopyAndGreyAsSpecified) {
    // Reduction by 2 of a 3-pixel-wide image: the last column has one source column.
    Bits b(3, 2);
    b.Set(2, 0);
    std::vector<uint8_t> out(1, 0xFF);
    reduceBits(b.px.data(), 3, 2, out.data(), 2, 1, 2);
    EXPECT_EQ(out[0], 0x40);
    // Colour reduction: white, black and half-black blocks.
    Bits c(6, 2);
    c.Set(2, 0), c.Set(3, 0), c.Set(2, 1), c.Set(3, 1), c.Set(4, 0), c.Set(4, 1);
    WorkImageHeader h{};
    std::vector<uint8_t> colour(12, 0);
    reduceBitsToColour(c.px.data(), 6, 2, &h, colour.data(), 3, 1, 2, 1);
    EXPECT_EQ(colour[0], 255);
    EXPECT_EQ(colour[3], 0);
    EXPECT_EQ(colour[6], 127);
    EXPECT_EQ(h.bitCount, 24);
    // A 24-bit DIB read with step 3: rows y0, y0 + 3 go to consecutive rows.
    std::vector<uint8_t> dib(40 + 12 * 7, 0);
    const int32_t w = 4, hh = -7;
    const uint16_t bpp = 24;
    std::memcpy(dib.data() + 4, &w, 4);
    std::memcpy(dib.data() + 8, &hh, 4);
    std::memcpy(dib.data() + 14, &bpp, 2);
    for (int y = 0; y < 7; ++y) dib[40 + 12 * y] = static_cast<uint8_t>(10 * y);
    const int32_t box[4] = {0, 0, 3, 6};
    std::vector<uint8_t> dst(8 * 3, 0);  // two pixels a row: rows of 8 bytes
    copyRegionToColour(dib.data(), box, 0, 0, &h, dst.data(), 2, 3, 3);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[8], 30);
    EXPECT_EQ(dst[16], 60);
    // Grey needs 24 bits.
    WorkImageHeader g{}, bad = h;
    bad.bitCount = 8;
    std::vector<uint8_t> grey(4 * 3, 0);
    EXPECT_EQ(makeGreyImage(&bad, dst.data(), &g, grey.data(), 1), 0);
    EXPECT_EQ(makeGreyImage(&h, dst.data(), &g, grey.data(), 1), 1);
    EXPECT_EQ(g.bitCount, 8);
}

// An analysed page of a grey image (and its colour form) with a dark line.
struct Page {
    int w, h;
    std::vector<uint8_t> grey, colour, bits;
    HrImageInfo info{};
    int dpi = 200;
    Page(int width, int height, uint8_t paper) : w(width), h(height) {
        grey.assign(static_cast<size_t>((w + 3) / 4 * 4) * h, paper);
        colour.assign(static_cast<size_t>((3 * w + 3) / 4 * 4) * h, paper);
        bits.assign(static_cast<size_t>((w + 7) / 8) * h, 0);
    }
    void Dark(int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                grey[static_cast<size_t>((w + 3) / 4 * 4) * y + x] = v;
                std::memset(&colour[static_cast<size_t>((3 * w + 3) / 4 * 4) * y + 3 * x], v, 3);
                bits[static_cast<size_t>((w + 7) / 8) * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
    }
    int Build(const HrRect* rect = nullptr) {
        HrImageParam p{dpi, -0.1, 5, 10};
        return makeHrImageInfo(&info, w, h, rect, colour.data(), grey.data(), bits.data(), &p);
    }
    ~Page() { freeHrImageInfo(&info); }
};

TEST(HrImageInfo, BuildsTheAnalysedPageAndRefusesBadArguments) {
    Page white(31, 21, 255);
    ASSERT_EQ(white.Build(), 0);
    EXPECT_EQ(white.info.right, 30);
    EXPECT_EQ(white.info.bottom, 20);
    EXPECT_EQ(white.info.grayOtsu, 127u);  // only 0 and 255 (here only 255)
    // A white page halves to white, except the last column of an odd width (252).
    const int hs = (white.info.halfWidth + 3) / 4 * 4;
    EXPECT_EQ(white.info.halfGray[0], 255);
    EXPECT_EQ(white.info.halfGray[white.info.halfWidth - 1], 252);
    EXPECT_EQ(white.info.halfGray[static_cast<size_t>(hs) * (white.info.halfHeight - 1)], 255);
    // Refused arguments leave the record as it was.
    HrImageInfo info{};
    info.width = 7;
    HrImageParam p{200, -0.1, 5, 10};
    EXPECT_EQ(makeHrImageInfo(&info, 0, 10, nullptr, white.colour.data(), white.grey.data(), white.bits.data(), &p), 2);
    EXPECT_EQ(makeHrImageInfo(&info, 10, 10, nullptr, white.colour.data(), nullptr, white.bits.data(), &p), 2);
    EXPECT_EQ(info.width, 7);
    // A rectangle holding no pixel gives the Otsu threshold 128.
    Page grey(40, 40, 200);
    grey.Dark(5, 20, 34, 22, 40);
    const HrRect rect{30, 30, 29, 29};
    ASSERT_EQ(grey.Build(&rect), 0);
    EXPECT_EQ(grey.info.grayOtsu, 128u);
    freeHrImageInfo(&grey.info);
    EXPECT_EQ(grey.info.workBase, nullptr);
    // With the whole page: the line is black in the binarised page, the paper white.
    ASSERT_EQ(grey.Build(), 0);
    const auto black = [&](int x, int y) { return (grey.info.binaryImage[5 * y + x / 8] >> (7 - x % 8)) & 1; };
    EXPECT_EQ(black(20, 21), 1);
    EXPECT_EQ(black(20, 10), 0);
}

TEST(ImageAnalysis, EdgeMapAndThresholdRules) {
    // A dark horizontal line: in direction 1 a band of 240 above a band of 15.
    Page page(80, 60, 230);
    page.Dark(10, 29, 69, 32, 30);
    ASSERT_EQ(page.Build(), 0);
    const HrImageInfo& info = page.info;
    std::vector<uint8_t> mask(static_cast<size_t>(info.grayStride) * info.height, 7), out(mask.size(), 0);
    std::vector<int16_t> smooth(static_cast<size_t>(info.halfWidth) * info.halfHeight);
    std::vector<int32_t> sums(std::max(info.halfWidth, info.halfHeight) + 1);
    std::vector<uint8_t> peaks(static_cast<size_t>((info.halfWidth + 3) / 4 * 4) * info.halfHeight);
    const int32_t rect[4] = {4, 4, 75, 55};
    makeEdgeDirectionMap(&info, rect, 7, mask.data(), smooth.data(), sums.data(), peaks.data(), 1, out.data());
    int firstFalling = -1, firstRising = -1;
    for (int y = 0; y < info.height; ++y) {
        const uint8_t v = out[static_cast<size_t>(info.grayStride) * y + 40];
        if (v == 240 && firstFalling < 0) firstFalling = y;
        if (v == 15 && firstRising < 0) firstRising = y;
    }
    ASSERT_GE(firstFalling, 0);
    ASSERT_GE(firstRising, 0);
    EXPECT_LT(firstFalling, firstRising);
    // Square roots, Niblack thresholds and a refused direction.
    EXPECT_EQ(isqrtTable(1023), 31);
    EXPECT_EQ(isqrtTable(1024), 32);
    EXPECT_EQ(isqrtTable(70000), 255);
    uint8_t block[4] = {2, 2, 2, 2};
    int t, mean, dev;
    calcBlockNiblack(2, block, 2, 2, 4, 0, &t, &mean, &dev);
    EXPECT_EQ(t, mean);
    EXPECT_EQ(dev, 0);
    uint8_t* map = nullptr;
    EXPECT_EQ(binarizeNiblackForRuledLine(&page.info, rect, 5, 5, 5, mask.data(), 3, &map), 2);
    EXPECT_EQ(map, nullptr);
}

// filterRuns on one row: a run of n pixels at x (and a second one after a gap).
int Survivors(int n, int x, int second = 0, int gapAt = 0) {
    const int w = 60, gs = 60;
    std::vector<uint8_t> map(static_cast<size_t>(gs) * 3, 0);
    for (int i = 0; i < n; ++i) map[gs + x + i] = 4;
    for (int i = 0; i < second; ++i) map[gs + gapAt + 1 + i] = 9;
    const EkRect r{0, 1, w - 1, 1};
    filterRuns(w, &r, map.data(), 20, 1, 0, 1);
    int alive = 0;
    for (int i = 0; i < w; ++i) alive += map[gs + i] != 0;
    if (second && map[gs + gapAt] != 9) return -1;  // the gap takes the second run's value
    return alive;
}

TEST(Candidates, RunFilterAndLengthRules) {
    EXPECT_EQ(Survivors(18, 10), 0);
    EXPECT_EQ(Survivors(19, 10), 19);
    EXPECT_EQ(Survivors(20, 40), 0);   // ends at the end of the row
    EXPECT_EQ(Survivors(21, 39), 21);
    EXPECT_EQ(Survivors(15, 10, 10, 25), 26);
    const KeisenParam p = ParamAt(200);
    EkLabelRec longThin{1, 5, 0, 0, 99, 0, 100}, thick{1, 5, 0, 0, 98, 19, 100}, ok{1, 5, 0, 0, 99, 19, 100};
    EXPECT_TRUE(isLongCandidate(&longThin, &p, 1));
    EXPECT_FALSE(isLongCandidate(&thick, &p, 1));
    EXPECT_TRUE(isLongCandidate(&ok, &p, 1));
}

KeisenLine Line(int x0, int y0, int x1, int y1, int thickness, int kind = 0) {
    KeisenLine l{};
    l.x0 = static_cast<uint16_t>(x0), l.y0 = static_cast<uint16_t>(y0);
    l.x1 = static_cast<uint16_t>(x1), l.y1 = static_cast<uint16_t>(y1);
    l.thickness = thickness;
    l.kind = l.secondKind = kind;
    l.confidence = 100;
    return l;
}

TEST(KeisenLines, MergeTouchingLinesAndTrimDottedOnes) {
    const KeisenParam p = ParamAt(200);
    std::vector<KeisenLine> lines = {Line(0, 50, 99, 50, 2), Line(96, 50, 200, 50, 4)};
    int n = 2;
    ASSERT_EQ(mergeKeisenLines(lines.data(), &n, &p, 1), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(lines[0].x0, 0);
    EXPECT_EQ(lines[0].x1, 200);
    EXPECT_EQ(lines[0].thickness, 3);
    EXPECT_EQ(lines[0].number, 0);
    // A dotted line over a solid line's middle merges into it; one over its end is cut back.
    std::vector<KeisenLine> a = {Line(0, 80, 300, 80, 2), Line(100, 81, 200, 81, 1, kKeisenDotted)};
    n = 2;
    ASSERT_EQ(mergeKeisenLines(a.data(), &n, &p, 1), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(a[0].x1, 300);
    EXPECT_EQ(a[0].secondKind, kKeisenDotted);
    std::vector<KeisenLine> b = {Line(0, 80, 300, 80, 2), Line(250, 80, 400, 80, 1, kKeisenDotted)};
    n = 2;
    ASSERT_EQ(mergeKeisenLines(b.data(), &n, &p, 1), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(b[0].x1, 300);
    EXPECT_EQ(b[1].x0, 301);
    // An edge line meeting a solid one end to end merges, and the edge kind is cleared.
    EXPECT_EQ(kindsCompatible(kKeisenEdge, kKeisenSolid), 1);
    EXPECT_EQ(kindsCompatible(kKeisenBanded, kKeisenSolid), 0);
}

TEST(KeisenLines, PiecesOfATurnedRuleMeetingEndToEndMerge) {
    // A record's two rows are its ends' rows. At 150 dpi (across tolerance 2)
    // the two halves of a rule turned half a degree (solid 2007 at 300 dpi,
    // worked at 150) meet two rows apart at the joint, six rows apart from
    // one's start to the other's end: they are one line.
    const KeisenParam p = ParamAt(150);
    ASSERT_EQ(p.thickTol, 2);
    std::vector<KeisenLine> turned = {Line(38, 43, 444, 41, 1), Line(444, 39, 813, 37, 1)};
    int n = 2;
    ASSERT_EQ(mergeKeisenLines(turned.data(), &n, &p, 1), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(turned[0].x0, 38);
    EXPECT_EQ(turned[0].y0, 43);
    EXPECT_EQ(turned[0].x1, 813);
    EXPECT_EQ(turned[0].y1, 37);
    // The same for a column line's pieces, and the joint tested in either
    // order of the two.
    std::vector<KeisenLine> column = {Line(107, 696, 109, 1179, 1), Line(111, 477, 109, 696, 1),
                                      Line(115, 217, 113, 477, 1)};
    n = 3;
    ASSERT_EQ(mergeKeisenLines(column.data(), &n, &p, 2), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(column[0].x0, 115);
    EXPECT_EQ(column[0].y0, 217);
    EXPECT_EQ(column[0].x1, 109);
    EXPECT_EQ(column[0].y1, 1179);
    // Level pieces three rows apart stay two lines, end to end or overlapping;
    // a turned line and a level one overlapping along are compared at the
    // middle of their overlap: merged within the tolerance there, apart
    // beyond it though the turned line's rows reach the level one's.
    std::vector<KeisenLine> apart = {Line(0, 50, 99, 50, 1), Line(100, 53, 200, 53, 1)};
    n = 2;
    ASSERT_EQ(mergeKeisenLines(apart.data(), &n, &p, 1), 0);
    EXPECT_EQ(n, 2);
    std::vector<KeisenLine> above = {Line(0, 50, 300, 50, 1), Line(100, 53, 200, 53, 1)};
    n = 2;
    ASSERT_EQ(mergeKeisenLines(above.data(), &n, &p, 1), 0);
    EXPECT_EQ(n, 2);
    std::vector<KeisenLine> crossing = {Line(0, 56, 300, 50, 1), Line(100, 53, 200, 53, 1)};
    n = 2;
    ASSERT_EQ(mergeKeisenLines(crossing.data(), &n, &p, 1), 0);
    EXPECT_EQ(n, 1);
    std::vector<KeisenLine> beside = {Line(0, 46, 1000, 40, 1), Line(100, 43, 200, 43, 1)};
    n = 2;
    ASSERT_EQ(mergeKeisenLines(beside.data(), &n, &p, 1), 0);
    EXPECT_EQ(n, 2);
}

TEST(KeisenLines, EndReachesOfCornerLines) {
    CellLine c{};
    c.direction = 1;
    c.startX = 50;
    c.startSideA = 1;
    c.startCross = 43;
    c.endSideB = 1;
    c.endCross = -1;
    int16_t r[4];
    lineEndReaches(&c, 25, r);
    EXPECT_EQ(r[0], 7);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 12);
}

TEST(PseudoLines, OpenEdgesGetALineWhereThreeLongLinesBegin) {
    const KeisenParam p = ParamAt(200);
    std::vector<KeisenLine> h;
    const int starts[5] = {100, 102, 98, 101, 99};
    for (int i = 0; i < 5; ++i) h.push_back(Line(starts[i], 100 + 50 * i, 600, 100 + 50 * i, 2));
    KeisenArea area{90, 90, 610, 310, 0, nullptr, 0, 0, 0, 0};
    // A drawn line at the right edge: only the left edge is open.
    KeisenLine* v = static_cast<KeisenLine*>(std::calloc(1, sizeof(KeisenLine)));
    v[0] = Line(600, 100, 600, 300, 2);
    int vc = 1;
    ASSERT_EQ(addPseudoLines(5, h.data(), &vc, &v, &area, &p), 0);
    ASSERT_EQ(vc, 2);
    EXPECT_EQ(v[1].x0, 100);
    EXPECT_EQ(v[1].y0, 100);
    EXPECT_EQ(v[1].y1, 300);
    EXPECT_EQ(v[1].kind, kPseudoLineKind);
    EXPECT_EQ(v[1].thickness, 2);
    // Two lines are not enough.
    int two = 1;
    ASSERT_EQ(addPseudoLines(2, h.data(), &two, &v, &area, &p), 0);
    EXPECT_EQ(two, 1);
    std::free(v);
}

TEST(KeisenArea, BoxAtThePageCornerAndBorders) {
    KeisenArea a{};
    const HrRect r{0, 0, 50, 40};
    ASSERT_EQ(makeAreaFromBox(&r, &a, 200, 100), 0);
    EXPECT_EQ(a.x0, 0);
    EXPECT_EQ(a.y0, 0);
    EXPECT_EQ(a.x1, 51);
    ASSERT_EQ(a.rectCount, 4);
    EXPECT_EQ(a.rects[3], 0);   // above: rows 0..0
    EXPECT_EQ(a.rects[2 * 4 + 2], 0);  // left: columns 0..0
    freeKeisenArea(&a);
    EXPECT_EQ(a.rects, nullptr);
}

TEST(AdjustKeisen, LineEndsFollowTheirCellsWithinTheTolerance) {
    // One horizontal line from 90 to 260 whose only cell uses it from 100 to 200.
    std::vector<KeisenLine> h = {Line(90, 50, 260, 50, 2), Line(90, 150, 260, 150, 2)};
    std::vector<KeisenLine> v = {Line(100, 50, 100, 150, 2), Line(200, 50, 200, 150, 2)};
    for (size_t i = 0; i < 2; ++i) h[i].number = v[i].number = static_cast<int32_t>(i);
    CornerLine lines[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    CornerPoint corners[4] = {{0, 0, 100, 50}, {1, 0, 200, 50}, {1, 1, 200, 150}, {0, 1, 100, 150}};
    TableCell cell{};
    cell.cornerCount = 4;
    cell.cornerLines = lines;
    cell.corners = corners;
    CellArea area{};
    area.box = HyouBox{100, 50, 200, 150};
    int32_t columns[2] = {100, 200}, rows[2] = {50, 150};
    GridLine gh[2] = {{0, 0, 0, 0, 1, 0, 1}, {0, 0, 0, 1, 1, 1, 1}};
    GridLine gv[2] = {{0, 0, 0, 0, 0, 1, 1}, {0, 0, 1, 0, 1, 1, 1}};
    GridInfo grid{};
    grid.rowCount = grid.columnCount = 2;
    grid.rowY = rows;
    grid.columnX = columns;
    grid.hLineCount = grid.vLineCount = 2;
    grid.hLines = gh;
    grid.vLines = gv;
    ASSERT_EQ(adjustKeisen(2, h.data(), 2, v.data(), 1, &cell, 1, &area, &grid, 50), 0);
    EXPECT_EQ(h[0].x0, 100);  // 10 < 50
    EXPECT_EQ(h[0].x1, 260);  // 60 >= 50 and the column boundary is 60 away
    EXPECT_EQ(v[0].y0, 50);
    EXPECT_EQ(overlapsArea(&area, 1, 40, 0, 0, 99), 0);
}

// A candidate list over a page: each box becomes one entry of the given kind.
struct CandList {
    EkLabelMap m{};
    CandList(int w, int h) {
        const EkRect all{0, 0, w - 1, h - 1};
        EXPECT_EQ(EkLabelInit(&all, &m, w, h), 0);
    }
    void Box(int x0, int y0, int x1, int y1, int32_t kind) {
        const int32_t label = m.count + 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) ASSERT_EQ(EkLabelSetPixel(EkCell(&m, x, y), label, &m, x, y, kind, 0), 0);
    }
    // Whether a live entry still has exactly this box.
    bool Has(int x0, int y0, int x1, int y1) const {
        for (int32_t i = 0; i < m.count; ++i) {
            const EkLabelRec& e = m.table[i];
            if (e.link > 0 && e.x0 == x0 && e.y0 == y0 && e.x1 == x1 && e.y1 == y1) return true;
        }
        return false;
    }
    ~CandList() { EkLabelFree(&m); }
};

// The page record the candidate rules read: size and a binarised page.
struct BinPage {
    std::vector<uint8_t> bits;
    HrImageInfo info{};
    BinPage(int w, int h) : bits(static_cast<size_t>((w + 7) / 8) * h, 0) {
        info.resolution = 200;
        info.width = w, info.height = h;
        info.bitStride = (w + 7) / 8;
        info.right = static_cast<uint16_t>(w - 1), info.bottom = static_cast<uint16_t>(h - 1);
        info.binaryImage = bits.data();
    }
    void Black(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) bits[static_cast<size_t>(info.bitStride) * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
};

TEST(GapCheck, ShortVerticalCandidatesInAGapAreRejected) {
    const KeisenParam p = ParamAt(200);  // longLineLen 100, margin 4, overlap limit 50, gapTol 25
    BinPage page(300, 300);
    const struct {
        int x0, y0, x1, y1;
        bool kept;
    } cases[] = {
        {100, 100, 101, 139, false},  // inside the page-edge gap, overlap 39 below 50
        {100, 100, 101, 179, false},  // long enough, but starts 4 or more below the top
        {150, 2, 151, 81, true},      // starts within the margin of the top edge
        {200, 50, 201, 150, true},    // 101 long: longer than longLineLen
        {4, 50, 5, 89, true},         // on the gap's left column (4): not strictly inside
        {294, 50, 295, 89, true},     // ends on the right column (width - 5)
        {2, 10, 3, 49, true},         // at the upper-left corner of the gap
    };
    CandList v(300, 300), h(300, 300);
    for (const auto& c : cases) v.Box(c.x0, c.y0, c.x1, c.y1, kCandEdge | 2);
    ASSERT_EQ(dropVerticalInGaps(&v.m, &page.info, &h.m, nullptr, 0, &p), 0);
    for (const auto& c : cases) EXPECT_EQ(v.Has(c.x0, c.y0, c.x1, c.y1), c.kept) << c.x0 << "," << c.y0;
}

TEST(GapCheck, PageEdgesMakeGapsAboveAndBelowTheOnlyLine) {
    const KeisenParam p = ParamAt(200);
    BinPage page(300, 300);
    CandList v(300, 300), h(300, 300);
    h.Box(10, 150, 290, 151, kCandEdge | 1);
    v.Box(100, 60, 101, 89, kCandEdge | 2);    // above the line
    v.Box(120, 200, 121, 229, kCandEdge | 2);  // below it
    v.Box(140, 120, 141, 180, kCandEdge | 2);  // crosses it: in neither gap
    ASSERT_EQ(dropVerticalInGaps(&v.m, &page.info, &h.m, nullptr, 0, &p), 0);
    EXPECT_FALSE(v.Has(100, 60, 101, 89));
    EXPECT_FALSE(v.Has(120, 200, 121, 229));
    EXPECT_TRUE(v.Has(140, 120, 141, 180));
    EXPECT_TRUE(h.Has(10, 150, 290, 151));  // the horizontal list is not touched
}

// A horizontal candidate 5 rows thick whose row scores are given (2 a pixel
// of its own), x 10 .. 10 + length - 1 a row; ink: its pixels black in the page.
struct NeckCase {
    int lengths[5];
    int rows;
    bool ink;
    int parts;
};

TEST(CandidateSplit, AValleySplitsUnlessInkAndSimilarPartsHoldItTogether) {
    const NeckCase cases[] = {
        {{5, 5, 1, 5, 5}, 5, false, 2},   // scores 10, 10, 2, 10, 10, ink ratio 0: split
        {{5, 5, 1, 5, 5}, 5, true, 1},    // inked, parts of one length, valley shorter than 5: whole
        {{5, 5, 1, 10, 10}, 5, true, 2},  // inked, but the parts' lengths differ by more than 10/7
        {{5, 5, 1, 5, 0}, 4, false, 1},   // four positions thick: never split
    };
    for (const NeckCase& c : cases) {
        BinPage page(40, 20);
        CandList list(40, 20);
        const int32_t label = 1;
        for (int r = 0; r < c.rows; ++r)
            for (int x = 10; x < 10 + c.lengths[r]; ++x) {
                ASSERT_EQ(EkLabelSetPixel(EkCell(&list.m, x, 5 + r), label, &list.m, x, 5 + r, kCandInk | 1, 0), 0);
                if (c.ink) page.Black(x, 5 + r, x, 5 + r);
            }
        ASSERT_EQ(splitCandidates(&page.info, &list.m, 1), 0);
        int live = 0;
        for (int32_t i = 0; i < list.m.count; ++i) live += list.m.table[i].link > 0;
        EXPECT_EQ(live, c.parts) << c.lengths[4] << " ink " << c.ink << " rows " << c.rows;
        if (c.parts == 2) {
            EXPECT_EQ(list.m.table[0].y1, 6);  // the first part ends before the valley
            EXPECT_EQ(list.m.table[1].y0, 7);  // the second starts on it
        }
    }
}

TEST(CandidateSplit, ThickEdgeRuleOnlyForCandidatesUpToTwiceLongLineLen) {
    const KeisenParam p = ParamAt(200);  // longLineLen 100, edgeBand 12
    BinPage page(400, 200);
    CandList list(400, 200);
    list.Box(10, 10, 159, 25, kCandEdge | 1);   // 150 long, 16 thick: (2 * 150) / 100 + 12 = 15 < 16
    list.Box(10, 40, 159, 43, kCandEdge | 1);   // 150 long, 4 thick: passes
    list.Box(10, 60, 219, 99, kCandEdge | 1);   // 210 long: not tested
    list.Box(10, 120, 159, 135, kCandInk | 1);  // an ink candidate: not an edge one
    dropThickEdges(&list.m, &page.info, &p, 1);
    EXPECT_FALSE(list.Has(10, 10, 159, 25));
    EXPECT_TRUE(list.Has(10, 40, 159, 43));
    EXPECT_TRUE(list.Has(10, 60, 219, 99));
    EXPECT_TRUE(list.Has(10, 120, 159, 135));
}

// A horizontal candidate x 10..389 on rows 100..101 cut by vertical candidates.
struct CutRun {
    CandList h{400, 300}, v{400, 300};
    CellLineList out{};
    CutRun() {
        h.Box(10, 100, 389, 101, kCandInk | 1);
        out.candidates = &h.m;
    }
    int Cut() {
        const KeisenParam p = ParamAt(200);  // maxLineThick 30, gapTol 25, crossTol 4
        return cutCandidateAtCrossings(&h.m.table[0], &v.m, v.m.count, &out, &p, 1);
    }
    ~CutRun() { freeCellLineList(&out); }
};

TEST(CellLines, ACutAtKCrossingsGivesKPlusOneLinkedPieces) {
    const struct {
        std::vector<int> crossings;  // columns of 110-long vertical candidates over rows 50..160
        std::vector<int> cuts;
    } cases[] = {
        {{}, {}},
        {{200}, {200}},
        {{100, 200, 300}, {100, 200, 300}},
        {{30, 200}, {200}},   // 20 from the start: no cut, but it counts as a long crossing
        {{200, 370}, {200}},  // 19 from the end
    };
    for (const auto& c : cases) {
        CutRun run;
        for (int x : c.crossings) run.v.Box(x, 50, x + 1, 160, kCandInk | 2);
        ASSERT_EQ(run.Cut(), 0);
        ASSERT_EQ(run.out.count, static_cast<int>(c.cuts.size()) + 1) << c.crossings.size();
        for (int i = 0; i < run.out.count; ++i) {
            const CellLine& l = run.out.items[i];
            EXPECT_EQ(l.candidate, 1);
            EXPECT_EQ(l.x0, i == 0 ? 10 : c.cuts[i - 1]);
            EXPECT_EQ(l.x1, i == run.out.count - 1 ? 389 : c.cuts[i]);
            if (i > 0) {
                EXPECT_EQ(l.startCross, c.cuts[i - 1]);
            }
            if (i < run.out.count - 1) {
                EXPECT_EQ(l.endCross, c.cuts[i]);
            }
            EXPECT_EQ(l.wholeCandidate, c.cuts.empty() ? 1 : 0);
            // Only a piece before which at most one long crossing was seen has few crossings.
            if (c.crossings.size() == 2 && c.crossings[0] == 30) {
                EXPECT_EQ(l.fewCrossings, 0);
            }
        }
    }
}

TEST(CellLines, AShortCandidateNeedsACornerNeighbour) {
    for (bool corner : {false, true}) {
        CandList h(200, 200), v(200, 200);
        h.Box(10, 100, 29, 101, kCandInk | 1);  // 20 long: below maxLineThick
        if (corner) v.Box(5, 40, 6, 95, kCandInk | 2);  // stops 5 above its start
        CellLineList out{};
        out.candidates = &h.m;
        const KeisenParam p = ParamAt(200);
        ASSERT_EQ(cutCandidateAtCrossings(&h.m.table[0], &v.m, v.m.count, &out, &p, 1), 0);
        ASSERT_EQ(out.count, corner ? 1 : 0);
        if (corner) {
            EXPECT_EQ(out.items[0].startSideA, 1);
            EXPECT_EQ(out.items[0].startLinked, 1);
        }
        freeCellLineList(&out);
    }
}

TEST(CellLines, TidyingJoinsCompatiblePiecesAndRoundsThickness) {
    const KeisenParam p = ParamAt(200);
    const auto piece = [](int candidate, int x0, int x1, int y, int type, double thickness) {
        CellLine l{};
        l.candidate = candidate;
        l.x0 = l.startX = x0, l.x1 = l.endX = x1;
        l.y0 = y - 1, l.y1 = y + 1, l.startY = l.endY = y;
        l.type = l.secondType = type;
        l.thickness = thickness;
        l.direction = 1;
        l.startCross = l.endCross = -1;
        return l;
    };
    const struct {
        int typeA, typeB, candidateB;
        int count;
    } cases[] = {{1, 1, 1, 1}, {1, 3, 1, 2}, {1, 1, 2, 2}};
    for (const auto& c : cases) {
        CellLineList list{};
        CellLine a = piece(1, 10, 200, 100, c.typeA, 2.5), b = piece(c.candidateB, 200, 389, 100, c.typeB, 2.5);
        a.endCross = a.endLinked = 200;
        b.startCross = b.startLinked = 200;
        a.endLinked = b.startLinked = 1;
        CellLine dropped = piece(-1, 10, 389, 250, 1, 2.0);
        ASSERT_EQ(appendCellLine(&list, &a), 0);
        ASSERT_EQ(appendCellLine(&list, &dropped), 0);
        ASSERT_EQ(appendCellLine(&list, &b), 0);
        tidyCellLines(&p, &list, 1);
        EXPECT_EQ(list.count, c.count) << c.typeA << c.typeB << c.candidateB;
        for (int i = 0; i < list.count; ++i) EXPECT_EQ(list.items[i].thickness, 3.0);
        if (c.count == 1) {
            EXPECT_EQ(list.items[0].x1, 389);
        }
        freeCellLineList(&list);
    }
    // 2.4 becomes 2; a record below 0.5 still keeps a thickness of 1.
    CellLineList list{};
    CellLine thin = piece(1, 10, 200, 100, 1, 2.4), hair = piece(2, 10, 200, 200, 1, 0.3);
    ASSERT_EQ(appendCellLine(&list, &thin), 0);
    ASSERT_EQ(appendCellLine(&list, &hair), 0);
    tidyCellLines(&p, &list, 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.items[0].thickness, 2.0);
    EXPECT_EQ(list.items[1].thickness, 1.0);
    freeCellLineList(&list);
}

// A grid of 4 x 3 slots (columns at x 0, 100, .., 400, rows at y 0, .., 300)
// whose cells are given by their slot rectangles; the records are allocated
// as the cell extraction does, so that the grid release frees them.
struct SlotGrid {
    GridInfo g{};
    std::vector<TableCell> cells;
    struct Rect {
        int c0, r0, c1, r1;  // inclusive slots
    };
    explicit SlotGrid(const std::vector<Rect>& rects) : cells(rects.size()) {
        const auto alloc = [](size_t n, size_t size) { return tracked_calloc(n, size, "stagetest", __LINE__); };
        g.columnCount = 5, g.rowCount = 4;
        g.columnX = static_cast<int32_t*>(alloc(5, sizeof(int32_t)));
        g.rowY = static_cast<int32_t*>(alloc(4, sizeof(int32_t)));
        for (int i = 0; i < 5; ++i) g.columnX[i] = 100 * i;
        for (int i = 0; i < 4; ++i) g.rowY[i] = 100 * i;
        g.vLineCount = 5, g.hLineCount = 4;
        g.vLines = static_cast<GridLine*>(alloc(5, sizeof(GridLine)));
        g.hLines = static_cast<GridLine*>(alloc(4, sizeof(GridLine)));
        g.cellCount = static_cast<int32_t>(rects.size());
        g.cells = static_cast<GridCell*>(alloc(rects.size(), sizeof(GridCell)));
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            GridCell& c = g.cells[i];
            c.column = r.c0, c.row = r.r0, c.columnSpan = r.c1 - r.c0 + 1, c.rowSpan = r.r1 - r.r0 + 1;
            c.leftLine = r.c0, c.rightLine = r.c1 + 1, c.topLine = r.r0, c.bottomLine = r.r1 + 1;
            c.cornerCount = 4;
            c.corners = static_cast<GridPoint*>(alloc(4, sizeof(GridPoint)));
            c.corners[0] = {r.c0, r.r0}, c.corners[1] = {r.c1 + 1, r.r0};
            c.corners[2] = {r.c1 + 1, r.r1 + 1}, c.corners[3] = {r.c0, r.r1 + 1};
            c.slotCount = c.columnSpan * c.rowSpan;
            c.slots = static_cast<GridPoint*>(alloc(static_cast<size_t>(c.slotCount), sizeof(GridPoint)));
            int k = 0;
            for (int col = r.c0; col <= r.c1; ++col)
                for (int row = r.r0; row <= r.r1; ++row) c.slots[k++] = {col, row};
            TableCell& t = cells[i];
            t.x0 = static_cast<uint16_t>(100 * r.c0), t.x1 = static_cast<uint16_t>(100 * (r.c1 + 1));
            t.y0 = static_cast<uint16_t>(100 * r.r0), t.y1 = static_cast<uint16_t>(100 * (r.r1 + 1));
        }
    }
    ~SlotGrid() {
        for (TableCell& t : cells) tracked_free(t.parts, "stagetest", __LINE__);
        releaseGridInfo(&g);
    }
};

TEST(GridLevels, ACellOverTwoCellsOfTheLevelBelowEndsOneLevelLower) {
    // Cells A and B over all rows own slots alone: level 0. The inner cell of the middle row
    // shares no bounding line with them; the first pass gives it level 1.
    const struct {
        SlotGrid::Rect a, b, inner;
        int level, parent;
    } cases[] = {
        {{0, 0, 1, 2}, {2, 0, 3, 2}, {1, 1, 2, 1}, 0, -1},  // over A and B: one level lower, no parent
        {{0, 0, 2, 2}, {3, 0, 3, 2}, {1, 1, 1, 1}, 1, 0},   // inside A only: level 1 with A as its parent
        {{0, 0, 0, 2}, {1, 0, 3, 2}, {2, 1, 2, 1}, 1, 1},   // inside B only
    };
    for (const auto& c : cases) {
        SlotGrid grid({c.a, c.b, c.inner});
        ASSERT_EQ(buildGridInfo(&grid.g, 3, grid.cells.data()), 0);
        EXPECT_EQ(grid.g.cells[0].level, 0);
        EXPECT_EQ(grid.g.cells[1].level, 0);
        EXPECT_EQ(grid.g.cells[2].firstLevel, 1) << c.inner.c0 << c.inner.c1;
        EXPECT_EQ(grid.g.cells[2].level, c.level) << c.inner.c0 << c.inner.c1;
        EXPECT_EQ(grid.g.cells[2].parent, c.parent) << c.inner.c0 << c.inner.c1;
    }
}

// The folder of the table library, which holds the threads library beside it.
std::string OcrBinFolder() {
    const std::string lib = TABLEOCR_TEST_LIBRARY;
    return lib.substr(0, lib.rfind('/'));
}

struct BandProbe {
    BandHead head;
    std::thread::id* ids;
    int* seen;
};

void* ProbeBand(void* p) {
    auto* a = static_cast<BandProbe*>(p);
    if (const int rc = passBandGate(&a->head)) return bandResult(rc);
    a->ids[a->head.band] = std::this_thread::get_id();
    a->seen[a->head.band] = a->head.workers;
    return bandResult(0);
}

TEST(WorkerBands, ThreadsStartWithTheLibraryAndTheCallerWorksAloneWithout) {
    ASSERT_FALSE(dyn_pthread_available());
    SetTableEnableThread(4);
    std::thread::id ids[4];
    int seen[4] = {};
    BandProbe proto{{0, 0, nullptr}, ids, seen};
    // Without the library: one band, run by the calling thread.
    ASSERT_EQ(bandWorkerCount(), 1);
    ASSERT_EQ(runWorkerBands(&proto, sizeof(proto), ProbeBand, bandWorkerCount()), 0);
    EXPECT_EQ(ids[0], std::this_thread::get_id());
    EXPECT_EQ(seen[0], 1);
    // With it: four bands on four threads, the last one the caller's, each told the count.
    ASSERT_EQ(dyn_pthread_load(OcrBinFolder().c_str()), 1);
    ASSERT_EQ(bandWorkerCount(), 4);
    ASSERT_EQ(runWorkerBands(&proto, sizeof(proto), ProbeBand, bandWorkerCount()), 0);
    EXPECT_EQ(std::set<std::thread::id>(ids, ids + 4).size(), 4u);
    EXPECT_EQ(ids[3], std::this_thread::get_id());
    for (int s : seen) EXPECT_EQ(s, 4);
    dyn_pthread_unload();
    SetTableEnableThread(0);
    EXPECT_FALSE(dyn_pthread_available());
}

TEST(FlatCheck, FourWorkersCheckEveryCandidateOfTheRangeOnce) {
    // Twelve horizontal ink candidates; every second one is a drawn dark line, the others lie
    // on plain paper. Entries 1..10 are checked: 10 / 4 + 1 = 3 a worker, the last worker 1.
    Page page(200, 200, 230);
    for (int i = 0; i < 12; i += 2) page.Dark(20, 10 + 15 * i, 170, 12 + 15 * i, 30);
    ASSERT_EQ(page.Build(), 0);
    const KeisenParam p = ParamAt(200);
    std::vector<std::vector<EkLabelRec>> results;
    ASSERT_EQ(dyn_pthread_load(OcrBinFolder().c_str()), 1);
    for (int workers : {0, 4}) {
        SetTableEnableThread(workers);
        CandList list(200, 200);
        for (int i = 0; i < 12; ++i) list.Box(20, 10 + 15 * i, 170, 12 + 15 * i, kCandInk | 1);
        ASSERT_EQ(checkFlatCandidates(1, &page.info, &list.m, 10, &p, 1, kCandInk), 0);
        results.emplace_back(list.m.table, list.m.table + list.m.count);
    }
    dyn_pthread_unload();
    SetTableEnableThread(0);
    ASSERT_EQ(results[0].size(), 12u);
    int rejected = 0;
    for (size_t i = 0; i < 12; ++i) {
        const EkLabelRec &one = results[0][i], &four = results[1][i];
        EXPECT_EQ(four.link, one.link) << i;
        EXPECT_EQ(four.x0, one.x0) << i;
        EXPECT_EQ(four.x1, one.x1) << i;
        EXPECT_EQ(four.y0, one.y0) << i;
        EXPECT_EQ(four.y1, one.y1) << i;
        rejected += one.link == -2;
    }
    EXPECT_EQ(results[0][0].link, 1);    // before the range
    EXPECT_EQ(results[0][11].link, 12);  // after it
    EXPECT_EQ(rejected, 5);  // the five on plain paper, entry 9 (the last worker's) among them
    EXPECT_EQ(results[1][9].link, -2);
}

// The line flags and source-page labels of a page, as the character eraser makes them.
struct FlagRun {
    std::vector<uint8_t> flags;
    EkLabelMap labels{};
    int Make(Page& page) {
        flags.assign(static_cast<size_t>(page.info.grayStride) * page.h, 0);
        const KeisenParam p = ParamAt(page.dpi);
        const EkRect r{1, 1, page.w - 2, page.h - 2};
        return makeLineFlagMap(page.bits.data(), page.w, page.h, &r, flags.data(), &labels, &p);
    }
    uint8_t At(const Page& page, int x, int y) const { return flags[static_cast<size_t>(page.info.grayStride) * y + x]; }
    ~FlagRun() { EkLabelFree(&labels); }
};

TEST(EraseChar, LongRunsAreFlaggedAndShortOnesAreNot) {
    const struct {
        int length;
        bool marked;
    } cases[] = {{60, true}, {20, false}};  // eraseRunLen 50 at 200 dpi
    for (const auto& c : cases) {
        Page page(120, 40, 230);
        page.Dark(20, 20, 20 + c.length - 1, 20, 20);
        ASSERT_EQ(page.Build(), 0);
        FlagRun run;
        ASSERT_EQ(run.Make(page), 0);
        // The rows above, on and below a long rule form runs (its neighbouring white rows
        // included through the one-pixel gaps), all flagged inside; two rows off nothing is.
        for (int y : {19, 20, 21}) EXPECT_EQ((run.At(page, 40, y) & kFlagHInside) != 0, c.marked) << c.length << " " << y;
        EXPECT_EQ(run.At(page, 40, 17) & (kFlagHInside | kFlagHEdge), 0);
        EXPECT_EQ(run.At(page, 40, 20) & kFlagVInside, 0);
    }
}

TEST(Tensen, ChainsOfRegularDotsBecomeDottedLines) {
    // Black dots 2 x 2 on row 30 of a light page at 200 dpi (dotGap 12, dotMinCount 3).
    const struct {
        int count, pitch;
        bool someLong;  // every third dot 6 long instead of 2
        int lines, confidence;
    } cases[] = {
        {2, 12, false, 0, 0},    // two dots are no chain
        {3, 12, false, 1, 100},  // every pitch and length agrees
        {10, 12, false, 1, 100},  // P - D = 10, not above 5 D
        {10, 14, false, 0, 0},   // P - D = 12 > 10
        // Mean length 3: the four long dots are outliers, irregularity 2 * 4 * 100 / (11 + 24) = 22.
        {12, 12, true, 1, 97},
    };
    for (const auto& c : cases) {
        Page page(240, 60, 230);
        int last = 0;
        for (int i = 0; i < c.count; ++i) {
            const int x = 40 + c.pitch * i, len = c.someLong && i % 3 == 2 ? 6 : 2;
            page.Dark(x, 30, x + len - 1, 31, 20);
            last = x + len - 1;
        }
        ASSERT_EQ(page.Build(), 0);
        FlagRun run;
        ASSERT_EQ(run.Make(page), 0);
        const KeisenParam p = ParamAt(200);
        const KeisenArea area{};
        int hCount = 0, vCount = 0;
        KeisenLine *h = nullptr, *v = nullptr;
        ASSERT_EQ(extractTensen(&page.info, &run.labels, &hCount, &h, &vCount, &v, &area, run.flags.data(), &p), 0);
        EXPECT_EQ(hCount, c.lines) << c.count << " dots at " << c.pitch;
        EXPECT_EQ(vCount, 0);
        if (hCount == 1) {
            EXPECT_EQ(h[0].x0, 40);
            EXPECT_EQ(h[0].x1, last);
            EXPECT_EQ(h[0].kind, kKeisenDotted);
            EXPECT_EQ(h[0].confidence, c.confidence) << c.count;
            EXPECT_EQ(h[0].thickness, 1);
        }
        tracked_free(h, "stagetest", __LINE__);
        tracked_free(v, "stagetest", __LINE__);
    }
}

TEST(CandidateMerge, CollinearPiecesJoinAndAnEdgeJustUnderALongLineIsRejected) {
    const KeisenParam p = ParamAt(200);  // nearDist 2, maxLineThick 30
    // Pieces x 0..99 and 101..300 on the same rows join (they touch within two pixels).
    {
        CandList list(400, 100);
        list.Box(0, 50, 99, 51, kCandInk | 1);
        list.Box(101, 50, 300, 51, kCandInk | 1);
        mergeCollinear(&list.m, &p, kCandInk, 1);
        EXPECT_TRUE(list.Has(0, 50, 300, 51));
    }
    // A 30-long edge piece under a 300-long ink candidate: one row under it is rejected
    // (2 * 29 < 299); two rows under (nearDist away) it is merged instead.
    const struct {
        int row;
        int pixels;
    } cases[] = {{52, 600}, {53, 630}};
    for (const auto& c : cases) {
        CandList list(400, 100);
        list.Box(0, 50, 299, 51, kCandInk | 1);
        list.Box(100, c.row, 129, c.row, kCandEdge | 1);
        mergeCollinear(&list.m, &p, 0, 1);
        ASSERT_EQ(list.m.count, 1) << c.row;
        EXPECT_TRUE(list.Has(0, 50, 299, 51)) << c.row;
        EXPECT_EQ(list.m.table[0].pixels, c.pixels) << c.row;
    }
}

TEST(EraseChar, TinyComponentsAreNoCharactersAndNarrowOnesEndThin) {
    // On a white page at 200 dpi (charMinPixels 3, thinMax 5): a 3-pixel speck and glyph-like
    // blots 20 tall: a solid core with teeth on all four sides, so that the border lines
    // change colour often. 6 wide is thin (at most thinMax + 1), 7 wide a character.
    Bits b(80, 40);
    b.Set(5, 5), b.Set(6, 5), b.Set(6, 6);
    const auto glyph = [&](int x0, int w) {
        const int h = 20, y0 = 10;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool coreX = x >= 2 && x <= w - 3, coreY = y >= 2 && y <= h - 3;
                const bool tooth = (coreX && !coreY && (x - 2) % 4 < 2) || (coreY && !coreX && (y - 2) % 4 < 2);
                if ((coreX && coreY) || tooth) b.Set(x0 + x, y0 + y);
            }
    };
    glyph(20, 6);
    glyph(40, 7);
    EkLabelMap m{};
    ASSERT_EQ(EkLabelImage(&m, b.w, b.h, b.px.data(), b.stride, nullptr, nullptr, 0, 0, 1, 0), 0);
    const KeisenParam p = ParamAt(200);
    classifyCharComponents(&m, b.px.data(), b.stride, &p);
    EXPECT_EQ(EkEntry(&m, *EkCell(&m, 5, 5))->value, kClassOther | 1);
    EXPECT_EQ(EkEntry(&m, *EkCell(&m, 22, 12))->value, kClassThin | 1);
    EXPECT_EQ(EkEntry(&m, *EkCell(&m, 42, 12))->value, kClassChar | 1);
    EkLabelFree(&m);
}

TEST(CellLineMeasure, TypeCentreAndThicknessFromThePage) {
    // Horizontal cell lines on a light page at 200 dpi (pieceLen 40); drawn: rows 48..50 dark.
    const struct {
        int x1;
        bool drawn, whole;
        int type;
    } cases[] = {
        {179, true, true, kCellSolid},
        {49, true, false, kCellSolid},     // shorter than a piece: one piece
        {179, false, true, kCellNoLine},   // nothing there, over the whole candidate
        {179, false, false, kCellUndecided},  // nothing there on a part of one: no fall-back to the earlier type
    };
    for (const auto& c : cases) {
        Page page(200, 100, 230);
        if (c.drawn) page.Dark(20, 48, c.x1, 50, 30);
        ASSERT_EQ(page.Build(), 0);
        CellLine l{};
        l.candidate = 1;
        l.x0 = l.startX = 20, l.x1 = l.endX = c.x1;
        l.y0 = 47, l.y1 = 51, l.startY = l.endY = 49;
        l.type = l.secondType = kCellSolid;
        l.direction = 1;
        l.wholeCandidate = c.whole;
        l.startCross = l.endCross = -1;
        CellLineList list{nullptr, 0, nullptr, 0};
        ASSERT_EQ(appendCellLine(&list, &l), 0);
        std::vector<uint8_t> band(static_cast<size_t>(page.info.bitStride) * page.h, 0);
        const KeisenArea area{};
        const KeisenParam p = ParamAt(200);
        measureCellLines(band.data(), &area, &list, &page.info, &p, 1);
        const CellLine& m = list.items[0];
        EXPECT_EQ(m.type, c.type) << c.x1 << c.drawn << c.whole;
        if (c.drawn) {
            EXPECT_EQ(m.startY, 49);
            EXPECT_NEAR(m.thickness, 3.0, 1.0);
            EXPECT_EQ(m.x0, 20);  // the box is not changed
        }
        freeCellLineList(&list);
    }
}

TEST(CellLineMeasure, APieceOfTheSameCandidateMovesAtMostThickTolFromThePrevious) {
    // Two pieces of a horizontal line: x 20..99 drawn on rows 48..50, x 100..179 on rows 58..60.
    for (int secondCandidate : {1, 2}) {
        Page page(200, 100, 230);
        page.Dark(20, 48, 99, 50, 30);
        page.Dark(100, 58, 179, 60, 30);
        ASSERT_EQ(page.Build(), 0);
        CellLineList list{nullptr, 0, nullptr, 0};
        for (int i = 0; i < 2; ++i) {
            CellLine l{};
            l.candidate = i == 0 ? 1 : secondCandidate;
            l.x0 = l.startX = i == 0 ? 20 : 100, l.x1 = l.endX = i == 0 ? 99 : 179;
            l.y0 = i == 0 ? 47 : 55, l.y1 = i == 0 ? 51 : 63;
            l.startY = l.endY = (l.y0 + l.y1) / 2;
            l.type = l.secondType = kCellSolid;
            l.direction = 1;
            l.startCross = l.endCross = -1;
            ASSERT_EQ(appendCellLine(&list, &l), 0);
        }
        std::vector<uint8_t> band(static_cast<size_t>(page.info.bitStride) * page.h, 0);
        const KeisenArea area{};
        const KeisenParam p = ParamAt(200);  // thickTol 3
        measureCellLines(band.data(), &area, &list, &page.info, &p, 1);
        EXPECT_EQ(list.items[0].startY, 49);
        EXPECT_EQ(list.items[1].startY, secondCandidate == 1 ? 52 : 59);
        freeCellLineList(&list);
    }
}

TEST(CellLineMeasure, ACornerStartWhoseTraceFailsLosesItsSideFlags) {
    // A line on rows 48..50 whose start is marked as a corner with a vertical line at x 30..31
    // above it; the pixels reach that line only when the line is drawn from x 30.
    for (int drawnFrom : {30, 40}) {
        Page page(200, 100, 230);
        page.Dark(30, 0, 31, 50, 30);
        page.Dark(drawnFrom, 48, 179, 50, 30);
        ASSERT_EQ(page.Build(), 0);
        CellLine l{};
        l.candidate = 1;
        l.x0 = l.startX = 40, l.x1 = l.endX = 179;
        l.y0 = 48, l.y1 = 50, l.startY = l.endY = 49;
        l.direction = 1;
        l.startSideA = l.startLinked = 1;
        l.startCross = 31;
        l.endCross = -1;
        checkEndLinks(&l, &page.info, 25, 1);
        const int kept = drawnFrom == 30;
        EXPECT_EQ(l.startSideA, kept);
        EXPECT_EQ(l.startSideB, 0);
        EXPECT_EQ(l.startLinked, kept);
    }
}

TEST(FlatCheck, AJaggedProfileKeepsAnEdgeCandidateButNotAnInkOne) {
    // A dark band whose rows jump by 6 every 3 columns: no side has a long flat stretch.
    Page page(200, 60, 230);
    for (int x = 20; x < 180; x += 3) {
        const int y = (x / 3) % 2 ? 24 : 30;
        page.Dark(x, y, x + 2, y + 3, 30);
    }
    ASSERT_EQ(page.Build(), 0);
    const KeisenParam p = ParamAt(200);
    SetTableEnableThread(0);
    for (int32_t kind : {kCandEdge | 1, kCandInk | 1}) {
        CandList list(200, 60);
        list.Box(20, 24, 179, 33, kind);
        ASSERT_EQ(checkFlatCandidates(0, &page.info, &list.m, 1, &p, 1, kind & kCandClass), 0);
        if (kind & kCandEdge) {
            EXPECT_TRUE(list.Has(20, 24, 179, 33));  // left as it was
        } else {
            EXPECT_EQ(list.m.table[0].link, -2);  // not flat
        }
    }
}

TEST(Tensen, ABlackSinglePixelIsNeverADot) {
    // At 100 dpi dotMinLen is 1: a row of black dots 2 long makes a line, one of single pixels none.
    for (int len : {2, 1}) {
        Page page(160, 40, 230);
        page.dpi = 100;
        for (int i = 0; i < 10; ++i) page.Dark(20 + 5 * i, 20, 19 + len + 5 * i, 20, 20);
        ASSERT_EQ(page.Build(), 0);
        FlagRun run;
        ASSERT_EQ(run.Make(page), 0);
        const KeisenParam p = ParamAt(100);
        const KeisenArea area{};
        int hCount = 0, vCount = 0;
        KeisenLine *h = nullptr, *v = nullptr;
        ASSERT_EQ(extractTensen(&page.info, &run.labels, &hCount, &h, &vCount, &v, &area, run.flags.data(), &p), 0);
        EXPECT_EQ(hCount, len == 2 ? 1 : 0) << len;
        EXPECT_EQ(vCount, 0);
        tracked_free(h, "stagetest", __LINE__);
        tracked_free(v, "stagetest", __LINE__);
    }
}

// A grey page of noise with darker strokes and flat paper, the same in every run.
void NoisyPage(Page& page, unsigned seed) {
    unsigned state = seed;
    const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
    const int gs = (page.w + 3) / 4 * 4;
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x) {
            // Paper on the left third, faint noise in the middle one, strong noise and
            // now and then a dark speck on the right.
            const unsigned r = next();
            uint8_t v = x < page.w / 3 ? 255 : x < 2 * page.w / 3 ? static_cast<uint8_t>(252 + r % 4) : static_cast<uint8_t>(200 + r % 56);
            if (x >= 2 * page.w / 3 && r % 23 == 0) v = static_cast<uint8_t>(r % 60);
            page.grey[static_cast<size_t>(gs) * y + x] = v;
            std::memset(&page.colour[static_cast<size_t>((3 * page.w + 3) / 4 * 4) * y + 3 * x], v, 3);
        }
    page.Dark(4, 30, page.w - 5, 32, 20);
    page.Dark(page.w / 2, 3, page.w / 2 + 1, page.h - 4, 60);
}

TEST(ImageAnalysis, EveryLocalThresholdFollowsTheBlockOrTheCrossFormula) {
    // The widened rectangle runs to the page's last columns, where a block
    // reaches the end of the grey rows; both weights (k 0 gives the mean).
    for (const double weight : {-0.1, 0.0, -0.5}) {
        Page page(83, 61, 255);
        NoisyPage(page, 7);
        HrImageParam p{200, weight, 5, 10};
        ASSERT_EQ(makeHrImageInfo(&page.info, page.w, page.h, nullptr, page.colour.data(), page.grey.data(),
                                  page.bits.data(), &p),
                  0);
        const HrImageInfo& info = page.info;
        const int gs = info.grayStride, k64 = static_cast<int>(weight * 64.0);
        int blocks = 0, crosses = 0, flat = 0;
        for (int y = 2; y <= info.height - 3; ++y)
            for (int x = 2; x <= info.width - 3; ++x) {
                int t, mean, dev, contrast;
                const uint8_t* g = info.grayImage + static_cast<size_t>(gs) * y + x;
                if (info.sobelInfo[static_cast<size_t>(info.width) * y + x].magnitude > info.sobelOtsu / 2 ||
                    info.halfSobelInfo[static_cast<size_t>(info.halfWidth) * (y / 2) + x / 2].magnitude >
                        static_cast<uint16_t>(info.halfSobelOtsu / 2)) {
                    ASSERT_TRUE(calcBlockThresholdContrast(5, g - 2 - 2 * gs, gs, 5, k64, &t, &mean, &dev, &contrast));
                    ++blocks;
                } else {
                    calcCrossNiblack(g, 2, 2 * gs, k64, &t, &mean, &dev, &contrast);
                    ++crosses;
                    flat += g[-2] == g[0] && g[2] == g[0] && g[-2 * gs] == g[0] && g[2 * gs] == g[0];
                }
                const NiblackInfo& n = info.niblackInfo[static_cast<size_t>(info.width) * y + x];
                ASSERT_EQ(n.mean, mean) << x << "," << y;
                ASSERT_EQ(n.deviation, dev) << x << "," << y;
                ASSERT_EQ(n.threshold, t >= 255 || t < 0 ? 255 : t) << x << "," << y;
                ASSERT_EQ(n.contrast, std::min(255, contrast)) << x << "," << y;
            }
        EXPECT_GT(blocks, 100);
        EXPECT_GT(flat, 100);
        EXPECT_GT(crosses, flat);
        freeHrImageInfo(&page.info);
    }
}

TEST(WorkImages, HalvingCountsEveryBlockOfANoisyImage) {
    // Odd and even widths: the last output column of an odd width has one source column.
    for (const int w : {61, 64}) {
        Bits b(w, 9);
        unsigned state = 3;
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < w; ++x)
                if (((state = state * 1103515245u + 12345u) >> 16) % 3 == 0) b.Set(x, y);
        const int ow = (w + 1) / 2, oh = 5;
        std::vector<uint8_t> bits(static_cast<size_t>((ow + 7) / 8) * oh, 0xFF), colour(static_cast<size_t>((3 * ow + 3) / 4 * 4) * oh);
        WorkImageHeader h{};
        reduceBits(b.px.data(), w, b.h, bits.data(), ow, oh, 2);
        reduceBitsToColour(b.px.data(), w, b.h, &h, colour.data(), ow, oh, 2, 1);
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                int black = 0, n = 0;
                for (int yy = 2 * y; yy < std::min(b.h, 2 * y + 2); ++yy)
                    for (int xx = 2 * x; xx < std::min(w, 2 * x + 2); ++xx) black += b.Get(xx, yy), ++n;
                EXPECT_EQ(colour[static_cast<size_t>((3 * ow + 3) / 4 * 4) * y + 3 * x], (n - black) * 255 / n) << w << " " << x << "," << y;
                // The last row of an odd height is left white by the one-bit halving.
                const bool set = (bits[static_cast<size_t>((ow + 7) / 8) * y + x / 8] >> (7 - x % 8)) & 1;
                EXPECT_EQ(set, 2 * y < b.h - 1 && 2 * black >= n) << w << " " << x << "," << y;
            }
    }
}

TEST(EkLabel, FourConnectedLabelsAreTheComponentsInScanOrder) {
    // Noise of both colours; each component against a flood fill: its label
    // in the order of its first pixel, its value, box and count, the isolated
    // pixels left out when asked.
    Bits b(70, 45);
    unsigned state = 11;
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            if (((state = state * 1103515245u + 12345u) >> 16) % 5 < 2) b.Set(x, y);
    for (int dropIsolated : {0, 1}) {
        EkLabelMap m{};
        ASSERT_EQ(EkLabelImage(&m, b.w, b.h, b.px.data(), b.stride, nullptr, nullptr, 0, 0, 1, dropIsolated), 0);
        const auto in = [&](int x, int y) { return x >= 1 && y >= 1 && x <= b.w - 2 && y <= b.h - 2; };
        const auto isolated = [&](int x, int y) {
            const bool v = b.Get(x, y);
            return b.Get(x - 1, y) != v && b.Get(x + 1, y) != v && b.Get(x, y - 1) != v && b.Get(x, y + 1) != v;
        };
        std::vector<int32_t> ref(static_cast<size_t>(b.w) * b.h, -1);
        std::vector<EkLabelRec> entries;
        for (int y = 1; y <= b.h - 2; ++y)
            for (int x = 1; x <= b.w - 2; ++x)
                if (!(dropIsolated && isolated(x, y))) ref[static_cast<size_t>(b.w) * y + x] = 0;
        for (int y = 1; y <= b.h - 2; ++y)
            for (int x = 1; x <= b.w - 2; ++x) {
                if (ref[static_cast<size_t>(b.w) * y + x] != 0) continue;
                const int32_t label = static_cast<int32_t>(entries.size()) + 1;
                const bool v = b.Get(x, y);
                EkLabelRec e{label, v, x, y, x, y, 0};
                std::vector<std::pair<int, int>> stack{{x, y}};
                ref[static_cast<size_t>(b.w) * y + x] = label;
                while (!stack.empty()) {
                    const auto [cx, cy] = stack.back();
                    stack.pop_back();
                    ++e.pixels;
                    e.x0 = std::min(e.x0, cx), e.x1 = std::max(e.x1, cx), e.y0 = std::min(e.y0, cy), e.y1 = std::max(e.y1, cy);
                    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (!in(nx, ny) || b.Get(nx, ny) != v) continue;
                        int32_t& r = ref[static_cast<size_t>(b.w) * ny + nx];
                        if (r != 0) continue;
                        r = label;
                        stack.push_back({nx, ny});
                    }
                }
                entries.push_back(e);
            }
        ASSERT_EQ(m.count, static_cast<int32_t>(entries.size()));
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) ASSERT_EQ(*EkCell(&m, x, y), ref[static_cast<size_t>(b.w) * y + x]) << x << "," << y;
        for (size_t i = 0; i < entries.size(); ++i) {
            const EkLabelRec &e = m.table[i], &r = entries[i];
            EXPECT_EQ(std::vector<int32_t>({e.link, e.value, e.x0, e.y0, e.x1, e.y1, e.pixels}),
                      std::vector<int32_t>({r.link, r.value, r.x0, r.y0, r.x1, r.y1, r.pixels}))
                << i;
        }
        EkLabelFree(&m);
    }
}

TEST(EkLabel, OneRewriteGivesWhatResolveCompactAndSortGive) {
    // Joined chains, a dead label, an entry killed between, and a sort by box.
    const auto make = [](EkLabelMap* m) {
        const EkRect r{0, 0, 29, 9};
        ASSERT_EQ(EkLabelInit(&r, m, 30, 10), 0);
        m->capacity = m->count = 9;
        m->table = static_cast<EkLabelRec*>(tracked_calloc(9, sizeof(EkLabelRec), "stagetest", __LINE__));
        // label: link, box start column (every label owns a 3 x 2 block in column order)
        const int32_t links[9] = {1, 1, 3, 2, 5, -1, 5, 8, 4};
        const int32_t column[9] = {24, 3, 12, 0, 18, 6, 9, 27, 21};
        for (int32_t i = 0; i < 9; ++i) {
            m->table[i] = EkLabelRec{links[i], 5, column[i], 2 + i % 3, column[i] + 2, 3 + i % 3, 6};
            for (int y = 2 + i % 3; y <= 3 + i % 3; ++y)
                for (int x = column[i]; x <= column[i] + 2; ++x) *EkCell(m, x, y) = i + 1;
        }
    };
    const auto killThird = [](EkLabelMap* m, const void*) { m->table[2].link = -1; };
    EkLabelMap a{}, b{};
    make(&a);
    make(&b);
    EkLabelResolve(&a);
    killThird(&a, nullptr);
    EkLabelCompact(&a);
    ASSERT_EQ(EkLabelSort(cmpCandH, &a), 0);
    ASSERT_EQ(EkLabelResolveCompactSort(&b, killThird, nullptr, cmpCandH), 0);
    ASSERT_EQ(a.count, b.count);
    EXPECT_EQ(a.count, 3);  // roots 1, 3 (killed), 5 and 8; the dead label's cells turn 0
    EXPECT_TRUE(std::equal(a.map, a.map + 300, b.map));
    for (int32_t i = 0; i < a.count; ++i)
        EXPECT_EQ(0, std::memcmp(&a.table[i], &b.table[i], sizeof(EkLabelRec))) << i;
    EkLabelFree(&a);
    EkLabelFree(&b);
}

}  // namespace stagetest
