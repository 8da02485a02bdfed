// The scanner collection of the built library down to the simulated
// scanner: which devices are collected, the one enumeration, handles, the
// scanner list with the product ids of the file the build puts beside the
// library, and the other ASPI layers when the system layer finds no scanner.
#include "panel/devaccess/DevAccess.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class Collection : public ::testing::Test {
protected:
    void SetUp() override {
        static plat::HMODULE aspi = plat::LoadLibraryA(KORVANE_WNASPI32_PATH);
        ASSERT_NE(aspi, nullptr);
        rztwc_Close(0);
    }
    void TearDown() override { rztwc_Close(0); }

    // One simulated device: product, and the other keys of its section.
    struct Device {
        const char* product;
        std::string extra;
    };
    static void Devices(const std::vector<Device>& devices) {
        std::string ini = "[Devices]\nCount=" + std::to_string(devices.size()) + "\n";
        for (size_t i = 0; i < devices.size(); ++i)
            ini += "[Device" + std::to_string(i) + "]\nProduct=" + devices[i].product + "\n" + devices[i].extra;
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    }
};

TEST_F(Collection, OnlyThisMakersScannersAreCollectedAndEnumeratedInOrder) {
    // Another maker's scanner and one whose vendor differs only in case
    // are left out; both vendors of this system's scanners are kept.
    Devices({{"SIMSCAN DX100", ""},
             {"SIMSCAN DX110", "Vendor=Othermkr\n"},
             {"SIMSCAN JV100", ""},
             {"SIMSCAN DX200", "Vendor=Zorq\n"},
             {"SIMSCAN DX210", "Vendor=korvane\n"},
             {"SIMSCAN JV100", ""}});
    EXPECT_EQ(rztwc_Open(nullptr), 1);
    ScannerRecord r{};
    const uint16_t first = rztwc_FindFirstScanner("*", &r);
    ASSERT_EQ(first, 1);
    std::vector<int> targets{r.targetId};
    while (rztwc_FindNextScanner(first, &r) == 1) targets.push_back(r.targetId);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoMoreScanners);
    EXPECT_EQ(targets, (std::vector<int>{0, 2, 3, 5}));

    // The same product on targets 2 and 5: the first, the second, then the end.
    const uint16_t h = rztwc_FindFirstScanner("Simscan jv100", &r);
    EXPECT_EQ(h, 2);
    EXPECT_STREQ(r.productName, "SIMSCAN JV100");
    EXPECT_EQ(r.targetId, 2);
    ASSERT_EQ(rztwc_FindNextScanner(h, &r), 1);
    EXPECT_EQ(r.targetId, 5);
    EXPECT_EQ(rztwc_GetScannerHandle(&r), 4);
    EXPECT_EQ(rztwc_FindNextScanner(h, &r), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoMoreScanners);

    struct Case {
        uint16_t handle;
        bool nullRecord;
        uint32_t error;
    } cases[] = {{0, false, kRztwcUnknownHandle}, {5, false, kRztwcUnknownHandle}, {1, true, kRztwcBadArgument}};
    for (const Case& c : cases) {
        EXPECT_EQ(rztwc_FindNextScanner(c.handle, c.nullRecord ? nullptr : &r), 0);
        EXPECT_EQ(rztwc_GetErrorInfo(), c.error) << c.handle;
        EXPECT_EQ(rztwc_GetScannerInfo(c.handle, &r), c.nullRecord ? 1 : 0);
        EXPECT_EQ(rztwc_GetErrorInfo(), c.nullRecord ? kRztwcNoError : kRztwcUnknownHandle);
    }
    // Closing the enumeration starts it over: the next scanner after position 0.
    EXPECT_EQ(rztwc_FindClose(h), 1);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);
    EXPECT_EQ(rztwc_FindNextScanner(h, &r), 0);  // no pattern stored
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoMoreScanners);
}

TEST_F(Collection, OpenByNameAndAddress) {
    Devices({{"SIMSCAN DX100", ""}, {"SIMSCAN JV100", ""}});
    ScannerRecord r{};
    std::strcpy(r.productName, "simscan jv100");
    r.targetId = 1;
    EXPECT_EQ(rztwc_OpenEx(&r), 2);  // collected because the collection was empty
    EXPECT_EQ(rztwc_Open("SIMSCAN JV100"), 2);
    EXPECT_EQ(rztwc_Open("SIMSCAN JV10"), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNotFound);
    r.targetId = 0;
    EXPECT_EQ(rztwc_OpenEx(&r), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNotFound);
    r.targetId = 8;
    EXPECT_EQ(rztwc_OpenEx(&r), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    EXPECT_EQ(rztwc_OpenEx(nullptr), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    // A name of all 16 characters needs no terminator in the record.
    Devices({{"SIMSCAN JV100ABC", ""}});
    std::memcpy(r.productName, "SIMSCAN JV100ABCX", 17);
    r.targetId = 0;
    ASSERT_EQ(rztwc_Open("SIMSCAN JV100ABC"), 1);
    EXPECT_EQ(rztwc_GetScannerHandle(&r), 1);
}

TEST_F(Collection, ScannerListNumbersEqualProductsAndClosesTheCollection) {
    Devices({{"SIMSCAN DX210", ""}, {"SIMSCAN DX100", ""}, {"SIMSCAN DX210", ""}});
    uint8_t list[100];
    std::memset(list, 0xEE, sizeof list);
    ASSERT_EQ(rztwc_GetScannerList(list), 1);
    const uint8_t expected[2 + 3 * 6] = {3, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 3, 0, 0, 2, 2, 0};
    EXPECT_EQ(std::memcmp(list, expected, sizeof expected), 0);
    EXPECT_EQ(list[sizeof expected], 0);  // the record is zero-filled
    EXPECT_EQ(list[97], 0);
    EXPECT_EQ(list[98], 0xEE);  // and nothing after it is written
    uint8_t inquiry[96];
    EXPECT_EQ(rztwc_Inquiry(1, inquiry), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcUnknownHandle);

    // A scanner the product-id file does not list fails the list, code 0.
    Devices({{"SIMSCAN DX100", ""}, {"SIMSCAN QQ100", ""}});
    EXPECT_EQ(rztwc_GetScannerList(list), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);
    EXPECT_EQ(rztwc_GetScannerList(nullptr), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    Devices({});
    rztwc_Close(0);
    EXPECT_EQ(rztwc_GetScannerList(list), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoScanner);
}

TEST_F(Collection, ProductNamesOfTheInstalledFile) {
    char name[32];
    ASSERT_EQ(rztwc_GetProductID(27, name, sizeof name), 1);
    EXPECT_STREQ(name, "SIMSCAN JV100");
    EXPECT_EQ(rztwc_GetProductID(27, name, 14), 1);
    EXPECT_EQ(rztwc_GetProductID(27, name, 13), 0);  // no room for the NUL
    EXPECT_EQ(rztwc_GetProductID(5, name, sizeof name), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);
    EXPECT_EQ(rztwc_GetProductID(27, nullptr, 8), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    EXPECT_EQ(rztwc_GetProductID(27, name, 0), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    // The look-up keeps the code an earlier call left.
    EXPECT_EQ(rztwc_GetProductID(0, name, sizeof name), 1);
    EXPECT_STREQ(name, "SIMSCAN DX100");
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
}

// The collection's own exclusive access takes no mutex of the library: a
// scanner the caller holds stays held while the collection is rebuilt.
TEST_F(Collection, CollectingKeepsTheCallersExclusiveAccess) {
    Devices({{"SIMSCAN DX100", ""}});
    const uint16_t h = rztwc_Open(nullptr);
    ASSERT_EQ(rztwc_StartDeviceExclusive(h), 1);
    ASSERT_EQ(rztwc_Open(nullptr), 1);
    plat::HANDLE other = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwCommandMutexSIMSCAN DX100");
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
    plat::CloseHandle(other);
    EXPECT_EQ(rztwc_EndDeviceExclusive(h), 1);
    other = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwCommandMutexSIMSCAN DX100");
    EXPECT_EQ(plat::GetLastError(), 0u);
    plat::CloseHandle(other);
}

// No scanner of this maker behind the system layer (the one there is lies
// beyond the targets collected): the pass-through beside the library finds
// it at its target 5 through the still-image service, and stays loaded.
TEST_F(Collection, ThePassThroughIsTriedWhenTheSystemLayerFindsNone) {
    std::vector<Device> devices;
    for (int i = 0; i < 7; ++i) devices.push_back({"SIMSCAN DX110", "Vendor=Othermkr\nDeviceName=OTHER " + std::to_string(i) + "\n"});
    devices.push_back({"SIMSCAN DX100", ""});
    Devices(devices);
    ScannerRecord r{};
    const uint16_t h = rztwc_FindFirstScanner("*", &r);
    ASSERT_EQ(h, 1);
    EXPECT_STREQ(r.productName, "SIMSCAN DX100");
    EXPECT_EQ(r.hostAdapterId, 0);
    EXPECT_EQ(r.targetId, 5);
    EXPECT_EQ(rztwc_FindNextScanner(h, &r), 0);
    uint8_t inquiry[96] = {};
    ASSERT_EQ(rztwc_Inquiry(h, inquiry), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + 8), 8), "Korvane ");
    ASSERT_EQ(rztwc_Close(0), 1);
    // Back with the system layer once it finds the scanner again.
    Devices({{"SIMSCAN JV100", ""}});
    ASSERT_EQ(rztwc_FindFirstScanner("*", &r), 1);
    EXPECT_EQ(r.targetId, 0);
}

}  // namespace
