// The extension's scanner commands through the still-image layer to the
// simulated scanner: named diagnostics with their answers, the EEPROM write
// and commit, mode pages with their device-type rules, the power mode and
// the refusals a device gives.
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/StiDeviceContext.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace shellext;

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(SimScannerDeviceCount(), 0);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                          "[Devices]\nCount=1\n[Device0]\nModel=36\n"));
        ASSERT_EQ(QueryStiDeviceInfo(&sti, u"SimScanner-0000"), 1);
        ASSERT_EQ(CreateStiDevice(&sti), 1);
        page.sti = &sti;
        ThePageSet().deviceType = 13;
    }
    void TearDown() override {
        CloseStiContext(&sti);
        ThePageSet().deviceType = 0;
    }
    StiDeviceContext sti;
    PageRecord page{};
};

TEST_F(Commands, ReadsIdentityFirmwareAndTheEepromImage) {
    BYTE inquiry[96] = {};
    ASSERT_EQ(SendDiagnosticInquiry(&page, 0, 0, 96, inquiry), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry) + 16, 13), "SIMSCAN DX100");

    ASSERT_EQ(RunDiagnosticCommand(&page, kDiagGetFirmVersion, nullptr, 0), 1);
    BYTE firmware[12];
    std::memset(firmware, 0xEE, sizeof firmware);
    ASSERT_EQ(ReceiveDiagnosticResult(&page, firmware, sizeof firmware), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(firmware), 4), "0D01");

    // Write two bytes into the working copy, commit, read them back.
    const BYTE write[] = {0x40, 2, 0x12, 0x34};
    ASSERT_EQ(RunDiagnosticCommand(&page, kDiagEepromWrite, write, sizeof write), 1);
    ASSERT_EQ(RunDiagnosticCommand(&page, kDiagEepromCommit, nullptr, 0), 1);
    ASSERT_EQ(RunDiagnosticCommand(&page, kDiagEepromRead, nullptr, 0), 1);
    BYTE image[255] = {};
    ASSERT_EQ(ReceiveDiagnosticResult(&page, image, sizeof image), 1);
    EXPECT_EQ(image[0x40], 0x12);
    EXPECT_EQ(image[0x41], 0x34);
}

TEST_F(Commands, RefusesUnknownKindsAndReportsWhatTheDeviceRefuses) {
    EXPECT_EQ(RunDiagnosticCommand(&page, 0, nullptr, 0), 0);
    EXPECT_EQ(RunDiagnosticCommand(&page, 9, nullptr, 0), 0);
    // A write of the wrong form is refused by the device: a failure, and the
    // sense tells an illegal request.
    const BYTE bad[] = {0xFF, 9, 1};
    EXPECT_EQ(RunDiagnosticCommand(&page, kDiagEepromWrite, bad, sizeof bad), 0);
    EXPECT_EQ(GetSenseState(&page), -1);
    EXPECT_EQ(GetSenseState(&page), 0);  // the sense was taken
    // More than a one-byte parameter list on a narrow family is not sent.
    BYTE big[300] = {0, 255};
    EXPECT_EQ(RunDiagnosticCommand(&page, kDiagEepromWrite, big, sizeof big), 0);
}

TEST_F(Commands, TheVendorBlockGoesBackWithTheCounterInItsOwnOrder) {
    BYTE block[kVendorBlockSize] = {};
    for (size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<BYTE>(i * 3);
    ASSERT_EQ(WriteVendorBlock(&page, block, 0x12345), 1);
    EXPECT_EQ(block[0], 0x45);  // the low 16 bits, low byte first
    EXPECT_EQ(block[1], 0x23);
    BYTE back[kVendorBlockSize] = {};
    ASSERT_EQ(ReadVendorBlock(&page, back), 1);
    EXPECT_EQ(std::memcmp(back, block, sizeof block), 0);
    // The device's setting memory holds the same bytes.
    BYTE image[127] = {};
    ASSERT_EQ(RunDiagnosticCommand(&page, kDiagEepromRead, nullptr, 0), 1);
    ASSERT_EQ(ReceiveDiagnosticResult(&page, image, sizeof image), 1);
    EXPECT_EQ(std::memcmp(image, block, sizeof image), 0);
}

TEST_F(Commands, ModePagesFollowTheDeviceType) {
    ThePageSet().deviceType = 16;
    ASSERT_EQ(WritePowerSaveModePage(&page, 60), 1);
    WORD value = 0;
    ASSERT_EQ(ReadPowerSaveModePage(&page, &value), 1);
    EXPECT_EQ(value, 0x8C);

    ThePageSet().deviceType = 9;  // not sent: the page keeps its value
    ASSERT_EQ(WritePowerSaveModePage(&page, 15), 1);
    ASSERT_EQ(ReadPowerSaveModePage(&page, &value), 1);
    EXPECT_EQ(value, 0x8C);
    EXPECT_EQ(WriteModePage3D(&page, 5), 1);

    ThePageSet().deviceType = 10;
    EXPECT_EQ(WriteModePage3D(&page, 5), 1);

    for (auto [minutes, byte] : {std::pair<WORD, BYTE>{0, 0x83}, {15, 0x83}, {60, 0x8C}, {240, 0xB0}})
        EXPECT_EQ(PowerSaveParameter(minutes), byte) << minutes;
}

TEST_F(Commands, SendsSelfTestPowerModeAndHardwareStatus) {
    EXPECT_EQ(SendSelfTest(&page), 1);
    BYTE status[10] = {};
    EXPECT_EQ(GetHardwareStatus(&page, status, sizeof status), 1);
    EXPECT_EQ(SendPowerModeCommand(&page, 7), 1);
}

TEST(CommandsWithoutDevice, FailWithoutSending) {
    StiDeviceContext none;
    PageRecord page{};
    page.sti = &none;
    BYTE buffer[12];
    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_EQ(ReceiveDiagnosticResult(&page, buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 0);  // cleared first
    WORD value = 9;
    EXPECT_EQ(ReadPowerSaveModePage(&page, &value), 0);
    EXPECT_EQ(value, 0);
}

}  // namespace
