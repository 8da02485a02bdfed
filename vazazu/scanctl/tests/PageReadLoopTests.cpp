// The native page loop row by row: the page data comes from a double of
// SC_ReadImage that hands out generated rows in the strips asked for, so
// that the strip sizes, empty reads and early ends are the test's choice.
// Against the real library and the simulated scanner, a read without a
// started sheet is the device's refusal, never a page.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/transfer/PageDib.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The code of a read the device refuses for want of a sheet: the library's
// "field rejected" of an ILLEGAL REQUEST.
constexpr WORD kExpectedRefusal = 295;

// The page the double delivers: row r holds the byte r + 1 (r from 0).
struct FakePage {
    DWORD stride = 0;
    DWORD rows = 0;
    DWORD sent = 0;
    DWORD endAfter = 0xFFFFFFFF;  // rows after which the page ends with 8
    int emptyReads = 0;           // strips answered with no data
    int calls = 0;
};
FakePage g_page;

WORD FakeReadImage(void*, DWORD length, void* buffer, DWORD* delivered, int*) {
    ++g_page.calls;
    *delivered = 0;
    if (g_page.emptyReads > 0) {
        --g_page.emptyReads;
        return 0;
    }
    DWORD n = length / g_page.stride;
    const DWORD limit = g_page.endAfter < g_page.rows ? g_page.endAfter : g_page.rows;
    if (g_page.sent + n > limit) n = limit - g_page.sent;
    for (DWORD i = 0; i < n; ++i)
        std::memset(static_cast<BYTE*>(buffer) + i * g_page.stride, static_cast<int>(g_page.sent + i + 1), g_page.stride);
    g_page.sent += n;
    *delivered = n * g_page.stride;
    return g_page.sent >= limit ? 8 : 0;
}

class PageReadLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        ScanState() = {};
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    }
    void TearDown() override {
        if (DeviceHandle == &fake_) DeviceHandle = nullptr;
        ScEntryTable[kEntry_SC_ReadImage].proc = nullptr;
        if (page_.DibHandle) plat::GlobalFree(page_.DibHandle);
        if (page_.FileHeaderHandle) plat::GlobalFree(page_.FileHeaderHandle);
        page_ = {};
    }
    // A page of width x height at 100 dpi in the image mode.
    void Page(WORD composition, DWORD width, DWORD height) {
        WorkingParam = {};
        WorkingParam.ImageComposition = composition;
        WorkingParam.XResolution = WorkingParam.YResolution = 100;
        WorkingParam.RegionWidth = width * 120;
        WorkingParam.RegionLength = height * 120;
        FrontSideStore.param = WorkingParam;
        // The read-pixel record the page is read by, as the sheet's
        // preparation leaves it.
        SetReadPixelInfo(FrontSideStore.param, nullptr, FrontSideStore.ex);
        DeviceHandle = &fake_;
        ScEntryTable[kEntry_SC_ReadImage].proc = reinterpret_cast<EntryProc>(&FakeReadImage);
    }
    const BYTE* Row(DWORD r) {
        const BYTE* dib = static_cast<const BYTE*>(plat::GlobalLock(page_.DibHandle));
        plat::GlobalUnlock(page_.DibHandle);
        WORD bits = 0;
        std::memcpy(&bits, dib + 14, 2);
        LONG width = 0;
        std::memcpy(&width, dib + 4, 4);
        const DWORD palette = bits == 24 ? GetPaletteBytes() : (4u << bits);
        return dib + 40 + palette + r * PageRowStride(static_cast<DWORD>(width), bits, false);
    }
    int fake_ = 0;
    PageDib page_;
};

// The page is read to its end before its rows are handed over (its size
// known first) when the model's option-5 processing is in use: the model's
// option bits 0x78 and the front side's compression at transfer 6, both.
TEST_F(PageReadLoopTest, Option5ProcessingReadsThePageFirst) {
    struct Case {
        WORD optionBits;
        BYTE compressAtXfer;
        bool first;
    } const cases[] = {{0, 0, false}, {0x08, 0, false}, {0, 6, false}, {0x08, 6, true},
                       {0x40, 6, true}, {0x08, 5, false}, {0x01, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.optionBits) + " " + std::to_string(c.compressAtXfer));
        Page(2, 50, 40);
        CurrentModelRecord.CompressionCaps = c.optionBits;
        FrontSideStore.ex.CompressAtXfer = c.compressAtXfer;
        EXPECT_EQ(IsOption5ProcessingUsed(), c.first);
        EXPECT_EQ(PageSizeNeededFirst(), c.first);
    }
    CurrentModelRecord.CompressionCaps = 0;
    FrontSideStore.ex.CompressAtXfer = 0;
}

TEST_F(PageReadLoopTest, RowsArriveBottomUpForEachDepth) {
    struct Case {
        WORD composition;
        WORD bits;
        DWORD width;
        DWORD stride;
    } cases[] = {{0, 1, 100, 16}, {2, 8, 101, 104}, {5, 24, 37, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Page(c.composition, c.width, 100);
        ASSERT_EQ(PageRowStride(c.width, c.bits, false), c.stride);
        g_page = {};
        g_page.stride = c.stride;
        g_page.rows = 100;
        EXPECT_EQ(ReadPageLoop(page_), 8);  // the device ends the page with its last strip
        EXPECT_EQ(PageRead().pageComplete, 1u);
        EXPECT_EQ(g_page.calls, 2);  // 64 rows, then 36
        EXPECT_EQ(page_.BitCount, c.bits);
        EXPECT_EQ(Row(99)[0], 1);  // the first row read is the last DIB row
        EXPECT_EQ(Row(0)[c.stride - 1], 100);
        EXPECT_EQ(page_.LockedDib, nullptr);
        TearDown();
    }
}

TEST_F(PageReadLoopTest, EarlyEndFillsTheRestAndEmptyReadsEndThePage) {
    Page(2, 64, 50);
    g_page = {};
    g_page.stride = 64;
    g_page.rows = 50;
    g_page.endAfter = 20;
    EXPECT_EQ(ReadPageLoop(page_), 8);
    EXPECT_EQ(Row(49)[0], 1);
    EXPECT_EQ(Row(30)[0], 20);
    EXPECT_EQ(Row(29)[0], 255);  // undelivered rows are white
    EXPECT_EQ(Row(0)[63], 255);
    TearDown();

    Page(2, 64, 50);
    g_page = {};
    g_page.stride = 64;
    g_page.rows = 50;
    g_page.emptyReads = 11;
    plat::ClearShownMessageBoxes();
    FrontSideStore.param.OutErrorMsg = 1;
    EXPECT_EQ(ReadPageLoop(page_), 293);  // ten empty strips are tolerated
    EXPECT_EQ(g_page.calls, 11);
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text.rfind(GetStatusText(293), 0), 0u);  // with the sense data
}

TEST_F(PageReadLoopTest, CancelBeforeAStripEndsThePage) {
    // A feeder model: the rows the device still holds are read and dropped.
    Page(0, 64, 10);
    g_page = {};
    g_page.stride = 8;
    g_page.rows = 10;
    ScanState().CancelFlag = 1;
    EXPECT_EQ(ReadPageLoop(page_), 0xFFFF);
    EXPECT_EQ(g_page.sent, 10u);
    TearDown();

    // A family that keeps its data: nothing more is read.
    Page(0, 64, 10);
    CurrentModelRecord.FamilyCode = 13;
    g_page = {};
    g_page.stride = 8;
    g_page.rows = 10;
    EXPECT_EQ(ReadPageLoop(page_), 0xFFFF);
    EXPECT_EQ(g_page.calls, 0);
    ScanState().CancelFlag = 0;
}

TEST_F(PageReadLoopTest, RealLibraryRefusesAReadWithoutASheet) {
    ScannerInfo = {0, 0, 0, 1};
    SelectedModelId = 0;
    SelectedDevice[0] = {};
    SelectedDevice[0].modelId = 0;
    SelectedDevice[1] = {};
    SelectedDevice[1].modelId = 0xFFFF;
    const std::string savedHelp = ScanctlModule().helpPath;
    ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
    ASSERT_EQ(BindSupportDll(), 1);
    ASSERT_EQ(OpenScannerDevice(), 0);
    ASSERT_NE(DeviceHandle, nullptr);
    WorkingParam = {};
    WorkingParam.XResolution = WorkingParam.YResolution = 100;
    WorkingParam.RegionWidth = 12000;
    WorkingParam.RegionLength = 12000;
    FrontSideStore.param = WorkingParam;
    plat::ClearShownMessageBoxes();
    FrontSideStore.param.OutErrorMsg = 1;
    const WORD r = ReadPageLoop(page_);
    // The device answers the read with a sequence error: the library's
    // refusal, and the page is not complete. Without a page reader the loop
    // leaves the report to its caller.
    EXPECT_EQ(r, kExpectedRefusal) << PageRead().totalRows << " stride " << PageRead().stride;
    EXPECT_EQ(PageRead().pageComplete, 0u);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    supportlib::SC_Terminate(DeviceHandle);
    DeviceHandle = nullptr;
    UnbindSupportDll();
    ScanctlModule().helpPath = savedHelp;
}

}  // namespace
