// The option's settings files: the gamma tables "gmatbl.txt" and the presets
// "preset.txt" beside the library, and the argument dump "dmparg.txt" that a
// job appends to when the file exists in the current directory.
#include "companions/mondrel/Mondrel.h"
#include "companions/mondrel/MondrelLibrary.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace mondrel {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr int kGammaLineMax = 159;
constexpr int kNumbersPerLine = 16;

// Reads up to max hexadecimal numbers separated by white space as
// "%x %x ..." does: an optional sign and "0x", then hex digits; values that
// overflow stay at the largest value. Returns how many were read.
int ParseHexNumbers(const char* p, uint32_t* out, int max) {
    int n = 0;
    while (n < max) {
        while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) p += 2;
        uint64_t v = 0;
        const char* start = p;
        for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
            const int d = *p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10;
            v = v > 0xFFFFFFFFull ? v : v * 16 + static_cast<uint64_t>(d);
        }
        if (p == start) break;
        const uint32_t value = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
        out[n++] = negative ? 0u - value : value;
    }
    return n;
}

// Reads one line without its line end; a longer line is cut at max
// characters and the rest of it skipped. False at the end of the file.
bool ReadLine(std::FILE* f, std::string& line, size_t max) {
    line.clear();
    int c = std::fgetc(f);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(f))
        if (line.size() < max) line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

LibraryTables& Tables() {
    static LibraryTables tables{};
    return tables;
}

int ReadGammaTables(const std::string& path, GammaTableSet& tables) {
    std::memset(&tables, 0, sizeof tables);
    File f(std::fopen(path.c_str(), "r"));
    if (!f) return 0;
    char line[kGammaLineMax + 1];
    int filled = 0;  // entries of the current table
    while (tables.count < kMaxGammaTables && std::fgets(line, sizeof line, f.get())) {
        const char* p = line;
        while (*p && (static_cast<unsigned char>(*p) <= 32 || static_cast<unsigned char>(*p) >= 128)) ++p;
        if (!*p) continue;
        if (*p == ';') {
            if (filled > 0) {  // a comment closes a table begun but not full
                ++tables.count;
                filled = 0;
            }
            continue;
        }
        uint32_t numbers[kNumbersPerLine];
        const int n = ParseHexNumbers(p, numbers, kNumbersPerLine);
        if (n == 0) break;
        for (int i = 0; i < n && filled < 256; ++i)
            tables.table[tables.count][filled++] = static_cast<uint8_t>(numbers[i] > 0xFF ? 0xFF : numbers[i]);
        if (filled == 256) {
            ++tables.count;
            filled = 0;
        }
    }
    return tables.count;
}

int ReadPresets(const std::string& path, PresetTable& presets) {
    File f(std::fopen(path.c_str(), "r"));
    if (!f) {
        presets.selected = 0;
        return 0;
    }
    std::string line;
    int selected = 0;
    if (ReadLine(f.get(), line, 4096) && std::sscanf(line.c_str(), "%d", &selected) == 1) {
        if (selected > kPresetCount || selected < 0) selected = 1;
    } else {
        selected = 0;
    }
    presets.selected = selected;
    ReadLine(f.get(), line, 4096);  // the column heading
    for (Preset& p : presets.preset) {
        std::string name;
        if (!ReadLine(f.get(), name, kPresetNameMax)) return presets.selected = 0;
        uint32_t words[4];
        if (!ReadLine(f.get(), line, 4096) || ParseHexNumbers(line.c_str(), words, 4) != 4)
            return presets.selected = 0;
        std::memset(p.name, 0, sizeof p.name);
        std::memcpy(p.name, name.data(), name.size());
        p.gma = words[0], p.flt = words[1], p.thr = words[2], p.nrs = words[3];
    }
    return selected;
}

int WritePresets(const std::string& path, const PresetTable& presets) {
    File f(std::fopen(path.c_str(), "w"));
    if (!f) return 0;
    std::fprintf(f.get(), "%d IS SELECTED\n", presets.selected);
    std::fputs("__gma_____ __flt_____ __thr_____ __nrs_____\n", f.get());
    for (const Preset& p : presets.preset) {
        std::fprintf(f.get(), "%.*s\n", kPresetNameMax, p.name);
        std::fprintf(f.get(), "0x%08x 0x%08x 0x%08x 0x%08x\n", p.gma, p.flt, p.thr, p.nrs);
    }
    return std::ferror(f.get()) ? 0 : presets.selected;
}

void DumpArguments(const MondrelParam& m) {
    {
        File probe(std::fopen("dmparg.txt", "r+"));
        if (!probe) return;
    }
    File f(std::fopen("dmparg.txt", "a"));
    if (!f) return;
    auto word = [&](const char* name, uint32_t v) { std::fprintf(f.get(), " %s : %#010x\n", name, v); };
    auto address = [&](const char* name, const void* v) {
        std::fprintf(f.get(), " %s : %#010llx\n", name, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v)));
    };
    word("wnd", m.wnd);
    word("gma", m.gma);
    word("flt", m.flt);
    word("thr", m.thr);
    word("nrs", m.nrs);
    word("zmx", m.zmx);
    word("zmy", m.zmy);
    word("cpx", m.cpx);
    word("cpy", m.cpy);
    word("bwx", m.bwx);
    address("spt", m.spt);
    address("dpt", m.dpt);
    word("ctl", m.ctl);
    address("evt", m.evt);
    address("pgm", m.pgm);
    word("aux", m.aux);
    std::fputs("***********************\n", f.get());
}

}  // namespace mondrel
