// The image reader's device reads and the skew answers of the extended
// image information, driven through scanctl's DS_Entry with the real
// support library and the simulated scanner: the stop between device
// steps, the page of a model that reports its read window, and the deskew
// status of a device that deskews.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PendingXfers.h"
#include "vazazu/scanctl/transfer/TransferSession.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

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

using namespace scanctltest;

class DeviceReadTest : public ScanctlSession {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenSession(83, &DeviceReadTest::Notice));
        ASSERT_EQ(SimControl("reset"), 0);
        savedModel_ = CurrentModelRecord;
        // A grey page of 8 x 10 inches at 200 dpi from the feeder.
        WorkingParam.PaperSupply = 0;
        WorkingParam.XResolution = WorkingParam.YResolution = 200;
        WorkingParam.ImageComposition = 2;
        WorkingParam.RegionLeft = WorkingParam.RegionTop = 0;
        WorkingParam.RegionWidth = 8 * 12000;
        WorkingParam.RegionLength = 10 * 12000;
        WorkingParam.BorderDetection = 0;
        WorkingParam.DoubleSide = 0;
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        TW_USERINTERFACE ui{0, 0, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &window), TWRC_SUCCESS);
    }
    void TearDown() override {
        TransferStopRequested = 0;
        CurrentModelRecord = savedModel_;
        CloseSession();
        SkewAngle = kNoSkewAngle;
    }

    // Starts the device's scan of a grey sheet of `lines` lines of the
    // window's width.
    void StartSheet(DWORD lines) {
        BYTE front[2 * 138] = {};
        BYTE* d = front + 8;
        const WORD res = 200;
        const DWORD width = static_cast<DWORD>(window.ImageWidth) * 1200 / res;
        const DWORD length = lines * 1200 / res;
        std::memcpy(d + 2, &res, 2);
        std::memcpy(d + 4, &res, 2);
        std::memcpy(d + 14, &width, 4);
        std::memcpy(d + 18, &length, 4);
        d[25] = 2;
        d[26] = 8;
        const DWORD feeder = 1;
        std::memcpy(front + 134, &feeder, 4);
        supportlib::SC_SetReadPixelType(DeviceHandle, 1);
        ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
        ASSERT_EQ(supportlib::SC_SetWindow_SWParam(DeviceHandle, 0, front, front, 0), 0);
        ASSERT_EQ(supportlib::SC_BeginScan(DeviceHandle, 0, 0, 0), 0);
        TransferPhase = 4;
    }

    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }

    TW_IMAGEINFO window{};
    ScannerTableEntry savedModel_{};
};

// With the batch to stop, a model whose feeder kind has bit 2 ends the read
// after the step under way; other models read what was asked.
TEST_F(DeviceReadTest, StopEndsTheReadBetweenStepsOnFeederKind4) {
    const DWORD page = static_cast<DWORD>(window.ImageWidth) * static_cast<DWORD>(window.ImageLength);
    for (const bool stops : {true, false}) {
        SCOPED_TRACE(stops ? "feeder kind 4" : "feeder kind 2");
        CurrentModelRecord.SourceFlags = stops ? (savedModel_.SourceFlags | 0x4) : (savedModel_.SourceFlags & ~DWORD(0x4)) | 0x2;
        StartSheet(static_cast<DWORD>(window.ImageLength));
        ASSERT_FALSE(HasFatalFailure());
        CImageReader* reader = EnsureImageReader();
        ASSERT_NE(reader, nullptr);
        // Three of the device's steps (the page holds more).
        struct {
            WORD depth, pad;
            DWORD block;
        } escape{8, 0, 0};
        ASSERT_EQ(supportlib::SC_Escape(3, &escape, DeviceHandle), 0);
        ASSERT_GT(escape.block, 0u);
        ASSERT_LT(3 * escape.block, page);
        const DWORD want = 3 * escape.block;
        std::vector<BYTE> buffer(want);
        TransferStopRequested = 1;
        DWORD got = 0;
        const WORD r = reader->ReadDeviceBlock(buffer.data(), want, &got);
        TransferStopRequested = 0;
        EXPECT_TRUE(r == 0 || r == 8) << r;
        if (stops) {
            EXPECT_EQ(got, escape.block);
        } else {
            EXPECT_EQ(got, want);
        }
        EXPECT_EQ(ReadEndedBy14, 0);
        EndDeviceScan(1);
        FreeImageReader();
    }
}

// A model that reads whole lines (byte 324 bit 1) is asked for whole lines
// only: a step is the device's block cut to whole lines, and the page read
// into the buffer is the same as without the flag.
TEST_F(DeviceReadTest, WholeLineModelIsAskedForWholeLines) {
    std::vector<BYTE> pages[2];
    ASSERT_EQ(SimControl("pages generated 4"), 0);
    for (const bool wholeLines : {false, true}) {
        SCOPED_TRACE(wholeLines ? "whole lines" : "any bytes");
        if (wholeLines) CurrentModelRecord.ImageInfoFlags |= 0x2;
        CurrentModelRecord.SourceFlags |= 0x4;  // stops between steps
        StartSheet(static_cast<DWORD>(window.ImageLength));
        ASSERT_FALSE(HasFatalFailure());
        CImageReader* reader = EnsureImageReader();
        ASSERT_NE(reader, nullptr);
        const DWORD line = reader->ReadSide.BytesPerLine;
        ASSERT_GT(line, 0u);
        struct {
            WORD depth, pad;
            DWORD block;
        } escape{8, 0, 0};
        ASSERT_EQ(supportlib::SC_Escape(3, &escape, DeviceHandle), 0);
        ASSERT_NE(escape.block % line, 0u);  // the device's block splits a line
        // One step, the batch being stopped.
        std::vector<BYTE> step(2 * escape.block);
        TransferStopRequested = 1;
        DWORD got = 0;
        const WORD r = reader->ReadDeviceBlock(step.data(), 2 * escape.block, &got);
        TransferStopRequested = 0;
        EXPECT_TRUE(r == 0 || r == 8) << r;
        EXPECT_EQ(got, wholeLines ? escape.block / line * line : escape.block);
        EndDeviceScan(1);
        FreeImageReader();
        // A whole page.
        StartSheet(static_cast<DWORD>(window.ImageLength));
        reader = EnsureImageReader();
        ASSERT_NE(reader, nullptr);
        ASSERT_EQ(reader->ReadImageFromDevice(0), 8);
        EXPECT_EQ(reader->ResultLength, static_cast<LONG>(window.ImageLength));
        pages[wholeLines].resize(reader->ImageBytes);
        ASSERT_TRUE(ReadMappedImage(*reader->PageBuffer, 0, pages[wholeLines].data(), reader->ImageBytes));
        EndDeviceScan(1);
        FreeImageReader();
        CurrentModelRecord = savedModel_;
    }
    EXPECT_EQ(pages[0].size(), pages[1].size());
}

// A model listing 0x80000038 lays the page out at its read window: a device
// that delivers half the lines gives a page of the window's lines, the
// missing lines keeping the buffer's mark byte; without it the page has the
// lines delivered.
TEST_F(DeviceReadTest, ReadWindowModelReportsTheWindowSize) {
    static const DWORD extra[] = {1, 0x80000038};
    const DWORD full = static_cast<DWORD>(window.ImageLength);
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "0x80000038 listed" : "not listed");
        StartSheet(full / 2);
        ASSERT_FALSE(HasFatalFailure());
        CImageReader* reader = EnsureImageReader();
        ASSERT_NE(reader, nullptr);
        BuildPageImageInfo(0, 0, nullptr, *reader);
        ASSERT_EQ(reader->ReadSide.Lines, full);
        if (listed) {
            CurrentModelRecord.ExtendedFunctions = extra;
            CurrentModelRecord.CapabilityWord1 |= 0x1;
        }
        const WORD r = reader->ReadImageFromDevice(0);
        CurrentModelRecord = savedModel_;
        ASSERT_EQ(r, 8);
        EXPECT_EQ(reader->DetectedWidth, static_cast<LONG>(window.ImageWidth));
        EXPECT_EQ(reader->ResultLength, static_cast<LONG>(listed ? full : full / 2));
        EXPECT_EQ(reader->DetectedValues[3], listed ? full : full / 2);
        if (listed) {
            // The last line was not delivered: it holds the mark byte.
            std::vector<BYTE> line(reader->LineBytes);
            ASSERT_TRUE(ReadMappedImage(*reader->PageBuffer, (full - 1) * reader->LineBytes, line.data(),
                                        reader->LineBytes));
            EXPECT_EQ(line.front(), reader->PageBuffer->FillValue);
            EXPECT_EQ(line.back(), reader->PageBuffer->FillValue);
        }
        EndDeviceScan(1);
        FreeImageReader();
    }
}

// A device that deskews (size-detection kind 3): the deskew status is a
// success and the original angle is given once the device reported one;
// before that neither is available.
TEST_F(DeviceReadTest, DeskewStatusFollowsTheReportedSkewAngle) {
    CurrentModelRecord.SizeDetectOptionA = 1;
    WorkingParam.BorderDetection = 2;
    WorkingParamEx.HardwareDeskew = 1;
    auto ask = [this](TW_INFO out[2]) {
        BYTE block[sizeof(TW_EXTIMAGEINFO) + sizeof(TW_INFO)] = {};
        auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(block);
        ext->NumInfos = 2;
        ext->Info[0].InfoID = TWEI_DESKEWSTATUS;
        ext->Info[1].InfoID = TWEI_SKEWORIGINALANGLE;
        ASSERT_EQ(Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext), TWRC_SUCCESS);
        std::memcpy(out, ext->Info, 2 * sizeof(TW_INFO));
    };
    TW_INFO info[2];
    SkewAngle = kNoSkewAngle;
    ask(info);
    EXPECT_EQ(info[0].ReturnCode, TWRC_DATANOTAVAILABLE);
    EXPECT_EQ(info[1].ReturnCode, TWRC_DATANOTAVAILABLE);
    SkewAngle = 25;
    ask(info);
    EXPECT_EQ(info[0].ReturnCode, TWRC_SUCCESS);
    EXPECT_EQ(info[0].Item, 0u);  // TWDSK_SUCCESS
    EXPECT_EQ(info[1].ReturnCode, TWRC_SUCCESS);
    EXPECT_EQ(info[1].Item, 25u);
    WorkingParam.BorderDetection = 0;
    WorkingParamEx.HardwareDeskew = 0;
}

// The original skew angle is the one the device reports for the sheet in
// its hardware status: a sheet fed after the device was told of a skew of
// -2.5 degrees gives -25 tenths, as a signed value in the 32-bit item.
TEST_F(DeviceReadTest, SkewOriginalAngleIsTheDevicesReport) {
    ASSERT_EQ(SimControl("sheets skew -2.5 text"), 0);
    auto angle = [this](TW_INFO& out) {
        TW_EXTIMAGEINFO ext{};
        ext.NumInfos = 1;
        ext.Info[0].InfoID = TWEI_SKEWORIGINALANGLE;
        ASSERT_EQ(Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, &ext), TWRC_SUCCESS);
        out = ext.Info[0];
    };
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        if (page > 1) { ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &window), TWRC_SUCCESS); }
        void* handle = nullptr;
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
        plat::GlobalFree(handle);
        TW_INFO info{};
        angle(info);
        ASSERT_EQ(info.ReturnCode, TWRC_SUCCESS);
        // The first sheet may have been fed before the device knew of the skew.
        if (page == 2) { EXPECT_EQ(static_cast<int32_t>(info.Item), -25); }
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
    }
}

}  // namespace
