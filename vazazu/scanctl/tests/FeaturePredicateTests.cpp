// The slot predicates of the transfer handlers and the dialogs: the output
// pair of a slot, the read-cache-full test, the automatic size, the duplex
// and multi-image options and the duplex start state, each from the inputs
// the source keeps.
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/twain/Twain.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Predicates : public ::testing::Test {
protected:
    void SetUp() override {
        savedModel_ = SelectedModelId;
        SelectedModelId = 0;
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        CurrentModelRecord.SourceFlags = 0x2;  // a feeder
        WorkingParam = {};
        WorkingParamEx = {};
        savedMech_ = TransferMechanism;
    }
    void TearDown() override {
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        SelectedModelId = savedModel_;
        TransferMechanism = savedMech_;
        SetFileSetupDone(false);
        WorkingParam = {};
        ReadCache = nullptr;
        TransferPhase = 1;
        SheetFrontImages = 0;
    }
    static void SetFileFormat(WORD format) {
        EnterFileSetupLock();
        CurrentFileSetup().Format = format;
        LeaveFileSetupLock();
        SetFileSetupDone(true);
    }
    WORD savedModel_ = 0xFFFF;
    WORD savedMech_ = 0;
};

// (mechanism, file format, image mode) -> (kind, code).
TEST_F(Predicates, OutputPairOfASlot) {
    struct Case {
        WORD mechanism, format, composition;
        WORD kind, code;
    } cases[] = {
        {TWSX_MEMORY, TWFF_BMP, 5, 1, 1},   {TWSX_NATIVE, TWFF_TIFF, 0, 2, 6},
        {TWSX_FILE, TWFF_BMP, 0, 2, 6},     {TWSX_FILE, TWFF_TIFF, 0, 1, 1},
        {TWSX_FILE, TWFF_TIFF, 5, 1, 1},    {TWSX_FILE, TWFF_JFIF, 0, 1, 1},
        {TWSX_FILE, TWFF_JFIF, 2, 1, 1},    {TWSX_FILE, TWFF_JFIF, 5, 1, 1},
        {TWSX_FILE, TWFF_JFIF, 8, 2, 6},  // 4-bit grey does not suit JFIF
    };
    ImageSlotParam slot{};
    ImageSlotParamEx ext{};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mechanism << "/" << c.format << "/" << c.composition);
        TransferMechanism = c.mechanism;
        SetFileFormat(c.format);
        slot.ImageComposition = c.composition;
        WORD kind = 0, code = 0;
        EXPECT_EQ(GetSlotOutputCompression(&code, &kind, slot, ext), 0);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(code, c.code);
    }
    // Either output may be left out.
    EXPECT_EQ(GetSlotOutputCompression(nullptr, nullptr, slot, ext), 0);
}

// No JPEG-file option bit is set in this system, so a 1-bit JPEG file is
// never written as JPEG output.
TEST_F(Predicates, JpegOutputNeedsTheFileOptionBits) {
    TransferMechanism = TWSX_FILE;
    SetFileFormat(TWFF_JFIF);
    CapabilityValues().Compression = TWCP_JPEG;
    ImageSlotParam slot{};
    ImageSlotParamEx ext{};
    EXPECT_FALSE(IsJpegOutputForSlot(slot, ext));
    JpegFileOptionBits = 1;
    EXPECT_TRUE(IsJpegOutputForSlot(slot, ext));
    SetFileFormat(TWFF_TIFF);
    EXPECT_FALSE(IsJpegOutputForSlot(slot, ext));
    JpegFileOptionBits = 0;
    CapabilityValues().Compression = 0;
}

TEST_F(Predicates, ReadCacheFullOnlyInRamCacheModeWithALimit) {
    CAsyncReadCache cache;
    EXPECT_FALSE(IsReadCacheFull());  // no read-ahead
    ReadCache = &cache;
    EXPECT_FALSE(IsReadCacheFull());  // not RAM-cache mode
    WorkingParam.ReadAhead = 2;
    cache.PageLimit = -1;
    cache.PagesQueued = 100;
    EXPECT_FALSE(IsReadCacheFull());  // no limit
    cache.PageLimit = 3;
    cache.PagesQueued = 2;
    EXPECT_FALSE(IsReadCacheFull());
    cache.PagesQueued = 3;
    EXPECT_TRUE(IsReadCacheFull());
    ReadCache = nullptr;
}

// The mask of the read depth in RealCropSize: 1 bilevel, 2 grey, 4 colour.
TEST_F(Predicates, AutoSizeValueByReadDepth) {
    static const DWORD extra[] = {1, 0x80000017};
    CurrentModelRecord.ExtendedFunctions = extra;
    CurrentModelRecord.AutoDetectMask = 0xB;  // the device detects the size on every side
    ImageSlotParam slot{};
    ImageSlotParamEx ext{};
    slot.BorderDetection = 3;
    const WORD saved = SourceOptions().RealCropSize;
    struct Case {
        WORD composition, crop;
        bool answer;
    } cases[] = {{0, 1, true}, {0, 6, false}, {2, 2, true}, {2, 5, false}, {5, 4, true}, {5, 3, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.composition << "/" << c.crop);
        slot.ImageComposition = c.composition;
        SourceOptions().RealCropSize = c.crop;
        ASSERT_EQ(GetAutoSizeSkewKind(slot), 4);
        EXPECT_EQ(GetAutoSizeValue(ext, slot), c.answer);
        // With size detection 4 the device's automatic size decides whether
        // the read depth or size kind rules out the device's JPEG.
        EXPECT_EQ(CheckReadDepthOrSizeKind(ext, slot), c.answer);
    }
    SourceOptions().RealCropSize = saved;
}

TEST_F(Predicates, MultiImageOutputAndDuplexOption) {
    ImageSlotParam slot{};
    ImageSlotParamEx ext{};
    EXPECT_FALSE(IsMultiImageOutputAllowed(slot, ext));  // no multi-image model
    CurrentModelRecord.MultiImageFlags = 0x1;
    EXPECT_TRUE(IsMultiImageOutputAllowed(slot, ext));
    slot.LongPage = 1;
    EXPECT_FALSE(IsMultiImageOutputAllowed(slot, ext));  // long page without flag 0x10
    CurrentModelRecord.MultiImageFlags = 0x11;
    EXPECT_TRUE(IsMultiImageOutputAllowed(slot, ext));
    DsCaller().PackageCaller = 1;
    EXPECT_FALSE(IsMultiImageOutputAllowed(slot, ext));
    DsCaller().PackageCaller = 0;

    slot = {};
    slot.DoubleSide = 1;
    EXPECT_FALSE(IsDuplexOptionForSlot(ext, slot));
    CurrentModelRecord.SideCount = 2;
    EXPECT_TRUE(IsDuplexOptionForSlot(ext, slot));
    WorkingParam.SynchronousEjection = 2;
    EXPECT_FALSE(IsDuplexOptionForSlot(ext, slot));
    WorkingParam.SynchronousEjection = 0;
    CurrentModelRecord.SideCount = 0;
    CurrentModelRecord.MultiImageOption = 1;  // the model has SetSameDuplex
    EXPECT_TRUE(IsDuplexOptionForSlot(ext, slot));
}

TEST_F(Predicates, DuplexStartStateFollowsTheTransfer) {
    CurrentModelRecord.DuplexCapable = 1;
    WorkingParam.DoubleSide = 1;
    TransferPhase = 1;
    EXPECT_FALSE(IsDuplexStartState());
    TransferPhase = 4;  // a sheet is in transfer
    EXPECT_TRUE(IsDuplexStartState());
    EXPECT_EQ(CurrentPageState(), 4);
    SheetFrontImages = 1;
    EXPECT_FALSE(IsDuplexStartState());
    EXPECT_EQ(FrontImageCountOfSheet(), 1);
    SheetFrontImages = 0;
    WorkingParam.PaperSupply = 1;
    EXPECT_FALSE(IsDuplexStartState());
}

}  // namespace
