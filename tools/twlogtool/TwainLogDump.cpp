#include "tools/twlogtool/TwainLogDump.h"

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

// A file-name pattern of the dump folder: a prefix and a suffix around one
// "*", or an exact name; compared without case as Windows does.
struct Pattern {
    const char* prefix;
    const char* suffix;  // null: the prefix is the whole name
    bool errorLog;       // found where the relay keeps its log
    bool tailOnly;       // only the last kDataLogTailBytes
};
constexpr Pattern kPatterns[] = {
    {"TWIS.bin", nullptr, false, false},
    {"EEP", ".bin", false, false},
    {"rztErlog.log", nullptr, true, false},
    {"rztdt", ".bin", false, true},
};

bool Matches(const Pattern& p, const std::string& name) {
    if (!p.suffix) return plat::EqualsNoCase(name, p.prefix);
    const std::size_t a = std::strlen(p.prefix), b = std::strlen(p.suffix);
    return name.size() >= a + b && plat::EqualsNoCase(name.substr(0, a), p.prefix) &&
           plat::EqualsNoCase(name.substr(name.size() - b), p.suffix);
}

// The regular files of a folder that match, by name.
std::vector<fs::path> Files(const std::string& folder, const Pattern& p) {
    std::vector<fs::path> found;
    std::error_code ec;
    if (folder.empty()) return found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && Matches(p, it->path().filename().string())) found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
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
    s.dumpFolder = plat::FindPathNoCase(plat::JoinPath(windows, "twain_32/kvrscan32/DUMP"));
    s.errorLogFolder = plat::GetOsVersion().major > 5
                           ? plat::FindPathNoCase(plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData),
                                                                 "Korvane/Kvrtwain/Dump"))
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
        for (const fs::path& file : Files(p.errorLog ? sources.errorLogFolder : sources.dumpFolder, p))
            if (!WriteEntry(out, file, p.tailOnly)) return 0;
    out.close();
    return out ? 1 : 0;
}

}  // namespace twlogtool
