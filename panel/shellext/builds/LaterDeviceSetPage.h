// The "Device Set" page (template 1027) of the later builds: the counters
// and consumables of the scanner with their clear buttons, the lamp time or
// the power-saving time, the dialog buttons by device type, in ulmarpanel
// the read offsets on the page itself, and Apply writing the changes. The
// device work is that of the build's Device Set context.
#pragma once

#include "platform/base/Types.h"

#include <memory>
#include <string>

namespace plat {
using HWND = struct HWND__*;
}

class QWidget;

namespace shellext {

class CSpinEdit;

// The page's layout: A (most builds), B (raskopanel, two more counter rows
// and a second ink row), C (ulmarpanel, the offset group on the page).
enum class DeviceSetLayout { kA, kB, kC };
DeviceSetLayout LaterDeviceSetLayout();

// The model flags of the build from the device's product name (ANSI),
// each cleared first.
void ComputeLaterModelFlags(const std::string& product);

// Whether the module runs as a later build that has this page.
bool HasLaterDeviceSetPage();

class LaterDeviceSetPage {
public:
    LaterDeviceSetPage();
    ~LaterDeviceSetPage();

    QWidget* Widget() const { return widget_.get(); }
    void HostIn(plat::HWND pageWindow) { pageWindow_ = pageWindow; }
    // WM_INITDIALOG: false when the page may not use the device.
    bool Start();
    // PSN_APPLY: 1 written, 0 not.
    int Apply();
    // A change notification from a control.
    void OnNotify(int senderId);
    void OnTimer(UINT_PTR id);
    // A button of the page pressed.
    void Press(int id);
    // WM_HSCROLL of trackbar 202 with a scroll code.
    void OnTrackbar(int code);
    void End();

    // ulmarpanel's offset section.
    void LoadPageOffsets();
    int OnPageOffsetUnitChanged();
    int ValidatePageOffsets();

private:
    void SetPageChanged(int changed);
    void ChooseLampControls();
    void EnableDialogButtons();
    void SetCounterLabels();
    void EnableAfterRead();
    void RemarkLater();
    int OffsetLower() const;
    int OffsetUpper() const;

    std::unique_ptr<QWidget> widget_;
    std::unique_ptr<CSpinEdit> mainSpin_;
    std::unique_ptr<CSpinEdit> subSpin_;
    plat::HWND pageWindow_ = nullptr;
    DeviceSetLayout layout_;
};

}  // namespace shellext
