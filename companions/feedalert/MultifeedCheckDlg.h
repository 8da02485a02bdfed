// The double-feed check dialog: the front and back images of the page in
// two scaled panes, OK, Rescan and Cancel, and (mode 1) the imprinter
// counter of the next scan. Relayed scanner buttons (0x600 OK, 0x601
// Rescan), a time-out (as OK) and the end of the launcher's process (0) end
// it too.
#pragma once

#include "companions/feedalert/ImageControl.h"

#include "platform/base/Geometry.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Control and dialog ids (the widgets carry "ctl<id>" as object names).
enum MultifeedCheckControl : int {
    kDlgCheck = 9101,         // OK, Rescan, Cancel and the counter
    kDlgCheckOkCancel = 9107, // OK and Cancel
    kCtlCheckOk = 9102,
    kCtlCheckCancel = 9103,
    kCtlCheckRescan = 9104,
    kCtlFrontPane = 9105,
    kCtlBackPane = 9106,
    kCtlCheckCounterLabel = 1335,
    kCtlCheckCounterEdit = 1336,
};

// Relayed scanner buttons.
inline constexpr unsigned kMsgRelayContinue = 0x600;
inline constexpr unsigned kMsgRelayRescan = 0x601;

// Results.
inline constexpr int kCheckOk = 1001;
inline constexpr int kCheckRescan = 1002;
inline constexpr int kCheckCancel = 1003;
inline constexpr int kCheckLauncherGone = 0;

class CMultifeedCheckDlg : public QDialog {
public:
    // One decoded page: width, height, bytes per source row, pixel format
    // (8, 24 R,G,B or 25 B,G,R; the pane also takes 1 and 4) and pixels.
    struct IMAGEDATA {
        int width = 0;
        int height = 0;
        int bytesPerRow = 0;
        int format = 8;
        const uint8_t* pixels = nullptr;
    };

    CMultifeedCheckDlg(int dialogId, bool counterEnabled, uint32_t counterMaximum, uint32_t counterValue);
    ~CMultifeedCheckDlg() override;

    // Builds the panes (one page: the back pane for view 3, else the front;
    // two: front then back), picks dialog 9107 for mode 2, else 9101, and
    // runs the dialog: its result, 101 when a pane's bitmap cannot be
    // allocated, 102 for another page count or an image that cannot be shown.
    // While it runs, a WM_COMMAND posted to its window (class "#32770",
    // titled with the caption) with a button's id presses that button.
    int RunCheck(const std::vector<IMAGEDATA>& pages, int timeoutMs, int mode, int view);

    // The launcher's window: the dialog ends with 0 once its process ends.
    void SetLauncherWindow(uint32_t window) { launcherWindow_ = window; }
    // The parent's rectangle on the screen: the dialog opens centred on it
    // (on the screen without one).
    void SetParentRect(const plat::RECT& rect) {
        parentRect_ = rect;
        hasParent_ = true;
    }
    // Handles a relayed scanner button (0x600 as OK, 0x601 as Rescan).
    void Relay(unsigned message);
    // The counter value to hand back.
    uint32_t CounterValue() const { return counterValue_; }

    CImageControl& FrontPane() { return *front_; }
    CImageControl& BackPane() { return *back_; }

protected:
    // Esc and the window's close are Cancel.
    void reject() override { done(kCheckCancel); }

private:
    void BuildWindow();
    void Open();
    void OnOk();
    void OnRescan();
    // Reads the counter field into the counter value; false (a warning shown,
    // the focus in the field) when it is not a number or above the maximum.
    bool TakeCounter();
    void Warn(uint32_t messageId);

    CImageControl* back_;
    CImageControl* front_;
    bool counterEnabled_;
    uint32_t counterMaximum_;
    uint32_t counterValue_;
    int timeoutMs_ = 0;
    int mode_ = 1;
    void* launcherProcess_ = nullptr;
    uint32_t launcherWindow_ = 0;
    plat::RECT parentRect_{};
    bool hasParent_ = false;
    void* commandWindow_ = nullptr;  // the window other processes find
    int dialogId_ = kDlgCheck;
    QLabel* counterLabel_ = nullptr;
    QLineEdit* counterEdit_ = nullptr;
    QPushButton* rescan_ = nullptr;
    QTimer* timeout_ = nullptr;
    QTimer* watch_ = nullptr;
};

// The program's message texts (4001, 4002) and its caption (6200).
const char* FeedAlertString(uint32_t id);
