// Page geometry (sizes, supported sizes, frames, orientation, rotation,
// flip rotation) and the scaling capabilities over the resolutions.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

// Sets and reads the page geometry and scaling capabilities as an application would, and checks
// the answers against the values the library keeps underneath. Most expected numbers are
// conversions: inches into the application's units, or a resolution into a scaling relative to 600
// dpi. Within a test the order of calls matters, since units, page size or resolution set early
// decide what later calls answer. The two static helpers turn the FIX32 items of an answer into
// doubles for comparison.
class Geometry : public CapsTest {
protected:
    // Only for answers whose items are FIX32. A range arrives as five items: minimum, maximum,
    // step, default and current.
    static std::vector<double> Values(const Answer& a) {
        std::vector<double> v;
        for (TW_UINT32 x : a.items) v.push_back(Unfix(x));
        return v;
    }
    // A failed ASSERT leaves only this helper; the calling test carries on.
    void SetUnits(TW_UINT16 units) { ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, units).rc, TWRC_SUCCESS); }
    // The frames of an answer (a one value or an enumeration), edge by edge.
    static std::vector<double> Frames(TW_UINT16 msg) {
        Cap c(ICAP_FRAMES);
        Dispatch(msg, c);
        std::vector<double> edges;
        const auto* p = static_cast<const unsigned char*>(plat::GlobalLock(c->hContainer));
        const bool list = c->ConType == TWON_ENUMERATION;
        // In an enumeration the item count follows the 2-byte item type, and the items start at
        // 14, behind the count and two 4-byte indexes. A one value has its item directly behind
        // the type, at 2.
        const TW_UINT32 n = list ? Get<TW_UINT32>(p + 2) : 1;
        const unsigned char* items = p + (list ? 14 : 2);
        // A frame is four FIX32 edges (left, top, right, bottom), so n frames give 4 * n numbers.
        for (TW_UINT32 i = 0; i < 4 * n; ++i) edges.push_back(Unfix(Get<TW_UINT32>(items + 4 * i)));
        plat::GlobalUnlock(c->hContainer);
        return edges;
    }
};

TEST_F(Geometry, ReadOnlySizesInTheApplicationsUnits) {
    struct Row {
        TW_UINT16 units;
        double width, height, minimum;
    };
    // All rows describe one page: 8.5 in * 2.54 = 21.59 cm and 8.5 in * 200 dpi = 1700 pixels. The
    // height in pixels is 14 * 200 = 2800; the Y resolution would have given 4200.
    const Row rows[] = {{TWUN_INCHES, 8.5, 14.0, 1.0}, {TWUN_CENTIMETERS, 21.59, 35.56, 2.54},
                        {TWUN_PIXELS, 1700, 2800, 200}};
    // X at 200 dpi, Y at 300: pixels follow the X resolution for heights too.
    ASSERT_EQ(SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(200)).rc, TWRC_SUCCESS);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.units);
        SetUnits(row.units);
        // The three lines use three different get messages, which must all convert to the current
        // units. The tolerance allows for FIX32 fractions, which cannot hold 21.59 exactly.
        EXPECT_NEAR(Values(Ask(ICAP_PHYSICALWIDTH, MSG_GET))[0], row.width, 1e-3);
        EXPECT_NEAR(Values(Ask(ICAP_PHYSICALHEIGHT, MSG_GETCURRENT))[0], row.height, 1e-3);
        EXPECT_NEAR(Values(Ask(ICAP_MINIMUMHEIGHT, MSG_GETDEFAULT))[0], row.minimum, 1e-3);
    }
    for (TW_UINT16 id : {ICAP_PHYSICALWIDTH, ICAP_MINIMUMWIDTH}) {
        Status s{};
        Ask(id, MSG_SET, &s);
        EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
        TW_UINT32 mask = 0;
        Query(id, &mask);
        // 13 is 1 + 4 + 8: get, get default and get current, without the bits for set (2) and
        // reset (16).
        EXPECT_EQ(mask, 13u);
    }
    double inches = 0;
    CAP_GetSettingData(ICAP_PHYSICALHEIGHT, &inches);
    // Still inches, although the loop left the application's units at pixels.
    EXPECT_EQ(inches, 14.0);
}

// Landscape by page size and the model's maximum-document class.
TEST_F(Geometry, OrientationFollowsThePageSize) {
    struct Row {
        WORD documentClass;
        TW_UINT16 size;
        bool landscape;
    };
    // The same size can go either way: A4 has no landscape in class 22 but has it in classes 3 and
    // 25.
    const Row rows[] = {{22, TWSS_A4, false},       {22, TWSS_A5, true},      {22, TWSS_C5, false},
                        {0, TWSS_USLETTER, false},  {0, TWSS_BUSINESSCARD, true}, {3, TWSS_A4, true},
                        {3, TWSS_USLEGAL, false},   {25, TWSS_A6, false},     {25, TWSS_A4, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "class " << row.documentClass << " size " << row.size);
        UseModel(0x24);
        // The document class is held in the model's BufferMode field. The patch follows UseModel
        // because it changes the model that call selects.
        PatchModel([&](ScannerTableEntry& m) { m.BufferMode = row.documentClass; });
        // The size goes in before the orientation, which is judged against it.
        ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, row.size).rc, TWRC_SUCCESS);
        const Status s = SetOne(ICAP_ORIENTATION, TWTY_UINT16, TWOR_LANDSCAPE);
        EXPECT_EQ(s.rc, row.landscape ? TWRC_SUCCESS : TWRC_FAILURE);
        if (!row.landscape) {
            EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
        }
        // A refused landscape leaves the orientation at TWOR_ROT0.
        EXPECT_EQ(CurrentU16(ICAP_ORIENTATION), row.landscape ? TWOR_LANDSCAPE : TWOR_ROT0);
        // Under compliance bit 0x01 the list itself follows the size.
        UseModel(0x24, 0x01);
        PatchModel([&](ScannerTableEntry& m) { m.BufferMode = row.documentClass; });
        ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, row.size).rc, TWRC_SUCCESS);
        // Two entries when landscape is possible, one when it is not, so the application can tell
        // without trying a set.
        EXPECT_EQ(Ask(ICAP_ORIENTATION, MSG_GET).items.size(), row.landscape ? 2u : 1u);
    }
}

TEST_F(Geometry, SupportedSizesNarrowAndReset) {
    const Answer all = Ask(ICAP_SUPPORTEDSIZES, MSG_GET);
    EXPECT_EQ(all.items.size(), 12u);
    EXPECT_EQ(all.items[0], TWSS_USLEGAL);
    Cap c(ICAP_SUPPORTEDSIZES);
    // The 1 is the index of the current item, which makes A5 current, as the item check below
    // confirms.
    Enumeration(c, TWTY_UINT16, {TWSS_A4, TWSS_A5}, 1, 0);
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    int limited = 0, isCurrent = -1;
    CAP_GetLimitationMode(ICAP_SUPPORTEDSIZES, &limited);
    EXPECT_EQ(limited, 1);
    const TW_UINT16 a5 = TWSS_A5, letter = TWSS_USLETTER;
    EXPECT_EQ(CAP_CheckItemExist(ICAP_SUPPORTEDSIZES, &a5, &isCurrent), 1);
    EXPECT_EQ(isCurrent, 1);
    EXPECT_EQ(CAP_CheckItemExist(ICAP_SUPPORTEDSIZES, &letter, &isCurrent), 0);
    // US Letter can be set on the full list, as the orientation test does; once the list is
    // narrowed to A4 and A5 it is refused.
    EXPECT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_USLETTER).rc, TWRC_CHECKSTATUS);
    // The reset brings back all 12 sizes and also clears the limitation mode.
    EXPECT_EQ(Ask(ICAP_SUPPORTEDSIZES, MSG_RESET).items.size(), 12u);
    CAP_GetLimitationMode(ICAP_SUPPORTEDSIZES, &limited);
    EXPECT_EQ(limited, 0);
}

TEST_F(Geometry, FramesInUnitsAndTheResetFrame) {
    auto frame = [](double l, double t, double r, double b) {
        return std::vector<double>{l, t, r, b};
    };
    EXPECT_EQ(Frames(MSG_GETCURRENT), frame(0, 0, 8.5, 14));
    // A frame in centimetres is kept in inches and answered in pixels.
    SetUnits(TWUN_CENTIMETERS);
    Cap c(ICAP_FRAMES);
    // 18 bytes: the 2-byte item type and one frame of 16.
    unsigned char* p = c.Block(TWON_ONEVALUE, 18);
    Put(p, TWTY_FRAME);
    // Divided by 2.54 this is 1, 0, 5, 10 inches, which at 300 dpi gives the 300, 0, 1500, 3000
    // pixels expected below.
    const TW_UINT32 cm[4] = {Fix(2.54), Fix(0), Fix(12.7), Fix(25.4)};
    std::memcpy(p + 2, cm, sizeof cm);
    c.Done();
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    SetUnits(TWUN_PIXELS);
    EXPECT_EQ(Frames(MSG_GETCURRENT), frame(300, 0, 1500, 3000));
    SetUnits(TWUN_INCHES);
    // The default stays the full page whatever frame is set.
    EXPECT_EQ(Frames(MSG_GETDEFAULT), frame(0, 0, 8.5, 14));
    TW_UINT32 native[4] = {};
    CAP_GetSettingData(ICAP_FRAMES, native);
    // The right edge: 12.7 cm / 2.54 = 5 inches.
    EXPECT_DOUBLE_EQ(Unfix(native[2]), 5.0);

    // More frames than the list holds: refused, nothing stored.
    unsigned char* e = c.Block(TWON_ENUMERATION, 14 + 32);
    Put(e, TWTY_FRAME);
    Put(e + 2, TW_UINT32{2});
    c.Done();
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_CHECKSTATUS);
    // The frame set in centimetres earlier, now read in inches, has survived the refused set.
    EXPECT_EQ(Frames(MSG_GETCURRENT), frame(1, 0, 5, 10));

    // scanctl's two frames: the current one and the reset frame.
    const TW_UINT32 two[8] = {Fix(1), Fix(1), Fix(2), Fix(2), Fix(0), Fix(0), Fix(4), Fix(6)};
    // The first four numbers become the current frame, the last four the one a reset returns to.
    CAP_InitCapability(ICAP_FRAMES, two);
    EXPECT_EQ(Frames(MSG_GET), frame(1, 1, 2, 2));
    EXPECT_EQ(Frames(MSG_RESET), frame(0, 0, 4, 6));
    UseModel(0x24, 0x20);
    // Compliance bit 0x20 makes the reset answer a one value.
    EXPECT_EQ(Ask(ICAP_FRAMES, MSG_RESET).conType, TWON_ONEVALUE);
}

TEST_F(Geometry, RotationSnapsToQuarterTurns) {
    struct Case {
        double value;
        TW_UINT16 rc;
        double stored;
    };
    // A value off the 90 degree grid is stored rounded and reported with TWRC_CHECKSTATUS. Halves
    // go up: 45 / 90 = 0.5 gives 90 and 135 / 90 = 1.5 gives 180, while 44.4 falls to 0. -500 is
    // held at the lower limit, -360.
    const Case cases[] = {{100, TWRC_CHECKSTATUS, 90}, {135, TWRC_CHECKSTATUS, 180}, {-500, TWRC_CHECKSTATUS, -360},
                          {270, TWRC_SUCCESS, 270},    {-90, TWRC_SUCCESS, -90},      {44.4, TWRC_CHECKSTATUS, 0}, {45, TWRC_CHECKSTATUS, 90}};
    for (const Case& k : cases) {
        const Status s = SetOne(ICAP_ROTATION, TWTY_FIX32, Fix(k.value));
        EXPECT_EQ(s.rc, k.rc) << k.value;
        EXPECT_EQ(CurrentDouble(ICAP_ROTATION), k.stored) << k.value;
    }
    // Minimum, maximum, step, default, current. The last case stored 90, so the final 0 shows that
    // the reset took effect.
    EXPECT_EQ(Values(Ask(ICAP_ROTATION, MSG_RESET)), (std::vector<double>{-360, 360, 90, 0, 0}));
}

TEST_F(Geometry, FlipRotationAndMaxFrames) {
    Status s = SetOne(ICAP_FLIPROTATION, TWTY_UINT16, 2);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    // Unlike a rotation, a bad flip value is not adjusted: the status is also TWRC_CHECKSTATUS,
    // but the old value stays.
    EXPECT_EQ(CurrentU16(ICAP_FLIPROTATION), TWFR_BOOK);
    EXPECT_EQ(SetOne(ICAP_FLIPROTATION, TWTY_UINT16, TWFR_FANFOLD).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(ICAP_FLIPROTATION, MSG_GETDEFAULT)), TWFR_BOOK);
    EXPECT_EQ(One(Ask(ICAP_FLIPROTATION, MSG_RESET)), TWFR_BOOK);

    s = SetOne(ICAP_MAXFRAMES, TWTY_UINT16, 2);
    // A failure, not TWRC_CHECKSTATUS: the limit of one frame cannot be changed at all.
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
    EXPECT_EQ(One(Ask(ICAP_MAXFRAMES, MSG_GET)), 1u);
}

// ---- scaling ----

TEST_F(Geometry, ScalingPresentsTheResolutionRange) {
    const Answer current = Ask(ICAP_XSCALING, MSG_GETCURRENT);
    // A scaling is shown as dpi / 600 plus 0.009, so 300 dpi reads as 0.509.
    EXPECT_NEAR(Values(current)[0], 300.0 / 600 + 0.009, 1e-4);
    const std::vector<double> range = Values(Ask(ICAP_XSCALING, MSG_GET));
    // Each of the five range fields carries the added 0.009, even the step: 50 / 600 gives
    // 0.09233, 1200 / 600 gives 2.009 and a step of 1 / 600 gives 0.01067.
    const std::vector<double> expected = {0.09233, 2.009, 0.01067, 0.509, 0.509};
    ASSERT_EQ(range.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(range[i], expected[i], 1e-4) << i;
    double dpi = 0;
    CAP_GetSettingData(ICAP_XSCALING, &dpi);
    // Underneath, the setting is the resolution itself, not the ratio.
    EXPECT_EQ(dpi, 300.0);

    // A scaling becomes a resolution; one past the range changes nothing.
    EXPECT_EQ(SetOne(ICAP_XSCALING, TWTY_FIX32, Fix(0.5)).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 300.0);
    EXPECT_EQ(SetOne(ICAP_XSCALING, TWTY_FIX32, Fix(1.0)).rc, TWRC_SUCCESS);
    // On the way in the 0.009 plays no part: 1.0 * 600 is exactly 600 dpi.
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 600.0);
    // 2.5 * 600 = 1500 dpi, above the 1200 at the top of the range.
    Status s = SetOne(ICAP_XSCALING, TWTY_FIX32, Fix(2.5));
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 600.0);
    EXPECT_EQ(CurrentDouble(ICAP_YRESOLUTION), 300.0);  // the other axis is its own

    // A reset puts the axis' resolution back to its default.
    ASSERT_EQ(SetOne(ICAP_YSCALING, TWTY_FIX32, Fix(0.25)).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentDouble(ICAP_YRESOLUTION), 150.0);
    const Answer reset = Ask(ICAP_YSCALING, MSG_RESET);
    EXPECT_EQ(reset.conType, TWON_RANGE);
    // Back from the 150 dpi that 0.25 * 600 had set.
    EXPECT_EQ(CurrentDouble(ICAP_YRESOLUTION), 300.0);
}

TEST_F(Geometry, ScalingOfAListResolution) {
    UseListModel();  // a model that negotiates a list
    const Answer a = Ask(ICAP_XSCALING, MSG_GET);
    EXPECT_EQ(a.conType, TWON_ENUMERATION);
    ASSERT_EQ(a.items.size(), 8u);
    // A list shows the plain ratio, without the 0.009 that a range adds; the tolerance is tight
    // enough to tell them apart.
    EXPECT_NEAR(Unfix(a.items[0]), 100.0 / 600, 1e-4);
    // For an enumeration this is the zero-based index of the current item, not its value.
    EXPECT_EQ(a.current, 4u);
    // 0.25 * 600 = 150 dpi, which is on the list.
    EXPECT_EQ(SetOne(ICAP_XSCALING, TWTY_FIX32, Fix(0.25)).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 150.0);
    EXPECT_EQ(SetOne(ICAP_XSCALING, TWTY_FIX32, Fix(0.3)).rc, TWRC_CHECKSTATUS);  // 180 dpi is not listed
    Ask(ICAP_XSCALING, MSG_RESET);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 300.0);
}

// Under compliance bit 0x01 the scaling keeps a range of its own that the
// resolution recomputes.
TEST_F(Geometry, ScalingRangeIsRecomputedUnderBit01) {
    UseModel(0x24, 0x01);
    ASSERT_EQ(SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(600)).rc, TWRC_SUCCESS);
    // Recomputed from the new resolution, with the added 0.009: 600 / 600 + 0.009.
    EXPECT_NEAR(Values(Ask(ICAP_XSCALING, MSG_GETCURRENT))[0], 1.009, 1e-4);
    EXPECT_EQ(SetOne(ICAP_XSCALING, TWTY_FIX32, Fix(0.5)).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 300.0);
    // A scaling set directly is kept as given, so it reads 0.5 here and not the 0.509 that 300 dpi
    // would produce.
    EXPECT_NEAR(Values(Ask(ICAP_XSCALING, MSG_GETCURRENT))[0], 0.5, 1e-4);
    EXPECT_EQ(SetOne(ICAP_XSCALING, TWTY_FIX32, Fix(3)).rc, TWRC_CHECKSTATUS);
    const Answer reset = Ask(ICAP_XSCALING, MSG_RESET);
    EXPECT_EQ(reset.conType, TWON_RANGE);
    // Item 4 is the current value. After a reset it is again the one computed from 300 dpi, with
    // the 0.009.
    EXPECT_NEAR(Unfix(reset.items[4]), 0.509, 1e-4);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 300.0);
}

}  // namespace
