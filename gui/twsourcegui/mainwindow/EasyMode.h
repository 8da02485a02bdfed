// The simple settings window: the user picks a profile and a scan type,
// then scans, starts an assisted scan, closes, resets or cancels; a header
// button switches to the detailed window. It changes settings only by
// loading a profile, by setting the scan type and by saving the working
// settings as profile 0; scans and close requests go through the GUI
// object. A main window (its status bar hidden) and the GUI base of its
// capability access.
#pragma once

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/mainwindow/SettingsWindowBase.h"

#include <cstdint>

class QCloseEvent;
class QHideEvent;
class QKeyEvent;
class Ui_EasyModeClass;

class TWSOURCEGUI_API EasyMode : public SettingsWindowBase, public GuiBase {
    Q_OBJECT
public:
    EasyMode(QT_UI* ui, QWidget* host);
    ~EasyMode() override;

    // Makes Scan (scan mode) or OK (settings-only mode) the default button
    // with the focus, shows the window and fits it to its contents.
    void Show();
    // The ISIS connector has no scan buttons here; otherwise the bar's
    // leading spacer goes (once), so that the buttons fill the bar.
    void HideScanButtons(int32_t dsType) override;
    // Enables or disables all of the window's content.
    void SetCentralEnabled(bool enabled);
    // Refills the profile list from the GUI object's list; while a profile
    // is being loaded at start-up the profile the store marks is loaded and
    // becomes the initial and the current one.
    void UpdateProfileCombo();
    // Re-reads the scan-type list and the assisted-scan button.
    void RefreshControls();
    // Whether the current settings exclude an assisted scan (also when the
    // source cannot tell).
    bool IsAssistedScanRestricted();

    Ui_EasyModeClass* GetForm() const { return m_Form; }
    GuiBase* GetGuiBase() { return this; }

    // What the GUI object asks of a settings window.
    void ShowForMode(int32_t mode) override;
    void ReloadControls() override { RefreshControls(); }
    void RefillProfileList(uint32_t maxId) override;
    void OnProfileChanged() override { ProfileChanged(); }
    void SetWorkEnabled(bool enabled) override { SetCentralEnabled(enabled); }
    void SetLoadingProfile(bool loading) override { loadingProfile = loading; }

    // The highest profile id in use, as the GUI object last read it.
    int32_t maxProfileId;

public slots:
    // A setting changed in the detailed window: the working settings.
    void ProfileChanged();
    void on_ProfileCombo_activated(int index);
    void on_ScanTypeComboBox_activated(int index);
    void on_ScanButton_clicked();
    void on_AssistedScanButton_clicked();
    void on_CloseButton_clicked();
    void on_CancelButton_clicked();
    void on_ResetButton_clicked();
    void on_BasicModeButton_clicked();
    void on_HelpButton_clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Never closes the window itself: the application closes the source.
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetupBottomButtons();
    void RefreshScanTypeCombo();
    void UpdateAssistedScanButton();
    int32_t OperationMode() const;

    Ui_EasyModeClass* m_Form;
};
