// The carrier-sheet, scan-mode, cropping-priority and page-edge rules of a
// source opened on the simulated scanner through the real scanctl: the
// capability states before and after each change, as tables.
#include "source/tests/RealStackSource.h"

#include <vector>

namespace {

using realstack::RealStackSource;

// Drives one capability at a time on an opened source and compares the capabilities and engine
// state that must follow from it, mostly by looping over a local table. Rows that need a known
// start call Open() first and then write the scanner id and the prepared values, so the order
// Open, prepare, change, read matters. Changes come in through Set or SetFromGui, which return a
// result code; a few tests instead place the value with Put and call updatePostDependencies
// themselves, which runs the follow-up rules alone. The outcome is read back with Now, Fresh or
// GuiNow and from the source object ds.
class CarrierSheetRules : public RealStackSource {};

// The value has the same type the readers return, so a 16-bit capability compares without a sign
// or width conversion.
struct Expect {
    TW_UINT16 cap;
    int64_t value;
};

// The reader comes in as a member pointer, so the same kind of table can be checked through
// another reader of that signature. EXPECT rather than ASSERT lets one call report each wrong
// capability, and the row's name with the hexadecimal id tells which one it was.
void CheckAll(RealStackSource& t, const char* what, const std::vector<Expect>& expected,
              int64_t (RealStackSource::*now)(TW_UINT16)) {
    for (const Expect& e : expected) EXPECT_EQ((t.*now)(e.cap), e.value) << what << ": cap 0x" << std::hex << e.cap;
}

// The type follows from the kind of sheet and the duplex state: 0x1003 as opened gives type 2,
// 0x1004 with duplex on gives type 3, and spread size 2 gives type 1 and switches duplex on by
// itself. The sheet also becomes the current value of the list it belongs to.
TEST_F(CarrierSheetRules, CarrierSheetValueSetsTypeListFeederAndSides) {
    const struct {
        const char* what;
        uint32_t duplexBefore;
        uint32_t sheet;
        std::vector<Expect> after;
        int32_t feedMedia;  // 0 plain paper, non-zero while a carrier sheet is selected
    } cases[] = {
        {"clipping size, simplex", 0, 0x1003,
         {{ICAP_EXT_CARRIERSHEETTYPE, 2}, {ICAP_EXT_CARRIERSHEETCLIPPINGLIST, 0x1003}, {CAP_FEEDERENABLED, 1},
          {CAP_EXT_FEEDSIDEORDER, 0}, {CAP_CAMERASIDE, 0}, {ICAP_EXT_SPLITIMAGE, 0}},
         1},
        {"clipping size, duplex", 1, 0x1004,
         {{ICAP_EXT_CARRIERSHEETTYPE, 3}, {ICAP_EXT_CARRIERSHEETCLIPPINGLIST, 0x1004}, {CAP_DUPLEXENABLED, 1}},
         1},
        {"spread size", 0, 2,
         {{ICAP_EXT_CARRIERSHEETTYPE, 1}, {ICAP_EXT_CARRIERSHEETSPREADLIST, 2}, {CAP_DUPLEXENABLED, 1},
          {CAP_CAMERASIDE, 0}},
         1},
    };
    for (const auto& c : cases) {
        Open();
        // Plain paper must be selected at the start, otherwise the non-zero check after the change
        // would prove nothing.
        ASSERT_EQ(ds->getFeedmediaType(), 0) << c.what;
        // Duplex has to be on before the sheet is set, because the clipping type is picked from
        // the duplex state found at that moment.
        if (c.duplexBefore) {
            ASSERT_EQ(Set(CAP_DUPLEXENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << c.what;
        }
        EXPECT_EQ(Set(ICAP_EXT_CARRIERSHEET, TWTY_UINT16, c.sheet), TWRC_SUCCESS) << Status();
        EXPECT_EQ(Now(ICAP_EXT_CARRIERSHEET), c.sheet) << c.what;
        CheckAll(*this, c.what, c.after, &RealStackSource::Now);
        EXPECT_NE(ds->getFeedmediaType(), 0) << c.what;
        // Checked in each row because clipping and spread sheets write different sets of
        // capabilities, and the flag must be down again after both.
        EXPECT_FALSE(ds->m_CarrierSheetRuleBusy) << c.what << ": the busy flag stays set";
    }
    // Back to no carrier sheet: the type follows and plain paper is selected
    // again; the feeder stays as the carrier sheet left it.
    Open();
    // A reset carries no value of its own, hence the don't-care container with no data.
    capstest::AppCap reset(ICAP_EXT_CARRIERSHEET, TWON_DONTCARE16, {});
    EXPECT_EQ(Set(ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 0x1002), TWRC_SUCCESS) << Status();
    ASSERT_NE(ds->getFeedmediaType(), 0);
    ASSERT_EQ(ds->dat_capability(MSG_RESET, &reset.cap, CALLMODE_APPLICATION), TWRC_SUCCESS) << Status();
    EXPECT_EQ(Now(ICAP_EXT_CARRIERSHEETTYPE), 0);
    EXPECT_EQ(ds->getFeedmediaType(), 0);
    EXPECT_EQ(Now(CAP_FEEDERENABLED), 1);
}

// Once one carrier sheet is chosen, an application may choose another, take
// it away or switch the duplex off (which takes it away) in the same
// session; a value the source does not offer is still refused.
TEST_F(CarrierSheetRules, AnotherCarrierSheetCanBeChosenAfterTheFirst) {
    // The steps share one session with no Open() between them, so the order of the rows is part of
    // the test. The refused 0x1234 expects 0x1002 because that is what the row before it left
    // selected.
    const struct {
        const char* what;
        TW_UINT16 cap;
        TW_UINT16 type;
        uint32_t value;
        TW_UINT16 rc, condition;
        int64_t sheetAfter;
    } steps[] = {
        {"a spread size", ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 1, TWRC_SUCCESS, TWCC_SUCCESS, 1},
        {"another spread size", ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 3, TWRC_SUCCESS, TWCC_SUCCESS, 3},
        {"a clipping size", ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 0x1002, TWRC_SUCCESS, TWCC_SUCCESS, 0x1002},
        {"a size not offered", ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 0x1234, TWRC_FAILURE, TWCC_BADVALUE, 0x1002},
        {"the smallest paper", ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 0x10FF, TWRC_SUCCESS, TWCC_SUCCESS, 0x10FF},
        {"no carrier sheet", ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 0, TWRC_SUCCESS, TWCC_SUCCESS, 0},
        {"a spread size again", ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 2, TWRC_SUCCESS, TWCC_SUCCESS, 2},
        {"duplex off", CAP_DUPLEXENABLED, TWTY_BOOL, 0, TWRC_SUCCESS, TWCC_SUCCESS, 0},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(Set(s.cap, s.type, s.value), s.rc) << s.what;
        EXPECT_EQ(Status(), s.condition) << s.what;
        EXPECT_EQ(Fresh(ICAP_EXT_CARRIERSHEET), s.sheetAfter) << s.what;
    }
    // The last step removed the sheet indirectly, by way of duplex, and that route must select
    // plain paper again too.
    EXPECT_EQ(ds->getFeedmediaType(), 0);
}

// The internal cropping selection a carrier sheet makes is seen in the
// page-edge settings it writes: 9 detects a light, 10 a dark background.
TEST_F(CarrierSheetRules, SheetMediumAndModelSelectMapAndInternalCropping) {
    // Scanner 21 and 20 differ only in the background, 0x10 against 0x20, so the model decides the
    // cropping. The last row uses medium 1, which keeps the normal feed medium although a sheet is
    // selected.
    const struct {
        TW_UINT16 scannerId;
        uint32_t medium;
        int32_t feedMedia;
        int64_t background;
    } cases[] = {{21, 0, FEEDMEDIA_CARRIERSHEET, 0x10}, {20, 0, FEEDMEDIA_CARRIERSHEET, 0x20}, {19, 1, FEEDMEDIA_NORMAL, 0x10}};
    for (const auto& c : cases) {
        Open();
        // This is a static member shared by all sources, so each row writes it again after Open()
        // and before the changes whose result depends on it.
        CTWAINDS_Vondra::m_ScannerID = c.scannerId;
        // Border detection excludes undefined size and overscan, as EdgeFunctionsExcludeEachOther
        // shows. With it off, the 1 and 4 read below come from the carrier sheet.
        EXPECT_EQ(Set(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
        // The medium must be in place first, since the feed medium is chosen while the sheet is
        // being set.
        Put(ICAP_EXT_CARRIERSHEETMEDIA, c.medium);
        EXPECT_EQ(Set(ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 0x1002), TWRC_SUCCESS) << Status();
        EXPECT_EQ(ds->getFeedmediaType(), c.feedMedia) << c.scannerId;
        EXPECT_EQ(Fresh(ICAP_EXT_BACKGROUNDCOLOR), c.background) << c.scannerId;
        EXPECT_EQ(Fresh(ICAP_UNDEFINEDIMAGESIZE), 1) << c.scannerId;
        EXPECT_EQ(Fresh(ICAP_OVERSCAN), 4) << c.scannerId;
    }
}

TEST_F(CarrierSheetRules, TypeSelectsTheSheetFromItsList) {
    // A duplex of -2 means the row does not check duplex. Types 2 and 3 take the same clipping
    // sheet and differ only in the duplex they leave behind: 0 for type 2, 1 for type 3.
    const struct {
        uint32_t type;
        int64_t sheet, duplex;
    } cases[] = {{1, 3, 1}, {2, 0x1004, 0}, {3, 0x1004, 1}, {0, 0, -2}};
    for (const auto& c : cases) {
        Open();
        // 3 and 0x1004 differ from the English defaults 2 and 0x1008, so the sheet read below
        // shows that the list's current value was used and not its default.
        Put(ICAP_EXT_CARRIERSHEETSPREADLIST, 3);
        Put(ICAP_EXT_CARRIERSHEETCLIPPINGLIST, 0x1004);
        EXPECT_EQ(SetFromGui(ICAP_EXT_CARRIERSHEETTYPE, TWTY_UINT16, c.type), TWRC_SUCCESS) << Status();
        EXPECT_EQ(Now(ICAP_EXT_CARRIERSHEET), c.sheet) << "type " << c.type;
        if (c.duplex >= 0) {
            EXPECT_EQ(Now(CAP_DUPLEXENABLED), c.duplex) << "type " << c.type;
        }
        // Both sides are booleans: the feed medium must differ from plain paper exactly when the
        // type is not 0.
        EXPECT_EQ(ds->getFeedmediaType() != 0, c.type != 0) << "type " << c.type;
        EXPECT_FALSE(ds->m_CarrierSheetRuleBusy);
    }
}

TEST_F(CarrierSheetRules, EnglishListsDefaultToTheirLetterSizes) {
    ASSERT_EQ(ds->updatePostLanguage(), TWRC_SUCCESS);
    uint32_t language = 0;
    ds->getLanguageID(&language);
    // The sizes expected below hold for this language, so the test stops here under another one.
    ASSERT_EQ(language, 9u) << "the tests run with the English language";
    // The default is not simply the first entry: 2 is the second of the spread list and 0x1008 the
    // seventh of the clipping list.
    EXPECT_EQ(Now(ICAP_EXT_CARRIERSHEETSPREADLIST), 2);
    EXPECT_EQ(Now(ICAP_EXT_CARRIERSHEETCLIPPINGLIST), 0x1008);
    auto* clipping = static_cast<CTWAINContainerInt*>(Container(ICAP_EXT_CARRIERSHEETCLIPPINGLIST));
    // Vector equality compares order as well as content, so inserting or moving a size shows up
    // here.
    EXPECT_EQ(clipping->GetValueList(),
              (std::vector<TW_UINT32>{0x1001, 0x1002, 0x1003, 0x1004, 0x1006, 0x1007, 0x1008, 0x10FF, 0x1100}));
    auto* spread = static_cast<CTWAINContainerInt*>(Container(ICAP_EXT_CARRIERSHEETSPREADLIST));
    EXPECT_EQ(spread->GetValueList(), (std::vector<TW_UINT32>{1, 2, 3, 0xFF}));
}

TEST_F(CarrierSheetRules, IsisBridgeListsMoreSpreadAndClippingSizes) {
    // The identity is changed on a source that is already open, so the lists must be built again
    // by updatePostLanguage before they are read.
    std::strcpy(ds->m_CreatingIdentity.ProductFamily, "ISIS-Linker");
    ASSERT_EQ(ds->updatePostLanguage(), TWRC_SUCCESS);
    auto* spread = static_cast<CTWAINContainerInt*>(Container(ICAP_EXT_CARRIERSHEETSPREADLIST));
    // The longer list keeps the four usual entries in front and holds 0xFF twice; duplicates are
    // not folded.
    EXPECT_EQ(spread->GetValueList(), (std::vector<TW_UINT32>{1, 2, 3, 0xFF, 0x10, 0xFF}));
    EXPECT_EQ(Now(ICAP_EXT_CARRIERSHEETSPREADLIST), 2);
    auto* clipping = static_cast<CTWAINContainerInt*>(Container(ICAP_EXT_CARRIERSHEETCLIPPINGLIST));
    EXPECT_EQ(clipping->GetValueList().size(), 16u);
    EXPECT_EQ(Now(ICAP_EXT_CARRIERSHEETCLIPPINGLIST), 0x1008);
}

// Each row starts with sheet 0x1002 and ICAP_EXT_A032 at 1. sRGB and split image clear both, while
// edge correction clears the sheet and leaves ICAP_EXT_A032 alone.
TEST_F(CarrierSheetRules, FunctionsThatExcludeTheCarrierSheetOrAssistedScan) {
    const struct {
        const char* what;
        TW_UINT16 cap;
        uint32_t value;
        int64_t sheetAfter, scanModeAfter;
    } cases[] = {
        {"sRGB on", ICAP_EXT_SRGB, 1, 0, 0},
        {"split image", ICAP_EXT_SPLITIMAGE, 1, 0, 0},
        {"edge correction on", ICAP_EXT_EDGECORRECTIONENABLED, 1, 0, 1},
    };
    for (const auto& c : cases) {
        Open();
        SelectAtScanctl(ICAP_EXT_CARRIERSHEET, 0x1002);
        Put(ICAP_EXT_A032, 1);
        // The item type is taken from the container, so the table need not carry a type for each
        // capability.
        const TW_UINT16 rc = Set(c.cap, Container(c.cap)->GetItemType(), c.value);
        EXPECT_EQ(rc, TWRC_SUCCESS) << c.what << " cc " << Status();
        EXPECT_EQ(Fresh(ICAP_EXT_CARRIERSHEET), c.sheetAfter) << c.what;
        EXPECT_EQ(Now(ICAP_EXT_A032), c.scanModeAfter) << c.what;
    }
}

TEST_F(CarrierSheetRules, AssistedScanTurnsOffWhatItCannotCombineWith) {
    // ICAP_EXT_A059 starts at 1 in both rows. It falls to 0 when the internal cropping is 0 and
    // stays at 1 when that cropping is 10.
    const struct {
        const char* what;
        bool fixedCropping;  // a cropping selection that decides the cropping itself
        int64_t priorityAfter;
    } cases[] = {{"automatic border detection", false, 0}, {"fixed cropping", true, 1}};
    for (const auto& c : cases) {
        Open();
        if (c.fixedCropping) {
            // These three settings together make the internal cropping 10, which the ASSERT below
            // confirms before the rule itself is tried.
            EXPECT_EQ(Set(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
            EXPECT_EQ(Set(ICAP_OVERSCAN, TWTY_UINT16, 4), TWRC_SUCCESS) << Status();
            EXPECT_EQ(Set(ICAP_EXT_BACKGROUNDCOLOR, TWTY_UINT16, 0x20), TWRC_SUCCESS) << Status();
        }
        ASSERT_EQ(GuiNow(INTERNAL_ICAP_CROPPING), c.fixedCropping ? 10 : 0) << c.what;
        // Each of these starts at 1 so that a 0 after the change can only come from the rule.
        Put(ICAP_EXT_SRGB, 1);
        Put(ICAP_EXT_SPLITIMAGE, 1);
        Put(ICAP_EXT_A059, 1);
        EXPECT_EQ(Set(ICAP_EXT_A032, TWTY_UINT16, 1), TWRC_SUCCESS) << c.what << " cc " << Status();
        EXPECT_EQ(Now(ICAP_EXT_SRGB), 0) << c.what;
        EXPECT_EQ(Now(ICAP_EXT_SPLITIMAGE), 0) << c.what;
        EXPECT_EQ(Now(ICAP_EXT_MULTIIMAGESETTING), 0) << c.what;
        EXPECT_EQ(Now(ICAP_EXT_A059), c.priorityAfter) << c.what;
    }
}

// The opposite direction of the test above: with internal cropping 0 the two settings exclude each
// other and the one set last wins, so ICAP_EXT_A032 drops from 2 to 0.
TEST_F(CarrierSheetRules, AccurateCroppingEndsTheAssistedScan) {
    ASSERT_EQ(GuiNow(INTERNAL_ICAP_CROPPING), 0);
    Put(ICAP_EXT_A032, 2);
    EXPECT_EQ(Set(ICAP_EXT_A059, TWTY_UINT16, 1), TWRC_SUCCESS) << Status();
    EXPECT_EQ(Now(ICAP_EXT_A059), 1);
    EXPECT_EQ(Now(ICAP_EXT_A032), 0);
    EXPECT_EQ(Now(CAP_FEEDERENABLED), 1);
}

TEST_F(CarrierSheetRules, CropPrioritySetsItsCompanionAndCroppingPriority) {
    // Values 2 and 3 switch the companion on and 0 switches it off. ICAP_EXT_A059 follows value 3
    // on scanner 12 but not on scanner 16.
    const struct {
        TW_UINT16 scannerId;
        uint32_t value;
        int64_t companion, priority;
    } cases[] = {{12, 0, 0, 0}, {12, 2, 1, 0}, {12, 3, 1, 1}, {16, 3, 1, 0}};
    for (const auto& c : cases) {
        Open();
        CTWAINDS_Vondra::m_ScannerID = c.scannerId;
        // The companion starts at the opposite of the expected value, so the check fails if the
        // rule does not write it.
        Put(ICAP_EXT_TABCROPENABLED, c.companion ? 0 : 1);
        Put(ICAP_EXT_A059, 0);
        Put(ICAP_EXT_CROPPRIORITY, c.value);
        EXPECT_EQ(ds->updatePostDependencies(MSG_SET, ICAP_EXT_CROPPRIORITY, nullptr, CALLMODE_APPLICATION),
                  TWRC_SUCCESS)
            << c.scannerId << "/" << c.value;
        EXPECT_EQ(Now(ICAP_EXT_TABCROPENABLED), c.companion) << c.scannerId << "/" << c.value;
        EXPECT_EQ(Now(ICAP_EXT_A059), c.priority) << c.scannerId << "/" << c.value;
    }
}

// ---- page-edge functions ----

class EdgeRules : public RealStackSource {};

// Undefined size and overscan act as a pair, 1 together with 4 or both 0. On model 64 switching
// undefined size on ends with border detection instead, and the pair is cleared.
TEST_F(EdgeRules, EdgeFunctionsExcludeEachOther) {
    const struct {
        const char* what;
        TW_UINT16 scannerId;
        TW_UINT16 cap;
        int64_t border, deskew, undefinedSize, overscan;
    } cases[] = {
        {"deskew on", 12, ICAP_AUTOMATICDESKEW, 0, 1, 0, 0},
        {"border detection on", 12, ICAP_AUTOMATICBORDERDETECTION, 1, 0, 0, 0},
        {"undefined size on", 12, ICAP_UNDEFINEDIMAGESIZE, 0, 0, 1, 4},
        {"undefined size on, model 64", 64, ICAP_UNDEFINEDIMAGESIZE, 1, 0, 0, 0},
        {"overscan on", 12, ICAP_OVERSCAN, 0, 0, 1, 4},
    };
    for (const auto& c : cases) {
        Open();
        CTWAINDS_Vondra::m_ScannerID = c.scannerId;
        for (TW_UINT16 id : {ICAP_AUTOMATICBORDERDETECTION, ICAP_AUTOMATICDESKEW, ICAP_UNDEFINEDIMAGESIZE}) Put(id, 1);
        Put(ICAP_OVERSCAN, 4);
        Put(c.cap, c.cap == ICAP_OVERSCAN ? 4 : 1);
        // The stored values are the same in each row, 1, 1, 1 and 4, so the capability id passed
        // here and the scanner id alone decide which function survives.
        ds->updatePostDependencies(MSG_SET, c.cap, nullptr, CALLMODE_APPLICATION);
        EXPECT_EQ(Now(ICAP_AUTOMATICBORDERDETECTION), c.border) << c.what;
        EXPECT_EQ(Now(ICAP_AUTOMATICDESKEW), c.deskew) << c.what;
        EXPECT_EQ(Now(ICAP_UNDEFINEDIMAGESIZE), c.undefinedSize) << c.what;
        EXPECT_EQ(Now(ICAP_OVERSCAN), c.overscan) << c.what;
    }
}

TEST_F(EdgeRules, BorderDetectionUnderTheIsisBridgeScansTheDeviceMaximumUpright) {
    // The family is written before Open() so that the source type is settled while opening; the
    // ASSERT below confirms it.
    std::strcpy(app.ProductFamily, "ISIS-Linker");
    Open();
    ASSERT_EQ(ds->getDsType(), DS_TYPE_ISIS);
    Put(ICAP_AUTOMATICBORDERDETECTION, 1);
    ds->updatePostDependencies(MSG_SET, ICAP_AUTOMATICBORDERDETECTION, nullptr, CALLMODE_GUI);
    // 99 is a start value that would fail the check below if the bridge reported success without
    // writing.
    uint32_t orientation = 99;
    ASSERT_TRUE(ds->getBridge()->GetCurrentCap(ICAP_ORIENTATION, TWTY_UINT16, &orientation));
    // The item is 16 bits wide, so only the low half of the 32-bit variable is compared.
    EXPECT_EQ(orientation & 0xFFFF, 0u);
    EXPECT_EQ(Now(INTERNAL_CAP_B001), 0);
    EXPECT_EQ(Now(ICAP_SUPPORTEDSIZES), 0x8100);
}

TEST_F(EdgeRules, HolePunchRemovalTurnsTheCarrierSheetOff) {
    SelectAtScanctl(ICAP_EXT_CARRIERSHEET, 0x1002);
    EXPECT_EQ(Set(ICAP_EXT_HOLEPUNCHREMOVAL, Container(ICAP_EXT_HOLEPUNCHREMOVAL)->GetItemType(), 1), TWRC_SUCCESS)
        << Status();
    // Both sides are read back: the function that was switched on must keep its 1 while the sheet
    // goes to 0.
    EXPECT_EQ(Fresh(ICAP_EXT_HOLEPUNCHREMOVAL), 1);
    EXPECT_EQ(Fresh(ICAP_EXT_CARRIERSHEET), 0);
}

}  // namespace
