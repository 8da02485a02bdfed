// The fixture of the whole-batch tests: scanctl opened through its DS_Entry
// with the real support library and the simulated scanner, a small page
// from the feeder, and the transfers an application makes of a batch.
#pragma once

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PendingXfers.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"
#include "vazazu/scanctl/transfer/TransferSession.h"
#include "vazazu/scanctl/trace/TwainTrace.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"
#include "source/core/CustomVocabulary.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/ijl/Ijl.h"
#include "platform/log/EventLog.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace scanctltest {

constexpr TW_UINT16 kDatReadCancel = 0x8013;

enum class Mech { Memory, Native };

// The 40-byte header at the head of a DIB block.
#pragma pack(push, 2)
struct DibHeader {
    uint32_t biSize;
    int32_t biWidth, biHeight;
    uint16_t biPlanes, biBitCount;
    uint32_t biCompression, biSizeImage;
    int32_t biXPelsPerMeter, biYPelsPerMeter;
    uint32_t biClrUsed, biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(DibHeader) == 40);

// One page as the application received it.
struct Page {
    TW_UINT16 rc = TWRC_FAILURE;
    TW_IMAGEINFO info{};
    TW_UINT32 rowBytes = 0;
    std::vector<BYTE> rows;  // top row first, padded rows
    TW_UINT32 side = 0;      // TWEI_PAGESIDE
    TW_UINT32 pageNumber = 0;
    TW_UINT32 documentNumber = 0;  // TWEI_DOCUMENTNUMBER
};

class BatchTest : public ScanctlSession {
protected:
    void SetUp() override {
        closeRequests = 0;
        eventNotices = 0;
        ASSERT_TRUE(OpenSession(79, &BatchTest::Notice));
        ASSERT_EQ(SimControl("reset"), 0);
        // A small page from the feeder: 1.6 x 0.9 inches at 100 dpi.
        SetWindow(2, false);
    }
    void TearDown() override {
        CloseSession();
        CapabilityValues().DeviceEvent = CapabilityValues().PaperJamEvent = 0;
        CapabilityValues().Compression = TWCP_NONE;
    }

    static void SetWindow(WORD composition, bool duplex) {
        WorkingParam.PaperSupply = 0;
        WorkingParam.XResolution = WorkingParam.YResolution = 100;
        WorkingParam.ImageComposition = composition;
        WorkingParam.RegionLeft = WorkingParam.RegionTop = 0;
        WorkingParam.RegionWidth = 16 * 1200;
        WorkingParam.RegionLength = 9 * 1200;
        WorkingParam.DoubleSide = duplex ? 1 : 0;
        WorkingParam.BackSide = 0;
    }

    // Enables the source for a batch of `sheets` sheets in the hopper and
    // puts in place of the window records the settings built the plain
    // window of the page the image information describes (both sides the
    // same window, read from the feeder), so that every case reads the page
    // it compares, also in the size-detection and carrier-sheet modes whose
    // own windows read a larger area.
    // A `sheets` of 0 keeps the hopper as it is.
    void StartBatch(int sheets, TW_INT16 count = -1) {
        if (sheets > 0) {
            ASSERT_EQ(SimControl("pages generated " + std::to_string(sheets)), 0);
        }
        ASSERT_EQ(SetTransferCount(count), TWRC_SUCCESS) << Condition();
        TW_USERINTERFACE ui{0, 0, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(DsState, 6);
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &window), TWRC_SUCCESS);
        FillWindowRecords(window, ScanStart().FrontWindow, ScanStart().BackWindow, kWindowRecordBytes);
    }

    // Reads one page by memory strips of `bufferBytes`; stops after
    // `maxStrips` strips (the page is then left unfinished). The strips'
    // memory starts `offset` bytes into the application's block.
    Page MemoryPage(DWORD bufferBytes, int maxStrips = 1 << 20, size_t offset = 0) {
        Page page;
        std::vector<BYTE> block(bufferBytes + offset);
        BYTE* const buffer = block.data() + offset;
        TW_UINT16 rc = TWRC_SUCCESS;
        for (int strip = 0; strip < maxStrips && rc == TWRC_SUCCESS; ++strip) {
            TW_IMAGEMEMXFER x{};
            x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, bufferBytes, buffer};
            rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            // The record is packed: its fields are copied before they are compared.
            const TW_UINT32 y = x.YOffset, perRow = x.BytesPerRow, rows = x.Rows, written = x.BytesWritten;
            const TW_UINT16 compression = x.Compression;
            EXPECT_EQ(compression, TWCP_NONE);
            // A page read again (a Retry) starts over at its first row.
            if (y == 0) page.rows.clear();
            EXPECT_EQ(size_t(y) * perRow, page.rows.size()) << "strip " << strip;
            EXPECT_EQ(written, rows * perRow);
            EXPECT_LE(written, bufferBytes);
            page.rowBytes = perRow;
            page.rows.insert(page.rows.end(), buffer, buffer + written);
        }
        page.rc = rc;
        if (rc == TWRC_XFERDONE) Describe(page);
        return page;
    }

    // Reads one page as a DIB; its rows turned top row first.
    Page NativePage() {
        Page page;
        void* handle = reinterpret_cast<void*>(1);
        page.rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (page.rc != TWRC_XFERDONE) {
            EXPECT_EQ(handle, nullptr);
            return page;
        }
        EXPECT_NE(handle, nullptr);
        if (handle == nullptr) return page;
        const auto* dib = static_cast<const BYTE*>(plat::GlobalLock(handle));
        DibHeader bih;
        std::memcpy(&bih, dib, sizeof bih);
        const DWORD stride = (static_cast<DWORD>(bih.biWidth) * bih.biBitCount + 31) / 32 * 4;
        const DWORD colours = bih.biBitCount <= 8 ? (bih.biClrUsed ? bih.biClrUsed : 1u << bih.biBitCount) : 0;
        const BYTE* bits = dib + bih.biSize + colours * 4;
        const int32_t height = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
        page.rowBytes = stride;
        for (int32_t row = 0; row < height; ++row) {
            const int32_t from = bih.biHeight < 0 ? row : height - 1 - row;
            page.rows.insert(page.rows.end(), bits + size_t(from) * stride, bits + size_t(from + 1) * stride);
        }
        page.info.ImageWidth = bih.biWidth;
        page.info.ImageLength = height;
        page.info.BitsPerPixel = static_cast<TW_INT16>(bih.biBitCount);
        plat::GlobalUnlock(handle);
        plat::GlobalFree(handle);
        Describe(page);
        return page;
    }

    // The image information and the page side and number of the page just
    // transferred; the DIB's own header must agree with the information.
    void Describe(Page& page) {
        TW_IMAGEINFO info{};
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        if (page.info.ImageWidth != 0) {
            const Shape dib = ShapeOf(page.info), described = ShapeOf(info);
            EXPECT_EQ(dib.width, described.width);
            EXPECT_EQ(dib.length, described.length);
            EXPECT_EQ(dib.bits, described.bits);
        }
        page.info = info;
        BYTE block[sizeof(TW_EXTIMAGEINFO) + 2 * sizeof(TW_INFO)] = {};
        auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(block);
        ext->NumInfos = 3;
        ext->Info[0].InfoID = TWEI_PAGESIDE;
        ext->Info[1].InfoID = TWEI_PAGENUMBER;
        ext->Info[2].InfoID = TWEI_DOCUMENTNUMBER;
        EXPECT_EQ(Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext), TWRC_SUCCESS);
        page.side = static_cast<TW_UINT32>(ext->Info[0].Item);
        page.pageNumber = static_cast<TW_UINT32>(ext->Info[1].Item);
        page.documentNumber = static_cast<TW_UINT32>(ext->Info[2].Item);
    }

    Page Transfer(Mech mech) {
        if (mech == Mech::Native) return NativePage();
        // Strips of 7 rows: every page takes several strips and ends with a short one.
        return MemoryPage(7 * PaddedRowBytes(window.ImageWidth, window.BitsPerPixel));
    }

    // The fields of a packed image information record, copied out so that
    // they can be compared.
    struct Shape {
        int32_t width, length;
        int bits, samples, pixelType, xRes, yRes, compression;
        bool operator==(const Shape&) const = default;
    };
    static Shape ShapeOf(const TW_IMAGEINFO& i) {
        return Shape{i.ImageWidth,      i.ImageLength,          i.BitsPerPixel,         i.SamplesPerPixel,
                     i.PixelType,       i.XResolution.Whole,    i.YResolution.Whole,    i.Compression};
    }

    // The page matches the window the batch was enabled with.
    void ExpectPageOfWindow(const Page& page) {
        const Shape got = ShapeOf(page.info), want = ShapeOf(window);
        EXPECT_TRUE(got == want) << got.width << "x" << got.length << "x" << got.bits << " for " << want.width << "x"
                                 << want.length << "x" << want.bits;
        EXPECT_EQ(page.rowBytes, PaddedRowBytes(want.width, want.bits));
        EXPECT_EQ(page.rows.size(), size_t(want.length) * page.rowBytes);
    }

    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
        if (msg == MSG_CLOSEDSREQ) ++closeRequests;
        if (msg == MSG_DEVICEEVENT) ++eventNotices;
        return TWRC_SUCCESS;
    }
    static inline int closeRequests = 0;
    static inline int eventNotices = 0;

    TW_IMAGEINFO window{};
};

}  // namespace scanctltest
