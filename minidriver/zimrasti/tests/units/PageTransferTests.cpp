// The block arithmetic of the page transfer against the simulated device:
// every block the reader asks for must be the block the device sends.
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Errors.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/sti/DeviceFile.h"
#include "simscanner/FirmwareDevice.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include <string>
#include <vector>

using namespace zimrasti;

namespace {

const char* kPageTransferPort = "\\\\.\\Usbscan0";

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
        ASSERT_EQ(SimScannerFirmControl(kPageTransferPort, "reset"), 0);
        ASSERT_EQ(SimScannerFirmControl(kPageTransferPort, "sensor on"), 0);
        HANDLE file = plat::CreateDeviceFileA(kPageTransferPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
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
    ASSERT_EQ(SimScannerFirmControl(kPageTransferPort, "reset"), 0);
    HANDLE file = plat::CreateDeviceFileA(kPageTransferPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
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
    SimScannerFirmGetLog(kPageTransferPort, log.data(), 256, &n, 1);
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
        ASSERT_EQ(SimScannerFirmControl(kPageTransferPort, "reset"), 0);
        HANDLE file = plat::CreateDeviceFileA(kPageTransferPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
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
        SimScannerFirmGetLog(kPageTransferPort, log.data(), 256, &n, 1);
        bool sent = false;
        for (uint32_t i = 0; i < n; ++i)
            if (log[i].command == 0xC5 && log[i].dataLength == 1536) {
                sent = true;
                EXPECT_EQ(std::vector<uint8_t>(log[i].data, log[i].data + 4), std::vector<uint8_t>(r.first, r.first + 4));
            }
        EXPECT_TRUE(sent) << int(r.reverse);
    }
}

HANDLE OpenDevice() {
    return plat::CreateDeviceFileA(kPageTransferPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr, plat::OPEN_EXISTING, 0,
                                   nullptr);
}

void Tune(const char* section, const char* key, const char* value) {
    plat::WritePrivateProfileString(section, key, value, TuningFilePath(kModelZimra).c_str());
}

// Grey 300 dpi, 100 pixels by 10 lines: 12 device lines of 1440 bytes, read
// in blocks of 5 lines with the transfer size of 5 lines.
void GreyPage(CScsiConverter& conv, HANDLE file) {
    conv.firm.SetDeviceHandle(file);
    conv.firm.modelId = kModelZimra;
    conv.firm.transferSize = 1440 * 5;
    ReadTuningFile(conv);
    conv.window.composition = 2;
    conv.window.xRes = conv.window.yRes = 300;
    conv.window.width = conv.window.bytesPerLine = 100;
    conv.window.length = 10;
}

// The device refuses the tone table of the page: the reader ends at once and
// the next READ answers the device's refusal, not a read time-out of a
// device that went away.
TEST(PageTransfer, ARefusedToneTableReachesTheNextRead) {
    ASSERT_EQ(SimScannerFirmControl(kPageTransferPort, "reset"), 0);
    HANDLE file = OpenDevice();
    ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
    Tune("Debug", "ReadRetryNum", "1");
    {
        CScsiConverter conv;
        GreyPage(conv, file);
        conv.firm.toneBlockLength = 266;
        conv.firm.toneBlock[4] = 1;  // 256 input entries
        ASSERT_EQ(SimScannerFirmControl(kPageTransferPort, "nak 5 at C5"), 0);  // the tone table, after the calibration
        ASSERT_EQ(StartPage(conv), 0);
        ASSERT_EQ(plat::WaitForSingleObject(conv.firm.page.thread, 10000), plat::WAIT_OBJECT_0);
        std::vector<uint8_t> page(1000);
        uint32_t got = 0;
        EXPECT_EQ(ReadImage(conv, page.data(), 1000, &got), 1);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(conv.firm.lastDeviceError, 5u);
        EXPECT_EQ(conv.firm.connected, 1);
    }
    Tune("Debug", "ReadRetryNum", nullptr);
    plat::CloseHandle(file);
}

// With a dump prefix the raw blocks and the delivered lines are written to
// files named by their sizes: an even dump value puts a pattern line after
// every whole block, a dump value whose (value - 1) has bit 1 set one after
// every READ.
TEST(PageTransfer, DumpsHoldTheRawBlocksAndTheDeliveredLines) {
    struct Case {
        const char* number;
        uint32_t blockLines;  // in the block dump and its name
        uint32_t deliveredBytes;
    } cases[] = {
        {"1", 12 + 2, 1000},      // dump value 2
        {"2", 12, 1000 + 100},    // dump value 3
    };
    const std::string folder = plat::StateFolder("dumps");
    plat::CreateDirectories(folder);
    for (const Case& c : cases) {
        ASSERT_EQ(SimScannerFirmControl(kPageTransferPort, "reset"), 0);
        HANDLE file = OpenDevice();
        ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
        Tune("DUMPData", "File", (folder + "/ " + c.number).c_str());
        std::vector<uint8_t> page(1000);
        {
            CScsiConverter conv;
            GreyPage(conv, file);
            ASSERT_EQ(StartPage(conv), 0);
            uint32_t got = 0;
            EXPECT_EQ(ReadImage(conv, page.data(), 1000, &got), kPendingSense);
        }
        Tune("DUMPData", "File", nullptr);
        plat::CloseHandle(file);

        const std::string blocks =
            folder + "/zimra0001-AC-G300,300-L" + std::to_string(c.blockLines) + "-S432.pno";  // the first page of the calibration area
        const std::string raw = plat::test::ReadFile(blocks);
        ASSERT_EQ(raw.size(), 1440u * c.blockLines) << c.number << " " << blocks;
        // Line 5 of the page: after the first block (and its pattern line).
        const size_t line5 = 1440u * (c.blockLines == 12 ? 5 : 6);
        EXPECT_EQ(uint8_t(raw[line5 + 7]), uint8_t(5 * 3 + 7)) << c.number;
        if (c.blockLines != 12) {
            EXPECT_EQ(uint8_t(raw[1440 * 5]), 255) << c.number;  // the pattern 255, 0, 0
            EXPECT_EQ(uint8_t(raw[1440 * 5 + 1]), 0) << c.number;
        }
        const std::string delivered = plat::test::ReadFile(folder + "/zimra0001-AC-X100-L10-P10.raw");
        ASSERT_EQ(delivered.size(), c.deliveredBytes) << c.number;
        EXPECT_EQ(delivered.substr(0, 1000), std::string(page.begin(), page.end())) << c.number;
        std::filesystem::remove_all(folder);
        plat::CreateDirectories(folder);
    }
}

// TEST UNIT READY and GET HW STATUS while the reader streams the page's
// blocks on its own thread: each status exchange gets its own answer, and
// the blocks arrive whole, without a status answer among their bytes.
TEST(PageTransfer, StatusExchangesBetweenTheReadersBlocks) {
    ASSERT_EQ(SimScannerFirmControl(kPageTransferPort, "reset"), 0);
    ASSERT_EQ(SimScannerFirmControl(kPageTransferPort, "sensor on"), 0);
    HANDLE file = plat::CreateDeviceFileA(kPageTransferPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                                          plat::OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
    {
        CScsiConverter conv;
        conv.firm.SetDeviceHandle(file);
        conv.firm.modelId = kModelZimra;
        conv.firm.transferSize = 1440 * 6;  // blocks of a few lines: many block reads
        // A pause before each block read keeps the reader streaming for a
        // while (100 blocks), so that the status exchanges meet it even on
        // a loaded machine.
        const std::string tuning = TuningFilePath(kModelZimra);
        plat::WritePrivateProfileString("Debug", "ScanDMALine", nullptr, tuning.c_str());
        plat::WritePrivateProfileString("Debug", "ScanWaitTime", "2", tuning.c_str());
        struct Restore {
            std::string file;
            ~Restore() { plat::WritePrivateProfileString("Debug", "ScanWaitTime", nullptr, file.c_str()); }
        } restore{tuning};
        ReadTuningFile(conv);
        conv.window.composition = 2;
        conv.window.xRes = conv.window.yRes = 300;
        conv.window.width = conv.window.bytesPerLine = 100;
        conv.window.length = 600;
        ASSERT_EQ(StartPage(conv), 0);
        auto command = [&](std::initializer_list<uint8_t> cdb, uint8_t* data, DWORD length) {
            plat::SCSISCAN_CMD block{};
            block.Size = sizeof block;
            block.CdbLength = 10;
            std::copy(cdb.begin(), cdb.end(), block.Cdb);
            BYTE status = 0;
            BYTE sense[18] = {};
            block.pSrbStatus = &status;
            block.pSenseBuffer = sense;
            DWORD moved = 0;
            const int ok = conv.Execute(file, 0, &block, sizeof block, data, length, &moved);
            return ok == 1 && status == plat::SRB_STATUS_SUCCESS && sense[2] == 0 && sense[12] == 0;
        };
        // At least a few pairs, and on until the reader has ended.
        for (int i = 0; i < 20000 && (i < 20 || plat::WaitForSingleObject(conv.firm.page.thread, 0) != plat::WAIT_OBJECT_0);
             ++i) {
            uint8_t hw[12] = {};
            ASSERT_TRUE(command({0x00, 0, 0, 0, 0, 0}, nullptr, 0)) << "TEST UNIT READY " << i;
            ASSERT_TRUE(command({0xC2, 0, 1, 0, 0, 0, 0, 0, 12, 0}, hw, sizeof hw)) << "GET HW STATUS " << i;
        }
        std::vector<uint8_t> page(100 * 600, 0xEE);
        uint32_t got = 0;
        EXPECT_EQ(ReadImage(conv, page.data(), static_cast<uint32_t>(page.size()), &got), kPendingSense);
        EXPECT_EQ(conv.firm.page.pendingCode, kSenseEndOfPage);
        ASSERT_EQ(got, page.size());
        for (uint32_t y = 0; y < 600; ++y)
            for (uint32_t x = 0; x < 100; ++x)
                ASSERT_EQ(page[y * 100 + x], SimSensorSample(y, 10 + x, 0)) << y << "," << x;
    }
    plat::CloseHandle(file);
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
