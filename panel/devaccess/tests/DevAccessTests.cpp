// The scanner access library against the simulated scanner through the
// system ASPI layer: enumeration and handles, identification, the EEPROM
// image and its commit, exclusive access and the argument errors.
#include "panel/devaccess/DevAccess.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using plat::HANDLE;

// Runs the access library's exports against simulated scanners and checks return values, error
// codes and the simulator's own memories. Each test first writes the device list to devices.ini,
// then opens or searches, because the library learns of the scanners through that enumeration.
// Closing everything before and after each test keeps one test's scanner list and handles out of
// the next. Failures are checked in pairs: the call returns 0, then rztwc_GetErrorInfo gives the
// reason, read before another library call can replace it.
class DevAccess : public ::testing::Test {
protected:
    void SetUp() override {
        // Sanitizer builds hide the caller from dlopen's search: the layer is
        // put into the process by path, as a program beside it finds it.
        static plat::HMODULE aspi = plat::LoadLibraryA(KORVANE_WNASPI32_PATH);
        // A fatal failure here makes gtest skip the test body, so no test runs without the layer.
        // The static above loads it once per process.
        ASSERT_NE(aspi, nullptr);
        rztwc_Close(0);
    }
    void TearDown() override { rztwc_Close(0); }

    // Lists the simulated devices by product name.
    static void Devices(std::initializer_list<const char*> products) {
        // Sections count from 0 and the position becomes the target id: two products give Count=2
        // with [Device0] and [Device1], found at targets 0 and 1. An empty list gives Count=0.
        std::string ini = "[Devices]\nCount=" + std::to_string(products.size()) + "\n";
        int i = 0;
        for (const char* p : products) ini += "[Device" + std::to_string(i++) + "]\nProduct=" + p + "\n";
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    }

    static ScannerRecord Record(const char* name, uint8_t target) {
        ScannerRecord r{};
        // strncpy fills the rest of the 16 bytes with zeros, so a 13-character name such as
        // "SIMSCAN DX100" stays terminated. The host adapter id keeps the 0 of the initializer.
        std::strncpy(r.productName, name, 16);
        r.targetId = target;
        return r;
    }
};

TEST_F(DevAccess, FindsEveryScannerAndMatchesNamesWithoutCase) {
    Devices({"SIMSCAN DX100", "SIMSCAN JV100", "SIMSCAN DX100"});
    ScannerRecord r{};
    const uint32_t search = rztwc_FindFirstScanner("*", &r);
    ASSERT_NE(search, 0u);
    EXPECT_STREQ(r.productName, "SIMSCAN DX100");
    EXPECT_EQ(r.hostAdapterId, 0);
    EXPECT_EQ(r.targetId, 0);
    ASSERT_EQ(rztwc_FindNextScanner(search, &r), 1);
    EXPECT_STREQ(r.productName, "SIMSCAN JV100");
    EXPECT_EQ(r.targetId, 1);
    // The second DX100 is a result of its own: equal product names are told apart by target id,
    // here 2.
    ASSERT_EQ(rztwc_FindNextScanner(search, &r), 1);
    EXPECT_EQ(r.targetId, 2);
    // Running out of scanners returns 0 but leaves the search open; it still has to be closed.
    EXPECT_EQ(rztwc_FindNextScanner(search, &r), 0);
    EXPECT_EQ(rztwc_FindClose(search), 1);

    const uint32_t byName = rztwc_FindFirstScanner("simscan jv100", &r);
    ASSERT_NE(byName, 0u);
    EXPECT_EQ(r.targetId, 1);
    EXPECT_EQ(rztwc_FindNextScanner(byName, &r), 0);
    rztwc_FindClose(byName);

    EXPECT_EQ(rztwc_FindFirstScanner("SIMSCAN XX999", &r), 0u);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNotFound);
    EXPECT_EQ(rztwc_FindFirstScanner(nullptr, &r), 0u);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
}

TEST_F(DevAccess, HandlesNameOneScannerByNameAndAddress) {
    Devices({"SIMSCAN DX100", "SIMSCAN JV100"});
    ScannerRecord jv = Record("simscan JV100", 1);
    // This export only looks a scanner up in the list that an open builds. SetUp closed
    // everything, so even a correct record fails until rztwc_OpenEx below.
    EXPECT_EQ(rztwc_GetScannerHandle(&jv), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoScanner);  // no list yet
    const uint16_t h = rztwc_OpenEx(&jv);
    ASSERT_NE(h, 0);
    EXPECT_EQ(rztwc_GetScannerHandle(&jv), h);
    EXPECT_EQ(rztwc_Open("SIMSCAN JV100"), h);
    EXPECT_NE(rztwc_Open(nullptr), h);  // the first scanner

    // The name exists, but at target 1; target 0 is the DX100. Name and address must both match.
    ScannerRecord wrongTarget = Record("SIMSCAN JV100", 0);
    EXPECT_EQ(rztwc_GetScannerHandle(&wrongTarget), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNotFound);
    // Target 8 lies outside the ids 0 to 7, so it is refused as an argument and not reported as a
    // scanner that was not found.
    ScannerRecord badTarget = Record("SIMSCAN JV100", 8);
    EXPECT_EQ(rztwc_GetScannerHandle(&badTarget), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
}

TEST_F(DevAccess, ReadsIdentificationOfTheDevice) {
    Devices({"SIMSCAN DX100"});
    const uint16_t h = rztwc_Open(nullptr);
    ASSERT_NE(h, 0);
    uint8_t inquiry[96] = {};
    ASSERT_EQ(rztwc_Inquiry(h, inquiry), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + 16), 13), "SIMSCAN DX100");
    EXPECT_EQ(inquiry[32], '0');  // revision "0100"
    uint8_t vpd[144];
    // The fill makes sure that the page code checked in byte 1 came from the scanner.
    std::memset(vpd, 0xEE, sizeof vpd);
    ASSERT_EQ(rztwc_InquiryVPD(h, vpd, 100), 1);
    EXPECT_EQ(vpd[1], 0xF0);
    char firmware[16] = {};
    ASSERT_EQ(rztwc_GetFirmVersion(h, firmware, sizeof firmware), 1);
    EXPECT_EQ(std::string(firmware, 4), "0D01");
    // A revision the scanner does not send is a failed read, not an empty one.
    ASSERT_EQ(SimScannerControl(0, "diagdisconnect 1"), 0);
    std::memset(firmware, 'x', sizeof firmware);
    EXPECT_EQ(rztwc_GetFirmVersion(h, firmware, sizeof firmware), 0);
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);

    EXPECT_EQ(rztwc_Inquiry(77, inquiry), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcUnknownHandle);
}

TEST_F(DevAccess, EepromImageIsReadWrittenAndCommitted) {
    Devices({"SIMSCAN DX100"});
    const uint16_t h = rztwc_Open(nullptr);
    ASSERT_NE(h, 0);
    // Byte 300 does not fit an 8-bit address, so this also shows that the read reaches past the
    // first 256 bytes.
    ASSERT_EQ(SimScannerControl(0, "eeprom 300 171"), 0);
    uint8_t image[512] = {};
    ASSERT_EQ(rztwc_GetEEPROM(h, image, sizeof image), 1);
    EXPECT_EQ(image[300], 171);

    const uint8_t bytes[3] = {1, 2, 3};
    ASSERT_EQ(rztwc_WriteEEPROM(h, bytes, 3, 181), 1);
    uint8_t working[3] = {}, committed[3] = {};
    // Memory 0 is the working copy and memory 1 the committed one. A write changes the first
    // alone; rztwc_LockEEPROM carries it into the second.
    ASSERT_EQ(SimScannerGetMemory(0, 0, 181, working, 3), 0);
    ASSERT_EQ(SimScannerGetMemory(0, 1, 181, committed, 3), 0);
    EXPECT_EQ(std::memcmp(working, bytes, 3), 0);
    EXPECT_NE(std::memcmp(committed, bytes, 3), 0);
    ASSERT_EQ(rztwc_LockEEPROM(h), 1);
    ASSERT_EQ(SimScannerGetMemory(0, 1, 181, committed, 3), 0);
    EXPECT_EQ(std::memcmp(committed, bytes, 3), 0);

    // Each case has a single fault, so the expected code can have no other cause.
    struct Case {
        uint16_t handle;
        bool nullBuffer;
        uint32_t length;
        uint32_t error;
    } cases[] = {{9, false, 16, kRztwcUnknownHandle}, {h, true, 16, kRztwcBadArgument}, {h, false, 0, kRztwcBadArgument}};
    for (const Case& c : cases) {
        EXPECT_EQ(rztwc_GetEEPROM(c.handle, c.nullBuffer ? nullptr : image, c.length), 0);
        EXPECT_EQ(rztwc_GetErrorInfo(), c.error);
        EXPECT_EQ(rztwc_WriteEEPROM(c.handle, c.nullBuffer ? nullptr : image, c.length, 0), 0);
        EXPECT_EQ(rztwc_GetErrorInfo(), c.error);
    }
}

TEST_F(DevAccess, ARefusedWriteFailsAlsoInsideASpotModeBracket) {
    Devices({"SIMSCAN DX100"});
    const uint16_t h = rztwc_Open(nullptr);
    ASSERT_NE(h, 0);
    const uint8_t bytes[2] = {5, 6};
    for (int spot : {0, 1}) {
        rztwc_SetSpotMode(spot);
        // Refuses one write only: the same write repeated at the end of the round succeeds.
        ASSERT_EQ(SimScannerControl(0, "eepromwritefail 1"), 0);
        // The closing "SETUP END" succeeds; the write's own failure counts.
        EXPECT_EQ(rztwc_WriteEEPROM(h, bytes, 2, 200 + spot * 2), 0) << spot;
        EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed) << spot;
        uint8_t working[2] = {};
        ASSERT_EQ(SimScannerGetMemory(0, 0, 200 + spot * 2, working, 2), 0);
        EXPECT_NE(std::memcmp(working, bytes, 2), 0) << spot;
        EXPECT_EQ(rztwc_WriteEEPROM(h, bytes, 2, 200 + spot * 2), 1) << spot;
    }
    rztwc_SetSpotMode(0);
}

TEST_F(DevAccess, ExclusiveAccessIsRefusedWhileAnotherUserHoldsTheScanner) {
    Devices({"SIMSCAN DX100"});
    const uint16_t h = rztwc_Open(nullptr);
    ASSERT_NE(h, 0);
    EXPECT_EQ(rztwc_StartDeviceExclusive(h), 1);
    // The family is held: a second taker (here one in this process) fails.
    HANDLE other = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwCommandMutexSIMSCAN DX100");
    // Creating a mutex that exists still returns a handle; only the last error tells, so it is
    // read at once. The handle is then closed, as an open one would keep the name alive.
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
    plat::CloseHandle(other);
    EXPECT_EQ(rztwc_EndDeviceExclusive(h), 1);

    // One numbered name of the family is enough for a refusal, though the scanner's own mutex is
    // free. Nobody owns this mutex: its existence counts.
    HANDLE numbered = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwCommandMutexSIMSCAN #3");
    EXPECT_EQ(rztwc_StartDeviceExclusive(h), 0);
    // The end is needed after a refused start too, since the mutexes taken before the refusal stay
    // held until then.
    EXPECT_EQ(rztwc_EndDeviceExclusive(h), 1);
    plat::CloseHandle(numbered);
    EXPECT_EQ(rztwc_StartDeviceExclusive(h), 1);
    EXPECT_EQ(rztwc_EndDeviceExclusive(h), 1);
    // A handle that names no scanner needs no lock.
    EXPECT_EQ(rztwc_StartDeviceExclusive(0xFFFF), 1);
    EXPECT_EQ(rztwc_EndDeviceExclusive(0xFFFF), 1);
}

TEST_F(DevAccess, DiagnosticsAndSpotMode) {
    Devices({"SIMSCAN DX100"});
    const uint16_t h = rztwc_Open(nullptr);
    ASSERT_NE(h, 0);
    // The command text is padded with spaces to the 16 bytes sent.
    EXPECT_EQ(rztwc_SendDiagnostic(h, "SETUP START     ", 16), 1);
    EXPECT_EQ(rztwc_SendDiagnostic(h, "NO SUCH THING   ", 16), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
    // The return value is the previous mode: 0 on switching on, 1 on switching off again.
    EXPECT_EQ(rztwc_SetSpotMode(1), 0);
    EXPECT_EQ(rztwc_SetSpotMode(0), 1);
    EXPECT_EQ(rztwc_IsRunningKvrTwain(), 0);
}

TEST_F(DevAccess, NoScannerIsReportedAsSuch) {
    Devices({});
    ScannerRecord r{};
    // With no devices at all even "*" gives the no-scanner code; an unmatched name in a filled
    // list gives kRztwcNotFound.
    EXPECT_EQ(rztwc_FindFirstScanner("*", &r), 0u);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoScanner);
    EXPECT_EQ(rztwc_Open(nullptr), 0);
}

}  // namespace
