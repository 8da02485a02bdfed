// scanctl's own ASPI access: the bus search and the port check reach the
// simulated scanners through the system ASPI library.
#include "vazazu/scanctl/ScannerModelTable.h"
#include "vazazu/scanctl/devices/AspiTransport.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/ScanFunc.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Section numbers start at 0 and Count is the number of products, so two products give Device0 and
// Device1. The number is also part of each DeviceName, InternalName and Folder, which keeps
// devices of the same product apart. A failed write ends only this helper; the calling test runs
// on.
void WriteSimDevices(const std::vector<std::string>& products) {
    std::string ini = "[Devices]\nCount=" + std::to_string(products.size()) + "\n";
    for (size_t i = 0; i < products.size(); ++i) {
        const std::string n = std::to_string(i);
        ini += "[Device" + n + "]\nVendor=KORVANE\nProduct=" + products[i] + "\nDeviceName=" + products[i] + " " +
               n + "\nInternalName=SimScanner-000" + n + "\nFolder=device" + n + "\n";
    }
    ASSERT_TRUE(test::WriteFile(JoinPath(StateFolder("simscanner"), "devices.ini"), ini));
}

std::vector<FoundScannerEntry> Search(CScanFunc& scanner) {
    // One entry more than the 60 passed as the limit, which leaves room for the end entry behind a
    // full list.
    std::vector<FoundScannerEntry> list(61);
    const int n = scanner.FindDevices(g_ScannerModelTable, ScannerModelCount(), list.data(), 60);
    // Keeps the found scanners and the end entry: two found leave three entries.
    list.resize(n + 1);
    return list;
}

TEST(AspiBus, SearchFindsOneAndTwoSimulatedScanners) {
    for (size_t n : {1u, 2u}) {
        SCOPED_TRACE(n);
        std::vector<std::string> products(n, "SIMSCAN DX100");
        // It gets the last section, so a search that failed to filter by product would return n +
        // 2 entries below.
        products.push_back("OTHER MODEL");  // on the bus, but no model of the table
        WriteSimDevices(products);
        CScanFunc scanner;
        ASSERT_EQ(scanner.Open(0), 0);
        // Taken after Open, so that only the search itself counts towards the minimum time.
        const auto start = std::chrono::steady_clock::now();
        const auto list = Search(scanner);
        // Seven targets of the one host adapter, each followed by its pause.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
        ASSERT_EQ(list.size(), n + 1);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(list[i].modelId, 0);
            EXPECT_EQ(list[i].hostAdapter, 0);
            EXPECT_EQ(list[i].target, i);
            // The vendor field of the SCSI inquiry data is eight bytes, padded with spaces: seven
            // letters and one space.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(list[i].inquiry + 8), 8), "KORVANE ");
        }
        EXPECT_EQ(list[n].modelId, 0xFFFF);
    }
}

TEST(AspiBus, PortCheckFindsThePreviouslyUsedScanner) {
    // Two equal products, so only the target in the port record tells them apart.
    WriteSimDevices({"SIMSCAN DX100", "SIMSCAN DX100"});
    CScanFunc scanner;
    ASSERT_EQ(scanner.Open(0), 0);
    const char* product = g_ScannerModelTable[0].product;
    FoundScannerEntry list[2] = {};
    ScannerPortRecord port{0, 0, 1};
    EXPECT_EQ(InquireDevice(product, &scanner, list, &port), 1);
    // The match is written to the first entry although it sits at target 1.
    EXPECT_EQ(list[0].target, 1);
    EXPECT_EQ(list[1].modelId, 0xFFFF);
    EXPECT_EQ(list[1].target, 255);
    // Nobody at target 5; another product expected: not found, end entry written.
    port.target = 5;
    EXPECT_EQ(InquireDevice(product, &scanner, list, &port), 0);
    port.target = 0;
    EXPECT_EQ(InquireDevice("", &scanner, list, &port), 0);
    EXPECT_EQ(list[1].reserved, 255);
}

TEST(AspiBus, NetworkFlagOrNoAspiLibraryCannotOpen) {
    WriteSimDevices({"SIMSCAN DX100"});
    {
        CScanFunc scanner;
        EXPECT_EQ(scanner.Open(1), 1);
        EXPECT_FALSE(scanner.UsesAspi());
    }
    // Copies, because the accessors return references to shared names that are overwritten next
    // and put back at the end.
    const std::string system = CAspi32::SystemLibraryName(), alternative = CAspi32::AlternativeLibraryName();
    CAspi32::SystemLibraryName() = "NOSUCHASPI.DLL";
    CAspi32::AlternativeLibraryName() = "NOSUCHASPI2.DLL";
    CScanFunc scanner;
    // EXPECT rather than ASSERT: a failure must still reach the two lines that restore the names
    // for later tests.
    EXPECT_EQ(scanner.Open(0), 1);
    CAspi32::SystemLibraryName() = system;
    CAspi32::AlternativeLibraryName() = alternative;
}

}  // namespace
