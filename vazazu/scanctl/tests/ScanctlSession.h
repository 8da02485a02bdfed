// The base of the transfer tests: scanctl opened through its DS_Entry as
// twsource opens it — the module's folders in the build tree, the simulated
// scanner named, a notification entry registered — with the real support
// library and the simulated scanner below it.
#pragma once

#include "vazazu/scanctl/core/DsModule.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace scanctltest {

inline constexpr TW_UINT16 kDatExtScannerInfo = 0x8004;

// A command to the simulated scanner ("reset", "pages generated N"); -1 when
// it cannot be reached.
inline int SimControl(const std::string& command) {
    plat::HMODULE sim = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
    if (!sim) return -1;
    auto control = reinterpret_cast<int (*)(int, const char*)>(plat::GetProcAddress(sim, "SimScannerControl"));
    const int rc = control ? control(0, command.c_str()) : -1;
    plat::FreeLibrary(sim);
    return rc;
}

class ScanctlSession : public ::testing::Test {
protected:
    // Opens the source as identity `dsId`; its notifications go to `notice`.
    ::testing::AssertionResult OpenSession(TW_UINT32 dsId, decltype(TW_ENTRYPOINT::DSM_Entry) notice) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::SetMessageBoxHeadless(true);
        saved_ = ScanctlModule();
        ScanctlModule().moduleFolder = SCANCTL_BIN_DIR;
        ScanctlModule().modulePath = SCANCTL_MODULE;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        app.Id = 1;
        std::strcpy(app.ProductName, "Korvane Vondra");
        TW_UINT16 info[4] = {0, 0, 0, 1};
        Call(DG_CONTROL, kDatExtScannerInfo, MSG_SET, info);
        TW_ENTRYPOINT ep{};
        ep.Size = sizeof ep;
        ep.DSM_Entry = notice;
        Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
        ds.Id = dsId;
        if (Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds) != TWRC_SUCCESS)
            return ::testing::AssertionFailure() << "MSG_OPENDS refused, condition " << Condition();
        return ::testing::AssertionSuccess();
    }
    // Disables and closes the source, and gives the module its folders back.
    void CloseSession() {
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds);
        ScanctlModule() = saved_;
    }

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return DsEntryDispatch(data, &app, dg, dat, msg);
    }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    TW_IDENTITY app{};
    TW_IDENTITY ds{};
    ModuleFacts saved_;
};

}  // namespace scanctltest
