// The session of an application with the source through the data source
// manager, shared by the tests that scan through the whole stack: the
// scanner named, the source opened with a callback, the window and
// transfer set, and each page taken by the mechanism in force.
#pragma once

#include "source/core/CTWAINDS_Vondra.h"
#include "source/caps/tests/TwainBytes.h"
#include "simscanner/ImageSource.h"
#include "simscanner/SimScanner.h"

#include "platform/config/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace e2e {

inline const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";

inline std::vector<TW_UINT16> g_notices;  // MSG_XFERREADY, MSG_CLOSEDSREQ ... as the application received them

inline TW_UINT16 AppCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void*) {
    if (dg == DG_CONTROL && dat == DAT_NULL) g_notices.push_back(msg);
    return TWRC_SUCCESS;
}

inline std::string ShownBoxes() {
    std::string all;
    for (const auto& box : plat::ShownMessageBoxes()) all += "\nbox: " + box.text;
    return all;
}

// A received page: its size, depth and a reader of dark pixels (top row 0).
struct Page {
    int width = 0, height = 0, bits = 0;
    std::vector<uint8_t> bytes;  // the DIB (native) or the rows (memory)
    std::function<bool(uint32_t, uint32_t)> dark;
};

// A native transfer's DIB: header, palette, bottom-up rows.
inline Page FromDib(std::vector<uint8_t> dib) {
    Page p;
    p.bytes = std::move(dib);
    if (p.bytes.size() < 40) return p;
    uint32_t header = 0, used = 0;
    int32_t w = 0, h = 0;
    uint16_t bits = 0;
    std::memcpy(&header, &p.bytes[0], 4);
    std::memcpy(&w, &p.bytes[4], 4);
    std::memcpy(&h, &p.bytes[8], 4);
    std::memcpy(&bits, &p.bytes[14], 2);
    std::memcpy(&used, &p.bytes[32], 4);
    p.width = w;
    p.height = h < 0 ? -h : h;
    p.bits = bits;
    const size_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
    const size_t pixels = header + colours * 4;
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    if (pixels + stride * p.height > p.bytes.size()) return p;
    const bool bottomUp = h > 0;
    const int height = p.height;
    const uint8_t* base = p.bytes.data();
    p.dark = [=](uint32_t x, uint32_t y) {
        const uint8_t* row = base + pixels + stride * (bottomUp ? height - 1 - y : y);
        if (bits == 24) return row[3 * x] < 128 && row[3 * x + 1] < 128 && row[3 * x + 2] < 128;
        const uint32_t index = bits == 8 ? row[x] : (row[x >> 3] >> (7 - (x & 7))) & 1;
        const uint8_t* rgb = base + header + 4 * index;
        return rgb[0] < 128 && rgb[1] < 128 && rgb[2] < 128;
    };
    return p;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        twtest::UseTestSources();
        TW_IDENTITY loader = twtest::App("Loader").id;
        const std::string idFile = plat::test::MakeTempDir() + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, "0,Model Under Test\n"));
        // KORVANE_TEST_TRACE_DIR=<folder> switches scanctl's trace log on,
        // one file per test process in that folder (scanctl reads the switch
        // once per process), for runs that look for a rare fault.
        if (const char* folder = std::getenv("KORVANE_TEST_TRACE_DIR")) {
            const std::string file = std::string(folder) + "/e2e-" + std::to_string(getpid()) + ".log";
            const char* key = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Log";
            plat::RegWriteDword(plat::HKEY_USERS, key, "Level", 2);
            plat::RegWriteString(plat::HKEY_USERS, key, "File", file);
        }
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{0, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_), TWRC_SUCCESS);
        ASSERT_TRUE(Open());
        // Enough generated sheets for every scan of a test.
        ASSERT_EQ(SimScannerControl(0, "pages generated 100"), 0);
    }
    void TearDown() override {
        Close();
        app_.CloseDsm();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }

    bool Open() {
        opened_ = app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_) == TWRC_SUCCESS;
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        if (opened_) app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
        return opened_;
    }
    void Close() {
        if (!opened_) return;
        TW_PENDINGXFERS p{};
        if (Call(DAT_PENDINGXFERS, MSG_RESET, &p) == TWRC_SUCCESS || enabled_) {
            TW_USERINTERFACE ui{};
            Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        }
        enabled_ = false;
        app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        opened_ = false;
    }

    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, void* data) { return Call(dat, msg, data, DG_IMAGE); }
    TW_UINT16 Status() {
        TW_STATUS st{};
        Call(DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    TW_UINT16 SetResolution(int dpi) {
        TW_UINT16 rc = TWRC_SUCCESS;
        for (TW_UINT16 id : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
            capstest::AppCap res(id, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(dpi, 0));
            if (const TW_UINT16 r = Call(DAT_CAPABILITY, MSG_SET, &res.cap); r != TWRC_SUCCESS) rc = r;
        }
        return rc;
    }

    struct Window {
        TW_UINT16 pixelType;
        int dpi;
        TW_UINT16 paper;  // ICAP_SUPPORTEDSIZES
        bool duplex;
        TW_UINT16 mech;
        int sheets;
    };
    // Sets the window and the transfer, then enables (without the source's
    // window unless showUI).
    ::testing::AssertionResult Start(const Window& w, bool showUI = false) {
        if (SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES) != TWRC_SUCCESS) return Fail("units");
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        if (SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, w.duplex ? 1 : 0) != TWRC_SUCCESS) return Fail("duplex");
        if (SetOne(ICAP_PIXELTYPE, TWTY_UINT16, w.pixelType) != TWRC_SUCCESS) return Fail("pixel type");
        if (SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, w.paper) != TWRC_SUCCESS) return Fail("paper");
        if (SetResolution(w.dpi) != TWRC_SUCCESS) return Fail("resolution");
        if (SetOne(ICAP_XFERMECH, TWTY_UINT16, w.mech) != TWRC_SUCCESS) return Fail("mechanism");
        const int images = w.sheets * (w.duplex ? 2 : 1);
        if (SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(images)) != TWRC_SUCCESS) return Fail("count");
        TW_USERINTERFACE ui{};
        ui.ShowUI = showUI ? 1 : 0;
        if (Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return Fail("MSG_ENABLEDS");
        enabled_ = true;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult Fail(const char* what) {
        return ::testing::AssertionFailure() << what << " refused, condition " << Status() << ShownBoxes();
    }

    // Transfers the next page by the mechanism in force, after its image
    // information: TWRC_XFERDONE with the page in `page`, or the answer of
    // the call that did not succeed (TWRC_FAILURE with `failedCall` naming
    // it). Memory transfers take strips of `stripBytes` (0: the preferred size).
    TW_UINT16 Transfer(TW_UINT16 mech, Page& page, uint32_t stripBytes = 0) {
        page = Page{};
        TW_IMAGEINFO info{};
        if (const TW_UINT16 rc = Image(DAT_IMAGEINFO, MSG_GET, &info); rc != TWRC_SUCCESS) {
            failedCall = "DAT_IMAGEINFO";
            return rc;
        }
        failedCall = mech == TWSX_NATIVE ? "native transfer" : "memory transfer";
        if (mech == TWSX_NATIVE) {
            TW_HANDLE dib = nullptr;
            const TW_UINT16 rc = Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib);
            if (rc == TWRC_XFERDONE) page = FromDib(capstest::Take(dib));
            return rc;
        }
        if (stripBytes == 0) {
            TW_SETUPMEMXFER setup{};
            if (const TW_UINT16 rc = Call(DAT_SETUPMEMXFER, MSG_GET, &setup); rc != TWRC_SUCCESS) {
                failedCall = "memory set-up";
                return rc;
            }
            stripBytes = setup.Preferred;
        }
        std::vector<uint8_t> strip(stripBytes);
        page.width = info.ImageWidth;
        page.height = info.ImageLength;
        page.bits = info.BitsPerPixel;
        size_t bytesPerRow = 0;
        TW_UINT16 rc = TWRC_SUCCESS;
        while (rc == TWRC_SUCCESS) {
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = static_cast<TW_UINT32>(strip.size());
            x.Memory.TheMem = strip.data();
            rc = Image(DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return rc;
            bytesPerRow = x.BytesPerRow;
            page.bytes.insert(page.bytes.end(), strip.begin(), strip.begin() + x.BytesWritten);
        }
        if (bytesPerRow * page.height != page.bytes.size()) {
            failedCall = "memory strips (rows of " + std::to_string(bytesPerRow) + " bytes do not make " +
                         std::to_string(page.height) + " lines: " + std::to_string(page.bytes.size()) + ")";
            return TWRC_FAILURE;
        }
        const int bits = page.bits;
        const uint8_t* base = page.bytes.data();
        page.dark = [=](uint32_t x, uint32_t y) {
            const uint8_t* row = base + bytesPerRow * y;
            if (bits == 24) return row[3 * x] < 128 && row[3 * x + 1] < 128 && row[3 * x + 2] < 128;
            if (bits == 8) return row[x] < 128;
            // Memory transfers of line art carry 1 = white (TWPF_CHOCOLATE 0 is black).
            return ((row[x >> 3] >> (7 - (x & 7))) & 1) == 0;
        };
        return TWRC_XFERDONE;
    }

    // The next page by the mechanism in force, then MSG_ENDXFER; the count
    // of pending transfers the source then reports.
    ::testing::AssertionResult Next(TW_UINT16 mech, Page& page, int& pending) {
        if (Transfer(mech, page) != TWRC_XFERDONE) return Fail(failedCall.c_str());
        TW_PENDINGXFERS p{};
        if (Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) != TWRC_SUCCESS) return Fail("MSG_ENDXFER");
        pending = static_cast<TW_INT16>(p.Count);
        return ::testing::AssertionSuccess();
    }

    twtest::App app_{"End To End"};
    TW_IDENTITY src_{};
    bool opened_ = false;
    bool enabled_ = false;
    std::string failedCall;  // the call a failed Transfer ended at
};

}  // namespace e2e
