// verprobebar: the version checks of the 2-D barcode option. The product's
// registry key is named in "verprobebar.ini" beside the library; its
// "Version" is what the checks compare.
#include "platform/base/DebugOutput.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "setup/common/Exports.h"
#include "setup/common/VersionText.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using plat::DWORD;
using plat::LONG;

constexpr int32_t kFailure = static_cast<int32_t>(0x80000000u);
constexpr int32_t kParseFailure = static_cast<int32_t>(0xC0000000u);
constexpr size_t kOut = 512;

char g_trace[128];

// Returns the site so that callers can put it into the low bits of their failure code: site 2 with
// kFailure gives 0x80000002.
int32_t Trace(int site, DWORD error) {
    std::snprintf(g_trace, sizeof g_trace, ">>verprobebar,%d,ERROR:0x%08x", site, static_cast<unsigned>(error));
    plat::OutputDebugStringA(g_trace);
    return site;
}

std::string RegistryPath() {
    char path[128] = {};
    plat::GetPrivateProfileString("Registry_Path", "REGKEY", "", path, sizeof path,
                                  plat::JoinPath(plat::ThisModuleFolder(), "verprobebar.ini").c_str());
    return path;
}

// Reads at most 32 bytes; the 33rd keeps the text terminated. strnlen drops a terminator stored
// with the value. "out" changes only on success.
LONG ReadText(plat::HKEY key, const char* name, std::string& out) {
    char buf[33] = {};
    DWORD n = 32;
    const LONG rc = plat::RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<plat::BYTE*>(buf), &n);
    if (rc == plat::ERROR_SUCCESS) out.assign(buf, ::strnlen(buf, n));
    return rc;
}

// 2 with both values, 1 when the key or a value is missing, or a failure.
int32_t QueryProduct(std::string& version, std::string& display) {
    // Both texts stay empty unless the result is 2, since they are set together at the end.
    version.clear();
    display.clear();
    plat::RegKey key;
    LONG rc = plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, RegistryPath().c_str(), 0, plat::KEY_READ, key.put());
    if (rc == plat::ERROR_FILE_NOT_FOUND) return 1;
    if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(1, static_cast<DWORD>(rc));
    std::string v, d;
    rc = ReadText(key.get(), "Version", v);
    if (rc == plat::ERROR_FILE_NOT_FOUND) return 1;
    if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(2, static_cast<DWORD>(rc));
    rc = ReadText(key.get(), "DisplayVersion", d);
    if (rc == plat::ERROR_FILE_NOT_FOUND) return 1;
    if (rc != plat::ERROR_SUCCESS) return kFailure | Trace(3, static_cast<DWORD>(rc));
    version = v.substr(0, 127);
    display = d.substr(0, 127);
    return 2;
}

// The order is that of the installed version against the specified one, over three numbers. With
// 1.2.0 installed and 1.3.0 specified it is negative: 2 for the installer, 1 for a script. Scripts
// get -1 for an equal as well as a newer installed version; the installer tells them apart as 4
// and 5.
int32_t Compare(const char* specifiedText, const char* installedText, bool installerMode) {
    const std::string specified = specifiedText ? specifiedText : "";
    const std::string installed = installedText ? installedText : "";
    // Must come before the check of the specified text: with nothing installed the answer is 1,
    // even when no version was specified.
    if (installed.empty()) return 1;
    if (specified.empty()) return kParseFailure | Trace(10, plat::ERROR_INVALID_PARAMETER);
    kvrsetup::Version a{}, b{};
    if (!kvrsetup::ParseVersion(installed, 3, a)) return kParseFailure | Trace(11, plat::ERROR_INVALID_DATA);
    if (!kvrsetup::ParseVersion(specified, 3, b)) return kParseFailure | Trace(12, plat::ERROR_INVALID_DATA);
    const int order = kvrsetup::CompareVersions(a, b, 3);
    if (order < 0) return installerMode ? 2 : 1;
    if (order > 0) return installerMode ? 5 : -1;
    return installerMode ? 4 : -1;
}

// The buffer must hold kOut bytes; longer text is cut to 511 characters and a terminator.
void WriteOut(char* buffer, const std::string& text) {
    const size_t n = std::min(text.size(), kOut - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

// Both buffers must be 512 bytes long, because they are cleared in full before anything is looked
// up. After a registry failure they therefore hold empty strings.
KVR_SETUP_EXPORT int32_t getInstallVersion(char* installed, char* display) {
    if (!installed || !display) return kFailure | Trace(20, plat::ERROR_INVALID_PARAMETER);
    std::memset(installed, 0, kOut);
    std::memset(display, 0, kOut);
    std::string version, shown;
    const int32_t rc = QueryProduct(version, shown);
    if (rc != 1 && rc != 2) return rc;
    WriteOut(installed, version);
    WriteOut(display, shown);
    // A "Version" value that exists but is empty counts as not installed, although the query
    // itself gave 2.
    return installed[0] ? 2 : 1;
}

KVR_SETUP_EXPORT int32_t Versioncheck(const char* specified, const char* installed, int32_t) {
    return Compare(specified, installed, false);
}

KVR_SETUP_EXPORT int32_t InstallcheckMSI(int32_t, int32_t, const char* specified) {
    std::string version, shown;
    const int32_t rc = QueryProduct(version, shown);
    // Passes on 1 (not installed) and the failure codes unchanged; only a found product is
    // compared.
    if (rc != 2) return rc;
    return Compare(specified, version.c_str(), true);
}

KVR_SETUP_EXPORT int32_t GetQCMSupportLevel() { return 0; }

// Writes no response file; the arguments are ignored and the result is fixed.
KVR_SETUP_EXPORT int32_t MakeIssFile(int32_t, const char*, const char*) { return 1; }

KVR_SETUP_EXPORT int32_t MakeIssFileEx(int32_t, const char*, const char*, const char*, const char*) { return 1; }
