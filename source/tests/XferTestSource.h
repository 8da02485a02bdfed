// One source object of the transfer-side tests, opened through DS_Entry
// against the scanctl double with the real pipeline core (named by
// VondraPath), so that queued records hold real pipeline memory.
#pragma once

#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/ScanEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace xfertest {

inline const std::string kModuleDir = TWSOURCE_TEST_DIR;
inline const std::string kCorePath = std::string(TWSOURCE_REAL_CORE_DIR) + "/OnxipCore.so";

inline TW_IDENTITY App(TW_UINT32 id, bool isis, bool twain2) {
    TW_IDENTITY a{};
    a.Id = id;
    a.ProtocolMajor = 2;
    a.ProtocolMinor = 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | (twain2 ? DF_APP2 : 0);
    std::strcpy(a.Manufacturer, "Korvane Tests");
    std::strcpy(a.ProductFamily, isis ? "ISIS-Linker Tests" : "Tests");
    std::strcpy(a.ProductName, "Transfer");
    return a;
}

struct OpenSource {
    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;

    TW_UINT16 Open(TW_UINT16 scannerId, TW_UINT32 appId, bool isis = false, bool twain2 = true) {
        TW_IDENTITY helper = App(599, false, true);
        tagTW_EXT_SCANNERINFO info{scannerId, 0, 0, 1};
        DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info);
        app = App(appId, isis, twain2);
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        if (ds->Initialize() != 0) return TWRC_FAILURE;
        const TW_UINT16 rc = ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src);
        ds->m_ErrorMsgMode = 0;  // no message boxes in tests: the reports are only logged
        return rc;
    }
    void Close() {
        if (!ds) return;
        ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
        ds.reset();
    }
    // A set through DAT_CAPABILITY; a set whose dependency rule refuses
    // keeps the value and answers TWCC_BUMMER, which counts as stored.
    TW_UINT16 Set(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        const TW_UINT16 rc = ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &a.cap);
        if (rc != TWRC_FAILURE) return rc;
        return Condition() == TWCC_BUMMER ? TWRC_SUCCESS : rc;
    }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        ds->DS_Entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    CScanEngine& Engine() { return *ds->getScanEngine(); }
};

// Writes the settings that bind the real core; removes them again.
struct RealCoreSettings {
    RealCoreSettings() {
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n36,Delta\n";
        std::ofstream(kModuleDir + "/vdwReadThreadParam.ini") << "[Common]\nVondraPath=" << kCorePath << "\n";
    }
    ~RealCoreSettings() {
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
    }
};

}  // namespace xfertest
