// A source object opened through its DS_Entry against the scanctl double,
// for the tests of setting documents and profiles.
#pragma once

#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace settingtest {

inline TW_IDENTITY App(TW_UINT32 id) {
    TW_IDENTITY a{};
    a.Id = id;
    a.ProtocolMajor = 2;
    a.ProtocolMinor = 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(a.Manufacturer, "Korvane Tests");
    std::strcpy(a.ProductFamily, "Tests");
    std::snprintf(a.ProductName, sizeof a.ProductName, "Setting Documents %u", static_cast<unsigned>(id));
    return a;
}

// One source object (scanner model 12) opened through its DS_Entry.
struct OpenSource {
    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
    bool open = false;

    void Open(TW_UINT32 appId) {
        TW_IDENTITY helper = App(599);
        tagTW_EXT_SCANNERINFO info{12, 0, 0, 1};
        ASSERT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_SUCCESS);
        app = App(appId);
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        ASSERT_EQ(Call(DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
        open = true;
    }
    ~OpenSource() {
        if (open) Call(DAT_IDENTITY, MSG_CLOSEDS, &src);
    }
    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return ds->DS_Entry(&app, DG_CONTROL, dat, msg, data);
    }
    // The application's MSG_GETCURRENT answer as bytes; empty when refused.
    std::vector<uint8_t> Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return {};
        return capstest::Take(cap.hContainer);
    }
};

}  // namespace settingtest
