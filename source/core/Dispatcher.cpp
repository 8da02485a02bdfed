// The triplet dispatcher of a data-source object: routes each triplet by data
// group, DAT and MSG to one worker, refuses what the source does not answer
// with TWCC_BADPROTOCOL, resets the caller's condition code after a success
// and writes the trace.
#include "source/core/CTWAINDS_Vondra.h"

#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/TraceLog.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"

namespace {

constexpr int kClassProtocol = 9;

}  // namespace

// The message appears only at message level 2, while the refusal is made at every level. The code
// travels as a signed int, so 0xC00003E8 arrives as -1073740824, and the cast back to uint32_t
// restores its bits for the last argument.
short CTWAINDS_Vondra::unsupportedMsg(int code, int location) {
    if (GetMessageLevel() == 2) displayErrMsg(kClassProtocol, code, location, static_cast<uint32_t>(code));
    return refuse(TWCC_BADPROTOCOL);
}

TW_UINT16 CTWAINDS_Vondra::DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* pData) {
    short rc = TWRC_FAILURE;
    // Tells an unknown DG or DAT from a MSG that a handler refused. It stays true in the second
    // case, so the handler's own result and condition code are kept.
    bool routed = true;
    if (DG == DG_CONTROL) {
        // A DAT is matched only inside its own group: DAT_IMAGEINFO sent with DG_CONTROL ends in
        // the default case and is refused.
        switch (DAT) {
        case DAT_CAPABILITY: rc = dat_capability(MSG, pData, CALLMODE_APPLICATION); break;
        case DAT_EVENT: rc = dat_event(MSG, pData); break;
        case DAT_IDENTITY: rc = dat_identity(pOrigin, MSG, pData); break;
        // The 1 is the byApp argument, which dat_pendingxfers hands on to endXfer alone.
        case DAT_PENDINGXFERS: rc = dat_pendingxfers(MSG, pData, 1); break;
        case DAT_SETUPMEMXFER: rc = dat_setupmemxfer(MSG, pData); break;
        case DAT_SETUPFILEXFER: rc = dat_setupfilexfer(MSG, pData); break;
        case DAT_STATUS: rc = dat_status(MSG, pData); break;
        case DAT_USERINTERFACE: rc = dat_userinterface(MSG, pData); break;
        case DAT_XFERGROUP: rc = dat_xfergroup(MSG, pData); break;
        case DAT_CUSTOMDSDATA: rc = dat_customdsdata(MSG, pData); break;
        case DAT_FILESYSTEM: rc = dat_filesystem(MSG, pData, CALLMODE_APPLICATION); break;
        case DAT_ENTRYPOINT: rc = dat_entrypoint(MSG, pData); break;
        case DAT_INQUIRY: rc = dat_inquiry(MSG, pData); break;
        case DAT_EXT_STATUS: rc = dat_ext_status(MSG, pData); break;
        case DAT_EXT_ENDORSER: rc = dat_ext_endorser(MSG, pData); break;
        case DAT_EXT_ENDORSER32: rc = dat_ext_endorser32(MSG, pData); break;
        case DAT_EXT_HWSTATUS: rc = dat_ext_hwstatus(MSG, pData); break;
        case DAT_EXT_HWSTATUS2: rc = dat_ext_hwstatus2(MSG, pData); break;
        case DAT_EXT_RESETCOUNT: rc = dat_ext_resetcount(MSG, pData); break;
        case DAT_EXT_INQUIRY2: rc = dat_ext_inquiry2(MSG, pData); break;
        case DAT_EXT_DIAGNOSE: rc = dat_ext_diagnose(MSG, pData); break;
        case DAT_EXT_INTERNALERROR: rc = dat_ext_internalerror(MSG, pData); break;
        case DAT_EXT_STATUS2: rc = dat_ext_status2(MSG, pData); break;
        case DAT_EXT_CURRENTSTATUS: rc = dat_ext_currentstatus(MSG, pData); break;
        case DAT_EXT_EXISTINGSTATE: rc = dat_ext_existingstate(MSG, pData); break;
        case DAT_EXT_CONSUMABLECOUNTER: rc = dat_ext_consumablecounter(MSG, pData); break;
        default: routed = false; break;
        }
    } else if (DG == DG_IMAGE) {
        switch (DAT) {
        case DAT_IMAGEINFO: rc = dat_imageinfo(MSG, pData); break;
        case DAT_IMAGELAYOUT: rc = dat_imagelayout(MSG, pData); break;
        case DAT_IMAGEMEMXFER: rc = dat_imagememxfer(MSG, pData); break;
        case DAT_IMAGENATIVEXFER: rc = dat_imagenativexfer(MSG, pData); break;
        case DAT_IMAGEFILEXFER: rc = dat_imagefilexfer(MSG, 1); break;
        case DAT_EXTIMAGEINFO:
            rc = dat_extimageinfo(MSG, pData);
            // The values held by handle are the application's to free.
            if (rc == TWRC_SUCCESS && !MoveExtImageInfoToApplication(static_cast<TW_EXTIMAGEINFO*>(pData)))
                rc = refuse(TWCC_LOWMEMORY);
            break;
        default: routed = false; break;
        }
    } else {
        routed = false;
    }

    // Three outcomes meet here. An unrouted triplet is refused, TWRC_SUCCESS and TWRC_XFERDONE
    // clear the condition code, and every other result leaves the code as the worker set it, for
    // the application to read through DAT_STATUS.
    if (!routed) {
        rc = refuse(TWCC_BADPROTOCOL);
    } else if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) {
        twsource::setConditionCode(TWCC_SUCCESS);
    }

    // The object may be closed by now (MSG_CLOSEDS drops the trace object).
    if (DAT != DAT_EVENT && m_TraceLog && CTwainTraceLog::isEnabled()) {
        // Called after the worker, so pData already holds what the worker wrote. The condition
        // code traced next is read after the reset above, so a successful triplet shows
        // TWCC_SUCCESS.
        m_TraceLog->TraceTriplet(pOrigin, DG, DAT, MSG, pData, static_cast<TW_UINT16>(rc));
        m_TraceLog->TraceResult(static_cast<TW_UINT16>(rc), static_cast<TW_UINT16>(twsource::getConditionCode()));
    }
    return static_cast<TW_UINT16>(rc);
}

// ---- handlers: MSG to worker ----

short CTWAINDS_Vondra::dat_event(TW_UINT16 MSG, void* pData) {
    // Refuses through refuse() and not unsupportedMsg(), so a wrong MSG here shows no message,
    // even at message level 2.
    if (MSG == MSG_PROCESSEVENT) return processEvent(static_cast<TW_EVENT*>(pData));
    return refuse(TWCC_BADPROTOCOL);
}

short CTWAINDS_Vondra::dat_identity(TW_IDENTITY* pOrigin, TW_UINT16 MSG, void* pData) {
    switch (MSG) {
    case MSG_GET:
        // The identity can be read in every state, as no state is checked. The structure is copied
        // into the caller's memory, hence the null test first.
        if (!pData) return refuse(TWCC_BADVALUE);
        *static_cast<TW_IDENTITY*>(pData) = m_DvnIPIdentity;
        return TWRC_SUCCESS;
    case MSG_OPENDS:
        // Opening is accepted only from DS_STATE_DSM_OPEN. A second MSG_OPENDS on an open source
        // gets TWCC_SEQERROR and never reaches openDS. MSG_CLOSEDS has no such test here, so its
        // state is left to closeDS.
        if (m_State != DS_STATE_DSM_OPEN) return refuse(TWCC_SEQERROR);
        return openDS(pOrigin, static_cast<TW_IDENTITY*>(pData));
    case MSG_CLOSEDS: return closeDS(static_cast<TW_IDENTITY*>(pData));
    // Each handler that reports passes its own pair of code and location, different from all the
    // others in this dispatcher, so a report can be traced back to the DAT that refused. A new
    // handler needs a pair of its own.
    default: return unsupportedMsg(static_cast<int>(0xC00003E8), 0x8033E);
    }
}

// byApp matters to MSG_ENDXFER only; the other three workers do not receive it. DS_Entry passes 1,
// so a caller that passes another value can be told apart in endXfer.
short CTWAINDS_Vondra::dat_pendingxfers(TW_UINT16 MSG, void* pData, int byApp) {
    auto* p = static_cast<TW_PENDINGXFERS*>(pData);
    switch (MSG) {
    case MSG_GET: return getXfer(p);
    case MSG_RESET: return resetXfer(p);
    case MSG_ENDXFER: return endXfer(p, byApp);
    case MSG_STOPFEEDER: return stopFeeder(p);
    default: return unsupportedMsg(static_cast<int>(0xC0000402), 0x8070A);
    }
}

short CTWAINDS_Vondra::dat_setupmemxfer(TW_UINT16 MSG, void* pData) {
    // TWAIN defines this DAT as read-only for the application, so any MSG but MSG_GET is a
    // protocol error.
    if (MSG == MSG_GET) return getMemoryXfer(static_cast<TW_SETUPMEMXFER*>(pData));
    return unsupportedMsg(static_cast<int>(0xC00003F1), 0x8057E);
}

short CTWAINDS_Vondra::dat_setupfilexfer(TW_UINT16 MSG, void* pData) {
    // The cast is made before MSG is known. It reads nothing, so a null pData does no harm until a
    // worker uses it, and the check for null belongs to the workers.
    auto* p = static_cast<TW_SETUPFILEXFER*>(pData);
    switch (MSG) {
    case MSG_GET: return getFileXfer(p);
    case MSG_GETDEFAULT: return getDefaultFileXfer(p);
    case MSG_SET: return setFileXfer(p);
    case MSG_RESET: return resetFileXfer(p);
    default: return unsupportedMsg(static_cast<int>(0xC00003EE), 0x80556);
    }
}

short CTWAINDS_Vondra::dat_status(TW_UINT16 MSG, void* pData) {
    // When getStatus returns TWRC_SUCCESS, DS_Entry resets the condition code afterwards. The
    // pending code can thus be read once: a second query straight after the first finds
    // TWCC_SUCCESS. getStatus has to fill pData before it returns.
    if (MSG == MSG_GET) return getStatus(static_cast<TW_STATUS*>(pData));
    return unsupportedMsg(static_cast<int>(0xC0000401), 0x806D3);
}

short CTWAINDS_Vondra::dat_userinterface(TW_UINT16 MSG, void* pData) {
    auto* ui = static_cast<TW_USERINTERFACE*>(pData);
    // Enabling with or without scanning and disabling share one structure but go to separate
    // workers. No state is tested here, unlike for MSG_OPENDS.
    switch (MSG) {
    case MSG_DISABLEDS: return disableDS(ui);
    case MSG_ENABLEDS: return enableDS(ui);
    case MSG_ENABLEDSUIONLY: return enableDSOnly(ui);
    default: return unsupportedMsg(static_cast<int>(0xC00003EA), 0x80522);
    }
}

short CTWAINDS_Vondra::dat_xfergroup(TW_UINT16 MSG, void* pData) {
    // pData is a bare TW_UINT32 here, not a structure. MSG_SET is refused, so the application
    // cannot choose another transfer group through this DAT.
    if (MSG == MSG_GET) return getXferGroup(static_cast<TW_UINT32*>(pData));
    return unsupportedMsg(static_cast<int>(0xC0000404), 0x80754);
}

short CTWAINDS_Vondra::dat_customdsdata(TW_UINT16 MSG, void* pData) {
    auto* p = static_cast<TW_CUSTOMDSDATA*>(pData);
    // MSG_GET and MSG_SET are the two directions of the same settings block. Both workers get the
    // caller's structure as it came, unchecked for null at this point.
    switch (MSG) {
    case MSG_GET: return GetCustomDSData(p);
    case MSG_SET: return SetCustomDSData(p);
    default: return unsupportedMsg(static_cast<int>(0xC00003F9), 0x80627);
    }
}

short CTWAINDS_Vondra::dat_filesystem(TW_UINT16 MSG, void* pData, int callMode) {
    // callMode is only passed through. DS_Entry gives CALLMODE_APPLICATION, which lets
    // changeDirectory distinguish the application's call from other callers.
    if (MSG == MSG_CHANGEDIRECTORY) return changeDirectory(static_cast<TW_FILESYSTEM*>(pData), callMode);
    return unsupportedMsg(static_cast<int>(0xC0000406), 0x8077E);
}

short CTWAINDS_Vondra::dat_entrypoint(TW_UINT16 MSG, void* pData) {
    // Like dat_event, this handler refuses other MSGs without a message, whatever the message
    // level.
    if (MSG == MSG_SET) return setEntryPoint(static_cast<TW_ENTRYPOINT*>(pData));
    return refuse(TWCC_BADPROTOCOL);
}

// Vendor DATs: one MSG_GET worker each (MSG_SET where the DAT sets), never reported.
#define KORVANE_VENDOR_GET(handler, dat)                                            \
    short CTWAINDS_Vondra::handler(TW_UINT16 MSG, void* pData) {                    \
        if (MSG == MSG_GET) return getVendorData(dat, MSG, pData);                  \
        return refuse(TWCC_BADPROTOCOL);                                            \
    }
// Hands MSG on together with the DAT, because getVendorData serves both directions and has nothing
// else to tell a read from a write.
#define KORVANE_VENDOR_GETSET(handler, dat)                                         \
    short CTWAINDS_Vondra::handler(TW_UINT16 MSG, void* pData) {                    \
        if (MSG == MSG_GET || MSG == MSG_SET) return getVendorData(dat, MSG, pData); \
        return refuse(TWCC_BADPROTOCOL);                                            \
    }

// Each line defines one member function. The handler receives no DAT, so the second argument names
// it for getVendorData and must agree with the case label in DS_Entry that calls the handler. The
// compiler does not notice a mismatch: the wrong vendor record would simply be asked for.
KORVANE_VENDOR_GET(dat_inquiry, DAT_INQUIRY)
KORVANE_VENDOR_GET(dat_ext_status, DAT_EXT_STATUS)
KORVANE_VENDOR_GETSET(dat_ext_endorser, DAT_EXT_ENDORSER)
KORVANE_VENDOR_GETSET(dat_ext_endorser32, DAT_EXT_ENDORSER32)
KORVANE_VENDOR_GET(dat_ext_hwstatus, DAT_EXT_HWSTATUS)
KORVANE_VENDOR_GET(dat_ext_hwstatus2, DAT_EXT_HWSTATUS2)
KORVANE_VENDOR_GET(dat_ext_inquiry2, DAT_EXT_INQUIRY2)
KORVANE_VENDOR_GET(dat_ext_diagnose, DAT_EXT_DIAGNOSE)
KORVANE_VENDOR_GET(dat_ext_internalerror, DAT_EXT_INTERNALERROR)
KORVANE_VENDOR_GET(dat_ext_status2, DAT_EXT_STATUS2)
KORVANE_VENDOR_GET(dat_ext_currentstatus, DAT_EXT_CURRENTSTATUS)
KORVANE_VENDOR_GET(dat_ext_existingstate, DAT_EXT_EXISTINGSTATE)
KORVANE_VENDOR_GET(dat_ext_consumablecounter, DAT_EXT_CONSUMABLECOUNTER)

short CTWAINDS_Vondra::dat_ext_resetcount(TW_UINT16 MSG, void* pData) {
    // Written out because neither macro fits: this DAT accepts MSG_SET alone, and even MSG_GET is
    // refused.
    if (MSG == MSG_SET) return getVendorData(DAT_EXT_RESETCOUNT, MSG, pData);
    return refuse(TWCC_BADPROTOCOL);
}

#undef KORVANE_VENDOR_GET
#undef KORVANE_VENDOR_GETSET

short CTWAINDS_Vondra::dat_imageinfo(TW_UINT16 MSG, void* pData) {
    // Other MSGs are reported and refused, so the image description cannot be changed through this
    // DAT.
    if (MSG == MSG_GET) return getImageInfo(static_cast<TW_IMAGEINFO*>(pData));
    return unsupportedMsg(static_cast<int>(0xC00003FF), 0x806AB);
}

short CTWAINDS_Vondra::dat_imagelayout(TW_UINT16 MSG, void* pData) {
    auto* p = static_cast<TW_IMAGELAYOUT*>(pData);
    // MSG_GET and MSG_GETDEFAULT read the layout, MSG_SET and MSG_RESET change it. All four get
    // the same structure, so a worker that changes the layout can also write its outcome back for
    // the caller.
    switch (MSG) {
    case MSG_GET: return getImageLayout(p);
    case MSG_GETDEFAULT: return getDefaultImageLayout(p);
    case MSG_SET: return setImageLayout(p);
    case MSG_RESET: return resetImageLayout(p);
    default: return unsupportedMsg(static_cast<int>(0xC00003FB), 0x8065B);
    }
}

short CTWAINDS_Vondra::dat_imagememxfer(TW_UINT16 MSG, void* pData) {
    // The result is narrowed to short, which holds every TWRC value. TWRC_XFERDONE passes through
    // unchanged, and DS_Entry counts it as a success when it clears the condition code.
    if (MSG == MSG_GET) return static_cast<short>(getImageMemoryData(static_cast<TW_IMAGEMEMXFER*>(pData)));
    return unsupportedMsg(static_cast<int>(0xC00003F7), 0x805FB);
}

short CTWAINDS_Vondra::dat_imagenativexfer(TW_UINT16 MSG, void* pData) {
    // pData points to the caller's handle variable, not to a block: the worker stores the image's
    // handle there.
    if (MSG == MSG_GET) return static_cast<short>(getImageNativeData(static_cast<TW_HANDLE*>(pData)));
    return unsupportedMsg(static_cast<int>(0xC00003F3), 0x805A7);
}

short CTWAINDS_Vondra::dat_imagefilexfer(TW_UINT16 MSG, int byApp) {
    // There is no pData to pass, since in TWAIN the target file is agreed beforehand through
    // DAT_SETUPFILEXFER.
    if (MSG == MSG_GET) return static_cast<short>(saveImageFile(byApp));
    return unsupportedMsg(static_cast<int>(0xC00003F5), 0x805D1);
}

short CTWAINDS_Vondra::dat_extimageinfo(TW_UINT16 MSG, void* pData) {
    // Only the first half of the operation. On success DS_Entry still moves the values held by
    // handle to the application, so code that calls this handler directly has to see to that step
    // itself.
    if (MSG == MSG_GET) return getExtimageInfo(static_cast<TW_EXTIMAGEINFO*>(pData));
    return unsupportedMsg(static_cast<int>(0xC00003FC), 0x80683);
}
