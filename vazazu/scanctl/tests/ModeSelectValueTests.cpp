// The scan start's mode-select values as tables over settings and model
// rows, and the bytes that reach the simulated scanner through the real
// support library (read back with MODE SENSE).
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/ModeSelectValues.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Each test writes the shared globals that hold the user's settings and the current model's row,
// calls one of the Compute functions, and compares the answer with values worked out by hand. The
// inputs are globals, so the fixture zeroes them around each test, and a field that a test sets
// stays set for its later checks. The derived fixture binds the support library and opens the
// simulated scanner before that same reset. Its test then lets the Send functions write the mode
// pages and reads each page back by a direct command to the simulator.
class ModeSelectValues : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        WorkingParam = {};
        WorkingParamEx = {};
        FrontSideStore = {};
        BackSideStore = {};
        ScanState() = {};
        // The source options are reset only in these three rates; the others keep what earlier
        // code left. The dropout tables count on zero rates: white dropout in the 0x80000 form
        // expects 100 for each of its three colour bytes.
        SourceOptions().DropoutRateFrontR = SourceOptions().DropoutRateFrontG = SourceOptions().DropoutRateFrontB = 0;
    }
    void TearDown() override {
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        WorkingParam = {};
        FrontSideStore = {};
        BackSideStore = {};
    }
};

// The answer is 0 for black and white, 1 for grey and 2 for colour. Each software dropout has its
// own model flag that makes the colour read needless: 0x8 for setting 5, 0x10 for 6, 0x4000 for 7.
// The flag does not lower a colour composition, so {5, 5, 0x8} still gives 2.
TEST_F(ModeSelectValues, ReadPixelType) {
    struct Case {
        WORD composition, dropout;
        DWORD dropoutFlags, readFlags;
        WORD type;
    } cases[] = {
        {0, 1, 0, 0, 0}, {2, 1, 0, 0, 1}, {8, 1, 0, 0, 1}, {5, 1, 0, 0, 2},
        {0, 5, 0, 0, 2},          // white dropout reads colour for black and white
        {0, 5, 0x8, 0, 0},        // ... unless the model drops white itself
        {5, 5, 0x8, 0, 2},
        {0, 6, 0, 0, 2}, {0, 6, 0x10, 0, 0},
        {1, 7, 0, 0, 2}, {1, 7, 0x4000, 0, 0},  // custom patterns in colour unless the model takes them
        {0, 1, 0, 0x200, 1},      // grey read for bilevel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.composition << "/" << c.dropout << "/" << c.dropoutFlags);
        WorkingParam.ImageComposition = c.composition;
        WorkingParam.DropOutColor = c.dropout;
        CurrentModelRecord.DropoutFlags = c.dropoutFlags;
        CurrentModelRecord.ReadFlags = c.readFlags;
        EXPECT_EQ(ComputeReadPixelType(), c.type);
    }
}

// Black and white with the crop detection of kind 6 (a flatbed that sees
// its overscan) reads grey when the detection needs a grey read; the
// interlaced read that family 15 asks for follows a grey or colour slot.
TEST_F(ModeSelectValues, GreyReadForCroppingAndTheInterlacedRead) {
    CurrentModelRecord.SourceFlags = 0x1;  // a flatbed only
    CurrentModelRecord.AutoDetectMask = 0xB;  // the overscan on every side
    CurrentModelRecord.FamilyCode = 12;
    WorkingParam.PaperSupply = 1;
    WorkingParam.BorderDetection = 3;
    // Guards the set-up: with another kind the grey checks below would no longer exercise this
    // crop detection. Kind 6 alone leaves the read type at 0; either GrayCropping 1 or an accuracy
    // of 3 raises it to 1.
    ASSERT_EQ(GetAutoSizeSkewKind(WorkingParam), 6);
    EXPECT_EQ(ComputeReadPixelType(), 0);
    WorkingParam.GrayCropping = 1;
    EXPECT_EQ(ComputeReadPixelType(), 1);
    WorkingParam.GrayCropping = 0;
    WorkingParam.BorderDetectionAcc = 3;  // the slot's own accuracy reaches the grey read
    EXPECT_EQ(ComputeReadPixelType(), 1);
    WorkingParam.BorderDetectionAcc = 0;

    ScanState().InterlaceRequest = 1;
    CurrentModelRecord.FamilyCode = 15;
    // Starting at -1 shows that the call itself wrote the 0 expected for black and white.
    int first = -1, second = -1;
    const InterlaceChoice choice{};
    // Crop detection goes off, as the accuracy did above, so that a grey read asked for by
    // cropping cannot turn the black and white case into a grey one.
    WorkingParam.BorderDetection = 0;
    ASSERT_TRUE(ComputeInterlacedRead(choice, &first, &second));
    EXPECT_EQ(first, 0);  // black and white
    for (WORD composition : {2, 5, 8}) {
        WorkingParam.ImageComposition = composition;
        ASSERT_TRUE(ComputeInterlacedRead(choice, &first, &second));
        EXPECT_EQ(first, 1) << composition;
    }
    WorkingParam.ImageComposition = 0;
    WorkingParam.DropOutColor = 6;  // software dropout reads colour
    ASSERT_TRUE(ComputeInterlacedRead(choice, &first, &second));
    EXPECT_EQ(first, 1);
    // Only the family changes here; the interlace request and the colour read stay as they were,
    // so the refusal comes from the family.
    CurrentModelRecord.FamilyCode = 14;
    EXPECT_FALSE(ComputeInterlacedRead(choice, &first, &second));
}

// The first byte follows the family and the double-feed setting: setting 2 gives 0x90 in family
// 0x100 but 0xD0 in 0x200. The other two follow paper protection where capability bits 15 and 29
// are set: protection 1 gives 0xC0 in both, while protection 2 gives 0 with PaperSupply 0 and 0x80
// with PaperSupply 1.
TEST_F(ModeSelectValues, DoubleFeedBytes) {
    struct Case {
        WORD family, f, checkOverSkew, checkJam;
        DWORD cw2;
        WORD paperSupply, protection;
        std::array<BYTE, 3> bytes;
    } cases[] = {
        {0x100, 0, 0, 0, 0, 0, 0, {0xC0, 0, 0}},
        {0x100, 0, 1, 0, 1u << 13, 0, 0, {0xA0, 0, 0}},  // 0x80 | 0x20
        {0x100, 2, 0, 0, 0, 0, 0, {0x90, 0, 0}},
        {0x100, 7, 0, 0, 0, 0, 0, {0xD8, 0, 0}},
        {0x200, 2, 0, 0, 0, 0, 0, {0xD0, 0, 0}},
        {0x200, 5, 0, 0, 0, 0, 0, {0x00, 0, 0}},
        {0x200, 9, 0, 0, 0, 0, 0, {0x00, 0, 0}},
        {0x200, 1, 0, 0, (1u << 15) | (1u << 29), 0, 1, {0x00, 0xC0, 0xC0}},
        {0x200, 1, 0, 0, (1u << 15) | (1u << 29), 0, 2, {0x00, 0x00, 0x00}},
        {0x200, 1, 0, 0, (1u << 15) | (1u << 29), 1, 2, {0x00, 0x80, 0x80}},
        {0x200, 1, 0, 0, 1u << 19, 0, 0, {0x00, 0x08, 0x00}},
        {0x100, 3, 0, 1, 0, 0, 0, {0xC8, 0, 0}},  // the jam check switches the family to 0x200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.family << " f " << c.f << " cw2 " << c.cw2);
        // The family has to be written anew for each case, because ComputeDoubleFeed can change it
        // in the model row.
        CurrentModelRecord.DoubleFeedFamily = c.family;
        CurrentModelRecord.CapabilityWord2 = c.cw2;
        WorkingParam.DoubleFeed = c.f;
        WorkingParam.CheckOverSkew = c.checkOverSkew;
        WorkingParam.CheckPaperJam = c.checkJam;
        WorkingParam.PaperSupply = c.paperSupply;
        WorkingParam.PaperProtection = c.protection;
        std::array<BYTE, 3> bytes{};
        ASSERT_TRUE(ComputeDoubleFeed(&bytes));
        EXPECT_EQ(bytes, c.bytes);
    }
    // The last case put 0x100 in the row and asked for the jam check, so 0x200 here was written by
    // ComputeDoubleFeed. The jam case must stay last in the table for this check to mean anything.
    EXPECT_EQ(CurrentModelRecord.DoubleFeedFamily, 0x200);  // kept
    CurrentModelRecord.DoubleFeedFamily = 0;
    std::array<BYTE, 3> none{};
    EXPECT_FALSE(ComputeDoubleFeed(&none));
    // A zero setting takes the default only when the default switch is on.
    WorkingParam.DoubleFeed = 0;
    ModuleSettings().DefaultDoubleFeed = 3;
    EXPECT_EQ(DoubleFeedSetting(), 0);
    ScanState().DoubleFeedDefault = 1;
    EXPECT_EQ(DoubleFeedSetting(), 3);
    // The fixture does not reset the module settings, so the default is put back by hand.
    ModuleSettings().DefaultDoubleFeed = 0;
}

// The flag word selects the record's form. In the 0x80000 form bytes 2-4 belong to the front and
// 5-7 to the back, in the colour order 3, 2, 4: front 2 with back 3 puts 100 in bytes 3 and 5. In
// the one-byte forms the low nibble is the front and the high nibble the back: front 3 gives 9 and
// back 4 gives B, hence 0xB9. BufferMode 13 takes the one-byte form in spite of flag 0x80000.
TEST_F(ModeSelectValues, DropoutRecordsPerFamily) {
    struct Case {
        DWORD family;
        WORD bufferMode, c0, c1, backSide;
        bool duplex;
        bool send;
        std::array<BYTE, 8> record;
    } cases[] = {
        {0x10000, 0, 2, 0, 0, false, false, {}},
        {0x40000, 0, 3, 0, 0, false, true, {0x99}},
        {0x80000, 0, 2, 0, 0, false, true, {0xCC, 0, 0, 100, 0}},
        {0x80000, 0, 4, 0, 1, false, true, {0xC0, 0, 0, 0, 0, 0, 0, 100}},
        {0x80000, 0, 5, 0, 0, false, true, {0xCC, 0, 100, 100, 100}},  // white without rates
        {0x80000, 0, 2, 1, 0, true, true, {0, 0, 0, 100, 0}},          // duplex, c1 = 1: no side dropped
        {0x80000, 0, 2, 3, 0, true, true, {0xCC, 0, 0, 100, 0, 100, 0, 0}},
        {0x80000, 13, 4, 2, 0, true, true, {0x8B}},
        {0x400000, 0, 5, 5, 0, true, true, {0xCC}},
        {0x200000, 0, 6, 7, 0, true, true, {0xED}},
        {0x200000, 0, 5, 0, 0, false, true, {0x00}},
        {0x0, 0, 3, 4, 0, true, true, {0xB9}},
        {0x0, 0, 3, 0, 1, false, true, {0x90}},  // back side only: the high nibble
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.family << " c0 " << c.c0 << " c1 " << c.c1);
        CurrentModelRecord.DropoutFlags = c.family;
        CurrentModelRecord.BufferMode = c.bufferMode;
        CurrentModelRecord.DuplexCapable = c.duplex ? 1 : 0;
        // A simplex scan of the back side still takes its colour from the front store: colour 4
        // there with BackSide 1 fills byte 7, a back byte.
        FrontSideStore.param.DropOutColor = c.c0;
        BackSideStore.param.DropOutColor = c.c1;
        WorkingParam.BackSide = c.backSide;
        WorkingParam.DoubleSide = c.duplex ? 1 : 0;
        const DropoutChoice d = ComputeDropout();
        EXPECT_EQ(d.send, c.send);
        if (c.send) {
            EXPECT_EQ(d.record, c.record);
        }
    }
    // With this flag the choice comes back as a single value in byte45, marked by descriptorByte,
    // and colour 2 becomes 4.
    CurrentModelRecord.DropoutFlags = 0x20000;
    FrontSideStore.param.DropOutColor = 2;
    const DropoutChoice d = ComputeDropout();
    EXPECT_TRUE(d.descriptorByte);
    EXPECT_EQ(d.byte45, 4);
}

TEST_F(ModeSelectValues, PageGuidePrePickConfirmAndSmallValues) {
    EXPECT_EQ(ComputePageGuideColor(), 0x80);  // K 0, both page-guide words 0
    FrontSideStore.param.BackgroundColor = 1;
    BackSideStore.param.BackgroundColor = 1;
    EXPECT_EQ(ComputePageGuideColor(), 0xA0);  // no page-guide bit 1: the back word is cleared
    EXPECT_EQ(BackSideStore.param.BackgroundColor, 0);
    CurrentModelRecord.PageGuideSupport = 2;
    // Set again because the call before last cleared it. With support bit 1 present the back
    // colour now counts and adds 0x10 to the 0xA0 of the front alone.
    BackSideStore.param.BackgroundColor = 1;
    EXPECT_EQ(ComputePageGuideColor(), 0xB0);

    // Setting 1 has a value of its own; 2 and the out-of-range 7 share 0x80.
    for (auto [setting, value] : {std::pair<WORD, BYTE>{0, 0x00}, {1, 0xC0}, {2, 0x80}, {7, 0x80}}) {
        WorkingParam.EnablePrePick = setting;
        EXPECT_EQ(ComputePrePick(), value);
    }
    EXPECT_EQ(ComputeDrvFuncConfirm(), 0);
    CurrentModelRecord.CapabilityWord2 = (1u << 28) | (1u << 24);
    EXPECT_EQ(ComputeDrvFuncConfirm(), 3);

    for (auto [code, size] : {std::pair<DWORD, WORD>{0x13, 1}, {4, 3}, {5, 5}, {12, 11}, {13, 13}}) {
        EXPECT_EQ(PaperSizeFromReadCode(code), size);
    }
    // Read code 7 has no size of its own, so the size already set, 42, is the answer.
    WorkingParam.PaperSize = 42;
    EXPECT_EQ(PaperSizeFromReadCode(7), 42);

    CurrentModelRecord.HardwareRotationKind = 1;
    // Only the low part of 0x103 comes back, as 3, and only while Rotation is on.
    WorkingParamEx.HardwareRotation = 0x103;
    WorkingParam.Rotation = 1;
    EXPECT_EQ(ComputeHardwareRotation(), 3);
    WorkingParam.Rotation = 0;
    EXPECT_EQ(ComputeHardwareRotation(), 0);

    const auto v = ComputeAutoSizeDetect();
    EXPECT_EQ(v[11], 1);
    WorkingParam.BorderDetectionAcc = 2;
    EXPECT_EQ(ComputeAutoSizeDetect()[11], 0);
}

TEST_F(ModeSelectValues, SheetCountOfTheBufferedRead) {
    CurrentModelRecord.CapabilityWord2 = 1u << 11;
    CurrentModelRecord.DuplexCapable = 1;
    WorkingParam.DoubleSide = 1;
    // Pending transfers count images, and a duplex sheet yields two, so an odd count rounds up:
    // five images need three sheets.
    ScanState().PendingXferCount = 5;
    BufferReadChoice c = ComputeBufferRead(1);
    EXPECT_EQ(c.kind, BufferReadChoice::kBufferRead);
    EXPECT_EQ(c.a, 1);
    EXPECT_EQ(c.b, 3);  // (5 + 1) / 2
    // Synchronous ejection takes precedence over the buffered read, although the capability bit
    // and the duplex settings are unchanged; its setting is passed on in the first value.
    WorkingParam.SynchronousEjection = 2;
    c = ComputeBufferRead(1);
    EXPECT_EQ(c.kind, BufferReadChoice::kSynchronousEjection);
    EXPECT_EQ(c.a, 2);
    CurrentModelRecord.FamilyCode = 3;
    c = ComputeBufferRead(1);
    EXPECT_EQ(c.c, 0xC0);
}

// The values reach the simulated scanner through the real support library.
class ModeSelectOnDevice : public ModeSelectValues {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        savedHelp_ = ScanctlModule().helpPath;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        ScannerInfo = {0, 0, 0, 1};
        SelectedModelId = 0;
        SelectedDevice[0] = {};
        SelectedDevice[0].modelId = 0;
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
        ASSERT_EQ(BindSupportDll(), 1);
        ASSERT_EQ(OpenScannerDevice(), 0);
        ASSERT_NE(DeviceHandle, nullptr);
        // The reset comes after the binding and opening, so the test starts from a zeroed model
        // row and zeroed settings whatever those steps stored in them.
        ModeSelectValues::SetUp();
        sim_ = plat::LoadLibraryA("simscanner.dll");
        ASSERT_NE(sim_, nullptr);
        // Calling the simulator directly keeps the read-back independent of the support library
        // that sent the page.
        execute_ = reinterpret_cast<ExecuteFn>(plat::GetProcAddress(sim_, "SimScannerExecute"));
        ASSERT_NE(execute_, nullptr);
    }
    void TearDown() override {
        // The handle must be closed while the library's entries are still bound. The test
        // framework runs this even when an assertion stopped SetUp, hence the checks on the handle
        // and the module.
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        UnbindSupportDll();
        if (sim_) plat::FreeLibrary(sim_);
        ScanctlModule().helpPath = savedHelp_;
        ModeSelectValues::TearDown();
    }
    std::vector<uint8_t> ModePage(uint8_t page) {
        std::vector<uint8_t> answer(24, 0);
        // MODE SENSE(6) with block descriptors disabled: a four-byte header, then the page code
        // and length, so the page's first value is at byte 6 of the answer.
        const uint8_t cdb[6] = {0x1A, 0x08, page, 0, 24, 0};
        uint32_t moved = 0;
        // The status starts at 0xFF so that a call that never fills it in cannot pass for a good
        // one.
        uint8_t sense[18] = {}, status = 0xFF;
        EXPECT_EQ(execute_(0, cdb, 6, 1, answer.data(), 24, &moved, sense, sizeof sense, &status), 0);
        EXPECT_EQ(status, 0);
        return answer;
    }
    using ExecuteFn = int (*)(int, const uint8_t*, uint32_t, int, void*, uint32_t, uint32_t*, uint8_t*, uint32_t,
                              uint8_t*);
    plat::HMODULE sim_ = nullptr;
    ExecuteFn execute_ = nullptr;
    std::string savedHelp_;
};

TEST_F(ModeSelectOnDevice, SettingsReachTheModePages) {
    CurrentModelRecord.DoubleFeedFamily = 0x100;
    CurrentModelRecord.CapabilityWord2 = (1u << 15) | (1u << 29);
    CurrentModelRecord.DropoutFlags = 0x80000;
    WorkingParam.DoubleFeed = 2;
    WorkingParam.PaperProtection = 1;
    WorkingParam.EnablePrePick = 1;
    FrontSideStore.param.DropOutColor = 3;
    FrontSideStore.param.BackgroundColor = 1;
    struct Case {
        const char* name;
        std::function<WORD()> send;
        uint8_t page;
        // Pairs of a position in the answer and its expected value; positions not listed go
        // unchecked.
        std::vector<std::pair<int, uint8_t>> bytes;
    } cases[] = {
        {"pre-pick", SendPrePickModeSelect, 0x33, {{6, 0xC0}}},
        {"page guide", SendPageGuideModeSelect, 0x37, {{6, 0xA0 | 0x80}}},
        {"double feed", SendDoubleFeedModeSelect, 0x38, {{6, 0x90}, {7, 0xC0}, {9, 0xC0}}},
        {"dropout", SendDropoutModeSelect, 0x39, {{6, 0xCC}, {7, 0}, {8, 100}, {9, 0}, {10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused page would leave older contents in the device, so the send must succeed before
        // the page is read. Double feed shows the spread of its three values: 0x90 at byte 6, then
        // 0xC0 at 7 and at 9, not 8.
        ASSERT_EQ(c.send(), 0);
        const std::vector<uint8_t> page = ModePage(c.page);
        for (auto [at, value] : c.bytes) EXPECT_EQ(page[at], value) << "byte " << at;
    }
}

}  // namespace
