// The read settings of both sides in a multi-image output mode: which slot
// becomes each side's read, how the secondary slot's dropout, gamma and
// tone follow it, the ReadInColor flags and the published read pixel type.
// The records and the output mode are scanctl's own; the device's pixel
// type call is recorded by a stand-in of the library entry.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageRead.h"
#include "vazazu/scanctl/params/OutputMode.h"

#include "platform/twain/Twain.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<WORD> g_readPixelTypes;
WORD RecordReadPixelType(void*, WORD depth) {
    g_readPixelTypes.push_back(depth);
    return 0;
}

// A default tone record: gamma at +12, shadow at +14, highlight at +16.
struct DefaultTone {
    WORD words[16] = {};
};

class MultiImageRead : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override {
        Clear();
        SelectedModelId = 0xFFFF;
        ScEntryTable[kEntry_SC_SetReadPixelType].proc = nullptr;
    }
    static void Clear() {
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        SelectedModelId = 0;
        WorkingParam = {};
        WorkingParamEx = {};
        FrontSideStore = {};
        BackSideStore = {};
        CarrierSheetSetA = {};
        CarrierSheetSetB = {};
        MultiImageParam.OutputMode = 0;
        for (int i = 0; i < 4; ++i) {
            MultiImageParam.Slot[i] = {};
            MultiImageParam.SlotEx[i] = {};
            SavedSlot[i] = {};
        }
        MultiImageScanFlag = 0;
        CapabilityValues() = {};
        g_readPixelTypes.clear();
    }
    // The first multi-image family with slots of these compositions.
    static void Family(WORD s0, WORD s1, WORD s2 = 0, WORD s3 = 0) {
        CurrentModelRecord.CapabilityWord1 = 0x2000000;
        WorkingParam.Multistream = 1;
        const WORD c[4] = {s0, s1, s2, s3};
        for (int i = 0; i < 4; ++i) MultiImageParam.Slot[i].ImageComposition = c[i];
    }
    static ImageSlotParam& Slot(int i) { return MultiImageParam.Slot[i]; }
    static ImageSlotParamEx& SlotEx(int i) { return MultiImageParam.SlotEx[i]; }
};

TEST_F(MultiImageRead, ReadDepthOrder) {
    const WORD depthOrder[] = {3, 0, 2, 5};  // 0, 1, 8, 24
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            ImageSlotParam a{}, b{};
            a.ImageComposition = depthOrder[i];
            b.ImageComposition = depthOrder[j];
            EXPECT_EQ(CompareSlotReadDepth(a, b), i > j ? 1 : i < j ? -1 : 0) << i << " " << j;
        }
    }
    ImageSlotParam halftone{}, binary{}, gray4{}, palette{};
    halftone.ImageComposition = 1;
    gray4.ImageComposition = 8;
    palette.ImageComposition = 6;
    EXPECT_EQ(CompareSlotReadDepth(halftone, binary), 0);
    EXPECT_EQ(CompareSlotReadDepth(gray4, binary), 1);
    EXPECT_EQ(CompareSlotReadDepth(gray4, palette), -1);
}

// Gray primary and black-and-white secondary on a simplex feed: slot 0
// becomes both side stores and, with no dialog shown, the working pair.
TEST_F(MultiImageRead, DeeperSlotBecomesTheReadOfBothStores) {
    Family(2, 0);
    ASSERT_EQ(GetImageOutputMode() & kOutputModeCodeMask, 6);
    Slot(0).XResolution = 300;
    Slot(0).DropOutColor = 3;
    Slot(1).XResolution = 200;
    Slot(1).ReadInColor = 1;
    SavedSlot[2].ReadInColor = 1;
    WorkingParamEx.DEndoCount = 77;
    ApplyMultiImageOutput();
    EXPECT_EQ(+FrontSideStore.param.ImageComposition, 2);
    EXPECT_EQ(+FrontSideStore.param.XResolution, 300);
    EXPECT_EQ(+BackSideStore.param.XResolution, 300);
    EXPECT_EQ(+WorkingParam.XResolution, 300);
    EXPECT_EQ(+WorkingParam.ImageComposition, 2);
    EXPECT_EQ(+WorkingParamEx.DEndoCount, 77u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(+SlotEx(i).DEndoCount, 77u);
    // The secondary follows the gray read's dropout and is not read in colour.
    EXPECT_EQ(+Slot(1).DropOutColor, 3);
    EXPECT_EQ(+Slot(1).ReadInColor, 0);
    EXPECT_EQ(+SavedSlot[2].ReadInColor, 0);
}

TEST_F(MultiImageRead, DuplexTakesTheDeeperSlotOfEachSide) {
    Family(5, 0, 2, 0);
    CurrentModelRecord.DuplexCapable = 1;
    WorkingParam.DoubleSide = 1;
    ASSERT_EQ(GetImageOutputMode() & kOutputModeCodeMask, 17);
    for (int i = 0; i < 4; ++i) Slot(i).XResolution = static_cast<WORD>(100 + i);
    ApplyMultiImageOutput();
    EXPECT_EQ(+FrontSideStore.param.XResolution, 100);
    EXPECT_EQ(+BackSideStore.param.XResolution, 102);
    EXPECT_EQ(+WorkingParam.XResolution, 100);
}

// Equal read depths: the primary leads with flag 0x8000 and codes 19-21,
// else the secondary; the leader's dropout colour goes to the other.
TEST_F(MultiImageRead, EqualDepthsOrderByTheOutputMode) {
    for (const bool flagged : {true, false}) {
        SCOPED_TRACE(flagged);
        Clear();
        if (flagged) CurrentModelRecord.MultiImageFlags = 0x2;
        else CurrentModelRecord.CapabilityWord1 = 0x2000000;
        WorkingParam.ColorAutoDetect = 1;
        ASSERT_EQ(GetImageOutputMode(), flagged ? (19 | kOutputModeFlag8000) : 19);
        Slot(0).ImageComposition = Slot(1).ImageComposition = 2;
        Slot(0).DropOutColor = 2;
        Slot(1).DropOutColor = 4;
        ApplySecondaryImageSettings(Slot(1), Slot(0), SlotEx(0), SlotEx(1));
        EXPECT_EQ(+Slot(0).DropOutColor, flagged ? 2 : 4);
        EXPECT_EQ(+Slot(1).DropOutColor, flagged ? 2 : 4);
    }
}

TEST_F(MultiImageRead, SecondaryDropOutAndReadInColor) {
    struct Case {
        const char* name;
        WORD first, firstDrop, secondDrop;
        DWORD dropoutFlags;
        WORD secondRic, dialogRic, secondDropAfter;
    };
    const Case cases[] = {
        {"gray, dropout 6 dropped by the device", 2, 6, 0, 0x10, 0, 0, 6},
        {"gray, dropout 6 dropped in software", 2, 6, 0, 0, 1, 1, 6},
        {"gray, dropout 5 dropped by the device", 2, 5, 0, 0x8, 0, 0, 5},
        {"gray, dropout 5 dropped in software", 2, 5, 0, 0, 1, 1, 5},
        {"gray, dropout 8 without the device's 7-10", 2, 8, 0, 0, 1, 1, 8},
        {"gray, dropout 8 by class keeps the secondary's class", 2, 8, 9, 0x6000, 1, 0, 9},
        {"gray, no dropout", 2, 0, 4, 0, 0, 0, 0},
        {"colour primary", 5, 3, 0, 0, 1, 1, 3},
        {"black-and-white primary changes nothing", 0, 3, 4, 0, 0xFF, 0xFF, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        CurrentModelRecord.DropoutFlags = c.dropoutFlags;
        ImageSlotParam first{}, second{};
        first.ImageComposition = c.first;
        first.DropOutColor = c.firstDrop;
        second.DropOutColor = c.secondDrop;
        second.ReadInColor = 0xFF;
        for (ImageSlotParam& s : SavedSlot) s.ReadInColor = 0xFF;
        ApplySecondaryDropOut(first, second);
        EXPECT_EQ(+second.ReadInColor, c.secondRic);
        for (const ImageSlotParam& s : SavedSlot) EXPECT_EQ(+s.ReadInColor, c.dialogRic);
        EXPECT_EQ(+second.DropOutColor, c.secondDropAfter);
    }
}

TEST_F(MultiImageRead, SecondaryGammaAndToneFollowTheModelsDefaults) {
    static DefaultTone tone;
    CurrentModelRecord.DefaultTables[1] = &tone;
    Family(2, 0);
    CurrentModelRecord.MultiImageFlags = 0x1;  // the family's option: the flag while scanning
    MultiImageScanFlag = 1;
    ASSERT_EQ(GetImageOutputMode(), 6 | kOutputModeFlag8000);

    tone.words[6] = 22;
    ImageSlotParam& gray = Slot(0);
    ImageSlotParam& binary = Slot(1);
    ApplySecondaryGamma(gray, SlotEx(0), binary, SlotEx(1));
    for (int i : {0, 1}) {
        EXPECT_EQ(+SlotEx(i).GammaPattern, 5);
        EXPECT_NEAR(+SlotEx(i).GammaCorrection, 2.2, 1e-6);
        EXPECT_EQ(+SlotEx(i).GammaRed, 22);
        EXPECT_EQ(+SlotEx(i).GammaBlue, 22);
    }
    // Already on pattern 5: nothing changes.
    tone.words[6] = 0;
    ApplySecondaryGamma(gray, SlotEx(0), binary, SlotEx(1));
    EXPECT_EQ(+SlotEx(1).GammaRed, 22);
    // Without a default gamma: 1.0.
    SlotEx(0).GammaPattern = SlotEx(1).GammaPattern = 0;
    ApplySecondaryGamma(gray, SlotEx(0), binary, SlotEx(1));
    EXPECT_DOUBLE_EQ(+SlotEx(1).GammaCorrection, 1.0);
    EXPECT_EQ(+SlotEx(1).GammaGreen, 10);
    // The model's multi-image flag 0x40 keeps the gamma of codes 3-18.
    SlotEx(0).GammaPattern = SlotEx(1).GammaPattern = 0;
    CurrentModelRecord.MultiImageFlags = 0x41;
    ApplySecondaryGamma(gray, SlotEx(0), binary, SlotEx(1));
    EXPECT_EQ(+SlotEx(1).GammaPattern, 0);
    CurrentModelRecord.MultiImageFlags = 0x1;

    // Shadow and highlight of the software binarisation: a highlight of 0 is 255.
    tone.words[7] = 12;
    tone.words[8] = 0;
    binary.ExecMondrelS = 1;
    SlotEx(1).AutoMode = 2;
    ApplySecondaryShadowHighlight(binary, SlotEx(1));
    EXPECT_EQ(+SlotEx(1).ShadowGreen, 12);
    EXPECT_EQ(+SlotEx(1).HighlightBlue, 255);
    SlotEx(1).AutoMode = 1;
    SlotEx(1).ShadowGreen = 0;
    ApplySecondaryShadowHighlight(binary, SlotEx(1));
    EXPECT_EQ(+SlotEx(1).ShadowGreen, 0);
}

TEST_F(MultiImageRead, ReadInColorOfTheFourSlots) {
    // Simplex: a gray slot whose dropout colour the device cannot drop is
    // read in colour, so every slot is read in colour.
    Slot(0).ImageComposition = 5;
    Slot(1).ImageComposition = 2;
    Slot(1).DropOutColor = 5;
    EXPECT_EQ(UnifySlotReadInColor(MultiImageParam.Slot, MultiImageParam.SlotEx), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(+Slot(i).ReadInColor, 1) << i;
    EXPECT_EQ(+SavedSlot[3].ReadInColor, 1);

    // Nothing needs a colour read: the flags stay.
    Clear();
    Slot(0).ImageComposition = 2;
    Slot(1).ImageComposition = 0;
    Slot(2).ReadInColor = 0;
    EXPECT_EQ(UnifySlotReadInColor(MultiImageParam.Slot, MultiImageParam.SlotEx), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(+Slot(i).ReadInColor, 0) << i;

    // Duplex: all slots take slot 0's flag; sides that read at different
    // depths (colour front, gray back) make every slot read in colour.
    Clear();
    CurrentModelRecord.DuplexCapable = 1;
    WorkingParam.DoubleSide = 1;
    Slot(0).ImageComposition = 5;
    Slot(2).ImageComposition = 2;
    EXPECT_EQ(UnifySlotReadInColor(MultiImageParam.Slot, MultiImageParam.SlotEx), 1);
    EXPECT_EQ(+Slot(3).ReadInColor, 1);
}

TEST_F(MultiImageRead, PublishedReadPixelType) {
    ScEntryTable[kEntry_SC_SetReadPixelType].proc = reinterpret_cast<EntryProc>(&RecordReadPixelType);
    struct Case {
        const char* name;
        WORD composition, dropout;
        DWORD dropoutFlags;
        WORD speedPriority;
        WORD depth, type;
    };
    const Case cases[] = {
        {"colour", 5, 0, 0, 0, 2, TWPT_RGB},
        {"palette", 6, 0, 0, 0, 2, TWPT_PALETTE},
        {"gray", 2, 0, 0, 0, 1, TWPT_GRAY},
        {"black and white", 0, 0, 0, 0, 0, TWPT_BW},
        {"black and white, dropout 5 in software", 0, 5, 0, 0, 2, TWPT_RGB},
        {"black and white, dropout 5 by the device", 0, 5, 0x8, 0, 0, TWPT_BW},
        {"black and white, speed priority", 0, 0, 0, 2, 1, TWPT_GRAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        CurrentModelRecord.DropoutFlags = c.dropoutFlags;
        CurrentModelRecord.GrayForSpeedPriority = 1;
        FrontSideStore.param.ImageComposition = c.composition;
        FrontSideStore.param.DropOutColor = c.dropout;
        FrontSideStore.param.SpeedPriorityRes = c.speedPriority;
        PublishReadPixelType();
        ASSERT_EQ(g_readPixelTypes.size(), 1u);
        EXPECT_EQ(g_readPixelTypes[0], c.depth);
        EXPECT_EQ(CapabilityValues().PixelType, c.type);
    }
}

}  // namespace
