// The scan-parameter records: the slot selector, the image-mode finders, the
// settings lock of ReadInColor and the setters of the four multi-image slots.
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace {

class Params : public ::testing::Test {
protected:
    void SetUp() override { ClearAll(); }
    void TearDown() override { ClearAll(); }

    static void ClearAll() {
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
    }
    // Gives slots 0-3 these image compositions.
    static void Compositions(WORD s0, WORD s1, WORD s2, WORD s3) {
        const WORD c[4] = {s0, s1, s2, s3};
        for (int i = 0; i < 4; ++i) {
            MultiImageParam.Slot[i].ImageComposition = c[i];
        }
    }
    MIScanParam& mi = MultiImageParam;
};

TEST_F(Params, SelectorsNameTheirRecords) {
    // Front: slot 0 binary, slot 1 colour. Back: slot 2 gray, slot 3 gray.
    Compositions(0, 5, 8, 2);
    struct Case {
        WORD selector;
        ImageSlotParam* expected;
    };
    const Case cases[] = {
        {0x0001, &WorkingParam},        {0x0002, &FrontSideStore.param}, {0x0004, &BackSideStore.param},
        {0x0008, &mi.Slot[0]},          {0x0010, &mi.Slot[1]},           {0x0020, &mi.Slot[2]},
        {0x0040, &mi.Slot[3]},          {0x0200, &mi.Slot[1]},           {0x0400, &mi.Slot[0]},
        {0x0800, &mi.Slot[2]},          {0x0100, nullptr},  // no gray slot at the front
        {0x1000, nullptr},              // no colour slot at the back, though the front has one
        {0x2000, nullptr},              {0x0000, nullptr},               {0x0080, nullptr},
        {0x4000, nullptr},              {0x0300, nullptr},  // combined group values name nothing
        {0x0201, &WorkingParam},        // the low byte wins
        {0x1010, &mi.Slot[1]},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetImageSlotParam(c.selector, mi), c.expected) << std::hex << c.selector;
    }
}

TEST_F(Params, ExtensionSelectors) {
    Compositions(2, 2, 6, 0);
    EXPECT_EQ(GetImageSlotParamEx(0x0001, mi), nullptr);  // the working extension has no entry here
    EXPECT_EQ(GetSlotParamExBySelector(0x0001), &WorkingParamEx);
    EXPECT_EQ(GetSlotParamExBySelector(0x0201), &WorkingParamEx);
    EXPECT_EQ(GetImageSlotParamEx(0x0002, mi), &FrontSideStore.ex);
    EXPECT_EQ(GetImageSlotParamEx(0x0004, mi), &BackSideStore.ex);
    EXPECT_EQ(GetSlotParamExBySelector(0x0040), &mi.SlotEx[3]);
    EXPECT_EQ(GetSlotParamExBySelector(0x0100), &mi.SlotEx[0]);
    EXPECT_EQ(GetSlotParamExBySelector(0x1000), &mi.SlotEx[2]);
    EXPECT_EQ(GetSlotParamExBySelector(0x2000), &mi.SlotEx[3]);
    EXPECT_EQ(GetSlotParamExBySelector(0x0800), nullptr);
}

TEST_F(Params, FindersUseTheRawImageModeGroups) {
    // Every composition in its group, in both positions of a side.
    struct Case {
        WORD composition;
        int colour, gray, binary;  // 1 when the composition is in the group
    };
    const Case cases[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 1, 0}, {3, 0, 0, 1}, {4, 0, 0, 1},
                          {5, 1, 0, 0}, {6, 1, 0, 0}, {7, 1, 0, 0}, {8, 0, 1, 0}, {9, 0, 0, 0}};
    for (const Case& c : cases) {
        Compositions(9, c.composition, 9, c.composition);
        EXPECT_EQ(FindFrontMultiSlotColor(mi), c.colour ? 1 : -1) << c.composition;
        EXPECT_EQ(FindFrontMultiSlotGray(mi), c.gray ? 1 : -1) << c.composition;
        EXPECT_EQ(FindFrontMultiSlotBinary(mi), c.binary ? 1 : -1) << c.composition;
        EXPECT_EQ(FindBackMultiSlotColor(mi), c.colour ? 3 : -1) << c.composition;
        EXPECT_EQ(FindBackMultiSlotGray(mi), c.gray ? 3 : -1) << c.composition;
        EXPECT_EQ(FindBackMultiSlotBinary(mi), c.binary ? 3 : -1) << c.composition;
    }
    // Both front slots colour: the first wins, and no gray.
    Compositions(5, 7, 0, 0);
    EXPECT_EQ(FindFrontMultiSlotColor(mi), 0);
    EXPECT_EQ(FindFrontMultiSlotGray(mi), -1);
}

TEST_F(Params, ReadInColorUnderTheSettingsLock) {
    WorkingParam.ReadInColor = 2;
    EXPECT_TRUE(IsReadInColor(WorkingParam));
    WorkingParam.ReadInColor = 0;
    EXPECT_FALSE(IsReadInColor(WorkingParam));

    // The lock is re-entrant for its holder, and another thread's read waits
    // until the holder has rewritten the flag.
    std::atomic<int> seen{-1};
    {
        SettingsLockHold hold;
        EXPECT_FALSE(IsReadInColor(WorkingParam));
        std::thread reader([&] { seen = IsReadInColor(WorkingParam) ? 1 : 0; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(seen.load(), -1);
        WorkingParam.ReadInColor = 1;
        LeaveSettingsLock();
        reader.join();
        EnterSettingsLock();
    }
    EXPECT_EQ(seen.load(), 1);
}

TEST_F(Params, SlotSettersReachExactlyTheFourSlots) {
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<bool(const ImageSlotParam&, const ImageSlotParamEx&)> stored;
    };
    const Case cases[] = {
        {"PaperSize", [] { SetMultiImageSlotsPaperSize(5); },
         [](const ImageSlotParam& p, const ImageSlotParamEx&) { return p.PaperSize == 5; }},
        {"ColorAutoDetect", [] { SetMultiImageSlotsColorAutoDetect(0xFFFF); },
         [](const ImageSlotParam& p, const ImageSlotParamEx&) { return p.ColorAutoDetect == 65535u; }},
        {"RegionLength", [] { SetMultiImageSlotsRegionLength(0x12345678); },
         [](const ImageSlotParam& p, const ImageSlotParamEx&) { return p.RegionLength == 0x12345678u; }},
        {"RotationAngle", [] { SetMultiImageSlotsRotationAngle(-12.5); },
         [](const ImageSlotParam& p, const ImageSlotParamEx&) { return p.RotationAngle == -12.5; }},
        {"MultifeedLength", [] { SetMultiImageSlotsMultifeedLength(70000); },
         [](const ImageSlotParam& p, const ImageSlotParamEx&) { return p.MultifeedLength == 70000u; }},
        {"SimpleUi", [] { SetMultiImageSlotsSimpleUi(1); },
         [](const ImageSlotParam& p, const ImageSlotParamEx&) { return p.SimpleUI == 1; }},
        {"Custom2Length", [] { SetMultiImageSlotsCustom2Length(168000); },
         [](const ImageSlotParam& p, const ImageSlotParamEx&) { return p.CustomLength2 == 168000u && p.CustomLength3 == 0; }},
        {"Custom3Length", [] { SetMultiImageSlotsCustom3Length(140316); },
         [](const ImageSlotParam& p, const ImageSlotParamEx&) { return p.CustomLength3 == 140316u && p.CustomLength2 == 0; }},
        {"GammaPattern", [] { SetMultiImageExtGammaPattern(); },
         [](const ImageSlotParam&, const ImageSlotParamEx& x) { return x.GammaPattern == 5; }},
        {"ScannerPanel", [] { SetMultiImageExtScannerPanel(); },
         [](const ImageSlotParam&, const ImageSlotParamEx& x) { return x.ScannerPanel == 1; }},
        {"DEndoCount", [] { SetMultiImageExtDEndoCount(99999); },
         [](const ImageSlotParam&, const ImageSlotParamEx& x) { return x.DEndoCount == 99999u; }},
        {"PanelDisable", [] { SetMultiImageExtPanelDisable(0x80000001); },
         [](const ImageSlotParam&, const ImageSlotParamEx& x) { return x.PanelDisable == 0x80000001u; }},
    };
    for (const Case& c : cases) {
        ClearAll();
        c.set();
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(c.stored(mi.Slot[i], mi.SlotEx[i])) << c.name << " slot " << i;
        }
        // The working pair and the side stores are the caller's to write.
        EXPECT_FALSE(c.stored(WorkingParam, WorkingParamEx)) << c.name;
        EXPECT_FALSE(c.stored(FrontSideStore.param, FrontSideStore.ex)) << c.name;
        EXPECT_FALSE(c.stored(BackSideStore.param, BackSideStore.ex)) << c.name;
    }
}

// The simple-dialog flag set to 0 again clears it in all four slots and
// leaves the side records' flags alone.
TEST_F(Params, SimpleUiFlagOfTheSlotsBackToZero) {
    ClearAll();
    SetMultiImageSlotsSimpleUi(1);
    WorkingParam.SimpleUI = FrontSideStore.param.SimpleUI = BackSideStore.param.SimpleUI = 1;
    SetMultiImageSlotsSimpleUi(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(+mi.Slot[i].SimpleUI, 0) << i;
    EXPECT_EQ(+WorkingParam.SimpleUI, 1);
    EXPECT_EQ(+FrontSideStore.param.SimpleUI, 1);
    EXPECT_EQ(+BackSideStore.param.SimpleUI, 1);
}

TEST_F(Params, ClearingSettersStoreTheirConstant) {
    for (int i = 0; i < 4; ++i) {
        mi.Slot[i].HardwareCache = 1;
        mi.Slot[i].ColorDetectLengthEnable = 1;
        mi.SlotEx[i].DigitalEndorser = 1;
        mi.SlotEx[i].RGBCommon = 1;
    }
    WorkingParam.HardwareCache = 1;
    ClearMultiImageSlotsHardwareCache();
    ClearMultiImageSlotsColorDetectLengthEnable();
    ClearMultiImageExtDigitalEndorser();
    ClearMultiImageExtRGBCommon();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+mi.Slot[i].HardwareCache, 0);
        EXPECT_EQ(+mi.Slot[i].ColorDetectLengthEnable, 0);
        EXPECT_EQ(+mi.SlotEx[i].DigitalEndorser, 0);
        EXPECT_EQ(+mi.SlotEx[i].RGBCommon, 0);
    }
    EXPECT_EQ(+WorkingParam.HardwareCache, 1);
}

}  // namespace
