// Notifications from scanctl to the application.
#include "vazazu/scanctl/dialogs/Dialogs.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/Locale.h"
#include "platform/log/EventLog.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The support library's escape that starts a batch (no records).
constexpr WORD kEscapeBatchStart = 1;

}  // namespace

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
    // A flatbed scan gives one image (two in the multi-image output modes),
    // twice that when the page is split; a smaller limit of the application
    // stands.
    if ((model::SourceFlags() & 1) != 0 && !IsAdfSource()) {
        const WORD mode = GetImageOutputMode() & kOutputModeCodeMask;
        LONG images = (mode >= 3 && mode <= 18) ? 2 : 1;
        if (IsSplitImageAvailable(0)) images *= 2;
        if (RemainingTransferCount == -1 || RemainingTransferCount > images) RemainingTransferCount = images;
    }
    if (IsModelCapabilityBit(0x80000002)) NotifyErrorGuideJobState(1, 0);  // the guide's job starts
    if (DeviceHandle) supportlib::SC_Escape(kEscapeBatchStart, nullptr, DeviceHandle);
    QueryDeviceStateByEscape(DeviceDropoutFilterCache);
    // The software image-processing package at level 2 is not told; the
    // source is ready for its transfers all the same.
    SendNoticeToApp(MSG_XFERREADY, true, !(DsCaller().PackageCaller && DsCaller().PackageLevel >= 2));
}

void NotifyCloseDSRequest() { SendNoticeToApp(MSG_CLOSEDSREQ, true); }
void NotifyCloseDSOk() { SendNoticeToApp(MSG_CLOSEDSOK, true); }
void NotifyDeviceEvent() { SendNoticeToApp(MSG_DEVICEEVENT, true); }
void NotifyDsEventCallback() { SendNoticeToApp(0x8001, false); }

