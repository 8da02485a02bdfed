// The data-source object: construction, initialisation, open and close,
// the one-open-source-per-scanner mutexes and the connection with scanctl.
#include "source/core/CTWAINDS_Vondra.h"

#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/CyclicLog.h"
#include "source/core/DsmMemory.h"
#include "source/core/ErrorMessage.h"
#include "source/caps/Refdat.h"
#include "source/core/SourceModule.h"
#include "source/core/TraceLog.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanSetting.h"
#include "source/engine/ScanctlBridge.h"
#include "gui/twsourcegui/TwsourceGui.h"
#include "setup/InstallState/InstallationState.h"

#include "platform/base/Errors.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Compared as a whole with the application's ProductName. An application of this name holds the
// personal mutex while its source is open, and closeDS sends it no notice.
constexpr const char kCaptureAppPersonalName[] = "Zorq Orlami PRO (Brevik mode)";

// Error classes, locations and message ids of the open path.
constexpr int kClassPipeline = 1;
constexpr int kClassLibrary = 3;
constexpr int kClassScanctl = 4;
constexpr int kClassSetup = 8;
constexpr int kClassProtocol = 9;
constexpr uint32_t kMsgDoubleOpen = 0xC00003E9;
constexpr uint32_t kMsgScanctlComm = 0xC0001B59;
constexpr uint32_t kMsgPipelineInit = 0xC0001F40;
constexpr uint32_t kMsgModuleMissing = 0xC0000BB9;
constexpr uint32_t kMsgGeneric = 0xC00007D0;
constexpr uint32_t kMsgCapTable = 0xC0001770;

// The one result of OpenPipelineCore that openDS reports as a pipeline error. Any other nonzero
// result is reported through the engine's last load error.
constexpr int kPipelineInitFailed = 101;
// The Windows code for a module, or one of the modules it depends on, that was not found. It
// selects the "module missing" message instead of the generic one.
constexpr uint32_t kErrorModNotFound = 126;

constexpr const char kCaptureAppWindowClass[] = "Orlami PRO (Brevik mode) MainWndClass";
// How long the capture application's window gets to take the notice; a
// window that does not answer in time must not hold the open or the close.
constexpr plat::DWORD kCaptureAppNoticeMs = 3000;

// The main window of the capture application, null when it does not run.
plat::HWND FindCaptureAppWindow() { return plat::FindWindow(kCaptureAppWindowClass, nullptr); }

// Accepts a null window, so callers can pass the result of FindCaptureAppWindow directly. The
// record starts zeroed, so its reserved fields go out as 0, and the full 1156 bytes are sent, not
// only the text. textLength counts the terminator: "Drevin IP" has 9 characters and gives 10. The
// outcome of the send is ignored.
void SendCaptureAppNotice(plat::HWND window) {
    if (!window) return;
    CaptureAppNotice notice{};
    notice.kind = 1;
    std::strcpy(notice.familyName, "Drevin IP");
    notice.textLength = static_cast<uint32_t>(std::strlen(notice.familyName) + 1);
    notice.one = 1;
    notice.processId = static_cast<uint32_t>(plat::GetCurrentProcessId());
    const plat::COPYDATASTRUCT data{0, sizeof notice, &notice};
    plat::SendCopyDataTimeout(window, nullptr, data, kCaptureAppNoticeMs, nullptr);
}

// The compare is bounded by the field size, so a name that fills the field without a terminator is
// not read past its end. It is no prefix test: a longer product name that merely starts with text
// does not match.
bool SameStr32(const TW_STR32& field, const char* text) {
    return std::strncmp(field, text, sizeof(TW_STR32)) == 0;
}

}  // namespace

// A reference to the map of the condition-code module, not a second map. Code that reaches it
// through the class sees the same entries as the twsource functions, and has to respect the same
// lock.
std::map<uint32_t, uint16_t>& CTWAINDS_Vondra::m_ThreadConditionCode = twsource::ThreadConditionCodes();

// ---- condition codes: the map and its lock live in the condition-code module ----

void CTWAINDS_Vondra::setConditionCode(short code) { twsource::setConditionCode(code); }
short CTWAINDS_Vondra::getConditionCode() { return twsource::getConditionCode(); }
void CTWAINDS_Vondra::deleteThreadConditionCode() { twsource::deleteThreadConditionCode(); }
void CTWAINDS_Vondra::LockConditionCode(bool unused) { twsource::LockConditionCode(unused); }
void CTWAINDS_Vondra::UnLockConditionCode() { twsource::UnLockConditionCode(); }

namespace {

// Declared ahead because the error reports below need it, while its body stands at the end of the
// file.
uint32_t CurrentCapValue(CTWAINDS_Vondra* self, TW_UINT16 capId, uint32_t fallback);

// Collects what the message module needs to know about this object at the moment of the error. The
// language is passed as a function, because finding it loads and frees a DLL; that cost arises
// only when the function is called. The function keeps the bare self pointer, so it must not
// outlive the object.
twsource::ErrorMsgConditions ConditionsOf(CTWAINDS_Vondra* self) {
    twsource::ErrorMsgConditions c;
    c.scanctlOpen = self->isScanctlOpen();
    c.errorMsgMode = self->getErrorMsgMode();
    c.outErrorMsg2 = CurrentCapValue(self, CAP_EXT_OUTERRORMSG2, 0);
    c.languageId = [self] {
        uint32_t id = 9;
        self->getLanguageID(&id);
        return id;
    };
    return c;
}

}  // namespace

int CTWAINDS_Vondra::displayErrMsg(int errClass, int code, int location, uint32_t messageId) {
    return twsource::displayErrMsg(ConditionsOf(this), errClass, code, location, messageId);
}

// Hands the message module a set of actions bound to this object; that module decides which of
// them run. The maximum resolution is cut to a whole number, so 299.9 becomes 299. An active
// assisted scan is closed in preference to cancelling. An ordinary scan is cancelled here only
// when CAP_INDICATORS is nonzero and a GUI object exists.
int CTWAINDS_Vondra::displayPaperSizeErr() {
    twsource::PaperSizeErrActions actions;
    actions.paperSizeUnit = CurrentCapValue(this, ICAP_EXT_PAPERSIZEUNIT, 0);
    actions.maxResolution = [this] {
        float resolution = 0.0f;  // 0 when the streams' resolutions cannot be read
        getMaxResolution(&resolution);
        return static_cast<int>(resolution);
    };
    actions.restoreAutomaticSenseMedium = [this] { restoreAutomaticsensemediumInfo(); };
    actions.closeAssistOrCancelScan = [this] {
        if (m_AssistActive) {
            if (m_UI) m_UI->CloseAssistedScan();
            m_AssistActive = false;
        } else if (CurrentCapValue(this, CAP_INDICATORS, 0) != 0 && m_UI) {
            m_UI->CancelScan();
        }
    };
    return twsource::displayPaperSizeErr(ConditionsOf(this), actions);
}

// ---- construction and initialisation ----

CTWAINDS_Vondra::CTWAINDS_Vondra(TW_IDENTITY appIdentity) {
    // Members the constructor leaves unset by the rules are zeroed here.
    m_AssistActive = false;
    m_PageImageInfo = TW_IMAGEINFO{};
    std::memset(m_CameraOrderCount, 0, sizeof m_CameraOrderCount);
    std::memset(m_CameraOrder, 0, sizeof m_CameraOrder);
    std::memset(m_UsedVStream, 0, sizeof m_UsedVStream);
    std::memset(m_VStream, 0, sizeof m_VStream);
    std::memset(m_ColorByLengthStreams, 0, sizeof m_ColorByLengthStreams);
    std::memset(m_UnitBackup, 0, sizeof m_UnitBackup);
    m_CustomSizeRequested = false;
    m_PaperSizeSetByApp = false;
    m_FileFormat = m_DefaultFileFormat = TWFF_BMP;
    m_XferFileFormat = 0xFFFF;

    // 1. capability stores and frames
    m_DeviceSupportedCaps = nullptr;
    m_DeviceSupportedSizes = nullptr;
    m_AutoSenseSnapshot = AutoSenseMediumSnapshot{};
    for (auto& f : m_PreviewFrameBackup) f.ClearFrame();

    // 2. identities (the condition-code lock is a static of its module)
    std::memset(&m_AppIdentity, 0, sizeof m_AppIdentity);
    // Kept apart from m_AppIdentity, which openDS fills and closeDS clears. The protocol class and
    // getDsType rely on this copy, so they work before an open and after a close.
    m_CreatingIdentity = appIdentity;

    // 3. application protocol class
    if (!(m_CreatingIdentity.SupportedGroups & DF_APP2)) {
        // Without the DF_APP2 flag the class is 0, whatever protocol version the application
        // states.
        m_AppProtocolClass = 0;
    } else {
        // Only the minor number counts: 0, 1 and 2 give classes 1, 2 and 3, and 3 or more gives 4.
        // Initialize later passes the class to the trace log.
        switch (m_CreatingIdentity.ProtocolMinor) {
        case 0: m_AppProtocolClass = 1; break;
        case 1: m_AppProtocolClass = 2; break;
        case 2: m_AppProtocolClass = 3; break;
        default: m_AppProtocolClass = 4; break;
        }
    }

    // 4. transfer members
    std::strcpy(m_FileName, "TWAIN.TMP");
    std::strcpy(m_DefaultFileName, "TWAIN.TMP");
    m_AssistFileName[0] = '\0';
    m_DefaultDocumentNumber = m_DefaultPageNumber = m_DefaultFrameNumber = 0;
    m_DocumentNumber = m_PageNumber = m_FrameNumber = 0;
    std::memset(m_MemXferProgress, 0, sizeof m_MemXferProgress);
    std::memset(m_XferCounters, 0, sizeof m_XferCounters);
    m_MaxXResolution = m_MinXResolution = 0.0f;
    // -1 means no limit: decXferCount leaves it alone and counts down other values only.
    m_XferCount = -1;
    m_SettingMode = m_IndividualMode = 0;
    std::memset(m_CapsetMode, 0, sizeof m_CapsetMode);
    std::memset(m_ColorMode, 0, sizeof m_ColorMode);
    std::memset(m_MultiImageMode, 0, sizeof m_MultiImageMode);
    m_FeedmediaType = 0;
    m_ExpandResolution = false;
    m_PixelScale = false;
    m_FrameMode = 0;
    m_MultiimagesettingInProfile = 0;
    std::memset(m_CameraEnabled, 0, sizeof m_CameraEnabled);
    std::memset(m_CameraFirstEnabledState, 0, sizeof m_CameraFirstEnabledState);
    m_TraceLog = nullptr;
    m_ScanEngine = nullptr;
    m_Refdat = nullptr;
    m_Bridge = nullptr;
    m_ScannerMutex = nullptr;
    m_PersonalMutex = nullptr;
    m_JpegModule = nullptr;
    m_hParent = m_hCancelDlg = m_hAssistWnd = nullptr;

    // 5. installation switches and pixel types
    m_ResetFrameAtFeederChanged = IsResetFrameAtFeederChanged();
    m_ImageLayoutMode = getImagelayoutMode();
    m_ChangeZoneCropMode = IsChangeZoneCropMode();
    for (int side = 0; side < 2; ++side) {
        // Both sides start with three pixel types, numbered 0 to 2, which in TWAIN are black and
        // white, gray and RGB.
        m_ScanPixelTypeCount[side] = 3;
        for (int i = 0; i < 3; ++i) m_ScanPixelTypes[side][i] = static_cast<TW_UINT16>(i);
    }

    // 6. the GUI object
    m_UI = CreateUI(this);

    // 7. mutex names from the scanner statics as they are now
    std::snprintf(m_ScannerIdText, sizeof m_ScannerIdText, "%u%u", static_cast<unsigned>(m_ScannerID),
                  static_cast<unsigned>(m_NumSameScanners));
    // The name is fixed for the life of the object, so the scanner statics must be set before
    // construction. Scanner ID 5 with NumSameScanners 1 gives the text "51" and the name
    // Global\DrevinIPMutex51. The Global prefix makes the name visible across Windows sessions.
    std::snprintf(m_ScannerMutexName, sizeof m_ScannerMutexName, "Global\\DrevinIPMutex%.200s", m_ScannerIdText);
    // Carries no scanner number, so a single name serves for every scanner.
    std::snprintf(m_PersonalMutexName, sizeof m_PersonalMutexName, "Global\\DrevinIPBVModeMutex");

    // 8. state and flags
    m_State = DS_STATE_DSM_OPEN;
    m_CancelFlg = m_CarrierSheetRuleBusy = m_PageXferActive = m_PlaceholderXfer = false;
    m_ShowUI = 0;
    m_AssistWndValue = 0;
    m_ActivatePending = false;
    m_Indicators = true;
    m_ManualFeed = false;
    m_ScanctlOpen = false;
    m_CacheModeExplicit = m_SizeDetection = m_CropPriorityRestore = false;
    m_KeepReading = m_JpegFrameFix = false;
    m_MultifeedErrorModeExplicit = m_OffModeExplicit = m_UiOpening = false;
    m_SkipLongPageRule = false;

    // 9. error-message mode
    m_ErrorMsgMode = 1;
    m_ErrorMsgModeExplicit = false;
    m_OwnsErrorMsgEnv = false;
    // The environment has priority over the ini file. Only a single digit from 0 to 2 is accepted;
    // an empty text, "3" or "12" falls through to the ini value.
    const char* env = std::getenv("DvnipOutErrorMsg");
    if (env && env[0] >= '0' && env[0] <= '2' && env[1] == '\0') {
        m_ErrorMsgMode = env[0] - '0';
        m_ErrorMsgModeExplicit = true;
    } else {
        // The default of 255 lies outside the accepted range. A missing key therefore leaves mode
        // 1 and does not mark the mode as explicit.
        const UINT v = plat::GetPrivateProfileInt("Common", "OutErrorMsgDefaultValue", 255,
                                                  twsource::ReadThreadParamIni().c_str());
        if (v <= 2) {
            m_ErrorMsgMode = static_cast<int32_t>(v);
            m_ErrorMsgModeExplicit = true;
        }
        // Publishes the chosen mode as one digit, so mode 1 becomes "1". An object created later
        // in the same process finds it in the environment and skips the ini file.
        const char digit[2] = {static_cast<char>('0' + m_ErrorMsgMode), '\0'};
        setenv("DvnipOutErrorMsg", digit, 1);
        // Only the object that wrote the variable removes it again in its destructor; a value that
        // came from outside is left in place.
        m_OwnsErrorMsgEnv = true;
    }

    // 10. preview lock
    m_PreviewLock = new std::recursive_mutex;
}

// Has to work for an object that was opened, closed, or only partly initialised, hence the tests
// for null; closeDS nulls what it frees. After a closeDS both ShutdownPipelineCore and destroyCap
// run a second time here, so they must tolerate repeated calls. The engine is shut down first but
// deleted only after the GUI object, bridge, reference data and trace log are gone.
CTWAINDS_Vondra::~CTWAINDS_Vondra() {
    std::memset(&m_AppIdentity, 0, sizeof m_AppIdentity);
    if (m_ScanEngine) m_ScanEngine->ShutdownPipelineCore();
    if (m_UI) {
        DestroyUI(m_UI);
        m_UI = nullptr;
    }
    if (m_Bridge) {
        m_Bridge->Close();
        delete m_Bridge;
        m_Bridge = nullptr;
    }
    delete m_Refdat;
    m_Refdat = nullptr;
    delete m_TraceLog;
    m_TraceLog = nullptr;
    if (m_ScanEngine) {
        m_ScanEngine->CloseHandles();
        delete m_ScanEngine;
        m_ScanEngine = nullptr;
    }
    if (m_ScannerMutex) plat::CloseHandle(m_ScannerMutex);
    if (m_PersonalMutex) plat::CloseHandle(m_PersonalMutex);
    m_ScannerMutex = m_PersonalMutex = nullptr;
    delete m_PreviewLock;
    m_PreviewLock = nullptr;
    if (m_OwnsErrorMsgEnv) unsetenv("DvnipOutErrorMsg");
    destroyCap();
}

// Creates the helper objects and must return 0 before openDS is called, since openDS uses
// m_ScanEngine without a null test. Allocations do not throw; a failed one gives 1. Each later
// step undoes the earlier ones and nulls their pointers, so the destructor does not free them
// twice. A new helper added here needs the same treatment in every failure branch below it.
short CTWAINDS_Vondra::Initialize() {
    m_Refdat = new (std::nothrow) CRefdat(this);
    if (!m_Refdat) return 1;

    m_Bridge = new (std::nothrow) CScanctlBridge(this);
    if (!m_Bridge || !m_Bridge->Load()) {
        // A bridge that failed to load stays for the destructor.
        delete m_Refdat;
        m_Refdat = nullptr;
        return 1;
    }

    m_ScanEngine = new (std::nothrow) CScanEngine(this);
    if (!m_ScanEngine) {
        delete m_Refdat;
        m_Refdat = nullptr;
        m_Bridge->Close();
        delete m_Bridge;
        m_Bridge = nullptr;
        return 1;
    }

    m_TraceLog = new (std::nothrow) CTwainTraceLog(m_AppProtocolClass);
    if (!m_TraceLog) {
        delete m_Refdat;
        m_Refdat = nullptr;
        m_Bridge->Close();
        delete m_Bridge;
        m_Bridge = nullptr;
        m_ScanEngine->CloseHandles();
        delete m_ScanEngine;
        m_ScanEngine = nullptr;
        return 1;
    }
    return 0;
}

// ---- one open source per scanner ----

short CTWAINDS_Vondra::doubleOpenDsCheck(TW_IDENTITY* appIdentity) {
    // Named objects get no access restrictions (a null DACL) here.
    // A handle left from an earlier open attempt of this object goes first.
    if (m_PersonalMutex) plat::CloseHandle(m_PersonalMutex);
    // Nulled at once, because the paths below may return without creating a new handle, and
    // closeDS and the destructor close whatever is stored here.
    m_PersonalMutex = nullptr;
    // The capture application itself takes the personal mutex and keeps the handle until close.
    // That the name may already exist is not a reason for refusal on this path.
    if (appIdentity && SameStr32(appIdentity->ProductName, kCaptureAppPersonalName)) {
        m_PersonalMutex = plat::CreateMutex(nullptr, plat::FALSE, m_PersonalMutexName);
        if (!m_PersonalMutex) return 1;
    } else if (plat::HWND window = FindCaptureAppWindow()) {
        // Any other application first notifies the running capture application, then probes the
        // personal mutex to see whether that application has a source open.
        SendCaptureAppNotice(window);
        plat::HANDLE m = plat::CreateMutex(nullptr, plat::FALSE, m_PersonalMutexName);
        if (!m) return 1;
        // The last error must be read before CloseHandle, which may change it. CreateMutex
        // succeeds for an existing name too, so the handle alone does not tell whether someone
        // else holds it.
        const bool existed = plat::GetLastError() == plat::ERROR_ALREADY_EXISTS;
        // The probe must not keep its handle: an open handle keeps the name alive, and the capture
        // application would look like the holder to others.
        plat::CloseHandle(m);
        if (existed) {
            plat::Sleep(100);
            return 1;  // the capture application holds the scanner
        }
    }

    // The lock is the existence of the name, not ownership of the mutex, which is why it is
    // created unowned and never waited on. The first source to create it wins, and the name
    // vanishes when its last handle is closed.
    plat::HANDLE m = plat::CreateMutex(nullptr, plat::FALSE, m_ScannerMutexName);
    const bool refused = !m || plat::GetLastError() == plat::ERROR_ALREADY_EXISTS;
    if (refused) {
        // Both mutexes are held only while the object is open.
        if (m) plat::CloseHandle(m);
        if (m_PersonalMutex) plat::CloseHandle(m_PersonalMutex);
        m_PersonalMutex = nullptr;
        return 1;
    }
    m_ScannerMutex = m;
    return 0;
}

// ---- the connection with scanctl ----

short CTWAINDS_Vondra::kvrtwSetScanInfo() {
    // HostID and UnitID stay 0; only the scanner number and the count of same scanners are passed
    // on.
    tagTW_EXT_SCANNERINFO info{};
    info.ScannerID = m_ScannerID;
    info.NumSameScanners = m_NumSameScanners;
    TW_UINT16 rc = m_Bridge ? m_Bridge->Entry(&m_VdIdentity, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info)
                            : TW_UINT16{TWRC_FAILURE};
    if (rc != TWRC_SUCCESS) {
        // TWCC_BUMMER is the answer when there is no bridge to ask; otherwise the bridge is asked
        // for scanctl's own code.
        TW_UINT16 cc = TWCC_BUMMER;
        if (m_Bridge) m_Bridge->GetLastConditionCode(&cc);
        twsource::setConditionCode(static_cast<short>(cc));
        return 1;
    }
    return 0;
}

// Records the outcome in m_ScanctlOpen, which decides whether a later close is sent to scanctl at
// all. On failure the condition code is already stored, so openDS returns without setting one.
short CTWAINDS_Vondra::kvrtwOpen(TW_IDENTITY* origin, void* data) {
    TW_UINT16 rc = m_Bridge ? m_Bridge->Entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, data)
                            : TW_UINT16{TWRC_FAILURE};
    if (rc == TWRC_SUCCESS) {
        m_ScanctlOpen = true;
        return 0;
    }
    m_ScanctlOpen = false;
    TW_UINT16 cc = TWCC_BUMMER;
    if (m_Bridge) m_Bridge->GetLastConditionCode(&cc);
    twsource::setConditionCode(static_cast<short>(cc));
    return 1;
}

// Does nothing and returns 0 when scanctl is not open. The flag is cleared even if scanctl
// refuses, so a close is not sent twice. The condition code is left alone; callers in openDS set
// or keep their own.
short CTWAINDS_Vondra::kvrtwClose(TW_IDENTITY* origin, void* data) {
    short result = 0;
    if (m_ScanctlOpen && m_Bridge) {
        if (m_Bridge->Entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, data) != TWRC_SUCCESS) result = 1;
    }
    m_ScanctlOpen = false;
    return result;
}

// ---- open and close ----

short CTWAINDS_Vondra::openDS(TW_IDENTITY* appIdentity, TW_IDENTITY* srcIdentity) {
    twsource::outputStCyclicLog(twsource::LOG_OPENDS_START);
    if (!appIdentity) return refuse(TWCC_BADVALUE);
    // What the set-up leaves in the state root, for a state root that has
    // never seen an installation. A failure here is left to the module that
    // needs the state to report.
    kvrsetup::ApplyInstallationState();

    short rc = doubleOpenDsCheck(appIdentity);
    if (rc != 0) {
        displayErrMsg(kClassProtocol, static_cast<int>(kMsgDoubleOpen), 0x81208, kMsgDoubleOpen);
        // Stored after the message has been shown, so this is the code the application finds when
        // it asks why the open failed.
        twsource::setConditionCode(TWCC_MAXCONNECTIONS);
        twsource::outputEdCyclicLog(twsource::LOG_DOUBLEOPEN_ERROR, rc);
        return TWRC_FAILURE;
    }

    // The manager's Id for this source (MSG_OPENDS carries the source's identity).
    const TW_UINT32 srcId = srcIdentity ? srcIdentity->Id : 0;
    m_VdIdentity.Id = srcId;
    m_DvnIPIdentity.Id = srcId;
    // Copied because closeDS needs the product name later, when the caller's record may no longer
    // exist.
    m_AppIdentity = *appIdentity;
    m_DefaultDocumentNumber = m_DefaultPageNumber = m_DefaultFrameNumber = 1;
    m_DocumentNumber = m_PageNumber = m_FrameNumber = 1;

    rc = kvrtwSetScanInfo();
    if (rc != 0) {
        // Packs two numbers into one error code: the return code in the upper 16 bits and the
        // condition code in the lower. A return code of 1 with condition code 1 gives 0x10001. The
        // cast to uint16_t keeps a negative condition code from overwriting the upper half.
        displayErrMsg(kClassScanctl, (rc << 16) | static_cast<uint16_t>(twsource::getConditionCode()), 0x81224,
                      kMsgScanctlComm);
        return rc;
    }

    rc = static_cast<short>(m_ScanEngine->SetScanctlEntryPoint());
    if (rc != 0) {
        displayErrMsg(kClassScanctl, (rc << 16) | static_cast<uint16_t>(twsource::getConditionCode()), 0x81230,
                      kMsgScanctlComm);
        return rc;
    }

    // scanctl's identity record: the source's own, as the manager gave it.
    TW_IDENTITY scanctlIdentity = srcIdentity ? *srcIdentity : m_DvnIPIdentity;
    // scanctl receives a local copy of the identity, so anything it writes there does not reach
    // the manager's record. Once this call succeeds, each later failure in this method must call
    // kvrtwClose before it returns.
    if (kvrtwOpen(&m_VdIdentity, &scanctlIdentity) != 0) return TWRC_FAILURE;

    const int pipe = m_ScanEngine->OpenPipelineCore();
    if (pipe != 0) {
        if (pipe == kPipelineInitFailed) {
            displayErrMsg(kClassPipeline, kPipelineInitFailed, 0x81247, kMsgPipelineInit);
        } else {
            // Fetched before any message is shown, then used both to pick the message and as the
            // code displayed in it.
            const uint32_t err = CScanEngine::GetLastLoadError();
            if (err == kErrorModNotFound)
                displayErrMsg(kClassLibrary, static_cast<int>(err), 0x8124D, kMsgModuleMissing);
            else
                displayErrMsg(kClassLibrary, static_cast<int>(err), 0x81252, kMsgGeneric);
        }
        kvrtwClose(&m_VdIdentity, srcIdentity);
        twsource::setConditionCode(TWCC_BUMMER);
        twsource::outputEdCyclicLog(twsource::LOG_PIPELINE_ERROR, pipe);
        return TWRC_FAILURE;
    }

    const short f = InitializeCap();
    if (f != TWRC_SUCCESS) {
        kvrtwClose(&m_VdIdentity, srcIdentity);
        // A plain TWCC_BUMMER gets no message box here. Other codes are shown, packed with the
        // return code as above, and the return code of InitializeCap goes back to the caller
        // unchanged.
        if (twsource::getConditionCode() != TWCC_BUMMER)
            displayErrMsg(kClassSetup, (f << 16) | static_cast<uint16_t>(twsource::getConditionCode()), 0x8126A,
                          kMsgCapTable);
        twsource::outputEdCyclicLog(twsource::LOG_CAPTABLE_ERROR, f);
        return f;
    }

    // Must follow InitializeCap, because it applies the configured values to the capabilities
    // created there.
    setConfigSetting();

    // The current profile.
    const uint16_t language = static_cast<uint16_t>(CurrentCapValue(this, CAP_LANGUAGE, TWLG_ENGLISH));
    // Stays 0 when the store cannot be created or reports no current profile; the open then goes
    // on with id 0. The result of loading the profile does not stop the open either.
    uint32_t profileId = 0;
    if (auto* store = new (std::nothrow) CScanSetting(this, language, 0)) {
        if (store->GetCurrentID(&profileId) == 0) store->Load(profileId);
        delete store;
    }

    backupUnitValue(CALLMODE_GUI, true);

    if (!setProfileIdCapability(profileId)) {
        kvrtwClose(&m_VdIdentity, srcIdentity);
        // The message shows the code left by setProfileIdCapability; only afterwards is it
        // replaced by TWCC_BUMMER for the application.
        displayErrMsg(kClassSetup, twsource::getConditionCode(), 0x81292, kMsgGeneric);
        twsource::setConditionCode(TWCC_BUMMER);
        twsource::outputEdCyclicLog(twsource::LOG_PROFILEID_ERROR, 0);
        return TWRC_FAILURE;
    }

    // Cleared after the configuration and profile steps, so whatever those left in the two flags
    // is dropped before the application's first call.
    m_CustomSizeRequested = false;
    m_PaperSizeSetByApp = false;
    if (loadIJLModule() != 0) {
        kvrtwClose(&m_VdIdentity, srcIdentity);
        twsource::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }

    // Set only when every step has passed; the failure returns above leave the state unchanged.
    m_State = DS_STATE_OPEN;
    twsource::outputEdCyclicLog(twsource::LOG_OPENDS_END, 0);
    return TWRC_SUCCESS;
}

// Takes the connection down in dependency order: the scan first, then scanctl, the GUI object, the
// capabilities and the bridge, and last the mutexes. Failures on the way are not reported, and the
// result is TWRC_SUCCESS. The scan engine object itself stays for the destructor.
short CTWAINDS_Vondra::closeDS(TW_IDENTITY* srcIdentity) {
    twsource::outputStCyclicLog(twsource::LOG_CLOSEDS_START);

    if (m_ScanEngine) {
        // Cancel, wait, then clear: a scan thread still running could add pages to queues that had
        // already been emptied.
        m_ScanEngine->CancelAll();
        if (m_ScanEngine->HasScanThread()) m_ScanEngine->WaitScanThread(false);
        m_ScanEngine->ClearPageQueues(true);
        m_ScanEngine->ClearRawQueues(true);
        m_ScanEngine->ShutdownPipelineCore();
    }
    // Comes while the capabilities and the scanctl connection still exist; both are gone a few
    // steps further down.
    ResetOffMode();

    if (m_ScanctlOpen && m_Bridge) {
        // Without an identity from the manager, the one known to the bridge is used. It is a copy,
        // as in openDS.
        TW_IDENTITY scanctlIdentity = srcIdentity ? *srcIdentity : m_Bridge->GetDsIdentity();
        m_Bridge->Entry(&m_VdIdentity, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &scanctlIdentity);
        m_ScanctlOpen = false;
    }

    if (m_UI) {
        DestroyUI(m_UI);
        m_UI = nullptr;
    }
    destroyCap();

    if (m_Bridge) {
        m_Bridge->Close();
        delete m_Bridge;
        m_Bridge = nullptr;
    }
    delete m_Refdat;
    m_Refdat = nullptr;
    delete m_TraceLog;
    m_TraceLog = nullptr;

    // Closing the handles gives up the names, so from here on another source can open the scanner.
    if (m_ScannerMutex) plat::CloseHandle(m_ScannerMutex);
    if (m_PersonalMutex) plat::CloseHandle(m_PersonalMutex);
    m_ScannerMutex = m_PersonalMutex = nullptr;

    // Must come before m_AppIdentity is cleared below, or the product name would be empty and the
    // capture application would be notified of its own close. The mutexes are already released
    // when the notice arrives.
    if (!SameStr32(m_AppIdentity.ProductName, kCaptureAppPersonalName)) SendCaptureAppNotice(FindCaptureAppWindow());

    ReleaseDsmLibrary();
    if (m_JpegModule) {
        plat::FreeLibrary(static_cast<plat::HMODULE>(m_JpegModule));
        m_JpegModule = nullptr;
    }

    twsource::deleteThreadConditionCode();
    std::memset(&m_AppIdentity, 0, sizeof m_AppIdentity);
    twsource::outputEdCyclicLog(twsource::LOG_CLOSEDS_END, TWRC_SUCCESS);
    return TWRC_SUCCESS;
}

// ---- small services ----

DS_Type CTWAINDS_Vondra::getDsType() {
    static constexpr char kIsisLinker[] = "ISIS-Linker";
    // Compares only the first 11 characters, without the terminator, so a family name such as
    // "ISIS-Linker 2" also counts as ISIS.
    return std::strncmp(m_CreatingIdentity.ProductFamily, kIsisLinker, sizeof kIsisLinker - 1) == 0 ? DS_TYPE_ISIS
                                                                                                   : DS_TYPE_TWAIN;
}

// Turns the TWAIN language into a Windows language id with the help of onxDCmn.dll. If the DLL or
// its function is missing, the answer is 9. A language that cannot be read is passed on as -1,
// leaving the choice to the DLL. Only a null pointer leaves the output unwritten.
void CTWAINDS_Vondra::getLanguageID(uint32_t* languageId) {
    if (!languageId) return;
    const int language = static_cast<int>(static_cast<int32_t>(CurrentCapValue(this, CAP_LANGUAGE, 0xFFFFFFFFu)));
    uint32_t answer = 9;  // the primary language id of English
    void* module = nullptr;
    if (loadCommonDll(&module)) {
        // The function pointer is usable only until FreeLibrary below, so it is called at once and
        // not kept. Its type must match the exported function exactly, as nothing checks it.
        auto fn = reinterpret_cast<uint16_t (*)(int)>(
            plat::GetProcAddress(static_cast<plat::HMODULE>(module), "onxCmnGetTwLg2LangID"));
        if (fn) answer = fn(language);
        plat::FreeLibrary(static_cast<plat::HMODULE>(module));
    }
    *languageId = answer;
}

// On true the caller owns the module handle and must release it with FreeLibrary. The altered
// search path lets the DLL's own dependencies be found in its folder.
bool CTWAINDS_Vondra::loadCommonDll(void** module) {
    if (!module) return false;
    *module = plat::LoadLibraryExA(twsource::ModuleFile("onxDCmn.dll").c_str(), nullptr,
                                   plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    return *module != nullptr;
}

// Reports failure only through a null module, which the caller has to test; a loaded module is the
// caller's to free.
void CTWAINDS_Vondra::loadErrMsgDll(void** module) {
    if (!module) return;
    *module = plat::LoadLibraryExA(twsource::ModuleFile("onxDCmnRsc.dll").c_str(), nullptr,
                                   plat::LOAD_WITH_ALTERED_SEARCH_PATH);
}

int CTWAINDS_Vondra::loadIJLModule() {
    auto lib = plat::LoadLibraryExA(twsource::ModuleFile("OnxipCore/OnxipShare.dll").c_str(), nullptr,
                                    plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) return 1;
    // A library lacking any of the three JPEG functions is treated like one that did not load, so
    // the failure shows at open and not in the middle of a transfer.
    if (!plat::GetProcAddress(lib, "ijlWrite") || !plat::GetProcAddress(lib, "ijlInit") ||
        !plat::GetProcAddress(lib, "ijlFree")) {
        plat::FreeLibrary(lib);
        return 1;
    }
    // The old module is released only after the new one has passed its checks, so a failed reload
    // keeps the previous handle. If both are the same DLL, Windows counts the loads and it stays
    // in memory.
    if (m_JpegModule) plat::FreeLibrary(static_cast<plat::HMODULE>(m_JpegModule));
    m_JpegModule = lib;
    return 0;
}

// Stores the code for the calling thread and returns the failure, so a method can refuse a call in
// a single return statement.
short CTWAINDS_Vondra::refuse(TW_UINT16 conditionCode) {
    twsource::setConditionCode(static_cast<short>(conditionCode));
    return TWRC_FAILURE;
}

namespace {

// The current value of a capability, or fallback when it cannot be read; the
// calling thread's condition code stays as it was (these reads serve error
// reports and defaults, and must not replace the error being reported).
uint32_t CurrentCapValue(CTWAINDS_Vondra* self, TW_UINT16 capId, uint32_t fallback) {
    const short saved = twsource::getConditionCode();
    uint32_t value = fallback;
    // Assigned again because a failed read may already have written to value.
    if (!self->getCurrentCapValue(capId, CALLMODE_GUI, &value)) value = fallback;
    twsource::setConditionCode(saved);
    return value;
}

}  // namespace
