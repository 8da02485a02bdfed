// A source opened on the simulated scanner through the real scanctl and its
// support library (the scanctl test tree), with the application's capability
// calls through DS_Entry and the settings window's through dat_capability.
#pragma once

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"

#include "source/tests/ScannerInfoFile.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace realstack {

// The scanner id of the simulated scanner's model row.
inline constexpr TW_UINT16 kSimulatedScanner = 0;

class RealStackSource : public ::testing::Test {
public:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        savedScannerId = CTWAINDS_Vondra::m_ScannerID;
        Open();
    }
    // Opens a new source object (closing the one open before): every table
    // case starts from the values the source has after MSG_OPENDS. The
    // scanner id names the row of scanctl's model table (vdScanner.id).
    void Open(TW_UINT16 scannerId = kSimulatedScanner) {
        if (open) {
            EXPECT_EQ(Call(DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
            open = false;
            ds.reset();
        }
        TW_IDENTITY helper{};
        helper.Id = 598;
        ASSERT_EQ(twtest::SetScannerFromIdFile(&helper, scannerId), TWRC_SUCCESS);
        if (app.Id == 0) {  // a test may change the identity before it opens again
            app.Id = 530;
            app.ProtocolMajor = 2;
            app.ProtocolMinor = 2;
            app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
            std::strcpy(app.ProductFamily, "Tests");
            std::strcpy(app.ProductName, "Dependency Rules");
        }
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0) << "scanctl was not loaded";
        ASSERT_EQ(Call(DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS) << "open failed, cc " << Status();
        open = true;
    }
    void TearDown() override {
        if (open) {
            EXPECT_EQ(Call(DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
        }
        ds.reset();
        CTWAINDS_Vondra::m_ScannerID = savedScannerId;
    }

    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data) { return ds->DS_Entry(&app, DG_CONTROL, dat, msg, data); }
    TW_UINT16 Status() {
        TW_STATUS st{};
        Call(DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }
    // An application's MSG_GET, then its MSG_SET of one value; the return
    // code of the set. The read brings a capability that lives in scanctl
    // up to date with scanctl's list, as an application sees it.
    TW_UINT16 Set(TW_UINT16 capId, TW_UINT16 type, uint32_t value) {
        TW_CAPABILITY read{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GET, &read) == TWRC_SUCCESS) capstest::Take(read.hContainer);
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(type, value));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    // The settings window's MSG_SET of one value (call mode 1).
    TW_INT16 SetFromGui(TW_UINT16 capId, TW_UINT16 type, uint32_t value) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(type, value));
        return ds->dat_capability(MSG_SET, &a.cap, CALLMODE_GUI);
    }

    // The container that serves capId now (no refresh from scanctl).
    CTWAINContainer* Container(TW_UINT16 capId) {
        if (capId >= 0xB000 && capId < 0xC000) {
            const auto it = ds->m_InternalCapMap.find(capId);
            return it == ds->m_InternalCapMap.end() ? nullptr : it->second;
        }
        return ds->findCapability(capId, true, CALLMODE_GUI);
    }
    // Its current integer or boolean value; -1 when it has none.
    int64_t Now(TW_UINT16 capId) {
        CTWAINContainer* c = Container(capId);
        if (!c) return -1;
        switch (c->GetContainerKind()) {
        case CONTAINER_KIND_INT: {
            TW_UINT32 v = 0;
            return static_cast<CTWAINContainerInt*>(c)->GetCurrent(v) ? static_cast<int64_t>(v) : -1;
        }
        case CONTAINER_KIND_BOOL: {
            bool b = false;
            return static_cast<CTWAINContainerBool*>(c)->GetCurrent(b) ? b : -1;
        }
        case CONTAINER_KIND_INTRANGE: {
            TW_INT32 v = 0;
            return static_cast<CTWAINContainerIntRange*>(c)->GetCurrent(v) ? v : -1;
        }
        default: return -1;
        }
    }
    // The current value after a refresh from scanctl, for a capability that lives there.
    int64_t Fresh(TW_UINT16 capId) {
        ds->findCapability(capId, false, CALLMODE_GUI);
        return Now(capId);
    }
    // The current item of the settings window's MSG_GET answer (a one value
    // or an enumeration of integers); -1 when there is none.
    int64_t GuiNow(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (ds->dat_capability(MSG_GET, &cap, CALLMODE_GUI) != TWRC_SUCCESS) return -1;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        if (b.size() < 6) return -1;
        const uint32_t width = CTWAINContainer::GetItemSize(static_cast<TW_UINT16>(b[0] | b[1] << 8));
        uint32_t at = 2, v = 0;
        if (cap.ConType == TWON_ENUMERATION) {
            uint32_t current = 0;
            std::memcpy(&current, &b[6], 4);
            at = 14 + current * width;
        } else if (cap.ConType != TWON_ONEVALUE) {
            return -1;
        }
        if (b.size() < at + width) return -1;
        std::memcpy(&v, &b[at], width);
        return v;
    }
    float NowFloat(TW_UINT16 capId) {
        CTWAINContainer* c = Container(capId);
        float v = -999.0f;
        if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32) static_cast<CTWAINContainerFix32*>(c)->GetCurrent(v);
        if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
            static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(v);
        return v;
    }
    std::string NowText(TW_UINT16 capId) {
        CTWAINContainer* c = Container(capId);
        std::string s = "<none>";
        if (c && c->GetContainerKind() == CONTAINER_KIND_STRING) static_cast<CTWAINContainerString*>(c)->GetCurrent(s);
        return s;
    }
    // A direct change of the current value, running no rule (test set-up).
    void Put(TW_UINT16 capId, uint32_t value) {
        CTWAINContainer* c = Container(capId);
        ASSERT_NE(c, nullptr) << std::hex << capId;
        bool ok = false;
        switch (c->GetContainerKind()) {
        case CONTAINER_KIND_INT: ok = static_cast<CTWAINContainerInt*>(c)->SetCurrent(value); break;
        case CONTAINER_KIND_BOOL: ok = static_cast<CTWAINContainerBool*>(c)->SetCurrent(value != 0); break;
        case CONTAINER_KIND_INTRANGE:
            ok = static_cast<CTWAINContainerIntRange*>(c)->SetCurrent(static_cast<TW_INT32>(value));
            break;
        default: break;
        }
        ASSERT_TRUE(ok) << std::hex << capId << " = " << value;
    }
    // Selects value in scanctl's own list of a capability that lives there
    // (its enumeration sent back with the new current index), as the device
    // holds a setting made before: the source reads it at its next lookup.
    void SelectAtScanctl(TW_UINT16 capId, uint32_t value) {
        CScanctlBridge* bridge = ds->getBridge();
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(bridge->CallDSEntry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS) << std::hex << capId;
        std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        ASSERT_EQ(cap.ConType, TWON_ENUMERATION) << std::hex << capId;
        const uint32_t count = b[2] | b[3] << 8 | b[4] << 16 | static_cast<uint32_t>(b[5]) << 24;
        const uint32_t width = CTWAINContainer::GetItemSize(static_cast<TW_UINT16>(b[0] | b[1] << 8));
        uint32_t at = count;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t item = 0;
            std::memcpy(&item, &b[14 + i * width], width);
            if (item == value) at = i;
        }
        ASSERT_LT(at, count) << std::hex << capId << " has no " << value;
        std::memcpy(&b[6], &at, 4);
        capstest::AppCap set(capId, TWON_ENUMERATION, b);
        ASSERT_EQ(bridge->CallDSEntry(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set.cap), TWRC_SUCCESS) << std::hex << capId;
    }
    void PutText(TW_UINT16 capId, const std::string& text) {
        CTWAINContainer* c = Container(capId);
        ASSERT_TRUE(c && c->GetContainerKind() == CONTAINER_KIND_STRING &&
                    static_cast<CTWAINContainerString*>(c)->SetCurrent(text))
            << std::hex << capId;
    }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
    bool open = false;
    TW_UINT16 savedScannerId = 0;
};

}  // namespace realstack
