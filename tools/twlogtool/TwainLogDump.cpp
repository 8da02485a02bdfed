#include "tools/twlogtool/TwainLogDump.h"

#include "platform/base/FindFile.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace twlogtool {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPieceBytes = 1280;

// The file-name patterns in their order; the error log is looked for where
// the relay keeps it, a data log contributes its tail only.
struct Pattern {
    const char* name;
    bool errorLog;
    bool tailOnly;
};
constexpr Pattern kPatterns[] = {
    {"TWIS.bin", false, false},
    {"EEP*.bin", false, false},
    {"rztErlog.log", true, false},
    {"rztdt*.bin", false, true},
};

// The files of a folder that match, as the directory search lists them; a
// folder that this file system holds in several cases is one folder.
std::vector<fs::path> Files(const std::string& folder, const char* pattern) {
    std::vector<std::pair<std::string, fs::path>> found;
    if (folder.empty()) return {};
    for (const std::string& variant : plat::FindPathsNoCase(folder))
        for (const plat::FoundFile& f : plat::FindFiles(variant, pattern)) found.emplace_back(f.name, fs::path(variant) / f.name);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return plat::CompareNoCase(a.first, b.first) < 0; });
    std::vector<fs::path> paths;
    for (auto& f : found) paths.push_back(std::move(f.second));
    return paths;
}

void PutLE32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// One entry: its name block, the length and the high zero word, the data in
// pieces of at most 1280 bytes. False when the container could not be
// written; a source file that cannot be read adds nothing.
bool WriteEntry(std::ofstream& out, const fs::path& file, bool tailOnly) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!in || ec || size > 0xFFFFFFFFu) return true;
    std::uint64_t length = size, skip = 0;
    if (tailOnly && size > kDataLogTailBytes) {
        skip = size - kDataLogTailBytes;
        length = kDataLogTailBytes;
    }
    std::uint8_t head[kEntryNameBytes + 8] = {};
    const std::string name = file.filename().string();
    std::memcpy(head, name.data(), std::min(name.size(), kEntryNameBytes));
    PutLE32(head + kEntryNameBytes, static_cast<std::uint32_t>(length));
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    in.seekg(static_cast<std::streamoff>(skip));
    char piece[kPieceBytes];
    std::uint64_t left = length;
    while (left > 0 && out) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof piece));
        if (!in.read(piece, static_cast<std::streamsize>(n))) {
            // The file shrank while it was read: the entry keeps its length.
            std::memset(piece + in.gcount(), 0, n - static_cast<std::size_t>(in.gcount()));
            in.clear();
            in.seekg(0, std::ios::end);
        }
        out.write(piece, static_cast<std::streamsize>(n));
        left -= n;
    }
    return static_cast<bool>(out);
}

}  // namespace

DumpSources DumpSources::OfThisSystem() {
    DumpSources s;
    const std::string windows = plat::SystemWindowsFolder();
    if (windows.empty()) return s;
    s.dumpFolder = plat::JoinPath(windows, "twain_32/kvrscan32/DUMP");
    s.errorLogFolder =
        plat::GetOsVersion().major > 5
            ? plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Kvrtwain/Dump")
            : s.dumpFolder;
    return s;
}

int WriteTwainLogDump(const std::string& containerPath, const std::string& memo) {
    return WriteTwainLogDump(DumpSources::OfThisSystem(), containerPath, memo);
}

int WriteTwainLogDump(const DumpSources& sources, const std::string& containerPath, const std::string& memo) {
    if (sources.dumpFolder.empty()) return 0;
    std::ofstream out(containerPath, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    // The memo, cut at its limit without splitting a two-byte character.
    std::size_t keep = 0;
    while (keep < memo.size()) {
        const std::size_t step = plat::IsCp932LeadByte(static_cast<unsigned char>(memo[keep])) ? 2 : 1;
        if (keep + step > kMemoMaxChars) break;
        keep += step;
    }
    char block[kMemoBlockBytes] = {};
    std::memcpy(block, memo.data(), std::min(keep, memo.size()));
    out.write(block, sizeof block);
    for (const Pattern& p : kPatterns)
        for (const fs::path& file : Files(p.errorLog ? sources.errorLogFolder : sources.dumpFolder, p.name))
            if (!WriteEntry(out, file, p.tailOnly)) return 0;
    out.close();
    return out ? 1 : 0;
}

}  // namespace twlogtool
