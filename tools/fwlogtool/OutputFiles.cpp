#include "tools/fwlogtool/OutputFiles.h"

#include "tools/fwlogtool/RunOutputs.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/base/Paths.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fwlogtool {

namespace {

// The folder of path without a trailing separator; made (one level) when
// nothing of its name exists. False when it cannot be made, or when
// something other than a folder of its own (a link, a file, a pipe) lies at
// its place: nothing is written through it.
bool PrepareFolder(const std::string& path, std::string& folder) {
    folder = plat::DirName(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) {
        if (!std::filesystem::create_directory(folder, ec) || ec) {
            NoteRunWriteFailure();
            return false;
        }
    }
    if (!plat::IsRealDirectory(folder)) {
        NoteRunWriteFailure();
        return false;
    }
    return true;
}

int CreateEmpty(const std::string& fullName) {
    std::FILE* f = OpenRunOutput(fullName, false);
    return f && CloseRunOutput(f, true) ? 1 : 0;
}

}  // namespace

int CreateOutputFile(const std::string& path, const std::string& name, std::string& fullName) {
    std::string folder;
    if (!PrepareFolder(path, folder)) return 0;
    fullName = folder + "/" + name;
    return CreateEmpty(fullName);
}

int CreateSuffixedOutputFile(const std::string& path, const std::string& suffix, std::string& fullName) {
    std::string folder;
    if (!PrepareFolder(path, folder)) return 0;
    std::string base = plat::BaseName(path);
    if (const auto dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    fullName = folder + "/" + base + suffix;
    return CreateEmpty(fullName);
}

int AppendToFile(const std::string& fileName, const void* bytes, std::size_t count) {
    std::FILE* f = OpenRunOutput(fileName, true);
    if (!f) return 0;
    const bool written = count == 0 || std::fwrite(bytes, 1, count, f) == count;
    return CloseRunOutput(f, written) ? 1 : 0;
}

int AppendStringToFile(const std::string& fileName, const std::string& text) {
    return AppendToFile(fileName, text.data(), text.size());
}

void MakeObjectHeader(const char* name, std::uint8_t (&header)[kObjectHeaderSize]) {
    std::memset(header, 0, sizeof header);
    if (name) std::memcpy(header, name, std::min(std::strlen(name), kObjectHeaderSize - 1));
}

int CreateObjectFile(const char* headerName, const std::string& fileName, std::string& fullName) {
    if (!CreateOutputFile(Settings().outputLogPath, fileName, fullName)) return 0;
    std::uint8_t header[kObjectHeaderSize];
    MakeObjectHeader(headerName, header);
    return AppendToFile(fullName, header, sizeof header);
}

}  // namespace fwlogtool
