#include "recognition/barimage/ImpLog.h"

#include "recognition/barimage/ImpSync.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Process.h"
#include "platform/module/Module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

namespace {

constexpr std::size_t kPathMax = 260;
constexpr int kMessageMax = 4094;
constexpr int kMaxOldCopies = 9;

// The opening lines, in code page 932 ("■ LOGGING 開始 ■").
constexpr char kOpeningLine[] = "\n\x81\xa1 LOGGING \x8a\x4a\x8e\x6e \x81\xa1 at %s\n";

std::FILE* Stream(void* p) { return static_cast<std::FILE*>(p); }

void StorePath(char (&dst)[kPathMax], const char* path) {
    std::snprintf(dst, sizeof dst, "%s", path);
}

long StreamSize(std::FILE* f) {
    if (f == nullptr) return 0;
    std::fflush(f);
    long here = std::ftell(f);
    if (std::fseek(f, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(f);
    if (here >= 0 && here != end) std::fseek(f, here, SEEK_SET);
    return end < 0 ? 0 : end;
}

// The temporary folder: TMP, else TEMP, else the state root's; "" when the
// folder named does not exist.
std::string TempFolder() {
    const char* env = std::getenv("TMP");
    if (env == nullptr || *env == '\0') env = std::getenv("TEMP");
    std::string folder = (env != nullptr && *env != '\0') ? std::string(env) : plat::GetTempPath();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return plat::DirectoryExists(folder) ? folder : std::string();
}

// A folder named by a string value under HKEY_LOCAL_MACHINE, "" when missing,
// not a string, shorter than 4 bytes or not an existing folder.
std::string RegistryFolder(const char* subKey, const char* valueName) {
    plat::HKEY key = nullptr;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, subKey, 0, plat::KEY_READ, &key) != plat::ERROR_SUCCESS)
        return {};
    char buf[kPathMax] = {};
    plat::DWORD type = 0;
    plat::DWORD size = sizeof buf - 1;
    plat::LONG rc = plat::RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<plat::BYTE*>(buf), &size);
    plat::RegCloseKey(key);
    if (rc != plat::ERROR_SUCCESS || type != plat::REG_SZ || size < 4) return {};
    std::string folder = plat::ToNativePath(buf);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return plat::DirectoryExists(folder) ? folder : std::string();
}

std::string ProcessImagePath() {
    char buf[kPathMax] = {};
    plat::DWORD n = plat::GetModuleFileNameA(nullptr, buf, sizeof buf);
    return (n == 0 || n >= sizeof buf) ? std::string() : std::string(buf, n);
}

void SplitExtension(const std::string& path, std::string& stem, std::string& ext) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        stem = path;
        ext.clear();
    } else {
        stem = path.substr(0, dot);
        ext = path.substr(dot);
    }
}

// Mode bits of open_log.
constexpr int kDeleteOld = 0x01;
constexpr int kStamp = 0x02;
constexpr int kExeFolder = 0x04;
constexpr int kInstallFolder = 0x08;
constexpr int kTempFolder = 0x10;
constexpr int kIniFolder = 0x20;
constexpr int kStampHundredths = 0x40;
constexpr int kProcessIdName = 0x80;
constexpr int kCompactStamp = 0x200;

// Formats the line stamp of the mode for the time into out; returns its
// length (0 when the mode asks for none).

int FormatStamp(char* out, std::size_t size, int mode, const plat::SYSTEMTIME& t) {
    int n = 0;
    if ((mode & (kStamp | kStampHundredths)) == 0) {
        if (size > 0) out[0] = '\0';
        return 0;
    }
    if (mode & kCompactStamp)
        n = std::snprintf(out, size, "%02u%02u%02u%02u%02u| ", t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    else if (mode & kStampHundredths)
        n = std::snprintf(out, size, "%02u/%02u %02u:%02u:%02u.%02u| ", t.wMonth, t.wDay, t.wHour, t.wMinute,
                          t.wSecond, t.wMilliseconds / 10u);
    else
        n = std::snprintf(out, size, "%02u/%02u %02u:%02u:%02u : ", t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return n < 0 ? 0 : n;
}

// The log's path for name and mode (folder chosen by the mode bits, process
// id appended on request); "" when the chosen folder cannot be had.
std::string ResolvePath(const char* name, int mode) {
    // Without a name the log is implog.txt at the root of the machine's state.
    std::string given = (name != nullptr && *name != '\0')
                            ? plat::ToNativePath(std::string(name, strnlen(name, kPathMax - 1)))
                            : plat::JoinPath(plat::StateRoot(), "implog.txt");
    std::string stem;
    std::string ext;
    SplitExtension(given, stem, ext);
    if (mode & kProcessIdName) {
        char pid[16];
        std::snprintf(pid, sizeof pid, "%08lx", static_cast<unsigned long>(plat::GetCurrentProcessId()));
        stem += pid;
    }
    std::string folder;
    bool chosen = true;
    if (mode & kTempFolder) {
        folder = TempFolder();
    } else if (mode & kExeFolder) {
        folder = plat::ProgramFolder();
        if (folder.empty() || !plat::DirectoryExists(folder)) folder = TempFolder();
    } else if (mode & kInstallFolder) {
        folder = RegistryFolder("SOFTWARE\\Korvane\\Ocrona", "InstallPath");
        if (folder.empty()) folder = TempFolder();
    } else if (mode & kIniFolder) {
        folder = RegistryFolder("SOFTWARE\\Korvane\\Pharox EX", "IniPath");
        if (folder.empty()) folder = TempFolder();
    } else {
        chosen = false;
    }
    if (!chosen) return stem + ext;
    if (folder.empty()) return {};
    return plat::JoinPath(folder, plat::BaseName(stem) + ext);
}

// The log path with "-k" inserted before the extension.
std::string NumberedName(const std::string& path, int k) {
    std::string stem;
    std::string ext;
    SplitExtension(path, stem, ext);
    return stem + "-" + std::to_string(k) + ext;
}

}  // namespace

// ---- Writers.

FileOutIF::~FileOutIF() = default;
const char* FileOutIF::name() { return path_; }

FileOut::~FileOut() { close(); }

int FileOut::open(const char* path) {
    close();
    std::FILE* f = std::fopen(path, "a");
    if (f == nullptr) return -1;
    stream_ = f;
    StorePath(path_, path);
    return 0;
}

int FileOut::write(const char* text) {
    if (stream_ == nullptr) return -1;
    if (std::fputs(text, Stream(stream_)) < 0) return -1;
    return std::fflush(Stream(stream_)) == 0 ? 0 : -1;
}

void FileOut::close() {
    if (stream_ != nullptr) std::fclose(Stream(stream_));
    stream_ = nullptr;
}

int FileOut::size() { return static_cast<int>(StreamSize(Stream(stream_))); }
int FileOut::is_open() { return stream_ != nullptr ? 1 : 0; }

FileOutWin32::~FileOutWin32() { close(); }

int FileOutWin32::open(const char* path) {
    close();
    std::FILE* f = std::fopen(path, "ab");
    if (f == nullptr) return -1;
    stream_ = f;
    StorePath(path_, path);
    return 0;
}

int FileOutWin32::write(const char* text) {
    if (stream_ == nullptr) return -1;
    std::FILE* f = Stream(stream_);
    for (const char* p = text; *p != '\0';) {
        const char* lf = std::strchr(p, '\n');
        std::size_t n = lf != nullptr ? static_cast<std::size_t>(lf - p) : std::strlen(p);
        if (n > 0 && std::fwrite(p, 1, n, f) != n) return -1;
        if (lf == nullptr) break;
        if (std::fwrite("\r\n", 1, 2, f) != 2) return -1;
        p = lf + 1;
    }
    return std::fflush(f) == 0 ? 0 : -1;
}

void FileOutWin32::close() {
    if (stream_ != nullptr) std::fclose(Stream(stream_));
    stream_ = nullptr;
}

int FileOutWin32::size() { return static_cast<int>(StreamSize(Stream(stream_))); }
int FileOutWin32::is_open() { return stream_ != nullptr ? 1 : 0; }

// ---- The log.

struct ImpLogState {
    FileOutIF* out = nullptr;
    ImpCriticalSection* lock = nullptr;
    int mode = 0;
    int closed = 1;
    int max_bak = 0;
    int max_size = 0;
};

CImpLog::CImpLog() { StartImpLog(0); }
CImpLog::CImpLog(int writer) { StartImpLog(writer); }
CImpLog::~CImpLog() { EndImpLog(); }

void CImpLog::StartImpLog(int writer) {
    auto* state = new (std::nothrow) ImpLogState;
    if (state == nullptr) return;
    state->out = writer != 0 ? static_cast<FileOutIF*>(new (std::nothrow) FileOutWin32)
                             : static_cast<FileOutIF*>(new (std::nothrow) FileOut);
    state->lock = new (std::nothrow) ImpCriticalSection;
    if (state->out == nullptr || state->lock == nullptr) {
        delete state->out;
        delete state->lock;
        delete state;
        return;
    }
    state_ = state;
}

void CImpLog::EndImpLog() {
    if (state_ == nullptr) return;
    delete state_->out;
    delete state_->lock;
    delete state_;
    state_ = nullptr;
}

// open_log from its third step on; the caller holds the lock.
int CImpLog::reopen(const char* name) {
    state_->out->close();
    if (state_->closed != 0) return 1;
    std::string path = ResolvePath(name, state_->mode);
    if (path.empty()) {
        state_->closed = 1;
        return 0;
    }
    char full[kPathMax];
    StorePath(full, path.c_str());
    PathCanonical(full, sizeof full);
    if (state_->mode & kDeleteOld) {
        std::remove(full);
        for (int k = 1; k <= kMaxOldCopies; ++k) std::remove(NumberedName(full, k).c_str());
    }
    if (state_->out->open(full) != 0) {
        state_->closed = 1;
        return 0;
    }
    plat::SYSTEMTIME now;
    plat::GetLocalTime(&now);
    char stamp[64];
    FormatStamp(stamp, sizeof stamp, kStamp, now);
    char line[kPathMax + 80];
    std::snprintf(line, sizeof line, kOpeningLine, stamp);
    state_->out->write(line);
    std::string app = ProcessImagePath();
    if (!app.empty()) {
        std::snprintf(line, sizeof line, "AppName = %s\n", app.c_str());
        state_->out->write(line);
    }
    return 1;
}

int CImpLog::open_log(const char* name, int mode, int disable, const tag_LogPrintEnv* env) {
    if (state_ == nullptr) return 0;
    state_->mode = mode;
    state_->closed = disable;
    state_->max_bak = env != nullptr ? env->max_bak : 0;
    state_->max_size = env != nullptr ? env->max_size : 0;
    ImpLock hold(*state_->lock);
    return reopen(name);
}

int CImpLog::print_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vprint_log(format, args);
    va_end(args);
    return n;
}

int CImpLog::vprint_log(const char* format, va_list args) {
    if (state_ == nullptr || state_->closed != 0) return 0;
    plat::DWORD lastError = plat::GetLastError();
    struct RestoreError {
        plat::DWORD value;
        ~RestoreError() { plat::SetLastError(value); }
    } restore{lastError};

    ImpLock hold(*state_->lock);
    FileOutIF& out = *state_->out;
    if (!out.is_open() && reopen(nullptr) != 1) return -1;
    if (state_->max_size > 0 && out.size() > state_->max_size) {
        std::string path = out.name();
        int n = state_->max_bak > 0 ? state_->max_bak : 1;
        out.close();
        std::remove(NumberedName(path, n).c_str());
        for (int k = n - 1; k >= 1; --k)
            std::rename(NumberedName(path, k).c_str(), NumberedName(path, k + 1).c_str());
        if (std::rename(path.c_str(), NumberedName(path, 1).c_str()) != 0) std::remove(path.c_str());
        if (out.open(path.c_str()) != 0) return -1;
    }
    int stampLength = 0;
    if (state_->mode & (kStamp | kStampHundredths)) {
        plat::SYSTEMTIME now;
        plat::GetLocalTime(&now);
        char stamp[64];
        stampLength = FormatStamp(stamp, sizeof stamp, state_->mode, now);
        out.write(stamp);
    }
    char message[kMessageMax + 2];
    int length = std::vsnprintf(message, kMessageMax + 1, format, args);
    if (length < 0) length = 0;
    if (length > kMessageMax) {
        message[kMessageMax] = '\n';
        message[kMessageMax + 1] = '\0';
        length = kMessageMax + 1;
    }
    out.write(message);
    return stampLength + length;
}

void CImpLog::close_log() {
    if (state_ == nullptr) return;
    ImpLock hold(*state_->lock);
    state_->out->close();
    state_->closed = 1;
}

int CImpLog::islog() { return (state_ != nullptr && state_->closed == 0) ? 1 : 0; }

void CImpLog::PathCanonical(char* path, unsigned int size) {
    if (path == nullptr || path[0] == '\0' || size == 0) return;
    if (path[0] == '/') return;  // already absolute (also network paths "//host/...")
    std::error_code ec;
    std::string full = std::filesystem::current_path(ec).string();
    if (ec) return;
    full += '/';
    full += path;
    if (full.size() >= kPathMax) full.resize(kPathMax - 1);
    std::snprintf(path, size, "%s", full.c_str());
}
