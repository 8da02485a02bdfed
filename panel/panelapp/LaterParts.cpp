// Entry points of parts this build does not carry yet (see LaterParts.h).
#include "panel/panelapp/LaterParts.h"

#include "platform/ui/MessageBox.h"

int RunXqpDialog(QWidget*) { return -1; }
void PostToMainDialog(unsigned, int) {}
int RunSelectDlg(QWidget*) { return plat::IDCANCEL; }
void RunStartButtonSetup() {}
void PollScannerButtons() {}
void StartLaunchEntry(int) {}
void RunPasswordSetting(QWidget*) {}
void ToggleViewOnlyMode(QWidget*) {}
int RunSettingsBackupJob() { return -1; }
int RunPasswordBackupJob() { return -1; }
int SendClearInkLife(uint16_t, int) { return 0; }
int SetEepromLockByte(uint16_t) { return 0; }
void NotifyAgentOfSettingChange(QWidget*) {}
