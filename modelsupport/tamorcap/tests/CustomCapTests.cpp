// The custom capabilities of feeding and double feed, tone and
// binarisation, cropping and image quality, and device control with the
// compliance level.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

class Custom : public CapsTest {
protected:
    void TearDown() override {
        // The word is global and DeviceControlValues sets it. Left at 1, it would make capability
        // 0x8112 appear supported in the tests that follow.
        tamorcap::g_offModeWord = 0;
        CapsTest::TearDown();
    }
    // Turns the items, each a packed TW_FIX32, into doubles. A range comes back as five items:
    // minimum, maximum, step, default and current.
    static std::vector<double> Values(const Answer& a) {
        std::vector<double> v;
        for (TW_UINT32 x : a.items) v.push_back(Unfix(x));
        return v;
    }
};

// The enumerations: their lists, what MSG_GET answers (the list or the
// current item) and whether a TW_ENUMERATION is taken.
TEST_F(Custom, EnumerationsByKind) {
    struct Row {
        TW_UINT16 capId;
        // In the order the capability lists them, with the default first. That order need not be
        // ascending: 0x80FC starts with 2.
        std::vector<TW_UINT32> items;
        bool oneValue;  // MSG_GET answers the current item, MSG_SET takes only a one value
        // A value missing from the list, which may lie in a gap and not only past the end: 0x80F6
        // has 3 and 5 but not 4.
        TW_UINT16 refused;
    };
    const Row rows[] = {
        {0x8031, {0, 1, 2, 3, 4}, false, 5},
        {0x80FD, {1, 0}, true, 2},                 {0x80F6, {0, 1, 2, 3, 5, 6, 7, 8}, false, 4},
        {0x80D4, {0, 1, 2, 3}, false, 4},          {0x8102, {0, 1, 2}, true, 3},
        {0x8104, {1, 2, 3}, true, 0},              {0x80FF, {0, 1}, true, 2},
        {0x80F1, {0, 1, 2}, false, 3},             {0x80FB, {0, 1}, true, 2},
        {0x80FC, {2, 0, 1, 3}, true, 4},           {0x80F2, {0, 1, 2, 3, 4}, false, 5},
        {0x8116, {0, 1, 2}, false, 3},             {0x80F7, {0, 1, 2, 3, 4}, false, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.capId);
        // Each row starts from a fresh model, since the row before it ended with compliance bit
        // 0x20 set.
        UseModel(0x24);
        const Answer get = Ask(row.capId, MSG_GET);
        if (row.oneValue) {
            EXPECT_EQ(One(get), row.items[0]);
        } else {
            EXPECT_EQ(get.conType, TWON_ENUMERATION);
            EXPECT_EQ(get.items, row.items);
        }
        const TW_UINT16 last = static_cast<TW_UINT16>(row.items.back());
        ASSERT_EQ(SetOne(row.capId, TWTY_UINT16, last).rc, TWRC_SUCCESS);
        EXPECT_EQ(CurrentU16(row.capId), last);
        const Status s = SetOne(row.capId, TWTY_UINT16, row.refused);
        EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
        EXPECT_EQ(s.cc, TWCC_BADVALUE);
        // The refused value must leave the one set before it in place.
        EXPECT_EQ(CurrentU16(row.capId), last);
        Cap c(row.capId);
        // Even an enumeration holding a single valid item is refused by the one-value kind, so the
        // container type decides and not the content.
        Enumeration(c, TWTY_UINT16, {row.items[0]}, 0, 0);
        const Status e = Dispatch(MSG_SET, c);
        if (row.oneValue) {
            EXPECT_EQ(e.rc, TWRC_FAILURE);
            EXPECT_EQ(e.cc, TWCC_CAPBADOPERATION);
        } else {
            EXPECT_EQ(e.rc, TWRC_SUCCESS);
        }
        // The reset: the list again, or the current item under bit 0x20.
        EXPECT_EQ(Ask(row.capId, MSG_RESET).items.size(), row.items.size());
        UseModel(0x24, 0x20);
        EXPECT_EQ(One(Ask(row.capId, MSG_RESET)), row.items[0]);
        TW_UINT32 mask = 0;
        Query(row.capId, &mask);
        // The five TWQC bits for get, set, get default, get current and reset: 1 + 2 + 4 + 8 + 16.
        EXPECT_EQ(mask, 31u);
    }
}

// Gates on the model's data, per row of the master build and by patching.
TEST_F(Custom, ModelGates) {
    struct Row {
        TW_UINT16 capId;
        // Changes the model so that the capability disappears. For two rows, 0x80F1 and 0x80FC,
        // that means setting a bit, because there the bit rules the capability out.
        void (*without)(ScannerTableEntry&);
    };
    const Row rows[] = {
        {0x80FD, [](ScannerTableEntry& m) { m.ExtraFeatureFlags = 0; }},
        {0x8114, [](ScannerTableEntry& m) { m.SkewCheckSupport = 0; }},
        {0x8115, [](ScannerTableEntry& m) { m.ExtendedFunctions = nullptr; }},
        {0x8116, [](ScannerTableEntry& m) { m.ExtendedFunctions = nullptr; }},
        {0x80F1, [](ScannerTableEntry& m) { m.AutoDetectMask |= 0x40; }},
        {0x80FB, [](ScannerTableEntry& m) { m.CapabilityWord3 &= ~0x1000u; }},
        {0x80FC, [](ScannerTableEntry& m) { m.CapabilityWord3 |= 0x200000; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.capId);
        UseModel(0x24);
        TW_UINT32 mask = 0;
        // Checked before the patch, so that the refusals below can only come from the changed
        // field.
        EXPECT_EQ(Query(row.capId, &mask).rc, TWRC_SUCCESS);
        PatchModel(row.without);
        // The gate stands before the handling of the message, so reading, setting, reset and the
        // support query all give the same condition.
        for (TW_UINT16 msg : {MSG_GET, MSG_SET, MSG_RESET, MSG_QUERYSUPPORT}) {
            Status s{};
            Ask(row.capId, msg, &s);
            EXPECT_EQ(s.cc, TWCC_CAPUNSUPPORTED) << msg;
        }
    }
    // Paper protection, over/under cropping: the control word of no master row
    // has their bits.
    for (TW_UINT16 id : {TW_UINT16{0x80FE}, TW_UINT16{0x80D7}, TW_UINT16{0x80D8}}) {
        TW_UINT32 mask = 0;
        EXPECT_EQ(Query(id, &mask).cc, TWCC_CAPUNSUPPORTED) << id;
    }
    // 0x8000 opens paper protection and 0x40000 the over/under cropping; both are set here and the
    // first is tried.
    PatchModel([](ScannerTableEntry& m) { m.CapabilityWord2 |= 0x8000 | 0x40000; });
    EXPECT_EQ(SetOne(0x80FE, TWTY_UINT16, 2).rc, TWRC_SUCCESS);
    // No value data in this build: refused on every model.
    for (TW_UINT16 id : {0x8033, 0x8034, 0x80DC, 0x80D6, 0x8118, 0x8109}) {
        TW_UINT32 mask = 0;
        EXPECT_EQ(Query(id, &mask).cc, TWCC_CAPUNSUPPORTED) << id;
    }
}

TEST_F(Custom, DualSideOnSimplexAndDuplexModels) {
    EXPECT_EQ(SetOne(0x8001, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    int set = 0;
    CAP_CheckSetCaps(0x8001, &set);
    EXPECT_EQ(set, 1);
    EXPECT_EQ(CurrentU16(0x8001), 0);
    // A model without duplex scanning keeps the value and the flag.
    UseModel(0x26);
    const TW_UINT16 on = 1;
    // Publishes 1 as the value that must survive the two attempts below.
    CAP_InitCapability(0x8001, &on);
    Status s = SetOne(0x8001, TWTY_BOOL, 1);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    // Switching off is reported as a success on this model but changes nothing: the value stays 1
    // and the capability does not count as set by the application.
    EXPECT_EQ(SetOne(0x8001, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(0x8001), 1);
    CAP_CheckSetCaps(0x8001, &set);
    EXPECT_EQ(set, 0);
}

TEST_F(Custom, FeedSideOrderNeedsAReversibleFeeder) {
    // 0x24 cannot reverse its feeder: 2 is refused and the order stays.
    const Status s = SetOne(0x8032, TWTY_UINT16, 2);
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(One(Ask(0x8032, MSG_GETCURRENT)), 0u);
    UseModel(0x27);
    EXPECT_EQ(SetOne(0x8032, TWTY_UINT16, 2).rc, TWRC_SUCCESS);
}

TEST_F(Custom, MultifeedAndEjection) {
    // Asking for the value already in force succeeds without the model bit; a change to 1 needs
    // 0x4000000 in CapabilityWord2.
    EXPECT_EQ(SetOne(0x8111, TWTY_UINT16, 0).rc, TWRC_SUCCESS);  // the current value
    EXPECT_EQ(SetOne(0x8111, TWTY_UINT16, 1).rc, TWRC_CHECKSTATUS);
    PatchModel([](ScannerTableEntry& m) { m.CapabilityWord2 |= 0x4000000; });
    EXPECT_EQ(SetOne(0x8111, TWTY_UINT16, 1).rc, TWRC_SUCCESS);

    ASSERT_EQ(SetOne(0x8115, TWTY_UINT32, 300000).rc, TWRC_SUCCESS);
    const TW_UINT32 published = 12;
    // Publishing replaces the 300000 set by the application with 12, but leaves the default at 0.
    CAP_InitCapability(0x8115, &published);
    EXPECT_EQ(One(Ask(0x8115, MSG_GETDEFAULT)), 0u);  // scanctl sets the current value only
    EXPECT_EQ(CurrentU32(0x8115), 12u);

    // Synchronous ejection and the abnormal-skew check carry no list here.
    EXPECT_EQ(Ask(0x8103, MSG_GET).items.size(), 0u);
    EXPECT_EQ(Ask(0x8114, MSG_GET).items.size(), 0u);
    // With an empty list no value can match, so even 1 is refused.
    EXPECT_EQ(SetOne(0x8114, TWTY_UINT16, 1).rc, TWRC_CHECKSTATUS);
}

TEST_F(Custom, FeedAlertIsABooleanPattern) {
    Cap c(0x80DB);
    Dispatch(MSG_GET, c, 1);
    EXPECT_EQ(Read(c).conType, TWON_ONEVALUE);
    // MSG_GET answers with a one value, yet MSG_SET also takes an enumeration and stores its
    // current item.
    Enumeration(c, TWTY_BOOL, {1}, 0, 0);
    EXPECT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU32(0x80DB), 1u);
}

TEST_F(Custom, VendorToneRanges) {
    struct Case {
        TW_UINT16 capId;
        double value;
        TW_UINT16 rc;
        // Fractions are cut toward zero, so 12.7 gives 12 and -12.7 gives -12. A value outside the
        // range is moved to the nearest limit and stored, and TWRC_CHECKSTATUS tells the
        // application: 200 becomes 127 and -5 becomes 0 where the range starts at 0.
        double stored;
    };
    const Case cases[] = {{0x80F3, 12.7, TWRC_SUCCESS, 12},     {0x80F3, -12.7, TWRC_SUCCESS, -12},
                          {0x80F3, 200, TWRC_CHECKSTATUS, 127}, {0x80F3, -200, TWRC_CHECKSTATUS, -127},
                          {0x80F5, 50, TWRC_SUCCESS, 50},       {0x80F4, -5, TWRC_CHECKSTATUS, 0},
                          {0x8105, 300, TWRC_CHECKSTATUS, 255}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.capId << " " << k.value);
        const Status s = SetOne(k.capId, TWTY_FIX32, Fix(k.value));
        EXPECT_EQ(s.rc, k.rc);
        EXPECT_EQ(CurrentDouble(k.capId), k.stored);
    }
    // Range 0 to 255, step 1, default 83. The last case left the current value at 255, and the
    // reset brings it back to 83.
    EXPECT_EQ(Values(Ask(0x8105, MSG_RESET)), (std::vector<double>{0, 255, 1, 83, 83}));
    EXPECT_EQ(Values(Ask(0x80F4, MSG_GETDEFAULT)), std::vector<double>{128});
}

TEST_F(Custom, JpegCompressionControlRefusesWithoutACondition) {
    Status s = SetOne(0x8117, TWTY_UINT16, 5);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    // The return code reports the refusal while the condition code stays at success, so a caller
    // has to look at the return code. A wrong item type is answered in the same way.
    EXPECT_EQ(s.cc, TWCC_SUCCESS);
    s = SetOne(0x8117, TWTY_STR32, 1);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_SUCCESS);
    EXPECT_EQ(SetOne(0x8117, TWTY_UINT16, 1).rc, TWRC_SUCCESS);
}

TEST_F(Custom, SplitImageAndMultiImageInterlock) {
    // The two settings exclude each other, but not evenly. While 0x80F2 is not 0, turning on
    // 0x80FB is refused; the other way round 0x80F2 is accepted and switches 0x80FB back to 0.
    ASSERT_EQ(SetOne(0x80F2, TWTY_UINT16, 2).rc, TWRC_SUCCESS);
    Status s = SetOne(0x80FB, TWTY_UINT16, 1);
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    ASSERT_EQ(SetOne(0x80F2, TWTY_UINT16, 0).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(0x80FB, TWTY_UINT16, 1).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(0x80F2, TWTY_UINT16, 3).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(0x80FB), 0);
    // Multi-image output itself needs a model that allows it.
    EXPECT_EQ(SetOne(0x80D5, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    UseModel(0x26);
    EXPECT_EQ(SetOne(0x80D5, TWTY_BOOL, 1).cc, TWCC_BADVALUE);
}

TEST_F(Custom, CroppingAndImageQualityValues) {
    Status s = SetOne(0x8008, TWTY_UINT16, 5);
    // TWRC_CHECKSTATUS does not tell by itself whether the value was kept. 0x8008, 0x80D7 and
    // 0x80D8 store what they complain about, whereas 0x80D9 below keeps its old value.
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(CurrentU16(0x8008), 5);  // stored all the same
    EXPECT_EQ(One(Ask(0x8008, MSG_GETCURRENT)), 5u);

    PatchModel([](ScannerTableEntry& m) { m.CapabilityWord2 |= 0x40000; });
    EXPECT_EQ(SetOne(0x80D7, TWTY_UINT16, 3).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(CurrentU16(0x80D7), 3);
    // 0x24's largest over/under crop is 10.
    s = SetOne(0x80D8, TWTY_UINT16, 12);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(CurrentU16(0x80D8), 12);
    EXPECT_EQ(SetOne(0x80D8, TWTY_UINT16, 10).rc, TWRC_SUCCESS);

    s = SetOne(0x80D9, TWTY_UINT32, 1);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(CurrentU32(0x80D9), 0u);
    EXPECT_EQ(SetOne(0x80D9, TWTY_UINT32, 2).rc, TWRC_SUCCESS);
    TW_UINT32 mask = 0;
    Query(0x80DA, &mask);
    EXPECT_EQ(mask, TW_UINT32{TWQC_GET | TWQC_GETCURRENT});
    // A list of one function, and not the one these two capabilities need, so both become
    // unsupported.
    const DWORD noQualityCheck[] = {1, 0x80000003};
    PatchModel([&](ScannerTableEntry& m) { m.ExtendedFunctions = noQualityCheck; });
    for (TW_UINT16 id : {0x80D9, 0x80DA}) EXPECT_EQ(Query(id, &mask).cc, TWCC_CAPUNSUPPORTED);

    // The emulated resolutions are read-only: current a double, default whole.
    const double dpi = 212.5;
    // The published value keeps its fraction for MSG_GETCURRENT, while MSG_GETDEFAULT answers the
    // whole number 212.
    CAP_InitCapability(0x8020, &dpi);
    EXPECT_EQ(Values(Ask(0x8020, MSG_GETCURRENT)), std::vector<double>{212.5});
    EXPECT_EQ(Values(Ask(0x8020, MSG_GETDEFAULT)), std::vector<double>{212});
    EXPECT_EQ(SetOne(0x8021, TWTY_FIX32, Fix(100)).cc, TWCC_CAPBADOPERATION);
}

// The compliance level is the flags every class reads at its next message.
TEST_F(Custom, ComplianceLevelDrivesTheOtherClasses) {
    const TW_UINT32 oneValueReset = 0x20, none = 0;
    // Publishing sets the default, the current value and the global flags together; the update
    // below changes only the current value. The reset later therefore returns to 0x20 and not to
    // 0.
    CAP_InitCapability(0x8100, &oneValueReset);
    EXPECT_EQ(tamorcap::g_complianceFlags, 0x20u);
    EXPECT_EQ(Ask(ICAP_PIXELTYPE, MSG_RESET).conType, TWON_ONEVALUE);
    CAP_SetUpdatingData(0x8100, &none);
    EXPECT_EQ(Ask(ICAP_PIXELTYPE, MSG_RESET).conType, TWON_ENUMERATION);
    ASSERT_EQ(SetOne(0x8100, TWTY_UINT32, 0x40).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(ICAP_FILTER, MSG_GET)), TWFT_NONE);  // bit 0x40: one filter
    EXPECT_EQ(One(Ask(0x8100, MSG_RESET)), 0x20u);          // the published default
    EXPECT_EQ(tamorcap::g_complianceFlags, 0x20u);
    // Resetting all capabilities restores the published default, so the flags keep 0x20 instead of
    // being cleared.
    CAP_ResetAll();
    EXPECT_EQ(tamorcap::g_complianceFlags, 0x20u);
}

TEST_F(Custom, DeviceControlValues) {
    // Error messages: the application-set flag until the next reset.
    ASSERT_EQ(SetOne(0x8005, TWTY_UINT16, 0).rc, TWRC_SUCCESS);
    int set = 0;
    CAP_CheckSetCaps(0x8005, &set);
    EXPECT_EQ(set, 1);
    // The reset clears the application-set flag and brings the value back to its default of 1.
    CAP_ResetAll();
    CAP_CheckSetCaps(0x8005, &set);
    EXPECT_EQ(set, 0);
    EXPECT_EQ(CurrentU16(0x8005), 1);
    for (TW_UINT16 id : {0x8113, 0x8006, 0x8007}) {
        // 0x8113 takes a 16-bit number, the other two a boolean; a set with either type has to
        // mark the capability as set.
        EXPECT_EQ(SetOne(id, id == 0x8113 ? TWTY_UINT16 : TWTY_BOOL, 1).rc, TWRC_SUCCESS) << id;
        CAP_CheckSetCaps(id, &set);
        EXPECT_EQ(set, 1) << id;
    }

    // Buffer size: packed like the batch buffers.
    EXPECT_EQ(Ask(0x8009, MSG_GET).items, (std::vector<TW_UINT32>{Fix(1), Fix(200), Fix(1), Fix(10), Fix(10)}));
    // The item is declared as a 32-bit integer but carries a packed TW_FIX32. 500 lies above the
    // maximum, so 200 is stored, as a plain whole number.
    EXPECT_EQ(SetOne(0x8009, TWTY_UINT32, Fix(500)).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(CurrentU32(0x8009), 200u);

    // Pausing is write-only; its state read-only.
    Status s{};
    Ask(0x8106, MSG_GET, &s);
    EXPECT_EQ(s.cc, TWCC_CAPUNSUPPORTED);
    EXPECT_EQ(SetOne(0x8106, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(0x8106), 1);
    TW_UINT32 mask = 0;
    Query(0x8106, &mask);
    // The support query shows the set bit alone, which agrees with the refused MSG_GET above.
    EXPECT_EQ(mask, TW_UINT32{TWQC_SET});
    EXPECT_EQ(SetOne(0x8107, TWTY_UINT32, 1).cc, TWCC_CAPUNSUPPORTED);
    const TW_UINT32 paused = 1;
    // The application cannot set the state; the driver's own update can, and the next read shows
    // it.
    CAP_SetUpdatingData(0x8107, &paused);
    EXPECT_EQ(One(Ask(0x8107, MSG_GETCURRENT)), 1u);

    // Off mode only once the command layer found the function.
    EXPECT_EQ(Query(0x8112, &mask).cc, TWCC_CAPUNSUPPORTED);
    tamorcap::g_offModeWord = 1;
    EXPECT_EQ(SetOne(0x8112, TWTY_UINT16, 1).rc, TWRC_SUCCESS);

    s = SetOne(0x9001, TWTY_UINT16, 3);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    // The refused 3 leaves the value at 0, and 2 is still accepted.
    EXPECT_EQ(CurrentU16(0x9001), 0);
    EXPECT_EQ(SetOne(0x9001, TWTY_UINT16, 2).rc, TWRC_SUCCESS);
}

}  // namespace
