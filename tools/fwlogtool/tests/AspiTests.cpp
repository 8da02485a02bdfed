// The ASPI transports: the system ASPI library of the platform reaches the
// simulated scanner; the bridge library is not installed.
#include "tools/fwlogtool/AspiAccess.h"
#include "tools/fwlogtool/DeviceAccess.h"

#include "platform/aspi/Aspi.h"
#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fwlogtool {
namespace {

// Runs the ASPI calls against a simulated scanner described by a devices.ini file. The fixture
// writes a list of one scanner before each of its tests and unloads the library afterwards, so no
// loaded state passes to the next. Inquiries follow a successful search and fail again after
// UnloadAspi. The SRB status test needs neither the fixture nor a device.
class Aspi : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string ini =
            "[Devices]\nCount=1\n[Device0]\nVendor=Korvane\nDeviceName=Qel-7160\nProduct=Qel-7160\n";
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    }
    void TearDown() override { UnloadAspi(); }
};

TEST_F(Aspi, FindsTheScannerAndReadsItsIdentityPage) {
    std::uint8_t inquiry[96] = {};
    ASSERT_EQ(FindScannerByAspi(false, 0, inquiry, sizeof inquiry), 1);
    EXPECT_EQ(inquiry[0], 0x06);
    // Standard inquiry data holds the product name from byte 16, so these 8 characters must match
    // Product in the INI text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(inquiry + 16), 8), "Qel-7160");
    std::uint8_t page[144] = {};
    ASSERT_EQ(AspiInquiry(true, 0xF0, page, sizeof page), 1);
    EXPECT_EQ(page[1], 0xF0);
    ASSERT_EQ(AspiInquiryRetry(true, 0xF0, page, 104), 1);
    // A page the device does not have: check condition.
    EXPECT_EQ(AspiInquiry(true, 0xE0, page, 48), 0);
    // The 0 alone does not tell a refused command from an unloaded library, which also gives 0
    // below; the target status does.
    EXPECT_EQ(AspiBlock().SRB_TargStat, plat::aspi::STATUS_CHKCOND);
    UnloadAspi();
    EXPECT_EQ(AspiInquiry(false, 0, inquiry, sizeof inquiry), 0);  // nothing loaded any more
}

TEST_F(Aspi, NoScannerOnTheBus) {
    // Replaces the list of one scanner that SetUp wrote, and has to come before the search.
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                      "[Devices]\nCount=0\n"));
    std::uint8_t inquiry[96] = {};
    EXPECT_EQ(FindScannerByAspi(false, 0, inquiry, sizeof inquiry), 0);
}

TEST_F(Aspi, TheBridgeLibraryIsMissing) {
    std::uint8_t inquiry[96] = {};
    // SetUp has listed a scanner, so this 0 comes from the absent library and not from an empty
    // bus.
    EXPECT_EQ(FindScannerByBridge(false, 0, inquiry, sizeof inquiry), 0);
}

TEST(SrbResult, StatusMapsToTargetStatus) {
    plat::aspi::SRB_ExecSCSICmd block{};
    block.SRB_Status = plat::aspi::SS_COMP;
    EXPECT_EQ(CheckSrbResult(block), 1);
    block.SRB_Status = plat::aspi::SS_ERR;
    EXPECT_EQ(CheckSrbResult(block), 0);
    EXPECT_EQ(block.SRB_TargStat, plat::aspi::STATUS_CHKCOND);
    // A status that is neither SS_COMP nor SS_ERR counts as busy. The block is reused, so the call
    // must overwrite the check condition left by the previous one.
    block.SRB_Status = 5;
    EXPECT_EQ(CheckSrbResult(block), 0);
    EXPECT_EQ(block.SRB_TargStat, plat::aspi::STATUS_BUSY);
}

}  // namespace
}  // namespace fwlogtool
