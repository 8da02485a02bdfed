// What both profile tools read around their main job: the data-source type
// from the settings file beside the program (onxpfimex.ini), the folders of
// that type, the single-instance mutex, and the permission rule for profile
// operations from the settings GUI's twsourceGui.ini. Settings are read anew
// at every call; nothing is cached.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace profiletools {

// onxpfimex.ini beside the running program. 0, or ERROR_PATH_NOT_FOUND when
// the path would pass 260 characters.
std::uint32_t GetToolIniPath(std::u16string& path);

// "DSType" of section "General" of onxpfimex.ini: 1 is ISIS, anything else
// (also a missing file) TWAIN. 0, or the error of GetToolIniPath.
std::uint32_t ReadDsType(bool& isis);

// The data folder of the current type (onxDCmn ordinal 18) plus "/RZTS":
// the data source's profile folder. 0 or the Win32 error.
std::uint32_t GetProfileFolder(std::u16string& path);

// The data folder of the current type plus "/twsourceGui.ini".
std::uint32_t GetGuiIniPath(std::u16string& path);

// The user's documents folder, created when missing ("" when it cannot be).
std::u16string GetDocumentsFolder();

// Takes the single-instance mutex of the type, which both tools share; true
// when this process owns it now. It stays owned until the process ends.
bool AcquireToolMutex(bool isis);

// "Config/SettingFileSetting" of twsourceGui.ini (default 2): 0 administrators
// only, 1 holders of the password, 2 everybody; a value that is no number
// reads as -1 (refused like any other unknown value). 0 or the Win32 error.
std::uint32_t ReadSettingFileSetting(int& value);

// "Config/SettingFileString" of twsourceGui.ini (default empty), as stored
// (a salted digest, or the text an older installation wrote).
std::uint32_t ReadSettingFileString(std::u16string& text);
// Whether a clear-text value of the GUI's settings file counts: only when
// an administrator alone can have written the file.
bool SettingFileClearTextTrusted();

// True for a password that is empty or white space only: never the
// password of the password setting, also when none was stored.
bool IsBlankPassword(const std::u16string& password);

// Whether a profile operation is allowed by the permission setting, with
// the password given (or none; a blank one counts as none). A result code
// of the tools (0 when the setting could be read).
int CheckProfilePermission(const std::optional<std::u16string>& password, bool& allowed);

// Tests put the tool's settings file elsewhere than beside the test program;
// an empty path goes back to the program's folder.
void SetToolIniPathForTests(const std::string& path);

}  // namespace profiletools
