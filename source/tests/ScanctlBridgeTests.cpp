// The device bridge against the real scanctl (loaded from the tree's scanctl
// folder, found through onxDCmn) driving the simulated scanner: the source's
// identity rewritten at open, triplets from two threads serialised, and the
// condition code fetched after a failed call.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TW_IDENTITY App() {
    TW_IDENTITY a{};
    a.Id = 720;
    a.ProtocolMajor = 2;
    a.ProtocolMinor = 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(a.ProductFamily, "Tests");
    std::strcpy(a.ProductName, "Bridge Tests");
    return a;
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        ds = std::make_unique<CTWAINDS_Vondra>(App());
        ASSERT_EQ(ds->Initialize(), 0) << "scanctl was not loaded";
        bridge = ds->getBridge();
        ASSERT_TRUE(bridge->IsLoaded());
    }
    // What the source sends before it opens scanctl, then the open.
    TW_UINT16 Open(TW_IDENTITY& record) {
        TW_UINT16 info[4] = {0, 0, 0, 1};  // model row 0, first device
        EXPECT_EQ(bridge->Entry(&CTWAINDS_Vondra::m_VdIdentity, DG_CONTROL, DAT_EXT_SCANNERINFO, MSG_SET, info),
                  TWRC_SUCCESS);
        EXPECT_EQ(ds->getScanEngine()->SetScanctlEntryPoint(), TWRC_SUCCESS);
        return bridge->Entry(&CTWAINDS_Vondra::m_VdIdentity, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &record);
    }

    std::unique_ptr<CTWAINDS_Vondra> ds;
    CScanctlBridge* bridge = nullptr;
};

TEST_F(BridgeTest, FailedCallsLeaveScanctlsConditionCode) {
    TW_UINT32 group = 0;
    EXPECT_EQ(bridge->CallDSEntry(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);
    TW_UINT16 cc = 0;
    EXPECT_EQ(bridge->GetLastConditionCode(&cc), TWCC_SEQERROR);
    EXPECT_EQ(cc, TWCC_SEQERROR);
    // Another thread's successful call leaves this thread's code alone.
    std::thread([this] {
        TW_IDENTITY other{};
        EXPECT_EQ(bridge->CallDSEntry(DG_CONTROL, DAT_IDENTITY, MSG_GET, &other), TWRC_SUCCESS);
        EXPECT_EQ(bridge->GetLastConditionCode(nullptr), TWCC_SUCCESS);
    }).join();
    EXPECT_EQ(bridge->GetLastConditionCode(nullptr), TWCC_SEQERROR);
    // A successful call clears it.
    TW_IDENTITY id{};
    EXPECT_EQ(bridge->CallDSEntry(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_EQ(bridge->GetLastConditionCode(nullptr), TWCC_SUCCESS);
    // The read cancel passes the bridge's lock; outside a transfer scanctl refuses it.
    EXPECT_EQ(bridge->CallDSEntry(DG_CONTROL, DAT_EXT_READCANCEL, MSG_SET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(bridge->GetLastConditionCode(nullptr), TWCC_SEQERROR);
}

TEST_F(BridgeTest, OpensWithItsOwnIdentityAndSerialisesTwoThreads) {
    TW_IDENTITY record{};
    record.Id = 77;
    std::strcpy(record.ProductFamily, "Caller Family");
    std::strcpy(record.ProductName, "Caller Name");
    ASSERT_EQ(Open(record), TWRC_SUCCESS) << bridge->GetLastConditionCode(nullptr);
    // The caller's record is left as it was; scanctl was opened as the dummy.
    EXPECT_STREQ(record.ProductFamily, "Caller Family");
    EXPECT_STREQ(record.ProductName, "Caller Name");
    EXPECT_STREQ(bridge->GetDsIdentity().ProductFamily, "Korvane Vondra");
    EXPECT_STREQ(bridge->GetDsIdentity().ProductName, "Dummy");
    EXPECT_EQ(bridge->GetDsIdentity().Id, 77u);

    // scanctl refuses a caller that comes while another call is inside;
    // through the bridge no call of either thread meets that.
    std::atomic<int> failures{0};
    auto worker = [&] {
        for (int i = 0; i < 200; ++i) {
            TW_UINT32 group = 0;
            if (bridge->CallDSEntry(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group) != TWRC_SUCCESS || group != DG_IMAGE)
                ++failures;
        }
    };
    std::thread t1(worker), t2(worker);
    t1.join();
    t2.join();
    EXPECT_EQ(failures, 0);

    // A capability scanctl does not have: the typed call fails with its
    // condition code.
    TW_UINT16 value = 0;
    EXPECT_FALSE(bridge->GetCurrentCap(CAP_EXT_PAUSESTATE, TWTY_UINT16, &value));
    EXPECT_NE(bridge->GetLastConditionCode(nullptr), TWCC_SUCCESS);
    // A resolution sent as a float reaches scanctl as that TW_FIX32.
    ASSERT_TRUE(bridge->SetOneValueFix32(ICAP_XRESOLUTION, TWTY_FIX32, 200.0f)) << bridge->GetLastConditionCode(nullptr);
    TW_FIX32 xres{};
    ASSERT_TRUE(bridge->GetCurrentCap(ICAP_XRESOLUTION, TWTY_FIX32, &xres));
    EXPECT_EQ(xres.Whole, 200);
    EXPECT_EQ(xres.Frac, 0);

    EXPECT_EQ(bridge->CallDSEntry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    TW_UINT32 group = 0;
    EXPECT_EQ(bridge->CallDSEntry(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);
}

}  // namespace
