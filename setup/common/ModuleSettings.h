// The settings file of a set-up module: its Windows file name
// ("KVRTWMKIC.exe", "mkdirall.dll") with the last three characters replaced
// by "ini", beside it; "" for a path of five characters or less.
#pragma once

#include <string>

namespace kvrsetup {

std::string SettingsFileOf(const std::string& modulePath);

}  // namespace kvrsetup
