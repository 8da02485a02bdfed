// The application object of the scanner access library and the exports
// that work on the ASPI layer as a whole.
#include "panel/devaccess/DevAccessApp.h"

#include "panel/devaccess/DevAccess.h"
#include "platform/aspi/Aspi.h"
#include "platform/base/Paths.h"

#include <cstring>

using namespace plat::aspi;

namespace devaccess {
namespace {

bool SupportInfoComplete(uint32_t info) { return ((info >> 8) & 0xFF) == SS_COMP; }

}  // namespace

CdevaccessApp::CdevaccessApp()
    : layerMissing(0), keptError(0), adapterCount(0), enumerationPosition(0), spotMode(0) {}

int CdevaccessApp::InitInstance() {
    CAspiCtrl& aspi = command.Aspi();
    if (aspi.LoadSystemAspiLayer()) {
        const uint32_t info = aspi.GetSupportInfo();
        if (SupportInfoComplete(info)) {
            adapterCount = static_cast<uint8_t>(info);
            return 1;
        }
    }
    aspi.UnloadAspiLayer();
    layerMissing = 1;
    if (aspi.LoadFolderLayer(kFolderLayerBridge)) {
        const uint32_t info = aspi.GetSupportInfo();
        if (SupportInfoComplete(info)) {
            adapterCount = static_cast<uint8_t>(info);
            layerMissing = 0;
            return 1;
        }
    }
    aspi.UnloadAspiLayer();
    layerMissing = 1;
    return 1;
}

void CdevaccessApp::ExitInstance() {
    if (layerMissing == 0) command.Aspi().UnloadAspiLayer();
}

CdevaccessApp& App() {
    static CdevaccessApp* app = [] {
        static CdevaccessApp object;
        object.InitInstance();
        return &object;
    }();
    return *app;
}

int Fail(uint32_t code) {
    App().keptError = code;
    return 0;
}

int EnsureAspiLayer() {
    CdevaccessApp& app = App();
    if (app.layerMissing == 0) return 1;
    CAspiCtrl& aspi = app.command.Aspi();
    if (aspi.LoadSystemAspiLayer()) {
        const uint32_t info = aspi.GetSupportInfo();
        if (SupportInfoComplete(info)) {
            app.adapterCount = static_cast<uint8_t>(info);
            app.layerMissing = 0;
            return 1;
        }
    }
    aspi.UnloadAspiLayer();
    app.layerMissing = 1;
    return Fail(kRztwcNoPassThrough);
}

int CheckLastCommand() {
    const CKvrExpScannerCtrl& c = App().command;
    if (c.LastRequestStatus() == SS_COMP && c.LastHostAdapterStatus() == 0 && c.LastTargetStatus() == 0) return 1;
    return Fail(kRztwcCommandFailed);
}

void SelectScanner(uint8_t hostAdapterId, uint8_t targetId) {
    CdevaccessApp& app = App();
    app.command.SetHostAdapterId(hostAdapterId);
    app.command.SetTargetId(targetId);
    app.command.SetLun(0);
    app.command.SetSpotMode(app.spotMode);
}

std::string GetDriverFolder() { return plat::JoinPath(plat::SystemWindowsFolder(), "twain_32/Kvrscan32") + "/"; }

}  // namespace devaccess

using namespace devaccess;

RZTWC_API uint32_t rztwc_GetErrorInfo() { return App().keptError; }

RZTWC_API int32_t rztwc_IsRunningKvrTwain() { return 0; }

RZTWC_API int32_t rztwc_SetSpotMode(int32_t mode) {
    CdevaccessApp& app = App();
    const int32_t previous = app.spotMode;
    app.spotMode = mode;
    app.command.SetDiagnosticFlag(0);
    return previous;
}

RZTWC_API int32_t rztwc_HostAdapterInquiry(int32_t adapter, void* record) {
    App().keptError = 0;
    if (!EnsureAspiLayer()) return 0;
    if (!record) return Fail(kRztwcBadArgument);
    SRB_HAInquiry srb;
    std::memset(&srb, 0, sizeof srb);
    srb.SRB_HaId = static_cast<BYTE>(adapter);
    App().command.Aspi().InquireHostAdapter(&srb);
    if (srb.SRB_Status != SS_COMP) return Fail(kRztwcCommandFailed);
    auto* out = static_cast<uint8_t*>(record);
    out[0] = srb.HA_Count;
    out[1] = srb.HA_SCSI_ID;
    std::memcpy(out + 2, srb.HA_ManagerId, 16);
    std::memcpy(out + 18, srb.HA_Identifier, 16);
    std::memcpy(out + 34, srb.HA_Unique, 16);
    return 1;
}

RZTWC_API int32_t rztwc_Rescan() {
    App().keptError = 0;
    if (!EnsureAspiLayer()) return 0;
    SRB_Header srb;
    std::memset(&srb, 0, sizeof srb);
    App().command.Aspi().RescanBus(&srb);
    return srb.SRB_Status == SS_COMP ? 1 : 0;
}
