// A model of the mini driver's family through the whole stack: twainapp
// drives the data source of the tree through the data source manager; the
// source drives scanctl, scanctl the family's support library, the support
// library the still-image service's device, which the service's mini driver
// serves from the simulated firmware-protocol device.
#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/app/TwainApp.h"
#include "simscanner/FirmwareDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* kPort = "\\\\.\\Usbscan0";

struct AppRun {
    int code = -1;
    std::string out, err;
};

AppRun Twainapp(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    AppRun r;
    r.code = twainapp::RunTwainApp(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// A bottom-up BMP of 8 or 24 bits per pixel as twainapp writes it.
struct Bmp {
    int32_t width = 0, height = 0;
    uint16_t bits = 0;
    std::string bytes;
    uint32_t offset = 0;
    bool Load(const std::string& path) {
        bytes = plat::test::ReadFile(path);
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
        std::memcpy(&offset, bytes.data() + 10, 4);
        std::memcpy(&width, bytes.data() + 18, 4);
        std::memcpy(&height, bytes.data() + 22, 4);
        std::memcpy(&bits, bytes.data() + 28, 2);
        return true;
    }
    // The first sample of pixel (x, y), y counted from the top.
    int At(int x, int y) const {
        const int stride = ((width * bits / 8) + 3) & ~3;
        const size_t at = offset + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * bits / 8;
        return static_cast<uint8_t>(bytes[at]);
    }
};

class MiniDriverStack : public ::testing::Test {
protected:
    void SetUp() override {
        // The mini driver's device alone.
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                          "[Devices]\r\nCount=0\r\n[FirmwareDevices]\r\nListed=1\r\n"));
        ASSERT_EQ(SimScannerFirmControl(kPort, "reset"), 0);
        out_ = plat::test::MakeTempDir("pages");
    }
    std::string out_;
};

TEST_F(MiniDriverStack, TheManagerFindsTheSourceOfTheDevice) {
    const AppRun r = Twainapp({"list"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Korvane ZIMRA-SM"), std::string::npos) << r.out;
}

// Grey pages of a drawn sheet, read from the device's firmware protocol
// (scan windows, 1B D1, and raw-line streams, 1B D2, calibration's among
// them), hold the sheet's paper and the backing around it at the size of
// the model's scan area.
TEST_F(MiniDriverStack, GreyPagesOfASheetComeFromTheFirmwareProtocol) {
    // The contact sensor reads a sheet of paper on the dark backing.
    ASSERT_EQ(SimScannerFirmControl(kPort, "sensor on"), 0);
    ASSERT_EQ(SimScannerFirmControl(kPort, "sheet size 3 4"), 0);
    uint32_t logged = 0;
    std::vector<SimFirmLoggedCommand> log(4096);
    ASSERT_EQ(SimScannerFirmGetLog(kPort, log.data(), static_cast<uint32_t>(log.size()), &logged, 1), 0);
    // The device's own deskew and crop stays off: the pipeline's units see
    // the page as the sensor read it.
    const AppRun r = Twainapp({"scan", "Korvane", "--out", out_, "--count", "2", "--pixel", "gray", "--dpi", "300",
                               "--set", "ICAP_AUTOMATICBORDERDETECTION=FALSE", "--set", "ICAP_AUTOMATICDESKEW=FALSE"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("scanned 2 page(s)"), std::string::npos) << r.out;
    ASSERT_EQ(SimScannerFirmGetLog(kPort, log.data(), static_cast<uint32_t>(log.size()), &logged, 1), 0);
    int windows = 0, streams = 0;
    for (uint32_t i = 0; i < logged; ++i) {
        windows += log[i].command == 0xD1;
        streams += log[i].command == 0xD2;
    }
    EXPECT_GE(windows, 2);
    EXPECT_GE(streams, 2);
    for (const char* name : {"page_0001.bmp", "page_0002.bmp"}) {
        SCOPED_TRACE(name);
        Bmp page;
        ASSERT_TRUE(page.Load(plat::JoinPath(out_, name)));
        // The model's scan area, 4.13 x 5.83 inches, at 300 dpi.
        EXPECT_EQ(page.width, 1240);
        EXPECT_EQ(page.height, 1748);
        EXPECT_EQ(page.bits, 8);
        // The backing at the top and bottom edges, the paper in between.
        int paper = 0, backing = 0;
        for (int y = 0; y < page.height; y += 7)
            for (int x = 0; x < page.width; x += 7) {
                const int v = page.At(x, y);
                paper += v > 200;
                backing += v < 60;
            }
        EXPECT_GT(paper, 5000);
        EXPECT_GT(backing, 5000);
        for (int x = 0; x < page.width; x += 31) {
            EXPECT_LT(page.At(x, 10), 60) << x;
            EXPECT_LT(page.At(x, page.height - 10), 60) << x;
        }
    }
}

}  // namespace
