// The colour-profile and crop-frame files: defaults without a file, range
// fallbacks, the model's own defaults, and files that cannot be used.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/ColorProfiles.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// These tests write small INI files into a temporary folder, call the matching reader and check
// the global record it fills. The fixture points the module folder at that temporary place and
// clears the model record, working parameters and both profiles, since the readers take their
// input from these globals and leave their results in them. Each reader is expected to return 1
// even when its file is missing or holds bad values, so the tests judge the outcome by the stored
// fields.
class ColorProfiles : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder_ = ScanctlModule().moduleFolder;
        parent_ = plat::test::MakeTempDir("driver");
        folder_ = plat::JoinPath(parent_, "scanctl");
        ASSERT_TRUE(plat::CreateDirectories(folder_));
        ScanctlModule().moduleFolder = folder_;
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        std::memset(&WorkingParam, 0, sizeof WorkingParam);
        std::memset(&WorkingParamEx, 0, sizeof WorkingParamEx);
        CarrierSheetProfile = {};
        FrontBackProfile = {};
    }
    void TearDown() override { ScanctlModule().moduleFolder = savedFolder_; }

    // A failed write ends only this helper, because ASSERT returns from the function it stands in;
    // the calling test records the failure but runs on.
    void WriteCs(const std::string& text) { ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder_, "RZTCSPROF.INI"), text)); }

    std::string savedFolder_, parent_, folder_;
};

void ExpectSide(const ColorProfileSide& s, int shadow, int highlight, int gamma) {
    // One expected value serves all three channels, and a failure prints the channel's index.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(s.Shadow[c], shadow) << c;
        EXPECT_EQ(s.Highlight[c], highlight) << c;
        EXPECT_EQ(s.Gamma[c], gamma) << c;
    }
}

TEST_F(ColorProfiles, DefaultsFollowTheModel) {
    struct Case {
        const char* name;
        WORD modelId;
        DWORD flags208;
        WORD toneGamma;  // u16 at +12 of the default tone record
        // The last two rows show precedence: with 0x4000 set, a tone gamma of 18 gives way to 17
        // and 16, and model 19 gets its own values although it carries the same flag.
        int fShadow, fHigh, fGamma, bShadow, bHigh, bGamma;
    } cases[] = {
        {"plain model", 1, 0, 0, 10, 210, 22, 10, 230, 22},
        {"model gamma", 1, 0, 18, 10, 210, 18, 10, 230, 18},
        {"flag 0x4000", 1, 0x4000, 18, 20, 185, 17, 20, 205, 16},
        {"model 19", 19, 0x4000, 0, 15, 200, 16, 15, 200, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Element 6 of this WORD array is the value at byte 12, which the reader reaches through
        // the model record's pointer.
        const WORD tone[8] = {0, 0, 0, 0, 0, 0, c.toneGamma, 0};
        CurrentModelRecord.ModelId = c.modelId;
        CurrentModelRecord.MaintenanceFlags = c.flags208;
        CurrentModelRecord.DefaultTables[1] = tone;
        ASSERT_EQ(ReadCsColorProfileIni(), 1);  // no file: the defaults
        ExpectSide(CarrierSheetProfile.Front, c.fShadow, c.fHigh, c.fGamma);
        ExpectSide(CarrierSheetProfile.Back, c.bShadow, c.bHigh, c.bGamma);
        EXPECT_EQ(CarrierSheetProfile.CompressAtXfer, 0);
        // The record must not keep pointing at the array, which goes out of scope at the end of
        // each pass.
        CurrentModelRecord.DefaultTables[1] = nullptr;
    }
}

TEST_F(ColorProfiles, ValuesAndRangeFallbacks) {
    CurrentModelRecord.MaintenanceFlags = 0x4000;  // default shadow 20
    WriteCs("[CSFRONT]\r\nShadow=300\r\nShadowRed=300\r\nShadowBlue=7\r\nHighlight=-4\r\nGammaGreen=30\r\n"
            "[CSBACK]\r\nHighlight=abc\r\nGamma=12\r\n[CSOPTION]\r\nCompressAtXfer=5\r\n");
    ASSERT_EQ(ReadCsColorProfileIni(), 1);
    const ColorProfileSide& f = CarrierSheetProfile.Front;
    EXPECT_EQ(f.Shadow[0], 10);  // out of range: 10, and the red key too is ignored
    EXPECT_EQ(f.Shadow[2], 7);
    // A rejected highlight of -4 becomes 210, not the 185 that flag 0x4000 gives when the key is
    // absent.
    EXPECT_EQ(f.Highlight[1], 210);
    // The front section has no plain Gamma key, so red keeps the flagged default 17 while
    // GammaGreen changes green alone.
    EXPECT_EQ(f.Gamma[0], 17);
    EXPECT_EQ(f.Gamma[1], 30);
    const ColorProfileSide& b = CarrierSheetProfile.Back;
    EXPECT_EQ(b.Highlight[0], 0);  // no number reads as 0, which is in range
    EXPECT_EQ(b.Gamma[2], 12);
    // The 5 in the file is refused and reads back as 0, whereas -1 and 6 below are accepted.
    EXPECT_EQ(CarrierSheetProfile.CompressAtXfer, 0);

    WriteCs("[CSOPTION]\nCompressAtXfer=-1\n");
    ASSERT_EQ(ReadCsColorProfileIni(), 1);
    EXPECT_EQ(CarrierSheetProfile.CompressAtXfer, -1);
    WriteCs("[CSOPTION]\nCompressAtXfer=6");  // cut short after the value
    ASSERT_EQ(ReadCsColorProfileIni(), 1);
    EXPECT_EQ(CarrierSheetProfile.CompressAtXfer, 6);
}

TEST_F(ColorProfiles, FrontBackFileLiesInTheParentFolder) {
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(parent_, "RZTFBPROF.INI"), "[FBBACK]\nShadow=33\n"));
    // The different value 44 in the module folder would show up if the reader took the wrong file.
    WriteCs("[CSBACK]\nShadow=44\n");
    ASSERT_EQ(ReadFbColorProfileIni(), 1);
    EXPECT_EQ(FrontBackProfile.Back.Shadow[1], 33);
    EXPECT_EQ(FrontBackProfile.Front.Shadow[1], 10);
}

TEST_F(ColorProfiles, AFolderInPlaceOfTheFileCountsAsMissing) {
    // Loading 50 first proves that the later 10 was written by the second read and is not left
    // over.
    WriteCs("[CSFRONT]\nShadow=50\n");
    ASSERT_EQ(ReadCsColorProfileIni(), 1);
    ASSERT_EQ(CarrierSheetProfile.Front.Shadow[0], 50);
    // The file has to go first, as a folder cannot be created under a name still in use.
    std::remove(plat::JoinPath(folder_, "RZTCSPROF.INI").c_str());
    ASSERT_TRUE(plat::CreateDirectories(plat::JoinPath(folder_, "RZTCSPROF.INI")));
    EXPECT_EQ(ReadCsColorProfileIni(), 1);
    EXPECT_EQ(CarrierSheetProfile.Front.Shadow[0], 10);
}

TEST_F(ColorProfiles, UsableForColourAndForGrayWithTheOption) {
    ImageSlotParam slot{};
    ImageSlotParamEx ex{};
    slot.ImageComposition = 5;
    EXPECT_FALSE(IsColorProfileUsable(slot, ex));  // the model has no colour profiles
    // Only the model's capability bit changes here, so it alone turns the answer for composition
    // 5.
    CurrentModelRecord.CapabilityWord3 = 0x800000;
    EXPECT_TRUE(IsColorProfileUsable(slot, ex));
    slot.ImageComposition = 0;
    EXPECT_FALSE(IsColorProfileUsable(slot, ex));
}

TEST_F(ColorProfiles, CropFrameFile) {
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder_, "RZTCRPFRM.INI"),
                                      "[CropFrame]\nMode=2\nOffsetTop=-30\nOffsetRight=99999\n"));
    ASSERT_EQ(ReadCropFrameIni(), 1);
    // Mode 2 is stored as 0, yet the offsets from the same file are still taken, negative or
    // large.
    EXPECT_EQ(CropFrame.Mode, 0);
    EXPECT_EQ(CropFrame.OffsetTop, -30);
    EXPECT_EQ(CropFrame.OffsetRight, 99999);
    EXPECT_EQ(CropFrame.OffsetLeft, 0);
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder_, "RZTCRPFRM.INI"), "[CropFrame]\nMode=1\n"));
    ASSERT_EQ(ReadCropFrameIni(), 1);
    EXPECT_EQ(CropFrame.Mode, 1);
    EXPECT_EQ(CropFrame.OffsetTop, 0);  // cleared before reading
    std::remove(plat::JoinPath(folder_, "RZTCRPFRM.INI").c_str());
    ASSERT_EQ(ReadCropFrameIni(), 1);
    EXPECT_EQ(CropFrame.Mode, 0);
}

}  // namespace
