// The scan sequence through the SC_* exports against the simulated scanner:
// lock, window, begin, read, end, unlock for each mode, JPEG pages with
// their JFIF header, and device failures in the middle of a sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/image/ImageReader.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/tests/SimDeviceFixture.h"
#include "platform/ijl/Ijl.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kRes = 100;
constexpr uint32_t kWidth = 1152;   // 96 pixels at 100 dpi
constexpr uint32_t kLength = 1200;  // 100 lines
constexpr uint32_t kPixels = 96, kLines = 100;

// A window record of one side: entry 1 holds the window.
struct WindowRecord {
    BYTE b[tamorcap::kWindowRecordBytes] = {};
    WindowRecord(BYTE id, BYTE composition, BYTE bits, BYTE compression = 0) {
        BYTE* d = b + tamorcap::kWindowHeaderBytes;
        d[0] = id;
        std::memcpy(d + 2, &kRes, 2);
        std::memcpy(d + 4, &kRes, 2);
        std::memcpy(d + 14, &kWidth, 4);
        std::memcpy(d + 18, &kLength, 4);
        d[25] = composition;
        d[26] = bits;
        d[32] = compression;
        const uint32_t feeder = 1;
        std::memcpy(b + 134, &feeder, 4);
    }
};

struct Mode {
    const char* name;
    WORD code;
    BYTE composition, bits, compression;
    WORD pixelType;
};

uint32_t SideBytes(const Mode& m) {
    const uint32_t line = m.bits == 1 ? (kPixels + 7) / 8 : kPixels * m.bits / 8;
    return line * kLines;
}

class ScanSequence : public simtest::SimDevices {
protected:
    void SetUp() override {
        SimDevices::SetUp();
        Devices({"Pages=5\n"});
        Control("reset");
        h = Open();
        ASSERT_NE(h, nullptr);
        saved = tamorcap::Settings();
    }
    void TearDown() override {
        tamorcap::Settings() = saved;
        SimDevices::TearDown();
    }

    // Reads one side until the page ends (8); the bytes and the last result.
    WORD ReadSide(Bytes& out, DWORD chunk = 4000) {
        Bytes buf(chunk);
        for (int guard = 0; guard < 10000; ++guard) {
            DWORD n = 0;
            int flag = 1;
            const WORD r = SC_ReadImage(h, chunk, buf.data(), &n, &flag);
            EXPECT_EQ(flag, 0);
            out.insert(out.end(), buf.begin(), buf.begin() + n);
            if (r != 0) return r;
        }
        ADD_FAILURE() << "no end of page";
        return 0xFFFF;
    }

    // One sheet through the exports; the pages of the sides read.
    std::vector<Bytes> Sheet(const Mode& m) {
        SC_SetReadPixelType(h, m.pixelType);
        WindowRecord front(0x00, m.composition, m.bits, m.compression);
        WindowRecord back(0x80, m.composition, m.bits, m.compression);
        std::vector<Bytes> pages;
        EXPECT_EQ(SC_Lock(h), 0);
        EXPECT_EQ(SC_SetWindow_SWParam(h, m.code, front.b, back.b, 0), 0);
        EXPECT_EQ(SC_BeginScan(h, m.code, 0, 0), 0);
        pages.emplace_back();
        EXPECT_EQ(ReadSide(pages.back()), 8);
        if (m.code == 1) {
            EXPECT_EQ(SC_EndScan(h, 0), 0);
            pages.emplace_back();
            EXPECT_EQ(ReadSide(pages.back()), 8);
        }
        EXPECT_EQ(SC_EndScan(h, 1), 0);
        EXPECT_EQ(SC_Unlock(h, 0), 0);
        return pages;
    }

    SC_HANDLE h = nullptr;
    tamorcap::LibrarySettings saved;
};

// Width and height of a JPEG page as the codec reads it; false when it
// does not decode.
bool DecodeJpeg(Bytes& jpeg, int* width, int* height, int channels) {
    plat::JPEG_CORE_PROPERTIES p;
    plat::ijlInit(&p);
    p.JPGBytes = jpeg.data();
    p.JPGSizeBytes = static_cast<uint32_t>(jpeg.size());
    if (plat::ijlRead(&p, plat::IJL_JBUFF_READPARAMS) != plat::IJL_OK) return false;
    *width = p.JPGWidth;
    *height = p.JPGHeight;
    Bytes pixels(size_t(p.JPGWidth) * p.JPGHeight * channels);
    p.DIBBytes = pixels.data();
    p.DIBWidth = p.JPGWidth;
    p.DIBHeight = p.JPGHeight;
    p.DIBChannels = channels;
    p.DIBColor = channels == 3 ? plat::IJL_RGB : plat::IJL_G;
    const bool ok = plat::ijlRead(&p, plat::IJL_JBUFF_READWHOLEIMAGE) == plat::IJL_OK;
    plat::ijlFree(&p);
    return ok;
}

TEST_F(ScanSequence, SheetInEveryModeHasThePageTheWindowAsksFor) {
    const Mode modes[] = {
        {"simplex line art", 0, 0, 1, 0, 0},   {"simplex grey", 0, 2, 8, 0, 1},
        {"simplex colour", 0, 5, 24, 0, 2},    {"duplex line art", 1, 0, 1, 0, 0},
        {"duplex grey", 1, 2, 8, 0, 1},        {"duplex colour", 1, 5, 24, 0, 2},
        {"simplex grey JPEG", 0, 2, 8, 128, 1}, {"duplex grey JPEG", 1, 2, 8, 128, 1},
        {"duplex colour JPEG", 1, 5, 24, 129, 2},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        Control("reset");
        const std::vector<Bytes> pages = Sheet(m);
        ASSERT_EQ(pages.size(), m.code == 1 ? 2u : 1u);
        for (size_t side = 0; side < pages.size(); ++side) {
            Bytes page = pages[side];
            SCOPED_TRACE(side == 0 ? "front" : "back");
            if (m.compression == 0) {
                EXPECT_EQ(page.size(), SideBytes(m));
                continue;
            }
            ASSERT_GT(page.size(), 20u);
            const BYTE head[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x02, 0x01,
                                 0, kRes, 0, kRes, 0, 0};
            EXPECT_EQ(Bytes(page.begin(), page.begin() + 20), Bytes(head, head + 20));
            int w = 0, ht = 0;
            EXPECT_TRUE(DecodeJpeg(page, &w, &ht, m.bits == 24 ? 3 : 1));
            EXPECT_EQ(w, int(kPixels));
            EXPECT_EQ(ht, int(kLines));
        }
        if (pages.size() == 2) {
            EXPECT_NE(pages[0], pages[1]) << "the back shows its own page";
        }
    }
}

// Each side read with a buffer that divides it exactly: the back side,
// served from the library's temporary store, ends with 8 once all its bytes
// are handed out instead of starting over from its first byte.
TEST_F(ScanSequence, DuplexSidesReadInExactChunksEnd) {
    const Mode modes[] = {
        {"duplex line art", 1, 0, 1, 0, 0}, {"duplex grey", 1, 2, 8, 0, 1}, {"duplex colour", 1, 5, 24, 0, 2}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        Control("reset");
        const DWORD chunk = 1200;
        ASSERT_EQ(SideBytes(m) % chunk, 0u);
        SC_SetReadPixelType(h, m.pixelType);
        WindowRecord front(0x00, m.composition, m.bits), back(0x80, m.composition, m.bits);
        ASSERT_EQ(SC_Lock(h), 0);
        ASSERT_EQ(SC_SetWindow_SWParam(h, 1, front.b, back.b, 0), 0);
        ASSERT_EQ(SC_BeginScan(h, 1, 0, 0), 0);
        Bytes sides[2];
        EXPECT_EQ(ReadSide(sides[0], chunk), 8);
        EXPECT_EQ(SC_EndScan(h, 0), 0);
        EXPECT_EQ(ReadSide(sides[1], chunk), 8);
        EXPECT_EQ(SC_EndScan(h, 1), 0);
        EXPECT_EQ(SC_Unlock(h, 0), 0);
        EXPECT_EQ(sides[0].size(), SideBytes(m));
        EXPECT_EQ(sides[1].size(), SideBytes(m));
    }
}

TEST_F(ScanSequence, DuplexBackSideBegunTwiceIsRefused) {
    WindowRecord front(0x00, 2, 8), back(0x80, 2, 8);
    ASSERT_EQ(SC_Lock(h), 0);
    ASSERT_EQ(SC_SetWindow_SWParam(h, 1, front.b, back.b, 2), 0);
    EXPECT_EQ(SC_BeginScan(h, 1, 0, 0), 0);
    EXPECT_EQ(SC_BeginScan(h, 1, 0, 0), 0);
    EXPECT_EQ(SC_BeginScan(h, 1, 0, 0), 257);
    EXPECT_EQ(SC_EndScan(h, 1), 0);
    EXPECT_EQ(SC_Unlock(h, 0), 0);
}

TEST_F(ScanSequence, OneSideScanEndedWithFinalZeroFreesEverything) {
    WindowRecord front(0x00, 5, 24), back(0x80, 5, 24);
    SC_SetReadPixelType(h, 2);
    ASSERT_EQ(SC_SetWindow_SWParam(h, 0, front.b, back.b, 2), 0);
    ASSERT_EQ(SC_BeginScan(h, 0, 0, 0), 0);
    EXPECT_NE(tamorcap::CurrentScan().reader, nullptr);
    EXPECT_EQ(SC_EndScan(h, 0), 0);
    EXPECT_EQ(tamorcap::CurrentScan().reader, nullptr);
    EXPECT_EQ(tamorcap::CurrentScan().frontPhase + tamorcap::CurrentScan().backPhase, 0);
}

TEST_F(ScanSequence, SessionEndingMidScanStopsTheReader) {
    WindowRecord front(0x00, 5, 24), back(0x80, 5, 24);
    SC_SetReadPixelType(h, 2);
    ASSERT_EQ(SC_Lock(h), 0);
    ASSERT_EQ(SC_SetWindow_SWParam(h, 1, front.b, back.b, 2), 0);
    ASSERT_EQ(SC_BeginScan(h, 1, 0, 0), 0);
    Bytes buf(3000);
    DWORD n = 0;
    ASSERT_EQ(SC_ReadImage(h, 3000, buf.data(), &n, nullptr), 0);
    ASSERT_NE(tamorcap::CurrentImageReader(), nullptr);
    Close(h);
    h = nullptr;
    EXPECT_EQ(tamorcap::CurrentImageReader(), nullptr);
    EXPECT_EQ(tamorcap::CurrentScan().frontPhase, 0);
}

// A jam, a double feed or an empty hopper while a duplex sheet is read:
// the error comes back in place of data, no page is reported complete and
// the unit can be released and reserved again.
TEST_F(ScanSequence, DeviceFailureInTheMiddleOfASheet) {
    struct Case {
        const char* command;
        WORD frontResult;   // of the read after the command
        WORD nextBegin;     // of the next sheet's SC_BeginScan
    } const cases[] = {
        {"jam", 271, 0},
        {"doublefeed", 0, 0},  // filled in from the model's family below
        {"empty", 8, 273},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.command);
        Control("reset");
        WindowRecord front(0x00, 2, 8), back(0x80, 2, 8);
        SC_SetReadPixelType(h, 1);
        ASSERT_EQ(SC_Lock(h), 0);
        ASSERT_EQ(SC_SetWindow_SWParam(h, 1, front.b, back.b, 2), 0);
        ASSERT_EQ(SC_BeginScan(h, 1, 0, 0), 0);
        Bytes buf(2000);
        DWORD n = 0;
        ASSERT_EQ(SC_ReadImage(h, 2000, buf.data(), &n, nullptr), 0);
        EXPECT_EQ(n, 2000u);
        Control(c.command);
        Bytes rest;
        const WORD r = ReadSide(rest);
        if (std::string(c.command) == "doublefeed") {
            EXPECT_TRUE(r == 10 || r == 272) << r;
        } else {
            EXPECT_EQ(r, c.frontResult);
        }
        if (r != 8) {
            EXPECT_LT(rest.size() + 2000, size_t(kPixels) * kLines) << "no page reported complete";
            // A further read ends at once; it never reports a page end.
            DWORD more = 0;
            const WORD again = SC_ReadImage(h, 2000, buf.data(), &more, nullptr);
            EXPECT_NE(again, 0);
            EXPECT_EQ(more, 0u);
        }
        EXPECT_EQ(SC_EndScan(h, 1), 0);
        EXPECT_EQ(SC_BeginScan(h, 1, 0, 0), c.nextBegin);
        EXPECT_EQ(SC_EndScan(h, 1), 0);
        EXPECT_EQ(SC_Unlock(h, 0), 0);
        EXPECT_EQ(SC_Lock(h), 0);
        EXPECT_EQ(SC_Unlock(h, 0), 0);
    }
}

TEST_F(ScanSequence, NullHandleAnswers267) {
    DWORD n = 5;
    EXPECT_EQ(SC_Lock(nullptr), 267);
    EXPECT_EQ(SC_BeginScan(nullptr, 0, 0, 0), 267);
    EXPECT_EQ(SC_ReadImage(nullptr, 0, nullptr, &n, nullptr), 267);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SC_EndScan(nullptr, 1), 267);
    EXPECT_EQ(SC_SetCancelXfer(nullptr), 267);
}

}  // namespace
