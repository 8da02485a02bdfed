// The source's own windows while the scanner works: the scan-progress
// window with its percentage bar, the lamp warm-up window and the pause
// window, the owner of the source's message boxes and the placement of the
// scan-progress window. The windows are Qt widgets; where nobody can see a
// window (no display, or message boxes answered headless) they are created
// and updated but not shown, and the modal ones run their timers without a
// window.
#pragma once

#include "platform/base/SharedWord.h"

#include "platform/base/Types.h"

#include <atomic>
#include <memory>
#include <string>

// The percentage bar of the scan-progress window (control 1169).
struct CNumProgress {
    DWORD Percent = 0;  // shown percentage, 0-100
    int Redraws = 0;    // times the bar was redrawn
};

// The filled width and the text of the bar for a client width: the filled
// part runs to (p x right + 55) / 100, at most right; the text is "%3u%%".
int ProgressFilledWidth(DWORD percent, int right);
std::string ProgressText(DWORD percent);

// Recomputes the bar's percentage from the pages; redraws when it grew or
// fell to 0. Nothing for a current page above the total (or a total of 0).
void UpdateProgressPercent(DWORD current, DWORD total, CNumProgress& bar);

// The transfer-kind texts of the scan-progress window (kinds 0-5); "" else.
const char* TransferKindText(WORD kind);

// The modeless scan-progress window (dialog 108). One per process at most.
class CScanDialog {
public:
    explicit CScanDialog(void* parent);
    ~CScanDialog();
    CScanDialog(const CScanDialog&) = delete;
    CScanDialog& operator=(const CScanDialog&) = delete;

    void SetTexts(DWORD current, DWORD total);
    void SetSkewInfo(const double* angle);
    void SetStateText(WORD kind);
    void SetPageCount(DWORD total);
    // The Cancel button.
    void OnCancel();
    // Disables and hides the window, resets its texts and ends it.
    void Close();

    bool IsShown() const { return shown_; }
    bool IsEnabled() const { return enabled_; }
    bool HasWidget() const;
    // The window's place and size in screen pixels.
    void GetRect(int* x, int* y, int* w, int* h) const;
    void Move(int x, int y);

    CNumProgress Bar;
    std::string InfoText = "N/A";  // control 1172
    std::string PageText;          // control 1171
    std::string ModeText;          // control 1170
    DWORD CurrentPage = 0;
    DWORD TotalPages = 100;
    double SkewAngle = 360.0;
    // Read on the read-ahead's reading thread (its paper waits, its device
    // reports), written on the window's: atomic words.
    SharedWord<DWORD> Cancelled = 0;
    SharedWord<DWORD> CancelAllowed = 1;
    // Message boxes the window owns: counted by the thread that shows one
    // (the reading thread's load-paper wait, too).
    std::atomic<LONG> ModalCount{0};

private:
    void Refresh();
    struct Widgets;
    std::unique_ptr<Widgets> w_;
    bool shown_ = false;
    std::atomic<bool> enabled_{true};  // read by the thread that owns a box to it
    int x_ = 0, y_ = 0, width_ = 300, height_ = 150;
};

// The process's scan-progress window, or null. The application's thread
// makes and destroys it (a transfer, the disable, which stops the read-ahead
// first); the read-ahead's reading thread reads the pointer while a batch
// runs, so it is an atomic word.
extern SharedWord<CScanDialog*> g_ScanDialog;
// Creates it (when none exists) with the parent window; returns it.
CScanDialog* CreateScanDialog(void* parent);
// Disables, hides and resets the window when one exists (it stays created).
void CloseScanDialog();
// Destroys the window.
void DestroyScanDialog();
// True while the window exists and its Cancel has been pressed (since it
// was last made ready for a page or closed). Safe on any thread.
bool ScanDialogCancelPressed();

// The screen size used for placement (the primary screen; 1024 x 768 when
// no screen is known). Tests set it.
void SetPlacementScreenSize(int width, int height);
// Moves the scan-progress window by the placement settings.
void PositionScanDialog();

// Owner of a modal message box.
struct ModalUiRecord {
    void* owner = nullptr;
    CScanDialog* scanDialog = nullptr;
    void* hiddenOwner = nullptr;
};
// The application's parent window and the main settings dialog's window
// (null when none); set by the enable request and the main dialog.
extern void* g_ParentWindow;
extern void* g_MainDialogWindow;
void BeginModalUiDisable(ModalUiRecord& record, int useMainDialog);
void EndModalUiDisable(ModalUiRecord& record);

// The lamp warm-up window (dialog 179): result 0 ready (or the step limit
// after authentication), 1 Cancel or no timer, 2 the step limit without
// authentication.
class CprogressDlg {
public:
    WORD StepLimit = 1800;
    DWORD Hidden = 0;
    int DoModal();
    // One tick of timer 32: -1 to go on, else the result.
    int OnTick();
    // The Cancel button (1229) or Escape.
    void OnCancel() { cancelled_ = true; }
    std::string Text = "Please wait for the scanner lamp to warm up.";  // control 1289
    DWORD Authenticated = 1;
    DWORD Steps = 0;

private:
    void Init();
    bool cancelled_ = false;
};

// The pause window (dialog 553): 0 when the pause ended, 9 on Cancel, or the
// status error code.
class CPauseScanning {
public:
    explicit CPauseScanning(void* parent = nullptr, DWORD pollMs = 1000) : PollMs(pollMs) { (void)parent; }
    DWORD PollMs;
    int DoModal();
    int DoModal(DWORD pollMs) {
        PollMs = pollMs;
        return DoModal();
    }
    // One tick of timer 1: -1 to stay, else the result.
    int OnTick();
    void OnCancel() { cancelled_ = true; }

private:
    bool cancelled_ = false;
};

// The network-connection flag (the scanner asks for user authentication).
extern DWORD g_NetworkConnection;
// Whether windows are shown: false where nobody can see them.
bool ScanWindowsVisible();
