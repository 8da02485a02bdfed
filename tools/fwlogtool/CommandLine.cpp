#include "tools/fwlogtool/CommandLine.h"

#include "tools/fwlogtool/RunSettings.h"

#include "platform/base/Paths.h"

#include <algorithm>
#include <cstdlib>

namespace fwlogtool {

namespace {

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string Slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

unsigned ParseLogName(const std::string& value) {
    RunSettings& s = Settings();
    if (!value.empty() && value[0] != ' ') return kFlagError;
    const std::string name = Trim(value);
    if (name.empty()) {
        s.outputLogName.clear();
        return kFlagLogHandled;
    }
    // The name is placed in the program folder (or the output folder): it may
    // name a subfolder there but never leave it.
    const std::string relative = Slashes(name);
    const std::string folderPart = plat::DirName(relative);
    const bool contained = plat::IsContainedRelativePath(relative);
    const std::string folder = folderPart.empty() || folderPart == "." ? s.programFolder
                                                                       : plat::JoinPath(s.programFolder, folderPart);
    if (contained && plat::DirectoryExists(folder)) {
        s.outputLogName = relative;
        return kFlagLogHandled | kFlagLogName;
    }
    s.outputLogName.clear();
    return kFlagLogHandled;
}

unsigned ParseOutputFolder(const std::string& value) {
    RunSettings& s = Settings();
    if (!value.empty() && value[0] != ' ') return kFlagError;
    std::string folder = Trim(value);
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '"')) folder.pop_back();
    if (folder.size() == 2 && (folder.find("C:") != std::string::npos || folder.find("c:") != std::string::npos))
        folder = "DESKTOP";
    unsigned result = 0;
    if (folder.size() == 7 && folder.find("DESKTOP") != std::string::npos) {
        s.outputFolder = plat::GetSpecialFolder(plat::SpecialFolder::Desktop);
        result = kFlagOutputFolder;
    }
    // A folder of that name in the current folder wins over the desktop.
    const std::string path = Slashes(folder);
    if (!path.empty() && plat::DirectoryExists(path)) {
        s.outputFolder = path;
        result |= kFlagOutputFolder;
    }
    // A named folder that is not there (or is a file) is a command-line
    // error: the run writes only where it was told, never elsewhere.
    if (!path.empty() && !result) return kFlagError;
    return result;
}

}  // namespace

unsigned ParseCommandLineOption(const std::string& argument, unsigned flagsSoFar) {
    // The option that stands first in the argument decides, so that a value
    // holding another option's letters ("-p /data/my-scans") keeps its own.
    static const char* const kOptions[] = {"-s", "-l", "-p", "-t", "-d"};
    const char* first = nullptr;
    size_t firstAt = std::string::npos;
    for (const char* option : kOptions) {
        const auto at = argument.find(option);
        if (at < firstAt) first = option, firstAt = at;
    }
    for (const char* option : kOptions) {
        if (option != first) continue;
        const auto at = firstAt;
        const std::string value = argument.substr(at + 2);
        switch (option[1]) {
            case 's':
                if (flagsSoFar & kFlagSilent) return 0;
                return value.empty() ? kFlagSilent : kFlagError;
            case 'l':
                if (flagsSoFar & kFlagLogHandled) return 0;
                return ParseLogName(value);
            case 'p':
                if (flagsSoFar & kFlagOutputFolder) return 0;
                return ParseOutputFolder(value);
            case 't':
                if (flagsSoFar & kFlagToolMode) return 0;
                return value.empty() ? kFlagToolMode : kFlagError;
            case 'd': {
                const auto semicolon = argument.find(';');
                if (semicolon != std::string::npos)
                    Settings().codeDisplayValue =
                        static_cast<std::int32_t>(std::strtol(argument.c_str() + semicolon + 1, nullptr, 10));
                return 0;
            }
        }
    }
    return kFlagError;
}

unsigned ParseCommandLine(const std::vector<std::string>& args) {
    unsigned flags = 0;
    if (args.size() > 3) {
        flags = kFlagError;
    } else {
        for (const std::string& argument : args) flags |= ParseCommandLineOption(argument, flags);
    }
    if (!(flags & kFlagLogHandled)) {
        flags |= kFlagLogHandled;
        Settings().outputLogName.clear();
    }
    return flags;
}

}  // namespace fwlogtool
