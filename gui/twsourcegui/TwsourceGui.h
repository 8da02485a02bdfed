// The settings GUI library twsourcegui as the data source sees it: the GUI
// object that one data-source object drives, and the library's exports.
//
// Minimal form: the settings windows arrive with the settings GUI's own
// work. Until then the GUI object shows no settings window and answers
// those operations with the documented default below (failure or "nothing
// there"), never with a success that pretends a window did its work. The
// scan's progress window is real (platform/ui's progress window: shown
// when someone can see it, else told to the terminal); its Cancel asks the
// data source to stop.
#pragma once

#include <cstdint>

#define TWSOURCEGUI_API __attribute__((visibility("default")))

class CTWAINDS_Vondra;
class AssistScanThread;
struct TW_EVENT;

// Answer of the scan-mode dialog.
enum SELECT_SCAN_MODE : int32_t {
    SELECT_SCAN_NORMAL = 0,
    SELECT_SCAN_ASSISTED = 1,
    SELECT_SCAN_CANCEL = 2,
};

// The GUI object of one data-source object; its virtual operations are
// called in this slot order.
class TWSOURCEGUI_API CTWAIN_UI {
public:
    explicit CTWAIN_UI(CTWAINDS_Vondra* source);
    virtual ~CTWAIN_UI();
    CTWAIN_UI(const CTWAIN_UI&) = delete;
    CTWAIN_UI& operator=(const CTWAIN_UI&) = delete;

    // [0] 0 on success; this build has no settings window and answers 1,
    // except for a call without a window (showUI 0, not settings-only): 0.
    virtual int DisplayTWAINGUI(uint16_t showUI, void* parent, int settingsOnly, int indicators, int keepGui);
    virtual void DestroyTWAINGUI();                 // [1]
    virtual void Cancel();                          // [2] does nothing here
    virtual void Scan();                            // [3] does nothing here (no Scan button)
    virtual void SaveA();                           // [4] does nothing here
    virtual void HideCancelDialog();                // [5] closes the progress window
    virtual bool processEvent(TW_EVENT* event);     // [6] false: no event belongs to the GUI
    virtual void CancelScan();                      // [7] HideCancelDialog
    // [8] opens the scan's progress window ("Now Scanning", a page line,
    // Cancel) and returns its handle; null when it cannot be opened.
    virtual void* ShowCancelDialog();
    virtual void ShowPreviewingDialog();            // [9] the same without page line and Cancel
    virtual void ActivateCancelDialog();            // [10] brings the progress window forward
    virtual SELECT_SCAN_MODE ExecScanModeDialog();  // [11] SELECT_SCAN_CANCEL
    virtual void SetPageNo(int page);               // [12] "Page: n" in the progress window
    virtual void SetEnabledWhileScanning(bool on);  // [13]
    virtual void CloseAssistedScan();               // [14]
    virtual bool ExecCustomMessageBox();            // [15] false: do not go on reading
    virtual void* GetCurrentHandle();               // [16] null: no window
    virtual bool Connect(AssistScanThread* thread); // [17] false: nothing to connect

    CTWAINDS_Vondra* GetDS() const { return m_Source; }
    bool IsDisplayed() const { return m_Displayed; }

private:
    CTWAINDS_Vondra* m_Source;
    bool m_Displayed;
    void* m_Progress;  // the open progress window, null when none
};

// The data source's members the GUI library calls. The source hands them
// over when it is loaded: the GUI library is linked by the source and
// cannot link it in turn.
struct SourceFunctions {
    void (*setCancelFlg)(CTWAINDS_Vondra* source, bool cancel);
};
TWSOURCEGUI_API void SetSourceFunctions(const SourceFunctions& functions);

// Pins the GUI library in the process once: 1 when this call did it
// (marker mapping "twsourcegui_FileMapping_QtLib<pid>" created), 0 when the
// marker exists already or the library cannot be loaded.
extern "C" TWSOURCEGUI_API int loadQtCommonDll();
extern "C" TWSOURCEGUI_API CTWAIN_UI* CreateUI(CTWAINDS_Vondra* source);
extern "C" TWSOURCEGUI_API void DestroyUI(CTWAIN_UI* ui);
