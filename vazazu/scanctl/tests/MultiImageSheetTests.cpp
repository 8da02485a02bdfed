// Multi-image sheets driven through scanctl's DS_Entry with the real
// support library and the simulated scanner: each side is read once and
// handed out by memory strips as its primary and its secondary image, each
// described by its own slot.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/transfer/SlotImage.h"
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
#include <set>
#include <string>
#include <vector>

namespace {

using namespace scanctltest;

struct Image {
    TW_UINT16 rc = TWRC_FAILURE;
    TW_INT16 bits = 0, pixelType = -1;
    TW_INT32 width = 0, length = 0;
    TW_UINT32 rowBytes = 0, side = 0;
    std::string camera;
    double frameRight = 0;  // inches
    std::vector<BYTE> rows;
};

class MultiImageSheetTest : public ScanctlSession {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenSession(81, &MultiImageSheetTest::Notice));
        ASSERT_EQ(SimControl("reset"), 0);
        savedModel_ = CurrentModelRecord;
        // A model with multi-image output read by the device once per side.
        CurrentModelRecord.CapabilityWord1 |= 0x2000000;
        CurrentModelRecord.MultiImageFlags &= ~DWORD(1);
    }
    void TearDown() override {
        // The record points into the support library: it is given back while
        // the library is loaded (the close unbinds it and clears the record).
        CurrentModelRecord = savedModel_;
        CloseSession();
        WorkingParam.Multistream = 0;
        MultiImageParam.CurrentSlot = 0;
    }

    TW_INT16 PendingCount(TW_UINT16 msg) {
        TW_UINT16 rc = TWRC_FAILURE;
        const TW_PENDINGXFERS p = Pending(msg, &rc);
        EXPECT_EQ(rc, TWRC_SUCCESS);
        return TW_INT16(p.Count);
    }

    // A colour read of 1.6 x 0.9 inches at 100 dpi from the feeder; the
    // slots of each side a colour primary and a black-and-white secondary.
    static void SetSheet(bool duplex) {
        ImageSlotParam& w = WorkingParam;
        w.PaperSupply = 0;
        w.XResolution = w.YResolution = 100;
        w.ImageComposition = 5;
        w.RegionLeft = w.RegionTop = 0;
        w.RegionWidth = 16 * 1200;
        w.RegionLength = 9 * 1200;
        w.DoubleSide = duplex ? 1 : 0;
        w.BackSide = 0;
        w.Multistream = 1;
        for (int slot = 0; slot < 4; ++slot) {
            MultiImageParam.Slot[slot] = w;
            MultiImageParam.SlotEx[slot] = WorkingParamEx;
            MultiImageParam.Slot[slot].ImageComposition = slot % 2 == 0 ? 5 : 0;
        }
        MultiImageParam.CurrentSlot = 0;
    }

    // Enables the source for `sheets` sheets with `count` transfers and
    // fills the window records the sheet start sends: each side read once
    // in colour.
    void StartBatch(int sheets, TW_INT16 count = -1, TW_UINT16 mech = TWSX_MEMORY) {
        ASSERT_EQ(SimControl("pages generated " + std::to_string(sheets)), 0);
        ASSERT_EQ(SetOneValue(CAP_XFERCOUNT, TWTY_INT16, TW_UINT16(count)), TWRC_SUCCESS);
        ASSERT_EQ(SetOneValue(ICAP_XFERMECH, TWTY_UINT16, mech), TWRC_SUCCESS);
        TW_USERINTERFACE ui{0, 0, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &window), TWRC_SUCCESS);
        ASSERT_EQ(window.BitsPerPixel, 24);
        FillWindowRecords(window, ScanStart().FrontWindow, ScanStart().BackWindow, kWindowRecordBytes);
    }

    // One image by memory strips of 5 rows, with its image information,
    // page side and camera.
    Image MemoryImage() {
        Image image;
        TW_UINT16 rc = TWRC_SUCCESS;
        for (int strip = 0; strip < 10000 && rc == TWRC_SUCCESS; ++strip) {
            std::vector<BYTE> buffer(5 * PaddedRowBytes(window.ImageWidth, 24));
            TW_IMAGEMEMXFER x{};
            x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(buffer.size()), buffer.data()};
            rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            const TW_UINT32 y = x.YOffset, perRow = x.BytesPerRow, written = x.BytesWritten;
            EXPECT_EQ(size_t(y) * perRow, image.rows.size());
            image.rowBytes = perRow;
            image.rows.insert(image.rows.end(), buffer.begin(), buffer.begin() + written);
        }
        image.rc = rc;
        if (rc != TWRC_XFERDONE) return image;
        Describe(image);
        return image;
    }

    // One image as a DIB, its rows turned top row first.
    Image NativeImage() {
        Image image;
        void* handle = nullptr;
        image.rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (handle == nullptr) return image;
        const auto* dib = static_cast<const BYTE*>(plat::GlobalLock(handle));
        uint32_t headerSize = 0, used = 0;
        int32_t width = 0, height = 0;
        uint16_t bitCount = 0;
        std::memcpy(&headerSize, dib, 4);
        std::memcpy(&width, dib + 4, 4);
        std::memcpy(&height, dib + 8, 4);
        std::memcpy(&bitCount, dib + 14, 2);
        std::memcpy(&used, dib + 32, 4);
        const DWORD stride = (static_cast<DWORD>(width) * bitCount + 31) / 32 * 4;
        const DWORD colours = bitCount <= 8 ? (used ? used : 1u << bitCount) : 0;
        const BYTE* bits = dib + headerSize + colours * 4;
        const int32_t rows = height < 0 ? -height : height;
        image.rowBytes = stride;
        for (int32_t row = 0; row < rows; ++row) {
            const int32_t from = height < 0 ? row : rows - 1 - row;
            image.rows.insert(image.rows.end(), bits + size_t(from) * stride, bits + size_t(from + 1) * stride);
        }
        plat::GlobalUnlock(handle);
        plat::GlobalFree(handle);
        if (image.rc == TWRC_XFERDONE) {
            Describe(image);
            EXPECT_EQ(image.bits, TW_INT16(bitCount));
            EXPECT_EQ(image.width, width);
            EXPECT_EQ(image.length, rows);
        }
        return image;
    }

    // The image information, page side, camera and frame of the image just
    // transferred.
    void Describe(Image& image) {
        TW_IMAGEINFO info{};
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        image.bits = info.BitsPerPixel;
        image.pixelType = info.PixelType;
        image.width = info.ImageWidth;
        image.length = info.ImageLength;
        BYTE block[sizeof(TW_EXTIMAGEINFO) + 2 * sizeof(TW_INFO)] = {};
        auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(block);
        ext->NumInfos = 3;
        ext->Info[0].InfoID = TWEI_PAGESIDE;
        ext->Info[1].InfoID = TWEI_CAMERA;
        ext->Info[2].InfoID = TWEI_FRAME;
        EXPECT_EQ(Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext), TWRC_SUCCESS);
        image.side = static_cast<TW_UINT32>(ext->Info[0].Item);
        for (int k = 1; k <= 2; ++k) {
            void* h = reinterpret_cast<void*>(ext->Info[k].Item);
            if (h == nullptr) continue;
            const void* p = plat::GlobalLock(h);
            if (k == 1) {
                image.camera = static_cast<const char*>(p);
            } else {
                TW_FRAME frame;
                std::memcpy(&frame, p, sizeof frame);
                image.frameRight = frame.Right.Whole + frame.Right.Frac / 65536.0;
            }
            plat::GlobalUnlock(h);
            plat::GlobalFree(h);
        }
    }

    // The secondary image the primary gives: its rows reduced to black
    // and white.
    static std::vector<BYTE> Reduced(const Image& primary) {
        const DWORD line = PaddedRowBytes(primary.width, 1);
        std::vector<BYTE> out(size_t(line) * primary.length);
        ReduceRows(primary.rows.data(), primary.rowBytes, 24, out.data(), line, 1, primary.width, primary.length, 128);
        return out;
    }

    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }

    TW_IMAGEINFO window{};
    ScannerTableEntry savedModel_{};
};

// Simplex, two sheets: colour, black and white, colour, black and white.
// Each image is described by its slot (depth, pixel type, camera), the
// secondary image is the primary's read reduced (no second device read),
// MSG_ENDXFER answers -1 until the last image, and the sheets differ.
TEST_F(MultiImageSheetTest, EachSideGivesItsPrimaryThenItsSecondaryImage) {
    SetSheet(false);
    // The secondary slot describes a narrower frame of the same read.
    MultiImageParam.Slot[1].RegionWidth = 8 * 1200;
    ASSERT_EQ(GetImageOutputMode(), 5);
    StartBatch(2);
    ASSERT_FALSE(HasFatalFailure());
    std::set<std::vector<BYTE>> seen;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const Image primary = MemoryImage();
        ASSERT_EQ(primary.rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(primary.bits, 24);
        EXPECT_EQ(primary.pixelType, TWPT_RGB);
        EXPECT_EQ(primary.camera, "/Camera_Color_Front");
        EXPECT_NEAR(primary.frameRight, 1.6, 0.001);
        EXPECT_EQ(primary.rows.size(), size_t(window.ImageLength) * PaddedRowBytes(window.ImageWidth, 24));
        EXPECT_EQ(PendingCount(MSG_ENDXFER), -1);
        // The secondary image is under way: no new sheet is asked for.
        EXPECT_EQ(PendingCount(MSG_GET), -1);
        ++i;
        const Image secondary = MemoryImage();
        ASSERT_EQ(secondary.rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(secondary.bits, 1);
        EXPECT_EQ(secondary.pixelType, TWPT_BW);
        EXPECT_EQ(secondary.camera, "/Camera_Bitonal_Front");
        EXPECT_NEAR(secondary.frameRight, 0.8, 0.001);
        EXPECT_EQ(secondary.side, 1u);
        EXPECT_EQ(secondary.width, primary.width);
        EXPECT_EQ(secondary.length, primary.length);
        EXPECT_EQ(secondary.rowBytes, PaddedRowBytes(primary.width, 1));
        EXPECT_TRUE(secondary.rows == Reduced(primary));
        EXPECT_TRUE(seen.insert(primary.rows).second) << "a sheet handed over twice";
        EXPECT_EQ(PendingCount(MSG_ENDXFER), i == 3 ? 0 : -1);
    }
    EXPECT_EQ(DsState, 5);
    EXPECT_EQ(MultiImageParam.CurrentSlot, 0);
}

// Duplex: front primary, front secondary, back primary, back secondary, with
// the page side of each; a transfer count that ends the batch between a
// primary and its secondary image ends the sheet's session, and the next
// batch starts again with the front primary image.
TEST_F(MultiImageSheetTest, DuplexSheetGivesFourImagesAndACountEndsBetweenThem) {
    SetSheet(true);
    CurrentModelRecord.DuplexCapable = 1;
    ASSERT_EQ(GetImageOutputMode(), 13);
    StartBatch(2);
    ASSERT_FALSE(HasFatalFailure());
    const TW_UINT32 sides[4] = {1, 1, 2, 2};
    const TW_INT16 bits[4] = {24, 1, 24, 1};
    std::vector<Image> images;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        images.push_back(MemoryImage());
        ASSERT_EQ(images.back().rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(images.back().bits, bits[i]);
        EXPECT_EQ(images.back().side, sides[i]);
        EXPECT_EQ(PendingCount(MSG_ENDXFER), -1);
    }
    EXPECT_TRUE(images[1].rows == Reduced(images[0]));
    EXPECT_TRUE(images[3].rows == Reduced(images[2]));
    EXPECT_NE(images[0].rows, images[2].rows);
    EXPECT_EQ(images[3].camera, "/Camera_Bitonal_Rear");
    // The second sheet's front primary, then a reset in the middle of it.
    const Image front = MemoryImage();
    ASSERT_EQ(front.rc, TWRC_XFERDONE);
    EXPECT_EQ(front.bits, 24);
    EXPECT_EQ(PendingCount(MSG_RESET), 0);
    EXPECT_EQ(DsState, 5);
    EXPECT_EQ(PendingSecondaryImage, 0);
    EXPECT_EQ(MultiImageParam.CurrentSlot, 0);

    TW_USERINTERFACE off{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    SetSheet(true);
    StartBatch(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    const Image only = MemoryImage();
    ASSERT_EQ(only.rc, TWRC_XFERDONE) << Condition();
    EXPECT_EQ(only.bits, 24);
    EXPECT_EQ(PendingCount(MSG_ENDXFER), 0);
    EXPECT_EQ(DsState, 5);
    EXPECT_EQ(PendingSecondaryImage, 0);
    EXPECT_EQ(MultiImageParam.CurrentSlot, 0);
}

// Native transfers hand out each side as its primary and its secondary
// image too: a colour DIB, then a black-and-white DIB made from the same
// read (no second device read), each described by its slot.
TEST_F(MultiImageSheetTest, NativeTransferGivesPrimaryThenSecondaryImage) {
    for (const bool duplex : {false, true}) {
        SCOPED_TRACE(duplex ? "duplex" : "simplex");
        SetSheet(duplex);
        CurrentModelRecord.DuplexCapable = duplex ? 1 : 0;
        StartBatch(2, -1, TWSX_NATIVE);
        ASSERT_FALSE(HasFatalFailure());
        const int images = duplex ? 8 : 4;
        std::set<std::vector<BYTE>> seen;
        for (int i = 0; i < images; i += 2) {
            SCOPED_TRACE("image " + std::to_string(i));
            const TW_UINT32 side = duplex && i % 4 == 2 ? 2u : 1u;
            const Image primary = NativeImage();
            ASSERT_EQ(primary.rc, TWRC_XFERDONE) << Condition();
            EXPECT_EQ(primary.bits, 24);
            EXPECT_EQ(primary.camera, side == 1 ? "/Camera_Color_Front" : "/Camera_Color_Rear");
            EXPECT_EQ(primary.side, side);
            EXPECT_EQ(PendingCount(MSG_ENDXFER), -1);
            EXPECT_EQ(PendingCount(MSG_GET), -1);
            const Image secondary = NativeImage();
            ASSERT_EQ(secondary.rc, TWRC_XFERDONE) << Condition();
            EXPECT_EQ(secondary.bits, 1);
            EXPECT_EQ(secondary.pixelType, TWPT_BW);
            EXPECT_EQ(secondary.camera, side == 1 ? "/Camera_Bitonal_Front" : "/Camera_Bitonal_Rear");
            EXPECT_EQ(secondary.side, side);
            EXPECT_EQ(secondary.width, primary.width);
            EXPECT_EQ(secondary.length, primary.length);
            EXPECT_TRUE(secondary.rows == Reduced(primary));
            EXPECT_TRUE(seen.insert(primary.rows).second) << "a side handed over twice";
            EXPECT_EQ(PendingCount(MSG_ENDXFER), i + 2 == images ? 0 : -1);
        }
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(MultiImageParam.CurrentSlot, 0);
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    }
}

// The reduction kernel: grey from colour with the device's weights, and
// black and white with the set bit for dark pixels, rows padded with zeros.
TEST(SlotImageReduce, ColourAndGreyToGreyAndBlackAndWhite) {
    const BYTE colour[2 * 12] = {255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255,
                                 10, 200, 10, 128, 128, 128, 127, 127, 127, 0, 255, 0};
    BYTE grey[2 * 4] = {};
    ReduceRows(colour, 12, 24, grey, 4, 8, 4, 2, 128);
    const BYTE wantGrey[8] = {255, 0, 76, 29, 121, 128, 127, 149};
    EXPECT_EQ(std::vector<BYTE>(grey, grey + 8), std::vector<BYTE>(wantGrey, wantGrey + 8));
    BYTE bw[2 * 4] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    ReduceRows(colour, 12, 24, bw, 4, 1, 4, 2, 128);
    const BYTE wantBw[8] = {0x70, 0, 0, 0, 0xA0, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(bw, bw + 8), std::vector<BYTE>(wantBw, wantBw + 8));
    BYTE fromGrey[4] = {};
    ReduceRows(wantGrey, 4, 8, fromGrey, 4, 1, 4, 1, 128);
    EXPECT_EQ(fromGrey[0], 0x70);
}

}  // namespace
