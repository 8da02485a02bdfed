// The GorbCrop engine's punch-hole chain on made-up scan lines and small
// drawn images: hole runs, hole measurement and size outliers, the punch
// patterns, tracking, the merge of holes seen twice, and the covering.
#include "plugins/OnxipDeskewCropping/gorbcrop/EdgePoints.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/HoleMeasurement.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/HoleRuns.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/HoleTracking.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleCovering.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleDetection.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchPattern.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"
#include "plugins/OnxipDeskewCropping/tests/GorbCropPages.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace gorbcrop;
using onxdc_test::SetEngineFor;
using onxdc_test::TestImage;

// One scan line: profile values (grey x 256, or three per index), the
// buffers the run finders need, and its parameter block.
struct ScanLine {
    std::vector<uint32_t> profile, smoothed;
    std::vector<int32_t> gradient, smoothedGradient;
    HoleScanParams params{};

    // The parameter block keeps bare pointers into this object's vectors, so a test may change
    // samples or limits but must not resize a vector.
    ScanLine(std::vector<uint32_t> values, bool colour = false) : profile(std::move(values)) {
        const auto n = static_cast<int32_t>(profile.size() / (colour ? 3 : 1));
        gradient.resize(profile.size());
        smoothed.resize(profile.size());
        smoothedGradient.resize(profile.size());
        // The gradient is taken once, here. A case that changes a profile sample afterwards tests
        // the plateau alone, since the change adds no edge.
        ComputeGradient(gradient.data(), profile.data(), n, colour);
        params.colour = colour ? 1 : 0;
        params.profile = profile.data();
        params.gradient = gradient.data();
        params.length = n;
        params.first = 0;
        params.last = n - 1;
        // Lengths count samples between the two edges. The usual dark run opens at 50 and closes
        // at 119, a length of 69, well inside 30 to 100.
        params.minLength = 30;
        params.maxLength = 100;
        params.scale = 1.0;
        params.smoothed = smoothed.data();
        params.smoothedGradient = smoothedGradient.data();
        params.line = VerticalLine(0);
    }
    HoleRunList Runs() {
        HoleRunList runs;
        FindHoleRuns(&runs, params);
        return runs;
    }
};

// Paper (236) with a dark run of the given level over [50, 120).
std::vector<uint32_t> DarkRun(uint32_t plateau = 8 * 256, int32_t end = 120) {
    // Profile values are grey levels times 256, so paper is 60416 and the default plateau of level
    // 8 is 2048.
    std::vector<uint32_t> p(200, 236 * 256);
    for (int32_t i = 50; i < end; ++i) p[i] = plateau;
    return p;
}

TEST(GorbCropHoleRuns, FindsOnePlateauBetweenStrongEdges) {
    SetEngineFor(300);
    struct Case {
        const char* name;
        std::function<void(ScanLine&)> change;
        size_t runs;
    };
    // Replaces the gradient by two lone spikes, so the strength of the opening edge can be set
    // exactly while the profile stays as it was. On a dark backing the opening edge falls, hence
    // the negative values.
    const auto setEdges = [](ScanLine& s, int32_t open) {
        std::fill(s.gradient.begin(), s.gradient.end(), 0);
        s.gradient[50] = open;
        s.gradient[119] = 20000;
    };
    // Each limit is tried on both sides. An edge must be stronger than 8192, so -8192 fails and
    // -8193 passes. The run's length of 69 is refused by a minimum of 70 but accepted by a maximum
    // of 69, which is therefore inclusive. A plateau sample may reach 16384, which is level 64,
    // but not 16385.
    const Case cases[] = {
        {"a dark run", [](ScanLine&) {}, 1},
        {"an opening edge of exactly 8192 is no edge", [&](ScanLine& s) { setEdges(s, -8192); }, 0},
        {"8193 is", [&](ScanLine& s) { setEdges(s, -8193); }, 1},
        {"one sample shorter than MinHoleLen", [](ScanLine& s) { s.params.minLength = 70; }, 0},
        {"as long as MaxHoleLen", [](ScanLine& s) { s.params.maxLength = 69; }, 1},
        {"a sample of 16384 levels on the plateau", [](ScanLine& s) { s.profile[80] = 16384; }, 1},
        {"one of 16385", [](ScanLine& s) { s.profile[80] = 16385; }, 0},
        {"outside the sampling window", [](ScanLine& s) { s.params.first = s.params.last = -1; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh line, because its change alters the buffers. The plateau already
        // sits at the highest accepted level, 16384, so one more step on a single sample decides
        // the case.
        ScanLine line(DarkRun(16384));
        c.change(line);
        const HoleRunList runs = line.Runs();
        ASSERT_EQ(runs.size(), c.runs);
        if (c.runs == 1) {
            EXPECT_EQ(runs[0].open, 50);
            EXPECT_EQ(runs[0].close, 119);
        }
    }

    // Two dark stretches in one run: refused, though both are dark.
    std::vector<uint32_t> twoSteps = DarkRun();
    // The stretches are 2048 and 10240, both under the 16384 accepted above, so it is the step
    // between them and not their brightness that costs the run.
    for (int32_t i = 85; i < 120; ++i) twoSteps[i] = 40 * 256;
    EXPECT_TRUE(ScanLine(twoSteps).Runs().empty());

    // Two falling edges in a row: the second one opens the run.
    std::vector<uint32_t> stairs = DarkRun();
    // Opened at 40 the run would be 79 long, still within 30 to 100, so the length limits cannot
    // decide this; the asserted opening at 50 shows which edge was taken.
    for (int32_t i = 40; i < 50; ++i) stairs[i] = 120 * 256;
    ScanLine stairLine(stairs);
    const HoleRunList runs = stairLine.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].open, 50);

    // On a light backing the run is light between a rising and a falling
    // edge.
    SetEngineFor(300, true);
    std::vector<uint32_t> light(200, 120 * 256);
    for (int32_t i = 50; i < 120; ++i) light[i] = 250 * 256;
    EXPECT_EQ(ScanLine(light).Runs().size(), 1u);
    // The same dark run is a hole on a dark backing; here both edges have the wrong direction.
    EXPECT_TRUE(ScanLine(DarkRun()).Runs().empty());
}

TEST(GorbCropHoleRuns, ColourRunNeedsAllChannelsOnThePlateau) {
    SetEngineFor(300);
    // Spreads each sample of the dark run over three channels and gives the third its own level
    // inside the hole; outside it all three stay at the paper's level.
    const auto colourRun = [](uint32_t c2) {
        std::vector<uint32_t> p;
        for (uint32_t v : DarkRun()) {
            const bool hole = v < 236 * 256;
            p.insert(p.end(), {v, v, hole ? c2 : v});
        }
        return p;
    };
    // The 600 values are 200 indices of three channels. With the third channel at level 8 all
    // three are on the plateau; at level 200 it is far above the limit of 64, and two dark
    // channels are not enough.
    EXPECT_EQ(ScanLine(colourRun(8 * 256), true).Runs().size(), 1u);
    // A red hole-sized patch is no hole on a dark backing.
    EXPECT_TRUE(ScanLine(colourRun(200 * 256), true).Runs().empty());
}

HoleScanParams LineParams(const TestImage& image, const LineRecord& line, std::vector<uint32_t>* profile,
                          std::vector<int32_t>* gradient) {
    // No straight line through the image is longer than its diagonal, so buffers of that length
    // fit a scan line in any direction. They are made three times as long to serve 24-bit images
    // as well.
    const int32_t n = WorkDiagonal(image.work);
    profile->assign(static_cast<size_t>(n) * 3, 0);
    gradient->assign(static_cast<size_t>(n) * 3, 0);
    HoleScanParams p{};
    p.colour = image.work.bitsPerPixel == 24;
    // The pointers lead into the caller's vectors, which must outlive the block and keep their
    // size. Limits, scale and smoothing buffers are left at zero or null for callers that need
    // them.
    p.profile = profile->data();
    p.gradient = gradient->data();
    p.length = n;
    p.line = line;
    return p;
}

TEST(GorbCropHoleMeasurement, MeasuresAcrossAndAlongTheEdge) {
    SetEngineFor(300);  // 11.81 pixels per mm
    const double mm = 300 / 25.4;
    struct Case {
        const char* name;
        double across, along;  // mm; 0 along: a round hole of diameter across
        bool accepted;
    };
    // Sizes are measured across and along the document edge, each with its own limits: 1.5 mm
    // across is too narrow though 2.5 mm passes, 10 mm across exceeds 1.5 x 6 = 9, and 13 mm along
    // is too long though 10 mm passes.
    const Case cases[] = {
        {"a round hole of 6 mm", 6, 0, true},
        {"a slit 1.5 mm across", 1.5, 6, false},
        {"a slot longer across than 1.5 times along", 10, 6, false},
        {"a slot of 13 mm along", 8, 13, false},
        {"2.5 mm across, 10 mm along", 2.5, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(400, 400, 8, 300, 236);
        if (c.along == 0)
            image.Disc(200.5, 200.5, c.across * mm / 2, 12);
        else
            image.Rect(static_cast<int32_t>(200.5 - c.across * mm / 2), static_cast<int32_t>(200.5 - c.along * mm / 2),
                       static_cast<int32_t>(200.5 + c.across * mm / 2), static_cast<int32_t>(200.5 + c.along * mm / 2),
                       12);
        std::vector<uint32_t> profile;
        std::vector<int32_t> gradient;
        // The scan line: parallel to a vertical document edge, through the
        // candidate.
        const HoleScanParams params = LineParams(image, VerticalLine(200), &profile, &gradient);
        HoleRecord hole{};
        // The search starts 3 columns and 4 rows away from the true centre, yet the centre is
        // expected within 1 pixel of it. It must come from the edges that were found and not from
        // the starting point.
        ASSERT_EQ(MeasureHoleGrey(&hole, image.work, 203, 196, params, 0, 0), c.accepted ? 1 : 0);
        if (!c.accepted) continue;
        const double along = c.along == 0 ? c.across : c.along;
        // The tolerance of 0.25 mm is about 3 pixels at 11.81 pixels per mm.
        EXPECT_NEAR(hole.across, c.across, 0.25);
        EXPECT_NEAR(hole.along, along, 0.25);
        EXPECT_NEAR(hole.centreX, 200, 1);
        // The start is given as a row, but the record's y is minus the row, hence -200.
        EXPECT_NEAR(hole.centreY, -200, 1);
        EXPECT_TRUE(hole.axis.vertical);
        // The corners enclose the hole, four samples beyond its edges.
        Point corners[4];
        // Corner y values are turned back into rows before sorting; afterwards index 0 is the
        // upper left corner and index 2 the lower right one.
        for (int k = 0; k < 4; ++k) corners[k] = {hole.corners[k][0], -hole.corners[k][1]};
        SortCornerPoints(corners);
        // For the round hole of 6 mm the radius is 35.4 pixels, so the left corner is expected
        // near 200 - 35.4 - 5 = 159.6.
        EXPECT_NEAR(corners[0].x, 200 - c.across * mm / 2 - 5, 2);
        EXPECT_NEAR(corners[2].x, 200 + c.across * mm / 2 + 5, 2);
        EXPECT_NEAR(corners[0].y, 200 - along * mm / 2 - 5, 2);
        EXPECT_NEAR(corners[2].y, 200 + along * mm / 2 + 5, 2);
    }
}

// The centre goes from mm to whole pixels with u pixels per mm, while the sizes stay as given.
// Axis and corners are left zero, so the record suits only steps that work on centres and sizes.
HoleRecord Hole(double xMm, double yMm, double along, double u) {
    HoleRecord h{};
    h.centreX = static_cast<int32_t>(std::lround(xMm * u));
    h.centreY = static_cast<int32_t>(std::lround(yMm * u));
    h.along = along;
    h.across = along;
    return h;
}

TEST(GorbCropHoleMeasurement, SizeOutliersAgainstPixelsPerMillimetre) {
    const auto sizes = [](const HoleList& holes) {
        std::vector<double> out;
        for (const HoleRecord& h : holes) out.push_back(h.along);
        return out;
    };
    // The same sizes 3, 3 and 12 are tried at 11.81 and at 3.94 pixels per mm. The gap of 9 lies
    // between those two values: the large hole stays at 300 dpi and is dropped at 100.
    for (int dpi : {300, 100}) {
        SetEngineFor(dpi);
        HoleList holes = {Hole(0, 0, 3, 1), Hole(80, 0, 3, 1), Hole(160, 0, 12, 1)};
        DropSizeOutliers(&holes, 1);
        const std::vector<double> kept = dpi == 300 ? std::vector<double>{3, 3, 12} : std::vector<double>{3, 3};
        EXPECT_EQ(sizes(holes), kept);
    }
    // A lone hole has no others to be compared with, so even a size of 30 is kept.
    HoleList single = {Hole(0, 0, 30, 1)};
    DropSizeOutliers(&single, 1);
    EXPECT_EQ(single.size(), 1u);
}

TEST(GorbCropPunchPatterns, KeepsOnlyKnownPatterns) {
    const double u = 300 / 25.4;
    struct Case {
        const char* name;
        std::vector<double> positions;  // mm along the edge
        std::vector<double> sizes;      // one for all, or one each
        std::vector<double> kept;       // positions left, in order
    };
    const std::vector<double> none;
    // Spacing, count and size decide together. Four holes 80 mm apart pass as one pattern at 5.5
    // mm but not at 7 mm, where the pairs inside the row are accepted instead. The expected order
    // 160, 240, 0, 80 shows that the later pair is stored first, so the result need not be sorted.
    const Case cases[] = {
        {"two holes 80 mm apart", {0, 80}, {6}, {0, 80}},
        {"two holes 80 mm apart, one 9 mm", {0, 80}, {6, 9}, none},
        {"two holes 60 mm apart", {0, 60}, {6}, none},
        {"three holes 108 mm apart", {0, 108, 216}, {6}, {0, 108, 216}},
        {"three holes 80 and 30 mm apart: the 80 mm pair", {0, 80, 110}, {6}, {0, 80}},
        {"four holes 80 mm apart, 5.5 mm", {0, 80, 160, 240}, {5.5}, {0, 80, 160, 240}},
        {"four holes 80 mm apart, 7 mm: pairs of the subsets", {0, 80, 160, 240}, {7}, {160, 240, 0, 80}},
        {"four holes 21, 70, 21 mm apart, any size", {0, 21, 91, 112}, {11}, {0, 21, 91, 112}},
        {"five holes 35 mm apart", {0, 35, 70, 105, 140}, {6}, {0, 35, 70, 105, 140}},
        {"six holes 30, 30, x, 20, 20 mm apart", {0, 30, 60, 100, 120, 140}, {6}, {0, 30, 60, 100, 120, 140}},
        {"unsorted holes are sorted first", {80, 0}, {6}, {0, 80}},
        {"one hole", {0}, {6}, none},
    };
    SetEngineFor(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoleList holes;
        for (size_t i = 0; i < c.positions.size(); ++i)
            holes.push_back(Hole(c.positions[i], 0, c.sizes[c.sizes.size() == 1 ? 0 : i], u));
        CheckPunchPattern(&holes, 0, 1, u);
        std::vector<double> kept;
        // Centres were rounded to whole pixels, so they are rounded again on the way back: 80 mm
        // becomes pixel 945, which is 80.01 mm and reads as 80.
        for (const HoleRecord& h : holes) kept.push_back(std::round(h.centreX / u));
        EXPECT_EQ(kept, c.kept);
    }

    // 129 holes: emptied unchecked.
    HoleList many;
    for (int i = 0; i < 129; ++i) many.push_back(Hole(i * 10.0, 0, 6, u));
    CheckPunchPattern(&many, 0, 1, u);
    EXPECT_TRUE(many.empty());

    // Seven holes of 7.0 and 8.4 mm in turn, 30 mm apart (no pattern among
    // those of one size): one size group (kept unchecked) below 100 dpi,
    // two (both dropped) above.
    for (int dpi : {90, 300}) {
        SetEngineFor(dpi);
        const double du = dpi / 25.4;
        HoleList seven;
        // Split by size, this gives four holes of 7.0 mm and three of 8.4 mm. Within each group
        // the spacing is 60 mm, which the table above already shows to be no pattern for two
        // holes.
        for (int i = 0; i < 7; ++i) seven.push_back(Hole(i * 30.0, 0, i % 2 ? 8.4 : 7.0, du));
        CheckPunchPattern(&seven, 0, 1, du);
        EXPECT_EQ(seven.size(), dpi == 90 ? 7u : 0u) << dpi;
    }

    // Left and right sides sort by y (minus the row).
    HoleList side = {Hole(0, -10, 6, 1), Hole(0, -90, 6, 1), Hole(0, -50, 6, 1)};
    SortHolesByPosition(&side, 0);
    // The order is ascending in y, and y is minus the row, so the hole at row 90, lowest on the
    // page, comes first.
    EXPECT_EQ(side[0].centreY, -90);
    EXPECT_EQ(side[2].centreY, -10);
}

TEST(GorbCropHoleTracking, HolesSeenOnOneLineOnlyAreNotConfirmed) {
    SetEngineFor(300);
    TestImage image(600, 600, 8, 300, 12);
    // Only the sheet is painted, without holes. The two holes handed in below therefore have
    // nothing in the image that another scan line could confirm.
    image.Rect(50, 50, 550, 550, 236);
    // Tracking gets the sides in the order left, bottom, right, top, with horizontal lines at
    // minus their row.
    const LineRecord sides[4] = {VerticalLine(50), SlopedLine(0, -550), VerticalLine(550), SlopedLine(0, -50)};
    std::vector<uint32_t> profile;
    std::vector<int32_t> gradient;
    HoleScanParams params = LineParams(image, sides[0], &profile, &gradient);
    // At 11.81 pixels per mm, 30 to 124 pixels is a range of about 2.5 to 10.5 mm.
    params.minLength = 30;
    params.maxLength = 124;
    params.scale = 1;
    // LineParams leaves the smoothing buffers null, so they are supplied here, as long as the
    // profile.
    std::vector<uint32_t> smoothed(profile.size());
    std::vector<int32_t> smoothedGradient(profile.size());
    params.smoothed = smoothed.data();
    params.smoothedGradient = smoothedGradient.data();
    HoleList holes = {Hole(10, -20, 6, 11.81), Hole(10, -100, 6, 11.81)};
    int32_t offset = 140;
    // Nothing confirmed gives 0, and both the offset and the list come back as they went in.
    EXPECT_EQ(TrackHolesToEdge(image.work, sides, kSideLeft, 1, &offset, &holes, params), 0);
    EXPECT_EQ(offset, 140);
    EXPECT_EQ(holes.size(), 2u);
}

TEST(GorbCropHoleDetection, HolesNearOneAnotherAreOneHole) {
    HoleList list = {Hole(0, 0, 6, 1)};
    // A distance of 24 pixels still counts as the same hole, 25 as a new one. With a scale of 1
    // the coordinates given here are already pixels.
    EXPECT_FALSE(IsNewHoleCentre(list, Hole(24, 0, 6, 1)));
    EXPECT_FALSE(IsNewHoleCentre(list, Hole(17, -17, 6, 1)));  // 24.04 rounds to 24
    EXPECT_TRUE(IsNewHoleCentre(list, Hole(0, 25, 6, 1)));
}

TEST(GorbCropHoleDetection, PatternCheckAndForcedRemoval) {
    const std::string folder = plat::test::MakeTempDir("gorbholes");
    SetEngineIniPathFrom(folder);
    SetEngineFor(200);
    const double mm = 200 / 25.4;
    // A 100 x 160 mm document with two 6 mm holes 12 mm inside its left
    // edge, 40 mm apart (no punch pattern).
    TestImage image(static_cast<int32_t>(120 * mm), static_cast<int32_t>(180 * mm), 8, 200, 12);
    // At 7.874 pixels per mm the casts cut off the fractions: the sheet starts at column and row
    // 78 and ends at column 866 and row 1338.
    const int32_t left = static_cast<int32_t>(10 * mm), top = static_cast<int32_t>(10 * mm);
    const int32_t right = static_cast<int32_t>(110 * mm), bottom = static_cast<int32_t>(170 * mm);
    image.Rect(left, top, right, bottom, 236);
    for (double y : {70.0, 110.0}) image.Disc(left + 12 * mm, y * mm, 3 * mm, 12);
    // This array runs top, right, left, bottom, unlike the order that tracking and cropping are
    // given. The left line lies at left - 1, the last column of backing before the paper.
    const LineRecord lines[4] = {SlopedLine(0, -top), VerticalLine(right), VerticalLine(left - 1),
                                 SlopedLine(0, -bottom)};
    const int32_t n = WorkDiagonal(image.work);
    // One value per index is enough here because the image is 8-bit; a 24-bit one would need
    // three.
    std::vector<uint32_t> profile(n);
    std::vector<int32_t> gradient(n);
    struct Case {
        const char* name;
        int32_t patternCheck;
        const char* ini;
        size_t holes;
    };
    const Case cases[] = {
        {"no pattern check", 0, "", 2},
        {"not a punch pattern", 1, "", 0},
        {"ForcedHoleRemove keeps them", 1, "[GorbCrop]\nForcedHoleRemove=1\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plat::test::WriteFile(folder + "/Gorb.ini", c.ini));
        // The list starts with a made-up hole, so the expected counts, above all the 0, hold only
        // if detection discards what was in it.
        HoleList out = {Hole(1, 1, 1, 1)};
        // The ini file is rewritten for each case before this call, which is how the third case
        // keeps both holes although the pattern check is on.
        ASSERT_EQ(DetectPHs(lines, profile.data(), image.work, gradient.data(), n, c.patternCheck, &out), 0);
        ASSERT_EQ(out.size(), c.holes);
        for (const HoleRecord& h : out) {
            // The discs lie 12 mm inside the edge: 78 + 94.5 puts their centres near column 172.
            EXPECT_NEAR(h.centreX, left + 12 * mm, 2);
            EXPECT_NEAR(h.along, 6, 0.3);
        }
    }
}

// A hole record of an axis-parallel quadrilateral [x0, x1] x [row0, row1].
HoleRecord BoxHole(int32_t x0, int32_t row0, int32_t x1, int32_t row1) {
    HoleRecord h{};
    h.axis = VerticalLine((x0 + x1) / 2.0);
    // Corners are stored upper left, upper right, lower left, lower right, with y as minus the
    // row. The covering tests rely on this order.
    const int32_t corners[4][2] = {{x0, -row0}, {x1, -row0}, {x0, -row1}, {x1, -row1}};
    std::memcpy(h.corners, corners, sizeof corners);
    h.centreX = (x0 + x1) / 2;
    h.centreY = -(row0 + row1) / 2;
    return h;
}

TEST(GorbCropHoleCovering, PaintsBackingPixelsOnly) {
    struct Case {
        const char* name;
        int32_t bits;
        bool light;
        uint32_t fill;
        uint8_t before[3];
        uint8_t after[3];
    };
    // On a dark backing a pixel counts as backing below 192, on a light one above 64, and only
    // such pixels are painted. For colour all three bytes must be below 192, so a single 200 keeps
    // the pixel.
    const Case cases[] = {
        {"dark backing, 191 is painted white", 8, false, kFillWhite, {191}, {255}},
        {"dark backing, 192 is paper", 8, false, kFillWhite, {192}, {192}},
        {"light backing, 65 is painted black", 8, true, kFillWhite, {65}, {0}},
        {"light backing, 64 stays", 8, true, kFillWhite, {64}, {64}},
        {"fill mode 0 on a dark backing is white", 8, false, 0, {12}, {255}},
        {"colour below 192 in every byte", 24, false, kFillWhite, {100, 100, 100}, {255, 255, 255}},
        {"colour (200, 100, 100) stays", 24, false, kFillWhite, {200, 100, 100}, {200, 100, 100}},
        {"ring with nothing countable: 8", 8, false, kFillAroundHole, {12}, {8}},
        {"colour ring with nothing countable: 8, 8, 8", 24, false, kFillAroundHole, {12, 12, 12}, {8, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetEngineFor(300, c.light);
        TestImage image(50, 40, c.bits, 300, c.light ? 250 : 12);
        const int32_t bpp = c.bits / 8;
        // Rows and columns 10 to 20 are painted inclusively, to match the corners of the box; the
        // checks at (10, 10) and (20, 20) show that its border is covered too.
        for (int32_t r = 10; r <= 20; ++r)
            for (int32_t x = 10; x <= 20; ++x) std::memcpy(image.At(x, r), c.before, bpp);
        CoverPHs(&image.work, {BoxHole(10, 10, 20, 20)}, c.fill);
        EXPECT_EQ(std::memcmp(image.At(15, 15), c.after, bpp), 0);
        EXPECT_EQ(std::memcmp(image.At(10, 10), c.after, bpp), 0);
        EXPECT_EQ(std::memcmp(image.At(20, 20), c.after, bpp), 0);
    }

    // The ring's colour: paper around a hole.
    SetEngineFor(300);
    TestImage ringed(60, 60, 8, 300, 236);
    ringed.Disc(30.5, 30.5, 8, 12);
    CoverPHs(&ringed.work, {BoxHole(20, 20, 40, 40)}, kFillAroundHole);
    // The fill is the middle of a band of 16 levels: 236 / 16 is 14, and 14 * 16 + 8 = 232. With
    // nothing to count, the table above gets the middle of band 0, which is 8.
    EXPECT_EQ(*ringed.At(30, 30), 14 * 16 + 8);
    EXPECT_EQ(*ringed.At(45, 30), 236);

    // The last column and row are never written.
    TestImage edge(30, 30, 8, 300, 12);
    CoverPHs(&edge.work, {BoxHole(20, 20, 29, 29)}, kFillWhite);
    // The box reaches column and row 29, the last of a 30 x 30 image; painting stops at 28.
    EXPECT_EQ(*edge.At(28, 28), 255);
    EXPECT_EQ(*edge.At(29, 25), 12);
    EXPECT_EQ(*edge.At(25, 29), 12);

    // A turned hole: its quadrilateral is painted, not its bounding box.
    TestImage turned(80, 80, 8, 300, 12);
    HoleRecord hole{};
    hole.axis = SlopedLine(2, 0);
    // Same corner order as in BoxHole, turned by 45 degrees: top, right, left, bottom. A pixel is
    // inside if its column and row distances from (40, 40) add up to at most 30. For (40, 12) that
    // is 28, but for (15, 15) it is 50, although that pixel lies in the bounding box.
    const int32_t corners[4][2] = {{40, -10}, {70, -40}, {10, -40}, {40, -70}};  // a square on its corner
    std::memcpy(hole.corners, corners, sizeof corners);
    hole.centreX = 40;
    hole.centreY = -40;
    CoverPHs(&turned.work, {hole}, kFillWhite);
    EXPECT_EQ(*turned.At(40, 40), 255);
    EXPECT_EQ(*turned.At(40, 12), 255);
    EXPECT_EQ(*turned.At(15, 15), 12);
    EXPECT_EQ(*turned.At(65, 65), 12);
}

TEST(GorbCropHoleCovering, HolesMoveToTheClippedOutput) {
    HoleRecord h = BoxHole(100, 200, 110, 210);
    h.axis = SlopedLine(0.5, 0);
    h.along = 6;
    HoleList holes = {h};
    // Positions are divided by the scale of 0.5 and then moved by the clip's origin, which is
    // subtracted: x becomes 105 * 2 - 30 = 180 and y becomes -205 * 2 + 40 = -370.
    ScaleHolesToOutput(&holes, 30, -40, 0.5);
    EXPECT_EQ(holes[0].centreX, 105 * 2 - 30);
    EXPECT_EQ(holes[0].centreY, -205 * 2 + 40);
    EXPECT_EQ(holes[0].corners[3][0], 110 * 2 - 30);
    EXPECT_EQ(holes[0].corners[3][1], -210 * 2 + 40);
    // The axis keeps its slope and is laid through the moved centre: -370 - 0.5 * 180 = -460.
    EXPECT_DOUBLE_EQ(holes[0].axis.intercept, holes[0].centreY - 0.5 * holes[0].centreX);
    // Sizes are divided by the scale as well but not shifted, so 6 becomes 12.
    EXPECT_DOUBLE_EQ(holes[0].along, 12);
}

}  // namespace
