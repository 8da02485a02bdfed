// The "Device Set" page (template 1027) as a widget: it reads the scanner's
// setting bytes when it starts, shows the counters, clears them and the ink,
// edits the lamp timer or the power-saving time, and on Apply writes what
// changed with setting write and commit. Controls carry their ids as
// object names.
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

class DeviceSetPage {
public:
    DeviceSetPage();
    ~DeviceSetPage();

    QWidget* Widget() const { return widget_.get(); }
    // The start of the page; false when the page may not use the device.
    bool Start();
    // The page's Apply: 1 written, 0 not (refused, cancelled or failed).
    int Apply();
    // The page's end: the page set's device access ends.
    void End();
    bool Changed() const;
    // Makes the page a page of a property sheet: its changes then reach
    // the sheet's Apply button, its boxes are owned by the page window.
    void HostIn(plat::HWND pageWindow) { pageWindow_ = pageWindow; }
    // WM_TIMER of the page window: the one-shot re-mark after an apply
    // that wrote nothing marks the page changed again.
    void OnTimer(UINT_PTR id);
    // The setting dialog of a button (4017, 3019, 4016) for the device type.
    void OpenDialog(int button);

private:
    void SetPageChanged(int flag);
    plat::HWND Owner() const;
    void ShowLampGroup();
    void SetLabelsAndButtons();
    void EnableByType();
    void InitLampTimerControls();
    void RemarkLater();
    void Show();
    void Clear(int button);
    int FocusFirstInvalidField();
    void SetNumber(int id, unsigned long value);
    std::string DeviceName() const;

    std::unique_ptr<QWidget> widget_;
    std::unique_ptr<CSpinEdit> lamp_;
    plat::HWND pageWindow_ = nullptr;
};

}  // namespace shellext
