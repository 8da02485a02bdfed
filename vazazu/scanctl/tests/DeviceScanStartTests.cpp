// The sheet start driven through scanctl's DS_Entry with the real support
// library and the simulated scanner: a memory transfer whose sheet the
// source starts itself.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/WindowDescriptor.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/scan/JobControl.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string SimPath() { return plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so"); }

// The parameter data of the last SET WINDOW the simulated scanner received.
std::vector<BYTE> LastSetWindow() {
    plat::HMODULE sim = plat::LoadLibraryA(SimPath().c_str());
    if (!sim) return {};
    using Get = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);
    auto get = reinterpret_cast<Get>(plat::GetProcAddress(sim, "SimScannerGetDownload"));
    std::vector<BYTE> data(512);
    uint16_t qualifier = 0;
    uint32_t length = 0;
    if (!get || get(0, 0x24, &qualifier, data.data(), static_cast<uint32_t>(data.size()), &length) != 0) length = 0;
    plat::FreeLibrary(sim);
    data.resize(std::min<size_t>(length, data.size()));
    return data;
}

DWORD Be(const std::vector<BYTE>& b, size_t at, int bytes) {
    DWORD v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + i];
    return v;
}

class DeviceScanStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::SetMessageBoxHeadless(true);
        saved_ = ScanctlModule();
        ScanctlModule().moduleFolder = SCANCTL_BIN_DIR;
        ScanctlModule().modulePath = SCANCTL_MODULE;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        app.Id = 1;
        std::strcpy(app.ProductName, "Korvane Vondra");
        TW_UINT16 info[4] = {0, 0, 0, 1};
        Call(DG_CONTROL, scanctltest::kDatExtScannerInfo, MSG_SET, info);
        ds.Id = 78;
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds), TWRC_SUCCESS);
        // A small grey page from the feeder: 2 x 1.5 inches at 100 dpi.
        WorkingParam.PaperSupply = 0;
        WorkingParam.XResolution = WorkingParam.YResolution = 100;
        WorkingParam.ImageComposition = 2;
        WorkingParam.RegionLeft = WorkingParam.RegionTop = 0;
        WorkingParam.RegionWidth = 2 * 12000;
        WorkingParam.RegionLength = 18000;
    }
    void TearDown() override {
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds);
        ScanctlModule() = saved_;
    }
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return DsEntryDispatch(data, &app, dg, dat, msg);
    }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    TW_UINT16 Enable() {
        TW_USERINTERFACE ui{0, 0, nullptr};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }

    TW_UINT16 SetTransferCount(TW_INT16 count) {
        TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_ONEVALUE, plat::GlobalAlloc(plat::GHND, sizeof(TW_ONEVALUE))};
        auto* one = static_cast<TW_ONEVALUE*>(plat::GlobalLock(cap.hContainer));
        one->ItemType = TWTY_INT16;
        one->Item = static_cast<TW_UINT16>(count);
        plat::GlobalUnlock(cap.hContainer);
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        plat::GlobalFree(cap.hContainer);
        return rc;
    }

    // Transfers one page by memory strips; the final result.
    TW_UINT16 TransferPage(DWORD bufferBytes, std::vector<BYTE>& page, TW_UINT32& rowBytes) {
        std::vector<BYTE> buffer(bufferBytes);
        TW_UINT16 rc = TWRC_SUCCESS;
        for (int guard = 0; guard < 10000 && rc == TWRC_SUCCESS; ++guard) {
            TW_IMAGEMEMXFER x{};
            x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, bufferBytes, buffer.data()};
            rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            const TW_UINT32 perRow = x.BytesPerRow, written = x.BytesWritten;
            rowBytes = perRow;
            page.insert(page.end(), buffer.begin(), buffer.begin() + written);
        }
        return rc;
    }

    TW_IDENTITY app{};
    TW_IDENTITY ds{};
    ModuleFacts saved_;
};

// The memory transfer starts the sheet itself: the batch's device settings
// are sent once (batch state 1 becomes 2), one sheet is begun and the whole
// grey page arrives; the next batch sends its settings again.
TEST_F(DeviceScanStartTest, MemoryTransferStartsTheSheetItself) {
    ASSERT_EQ(scanctltest::SimControl("pages generated 3"), 0);
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(ScanStart().BatchState, 1u);
        TW_IMAGEINFO before{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &before), TWRC_SUCCESS);
        ASSERT_EQ(before.BitsPerPixel, 8);
        ASSERT_LT(TransferPhase, 4);
        const DWORD sheets = Job().SheetCounter;

        std::vector<BYTE> page;
        TW_UINT32 rowBytes = 0;
        const DWORD row = PaddedRowBytes(before.ImageWidth, before.BitsPerPixel);
        EXPECT_EQ(TransferPage(row * 25, page, rowBytes), TWRC_XFERDONE) << Condition() << " read " << LastReadError;
        EXPECT_EQ(Job().SheetCounter, sheets + 1);
        EXPECT_EQ(ScanStart().BatchState, 2u);
        EXPECT_EQ(ScanStart().PageStarted, 1u);
        TW_IMAGEINFO after{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &after), TWRC_SUCCESS);
        EXPECT_EQ(after.ImageWidth, before.ImageWidth);
        EXPECT_EQ(after.ImageLength, before.ImageLength);
        EXPECT_EQ(rowBytes, row);
        EXPECT_EQ(page.size(), static_cast<size_t>(after.ImageLength) * rowBytes);

        TW_PENDINGXFERS p{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        EXPECT_EQ(p.Count, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// The slot reload builds the first side's descriptor when the source is
// enabled; the start sends it, and the SET WINDOW the simulated scanner
// receives carries the window of the working record (100 dpi, 2 x 1.5
// inches from the feeder) with the composition, sample depth, halftone
// pattern, threshold and vendor gamma selector of the image mode.
TEST_F(DeviceScanStartTest, SetWindowCarriesTheDescriptorOfTheImageMode) {
    struct Case {
        const char* name;
        WORD composition;
        BYTE wireComposition;
        BYTE bits;
    };
    const Case cases[] = {{"grey", 2, 2, 8}, {"black and white", 0, 0, 1}, {"colour", 5, 5, 8}};
    ASSERT_EQ(scanctltest::SimControl("pages generated 3"), 0);
    const ScannerTableEntry& m = CurrentModelRecord;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkingParam.ImageComposition = c.composition;
        WorkingParam.Threshold = 140;
        WorkingParamEx.GammaPattern = 2;  // sent as its own number + 1
        ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        const BYTE* built = WindowDescriptors().First;
        EXPECT_EQ(built[wd::Composition], c.wireComposition);

        std::vector<BYTE> page;
        TW_UINT32 rowBytes = 0;
        const DWORD row = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
        const TW_UINT16 rc = TransferPage(row * 25, page, rowBytes);
        // The simulated model reads no colour pages; its SET WINDOW is still sent.
        if (c.composition != 5) {
            EXPECT_EQ(rc, TWRC_XFERDONE) << Condition();
        }
        const std::vector<BYTE> wire = LastSetWindow();
        ASSERT_GE(wire.size(), 8u + 64u);
        EXPECT_EQ(Be(wire, 6, 2), 64u);  // one 64-byte descriptor
        const size_t d = 8;
        EXPECT_EQ(wire[d + 0], 0x00);                // front window
        EXPECT_EQ(Be(wire, d + 2, 2), 100u);         // X resolution
        EXPECT_EQ(Be(wire, d + 4, 2), 100u);         // Y resolution
        EXPECT_EQ(Be(wire, d + 6, 4), 0u);           // upper-left X
        EXPECT_EQ(Be(wire, d + 10, 4), 0u);          // upper-left Y
        // 2 x 1.5 inches in 1/1200 inch; the library widens a line-art
        // window to whole 32-pixel words (224 pixels).
        EXPECT_EQ(Be(wire, d + 14, 4), c.composition == 0 ? 2688u : 2400u);
        EXPECT_EQ(Be(wire, d + 18, 4), 1800u);
        EXPECT_EQ(wire[d + 23], c.composition == 0 ? 140 : 0);  // threshold of line art
        EXPECT_EQ(wire[d + 25], c.wireComposition);
        EXPECT_EQ(wire[d + 26], c.bits);
        const DWORD halftone = m.HalftonePatternCount != 0 ? 0 : c.composition == 0 ? 0xFFFF : 0x7F;
        EXPECT_EQ(Be(wire, d + 27, 2), halftone);
        EXPECT_EQ(wire[d + 29], (m.CapabilityWord2 & 1) ? 3 : 0);  // padding
        EXPECT_EQ(wire[d + 32], 0);  // no compression
        EXPECT_EQ(wire[d + 41], built[49]);
        if ((m.CapabilityWord2 & 0x08) == 0 && !(m.CapabilityWord1 & 0x40000000)) {
            EXPECT_EQ(built[49], 3);
        }

        TW_PENDINGXFERS p{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

}  // namespace
