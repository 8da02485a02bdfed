// An application's session with the source through the data source manager,
// with the real scanctl, support library and simulated scanner below it (the
// scanctl test tree), and the capability helpers the tests share.
#pragma once

#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/caps/CapabilityContainer.h"
#include "source/core/CustomVocabulary.h"

#include "platform/testsupport/TestSupport.h"
#include "source/tests/ScannerInfoFile.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace stacktest {

// The model of the simulated scanner.
inline constexpr TW_UINT16 kSimulatedModel = 0;

class StackSession : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        twtest::UseTestSources();
        TW_IDENTITY loader = twtest::App("Loader").id;
        ASSERT_EQ(twtest::SetScannerFromIdFile(&loader, kSimulatedModel), TWRC_SUCCESS);
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS) << app_.Status();
        opened_ = true;
    }
    void TearDown() override {
        if (opened_) app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        app_.CloseDsm();
    }

    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    // The source's condition code for this thread (DAT_STATUS).
    TW_UINT16 Status() {
        TW_STATUS st{};
        st.ConditionCode = 0xEEEE;
        EXPECT_EQ(Call(DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
        return st.ConditionCode;
    }

    // One-value MSG_SETs of the application.
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT32 value) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, value));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    TW_UINT16 SetFix32(TW_UINT16 capId, int16_t whole, uint16_t frac = 0) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(whole, frac));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    // MSG_GETCURRENT answers: the integer item, or the FIX32 as a float;
    // -1000 when refused.
    double Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return -1000;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        const uint16_t type = static_cast<uint16_t>(b[0] | b[1] << 8);
        const uint32_t item = b[2] | b[3] << 8 | static_cast<uint32_t>(b[4]) << 16 | static_cast<uint32_t>(b[5]) << 24;
        if (type == TWTY_FIX32) return static_cast<int16_t>(item & 0xFFFF) + (item >> 16) / 65536.0;
        if (type == TWTY_UINT16 || type == TWTY_BOOL) return item & 0xFFFF;
        return item;
    }
    int Fix32Whole(TW_UINT16 capId) { return static_cast<int>(std::floor(Current(capId))); }

    twtest::App app_{"Stack App"};
    TW_IDENTITY src_{};
    bool opened_ = false;
};

inline TW_IDENTITY InProcessApp(TW_UINT32 id) {
    TW_IDENTITY a{};
    a.Id = id;
    a.ProtocolMajor = 2;
    a.ProtocolMinor = 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(a.ProductFamily, "Tests");
    std::strcpy(a.ProductName, "In-process Tests");
    return a;
}

// A source object opened through its own DS_Entry in this process, for what
// only the settings window or the scan engine reaches (GUI call mode,
// members run before a scan).
class InProcessSource : public ::testing::Test {
protected:
    void SetUp() override { plat::SetMessageBoxHeadless(true); }
    // Opens the source object (model 0, the simulated scanner).
    void Open() {
        TW_IDENTITY loader = InProcessApp(598);
        ASSERT_EQ(twtest::SetScannerFromIdFile(&loader, kSimulatedModel), TWRC_SUCCESS);
        app = InProcessApp(741);
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
        open = true;
    }
    void TearDown() override {
        if (open) ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
    }

    // One-value MSG_SET as the settings window makes it.
    TW_UINT16 GuiSet(TW_UINT16 capId, const std::vector<uint8_t>& record) {
        capstest::AppCap a(capId, TWON_ONEVALUE, record);
        return static_cast<TW_UINT16>(ds->dat_capability(MSG_SET, &a.cap, CALLMODE_GUI));
    }
    CTWAINContainer* C(TW_UINT16 id) { return ds->findCapability(id, true, CALLMODE_GUI); }
    TW_UINT32 Int(TW_UINT16 id) {
        CTWAINContainer* c = C(id);
        TW_UINT32 v = 0xDEAD;
        if (c && c->GetContainerKind() == CONTAINER_KIND_INT) static_cast<CTWAINContainerInt*>(c)->GetCurrent(v);
        if (c && c->GetContainerKind() == CONTAINER_KIND_BOOL) {
            bool b = false;
            static_cast<CTWAINContainerBool*>(c)->GetCurrent(b);
            v = b;
        }
        return v;
    }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
    bool open = false;
};

}  // namespace stacktest
