#include "gui/twsourcegui/mainwindow/AddHookMode.h"

AddHookMode::AddHookMode(QT_UI* ui, QWidget* host) : SettingsWindowBase(ui, host) {
    connect(this, SIGNAL(Action_ValueChanged(QtUiUniqueID)), this, SLOT(Lv3_ValueChange_Slot(QtUiUniqueID)));
}

// The window has no registered items yet: no report names one.
void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID) {}
void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID, int) {}
void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID, double) {}
void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID, double, int) {}
void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID, QString, bool) {}
void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID, _TW_UINT16_*, _TW_UINT16_) {}
