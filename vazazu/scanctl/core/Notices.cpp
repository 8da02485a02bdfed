// The channel of notices to the application: the entry point given with
// DAT_ENTRYPOINT, else DSM_Entry of the data source manager loaded for the call.
#include "vazazu/scanctl/core/DsModule.h"

#include "vazazu/scanctl/core/EtwEvents.h"
#include "vazazu/scanctl/trace/TwainTrace.h"

#include "platform/module/Module.h"
#include "platform/twain/Twain.h"

namespace {
constexpr uint32_t kEventNotice = 0x40020064;
}

int NotificationSent = 0;

TW_UINT16 SendNoticeToApp(TW_UINT16 msg, bool allowFallback, bool deliver) {
    const bool events = DsEventsEnabled();
    if (events) WriteDsEntryBegin(DG_CONTROL, DAT_NULL, msg);
    TW_UINT16 rc = TWRC_FAILURE;
    if (!deliver) {
        // Told nothing, as the caller decided.
    } else if (AppEntryPoint.DSM_Entry) {
        rc = AppEntryPoint.DSM_Entry(&SourceIdentity, &AppIdentity, DG_CONTROL, DAT_NULL, msg, nullptr);
    } else if (allowFallback) {
        if (plat::HMODULE dsm = plat::LoadLibraryA("TWAIN_32.DLL")) {
            if (auto entry = reinterpret_cast<DSMENTRYPROC>(plat::GetProcAddress(dsm, "DSM_Entry")))
                rc = entry(&SourceIdentity, &AppIdentity, DG_CONTROL, DAT_NULL, msg, nullptr);
            plat::FreeLibrary(dsm);
        }
    }

    // Traced as a DG_CONTROL/DAT_NULL triplet carrying the notice's MSG.
    TripletRecord notice{&AppIdentity, DG_CONTROL, DAT_NULL, msg, nullptr};
    EventTraceRecord& record = EventTrace();
    TraceTripletToLog(notice, TWRC_SUCCESS);
    TraceTripletToLog2(TWRC_SUCCESS, record, notice);
    // Reported at event level 2 and above, as the dispatcher reports a
    // successful call.
    if (record.level >= 2 && LastEventText().size() > 1) ReportTraceEvent(kEventNotice, LastEventText());
    if (msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK) NotificationSent = 1;
    if (events) WriteDsEntryEnd(DG_CONTROL, DAT_NULL, msg, TWRC_SUCCESS);
    return rc;
}
