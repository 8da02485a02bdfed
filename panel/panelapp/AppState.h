// Program-wide paths and texts of the operation panel.
#pragma once

#include <string>

// The application title: message-box caption and tray tip.
inline constexpr char kAppTitle[] = "Dialvane";

// The application name: the caption of the panel's message boxes. The main
// dialog sets it to its title ("Dialvane (VRS)", "... (View Only mode)").
const char* AppName();
void SetAppName(const std::string& name);

// The full path of the program module ("<folder>/panelapp"); the program
// sets it from where it runs, tests from the tree folder they lay out.
std::string& ProgramModulePath();
// The program's folder with a trailing '/'.
std::string ProgramFolderWithSlash();
// panelappEnv.ini: the program path followed by "Env.ini".
std::string PanelEnvIniPath();
// "RETRY_MAX" of section "ENV" of panelappEnv.ini (default 10).
int RetryMax();
