// Torn-edge filling by the unit "Deskew-Crop" run by the real pipeline core
// on drawn cards with a cut corner, a jagged tear and a dog-ear: the
// document is deskewed and cropped as before, and what lies outside its
// traced outline (the cut-away parts and the backing along the edges) comes
// out white, black or in the paper's colours as the parameters ask.
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/tests/PluginPipeline.h"
#include "plugins/OnxipDeskewCropping/tests/TornPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace torn_edge_unit_tests {

namespace {

using namespace onxdc;
using namespace onxdc_test;

// A 100 x 140 mm card at 300 dpi with 20 mm of black backing all round.
PageSpec Card(uint8_t bits, double degrees) {
    PageSpec spec;
    spec.dpi = 300;
    spec.bits = bits;
    spec.docWidth = 1181;
    spec.docHeight = 1654;
    spec.left = 236;
    spec.top = 236;
    spec.width = 1181 + 472;
    spec.height = 1654 + 472;
    spec.angleDegrees = degrees;
    return spec;
}

constexpr double kCut = 150;    // the cut corner, pixels along each side
constexpr double kTear = 90;    // the deepest tooth of the tear
constexpr double kFold = 160;   // the dog-ear

class TornEdgeFill : public PluginPipeline {
protected:
    void SetUp() override {
        PluginPipeline::SetUp();
        StartCore();
        SetParam(ONXIP_PARAM_CROP_MODE, 1);
    }
};

// Each fill mode on the pixels beyond the traced edge: inside the cut
// corner, the tear and the dog-ear's missing corner, and on the backing
// strip along a straight edge. The printed parts and the folded-over flap
// stay as they are. Without filling the backing shows in the cut-away
// parts. Colour and grey pages, skewed both ways.
TEST_F(TornEdgeFill, EachModePaintsBeyondTheTracedEdge) {
    struct Case {
        const char* name;
        int32_t fill, mode;
        uint8_t bits;
        double degrees;
        int expect;  // -1: the paper's colour; -2: the backing
    };
    const Case cases[] = {
        {"no filling", 0, 0, 24, 3.5, -2},
        {"white", 1, 1, 24, 3.5, 255},
        {"black", 1, 2, 24, -2.5, 0},
        {"matching colours", 1, 3, 24, 3.5, -1},
        {"white, grey page", 1, 1, 8, -2.5, 255},
        {"matching colours, grey page", 1, 3, 8, 1.5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(ONXIP_PARAM_TORN_EDGE_FILL, c.fill);
        SetParam(ONXIP_PARAM_TORN_EDGE_FILL_MODE, c.mode);
        const PageSpec spec = Card(c.bits, c.degrees);
        PageIn in;
        in.image = DrawPage(spec);
        std::vector<std::vector<DocPoint>> cuts;
        PaintPatches(spec, &in.image, DamagedEdges(spec, kCut, kTear, kFold, &cuts));
        const auto out = Run({in}, c.bits == 8 ? ONXIP_KIND_MASK_GRAY : ONXIP_KIND_MASK_COLOR);
        ASSERT_EQ(out.size(), 1u);
        const PageOut& o = out[0];
        EXPECT_EQ(o.resultCode, 0u);
        EXPECT_EQ(o.cropState, kCropDone);
        EXPECT_EQ(o.stateFlags & kStateTornEdgesFilled, c.fill ? kStateTornEdgesFilled : 0u);
        EXPECT_NEAR(o.width, spec.docWidth, 3);
        EXPECT_NEAR(o.height, spec.docHeight, 3);
        // The output stands on the document (within 2 pixels), so document
        // points are output points.
        const auto at = [&](double u, double v) { return o.Pixel(static_cast<uint32_t>(u), static_cast<uint32_t>(v)); };
        const auto expectFilled = [&](const char* where, double u, double v) {
            SCOPED_TRACE(where);
            const uint8_t* p = at(u, v);
            for (int k = 0; k < c.bits / 8; ++k) {
                if (c.expect == -2)
                    EXPECT_LT(p[k], 40);
                else if (c.expect == -1)
                    EXPECT_NEAR(p[k], kPaper[k], 24);
                else
                    EXPECT_EQ(p[k], c.expect);
            }
        };
        const double w = spec.docWidth, h = spec.docHeight;
        expectFilled("cut corner", w - kCut / 4, kCut / 4);
        expectFilled("cut corner, its tip", w - 4, 4);
        expectFilled("deepest tooth of the tear", 0.3 * w + 4 * 0.4 * w / 10, h - kTear * 0.3);
        expectFilled("dog-ear", kFold / 5, h - kFold / 5);
        // Every pixel well inside a cut-away part is filled: none keeps the
        // backing's level.
        int backing = 0, inside = 0;
        for (const auto& cut : cuts)
            for (double v = 6; v < h - 6; v += 3)
                for (double u = 6; u < w - 6; u += 3) {
                    bool deep = InPolygon(cut, u, v);
                    for (double du = -8; deep && du <= 8; du += 8)
                        for (double dv = -8; deep && dv <= 8; dv += 8) deep = InPolygon(cut, u + du, v + dv);
                    if (!deep) continue;
                    ++inside;
                    backing += at(u, v)[0] == kBlackBacking[0];
                }
        EXPECT_GT(inside, 500);
        EXPECT_EQ(backing, c.expect == -2 ? inside : 0);
        // What stays: the colour patch, the paper, the flap.
        EXPECT_EQ(at(17.5 * 300 / 25.4, 17.5 * 300 / 25.4)[0], kPatch[0]);
        EXPECT_EQ(at(w / 2, 60)[0], kPaper[0]);
        EXPECT_EQ(at(0.8 * kFold, h - 0.4 * kFold)[0], kFlap[0]);
        // The strip along the top edge, inside the fill's 1 mm reach.
        if (c.expect >= 0) {
            EXPECT_EQ(at(w / 2, 2)[0], c.expect);
            EXPECT_EQ(at(2, h / 2)[0], c.expect);
        }
    }
}

// Page points, by where they lie in the document: outside it or deep in a
// cut-away part white, deep inside it as drawn.
void ExpectFilledInPlace(const PageSpec& spec, const std::vector<std::vector<DocPoint>>& cuts,
                         const std::vector<Patch>& patches, const PageOut& o) {
    int wrongOutside = 0, wrongInside = 0, outside = 0, inside = 0;
    const double a = spec.angleDegrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
    const double cx = spec.left + spec.docWidth / 2, cy = spec.top + spec.docHeight / 2;
    for (uint32_t y = 2; y < spec.height; y += 7)
        for (uint32_t x = 2; x < spec.width; x += 7) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = dx * c + dy * s + spec.docWidth / 2, v = -dx * s + dy * c + spec.docHeight / 2;
            bool cut = false;
            for (const auto& k : cuts)
                cut = cut || (InPolygon(k, u, v) && InPolygon(k, u - 8, v) && InPolygon(k, u + 8, v) &&
                              InPolygon(k, u, v - 8) && InPolygon(k, u, v + 8));
            const double margin = std::min({u, v, spec.docWidth - u, spec.docHeight - v});
            if (margin < -3 || cut) {
                ++outside;
                wrongOutside += *o.Pixel(x, y) != 255;
            } else if (margin > 30) {
                bool nearCut = false;
                for (const auto& k : cuts)
                    for (double d : {-30.0, 30.0}) nearCut = nearCut || InPolygon(k, u + d, v) || InPolygon(k, u, v + d);
                if (nearCut) continue;
                ++inside;
                const uint8_t* drawn = DocumentColour(spec, u, v);
                for (const Patch& p : patches)
                    if (p.colour && InPolygon(p.outline, u, v)) drawn = p.colour;
                wrongInside += *o.Pixel(x, y) != drawn[0];
            }
        }
    EXPECT_GT(outside, 10000);
    EXPECT_EQ(wrongOutside, 0);
    EXPECT_GT(inside, 20000);
    EXPECT_EQ(wrongInside, 0);
}

// A page that keeps its size: one cropped before (crop state "done") is
// not cropped again, one whose crop asks for the whole image is copied
// unrotated; either way its torn edges are filled once, in place: the
// backing around the skewed document and in its cut-away parts turns
// white, the document (with the dog-ear's flap) stays where it was.
TEST_F(TornEdgeFill, WholePageIsFilledInPlace) {
    struct Case {
        const char* name;
        uint8_t cropState;
        int32_t cropFlags;
    };
    const Case cases[] = {{"cropped before", kCropDone, 0}, {"whole image asked for", kCropToDo, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetParam(ONXIP_PARAM_TORN_EDGE_FILL, 1);
        SetParam(ONXIP_PARAM_TORN_EDGE_FILL_MODE, 1);
        SetParam(ONXIP_PARAM_CROP_FLAGS, k.cropFlags);
        const PageSpec spec = Card(8, 2.5);
        PageIn in;
        in.image = DrawPage(spec);
        std::vector<std::vector<DocPoint>> cuts;
        const std::vector<Patch> patches = DamagedEdges(spec, kCut, kTear, kFold, &cuts);
        PaintPatches(spec, &in.image, patches);
        in.cropState = k.cropState;
        const auto out = Run({in}, ONXIP_KIND_MASK_GRAY);
        ASSERT_EQ(out.size(), 1u);
        const PageOut& o = out[0];
        EXPECT_EQ(o.resultCode, 0u);
        EXPECT_EQ(o.cropState, kCropDone);
        EXPECT_EQ(o.stateFlags & kStateTornEdgesFilled, kStateTornEdgesFilled);
        ASSERT_EQ(o.width, spec.width);
        ASSERT_EQ(o.height, spec.height);
        ExpectFilledInPlace(spec, cuts, patches, o);
    }
}

}  // namespace

}  // namespace torn_edge_unit_tests
