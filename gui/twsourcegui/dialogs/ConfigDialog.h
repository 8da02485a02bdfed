// The configuration dialog of the settings GUI: which window opens, who may
// switch windows and change profiles (with the passwords of both
// restrictions), error messages, the scanner's buttons, three cropping
// options and the JPEG flavour of TIFF files. It writes its choices as the
// Config keys of the all-users settings file when OK is pressed by an
// administrator; Cancel writes nothing (passwords made meanwhile included).
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/mainwindow/QWidgetPatch.h"

#include <QDialog>

#include <cstdint>

class CustomMessageLabel;
class PasswordDialog;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QT_UI;

class TWSOURCEGUI_API ConfigDialog : public QDialog, public QWidgetPatch {
    Q_OBJECT
public:
    // Builds the form and loads the values from the source (where it can
    // report them) and the settings file.
    ConfigDialog(QT_UI* ui, QWidget* parent = nullptr);
    ~ConfigDialog() override;

    // Writes the Config keys: 0 after writing, 5 when the user is not an
    // administrator (nothing written).
    int SaveValues();
    PasswordDialog* GetPasswordDialog() const { return m_Password; }

public slots:
    void on_OKButton_clicked();
    void on_CancelButton_clicked();
    void on_listWidget_currentRowChanged(int row);
    void on_DefaultDialogSettingCombo_activated(int index);
    void on_PreviousDialogCheckBox_toggled(bool checked);
    void on_DialogSwitchSettingCombo_activated(int index);
    void on_DialogSwitchPasswordButton_clicked();
    void on_SettingFileSettingCombo_activated(int index);
    void on_SettingFilePasswordButton_clicked();
    void on_ShowErrorMsgUIComboBox_activated(int index);
    void on_ShowErrorMsgNoUIComboBox_activated(int index);
    void on_ShowErrorMsgISISComboBox_activated(int index);
    void on_HWScanBtnEnabledCheckBox_toggled(bool checked);
    void on_HWSendToBtnEnabledCheckBox_toggled(bool checked);
    void on_HWFBCoverEnabledCheckBox_toggled(bool checked);
    void on_TabCropEnabledComboBox_activated(int index);
    void on_DeskewModeComboBox_activated(int index);
    void on_CropRotationOrderComboBox_activated(int index);
    void on_JpegCompressionFormatComboBox_activated(int index);
    // The hidden colour-theme row of the form: entry 1 ("White on Black")
    // selects theme 1, any other entry theme 0. Restyles nothing.
    void on_DialogColorThemeCombo_activated(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void SetToolTips();
    void LoadValues();
    void LoadDialogSettings();
    void LoadPermission(QComboBox* combo, QPushButton* button, int32_t key, int32_t* permission);
    void LoadMessageSettings();
    void LoadOperatorPanel();
    void LoadImageProcessing();
    void LoadJpegFormat();
    // A permission combo's choice for the restriction (1 mode switching, 2 profiles).
    void ChoosePermission(int32_t target, int index);
    void ChangePassword(int32_t target);
    int ReadConfig(int32_t key) const;

    QT_UI* m_Ui;
    int32_t m_DsType = 0;
    PasswordDialog* m_Password = nullptr;
    int32_t m_DefaultDialog = 2;
    int32_t m_DialogSwitch = 0;
    int32_t m_SettingFile = 0;
    int32_t m_ShowPrevious = 0;
    int32_t m_MsgUI = 1;
    int32_t m_MsgNoUI = 1;
    int32_t m_MsgISIS = 0;
    int32_t m_ScanButton = 0;
    int32_t m_SendToButton = 0;
    int32_t m_FlatbedCover = 0;
    int32_t m_TabCrop = 0;
    int32_t m_DeskewMode = 0;
    int32_t m_CropRotationOrder = 0;
    int32_t m_JpegFormat = 1;
    bool m_ScanSupported = false;
    bool m_SendToSupported = false;
    bool m_CoverSupported = false;
    bool m_CropRotationSupported = false;

    // The form.
    QListWidget* listWidget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QComboBox* DefaultDialogSettingCombo = nullptr;
    QCheckBox* PreviousDialogCheckBox = nullptr;
    QLabel* DialogColorThemeLabel = nullptr;
    QComboBox* DialogColorThemeCombo = nullptr;
    QComboBox* DialogSwitchSettingCombo = nullptr;
    QPushButton* DialogSwitchPasswordButton = nullptr;
    QComboBox* SettingFileSettingCombo = nullptr;
    QPushButton* SettingFilePasswordButton = nullptr;
    QFrame* ShowErrorMsgUIFrame = nullptr;
    QComboBox* ShowErrorMsgUIComboBox = nullptr;
    QFrame* ShowErrorMsgNoUIFrame = nullptr;
    QComboBox* ShowErrorMsgNoUIComboBox = nullptr;
    QFrame* ShowErrorMsgISISFrame = nullptr;
    QComboBox* ShowErrorMsgISISComboBox = nullptr;
    QGroupBox* OperationPanelGroupBox = nullptr;
    QCheckBox* HWScanBtnEnabledCheckBox = nullptr;
    QCheckBox* HWSendToBtnEnabledCheckBox = nullptr;
    QCheckBox* HWFBCoverEnabledCheckBox = nullptr;
    QFrame* TabCroppingFrame = nullptr;
    QComboBox* TabCropEnabledComboBox = nullptr;
    QComboBox* DeskewModeComboBox = nullptr;
    QFrame* ScanningAreaFrame = nullptr;
    QComboBox* CropRotationOrderComboBox = nullptr;
    CustomMessageLabel* CroppingMessageLabel = nullptr;
    QComboBox* JpegCompressionFormatComboBox = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
