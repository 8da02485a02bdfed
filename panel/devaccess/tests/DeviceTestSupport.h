// The fixture of the device-export tests: the system ASPI layer put into
// the process, simulated devices listed by product name, and the commands
// that reached the simulated scanner.
#pragma once

#include "panel/devaccess/DevAccess.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace devaccess_test {

class DeviceExports : public ::testing::Test {
protected:
    void SetUp() override {
        static plat::HMODULE aspi = plat::LoadLibraryA(KORVANE_WNASPI32_PATH);
        ASSERT_NE(aspi, nullptr);
        rztwc_Close(0);
        rztwc_SetSpotMode(0);
    }
    void TearDown() override {
        rztwc_SetSpotMode(0);
        rztwc_Close(0);
    }

    // Lists the simulated devices ("Product" and an optional "VendorPage"
    // line each) and opens the first; its handle.
    static uint16_t OpenDevice(const std::string& product, const std::string& vendorPage = "") {
        std::string ini = "[Devices]\nCount=1\n[Device0]\nProduct=" + product + "\nPageE0=1\n";
        if (!vendorPage.empty()) ini += "VendorPage=" + vendorPage + "\n";
        EXPECT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
        const uint16_t h = rztwc_Open(nullptr);
        EXPECT_NE(h, 0);
        ClearLog();
        return h;
    }

    static void ClearLog() {
        uint32_t n = 0;
        SimScannerGetCommandLog(0, nullptr, 0, &n, 1);
    }
    // The commands sent since the log was last cleared.
    static std::vector<SimScannerLoggedCommand> Log() {
        std::vector<SimScannerLoggedCommand> log(4096);
        uint32_t n = 0;
        EXPECT_EQ(SimScannerGetCommandLog(0, log.data(), 4096, &n, 1), 0);
        log.resize(n);
        return log;
    }
    // The operation codes of the log, and the parameter length of each
    // SEND DIAGNOSTIC / RECEIVE DIAGNOSTIC in it.
    static std::vector<uint8_t> Opcodes(const std::vector<SimScannerLoggedCommand>& log) {
        std::vector<uint8_t> ops;
        for (const auto& c : log) ops.push_back(c.cdb[0]);
        return ops;
    }
    static std::vector<uint32_t> DiagLengths(const std::vector<SimScannerLoggedCommand>& log, uint8_t opcode) {
        std::vector<uint32_t> lengths;
        for (const auto& c : log)
            if (c.cdb[0] == opcode) lengths.push_back((uint32_t(c.cdb[3]) << 8) | c.cdb[4]);
        return lengths;
    }

    static std::vector<uint8_t> Memory(int which, uint32_t offset, uint32_t length) {
        std::vector<uint8_t> bytes(length);
        EXPECT_EQ(SimScannerGetMemory(0, which, offset, bytes.data(), length), 0);
        return bytes;
    }
    static void Control(const std::string& command) { ASSERT_EQ(SimScannerControl(0, command.c_str()), 0) << command; }
};

// The memories of SimScannerGetMemory.
enum SimMemory { kWorking = 0, kCommitted = 1, kH3t = 2, kDeviceBlock = 3, kSettings = 4, kPattern = 5, kLut = 6 };

}  // namespace devaccess_test
