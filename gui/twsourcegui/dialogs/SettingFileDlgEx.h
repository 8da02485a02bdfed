// The save-profile dialog: the data source's current settings become a new
// profile with a description of its own, or overwrite an existing profile,
// keeping its description or giving it a new one. The dialog has a profile
// store of its own, opened with the profile rights of its construction, and
// is reused: every Run starts afresh from the store.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/mainwindow/QWidgetPatch.h"

#include <QDialog>

#include <cstdint>

class QT_UI;
class Ui_SettingFileDlgEx;

class TWSOURCEGUI_API SettingFileDlgEx : public QDialog, public QWidgetPatch {
    Q_OBJECT
public:
    // Modes of a run.
    enum : int32_t { kSaveAs = 0, kOverwrite = 1, kSaveAsOnly = 2, kOverwriteOnly = 3 };

    SettingFileDlgEx(QT_UI* ui, QWidget* parent);
    ~SettingFileDlgEx() override;

    // Runs the dialog modally: true when the user saved, with the saved id
    // in *id; false, *id untouched, when cancelled or when the store refused
    // the save (the dialog has reported it and closed).
    bool Run(int32_t* id);

    Ui_SettingFileDlgEx* GetForm() const { return m_Form; }
    int32_t GetMode() const { return m_Mode; }
    int32_t GetTargetId() const { return m_TargetId; }
    uint32_t GetMaxId() const { return m_MaxId; }

public slots:
    void on_OKButton_clicked();
    void on_CancelButton_clicked();
    void on_SaveAsButton_clicked();
    void on_OverwriteButton_clicked();
    void on_DescriptionCheckBox_clicked();
    void on_SettingFileComboBox_activated(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PrepareForShow();
    void ResetControls();
    void FillProfileCombo();
    void FindFreeProfileId();
    void UpdateControlStates();
    void SetToolTips();
    // False when the store refused (reported here).
    bool SaveProfile(int32_t id, const QString& text);
    void Warn(const QString& text);

    QT_UI* m_Ui;
    Ui_SettingFileDlgEx* m_Form;
    void* m_Store;
    int32_t m_Mode;
    int32_t m_TargetId;
    uint32_t m_MaxId;
    bool m_Saved;  // the last OK of this run was stored
};
