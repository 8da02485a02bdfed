// X and Y resolution in range and list mode, their unit conversions, the
// native resolutions and the four resolution exports.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

// Checks how resolutions are offered, set, converted and reset, both for models that answer with a
// continuous range and for those that answer with a fixed list. The fixture packs doubles into
// TW_FIX32 containers, sends them with Dispatch and unpacks the answers, so expectations read as
// plain numbers. The CAP_ exports look at or change the same state from the scanctl side, in dpi.
// Units, narrowed ranges and restricted lists persist between messages, so many expectations
// depend on the steps before them, until a reset or a new model.
class Resolution : public CapsTest {
protected:
    // Inside this fixture the name hides the SetOne that takes an item type, so a call here passes
    // just the capability and a value, sent as TWTY_FIX32.
    Status SetOne(TW_UINT16 capId, double value) {
        Cap c(capId);
        OneValue(c, TWTY_FIX32, Fix(value));
        return Dispatch(MSG_SET, c);
    }
    // cur and def are indexes into values, not resolutions: {600, 150} with cur 1 and def 0 makes
    // 150 current and 600 the default.
    Status SetList(TW_UINT16 capId, const std::vector<double>& values, TW_UINT32 cur, TW_UINT32 def = 0) {
        std::vector<TW_UINT32> packed;
        for (double v : values) packed.push_back(Fix(v));
        Cap c(capId);
        Enumeration(c, TWTY_FIX32, packed, cur, def);
        return Dispatch(MSG_SET, c);
    }
    void SetUnits(TW_UINT16 units) {
        Cap c(ICAP_UNITS);
        OneValue(c, TWTY_UINT16, units);
        ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    }
    // For a range the result has five entries in the order minimum, maximum, step, default,
    // current, so index 1 is the maximum. A list gives its items and a single value one entry.
    static std::vector<double> Values(const Answer& a) {
        std::vector<double> v;
        for (TW_UINT32 item : a.items) v.push_back(Unfix(item));
        return v;
    }
};

TEST_F(Resolution, RangeModeOfAMasterModel) {
    for (TW_UINT16 capId : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
        const Answer a = Ask(capId, MSG_GET);
        EXPECT_EQ(a.conType, TWON_RANGE);
        EXPECT_EQ(a.itemType, TWTY_FIX32);
        EXPECT_EQ(Values(a), (std::vector<double>{50, 1200, 1, 300, 300}));
        EXPECT_EQ(Values(Ask(capId, MSG_GETCURRENT)), std::vector<double>{300});
        EXPECT_EQ(Values(Ask(capId, MSG_GETDEFAULT)), std::vector<double>{300});
    }
    // Every master row reaches 1200 dpi; the generic row stops at 600 dpi,
    // a range as well.
    UseModel(0x26);
    EXPECT_EQ(Values(Ask(ICAP_XRESOLUTION, MSG_GET)), (std::vector<double>{50, 1200, 1, 300, 300}));
    UseModel(0xFFFF);
    EXPECT_EQ(Ask(ICAP_XRESOLUTION, MSG_GET).conType, TWON_RANGE);
}

TEST_F(Resolution, OneValueMustAvoidTheGapBetween600And1200) {
    struct Case {
        double value;
        TW_UINT16 rc;
        double current;
    };
    // The rows build on each other, since a refused value leaves the current one alone: 1300 and
    // 40 still show the 600 set before them. 300.7 is accepted with its fraction dropped; rounding
    // would give 301.
    const Case cases[] = {{800, TWRC_CHECKSTATUS, 300}, {1200, TWRC_SUCCESS, 1200}, {600, TWRC_SUCCESS, 600},
                          {1300, TWRC_CHECKSTATUS, 600}, {40, TWRC_CHECKSTATUS, 600}, {300.7, TWRC_SUCCESS, 300}};
    for (const Case& k : cases) {
        const Status s = SetOne(ICAP_XRESOLUTION, k.value);
        EXPECT_EQ(s.rc, k.rc) << k.value;
        if (s.rc != TWRC_SUCCESS) {
            EXPECT_EQ(s.cc, TWCC_BADVALUE);
        }
        EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), k.current) << k.value;
    }
    TW_UINT16 dpi = 0;
    CAP_GetCurrentResolution(ICAP_XRESOLUTION, &dpi);
    EXPECT_EQ(dpi, 300);
    // On the 600-dpi model 800 is simply above the range.
    UseModel(0x26);
    EXPECT_EQ(SetOne(ICAP_YRESOLUTION, 800).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(SetOne(ICAP_YRESOLUTION, 450).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentDouble(ICAP_YRESOLUTION), 450.0);
}

TEST_F(Resolution, ApplicationUnitsAreConvertedToDpi) {
    SetUnits(TWUN_CENTIMETERS);
    // 78.74 x 2.54 is 199.9996, so the converted value has to be rounded to reach 200; cutting off
    // the fraction would give 199.
    EXPECT_EQ(SetOne(ICAP_XRESOLUTION, 78.74).rc, TWRC_SUCCESS);  // dots per cm
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 200.0);
    SetUnits(TWUN_PIXELS);
    EXPECT_EQ(SetOne(ICAP_XRESOLUTION, 2.0).rc, TWRC_SUCCESS);  // twice the current
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 400.0);
    // The refused unit leaves pixels in force, yet the answer below is 400 and not a ratio.
    Cap points(ICAP_UNITS);  // the model offers no other units
    OneValue(points, TWTY_UINT16, TWUN_POINTS);
    EXPECT_EQ(Dispatch(MSG_SET, points).rc, TWRC_CHECKSTATUS);
    // Answers stay in dpi without compliance bit 0x04.
    EXPECT_EQ(Values(Ask(ICAP_XRESOLUTION, MSG_GETCURRENT)), std::vector<double>{400});
}

TEST_F(Resolution, ComplianceBit04AnswersXInTheApplicationsUnits) {
    UseModel(0x24, 0x04);
    SetUnits(TWUN_CENTIMETERS);
    // 300 x 2.54 = 762. The tolerance is there because TW_FIX32 keeps fractions in steps of
    // 1/65536.
    EXPECT_NEAR(Values(Ask(ICAP_XRESOLUTION, MSG_GETCURRENT))[0], 762.0, 1e-3);
    EXPECT_EQ(Values(Ask(ICAP_YRESOLUTION, MSG_GETCURRENT)), std::vector<double>{300});  // Y never converts
    // With this bit a set value is divided by 2.54, matching the answers: 508 / 2.54 = 200.
    // Without it the test above multiplies.
    EXPECT_EQ(SetOne(ICAP_XRESOLUTION, 508).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 200.0);
    SetUnits(TWUN_PIXELS);
    const Answer a = Ask(ICAP_XRESOLUTION, MSG_GET);
    // In pixels the range collapses to the single value 1.0. Setting 1.0 succeeds and 2.0 is
    // refused, and the stored 200 dpi stays in both cases.
    EXPECT_EQ(a.conType, TWON_ONEVALUE);
    EXPECT_EQ(Values(a), std::vector<double>{1.0});
    EXPECT_EQ(Values(Ask(ICAP_XNATIVERESOLUTION, MSG_GET)), std::vector<double>{1.0});
    EXPECT_EQ(SetOne(ICAP_XRESOLUTION, 2.0).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(SetOne(ICAP_XRESOLUTION, 1.0).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 200.0);
}

TEST_F(Resolution, AlternativeMaximumWithComplianceBit08) {
    UseModel(0x24, 0x08);
    const double wanted = 1200;
    // The published 1200 is cut to the lower maximum of 600, which the range then reports as well.
    CAP_InitCapability(ICAP_XRESOLUTION, &wanted);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 600.0);
    EXPECT_EQ(Values(Ask(ICAP_XRESOLUTION, MSG_GET))[1], 600.0);
    const double low = 300, high = 900;  // set from scanctl: the band above 600 takes the maximum
    // Moving to 300 first proves that the 600 expected after the next call comes from the 900 and
    // is not left over from the published value.
    CAP_SetUpdatingData(ICAP_XRESOLUTION, &low);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 300.0);
    // Without bit 0x08 a value in this band changes nothing, as ScanctlSetsAndChecksValues shows
    // with 800.
    CAP_SetUpdatingData(ICAP_XRESOLUTION, &high);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 600.0);
}

TEST_F(Resolution, EnumerationRestrictsARange) {
    // One value in the gap, here 700, refuses the whole list; 200 and 300 are not kept as a
    // partial restriction.
    EXPECT_EQ(SetList(ICAP_XRESOLUTION, {200, 300, 700}, 1).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(Ask(ICAP_XRESOLUTION, MSG_GET).conType, TWON_RANGE);
    // Starting from -1 shows that the call really wrote the 0.
    int limited = -1;
    CAP_GetLimitationMode(ICAP_XRESOLUTION, &limited);
    EXPECT_EQ(limited, 0);

    ASSERT_EQ(SetList(ICAP_XRESOLUTION, {200, 300}, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(Values(Ask(ICAP_XRESOLUTION, MSG_GETCURRENT)), std::vector<double>{300});
    const Answer a = Ask(ICAP_XRESOLUTION, MSG_GET);
    EXPECT_EQ(a.conType, TWON_ENUMERATION);
    EXPECT_EQ(Values(a), (std::vector<double>{200, 300}));
    // A list has no step, so 0 is expected; the 9 put in beforehand proves that it was written.
    TW_UINT16 min = 0, max = 0, step = 9;
    CAP_GetResolutionRange(ICAP_XRESOLUTION, &min, &max, &step);
    EXPECT_EQ(min, 200);
    EXPECT_EQ(max, 300);
    EXPECT_EQ(step, 0);
    CAP_GetLimitationMode(ICAP_XRESOLUTION, &limited);
    EXPECT_EQ(limited, 1);
    int isCurrent = -1;
    const TW_UINT16 dpi200 = 200, dpi250 = 250;
    // 200 is in the list but is not the current value, which is 300. 250 lies between the two
    // items and counts as missing, although the full range would contain it.
    EXPECT_EQ(CAP_CheckItemExist(ICAP_XRESOLUTION, &dpi200, &isCurrent), 1);
    EXPECT_EQ(isCurrent, 0);
    EXPECT_EQ(CAP_CheckItemExist(ICAP_XRESOLUTION, &dpi250, &isCurrent), 0);

    // A refused list drops the restriction: the range applies again.
    EXPECT_EQ(SetList(ICAP_XRESOLUTION, {200, 1100}, 0).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(Ask(ICAP_XRESOLUTION, MSG_GET).conType, TWON_RANGE);
    EXPECT_EQ(SetList(ICAP_XRESOLUTION, {}, 0).rc, TWRC_CHECKSTATUS);
}

TEST_F(Resolution, RangeSetNarrowsAndRefusesTheGap) {
    Cap c(ICAP_XRESOLUTION);
    // The last two values are the default and the current one, so 200 and 250 come back in that
    // order.
    Range(c, TWTY_FIX32, Fix(100), Fix(400), Fix(1), Fix(200), Fix(250));
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    EXPECT_EQ(Values(Ask(ICAP_XRESOLUTION, MSG_GET)), (std::vector<double>{100, 400, 1, 200, 250}));
    TW_UINT16 min = 0, max = 0, step = 0;
    CAP_GetResolutionRange(ICAP_XRESOLUTION, &min, &max, &step);
    EXPECT_EQ(min, 100);
    EXPECT_EQ(max, 400);
    EXPECT_EQ(step, 1);
    // A maximum inside the gap is replaced and reported.
    Range(c, TWTY_FIX32, Fix(100), Fix(800), Fix(1), Fix(200), Fix(300));
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(Values(Ask(ICAP_XRESOLUTION, MSG_GET))[1], 400.0);
    // List mode takes no range.
    UseListModel();
    Range(c, TWTY_FIX32, Fix(100), Fix(400), Fix(1), Fix(200), Fix(250));
    const Status s = Dispatch(MSG_SET, c);
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
}

TEST_F(Resolution, ListModeOfAModelWithoutContinuousResolution) {
    UseListModel();
    const Answer a = Ask(ICAP_YRESOLUTION, MSG_GET);
    EXPECT_EQ(a.conType, TWON_ENUMERATION);
    EXPECT_EQ(Values(a), (std::vector<double>{100, 150, 200, 240, 300, 400, 500, 600}));
    // In an enumeration the current value is an index: entry 4, counted from 0, is 300.
    EXPECT_EQ(a.current, 4u);
    // 250 lies between the ends of the list but is no entry, and it is not moved to the nearest
    // one.
    EXPECT_EQ(SetOne(ICAP_YRESOLUTION, 250).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(SetOne(ICAP_YRESOLUTION, 400).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentDouble(ICAP_YRESOLUTION), 400.0);

    EXPECT_EQ(SetList(ICAP_YRESOLUTION, {150, 700}, 0).rc, TWRC_CHECKSTATUS);  // 700 not in the model list
    EXPECT_EQ(SetList(ICAP_YRESOLUTION, {150, 600}, 2).rc, TWRC_CHECKSTATUS);  // index past the list
    // The order sent by the application is kept, not sorted, so the indexes still point at the
    // values it meant.
    ASSERT_EQ(SetList(ICAP_YRESOLUTION, {600, 150}, 1, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(Values(Ask(ICAP_YRESOLUTION, MSG_GET)), (std::vector<double>{600, 150}));
    EXPECT_EQ(Values(Ask(ICAP_YRESOLUTION, MSG_GETDEFAULT)), std::vector<double>{600});
    EXPECT_EQ(CurrentDouble(ICAP_YRESOLUTION), 150.0);
    // The reset brings back the model's eight entries and its 300, undoing both the restriction
    // and the chosen value.
    Answer reset = Ask(ICAP_YRESOLUTION, MSG_RESET);
    EXPECT_EQ(Values(reset).size(), 8u);
    EXPECT_EQ(CurrentDouble(ICAP_YRESOLUTION), 300.0);
}

TEST_F(Resolution, StepsThroughListsAndRangesAtBothEnds) {
    // Range mode: from the caller's value by the range step, within the range.
    struct Case {
        int steps;
        TW_UINT16 result;
    };
    // From 300, -100 steps give 200 and +1 gives 301. -400 would reach -100 and stops at the
    // minimum of 50; +5000 would reach 5300 and stops at 1200.
    for (const Case& k : {Case{-100, 200}, Case{-400, 50}, Case{+1, 301}, Case{+5000, 1200}}) {
        TW_UINT16 value = 300;
        CAP_GetResolutionList(ICAP_XRESOLUTION, k.steps, &value);
        EXPECT_EQ(value, k.result) << k.steps;
    }
    // List mode: from the current index, clamped to the list.
    UseListModel();
    // The count starts at index 4, the 300: -1 gives 240 and +2 gives 500, while -100 and +100
    // stop at the first and last entry. Each row expects the same start, so a call must not move
    // the current value. The 0 passed in plays no part.
    for (const Case& k : {Case{-100, 100}, Case{-1, 240}, Case{0, 300}, Case{+2, 500}, Case{+100, 600}}) {
        TW_UINT16 value = 0;
        CAP_GetResolutionList(ICAP_XRESOLUTION, k.steps, &value);
        EXPECT_EQ(value, k.result) << k.steps;
    }
    TW_UINT16 min = 0, max = 0, step = 9;
    CAP_GetResolutionRange(ICAP_XRESOLUTION, &min, &max, &step);
    EXPECT_EQ(min, 100);
    EXPECT_EQ(max, 600);
    EXPECT_EQ(step, 0);
    // Ids other than the two resolutions are not touched.
    TW_UINT16 untouched = 77;
    CAP_GetCurrentResolution(ICAP_UNITS, &untouched);
    CAP_GetResolutionList(ICAP_XNATIVERESOLUTION, 1, &untouched);
    EXPECT_EQ(untouched, 77);
}

TEST_F(Resolution, AdjustingTheListCountStaysWithinTheList) {
    UseListModel();
    // The second argument is a change in the number of entries: 8 - 3 = 5. The count cannot fall
    // below 1, and growing stops at 12, which is more than the 8 this model offers.
    CAP_AdjustResolutionList(ICAP_XRESOLUTION, -3);
    EXPECT_EQ(Ask(ICAP_XRESOLUTION, MSG_GET).items.size(), 5u);
    CAP_AdjustResolutionList(ICAP_XRESOLUTION, -100);
    EXPECT_EQ(Ask(ICAP_XRESOLUTION, MSG_GET).items.size(), 1u);
    CAP_AdjustResolutionList(ICAP_XRESOLUTION, +100);
    EXPECT_EQ(Ask(ICAP_XRESOLUTION, MSG_GET).items.size(), 12u);
    CAP_AdjustResolutionList(ICAP_XRESOLUTION, -4);
    EXPECT_EQ(Ask(ICAP_XRESOLUTION, MSG_RESET).items.size(), 8u);  // the model's list again
    // The changes were made to X alone, so Y must still have its full list.
    EXPECT_EQ(Ask(ICAP_YRESOLUTION, MSG_GET).items.size(), 8u);
}

TEST_F(Resolution, ScanctlSetsAndChecksValues) {
    const double value = 1200;
    CAP_SetUpdatingData(ICAP_YRESOLUTION, &value);
    EXPECT_EQ(CurrentDouble(ICAP_YRESOLUTION), 1200.0);
    const double gap = 800;  // not offered: nothing changes
    CAP_SetUpdatingData(ICAP_YRESOLUTION, &gap);
    EXPECT_EQ(CurrentDouble(ICAP_YRESOLUTION), 1200.0);
    int isCurrent = -1;
    // 1200 is found and is current, since the refused 800 did not replace it; 20 lies below the
    // minimum of 50.
    const TW_UINT16 dpi = 1200, low = 20;
    EXPECT_EQ(CAP_CheckItemExist(ICAP_YRESOLUTION, &dpi, &isCurrent), 1);
    EXPECT_EQ(isCurrent, 1);
    EXPECT_EQ(CAP_CheckItemExist(ICAP_YRESOLUTION, &low, &isCurrent), 0);
}

TEST_F(Resolution, NativeResolutionsAreReadOnly) {
    for (TW_UINT16 capId : {ICAP_XNATIVERESOLUTION, ICAP_YNATIVERESOLUTION}) {
        EXPECT_EQ(Values(Ask(capId, MSG_GET)), std::vector<double>{600});
        const TW_UINT16 published = 300;
        // The native resolutions are published through a TW_UINT16 pointer, whereas the X
        // resolution above takes a double; the answers still carry TWTY_FIX32.
        CAP_InitCapability(capId, &published);
        EXPECT_EQ(Values(Ask(capId, MSG_GETCURRENT)), std::vector<double>{300});
        EXPECT_EQ(CurrentU16(capId), 300);
        Cap c(capId);
        // 600 differs from the published 300, so the last check would notice if the refused set
        // had been stored.
        OneValue(c, TWTY_FIX32, Fix(600));
        Status s = Dispatch(MSG_SET, c);
        EXPECT_EQ(s.rc, TWRC_FAILURE);
        EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
        EXPECT_EQ(CurrentU16(capId), 300);
    }
}

}  // namespace
