// Custom paper sizes, long pages, length detection and what it drives,
// the background colour and the carrier-sheet lists.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

// TWAIN leaves the ids from 0x8000 up to custom capabilities, so the standard header has no names
// for these.
constexpr TW_UINT16 kPaperWidth = 0x8002, kPaperLength = 0x8003, kBackground = 0x800A;
constexpr TW_UINT16 kLongPage = 0x80D0, kLongPageWidth = 0x80D1, kCarrierSheet = 0x80FA;
constexpr TW_UINT16 kLengthDetection = 0x8108;

class PaperSize : public CapsTest {
protected:
    // The order matters: CAP_GetScannerTablePtr fills the current model from the chosen row, and
    // SizeChecks then patches that copy. Selecting the row last would undo the patch.
    void SetUp() override {
        CapsTest::SetUp();
        CAP_GetScannerTablePtr(0x24, kSizes.rows);
        SizeChecks(true);
    }
    // The switch is a global, so a test that left it at 1 would change the checks for the tests
    // after it. TearDown also runs when an ASSERT ends the test body early.
    void TearDown() override {
        tamorcap::g_sizeCheckSwitch = 0;
        CapsTest::TearDown();
    }
    // The checks against the size table's row (the feeder's own length
    // left out).
    void SizeChecks(bool on) {
        // Bit 0x40 turns the checks on. A length override of 0 lets the table's 16800 count, which
        // is stored as 168000; a nonzero override would win over the table.
        PatchModel([on](ScannerTableEntry& m) {
            m.CapabilityWord1 = on ? 0x40 : 0;
            m.MaxLengthOverride = 0;
        });
    }
    // ASSERT_EQ returns from this helper only, so after a failure here the calling test runs on in
    // the old units.
    void SetUnits(TW_UINT16 units) { ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, units).rc, TWRC_SUCCESS); }
    // scanctl's 31 rows of {1200, 1200, width, length} in 1/1200 inch, every
    // row 8.5 x 14 inches.
    struct SizeTable {
        tamorcap::MaxSizeRow rows[31];
        SizeTable() {
            // Equal rows give the same limits whichever row is looked up, so the tests need no row
            // index.
            for (tamorcap::MaxSizeRow& r : rows) r = {1200, 1200, 10200, 16800};
        }
    };
    // Static storage keeps the rows alive from test to test, so the pointer passed in SetUp cannot
    // dangle.
    inline static const SizeTable kSizes{};
};

// Sizes are stored in 1/12000 inch: 8.5 inches become 102000, and 1500 pixels at 300 dpi are 5
// inches, or 60000. 21.0 cm come to 99212.6, and the fraction is dropped, not rounded. A checked
// size out of range is replaced by the nearest limit: 4.0 inches (48000) end as 54000, 20.0 inches
// (240000) as 168000.
TEST_F(PaperSize, SizesConvertFromTheApplicationsUnits) {
    struct Case {
        TW_UINT16 capId;
        TW_UINT16 units;
        double value;
        TW_UINT16 rc;
        TW_UINT32 stored;
    };
    const Case cases[] = {
        {kPaperWidth, TWUN_INCHES, 8.5, TWRC_SUCCESS, 102000},
        {kPaperWidth, TWUN_CENTIMETERS, 21.0, TWRC_SUCCESS, 99212},
        {kPaperWidth, TWUN_PIXELS, 1500, TWRC_SUCCESS, 60000},       // at 300 dpi
        {kPaperWidth, TWUN_INCHES, 4.0, TWRC_CHECKSTATUS, 54000},     // feeder minimum
        {kPaperWidth, TWUN_INCHES, 9.0, TWRC_CHECKSTATUS, 102000},    // the model's maximum
        {kPaperLength, TWUN_INCHES, 5.0, TWRC_CHECKSTATUS, 66000},
        {kPaperLength, TWUN_INCHES, 11.0, TWRC_SUCCESS, 132000},
        {kPaperLength, TWUN_INCHES, 20.0, TWRC_CHECKSTATUS, 168000},
        {kLongPageWidth, TWUN_INCHES, 2.0, TWRC_SUCCESS, 24000},      // long pages are unchecked
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.capId << " " << k.value);
        // The units go first because a size is converted by the units in force when it is set.
        SetUnits(k.units);
        const Status s = SetOne(k.capId, TWTY_FIX32, Fix(k.value));
        EXPECT_EQ(s.rc, k.rc);
        if (k.rc != TWRC_SUCCESS) {
            EXPECT_EQ(s.cc, TWCC_BADVALUE);
        }
        // TWRC_CHECKSTATUS does not mean that the old size stays: the corrected value is stored,
        // so this check covers those rows too.
        EXPECT_EQ(CurrentU32(k.capId), k.stored);
    }
}

// The feeder state and the size-check switch change the checks.
TEST_F(PaperSize, ChecksFollowFeederAndSwitch) {
    // No units are set in this test; 4.0 being stored as 48000 below shows that inches are the
    // default.
    ASSERT_EQ(SetOne(kPaperWidth, TWTY_FIX32, Fix(4.0)).rc, TWRC_CHECKSTATUS);
    ASSERT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(SetOne(kPaperWidth, TWTY_FIX32, Fix(4.0)).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU32(kPaperWidth), 48000u);
    // 20.0 inches are 240000. With the feeder off the limit is 140316 (11.693 inches), not the
    // table's 168000.
    EXPECT_EQ(SetOne(kPaperLength, TWTY_FIX32, Fix(20.0)).rc, TWRC_CHECKSTATUS);  // flatbed maximum
    EXPECT_EQ(CurrentU32(kPaperLength), 140316u);
    // At 1 the switch lets a width pass far above the table's 102000: 30.0 * 12000 = 360000.
    tamorcap::g_sizeCheckSwitch = 1;
    EXPECT_EQ(SetOne(kPaperWidth, TWTY_FIX32, Fix(30.0)).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU32(kPaperWidth), 360000u);
    tamorcap::g_sizeCheckSwitch = 0;
    SizeChecks(false);
    EXPECT_EQ(SetOne(kPaperWidth, TWTY_FIX32, Fix(1.0)).rc, TWRC_SUCCESS);
}

TEST_F(PaperSize, SizesAreSetOnly) {
    // TW_UINT16{0x80D2} matches the type of the constants. A bare int among them would leave the
    // list without a single element type, and the loop would not compile.
    for (TW_UINT16 id : {kPaperWidth, kPaperLength, kLongPageWidth, TW_UINT16{0x80D2}}) {
        for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET}) {
            Status s{};
            Ask(id, msg, &s);
            EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION) << id << "/" << msg;
        }
        TW_UINT32 mask = 0;
        Query(id, &mask);
        EXPECT_EQ(mask, TW_UINT32{TWQC_SET});
        EXPECT_EQ(SetOne(id, TWTY_UINT16, 1).rc, TWRC_CHECKSTATUS);
    }
    // A published size is taken as it is, in 1/12000 inch: 12345 lies below the feeder's least
    // length of 66000 and is still kept. CurrentU32 reads it because the get messages are refused.
    const TW_UINT32 published = 12345;
    CAP_InitCapability(kPaperLength, &published);
    EXPECT_EQ(CurrentU32(kPaperLength), 12345u);
}

TEST_F(PaperSize, LongPageNeedsAModelThatScansThem) {
    EXPECT_EQ(SetOne(kLongPage, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(kLongPage, MSG_GET)), 1u);
    EXPECT_EQ(One(Ask(kLongPage, MSG_RESET)), 0u);
    UseModel(0x26);
    const Status s = SetOne(kLongPage, TWTY_BOOL, 1);
    // A model that lacks the function answers TWRC_FAILURE, while a bad size or mode gets
    // TWRC_CHECKSTATUS with the same condition code.
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
}

// Each mode and the values it gives the three dependants.
TEST_F(PaperSize, LengthDetectionDrivesItsDependants) {
    struct Row {
        TW_UINT16 mode;
        TW_UINT16 background;
        TW_UINT16 overscan;
        TW_UINT32 undefinedSize;
    };
    // Mode 0 comes last so that it has to clear the 160, 4 and 1 left by mode 7; placed first, it
    // could pass on values that were already 0.
    const Row rows[] = {{5, 160, 0, 1}, {7, 160, 4, 1}, {0, 0, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        ASSERT_EQ(SetOne(kLengthDetection, TWTY_UINT16, row.mode).rc, TWRC_SUCCESS);
        EXPECT_EQ(CurrentU16(kLengthDetection), row.mode);
        EXPECT_EQ(CurrentU16(kBackground), row.background);
        EXPECT_EQ(CurrentU16(ICAP_OVERSCAN), row.overscan);
        EXPECT_EQ(CurrentU32(ICAP_UNDEFINEDIMAGESIZE), row.undefinedSize);
    }
    // Mode 11 needs bit 0x400000 of the control word; others are refused.
    ASSERT_EQ(SetOne(kLengthDetection, TWTY_UINT16, 7).rc, TWRC_SUCCESS);
    // Mode 7 is set beforehand so that a refused mode can be seen to leave the current one alone.
    for (TW_UINT16 mode : {11, 3}) {
        const Status s = SetOne(kLengthDetection, TWTY_UINT16, mode);
        EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
        EXPECT_EQ(s.cc, TWCC_BADVALUE);
        EXPECT_EQ(CurrentU16(kLengthDetection), 7);
    }
    PatchModel([](ScannerTableEntry& m) { m.CapabilityWord2 |= 0x400000; });
    ASSERT_EQ(SetOne(kLengthDetection, TWTY_UINT16, 11).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(kBackground), 80);

    // The background colour chosen by the application ends the detection
    // and keeps the other values.
    ASSERT_EQ(SetOne(kBackground, TWTY_UINT16, 32).rc, TWRC_SUCCESS);
    // Unlike a set of mode 0, which clears the overscan and the undefined size, this path zeroes
    // the mode only.
    EXPECT_EQ(CurrentU16(kLengthDetection), 0);
    EXPECT_EQ(CurrentU16(ICAP_OVERSCAN), TWOV_ALL);
    EXPECT_EQ(CurrentU32(ICAP_UNDEFINEDIMAGESIZE), 1u);
    // A reset with a container gives the dependants 0; CAP_ResetAll leaves them.
    ASSERT_EQ(SetOne(kLengthDetection, TWTY_UINT16, 7).rc, TWRC_SUCCESS);
    EXPECT_EQ(One(Ask(kLengthDetection, MSG_RESET)), 0u);
    EXPECT_EQ(CurrentU16(ICAP_OVERSCAN), TWOV_NONE);
}

TEST_F(PaperSize, LengthDetectionFromScanctlAndTheModelBit) {
    const TW_UINT16 seven = 7, zero = 0;
    CAP_InitCapability(kLengthDetection, &seven);
    // Publishing mode 7 also raises bit 0x80 in the current model, and updating the mode to 0
    // takes the bit away again.
    EXPECT_EQ(tamorcap::CurrentModel()->AutoDetectMask & 0x80, 0x80u);
    EXPECT_EQ(One(Ask(kLengthDetection, MSG_GETDEFAULT)), 7u);
    EXPECT_EQ(CurrentU16(ICAP_OVERSCAN), TWOV_ALL);
    CAP_SetUpdatingData(kLengthDetection, &zero);
    EXPECT_EQ(tamorcap::CurrentModel()->AutoDetectMask & 0x80, 0u);
    CAP_SetUpdatingData(kLengthDetection, &seven);
    CAP_ResetAll();
    // After CAP_ResetAll the mode and the model bit differ: the mode is back at 7 while the bit is
    // clear, so neither can be derived from the other.
    EXPECT_EQ(CurrentU16(kLengthDetection), 7);  // the published default
    EXPECT_EQ(tamorcap::CurrentModel()->AutoDetectMask & 0x80, 0u);
    CAP_InitCapability(kLengthDetection, &zero);
    // Without the length-detection function every message is refused.
    PatchModel([](ScannerTableEntry& m) { m.ExtendedFunctions = nullptr; });
    TW_UINT32 mask = 0;
    EXPECT_EQ(Query(kLengthDetection, &mask).cc, TWCC_CAPUNSUPPORTED);
}

TEST_F(PaperSize, BackgroundColourOnModelsWithBit40) {
    PatchModel([](ScannerTableEntry& m) { m.AutoDetectMask |= 0x40; });
    ASSERT_EQ(SetOne(kBackground, TWTY_UINT16, 0x10).rc, TWRC_SUCCESS);
    // 0x20 is the 32 that LengthDetectionDrivesItsDependants sets without this patch; with bit
    // 0x40 it is refused. The old colour stays, with no correction to a nearby value.
    const Status s = SetOne(kBackground, TWTY_UINT16, 0x20);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(CurrentU16(kBackground), 0x10);
    EXPECT_EQ(One(Ask(kBackground, MSG_RESET)), 0u);
}

// The master rows carry feature bit 0x100000: 23 carrier-sheet modes; the
// generic row the build's four.
TEST_F(PaperSize, CarrierSheetListsByModelRow) {
    Answer a = Ask(kCarrierSheet, MSG_GET);
    ASSERT_EQ(a.items.size(), 23u);
    EXPECT_EQ(a.items[4], 255u);
    EXPECT_EQ(a.items[22], 0x1100u);
    ASSERT_EQ(SetOne(kCarrierSheet, TWTY_UINT16, 0x1013).rc, TWRC_SUCCESS);
    Cap c(kCarrierSheet);
    // The last two arguments are the current and the default index, so index 2 makes 0x1100
    // current. 0x1013, accepted just before, is then outside the list until the reset brings back
    // all 23 modes.
    Enumeration(c, TWTY_UINT16, {0, 0x1001, 0x1100}, 2, 0);
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(kCarrierSheet), 0x1100);
    EXPECT_EQ(SetOne(kCarrierSheet, TWTY_UINT16, 0x1013).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(Ask(kCarrierSheet, MSG_RESET).items.size(), 23u);
    // A narrowed list longer than the other enumerations hold.
    std::vector<TW_UINT32> twenty(a.items.begin(), a.items.begin() + 20);
    // The current index is 19, the last slot, so a list cut short would lose the current value as
    // well as its tail.
    Enumeration(c, TWTY_UINT16, twenty, 19, 0);
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    EXPECT_EQ(Ask(kCarrierSheet, MSG_GET).items, twenty);
    EXPECT_EQ(CurrentU16(kCarrierSheet), twenty[19]);

    UseModel(0xFFFF);
    a = Ask(kCarrierSheet, MSG_GET);
    EXPECT_EQ(a.items, (std::vector<TW_UINT32>{0, 1, 2, 3}));
    EXPECT_EQ(SetOne(kCarrierSheet, TWTY_UINT16, 0x1013).rc, TWRC_CHECKSTATUS);
    // Going back to a master row brings all 23 modes again: the list follows the selected row, and
    // the narrowing to twenty does not survive the model changes.
    UseModel(0x27);
    EXPECT_EQ(Ask(kCarrierSheet, MSG_GET).items.size(), 23u);
}

}  // namespace
