// Notifications from scanctl to the application.
#include "vazazu/scanctl/dialogs/Dialogs.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/scan/JobControl.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/Locale.h"
#include "platform/log/EventLog.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void SwitchResourceLanguage2() {}
void RestoreResourceModule2() {}

void NotifyXferReady() {
    DsState = 6;
    // The batch is prepared before the application hears of it: its reader
    // may start the transfers at once on another thread.
    // A new batch: its device settings are sent again, no image of an
    // earlier sheet is pending and the output mode is that of the batch.
    if (ScanStart().BatchState == 2) ScanStart().BatchState = 1;
    PendingSecondaryImage = 0;
    ScanStartCount = 0;
    NormalizeOutputModeForDuplex();
    LimitFlatbedTransfers(0);
    if (IsModelCapabilityBit(0x80000002)) NotifyErrorGuideJobState(1, 0);  // the guide's job starts
    // No sheet of the batch is started yet: the per-sheet counters (also the
    // library's), the images per sheet and the first-page flags start anew,
    // also for a second batch from the dialog's Scan button.
    ResetBatchSheetState();
    ResetJobRestart();
    QueryDeviceStateByEscape(DeviceDropoutFilterCache);
    // Enter and Escape stop the batch's reads and waits while the user
    // watches them; a key pressed before the batch (the Enter that started
    // the scan, the Escape that closed a box) is none of that.
    plat::DiscardStopKeyPresses();
    // The software image-processing package at level 2 is not told; the
    // source is ready for its transfers all the same.
    SendNoticeToApp(MSG_XFERREADY, true, !(DsCaller().PackageCaller && DsCaller().PackageLevel >= 2));
}

void NotifyCloseDSRequest() { SendNoticeToApp(MSG_CLOSEDSREQ, true); }
void NotifyCloseDSOk() { SendNoticeToApp(MSG_CLOSEDSOK, true); }
void NotifyDeviceEvent() { SendNoticeToApp(MSG_DEVICEEVENT, true); }
void NotifyDsEventCallback() { SendNoticeToApp(0x8001, false); }

