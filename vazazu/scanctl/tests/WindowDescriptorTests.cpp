// The SET WINDOW descriptor of a side and its vendor blocks, built from
// scanctl's records on a model record of the real support library (whose
// geometry entries compute the window), with the model's fields set per case.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/params/WindowDescriptor.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/base/Paths.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Copies the bytes instead of casting the pointer, because the tests read words at odd offsets
// such as 53 and 55. The value comes out in the host's byte order, and the caller keeps the offset
// inside the block.
WORD W16(const BYTE* d, size_t at) {
    WORD v;
    std::memcpy(&v, d + at, 2);
    return v;
}
// The paper size is read at bytes 62 and 66, neither a multiple of four, so this goes through
// memcpy as well.
DWORD W32(const BYTE* d, size_t at) {
    DWORD v;
    std::memcpy(&v, d + at, 4);
    return v;
}
// The three words of a tone group (0 shadows ... 4 gammas).
std::vector<WORD> Tone(const BYTE* d, int group) {
    // A group is three words, six bytes, so group 4 begins 24 bytes into the block. In the colour
    // and grey cases the three words are red, green and blue in that order.
    const size_t at = wd::ToneBlock + 6 * group;
    return {W16(d, at), W16(d, at + 2), W16(d, at + 4)};
}
using Words = std::vector<WORD>;

// A default tone record: gamma D at +12, gamma D6 of pattern 6 at +30; the
// colour and gray presets use words 15-17 (+30, +32, +34).
struct ToneRecordBytes {
    // Twenty words are 40 bytes: word 6 lies at byte 12 and word 15 at byte 30. The zero start
    // leaves every preset a case doesn't fill at 0.
    WORD words[20] = {};
};

// The builder takes most of its input from process-wide records: the current model, the paper
// entry, the working slot and the capability stores. SetUp therefore puts each of them in a known
// state and TearDown clears them again, so that a test states just the fields its rule depends on.
class WindowDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        savedHelp_ = ScanctlModule().helpPath;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        SelectedModelId = 0;
        ASSERT_EQ(BindSupportDll(), 1);
        const ScannerTableEntry* entry = supportlib::CAP_GetScannerTablePtr(FindSupportModelRow(0)->modelCode, nullptr);
        ASSERT_NE(entry, nullptr);
        // The library's own table entry is copied here, and the settings below go to the copy
        // through a reference. The library's table keeps its values, and the next SetUp starts
        // from them again.
        std::memcpy(&CurrentModelRecord, entry, kScannerTableEntryCopySize);
        // A feeder-only duplex model of scanner type 0 (10200 x 16800) with
        // no vendor options, tone flags or image processing.
        ScannerTableEntry& t = CurrentModelRecord;
        t.FamilyCode = 3;
        t.BufferMode = 0;
        t.SourceFlags = 0x2;
        t.DuplexCapable = 1;
        t.CarrierSheetWidth = 0;
        t.MaxLengthOverride = 0;
        t.FlatbedWidth = t.FlatbedLength = 0;
        t.AutoDetectMask = 0;
        t.CapabilityWord1 = t.CapabilityWord2 = t.CapabilityWord3 = 0;
        t.ImageInfoFlags = 0;
        t.ReadDepthEscape = 0;
        t.WidthVariantKey = 0;
        t.WidthLimitFlags = 0;
        t.HardwareRotationKind = 0;
        t.ExtendedFunctions = nullptr;
        t.ReadFlags = 0x80;
        t.DescriptorFormat = 0;
        // With no tone flags the standard vendor block leaves its tone words unwritten. Tests that
        // look at tone in that block set 0x200000 first.
        t.ToneFlags = 0;
        t.OptionBoard = t.SeeCapable = 0;
        t.HalftonePatternCount = 0;
        t.BackgroundSupport = 0;
        t.GrayForSpeedPriority = 0;
        t.MultiImageOption = 0;
        t.MultiImageFlags = 0;
        t.DropoutFlags = 0;
        // 0x1000 is the 4-bit part: the case that sets 0x100 alone gets 4-bit grey turned into a
        // colour read.
        t.ImageFlags = 0x1100;  // colour and 4-bit gray reads
        t.GammaFlags = 0;
        t.GammaTable = 0;
        t.CompressionCaps = 0;
        // Clears the whole array of table pointers, so no default tone record of the real model
        // replaces a gamma under test. The cases that want one put their own record into entry 1.
        std::memset(reinterpret_cast<BYTE*>(&t) + offsetof(ScannerTableEntry, DefaultTables), 0, sizeof t.DefaultTables);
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
        for (ImageSlotParamEx& x : MultiImageParam.SlotEx) x = {};
        // Has to follow the clearing of WorkingParam above, which would wipe the paper code and
        // the region again.
        SetPaper(19);  // Letter, the whole page, 300 dpi
        WorkingParam.XResolution = WorkingParam.YResolution = 300;
        // A filler that differs from the values the tests expect, so a byte the builder skipped
        // can be told from a zero it wrote.
        std::memset(d, 0xEE, sizeof d);
    }
    void TearDown() override {
        UnbindSupportDll();
        // The table is emptied after the unbinding, so that a later test can't call through an
        // entry left from this one.
        for (EntryProc& p : CapEntryPoints) p = nullptr;
        SelectedModelId = 0xFFFF;
        CurrentModelRecord = {};
        SetFixedMargins();
        ClearCapStore();
        CapabilityValues() = {};
        WorkingParam = {};
        WorkingParamEx = {};
        MultiImageParam.OutputMode = 0;
        CurrentPaperEntry = *FindPaperSizeEntry(19);
        ModuleSettings().ReportedPaperSize = 0xFFFF;
        ScanctlModule().helpPath = savedHelp_;
    }
    // The paper of code `code` as the working record's paper and region.
    static void SetPaper(WORD code) {
        // Sets the region to the whole page too, so a case that wants another window changes the
        // region after this call. Regions are counted in tenths of the descriptor's unit: a length
        // of 168000 is sent as 16800, which is 14 inches at 1200 to the inch.
        const PaperSizeEntry* e = FindPaperSizeEntry(code);
        ASSERT_NE(e, nullptr);
        CurrentPaperEntry = *e;
        WorkingParam.PaperSize = code;
        WorkingParam.RegionLeft = WorkingParam.RegionTop = 0;
        WorkingParam.RegionWidth = e->Width;
        WorkingParam.RegionLength = e->Length;
    }
    // Builds with side 2; cases about the first or second side call the builder themselves with 0
    // or 1. The buffer isn't refilled here, so bytes the builder skips keep what an earlier build
    // left in them.
    void BuildWorking() { BuildSlotWindowDescriptor(WorkingParam, WorkingParamEx, d, 2); }

    BYTE d[kWindowDescriptorBytes];
    std::string savedHelp_;
};

// The standard fields and the standard vendor block of a whole Letter page
// at 300 dpi, for colour, grey and black and white, on a model whose tone
// flags send the tone block.
TEST_F(WindowDescriptorTest, SideDescriptorFollowsTheLayoutForEachImageMode) {
    CurrentModelRecord.ToneFlags = 0x200000;
    ImageSlotParam& w = WorkingParam;
    ImageSlotParamEx& x = WorkingParamEx;
    // Brightness, contrast and threshold all differ, so a value written to the wrong byte fails
    // the test. The same holds for the separate red, green and blue numbers below.
    w.Brightness = 100;
    w.Contrast = 90;
    w.Threshold = 140;
    x.ShadowRed = 10, x.ShadowGreen = 11, x.ShadowBlue = 12;
    x.HighlightRed = 240, x.HighlightGreen = 241, x.HighlightBlue = 242;
    x.GammaRed = 18, x.GammaGreen = 19, x.GammaBlue = 20;
    x.GammaPattern = 1;  // sent as 2
    // Holds what changes with the image mode. Fields that come out equal in all three modes are
    // checked with plain numbers in the loop.
    struct Case {
        const char* name;
        WORD composition;
        BYTE byte33, bits, brightness, contrast;
        WORD halftone;
        Words shadows, highlights;
    };
    const Case cases[] = {
        // The model's colour rule is off: colour sends neutral brightness and contrast.
        {"colour", 5, 5, 8, 128, 128, 0x7F, {0, 0, 0}, {255, 255, 255}},
        {"grey", 2, 2, 8, 100, 90, 0x7F, {10, 11, 12}, {240, 241, 242}},
        {"black and white", 0, 0, 1, 100, 90, 0xFFFF, {0, 0, 0}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Just the composition changes from pass to pass; the tone values set above stay, which
        // shows which of them a mode replaces with neutral ones.
        w.ImageComposition = c.composition;
        BuildWorking();
        // Fetched after the build, since the width compared below is the one worked out for this
        // descriptor.
        const ReadParamRecord& rp = DescriptorReadParams();
        EXPECT_EQ(d[wd::WindowId], 0);
        EXPECT_EQ(W16(d, wd::XResolution), 300);
        EXPECT_EQ(W16(d, wd::YResolution), 300);
        EXPECT_EQ(W32(d, wd::Left), 0u);
        EXPECT_EQ(W32(d, wd::Top), 0u);
        // The library keeps the width to whole device units of the line.
        EXPECT_EQ(W32(d, wd::Width), rp.Width);
        // The page asks for 10200, and rounding to whole device units may take off less than 100
        // but add nothing.
        EXPECT_GT(rp.Width, 10100u);
        EXPECT_LE(rp.Width, 10200u);
        // 11 inches at 1200 to the inch. The length, unlike the width, is expected without any
        // rounding.
        EXPECT_EQ(W32(d, wd::Length), 13200u);
        EXPECT_EQ(d[wd::Brightness], c.brightness);
        EXPECT_EQ(d[wd::Threshold], 140);
        EXPECT_EQ(d[wd::Contrast], c.contrast);
        EXPECT_EQ(d[wd::Composition], c.byte33);
        EXPECT_EQ(d[wd::BitsPerSample], c.bits);
        EXPECT_EQ(W16(d, wd::Halftone), c.halftone);
        EXPECT_EQ(d[wd::Padding], 0);
        EXPECT_EQ(W16(d, wd::BitOrder), 0);
        EXPECT_EQ(d[wd::CompressionType], 0);
        EXPECT_EQ(d[wd::CompressionArgument], 0);
        EXPECT_EQ(d[wd::VendorId], 0x00);
        EXPECT_EQ(d[49], 2);
        for (size_t i = 50; i <= 56; ++i) EXPECT_EQ(d[i], 0) << i;  // no image processing
        EXPECT_EQ(d[58], 0);
        // Letter paper holds the whole window: its code with no size.
        EXPECT_EQ(d[61], 0x87);
        EXPECT_EQ(W32(d, 62), 0u);
        EXPECT_EQ(W32(d, 66), 0u);
        EXPECT_EQ(Tone(d, 0), c.shadows);
        EXPECT_EQ(Tone(d, 1), c.highlights);
        // The tone block carries the working contrast in colour too, although the contrast byte of
        // the same descriptor is then the neutral 128.
        EXPECT_EQ(Tone(d, 2), (Words{90, 90, 90}));
        // Brightness is mirrored in the tone block: 256 - 100 = 156. The brightness byte of the
        // standard fields keeps 100 for grey and for black and white.
        EXPECT_EQ(Tone(d, 3), (Words{156, 156, 156}));
        EXPECT_EQ(Tone(d, 4), (Words{18, 19, 20}));
    }
    // Without the tone flag the tone block is left as it was.
    CurrentModelRecord.ToneFlags = 0;
    // The loop left real tone words in the buffer, so it is filled again; without this the check
    // below would read those.
    std::memset(d, 0xEE, sizeof d);
    BuildWorking();
    EXPECT_EQ(W16(d, wd::ToneBlock), 0xEEEE);
}

// The cases the descriptor rules single out, each on its own model setting.
TEST_F(WindowDescriptorTest, RulesOfTheSideDescriptor) {
    // Static because the model record stores its address, which has to stay valid for as long as
    // the record may point to it.
    static ToneRecordBytes toneRecord;
    toneRecord.words[6] = 22;   // D
    toneRecord.words[15] = 18;  // D6
    // The arrange step runs on a fresh baseline and the check sees the finished bytes, so a row
    // reads as one rule: what is set, which side is built and what is sent.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int side;
        std::function<void(const BYTE*)> check;
    };
    // These refer to the global records themselves. SetUp assigns to those in place, so the
    // references captured by the rows stay good from case to case.
    ImageSlotParam& w = WorkingParam;
    ScannerTableEntry& m = CurrentModelRecord;
    const Case cases[] = {
        {"a colour slot on descriptor kind 4 takes the colour block",
         [&] {
             m.DescriptorFormat = 4;
             w.ImageComposition = 5;
         },
         2, [](const BYTE* b) { EXPECT_EQ(b[wd::VendorId], 0xC1); }},
        {"a grey slot on kind 4 keeps the standard block",
         [&] {
             m.DescriptorFormat = 4;
             w.ImageComposition = 2;
         },
         2, [](const BYTE* b) { EXPECT_EQ(b[wd::VendorId], 0x00); }},
        {"grey with dropout colour 5 and no hardware dropout is read in colour",
         [&] {
             w.ImageComposition = 2;
             w.DropOutColor = 5;
         },
         2, [](const BYTE* b) { EXPECT_EQ(b[wd::Composition], 5); }},
        {"grey with dropout colour 5 on a model that drops it stays grey",
         [&] {
             m.DropoutFlags = 0x8;
             w.ImageComposition = 2;
             w.DropOutColor = 5;
         },
         2, [](const BYTE* b) { EXPECT_EQ(b[wd::Composition], 2); }},
        {"4-bit grey without the model's 4-bit read is read in colour",
         [&] {
             // Takes 0x1000 out of the baseline's 0x1100 and leaves the other bit as it was.
             m.ImageFlags = 0x100;
             w.ImageComposition = 8;
         },
         2, [](const BYTE* b) { EXPECT_EQ(b[wd::Composition], 5); }},
        {"line art with a dropout colour 7-10 on a model without the flag is read in colour",
         [&] {
             w.ImageComposition = 0;
             w.DropOutColor = 8;
         },
         2, [](const BYTE* b) { EXPECT_EQ(b[wd::Composition], 5); }},
        {"downloaded halftone on the second side with one setting for both sides",
         [&] {
             // With this bit and one setting for both sides, the second side gets pattern number
             // 0x181; the first side's case below gets 0x180.
             m.CapabilityWord1 = 0x40000000;
             w.ImageComposition = 1;
             w.HalfTone = 4;
             w.SetSameDuplex = 1;
         },
         1, [](const BYTE* b) { EXPECT_EQ(W16(b, wd::Halftone), 0x181); }},
        {"downloaded halftone on the first side",
         [&] {
             w.ImageComposition = 1;
             w.HalfTone = 4;
         },
         0, [](const BYTE* b) { EXPECT_EQ(W16(b, wd::Halftone), 0x180); }},
        {"error diffusion gets no 0x100",
         [&] {
             // HalfTone 5 gives 0x200, whereas the downloaded pattern of HalfTone 4 has the 0x100
             // bit set in 0x180.
             w.ImageComposition = 1;
             w.HalfTone = 5;
         },
         0, [](const BYTE* b) { EXPECT_EQ(W16(b, wd::Halftone), 0x200); }},
        {"a legal window on A4 paper sends 0xC0 grown to the window",
         [&] {
             w.ImageComposition = 2;
             SetPaper(3);
             // Set after SetPaper, which would put the A4 region back. 102000 is sent as at most
             // 10200, so even after the rounding of the width the window stays wider than A4's
             // 9922.
             w.RegionWidth = 102000;
             w.RegionLength = 168000;
         },
         2,
         [](const BYTE* b) {
             EXPECT_EQ(b[61], 0xC0);
             // Compared with the descriptor's own width field, because the width is rounded to
             // device units and isn't a fixed number here.
             EXPECT_EQ(W32(b, 62), W32(b, wd::Width));  // past A4's 9922
             EXPECT_GT(W32(b, 62), 9922u);
             EXPECT_EQ(W32(b, 66), 16800u);
         }},
        {"a window inside A4 sends the A4 code",
         [&] {
             w.ImageComposition = 2;
             SetPaper(3);
         },
         2,
         [](const BYTE* b) {
             EXPECT_EQ(b[61], 0x84);
             EXPECT_EQ(W32(b, 62), 0u);
         }},
        {"black and white with a default gamma, tone source clear and pattern 0 sends gamma 10",
         [&] {
             m.ToneFlags = 0x200000;
             m.DefaultTables[1] = &toneRecord;
             w.ImageComposition = 0;
             // A working gamma of 30 that must not show up: with the default record in place and
             // no pattern, 10 is sent instead.
             WorkingParamEx.GammaRed = WorkingParamEx.GammaGreen = WorkingParamEx.GammaBlue = 30;
         },
         2, [](const BYTE* b) { EXPECT_EQ(Tone(b, 4), (Words{10, 10, 10})); }},
        {"halftone with a default gamma and pattern 0 sends D",
         [&] {
             m.ToneFlags = 0x200000;
             m.DefaultTables[1] = &toneRecord;
             // Same record and pattern 0 as the case above, but for halftone the record's own word
             // 6, 22, is used in place of the fixed 10.
             w.ImageComposition = 1;
         },
         2, [](const BYTE* b) { EXPECT_EQ(Tone(b, 4), (Words{22, 22, 22})); }},
        {"halftone with a default gamma and working pattern 6 sends D6",
         [&] {
             m.ToneFlags = 0x200000;
             m.DefaultTables[1] = &toneRecord;
             w.ImageComposition = 1;
             // The pattern moves the choice from word 6 to word 15, so 18 is sent instead of 22.
             WorkingParamEx.GammaPattern = 6;
         },
         2, [](const BYTE* b) { EXPECT_EQ(Tone(b, 4), (Words{18, 18, 18})); }},
        {"gamma pattern 3 is sent as 1, the model's byte 330 bit 3 forces 128",
         [&] {
             WorkingParamEx.GammaPattern = 3;
             // The forced 128 replaces the 1 that pattern 3 would give, so this case proves the
             // override and not the mapping.
             m.CapabilityWord2 = 0x08;
         },
         2, [](const BYTE* b) { EXPECT_EQ(b[49], 128); }},
        {"automatic binarisation clears the threshold and sends the threshold word",
         [&] {
             m.OptionBoard = 1;
             m.ImageProcessingMode = 2;
             w.ImageComposition = 0;
             w.AutoBin = 1;
             // A threshold that isn't zero, so the 0 expected below shows that it was cleared.
             w.Threshold = 77;
             WorkingParamEx.DensityCurveOCR = 3;
             WorkingParamEx.FilterOn = 1;
             WorkingParamEx.FilterSize3x3 = 1;
         },
         2,
         [](const BYTE* b) {
             EXPECT_EQ(b[wd::Threshold], 0);
             // 768 + 8192 + 4 = 8964, or 0x2304: the density curve 3 sits in the low half of the
             // upper byte.
             EXPECT_EQ(W16(b, 55), 3 * 256 + 0x2000 + 4);
             EXPECT_EQ(b[70], 64);
         }},
        {"the compact colour form of descriptor kind 2",
         [&] {
             m.DescriptorFormat = 2;
             w.ImageComposition = 5;
             w.DropOutColor = 3;
             WorkingParamEx.HighlightRed = 230;
             // 255 is sent as 254 in this form, while the highlight of 230 goes out unchanged.
             WorkingParamEx.ShadowRed = 255;
         },
         2,
         [](const BYTE* b) {
             EXPECT_EQ(b[wd::VendorId], 0xFF);
             EXPECT_EQ(b[49], 0x09);
             EXPECT_EQ(b[50], 0xC0 + 16);  // feeder, dropout colour 3
             EXPECT_EQ(b[51], 230);
             EXPECT_EQ(b[52], 254);
             // Bytes per line: the width in 1/1200 inch becomes whole pixels first and is then
             // multiplied by three for the colours. A full 10200 would give 2550 pixels and 7650
             // bytes.
             EXPECT_EQ(W16(b, 53), 300 * W32(b, wd::Width) / 1200 * 3);
             // The number of lines, 3300. In the standard block the same two bytes hold the
             // threshold word, so the vendor id has to be known before they are read.
             EXPECT_EQ(W16(b, 55), 300 * 13200 / 1200);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case begins from the baseline again; otherwise a flag, dropout colour or tone
        // record set by one row would still act in the next.
        SetUp();
        c.arrange();
        BuildSlotWindowDescriptor(w, WorkingParamEx, d, c.side);
        c.check(d);
        TearDown();
    }
}

// The preset block of descriptor kind 0x40 and the panel presets.
TEST_F(WindowDescriptorTest, PresetBlockTakesThePanelPreset) {
    // The model's tone flags stay 0 in this test, yet tone words are expected: this kind of block
    // sends them without the 0x200000 flag.
    CurrentModelRecord.DescriptorFormat = 0x40;
    ImageSlotParam& w = WorkingParam;
    ImageSlotParamEx& x = WorkingParamEx;
    x.ScannerPanel = 1;
    x.ScannerDial = 1;
    x.DocumentType = 1;
    x.DocumentTypeLevel = 5;
    w.ImageComposition = 2;
    BuildWorking();
    EXPECT_EQ(d[wd::VendorId], 0xC0);
    // Grey, type 1, level 5 selects the preset 12, 50, 50, 210, 5, the first row of the table test
    // below. The working tone fields are all zero here, so these numbers can't come from them.
    EXPECT_EQ(Tone(d, 4), (Words{12, 12, 12}));
    EXPECT_EQ(Tone(d, 2), (Words{50, 50, 50}));
    // The preset's brightness is sent as it stands; it isn't mirrored to 206 as a working
    // brightness of 50 would be.
    EXPECT_EQ(Tone(d, 3), (Words{50, 50, 50}));
    EXPECT_EQ(Tone(d, 1), (Words{210, 210, 210}));
    EXPECT_EQ(Tone(d, 0), (Words{5, 5, 5}));
    EXPECT_EQ(d[80], 0xD2);
    // A whole Letter page goes out as 0xC0 with its size here, where the standard block sends the
    // code 0x87 and zeros.
    EXPECT_EQ(d[61], 0xC0);
    EXPECT_EQ(W32(d, 62), 10200u);

    w.ImageComposition = 0;
    x.DocumentTypeLevel = 1;
    BuildWorking();
    // The working threshold is still 0, so the 64 comes from the preset for black and white at
    // level 1.
    EXPECT_EQ(d[wd::Threshold], 64);
    EXPECT_EQ(Tone(d, 4), (Words{11, 11, 11}));

    // Without the panel the block sends the working tone: gamma 10 without a pattern.
    x.ScannerPanel = 0;
    // The dial, document type and level keep their values, which shows that the panel switch alone
    // decides between preset and working tone.
    w.Contrast = 70;
    BuildWorking();
    EXPECT_EQ(Tone(d, 4), (Words{10, 10, 10}));
    EXPECT_EQ(Tone(d, 2), (Words{70, 70, 70}));
}

// Runs without the fixture: the lookup is given its whole key as arguments, so no model or working
// record is prepared.
TEST(PanelTonePreset, TableByGroupTypeAndLevel) {
    struct Case {
        WORD composition;
        bool autoBin;
        WORD type, level;
        bool found;
        PanelTonePreset expected;
    };
    // The last three rows each break one part of the key: type 4, level 6 and composition 8. With
    // composition 0 the automatic rows expect threshold 0, while the fixed ones expect 160 and
    // 196.
    const Case cases[] = {
        {2, false, 1, 5, true, {12, 50, 50, 210, 5, 0}},
        {5, false, 0, 1, true, {20, 50, 50, 245, 10, 0}},
        {1, false, 0, 5, true, {12, 50, 50, 245, 5, 0}},
        {1, false, 1, 4, true, {14, 50, 50, 235, 5, 0}},
        {1, false, 3, 2, true, {17, 50, 50, 190, 5, 0}},
        {0, true, 1, 1, true, {18, 50, 80, 255, 5, 0}},
        {0, true, 2, 2, true, {17, 50, 70, 200, 5, 0}},
        {0, false, 3, 4, true, {11, 50, 50, 210, 5, 160}},
        {0, false, 0, 5, true, {11, 50, 50, 245, 5, 196}},
        {0, false, 4, 5, false, {}},
        {2, false, 0, 6, false, {}},
        {8, false, 0, 3, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.composition << " " << c.autoBin << " " << c.type << " " << c.level);
        PanelTonePreset p{};
        ASSERT_EQ(LookupPanelTonePreset(c.composition, c.autoBin, c.type, c.level, &p), c.found);
        // After a miss the return value is the whole result; the preset isn't compared.
        if (!c.found) continue;
        EXPECT_EQ(p.gamma, c.expected.gamma);
        EXPECT_EQ(p.contrast, c.expected.contrast);
        EXPECT_EQ(p.brightness, c.expected.brightness);
        EXPECT_EQ(p.highlight, c.expected.highlight);
        EXPECT_EQ(p.shadow, c.expected.shadow);
        EXPECT_EQ(p.threshold, c.expected.threshold);
    }
}

// The colour block and the derived descriptors of the multi-image slots.
TEST_F(WindowDescriptorTest, ColourBlockAndDerivedDescriptors) {
    ScannerTableEntry& m = CurrentModelRecord;
    ImageSlotParam& w = WorkingParam;
    ImageSlotParamEx& x = WorkingParamEx;

    m.DescriptorFormat = 32;
    w.ImageComposition = 5;
    x.ContrastRed = 100, x.ContrastGreen = 110, x.ContrastBlue = 120;
    // Mirrored channel by channel: 256 - 56 = 200, 256 - 66 = 190, 256 - 76 = 180. Contrast and
    // gamma are sent unchanged.
    x.BrightnessRed = 56, x.BrightnessGreen = 66, x.BrightnessBlue = 76;
    x.GammaRed = 15, x.GammaGreen = 16, x.GammaBlue = 17;
    BuildWorking();
    EXPECT_EQ(d[wd::VendorId], 0xC1);
    EXPECT_EQ(d[49], 128);
    EXPECT_EQ(d[50], 1);
    EXPECT_EQ(d[51], 5);
    EXPECT_EQ(d[61], 0xC0);  // always a size in the colour block
    EXPECT_EQ(W32(d, 62), 10200u);
    EXPECT_EQ(W32(d, 66), 13200u);
    EXPECT_EQ(Tone(d, 2), (Words{100, 110, 120}));
    EXPECT_EQ(Tone(d, 3), (Words{200, 190, 180}));
    EXPECT_EQ(Tone(d, 4), (Words{15, 16, 17}));

    // Derived standard block: index 6 with flag bit 30 and a pattern that is
    // not sent gives 131; index 4 gives 130.
    m.DescriptorFormat = 0;
    m.CapabilityWord1 = 0x40000000;
    // Copies, so the changes for the derived descriptors leave the working record as it is; it is
    // used again for the multi-image slots at the end.
    ImageSlotParam slot = w;
    ImageSlotParamEx slotEx = x;
    slot.ImageComposition = 2;
    slotEx.GammaPattern = 4;
    BuildDerivedWindowDescriptor(slot, slotEx, d, 6);
    EXPECT_EQ(d[49], 131);
    BuildDerivedWindowDescriptor(slot, slotEx, d, 4);
    EXPECT_EQ(d[49], 130);
    // Without the flag index 6 falls from 131 to 129. So 131 is 128 + 2 + 1, with 2 coming from
    // the flag and 1 from the back slot; index 4 has the flag but not the 1 and gives 130.
    m.CapabilityWord1 = 0;
    BuildDerivedWindowDescriptor(slot, slotEx, d, 6);
    EXPECT_EQ(d[49], 129);

    // Derived colour block on descriptor kind 256: the back slots always
    // mark the second side; index 1 only with an output-mode flag and the
    // tone-source flag, not for one setting of both sides alone.
    m.DescriptorFormat = 256;
    slot.ImageComposition = 5;
    slot.SetSameDuplex = 1;
    const std::pair<int, BYTE> derivedColour[] = {{0, 128}, {1, 128}, {5, 129}, {6, 129}};
    for (const auto& [index, expected] : derivedColour) {
        BuildDerivedWindowDescriptor(slot, slotEx, d, index);
        EXPECT_EQ(d[wd::VendorId], 0xC1) << index;
        EXPECT_EQ(d[49], expected) << index;
    }
    // Back to the standard block before the output-mode step, which builds its descriptors from
    // the same model record.
    m.DescriptorFormat = 0;

    // The output-mode step builds the two front slots of a simplex feed.
    MultiImageParam.Slot[0] = w;
    MultiImageParam.Slot[1] = w;
    // Different resolutions, 200 and 150, so that swapped slots, or both descriptors built from
    // one slot, fail the checks.
    MultiImageParam.Slot[0].XResolution = MultiImageParam.Slot[0].YResolution = 200;
    MultiImageParam.Slot[1].XResolution = MultiImageParam.Slot[1].YResolution = 150;
    MultiImageParam.Slot[1].ImageComposition = 0;
    ModuleSettings().EditedSlotIndex = 2;
    ApplyOutputModeSettings();
    // This step writes to the shared descriptor store and not to the fixture's buffer, so the
    // results are read from there.
    EXPECT_EQ(W16(WindowDescriptors().Slot[0], wd::XResolution), 200);
    EXPECT_EQ(W16(WindowDescriptors().Slot[1], wd::XResolution), 150);
    EXPECT_EQ(WindowDescriptors().Slot[1][wd::Composition], 0);
}

}  // namespace
