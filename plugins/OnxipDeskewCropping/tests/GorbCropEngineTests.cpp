// The GorbCrop engine's single-page crop on drawn pages with their truth
// known: skew angle, corners and size of the document, the second
// threshold set of flatbed pages, tabs, missing sides, binary pages and
// punch holes of the known patterns.
//
// Tolerances: the skew angle within 0.1 degree; the output size within 2
// pixels of the document's at 300 dpi and below 150 dpi, 3 at 200 dpi and
// 6 at 400 dpi (where the search runs at half the resolution); the
// document's corners within 5 pixels (8 at 400 dpi). The sides' angles are
// found in steps of a fifth of a degree, averaged over a side's strongest
// cells: an A4 side's far end moves by a few pixels.
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/CropEntry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"
#include "plugins/OnxipDeskewCropping/tests/GorbCropPages.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace gorbcrop;
using namespace onxdc_test;

class GorbCropPage : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = plat::test::MakeTempDir("gorbpage");
        SetEngineIniPathFrom(folder_);
    }
    // Crops the drawn page; the image is freed after.
    int32_t Crop(OnxipImageInfo image, bool feeder, uint32_t options, bool lightBacking = false) {
        GorbImageInfo in = EngineImage(image, lightBacking);
        const GorbCropParam param = EngineSettings(feeder, options);
        info_ = GorbCropInfo{};
        out_ = GorbImageInfo{};
        const int32_t rc = GorbCrp_CropAll2(&param, &info_, &in, &out_, nullptr);
        OnxipCommonFreeMem(image.data);
        return rc;
    }

    // The found document against the truth.
    void ExpectDocument(const PageSpec& spec, const DocTruth& truth, double sizeTolerance) {
        EXPECT_NEAR(info_.crop.angleDegrees, spec.angleDegrees, 0.1);
        const GorbCropRect& d = info_.document;
        const int32_t* found[4] = {d.topLeft, d.topRight, d.bottomRight, d.bottomLeft};
        const double corner = sizeTolerance > 3 ? 8 : 5;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(found[k][0], truth.corners[k][0], corner) << "corner " << k;
            EXPECT_NEAR(found[k][1], truth.corners[k][1], corner) << "corner " << k;
        }
        EXPECT_NEAR(out_.width, spec.docWidth, sizeTolerance);
        EXPECT_NEAR(out_.height, spec.docHeight, sizeTolerance);
        EXPECT_EQ(out_.width, info_.crop.width);
        EXPECT_EQ(out_.height, info_.crop.height);
    }

    // The output at a document point (the output is the deskewed document).
    const uint8_t* At(double u, double v) const {
        return LastOutput().Pixel(static_cast<int32_t>(u), static_cast<int32_t>(v));
    }

    std::string folder_;
    GorbCropInfo info_{};
    GorbImageInfo out_{};
};

struct Skew {
    int32_t dpi;
    uint8_t bits;
    double angle, sizeTolerance;
    bool a4;
};

TEST_F(GorbCropPage, StraightensAndCropsTheDocument) {
    for (const Skew& c : std::vector<Skew>{{300, 8, 5.0, 2, true},
                                           {300, 24, 0, 2, false},
                                           {200, 8, 3.37, 3, false},
                                           {200, 24, -5.81, 3, false},
                                           {200, 8, -0.23, 3, false}}) {
        SCOPED_TRACE(::testing::Message() << c.dpi << " dpi, " << int(c.bits) << " bits, " << c.angle << " degrees");
        const PageSpec spec = c.a4 ? A4At(c.dpi, c.bits, c.angle) : A5At(c.dpi, c.bits, c.angle);
        DocTruth truth;
        ASSERT_EQ(Crop(DrawPage(spec, &truth), true, 0), kGorbOk);
        ExpectDocument(spec, truth, c.sizeTolerance);
        EXPECT_EQ(out_.bitsPerPixel, c.bits);
        EXPECT_EQ(out_.xResolution, c.dpi);
        // The colour patch 10-25 mm from the top-left corner is in place.
        const uint8_t* patch = At(Mm(spec, 17), Mm(spec, 17));
        EXPECT_EQ(patch[0], kPatch[0]);
        if (c.bits == 24) {
            EXPECT_EQ(patch[1], kPatch[1]);
        }
    }
}

// Below 150 dpi the search runs on a doubled (below 75 dpi a 4 times
// enlarged) image, above 300 dpi on every second pixel; the lines go back to
// the page's resolution.
TEST_F(GorbCropPage, SearchesAtTheWorkResolution) {
    for (const Skew& c : std::vector<Skew>{{100, 8, 7.66, 2, false}, {60, 24, 2.2, 2, false}, {400, 8, -3.3, 6, false}}) {
        SCOPED_TRACE(::testing::Message() << c.dpi << " dpi");
        const PageSpec spec = A5At(c.dpi, c.bits, c.angle);
        DocTruth truth;
        ASSERT_EQ(Crop(DrawPage(spec, &truth), true, 0), kGorbOk);
        ExpectDocument(spec, truth, c.sizeTolerance);
        EXPECT_EQ(out_.xResolution, c.dpi);
    }
}

// A white page on a white backing shows only a faint shadow along its edge
// (backing 250, shadow 215, paper 236): the light-backing search finds the
// shadow's outer edge.
TEST_F(GorbCropPage, WhitePageOnALightBackingByItsShadow) {
    PageSpec spec = A4At(200, 8, 2.37);
    spec.whiteBacking = true;
    Extras extras;
    extras.shadowWidth = 3;
    extras.shadowLevel = 215;
    DocTruth truth;
    ASSERT_EQ(Crop(DrawExtrasPage(spec, extras, &truth), true, 0, true), kGorbOk);
    EXPECT_NEAR(info_.crop.angleDegrees, spec.angleDegrees, 0.1);
    EXPECT_NEAR(out_.width, spec.docWidth + 2 * extras.shadowWidth, 3);
    EXPECT_NEAR(out_.height, spec.docHeight + 2 * extras.shadowWidth, 3);
    EXPECT_EQ(*At(spec.docWidth / 2, Mm(spec, 290)), kPaper[0]);
}

// A dark page on the black backing: its edges are weaker than the first
// threshold set. A flatbed page is searched again with the second set; a
// feeder page is not.
TEST_F(GorbCropPage, FlatbedPageIsSearchedAgainWithLowerThresholds) {
    for (bool feeder : {false, true}) {
        SCOPED_TRACE(feeder ? "feeder" : "flatbed");
        PageSpec spec = A4At(200, 8, 1.5);
        DocTruth truth;
        OnxipImageInfo image = DrawPage(spec, &truth);
        auto* p = static_cast<uint8_t*>(image.data);
        for (uint32_t i = 0; i < image.dataSize; ++i)
            if (p[i] == kPaper[0]) p[i] = 30;
        const int32_t rc = Crop(image, feeder, 0);
        if (feeder) {
            EXPECT_EQ(rc, kGorbNotCropped);
            continue;
        }
        ASSERT_EQ(rc, kGorbOk);
        ExpectDocument(spec, truth, 2);
        EXPECT_EQ(Engine().constants.EdgeThreshold, 4096);
    }
}

TEST_F(GorbCropPage, TabsAndMissingSides) {
    const PageSpec spec = A5At(200, 24, -1.5);
    const double tab = Mm(spec, 8);
    struct Case {
        bool tab;
        uint32_t options;
    };
    for (const Case& c : {Case{true, 0}, Case{true, kOptionTabCheck}, Case{false, kOptionTabCheck}}) {
        SCOPED_TRACE(::testing::Message() << "tab " << c.tab << ", options " << c.options);
        Extras extras;
        if (c.tab) extras.tabs.push_back({spec.docWidth - 10, Mm(spec, 60), spec.docWidth + tab, Mm(spec, 90)});
        DocTruth truth;
        ASSERT_EQ(Crop(DrawExtrasPage(spec, extras, &truth), true, c.options), kGorbOk);
        // The document's rectangle is the sheet's; the crop takes the tab in
        // when asked for (its side pushed out to the last line that still
        // touches the tab's pixels), and a side on the sheet's border stays.
        const bool taken = c.tab && c.options;
        EXPECT_NEAR(info_.document.width, spec.docWidth, 2);
        EXPECT_NEAR(out_.width, spec.docWidth + (taken ? tab : 0), 3);
        EXPECT_NEAR(out_.height, spec.docHeight, 2);
        if (taken) {
            EXPECT_EQ(*At(spec.docWidth + tab / 2, Mm(spec, 75)), kPaper[0]);
        } else {
            EXPECT_EQ(info_.crop.width, info_.document.width);
        }
    }

    // The sheet runs off the end of the scan (below its text): the bottom
    // side is placed across the sheet, and the tab check moves it to the
    // end of the scan without being asked.
    PageSpec cut = A4At(200, 8, 1.0);
    cut.height = static_cast<uint32_t>(cut.top + Mm(cut, 285));
    DocTruth truth;
    ASSERT_EQ(Crop(DrawPage(cut, &truth), true, 0), kGorbOk);
    EXPECT_NEAR(info_.crop.angleDegrees, 1.0, 0.1);
    EXPECT_NEAR(out_.width, cut.docWidth, 2);
    EXPECT_NEAR(info_.crop.bottomLeft[1], cut.height - 1, 3);
    EXPECT_NEAR(info_.crop.topLeft[1], truth.corners[0][1], 3);
}

TEST_F(GorbCropPage, BinaryPageIsCroppedAsABinaryPage) {
    const PageSpec spec = A5At(200, 8, 2.0);
    DocTruth truth;
    OnxipImageInfo drawn = DrawPage(spec, &truth);
    // Pack the drawn page: paper a set bit, backing and ink clear.
    const int32_t stride = (static_cast<int32_t>(spec.width) + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * spec.height, 0);
    for (uint32_t y = 0; y < spec.height; ++y)
        for (uint32_t x = 0; x < spec.width; ++x)
            if (static_cast<uint8_t*>(drawn.data)[y * drawn.bytesPerLine + x] > 128)
                bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    GorbImageInfo in = EngineImage(drawn);
    in.data = bits.data();
    in.colorKind = kColorKindBinary;
    in.bitsPerPixel = 1;
    in.stride = stride;
    in.dataSize = static_cast<uint32_t>(bits.size());
    const GorbCropParam param = EngineSettings(true);
    ASSERT_EQ(GorbCrp_CropAll2(&param, &info_, &in, &out_, nullptr), kGorbOk);
    OnxipCommonFreeMem(drawn.data);
    ExpectDocument(spec, truth, 2);
    EXPECT_EQ(out_.bitsPerPixel, 1);
    EXPECT_EQ(out_.colorKind, kColorKindBinary);
    // Paper in the middle of the page, away from the text lines: set bits.
    const CapturedOutput& o = LastOutput();
    const auto x = static_cast<int32_t>(spec.docWidth / 2), y = static_cast<int32_t>(Mm(spec, 200));
    EXPECT_TRUE(o.pixels[static_cast<size_t>(y) * out_.stride + x / 8] & (0x80 >> (x % 8)));
}

TEST_F(GorbCropPage, PunchHolesOfThePatternsAreCovered) {
    struct Holes {
        Edge edge;
        double diameter;
        std::vector<double> along;  // mm from the edge's middle
    };
    struct Case {
        const char* name;
        uint8_t bits;
        double angle;
        std::vector<Holes> holes;  // centred 10 mm inside their edge
        Edge markEdge;             // an ink disc of 6 mm on no pattern: kept
        double mark;
        uint32_t fill;
        uint8_t painted;           // the level a covered hole shows
    };
    const Case cases[] = {
        {"three, four, two and 21-70-21 holes, grey, plain fill", 8, 3,
         {{Edge::Left, 6, {-108, 0, 108}},
          {Edge::Right, 5.5, {-120, -40, 40, 120}},
          {Edge::Bottom, 5, {-56, -35, 35, 56}},
          {Edge::Top, 6, {-40, 40}}},
         Edge::Left, 60, kFillWhite, 255},
        {"two holes 80 mm apart, colour, the colour around the hole", 24, -4, {{Edge::Left, 6, {-40, 40}}},
         Edge::Right, 0, kFillAroundHole, 232},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageSpec spec = A4At(200, c.bits, c.angle);
        Extras extras;
        for (const Holes& h : c.holes) {
            const std::vector<Disc> discs = EdgeDiscs(spec, h.edge, h.diameter, 10, h.along);
            extras.holes.insert(extras.holes.end(), discs.begin(), discs.end());
        }
        extras.marks = EdgeDiscs(spec, c.markEdge, 6, 10, {c.mark});
        const OnxipImageInfo image = DrawExtrasPage(spec, extras);
        GorbImageInfo in = EngineImage(image);
        GorbCropParam param = EngineSettings(true, kOptionPunchHoles);
        param.head.fillColor = c.fill;
        out_ = GorbImageInfo{};
        ASSERT_EQ(GorbCrp_CropAll2(&param, &info_, &in, &out_, nullptr), kGorbOk);
        OnxipCommonFreeMem(image.data);
        for (const Disc& h : extras.holes) {
            const double r = h.diameter / 2 * 0.7;
            for (const auto& [du, dv] : {std::pair{0.0, 0.0}, {r, 0.0}, {-r, 0.0}, {0.0, r}, {0.0, -r}})
                EXPECT_EQ(*At(h.u + du, h.v + dv), c.painted) << "hole at " << h.u << "," << h.v;
        }
        EXPECT_EQ(*At(extras.marks[0].u, extras.marks[0].v), kInk[0]);
    }

    // Without the option the holes stay.
    const PageSpec spec = A4At(200, 8, 0);
    Extras extras;
    extras.holes = EdgeDiscs(spec, Edge::Left, 6, 10, {-40, 40});
    ASSERT_EQ(Crop(DrawExtrasPage(spec, extras), true, 0), kGorbOk);
    EXPECT_EQ(*At(extras.holes[0].u, extras.holes[0].v), kBlackBacking[0]);
}

// Holes cut by the document's edge open into the backing: the sides are
// still found on the sheet's border (the notches do not pull them in), and
// the whole holes on the opposite edge are covered. The cut holes themselves
// stay as notches: measured across the edge, a hole that runs into the
// backing has no outer border within 10 mm, so it is never taken as a hole.
TEST_F(GorbCropPage, HolesCutByTheDocumentEdge) {
    struct Case {
        uint8_t bits;
        double angle, inset;  // the cut holes' centres, mm inside the left edge
    };
    for (const Case& c : {Case{8, 2, 1.5}, Case{24, -3, 2.5}}) {
        SCOPED_TRACE(::testing::Message() << int(c.bits) << " bits, centres " << c.inset << " mm inside");
        const PageSpec spec = A4At(200, c.bits, c.angle);
        Extras extras;
        extras.holes = EdgeDiscs(spec, Edge::Left, 6, c.inset, {-40, 40});
        const std::vector<Disc> whole = EdgeDiscs(spec, Edge::Right, 6, 10, {-40, 40});
        extras.holes.insert(extras.holes.end(), whole.begin(), whole.end());
        DocTruth truth;
        ASSERT_EQ(Crop(DrawExtrasPage(spec, extras, &truth), true, kOptionPunchHoles), kGorbOk);
        ExpectDocument(spec, truth, 2);
        for (const Disc& h : whole) {
            EXPECT_EQ(*At(h.u, h.v), 255) << "hole at " << h.u << "," << h.v;
        }
    }
}

}  // namespace
