// The spine of scanctl: the module-wide TWAIN state (condition code, state,
// identities, the application's entry point), the triplet record every
// handler receives, the DS lock and the module facts kept at start.
// Everything here is one instance per loaded scanctl; the source serves one
// application at a time.
#pragma once

#include "platform/base/SharedWord.h"

#include "platform/twain/TwainTypes.h"

#include <cstdint>
#include <string>

// The module-wide condition code (answered and cleared by DAT_STATUS); the
// reserved word is always 0. DAT_STATUS and the read cancel pass the DS
// lock, so the code is read and written beside a locked triplet.
struct DsStatusWord {
    SharedWord<TW_UINT16> ConditionCode;
    TW_UINT16 Reserved;
};

// The record every triplet handler receives.
struct TripletRecord {
    TW_IDENTITY* origin;
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    void* data;
};

// A triplet handler: returns the TWRC_ code and leaves ConditionCode on failure.
using TripletHandler = TW_UINT16 (*)(TripletRecord& triplet);

// One row of a DAT table; the table ends at a row whose handler is null.
struct DatTableRow {
    TW_UINT16 DAT;
    TripletHandler handler;
};

extern DsStatusWord DsStatus;
extern TW_UINT16 DsState;          // 3 to 6; the source never sets 7
extern TW_IDENTITY SourceIdentity;  // this source's identity
extern TW_IDENTITY AppIdentity;     // the one application's identity; Id 0 while none has the source open
extern TW_ENTRYPOINT AppEntryPoint; // as given with DAT_ENTRYPOINT/MSG_SET; all zero at load

// Facts about the module kept at start.
struct ModuleFacts {
    std::string modulePath;       // full path of scanctl
    std::string moduleFolder;     // its folder
    std::string pathNoExtension;  // the path without its extension
    std::string helpPath;         // "kvrtw32.chm" in the module's folder
    std::string stiIniPath;       // "KVRTWSTI.ini" in the module's folder
    std::string driverFolders[3]; // the module's three folder names below the installation root
    bool loadedAsLibrary = false; // the module's file is a library (".dll", here ".so")
    // The four numbers of the module's file version (the version record this
    // build of the module carries; the identity's Version.Info and the trace
    // banner show it).
    unsigned fileVersion[4] = {1, 6, 0, 113};
    void* mainWindow = nullptr;   // the main dialog's window; null until a dialog exists
};
ModuleFacts& ScanctlModule();

// The DS lock around every triplet but the two lock-free ones, made at the
// module's start (CreateDsLock, which takes nothing) or at its first use.
void CreateDsLock();
void EnterDsLock();
// Takes the DS lock only when no other thread holds it; true when taken.
bool TryEnterDsLock();
void LeaveDsLock();
// Deletes the DS lock (module exit).
void DeleteDsLock();

// Resets the module-wide state to what it is at load (state 3, no
// application, the source identity filled, no entry point).
void ResetModuleState();

// Fills `SourceIdentity` with the source's own values (Id 0).
void FillSourceIdentity(TW_IDENTITY& identity);

// Copies a TW_ENTRYPOINT into `AppEntryPoint`; null clears it.
void StoreEntryPoint(const TW_ENTRYPOINT* entry);

// The body of DS_Entry; returns the TWRC_ code.
TW_UINT16 DsEntryDispatch(void* pData, TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG);

// Routing of DG_CONTROL (below 0x8000) and DG_IMAGE triplets through the DAT tables.
TW_UINT16 DispatchControlTriplet(TripletRecord& triplet);
TW_UINT16 DispatchImageTriplet(TripletRecord& triplet);

// The handlers of the DG_CONTROL DATs that need no device.
TW_UINT16 DatIdentity(TripletRecord& triplet);
TW_UINT16 DatEntryPoint(TripletRecord& triplet);
TW_UINT16 DatStatus(TripletRecord& triplet);
TW_UINT16 DatXferGroup(TripletRecord& triplet);
TW_UINT16 DatDeviceEvent(TripletRecord& triplet);

// Vendor DATs (0x8000 and above) of DG_CONTROL.
TW_UINT16 DatCustom(TripletRecord& triplet);

// Moves the oldest queued device event into *out; false when the queue is empty.
bool PopDeviceEvent(TW_DEVICEEVENT* out);

// Sends one notice to the application: DSM_Entry(&SourceIdentity,
// &AppIdentity, DG_CONTROL, DAT_NULL, msg, null) through the entry point given
// with DAT_ENTRYPOINT, else (when allowFallback) through "DSM_Entry" of
// "TWAIN_32.DLL" loaded for the call; nothing when `deliver` is false. Either
// way the notice is wrapped in the ETW events (the end with result 0),
// traced by both writers, and at event level 2 and above the event writer's
// text, when longer than one character, goes to the event log as entry
// 0x40020064; MSG_XFERREADY,
// MSG_CLOSEDSREQ and MSG_CLOSEDSOK mark NotificationSent. Returns the
// manager's code, TWRC_FAILURE when nothing was sent.
TW_UINT16 SendNoticeToApp(TW_UINT16 msg, bool allowFallback, bool deliver = true);
// Set once a transfer-ready, close-request or close-confirmation notice has
// been sent (process-wide).
extern int NotificationSent;

// Opening and closing of the source (MSG_OPENDS / MSG_CLOSEDS).
TW_UINT16 OpenDataSource(TripletRecord& triplet);
TW_UINT16 CloseDataSource();

// The fixed margins of the scan window (an opening step): on a model whose
// record has bit 7 of the word at 316 clear, a margin of 24 mm (1136 in
// 1/1200 inch) on every side and the maximum length of its scanner type are
// remembered; on other models none.
void SetFixedMargins();
// 1 with the margin and the remembered maximum length (1/1200 inch) while
// fixed margins are in force; else 0 and the outputs are untouched.
int GetFixedMargins(DWORD* margin, DWORD* maxLength);
// Saves the device's RAM log (escape 0x8002, 1024 bytes, 0xFE when the read
// fails) to the trace log and the logging library, the device's last error
// kept around it. Nothing without a device.
void SaveDeviceRamLog();

// Caller facts evaluated at MSG_OPENDS.
struct CallerFacts {
    TW_UINT16 CallerKind = 7;  // 8 for the scanner control SDK, else 7
    int PackageCaller = 0;     // the software image-processing package opened the source
    int PackageLevel = 0;      // 0..2; 2 suppresses MSG_XFERREADY
    int ZoomEmulation = 0;     // the " +LN" tag was given
    int MultiImageCaller = 0;  // the " + MI" tag was given
    int EnableZoom = 0;        // "KVRKC.INI" [Config] EnableZoom
    uint16_t ShamXResolution = 0;
    int PackageGammaMode = 0;  // "RN_Env.ini" [MNDR_Gamma] Mode
};
CallerFacts& DsCaller();

// Reads the caller tags from the origin's Version.Info and applies them (the
// Version.Info rewrites go into the origin record itself); sets CallerKind.
void EvaluateCallerTags(TW_IDENTITY* origin);

// The scanner identity given with DAT_EXT_SCANNERINFO before MSG_OPENDS.
struct ScannerInfoWords {
    TW_UINT16 ScannerID;
    TW_UINT16 HostID;
    TW_UINT16 UnitID;
    TW_UINT16 NumSameScanners;
};
extern ScannerInfoWords ScannerInfo;
extern int NetworkFlag;  // NumSameScanners was 100

// Flags of the entry layer set by MSG_OPENDS for the dialogs: the
// side-selected imprinter option (on: position kind 3 maps the post
// imprinter to the front and the pre imprinter to the back) and the
// long-page overscan allowance (off: scanner kind 15 refuses overscan and
// page-size detection with long pages) are cleared; the free tone end
// points are taken from the model (tone flag 0x800000; 0: the tone curve
// maps 0 to 0 and 255 to 255).
extern int32_t SideSelectedImprinterOption;
extern int32_t LongPageOverscanAllowance;
extern int32_t ToneEndpointsFree;

