// Entry points of the panel's parts that this build does not carry yet. Each
// answers as its caller handles a failure and does no work: no dialog opens,
// nothing is sent, nothing is written.
#pragma once

#include "panel/panelapp/AgentWindowTitle.h"

#include <cstdint>

class QWidget;

// The main tree dialog, run modally: IDOK or IDCANCEL.
int RunXqpDialog(QWidget* parent);
// Forwards a page or item number to the open main dialog (none: dropped).
void PostToMainDialog(unsigned message, int page);
// The scanner selection dialog: IDOK after a scanner was chosen, else IDCANCEL.
int RunSelectDlg(QWidget* parent);
// The start-button set-up of the current scanner (the Brakvel model only):
// backs its function-key table up and, when the user agrees, makes one of
// its function keys the start button (ButtonLaunch.cpp).
void RunStartButtonSetup();
// The button poll of the launcher role (ButtonLaunch.cpp).
void PollScannerButtons();
// Starts launch entry `index` of the scanner events (ButtonLaunch.cpp).
void StartLaunchEntry(int index);
// The password dialog and the View Only switch (AdminLogin.cpp).
void RunPasswordSetting(QWidget* parent);
void ToggleViewOnlyMode(QWidget* parent);

// The ink-life clear of imprinter 0 (unnumbered), 1 or 2: 1 both commands completed, else 0.
int SendClearInkLife(uint16_t handle, int imprinter);
// The settings-lock byte of the Jorva A models: 1 done, 0 failed.
int SetEepromLockByte(uint16_t handle);
// Notice to the scanner-manager agent after a settings write (none without its window).
void NotifyAgentOfSettingChange(QWidget* mainWindow);
