// The image-output mode, images per sheet and the slot and model queries,
// over model rows and records set per case.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"

#include "platform/twain/Twain.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class OutputModeTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override {
        Clear();
        SelectedModelId = 0xFFFF;
    }
    static void Clear() {
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        SelectedModelId = 0;
        std::memset(&WorkingParam, 0, sizeof WorkingParam);
        std::memset(&WorkingParamEx, 0, sizeof WorkingParamEx);
        FrontSideStore = {};
        BackSideStore = {};
        MultiImageParam.OutputMode = 0;
        MultiImageParam.CurrentSlot = 0;
        for (int i = 0; i < 4; ++i) {
            std::memset(&MultiImageParam.Slot[i], 0, sizeof(ImageSlotParam));
            std::memset(&MultiImageParam.SlotEx[i], 0, sizeof(ImageSlotParamEx));
        }
        PendingSideImage = PendingSecondaryImage = MultiImageScanFlag = 0;
    }
    static void Slots(WORD s0, WORD s1, WORD s2 = 0, WORD s3 = 0) {
        const WORD c[4] = {s0, s1, s2, s3};
        for (int i = 0; i < 4; ++i) MultiImageParam.Slot[i].ImageComposition = c[i];
    }
    static void Duplex() {
        CurrentModelRecord.DuplexCapable = 1;
        WorkingParam.DoubleSide = 1;
    }
};

TEST_F(OutputModeTest, CodesOfTheFirstMultiImageFamily) {
    struct Case {
        const char* what;
        bool duplex;
        WORD order;
        WORD slotModes[4];
        WORD code;
        WORD repaired0, repaired1;
    };
    const Case cases[] = {
        {"colour/binary, front", false, 0, {5, 0, 0, 0}, 5, 5, 0},
        {"colour/binary, duplex, back gray", true, 0, {5, 0, 2, 0}, 17, 5, 0},
        {"colour/binary, duplex, back colour", true, 0, {5, 0, 5, 0}, 13, 5, 0},
        {"gray/binary, front", false, 0, {2, 0, 0, 0}, 6, 2, 0},
        {"binary/colour, duplex, back gray", true, 0, {0, 5, 0, 2}, 15, 0, 5},
        {"binary/gray, duplex, back colour", true, 0, {0, 2, 0, 5}, 16, 0, 2},
        {"two colour slots are repaired to gray/binary", false, 0, {5, 5, 0, 0}, 6, 2, 0},
        {"repaired with the binary-first order", false, 2, {5, 5, 0, 0}, 4, 0, 2},
        {"repaired, duplex", true, 0, {5, 5, 0, 0}, 14, 2, 0},
        {"repaired, duplex, binary first", true, 2, {5, 5, 0, 0}, 12, 0, 2},
    };
    for (const Case& c : cases) {
        Clear();
        CurrentModelRecord.CapabilityWord1 = 0x2000000;
        WorkingParam.Multistream = 1;
        WorkingParam.MultiStreamOrder = c.order;
        if (c.duplex) Duplex();
        Slots(c.slotModes[0], c.slotModes[1], c.slotModes[2], c.slotModes[3]);
        EXPECT_EQ(GetImageOutputMode(), c.code) << c.what;
        EXPECT_EQ(MultiImageParam.Slot[0].ImageComposition, c.repaired0) << c.what;
        EXPECT_EQ(MultiImageParam.Slot[1].ImageComposition, c.repaired1) << c.what;
        EXPECT_EQ(GetImageOutputMode(), c.code) << c.what << " (second call)";
    }
}

TEST_F(OutputModeTest, SoftwareBinarisationCountsAsBinary) {
    CurrentModelRecord.CapabilityWord1 = 0x2000000;
    WorkingParam.Multistream = 1;
    Slots(5, 5);
    MultiImageParam.Slot[0].ExecMondrelS = 1;
    MultiImageParam.SlotEx[0].AutoMode = 2;
    EXPECT_EQ(GetImageOutputMode(), 3);
}

TEST_F(OutputModeTest, OtherFamiliesAndFlags) {
    // Colour detection needs the model's colour-detection support.
    WorkingParam.ColorAutoDetect = 1;
    EXPECT_EQ(GetImageOutputMode(), 0);
    EXPECT_EQ(WorkingParam.Multistream, 0);

    CurrentModelRecord.MultiImageFlags = 0x2;  // colour detection, flagged
    EXPECT_EQ(GetImageOutputMode(), 19 | kOutputModeFlag8000);
    WorkingParam.BackSide = 1;
    EXPECT_EQ(GetImageOutputMode(), 21 | kOutputModeFlag8000);
    WorkingParam.ColorAutoDetect = 2;
    EXPECT_EQ(GetImageOutputMode(), 28 | kOutputModeFlag8000);
    WorkingParam.ColorAutoDetect = 3;
    EXPECT_EQ(GetImageOutputMode(), 0);

    // The second family carries bit 14, and bit 15 while a multi-image read is prepared.
    Clear();
    CurrentModelRecord.ExtraFeatureFlags = 0x800;
    WorkingParam.Multistream = 3;
    Slots(0, 5);
    EXPECT_EQ(GetImageOutputMode(), 29 | kOutputModeFlag4000);
    MultiImageScanFlag = 1;
    EXPECT_EQ(GetImageOutputMode(), 29 | kOutputModeFlag4000 | kOutputModeFlag8000);

    // Different settings per side.
    Clear();
    CurrentModelRecord.SideCount = 2;
    WorkingParam.DoubleSide = 1;
    WorkingParam.SetSameDuplex = 1;
    FrontSideStore.param.ImageComposition = 5;
    BackSideStore.param.ImageComposition = 0;
    EXPECT_EQ(GetImageOutputMode(), 22);
    BackSideStore.param.ImageComposition = 5;
    EXPECT_EQ(GetImageOutputMode(), 0);
}

TEST_F(OutputModeTest, NormalisedCodesAndTheSlotSequence) {
    Slots(0, 5, 0, 2);  // binary/colour front, binary/gray back
    EXPECT_EQ(NormalizeOutputModeCode(1), 15);
    EXPECT_EQ(NormalizeOutputModeCode(2), 7);
    EXPECT_EQ(NormalizeOutputModeCode(0), 3);
    EXPECT_EQ(NormalizeOutputModeCode(22), 22);
    EXPECT_EQ(NormalizeOutputModeCode(0x4000 | 30), 0x4000 | 30);

    struct Case {
        DWORD mode;
        LONG from, to;
    };
    const Case steps[] = {{12, 3, 0}, {12, 1, 2}, {0, 3, 3}, {5, 0, 1}, {5, 1, 0}, {20, 0, 2}, {20, 2, 0}, {19, 2, 0}};
    for (const Case& c : steps) {
        MultiImageParam.OutputMode = c.mode;
        MultiImageParam.CurrentSlot = c.from;
        EXPECT_EQ(NextMultiImageSlot(), c.to) << c.mode << " from " << c.from;
    }
}

TEST_F(OutputModeTest, ImagesPerSheet) {
    // Colour detection with bit 15 takes the general branch: no secondary image.
    CurrentModelRecord.MultiImageFlags = 0x2;
    WorkingParam.ColorAutoDetect = 1;
    PendingSecondaryImage = 1;
    PendingSideImage = 1;
    ASSERT_EQ(GetImageOutputMode(), 0x8013);
    EXPECT_EQ(GetImagesPerSheet(), 0);  // no duplex unit
    Duplex();
    EXPECT_EQ(GetImagesPerSheet(), 1);

    // A multi-image code without flags adds the secondary image.
    Clear();
    CurrentModelRecord.CapabilityWord1 = 0x2000000;
    WorkingParam.Multistream = 1;
    Slots(5, 0, 2, 0);
    Duplex();
    PendingSideImage = 1;
    PendingSecondaryImage = 1;
    EXPECT_EQ(GetImagesPerSheet(), 2);
    // A model without a duplex unit clears DoubleSide.
    CurrentModelRecord.DuplexCapable = 0;
    EXPECT_EQ(GetImagesPerSheet(), 1);
    EXPECT_EQ(WorkingParam.DoubleSide, 0);
}

TEST_F(OutputModeTest, ModelAndSlotQueries) {
    EXPECT_FALSE(IsModelCapabilityBit(0x80000001));
    EXPECT_TRUE(IsModelCapabilityBit(0x0));
    const DWORD extras[] = {2, 0x80000033, 0x80000001};
    CurrentModelRecord.ExtendedFunctions = extras;
    DWORD position = 99;
    EXPECT_TRUE(IsModelCapabilityBit(0x80000001, &position));
    EXPECT_EQ(position, 1u);
    EXPECT_FALSE(IsModelCapabilityBit(0x80000002, &position));
    EXPECT_EQ(position, 2u);
    SelectedModelId = 0xFFFF;
    EXPECT_FALSE(IsModelCapabilityBit(0x0));
    SelectedModelId = 0;

    EXPECT_TRUE(IsDropOutKind7To10(0x0307));
    EXPECT_FALSE(IsDropOutKind7To10(0x0B));

    CurrentModelRecord.BufferMode = 20;
    WorkingParam.PaperSupply = 1;
    EXPECT_EQ(GetEffectiveModelId(), 26);
    WorkingParam.PaperSupply = 0;
    EXPECT_EQ(GetEffectiveModelId(), 20);

    CurrentModelRecord.MaxResolution = 1200;
    EXPECT_EQ(GetMaxResolution600(), 600);

    CurrentModelRecord.CapabilityWord3 = 0x1000;
    WorkingParam.DivideMode = 1;
    WorkingParam.XResolution = 300;
    WorkingParam.YResolution = 300;
    EXPECT_TRUE(IsSplitImageAvailable(1));
    WorkingParam.XResolution = 1200;
    EXPECT_FALSE(IsSplitImageAvailable(1));

    // Gray cropping asks for a gray read even in a multi-image mode without bit 15.
    CurrentModelRecord.CapabilityWord1 = 0x2000000;
    WorkingParam.Multistream = 1;
    Slots(0, 5);
    ASSERT_EQ(GetImageOutputMode(), 3);
    WorkingParam.GrayCropping = 1;
    EXPECT_TRUE(NeedsGrayReadForCropping(-1, WorkingParam, WorkingParamEx));
    WorkingParam.GrayCropping = 0;
    EXPECT_FALSE(NeedsGrayReadForCropping(-1, WorkingParam, WorkingParamEx));
}

TEST_F(OutputModeTest, SharedQueries) {
    // Border detection 5 is size-detection kind 2 from the feeder, 0 from the flatbed.
    WorkingParam.BorderDetection = 5;
    CurrentModelRecord.SourceFlags = 0xE;
    EXPECT_EQ(GetAutoSizeSkewKind(WorkingParam), 2);
    CurrentModelRecord.SourceFlags = 0x1;
    EXPECT_EQ(GetAutoSizeSkewKind(WorkingParam), 0);
    EXPECT_FALSE(IsAdfSource());

    // No read-depth escape on a model without the read-depth word.
    DWORD pair = 0;
    EXPECT_EQ(SendReadDepthEscape(WorkingParam, &pair, WorkingParamEx), 0);
    EXPECT_EQ(pair, 0u);

    TW_FRAME frame{};
    AreaToFrame(&frame, AreaRect{12000, 6000, 24000, 0});
    EXPECT_EQ(frame.Left.Whole, 1);
    EXPECT_EQ(frame.Left.Frac, 0);
    EXPECT_EQ(frame.Top.Whole, 0);
    EXPECT_EQ(frame.Top.Frac, 32768);
    EXPECT_EQ(frame.Right.Whole, 2);

    // Duplex feed clears DoubleSide on a model without a duplex unit.
    WorkingParam.DoubleSide = 1;
    EXPECT_EQ(IsDuplexFeed(), 0);
    EXPECT_EQ(WorkingParam.DoubleSide, 0);
}

}  // namespace
