// Pending transfers, transfer setup, image information and memory transfer
// driven through scanctl's DS_Entry with the real support library and the
// simulated scanner.
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/CarrierSheetBuffers.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/ProcessingMode.h"
#include "vazazu/scanctl/transfer/TransferSession.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "source/core/CustomVocabulary.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace scanctltest;

// The source driven in this process through its entry, as twsource drives it.
class TransferTest : public ScanctlSession {
protected:
    void SetUp() override {
        closeRequests = 0;
        eventNotices = 0;
        ASSERT_TRUE(OpenSession(77, &TransferTest::Notice));
        // A small grey page from the feeder: 4 x 3 inches at 100 dpi.
        WorkingParam.PaperSupply = 0;
        WorkingParam.XResolution = WorkingParam.YResolution = 100;
        WorkingParam.ImageComposition = 2;
        WorkingParam.RegionLeft = WorkingParam.RegionTop = 0;
        WorkingParam.RegionWidth = 4 * 12000;
        WorkingParam.RegionLength = 3 * 12000;
    }
    void TearDown() override {
        CloseSession();
    }
    TW_UINT16 Enable() {
        TW_USERINTERFACE ui{0, 0, nullptr};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }
    // The page and frame numbers DAT_IMAGELAYOUT reports.
    std::pair<TW_UINT32, TW_UINT32> LayoutFrame() {
        TW_IMAGELAYOUT layout{};
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
        return {layout.PageNumber, layout.FrameNumber};
    }
    // Starts the device's scan of the next sheet for the window that the
    // source's image information describes, as the sheet start does.
    void StartSheetFor(const TW_IMAGEINFO& info) {
        // The read-pixel record is prepared before the sheet starts.
        PrepareReadInfo(1);
        BYTE front[2 * 138] = {}, back[2 * 138] = {};
        FillWindowRecords(info, front, back, sizeof front);
        // Both sides read from the feeder.
        const DWORD feeder = 1;
        std::memcpy(front + 134, &feeder, 4);
        std::memcpy(back + 134, &feeder, 4);
        supportlib::SC_SetReadPixelType(DeviceHandle, info.BitsPerPixel == 24 ? 2 : info.BitsPerPixel == 8 ? 1 : 0);
        ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
        ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, 0, front, back, 0), 0);
        ASSERT_EQ(supportlib::SC_BeginScan(DeviceHandle, 0, 0, 0), 0);
        TransferPhase = 4;
    }

    // Transfers one page by memory strips of `bufferBytes`; the final result.
    TW_UINT16 TransferPage(DWORD bufferBytes, std::vector<BYTE>& page, TW_UINT32& rowBytes, int& strips) {
        std::vector<BYTE> buffer(bufferBytes);
        TW_UINT16 rc = TWRC_SUCCESS;
        strips = 0;
        for (int guard = 0; guard < 100000 && rc == TWRC_SUCCESS; ++guard) {
            TW_IMAGEMEMXFER x{};
            x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, bufferBytes, buffer.data()};
            rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            // The record is packed: its fields are copied before they are compared.
            const TW_UINT32 y = x.YOffset, perRow = x.BytesPerRow, rows = x.Rows, written = x.BytesWritten;
            EXPECT_EQ(size_t(y) * perRow, page.size());
            EXPECT_EQ(written, rows * perRow);
            rowBytes = perRow;
            page.insert(page.end(), buffer.begin(), buffer.begin() + written);
            ++strips;
        }
        return rc;
    }

    // Transfers one page as a DIB; its rows top row first, its size and
    // bit count from the DIB's own header. The result.
    struct Dib {
        int32_t width = 0, height = 0;
        uint16_t bits = 0;
        DWORD stride = 0;
        std::vector<BYTE> rows;
    };
    TW_UINT16 TransferDib(Dib& out) {
        void* handle = nullptr;
        const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (rc != TWRC_XFERDONE) {
            EXPECT_EQ(handle, nullptr);
            return rc;
        }
        const auto* dib = static_cast<const BYTE*>(plat::GlobalLock(handle));
        uint32_t headerSize = 0, used = 0;
        std::memcpy(&headerSize, dib, 4);
        std::memcpy(&out.width, dib + 4, 4);
        std::memcpy(&out.height, dib + 8, 4);
        std::memcpy(&out.bits, dib + 14, 2);
        std::memcpy(&used, dib + 32, 4);
        out.stride = (static_cast<DWORD>(out.width) * out.bits + 31) / 32 * 4;
        const DWORD colours = out.bits <= 8 ? (used ? used : 1u << out.bits) : 0;
        const BYTE* bits = dib + headerSize + colours * 4;
        out.rows.clear();
        for (int32_t row = out.height - 1; row >= 0; --row)
            out.rows.insert(out.rows.end(), bits + size_t(row) * out.stride, bits + size_t(row + 1) * out.stride);
        plat::GlobalUnlock(handle);
        plat::GlobalFree(handle);
        return rc;
    }

    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
        if (msg == MSG_CLOSEDSREQ) ++closeRequests;
        if (msg == MSG_DEVICEEVENT) ++eventNotices;
        return TWRC_SUCCESS;
    }
    static inline int closeRequests = 0;
    static inline int eventNotices = 0;

};

// A page held whole (here a memory transfer from the feeder that may be
// read again, which the reader reads in processing mode) lies in a named
// mapping that the double-feed window can open by the buffer's name; with
// CropBoundaryMode on, a black-and-white page reports its detected size and
// a grey one none; the end of the batch frees the reader and its mapping.
TEST_F(TransferTest, PageBufferSharedByNameAndFreedWithTheBatch) {
    for (const WORD composition : {WORD(0), WORD(2)}) {
        SCOPED_TRACE(composition);
        WorkingParam.ImageComposition = composition;
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS);
        ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
        const WORD savedMechanism = TransferMechanism;
        TransferMechanism = TWSX_MEMORY;
        MemoryXferRetry = 1;
        SourceOptions().CropBoundaryMode = 1;
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        StartSheetFor(info);
        ASSERT_FALSE(HasFatalFailure());

        // The first strip: one row.
        const DWORD row = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
        std::vector<BYTE> strip(row);
        TW_IMAGEMEMXFER x{};
        x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, row, strip.data()};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_SUCCESS) << Condition();
        const CImageReader* reader = ImageReader();
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(reader->PageBuffer, nullptr);
        const std::string name = reader->PageBuffer->MappingName;
        EXPECT_EQ(name.rfind("mfui_F_", 0), 0u) << name;
        void* shared = plat::OpenFileMapping(plat::FILE_MAP_READ, 0, name.c_str());
        ASSERT_NE(shared, nullptr);
        void* view = plat::MapViewOfFile(shared, plat::FILE_MAP_READ, 0, 0, reader->LineBytes);
        ASSERT_NE(view, nullptr);
        const DWORD firstRow = std::min<DWORD>(reader->LineBytes, row);
        EXPECT_EQ(std::memcmp(view, strip.data(), firstRow), 0);
        plat::UnmapViewOfFile(view);
        plat::CloseHandle(shared);
        EXPECT_EQ(reader->ReportedWidth, composition == 0 ? reader->DetectedWidth : 0);
        EXPECT_EQ(reader->ReportedLength, composition == 0 ? reader->DetectedLength : 0);

        std::vector<BYTE> rest(strip);  // the rows so far: the strips go on from there
        TW_UINT32 rowBytes = 0;
        int strips = 0;
        ASSERT_EQ(TransferPage(row * 16, rest, rowBytes, strips), TWRC_XFERDONE) << Condition();
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        EXPECT_EQ(ImageReader(), nullptr);
        EXPECT_EQ(plat::OpenFileMapping(plat::FILE_MAP_READ, 0, name.c_str()), nullptr);
        SourceOptions().CropBoundaryMode = 0;
        MemoryXferRetry = 0;
        TransferMechanism = savedMechanism;
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

TEST_F(TransferTest, SetupMemXferSizesFitTheDeviceReadBlock) {
    TW_SETUPMEMXFER s{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &s), TWRC_SUCCESS) << Condition();
    EXPECT_GT(s.MinBufSize, 0u);
    EXPECT_LE(s.MinBufSize, s.Preferred);
    EXPECT_LE(s.Preferred, s.MaxBufSize);
    TW_SETUPMEMXFER d{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GETDEFAULT, &d), TWRC_SUCCESS);
    EXPECT_EQ(d.MaxBufSize, s.MaxBufSize);
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, &s), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

TEST_F(TransferTest, SetupFileXferValidatesNameAndFormat) {
    TW_SETUPFILEXFER f{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &f), TWRC_SUCCESS);
    EXPECT_STREQ(f.FileName, "TWAIN.TMP");
    EXPECT_EQ(f.Format, TWFF_BMP);

    const std::string dir = plat::test::MakeTempDir("setupfile");
    const std::string good = plat::JoinPath(dir, "page.bmp");
    TW_SETUPFILEXFER set{};
    std::strcpy(set.FileName, good.c_str());
    set.Format = TWFF_BMP;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &set), TWRC_SUCCESS) << Condition();
    TW_SETUPFILEXFER got{};
    Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &got);
    EXPECT_EQ(std::string(got.FileName), good);

    struct Case {
        const char* name;
        TW_UINT16 format;
        const char* keptName;  // null: the good name stays
        TW_UINT16 keptFormat;
    };
    const std::string unwritable = plat::JoinPath(dir, "no/such/dir/page.bmp");
    const Case cases[] = {
        {good.c_str(), TWFF_PICT, "TWAIN.TMP", TWFF_BMP},  // unknown format: the defaults
        {"", TWFF_BMP, "TWAIN.TMP", TWFF_BMP},             // empty name: the defaults
        {unwritable.c_str(), TWFF_BMP, "TWAIN.TMP", TWFF_BMP},
    };
    for (const Case& c : cases) {
        TW_SETUPFILEXFER bad{};
        std::strcpy(bad.FileName, c.name);
        bad.Format = c.format;
        EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &bad), TWRC_FAILURE) << c.name;
        EXPECT_EQ(Condition(), TWCC_BADVALUE);
        Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &got);
        EXPECT_STREQ(got.FileName, c.keptName) << c.name;
        EXPECT_EQ(got.Format, c.keptFormat);
    }
}

TEST_F(TransferTest, TransfersAndPendingCountsOutsideABatch) {
    TW_IMAGEMEMXFER x{};
    std::vector<BYTE> buffer(4096);
    x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, 4096, buffer.data()};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_FAILURE);  // state 4
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    TW_UINT16 rc = 0;
    EXPECT_EQ(Pending(MSG_ENDXFER, &rc).Count, 0);
    EXPECT_EQ(rc, TWRC_SUCCESS);
    Pending(0x0999, &rc);
    EXPECT_EQ(rc, TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);

    // Enabled: MSG_RESET ends the batch before any page and returns to state 5.
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(DsState, 6);
    EXPECT_EQ(Pending(MSG_RESET, &rc).Count, 0);
    EXPECT_EQ(rc, TWRC_SUCCESS);
    EXPECT_EQ(DsState, 5);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

TEST_F(TransferTest, ImageInfoLayoutAndPaletteDescribeTheNextPage) {
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Condition();
    EXPECT_GT(info.ImageWidth, 0);
    EXPECT_GT(info.ImageLength, 0);
    EXPECT_GT(info.XResolution.Whole, 0);
    EXPECT_EQ(info.SamplesPerPixel, info.BitsPerPixel == 24 ? 3 : 1);

    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    EXPECT_EQ(layout.DocumentNumber, 1u);
    EXPECT_EQ(layout.PageNumber, 1u);
    EXPECT_EQ(layout.FrameNumber, 1u);
    // The frame is the page's area: width in inches × resolution = pixels.
    const double inches = layout.Frame.Right.Whole - layout.Frame.Left.Whole +
                          (layout.Frame.Right.Frac - layout.Frame.Left.Frac) / 65536.0;
    EXPECT_NEAR(inches * info.XResolution.Whole, info.ImageWidth, 2.0);

    TW_PALETTE8 palette{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
    EXPECT_EQ(palette.NumColors, 256);
    EXPECT_EQ(palette.PaletteType, TWPA_RGB);
    // A 3-3-2 colour cube: 0b101'011'10 is red 5, green 3, blue 2.
    EXPECT_EQ(palette.Colors[0xAE].Channel1, 5 * 255 / 7);
    EXPECT_EQ(palette.Colors[0xAE].Channel2, 3 * 255 / 7);
    EXPECT_EQ(palette.Colors[0xAE].Channel3, 170);
}

// The application sets the scan frame in inches: a frame below one inch is
// refused and changes nothing; a fitting one becomes the page's size.
TEST_F(TransferTest, ImageLayoutSetsTheScanFrame) {
    auto fix = [](double v) {
        const int32_t n = static_cast<int32_t>(v * 65536.0 + 0.5);
        return TW_FIX32{static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF)};
    };
    TW_IMAGELAYOUT layout{};
    layout.Frame = TW_FRAME{fix(0), fix(0), fix(0.5), fix(3)};
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    layout.Frame = TW_FRAME{fix(1), fix(0.5), fix(3), fix(2.5)};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS) << Condition();
    TW_IMAGELAYOUT got{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &got), TWRC_SUCCESS);
    const TW_INT16 left = got.Frame.Left.Whole, right = got.Frame.Right.Whole, bottom = got.Frame.Bottom.Whole;
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 3);
    EXPECT_EQ(bottom, 2);
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 2 * 100);
    EXPECT_EQ(info.ImageLength, 2 * 100);
}

// MSG_RESET answers the frame in force before it, with every number 1, and
// puts the A4 area back; the next page is scanned over it.
TEST_F(TransferTest, ImageLayoutResetAnswersTheOldFrameAndPutsA4Back) {
    auto fix = [](double v) {
        const int32_t n = static_cast<int32_t>(v * 65536.0 + 0.5);
        return TW_FIX32{static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF)};
    };
    TW_IMAGELAYOUT layout{};
    layout.Frame = TW_FRAME{fix(1), fix(0.5), fix(3), fix(2.5)};
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 7;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS) << Condition();
    TW_IMAGELAYOUT reset{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &reset), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(reset.Frame.Left.Whole, 1);
    EXPECT_EQ(reset.Frame.Right.Whole, 3);
    EXPECT_EQ(reset.Frame.Bottom.Whole, 2);
    EXPECT_EQ(reset.DocumentNumber, 1u);
    EXPECT_EQ(reset.PageNumber, 1u);
    EXPECT_EQ(reset.FrameNumber, 1u);
    TW_IMAGELAYOUT got{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &got), TWRC_SUCCESS);
    const double width = got.Frame.Right.Whole + got.Frame.Right.Frac / 65536.0 -
                         (got.Frame.Left.Whole + got.Frame.Left.Frac / 65536.0);
    const double length = got.Frame.Bottom.Whole + got.Frame.Bottom.Frac / 65536.0 -
                          (got.Frame.Top.Whole + got.Frame.Top.Frac / 65536.0);
    EXPECT_NEAR(width, 210 / 25.4, 0.02);
    EXPECT_NEAR(length, 297 / 25.4, 0.02);
    EXPECT_EQ(got.DocumentNumber, 1u);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
}

// A buffer that cannot take a strip is refused before the page starts; the
// page then goes out whole to a fitting buffer.
TEST_F(TransferTest, StripBufferThatCannotTakeARowIsRefused) {
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    TW_IMAGEINFO info{};
    Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    const DWORD row = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
    ASSERT_GT(row, 1u);
    std::vector<BYTE> buffer(row);
    plat::HGLOBAL shortBlock = plat::GlobalAlloc(plat::GHND, 16);
    const struct {
        const char* what;
        TW_MEMORY memory;
    } bad[] = {
        {"shorter than a row", {TWMF_APPOWNS | TWMF_POINTER, row - 1, buffer.data()}},
        {"no memory", {TWMF_APPOWNS | TWMF_POINTER, row, nullptr}},
        {"no kind", {TWMF_APPOWNS, row, buffer.data()}},
        {"handle block shorter than its length", {TWMF_APPOWNS | TWMF_HANDLE, row, shortBlock}},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        TW_IMAGEMEMXFER x{};
        x.Memory = b.memory;
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_BADVALUE);
        EXPECT_EQ(DsState, 6);  // nothing was started; the batch goes on
    }
    plat::GlobalFree(shortBlock);
    StartSheetFor(info);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<BYTE> page;
    TW_UINT32 rowBytes = 0;
    int strips = 0;
    ASSERT_EQ(TransferPage(row * 50, page, rowBytes, strips), TWRC_XFERDONE) << Condition();
    EXPECT_EQ(page.size(), static_cast<size_t>(info.ImageLength) * row);
}

TEST(TransferRowBytes, PaddedRowsPerDepth) {
    struct Case {
        LONG width;
        int bits;
        DWORD bytes;
    } const cases[] = {{5, 24, 24}, {4, 24, 12}, {33, 1, 8}, {32, 1, 4}, {5, 8, 8}, {9, 4, 8}, {0, 8, 0}};
    for (const Case& c : cases) EXPECT_EQ(PaddedRowBytes(c.width, c.bits), c.bytes) << c.width << "x" << c.bits;
}

// Page records are sized from the current page's image information, and
// the list hands out its pages in order with a -1 entry as no page.
TEST(TransferPageList, RecordsAndTheList) {
    CurrentImageInfo() = TW_IMAGEINFO{};
    CurrentImageInfo().ImageWidth = 5;
    CurrentImageInfo().ImageLength = 3;
    CurrentImageInfo().BitsPerPixel = 24;
    PageRecord* unsized = NewPageRecord(0, 0, PageImageBytes());
    EXPECT_EQ(unsized->bufferSize, 0u);
    EXPECT_EQ(unsized->status, 0xFFFF);
    PageRecord* sized = NewPageRecord(64, 1, PageImageBytes());  // 3 rows of 24 bytes: 72, rounded to 128, two sides
    EXPECT_EQ(sized->bufferSize, 256u);
    EXPECT_EQ(AllocPageBuffer(0, sized, 0), 0);
    ASSERT_NE(sized->imageBuffer, nullptr);

    PageListAppend(kNoPageEntry);
    PageListAppend(sized);
    PageListAppend(unsized);
    EXPECT_EQ(PageListTake(), nullptr);  // the -1 entry
    EXPECT_FALSE(PageListDrained());
    EXPECT_EQ(PageListTake(), sized);
    EXPECT_EQ(WaitForNextPage(5), unsized);
    EXPECT_TRUE(PageListDrained());
    EXPECT_EQ(WaitForNextPage(5), nullptr);  // nothing comes: the wait ends at its bound
    FreePageRecord(sized);
    SetCurrentPage(unsized);
    FreeCurrentPage();
    EXPECT_EQ(CurrentPage(), nullptr);
    CurrentImageInfo() = TW_IMAGEINFO{};

    // A slot's record is sized from the slot's own window: 2 x 1 inches at
    // 100 dpi in grey, 200 bytes a row (doubled for two sides).
    ImageSlotParam slot{};
    ImageSlotParamEx slotEx{};
    slot.ImageComposition = 2;
    slot.XResolution = slot.YResolution = 100;
    slot.RegionWidth = 2 * 12000;
    slot.RegionLength = 12000;
    EXPECT_EQ(PageImageBytes(slot, slotEx), 200u * 100u);
    PageRecord* both = NewSlotPageRecord(slot, slotEx, 1);
    EXPECT_EQ(both->bufferSize, 2u * 200u * 100u);
    FreePageRecord(both);
    slot.RegionWidth = 0;  // no window: nothing to hold
    EXPECT_EQ(PageImageBytes(slot, slotEx), 0u);

    // Without a page list there is nothing to wait for.
    DestroyPageList();
    EXPECT_EQ(WaitCacheEvent(), 1);
}

// One sheet of the hopper through memory strips: every row of the page
// arrives once, in order, and the batch ends with Count 0.
TEST_F(TransferTest, OnePageByMemoryStrips) {
  for (const WORD composition : {WORD(2), WORD(5), WORD(0)}) {
    SCOPED_TRACE(composition);
    WorkingParam.ImageComposition = composition;
    closeRequests = 0;
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    TW_IMAGEINFO before{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &before), TWRC_SUCCESS);
    StartSheetFor(before);
    ASSERT_FALSE(HasFatalFailure());

    std::vector<BYTE> page;
    TW_UINT32 rowBytes = 0;
    int strips = 0;
    const DWORD row = PaddedRowBytes(before.ImageWidth, before.BitsPerPixel);
    ASSERT_EQ(TransferPage(row * 37, page, rowBytes, strips), TWRC_XFERDONE) << Condition();
    TW_IMAGEINFO after{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &after), TWRC_SUCCESS);
    EXPECT_EQ(after.ImageWidth, before.ImageWidth);
    EXPECT_EQ(after.ImageLength, before.ImageLength);
    EXPECT_EQ(rowBytes, PaddedRowBytes(after.ImageWidth, after.BitsPerPixel));
    EXPECT_EQ(page.size(), static_cast<size_t>(after.ImageLength) * rowBytes);
    EXPECT_EQ(strips, (after.ImageLength + 36) / 37);

    // The extended information of the page; an id the source does not
    // know is answered per entry and does not fail the call.
    const TW_UINT16 ids[] = {TWEI_PAGENUMBER, TWEI_PAGESIDE, TWEI_CAMERA, TWEI_BARCODECOUNT, 0x8001};
    std::vector<BYTE> block(sizeof(TW_EXTIMAGEINFO) + (std::size(ids) - 1) * sizeof(TW_INFO));
    auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(block.data());
    ext->NumInfos = std::size(ids);
    for (size_t i = 0; i < std::size(ids); ++i) ext->Info[i].InfoID = ids[i];
    ASSERT_EQ(Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext), TWRC_SUCCESS);
    // The entries are packed: their fields are copied before they are compared.
    TW_UINT16 code[std::size(ids)];
    TW_UINTPTR item[std::size(ids)];
    for (size_t i = 0; i < std::size(ids); ++i) {
        code[i] = ext->Info[i].ReturnCode;
        item[i] = ext->Info[i].Item;
    }
    EXPECT_EQ(code[0], TWRC_SUCCESS);
    TW_IMAGELAYOUT layout{};
    Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout);
    const TW_UINT32 pageNumber = layout.PageNumber;
    EXPECT_EQ(item[0], pageNumber);
    EXPECT_EQ(item[1], 1u);  // the front
    ASSERT_EQ(code[2], TWRC_SUCCESS);
    void* cameraHandle = reinterpret_cast<void*>(item[2]);
    EXPECT_STREQ(static_cast<const char*>(plat::GlobalLock(cameraHandle)),
                 composition == 5   ? "/Camera_Color_Front"
                 : composition == 2 ? "/Camera_Grayscale_Front"
                                    : "/Camera_Bitonal_Front");
    plat::GlobalUnlock(cameraHandle);
    plat::GlobalFree(cameraHandle);
    EXPECT_EQ(code[3], TWRC_INFONOTSUPPORTED);
    EXPECT_EQ(code[4], TWRC_SUCCESS);

    TW_UINT16 rc = 0;
    EXPECT_EQ(Pending(MSG_ENDXFER, &rc).Count, 0);
    EXPECT_EQ(rc, TWRC_SUCCESS);
    EXPECT_EQ(DsState, 5);
    EXPECT_EQ(closeRequests, 0);
    TW_USERINTERFACE off{};
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
  }
}

// The application cancels the read in the middle of a page: the page is
// not handed over as complete and the batch ends with Count 0.
TEST_F(TransferTest, CancelInTheMiddleOfAPage) {
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    TW_IMAGEINFO before{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &before), TWRC_SUCCESS);
    StartSheetFor(before);
    ASSERT_FALSE(HasFatalFailure());
    const DWORD row = PaddedRowBytes(before.ImageWidth, before.BitsPerPixel);
    std::vector<BYTE> buffer(row * 10);
    TW_IMAGEMEMXFER x{};
    x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, row * 10, buffer.data()};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(Call(DG_CONTROL, 0x8013, MSG_SET, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_CANCEL);
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
    TW_UINT16 rc = 0;
    EXPECT_EQ(Pending(MSG_ENDXFER, &rc).Count, 0);
    EXPECT_EQ(rc, TWRC_SUCCESS);
    EXPECT_EQ(DsState, 5);
    EXPECT_EQ(Call(DG_CONTROL, 0x8013, MSG_SET, nullptr), TWRC_FAILURE);  // no transfer to cancel
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

// The application asks for paper-jam events only: jams reported by the
// device-error report are queued with the scanner's name and fetched oldest
// first; double feeds are not queued; a full queue drops the newest.
TEST_F(TransferTest, JamsAreQueuedAsDeviceEvents) {
    // The test model answers CAP_DEVICEEVENT as unsupported, so the list
    // {13} is recorded as accepting it records it.
    CapabilityValues().DeviceEvent = 1;
    CapabilityValues().PaperJamEvent = 0;
    TW_DEVICEEVENT event{};
    ShowDeviceError(10, nullptr, 0, 0, 0);  // a double feed: not asked for
    EXPECT_EQ(eventNotices, 0);
    EXPECT_EQ(Call(DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, &event), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);

    ShowDeviceError(271, nullptr, 0, 0, 0);
    EXPECT_EQ(eventNotices, 1);
    ASSERT_EQ(Call(DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, &event), TWRC_SUCCESS);
    EXPECT_EQ(event.Event, 13u);
    EXPECT_STREQ(event.DeviceName, "SIMSCAN DX100");  // the scanner's own product name
    EXPECT_EQ(Call(DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, &event), TWRC_FAILURE);

    for (int i = 0; i < 11; ++i) ShowDeviceError(i % 2 ? 342 : 271, nullptr, 0, 0, 0);
    EXPECT_EQ(eventNotices, 11);  // the dropped eleventh is not announced
    int fetched = 0;
    while (Call(DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, &event) == TWRC_SUCCESS) ++fetched;
    EXPECT_EQ(fetched, 10);
    CapabilityValues().DeviceEvent = 0;
}

// The extended information of a page read by the device: the measured
// length, the state word and the sheet mark only on models that list them;
// TWEI_DESKEWSTATUS follows the page's lines-truncated flag.
TEST_F(TransferTest, ExtImageInfoOfThePageFollowsTheModelAndTheReader) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    static const DWORD listed[] = {3, 0x80000033, 0x80000034, 0x80000035};
    CurrentModelRecord.ExtendedFunctions = listed;
    TW_IMAGEINFO before{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &before), TWRC_SUCCESS);
    StartSheetFor(before);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<BYTE> page;
    TW_UINT32 rowBytes = 0;
    int strips = 0;
    const DWORD row = PaddedRowBytes(before.ImageWidth, before.BitsPerPixel);
    ASSERT_EQ(TransferPage(row * 64, page, rowBytes, strips), TWRC_XFERDONE) << Condition();
    CImageReader* reader = ImageReader();
    ASSERT_NE(reader, nullptr);

    const TW_UINT16 ids[] = {0x8003, 0x8006, 0x8007, TWEI_DESKEWSTATUS};
    struct Answered {
        TW_UINT16 code[4];
        TW_UINTPTR item[4];
        TW_UINT16 type[4];
    };
    auto ask = [&]() {
        std::vector<BYTE> block(sizeof(TW_EXTIMAGEINFO) + (std::size(ids) - 1) * sizeof(TW_INFO));
        auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(block.data());
        ext->NumInfos = std::size(ids);
        for (size_t i = 0; i < std::size(ids); ++i) ext->Info[i].InfoID = ids[i];
        EXPECT_EQ(Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext), TWRC_SUCCESS);
        Answered a{};
        for (size_t i = 0; i < std::size(ids); ++i) {
            a.code[i] = ext->Info[i].ReturnCode;
            a.item[i] = ext->Info[i].Item;
            a.type[i] = ext->Info[i].ItemType;
        }
        return a;
    };
    // The simulated scanner measures nothing and reports state 0; the
    // page carries no sheet mark; no size detection: no deskew status.
    Answered a = ask();
    EXPECT_EQ(a.code[0], TWRC_SUCCESS);
    EXPECT_EQ(a.item[0], 0u);
    EXPECT_EQ(a.code[1], TWRC_SUCCESS);
    EXPECT_EQ(a.type[1], TWTY_UINT16);
    EXPECT_EQ(a.code[2], TWRC_INFONOTSUPPORTED);
    EXPECT_EQ(a.code[3], TWRC_DATANOTAVAILABLE);

    // Values held by the reader are those reported.
    reader->DetectedValues[4] = 1234;
    reader->DeviceStateWord = 2;
    reader->MarkWord = 1;
    reader->MarkValue = 77;
    // Size-detection kind 4 (border detection from the flatbed of a model
    // with overscan): the device's flags decide.
    CurrentModelRecord.SourceFlags = 1;
    CurrentModelRecord.AutoDetectMask = 0xB;
    const ImageSlotParam savedParam = WorkingParam;
    WorkingParam.BorderDetection = 3;
    reader->DetectionFlags = 1;
    a = ask();
    EXPECT_EQ(a.item[0], 1234u);
    EXPECT_EQ(a.item[1], 2u);
    EXPECT_EQ(a.code[2], TWRC_SUCCESS);
    EXPECT_EQ(a.item[2], 77u);
    EXPECT_EQ(a.code[3], TWRC_SUCCESS);
    EXPECT_EQ(a.item[3], 0u);  // lines truncated: TWDSK_SUCCESS
    reader->DetectionFlags = 0x81;
    EXPECT_EQ(ask().item[3], 2u);  // TWDSK_FAIL
    WorkingParam = savedParam;

    // A model that lists none of them does not support the three.
    CurrentModelRecord.ExtendedFunctions = nullptr;
    a = ask();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.code[i], TWRC_INFONOTSUPPORTED) << i;
    CurrentModelRecord = savedModel;
}

// A page split in two (a model with split output, DivideMode on) is read
// once and handed over as two images: the image information announces each
// half, the second half needs no new sheet, it is the page's second frame,
// and the two halves together are the page the device delivered.
TEST_F(TransferTest, SplitPageByMemoryStripsInTwoHalves) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    CurrentModelRecord.CapabilityWord3 |= 0x1000;
    WorkingParam.DivideMode = 1;
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    ASSERT_EQ(SetTransferCount(2), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    TW_IMAGEINFO half{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &half), TWRC_SUCCESS);
    EXPECT_EQ(half.ImageLength, 3 * 100 / 2);
    TW_IMAGEINFO whole = half;
    whole.ImageLength = 3 * 100;
    StartSheetFor(whole);
    ASSERT_FALSE(HasFatalFailure());
    const DWORD row = PaddedRowBytes(half.ImageWidth, half.BitsPerPixel);

    std::vector<BYTE> first, second;
    TW_UINT32 rowBytes = 0;
    int strips = 0;
    ASSERT_EQ(TransferPage(row * 40, first, rowBytes, strips), TWRC_XFERDONE) << Condition();
    const CImageReader* reader = ImageReader();
    ASSERT_NE(reader, nullptr);
    const DWORD lines = static_cast<DWORD>(reader->DetectedLength);
    const DWORD line = reader->LineBytes;
    ASSERT_GT(lines, 1u);
    // The whole page as the device delivered it, still in the page buffer.
    std::vector<BYTE> device(size_t(lines) * line);
    {
        MappedView view(*reader->PageBuffer, 0, lines * line);
        ASSERT_TRUE(view);
        std::memcpy(device.data(), view.Data(), device.size());
    }
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(static_cast<DWORD>(info.ImageLength), lines / 2);
    EXPECT_EQ(first.size(), size_t(lines / 2) * rowBytes);

    TW_UINT16 rc = 0;
    EXPECT_EQ(Pending(MSG_ENDXFER, &rc).Count, TW_UINT16(0xFFFF));
    EXPECT_EQ(rc, TWRC_SUCCESS);
    EXPECT_EQ(DsState, 6);
    // The layout describes the half handed over: until the second half's
    // transfer the first, then the page's second frame.
    EXPECT_EQ(LayoutFrame(), std::make_pair(TW_UINT32(1), TW_UINT32(1)));
    ASSERT_EQ(TransferPage(row * 40, second, rowBytes, strips), TWRC_XFERDONE) << Condition();
    EXPECT_EQ(LayoutFrame(), std::make_pair(TW_UINT32(1), TW_UINT32(2)));
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(static_cast<DWORD>(info.ImageLength), lines - lines / 2);
    ASSERT_EQ(second.size(), size_t(lines - lines / 2) * rowBytes);
    const DWORD compared = std::min<DWORD>(line, rowBytes);
    for (DWORD y = 0; y < lines; ++y) {
        const BYTE* got = y < lines / 2 ? &first[size_t(y) * rowBytes] : &second[size_t(y - lines / 2) * rowBytes];
        ASSERT_EQ(std::memcmp(got, &device[size_t(y) * line], compared), 0) << "row " << y;
    }
    EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
    EXPECT_EQ(SplitHalfPending, 0);

    // A batch that wants one image ends after the first half: the second
    // half goes with it and the next batch starts with a new sheet.
    TW_USERINTERFACE off{};
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
        StartSheetFor(whole);
        ASSERT_FALSE(HasFatalFailure());
        first.clear();
        ASSERT_EQ(TransferPage(row * 40, first, rowBytes, strips), TWRC_XFERDONE) << Condition();
        EXPECT_EQ(first.size(), size_t(lines / 2) * rowBytes);
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        EXPECT_EQ(SplitHalfPending, 0);
        EXPECT_EQ(TransferPhase, 1);
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    WorkingParam.DivideMode = 0;
    CurrentModelRecord = savedModel;
}

// The native transfer hands a split page over as two DIBs: the page is read
// once, each DIB is one half of it, the image information describes each
// half, and the second half needs no new sheet and is the page's second
// frame.
TEST_F(TransferTest, SplitPageByNativeTransferInTwoDibs) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    CurrentModelRecord.CapabilityWord3 |= 0x1000;
    WorkingParam.DivideMode = 1;
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    ASSERT_EQ(SetTransferCount(2), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    TW_IMAGEINFO half{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &half), TWRC_SUCCESS);
    TW_IMAGEINFO whole = half;
    whole.ImageLength = 3 * 100;
    StartSheetFor(whole);
    ASSERT_FALSE(HasFatalFailure());

    Dib first, second;
    ASSERT_EQ(TransferDib(first), TWRC_XFERDONE) << Condition();
    const CImageReader* reader = ImageReader();
    ASSERT_NE(reader, nullptr);
    const DWORD lines = static_cast<DWORD>(reader->DetectedLength);
    const DWORD line = reader->LineBytes;
    ASSERT_GT(lines, 1u);
    std::vector<BYTE> device(size_t(lines) * line);
    {
        MappedView view(*reader->PageBuffer, 0, lines * line);
        ASSERT_TRUE(view);
        std::memcpy(device.data(), view.Data(), device.size());
    }
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(static_cast<DWORD>(info.ImageLength), lines / 2);
    EXPECT_EQ(static_cast<DWORD>(first.height), lines / 2);
    EXPECT_EQ(first.width, info.ImageWidth);

    EXPECT_EQ(Pending(MSG_ENDXFER).Count, TW_UINT16(0xFFFF));
    EXPECT_EQ(SplitHalfPending, 1);
    EXPECT_EQ(LayoutFrame(), std::make_pair(TW_UINT32(1), TW_UINT32(1)));
    ASSERT_EQ(TransferDib(second), TWRC_XFERDONE) << Condition();
    EXPECT_EQ(LayoutFrame(), std::make_pair(TW_UINT32(1), TW_UINT32(2)));
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(static_cast<DWORD>(info.ImageLength), lines - lines / 2);
    EXPECT_EQ(static_cast<DWORD>(second.height), lines - lines / 2);
    ASSERT_EQ(first.stride, second.stride);
    const DWORD compared = std::min<DWORD>(line, first.stride);
    for (DWORD y = 0; y < lines; ++y) {
        const BYTE* got = y < lines / 2 ? &first.rows[size_t(y) * first.stride]
                                        : &second.rows[size_t(y - lines / 2) * second.stride];
        ASSERT_EQ(std::memcmp(got, &device[size_t(y) * line], compared), 0) << "row " << y;
    }
    EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
    EXPECT_EQ(SplitHalfPending, 0);
    EXPECT_EQ(TransferPhase, 1);
    WorkingParam.DivideMode = 0;
    CurrentModelRecord = savedModel;
}

// A page in direct mode goes from the device to the caller as it comes: the
// device has delivered no more rows than were handed out, the page buffer
// holds none of them, and the page's bytes are those of the same sheet read
// whole in processing mode (forced here by the memory-retry setting of a
// memory transfer, and for a DIB by the image-quality check's page-length
// check), by memory strips and as a DIB, for rows the device delivers at the row size
// the caller takes and for rows that need padding.
TEST_F(TransferTest, DirectModePagesStreamWithTheBytesOfAWholePageRead) {
    struct Case {
        WORD composition;
        DWORD pixels;  // at 100 dpi
        bool native;
    } cases[] = {{2, 400, false}, {2, 101, false}, {5, 101, false}, {0, 101, false},
                 {2, 101, true},  {5, 101, true},  {0, 400, true}};
    const WORD savedMechanism = TransferMechanism;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.composition) + (c.native ? " native " : " memory ") + std::to_string(c.pixels));
        WorkingParam.ImageComposition = c.composition;
        WorkingParam.RegionWidth = c.pixels * 120;
        std::vector<BYTE> pages[2];
        for (const bool direct : {true, false}) {
            SCOPED_TRACE(direct ? "direct" : "processing");
            TransferMechanism = direct ? savedMechanism : TW_UINT16(TWSX_MEMORY);
            MemoryXferRetry = direct ? 0 : 1;
            CapNegotiation().ImageQualityCheck = !direct && c.native ? 2 : 0;
            ASSERT_EQ(SimControl("pages generated 3"), 0);
            ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS) << Condition();
            ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
            TW_IMAGEINFO info{};
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
            ASSERT_EQ(static_cast<DWORD>(info.ImageWidth), c.pixels);
            StartSheetFor(info);
            ASSERT_FALSE(HasFatalFailure());
            std::vector<BYTE>& page = pages[direct ? 0 : 1];
            if (c.native) {
                Dib dib;
                ASSERT_EQ(TransferDib(dib), TWRC_XFERDONE) << Condition();
                EXPECT_EQ(dib.height, info.ImageLength);
                page = dib.rows;
            } else {
                const DWORD row = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
                std::vector<BYTE> strip(row * 8);
                TW_IMAGEMEMXFER x{};
                x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, row * 8, strip.data()};
                ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_SUCCESS) << Condition();
                const TW_UINT32 firstRows = x.Rows;
                EXPECT_EQ(firstRows, 8u);
                DWORD pixels = 0, delivered = 0;
                ASSERT_EQ(supportlib::SC_GetReadInfo2(DeviceHandle, &pixels, &delivered, 0), 0);
                EXPECT_EQ(delivered, direct ? 8u : static_cast<DWORD>(info.ImageLength));
                page.assign(strip.begin(), strip.begin() + x.BytesWritten);
                TW_UINT32 rowBytes = 0;
                int strips = 0;
                ASSERT_EQ(TransferPage(row * 37, page, rowBytes, strips), TWRC_XFERDONE) << Condition();
                EXPECT_EQ(page.size(), size_t(info.ImageLength) * row);
            }
            const CImageReader* reader = ImageReader();
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(reader->ProcessingMode, direct ? kDirectMode : kProcessingMode);
            EXPECT_EQ(reader->BytesRead == 0, direct);  // nothing read into the page buffer
            EXPECT_EQ(reader->DetectedLength, info.ImageLength);
            EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
            TW_USERINTERFACE off{};
            Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        }
        EXPECT_FALSE(pages[0].empty());
        EXPECT_TRUE(pages[0] == pages[1]) << "the direct read differs from the whole-page read";
    }
    TransferMechanism = savedMechanism;
    MemoryXferRetry = 0;
    CapNegotiation().ImageQualityCheck = 0;
}

// With the image check asked for (ICAP_EXT_RQMX_CHECK bit 1) the page is
// read whole first, and its check result is published as
// ICAP_EXT_RQMX_STATE for the application.
TEST_F(TransferTest, ImageCheckReadsThePageWholeAndPublishesItsState) {
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    CapNegotiation().ImageQualityCheck = 2;
    DWORD state = 5;
    supportlib::CAP_SetUpdatingData(ICAP_EXT_RQMX_STATE, &state);
    DWORD before = 0;
    supportlib::CAP_GetSettingData(ICAP_EXT_RQMX_STATE, &before);
    ASSERT_EQ(before, 5u);
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    StartSheetFor(info);
    ASSERT_FALSE(HasFatalFailure());
    const DWORD row = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
    std::vector<BYTE> page;
    TW_UINT32 rowBytes = 0;
    int strips = 0;
    ASSERT_EQ(TransferPage(row * 64, page, rowBytes, strips), TWRC_XFERDONE) << Condition();
    const CImageReader* reader = ImageReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->ProcessingMode, kProcessingMode);
    state = 5;
    supportlib::CAP_GetSettingData(ICAP_EXT_RQMX_STATE, &state);
    EXPECT_EQ(state, DWORD(reader->CheckState));
    EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
    CapNegotiation().ImageQualityCheck = 0;
}

// A model of kind 11 reads a page of the image information's width x
// length, whatever more the device would deliver: here the device's window
// is twice as long as the grey page that the image information describes.
// Read as it comes and read whole alike.
TEST_F(TransferTest, Kind11ModelReadsThePageOfTheImageInformation) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    const WORD savedMechanism = TransferMechanism;
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "processing");
        TransferMechanism = direct ? savedMechanism : TW_UINT16(TWSX_MEMORY);
        MemoryXferRetry = direct ? 0 : 1;
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
        CurrentModelRecord.FamilyCode = 11;
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        TW_IMAGEINFO longer = info;
        longer.ImageLength *= 2;
        StartSheetFor(longer);
        ASSERT_FALSE(HasFatalFailure());
        const DWORD row = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
        std::vector<BYTE> page;
        TW_UINT32 rowBytes = 0;
        int strips = 0;
        ASSERT_EQ(TransferPage(row * 50, page, rowBytes, strips), TWRC_XFERDONE) << Condition();
        EXPECT_EQ(page.size(), size_t(info.ImageLength) * row);
        ASSERT_NE(ImageReader(), nullptr);
        EXPECT_EQ(ImageReader()->DetectedLength, info.ImageLength);
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        CurrentModelRecord = savedModel;
    }
    TransferMechanism = savedMechanism;
    MemoryXferRetry = 0;
}

// A model of kind 16 whose scanner goes away in the middle of a page read
// as it comes tells the user at once and keeps 267 as the last read error;
// the page fails.
TEST_F(TransferTest, Kind16ModelLosingTheScannerMidPageTellsTheUser) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    CurrentModelRecord.FamilyCode = 16;
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    StartSheetFor(info);
    ASSERT_FALSE(HasFatalFailure());
    const DWORD row = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
    std::vector<BYTE> strip(row * 8);
    TW_IMAGEMEMXFER x{};
    x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, row * 8, strip.data()};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_SUCCESS) << Condition();
    plat::ClearShownMessageBoxes();
    ASSERT_EQ(SimControl("disconnect"), 0);
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    ASSERT_EQ(SimControl("reconnect"), 0);
    EXPECT_EQ(rc, TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(InternalErrorCode, 267);
    bool told = false;
    for (const auto& box : plat::ShownMessageBoxes()) told = told || box.text.rfind("You should not power off", 0) == 0;
    EXPECT_TRUE(told);
    CurrentModelRecord = savedModel;
}

// With indicators asked for, the progress window follows the page as it is
// read; its cancel (Enter, Escape or its button) before the page is read
// stops the batch: the page is cancelled, not failed.
TEST_F(TransferTest, ProgressWindowFollowsTheReadAndItsCancelStopsTheBatch) {
    CapabilityValues().Indicators = 1;
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        // The window lives from its creation until the source is disabled.
        CScanDialog* dialog = CreateScanDialog(nullptr);
        ASSERT_NE(dialog, nullptr);
        dialog->Bar = CNumProgress{};
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS);
        ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        StartSheetFor(info);
        ASSERT_FALSE(HasFatalFailure());
        const DWORD row = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
        std::vector<BYTE> buffer(row * 8);
        TW_IMAGEMEMXFER x{};
        x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, row * 8, buffer.data()};
        ScanState().CancelFlag = cancel ? 1 : 0;
        const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
        if (cancel) {
            EXPECT_EQ(rc, TWRC_CANCEL);
            EXPECT_EQ(Condition(), TWCC_SUCCESS);
            EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
            EXPECT_EQ(DsState, 5);
        } else {
            EXPECT_EQ(rc, TWRC_SUCCESS) << Condition();
            EXPECT_GT(dialog->Bar.Percent, 0u);
            EXPECT_GT(dialog->Bar.Redraws, 0);
            const TW_UINT32 firstBytes = x.BytesWritten;
            std::vector<BYTE> rest(buffer.begin(), buffer.begin() + firstBytes);  // the strips go on from there
            TW_UINT32 rowBytes = 0;
            int strips = 0;
            EXPECT_EQ(TransferPage(row * 64, rest, rowBytes, strips), TWRC_XFERDONE);
            EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        }
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        EXPECT_EQ(g_ScanDialog, nullptr);  // the disable took the window down
    }
    ScanState().CancelFlag = 0;
    CapabilityValues().Indicators = 0;
    DestroyScanDialog();
}

// The reader's side-image buffers: the module's one list, named by the
// side of the reader's page; the reader's release frees them all.
TEST_F(TransferTest, SideImageBuffersNamedByTheReadersSideAndFreedWithTheReader) {
    CImageReader reader;
    reader.PageBuffer = CreateImageBuffer(kPixelGray, nullptr, 0, 0, kImageModeGray, 8, 0);
    ASSERT_NE(reader.PageBuffer, nullptr);
    reader.PageBuffer->Side = 0;  // a back image
    ASSERT_EQ(reader.AllocateSideImageBuffers(), 1);
    std::vector<std::string> names;
    for (const auto& b : SideImageList().buffers) names.push_back(b->mappingName);
    ASSERT_EQ(names.size(), 4u);
    for (const std::string& n : names) EXPECT_EQ(n.rfind("mfui_B_", 0), 0u) << n;
    reader.ReleaseBuffers();
    EXPECT_TRUE(SideImageList().buffers.empty());
    for (const std::string& n : names) EXPECT_EQ(plat::OpenFileMapping(plat::FILE_MAP_READ, 0, n.c_str()), nullptr) << n;
}

TEST_F(TransferTest, NativeTransferOutsideABatchGivesNoHandle) {
    void* handle = reinterpret_cast<void*>(1);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    handle = reinterpret_cast<void*>(1);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_SET, &handle), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
    EXPECT_EQ(handle, nullptr);
}

}  // namespace
