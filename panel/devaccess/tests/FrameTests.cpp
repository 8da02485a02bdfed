// The frame of the scanner access library through the built library and the
// system ASPI layer down to the simulated scanner: the kept error code, the
// spot mode and its framed diagnostics, and the exports that work on the
// ASPI layer as a whole.
#include "panel/devaccess/DevAccess.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        static plat::HMODULE aspi = plat::LoadLibraryA(KORVANE_WNASPI32_PATH);
        ASSERT_NE(aspi, nullptr);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                          "[Devices]\nCount=1\n[Device0]\nProduct=SIMSCAN DX100\n"));
        rztwc_Close(0);
    }
    void TearDown() override { rztwc_Close(0); }
};

TEST_F(Frame, KeptCodeFollowsEachCallAndSpotModeAnswersThePreviousMode) {
    EXPECT_EQ(rztwc_Open("SIMSCAN XX999"), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNotFound);
    const uint16_t h = rztwc_Open("simscan dx100");
    ASSERT_NE(h, 0);
    uint8_t inquiry[96] = {};
    ASSERT_EQ(rztwc_Inquiry(h, inquiry), 1);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);

    EXPECT_EQ(rztwc_SetSpotMode(1), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);
    // With spot mode on, the EEPROM read and the firmware version are framed
    // by "SETUP START" / "SETUP END" and still answer.
    ASSERT_EQ(SimScannerControl(0, "eeprom 12 99"), 0);
    uint8_t image[64] = {};
    ASSERT_EQ(rztwc_GetEEPROM(h, image, sizeof image), 1);
    EXPECT_EQ(image[12], 99);
    char firmware[8] = {};
    EXPECT_EQ(rztwc_GetFirmVersion(h, firmware, sizeof firmware), 1);
    EXPECT_EQ(std::string(firmware, 4), "0D01");
    EXPECT_EQ(rztwc_SetSpotMode(0), 1);
    EXPECT_EQ(rztwc_IsRunningKvrTwain(), 0);
}

TEST_F(Frame, HostAdapterInquiryFillsTheRecord) {
    uint8_t record[50];
    std::memset(record, 0xEE, sizeof record);
    EXPECT_EQ(rztwc_HostAdapterInquiry(0, nullptr), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    // rztwc_Close unloaded the layer but the library still believes it there:
    // requests fail in the layer object until the collection loads it again.
    EXPECT_EQ(rztwc_HostAdapterInquiry(0, record), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
    EXPECT_EQ(rztwc_Rescan(), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);
    ASSERT_NE(rztwc_Open(nullptr), 0);
    ASSERT_EQ(rztwc_HostAdapterInquiry(0, record), 1);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);
    EXPECT_EQ(record[0], 1);  // adapters
    EXPECT_EQ(record[1], 7);  // the adapter's own id
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 2), 16), "ASPI for WIN32  ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 18), 15), "Korvane sim bus");
    EXPECT_EQ(record[34 + 3], 8);  // targets per adapter, from the adapter-unique bytes
    EXPECT_EQ(rztwc_HostAdapterInquiry(4, record), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
    EXPECT_EQ(rztwc_Rescan(), 1);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);
}

TEST_F(Frame, AfterCloseAStaleHandleIsUnknownNotALayerFault) {
    const uint16_t h = rztwc_Open(nullptr);
    ASSERT_NE(h, 0);
    ASSERT_EQ(rztwc_Close(0), 1);
    uint8_t inquiry[96];
    EXPECT_EQ(rztwc_Inquiry(h, inquiry), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcUnknownHandle);
    // The collection loads the layer again.
    EXPECT_NE(rztwc_Open(nullptr), 0);
    EXPECT_EQ(rztwc_Inquiry(h, inquiry), 1);
}

}  // namespace
