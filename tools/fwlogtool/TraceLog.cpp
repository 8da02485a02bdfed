#include "tools/fwlogtool/TraceLog.h"

#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/CommandLine.h"
#include "tools/fwlogtool/RunOutputs.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/module/VersionInfo.h"
#include "platform/sti/Sti.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fwlogtool {

namespace {

std::string g_programPath;

// True when the file can be appended to: a regular file, or a new path
// (made here, and noted as the run's); never through a link or into a pipe.
// A probe that fails is no failed write: another place may be tried.
bool CanAppend(const std::string& path) {
    bool created = false;
    std::FILE* f = plat::OpenRegularFileForWriting(path, true, &created, 0644);
    if (!f) return false;
    NoteRunOutput(path, created);
    return std::fclose(f) == 0;
}

// A folder of its own at folder, made (with its parents) when nothing lies
// there; false when a link, a file or a pipe is in its place.
bool EnsureFolder(const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) plat::CreateDirectories(folder);
    return plat::IsRealDirectory(folder);
}

// The "log" folder on the desktop, made when missing; "" when it cannot be,
// and when the user named the output folder (the run writes only where it
// was told).
std::string DesktopLogFolder() {
    if (Settings().commandLineFlags & kFlagOutputFolder) return {};
    const std::string folder = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::Desktop), "log");
    return EnsureFolder(folder) ? folder : std::string();
}

void TrimTrailingCommas(std::string& text) {
    while (!text.empty() && text.back() == ',') text.pop_back();
}

}  // namespace

void SetProgramPath(const std::string& path) { g_programPath = path; }

int AppendTextToFile(const std::string& path, const std::string& text) {
    std::FILE* f = OpenRunOutput(path, true);
    if (!f) return 0;
    const bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return CloseRunOutput(f, written) ? 1 : 0;
}

std::string TracePath() {
    const std::string& log = Settings().outputLogPath;
    std::string base = plat::BaseName(log);
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
    return plat::JoinPath(plat::DirName(log), base + ".csv");
}

int OpenTraceFiles() {
    RunSettings& s = Settings();
    const std::string name = plat::BaseName(s.outputLogPath);
    if (!EnsureFolder(plat::DirName(s.outputLogPath))) {
        const std::string desktop = DesktopLogFolder();
        if (desktop.empty()) return 0;
        s.outputLogPath = plat::JoinPath(desktop, name);
    }
    if (!CanAppend(s.outputLogPath)) {
        const std::string desktop = DesktopLogFolder();
        if (desktop.empty()) return 0;
        s.outputLogPath = plat::JoinPath(desktop, name);
        if (!CanAppend(s.outputLogPath)) return 0;
    }
    if (s.traceEnabled && !CanAppend(TracePath())) return 0;
    return 1;
}

int AppendToLog(const std::string& text) { return AppendTextToFile(Settings().outputLogPath, text); }

int AppendTrace(const std::string& text) {
    if (!Settings().traceEnabled) return 1;
    return AppendTextToFile(TracePath(), text);
}

void AppendOsVersion(std::string& text) {
    // This platform stands for an NT system later than every version the
    // report names.
    const plat::OsVersion v = plat::GetOsVersion();
    char description[96];
    if (v.major <= 4) {
        std::snprintf(description, sizeof description, "Microsoft Windows NT version %u.%u", v.major, v.minor);
        Settings().oldSystem = true;
    } else {
        std::snprintf(description, sizeof description, "Unknown OS version %u.%u", v.major, v.minor);
    }
    text = std::string("OS Version : ") + description + "\r\n";
}

void AppendProgramVersion(std::string& text) {
    text.clear();
    if (g_programPath.empty()) return;
    // A trailing "." names a file without extension (a program here).
    const std::u16string path = plat::Utf8ToUtf16(g_programPath + (plat::BaseName(g_programPath).find('.') == std::string::npos ? "." : ""));
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(path.c_str(), nullptr);
    if (size == 0) return;
    std::vector<unsigned char> block(size);
    if (!plat::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return;
    void* list = nullptr;
    plat::UINT length = 0;
    if (!plat::VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &list, &length) || !list) return;
    const auto* pairs = static_cast<const std::uint16_t*>(list);
    for (plat::UINT i = 0; i + 1 < length / 2; i += 2) {
        char sub[64];
        std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%04x%04x\\FileVersion", pairs[i], pairs[i + 1]);
        void* value = nullptr;
        plat::UINT valueLength = 0;
        const std::u16string wide = plat::Utf8ToUtf16(sub);
        if (!plat::VerQueryValueW(block.data(), wide.c_str(), &value, &valueLength) || !value) continue;
        const std::string version = plat::Utf16ToUtf8(static_cast<const char16_t*>(value));
        text = "Program(" + plat::BaseName(g_programPath) + ") Version : " + version + "\r\n";
        text += "  CommandLine = " + Settings().commandLineText + "\r\n";
        return;
    }
}

void AppendScannerLists(std::string& text) {
    plat::IStillImage* sti = StillImage();
    if (!sti) {
        text = "STI DeviceList : Num = 0\r\nFind ScannerList : Num = 0\r\n";
        return;
    }
    plat::DWORD listed = 0;
    void* list = nullptr;
    char line[160];
    if (sti->GetDeviceList(plat::StiDeviceTypeDefault, 0, &listed, &list) < 0) listed = 0;
    std::snprintf(line, sizeof line, "STI DeviceList : Num = %u,", listed);
    text = line;
    const auto* devices = static_cast<const plat::STI_DEVICE_INFORMATIONW*>(list);
    auto narrow = [](const plat::WCHAR* w) { return w ? plat::Utf16ToUtf8(w) : std::string(); };
    for (plat::DWORD i = 0; i < listed; ++i) {
        if (i >= 2 && i % 2 == 0) text += "\r\n" + std::string(25, ' ');
        text += "  " + narrow(devices[i].pszVendorDescription) + "/" + narrow(devices[i].pszDeviceDescription) + "/" +
                narrow(devices[i].pszPortName) + "/" + narrow(devices[i].pszLocalName) + ",";
    }
    plat::StiFreeBuffer(list);
    TrimTrailingCommas(text);
    text += "\r\n";
    std::string found;
    std::snprintf(line, sizeof line, "Find ScannerList(LocalName) : Num = %d,", GetScannerCount());
    found = line;
    for (int i = 0; i < GetScannerCount(); ++i) {
        if (i >= 4 && i % 4 == 0) found += "\r\n" + std::string(38, ' ');
        found += std::string("  ") + ScannerTable().rows[i].localName + ",";
    }
    TrimTrailingCommas(found);
    text += found + "\r\n";
}

}  // namespace fwlogtool
