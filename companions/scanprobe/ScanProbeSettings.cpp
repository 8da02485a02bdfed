/*
 * Keeps the user's choices in memory and in an ini file, and lets the command line override them.
 * The constructor reads the file, Apply lays the parsed options on top, and the setters write each
 * change back at once through Store, so options that go through a setter outlast the run. Without
 * a settings file Store does nothing and the choices live in memory only. The two functions at the
 * end work out which language library file belongs to the program.
 */
#include "companions/scanprobe/ScanProbeSettings.h"

#include "companions/scanprobe/ScanProbeLog.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace scanprobe {

namespace {

constexpr char kSection[] = "Settings";

bool Has(const std::string& line, const char* option) { return line.find(option) != std::string::npos; }

// The text after an option.
std::string After(const std::string& line, const char* option) {
    const size_t at = line.find(option);
    return at == std::string::npos ? std::string() : line.substr(at + std::char_traits<char>::length(option));
}

// A number that matches no known constant, such as a damaged entry, reads as TIFF here and as JPEG
// compression in the next line.
int FormatFromStored(int v) { return v == kStoredFormatBitmap ? 0 : v == kStoredFormatJpeg ? 2 : 1; }
int CompressionFromStored(int v) { return v == kStoredCompressionNone ? 0 : v == kStoredCompressionG4 ? 1 : 2; }
int StoredFormat(int f) { return f == 0 ? kStoredFormatBitmap : f == 2 ? kStoredFormatJpeg : kStoredFormatTiff; }
int StoredCompression(int c) {
    return c == 0 ? kStoredCompressionNone : c == 1 ? kStoredCompressionG4 : kStoredCompressionJpeg;
}

// Files can be created in the folder: a probe file made exclusively and removed.
bool CanCreateFiles(const std::string& folder) {
    const std::string probe = plat::JoinPath(folder, ".___$$$Zorq_scanprobe$$$___.tmp");
    ::unlink(probe.c_str());
    // O_EXCL makes the open fail if the name exists, so the unlink before it clears a probe left
    // by an earlier run.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace

// Options are found as plain substrings, so /tiff also sets tif; a new option that contains the
// name of an old one would switch on both.
CommandLineOptions ParseCommandLine(const std::string& line) {
    CommandLineOptions o;
    o.log = Has(line, "/log");
    if (Has(line, "/lang=")) o.lang = static_cast<unsigned>(std::strtoul(After(line, "/lang=").c_str(), nullptr, 16));
    o.noIniFile = Has(line, "/no-ini-file");
    if (Has(line, "/page-count-limit=")) {
        o.hasPageLimit = true;
        // Cut to 16 bits: 65537 gives 1, while 0, 65536 and text that is no number end as -1.
        const unsigned long n = std::strtoul(After(line, "/page-count-limit=").c_str(), nullptr, 10) % 65536;
        o.pageLimit = n == 0 ? -1 : static_cast<int>(n);
    }
    o.native = Has(line, "/native");
    o.noSave = Has(line, "/no-save");
    o.bmp = Has(line, "/bmp");
    o.jpg = Has(line, "/jpg");
    o.tif = Has(line, "/tif");
    o.ccittg4 = Has(line, "/ccittg4");
    o.jpeg = Has(line, "/jpeg");
    o.twaindsm = Has(line, "/twaindsm");
    return o;
}

ScanProbeSettings::ScanProbeSettings(bool withFile) {
    if (withFile) {
        const std::string dir =
            plat::JoinPath(plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::RoamingAppData), "Zorq"), "scanprobe");
        if (plat::CreateDirectories(dir)) settingsFile = plat::JoinPath(dir, "scanprobe.ini");
    }
    if (settingsFile.empty()) {
        SetFolder(DefaultFolder());
        return;
    }
    char buf[4096] = {};
    plat::GetPrivateProfileString(kSection, "FolderName", "", buf, sizeof buf, settingsFile.c_str());
    // SetFolder also writes back, so a saved folder that can no longer take files is dropped from
    // the ini file at start.
    SetFolder(buf);
    fileFormat = FormatFromStored(static_cast<int>(plat::GetPrivateProfileInt(kSection, "FileForamt", -1, settingsFile.c_str())));
    compression =
        CompressionFromStored(static_cast<int>(plat::GetPrivateProfileInt(kSection, "Compression", -1, settingsFile.c_str())));
}

std::string ScanProbeSettings::DefaultFolder() { return plat::StateFolder("Documents"); }

void ScanProbeSettings::Store(const char* key, const std::string& value) {
    if (!settingsFile.empty()) plat::WritePrivateProfileString(kSection, key, value.c_str(), settingsFile.c_str());
}

void ScanProbeSettings::SetFolder(const std::string& path) {
    const std::string def = DefaultFolder();
    folder = !path.empty() && CanCreateFiles(path) ? path : def;
    // The default is stored as an empty value, so a later run works it out afresh rather than
    // keeping a fixed path.
    Store("FolderName", folder == def ? std::string() : path);
}

void ScanProbeSettings::SetFileFormat(int format) {
    fileFormat = format;
    Store("FileForamt", std::to_string(StoredFormat(format)));
}

void ScanProbeSettings::SetCompression(int c) {
    compression = c;
    Store("Compression", std::to_string(StoredCompression(c)));
}

// One mode wins, in the order native, bmp, jpg, tif. noSave counts only with native, and ccittg4
// goes before jpeg within tif: /tif /jpeg gives format 1 and compression 2.
void ScanProbeSettings::Apply(const CommandLineOptions& o) {
    if (o.hasPageLimit) pageLimit = o.pageLimit;
    if (o.native) {
        transferMode = 0;
        SetFileFormat(0);
        SetCompression(0);
        if (o.noSave) saveImages = 0;
    } else if (o.bmp) {
        transferMode = -1;
        SetFileFormat(0);
        SetCompression(0);
    } else if (o.jpg) {
        transferMode = -1;
        SetFileFormat(2);
        SetCompression(2);
    } else if (o.tif) {
        transferMode = -1;
        SetFileFormat(1);
        SetCompression(o.ccittg4 ? 1 : o.jpeg ? 2 : 0);
    }
    if (o.twaindsm) useTwainDsm = 1;
}

// Ids outside the first switch are cut to their low 10 bits, the primary language: 0x080C becomes
// 0x0C and returns 0x040C, while 0x0413 has no case and ends at 0x0409.
unsigned GetLangId(unsigned id) {
    switch (id) {
        case 0x0404: case 0x0C04: case 0x1404: return 0x0404;
        case 0x0804: case 0x1004: return 0x0804;
        default: break;
    }
    switch (id & 0x3FF) {
        case 0x09: case 0x0C: case 0x07: case 0x10: case 0x16: case 0x0A: case 0x11: case 0x12: case 0x19: case 0x01:
        case 0x1F:
            return (id & 0x3FF) | 0x0400;
        default: return 0x0409;
    }
}

// Only the last extension is removed: /opt/a/scanprobe.exe with 0x0411 gives
// /opt/a/trans/scanprobe_0411.dll.
std::string LanguageLibraryPath(const std::string& programPath, unsigned languageId) {
    std::string name = plat::BaseName(programPath);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    char file[300];
    std::snprintf(file, sizeof file, "%s_%04X.dll", name.c_str(), languageId);
    return plat::JoinPath(plat::JoinPath(plat::DirName(programPath), "trans"), file);
}

}  // namespace scanprobe
