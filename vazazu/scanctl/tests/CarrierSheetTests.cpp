// The carrier-sheet modes: the records before and after each mode switch,
// the exchange of the two settings copies and the joined-image helpers.
#include "vazazu/scanctl/core/VendorDats.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ColorProfiles.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/config/Ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Zeroes the working pair, the stores, the carrier-sheet sets, the saved sides and the multi-image
// slots. Tests with several rows call it per row, since a mode switch writes to many of these
// records. The profiles, CarrierSheetView, the endorser and the capability values are not touched.
void ClearRecords() {
    for (ImageSlotParam* p : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param, &CarrierSheetSetA.param,
                              &CarrierSheetSetB.param, &SavedFrontSide.param, &SavedBackSide.param})
        std::memset(p, 0, sizeof *p);
    for (ImageSlotParamEx* x : {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex, &CarrierSheetSetA.ex,
                                &CarrierSheetSetB.ex, &SavedFrontSide.ex, &SavedBackSide.ex})
        std::memset(x, 0, sizeof *x);
    for (int i = 0; i < 4; ++i) {
        std::memset(&MultiImageParam.Slot[i], 0, sizeof(ImageSlotParam));
        std::memset(&MultiImageParam.SlotEx[i], 0, sizeof(ImageSlotParamEx));
    }
}

// Gives the records a mode switch has to keep in step, for i from 0 to 4: working, front, back,
// set A, set B. FiveEx uses the same order, so one index names both halves of a pair.
ImageSlotParam* Five(int i) {
    ImageSlotParam* r[5] = {&WorkingParam, &FrontSideStore.param, &BackSideStore.param, &CarrierSheetSetA.param,
                            &CarrierSheetSetB.param};
    return r[i];
}
ImageSlotParamEx* FiveEx(int i) {
    ImageSlotParamEx* r[5] = {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex, &CarrierSheetSetA.ex,
                              &CarrierSheetSetB.ex};
    return r[i];
}

// Works without the support library: the model record is filled by hand with what the modes ask
// for, namely a feeder and duplex. Tests add the mode bits in CapabilityWord3 themselves.
class CarrierSheet : public ::testing::Test {
protected:
    void SetUp() override {
        ClearRecords();
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        savedModel_ = SelectedModelId;
        SelectedModelId = 0;
        CurrentModelRecord.SourceFlags = 2;  // a feeder
        CurrentModelRecord.DuplexCapable = 1;
        CurrentModelRecord.MultiImageOption = 1;  // SetSameDuplex exists
        // 0xFFFF is the state with no view chosen; modes that choose one put 7 here.
        CarrierSheetView = 0xFFFF;
        ModuleSettings().EditedSlotIndex = 0;
        CarrierSheetProfile = {};
        FrontBackProfile = {};
        // Mode 2 and the paper normalisation overwrite the current paper entry, and mode 2 also
        // the custom entry in the paper table. Both are shared by the whole program, so TearDown
        // puts them back.
        savedPaper_ = CurrentPaperEntry;
        if (PaperSizeEntry* custom = FindPaperSizeEntry(0)) savedCustom_ = *custom;
    }
    void TearDown() override {
        ClearRecords();
        ModuleSettings().EditedSlotIndex = 0;
        CarrierSheetView = 0xFFFF;
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        SelectedModelId = savedModel_;
        CurrentPaperEntry = savedPaper_;
        if (PaperSizeEntry* custom = FindPaperSizeEntry(0)) *custom = savedCustom_;
        // The endorser setting is outside the records that ClearRecords covers.
        EndorserSettings()[0].EnableEndorse = 0;
    }
    WORD savedModel_ = 0xFFFF;
    PaperSizeEntry savedPaper_{}, savedCustom_{};
};

// The records before (working pair, copied by the stores), the model's flag
// word at 334 and the scan-type code; then what every record holds after.
struct ModeCase {
    const char* name;
    DWORD flags334;
    WORD code;
    WORD paperBefore;
    WORD expectMode;
    // Expected in all five records after the switch, except view, which is compared with the one
    // CarrierSheetView.
    WORD combine, paper, dropOut, border, rotation, sameDuplex, overscan, doubleSide, view;
    WORD slotPaper;  // paper of the multi-image slots after (they start at 3)
};

TEST_F(CarrierSheet, ModeSwitchRewritesEveryRecord) {
    // Bits of CapabilityWord3: the first two offer modes 1 and 2, the third is flag A of the rows
    // below.
    constexpr DWORD kMode1 = 0x8000, kMode2 = 0x10000, kA = 0x100000;
    const ModeCase cases[] = {
        {"mode 1 B4", kMode1, 7, 13, 1, 1, 35, 6, 1, 0, 1, 0, 0, 0xFFFF, 35},
        {"mode 1 letter pair", kMode1, 7, 45, 1, 1, 36, 6, 1, 0, 1, 0, 0, 0xFFFF, 36},
        {"mode 1 custom", kMode1, 7, 0, 1, 1, 34, 6, 1, 0, 1, 0, 0, 0xFFFF, 34},
        {"mode 1 already carrier paper", kMode1, 7, 36, 1, 1, 36, 6, 1, 0, 1, 0, 0, 0xFFFF, 3},
        // Flag A keeps the dropout colour and rotation, detects borders itself.
        {"mode 1 flag A automatic", kMode1 | kA, 7, 54, 1, 1, 37, 9, 3, 1, 1, 0, 0, 7, 37},
        {"mode 2", kMode2, 8, 13, 2, 2, 0, 6, 3, 1, 1, 0, 0, 0xFFFF, 3},
        {"mode 3 simplex", kA, 9, 13, 3, 3, 13, 9, 3, 1, 0, 4, 1, 7, 3},
        {"mode 3 no A", 0, 10, 13, 3, 3, 13, 6, 1, 0, 0, 4, 1, 7, 3},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        CurrentModelRecord.CapabilityWord3 = c.flags334;
        for (int i = 0; i < 5; ++i) {
            ImageSlotParam& r = *Five(i);
            // The starting values are chosen to be told apart from the rewritten ones: a dropout
            // colour of 9 that is still 9 was kept, while 6 was written by the switch. The same
            // goes for the rotation, which starts at 1.
            r.PaperSize = c.paperBefore;
            r.DoubleSide = 1;
            r.DropOutColor = 9;
            r.Rotation = 1;
            r.JobSeparation = 1;
            r.LongPage = 1;
            r.DoubleFeed = 1;
        }
        WorkingParam.ImageComposition = 5;  // copied into the others
        // Starting at 3 shows which rows reach the slots. The first row turns paper 13 into 35 and
        // the slots follow to 35; with carrier paper 36 already chosen the slots keep their 3.
        for (ImageSlotParam& s : MultiImageParam.Slot) s.PaperSize = 3;
        // The second argument is the code being left: the test for leaving mode 1 passes 7 there,
        // and 0 here means that no mode was on.
        EXPECT_EQ(SetCarrierSheetModeFromCodes(c.code, 0), c.expectMode);
        EXPECT_EQ(CarrierSheetView, c.view);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const ImageSlotParam& r = *Five(i);
            EXPECT_EQ(+r.CombineMode, c.combine);
            // The unary plus turns the field into a temporary int, so the macro gets a value and
            // not a reference into the record.
            EXPECT_EQ(+r.PaperSize, c.paper);
            EXPECT_EQ(+r.DropOutColor, c.dropOut);
            EXPECT_EQ(+r.BorderDetection, c.border);
            EXPECT_EQ(+r.Rotation, c.rotation);
            EXPECT_EQ(+r.SetSameDuplex, c.sameDuplex);
            EXPECT_EQ(+r.DefaultOverScan, c.overscan);
            // Starts at 1 in all rows: modes 1 and 2 clear it, mode 3 keeps it.
            EXPECT_EQ(+r.DoubleSide, c.doubleSide);
            EXPECT_EQ(+r.ImageComposition, 5);
            EXPECT_EQ(+r.JobSeparation, 0);
            EXPECT_EQ(+r.LongPage, 0);
            EXPECT_EQ(+r.DoubleFeed, c.code == 8 ? 1 : 0);  // mode 2 leaves the double-feed check
            EXPECT_EQ(FiveEx(i)->GammaPattern, 5);
        }
        EXPECT_EQ(+MultiImageParam.Slot[2].PaperSize, c.slotPaper);
    }
}

TEST_F(CarrierSheet, ModeQueriesNeedTheFeederOnlyForModesOneAndTwo) {
    CurrentModelRecord.CapabilityWord3 = 0x8000 | 0x100000;
    SetCarrierSheetModeFromCodes(7, 0);
    EXPECT_TRUE(IsCarrierSheetMode1(WorkingParam));
    EXPECT_TRUE(IsCarrierSheetMode1Or3());
    // The record still carries mode 1; moving the paper supply away from the feeder is enough for
    // the query to say no.
    WorkingParam.PaperSupply = 1;
    EXPECT_FALSE(IsCarrierSheetMode1(WorkingParam));
    WorkingParam.PaperSupply = 0;
    // The queries look at the model as well as the record. Without duplex, mode 1 no longer
    // counts, and IsNoCarrierSheetMode turns true although nobody left the mode.
    CurrentModelRecord.DuplexCapable = 0;
    EXPECT_FALSE(IsCarrierSheetMode1(WorkingParam));
    EXPECT_TRUE(IsNoCarrierSheetMode());

    WorkingParam.DoubleSide = 1;  // the dialog's duplex choice
    SetCarrierSheetModeFromCodes(10, 7);  // the mode-3 state asks for no feeder
    EXPECT_EQ(GetCarrierSheetMode3State(), 2);
    // Duplex is still off in the model record here, yet mode 3 counts as active, unlike mode 1
    // above.
    EXPECT_FALSE(IsNoCarrierSheetMode());
}

TEST_F(CarrierSheet, LeavingModeOneRestoresToneAndClearsSameDuplexOnlyWithoutDuplex) {
    CurrentModelRecord.CapabilityWord3 = 0x8000;
    // Gamma and highlight are zero on purpose: the records must end up with 16 and 255 for them,
    // while the shadow of 12 is taken from the table as it is.
    const WORD tone[9] = {0, 0, 0, 0, 0, 0, 0, 12, 0};  // u16 +12 gamma 0, +14 shadow 12, +16 highlight 0
    CurrentModelRecord.DefaultTables[1] = tone;
    for (WORD code : {0, 1}) {
        SCOPED_TRACE(code);
        SetCarrierSheetModeFromCodes(7, 0);
        // Makes sure there is a flag to clear; leaving to code 0 drops it, leaving to code 1 keeps
        // it.
        ASSERT_EQ(+WorkingParam.SetSameDuplex, 1);
        SetCarrierSheetModeFromCodes(code, 7);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Five(i)->CombineMode, 0);
            EXPECT_EQ(Five(i)->SetSameDuplex, code == 0 ? 0 : 1);
            EXPECT_EQ(Five(i)->BorderDetection, 0);
        }
        // The tone is checked in the working pair and the two side stores, not in sets A and B.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(FiveEx(i)->ShadowGreen, 12);
            EXPECT_EQ(FiveEx(i)->HighlightBlue, 255);
            EXPECT_EQ(FiveEx(i)->GammaRed, 16);
        }
        EXPECT_EQ(+MultiImageParam.Slot[0].SetSameDuplex, code == 0 ? 0 : 1);
        EXPECT_EQ(CarrierSheetView, 0xFFFF);
    }
    // The table is a local array, so the pointer is dropped before it goes away. If the assertion
    // above ends the test early, TearDown zeroes the model record instead.
    CurrentModelRecord.DefaultTables[1] = nullptr;
}

TEST_F(CarrierSheet, ProfileToneGoesToTheSideStoresAndTheShownSide) {
    CurrentModelRecord.CapabilityWord3 = 0x8000;
    // The triples are shadow, highlight and gamma, each as red, green, blue. All numbers differ,
    // so a mix-up of side, channel or field shows: 3 can only be the front shadow's blue.
    CarrierSheetProfile.Front = {{1, 2, 3}, {201, 202, 203}, {21, 22, 23}};
    CarrierSheetProfile.Back = {{4, 5, 6}, {204, 205, 206}, {24, 25, 26}};
    CarrierSheetProfile.CompressAtXfer = 6;
    ModuleSettings().EditedSlotIndex = 1;  // the working pair shows the back side
    WorkingParamEx.ContrastRed = 77;
    SetCarrierSheetModeFromCodes(7, 0);
    EXPECT_EQ(+FrontSideStore.ex.ShadowBlue, 3);
    EXPECT_EQ(+BackSideStore.ex.HighlightRed, 204);
    EXPECT_EQ(+WorkingParamEx.GammaGreen, 25);
    EXPECT_EQ(+WorkingParamEx.ContrastRed, 77);  // contrast stays
    // The profile is given no such value; the switch itself sets the correction to 2.2.
    EXPECT_DOUBLE_EQ(+WorkingParamEx.GammaCorrection, 2.2);
    EXPECT_EQ(+CarrierSheetSetB.ex.CompressAtXfer, 6);
    EXPECT_EQ(+MultiImageParam.SlotEx[3].CompressAtXfer, 6);
    EXPECT_EQ(+SavedBackSide.ex.GammaBlue, 26);  // the dialog's copy follows the store

    // -1 leaves the slots' compression alone.
    ClearRecords();
    // A value other than zero, so that keeping it can be told from clearing it.
    WorkingParamEx.CompressAtXfer = 3;
    CarrierSheetProfile.CompressAtXfer = -1;
    SetCarrierSheetModeFromCodes(9, 0);
    EXPECT_EQ(+WorkingParamEx.CompressAtXfer, 3);
}

// Mode 2 takes the largest area of the model's row in the maximum-size
// table; rows 19 and 27 read row 15, row 22 reads row 16.
TEST_F(CarrierSheet, ModeTwoTakesTheModelsLargestArea) {
    CurrentModelRecord.CapabilityWord3 = 0x10000;
    const struct {
        // The scanner type and the table row it must read: type 19, for example, has to give the
        // sizes of row 15.
        WORD type, row;
    } cases[] = {{3, 3}, {19, 15}, {27, 15}, {22, 16}, {23, 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ClearRecords();
        CurrentModelRecord.BufferMode = c.type;  // the scanner type
        WorkingParam.RegionLeft = 500;
        SetCarrierSheetModeFromCodes(8, 0);
        // The records and the paper entry count in units ten times finer than the table.
        const DWORD width = MaxSizeOfType(c.row).width * 10, length = MaxSizeOfType(c.row).length * 10;
        // A zero size would match the cleared records and let the checks below pass without any
        // work done.
        ASSERT_NE(width, 0u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(+Five(i)->RegionLeft, 0u);
            EXPECT_EQ(+Five(i)->RegionWidth, width);
            EXPECT_EQ(+Five(i)->CustomLength, length);
        }
        // The custom paper entry holds the area and is the current entry.
        EXPECT_EQ(+FindPaperSizeEntry(0)->Width, width);
        EXPECT_EQ(+CurrentPaperEntry.Length, length);
        EXPECT_TRUE(IsCarrierSheetMode2());
    }
    // Row 19 and row 15 differ, so the mapping is seen.
    EXPECT_NE(MaxSizeOfType(19).width, MaxSizeOfType(15).width);
}

TEST_F(CarrierSheet, ExchangeKeepsTheStandardPageTone) {
    WorkingParam.Brightness = 40;
    WorkingParamEx.GammaRed = 18;
    WorkingParamEx.GammaCorrection = 1.8;
    WorkingParam.XResolution = 300;
    // Code 8 sets the tone of the working pair aside in its _ncs fields, so the 40 survives when
    // the carrier-sheet value is written over it.
    EXPECT_EQ(ExchangeSlotBackup(8), 1);
    EXPECT_EQ(+WorkingParam.Brightness_ncs, 40);
    WorkingParam.Brightness = 90;  // now the carrier-sheet value
    WorkingParamEx.GammaRed = 30;
    // With 0xFFFF the two copies part: set A gets the 40 set aside, set B the 90 now in the
    // working pair. Fields outside the tone, such as the resolution of 300, go to set A from the
    // working pair.
    EXPECT_EQ(ExchangeSlotBackup(0xFFFF), 1);
    EXPECT_EQ(+CarrierSheetSetA.param.Brightness, 40);
    EXPECT_EQ(+CarrierSheetSetA.ex.GammaRed, 18);
    EXPECT_DOUBLE_EQ(+CarrierSheetSetA.ex.GammaCorrection, 1.8);
    EXPECT_EQ(+CarrierSheetSetB.param.Brightness, 90);
    EXPECT_EQ(+CarrierSheetSetA.param.XResolution, 300);

    // 7: set A keeps its tone, set B takes the working pair whole; the edited
    // multi-image slot follows.
    ModuleSettings().EditedSlotIndex = 4;
    WorkingParam.Brightness = 55;
    EXPECT_EQ(ExchangeSlotBackup(7), 1);
    EXPECT_EQ(+CarrierSheetSetA.param.Brightness, 40);
    EXPECT_EQ(+CarrierSheetSetB.param.Brightness, 55);
    EXPECT_EQ(+MultiImageParam.Slot[1].Brightness, 55);
    // A code that stands for no exchange is answered with 0.
    EXPECT_EQ(ExchangeSlotBackup(3), 0);
}

// The tone set aside in the _ncs and _npc fields lands in the plain fields of the destination: the
// threshold arrives as 128, not 10. The resolution, which has no such copy here, is carried over
// as it is.
TEST_F(CarrierSheet, CopySlotWithExtrasTakesTheStandardTone) {
    ImageSlotPair source, destination;
    source.param.Threshold = 10;
    source.param.Threshold_ncs = 128;
    source.ex.GammaIndex_npc = 4;
    source.ex.BrightnessBlue_ncs = 9;
    source.param.XResolution = 400;
    EXPECT_EQ(CopySlotWithExtras(&source.ex, &source.param, &destination.ex, &destination.param), 1);
    EXPECT_EQ(+destination.param.Threshold, 128);
    EXPECT_EQ(+destination.ex.GammaIndex, 4);
    EXPECT_EQ(+destination.ex.BrightnessBlue, 9);
    EXPECT_EQ(+destination.param.XResolution, 400);
    EXPECT_EQ(CopySlotWithExtras(&source.ex, nullptr, &destination.ex, &destination.param), 0);
}

TEST_F(CarrierSheet, NormalizeSpecialPaperCode) {
    ImageSlotParam a{}, b{}, c{};
    // A missing record is refused with 0.
    EXPECT_EQ(NormalizeSpecialPaperCode(&a, nullptr, &c), 0);
    // Carrier-sheet code -> its standard code, the whole standard paper as
    // the region, that paper entry current.
    const struct {
        WORD carrier, standard;
    } cases[] = {{34, 3}, {35, 13}, {36, 19}, {37, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.carrier);
        // Just the first record gets the carrier code, yet all three must come out with the
        // standard paper: 35 in a alone makes a, b and c all 13.
        a.PaperSize = k.carrier;
        a.RegionLeft = 7;
        c.RegionTop = 9;
        EXPECT_EQ(NormalizeSpecialPaperCode(&a, &b, &c), 1);
        const PaperSizeEntry* e = FindPaperSizeEntry(k.standard);
        ASSERT_NE(e, nullptr);
        const DWORD width = e->Width, length = e->Length;
        for (ImageSlotParam* r : {&a, &b, &c}) {
            EXPECT_EQ(+r->PaperSize, k.standard);
            EXPECT_EQ(+r->RegionLeft, 0u);
            EXPECT_EQ(+r->RegionTop, 0u);
            EXPECT_EQ(+r->RegionWidth, width);
            EXPECT_EQ(+r->RegionLength, length);
        }
        EXPECT_EQ(+CurrentPaperEntry.Width, width);
        EXPECT_EQ(+CurrentPaperEntry.Length, length);
    }
    // Any other code leaves all three alone.
    a.PaperSize = 5;
    b.PaperSize = 19;
    // The answer is 1 even though nothing is changed, so the return value does not tell whether a
    // code was replaced.
    EXPECT_EQ(NormalizeSpecialPaperCode(&a, &b, &c), 1);
    EXPECT_EQ(+a.PaperSize, 5);
    EXPECT_EQ(+b.PaperSize, 19);
}

// Entering a mode switches the imprinter off outside the slot records too;
// modes 1 and 3 also drop the overscan requests the scan window reads.
TEST_F(CarrierSheet, ModesClearImprinterAndOverscanWords) {
    CurrentModelRecord.CapabilityWord3 = 0x8000 | 0x10000 | 0x100000;  // modes 1, 2 and 3
    const struct {
        WORD code;
        bool overscanCleared;
    } cases[] = {{7, true}, {8, false}, {9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ClearRecords();
        const WORD on = 1;
        // The first two bytes of both records hold the switch for the imprinter.
        std::memcpy(EndorserRecord, &on, 2);
        std::memcpy(Endorser32Record, &on, 2);
        EndorserSettings()[0].EnableEndorse = 1;
        CapabilityValues().GlobalOverscan = 1;
        CapabilityValues().Overscan = 4;
        SetCarrierSheetModeFromCodes(c.code, 0);
        // Preset to 1, so a zero below can only have come from the records.
        WORD e = 1, e32 = 1;
        std::memcpy(&e, EndorserRecord, 2);
        std::memcpy(&e32, Endorser32Record, 2);
        EXPECT_EQ(e, 0);
        EXPECT_EQ(e32, 0);
        EXPECT_EQ(+EndorserSettings()[0].EnableEndorse, 0);
        // For code 8 the two overscan words must still be 1 and 4; codes 7 and 9 bring both to
        // zero.
        EXPECT_EQ(CapabilityValues().GlobalOverscan == 0, c.overscanCleared);
        EXPECT_EQ(CapabilityValues().Overscan == 0, c.overscanCleared);
    }
    // Neither ClearRecords nor TearDown covers these words, and mode 2 leaves them set, so they
    // are cleared by hand.
    CapabilityValues().GlobalOverscan = 0;
    CapabilityValues().Overscan = 0;
}

TEST_F(CarrierSheet, UniteSizeSettingFile) {
    const std::string path = UniteSettingFilePath();
    // A file left from an earlier run would hide that the refused code below writes nothing.
    std::remove(path.c_str());
    EXPECT_EQ(WriteUniteSizeSetting(33), 0);
    // The fallback of -5 comes back, as an unsigned number, when the key is missing; so code 33
    // has written no size.
    EXPECT_EQ(plat::GetPrivateProfileIntA("TZ4UNISET", "SIZE", -5, path.c_str()), static_cast<UINT>(-5));
    EXPECT_EQ(WriteUniteSizeSetting(37), 1);
    EXPECT_EQ(plat::GetPrivateProfileIntA("TZ4UNISET", "SIZE", -5, path.c_str()), 99u);
    EXPECT_EQ(plat::GetPrivateProfileIntA("TZ4UNISET", "PROC", -5, path.c_str()), 0u);
    // Writing again replaces the entry: the size goes from 99 for code 37 to 2 for code 35.
    EXPECT_EQ(WriteUniteSizeSetting(35), 1);
    EXPECT_EQ(plat::GetPrivateProfileIntA("TZ4UNISET", "SIZE", -5, path.c_str()), 2u);
    std::remove(path.c_str());
}

TEST_F(CarrierSheet, JoinedImageGeometry) {
    double w = 0, l = 0;
    struct Case {
        WORD code;
        double width, length;
    } cases[] = {{36, 432, 279.4}, {34, 420, 297}, {35, 364, 257}, {47, 91, 55}, {99, 432, 279.4}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetPaperAreaInUnits(c.code, &w, &l), 1);
        EXPECT_DOUBLE_EQ(w, c.width) << c.code;
        EXPECT_DOUBLE_EQ(l, c.length) << c.code;
    }
    // Custom sizes count 12000 to the inch: 120000 is 10 inches or 254 mm, and 12000 is 25.4 mm.
    WorkingParam.CustomWidth = 120000;
    WorkingParam.CustomLength3 = 12000;
    // Codes 0 and 0x21 both read the custom size, and either output may be null when it is not
    // wanted.
    GetPaperAreaInUnits(0, &w, nullptr);
    EXPECT_DOUBLE_EQ(w, 254.0);
    GetPaperAreaInUnits(0x21, nullptr, &l);
    EXPECT_DOUBLE_EQ(l, 25.4);

    DWORD lines = 0, pixels = 0;
    // 420 mm at 200 dpi: 3307 pixels, rounded up to 3312; 297 mm: half 1169 -> 2352 lines.
    EXPECT_EQ(ComputeLineBytes(420, &lines, &pixels, 297, 200, 200), 1);
    EXPECT_EQ(pixels, 3312u);
    // The length is rounded by halves: 1169 goes up to 1176, the next multiple of 8, and twice
    // that is 2352.
    EXPECT_EQ(lines, 2352u);
}

}  // namespace
