// The driver levels of the older TWAIN driver generation, as both of its
// version-check libraries find and compare them: the driver folder
// "\twain_32\kvrscan32", one "V*L*" folder per installed level, each
// level's driver library and its file version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvrsetup {

struct DriverVersion {
    uint32_t major = 0, minor = 0, build = 0, revision = 0;
};

// The older generation's driver folder.
std::string OlderDriverFolder();

// "FileVersion" of a module's first translation; false when it has none.
bool FileVersionText(const std::string& path, std::string& text);

// A driver version: the first three parts separated by full stops, the
// rest of the text the fourth, each used up whole; a major part below 9 is
// invalid.
bool ParseDriverVersion(const std::string& text, DriverVersion& v);

// Old generation: 9 with a minor part below 21, or 9.21 with a build below 600.
bool IsOldGeneration(const DriverVersion& v);

// The installed levels. multiLevel tells whether the folder holds
// "kvrtw32_2.dll"; folders the "V*L*" level folders found (in name order);
// versions the driver versions read. stopAtFirstUnreadable is the rule of
// the installer-driven library (no later level is looked at when the first
// one's version cannot be read).
struct InstalledLevels {
    bool multiLevel = false;
    std::vector<std::string> folders;
    std::vector<std::string> versions;
    bool singleFound = false;  // single level: kvrtw32.dll has a version
};
InstalledLevels ListInstalledLevels(bool stopAtFirstUnreadable);

// "a:b:" from the versions.
std::string LevelList(const std::vector<std::string>& versions);

// The comparison of steps 3 to 5: the first installed and specified
// versions, the walk for the specified major and minor parts. 0x800057 for
// invalid input, 1 when that major.minor is not installed, -1 for an old
// specified version against several levels; otherwise 0 with the installed
// version to decide with in *installed.
int32_t FindLevelToCompare(const std::string& installedList, const std::string& specifiedList,
                           DriverVersion& installed, DriverVersion& specified);

inline constexpr int32_t kInvalidInput = 0x800057;

}  // namespace kvrsetup
