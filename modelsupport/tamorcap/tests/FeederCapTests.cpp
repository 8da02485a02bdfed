// Feeder and paper path: CAP_FEEDERENABLED and the classes that follow
// it, feeder order, duplex, re-acquire and medium sensing, per model row.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

class Feeder : public CapsTest {
protected:
    void SetFeeder(TW_UINT32 on) { CAP_SetUpdatingData(CAP_FEEDERENABLED, &on); }
    void TearDown() override {
        tamorcap::g_duplexUnitFlag = 0;
        CapsTest::TearDown();
    }
};

// The feeder list by paper path: feeder-only rows offer {TRUE}, rows with a
// flatbed both, the generic row (no paper path) nothing.
TEST_F(Feeder, FeederListFollowsThePaperPath) {
    struct Row {
        TW_UINT16 model;
        std::vector<TW_UINT32> offered;
    };
    const Row rows[] = {{0x24, {1}}, {0x25, {1, 0}}, {0x26, {1}}, {0x27, {1, 0}}, {0xFFFF, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        UseModel(row.model);
        EXPECT_EQ(Ask(CAP_FEEDERENABLED, MSG_GET).items, row.offered);
        Cap c(CAP_FEEDERENABLED);
        Dispatch(MSG_GET, c, 1);
        EXPECT_EQ(One(Read(c)), 1u);  // a 1.x application: the current value
    }
    // On a feeder-only model a one value FALSE is stored unchecked; the
    // same value in an enumeration is refused.
    UseModel(0x24);
    EXPECT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU32(CAP_FEEDERENABLED), 0u);
    Cap c(CAP_FEEDERENABLED);
    Enumeration(c, TWTY_BOOL, {0}, 0, 0);
    const Status s = Dispatch(MSG_SET, c);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
}

// What the feeder switch does to the classes that read it.
TEST_F(Feeder, FeederStateGatesThePageControls) {
    struct Row {
        TW_UINT16 capId;
        TW_UINT16 closed;  // condition while the feeder is off
    };
    const Row rows[] = {{CAP_AUTOFEED, TWCC_CAPUNSUPPORTED},  {CAP_CLEARPAGE, TWCC_CAPUNSUPPORTED},
                        {CAP_FEEDPAGE, TWCC_CAPUNSUPPORTED},  {CAP_REWINDPAGE, TWCC_CAPUNSUPPORTED},
                        {CAP_FEEDERLOADED, TWCC_CAPUNSUPPORTED}, {CAP_FEEDERALIGNMENT, TWCC_CAPUNSUPPORTED},
                        {CAP_FEEDERORDER, TWCC_CAPSEQERROR}};
    UseModel(0x25);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.capId);
        SetFeeder(1);
        Status s{};
        Ask(row.capId, MSG_GET, &s);
        EXPECT_EQ(s.rc, TWRC_SUCCESS);
        SetFeeder(0);
        Ask(row.capId, MSG_GET, &s);
        EXPECT_EQ(s.rc, TWRC_FAILURE);
        EXPECT_EQ(s.cc, row.closed);
        TW_UINT32 mask = 0;
        EXPECT_EQ(Query(row.capId, &mask).rc, TWRC_SUCCESS);
        // Compliance bit 0x01 opens feeder alignment and order.
        if (row.capId == CAP_FEEDERALIGNMENT || row.capId == CAP_FEEDERORDER) {
            UseModel(0x25, 0x01);
            SetFeeder(0);
            Ask(row.capId, MSG_GET, &s);
            EXPECT_EQ(s.rc, TWRC_SUCCESS);
            UseModel(0x25);
        }
    }
    // Re-acquire follows the feeder.
    SetFeeder(1);
    EXPECT_EQ(One(Ask(CAP_REACQUIREALLOWED, MSG_GETCURRENT)), 0u);
    ASSERT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(CAP_REACQUIREALLOWED, MSG_GETCURRENT)), 1u);
    EXPECT_EQ(Ask(CAP_REACQUIREALLOWED, MSG_GET).current, 0u);
    Status s{};
    Ask(CAP_REACQUIREALLOWED, MSG_RESET, &s);
    EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
}

TEST_F(Feeder, PageControlsAndDeviceState) {
    EXPECT_EQ(One(Ask(CAP_AUTOFEED, MSG_GETCURRENT)), 1u);
    EXPECT_EQ(SetOne(CAP_CLEARPAGE, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(CAP_CLEARPAGE, MSG_GETDEFAULT)), 1u);  // answers the current value
    EXPECT_EQ(One(Ask(CAP_CLEARPAGE, MSG_RESET)), 0u);
    // Rewind offers FALSE only; a different value is a failure.
    EXPECT_EQ(SetOne(CAP_REWINDPAGE, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    Status s = SetOne(CAP_REWINDPAGE, TWTY_BOOL, 1);
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    // Loaded and detectable come from scanctl; applications cannot set them.
    const TW_UINT32 loaded = 1;
    CAP_SetUpdatingData(CAP_FEEDERLOADED, &loaded);
    EXPECT_EQ(One(Ask(CAP_FEEDERLOADED, MSG_GETDEFAULT)), 1u);
    s = SetOne(CAP_FEEDERLOADED, TWTY_BOOL, 0);
    EXPECT_EQ(s.cc, TWCC_CAPUNSUPPORTED);
    TW_UINT32 mask = 0;
    Query(CAP_FEEDERLOADED, &mask);
    EXPECT_EQ(mask, 13u);
    const TW_UINT32 none = 0;
    CAP_SetUpdatingData(CAP_PAPERDETECTABLE, &none);
    EXPECT_EQ(One(Ask(CAP_PAPERDETECTABLE, MSG_GETDEFAULT)), 0u);
    CAP_InitCapability(CAP_PAPERDETECTABLE, &none);  // reloads the library value
    EXPECT_EQ(CurrentU32(CAP_PAPERDETECTABLE), 1u);
    EXPECT_EQ(SetOne(CAP_PAPERDETECTABLE, TWTY_BOOL, 0).cc, TWCC_CAPBADOPERATION);
    // Alignment: scanctl's value, the library default.
    const TW_UINT32 left = TWFA_LEFT;
    CAP_SetUpdatingData(CAP_FEEDERALIGNMENT, &left);
    EXPECT_EQ(One(Ask(CAP_FEEDERALIGNMENT, MSG_GETCURRENT)), TWFA_LEFT);
    EXPECT_EQ(One(Ask(CAP_FEEDERALIGNMENT, MSG_GETDEFAULT)), TWFA_CENTER);
}

// Feeder order by duplex state and model.
TEST_F(Feeder, FeederOrder) {
    struct Case {
        TW_UINT16 model;
        TW_UINT32 compliance;
        TW_UINT32 duplex;
        TW_UINT16 value;
        TW_UINT16 rc;
        TW_UINT16 cc;
    };
    const Case cases[] = {
        {0x27, 0, 0, TWFO_LASTPAGEFIRST, TWRC_SUCCESS, TWCC_SUCCESS},  // reversible feeder
        {0x24, 0, 0, TWFO_LASTPAGEFIRST, TWRC_FAILURE, TWCC_BADVALUE},
        {0x24, 0, 1, TWFO_LASTPAGEFIRST, TWRC_FAILURE, TWCC_CAPSEQERROR},
        {0x24, 0, 1, TWFO_FIRSTPAGEFIRST, TWRC_SUCCESS, TWCC_SUCCESS},
        {0x24, 0, 1, 5, TWRC_FAILURE, TWCC_CAPSEQERROR},
        {0x24, 0x01, 1, 5, TWRC_FAILURE, TWCC_BADVALUE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "model " << k.model << " duplex " << k.duplex << " value " << k.value);
        UseModel(k.model, k.compliance);
        if (k.duplex != 0) {
            ASSERT_EQ(SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
        }
        const Status s = SetOne(CAP_FEEDERORDER, TWTY_UINT16, k.value);
        EXPECT_EQ(s.rc, k.rc);
        if (k.rc != TWRC_SUCCESS) {
            EXPECT_EQ(s.cc, k.cc);
        }
        EXPECT_EQ(CurrentU32(CAP_FEEDERORDER), k.rc == TWRC_SUCCESS ? k.value : TWFO_FIRSTPAGEFIRST);
    }
    UseModel(0x27);
    ASSERT_EQ(SetOne(CAP_FEEDERORDER, TWTY_UINT16, TWFO_LASTPAGEFIRST).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(CAP_FEEDERORDER, MSG_GETDEFAULT)), TWFO_FIRSTPAGEFIRST);
    EXPECT_EQ(One(Ask(CAP_FEEDERORDER, MSG_RESET)), TWFO_FIRSTPAGEFIRST);
    SetFeeder(0);
    EXPECT_EQ(SetOne(CAP_FEEDERORDER, TWTY_UINT16, 0).cc, TWCC_CAPSEQERROR);
}

// Duplex per model row: the gate, TWDX_NONE without duplex scanning, and
// the duplex-unit flag of the command layer.
TEST_F(Feeder, DuplexByModelRow) {
    struct Row {
        TW_UINT16 model;
        bool unit;               // paper path has the duplex unit
        TW_UINT32 duplex;        // CAP_DUPLEX
        TW_UINT16 enableResult;  // MSG_SET CAP_DUPLEXENABLED TRUE
    };
    const Row rows[] = {{0x24, true, TWDX_1PASSDUPLEX, TWRC_SUCCESS},
                        {0x25, true, TWDX_1PASSDUPLEX, TWRC_SUCCESS},
                        {0x26, false, 0, 0},
                        {0x27, true, TWDX_NONE, TWRC_FAILURE}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        UseModel(row.model);
        Status s{};
        const Answer duplex = Ask(CAP_DUPLEX, MSG_GET, &s);
        TW_UINT32 mask = 0;
        const Status q = Query(CAP_DUPLEXENABLED, &mask);
        if (!row.unit) {
            EXPECT_EQ(s.cc, TWCC_CAPUNSUPPORTED);
            EXPECT_EQ(q.rc, TWRC_FAILURE);  // the query too
            continue;
        }
        EXPECT_EQ(One(duplex), row.duplex);
        EXPECT_EQ(mask, 31u);
        s = SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 1);
        EXPECT_EQ(s.rc, row.enableResult);
        if (s.rc != TWRC_SUCCESS) {
            EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
        }
        int set = -1;
        CAP_CheckSetCaps(CAP_DUPLEXENABLED, &set);
        EXPECT_EQ(set, s.rc == TWRC_SUCCESS ? 1 : 0);
    }
    // The command layer's duplex-unit flag opens the gate.
    UseModel(0x26);
    tamorcap::g_duplexUnitFlag = 1;
    EXPECT_EQ(One(Ask(CAP_DUPLEX, MSG_GET)), TWDX_NONE);
    EXPECT_EQ(SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 1).cc, TWCC_CAPBADOPERATION);
}

TEST_F(Feeder, SenseMediumNeedsFeederAndFlatbed) {
    for (TW_UINT16 model : {0x24, 0x25, 0x26, 0x27}) {
        UseModel(model);
        const bool both = model == 0x25 || model == 0x27;
        Status s{};
        Ask(CAP_AUTOMATICSENSEMEDIUM, MSG_GET, &s);
        EXPECT_EQ(s.rc, both ? TWRC_SUCCESS : TWRC_FAILURE) << model;
        if (both) {
            EXPECT_EQ(SetOne(CAP_AUTOMATICSENSEMEDIUM, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
        }
    }
}

}  // namespace
