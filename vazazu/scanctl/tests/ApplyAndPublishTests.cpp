// Applying capability values to the records, paper sizes and scan areas,
// bit depth and compression decisions, and page DIBs, against the real
// support library with the model row it selects.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsPublishing.h"
#include "vazazu/scanctl/transfer/PageDib.h"

#include "source/core/CustomVocabulary.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each test runs against process-wide globals: the fixture binds the real support library, copies
// the table entry of model row 0 into CurrentModelRecord and clears the capability store and
// parameter records. A test then puts a value into the library or a record, calls the apply,
// publish or decision function, and reads the result back from the records, the library or the
// finished DIB block. The binding has to come before the table lookup, and the model record before
// the tests that change its flags. TearDown unbinds the library and goes back to no selected
// model, so state set for one model does not carry over.
class Bound : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        saved_ = ScanctlModule().helpPath;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        // Id 0 counts as a selected model; the unselected state is 0xFFFF, which TearDown puts
        // back.
        SelectedModelId = 0;
        SelectedDevice[0] = {};
        SelectedDevice[1] = {};
        // Since 0 is the id of the selected model, the second device needs an explicit 0xFFFF so
        // that it does not look like that same model.
        SelectedDevice[1].modelId = 0xFFFF;
        // The lookups below go through the bound library. A fatal failure here ends SetUp and
        // skips the test body, but TearDown still runs.
        ASSERT_EQ(BindSupportDll(), 1);
        const ScannerTableEntry* entry = supportlib::CAP_GetScannerTablePtr(FindSupportModelRow(0)->modelCode, nullptr);
        ASSERT_NE(entry, nullptr);
        // The tests work on a copy, so changing flags such as DropoutFlags or CompressionCaps
        // leaves the library's own table entry alone.
        std::memcpy(&CurrentModelRecord, entry, kScannerTableEntryCopySize);
        supportlib::CAP_ResetAll();
        ClearCapStore();
        CapabilityValues() = {};
        WorkingParam = {};
        WorkingParamEx = {};
        FrontSideStore = {};
        BackSideStore = {};
        MultiImageParam.Slot[0] = {};
        // The custom size as the table has it: other tests' settings and
        // carrier-sheet modes change it for the rest of the process.
        *FindPaperSizeEntry(kPaperCustom) = {kPaperCustom, 0, 0xC0, 102000, 168000};
        // Runs once the model and parameter records are in place. A test that changes an input of
        // the variant, such as the long page, has to call it again.
        ResolveModelVariant();
    }
    void TearDown() override {
        UnbindSupportDll();
        // Once the library is unbound its entry points must not be called, so no pointer to them
        // is left in the table.
        for (EntryProc& p : CapEntryPoints) p = nullptr;
        SelectedModelId = 0xFFFF;
        CurrentModelRecord = {};
        ClearCapStore();
        ScanctlModule().helpPath = saved_;
    }
    // The module's help path from before the test, which TearDown restores.
    std::string saved_;
};

// TW_FIX32 holds a signed whole part and an unsigned fraction in 1/65536, so Whole 7 with Frac
// 0x8000 is 7.5, and Whole -1 with the same fraction is -0.5.
double Inches(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

TEST_F(Bound, SupportedSizesSelectPaperCodesAndScanAreas) {
    struct Case {
        WORD twss, code;
        // Expected size in 1/12000 inch: US Letter is 102000 by 132000, that is 8.5 by 11 inches.
        DWORD width, length;
    };
    const Case cases[] = {
        {TWSS_A4, 3, 99216, 140316},      {TWSS_JISB5, 13, 85992, 121428}, {TWSS_USLETTER, 19, 102000, 132000},
        {TWSS_USLEGAL, 21, 102000, 168000}, {TWSS_A5, 5, 69924, 99216},    {TWSS_ISOB4, 11, 121428, 171972},
        {TWSS_A3, 1, 140316, 198432},      {TWSS_USLEDGER, 17, 132000, 204000}, {TWSS_BUSINESSCARD, 31, 25992, 42996},
        {TWSS_C6, 27, 53858, 76535},       {8, 0, 102000, 168000},  // a code the table lacks: the custom size
    };
    for (const Case& c : cases) {
        // One call has to reach the working record, the back side and the multi-image slots; the
        // checks below sample one of each, because a record left behind would scan with another
        // paper.
        SelectPaperSizeKind(c.twss, 0);
        // The unary plus makes a temporary value of the field, so EXPECT_EQ does not bind a
        // reference to the record member itself. DWORD{...} does the same for the 32-bit fields.
        EXPECT_EQ(+(WorkingParam.PaperSize), c.code) << c.twss;
        EXPECT_EQ(+(BackSideStore.param.PaperSize), c.code);
        EXPECT_EQ(+(MultiImageParam.Slot[3].PaperSize), c.code);
        AreaRect r{};
        GetScanAreaRect(&r);
        EXPECT_EQ(r.right, c.width) << c.twss;
        EXPECT_EQ(r.bottom, c.length) << c.twss;
        EXPECT_EQ(DWORD{CurrentPaperEntry.Width}, c.width);
        // Starts at a value that no case expects, so a call that writes nothing fails the
        // comparison.
        WORD twss = 0xFFFF;
        GetSupportedSizeCode(&twss, nullptr, nullptr);
        // Code 8 was turned into the custom size, so it is not expected to come back as 8.
        if (c.twss != 8) {
            EXPECT_EQ(twss, c.twss);
        }
        TW_FRAME area{}, paper{};
        ComputeScanRect(&area, &paper);
        // Sizes such as 53858 / 12000 have no exact 16-bit fraction, so one fraction step of error
        // is allowed.
        EXPECT_NEAR(Inches(paper.Right), c.width / 12000.0, 1.0 / 65536);
        EXPECT_NEAR(Inches(area.Bottom), c.length / 12000.0, 1.0 / 65536);
    }
}

// The maximum row counts in 1/1200 inch and the region in 1/12000 inch, hence the factor of ten: a
// row width of 10200 would allow a region of 102000, or 8.5 inches.
TEST_F(Bound, ScanAreaFitsUpToTenTimesTheMaximum) {
    const MaxSizeRow& row = CurrentMaxSizeRow();
    ASSERT_GT(row.width, 0u);
    // The limit itself is still accepted; one unit more, as tried below, is refused.
    EXPECT_EQ(SetScanAreaIfFits({0, 0, 10 * row.width, 10 * row.length}), 1);
    EXPECT_EQ(DWORD{WorkingParam.RegionWidth}, 10 * row.width);
    EXPECT_EQ(SetScanAreaIfFits({0, 0, 10 * row.width + 1, 1000}), 0);
    // A refused area leaves the last accepted region in place.
    EXPECT_EQ(DWORD{WorkingParam.RegionWidth}, 10 * row.width);
    EXPECT_EQ(SetScanAreaIfFits({5000, 0, 1000, 1000}), 0);  // inverted: no area
    // A frame in inches reaches the region in 1/12000 inch.
    TW_FRAME f{};
    f.Left.Whole = 1;
    f.Right.Whole = 5;
    f.Bottom.Whole = 7;
    f.Bottom.Frac = 0x8000;
    // The left edge is 1 inch, so 12000; the width is (5 - 1) * 12000 = 48000; the length is 7.5 *
    // 12000 = 90000 with the top left at 0.
    EXPECT_EQ(ApplyFrame(f), 1);
    EXPECT_EQ(DWORD{WorkingParam.RegionLeft}, 12000u);
    EXPECT_EQ(DWORD{WorkingParam.RegionWidth}, 48000u);
    EXPECT_EQ(DWORD{WorkingParam.RegionLength}, 90000u);
}

TEST_F(Bound, PaperListsAndUnits) {
    for (WORD code : {kPaperCustom, kPaperCustom2, kPaperCustom3}) EXPECT_TRUE(IsPaperSizeSupported(WorkingParam, code));
    EXPECT_FALSE(IsPaperSizeSupported(WorkingParam, 37));
    EXPECT_STREQ(PaperSizeName(19), "Letter (8.5x11in)");
    // A paper code with no TWAIN size gives -1 rather than a fallback size.
    EXPECT_EQ(PaperSupportedSizeCode(55), -1);

    // Without a selected model the Unit setting answers; with one, ICAP_UNITS of the library.
    SelectedModelId = 0xFFFF;
    const WORD expected[] = {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS};
    for (WORD unit = 0; unit < 3; ++unit) {
        WorkingParam.Unit = unit;
        EXPECT_EQ(GetUnitCode(), expected[unit]) << unit;
    }
    SelectedModelId = 0;
    const WORD cm = TWUN_CENTIMETERS;
    supportlib::CAP_SetUpdatingData(ICAP_UNITS, &cm);
    // WorkingParam.Unit is still 2 (pixels) from the loop, so centimeters can only have come from
    // the library.
    EXPECT_EQ(GetUnitCode(), TWUN_CENTIMETERS);
}

TEST_F(Bound, OrientationAndCarrierSheetChooseThePaper) {
    SelectPaperSizeKind(TWSS_A4, 0);
    // Landscape has its own paper code: A4 goes from 3 to 4, and the former length 140316 becomes
    // the width.
    ApplyOrientationToPaperSize(TWOR_LANDSCAPE);
    EXPECT_EQ(+(WorkingParam.PaperSize), 4);
    EXPECT_EQ(DWORD{WorkingParam.RegionWidth}, 140316u);

    ApplyCapabilityEffects(0x1100);
    // The paper is now the custom code 0, but its width is 103940, about 8.66 inches, instead of
    // the 102000 that SetUp put in the table.
    EXPECT_EQ(+(WorkingParam.PaperSize), 0);
    EXPECT_EQ(DWORD{WorkingParam.RegionWidth}, 103940u);
    EXPECT_EQ(DWORD{WorkingParam.RegionLength}, 168000u);
}

// The simulated scanner's model names a long-page length variant (the key
// the support library gates ICAP_EXT_LONGPAGE by): a long page is taken, and
// its maximum length becomes the variant's instead of the paper type's.
TEST_F(Bound, TheSimulatedModelTakesALongPageAtTheVariantsLength) {
    // This field is the variant key described above. Without one there would be no longer length
    // to expect, so the test stops here.
    ASSERT_NE(DWORD{CurrentModelRecord.BufferSizeValue}, 0u);
    // Read before the long page is applied, because the same call gives the variant's length
    // afterwards.
    const DWORD typeLength = CurrentMaxSizeRow().length;
    const WORD on = 1;
    supportlib::CAP_SetUpdatingData(ICAP_EXT_LONGPAGE, &on);
    // The 1 is not the capability's value but the mark that the application set it. The value
    // itself goes to the library in the line above, and both steps are needed for the apply call
    // to change the records.
    SetCapValue(ICAP_EXT_LONGPAGE, 1);
    ApplyCapabilityValue(MSG_SET, ICAP_EXT_LONGPAGE);
    EXPECT_EQ(+(WorkingParam.LongPage), 1);
    EXPECT_EQ(+(BackSideStore.param.LongPage), 1);
    // The maximum size row follows the resolved variant, so the variant has to be worked out again
    // now that LongPage has changed.
    ResolveModelVariant();
    EXPECT_NE(ModelVariant().Bits & 2, 0);
    EXPECT_GT(CurrentMaxSizeRow().length, typeLength);
    EXPECT_GE(CurrentMaxSizeRow().length, 34u * 1200);  // the longest page the source offers
}

TEST_F(Bound, AppliedValuesReachTheRecordsOnlyWhenTheApplicationSetThem) {
    WorkingParam.ImageComposition = 0;
    const WORD gray = TWPT_GRAY;
    supportlib::CAP_SetUpdatingData(ICAP_PIXELTYPE, &gray);
    ApplyCapabilityValue(MSG_SET, ICAP_PIXELTYPE);
    EXPECT_EQ(+(WorkingParam.ImageComposition), 0);  // never set by the application
    SetCapValue(ICAP_PIXELTYPE, 1);
    ApplyCapabilityValue(MSG_SET, ICAP_PIXELTYPE);
    // The records number compositions differently from TWAIN: TWPT_GRAY is 1 there, but gray is
    // stored as 2.
    EXPECT_EQ(+(WorkingParam.ImageComposition), 2);
    EXPECT_EQ(+(FrontSideStore.param.ImageComposition), 2);
    // A capability with no counterpart in the records is answered with this code.
    EXPECT_EQ(ApplyCapabilityValue(MSG_SET, CAP_AUTHOR), kCapabilityNotApplied);
    EXPECT_EQ(CapValueKindCount(), 125);

    // The threshold is clamped to 1 through 255: 0 is raised to 1, and 300 is cut to 255.
    SetThreshold(0);
    EXPECT_EQ(+(CarrierSheetSetB.param.Threshold), 1);
    SetThreshold(300);
    EXPECT_EQ(+(WorkingParam.Threshold), 255);
    // The signed value travels in a WORD, so -20 arrives as 65516. It is read as signed again and
    // stored with an offset of 128, giving 108.
    SetBrightness(static_cast<WORD>(-20));
    EXPECT_EQ(+(WorkingParam.Brightness), 108);
    EXPECT_EQ(+(BackSideStore.ex.BrightnessGreen), 108);
    EXPECT_FALSE(ApplyAutoDiscardBlankPages(1024));
}

// Brightness and contrast the application set are made whole away from zero
// on both sides of it (-20 stays -20, -20.5 becomes -21), so a negative value
// is not one step off towards zero.
TEST_F(Bound, NegativeBrightnessAndContrastAreMadeWholeAwayFromZero) {
    struct Case {
        double value;
        int whole;
    };
    // Rounding goes to the nearest whole number with halves away from zero: -20.5 becomes -21, yet
    // -0.3 becomes 0.
    const Case cases[] = {{-20.0, -20}, {-20.5, -21}, {-0.3, 0}, {20.0, 20}, {20.5, 21}, {-127.0, -127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (const WORD cap : {ICAP_BRIGHTNESS, ICAP_CONTRAST}) {
            supportlib::CAP_SetUpdatingData(cap, &c.value);
            SetCapValue(cap, 1);
            ApplyCapabilityValue(MSG_SET, cap);
            const WORD stored = cap == ICAP_BRIGHTNESS ? WorkingParam.Brightness : WorkingParam.Contrast;
            // Both fields store the value plus 128, so -127 is stored as 1 and 20.5 as 149.
            EXPECT_EQ(int(stored), c.whole + 128) << cap;
        }
    }
}

TEST_F(Bound, FilterToDropoutFollowsTheModel) {
    // TWFT_NONE on a model without "none" and without a white lamp gives 2.
    CurrentModelRecord.DropoutFlags = 0x1;
    CurrentModelRecord.ImageFlags &= ~0x100u;
    ASSERT_TRUE(ApplyFilterCap(TWFT_NONE, ICAP_FILTER));
    EXPECT_EQ(+(WorkingParam.DropOutColor), 2);
    ASSERT_TRUE(ApplyFilterCap(TWFT_RED, ICAP_FILTER));
    // The dropout codes are not the TWAIN filter codes: TWFT_RED is 0 but is stored as 3, which is
    // the number of TWFT_NONE. GetFilterForDropout maps it back.
    EXPECT_EQ(+(MultiImageParam.Slot[2].DropOutColor), 3);
    EXPECT_EQ(GetFilterForDropout(ICAP_FILTER), TWFT_RED);
    CurrentModelRecord.DropoutFlags = 0x4000;
    EXPECT_FALSE(ApplyFilterCap(0x8001, ICAP_FILTER));  // custom colour not defined for the model
    // The refused filter leaves the dropout chosen for red unchanged.
    EXPECT_EQ(+(WorkingParam.DropOutColor), 3);
}

TEST_F(Bound, PublishingWritesTheRecordsIntoTheLibrary) {
    WorkingParam.ImageComposition = 6;
    WorkingParam.ColorReduce = 8;
    WorkingParam.XResolution = WorkingParam.YResolution = 300;
    CurrentModelRecord.ImageFlags |= 0x100;
    EXPECT_EQ(PublishSettingsToCaps(0, 0, &WorkingParam), 0);
    WORD pixel = 0xFFFF;
    supportlib::CAP_GetSettingData(ICAP_PIXELTYPE, &pixel);
    // Composition 6 with 8-bit colour reduction is published as a palette image, both to the
    // library and to the cached capability values.
    EXPECT_EQ(pixel, TWPT_PALETTE);
    EXPECT_EQ(CapabilityValues().PixelType, TWPT_PALETTE);
    double x = 0;
    supportlib::CAP_GetSettingData(ICAP_XRESOLUTION, &x);
    EXPECT_EQ(x, 300.0);

    // A resolution the application set survives a publication that keeps application values.
    const double x200 = 200;
    supportlib::CAP_SetUpdatingData(ICAP_XRESOLUTION, &x200);
    SetCapValue(ICAP_XRESOLUTION, 1);
    // With a first argument of 1, values marked as set by the application are kept. The record
    // still says 300, so reading 200 shows that it did not overwrite them.
    PublishSettingsToCaps(1, 0, &WorkingParam);
    supportlib::CAP_GetSettingData(ICAP_XRESOLUTION, &x);
    EXPECT_EQ(x, 200.0);
}

// With a prefix, 2345678 keeps its last five digits and its leading 23 becomes the single letter
// P. At 3000000 the prefix is dropped and the number follows a plain 0, as it does when there is
// no prefix.
TEST(SerialNumber, TextFromPrefixAndNumber) {
    // Four characters without a terminating zero, so the prefix must be read by length and not as
    // a C string.
    const char abcd[4] = {'A', 'B', 'C', 'D'};
    const char none[4] = {};
    EXPECT_EQ(FormatSerialNumber(abcd, 2345678), "ABCDP45678");
    EXPECT_EQ(FormatSerialNumber(abcd, 3000000), "03000000");
    EXPECT_EQ(FormatSerialNumber(none, 12345), "012345");
    EXPECT_EQ(FormatSerialNumber(none, 1234567), "01234567");
}

TEST_F(Bound, ReadDepthAndCompressionDecisions) {
    struct Case {
        WORD composition, dropout;
        DWORD dropoutFlags;
        WORD compression, xferMech;
        // readBits is the depth taken from the scanner, outBits the depth delivered. They differ
        // where the image is reduced afterwards: composition 7 is read in 24 bits and delivered in
        // 4.
        WORD readBits, outBits, colour;
        WORD expectCompression;
    };
    const Case cases[] = {
        // B/W: dropout 5 without hardware dropout reads colour, outputs 1 bit.
        {0, 5, 0x0, TWCP_NONE, TWSX_MEMORY, 24, 1, 1, TWCP_NONE},
        {0, 5, 0x8, TWCP_GROUP4, TWSX_MEMORY, 1, 1, 0, TWCP_GROUP4},
        {2, 0, 0, TWCP_GROUP4, TWSX_MEMORY, 8, 8, 0, TWCP_NONE},  // G4 on a gray slot: none
        {2, 0, 0, TWCP_JPEG, TWSX_MEMORY, 8, 8, 0, TWCP_JPEG},
        {5, 0, 0, TWCP_JPEG, TWSX_NATIVE, 24, 24, 1, TWCP_NONE},  // native transfer: never compressed
        {7, 0, 0, TWCP_NONE, TWSX_MEMORY, 24, 4, 1, TWCP_NONE},
        {6, 0, 0, TWCP_JPEG, TWSX_MEMORY, 24, 8, 1, TWCP_NONE},   // palette: no JPEG
        {8, 0, 0, TWCP_NONE, TWSX_MEMORY, 8, 4, 0, TWCP_NONE},
    };
    // The records are not reset between rows, so every row sets all the inputs that vary.
    for (const Case& c : cases) {
        WorkingParam.ImageComposition = c.composition;
        WorkingParam.DropOutColor = c.dropout;
        CurrentModelRecord.DropoutFlags = c.dropoutFlags;
        CurrentModelRecord.ImageFlags &= ~0x1000u;
        CapabilityValues().Compression = c.compression;
        CapabilityValues().XferMech = c.xferMech;
        WORD colour = 9;
        // The third argument picks the depth: 1 asks for the one read from the scanner, 0 for the
        // one delivered. The colour flag may be left out with a null pointer.
        EXPECT_EQ(GetReadBitDepth(WorkingParamEx, &colour, 1, WorkingParam), c.readBits) << c.composition;
        EXPECT_EQ(colour, c.colour) << c.composition;
        EXPECT_EQ(GetReadBitDepth(WorkingParamEx, nullptr, 0, WorkingParam), c.outBits) << c.composition;
        WORD code = 0xFFFF;
        GetSlotCompression(&code, nullptr, 0, WorkingParam, WorkingParamEx);
        EXPECT_EQ(code, c.expectCompression) << c.composition << " " << c.compression;
    }
    // JPEG on a model without hardware JPEG: the device does not compress,
    // the memory transfer keeps it, a file set up as TIFF does not.
    WorkingParam.ImageComposition = 5;
    CurrentModelRecord.CompressionCaps = 0;
    CapabilityValues().Compression = TWCP_JPEG;
    CapabilityValues().XferMech = TWSX_MEMORY;
    WORD code = 0;
    // Here the third argument 1 asks whether the device compresses, while 0 asks whether the
    // transferred data is compressed.
    EXPECT_FALSE(GetSlotCompression(&code, nullptr, 1, WorkingParam, WorkingParamEx));
    EXPECT_TRUE(GetSlotCompression(&code, nullptr, 0, WorkingParam, WorkingParamEx));
    CapabilityValues().XferMech = TWSX_FILE;
    FileSetupFormat = TWFF_TIFF;
    EXPECT_FALSE(GetSlotCompression(&code, nullptr, 0, WorkingParam, WorkingParamEx));
    // SetUp does not reset this global, so the test puts it back itself to keep the TIFF choice
    // from reaching later tests.
    FileSetupFormat = -1;

    // Bit depth 8 on a 16-colour slot makes it 256 colours.
    WorkingParam.ImageComposition = 7;
    WorkingParam.ColorReduce = 4;
    SetBitDepth(8);
    EXPECT_EQ(+(WorkingParam.ImageComposition), 6);
    EXPECT_EQ(+(WorkingParam.ColorReduce), 8);
}

// The DIB block as bytes.
std::vector<BYTE> DibBytes(const PageDib& page) {
    auto* p = static_cast<const BYTE*>(plat::GlobalLock(page.DibHandle));
    std::vector<BYTE> out(p, p + plat::GlobalSize(page.DibHandle));
    plat::GlobalUnlock(page.DibHandle);
    return out;
}
// Copies the bytes instead of casting the pointer, so the offset need not be aligned for a DWORD.
DWORD U32(const std::vector<BYTE>& b, size_t at) {
    DWORD v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

TEST_F(Bound, PageDibHeadersAndPalettes) {
    WorkingParam.XResolution = WorkingParam.YResolution = 300;
    struct Case {
        WORD readBits, composition;
        // Line and palette are in bytes. A 1-bit line of 2480 pixels takes 310 bytes and is padded
        // to 312; a palette has 4 bytes per colour, so 2 colours take 8 and 256 take 1024.
        DWORD width, height, line, palette, clrUsed;
    };
    const Case cases[] = {
        {1, 0, 2480, 3508, 312, 8, 2},
        {8, 2, 100, 10, 100, 1024, 256},
        {24, 5, 5, 3, 24, 0, 0},
    };
    for (const Case& c : cases) {
        WorkingParam.ImageComposition = c.composition;
        PageDib page;
        page.PackedColor = 0;
        // The depth has to be set first: AllocPageDib is given only the pixel size and takes the
        // depth from the page.
        ASSERT_EQ(SetPageBitDepth(c.readBits, 1, page), 0);
        ASSERT_EQ(AllocPageDib(page, c.width, c.height, -1), 0);
        const std::vector<BYTE> dib = DibBytes(page);
        // The block must have room for one line more than the image, after the 40-byte header and
        // the palette.
        EXPECT_GE(dib.size(), (c.height + 1) * c.line + c.palette + 40);
        EXPECT_EQ(U32(dib, 0), 40u);
        EXPECT_EQ(U32(dib, 4), c.width);
        EXPECT_EQ(U32(dib, 8), c.height);
        EXPECT_EQ(U32(dib, 20), c.height * c.line);
        // The resolution is in pixels per meter: 300 / 0.0254 is 11811 when cut to a whole number.
        EXPECT_EQ(U32(dib, 24), 11811u);
        EXPECT_EQ(U32(dib, 32), c.clrUsed) << c.readBits;
        auto* fh = static_cast<const BYTE*>(plat::GlobalLock(page.FileHeaderHandle));
        EXPECT_EQ(fh[0], 'B');
        DWORD size, off;
        std::memcpy(&size, fh + 2, 4);
        std::memcpy(&off, fh + 10, 4);
        plat::GlobalUnlock(page.FileHeaderHandle);
        // The pixels start after the 14-byte file header, the 40-byte info header and the palette,
        // so at 62 for the 1-bit page.
        EXPECT_EQ(off, c.palette + 54) << c.readBits;
        EXPECT_EQ(size, c.line * c.height + c.palette + 54);
        // A DIB with positive height stores its bottom row first, so the cursor starts at the last
        // row, 3507 for 3508 lines.
        EXPECT_EQ(page.LineCursor, static_cast<LONG>(c.height) - 1);
        if (c.readBits == 1) {  // zero pixel white by default (flavour 0 is chocolate: 0 black)
            // Byte 40 begins palette entry 0 and byte 44 entry 1, so here a 0 pixel is black and a
            // 1 pixel is white.
            EXPECT_EQ(dib[40], 0);
            EXPECT_EQ(dib[44], 255);
        }
        if (c.readBits == 8) {
            // The 8-bit palette is a gray ramp in which each entry's level equals its index.
            EXPECT_EQ(dib[40 + 4 * 200], 200);
        }
        EXPECT_EQ(GetDibPaletteSize(dib.data()), c.clrUsed != 0 ? c.clrUsed * 4 : (c.readBits == 24 ? 0 : c.palette));
        // Each page owns two memory blocks, one for the DIB and one for the file header, and the
        // test has to free both.
        plat::GlobalFree(page.DibHandle);
        plat::GlobalFree(page.FileHeaderHandle);
    }
    PageDib bad;
    // Depths of 0 and 25 are refused with 1; success is 0.
    EXPECT_EQ(SetPageBitDepth(25, 1, bad), 1);
    EXPECT_EQ(SetPageBitDepth(0, 1, bad), 1);
}

}  // namespace
