// Notifications from scanctl to the application.
#include "vazazu/scanctl/dialogs/Dialogs.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/Locale.h"
#include "platform/log/EventLog.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void SwitchResourceLanguage2() {}
void RestoreResourceModule2() {}

void NotifyXferReady() {
    DsState = 6;
    // The batch's output mode, and no image of an earlier sheet pending.
    NormalizeOutputModeForDuplex();
    PendingSecondaryImage = 0;
    ScanStartCount = 0;
    // A new batch: its device settings are sent again.
    if (ScanStart().BatchState == 2) ScanStart().BatchState = 1;
    if (IsModelCapabilityBit(0x80000002)) NotifyErrorGuideJobState(1, 0);  // the guide's job starts
    if (DsCaller().PackageCaller && DsCaller().PackageLevel == 2) return;
    SendNoticeToApp(MSG_XFERREADY, true);
}

void NotifyCloseDSRequest() { SendNoticeToApp(MSG_CLOSEDSREQ, true); }
void NotifyCloseDSOk() { SendNoticeToApp(MSG_CLOSEDSOK, true); }
void NotifyDeviceEvent() { SendNoticeToApp(MSG_DEVICEEVENT, true); }
void NotifyDsEventCallback() { SendNoticeToApp(0x8001, false); }

