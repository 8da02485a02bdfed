// Per-scanner copies of the TWAIN data source: listed, made from the
// template "kvrtw32.wrp" and deleted in the driver folder, with the
// configuration "KvrTwWrp.cfg" recording per copy the scanner it was made
// for, so that a changed set of attached scanners can be told.
#include "panel/devaccess/DevAccess.h"

#include "panel/devaccess/DeviceCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace devaccess {
namespace dscopies {

namespace fs = std::filesystem;

constexpr char kTemplate[] = "kvrtw32.wrp";
constexpr char kDataSource[] = "kvrtw32.ds";
constexpr char kConfig[] = "KvrTwWrp.cfg";
// Lies in the same folder as the configuration, so moving one to the other is a plain rename
// within one file system.
constexpr char kConfigTemp[] = "$KvrTwWrp.tmp";
// Must match the size of RztwcScannerTable::entries; the loops below clamp to it because a
// caller's count can be larger than the array.
constexpr uint32_t kMaxEntries = 16;

// The two numbers of a copy's name "KVRTW%02u%02u.ds"; false for any other name.
bool CopyNumbers(const std::string& name, unsigned& product, unsigned& index) {
    // The size test comes first because size() - 3 would wrap around on a shorter name and make
    // compare throw.
    if (name.size() < 3 || name.compare(name.size() - 3, 3, ".ds") != 0) return false;
    // The literal is matched case-sensitively, so "KVRTW0701.ds" gives 7 and 1 while the plain
    // "kvrtw32.ds" is turned away and is never listed or deleted as a copy.
    return std::sscanf(name.c_str(), "KVRTW%02u%02u", &product, &index) == 2;
}

// The index counts from 0 while a table entry's instance counts from 1, so callers pass instance -
// 1: product 7, instance 2 becomes "KVRTW0701.ds".
std::string CopyName(unsigned product, unsigned index) {
    char name[32];
    std::snprintf(name, sizeof name, "KVRTW%02u%02u.ds", product % 100, index % 100);
    return name;
}

// The "*.ds" files of the driver folder by name; false when there is none.
bool DataSourceFiles(std::vector<std::string>& names) {
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing; the loop just ends,
    // and with no names collected the result is false.
    for (fs::directory_iterator it(GetDriverFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".ds") == 0 && it->is_regular_file(ec))
            names.push_back(name);
    }
    // Directory order is unspecified. Sorting puts the copies in product and index order, which
    // also settles which ones make it into a table of 16.
    std::sort(names.begin(), names.end());
    return !names.empty();
}

struct Recorded {
    int product, adapter, target;
};
// A configuration line that records a scanner; false for comments and
// lines that do not read as three numbers.
bool ReadLine(const char* line, Recorded& r) {
    if (line[0] == ';') return false;
    return std::sscanf(line, "%d,%d,%d", &r.product, &r.adapter, &r.target) == 3;
}

// The instance is not compared, since a configuration line does not record it.
bool InTable(const RztwcScannerTable& table, const Recorded& r) {
    for (uint32_t i = 0; i < table.count && i < kMaxEntries; ++i) {
        const RztwcScannerEntry& e = table.entries[i];
        if (e.product == uint16_t(r.product) && e.hostAdapter == uint8_t(r.adapter) && e.target == uint8_t(r.target))
            return true;
    }
    return false;
}

// The configuration without the lines of the table's scanners (comments
// dropped); an empty result leaves no file. False when it cannot be moved
// aside or written.
bool RewriteConfig(const RztwcScannerTable& table) {
    const std::string folder = GetDriverFolder();
    const std::string config = folder + kConfig, temp = folder + kConfigTemp;
    if (std::rename(config.c_str(), temp.c_str()) != 0) return false;
    std::FILE* out = std::fopen(config.c_str(), "wb");
    // Opened only once the output is open, so the single test of "in" below covers both failures.
    std::FILE* in = out ? std::fopen(temp.c_str(), "rb") : nullptr;
    if (!in) {
        if (out) std::fclose(out);
        return false;
    }
    char line[512];
    bool wrote = false;
    while (std::fgets(line, sizeof line, in)) {
        if (line[0] == ';') continue;
        Recorded r{};
        // Each line of a listed scanner goes, including repeats left by several calls of
        // rztwc_MakeKvrTwainWrapper. Lines that do not read as three numbers are kept as they are.
        if (ReadLine(line, r) && InTable(table, r)) continue;
        std::fputs(line, out);
        wrote = true;
    }
    std::fclose(in);
    std::fclose(out);
    std::error_code ec;
    if (!wrote) fs::remove(config, ec);
    fs::remove(temp, ec);
    return true;
}

// The table of the attached scanners; false when it cannot be had.
bool AttachedScanners(RztwcScannerTable& table) {
    std::memset(&table, 0, sizeof table);
    const int32_t listed = rztwc_GetScannerList(&table);
    rztwc_Close(0);
    return listed != 0;
}

}  // namespace dscopies
}  // namespace devaccess

using devaccess::Fail;

// Works from file names alone, so adapter and target are reported as 0. When the folder has "*.ds"
// files but no numbered copy, the call succeeds with a count of 0.
RZTWC_API int32_t rztwc_GetKvrTwainWrapperList(RztwcScannerTable* table) {
    using namespace devaccess::dscopies;
    devaccess::App().keptError = kRztwcNoError;
    if (!devaccess::EnsureAspiLayer()) return 0;
    if (!table) return Fail(kRztwcBadArgument);
    std::memset(table, 0, sizeof *table);
    std::vector<std::string> names;
    if (!DataSourceFiles(names)) return Fail(kRztwcNoDataSourceFile);
    uint16_t filled = 0;
    for (const std::string& name : names) {
        unsigned product = 0, index = 0;
        if (!CopyNumbers(name, product, index)) continue;
        // Tested before the store, so a 17th copy ends the listing instead of running past the
        // array.
        if (filled == kMaxEntries) break;
        table->entries[filled++] = {static_cast<uint16_t>(product), 0, 0, static_cast<uint16_t>(index + 1)};
    }
    table->count = filled;
    return 1;
}

RZTWC_API int32_t rztwc_MakeKvrTwainWrapper(const RztwcScannerTable* table) {
    using namespace devaccess::dscopies;
    devaccess::App().keptError = kRztwcNoError;
    if (!devaccess::EnsureAspiLayer()) return 0;
    const std::string folder = devaccess::GetDriverFolder();
    std::error_code ec;
    if (!fs::is_regular_file(folder + kTemplate, ec)) return Fail(kRztwcNoDataSourceFile);
    // Declared outside the block below because table may point to it until the end of the
    // function.
    RztwcScannerTable attached;
    if (!table) {
        if (!AttachedScanners(attached)) return 0;
        table = &attached;
    }
    if (table->count == 0) return Fail(kRztwcWriteFailed);
    const uint32_t count = table->count < kMaxEntries ? table->count : kMaxEntries;
    for (uint32_t i = 0; i < count; ++i) {
        const RztwcScannerEntry& e = table->entries[i];
        // Without overwrite_existing, a copy that is already there would be an error and keep its
        // old content instead of the template's.
        fs::copy_file(folder + kTemplate, folder + CopyName(e.product, e.instance - 1u),
                      fs::copy_options::overwrite_existing, ec);
    }
    // Appending keeps the lines of copies made earlier and creates the file when there is none; a
    // repeated call adds its lines again.
    std::FILE* config = std::fopen((folder + kConfig).c_str(), "ab");
    if (!config) return Fail(kRztwcWriteFailed);
    for (uint32_t i = 0; i < count; ++i) {
        const RztwcScannerEntry& e = table->entries[i];
        // The field order and commas are what ReadLine parses: product 7 on adapter 0, target 4 is
        // written as "7,0,4".
        std::fprintf(config, "%d,%d,%d\r\n", e.product, e.hostAdapter, e.target);
    }
    std::fclose(config);
    return 1;
}

// With a table, deletes the copies it names and takes their scanners out of the configuration;
// with null, deletes every numbered copy and the whole configuration. One deleted file is enough
// for a result of 1.
RZTWC_API int32_t rztwc_DeleteKvrTwainWrapper(const RztwcScannerTable* table) {
    using namespace devaccess::dscopies;
    devaccess::App().keptError = kRztwcNoError;
    if (!devaccess::EnsureAspiLayer()) return 0;
    const std::string folder = devaccess::GetDriverFolder();
    std::error_code ec;
    int32_t result = 0;
    if (table) {
        if (table->count == 0) return Fail(kRztwcBadArgument);
        const uint32_t count = table->count < kMaxEntries ? table->count : kMaxEntries;
        for (uint32_t i = 0; i < count; ++i) {
            const RztwcScannerEntry& e = table->entries[i];
            // remove answers false for a file that was not there, so result tells whether
            // something was really deleted.
            if (fs::remove(folder + CopyName(e.product, e.instance - 1u), ec)) result = 1;
        }
        if (!RewriteConfig(*table)) return 0;
    } else {
        std::vector<std::string> names;
        if (!DataSourceFiles(names)) return Fail(kRztwcNoDataSourceFile);
        for (const std::string& name : names) {
            unsigned product = 0, index = 0;
            if (CopyNumbers(name, product, index) && fs::remove(folder + name, ec)) result = 1;
        }
        fs::remove(folder + kConfig, ec);
    }
    if (result == 0) Fail(kRztwcNoDataSourceFile);
    return result;
}

// Answers 1 as soon as one recorded scanner is no longer attached under the same product, adapter
// and target: with "7,0,4" recorded, moving that scanner to target 5 gives 1. A 0 can also mean
// that the scanners or the configuration could not be read.
RZTWC_API int32_t rztwc_IsScannerModified() {
    using namespace devaccess::dscopies;
    devaccess::App().keptError = kRztwcNoError;
    const std::string folder = devaccess::GetDriverFolder();
    std::error_code ec;
    // With the plain data source in the folder, the answer is 0 before any scanner is looked for.
    if (fs::exists(folder + kDataSource, ec)) return 0;
    RztwcScannerTable attached;
    if (!AttachedScanners(attached)) return 0;
    std::FILE* config = std::fopen((folder + kConfig).c_str(), "rb");
    if (!config) return 0;
    char line[512];
    int32_t modified = 0;
    while (!modified && std::fgets(line, sizeof line, config)) {
        Recorded r{};
        if (ReadLine(line, r) && !InTable(attached, r)) modified = 1;
    }
    std::fclose(config);
    return modified;
}
