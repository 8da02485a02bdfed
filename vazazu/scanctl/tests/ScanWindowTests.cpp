// Scan windows and read parameters of a slot, overscan codes, rotation
// records, the read-ahead page count, the JPEG level code and the default
// model row of the settings load.
//
// The records and the model are scanctl's own, bound to the real support
// library. The library's image-geometry entries are replaced by a small
// double that records the window, maxima, resolutions and bit depth it is
// handed and lays the image out plainly (pixels = width x dpi / 1200), so
// the window computed here can be checked.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/JpegLevel.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/Paths.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One logged geometry call. Both geometry doubles end up writing this record, so a test can count
// calls and look at them in order without knowing which entry was used.
struct GeometryCall {
    WORD xres, yres, bits;
    DWORD maxWidth, maxLength;
    ScWindow window;
    ComputeInfoFlags flags;
};
// These three logs are process-wide. SetUp empties them, and a table test that counts calls per
// case must clear them again inside its loop.
std::vector<GeometryCall> g_calls;
std::vector<WORD> g_overscanEscapes;
std::vector<int> g_eachSide;

// Stands in for the library's geometry entry. The unnamed fourth parameter is the alignment, which
// the double ignores: it pads lines to 4 bytes whatever was asked.
WORD FakeComputeImageInfo(WORD xres, WORD yres, WORD bits, WORD, DWORD maxWidth, DWORD maxLength, const void* area,
                          void* info, const int* flags) {
    GeometryCall c{xres, yres, bits, maxWidth, maxLength, {}, {}};
    // Window and flags arrive as untyped pointers. Copying the bytes keeps the logged values
    // intact if the caller reuses or changes its buffers later.
    std::memcpy(&c.window, area, sizeof c.window);
    std::memcpy(&c.flags, flags, sizeof c.flags);
    g_calls.push_back(c);
    auto* r = static_cast<ReadParamRecord*>(info);
    r->Left = c.window.Left;
    r->Top = c.window.Top;
    // The layout is clipped to the maximum while the logged window keeps what was asked. A request
    // of 14034 against a maximum of 10200 is logged as 14034 but laid out as 10200, giving 2550
    // pixels at 300 dpi.
    r->Width = std::min(c.window.Width, maxWidth);
    r->Length = std::min(c.window.Length, maxLength);
    // Integer division drops the fraction, and the expected tables rely on it: 5000 x 200 / 1200 =
    // 833, and 9921 x 150 / 1200 = 1240.
    r->PixelsPerLine = r->Width * xres / 1200;
    // Rounds the bits up to whole 32-bit words and converts to bytes. 2550 binary pixels give
    // (2550 + 31) / 32 = 80 words, so 320 bytes.
    r->BytesPerLine = (r->PixelsPerLine * bits + 31) / 32 * 4;
    r->Lines = r->Length * yres / 1200;
    return 1;
}

// This entry takes two more arguments after the maxima, a DWORD and an int. They are dropped and
// the rest forwarded, so both entries fill the same log and lay out alike.
WORD FakeComputeImageInfo2(WORD xres, WORD yres, WORD bits, WORD align, DWORD maxWidth, DWORD maxLength, DWORD, int,
                           const void* area, void* info, const int* flags) {
    return FakeComputeImageInfo(xres, yres, bits, align, maxWidth, maxLength, area, info, flags);
}

WORD FakeWindowEscape(WORD code, void* record, void*) {
    // Escape code 0xF carries the overscan code in the first WORD of its record. Other escapes are
    // answered with 0 and leave no trace in the log.
    if (code == 0xF) g_overscanEscapes.push_back(*static_cast<WORD*>(record));
    return 0;
}

void FakeSetEachSide(void*, int value) { g_eachSide.push_back(value); }

class ScanWindowTest : public ::testing::Test {
protected:
    // Order matters here: the library is bound before its model row is fetched, the row is copied
    // before single fields are overwritten, and the logs are cleared last so nothing done during
    // setup is counted.
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        // Saved ahead of the first assertion, so TearDown, which still runs after a fatal failure
        // in SetUp, puts back the right path.
        savedHelp_ = ScanctlModule().helpPath;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        SelectedModelId = 0;
        ASSERT_EQ(BindSupportDll(), 1);
        const ScannerTableEntry* entry = supportlib::CAP_GetScannerTablePtr(FindSupportModelRow(0)->modelCode, nullptr);
        // A fatal check, because the copy that follows reads through this pointer.
        ASSERT_NE(entry, nullptr);
        // Fields not assigned below keep the values of the real row. A test that depends on such a
        // field has to set it itself.
        std::memcpy(&CurrentModelRecord, entry, kScannerTableEntryCopySize);
        // A feeder-only duplex model of scanner type 0 (10200 x 16800), no
        // overrides, no fixed margins.
        ScannerTableEntry& t = CurrentModelRecord;
        t.FamilyCode = 3;
        t.BufferMode = 0;
        t.SourceFlags = 0x2;
        t.DuplexCapable = 1;
        // Wider than the 10200 of scanner type 0 so that the two can be told apart in results:
        // 10400 or 20800 as a maximum shows that the carrier-sheet width was used.
        t.CarrierSheetWidth = 10400;
        t.MaxLengthOverride = 0;
        t.FlatbedWidth = t.FlatbedLength = 0;
        // The 600 is the total added to a dimension, not an amount per edge: an A4 width of 9921
        // becomes 10521 and a length of 14031 becomes 14631.
        t.MaxWidthUnits = 600;  // overscan margin
        t.MaxLengthUnits = 0;   // vertical margin: the same
        t.AutoDetectMask = 0;
        t.CapabilityWord3 = 0;
        t.ImageInfoFlags = 0;
        t.ReadDepthEscape = 0;
        t.WidthVariantKey = 0;
        t.WidthLimitFlags = 0;
        t.HardwareRotationKind = 0;
        t.ExtendedFunctions = nullptr;
        t.ReadFlags = 0x80;
        // Takes no arguments and works from the current model record, so it has to run after the
        // fields above are written, and again whenever a test changes FamilyCode or ReadFlags.
        SetFixedMargins();
        supportlib::CAP_ResetAll();
        ClearCapStore();
        CapabilityValues() = {};
        ModuleSettings().ReportedPaperSize = 0xFFFF;
        WorkingParam = {};
        WorkingParamEx = {};
        FrontSideStore = {};
        BackSideStore = {};
        for (ImageSlotParam& s : MultiImageParam.Slot) s = {};
        Letter(WorkingParam);
        // The table holds untyped entries, so the compiler cannot check these casts. Each double
        // must keep exactly the parameter list its callers use, or the call is undefined
        // behaviour.
        ScEntryTable[kEntry_SC_ComputeImageInfo].proc = reinterpret_cast<EntryProc>(&FakeComputeImageInfo);
        ScEntryTable[kEntry_SC_ComputeImageInfo2].proc = reinterpret_cast<EntryProc>(&FakeComputeImageInfo2);
        ScEntryTable[kEntry_SC_Escape].proc = reinterpret_cast<EntryProc>(&FakeWindowEscape);
        ScEntryTable[kEntry_SC_SetEachSide].proc = reinterpret_cast<EntryProc>(&FakeSetEachSide);
        g_calls.clear();
        g_overscanEscapes.clear();
        g_eachSide.clear();
    }
    void TearDown() override {
        UnbindSupportDll();
        // Cleared by hand so that no entry resolved for this test is still there for the next one.
        for (EntryProc& p : CapEntryPoints) p = nullptr;
        SelectedModelId = 0xFFFF;
        CurrentModelRecord = {};
        // Runs after the record has been zeroed, so the margins no longer reflect the model the
        // test set up.
        SetFixedMargins();
        ClearCapStore();
        CapabilityValues() = {};
        WorkingParam = {};
        WorkingParamEx = {};
        ModuleSettings().ReportedPaperSize = 0xFFFF;
        ScanctlModule().helpPath = savedHelp_;
    }
    std::string savedHelp_;
    // Letter paper, the whole page, 300 dpi binary.
    static void Letter(ImageSlotParam& s) {
        s.PaperSize = 19;
        // Regions are in 1/12000 inch: 102000 is 8.5 inches. The window handed to the library is a
        // tenth of that, 10200, which is 2550 pixels at 300 dpi.
        s.RegionWidth = 102000;
        s.RegionLength = 132000;
        s.XResolution = s.YResolution = 300;
    }
    // Sets both the mark that the application made a request and the value itself. The mark is
    // needed because a cleared value is already TWOV_NONE, and an explicit "none" must override
    // the settings' default where an unset one does not.
    static void RequestOverscan(WORD twov) {
        SetCapValue(ICAP_OVERSCAN, 1);
        CapabilityValues().Overscan = twov;
    }
    // The window of the last geometry call.
    static const GeometryCall& Last() { return g_calls.back(); }
};

// Runs the plain path, without overscan or turning. Region values are divided by ten with
// truncation, so a left edge of 12345 becomes 1234 and a width of 50009 becomes 5000.
TEST_F(ScanWindowTest, WindowsFollowRegionResolutionAndPixelType) {
    struct Case {
        const char* name;
        WORD composition;
        WORD xres, yres;
        DWORD left, top, width, length;  // 1/12000 inch
        // Goes into WidthLimitFlags. Bit 0x10 lowers the maximum width for gray to 12288, which
        // gives 3072 pixels at 300 dpi; the colour row with the same bit keeps 14034.
        BYTE widthLimit;
        // Goes into BufferMode, the scanner type that fixes the maxima: type 0 gives 10200 x 16800
        // and type 3 gives 14034 x 20400.
        WORD type;
        // The window as handed over, in 1/1200 inch. It is not clipped on this path: "wider than
        // the model" passes 14034 next to a maximum of 10200 and leaves the clipping to the
        // library.
        ScWindow window;
        WORD bits;
        DWORD maxWidth, maxLength;
        DWORD pixels, lines;
    };
    const Case cases[] = {
        {"letter 300 binary", 0, 300, 300, 0, 0, 102000, 132000, 0, 0, {0, 0, 10200, 13200}, 1, 10200, 16800, 2550, 3300},
        {"offsets truncate", 0, 200, 100, 12345, 6789, 50009, 60001, 0, 0, {1234, 678, 5000, 6000}, 1, 10200, 16800,
         833, 500},
        {"gray 8 bit", 2, 150, 150, 0, 0, 99216, 140316, 0, 0, {0, 0, 9921, 14031}, 8, 10200, 16800, 1240, 1753},
        {"colour 24 bit", 5, 600, 600, 0, 0, 102000, 132000, 0, 0, {0, 0, 10200, 13200}, 24, 10200, 16800, 5100, 6600},
        {"gray wide limit", 2, 300, 300, 0, 0, 140340, 204000, 0x10, 3, {0, 0, 14034, 20400}, 8, 12288, 20400, 3072,
         5100},
        {"colour ignores the gray limit", 5, 300, 300, 0, 0, 140340, 204000, 0x10, 3, {0, 0, 14034, 20400}, 24, 14034,
         20400, 3508, 5100},
        {"wider than the model", 0, 300, 300, 0, 0, 140340, 204000, 0, 0, {0, 0, 14034, 20400}, 1, 10200, 16800, 2550,
         4200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentModelRecord.WidthLimitFlags = c.widthLimit;
        CurrentModelRecord.BufferMode = c.type;
        ImageSlotParam& w = WorkingParam;
        w.ImageComposition = c.composition;
        w.XResolution = c.xres;
        w.YResolution = c.yres;
        w.RegionLeft = c.left;
        w.RegionTop = c.top;
        w.RegionWidth = c.width;
        w.RegionLength = c.length;
        g_calls.clear();
        // Zeroed for each case, so that an overscan field still at 0 afterwards shows it was not
        // written.
        ReadParamRecord rp{};
        ComputeScanWindow(&rp, kReadParamsDeviceWindow);
        // Without overscan there is exactly one geometry call. Overscan adds a second one with the
        // enlarged window.
        ASSERT_EQ(g_calls.size(), 1u);
        const GeometryCall& g = Last();
        // The unary plus makes a promoted temporary. The macro then binds its reference to that
        // and not to a record field, which a packed layout would not allow, and byte values print
        // as numbers.
        EXPECT_EQ(+g.window.Left, c.window.Left);
        EXPECT_EQ(+g.window.Top, c.window.Top);
        EXPECT_EQ(+g.window.Width, c.window.Width);
        EXPECT_EQ(+g.window.Length, c.window.Length);
        EXPECT_EQ(+g.bits, c.bits);
        EXPECT_EQ(+g.xres, c.xres);
        EXPECT_EQ(+g.yres, c.yres);
        EXPECT_EQ(+g.maxWidth, c.maxWidth);
        EXPECT_EQ(+g.maxLength, c.maxLength);
        EXPECT_EQ(+g.flags.FromAdf, 1);
        EXPECT_EQ(+g.flags.One, 1);
        EXPECT_EQ(+rp.PixelsPerLine, c.pixels);
        EXPECT_EQ(+rp.Lines, c.lines);
        // Equal to PixelsPerLine here because nothing is turned. The Read fields describe what the
        // device delivers and part from the others once an image is rotated by a quarter turn.
        EXPECT_EQ(+rp.ReadPixelsPerLine, c.pixels);
        EXPECT_EQ(+rp.ReadLines, c.lines);
        EXPECT_EQ(+rp.XResolution, c.xres);
        EXPECT_EQ(+rp.YResolution, c.yres);
        // No overscan: the library is told so, and the record's overscan
        // fields are left as they were.
        EXPECT_EQ(+g_overscanEscapes.back(), 0);
        EXPECT_EQ(+rp.OverscanWidth, 0u);
    }
}

TEST_F(ScanWindowTest, TheCentringEntryIsUsedWhenTheModelAsksForIt) {
    CurrentModelRecord.ImageInfoFlags = 0x1;
    ReadParamRecord rp{};
    // Null for both slot pointers selects the working records, here the Letter page at 300 dpi:
    // 10200 x 300 / 1200 = 2550 pixels.
    ComputeSlotReadParams(nullptr, nullptr, &rp, kReadParamsImage, 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(+rp.PixelsPerLine, 2550u);
    EXPECT_EQ(g_eachSide, std::vector<int>{0});  // no device JPEG
}

// Modes 1 and 2 read both halves side by side, so the width doubles to 2 x 10200 = 20400, while
// the one-side kind gets a single half. Mode 3 does not double. The maximum comes from the
// carrier-sheet width in modes 1 and 3 (10400, doubled 20800) and from the model's own width in
// mode 2 (10200, doubled 20400).
TEST_F(ScanWindowTest, CarrierSheetWindowsDoubleOrKeepTheWidth) {
    struct Case {
        const char* name;
        // The CapabilityWord3 bit that goes with the combine mode in the next field. Each row sets
        // the pair together.
        DWORD modelFlag;
        WORD combine;
        WORD doubleSide;
        int kind;
        DWORD width, maxWidth;
    };
    const Case cases[] = {
        {"mode 1 device window", 0x8000, 1, 1, kReadParamsDeviceWindow, 20400, 20800},
        {"mode 1 image", 0x8000, 1, 1, kReadParamsImage, 20400, 20800},
        {"mode 1 one side", 0x8000, 1, 1, kReadParamsCarrierSide, 10200, 10400},
        {"mode 2 device window", 0x10000, 2, 1, kReadParamsDeviceWindow, 20400, 20400},
        {"mode 2 one side", 0x10000, 2, 1, kReadParamsCarrierSide, 10200, 10200},
        {"mode 3 device window", 0x100000, 3, 0, kReadParamsDeviceWindow, 10200, 10400},
        {"mode 3 one side", 0x100000, 3, 1, kReadParamsCarrierSide, 10200, 10400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentModelRecord.CapabilityWord3 = c.modelFlag;
        ImageSlotParam& w = WorkingParam;
        w.CombineMode = c.combine;
        w.DoubleSide = c.doubleSide;
        // Offsets that would show as 2400 and 1200 in the window. They are there to prove that a
        // carrier sheet is read from its corner whatever region the user chose.
        w.RegionLeft = 24000;
        w.RegionTop = 12000;
        g_calls.clear();
        ReadParamRecord rp{};
        ComputeSlotReadParams(nullptr, nullptr, &rp, c.kind, 0);
        const GeometryCall& g = Last();
        EXPECT_EQ(+g.window.Left, 0u);
        EXPECT_EQ(+g.window.Top, 0u);
        EXPECT_EQ(+g.window.Width, c.width);
        EXPECT_EQ(+g.window.Length, 13200u);
        EXPECT_EQ(+g.maxWidth, c.maxWidth);
        // The region is the user's again afterwards.
        EXPECT_EQ(+w.RegionLeft, 24000u);
        EXPECT_EQ(+w.RegionTop, 12000u);
        EXPECT_EQ(+w.RegionWidth, 102000u);
        EXPECT_EQ(+w.PaperSize, 19);
    }
}

// The codes with side overscan are bit sums: 96 for left and right, 144 for top and bottom, and
// 240 = 96 + 144 for all four. Without it the codes are 8 for auto, 1 for top and bottom and 3 for
// all.
TEST_F(ScanWindowTest, OverscanCodesByRequestSidesAndSwitches) {
    struct Case {
        const char* name;
        WORD request;     // ICAP_OVERSCAN set by the application; 0xFFFF: not set
        WORD defaultOverScan;
        // Goes into AutoDetectMask. For top and bottom 0x04 is enough to get the side code, and
        // for all edges 0x40 is enough; 0x44 sets both.
        DWORD sides;      // overscan-sides byte
        // Gives 240 by itself, with no request from the application and no bits in the
        // overscan-sides byte.
        WORD allSides;
        // 0 reads from the feeder and 1 from the flatbed. On the flatbed the settings' default and
        // the side codes drop out, so auto falls back from 240 to 8.
        WORD paperSupply;
        DWORD sourceFlags;
        WORD code;
    };
    const Case cases[] = {
        {"none", 0xFFFF, 0, 0, 0, 0, 0x2, 0},
        {"none asked by the application", TWOV_NONE, 0, 0x44, 0, 0, 0x2, 0},
        {"none asked overrides the settings' default", TWOV_NONE, 1, 0x44, 0, 0, 0x2, 0},
        {"auto", TWOV_AUTO, 0, 0, 0, 0, 0x2, 8},
        {"auto with side overscan", TWOV_AUTO, 0, 0x44, 0, 0, 0x2, 240},
        {"top and bottom", TWOV_TOPBOTTOM, 0, 0, 0, 0, 0x2, 1},
        {"top and bottom with sides", TWOV_TOPBOTTOM, 0, 0x04, 0, 0, 0x2, 144},
        {"left and right", TWOV_LEFTRIGHT, 0, 0x44, 0, 0, 0x2, 96},
        {"all", TWOV_ALL, 0, 0, 0, 0, 0x2, 3},
        {"all with sides", TWOV_ALL, 0, 0x40, 0, 0, 0x2, 240},
        {"the settings' default overscan", 0xFFFF, 1, 0, 0, 0, 0x2, 3},
        {"default overscan needs the feeder", 0xFFFF, 1, 0, 0, 1, 0x3, 0},
        {"sides need the feeder", TWOV_AUTO, 0, 0x44, 0, 1, 0x3, 8},
        {"all-sides switch", 0xFFFF, 0, 0, 1, 0, 0x2, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark left by an earlier case's request would otherwise make the "not set" rows look
        // like explicit requests.
        ClearCapStore();
        CapabilityValues() = {};
        if (c.request != 0xFFFF) RequestOverscan(c.request);
        CapabilityValues().AllSidesOverscan = c.allSides;
        CurrentModelRecord.AutoDetectMask = c.sides;
        CurrentModelRecord.SourceFlags = c.sourceFlags;
        WorkingParam.DefaultOverScan = c.defaultOverScan;
        WorkingParam.PaperSupply = c.paperSupply;
        // The code is in the low word, so the rest of the return value is masked off before
        // comparing.
        EXPECT_EQ(GetOverscanCode(0) & 0xFFFF, c.code);
    }
}

TEST_F(ScanWindowTest, TheApplicationsOverscanReachesTheDevice) {
    // Through the library's capability object and the applying of values.
    const WORD all = TWOV_ALL;
    // RequestOverscan writes the value straight into CapabilityValues. Here it starts in the
    // library's capability object, and ApplyCapabilityValue has to carry it over, so the whole
    // path is covered.
    supportlib::CAP_SetUpdatingData(ICAP_OVERSCAN, &all);
    SetCapValue(ICAP_OVERSCAN, 1);
    ApplyCapabilityValue(MSG_SET, ICAP_OVERSCAN);
    ReadParamRecord rp{};
    ComputeScanWindow(&rp, kReadParamsDeviceWindow);
    // TWOV_ALL without side overscan is code 3, and it is sent to the device once.
    EXPECT_EQ(g_overscanEscapes, std::vector<WORD>{3});
    // The model's carrier-sheet width is the overscan's maximum width.
    EXPECT_EQ(+Last().window.Width, 10400u);
    EXPECT_EQ(Last().maxWidth, 10400u);
    EXPECT_EQ(+Last().window.Length, 16800u);
}

// No case makes an application request: a code of 3 here comes from the size-detection method
// alone.
TEST_F(ScanWindowTest, OverscanByTheSizeDetectionMethod) {
    struct Case {
        // The name also steers the case: one that begins with "method 6" is read from the flatbed,
        // so renaming a row can change what it tests.
        const char* name;
        WORD border;      // BorderDetection
        // Bit 0x100 on top of 0x0B takes part in the overscan-sides rule, which also needs 0x400
        // in the feature word.
        DWORD sides;      // overscan-sides byte
        DWORD flags;      // model feature word at 334
        WORD option;      // BorderDetectionOpt
        // The argument of GetOverscanCode. Nonzero switches off the overscan-sides rule, but the
        // feature rule (0x4000 added to 0x400) still gives 3.
        int force;
        WORD code;
    };
    // Kind 12 with device size detection: BorderDetection 3 is method 4.
    const Case cases[] = {
        {"method 4, no rule", 3, 0x0B, 0, 0, 0, 0},
        {"method 4, overscan-sides rule", 3, 0x10B, 0x400, 0, 0, 3},
        {"method 4, the rule suppressed by force", 3, 0x10B, 0x400, 0, 1, 0},
        {"method 4, feature rule", 3, 0x0B, 0x4400, 0, 1, 3},
        {"method 6 without the option", 3, 0x0B, 0, 0, 0, 0},
        {"method 6 with the option", 3, 0x0B, 0, 0x2, 0, 3},
    };
    CurrentModelRecord.FamilyCode = 12;
    CurrentModelRecord.ImageProcessingMode = 4;
    CurrentModelRecord.SourceFlags = 0x3;  // flatbed and feeder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The method-6 cases read from the flatbed.
        WorkingParam.PaperSupply = std::strncmp(c.name, "method 6", 8) == 0 ? 1 : 0;
        WorkingParam.BorderDetection = c.border;
        CurrentModelRecord.AutoDetectMask = c.sides;
        CurrentModelRecord.CapabilityWord3 = c.flags;
        SourceOptions().BorderDetectionOpt = c.option;
        EXPECT_EQ(GetOverscanCode(c.force) & 0xFFFF, c.code);
    }
    // Model 26 cropping on the flatbed reads without overscan.
    CurrentModelRecord.ModelId = 26;
    // Builds on the state the last case left: flatbed, BorderDetection 3 and option bit 0x2. That
    // state gives 3 without cropping, so the 0 is due to FBCrop and not to the model id.
    WorkingParam.FBCrop = 1;
    EXPECT_EQ(GetOverscanCode(0) & 0xFFFF, 0u);
    WorkingParam.FBCrop = 0;
    EXPECT_EQ(GetOverscanCode(0) & 0xFFFF, 3u);
    // SetUp does not reset the source options, so the test has to clear this one for those that
    // follow.
    SourceOptions().BorderDetectionOpt = 0;
}

// For these models the user's window is computed first and then replaced by a fixed sheet 0x3900
// (14592) wide. The length is 0xA200 (41472), or half of it, 0x5100 (20736), for compositions 2
// and 8.
TEST_F(ScanWindowTest, LabelModelsReadTheWholeCarrierSheet) {
    CurrentModelRecord.FamilyCode = 12;
    CurrentModelRecord.ImageProcessingMode = 4;
    CurrentModelRecord.AutoDetectMask = 0x0B;  // device size detection: method 4
    WorkingParam.BorderDetection = 3;
    const struct {
        WORD composition;
        DWORD length;
    } cases[] = {{0, 0xA200}, {2, 0x5100}, {8, 0x5100}, {4, 0xA200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.composition);
        WorkingParam.ImageComposition = c.composition;
        g_calls.clear();
        ReadParamRecord rp{};
        ComputeSlotReadParams(nullptr, nullptr, &rp, kReadParamsDeviceWindow, 0);
        ASSERT_EQ(g_calls.size(), 2u);
        EXPECT_EQ(+g_calls[0].window.Width, 10200u);
        const GeometryCall& g = Last();
        EXPECT_EQ(+g.window.Left, 0u);
        EXPECT_EQ(+g.window.Width, 0x3900u);
        EXPECT_EQ(+g.window.Length, c.length);
        EXPECT_EQ(g.maxWidth, 0x3900u);
        EXPECT_EQ(g.maxLength, c.length);
        // 14592 x 300 / 1200 = 3648 pixels, so the read size follows the second call and not the
        // user's 10200.
        EXPECT_EQ(+rp.ReadPixelsPerLine, 0x3900u * 300 / 1200);
    }
    // Colour is read with the user's window.
    WorkingParam.ImageComposition = 5;
    g_calls.clear();
    ReadParamRecord rp{};
    ComputeSlotReadParams(nullptr, nullptr, &rp, kReadParamsDeviceWindow, 0);
    EXPECT_EQ(g_calls.size(), 1u);
}

// With overscan the window itself is cut to the maxima before it is handed over, unlike the plain
// path. For A4 with all sides, 9921 + 600 = 10521 is cut to 10200, while 14031 + 600 = 14631 fits
// below 16800. An edge pair that was not requested keeps its paper size.
TEST_F(ScanWindowTest, OverscanEnlargesThePaperWindow) {
    struct Case {
        const char* name;
        WORD request;
        DWORD sides;
        // The scanner type, which decides how much is cut: the diagonal of 17184 ends as 10200 x
        // 16800 on type 0 but 14592 x 17184 on type 14.
        WORD type;
        WORD paper;
        ScWindow window;
        WORD code;
    };
    // A4 is 9921 x 14031 device units; its diagonal 17184.
    const Case cases[] = {
        {"all sides: margins, width cut to the maximum", TWOV_AUTO, 0x44, 0, 3, {0, 0, 10200, 14631}, 240},
        {"diagonal cut to both maxima", TWOV_AUTO, 0, 0, 3, {0, 0, 10200, 16800}, 8},
        {"diagonal on a larger type", TWOV_AUTO, 0, 14, 3, {0, 0, 14592, 17184}, 8},
        {"all: the maxima", TWOV_ALL, 0, 0, 19, {0, 0, 10200, 16800}, 3},
        {"left and right: margin", TWOV_LEFTRIGHT, 0, 3, 3, {0, 0, 10521, 14031}, 96},
        {"top and bottom with sides: vertical margin", TWOV_TOPBOTTOM, 0x44, 0, 3, {0, 0, 9921, 14631}, 144},
    };
    CurrentModelRecord.CarrierSheetWidth = 0;  // else it is the overscan's maximum width
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCapStore();
        RequestOverscan(c.request);
        CurrentModelRecord.AutoDetectMask = c.sides;
        CurrentModelRecord.BufferMode = c.type;
        WorkingParam.PaperSize = c.paper;
        // The region is a smaller part of the page: overscan takes the paper.
        WorkingParam.RegionLeft = 12000;
        // 60000 becomes 6000 device units, smaller than either paper in the table, so a window
        // built from the region could not pass for one built from the paper.
        WorkingParam.RegionWidth = 60000;
        WorkingParam.RegionLength = 60000;
        g_calls.clear();
        g_overscanEscapes.clear();
        ReadParamRecord rp{};
        ComputeScanWindow(&rp, kReadParamsDeviceWindow);
        ASSERT_EQ(g_calls.size(), 2u);
        // First the plain region, then the enlarged paper window.
        EXPECT_EQ(+g_calls[0].window.Left, 1200u);
        EXPECT_EQ(+g_calls[0].window.Width, 6000u);
        const GeometryCall& g = Last();
        EXPECT_EQ(+g.window.Left, 0u);
        EXPECT_EQ(+g.window.Top, 0u);
        EXPECT_EQ(+g.window.Width, c.window.Width);
        EXPECT_EQ(+g.window.Length, c.window.Length);
        // The overscan fields hold the growth over the plain region from the first call. For the
        // all-sides case that is 10200 - 6000 = 4200 in width and 14631 - 6000 = 8631 in length.
        EXPECT_EQ(+rp.OverscanWidth, rp.Width - 6000);
        EXPECT_EQ(+rp.OverscanLength, rp.Length - 6000);
        // Two geometry calls, but the code goes to the device once.
        EXPECT_EQ(g_overscanEscapes, std::vector<WORD>{c.code});
    }
}

TEST_F(ScanWindowTest, FixedMarginsOfKindTwelveWidenTheMaxima) {
    CurrentModelRecord.FamilyCode = 12;
    CurrentModelRecord.ReadFlags = 0;  // bit 7 clear: 24 mm margins
    CurrentModelRecord.BufferMode = 3; // 14034 x 20400
    CurrentModelRecord.CarrierSheetWidth = 0;
    // Needed again because the margins computed in SetUp belong to family 3 with bit 7 set.
    SetFixedMargins();
    RequestOverscan(TWOV_AUTO);
    CurrentModelRecord.AutoDetectMask = 0x44;
    WorkingParam.PaperSize = 3;
    ReadParamRecord rp{};
    ComputeScanWindow(&rp, kReadParamsDeviceWindow);
    const GeometryCall& g = Last();
    // The fixed margin counts once per edge and widens the maximum as well: 20400 + 2272 = 22672.
    // The A4 window becomes 12193 x 16303 and needs no cut.
    EXPECT_EQ(+g.maxLength, 20400u + 2 * 1136);
    EXPECT_EQ(+g.window.Width, 9921u + 2 * 1136);
    EXPECT_EQ(+g.window.Length, 14031u + 2 * 1136);
}

TEST_F(ScanWindowTest, ReportedPaperSizeIsUsedForTheReadAndTheRegionKept) {
    WorkingParam.BorderDetection = 5;  // the device reports the paper size
    WorkingParam.RegionLeft = 1200;
    // This record and slot 2 get a known size so that the checks at the end can tell whether the
    // reported A4 leaked into them.
    FrontSideStore.param.PaperSize = 19;
    MultiImageParam.Slot[2].PaperSize = 19;
    ModuleSettings().ReportedPaperSize = 3;  // A4
    ReadParamRecord rp{};
    ComputeScanWindow(&rp, kReadParamsDeviceWindow);
    const GeometryCall& g = Last();
    // The user's offset of 1200 would give 120 here. The reported paper is read from its corner,
    // and the region is back in place afterwards.
    EXPECT_EQ(+g.window.Left, 0u);
    EXPECT_EQ(+g.window.Width, 9921u);
    EXPECT_EQ(+g.window.Length, 14031u);
    EXPECT_EQ(+WorkingParam.PaperSize, 19);
    EXPECT_EQ(+WorkingParam.RegionLeft, 1200u);
    EXPECT_EQ(+WorkingParam.RegionWidth, 102000u);
    EXPECT_EQ(+WorkingParam.RegionLength, 132000u);
    EXPECT_EQ(+FrontSideStore.param.PaperSize, 19);
    EXPECT_EQ(+MultiImageParam.Slot[2].PaperSize, 19);
}

// A quarter turn swaps lines and pixels for the image and rotated kinds, while the device-window
// kind stays as read. Binary widths are rounded up to 32 pixels, 3300 to 3328 with 416 bytes; at 8
// and 24 bits the width stays 3300, with 3300 and 9900 bytes.
TEST_F(ScanWindowTest, TurnedImagesSwapLinesAndPixels) {
    struct Case {
        double angle;
        WORD composition;
        int kind;
        // When false, the pixels and bytes of the row are not looked at, and the layout must still
        // be 2550 x 3300.
        bool swapped;
        DWORD pixels, bytes;  // after the swap (old lines 3300 at 300 dpi)
    };
    const Case cases[] = {
        {0.0, 0, kReadParamsImage, false, 0, 0},
        {90.0, 0, kReadParamsImage, true, 3328, 416},  // 3300 up to 32; 4 x ceil(3300/32)
        {-90.0, 0, kReadParamsImage, true, 3328, 416},
        {89.5, 0, kReadParamsImage, true, 3328, 416},  // counts as 90
        {180.0, 0, kReadParamsImage, false, 0, 0},
        {270.0, 2, kReadParamsImage, true, 3300, 3300},
        {359.6, 0, kReadParamsImage, false, 0, 0},  // counts as 360
        {90.0, 5, kReadParamsRotated, true, 3300, 9900},
        {90.0, 0, kReadParamsDeviceWindow, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        SCOPED_TRACE(c.kind);
        WorkingParam.RotationAngle = c.angle;
        WorkingParam.ImageComposition = c.composition;
        ReadParamRecord rp{};
        ComputeSlotReadParams(nullptr, nullptr, &rp, c.kind, 0);
        // What the device delivers stays as the library laid it out.
        EXPECT_EQ(+rp.ReadPixelsPerLine, 2550u);
        EXPECT_EQ(+rp.ReadLines, 3300u);
        if (c.swapped) {
            EXPECT_EQ(+rp.Lines, 2550u);
            EXPECT_EQ(+rp.PixelsPerLine, c.pixels);
            EXPECT_EQ(+rp.BytesPerLine, c.bytes);
        } else {
            EXPECT_EQ(+rp.Lines, 3300u);
            EXPECT_EQ(+rp.PixelsPerLine, 2550u);
        }
    }
}

// The working record stays Letter, binary, 300 dpi. A mix-up of records would show as a width of
// 10200, 1 bit or 300 dpi in place of 6000, 8 and 200.
TEST_F(ScanWindowTest, OtherSlotsAreComputedFromTheirOwnRecord) {
    ImageSlotParam& slot = MultiImageParam.Slot[1];
    Letter(slot);
    slot.XResolution = slot.YResolution = 200;
    slot.ImageComposition = 2;
    slot.RegionWidth = 60000;
    ReadParamRecord rp{};
    ComputeSlotReadParams(&MultiImageParam.SlotEx[1], &slot, &rp, kReadParamsDeviceWindow, 0);
    const GeometryCall& g = Last();
    EXPECT_EQ(+g.window.Width, 6000u);
    EXPECT_EQ(+g.xres, 200);
    EXPECT_EQ(+g.bits, 8);
    EXPECT_EQ(+rp.PixelsPerLine, 1000u);
}

// With binding 3 and the flip, half a turn is added and full turns are dropped: 90 gives 270, and
// 270 + 180 = 450 gives 90. Angles within half a degree of a full turn, such as 0.4 and 359.6,
// become 0. Without the flip a negative angle is kept.
TEST_F(ScanWindowTest, RotationRecords) {
    struct Case {
        double angle;
        WORD binding;
        int flip;
        double expected;
    };
    const Case cases[] = {
        {90.0, 0, 0, 90.0},    {90.0, 3, 1, 270.0},   {90.0, 0, 1, 90.0},  // the flip needs top binding
        {270.0, 3, 1, 90.0},   {180.0, 3, 1, 0.0},    {359.6, 0, 0, 0.0},  {0.4, 0, 0, 0.0},
        {-180.0, 0, 0, -180.0}, {179.6, 3, 1, 359.0}, {45.0, 3, 0, 45.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ImageSlotParam slot{};
        slot.RotationAngle = c.angle;
        slot.Binding = c.binding;
        RotationRecord r;
        // Filled with a pattern so that any checked byte FillRotationRecord fails to write shows
        // up as 0xAB.
        std::memset(&r, 0xAB, sizeof r);
        FillRotationRecord(slot, &r, c.flip);
        EXPECT_DOUBLE_EQ(+r.Angle, c.expected);
        EXPECT_EQ(+r.Binding, c.binding);
        EXPECT_EQ(+r.SizeDetection3, 0u);
        for (BYTE b : r.Reserved) EXPECT_EQ(b, 0);
    }
}

// The angle in the record is what software still has to turn, so it drops to 0 once the device
// does the turning. SizeDetection3 likewise appears when the device deskews with size-detection
// method 3.
TEST_F(ScanWindowTest, HardwareRotationAndDeskewInTheRotationRecord) {
    CurrentModelRecord.HardwareRotationKind = 1;
    CurrentModelRecord.SizeDetectOptionA = 1;  // the device deskews
    WorkingParamEx.HardwareRotation = 1;
    WorkingParamEx.HardwareDeskew = 1;
    WorkingParam.BorderDetection = 2;  // size-detection method 3
    ImageSlotParam slot{};
    slot.RotationAngle = 90.0;
    RotationRecord r{};
    FillRotationRecord(slot, &r, 0);
    EXPECT_DOUBLE_EQ(+r.Angle, 90.0);  // the working record's Rotation is off
    EXPECT_EQ(+r.SizeDetection3, 1u);
    WorkingParam.Rotation = 1;
    // The slot's own Rotation is still 0: FillRotationRecord takes the angle from the slot but the
    // switch from the working record.
    FillRotationRecord(slot, &r, 0);
    EXPECT_DOUBLE_EQ(+r.Angle, 0.0);  // the device turns the page
    // A slot's own switches decide for FillSlotRotation.
    FillSlotRotation(&r, slot);
    EXPECT_DOUBLE_EQ(+r.Angle, 90.0);
    EXPECT_EQ(+r.SizeDetection3, 0u);
    // Now the slot has the same switches as the working record, and FillSlotRotation gives the
    // same result as FillRotationRecord did.
    slot.Rotation = 1;
    slot.BorderDetection = 2;
    FillSlotRotation(&r, slot);
    EXPECT_DOUBLE_EQ(+r.Angle, 0.0);
    EXPECT_EQ(+r.SizeDetection3, 1u);
}

// The count is the cache size divided by the bytes of a page, rounded down, then held between 1
// and the limit. 64 MiB is 67108864 bytes; a colour Letter page takes 25245000, so 2 fit. A page
// size of zero also gives 1, with no division by it.
TEST(LinesPerBuffer, PagesOfTheCacheWithinTheLimit) {
    struct Case {
        DWORD cacheMb;
        LONG bits, width, length;
        // `cachePage` is the upper limit passed in and `pages` the expected result. In the last
        // row 8192 MiB is 8589934592 bytes, more than 32 bits hold, so the product must be formed
        // in a wider type.
        DWORD cachePage, pages;
    };
    const Case cases[] = {
        {64, 24, 2550, 3300, 100, 2},     // 64 MiB / (7650 x 3300)
        {64, 1, 2550, 3300, 1000, 63},    // 318-byte lines
        {64, 1, 2550, 3300, 10, 10},      // cut to the limit
        {64, 24, 2550, 3300, 1, 1},
        {1, 24, 5100, 6600, 10, 1},       // less than a page: 1
        {0, 8, 100, 100, 10, 1},
        {64, 8, 0, 0, 10, 1},             // no page size
        {8192, 8, 1000, 1000, 100000, 8589},  // no 32-bit overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinesPerBufferFor(c.cacheMb, c.bits, c.width, c.length, c.cachePage), c.pages)
            << c.cacheMb << " MB " << c.bits << " bits " << c.width << "x" << c.length;
    }
}

TEST(JpegLevel, LevelsOfQualityPercents) {
    // Both sides of every step between levels are listed. The arrays are paired by index and the
    // loop runs over this one, so they must stay the same length.
    const WORD percents[] = {0, 40, 41, 50, 51, 60, 61, 70, 71, 80, 81, 90, 91, 100};
    const WORD levels[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    for (size_t i = 0; i < std::size(percents); ++i) EXPECT_EQ(LevelFromPercent(percents[i]), levels[i]) << percents[i];
}

// The quality is always 75, which lies in the 71 to 80 band and so gives level 5. A nonzero
// DownloadQTable forces level 8 and picks the code itself, ahead of the sample rate: the third row
// gives 129 although rate 1 with 0x80 alone would give 130.
TEST_F(ScanWindowTest, JpegLevelCodes) {
    struct Case {
        WORD qtable, sampleRate, caps;
        // A sample rate needs its capability bit: rate 1 needs 0x80 for code 130 and rate 3 needs
        // 0x100 for 131. Without it the code falls back to 129.
        WORD code, level;
    };
    const Case cases[] = {
        {0, 0, 0, 129, 5},     {1, 0, 0, 130, 8},    {2, 1, 0x80, 129, 8}, {3, 0, 0, 131, 8},
        {0, 1, 0x80, 130, 5},  {0, 1, 0, 129, 5},    {0, 3, 0x100, 131, 5}, {0, 3, 0x80, 129, 5},
    };
    for (const Case& c : cases) {
        WorkingParamEx.DownloadQTable = c.qtable;
        WorkingParamEx.JpegSampleRate = c.sampleRate;
        CurrentModelRecord.CompressionCaps = c.caps;
        WORD code = 0, level = 0;
        g_eachSide.clear();
        MapPercentToLevelCode(75, &code, &level, 1);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(level, c.level);
        // The chosen code is also handed to the library, once per call.
        EXPECT_EQ(g_eachSide, std::vector<int>{c.code});
    }
}

// Separate from ScanWindowTest because these tests need just the device table and the selected id,
// not the bound library.
class DefaultModelEntry : public ::testing::Test {
protected:
    void TearDown() override {
        SelectedModelId = 0xFFFF;
        std::memset(SelectedDevice, 0, sizeof SelectedDevice);
        // A zeroed row would read as model 0, which is a real id, so the empty table needs its end
        // mark in the first row.
        SelectedDevice[0].modelId = 0xFFFF;
    }
    static void Table(std::initializer_list<WORD> models) {
        std::memset(SelectedDevice, 0, sizeof SelectedDevice);
        int i = 0;
        for (WORD m : models) SelectedDevice[i++].modelId = m;
        // The end mark goes right after the last model, so the array must have one row more than
        // the list passed in.
        SelectedDevice[i].modelId = 0xFFFF;
    }
};

TEST_F(DefaultModelEntry, TheFirstRowGivesTheModel) {
    struct Case {
        std::initializer_list<WORD> models;
        WORD selected;
    };
    const Case cases[] = {{{5}, 5}, {{7, 3}, 7}, {{}, 0xFFFF}};
    for (const Case& c : cases) {
        Table(c.models);
        // A value that no case expects, so a selection that was never written cannot pass, not
        // even for the empty table.
        SelectedModelId = 42;
        FoundScannerEntry* row = SelectDefaultModelEntry();
        // The first row is returned for an empty table too. The caller sees the difference in the
        // selected id, which is then 0xFFFF.
        EXPECT_EQ(row, &DeviceTable()[0]);
        EXPECT_EQ(SelectedModelId, c.selected);
    }
}

}  // namespace
