// Image geometry of a window, the tone formula of the plain window and the
// plain SET WINDOW export against the simulated scanner.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "modelsupport/tamorcap/frame/ImageGeometry.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/tests/SimDeviceFixture.h"

namespace {

struct Area {
    int32_t x, y, width, length;
};
#pragma pack(push, 2)
struct Info {
    int32_t x, y, width, length;
    uint32_t bytesPerLine, pixelsPerLine, lines, chunk;
    BYTE rest[58];
};
#pragma pack(pop)
static_assert(sizeof(Info) == 90);

TEST(ImageGeometry, LineSizesWidthsAndLengthsForAWindow) {
    struct Case {
        const char* name;
        WORD x, bits, align;
        DWORD right, bottom;
        Area area;
        WORD used;  // 1 as given, 0 adjusted
        uint32_t bytesPerLine, pixels, lines;
        int32_t width, length;
    } const cases[] = {
        // 318.75 bytes: the line is rounded up to 320 bytes (10240 units).
        {"1 bit up", 300, 1, 0, 20000, 20000, {0, 0, 10200, 1200}, 1, 320, 2560, 300, 10240, 1200},
        // ... which passes a right limit of 10200: back to 316 bytes.
        {"1 bit at limit", 300, 1, 0, 10200, 20000, {0, 0, 10200, 1200}, 0, 316, 2528, 300, 10112, 1200},
        // 24 bits: lines of whole 4-pixel groups (12 bytes), or 8 (24 bytes).
        {"24 bit align 0", 100, 24, 0, 20000, 20000, {0, 0, 1210, 1200}, 0, 312, 104, 100, 1248, 1200},
        {"24 bit align 4", 100, 24, 4, 20000, 20000, {0, 0, 1210, 1200}, 0, 312, 104, 100, 1248, 1200},
        {"24 bit align 4 up", 100, 24, 4, 20000, 20000, {0, 0, 1300, 1200}, 0, 336, 112, 100, 1344, 1200},
        // The length stops at the bottom limit.
        {"8 bit cut", 200, 8, 0, 20000, 1000, {0, 400, 1200, 1200}, 0, 200, 200, 100, 1200, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Info info;
        std::memset(&info, 0x5A, sizeof info);
        const int round = 0;
        EXPECT_EQ(SC_ComputeImageInfo(c.x, c.x, c.bits, c.align, c.right, c.bottom, &c.area, &info, &round), c.used);
        EXPECT_EQ(info.x, c.area.x);
        EXPECT_EQ(info.y, c.area.y);
        EXPECT_EQ(info.bytesPerLine, c.bytesPerLine);
        EXPECT_EQ(info.pixelsPerLine, c.pixels);
        EXPECT_EQ(info.lines, c.lines);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.length, c.length);
        EXPECT_EQ(info.rest[0], 0x5A) << "the caller's bytes stay";
        EXPECT_EQ(c.bits == 24 ? info.bytesPerLine % (c.align == 4 ? 24 : 12) : info.bytesPerLine % 4, 0u);
        EXPECT_EQ(std::memcmp(tamorcap::LastImageInfo(), &info, 90), 0);
    }
}

TEST(ImageGeometry, SecondFormFallsBackWhenTheCentredLineDoesNotFit) {
    const Area area{0, 0, 10200, 1200};
    Info info{};
    int flags[3] = {1, 0, 0};
    // Centred in a 10240-unit path with the limit 10240: 320 bytes fit.
    EXPECT_EQ(SC_ComputeImageInfo2(300, 300, 1, 0, 10240, 20000, 10240, 0, &area, &info, flags), 1);
    EXPECT_EQ(info.bytesPerLine, 320u);
    // A narrower centring width moves the line to the right: 316 bytes.
    EXPECT_EQ(SC_ComputeImageInfo2(300, 300, 1, 0, 10240, 20000, 200, 0, &area, &info, flags), 1);
    EXPECT_EQ(info.bytesPerLine, 316u);
}

TEST(ToneValue, PlainWindowFormula) {
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(tamorcap::CalcToneValue(static_cast<BYTE>(i), 50, 0, 50, 255, 10), i) << i;
    }
    // Gamma 0 and 100 or more (signed: 128-255 too) are neutral; the
    // exponent is 10 / gamma.
    EXPECT_EQ(tamorcap::CalcToneValue(128, 50, 0, 50, 255, 0), 128);
    EXPECT_EQ(tamorcap::CalcToneValue(128, 50, 0, 50, 255, 100), 128);
    EXPECT_EQ(tamorcap::CalcToneValue(128, 50, 0, 50, 255, 200), 128);
    EXPECT_EQ(tamorcap::CalcToneValue(128, 50, 0, 50, 255, 20), 181);  // (128/255)^0.5
    EXPECT_EQ(tamorcap::CalcToneValue(128, 50, 0, 50, 255, 5), 64);    // (128/255)^2
    // Shadow and highlight stretch the input.
    EXPECT_EQ(tamorcap::CalcToneValue(100, 50, 100, 50, 200, 10), 0);
    EXPECT_EQ(tamorcap::CalcToneValue(200, 50, 100, 50, 200, 10), 255);
}

class PlainWindow : public simtest::SimDevices {};

TEST_F(PlainWindow, SetWindowSendsTheWindowAndItsToneTable) {
    Devices({"Pages=3\n"});
    Control("reset");
    SC_HANDLE h = Open();
    ASSERT_NE(h, nullptr);
    // A grey window in the SCSI layout: 150 dpi, 1 x 0.5 inch; neutral tone bytes.
    BYTE record[tamorcap::kWindowRecordBytes] = {};
    BYTE* d = record + tamorcap::kWindowHeaderBytes;
    d[2] = 0, d[3] = 150, d[4] = 0, d[5] = 150;
    d[16] = 0x04, d[17] = 0xB0;  // width 1200
    d[20] = 0x02, d[21] = 0x58;  // length 600
    d[25] = 2;
    d[26] = 8;
    record[110] = 255;                  // highlight
    record[116] = 0x80, record[122] = 0x80;  // brightness and contrast levels: 50
    record[128] = 10;                   // neutral gamma
    tamorcap::CurrentScan().transferKind = 0;
    ASSERT_EQ(SC_SetWindow(h, 1, record, 0, 0), 0);
    EXPECT_EQ(tamorcap::CurrentScan().yResolution, 150);

    const std::vector<uint8_t> lut = Download(0x83);
    ASSERT_EQ(lut.size(), 266u);
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(lut[10 + i], i, 1) << i;

    // The device reads the page of that window.
    SC_SetReadPixelType(h, 1);
    ASSERT_EQ(SC_BeginScan(h, 0, 0, 0), 0);
    std::vector<BYTE> page, buf(5000);
    WORD r = 0;
    for (int guard = 0; guard < 100 && r == 0; ++guard) {
        DWORD n = 0;
        r = SC_ReadImage(h, 5000, buf.data(), &n, nullptr);
        page.insert(page.end(), buf.begin(), buf.begin() + n);
    }
    EXPECT_EQ(r, 8);
    EXPECT_EQ(page.size(), 150u * 75u);
    EXPECT_EQ(SC_EndScan(h, 1), 0);
}

}  // namespace
