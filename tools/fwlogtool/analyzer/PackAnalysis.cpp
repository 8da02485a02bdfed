/*
 * Turns a collected pack into the texts of a PackAnalysis. ExtractAndConvertPack unpacks the
 * archive and lists its ".bin" objects; ConvertObject then picks a renderer by parts of the file
 * name, stores the text and writes it beside the object. The text log is read last and fills only
 * what is still empty. The folder listings are sorted, and later steps rely on that order. Nothing
 * here clears old texts first, so Reset has to be called before the same PackAnalysis takes
 * another pack.
 */
#include "tools/fwlogtool/analyzer/PackAnalysis.h"

#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/render/DeviceChecks.h"
#include "tools/fwlogtool/render/EepromDumps.h"
#include "tools/fwlogtool/render/ErrorLog.h"
#include "tools/fwlogtool/render/HardwareStatus.h"
#include "tools/fwlogtool/render/Inquiry.h"
#include "tools/fwlogtool/render/LifetimeLog.h"
#include "tools/fwlogtool/render/ResultText.h"

#include "platform/base/Paths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fwlogtool {

namespace pack_analysis_detail {

namespace fs = std::filesystem;

constexpr const char* kExCounterHeading = "Counter : (Ex Address) Content (Error Log Information)";
// The heading, its line end, the 25-dash rule and its line end.
constexpr std::size_t kExCounterSkip = 83;

// The last-error source of the models without a last-error object: A the
// byte at 367 + the byte at 367, B the byte at 99, C the byte at 191.
struct LastErrorSource {
    const char* name;
    char source;
};
// The first matching row decides, so "Compa-i" (B) has to stay ahead of "Compa" (C), which is part
// of its name.
const LastErrorSource kLastErrorSources[] = {
    {"rasko", 'A'}, {"xantu", 'A'}, {"jorva", 'A'}, {"sotek", 'A'}, {"trivo", 'A'},
    {"Dulva", 'B'}, {"Lusad", 'B'}, {"Mirun", 'B'}, {"Galet", 'B'}, {"Torel", 'B'}, {"Varek", 'B'},
    {"Holmi", 'B'}, {"Sarno", 'B'}, {"Pelvo", 'B'}, {"Nobra", 'B'}, {"Resma", 'B'}, {"Pirno", 'B'},
    {"Zimra", 'B'}, {"KH ", 'B'}, {"Duplo", 'B'}, {"Compa-i", 'B'},
    {"Calbo", 'C'}, {"Compa", 'C'},
};
// 5 rows with A, 16 with B and 2 with C; a row added or removed has to change this number too.
static_assert(std::size(kLastErrorSources) == 23);

// The entries of a folder by name, as the file system of the packs' origin
// lists them (case-insensitive order); the predicate picks them.
template <typename Pick>
std::vector<fs::directory_entry> Entries(const std::string& folder, Pick pick) {
    // A folder that cannot be opened gives an empty list, and an error during the walk ends it
    // with the entries found so far.
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (pick(*it)) out.push_back(*it);
    // The order matters to the callers: it sets which objects fit the capacity, the order they are
    // converted in and which cabinet of a folder is taken.
    std::sort(out.begin(), out.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        const std::string x = a.path().filename().string(), y = b.path().filename().string();
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](unsigned char p, unsigned char q) {
            return std::tolower(p) < std::tolower(q);
        });
    });
    return out;
}

// Compares with case, so ".BIN" does not pass for ".bin"; the size test comes first because the
// subtraction would wrap for a shorter name.
bool EndsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The ".bin" files of the extraction folder, at most the list's capacity.
void ListObjects(PackAnalysis& a) {
    a.objects.clear();
    for (const auto& e : Entries(a.extractionFolder, [](const fs::directory_entry& e) {
             std::error_code ec;
             return e.is_regular_file(ec) && EndsWith(e.path().filename().string(), ".bin");
         })) {
        // Files past the capacity are dropped from the end of the sorted order.
        if (a.objects.size() == kPackObjectCapacity) break;
        a.objects.push_back(e.path().string());
    }
}

// An empty file reads as success with no bytes; false means it could not be opened or read.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The counter extract of an EEPROM rendering: from the error counters'
// heading (the second "Counter : (Address) Content") to the line end before
// the settings heading, searched after the first; empty when one is missing.
std::string EepromCounterExtract(const std::string& text, const char* settingsHeading) {
    const std::string heading = "Counter : (Address) Content";
    const auto first = text.find(heading);
    if (first == std::string::npos) return "";
    const auto second = text.find(heading, first + 1);
    const auto settings = text.find(settingsHeading, first + 1);
    // Guards the length below: with second at 500 and settings at 902, 400 characters are taken
    // and the line end at 900 is left out. A settings heading that stands before second + 2 would
    // wrap the subtraction.
    if (second == std::string::npos || settings == std::string::npos || settings < second + 2) return "";
    return text.substr(second, settings - 2 - second);
}

void AppendExCounters(PackAnalysis& a) {
    const auto at = a.exEeprom.find(kExCounterHeading);
    // The bound keeps substr from throwing when the text ends inside the heading or its rule.
    if (at != std::string::npos && at + kExCounterSkip <= a.exEeprom.size()) a.counter += a.exEeprom.substr(at + kExCounterSkip);
}

// Offsets count from the first byte after the object's header. The code is kept in
// derivedLastError even when a last-error text exists already; a model outside the table gives 0.
void DeriveLastError(PackAnalysis& a, const char* model, const std::vector<std::uint8_t>& image) {
    char source = 0;
    for (const LastErrorSource& s : kLastErrorSources)
        if (NameContains(model, s.name)) {
            source = s.source;
            break;
        }
    // Reads past a short image give 0, so source A cannot overrun: a byte of 0x10 at 367 leads to
    // byte 383, or to 0 if the image ends earlier.
    auto at = [&](std::size_t i) -> std::uint8_t { return i < image.size() ? image[i] : 0; };
    std::uint8_t code = 0;
    if (source == 'A') code = at(367u + at(367));
    else if (source == 'B') code = at(99);
    else if (source == 'C') code = at(191);
    a.derivedLastError = code;
    // Builds an otherwise zero record with the code in byte 7, so the usual renderer can write the
    // text. A _LastError object converted later replaces it.
    if (code != 0 && a.lastError.empty()) {
        std::uint8_t record[kLastErrorSize] = {};
        record[7] = code;
        FormatLastError(model, record, sizeof record, a.lastError);
    }
}

void ConvertObject(PackAnalysis& a, const std::string& path) {
    const std::string name = fs::path(path).stem().string();
    auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
    const bool candidate = has("_Inquiry") || has("_GetHWStatus") || has("_FirmVL") || has("_EEPROM") ||
                           has("_ERRORLOG") || has("_LIFETIME") || has("_LastError");
    // These two names also contain "_EEPROM" and would otherwise overwrite the main EEPROM text
    // and its counters.
    if (!candidate || has("_EEPROMBkup") || has("_EEPROMImp")) return;
    std::vector<std::uint8_t> file;
    if (!ReadFile(path, file)) return;
    // The model name is the first 32 bytes up to a zero byte.
    char model[kObjectHeaderSize + 1] = {};
    std::memcpy(model, file.data(), std::min(file.size(), kObjectHeaderSize));
    std::vector<std::uint8_t> data;
    if (file.size() > kObjectHeaderSize) data.assign(file.begin() + kObjectHeaderSize, file.end());
    const std::uint8_t* d = data.data();
    const std::size_t n = data.size();
    RunSettings& s = Settings();
    std::string text;
    if (has("_Inquiry")) {
        // The developer flag is shared by the whole program and is put back right after the
        // rendering. Left on, it would make OscUserMode false and change the summary.
        const bool textMode = s.developer;
        s.developer = true;
        RenderInquiryObject(model, d, n, text);
        s.developer = textMode;
        a.inquiry = text;
        // For Brevik both lines stay empty, and BuildSummaryText then leaves them out.
        if (!NameContains(model, "Brevik")) {
            // Bit 0 or bit 3 of byte 128 means yes: 0x08 gives Yes, 0x02 gives No. Data too short
            // to hold the byte counts as No, as with byte 45 below.
            a.imprinterLine = n > 128 && (d[128] & 0x09) ? "Imprinter = Yes\r\n" : "Imprinter = No\r\n";
            a.emulationLine = n > 45 && (d[45] & 0x40) ? "Emulation = Yes\r\n" : "Emulation = No\r\n";
        }
    } else if (has("_GetHWStatus")) {
        const bool textMode = s.developer;
        s.developer = true;
        RenderHardwareStatus(model, d, n, text);
        s.developer = textMode;
        a.hardwareStatus = text;
    } else if (has("_FirmVL")) {
        FormatFirmwareVersion(model, d, n, text);
        a.firmware = text;
    } else if (has("_EEPROM")) {
        // Has to be asked inside this branch, since "_EEPROMEX" contains "_EEPROM" as well.
        if (has("_EEPROMEX")) {
            FormatExEepromData(model, d, n, text);
            a.exEeprom = text;
            AppendExCounters(a);
        } else {
            FormatEepromData(model, d, n, text);
            a.eeprom = text;
            // Assigns, while AppendExCounters appends. For one prefix "_EEPROM.bin" sorts before
            // "_EEPROMEX.bin" ('.' is below 'e'), so the extended counters land after these
            // instead of being overwritten.
            a.counter = EepromCounterExtract(a.eeprom, "(Address)   Setting");
            DeriveLastError(a, model, data);
        }
    } else if (has("_LIFETIME")) {
        FormatLifetimeLog(model, d, n, text);
        a.lifetime = text;
    } else if (has("_ERRORLOG")) {
        // The object starts with a big-endian entry count, 00 02 being 2, and the entries follow
        // from byte 2. Data of two bytes or less passes no entries.
        const auto count = static_cast<std::uint16_t>(n >= 2 ? d[0] << 8 | d[1] : 0);
        FormatErrorLog(model, n > 2 ? d + 2 : nullptr, n > 2 ? n - 2 : 0, text, count);
        a.errorLog = text;
    } else {
        FormatLastError(model, d, n, text);
        a.lastError = text;
    }
    // A ".txt" that cannot be written is left out.
    std::string txt;
    if (CreateSuffixedOutputFile(path, ".txt", txt)) AppendStringToFile(txt, text);
}

// Only the last extension goes: "/x/first.CAB" gives "/x/first", but "/x/a.tar.gz" gives
// "/x/a.tar".
std::string ExtractionFolderOf(const std::string& pack) {
    const fs::path p(pack);
    return (p.parent_path() / p.stem()).string();
}

}  // namespace pack_analysis_detail

// A text field added to PackAnalysis belongs in this list too, or the previous pack's text would
// carry over to the next.
void PackAnalysis::Reset() {
    for (std::string* t : {&extractionFolder, &inquiry, &hardwareStatus, &firmware, &eeprom, &exEeprom, &lifetime,
                           &errorLog, &log, &counter, &imprinterLine, &emulationLine, &lastError, &summary})
        t->clear();
    derivedLastError = 0;
    objects.clear();
    firmwareFolders.clear();
}

void FindNamedFolders(const std::string& folder, const std::string& name, std::vector<std::string>& list) {
    using namespace pack_analysis_detail;
    if (list.size() >= kFirmwareFolderCapacity) return;
    // Symbolic links are left out, so a link back to a parent folder cannot make the recursion
    // endless.
    for (const auto& e : Entries(folder, [](const fs::directory_entry& e) {
             std::error_code ec;
             return e.is_directory(ec) && !e.is_symlink(ec);
         })) {
        const std::string entry = e.path().filename().string();
        const std::string path = plat::JoinPath(folder, entry);
        // A match is listed before the folders inside it and is itself searched as well.
        if (entry == name && list.size() < kFirmwareFolderCapacity) list.push_back(path);
        FindNamedFolders(path, name, list);
    }
}

void ExtractAndConvertPack(PackAnalysis& a) {
    using namespace pack_analysis_detail;
    a.extractionFolder = ExtractionFolderOf(a.packPath);
    if (ExtractTarArchive(a.packPath, a.extractionFolder, "") != 0) {
        // A pack cut short or damaged keeps the objects it held whole before
        // the fault (the one cut is not written): they are shown, nothing
        // past them. A pack that gave none leaves every text empty.
        ListObjects(a);
        // Leaves before the text log is read, so a damaged pack without a whole object shows
        // nothing from a log either.
        if (a.objects.empty()) return;
        for (const std::string& object : a.objects) ConvertObject(a, object);
        ReadScannerLogSections(a);
        return;
    }
    ListObjects(a);
    if (a.objects.empty()) {
        // No objects at the top level: the pack is taken as one that nests its cabinets in
        // "Firmware" folders.
        a.firmwareFolders.clear();
        FindNamedFolders(a.extractionFolder, "Firmware", a.firmwareFolders);
        if (a.firmwareFolders.empty()) {
            ReadScannerLogSections(a);
            return;
        }
        // Every nested cabinet extracts into the same folder: the last
        // listing holds the objects of all of them.
        for (const std::string& folder : a.firmwareFolders) {
            const auto cabinets = Entries(folder, [](const fs::directory_entry& e) {
                std::error_code ec;
                return e.is_regular_file(ec) && EndsWith(e.path().filename().string(), ".CAB");
            });
            // Only the first cabinet by name is taken from each folder, and a folder without one
            // is skipped.
            if (cabinets.empty()) continue;
            ExtractTarArchive(cabinets.front().path().string(), a.extractionFolder, "");
            ListObjects(a);
        }
    }
    for (const std::string& object : a.objects) ConvertObject(a, object);
    ReadScannerLogSections(a);
}

}  // namespace fwlogtool
