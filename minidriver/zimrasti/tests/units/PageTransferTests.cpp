// The block arithmetic of the page transfer against the simulated device:
// every block the reader asks for must be the block the device sends.
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Errors.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/sti/DeviceFile.h"
#include "simscanner/FirmwareDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zimrasti;

namespace {

const char* kPort = "\\\\.\\Usbscan0";

TEST(PageTransfer, BlocksMatchTheDevice) {
    struct Case {
        const char* name;
        uint32_t transfer;
        const char* dmaLines;
    } cases[] = {
        {"whole blocks only", 1440 * 6, nullptr},  // 12 device lines in 2 blocks
        {"a partial last block", 1440 * 5, nullptr},
        {"ScanDMALine smaller", 0x80000, "5"},
        {"one block", 0x80000, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SimScannerFirmControl(kPort, "reset"), 0);
        ASSERT_EQ(SimScannerFirmControl(kPort, "sensor on"), 0);
        HANDLE file = plat::CreateDeviceFileA(kPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                                              plat::OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
        {
            CScsiConverter conv;
            conv.firm.SetDeviceHandle(file);
            conv.firm.modelId = kModelZimra;
            conv.firm.transferSize = c.transfer;
            plat::WritePrivateProfileString("Debug", "ScanDMALine", c.dmaLines, TuningFilePath(kModelZimra).c_str());
            ReadTuningFile(conv);
            conv.window.composition = 2;
            conv.window.xRes = conv.window.yRes = 300;
            conv.window.width = conv.window.bytesPerLine = 100;
            conv.window.length = 10;
            ASSERT_EQ(StartPage(conv), 0) << c.name;
            EXPECT_EQ(conv.firm.setup.deviceLines, 12u);
            std::vector<uint8_t> page(1000, 0xEE);
            uint32_t got = 0;
            const HRESULT hr = ReadImage(conv, page.data(), 1000, &got);
            EXPECT_EQ(hr, kPendingSense) << c.name;
            EXPECT_EQ(conv.firm.page.pendingCode, kSenseEndOfPage) << c.name;
            ASSERT_EQ(got, 1000u) << c.name;
            for (uint32_t y = 0; y < 10; ++y)
                for (uint32_t x = 0; x < 100; ++x)
                    ASSERT_EQ(page[y * 100 + x], SimSensorSample(y, 10 + x, 0)) << c.name << " " << y << "," << x;
            EXPECT_EQ(conv.firm.page.thread, nullptr);  // the page has ended
            uint8_t size[30];
            ASSERT_EQ(ReadPixelSize(conv, size, sizeof size, &got), 0);
            EXPECT_EQ(got, 25u);
            EXPECT_EQ(size[3], 100);
            EXPECT_EQ(size[7], 10);
            EXPECT_EQ(size[11], 100);
        }
        plat::CloseHandle(file);
    }
}

// The first model asks for the paper path before the page and frees it at
// the page end; the scan window is sent after the scan unit is on.
TEST(PageTransfer, PaperPathAroundThePageOfTheFirstModel) {
    ASSERT_EQ(SimScannerFirmControl(kPort, "reset"), 0);
    HANDLE file = plat::CreateDeviceFileA(kPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                                          plat::OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
    {
        CScsiConverter conv;
        conv.firm.SetDeviceHandle(file);
        conv.firm.modelId = kModelPirnoA;
        ReadTuningFile(conv);
        conv.window.composition = 5;
        conv.window.xRes = conv.window.yRes = 150;
        conv.window.width = 50;
        conv.window.bytesPerLine = 150;
        conv.window.length = 4;
        ASSERT_EQ(StartPage(conv), 0);
        std::vector<uint8_t> page(600);
        uint32_t got = 0;
        EXPECT_EQ(ReadImage(conv, page.data(), 600, &got), kPendingSense);
        EXPECT_EQ(got, 600u);
    }
    plat::CloseHandle(file);
    std::vector<SimFirmLoggedCommand> log(256);
    uint32_t n = 0;
    SimScannerFirmGetLog(kPort, log.data(), 256, &n, 1);
    std::string order;
    for (uint32_t i = 0; i < n; ++i) {
        const SimFirmLoggedCommand& e = log[i];
        if (!e.dataLength) continue;
        if (e.command == 0xC1) order += e.data[0] ? "release " : "query ";
        if (e.command == 0xD0) order += e.data[0] ? "on " : "off ";
        if (e.command == 0xD1) order += "window ";
    }
    // The calibration passes come first; the page's own exchange ends the log.
    EXPECT_EQ(order.rfind("query ", 0), 0u) << order;
    const std::string tail = "on window off release ";
    EXPECT_EQ(order.compare(order.size() - tail.size(), tail.size(), tail), 0) << order;
}

// A tone table stored by SEND reaches the device as 1B C5 before the scan:
// 16-bit entries, bit-inverted when the window's reverse flag is clear.
TEST(PageTransfer, StoredToneTableIsSentWithThePage) {
    struct Row {
        uint8_t reverse;
        uint8_t first[4];
    } rows[] = {{0, {0xFF, 0xFF, 0xFF, 0xFE}}, {1, {0x00, 0x00, 0x00, 0x01}}};
    for (const Row& r : rows) {
        ASSERT_EQ(SimScannerFirmControl(kPort, "reset"), 0);
        HANDLE file = plat::CreateDeviceFileA(kPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                                              plat::OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
        {
            CScsiConverter conv;
            conv.firm.SetDeviceHandle(file);
            conv.firm.modelId = kModelZimra;
            ReadTuningFile(conv);
            conv.firm.toneBlockLength = 266;
            conv.firm.toneBlock[4] = 1;  // 256 input entries
            conv.firm.toneBlock[6] = 1;
            for (int i = 0; i < 256; ++i) conv.firm.toneBlock[10 + i] = static_cast<uint8_t>(i);
            conv.options.reverse = r.reverse;
            conv.window.composition = 2;
            conv.window.xRes = conv.window.yRes = 300;
            conv.window.width = conv.window.bytesPerLine = 10;
            conv.window.length = 2;
            ASSERT_EQ(StartPage(conv), 0);
            std::vector<uint8_t> page(20);
            uint32_t got = 0;
            EXPECT_EQ(ReadImage(conv, page.data(), 20, &got), kPendingSense);
        }
        plat::CloseHandle(file);
        std::vector<SimFirmLoggedCommand> log(256);
        uint32_t n = 0;
        SimScannerFirmGetLog(kPort, log.data(), 256, &n, 1);
        bool sent = false;
        for (uint32_t i = 0; i < n; ++i)
            if (log[i].command == 0xC5 && log[i].dataLength == 1536) {
                sent = true;
                EXPECT_EQ(std::vector<uint8_t>(log[i].data, log[i].data + 4), std::vector<uint8_t>(r.first, r.first + 4));
            }
        EXPECT_TRUE(sent) << int(r.reverse);
    }
}

TEST(PageTransfer, ScanWithoutAWindowIsASequenceError) {
    CScsiConverter conv;
    EXPECT_EQ(StartPage(conv), 0);
    EXPECT_EQ(conv.senseKey, 5);
    EXPECT_EQ(conv.asc, 0x2C);
    uint8_t b[4];
    uint32_t got = 0;
    EXPECT_EQ(ReadImage(conv, b, 4, &got), plat::E_HANDLE);
}

}  // namespace
