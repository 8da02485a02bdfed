// Brightness, contrast, threshold, highlight, shadow and the gamma, whose
// reset value follows the image mode.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"
#include "platform/module/Module.h"

namespace {

using namespace captest;

// Drives the tone capabilities and the gamma through TWAIN triplets and compares two views of the
// result: the container a message answers with, and the value the library has stored. The tests
// built on the fixture share its model selection and capability state, so a model or image mode is
// chosen before the question that depends on it. The gamma test at load leaves the fixture out and
// calls a library it loads itself, because it needs the state before the first reset.
class Tone : public CapsTest {
protected:
    // The result is as long as the container's item list: five numbers for a range, one for a one
    // value. Comparing whole vectors therefore checks the container's shape too.
    std::vector<double> Values(const Answer& a) {
        std::vector<double> v;
        for (TW_UINT32 x : a.items) v.push_back(Unfix(x));
        return v;
    }
};

TEST_F(Tone, RangesOfTheMasterBuild) {
    struct Row {
        TW_UINT16 capId;
        std::vector<double> range;
    };
    // Each range reads minimum, maximum, step, default, current. Index 3 is thus the value
    // MSG_GETDEFAULT must give alone.
    const Row rows[] = {{ICAP_BRIGHTNESS, {-127, 127, 1, 0, 0}}, {ICAP_CONTRAST, {-127, 127, 1, 0, 0}},
                        {ICAP_THRESHOLD, {0, 255, 1, 128, 128}}, {ICAP_HIGHLIGHT, {0, 255, 1, 255, 255}},
                        {ICAP_SHADOW, {0, 255, 1, 0, 0}}};
    for (TW_UINT16 model : {0x24, 0x27}) {
        UseModel(model);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.capId);
            const Answer a = Ask(row.capId, MSG_GET);
            EXPECT_EQ(a.conType, TWON_RANGE);
            EXPECT_EQ(Values(a), row.range);
            EXPECT_EQ(Values(Ask(row.capId, MSG_GETDEFAULT)), std::vector<double>{row.range[3]});
            TW_UINT32 mask = 0;
            Query(row.capId, &mask);
            EXPECT_EQ(mask, 31u);
        }
    }
}

// A fraction is cut toward zero and still succeeds, so -12.7 becomes -12, not -13. A value outside
// the range is stored as the nearer limit and reported with check status: 200 becomes 127.
TEST_F(Tone, OneValueIsCutOrClamped) {
    struct Case {
        TW_UINT16 capId;
        double value;
        TW_UINT16 rc;
        double stored;
    };
    const Case cases[] = {
        {ICAP_BRIGHTNESS, 200, TWRC_CHECKSTATUS, 127},  {ICAP_BRIGHTNESS, -200, TWRC_CHECKSTATUS, -127},
        {ICAP_BRIGHTNESS, 12.7, TWRC_SUCCESS, 12},      {ICAP_BRIGHTNESS, -12.7, TWRC_SUCCESS, -12},
        {ICAP_CONTRAST, 127, TWRC_SUCCESS, 127},        {ICAP_THRESHOLD, -5, TWRC_CHECKSTATUS, 0},
        {ICAP_HIGHLIGHT, 300, TWRC_CHECKSTATUS, 255},   {ICAP_SHADOW, 33.3, TWRC_SUCCESS, 33},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.capId << " " << k.value);
        const Status s = SetOne(k.capId, TWTY_FIX32, Fix(k.value));
        EXPECT_EQ(s.rc, k.rc);
        if (k.rc != TWRC_SUCCESS) {
            EXPECT_EQ(s.cc, TWCC_BADVALUE);
        }
        EXPECT_EQ(CurrentDouble(k.capId), k.stored);
    }
    // The reset takes the model range again (a one value under bit 0x20).
    EXPECT_EQ(Ask(ICAP_BRIGHTNESS, MSG_RESET).conType, TWON_RANGE);
    // The last brightness case left -12, so 0 here shows that the reset moved the current value as
    // well as the range.
    EXPECT_EQ(CurrentDouble(ICAP_BRIGHTNESS), 0.0);
    UseModel(0x24, 0x20);
    EXPECT_EQ(Values(Ask(ICAP_THRESHOLD, MSG_RESET)), std::vector<double>{128});
}

TEST_F(Tone, RangeSetSnapsTheModelDefaultToTheStep) {
    Cap c(ICAP_THRESHOLD);
    // The default slot carries 0xFFFFFFFF, yet the stored default comes from the model's 128.
    // Steps of 5 from 10 reach 125 and 130, and 128 lands on 130.
    Range(c, TWTY_FIX32, Fix(10), Fix(200), Fix(5), 0xFFFFFFFF, Fix(100));
    const Status s = Dispatch(MSG_SET, c);
    // Check status does not mean refusal here: the new range is in force afterwards. The mistyped
    // one value below gets the same code but leaves the current 100 alone.
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(Values(Ask(ICAP_THRESHOLD, MSG_GET)), (std::vector<double>{10, 200, 5, 130, 100}));
    Cap wrong(ICAP_THRESHOLD);
    OneValue(wrong, TWTY_UINT16, 50);
    EXPECT_EQ(Dispatch(MSG_SET, wrong).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(CurrentDouble(ICAP_THRESHOLD), 100.0);
}

// The gamma is unknown until established; its reset value follows the
// pixel type and bit-depth reduction.
TEST_F(Tone, GammaFollowsTheImageMode) {
    int established = -1;
    CAP_CheckSetCaps(ICAP_GAMMA, &established);
    EXPECT_EQ(established, 1);  // the reset of every capability established it
    // The default stays apart from the reset values below: 2.2 appears in none of the rows.
    EXPECT_NEAR(Values(Ask(ICAP_GAMMA, MSG_GETDEFAULT)).at(0), 2.2, 1e-4);

    struct Row {
        TW_UINT16 pixelType;
        TW_UINT16 reduction;
        double gamma;
    };
    // The master's default tables: 1.0 for black and white by threshold,
    // 1.6 elsewhere; the alternative column 1.9 for gray and colour.
    const Row rows[] = {{TWPT_BW, TWBR_THRESHOLD, 1.0}, {TWPT_BW, TWBR_HALFTONE, 1.6},
                        {TWPT_BW, TWBR_DIFFUSION, 1.6}, {TWPT_GRAY, TWBR_THRESHOLD, 1.6},
                        {TWPT_RGB, TWBR_THRESHOLD, 1.6}, {TWPT_PALETTE, TWBR_THRESHOLD, 1.6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pixelType << "/" << row.reduction);
        // Both values must be in place before MSG_RESET, which picks the gamma from the pair.
        CAP_SetUpdatingData(ICAP_PIXELTYPE, &row.pixelType);
        CAP_SetUpdatingData(ICAP_BITDEPTHREDUCTION, &row.reduction);
        // The answer travels as FIX32, whose fraction has steps of 1/65536, so it gets a wider
        // tolerance than the stored double.
        EXPECT_NEAR(Values(Ask(ICAP_GAMMA, MSG_RESET))[0], row.gamma, 1e-4);
        EXPECT_NEAR(CurrentDouble(ICAP_GAMMA), row.gamma, 1e-9);
    }
    // The alternative column: model bit 0x80 at byte 104 and the mode word 1.
    const TW_UINT16 gray = TWPT_GRAY;
    CAP_SetUpdatingData(ICAP_PIXELTYPE, &gray);
    PatchModel([](ScannerTableEntry& m) { m.GammaFlags = 0x80; });
    tamorcap::g_gammaModeWord = 1;
    EXPECT_NEAR(Values(Ask(ICAP_GAMMA, MSG_RESET))[0], 1.9, 1e-4);
    // The model bit is still set, so the return to 1.6 shows that the bit alone does not select
    // the alternative column. The word is a global and would otherwise carry over into later
    // tests.
    tamorcap::g_gammaModeWord = 0;
    EXPECT_NEAR(Values(Ask(ICAP_GAMMA, MSG_RESET))[0], 1.6, 1e-4);
}

// A freshly loaded library knows no gamma until one is established.
TEST(GammaAtLoad, IsUnknownUntilEstablished) {
    // Loading a module the process already holds gives the same instance with its present state,
    // hence the skip below when a gamma is already known.
    plat::HMODULE lib = plat::LoadLibraryA(TAMORCAP_MODULE);
    ASSERT_NE(lib, nullptr);
    auto dispatch = reinterpret_cast<decltype(&CAP_DispatchCapability)>(
        plat::GetProcAddress(lib, "CAP_DispatchCapability"));
    auto resetAll = reinterpret_cast<decltype(&CAP_ResetAll)>(plat::GetProcAddress(lib, "CAP_ResetAll"));
    ASSERT_NE(dispatch, nullptr);
    ASSERT_NE(resetAll, nullptr);
    // Each call builds a fresh container; a null answer asks for the status alone.
    auto ask = [&](TW_UINT16 msg, Answer* answer) {
        Cap c(ICAP_GAMMA);
        CapTripletRecord record{nullptr, DG_CONTROL, DAT_CAPABILITY, msg, c.get()};
        TW_UINT16 cc = 0;
        const TW_UINT16 rc = dispatch(&record, &cc);
        if (answer != nullptr) *answer = Read(c);
        return Status{rc, cc};
    };
    Answer a;
    const Status unknown = ask(MSG_GET, nullptr);
    if (unknown.rc == TWRC_SUCCESS) {
        GTEST_SKIP() << "the library was already in use in this process";
    }
    EXPECT_EQ(unknown.rc, TWRC_FAILURE);
    EXPECT_EQ(unknown.cc, TWCC_CAPBADOPERATION);
    // The default can be read while the current value is still unknown.
    EXPECT_EQ(ask(MSG_GETDEFAULT, &a).rc, TWRC_SUCCESS);
    EXPECT_NEAR(Unfix(One(a)), 2.2, 1e-4);
    resetAll();
    EXPECT_EQ(ask(MSG_GET, &a).rc, TWRC_SUCCESS);
    plat::FreeLibrary(lib);
}

TEST_F(Tone, GammaSetKeepsFourDecimals) {
    ASSERT_EQ(SetOne(ICAP_GAMMA, TWTY_FIX32, Fix(1.23456)).rc, TWRC_SUCCESS);
    // The fifth decimal is rounded, not cut: 1.23456 gives 1.2346, where cutting would give
    // 1.2345.
    EXPECT_NEAR(CurrentDouble(ICAP_GAMMA), 1.2346, 1e-9);
    EXPECT_NEAR(Values(Ask(ICAP_GAMMA, MSG_GETCURRENT))[0], 1.2346, 1e-4);
    ASSERT_EQ(SetOne(ICAP_GAMMA, TWTY_FIX32, Fix(9.5)).rc, TWRC_SUCCESS);  // no range check
    Cap range(ICAP_GAMMA);
    // The gamma takes no range container, even one with plausible numbers.
    Range(range, TWTY_FIX32, Fix(1), Fix(3), Fix(0.1), Fix(2), Fix(2));
    EXPECT_EQ(Dispatch(MSG_SET, range).cc, TWCC_CAPBADOPERATION);
    const double published = 1.5;
    // Publishing a value through CAP_InitCapability replaces the default, which was 2.2 until now.
    CAP_InitCapability(ICAP_GAMMA, &published);
    EXPECT_NEAR(Values(Ask(ICAP_GAMMA, MSG_GETDEFAULT)).at(0), 1.5, 1e-4);
}

}  // namespace
