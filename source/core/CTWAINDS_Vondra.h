// The data-source object: one per application identity. It owns what one
// application's connection needs (reference data, the bridge to scanctl,
// the scan engine, the trace log, the settings GUI object, the capability
// stores) and answers every triplet of that application.
#pragma once

#include "platform/twain/Twain.h"
#include "source/caps/StreamModel.h"
#include "source/core/AutoSenseMediumSnapshot.h"
#include "source/core/FrameValue.h"
#include "source/core/TwsourceApi.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class CTWAINContainer;
class CTwainTraceLog;
class CTWAIN_UI;
class CScanEngine;
class CRefdat;
class CScanctlBridge;
struct TransferSession;
struct _VD_IMAGEDATAVIP;
struct tagTW_EXT_STATUS;
struct tagTW_EXT_STATUS2;
struct tagTW_EXT_INTERNALERROR;
struct tagTW_EXT_HWSTATUS;
struct tagTW_EXT_HWSTATUS2;
struct tagTW_EXT_RESETCOUNT;
struct tagTW_EXT_EXISTINGSTATE;
struct tagTW_EXT_CONSUMABLECOUNTER;
struct _VD_ASSISTIMAGEIP;
class AssistScanThread;
struct AS_OUTPUTIMAGE;

// TWAIN states of a data-source object (the TWAIN state numbers).
enum DS_State : int32_t {
    DS_STATE_DSM_OPEN = 3,
    DS_STATE_OPEN = 4,
    DS_STATE_ENABLED = 5,
    DS_STATE_XFER_READY = 6,
    DS_STATE_TRANSFERRING = 7,
};

// Kind of the calling application: a TWAIN application or the ISIS connector.
enum DS_Type : int32_t {
    DS_TYPE_TWAIN = 0,
    DS_TYPE_ISIS = 1,
};

// Who performs a capability operation.
enum DAT_CAPABILITY_CALLMODE : int32_t {
    CALLMODE_APPLICATION = 0,
    CALLMODE_GUI = 1,
    CALLMODE_SOURCE = 2,
    CALLMODE_PROFILE = 3,
};

// Vendor DATs answered before an object exists, and their records.
inline constexpr TW_UINT16 DAT_EXT_SCANNERINFO_ID = 0x8004;
inline constexpr TW_UINT16 DAT_EXT_SCANNERINFOFILE_ID = 0xA001;

#pragma pack(push, 1)
struct tagTW_EXT_SCANNERINFO {
    TW_UINT16 ScannerID;
    TW_UINT16 HostID;
    TW_UINT16 UnitID;
    TW_UINT16 NumSameScanners;
};
struct tagTW_EXT_SCANNERINFOFILE {
    tagTW_EXT_SCANNERINFO Info;
    char FilePath[1];  // zero-terminated path of a scanner id file, of any length
};
#pragma pack(pop)
static_assert(sizeof(tagTW_EXT_SCANNERINFO) == 8);

// The notice the source sends to the capture application's window.
#pragma pack(push, 1)
struct CaptureAppNotice {
    uint32_t kind;        // 1
    uint32_t reserved0;   // 0
    uint32_t textLength;  // bytes of familyName, terminator included
    char familyName[50];
    uint8_t zero1[50];
    uint32_t one;         // 1
    uint32_t processId;
    uint8_t zero2[8];
    char text2[50];
    uint8_t zero3[462];
    uint32_t zero4;
    char text3[50];
    uint8_t zero5[462];
};
#pragma pack(pop)
static_assert(sizeof(CaptureAppNotice) == 1156);

class TWSOURCE_API CTWAINDS_Vondra {
public:
    explicit CTWAINDS_Vondra(TW_IDENTITY appIdentity);
    virtual ~CTWAINDS_Vondra();
    CTWAINDS_Vondra(const CTWAINDS_Vondra&) = default;
    CTWAINDS_Vondra& operator=(const CTWAINDS_Vondra&) = default;

    // Slots 1 and 2: the rules before and after a capability operation.
    // updatePreDependencies runs before a set or get of a container (0 lets
    // it go on); updatePostDependencies runs the rule of capId after a set,
    // constraint or reset (TWRC_* with the condition code set by the rule).
    virtual TW_INT16 updatePreDependencies(CTWAINContainer* container);
    virtual TW_INT16 updatePostDependencies(TW_UINT16 msg, TW_UINT16 capId, TW_CAPABILITY* cap, int callMode);

    // ---- lifecycle ----
    short Initialize();
    short openDS(TW_IDENTITY* appIdentity, TW_IDENTITY* srcIdentity);
    short closeDS(TW_IDENTITY* srcIdentity);
    short doubleOpenDsCheck(TW_IDENTITY* appIdentity);
    short kvrtwOpen(TW_IDENTITY* origin, void* data);
    short kvrtwClose(TW_IDENTITY* origin, void* data);
    short kvrtwSetScanInfo();
    TW_IDENTITY* getIdentity() { return &m_DvnIPIdentity; }
    TW_IDENTITY* getApp() { return &m_AppIdentity; }
    TW_IDENTITY* getCreatingIdentity() { return &m_CreatingIdentity; }
    DS_Type getDsType();
    int loadIJLModule();
    void loadErrMsgDll(void** module);
    bool loadCommonDll(void** module);
    void getLanguageID(uint32_t* languageId);
    bool isExpandResolutionMode() { return m_ExpandResolution; }
    bool isPixelScalingMode() { return m_PixelScale; }
    bool StopScanning() {
        m_CancelFlg = true;
        return true;
    }
    int modifyEepromData() { return 0; }
    // The cancel flag (also set by the progress window's Cancel on the GUI's
    // thread); true also stops a read in progress on the device
    // (CScanEngine::CancelDeviceRead), which may take a moment.
    void setCancelFlg(bool v);
    bool getCancelFlg() const { return m_CancelFlg; }
    int getErrorMsgMode() const { return m_ErrorMsgMode; }
    bool isErrorMsgModeExplicit() const { return m_ErrorMsgModeExplicit; }
    bool isScanctlOpen() const { return m_ScanctlOpen; }
    CScanctlBridge* getBridge() { return m_Bridge; }
    CScanEngine* getScanEngine() { return m_ScanEngine; }
    int getAppProtocolClass() const { return m_AppProtocolClass; }
    const char* getScannerMutexName() const { return m_ScannerMutexName; }

    // ---- dispatch and states ----
    TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* pData);
    DS_State getState() const { return m_State; }
    DS_State getCurrentState() const { return m_State; }
    void ChangeStatusToOpen() { m_State = DS_STATE_OPEN; }
    void ChangeStatusToEnabled() { m_State = DS_STATE_ENABLED; }
    void ChangeStatusToXferReady() { m_State = DS_STATE_XFER_READY; }

    short dat_capability(TW_UINT16 MSG, void* pData, int callMode);
    short dat_event(TW_UINT16 MSG, void* pData);
    short dat_identity(TW_IDENTITY* pOrigin, TW_UINT16 MSG, void* pData);
    short dat_pendingxfers(TW_UINT16 MSG, void* pData, int byApp);
    short dat_setupmemxfer(TW_UINT16 MSG, void* pData);
    short dat_setupfilexfer(TW_UINT16 MSG, void* pData);
    short dat_status(TW_UINT16 MSG, void* pData);
    short dat_userinterface(TW_UINT16 MSG, void* pData);
    short dat_xfergroup(TW_UINT16 MSG, void* pData);
    short dat_customdsdata(TW_UINT16 MSG, void* pData);
    short dat_filesystem(TW_UINT16 MSG, void* pData, int callMode);
    short dat_entrypoint(TW_UINT16 MSG, void* pData);
    short dat_inquiry(TW_UINT16 MSG, void* pData);
    short dat_ext_status(TW_UINT16 MSG, void* pData);
    short dat_ext_endorser(TW_UINT16 MSG, void* pData);
    short dat_ext_endorser32(TW_UINT16 MSG, void* pData);
    short dat_ext_hwstatus(TW_UINT16 MSG, void* pData);
    short dat_ext_hwstatus2(TW_UINT16 MSG, void* pData);
    short dat_ext_resetcount(TW_UINT16 MSG, void* pData);
    short dat_ext_inquiry2(TW_UINT16 MSG, void* pData);
    short dat_ext_diagnose(TW_UINT16 MSG, void* pData);
    short dat_ext_internalerror(TW_UINT16 MSG, void* pData);
    short dat_ext_status2(TW_UINT16 MSG, void* pData);
    short dat_ext_currentstatus(TW_UINT16 MSG, void* pData);
    short dat_ext_existingstate(TW_UINT16 MSG, void* pData);
    short dat_ext_consumablecounter(TW_UINT16 MSG, void* pData);
    short dat_imageinfo(TW_UINT16 MSG, void* pData);
    short dat_imagelayout(TW_UINT16 MSG, void* pData);
    short dat_imagememxfer(TW_UINT16 MSG, void* pData);
    short dat_imagenativexfer(TW_UINT16 MSG, void* pData);
    short dat_imagefilexfer(TW_UINT16 MSG, int byApp);
    short dat_extimageinfo(TW_UINT16 MSG, void* pData);

    // Workers the dispatcher routes to (transfer, layout, vendor DATs and
    // capabilities are built by their own modules).
    short getStatus(TW_STATUS* status);
    short setEntryPoint(TW_ENTRYPOINT* entry);
    short processEvent(TW_EVENT* event);
    short getXfer(TW_PENDINGXFERS* p);
    short resetXfer(TW_PENDINGXFERS* p);
    short endXfer(TW_PENDINGXFERS* p, int byApp);
    short stopFeeder(TW_PENDINGXFERS* p);
    short getMemoryXfer(TW_SETUPMEMXFER* p);
    short getFileXfer(TW_SETUPFILEXFER* p);
    short getDefaultFileXfer(TW_SETUPFILEXFER* p);
    short setFileXfer(TW_SETUPFILEXFER* p);
    short resetFileXfer(TW_SETUPFILEXFER* p);
    short disableDS(TW_USERINTERFACE* ui);
    short enableDS(TW_USERINTERFACE* ui);
    short enableDSOnly(TW_USERINTERFACE* ui);
    // A settings window the GUI did not show (its DisplayTWAINGUI result):
    // the application's units back, the box at the location, and the
    // failure with its condition code.
    short WindowRefused(int shown, int location);
    short getXferGroup(TW_UINT32* group);
    short GetCustomDSData(TW_CUSTOMDSDATA* data);
    short SetCustomDSData(TW_CUSTOMDSDATA* data);
    short changeDirectory(TW_FILESYSTEM* fs, int callMode);
    short getVendorData(TW_UINT16 DAT, TW_UINT16 MSG, void* pData);
    short getImageInfo(TW_IMAGEINFO* info);
    short getImageLayout(TW_IMAGELAYOUT* layout);
    short getDefaultImageLayout(TW_IMAGELAYOUT* layout);
    short setImageLayout(TW_IMAGELAYOUT* layout);
    short resetImageLayout(TW_IMAGELAYOUT* layout);
    TW_UINT16 getImageMemoryData(TW_IMAGEMEMXFER* xfer);
    TW_UINT16 getImageNativeData(TW_HANDLE* handle);
    TW_UINT16 saveImageFile(int byApp);
    short getExtimageInfo(TW_EXTIMAGEINFO* info);

    // ---- vendor DATs (source/core/VendorDats.cpp) ----
    // Each answers a TWRC with the calling thread's condition code stored on
    // failure: TWCC_SEQERROR outside states 4-7, TWCC_BADVALUE for a null
    // record, scanctl's code when scanctl refuses (its rc is passed on).
    short getInquiry(void* data);
    short getExtInquiry2(void* data);
    short getExtStatus(tagTW_EXT_STATUS* status);
    short getExtStatus2(tagTW_EXT_STATUS2* status);
    short getExtHwStatus(tagTW_EXT_HWSTATUS* status);
    short getExtHwStatus2(tagTW_EXT_HWSTATUS2* status);
    short getExtExistingstate(tagTW_EXT_EXISTINGSTATE* state);
    short getExtConsumablecounter(tagTW_EXT_CONSUMABLECOUNTER* counter);
    short setExtResetcount(tagTW_EXT_RESETCOUNT* reset);
    short getExtInternalerror(tagTW_EXT_INTERNALERROR* error);
    short getExtEndorser(void* record);
    short setExtEndorser(void* record);
    short getExtEndorser32(void* record);
    short setExtEndorser32(void* record);
    short getExtCurrentstatus(void* status);
    short getExtDiagnose(void* diagnose);
    // The endorser record <-> endorser capability services the endorser DATs use.
    TW_INT16 EndorserDatErrChk(TW_UINT16 dat, void* record);
    TW_INT16 EndorserDatToCaps(TW_UINT16 dat, void* record);
    TW_INT16 EndorserCapsToDat(TW_UINT16 dat, void* record);

    // ---- pre-scan adjustment (source/caps/PreScanAdjust.cpp) ----
    // Brings every capability into agreement before a scan, an assisted scan
    // or a preview (window: the source is enabled with its settings window).
    TW_INT16 adjustCapabilitySet(bool window);
    TW_INT16 adjustAutomaticsensemedium(bool window);
    // Fills the automatic-sense-medium snapshot; false when a value cannot be read.
    bool backupAutomaticsensemediumInfo(bool feeder);
    TW_INT16 adjustOverScan(bool window);
    TW_INT16 adjustCarriersheetClippingSize();
    TW_INT16 adjustTargetStream(bool checkCustomPaperFirst);
    // Derives the camera order from the enabled cameras (camera-order module).
    TW_INT16 adjustCameraOrder(bool unused);
    // Gives scanctl the resolution, paper size, long-page and frame settings of the scan.
    TW_INT16 setMaxResolutionAndPapersizeCapsToKvrtwain();
    TW_INT16 setResolutionToScanctl(float resolution);
    // ---- transfer and layout triplets (source/core/TransferTriplets.cpp, ImageLayout.cpp) ----
    // The transfer state kept between the image transfers of one session.
    TransferSession& xferSession();
    short getXferCount() const { return static_cast<short>(m_XferCount & 0xFFFF); }
    void setXferCount(int count) { m_XferCount = count; }
    void decXferCount() {
        if (m_XferCount != -1) --m_XferCount;
    }
    uint32_t getDocumentNumber() const { return m_DocumentNumber; }
    uint32_t getCountNo() const { return m_XferCounters[2]; }
    // All six layout numbers back to 1, as at open.
    void resetImagelayout();
    // The assisted-scan images as the assisted-scan server fetches them (no
    // state checks): set-up, file, image information, extended information
    // and pending transfers of the next assisted image.
    short internal_setupfilexfer(TW_SETUPFILEXFER* rec);
    short internal_imagefilexfer();
    short internal_imageinfo(TW_IMAGEINFO* info);
    short internal_extimageinfo(TW_EXTIMAGEINFO* ext);
    short internal_pendingxfers(TW_PENDINGXFERS* pending);


    // ---- device settings pushed to scanctl before a scan (source/core/SettingsPush*.cpp) ----
    // 0 online (also after a successful reconnection), 1 offline.
    int scanctlOnlineCheck();
    short getManualFeedMode();
    short getDoublefeedmodeFromEeprom(int& mode);
    short kvrtwChangeCacheMode(int scanMode);
    short setMsgMode();
    short setIndicatorsMode();
    short retentionCapValue();
    short setOutPutSize(int scanMode);
    short adjustXferCount(int continuation);
    short setJobControl();
    short setCarrierSheetAndMultiFeed(int scanMode);
    short setVerticalLineReduction();
    short setRecoverySendTo();
    short setSynchronusEjection();
    void setCropParam(int kind, int value);
    bool getFeedType();
    bool getAutoScanMode();
    int getAutodiscardblankpagesmode();
    bool getFeederLoaded();
    short getJobControlMode();

    // Capability table of one open (built at open, deleted at close).
    short InitializeCap();
    void destroyCap();
    bool backupUnitValue(int callMode, bool setInches);
    // The current one-value of a capability as 32 bits; false when it has no container.
    bool getCurrentCapValue(TW_UINT16 capId, int callMode, uint32_t* value);
    // Makes the profile id the current value of CAP_EXT_SETTINGFILES.
    bool setProfileIdCapability(uint32_t profileId);
    void ResetOffMode();

    // ---- stream and side model (source/caps/StreamModel.cpp) ----
    INDIVIDUAL_MODE getIndividualMode() const { return static_cast<INDIVIDUAL_MODE>(m_IndividualMode); }
    void setIndividualMode(INDIVIDUAL_MODE mode) { m_IndividualMode = mode; }
    SETTING_MODE getSettingMode() const { return static_cast<SETTING_MODE>(m_SettingMode); }
    bool setSettingMode(SETTING_MODE mode) {
        m_SettingMode = mode;
        return true;
    }
    FEEDMEDIA_TYPE getFeedmediaType() const { return static_cast<FEEDMEDIA_TYPE>(m_FeedmediaType); }
    void setFeedmediaType(FEEDMEDIA_TYPE type) { m_FeedmediaType = type; }
    int getMultiimagesettingInProfile() const { return m_MultiimagesettingInProfile; }
    void setMultiimagesettingInProfile(int value) { m_MultiimagesettingInProfile = value; }
    int getFrameMode() const { return static_cast<int>(m_FrameMode); }
    void setFrameMode(int mode) { m_FrameMode = static_cast<uint32_t>(mode); }
    // The addressed side (0 front, 1 back) by the individual and setting modes.
    int getCurrentSide() const;
    // Per-side mode fields of the addressed side.
    COLOR_MODE getColorMode() const;
    CAPSET_MODE getCapsetMode() const;
    MULTIIMAGE_MODE getMultiImageMode() const;
    CAMERAFIRSTENABLED_STATE getCameraFirstEnabledState() const;
    // Writes by the individual mode: 0 both sides, 1 front, 2 back, else nothing.
    void setColorMode(COLOR_MODE mode);
    void setCapsetMode(CAPSET_MODE mode);
    void setCameraFirstEnabledState(CAMERAFIRSTENABLED_STATE state);
    void setMultiImageMode(MULTIIMAGE_MODE mode);
    // The stream of the addressed side's current capability set and colour.
    TARGET_STREAM getCurrentStream() const;
    // Virtual stream number (1..3) of the current stream on the addressed side; 0 if none.
    TW_UINT16 getCurrentVStreamNo() const;
    // Makes a virtual stream id current and selects its pixel type; false
    // when ICAP_PIXELTYPE has no integer container or cannot take the value.
    bool setCurrentVStream(TW_UINT16 vstreamId);
    // Group of a capability id; 0 for an id without a container.
    CAP_GOURP getCapGroup(TW_UINT16 capId);
    // The stream a capability is looked up in now.
    TARGET_STREAM getTargetStream(TW_UINT16 capId);
    // The virtual stream ids a side (0 front, 1 back) will deliver.
    void getScanStreams(TW_UINT16 side, TW_UINT16* count, TW_UINT16* streams) const;
    // A free virtual stream id of the pixel type on a side; VSTREAM_NONE if none.
    TW_UINT16 getNotusedStream(int count, int side, TW_UINT16 pixel) const;
    // Decodes a virtual stream id.
    static void getCapsetPixeltype(TW_UINT16 vstreamId, CAPSET_MODE* capset, int* pixel);
    // Decodes a stream; 1 and 2 give only the side, 0 writes nothing.
    static void getSideCapsetPixeltype(TARGET_STREAM stream, int* side, CAPSET_MODE* capset, int* pixel);
    // Current resolutions of the current stream and the current value of a
    // units capability; TWRC_FAILURE with the condition code set otherwise.
    TW_INT16 getCurrentUnits(TW_UINT16 unitsCapId, int* units, float* xResolution, float* yResolution);
    // Removes one stream's map entry of a capability (the container stays).
    bool eraseResolutionCap(TW_UINT16 capId, TARGET_STREAM stream);
    bool isCarriersheetCapInstance(CTWAINContainer* container);
    bool isCarriersheetCap(CTWAINContainer* container) const;
    bool isKvrtwainPassThruCaps(CTWAINContainer* container) const;
    // Whether scanctl's CAP_SUPPORTEDCAPS, as it reported it at open, lists capId.
    bool isScanctlSupportedCap(TW_UINT16 capId) const;
    // Rebuilds ICAP_EXT_BACKGROUNDCOLORLIST from the model's background choice.
    bool createBackgroundcolorlist();
    // Save / restore the current frame of every stream around a preview.
    bool backupFramesForPreview();
    bool restoreFramesForPreview();
    // The container of a capability in a stream of the map a feed medium
    // selects; null (condition 13 when the id has no entry) otherwise.
    CTWAINContainer* findCapfromMultimap(TW_UINT16 capId, TARGET_STREAM stream, FEEDMEDIA_TYPE medium);
    // The largest Y resolution of the streams to be scanned.
    short getMaxResolution(float* out);
    // Puts back what automatic sense medium saved before a scan; true when
    // there was nothing to put back or it was put back.
    bool restoreAutomaticsensemediumInfo();

    // ---- preview services (source/core/PreviewServices.cpp) ----
    // The preview lock: held by the preview thread while one preview runs.
    void LockPreview();
    void UnlockPreview();
    // True while another thread holds the preview lock.
    bool IsPreviewing();
    // save: keeps the current ICAP_EXT_SPLITIMAGE in the engine (0 when
    // missing) for the device settings while the preview changes it; restore
    // forgets it again.
    void saveCapVarueForPreview(bool save);
    // The linear scan of a preview into the two raw files; false with the
    // condition code left by the engine.
    bool ScanLinearImageForPreview(char files[][260], TW_IMAGEINFO infos[2], TW_EXTIMAGEINFO* exts[2],
                                   uint32_t rows[2], bool* readFailed, float resolution);
    // Runs the pipeline over the raw file of a preview in file mode (the
    // finished image waits in the output queue); ext is handed to the queue
    // (the caller gives a copy). False when the run could not be made.
    bool PrepareForGettingPreviewImage(char files[][260], TW_IMAGEINFO infos[2], TW_EXTIMAGEINFO* exts[2],
                                       uint32_t rows[2]);

    // ---- capability lookup and DAT_CAPABILITY (source/caps/CapabilityLookup.cpp,
    //      source/caps/CapabilityMessageHandler.cpp) ----
    // The container that serves capId for the current stream and feed medium;
    // a pass-through container is refreshed from scanctl unless localOnly.
    // Null with the condition code set.
    CTWAINContainer* findCapability(TW_UINT16 capId, bool localOnly, int callMode);
    // The container of a stream kept for a capability that does not apply to
    // the stream's pixel type; null otherwise (no condition code).
    CTWAINContainer* findUnsupportedCapfromMultimap(TW_UINT16 capId, TARGET_STREAM stream, FEEDMEDIA_TYPE medium);
    // MSG_QUERYSUPPORT: a TW_ONEVALUE of the TWQC mask for the state and protocol.
    TW_INT16 handleMsgQuerySupport(TW_CAPABILITY* cap);
    // Checks run before every container operation; TWRC_FAILURE with the code set.
    TW_INT16 handlecapPreCheck(TW_UINT16 msg, CTWAINContainer* container, int callMode);
    // ICAP_FRAMES / ICAP_EXT_FRAMES_INDUNIT answers in the current units.
    TW_INT16 getFrameContainer(TW_UINT16 msg, TW_CAPABILITY* cap, int callMode);
    // The settings GUI's MSG_GET returning the full container.
    TW_INT16 GetCapContainer(TW_CAPABILITY* cap);
    // An application's resolution value in its units -> dots per inch.
    TW_FIX32 convertResolution(TW_UINT16 conType, TW_UINT16 units, const TW_FIX32& value);
    // One DAT_CAPABILITY message on one container.
    TW_INT16 handleCapabilityMessage(TW_UINT16 msg, CTWAINContainer* container, TW_CAPABILITY* cap, int callMode);
    // Pass-through calls to scanctl; cc receives scanctl's condition code.
    TW_INT16 KvrtwainGetCap(TW_UINT16 capId, TW_CAPABILITY* cap, short& cc);
    TW_INT16 KvrtwainGetDefaultCap(TW_CAPABILITY* cap, short& cc);
    TW_INT16 KvrtwainSetCap(TW_CAPABILITY* cap, short& cc);
    TW_INT16 KvrtwainResetCap(TW_CAPABILITY* cap, short& cc);
    // MSG_RESETALL: every capability back to its default (state 4 only).
    TW_INT16 resetAllCapabilities(int callMode);
    // Hooks of the validation and dependency modules that the handler calls.
    TW_INT16 validateCapabilitySet(TW_UINT16 capId, TW_UINT16 conType, void* data, int callMode);
    bool validateCameraEnabledCore(int enable, int callMode, bool firstEnable);
    bool setDeviceMaxToCUNSTOMSIZE(bool force);
    bool updateFrames();
    TW_INT16 updatePostOuterrormsg(bool explicitSet);
    bool updateExpandresolution(bool expand);
    TW_FIX32 FloatToFIX32_Scaling(float value, int units, int callMode);
    bool isPixelOverflow(float value, int units, int callMode);

    // ==== validation (source/caps/Validation.cpp, SizeValidation.cpp) ====
    // Each answers a TWRC_*; a refusal stores the calling thread's condition code.
    TW_INT16 validateCustomDropoutColor(TW_UINT16 conType, void* data);
    TW_INT16 validateOverUnderCrop(TW_UINT16 capId, TW_UINT16 conType, void* data);
    TW_INT16 validateBinMode(TW_UINT16 conType, void* data);
    TW_INT16 validateStvqVariance(TW_UINT16 conType, void* data);
    TW_INT16 validateCustGamma(TW_UINT16 conType, void* data);
    TW_INT16 validateCustHalftone(TW_UINT16 conType, void* data);
    TW_INT16 validateCustHalftoneSize(TW_UINT16 conType, void* data);
    TW_INT16 validatePatchCodeSearchPriorities(TW_UINT16 conType, void* data);
    TW_INT16 validatePatchCodeSearchPrioritiesForJobcontrol(TW_UINT16 conType, void* data);
    TW_INT16 validateOperationPanelEnabled(TW_UINT16 conType, void* data);
    TW_INT16 validateCutrotationorder(TW_UINT16 conType, void* data);
    TW_INT16 validateDistinguishbleedthrough(TW_UINT16 conType, void* data);
    TW_INT16 validateFramemode(TW_UINT16 conType, void* data);
    TW_INT16 validateMultiFeedErrMode(TW_UINT16 conType, void* data);
    TW_INT16 validateSplitImage(TW_UINT16 conType, void* data);
    TW_INT16 validateHighQualityPrint(TW_UINT16 conType, void* data);
    TW_INT16 validateCacheMode(TW_UINT16 conType, void* data);
    TW_INT16 validateClearBuffers(TW_UINT16 conType, void* data);
    TW_INT16 validateHwCompression(TW_UINT16 conType, void* data);
    TW_INT16 validateOffMode(TW_UINT16 conType, void* data);
    TW_INT16 validateLengthDetection(TW_UINT16 conType, void* data);
    TW_INT16 validateFeederOrder(TW_UINT16 conType, void* data);
    TW_INT16 validateRqmx(TW_UINT16 conType, void* data);
    TW_INT16 validateCropPriority(TW_UINT16 conType, void* data);
    TW_INT16 validateCameraSide(TW_UINT16 conType, void* data);
    TW_INT16 validateExpandresolution(TW_UINT16 conType, void* data);
    TW_INT16 validatePixelscalemode(TW_UINT16 conType, void* data);
    TW_INT16 validateFeedsideOrder(TW_UINT16 conType, void* data);
    TW_INT16 validateLongpage(TW_UINT16 conType, void* data);
    TW_INT16 validateBackgroundcolor(TW_UINT16 conType, void* data);
    TW_INT16 validateCustGammaFile(TW_UINT16 conType, void* data);
    TW_INT16 validateCustHalftoneFile(TW_UINT16 conType, void* data);
    TW_INT16 validatePixeltype(TW_UINT16 conType, void* data);
    TW_INT16 validateHighlightShadow(TW_UINT16 capId, TW_UINT16 conType, void* data);
    TW_INT16 validateEndorseFont(TW_UINT16 capId, TW_UINT16 conType, void* data);
    TW_INT16 validateOrientation(TW_UINT16 conType, void* data);
    TW_INT16 validateVirtualduplexselected(TW_UINT16 capId, TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateBarCodeSearchPriorities(TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateCarrierSheet(TW_UINT16 capId, TW_UINT16 conType, void* data);
    TW_INT16 validateJpegPixeltype(TW_UINT16 conType, void* data);
    TW_INT16 validateNoisefilterSensitivity(TW_UINT16 conType, void* data);
    TW_INT16 validateFilter(TW_UINT16 conType, void* data);
    TW_INT16 validateAutomaticcolorPixeltype(TW_UINT16 capId, TW_UINT16 conType, void* data);
    TW_INT16 validateDefaultSupportedSize(TW_UINT16 conType, void* data);
    TW_INT16 validateBinEmphasis(TW_UINT16 conType, void* data);
    // Sizes, resolutions and cameras: converted to 1/1200 inch and mostly stored here.
    TW_INT16 validateResolution(TW_UINT16 conType, void* data);
    TW_INT16 PreSetResolution(TW_UINT16 conType, void* data);
    TW_INT16 validateFdRsPsCaps(TW_UINT16 capId, TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateLongPageSizes(TW_UINT16 capId, TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateDigitalEndorserOffset(TW_UINT16 capId, TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateFrames(TW_UINT16 capId, TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateCarriersheetClippingSize(TW_UINT16 capId, TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateTrimSize(TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateSupportedSizes(TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateMultifeedModechangeSize(TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateAutomaticcolorbylengthSize(TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validatePageEdgeFiller(TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validateCameraEnabled(TW_UINT16 conType, void* data, int callMode);
    TW_INT16 validatePrinterVerticalOffset(TW_UINT16 conType, void* data, bool store, int callMode);
    // Whether the settings window may offer value for capId now (resolution
    // FLT_MIN: none given); the second form asks for a resolution.
    bool isSettableCapValue(TW_UINT16 capId, TW_UINT32 value, float resolution);
    bool isSettableCapValue(TW_UINT16 capId, float resolution);

    // ==== units and settable ranges (source/caps/SettableRanges.cpp) ====
    float FIX32ToFloat_Scaling(const TW_FIX32& value, int units, int callMode);
    float convertReverseResolution(float resolution);
    TW_INT16 getLanguage(TW_UINT16* language);
    bool restoreUnitValue(int callMode);
    TW_INT16 getUnitAndMaxResolution(TW_UINT16 unitCapId, int* units, float* maxResolution);
    bool getScannerMaximumSize(uint32_t* width, uint32_t* length, bool assumeFeeder);
    bool getCurrentSettableFrameSize(float* width, float* height, bool assumeFeeder, bool adjust, bool overUnder);
    bool getCurrentSettableBarcodeAreaSize(float* width, float* height);
    bool getMultifeedModechangeSizeRange(uint32_t* minimum, uint32_t* maximum);
    bool getAutomaticcolorbylengthSizeRange(uint32_t* minimum, uint32_t* maximum);
    bool getPrinterVerticalOffsetMax(uint32_t* maximum);
    bool getDigitalEndorserOffsetMax(uint32_t* xMaximum, uint32_t* yMaximum);

    // ==== dependency rules (source/caps/DependencyRules.cpp, SizeRules.cpp,
    //      FeederCameraRules.cpp, ColorRules.cpp) ====
    TW_INT16 updatePostPaperwidthlength(TW_UINT16 capId, int callMode, bool updateOthers);
    TW_INT16 updatePostLongpagewidthlength(TW_UINT16 capId, int callMode);
    TW_INT16 updatePostSupportedsizes(int callMode);
    TW_INT16 updatePostFramemode();
    TW_INT16 updatePostResolutionScalingUnit(TW_UINT16 msg, TW_UINT16 capId, TW_CAPABILITY* cap, int callMode);
    bool updateSupportedsizes();
    bool updateBarcodearea();
    bool updateMultifeedModechangeSize();
    bool updateAutomaticcolorbylengthSize();
    TW_INT16 updatePostFeederDuplex(TW_UINT16 capId, int callMode);
    TW_INT16 updatePostCameraside(int callMode);
    TW_INT16 updatePostIndividualsetting(int callMode);
    TW_INT16 updatePostCameraenabled(int callMode);
    TW_INT16 updatePostMultiimagesetting(int callMode);
    bool updateMultiimageSetting(TW_UINT16 setting, int callMode);
    bool updateCameraForMultiimageSetting(TW_UINT16 setting, bool keepCameras);
    bool moveToSingleimage();
    TW_INT16 updatePostPixeltype(TW_CAPABILITY* cap, int callMode);
    TW_INT16 updatePostAutomaticcolorenabled(int callMode);
    bool updateAutomaticColorMode(bool fromEnabledRule, int callMode);
    TW_INT16 updatePostAutomaticcolorbylengthEnabled(int callMode);
    TW_INT16 updatePostAutomaticsensemedium(int callMode);
    // Carrier sheet, scan mode and cropping priority (source/caps/CarrierSheetRules.cpp).
    TW_INT16 updatePostLanguage();
    TW_INT16 updatePostCarriersheet();
    TW_INT16 updatePostCarriersheetType(int callMode);
    TW_INT16 updatePostCarriersheetMedia();
    TW_INT16 updatePostCarriersheetList(TW_UINT16 capId, int callMode);
    TW_INT16 updatePostCarriersheetClippingSize(int callMode);
    TW_INT16 updatePostCarriersheetExclusion(TW_UINT16 capId);
    TW_INT16 updatePostScanmode();
    TW_INT16 updatePostCroppingPriority();
    TW_INT16 updatePostCroppriority();
    TW_INT16 beginCarrierSheetCascade();
    TW_INT16 endCarrierSheetCascade();
    TW_INT16 updateCarrierSheetSizes(int callMode, TW_INT16 result);
    // Page-edge functions, length detection and over/under crop (source/caps/EdgeRules.cpp).
    TW_INT16 updatePostEdgeFunctions(TW_UINT16 capId, int callMode);
    TW_INT16 updatePostLengthdetection();
    TW_INT16 updatePostExtOverscan();
    TW_INT16 updatePostOverUnderCrop(TW_UINT16 capId);
    // Imprinter, digital endorser and the endorser record (source/caps/EndorserRules.cpp).
    // The record is a tagTW_EXT_ENDORSER for DAT_EXT_ENDORSER and a
    // tagTW_EXT_ENDORSER32 for any other DAT id.
    TW_INT16 updatePostPrinter(TW_UINT16 capId);
    TW_INT16 setEndorserCapsByDatToKvrtwain();
    TW_INT16 adjustInternalEndorser();
    TW_INT16 EndorserConvertUnit(TW_UINT16 dat, void* record);
    // Camera order and stream exchange (source/caps/CameraOrder.cpp).
    TW_INT16 adjustCameraOrderForGUI(bool useCameraOrder);
    bool exchangePStream(TW_UINT16 first, TW_UINT16 second, int side, bool useCameraOrder);
    bool exchangeVStream(TW_UINT16 first, TW_UINT16 second);
    // Services of the camera, pre-scan and other rule modules the rules call.
    bool setFalseAllCamera(int side);
    bool setFalseAllCameraCore(int side, bool feeder);
    bool setTrueBasicOneCamera();
    bool setValueOneCamera(int capset, int side, int colorMode, bool on);
    bool setValueOneCameraCore(int capset, int side, int colorMode, bool on, bool feeder);
    bool copyCameraFromOneSideToAnotherSide(int fromSide);
    bool copyCapsFromOneSideToAnotherSide(int fromSide);
    bool copyCapsFromCurrentStreamToOtherStreams();
    bool SetCustomResolutionDesignatedState(bool designated);
    TW_INT16 adjustFrames();
    TW_INT16 adjustFdRsPsCaps();
    TW_INT16 adjustBarcodearea();
    TW_INT16 adjustPrinterverticaloffset();
    TW_INT16 adjustPageedgefillersize();
    TW_INT16 adjustDigitalendorseroffset();
    bool setFeedType(bool feeder, bool applyRules);
    // ---- end of capability lookup and DAT_CAPABILITY ----

    // ==== multi-stream set and reset (source/caps/MultiStream.cpp) ====
    // A value set or reset on one container reaches the other side (per-side
    // capabilities) or the other streams (per-stream capabilities) as the
    // individual, setting, multi-image and feed-medium modes say.
    // MSG_SET of cap on container and the containers that share it: a TWRC_*;
    // conditionCode holds the failing set's code (1 for a missing counterpart).
    TW_UINT16 MultiStreamCapSet(CTWAINContainer* container, TW_CAPABILITY* cap, short& conditionCode, int callMode);
    // Reset of container and the containers that share it; false with condition 1
    // (or scanctl's code) on failure. cap may be null (then no pass-through reset).
    bool MultiStreamCapReset(CTWAINContainer* container, TW_CAPABILITY* cap, int callMode);
    bool MultiStreamCapResetCore(CTWAINContainer* container, TW_CAPABILITY* cap, int callMode, bool feederEnabled);
    // MSG_RESETALL of one id: every container of it in both maps (or scanctl's
    // reset for a pass-through id); false with a condition code on failure.
    bool AllStreamCapReset(CTWAINContainer* container);
    // Current-value setters used by the source itself: false (no condition code)
    // when a container is of another kind or a counterpart is missing.
    bool MultiStreamIntCapSetCurrent(CTWAINContainer* container, unsigned long value, int callMode);
    bool MultiStreamIntCapSetCurrentCore(CTWAINContainer* container, unsigned long value, int callMode,
                                         bool feederEnabled);
    bool MultiStreamFloatCapSetCurrent(CTWAINContainer* container, float value);
    bool MultiStreamStringCapSetCurrent(CTWAINContainer* container, const char* value);
    // A frame set by the source on a frame container and the streams sharing it.
    bool MultiStreamFrameCapSet(CTWAINContainer* container, float left, float top, float right, float bottom);
    // Gives every stream's ICAP_FRAMES the current units and resolutions; false
    // when one is missing.
    bool MultiStreamFrameCapSetCurrentUnits();
    // The same on the containers of one side (0 front, 1 back) that do not serve
    // their stream's pixel type; medium 1 normal map, 2 carrier map, 0 as now.
    TW_UINT16 MultiStreamUnsupportedCapSet(CTWAINContainer* container, TW_CAPABILITY* cap, short& conditionCode,
                                           int side, FEEDMEDIA_TYPE medium, int callMode);
    bool MultiStreamUnsupportedCapReset(CTWAINContainer* container, int side, FEEDMEDIA_TYPE medium);
    bool MultiStreamIntUnsupportedCapSetCurrent(CTWAINContainer* container, unsigned long value, int side,
                                                FEEDMEDIA_TYPE medium);
    bool MultiStreamFloatUnsupportedCapSetCurrent(CTWAINContainer* container, float value, int side,
                                                  FEEDMEDIA_TYPE medium);
    bool MultiStreamStringUnsupportedCapSetCurrent(CTWAINContainer* container, const char* value, int side,
                                                   FEEDMEDIA_TYPE medium);

    // ==== driver switches, GUI configuration (source/caps/DriverSwitches.cpp), pattern files (PatternFiles.cpp) ====
    // Keys of vdwReadThreadParam.ini beside the module; the default when absent.
    int getIntValueFromProfile(const char* section, const char* key, int defaultValue);
    uint32_t getStringValueFromProfile(const char* section, const char* key, const char* defaultText, char* buffer,
                                       uint32_t size);
    bool isUseCapDefaultValueOfOldDriver();
    bool isSetInchToAllUnitCapabilities();
    bool isUseUnitAtOpenDS_AtShowUI();
    bool IsUseConventionalSupportedsizes();
    bool IsResetFrameAtFeederChanged();
    bool IsChangeZoneCropMode();
    int getImagelayoutMode();
    int getMoveToSingleimageMode();
    // Whether ICAP_PHYSICALWIDTH/HEIGHT follow the feed type for this application.
    bool IsChangePhysicalsizeByFeedtype(const char* productFamily, const char* productName);
    // Pushes the eight initial values to scanctl (results ignored).
    void InitialSetKvrtwain();
    // The default cache mode scanctl offers (2, 4, or 0 without an answer);
    // TWRC_FAILURE with TWCC_BUMMER when its answer cannot be read.
    TW_UINT16 getDefaultCachemode(TW_UINT16& mode);
    // Nonzero for the US variant (0 when onxDCmn is missing).
    int IsUSA();
    // Fills CAP_LANGUAGE from onxDCmn; TWRC_FAILURE with a condition code otherwise.
    TW_UINT16 createLanguageContainer(class CTWAINContainerInt* container);
    // Message number of capability errors raised by the settings GUI: 1.
    TW_UINT16 getCapErrMsgNo();
    // Next unsigned decimal number at cursor (non-digits skipped); 0 at the end.
    static int nextNumber(const char*& cursor, const char* end, uint32_t& value);
    // Reads a gamma or halftone pattern file (TWAIN or ISIS form) into data
    // (at most limit bytes); 1 when read, 0 otherwise.
    int loadPatternFile(const char* path, TW_UINT16* first, TW_UINT16* second, uint8_t* data, TW_UINT16 limit);
    int loadPatternFileForISIS(const char* path, TW_UINT16* first, TW_UINT16* second, uint8_t* data,
                               TW_UINT16 limit);
    // Applies section "Config" of twsourceGui.ini to the capabilities; always 0.
    int setConfigSetting();

private:
    // MSG_SET of one integer on an internal capability through dat_capability.
    TW_UINT16 SetInternalCapValueInt(TW_UINT16 internalId, int value);

public:
    // ==== end of multi-stream and driver-switch block ====

    // ==== capability table construction (source/caps/CapabilityTable.cpp,
    //      CapabilityRows*.cpp, InternalCapabilities.cpp) ====
    // Builds the resolution containers of the eighteen image streams (range and
    // enumeration variants, custom resolution, the GUI resolution list) from
    // scanctl's ICAP_XRESOLUTION; TWRC_FAILURE with the condition code set.
    short InitializeResolutionCaps();
    // Fills ICAP_SUPPORTEDSIZES (source/caps/SettableRanges.cpp).
    short createSupportedsizesContainer(class CTWAINContainerInt* target);
    // Refreshes every pass-through capability from scanctl before a scan and
    // at open (source/caps/PreScanAdjust.cpp). False on a failure.
    bool GetCapsFromScanctlPreScan();
    // ==== end of capability table construction ====

    // ---- queued error records (source/engine/QueuedErrors.cpp) ----
    // 0 when the record is an image (or the end mark) to transfer; otherwise
    // the return code for the application, after the error message, the
    // condition code, the close request and the release of the record's
    // pixels. A status that maps to "transfer" but carries no image gives
    // TWRC_CANCEL.
    TW_UINT16 checkQueueErrCode(_VD_IMAGEDATAVIP* record);
    // The same for an assisted-scan record, without messages.
    TW_UINT16 checkQueueErrCodeForAssistImage(_VD_ASSISTIMAGEIP* record);
    // The mapping of a failed scanctl transfer (class 100) from the engine's
    // device status; messageId is never written.
    void checkQueueErrCodeKvrtwainOpration(const uint32_t* code, TW_UINT16* returnCode, TW_UINT16* conditionCode,
                                           uint32_t* messageId);

    // ---- scan, preview and assisted-scan entry points, camera selection
    //      (source/core/ScanEntryPoints.cpp) ----
    // Scan starts of the settings window: the capabilities brought into
    // agreement, then the engine's ordinary (or assisted) scan; false when the
    // engine could not start (its condition code set).
    bool StartScanning();
    bool StartAssisting();
    void SetAssistStep(TW_UINT16 capId, TW_INT16 value);
    void EndAssistGUI();
    void* GetCurrentParentWnd();
    bool Connect(AssistScanThread* thread);
    // Images of the assisted scan made from files, queued for the transfer:
    // the original (kind 1) and an assisted variant (kind 3) after the
    // pipeline parameters of the request, an accepted page (kind 2, the two
    // values passed through) and the last page after an error (kind 0).
    // pageValues are the engine's three page values. False when a step
    // failed (the engine clears its queues).
    bool PrepareForGettingOriginalImageFromFile(const AS_OUTPUTIMAGE* out, char files[][260], TW_IMAGEINFO infos[2],
                                                TW_EXTIMAGEINFO* exts[2], const uint32_t pageValues[3]);
    bool PrepareForGettingAssistImageFromFile(const AS_OUTPUTIMAGE* out, char files[][260], TW_IMAGEINFO infos[2],
                                              TW_EXTIMAGEINFO* exts[2], const uint32_t pageValues[3]);
    bool PrepareForSavingAssistImageFromFile(char files[][260], const TW_PENDINGXFERS* pending, TW_IMAGEINFO infos[2],
                                             TW_EXTIMAGEINFO* exts[2], const uint32_t pageValues[3], int value1,
                                             int value2);
    bool AddLastPageForAssistErrror(char files[][260], TW_IMAGEINFO infos[2], TW_EXTIMAGEINFO* exts[2],
                                    const uint32_t pageValues[3]);
    // The progress dialog of a scan without the settings window.
    void displayIndicator();
    void destroyIndicator();
    void countUpIndicator(_VD_IMAGEDATAVIP* page);
    // Brings the progress dialog forward; the assisted-scan window is
    // brought forward when its handle is known, else once it reports it.
    void activateIndicator();
    // Whether the application runs in the brevik mode (by its product name).
    bool IsBrevikMode();
    int getRqmxCheck();
    // The three steps of a camera selection: 0 (or TWRC_SUCCESS) when the
    // step passes; a refusal stores the condition code.
    short IsInputName(TW_FILESYSTEM* fs);
    short checkPixelTypeEnabled(TW_FILESYSTEM* fs);
    short targetSurfaceSetting(TW_FILESYSTEM* fs);

    // ---- notifications to the application ----
    bool DoXferReadyEvent();
    bool DoCloseDSRequestEvent();
    bool DoCloseDSOkEvent();

    // ---- condition codes, error messages, cyclic log ----
    // (the map and its lock live with the condition-code module; these forward)
    static void setConditionCode(short code);
    static short getConditionCode();
    static void deleteThreadConditionCode();
    static void LockConditionCode(bool unused);
    static void UnLockConditionCode();
    int displayErrMsg(int errClass, int code, int location, uint32_t messageId);
    int displayPaperSizeErr();

    // ---- process-wide data read by the settings GUI ----
    static TW_IDENTITY m_DvnIPIdentity;
    static TW_IDENTITY m_VdIdentity;
    static TW_UINT16 m_ScannerID;
    static TW_UINT16 m_NumSameScanners;
    static char m_ProductID[16];
    static std::map<uint32_t, uint16_t>& m_ThreadConditionCode;

    // ---- members (order kept: the settings GUI reads some of them) ----
    bool m_AssistActive;
    // Atomic: the scan thread reads it (a capability refresh's rule by
    // state) while the application's calls change it.
    std::atomic<DS_State> m_State;
    static_assert(sizeof(std::atomic<DS_State>) == sizeof(DS_State));
    int32_t m_XferCount;
    CTwainTraceLog* m_TraceLog;
    TW_IDENTITY m_CreatingIdentity;
    int32_t m_AppProtocolClass;
    CTWAIN_UI* m_UI;
    char m_ScannerMutexName[256];
    char m_ScannerIdText[256];
    void* m_ScannerMutex;
    char m_PersonalMutexName[256];
    void* m_PersonalMutex;
    std::atomic<bool> m_CancelFlg;
    bool m_CarrierSheetRuleBusy;
    bool m_PageXferActive;
    bool m_PlaceholderXfer;
    char m_FileName[256];
    char m_DefaultFileName[256];
    char m_AssistFileName[256];
    TW_UINT16 m_FileFormat;
    TW_UINT16 m_DefaultFileFormat;
    TW_UINT16 m_XferFileFormat;
    uint32_t m_MemXferProgress[7];
    TW_IMAGEINFO m_PageImageInfo;
    uint32_t m_XferCounters[4];  // [2] is m_CountNo
    std::recursive_mutex* m_PreviewLock;
    void* m_JpegModule;
    TW_IDENTITY m_AppIdentity;
    uint32_t m_DefaultDocumentNumber;
    uint32_t m_DefaultPageNumber;
    uint32_t m_DefaultFrameNumber;
    uint32_t m_DocumentNumber;
    uint32_t m_PageNumber;
    uint32_t m_FrameNumber;
    CScanEngine* m_ScanEngine;
    CRefdat* m_Refdat;
    CScanctlBridge* m_Bridge;
    TW_UINT16 m_ShowUI;
    void* m_hParent;
    void* m_hCancelDlg;
    // Set by the assisted scan's thread, read by the transfer's.
    std::atomic<void*> m_hAssistWnd;
    // The value the assisted-scan window sent beside its handle.
    uint32_t m_AssistWndValue;
    std::atomic<bool> m_ActivatePending;
    bool m_Indicators;
    bool m_ManualFeed;
    bool m_ScanctlOpen;
    bool m_ErrorMsgModeExplicit;
    bool m_CacheModeExplicit;
    bool m_SizeDetection;
    bool m_CropPriorityRestore;
    // The device read goes on through a cancel or a closed assisted-scan
    // window until the batch's pages are read.
    bool m_KeepReading;
    // The JPEG frame header of a page read from the device takes the frame
    // size the device reports beside it (extended information 0x8004/0x8005).
    bool m_JpegFrameFix;
    bool m_MultifeedErrorModeExplicit;
    bool m_OffModeExplicit;
    bool m_UiOpening;
    int32_t m_ErrorMsgMode;
    bool m_OwnsErrorMsgEnv;
    int32_t m_SettingMode;
    int32_t m_IndividualMode;
    int32_t m_CapsetMode[2];
    int32_t m_ColorMode[2];
    int32_t m_FeedmediaType;
    bool m_ExpandResolution;
    bool m_PixelScale;
    uint32_t m_FrameMode;
    int32_t m_MultiimagesettingInProfile;
    int32_t m_MultiImageMode[2];
    uint8_t m_CameraEnabled[18];
    TW_UINT16 m_CameraOrderCount[2];
    TW_UINT16 m_CameraOrder[2][3];
    TW_UINT16 m_UsedVStream[2][3];
    TW_UINT16 m_VStream[2][3];
    TW_UINT16 m_ColorByLengthStreams[2][2];
    TW_UINT16 m_ScanPixelTypeCount[2];
    TW_UINT16 m_ScanPixelTypes[2][3];
    AutoSenseMediumSnapshot m_AutoSenseSnapshot;
    int32_t m_CameraFirstEnabledState[2];
    bool m_SkipLongPageRule;
    float m_MaxXResolution;
    float m_MinXResolution;
    bool m_ResetFrameAtFeederChanged;
    TW_UINT16 m_UnitBackup[2][12];
    int32_t m_ImageLayoutMode;
    bool m_ChangeZoneCropMode;
    bool m_CustomSizeRequested;
    bool m_PaperSizeSetByApp;
    std::multimap<TW_UINT16, CTWAINContainer*> m_CapMap;
    std::multimap<TW_UINT16, CTWAINContainer*> m_CarriersheetCapMap;
    CTWAINContainer* m_DeviceSupportedCaps;
    CTWAINContainer* m_DeviceSupportedSizes;
    std::map<TW_UINT16, CTWAINContainer*> m_InternalCapMap;
    FrameValue m_PreviewFrameBackup[18];
    TW_INT16 m_VRefNum = -1;  // volume reference of the file-transfer setup (0xFFFF: none)
    std::shared_ptr<TransferSession> m_XferSession;  // made at the first transfer call

private:
    short refuse(TW_UINT16 conditionCode);
    short unsupportedMsg(int code, int location);
};

