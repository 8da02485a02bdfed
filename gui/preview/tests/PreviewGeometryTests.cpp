// Frame values and unit conversions (through the real source's
// ConvertUnits), ruler steps and labels, and the normalisation of area
// rectangles, as tables of exact values.
#include "gui/preview/PreviewGeometry.h"
#include "gui/twsourcegui/dialogs/GuiFrameRef.h"
#include "gui/twsourcegui/dialogs/GuiFrameValue.h"

#include "source/caps/CapabilityContainerHelpers.h"

#include <gtest/gtest.h>

namespace preview_geometry_tests {

namespace {

double D(const TW_FIX32& f) { return FIX32ToFloat(f); }

TEST(GuiUnits, ConvertBothWaysThroughTheSource) {
    struct Case {
        GuiLengthUnit unit;
        int resolution, pixelScale;
        float thousandths, shown;
    };
    const Case cases[] = {
        {1, 300, 1, 1200, 1.0f},  {1, 600, 1, 1200, 1.0f},   {0, 300, 1, 1200, 2.54f}, {0, 150, 1, 1200, 2.54f},
        {2, 300, 1, 1200, 300},   {2, 300, 2, 1200, 150},    {2, 200, 1, 600, 100},    {1, 300, 1, 10200, 8.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.resolution << " " << c.pixelScale);
        EXPECT_FLOAT_EQ(ToGuiUnit(c.thousandths, c.unit, c.resolution, c.pixelScale), c.shown);
        EXPECT_FLOAT_EQ(FromGuiUnit(c.shown, c.unit, c.resolution, c.pixelScale), c.thousandths);
    }
    // The millimetre unit is the source's centimetres.
    EXPECT_EQ(ToGuiUnit(1200, 0, 300, 1), ConvertUnits(1200, 0x8000, 1, 300));
    // Another unit gives 0.
    EXPECT_EQ(ToGuiUnit(1200, 3, 300, 1), 0.0f);
    EXPECT_EQ(FromGuiUnit(1, -1, 300, 1), 0.0f);
}

TEST(GuiFrameRef, SelectorsWriteTheirEdges) {
    struct Case {
        FrameSelector selector;
        double value;
        double left, top, right, bottom;
    };
    // Start: left 1, top 2, right 3, bottom 6.
    const Case cases[] = {
        {0, 0.5, 0.5, 2, 3, 6}, {1, 1, 1, 1, 3, 6},     {2, 7, 1, 2, 3, 7},   {3, 4, 1, 2, 4, 6},
        {4, 2.5, 2.5, 2, 4.5, 6}, {5, 3, 1, 3, 3, 7},   {6, 0.5, 1, 2, 1.5, 6}, {7, 1.25, 1, 2, 3, 3.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        TW_FRAME f{FloatToFIX32(1), FloatToFIX32(2), FloatToFIX32(3), FloatToFIX32(6)};
        GuiFrameRef ref(&f.Top, &f.Bottom, &f.Left, &f.Right);
        ref.SetFromFloat(c.selector, c.value);
        const TW_FRAME out = ref.ToTwFrame();
        EXPECT_DOUBLE_EQ(D(out.Left), c.left);
        EXPECT_DOUBLE_EQ(D(out.Top), c.top);
        EXPECT_DOUBLE_EQ(D(out.Right), c.right);
        EXPECT_DOUBLE_EQ(D(out.Bottom), c.bottom);
        // Reading back: x and y are the left and top edges.
        const GuiFrameValue value(out);
        EXPECT_DOUBLE_EQ(value.GetAsFloat(4), c.left);
        EXPECT_DOUBLE_EQ(value.GetAsFloat(5), c.top);
        EXPECT_DOUBLE_EQ(value.GetAsFloat(6), c.right - c.left);
        EXPECT_DOUBLE_EQ(value.GetAsFloat(7), c.bottom - c.top);
    }
}

TEST(GuiFrameRef, AMoveNeverCarriesTheFarEdgePastTheMaximum) {
    GuiFrameRef ref;  // its own block: top, bottom, left, right
    ref.SetFromFloat(3, 3);  // right 3 in
    ref.SetFromFloat(2, 4);  // bottom 4 in
    // The left edge goes anywhere; the right edge stops at 8.5 inch.
    ref.SetFromGuiValue(4, 7, 1, 300.9f, 10200, 16800, 1);
    EXPECT_DOUBLE_EQ(D(ref.ToTwFrame().Left), 7);
    EXPECT_DOUBLE_EQ(D(ref.ToTwFrame().Right), 8.5);
    // Pixels at 300.9 dpi (300) with pixel scale 2: the length ends at 4 inch = 600.
    ref.SetFromFloat(1, 100);
    ref.SetFromFloat(2, 550);
    ref.SetFromGuiValue(5, 150, 2, 300.9f, 10200, 4800, 2);
    EXPECT_DOUBLE_EQ(D(ref.ToTwFrame().Top), 150);
    EXPECT_DOUBLE_EQ(D(ref.ToTwFrame().Bottom), 600);
    // The block goes back with its item count, in the order top, bottom, left, right.
    EXPECT_EQ(ref.GetValueCount(), 4);
    EXPECT_DOUBLE_EQ(D(ref.GetValues()[0]), 150);
    EXPECT_DOUBLE_EQ(D(ref.GetValues()[2]), 7);
    // The room left of a limit: 8.5 in less a left edge of 7 in; 2.54 cm is 1 in.
    const TW_FRAME frame = ref.ToTwFrame();
    const GuiFrameValue area(frame);
    EXPECT_FLOAT_EQ(area.WidthLimitFromLeft(10200, 1, 300, 1), 1800);
    TW_FRAME cm{FloatToFIX32(2.54f), FloatToFIX32(0), FloatToFIX32(5), FloatToFIX32(5)};
    EXPECT_NEAR(GuiFrameValue(cm).WidthLimitFromLeft(10200, 0, 300, 1), 9000, 0.01);
    // Pixels: 150 pixels at 300 dpi and scale 2 are one inch from the top.
    EXPECT_FLOAT_EQ(area.HeightLimitFromTop(16800, 2, 300.5f, 2), 15600);
    // The reference reads its own values the same way.
    EXPECT_DOUBLE_EQ(ref.GetAsFloat(6), area.GetAsFloat(6));
    EXPECT_DOUBLE_EQ(ref.GetAsFloat(1), 150);
    EXPECT_FLOAT_EQ(ref.WidthLimitFromLeft(10200, 1, 300, 1), 1800);
    EXPECT_FLOAT_EQ(ref.HeightLimitFromTop(16800, 2, 300.5f, 2), 15600);
}

TEST(RulerCoefficient, StepsAndLabelsByUnit) {
    struct Case {
        GuiLengthUnit unit;
        double resolution, scale, step, pixelsPerUnit;
    };
    const Case cases[] = {
        {1, 300, 0.5, 0.05, 300}, {0, 300, 0.5, 1, 300 / 25.4}, {2, 300, 0.5, 20, 1},   {2, 300, 10, 1, 1},
        {2, 300, 20, 1, 1},       {1, 600, 10, 0.01, 600},      {2, 100, 1, 10, 1},     {0, 200, 4, 0.2, 200 / 25.4},
        {1, 300, 1, 0.02, 300},   {2, 100, 0.01, 1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.resolution << " " << c.scale);
        RulerCoefficient r;
        r.resolution = c.resolution;
        r.unit = c.unit;
        EXPECT_DOUBLE_EQ(r.UpdatePixelsPerUnit(), c.pixelsPerUnit);
        EXPECT_NEAR(r.TickStep(c.scale), c.step, c.step * 1e-12);
    }
    RulerCoefficient r;
    EXPECT_EQ(r.GetPixelsPerUnit(), 1.0);
    r.unit = 7;  // another unit keeps the value
    r.pixelsPerUnit = 3.0;
    EXPECT_EQ(r.UpdatePixelsPerUnit(), 3.0);
    EXPECT_EQ(r.FormatLabel(2.5), "");
    for (const auto& [unit, text] : {std::pair{0, "2"}, {2, "2"}, {1, "2.5"}}) {
        r.unit = unit;
        EXPECT_EQ(r.FormatLabel(2.5), text) << unit;
    }
    r.unit = 1;
    EXPECT_EQ(r.FormatLabel(10), "10.0");
}

TEST(RectItemNormalization, ClampsGrowsAndPushesAgainstTheBounds) {
    RectItemNormalization n;
    n.boundsRect = QRectF(0, 0, 1000, 800);
    n.minimumRect = QRectF(0, 0, 300, 300);
    struct Case {
        QRectF in;
        bool fixed;
        QRectF out;
    };
    const Case cases[] = {
        {{400, 300, 5, 5}, false, {400, 300, 300, 300}},     // grows from its top-left corner
        {{100, 100, 100, 400}, false, {0, 100, 300, 400}},   // right edge within the minimum of the left bound
        {{900, 50, 80, 400}, false, {700, 50, 300, 400}},    // left edge within the minimum of the right bound
        {{-50, -20, 500, 400}, false, {0, 0, 450, 380}},     // clamped, left and right kept inside
        {{600, 600, 500, 500}, false, {600, 500, 400, 300}}, // past the bottom-right: clamped, pushed up
        {{400, 300, 3, 3}, true, {400, 300, 10, 10}},        // the fixed minimum of the marquee
        {{998, 797, 3, 3}, true, {990, 790, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x() << "," << c.in.y());
        EXPECT_EQ(n.Normalize(c.in, c.fixed), c.out);
    }
    EXPECT_EQ(n.ClampPoint({-5, 900}), QPointF(0, 800));
    EXPECT_EQ(n.ClampPoint({1005, -1}), QPointF(1000, 0));
    EXPECT_EQ(n.ClampPoint({5, 6}), QPointF(5, 6));
    // Moves stop at the bounds and keep the size.
    EXPECT_EQ(n.MoveWithin({100, 100, 300, 200}, {-150, 20}), QRectF(0, 120, 300, 200));
    EXPECT_EQ(n.MoveWithin({100, 100, 300, 200}, {800, 700}), QRectF(700, 600, 300, 200));
    EXPECT_EQ(n.MoveWithin({100, 100, 300, 200}, {50, -30}), QRectF(150, 70, 300, 200));
}

TEST(CustomColors, RolesAndShorthands) {
    CustomColors c;
    EXPECT_FALSE(c.GetLineColor().isValid());
    c.SetLineColor(Qt::red);
    c.SetColor(1, QColor(1, 2, 3, 4));
    c.SetHoverColor(Qt::blue);
    c.SetColor(3, Qt::green);  // no such role
    EXPECT_EQ(c.GetColor(0), QColor(Qt::red));
    EXPECT_EQ(c.GetFillColor(), QColor(1, 2, 3, 4));
    EXPECT_EQ(c.GetColor(2), QColor(Qt::blue));
    EXPECT_FALSE(c.GetColor(3).isValid());
    EXPECT_FALSE(c.GetColor(-1).isValid());
}

}  // namespace

}  // namespace preview_geometry_tests
