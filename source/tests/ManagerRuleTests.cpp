// The dependency rules as an application meets them through the data source
// manager, with the real scanctl, support library and simulated scanner:
// one capability set, the ones that depend on it read back.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/tests/ScannerInfoFile.h"

#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

class ManagerRules : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        twtest::UseTestSources();
        // The simulated scanner's model row, given before the manager loads the source.
        TW_IDENTITY loader = twtest::App("Loader").id;
        ASSERT_EQ(twtest::SetScannerFromIdFile(&loader, 0), TWRC_SUCCESS);
        ASSERT_EQ(app.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app.OpenFirst(src), TWRC_SUCCESS) << "cc " << app.Status();
        opened = true;
    }
    void TearDown() override {
        if (opened) app.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src);
        app.CloseDsm();
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 type, uint32_t value) {
        TW_HANDLE h = _DSM_Alloc(6);
        auto* p = static_cast<uint8_t*>(_DSM_LockMemory(h));
        std::memcpy(p, &type, 2);
        std::memcpy(p + 2, &value, 4);
        _DSM_UnlockMemory(h);
        TW_CAPABILITY cap{capId, TWON_ONEVALUE, h};
        const TW_UINT16 rc = app.Dsm(DAT_CAPABILITY, MSG_SET, &cap, &src);
        _DSM_Free(h);
        return rc;
    }
    // The application's MSG_GETCURRENT as a number; -1 when refused.
    int64_t Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (app.Dsm(DAT_CAPABILITY, MSG_GETCURRENT, &cap, &src) != TWRC_SUCCESS) return -1;
        const auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(cap.hContainer));
        TW_UINT16 type = 0;
        uint32_t v = 0;
        std::memcpy(&type, p, 2);
        std::memcpy(&v, p + 2, 4);
        _DSM_UnlockMemory(cap.hContainer);
        _DSM_Free(cap.hContainer);
        return type == TWTY_UINT32 || type == TWTY_INT32 ? v : (v & 0xFFFF);
    }

    twtest::App app{"Rule App"};
    TW_IDENTITY src{};
    bool opened = false;
};

TEST_F(ManagerRules, DeskewTurnsTheOtherEdgeFunctionsOff) {
    ASSERT_EQ(Current(ICAP_AUTOMATICBORDERDETECTION), 1);
    SetOne(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 1);
    SetOne(ICAP_OVERSCAN, TWTY_UINT16, 4);
    // The rule ends in the frame adjustment before a scan (not available in
    // this build), so only the values are checked here.
    SetOne(ICAP_AUTOMATICDESKEW, TWTY_BOOL, 1);
    EXPECT_EQ(Current(ICAP_AUTOMATICDESKEW), 1);
    EXPECT_EQ(Current(ICAP_AUTOMATICBORDERDETECTION), 0);
    EXPECT_EQ(Current(ICAP_UNDEFINEDIMAGESIZE), 0);
    EXPECT_EQ(Current(ICAP_OVERSCAN), 0);
}

TEST_F(ManagerRules, CarrierSheetSelectsItsTypeFeederAndSide) {
    SetOne(ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 0x1003);
    EXPECT_EQ(Current(ICAP_EXT_CARRIERSHEET), 0x1003);
    EXPECT_EQ(Current(ICAP_EXT_CARRIERSHEETTYPE), 2);
    EXPECT_EQ(Current(ICAP_EXT_CARRIERSHEETCLIPPINGLIST), 0x1003);
    EXPECT_EQ(Current(CAP_FEEDERENABLED), 1);
    EXPECT_EQ(Current(CAP_CAMERASIDE), 0);
}

TEST_F(ManagerRules, SynchronisedDigitalEndorserFollowsTheImprinterCounter) {
    ASSERT_EQ(SetOne(CAP_PRINTERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << app.Status();
    ASSERT_EQ(SetOne(ICAP_EXT_ENDORSERSYNCHRONIZATION, TWTY_BOOL, 1), TWRC_SUCCESS) << app.Status();
    ASSERT_EQ(SetOne(CAP_ENDORSER, TWTY_UINT32, 2024), TWRC_SUCCESS) << app.Status();
    EXPECT_EQ(Current(ICAP_EXT_DIGITALENDORSER), 2024);
    // Off again: the digital endorser keeps its own counter.
    ASSERT_EQ(SetOne(ICAP_EXT_ENDORSERSYNCHRONIZATION, TWTY_BOOL, 0), TWRC_SUCCESS) << app.Status();
    ASSERT_EQ(SetOne(CAP_ENDORSER, TWTY_UINT32, 7), TWRC_SUCCESS) << app.Status();
    EXPECT_EQ(Current(ICAP_EXT_DIGITALENDORSER), 2024);
}

}  // namespace
