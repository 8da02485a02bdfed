// Test double of the device-control source scanctl, for one model. It
// answers the triplets the source's bridge sends:
//   DAT_EXT_SCANNERINFO (0x8004) / MSG_SET      -> success, record kept
//   DAT_ENTRYPOINT / MSG_SET                     -> success, entry points kept
//   DAT_IDENTITY / MSG_OPENDS, MSG_CLOSEDS       -> success
//   DAT_STATUS / MSG_GET                         -> the condition code of the last failure
//   anything else                                -> TWRC_FAILURE, TWCC_BADPROTOCOL
// The environment variable KORVANE_SCANCTL_DOUBLE_FAIL names one DAT
// ("SCANNERINFO", "ENTRYPOINT" or "OPENDS") that fails instead, with
// TWCC_OPERATIONERROR (5).
#include "platform/twain/Twain.h"

#include <cstdlib>
#include <cstring>

namespace {

TW_UINT16 g_lastCondition = TWCC_SUCCESS;

bool FailRequested(const char* what) {
    const char* env = std::getenv("KORVANE_SCANCTL_DOUBLE_FAIL");
    return env && std::strcmp(env, what) == 0;
}

TW_UINT16 Fail(TW_UINT16 cc) {
    g_lastCondition = cc;
    return TWRC_FAILURE;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT,
                                                                     TW_UINT16 MSG, void* data) {
    if (!origin || DG != DG_CONTROL) return Fail(TWCC_BADPROTOCOL);
    if (DAT == DAT_STATUS && MSG == MSG_GET) {
        if (!data) return TWRC_FAILURE;
        static_cast<TW_STATUS*>(data)->ConditionCode = g_lastCondition;
        return TWRC_SUCCESS;
    }
    g_lastCondition = TWCC_SUCCESS;
    if (DAT == 0x8004 && MSG == MSG_SET) return FailRequested("SCANNERINFO") ? Fail(TWCC_OPERATIONERROR) : TWRC_SUCCESS;
    if (DAT == DAT_ENTRYPOINT && MSG == MSG_SET)
        return FailRequested("ENTRYPOINT") || !data ? Fail(TWCC_OPERATIONERROR) : TWRC_SUCCESS;
    if (DAT == DAT_IDENTITY && MSG == MSG_OPENDS) return FailRequested("OPENDS") ? Fail(TWCC_OPERATIONERROR) : TWRC_SUCCESS;
    if (DAT == DAT_IDENTITY && MSG == MSG_CLOSEDS) return TWRC_SUCCESS;
    return Fail(TWCC_BADPROTOCOL);
}
