// What the GUI object asks of the simple settings window through its main
// window: showing, reloading its controls from the source, refilling its
// profile list from the GUI object's list, the profile change, the scan
// buttons of the source's personality, and the profile-loading flag under
// which its profile list takes the profile the store marks. A window without
// a form has no controls and no profile list to refill.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QMainWindow>

#include <cstdint>

class QT_UI;

class TWSOURCEGUI_API SettingsWindowBase : public QMainWindow {
    Q_OBJECT
public:
    SettingsWindowBase(QT_UI* ui, QWidget* host) : QMainWindow(host), m_Ui(ui) {}

    QT_UI* Ui() const { return m_Ui; }
    // The start-up profile load is under way (the GUI base's loadingProfile).
    virtual void SetLoadingProfile(bool loading) { (void)loading; }

    // Shows the window for the operation mode (0 normal, 1 setup only) and
    // activates it.
    virtual void ShowForMode(int32_t mode);
    // Re-reads every control from the source.
    virtual void ReloadControls() {}
    // Refills the profile list from the GUI object's list, ids up to maxId.
    virtual void RefillProfileList(uint32_t maxId) { (void)maxId; }
    virtual void OnProfileChanged() {}
    // Adapts the scan buttons to the personality (1 ISIS, else TWAIN).
    virtual void HideScanButtons(int32_t dsType) { (void)dsType; }
    // Enables or disables what the user works with while a scan runs.
    virtual void SetWorkEnabled(bool enabled) { setEnabled(enabled); }

protected:
    QT_UI* m_Ui;
};
