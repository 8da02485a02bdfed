// The settings GUI library twsourcegui as the data source sees it: the
// abstract GUI object that one data-source object drives through its
// virtual operations (in the slot order below), the capability helpers with
// which the GUI changes the source's settings, and the library's exports.
#pragma once

#include <cstdint>
#include <string>

#define TWSOURCEGUI_API __attribute__((visibility("default")))

class CTWAINDS_Vondra;
class AssistScanThread;
struct TW_EVENT;
struct TW_USERINTERFACE;
struct TW_FRAME;
struct TW_FIX32;
struct TW_IDENTITY;

// Answer of the scan-mode dialog.
enum SELECT_SCAN_MODE : int32_t {
    SELECT_SCAN_NORMAL = 0,
    SELECT_SCAN_ASSISTED = 1,
    SELECT_SCAN_CANCEL = 2,
};

// The result of DisplayTWAINGUI when a window was asked for and no display
// can show one (any non-zero result fails the enable).
constexpr int16_t DISPLAY_TWAINGUI_NO_DISPLAY = 2;

// What the source was enabled for.
enum enum_DsOperationMode : int32_t {
    DS_OPERATION_NORMAL = 0,
    DS_OPERATION_SETUPONLY = 1,
};

// The GUI object of one data-source object. It has no virtual destructor:
// only DestroyUI, which knows the concrete class, destroys it.
class TWSOURCEGUI_API CTWAIN_UI {
public:
    // Also makes sure the sample-profile folder exists in the common
    // application-data folder.
    explicit CTWAIN_UI(CTWAINDS_Vondra* source);
    ~CTWAIN_UI() = default;
    CTWAIN_UI(const CTWAIN_UI&) = delete;
    CTWAIN_UI& operator=(const CTWAIN_UI&) = delete;

    // [0] Keeps the request and the flags; scanning when no window is asked
    // for (ShowUI 0). 0 on success; any other result fails the enable.
    virtual int16_t DisplayTWAINGUI(TW_USERINTERFACE request, bool setupOnly, bool indicators, int32_t environment);
    virtual void DestroyTWAINGUI();  // [1] forgets the request and scanning
    virtual void UpdateProgress(bool, uint8_t, uint32_t, std::string text);  // [2] does nothing
    virtual void Scan();                         // [3] starts a scan and tells the application
    virtual void Cancel();                       // [4] stops a scan, asks to close the source
    virtual void SaveA();                        // [5] tells the application the settings are confirmed
    virtual bool processEvent(TW_EVENT* event);  // [6] false: the event is not the GUI's
    virtual void CancelScan() = 0;               // [7] the batch ended: close the progress dialog
    virtual void* ShowCancelDialog() = 0;        // [8] opens the progress dialog, its handle
    virtual void HideCancelDialog() = 0;         // [9]
    virtual void ActivateCancelDialog() = 0;     // [10] brings the progress dialog forward
    virtual SELECT_SCAN_MODE ExecScanModeDialog() = 0;  // [11]
    virtual void SetPageNo(int32_t page) = 0;           // [12]
    virtual void OpenAssistedScan() = 0;                // [13]
    virtual void CloseAssistedScan() = 0;               // [14]
    virtual bool ExecCustomMessageBox() = 0;            // [15] true: go on reading
    virtual void* GetCurrentHandle() = 0;               // [16] the window owning the source's windows
    virtual bool Connect(AssistScanThread* thread) = 0;  // [17]

    // MSG_SET of one value or array on the source, as the GUI sends it:
    // true when the source took the value (also when it adjusted it). The
    // calling thread's condition code is 0 afterwards either way.
    bool SetCapValueInt(uint16_t cap, int32_t value);
    bool SetCapValueFloat(uint16_t cap, float value);
    bool SetCapValueFrame(uint16_t cap, TW_FRAME frame);
    bool SetCapValueSTR32(uint16_t cap, const char* text);   // at most 33 characters are sent
    bool SetCapValueSTR255(uint16_t cap, const char* text);  // at most 255 characters are sent
    bool SetCapValueArray(uint16_t cap, const uint8_t* items, int32_t count);
    bool SetCapValueArray(uint16_t cap, const uint16_t* items, int32_t count);
    bool SetCapValueArray(uint16_t cap, const TW_FIX32* items, int32_t count);

    CTWAINDS_Vondra* GetDS() const { return m_Source; }
    bool IsScanning() const { return m_Scanning; }
    bool IsSetupOnly() const { return m_SetupOnly; }
    bool WantsIndicators() const { return m_Indicators; }
    int32_t EnvironmentRequest() const { return m_Environment; }
    uint16_t RequestedShowUI() const { return m_ShowUI; }

protected:
    // Sends one container of conType whose handle holds size bytes, the
    // first bytes of which are content.
    bool SendCapability(uint16_t cap, uint16_t conType, uint32_t size, const void* content, uint32_t length);

    CTWAINDS_Vondra* m_Source;
    // The application's user-interface request as last given.
    uint16_t m_ShowUI;
    uint16_t m_ModalUI;
    void* m_hParent;
    bool m_Scanning;
    bool m_SetupOnly;
    bool m_Indicators;
    int32_t m_Environment;
    enum_DsOperationMode m_OperationMode;
};

// The data source's members the GUI library calls. The source hands them
// over when it is loaded: the GUI library is linked by the source and
// cannot link it in turn.
struct SourceFunctions {
    void (*setCancelFlg)(CTWAINDS_Vondra* source, bool cancel);
    // DAT_CAPABILITY with msg on a TW_CAPABILITY in a call mode: a TWRC.
    int16_t (*datCapability)(CTWAINDS_Vondra* source, uint16_t msg, void* capability, int32_t callMode);
    // The item type of the capability's container; -1 when the source has none.
    int32_t (*capabilityItemType)(CTWAINDS_Vondra* source, uint16_t cap);
    void (*setConditionCode)(int16_t code);  // of the calling thread
    // TWAIN memory as the source hands it out.
    void* (*dsmAlloc)(uint32_t size);
    void* (*dsmLock)(void* handle);
    void (*dsmUnlock)(void* handle);
    void (*dsmFree)(void* handle);
    TW_FIX32 (*floatToFix32)(float value);
    bool (*startScanning)(CTWAINDS_Vondra* source);
    bool (*stopScanning)(CTWAINDS_Vondra* source);
    bool (*doXferReadyEvent)(CTWAINDS_Vondra* source);
    bool (*doCloseDSRequestEvent)(CTWAINDS_Vondra* source);
    bool (*doCloseDSOkEvent)(CTWAINDS_Vondra* source);
    // The source's own identity (its product family and name title the GUI).
    const TW_IDENTITY* (*sourceIdentity)();
    int32_t (*getDsType)(CTWAINDS_Vondra* source);       // 1 ISIS, 0 TWAIN
    uint16_t (*getLanguage)(CTWAINDS_Vondra* source);    // the TWAIN language
    uint32_t (*getLanguageID)(CTWAINDS_Vondra* source);  // its language number
    uint16_t (*scannerId)();                             // the connected model's id

    // ---- what the GUI's capability access, queries and profiles call ----
    bool (*startAssisting)(CTWAINDS_Vondra* source);
    bool (*isPreviewing)(CTWAINDS_Vondra* source);  // a preview holds the preview lock
    // The identity the source shows the device-control source (its
    // ProductName names the model's initial-settings file).
    const TW_IDENTITY* (*deviceIdentity)();
    // MSG_GET container of the capability (Cap set) for the stream and
    // medium addressed now: a TWRC; the caller frees the container.
    int16_t (*getCapContainer)(CTWAINDS_Vondra* source, void* capability);
    uint16_t (*getCapErrMsgNo)(CTWAINDS_Vondra* source);
    int32_t (*getSettingMode)(CTWAINDS_Vondra* source);  // 0 front, 1 back, 2 per side
    bool (*isSettableCapValue)(CTWAINDS_Vondra* source, uint16_t cap, int32_t value, float resolution);
    bool (*isSettableResolution)(CTWAINDS_Vondra* source, uint16_t cap, float resolution);
    bool (*getCurrentSettableFrameSize)(CTWAINDS_Vondra* source, float* width, float* height, bool, bool, bool);
    // The largest barcode region for the paper size and carrier sheet, and
    // the range of the minimum paper length of multifeed detection, in
    // 1/1200 inch; false when the source cannot tell.
    bool (*getCurrentSettableBarcodeAreaSize)(CTWAINDS_Vondra* source, float* width, float* height);
    bool (*getMultifeedModechangeSizeRange)(CTWAINDS_Vondra* source, uint32_t* minimum, uint32_t* maximum);
    bool (*getPrinterVerticalOffsetMax)(CTWAINDS_Vondra* source, uint32_t* maximum);
    bool (*getDigitalEndorserOffsetMax)(CTWAINDS_Vondra* source, uint32_t* x, uint32_t* y);
    // The reference data of the connected model; custom papers are
    // {minimum width, minimum length, maximum width, maximum length} in
    // 1/1200 inch. False when the source has no reference data.
    bool (*getCustumPaperSize)(CTWAINDS_Vondra* source, uint32_t paper[4], bool feeder, float resolution,
                               bool useMaximumResolution);
    void (*getCarriersheetCustumPaperSize)(uint32_t paper[4]);
    float (*getMaxPageEdgeFillerSize)();
    bool (*checkPaperSize)(CTWAINDS_Vondra* source, uint32_t code, bool feeder, bool portrait);
    float (*fix32ToFloat)(TW_FIX32 value);
    float (*convertUnits)(float value, int32_t fromUnit, int32_t toUnit, float resolution);
    // Members the GUI reads and writes directly: the progress dialog's
    // window handle and the ShowUI of the last enable request.
    void* (*getCancelDialog)(CTWAINDS_Vondra* source);
    void (*setCancelDialog)(CTWAINDS_Vondra* source, void* handle);
    uint16_t (*getShowUI)(CTWAINDS_Vondra* source);
    // The window the assisted-scan window announced over its pipe; null
    // while none did.
    void* (*getAssistWindow)(CTWAINDS_Vondra* source);
    // The profile store (an opaque CScanSetting); each call answers a
    // Win32 error code. An enumeration buffer is freed with profileFree.
    void* (*profileOpen)(CTWAINDS_Vondra* source, uint16_t language, uint32_t flags);
    void (*profileClose)(void* store);
    uint32_t (*profileGetCurrentID)(void* store, uint32_t* id);
    uint32_t (*profileSetCurrentID)(void* store, uint32_t id);
    uint32_t (*profileEnumA)(void* store, uint32_t kind, void** buffer, uint32_t* count);
    void (*profileFree)(void* buffer);
    uint32_t (*profileGetMaxID)(void* store, uint32_t* id);
    uint32_t (*profileSaveW)(void* store, uint32_t id, const char16_t* description, uint32_t flags);
    uint32_t (*profileLoad)(void* store, uint32_t id);
    // Custom-data files of the source's settings (detail: 1 when part of
    // the settings could not be written or applied).
    uint32_t (*getCustomDSDataFromFile)(CTWAINDS_Vondra* source, const char* path, int32_t* detail);
    uint32_t (*setCustomDSDataFromFile)(CTWAINDS_Vondra* source, const char* path, int32_t* detail);
    // The range of the reference length of colour detection by paper
    // length, {minimum, maximum} in 1/1200 inch; false when the source
    // cannot tell (the range is then 1200 to 1200).
    bool (*getAutomaticcolorbylengthSizeRange)(CTWAINDS_Vondra* source, uint32_t* minimum, uint32_t* maximum);
    // Deletes a stored profile: a Win32 error code (87 for the working
    // settings, id 0).
    uint32_t (*profileDelete)(void* store, uint32_t id);
};
TWSOURCEGUI_API void SetSourceFunctions(const SourceFunctions& functions);

// Pins the GUI library in the process once: 1 when this call did it
// (marker mapping "twsourcegui_FileMapping_QtLib<pid>" created), 0 when the
// marker exists already or the library cannot be loaded (a later call then
// tries again).
extern "C" TWSOURCEGUI_API int loadQtCommonDll();
// Frees the reference loadQtCommonDll took in this process, if any.
extern "C" TWSOURCEGUI_API void unloadQtCommonDll();
// The GUI object for a data-source object; null only when out of memory.
extern "C" TWSOURCEGUI_API CTWAIN_UI* CreateUI(CTWAINDS_Vondra* source);
// Destroys a GUI object made by CreateUI; null is accepted.
extern "C" TWSOURCEGUI_API void DestroyUI(CTWAIN_UI* ui);
