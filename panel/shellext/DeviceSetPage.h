// The "Device Set" page (template 1027) as a widget: it reads the scanner's
// setting bytes when it starts, shows the counters, clears them and the ink,
// edits the lamp timer or the power-saving time, and on Apply writes what
// changed with setting write and commit. Controls carry their ids as
// object names.
#pragma once

#include <memory>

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

private:
    void SetPageChanged(int flag);
    void Show();
    void Clear(int button);
    int FocusFirstInvalidField();
    void SetNumber(int id, unsigned long value);
    std::string DeviceName() const;

    std::unique_ptr<QWidget> widget_;
    std::unique_ptr<CSpinEdit> lamp_;
};

}  // namespace shellext
