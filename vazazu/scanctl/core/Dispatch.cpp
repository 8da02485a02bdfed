// DS_Entry of scanctl and the triplet dispatch: the one-application rule,
// MSG_PROCESSEVENT, the two lock-free triplets, the DS lock, the trace and
// event-log entries around each handler, and the two DAT tables.
#include "vazazu/scanctl/core/DsModule.h"

#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/CallerMemory.h"
#include "vazazu/scanctl/core/EtwEvents.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/trace/TwainTrace.h"

#include "platform/twain/Twain.h"

#include <cstring>
#include <new>

namespace {

constexpr TW_UINT16 kDatReadCancel = 0x8013;
constexpr uint32_t kEventTripletInfo = 0x40020064;
constexpr uint32_t kEventTripletWarning = 0x80020064;

// DG_CONTROL DATs below 0x8000.
constexpr DatTableRow kControlDatTable[] = {
    {DAT_IDENTITY, &DatIdentity},
    {DAT_CAPABILITY, &DatCapability},
    {DAT_PENDINGXFERS, &DatPendingXfers},
    {DAT_SETUPMEMXFER, &DatSetupMemXfer},
    {DAT_SETUPFILEXFER, &DatSetupFileXfer},
    {DAT_STATUS, &DatStatus},
    {DAT_DEVICEEVENT, &DatDeviceEvent},
    {DAT_USERINTERFACE, &DatUserInterface},
    {DAT_XFERGROUP, &DatXferGroup},
    {DAT_CUSTOMDSDATA, &DatCustomDsData},
    {DAT_ENTRYPOINT, &DatEntryPoint},
    {0, nullptr},
};

// DG_IMAGE DATs; DAT_IMAGEFILEXFER has no row (no file transfer here).
constexpr DatTableRow kImageDatTable[] = {
    {DAT_IMAGEINFO, &DatImageInfo},
    {DAT_EXTIMAGEINFO, &DatExtImageInfo},
    {DAT_IMAGELAYOUT, &DatImageLayout},
    {DAT_IMAGEMEMXFER, &DatImageMemXfer},
    {DAT_IMAGENATIVEXFER, &DatImageNativeXfer},
    {DAT_PALETTE8, &DatPalette8},
    {0, nullptr},
};

// Capabilities whose negotiation needs the deferred settings applied first.
bool NeedsDeferredSettings(const TripletRecord& t) {
    if (t.DAT == DAT_PENDINGXFERS) return true;
    if (t.DAT != DAT_CAPABILITY || !t.data) return false;
    const TW_UINT16 cap = *static_cast<const TW_UINT16*>(t.data);
    return cap == ICAP_PIXELTYPE || cap == ICAP_XRESOLUTION || cap == ICAP_YRESOLUTION ||
           cap == ICAP_BITDEPTHREDUCTION || cap == 0x8020 || cap == 0x8021 || cap == 0x8034;
}

TripletHandler FindHandler(const DatTableRow* table, TW_UINT16 DAT) {
    for (const DatTableRow* row = table; row->handler != nullptr; ++row)
        if (row->DAT == DAT) return row->handler;
    return nullptr;
}

TW_UINT16 BadProtocol() {
    DsStatus.ConditionCode = TWCC_BADPROTOCOL;
    return TWRC_FAILURE;
}

// MSGs whose entry is traced after the handler, so that it shows the data returned.
bool TracedAfterHandler(TW_UINT16 MSG) {
    return MSG == MSG_GET || MSG == MSG_GETCURRENT || MSG == MSG_GETDEFAULT || MSG == MSG_RESET ||
           MSG == MSG_ENDXFER;
}

void RefreshAppIdentity(const TW_IDENTITY& origin) {
    AppIdentity.Version.MajorNum = origin.Version.MajorNum;
    AppIdentity.Version.MinorNum = origin.Version.MinorNum;
    std::memcpy(AppIdentity.Version.Info, origin.Version.Info, sizeof AppIdentity.Version.Info);
    AppIdentity.ProtocolMajor = origin.ProtocolMajor;
    AppIdentity.ProtocolMinor = origin.ProtocolMinor;
    std::memcpy(AppIdentity.Manufacturer, origin.Manufacturer, sizeof AppIdentity.Manufacturer);
    std::memcpy(AppIdentity.ProductFamily, origin.ProductFamily, sizeof AppIdentity.ProductFamily);
    std::memcpy(AppIdentity.ProductName, origin.ProductName, sizeof AppIdentity.ProductName);
}

TW_UINT16 RouteTriplet(TripletRecord& t) {
    if (t.DG == DG_CONTROL) {
        if (t.DAT >= 0x8000) return DatCustom(t);
        return DispatchControlTriplet(t);
    }
    if (t.DG == DG_IMAGE) return DispatchImageTriplet(t);
    return BadProtocol();
}

TripletRecord g_triplet{};  // the module-wide record, filled under the DS lock

}  // namespace

TW_UINT16 DsEntryDispatch(void* pData, TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG) {
    // One application only; a stranger's call leaves no trace.
    if (AppIdentity.Id != 0 && (pOrigin == nullptr || pOrigin->Id != AppIdentity.Id)) return BadProtocol();

    if (MSG == MSG_PROCESSEVENT) {
        auto* event = static_cast<TW_EVENT*>(pData);
        void* window = ScanctlModule().mainWindow;
        if (event && window && RouteDialogEvent(window, event->pEvent)) {
            event->TWMessage = MSG_NULL;
            return TWRC_DSEVENT;
        }
        return TWRC_NOTDSEVENT;
    }

    // The read cancel and the status query pass the DS lock so that they
    // reach a source that is busy in another thread's triplet.
    const bool readCancel = DG == DG_CONTROL && DAT == kDatReadCancel && MSG == MSG_SET;
    const bool statusGet = DG == DG_CONTROL && DAT == DAT_STATUS && MSG == MSG_GET;
    if (readCancel || statusGet) {
        TripletRecord local{pOrigin, DG, DAT, MSG, pData};
        // The read cancel clears the condition code only when no triplet
        // runs: a busy one keeps the code it is leaving for its caller.
        if (readCancel && TryEnterDsLock()) {
            DsStatus.ConditionCode = TWCC_SUCCESS;
            const TW_UINT16 rc = RouteTriplet(local);
            LeaveDsLock();
            return rc;
        }
        return RouteTriplet(local);
    }

    EnterDsLock();
    // Under the lock: the calls that pass it (events, the read cancel, the
    // status) run beside a locked triplet that reads the identity.
    if (pOrigin) RefreshAppIdentity(*pOrigin);
    g_triplet = TripletRecord{pOrigin, DG, DAT, MSG, pData};
    if (!(DG == DG_CONTROL && DAT == DAT_STATUS)) DsStatus.ConditionCode = TWCC_SUCCESS;

    // The handlers and the trace see global blocks; the caller gets its own
    // memory back (CallerMemory.h).
    CallerBlocks blocks(g_triplet);

    EventTraceRecord& events = EventTrace();
    const bool traceAfter = TracedAfterHandler(MSG);
    if (!traceAfter) {
        TraceTripletToLog(g_triplet, TWRC_SUCCESS);
        TraceTripletToLog2(TWRC_SUCCESS, events, g_triplet);
    }

    TW_UINT16 rc = TWRC_FAILURE;
    if (!blocks.Ready()) {
        DsStatus.ConditionCode = blocks.Condition();
    } else {
        try {
            rc = RouteTriplet(g_triplet);
        } catch (const std::bad_alloc&) {
            DsStatus.ConditionCode = TWCC_LOWMEMORY;
        } catch (...) {
            DsStatus.ConditionCode = TWCC_BUMMER;
        }
    }

    if (traceAfter) {
        TraceTripletToLog(g_triplet, rc);
        TraceTripletToLog2(rc, events, g_triplet);
    } else {
        TraceResultToLog(rc);
        TraceResultToLog2(rc, events);
    }
    rc = blocks.Finish(rc);

    const bool failed = (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) || DsStatus.ConditionCode != TWCC_SUCCESS;
    const uint16_t level = EventTraceLevel();
    if ((failed && level >= 1) || (!failed && level >= 2))
        ReportTraceEvent(failed ? kEventTripletWarning : kEventTripletInfo, LastEventText());

    LeaveDsLock();
    return rc;
}

TW_UINT16 DispatchControlTriplet(TripletRecord& t) {
    const bool needsMutex = t.DAT != DAT_IDENTITY && t.DAT != DAT_STATUS && t.DAT != DAT_USERINTERFACE;
    if (needsMutex && !AcquireCommandMutex(1, 1)) return TWRC_FAILURE;  // ConditionCode stays TWCC_SUCCESS
    if (NeedsDeferredSettings(t)) RunDeferredSettingsStep();
    const TripletHandler handler = FindHandler(kControlDatTable, t.DAT);
    const TW_UINT16 rc = handler ? handler(t) : BadProtocol();
    if (needsMutex) ReleaseCommandMutexHold();
    return rc;
}

namespace {

// The deferred steps before an image triplet; false when a deferred cancel
// ended it (rc set).
bool RunImagePreSteps(TW_UINT16 DAT, TW_UINT16& rc) {
    const bool info = DAT == DAT_IMAGEINFO;
    const bool transfer = DAT == DAT_IMAGEMEMXFER || DAT == DAT_IMAGENATIVEXFER || DAT == DAT_IMAGEFILEXFER;
    if (info || transfer) {
        RunDeferredScanStart(info ? DeferredScanForm::ImageInfo : DeferredScanForm::Transfer);
        RunDeferredSettingsStep();
        if (IsDeferredCancelPending()) {
            FinishDeferredCancel();
            DsStatus.ConditionCode = TWCC_SUCCESS;
            rc = info ? TWRC_SUCCESS : TWRC_CANCEL;
            return false;
        }
        RunDeferredMultiImageStep();
    } else if (DAT == DAT_IMAGELAYOUT || DAT == DAT_PALETTE8 || DAT == DAT_EXTIMAGEINFO) {
        RunDeferredSettingsStep();
    }
    return true;
}

}  // namespace

TW_UINT16 DispatchImageTriplet(TripletRecord& t) {
    if (!AcquireCommandMutex(1, 1)) return TWRC_FAILURE;
    TW_UINT16 rc = TWRC_FAILURE;
    if (RunImagePreSteps(t.DAT, rc)) {
        const TripletHandler handler = FindHandler(kImageDatTable, t.DAT);
        rc = handler ? handler(t) : BadProtocol();
    }
    ReleaseCommandMutexHold();
    return rc;
}

// ---- The handlers that need no device.

TW_UINT16 DatIdentity(TripletRecord& t) {
    DsStatus.ConditionCode = TWCC_SUCCESS;
    switch (t.MSG) {
    case MSG_GET:
        if (!t.data) break;
        std::memcpy(t.data, &SourceIdentity, sizeof(TW_IDENTITY));
        return TWRC_SUCCESS;
    case MSG_OPENDS: return OpenDataSource(t);
    case MSG_CLOSEDS: return CloseDataSource();
    default: break;
    }
    DsStatus.ConditionCode = TWCC_BADPROTOCOL;
    ShowMessageById(16, DsStatus.ConditionCode);
    return TWRC_FAILURE;
}

TW_UINT16 DatEntryPoint(TripletRecord& t) {
    DsStatus.ConditionCode = TWCC_SUCCESS;
    if (t.MSG != MSG_SET) return BadProtocol();
    StoreEntryPoint(static_cast<const TW_ENTRYPOINT*>(t.data));
    return TWRC_SUCCESS;
}

TW_UINT16 DatStatus(TripletRecord& t) {
    if (t.MSG != MSG_GET || !t.data) {
        DsStatus.ConditionCode = t.MSG != MSG_GET ? TWCC_BADPROTOCOL : TWCC_BADVALUE;
        ShowMessageById(33, DsStatus.ConditionCode);
        return TWRC_FAILURE;
    }
    auto* status = static_cast<TW_STATUS*>(t.data);
    status->ConditionCode = DsStatus.ConditionCode;
    status->Data = 0;
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

TW_UINT16 DatXferGroup(TripletRecord& t) {
    if (DsState < 4 || DsState > 6) {
        DsStatus.ConditionCode = TWCC_SEQERROR;
        ShowMessageById(39, DsStatus.ConditionCode);
        return TWRC_FAILURE;
    }
    const bool query = t.MSG == MSG_GET || t.MSG == MSG_GETCURRENT || t.MSG == MSG_GETDEFAULT || t.MSG == MSG_RESET;
    if (!query || !t.data) {
        DsStatus.ConditionCode = query ? TWCC_BADVALUE : TWCC_BADPROTOCOL;
        ShowMessageById(39, DsStatus.ConditionCode);
        return TWRC_FAILURE;
    }
    *static_cast<TW_UINT32*>(t.data) = DG_IMAGE;
    return TWRC_SUCCESS;
}

TW_UINT16 DatDeviceEvent(TripletRecord& t) {
    if (t.MSG != MSG_GET)
        DsStatus.ConditionCode = TWCC_BADPROTOCOL;
    else if (!t.data)
        DsStatus.ConditionCode = TWCC_BADVALUE;
    else if (PopDeviceEvent(static_cast<TW_DEVICEEVENT*>(t.data)))
        return TWRC_SUCCESS;
    else
        DsStatus.ConditionCode = TWCC_SEQERROR;
    ShowMessageById(94, DsStatus.ConditionCode);
    return TWRC_FAILURE;
}
