// The sheet start driven through scanctl's DS_Entry with the real support
// library and the simulated scanner: a memory transfer whose sheet the
// source starts itself.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/scan/JobControl.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr TW_UINT16 kDatExtScannerInfo = 0x8004;

int SimControl(const char* command) {
    plat::HMODULE sim = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
    if (!sim) return -1;
    auto control = reinterpret_cast<int (*)(int, const char*)>(plat::GetProcAddress(sim, "SimScannerControl"));
    const int rc = control ? control(0, command) : -1;
    plat::FreeLibrary(sim);
    return rc;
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
        Call(DG_CONTROL, kDatExtScannerInfo, MSG_SET, info);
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

    // The window records that the slot reload leaves for the start (its
    // descriptor builder is not part of this source yet): the window of the
    // page the image information describes, read from the feeder.
    static void FillWindowRecords(const TW_IMAGEINFO& info) {
        for (int side = 0; side < 2; ++side) {
            BYTE* record = side == 0 ? ScanStart().FrontWindow : ScanStart().BackWindow;
            std::memset(record, 0, kWindowRecordBytes);
            BYTE* d = record + 8;
            d[0] = side == 0 ? 0x00 : 0x80;
            const WORD res = static_cast<WORD>(info.XResolution.Whole);
            const DWORD width = static_cast<DWORD>(info.ImageWidth) * 1200 / res;
            const DWORD length = static_cast<DWORD>(info.ImageLength) * 1200 / res;
            std::memcpy(d + 2, &res, 2);
            std::memcpy(d + 4, &res, 2);
            std::memcpy(d + 14, &width, 4);
            std::memcpy(d + 18, &length, 4);
            d[25] = 2;
            d[26] = 8;
        }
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
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        ASSERT_EQ(SetTransferCount(1), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(ScanStart().BatchState, 1u);
        TW_IMAGEINFO before{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &before), TWRC_SUCCESS);
        ASSERT_EQ(before.BitsPerPixel, 8);
        FillWindowRecords(before);
        ASSERT_LT(TransferPhase, 4);
        const DWORD sheets = Job().SheetCounter;

        std::vector<BYTE> page;
        TW_UINT32 rowBytes = 0;
        const DWORD row = PaddedRowBytes(before.ImageWidth, before.BitsPerPixel);
        ASSERT_EQ(TransferPage(row * 25, page, rowBytes), TWRC_XFERDONE) << Condition() << " read " << LastReadError;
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

}  // namespace
