// Shared by the profile tools' tests: the tool's settings file, the settings
// GUI's file and the profile folder, all below the test's own state root.
#pragma once

#include "companions/profiletools/ToolSettings.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/testsupport/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace profiletools::test {

// The folders of the stand-in libraries: <dir>/<version>/twsource.so.
inline std::string VersionFolder(const std::string& version) {
    return std::string(PROFILETOOLS_VERSIONS_DIR) + "/" + version;
}

inline std::u16string U(const std::string& s) { return plat::Utf8ToUtf16(s); }

// The data folder of a type, as the common library gives it.
inline std::string DataFolder(bool isis = false) {
    return plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData),
                          isis ? "Korvane/VondraISIS" : "Korvane/Vondra");
}
inline std::string ProfileFolder(bool isis = false) { return DataFolder(isis) + "/RZTS"; }

// Writes the tool's settings file and makes the tool read it.
inline void WriteToolIni(const std::string& moduleString, int dsType = 0) {
    const std::string ini = plat::JoinPath(plat::test::CurrentStateRoot(), "onxpfimex.ini");
    plat::test::WriteFile(ini, "[General]\nDSType=" + std::to_string(dsType) + "\nModuleString=" + moduleString + "\n");
    SetToolIniPathForTests(ini);
}

// Writes the profile operation settings of the settings GUI.
inline void WriteGuiIni(const std::string& setting, const std::string& password = "", bool isis = false) {
    std::filesystem::create_directories(DataFolder(isis));
    const std::string file = DataFolder(isis) + "/twsourceGui.ini";
    plat::test::WriteFile(file, "[Config]\nSettingFileSetting=" + setting + "\nSettingFileString=" + password + "\n");
    // The settings layer reads a file again only when its time or size
    // changed, and two writes within the file system's clock tick keep the
    // time: each write gets a time of its own.
    static int writes = 0;
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++writes));
}

inline std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace profiletools::test
