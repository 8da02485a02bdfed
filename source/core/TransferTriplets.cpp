// The user-interface, transfer set-up, pending-transfer, event, transfer-group
// and image-description triplets of the source: they check the state, move
// it, drive the GUI object and hand the scanning and the page queue to the
// scan engine, whose transfer code moves the image data itself.
#include "source/caps/CapabilityContainer.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/CyclicLog.h"
#include "source/core/SettingsPushSupport.h"
#include "source/engine/DataSourceServices.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ImageTransfer.h"
#include "source/engine/ImageTransferInternal.h"
#include "source/engine/ScanEngine.h"
#include "gui/twsourcegui/TwsourceGui.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Text.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr unsigned Bit(int state) { return 1u << state; }
constexpr unsigned S4 = Bit(4), S5 = Bit(5), S6 = Bit(6), S7 = Bit(7);

// Cyclic-log events: start, end (the end event carries the result).
struct LogEvents {
    uint32_t start;
    uint32_t end;
};
constexpr LogEvents kEnable{1008, 1009}, kEnableOnly{1010, 1011}, kDisable{1012, 1013};
constexpr LogEvents kGetFile{1014, 1015}, kGetDefaultFile{1016, 1017}, kResetFile{1018, 1019}, kSetFile{1020, 1021};
constexpr LogEvents kMemXfer{1022, 1023}, kEndXfer{1026, 1027}, kGetXfer{1028, 1029}, kResetXfer{1030, 1031};
constexpr LogEvents kStopFeeder{1032, 1033}, kXferGroup{1036, 1037}, kImageInfo{1072, 1073}, kExtInfo{1090, 1091};

constexpr uint32_t kEnableAdjustFailed = 0xC00005F3, kEnableEndorserFailed = 0xC00005F4;
constexpr uint32_t kEnableOnlyAdjustFailed = 0xC00005F5, kEnableOnlyEndorserFailed = 0xC00005F6;
constexpr uint32_t kEndXferAborted = 0xC000044C, kExtInfoFailed = 0xC00005EE;

// A refusal box: (9, code, location, code), shown only at message level 2.
struct Level2Box {
    uint32_t code;
    int location;
};

short Ended(uint32_t event, short rc) {
    twsource::outputEdCyclicLog(event, rc);
    return rc;
}

// The common opening of a worker: the state, then the record. 0 when both
// pass; otherwise TWRC_FAILURE with TWCC_SEQERROR / TWCC_BADVALUE stored,
// the boxes given (code 0: none) and the end event written.
short Check(CTWAINDS_Vondra* ds, uint32_t endEvent, unsigned states, const void* record, Level2Box stateBox,
            Level2Box nullBox = {}) {
    if (!(states & Bit(ds->getState()))) {
        if (stateBox.code && GetMessageLevel() == 2)
            ds->displayErrMsg(9, static_cast<int>(stateBox.code), stateBox.location, stateBox.code);
        CTWAINDS_Vondra::setConditionCode(TWCC_SEQERROR);
        return Ended(endEvent, TWRC_FAILURE);
    }
    if (!record) {
        if (nullBox.code && GetMessageLevel() == 2)
            ds->displayErrMsg(9, static_cast<int>(nullBox.code), nullBox.location, nullBox.code);
        CTWAINDS_Vondra::setConditionCode(TWCC_BADVALUE);
        return Ended(endEvent, TWRC_FAILURE);
    }
    return 0;
}

// The box of a failed adjustment at enable: (8, the stored code | 0x10000, location, message).
void AdjustBox(CTWAINDS_Vondra* ds, int location, uint32_t message) {
    ds->displayErrMsg(8, 0x10000 | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), location, message);
}

// The current value of CAP_INDICATORS as a container of the source.
CTWAINContainerBool* IndicatorsContainer(CTWAINDS_Vondra* ds) {
    CTWAINContainer* c = ds->findCapability(CAP_INDICATORS, true, CALLMODE_SOURCE);
    return c && c->GetContainerKind() == CONTAINER_KIND_BOOL ? static_cast<CTWAINContainerBool*>(c) : nullptr;
}

void CopyName(char (&to)[256], const char* from) {
    plat::CopyPadded(to, sizeof to - 1, from);
    to[sizeof to - 1] = '\0';
}

void PushOffModeZero(CTWAINDS_Vondra* ds) { settings_push::Push(ds, CAP_EXT_OFFMODE, TWTY_UINT16, 0); }

// Whether a file name can take the transfer's file: an existing file must
// open for writing (it is not truncated or removed here); a new one must be
// creatable (the probe file is removed again).
bool ProbeTransferFile(const char* name) {
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) {
        std::ofstream f(name, std::ios::binary | std::ios::app);
        return f.is_open();
    }
    bool made = false;
    {
        std::ofstream f(name, std::ios::binary | std::ios::out);
        made = f.is_open();
    }
    if (made) std::remove(name);
    return made;
}

// Fills the asked entries of ext from a page's list: a found entry is copied
// (a value held by handle as a new block the application owns), a missing
// one answers TWRC_INFONOTSUPPORTED. False when a block cannot be had.
bool AnswerExtImageInfo(const TW_EXTIMAGEINFO* list, TW_EXTIMAGEINFO* ext) {
    for (TW_UINT32 i = 0; i < ext->NumInfos; ++i) {
        TW_INFO& asked = ext->Info[i];
        const int at = FindExtImageInfo(asked.InfoID, list);
        if (at < 0) {
            asked.ReturnCode = TWRC_INFONOTSUPPORTED;
            continue;
        }
        const TW_INFO& have = list->Info[at];
        asked.ItemType = have.ItemType;
        asked.NumItems = have.NumItems;
        asked.ReturnCode = have.ReturnCode;
        asked.Item = have.Item;
        if (!IsExtImageInfoByHandle(have) || have.ReturnCode != TWRC_SUCCESS) continue;
        auto* from = reinterpret_cast<plat::HGLOBAL>(have.Item);
        if (!from) continue;  // an empty list has no handle to copy
        const size_t size = have.ItemType == TWTY_HANDLE ? plat::GlobalSize(from)
                                                         : size_t{TwainItemSize(have.ItemType)} * have.NumItems;
        plat::HGLOBAL block = plat::GlobalAlloc(plat::GPTR, size);
        const void* src = block && from ? plat::GlobalLock(from) : nullptr;
        void* dst = src ? plat::GlobalLock(block) : nullptr;
        if (!dst) {
            if (src) plat::GlobalUnlock(from);
            if (block) plat::GlobalFree(block);
            asked.Item = 0;
            return false;
        }
        std::memcpy(dst, src, size);
        plat::GlobalUnlock(block);
        plat::GlobalUnlock(from);
        asked.Item = reinterpret_cast<TW_UINTPTR>(block);
    }
    return true;
}

}  // namespace

TransferSession& CTWAINDS_Vondra::xferSession() {
    if (!m_XferSession) m_XferSession = std::make_shared<TransferSession>();
    return *m_XferSession;
}

void CTWAINDS_Vondra::resetImagelayout() {
    m_DefaultDocumentNumber = m_DefaultPageNumber = m_DefaultFrameNumber = 1;
    m_DocumentNumber = m_PageNumber = m_FrameNumber = 1;
}

// ---- DAT_USERINTERFACE ----

namespace {
// The box of a settings window that no display can show.
constexpr uint32_t kMsgNoDisplay = 0xC00007D8;
}  // namespace

short CTWAINDS_Vondra::WindowRefused(int shown, int location) {
    // The application's own unit choices come back, as at MSG_DISABLEDS: it
    // may enable again without the window.
    backupUnitValue(CALLMODE_GUI, false);
    restoreUnitValue(CALLMODE_APPLICATION);
    if (shown == DISPLAY_TWAINGUI_NO_DISPLAY) {
        // Nobody can see the window: the application is told that the ShowUI
        // it asked for cannot be honoured (it can enable without the window),
        // rather than that the driver failed.
        displayErrMsg(9, static_cast<int>(kMsgNoDisplay), location, kMsgNoDisplay);
        return refuse(TWCC_BADVALUE);
    }
    displayErrMsg(9, static_cast<int>(0xC00007D0), location, 0xC00007D0);
    return refuse(TWCC_BUMMER);
}

short CTWAINDS_Vondra::enableDS(TW_USERINTERFACE* ui) {
    twsource::outputStCyclicLog(kEnable.start);
    if (const short rc = Check(this, kEnable.end, S4, ui, {0xC00003EB, 0x81379})) return rc;
    m_ShowUI = ui->ShowUI;
    m_hParent = ui->hParent;
    if (m_hParent && !plat::IsWindow(static_cast<plat::HWND>(m_hParent))) return Ended(kEnable.end, refuse(TWCC_BUMMER));
    const bool withUI = ui->ShowUI != 0;
    if (adjustCapabilitySet(withUI) == TWRC_FAILURE) {
        AdjustBox(this, 0x813A2, 0xC00007D0);
        setConditionCode(TWCC_BUMMER);
        return Ended(kEnableAdjustFailed, TWRC_FAILURE);
    }
    if (adjustInternalEndorser() == TWRC_FAILURE) {
        AdjustBox(this, 0x813AF, 0xC00007D0);
        setConditionCode(TWCC_BUMMER);
        return Ended(kEnableEndorserFailed, TWRC_FAILURE);
    }
    m_PageNumber = m_FrameNumber = 1;
    TransferSession& session = xferSession();
    session.EndTransfer();
    session.transferFailed = session.closeRequested = session.scanModeCancelled = false;
    m_PlaceholderXfer = m_PageXferActive = false;

    if (withUI) {
        backupUnitValue(CALLMODE_APPLICATION, false);
        restoreUnitValue(CALLMODE_GUI);
        CTWAINContainerBool* indicators = IndicatorsContainer(this);
        if (!indicators) {
            AdjustBox(this, 0x81450, 0xC00007D0);
            return Ended(kEnable.end, refuse(TWCC_BUMMER));
        }
        indicators->SetCurrent(true);
        m_UiOpening = true;
        const int shown = m_UI ? m_UI->DisplayTWAINGUI(*ui, false, true, 1) : 1;
        m_UiOpening = false;
        if (shown != 0) return Ended(kEnable.end, WindowRefused(shown, 0x8145E));
        m_State = DS_STATE_ENABLED;
        return Ended(kEnable.end, TWRC_SUCCESS);
    }

    // Without the window: the indicators, the GUI object, then the scan.
    switch (m_ScanEngine ? m_ScanEngine->GetIndicatorMode() : 0) {
    case 0: {
        CTWAINContainerBool* indicators = IndicatorsContainer(this);
        bool on = false;
        if (!indicators || !indicators->GetCurrent(on)) {
            AdjustBox(this, 0x813CB, 0xC0001770);
            return Ended(kEnable.end, refuse(TWCC_BUMMER));
        }
        m_Indicators = on;
        break;
    }
    case 1: m_Indicators = true; break;
    case 2: m_Indicators = false; break;
    default: break;
    }
    const bool brevik = IsBrevikMode();
    const int prepared = m_UI ? m_UI->DisplayTWAINGUI(*ui, false, m_Indicators, brevik ? 0 : 1) : 1;
    if (prepared != 0) {
        displayErrMsg(9, static_cast<int>(0xC00007D0), brevik ? 0x813DE : 0x813E7, 0xC00007D0);
        return Ended(kEnable.end, refuse(TWCC_BUMMER));
    }
    int startMode = -1;  // -1: nothing is started
    switch (settings_push::ReadOr(this, ICAP_EXT_A032, 0)) {
    case 0: startMode = 0; break;
    case 1: startMode = 2; break;
    case 2:
        switch (m_UI ? m_UI->ExecScanModeDialog() : SELECT_SCAN_CANCEL) {
        case SELECT_SCAN_NORMAL: startMode = 0; break;
        case SELECT_SCAN_ASSISTED: startMode = 2; break;
        case SELECT_SCAN_CANCEL:
            // One placeholder stands in the queue: its transfer answers as a cancelled scan.
            m_PlaceholderXfer = true;
            session.scanModeCancelled = true;
            if (m_ScanEngine) m_ScanEngine->QueueCancelledOutput();
            break;
        default: break;
        }
        break;
    default: break;
    }
    if (startMode >= 0) {
        if (!m_ScanEngine) return Ended(kEnable.end, refuse(TWCC_BUMMER));
        if (!m_ScanEngine->Start(m_Bridge, nullptr, nullptr, nullptr, nullptr, startMode))
            return Ended(kEnable.end, TWRC_FAILURE);
        session.xferCount = m_XferCount;
    }
    m_State = DS_STATE_ENABLED;
    if (!DoXferReadyEvent()) {
        if (m_ScanEngine) m_ScanEngine->StopScanThread();
        m_State = DS_STATE_OPEN;
        return Ended(kEnable.end, TWRC_FAILURE);
    }
    return Ended(kEnable.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::enableDSOnly(TW_USERINTERFACE* ui) {
    twsource::outputStCyclicLog(kEnableOnly.start);
    if (const short rc = Check(this, kEnableOnly.end, S4, ui, {0xC00003EB, 0x81489})) return rc;
    m_ShowUI = 1;
    ui->ShowUI = 1;
    m_hParent = ui->hParent;
    if (adjustCapabilitySet(true) == TWRC_FAILURE) {
        AdjustBox(this, 0x814A9, 0xC00007D0);
        setConditionCode(TWCC_BUMMER);
        return Ended(kEnableOnlyAdjustFailed, TWRC_FAILURE);
    }
    if (adjustInternalEndorser() == TWRC_FAILURE) {
        AdjustBox(this, 0x814B6, 0xC00007D0);
        setConditionCode(TWCC_BUMMER);
        return Ended(kEnableOnlyEndorserFailed, TWRC_FAILURE);
    }
    backupUnitValue(CALLMODE_APPLICATION, false);
    restoreUnitValue(CALLMODE_GUI);
    m_UiOpening = true;
    const int shown = m_UI ? m_UI->DisplayTWAINGUI(*ui, true, false, 1) : 1;
    m_UiOpening = false;
    if (shown != 0) return Ended(kEnableOnly.end, WindowRefused(shown, 0x814CD));
    m_State = DS_STATE_ENABLED;
    return Ended(kEnableOnly.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::disableDS(TW_USERINTERFACE* ui) {
    twsource::outputStCyclicLog(kDisable.start);
    m_hParent = m_hCancelDlg = m_hAssistWnd = nullptr;
    m_ActivatePending = false;
    if (const short rc = Check(this, kDisable.end, S5 | S6 | S7, ui, {0xC00003ED, 0x8150A})) return rc;
    if (m_ScanEngine) m_ScanEngine->StopScanThread();
    if (m_UI) m_UI->DestroyTWAINGUI();
    xferSession().EndTransfer();
    if (m_ScanEngine) m_ScanEngine->transferActive = false;
    m_PlaceholderXfer = m_PageXferActive = false;
    m_PageNumber = m_FrameNumber = 1;
    if (m_ShowUI) {
        backupUnitValue(CALLMODE_GUI, false);
        restoreUnitValue(CALLMODE_APPLICATION);
    }
    // A custom size chosen for this enable does not outlive it.
    m_CustomSizeRequested = false;
    m_State = DS_STATE_OPEN;
    return Ended(kDisable.end, TWRC_SUCCESS);
}

// ---- transfer set-up ----

short CTWAINDS_Vondra::getMemoryXfer(TW_SETUPMEMXFER* p) {
    twsource::outputStCyclicLog(kMemXfer.start);
    if (const short rc = Check(this, kMemXfer.end, S4 | S5 | S6, p, {0xC00003F2, 0x81557})) return rc;
    p->MinBufSize = 0x10000;
    p->MaxBufSize = 0x2000000;
    p->Preferred = 0x400000;
    return Ended(kMemXfer.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::getXferGroup(TW_UINT32* group) {
    twsource::outputStCyclicLog(kXferGroup.start);
    if (const short rc = Check(this, kXferGroup.end, S4 | S5 | S6, group, {0xC0000405, 0x811D0})) return rc;
    *group = DG_IMAGE;
    return Ended(kXferGroup.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::processEvent(TW_EVENT* event) {
    if (m_State < DS_STATE_ENABLED) return refuse(TWCC_SEQERROR);
    if (!event) return refuse(TWCC_BADPROTOCOL);
    const bool ours = m_UI && m_UI->processEvent(event);
    event->TWMessage = MSG_NULL;
    return ours ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
}

short CTWAINDS_Vondra::getFileXfer(TW_SETUPFILEXFER* p) {
    twsource::outputStCyclicLog(kGetFile.start);
    if (const short rc = Check(this, kGetFile.end, S4 | S5 | S6, p, {0xC00003EF, 0x80E1C}, {0xC00003F0, 0x80E27}))
        return rc;
    std::snprintf(p->FileName, sizeof p->FileName, "%s", m_FileName);
    p->Format = m_FileFormat;
    return Ended(kGetFile.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::getDefaultFileXfer(TW_SETUPFILEXFER* p) {
    twsource::outputStCyclicLog(kGetDefaultFile.start);
    if (const short rc =
            Check(this, kGetDefaultFile.end, S4 | S5 | S6, p, {0xC00003EF, 0x80E4E}, {0xC00003F0, 0x80E59}))
        return rc;
    std::snprintf(p->FileName, sizeof p->FileName, "%s", m_DefaultFileName);
    p->Format = m_DefaultFileFormat;
    return Ended(kGetDefaultFile.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::resetFileXfer(TW_SETUPFILEXFER* p) {
    twsource::outputStCyclicLog(kResetFile.start);
    if (const short rc = Check(this, kResetFile.end, S4, p, {0xC00003EF, 0x80E80}, {0xC00003F0, 0x80E8B})) return rc;
    CopyName(m_FileName, m_DefaultFileName);
    m_FileFormat = m_DefaultFileFormat;
    std::snprintf(p->FileName, sizeof p->FileName, "%s", m_FileName);
    p->Format = m_FileFormat;
    return Ended(kResetFile.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::setFileXfer(TW_SETUPFILEXFER* p) {
    twsource::outputStCyclicLog(kSetFile.start);
    if (const short rc = Check(this, kSetFile.end, S4 | S5 | S6, p, {0xC00003EF, 0x80EB9}, {0xC00003F0, 0x80EC4}))
        return rc;
    CTWAINContainer* formats = findCapability(ICAP_IMAGEFILEFORMAT, true, CALLMODE_SOURCE);
    if (!formats || formats->GetContainerKind() != CONTAINER_KIND_INT)
        return Ended(kSetFile.end, refuse(TWCC_BUMMER));
    bool allowed = false;
    for (TW_UINT32 f : static_cast<CTWAINContainerInt*>(formats)->GetValueList()) allowed = allowed || f == p->Format;
    if (!allowed) return Ended(kSetFile.end, refuse(TWCC_BADVALUE));
    char name[256];
    std::snprintf(name, sizeof name, "%s", p->FileName);
    if (name[0] != '\0' && !ProbeTransferFile(name)) return Ended(kSetFile.end, refuse(TWCC_BADVALUE));
    m_FileFormat = m_XferFileFormat = p->Format;
    CopyName(m_FileName, name);
    return Ended(kSetFile.end, TWRC_SUCCESS);
}

// ---- DAT_PENDINGXFERS ----

namespace {

// Ends the progress indicator of a transfer sequence: the assisted-scan
// window when one is open, else the progress window.
void EndIndicator(CTWAINDS_Vondra* ds) {
    if (ds->m_AssistActive) {
        if (ds->m_UI) ds->m_UI->CloseAssistedScan();
        ds->m_AssistActive = false;
    } else {
        ds->destroyIndicator();
    }
}

// The end of a transfer for the session and the engine.
void EndSessionTransfer(CTWAINDS_Vondra* ds) {
    ds->xferSession().EndTransfer();
    if (CScanEngine* e = ds->getScanEngine()) e->transferActive = false;
}

}  // namespace

short CTWAINDS_Vondra::getXfer(TW_PENDINGXFERS* p) {
    if (!p) return refuse(TWCC_BADVALUE);
    if (m_State == DS_STATE_OPEN || m_State == DS_STATE_ENABLED) {
        *p = TW_PENDINGXFERS{0, 0};
        return TWRC_SUCCESS;
    }
    twsource::outputStCyclicLog(kGetXfer.start);
    if (const short rc = Check(this, kGetXfer.end, S6 | S7, p, {0xC0000403, 0x816D8})) return rc;
    displayIndicator();
    if (m_PlaceholderXfer) {
        *p = TW_PENDINGXFERS{0xFFFF, 0};
        return Ended(kGetXfer.end, TWRC_SUCCESS);
    }
    if (!m_ScanEngine) return Ended(kGetXfer.end, refuse(TWCC_BUMMER));
    m_ScanEngine->SignalTransferRequested();
    // Without a scan run nothing can come: the answer is 0 at once.
    if (!m_ScanEngine->HasScanThread() && m_ScanEngine->outputRecords.empty()) {
        *p = TW_PENDINGXFERS{0, 0};
        return Ended(kGetXfer.end, TWRC_SUCCESS);
    }
    if (m_ScanEngine->GetNextPending(p) != 0) {
        if (GetMessageLevel() == 2) displayErrMsg(3, static_cast<int>(plat::GetLastError()), 0x816FD, 0xC0000BB8);
        return Ended(kGetXfer.end, refuse(TWCC_LOWMEMORY));
    }
    return Ended(kGetXfer.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::endXfer(TW_PENDINGXFERS* p, int caller) {
    twsource::outputStCyclicLog(kEndXfer.start);
    if (const short rc = Check(this, kEndXfer.end, S6 | S7, p, {0xC0000403, 0x815D4})) return rc;
    CScanEngine* engine = m_ScanEngine;
    if (!engine) return Ended(kEndXfer.end, refuse(TWCC_BUMMER));
    TransferSession& session = xferSession();
    displayIndicator();
    engine->SignalTransferRequested();
    // Abort path: the job ended (a cancelled transfer) or a placeholder stands in the queue.
    if (engine->cancelRequested || m_PlaceholderXfer) {
        engine->AbortTransfer();
        engine->StopScanThread();
        *p = TW_PENDINGXFERS{0, 0};
        m_State = DS_STATE_ENABLED;
        restoreAutomaticsensemediumInfo();
        if (m_PlaceholderXfer) m_PlaceholderXfer = session.scanModeCancelled = false;
        else EndIndicator(this);
        // A cancelled transfer has told the application already.
        if (GetScanctlCloseRequest() && caller != 2 && !session.closeRequested) DoCloseDSRequestEvent();
        SetScanctlCloseRequest(false);
        session.closeRequested = false;
        PushOffModeZero(this);
        EndSessionTransfer(this);
        m_PageXferActive = false;
        return Ended(kEndXferAborted, TWRC_SUCCESS);
    }
    // The transferred page leaves the queue.
    const int ended = engine->EndOutputPage(p);
    decXferCount();
    EndSessionTransfer(this);
    if (ended != 0) {
        *p = TW_PENDINGXFERS{0, 0};
        engine->StopScanThread();
        m_State = DS_STATE_ENABLED;
        restoreAutomaticsensemediumInfo();
        EndIndicator(this);
        PushOffModeZero(this);
        m_PageXferActive = false;
        Ended(kEndXfer.end, 1);
        return TWRC_SUCCESS;
    }
    // Continuous reading: offer to read on once the batch is over.
    if (caller == 1 && !m_PageXferActive && p->Count == 0 && m_XferCount == -1 &&
        settings_push::ReadOr(this, CAP_EXT_CONTINUEREADENABLED, 0) != 0 &&
        settings_push::ReadOr(this, CAP_EXT_VIRTUALDUPLEXSELECTED, 0) == 0 && m_UI && m_UI->ExecCustomMessageBox()) {
        if (GetScanctlCloseRequest()) {
            displayErrMsg(4, static_cast<int>(0xC0001B59), 0x81652, 0xC0001B59);
        } else {
            p->Count = 0xFFFF;
            m_State = DS_STATE_XFER_READY;
            restoreAutomaticsensemediumInfo();
            adjustAutomaticsensemedium(false);
            if (engine->Restart(m_Bridge)) return TWRC_SUCCESS;
            DoCloseDSRequestEvent();
            p->Count = 0;
        }
    }
    if (p->Count != 0) {
        m_State = DS_STATE_XFER_READY;
    } else if (engine->pauseRequested) {
        if (CTWAINContainer* c = findCapability(CAP_EXT_PAUSESTATE, true, CALLMODE_SOURCE);
            c && c->GetContainerKind() == CONTAINER_KIND_INT)
            static_cast<CTWAINContainerInt*>(c)->SetCurrent(TW_UINT32{1});
        if (getFeederLoaded()) {
            m_State = DS_STATE_XFER_READY;
        } else {
            engine->stopFeederRequested = true;
            engine->pauseRequested = false;
            engine->SignalNextPage();
            engine->StopScanThread();
            m_State = DS_STATE_ENABLED;
        }
    } else {
        // The batch ends: a pause request left from it must not pause the next.
        engine->pauseRequested = false;
        if (caller == 1) engine->StartNextDocument();
        if (!m_PageXferActive) {
            // The batch's end record leaves the queue, then the run ends.
            engine->WaitAndDropOutput();
            engine->StopScanThread();
        }
        restoreAutomaticsensemediumInfo();
        if (caller == 1) EndIndicator(this);
        const bool closeRequest = GetScanctlCloseRequest();
        if (closeRequest && caller != 2) DoCloseDSRequestEvent();
        m_State = DS_STATE_ENABLED;
        if (!closeRequest && !m_OffModeExplicit) PushOffModeZero(this);
        SetScanctlCloseRequest(false);
    }
    m_PageXferActive = false;
    std::memset(m_MemXferProgress, 0, 4 * sizeof m_MemXferProgress[0]);
    return Ended(kEndXfer.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::resetXfer(TW_PENDINGXFERS* p) {
    if (m_State == DS_STATE_ENABLED) {
        if (!p) return refuse(TWCC_BADVALUE);
        *p = TW_PENDINGXFERS{0, 0};
        return TWRC_SUCCESS;
    }
    twsource::outputStCyclicLog(kResetXfer.start);
    if (const short rc = Check(this, kResetXfer.end, S6 | S7, p, {0xC0000403, 0x81734})) return rc;
    if (m_ScanEngine) {
        m_ScanEngine->CancelAll();
        m_ScanEngine->pauseRequested = false;
        // The next document's number once the scan thread and its pipeline
        // workers have stopped: a page the pipeline still finishes after the
        // cancel reads the number for its TWEI_DOCUMENTNUMBER, and belongs to
        // the document being reset.
        m_ScanEngine->StopScanThread();
        m_ScanEngine->StartNextDocument();
    }
    EndSessionTransfer(this);
    *p = TW_PENDINGXFERS{0, 0};
    m_State = DS_STATE_ENABLED;
    m_PlaceholderXfer = m_PageXferActive = false;
    xferSession().scanModeCancelled = false;
    restoreAutomaticsensemediumInfo();
    EndIndicator(this);
    if (!GetScanctlCloseRequest()) PushOffModeZero(this);
    return Ended(kResetXfer.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::stopFeeder(TW_PENDINGXFERS* p) {
    twsource::outputStCyclicLog(kStopFeeder.start);
    if (const short rc = Check(this, kStopFeeder.end, S6, p, {0xC0000403, 0x81795})) return rc;
    if (m_ScannerID != 17 && m_ScannerID != 20) {
        if (GetMessageLevel() == 2) displayErrMsg(9, static_cast<int>(0xC0000402), 0x817A9, 0xC0000402);
        return Ended(kStopFeeder.end, refuse(TWCC_BADPROTOCOL));
    }
    if (!m_ScanEngine || !getAutoScanMode() || m_ScanEngine->scanKind != 0) {
        if (GetMessageLevel() == 2) displayErrMsg(9, static_cast<int>(0xC0000403), 0x817B7, 0xC0000403);
        return Ended(kStopFeeder.end, refuse(TWCC_SEQERROR));
    }
    m_ScanEngine->stopFeederRequested = true;
    m_ScanEngine->SignalTransferRequested();
    m_ScanEngine->SignalContinue();
    m_ScanEngine->WaitScanThread(true);
    if (m_ScanEngine->GetNextPending(p) != 0) {
        if (GetMessageLevel() == 2) displayErrMsg(3, static_cast<int>(plat::GetLastError()), 0x817D4, 0xC0000BB8);
        setConditionCode(TWCC_LOWMEMORY);
        Ended(kStopFeeder.end, 1);
        return TWRC_FAILURE;
    }
    return Ended(kStopFeeder.end, TWRC_SUCCESS);
}

// ---- image description and the image transfers ----

short CTWAINDS_Vondra::getImageInfo(TW_IMAGEINFO* info) {
    twsource::outputStCyclicLog(kImageInfo.start);
    if (const short rc = Check(this, kImageInfo.end, S6 | S7, info, {0xC0000400, 0x80F79})) return rc;
    if (!m_ScanEngine) return Ended(kImageInfo.end, refuse(TWCC_BUMMER));
    xfer::BeginTransfer(this, *m_ScanEngine);
    _VD_IMAGEDATAVIP* page = nullptr;
    if (m_PlaceholderXfer || m_ScanEngine->WaitOutputPage(&page, DAT_IMAGEINFO) != 0 || !page) {
        m_ScanEngine->BuildImageInfo(info);
        return Ended(kImageInfo.end, TWRC_SUCCESS);
    }
    TW_IMAGEINFO described = page->imageInfo;
    if (page->head.kind == kRecordPage) {
        uint32_t compression = 0;
        bool read = false;
        if (m_State == DS_STATE_XFER_READY) {
            xfer::ImageCapContext context(this, *page, page->imageInfo.PixelType);
            read = xfer::ReadCap(this, ICAP_COMPRESSION, &compression);
        } else {
            read = xfer::ReadCap(this, ICAP_COMPRESSION, &compression);
        }
        if (!read) return Ended(kImageInfo.end, refuse(TWCC_BUMMER));
        described.Compression = static_cast<TW_UINT16>(compression);
    }
    *info = described;
    return Ended(kImageInfo.end, TWRC_SUCCESS);
}

short CTWAINDS_Vondra::getExtimageInfo(TW_EXTIMAGEINFO* ext) {
    twsource::outputStCyclicLog(kExtInfo.start);
    if (const short rc = Check(this, kExtInfo.end, S7, ext, {0xC00003FD, 0x81032}, {0xC00003FE, 0x8103D})) return rc;
    _VD_IMAGEDATAVIP* page = nullptr;
    if (!m_ScanEngine || m_ScanEngine->WaitOutputPage(&page, DAT_EXTIMAGEINFO) != 0 || !page) {
        displayErrMsg(3, static_cast<int>(plat::GetLastError()), 0x81049, 0xC0000BB8);
        setConditionCode(TWCC_LOWMEMORY);
        return Ended(kExtInfoFailed, TWRC_FAILURE);
    }
    if (const TW_UINT16 rc = checkQueueErrCode(page)) return static_cast<short>(rc);
    if (!page->extInfo) return Ended(kExtInfo.end, refuse(TWCC_LOWMEMORY));
    if (!AnswerExtImageInfo(page->extInfo, ext)) return Ended(kExtInfo.end, refuse(TWCC_LOWMEMORY));
    return Ended(kExtInfo.end, TWRC_SUCCESS);
}

// The image transfers: the engine's transfer code moves the data; a
// delivered image, a strip of one or a cancelled one moves the source to
// state 7.
TW_UINT16 CTWAINDS_Vondra::getImageNativeData(TW_HANDLE* handle) {
    const TW_UINT16 rc = TransferNativeImage(this, xferSession(), handle);
    if (rc == TWRC_XFERDONE || rc == TWRC_CANCEL) m_State = DS_STATE_TRANSFERRING;
    return rc;
}

TW_UINT16 CTWAINDS_Vondra::getImageMemoryData(TW_IMAGEMEMXFER* x) {
    const TW_UINT16 rc = TransferMemoryStrip(this, xferSession(), x);
    if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE || rc == TWRC_CANCEL) m_State = DS_STATE_TRANSFERRING;
    // A page handed out in part: its remaining strips belong to this transfer.
    m_PageXferActive = rc == TWRC_SUCCESS;
    return rc;
}

TW_UINT16 CTWAINDS_Vondra::saveImageFile(int byApp) {
    TransferSession& session = xferSession();
    session.fileName = m_FileName;
    session.fileFormat = m_XferFileFormat;
    // 1 the application, anything else the preview's own call.
    const TW_UINT16 rc = TransferImageFile(this, session, byApp == 1 ? 1 : 2);
    if (rc == TWRC_XFERDONE || rc == TWRC_CANCEL) m_State = DS_STATE_TRANSFERRING;
    return rc;
}

// ---- the assisted-scan images ----

short CTWAINDS_Vondra::internal_setupfilexfer(TW_SETUPFILEXFER* rec) {
    if (!rec) return refuse(TWCC_BADVALUE);
    char name[256];
    std::snprintf(name, sizeof name, "%s", rec->FileName);
    CopyName(m_AssistFileName, name);
    return TWRC_SUCCESS;
}

// The front assisted image written as BMP to the name set up before. The
// queue's own record is handed on: the writer frees its pixels in place.
short CTWAINDS_Vondra::internal_imagefilexfer() {
    if (!m_ScanEngine || m_ScanEngine->WaitAssistImage(nullptr) != 0) return refuse(TWCC_LOWMEMORY);
    CScanEngine* engine = m_ScanEngine;
    _VD_ASSISTIMAGEIP* front = nullptr;
    if (plat::WaitForSingleObject(engine->outputListLock, plat::INFINITE) == plat::WAIT_OBJECT_0) {
        if (!engine->assistOutputRecords.empty()) front = engine->assistOutputRecords.front();
        plat::ReleaseMutex(engine->outputListLock);
    }
    if (!front) return refuse(TWCC_LOWMEMORY);
    if (const TW_UINT16 rc = checkQueueErrCodeForAssistImage(front); rc != TWRC_SUCCESS) return static_cast<short>(rc);
    const TW_UINT16 rc = saveImageFileAsBMPForAssistImage(this, m_AssistFileName, front);
    if (rc == TWRC_XFERDONE) setConditionCode(TWCC_SUCCESS);
    return static_cast<short>(rc);
}

short CTWAINDS_Vondra::internal_imageinfo(TW_IMAGEINFO* info) {
    if (!info) return refuse(TWCC_BADVALUE);
    _VD_ASSISTIMAGEIP image{};
    if (!m_ScanEngine || m_ScanEngine->WaitAssistImage(&image) != 0) return refuse(TWCC_LOWMEMORY);
    *info = image.imageInfo;
    return TWRC_SUCCESS;
}

short CTWAINDS_Vondra::internal_extimageinfo(TW_EXTIMAGEINFO* ext) {
    if (!ext) return TWRC_FAILURE;
    _VD_ASSISTIMAGEIP image{};
    if (!m_ScanEngine || m_ScanEngine->WaitAssistImage(&image) != 0 || !image.extInfo)
        return refuse(TWCC_LOWMEMORY);
    return AnswerExtImageInfo(image.extInfo, ext) ? TWRC_SUCCESS : refuse(TWCC_LOWMEMORY);
}

short CTWAINDS_Vondra::internal_pendingxfers(TW_PENDINGXFERS* pending) {
    if (!pending) return refuse(TWCC_BADVALUE);
    // The transferred image leaves the queue; its pending record tells what follows.
    bool endTaken = false;
    if (!m_ScanEngine || m_ScanEngine->TakeAssistPending(pending, &endTaken) != 0) {
        *pending = TW_PENDINGXFERS{0, 0};
        return refuse(TWCC_LOWMEMORY);
    }
    // The last image of a set is followed by the set's end record, which
    // goes with it.
    if (pending->Count == 0 && !endTaken) m_ScanEngine->TakeAssistOutput();
    return TWRC_SUCCESS;
}
