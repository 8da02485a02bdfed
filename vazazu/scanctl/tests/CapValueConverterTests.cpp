// The capability value converters over the records they write.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapValueConverters.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

// Passes capability codes to the converters and checks the fields they leave in the global
// records: the working record, the stores of both sides, the carrier sheet sets and the
// multi-image slots. The converters hand nothing back here, so each check reads a record directly
// or through a getter. Because the records outlive a test, the fixture zeroes them before and
// after it. Inside a test values carry over from call to call, so the order of the statements
// matters.
class CapValueConverterTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        std::memset(&WorkingParam, 0, sizeof WorkingParam);
        std::memset(&WorkingParamEx, 0, sizeof WorkingParamEx);
        for (ImageSlotPair* p : {&FrontSideStore, &BackSideStore, &CarrierSheetSetA, &CarrierSheetSetB}) *p = {};
        for (int i = 0; i < 4; ++i) {
            std::memset(&MultiImageParam.Slot[i], 0, sizeof(ImageSlotParam));
            std::memset(&MultiImageParam.SlotEx[i], 0, sizeof(ImageSlotParamEx));
        }
    }
};

TEST_F(CapValueConverterTest, CodesBecomeFieldValuesInEveryRecord) {
    // Crop priority: 0-3 give accuracy 2-5; 4 changes nothing.
    ApplyCropPriorityCap(0);
    EXPECT_EQ(CarrierSheetSetB.param.BorderDetectionAcc, 2);
    EXPECT_EQ(MultiImageParam.Slot[3].BorderDetectionAcc, 2);
    ApplyCropPriorityCap(4);
    EXPECT_EQ(WorkingParam.BorderDetectionAcc, 2);
    for (WORD code : {0, 1, 2, 3}) {
        ApplyCropPriorityCap(code);
        EXPECT_EQ(GetCropPriorityCode(), code);
    }
    // An accuracy of 0 lies outside the 2-5 that the codes give, and has to read back as code 2,
    // the code for accuracy 4.
    WorkingParam.BorderDetectionAcc = 0;
    EXPECT_EQ(GetCropPriorityCode(), 2);

    ApplyPrePickCap(0);
    EXPECT_EQ(FrontSideStore.param.EnablePrePick, 2);
    EXPECT_EQ(MultiImageParam.Slot[0].EnablePrePick, 2);

    ApplyHwCompressionCap(1);
    EXPECT_EQ(BackSideStore.ex.CompressAtXfer, 6);
    EXPECT_EQ(MultiImageParam.SlotEx[2].CompressAtXfer, 6);

    struct Threshold {
        WORD value, stored;
    };
    // The stored threshold is 256 minus the value, held within 1-255: 128 stays 128, 0 would give
    // 256 and becomes 255, and 1000 ends at 1.
    for (Threshold t : {Threshold{0, 255}, {1, 255}, {128, 128}, {255, 1}, {256, 1}, {1000, 1}}) {
        ApplyAtvqThresholdCap(t.value);
        EXPECT_EQ(WorkingParam.ThresholdMndrs, t.stored) << t.value;
        EXPECT_EQ(CarrierSheetSetA.param.ThresholdMndrs_ncs, t.stored) << t.value;
    }

    // Only the end result is checked: after 4 and 0 the variance must still be the 2 set first.
    ApplyStvqVarianceCap(2);
    ApplyStvqVarianceCap(4);
    ApplyStvqVarianceCap(0);
    EXPECT_EQ(WorkingParamEx.AutoBinVariance, 2);

    ApplyBinModeCap(2);
    EXPECT_EQ(BackSideStore.param.ImageComposition, 2);
    EXPECT_EQ(BackSideStore.ex.AutoMode, 2);
    EXPECT_EQ(BackSideStore.param.ExecMondrelS, 1);
    EXPECT_EQ(MultiImageParam.Slot[0].ExecMondrelS, 0);  // not the slots
}

TEST_F(CapValueConverterTest, SplitImageNeedsTheModelAndAResolutionBelow1200) {
    WorkingParam.XResolution = WorkingParam.YResolution = 300;
    ApplySplitImageCap(1);
    EXPECT_EQ(WorkingParam.DivideMode, 0);  // model without split image
    CurrentModelRecord.CapabilityWord3 = 0x1000;
    ApplySplitImageCap(1);
    EXPECT_EQ(WorkingParam.DivideMode, 1);
    EXPECT_EQ(MultiImageParam.Slot[1].DivideMode, 1);
    // One axis at 1200 is enough, as Y still holds 300. The front side must then read 0, not the 1
    // that the working record took before.
    WorkingParam.XResolution = 1200;
    ApplySplitImageCap(1);
    EXPECT_EQ(FrontSideStore.param.DivideMode, 0);
}

TEST_F(CapValueConverterTest, MultiImageModeFollowsTheFamilyOfSlot0) {
    MultiImageParam.Slot[0].ColorAutoDetect = 1;
    ApplyMultiImageModeCap(5);
    EXPECT_EQ(DWORD{WorkingParam.ColorAutoDetect}, 5u);
    EXPECT_EQ(WorkingParam.Multistream, 0);

    // Without this, slot 0 would keep its colour detection and the next call would take the first
    // family again.
    Clear();
    // The 7 is a marker: it must survive the call, while value 5 turns into Multistream 1.
    WorkingParam.ColorAutoDetect = 7;
    ApplyMultiImageModeCap(5);
    EXPECT_EQ(WorkingParam.Multistream, 1);
    EXPECT_EQ(DWORD{WorkingParam.ColorAutoDetect}, 7u);

    ApplyMultiImageModeCap(0);
    EXPECT_EQ(WorkingParam.Multistream, 0);
    EXPECT_EQ(DWORD{MultiImageParam.Slot[2].ColorAutoDetect}, 0u);
}

TEST_F(CapValueConverterTest, CarrierSheetValueOnlyInCarrierSheetMode) {
    WorkingParam.PaperSize = 40;
    EXPECT_EQ(GetCarrierSheetCapValue(), 0);
    CurrentModelRecord.CapabilityWord3 = 0x8000;
    CurrentModelRecord.SourceFlags = 0x2;
    CurrentModelRecord.DuplexCapable = 1;
    WorkingParam.CombineMode = 1;
    EXPECT_EQ(GetCarrierSheetCapValue(), 0x1003);
    // The mode stays on, so the change from 0x1003 to 0x10FF comes from the paper size alone.
    WorkingParam.PaperSize = 54;
    EXPECT_EQ(GetCarrierSheetCapValue(), 0x10FF);
}

}  // namespace
