// The Device Set page's device work against the simulated scanner: the
// setting image read by device type, its counters, the write-back of
// cleared counters with commit, and the registry values kept per device.
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/StiDeviceContext.h"

#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace shellext;

const char* const kPickKey = "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\Pick";
const char* const kPadKey = "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\Pad";

class DeviceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(SimScannerDeviceCount(), 0);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                          "[Devices]\nCount=1\n[Device0]\nModel=36\n"));
        ASSERT_EQ(QueryStiDeviceInfo(&sti, u"SimScanner-0000"), 1);
        ASSERT_EQ(CreateStiDevice(&sti), 1);
        page.sti = &sti;
        ThePageSet().deviceType = 13;
        DeviceSetData() = DeviceSetPageData{};
        DeviceSetData().powerMinutes = 15;
    }
    void TearDown() override {
        CloseStiContext(&sti);
        ThePageSet().deviceType = 0;
    }
    // Puts bytes into the device's EEPROM (working copy and committed).
    void Poke(BYTE address, std::initializer_list<BYTE> bytes) {
        BYTE data[64] = {address, static_cast<BYTE>(bytes.size())};
        std::copy(bytes.begin(), bytes.end(), data + 2);
        ASSERT_EQ(RunDiagnosticCommand(&page, kDiagEepromWrite, data, static_cast<DWORD>(bytes.size() + 2)), 1);
        ASSERT_EQ(RunDiagnosticCommand(&page, kDiagEepromCommit, nullptr, 0), 1);
    }
    StiDeviceContext sti;
    PageRecord page{};
};

TEST_F(DeviceSettingsTest, ReadsAndDecodesTheCountersOfTheDeviceType) {
    Poke(0x26, {7, 3});                  // remainders of 10
    Poke(0x2C, {0x02, 0x00, 0x04, 0x00});  // flatbed 2 x 500, feeder 4 x 500
    Poke(0x3C, {0x03, 0x00});            // pick roller 3 x 500
    Poke(0x7C, {0x01, 0x01});            // pad 257 x 500
    ASSERT_EQ(ReadDeviceSettings(&page), 1);
    EXPECT_EQ(DeviceSetData().imageLength, 127u);
    DecodeCounters();
    EXPECT_EQ(DeviceSetData().feederTotal, 4u * 500 + 70);
    EXPECT_EQ(DeviceSetData().flatbedTotal, 2u * 500 + 30);
    EXPECT_EQ(DeviceSetData().pickRoller, 1500u);
    EXPECT_EQ(DeviceSetData().secondPad, 257u * 500);

    // A receive that fails after the read command leaves no valid bytes.
    DeviceSetData().imageLength = 0;
    ASSERT_EQ(SimScannerControl(0, "diagreceivefail 1"), 0);
    EXPECT_NE(ReadDeviceSettings(&page), 1);
    EXPECT_EQ(DeviceSetData().imageLength, 0u);
    DecodeCounters();
    EXPECT_EQ(DeviceSetData().feederTotal, 0u);

    ThePageSet().deviceType = 5;  // a device the page does not read
    EXPECT_EQ(ReadDeviceSettings(&page), 1);
    DecodeCounters();
    EXPECT_EQ(DeviceSetData().feederTotal, 0u);
}

TEST_F(DeviceSettingsTest, WritesClearedCountersBackAndCommits) {
    Poke(0x3C, {0x03, 0x00});
    Poke(0x7C, {0x09, 0x00});
    ASSERT_EQ(ReadDeviceSettings(&page), 1);
    DecodeCounters();
    EXPECT_EQ(WriteChangedSettingBlock(&page), 0);  // nothing changed
    DeviceSetData().pickRoller = 0;
    ASSERT_EQ(ApplyDeviceSettings(&page), 1);
    ASSERT_EQ(ReadDeviceSettings(&page), 1);
    DecodeCounters();
    EXPECT_EQ(DeviceSetData().pickRoller, 0u);
    EXPECT_EQ(DeviceSetData().secondPad, 9u * 500);

    // A counter is written in steps of 500.
    DeviceSetData().secondPad = 1999;
    ASSERT_EQ(ApplyDeviceSettings(&page), 1);
    ASSERT_EQ(ReadDeviceSettings(&page), 1);
    DecodeCounters();
    EXPECT_EQ(DeviceSetData().secondPad, 1500u);

    ThePageSet().deviceType = 11;  // not handled by the writes
    EXPECT_EQ(ApplyDeviceSettings(&page), 0);
}

TEST_F(DeviceSettingsTest, TheVendorBlockFamilyKeepsItsCountersAcrossAnApply) {
    ThePageSet().deviceType = 10;
    Poke(0, {0x02, 0x01, 0x34, 0x12, 0x01});  // pad 0x0102, feeder 0x11234
    ASSERT_EQ(ReadDeviceSettings(&page), 1);
    EXPECT_EQ(DeviceSetData().imageLength, 128u);
    DecodeCounters();
    EXPECT_EQ(DeviceSetData().padCounter, 0x0102u);
    EXPECT_EQ(DeviceSetData().feederTotal, 0x11234u);
    // An apply that changes nothing leaves the counter as it was.
    ASSERT_EQ(ApplyDeviceSettings(&page), 1);
    ASSERT_EQ(ReadDeviceSettings(&page), 1);
    DecodeCounters();
    EXPECT_EQ(DeviceSetData().padCounter, 0x0102u);
    // A cleared counter reaches the device; the rest of the block stays.
    DeviceSetData().padCounter = 0;
    ASSERT_EQ(ApplyDeviceSettings(&page), 1);
    BYTE image[127] = {};
    ASSERT_EQ(RunDiagnosticCommand(&page, kDiagEepromRead, nullptr, 0), 1);
    ASSERT_EQ(ReceiveDiagnosticResult(&page, image, sizeof image), 1);
    EXPECT_EQ(image[0], 0);
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(image[2], 0x34);
    EXPECT_EQ(image[4], 0x01);
}

TEST_F(DeviceSettingsTest, TheWideImageGoesAsOne336ByteWrite) {
    ThePageSet().deviceType = 15;
    ASSERT_EQ(ReadDeviceSettings(&page), 1);
    EXPECT_EQ(DeviceSetData().imageLength, 511u);
    DecodeCounters();
    DeviceSetData().powerMinutes = 30;
    ASSERT_EQ(WriteChangedSettingBlock(&page), 1);
    ASSERT_EQ(RunDiagnosticCommand(&page, kDiagEepromCommit, nullptr, 0), 1);
    ASSERT_EQ(ReadDeviceSettings(&page), 1);
    EXPECT_EQ(DeviceSetData().image.bytes[0x148], 0x86);
}

TEST_F(DeviceSettingsTest, KeepsLampTimerAndMaintenanceValuesPerDevice) {
    const std::string name = "SIMSCAN DX100";
    EXPECT_EQ(StoredLampSeconds(name), 60);
    DeviceSetData().lampSeconds = 90;
    DeviceSetData().secondPad = 0;
    DeviceSetData().pickRoller = 0;
    ASSERT_EQ(SaveDeviceRegistryValues(name), 1);
    EXPECT_EQ(StoredLampSeconds(name), 90);
    // The maintenance values go only into keys that exist.
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kPickKey, name, 1), 1u);
    ASSERT_EQ(plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, kPickKey, "other", 0), 0);
    ASSERT_EQ(plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, kPadKey, "other", 0), 0);
    ASSERT_EQ(SaveDeviceRegistryValues(name), 1);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kPickKey, name, 1), 95000u);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, kPadKey, name, 1), 45000u);
}

TEST(ModelFlags, FollowTheDeviceDescription) {
    ComputeModelFlags("Ganter 2100");
    EXPECT_EQ(FlatbedFlag, 1);
    ComputeModelFlags("SIMSCAN DX100");
    EXPECT_EQ(FlatbedFlag, 0);
    EXPECT_EQ(DeviceSetData().quarnFlag, 0);
    ComputeModelFlags("Quarn 7 Pro");
    EXPECT_EQ(DeviceSetData().quarnFlag, 1);
    ComputeModelFlags("Kemlo 900x");
    EXPECT_EQ(SingleSideFlag, 1);
    EXPECT_EQ(FlatbedFlag, 1);
}

}  // namespace
