#include "platform/base/FileSums.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace plat {

namespace {

constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();

std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut == 0 ? 1 : cut);
}

std::string NameOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool FileCrc32(const std::string& path, uint32_t* crc, uint64_t* size) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint32_t c = 0xFFFFFFFFu;
    uint64_t total = 0;
    unsigned char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        for (size_t i = 0; i < n; ++i) c = kCrcTable[(c ^ buffer[i]) & 0xFF] ^ (c >> 8);
        total += n;
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return false;
    *crc = c ^ 0xFFFFFFFFu;
    *size = total;
    return true;
}

bool WriteFileSums(const std::string& folder, const std::string& listName, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        uint32_t crc = 0;
        uint64_t size = 0;
        if (!FileCrc32(folder + "/" + name, &crc, &size)) return false;
        char line[64];
        std::snprintf(line, sizeof line, "%08x %llu ", crc, static_cast<unsigned long long>(size));
        text += line + name + "\n";
    }
    const std::string path = folder + "/" + listName, work = path + ".part";
    {
        std::ofstream out(work, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return false;
    }
    return std::rename(work.c_str(), path.c_str()) == 0;
}

FileSumCheck CheckFileSum(const std::string& path, const std::string& listName) {
    std::ifstream list(FolderOf(path) + "/" + listName, std::ios::binary);
    if (!list) return FileSumCheck::Unlisted;
    const std::string name = NameOf(path);
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string crcText, sizeText, listed;
        if (!(fields >> crcText >> sizeText >> listed)) return FileSumCheck::Mismatch;
        if (listed != name) continue;
        uint32_t crc = 0;
        uint64_t size = 0;
        if (!FileCrc32(path, &crc, &size)) return FileSumCheck::Mismatch;
        char want[32];
        std::snprintf(want, sizeof want, "%08x", crc);
        return crcText == want && sizeText == std::to_string(size) ? FileSumCheck::Match : FileSumCheck::Mismatch;
    }
    return FileSumCheck::Unlisted;
}

}  // namespace plat
