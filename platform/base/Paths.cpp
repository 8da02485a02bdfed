#include "platform/base/Paths.h"

#include "platform/base/Errors.h"
#include "platform/base/Text.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace plat {

namespace fs = std::filesystem;

constexpr const char* kMachineStateRoot = "/var/lib/korvane";

std::string StateRoot() {
    std::string root;
    if (const char* r = std::getenv("KORVANE_ROOT"); r && *r) {
        root = r;
    } else if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) {
        root = JoinPath(x, "korvane");
    } else {
        const char* home = std::getenv("HOME");
        root = JoinPath(home && *home ? home : "/tmp", ".local/state/korvane");
    }
    CreateDirectories(root);
    return root;
}

std::string MachineStateRoot() {
    if (const char* r = std::getenv("KORVANE_ROOT"); r && *r) return r;
    // A tree run without the package's installation has no machine folder:
    // its machine state stays in the user's root, as before.
    return DirectoryExists(kMachineStateRoot) ? std::string(kMachineStateRoot) : StateRoot();
}

namespace {

// The machine's part of the state: the common application data and the
// machine registry store (which also holds the classes).
bool IsMachineState(std::string_view relative) {
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    for (std::string_view top : {std::string_view("ProgramData"), std::string_view("registry/HKLM")})
        if (relative.substr(0, top.size()) == top && (relative.size() == top.size() || relative[top.size()] == '/'))
            return true;
    return false;
}

}  // namespace

std::string StateFolder(std::string_view relative) {
    std::string p = JoinPath(IsMachineState(relative) ? MachineStateRoot() : StateRoot(), relative);
    return CreateDirectories(p) ? p : std::string();
}

bool IsAdministratorFile(const std::string& path) {
    struct stat file {}, folder {};
    if (::lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
    if (::stat(DirName(path).c_str(), &folder) != 0) return false;
    const auto othersWrite = [](const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; };
    return file.st_uid == 0 && !othersWrite(file) && folder.st_uid == 0 &&
           (!othersWrite(folder) || (folder.st_mode & S_ISVTX) != 0);
}

std::string GetSpecialFolder(SpecialFolder which) {
    switch (which) {
        case SpecialFolder::CommonAppData: return StateFolder("ProgramData");
        case SpecialFolder::RoamingAppData: return StateFolder("AppData/Roaming");
        case SpecialFolder::LocalAppData: return StateFolder("AppData/Local");
        case SpecialFolder::Temp: return StateFolder("Temp");
        case SpecialFolder::Documents: return StateFolder("Documents");
        case SpecialFolder::Desktop: return StateFolder("Desktop");
        case SpecialFolder::Programs: return StateFolder("AppData/Roaming/Microsoft/Windows/Start Menu/Programs");
        case SpecialFolder::Startup:
            return StateFolder("AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup");
        case SpecialFolder::CommonPrograms: return StateFolder("ProgramData/Microsoft/Windows/Start Menu/Programs");
        case SpecialFolder::CommonStartup:
            return StateFolder("ProgramData/Microsoft/Windows/Start Menu/Programs/Startup");
        case SpecialFolder::ProgramFiles: return StateFolder("Program Files");
    }
    return {};
}

std::string GetTempPath() { return GetSpecialFolder(SpecialFolder::Temp) + "/"; }

namespace {

// The process id in a name "<prefix><pid>_<n>..." (n at least one digit), or 0.
pid_t TemporaryOwner(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return 0;
    name.remove_prefix(prefix.size());
    const size_t sep = name.find('_');
    if (sep == 0 || sep == std::string_view::npos || sep > 9 || sep + 1 >= name.size()) return 0;
    if (name[sep + 1] < '0' || name[sep + 1] > '9') return 0;
    pid_t pid = 0;
    for (size_t i = 0; i < sep; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

}  // namespace

void RemoveTemporariesOfEndedProcesses(const std::string& folder, std::string_view prefix) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const pid_t owner = TemporaryOwner(e->d_name, prefix);
        if (owner <= 0 || owner == ::getpid()) continue;
        if (::kill(owner, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

std::string GetTempFileName(const std::string& folder, const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    if (folder.empty()) return {};
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    RemoveTemporariesOfEndedProcesses(dir, prefix);
    const std::string head = JoinPath(dir, prefix + std::to_string(::getpid()) + "_");
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string path = head + std::to_string(counter++) + ".tmp";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

std::string ModulePathOf(const void* address) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    // The main program reports the name it was started with; make it absolute.
    std::error_code ec;
    fs::path canon = fs::weakly_canonical(fs::path(path), ec);
    if (!ec) path = canon.string();
    if (path.empty() || path.find('/') == std::string::npos) {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n > 0) path.assign(buf, static_cast<size_t>(n));
    }
    return path;
}

std::string ModuleFolderOf(const void* address) { return DirName(ModulePathOf(address)); }

std::string ProgramFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    return DirName(std::string(buf, static_cast<size_t>(n)));
}

std::string SystemWindowsFolder() {
    // This library lies in bin/platform.
    const std::string folder = ThisModuleFolder();
    return folder.empty() ? std::string() : DirName(folder);
}

std::string SystemFolder() {
    const std::string windows = SystemWindowsFolder();
    return windows.empty() ? std::string() : JoinPath(windows, "system32");
}

BOOL GetUserNameA(char* buffer, DWORD* size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name;
    passwd entry{};
    passwd* found = nullptr;
    char text[4096];
    if (::getpwuid_r(::getuid(), &entry, text, sizeof text, &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    else
        name = std::to_string(::getuid());
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(buffer ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

std::string JoinPath(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string r(a);
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    if (r.back() != '/') r += '/';
    r += b;
    return r;
}

std::string ToNativePath(std::string_view path) {
    std::string r(path);
    for (auto& c : r)
        if (c == '\\') c = '/';
    return r;
}

std::string DirName(std::string_view path) {
    size_t p = path.find_last_of('/');
    if (p == std::string_view::npos) return {};
    if (p == 0) return "/";
    return std::string(path.substr(0, p));
}

std::string BaseName(std::string_view path) {
    size_t p = path.find_last_of('/');
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

bool IsContainedRelativePath(std::string_view rel) {
    if (rel.empty()) return false;
    if (rel.find('\0') != std::string_view::npos) return false;
    std::string p = ToNativePath(rel);
    if (p.front() == '/') return false;
    if (p.size() >= 2 && p[1] == ':') return false;  // drive letter
    int depth = 0;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string_view seg(p.data() + i, j - i);
        if (seg == "..") {
            if (--depth < 0) return false;
        } else if (!seg.empty() && seg != ".") {
            ++depth;
        }
        i = j + 1;
    }
    return true;
}

bool CreateDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool FileExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// The existing paths below `found` that the components from `at` on name,
// without regard to case: the exact name first, then the others by name.
void CaseVariants(const std::string& path, std::size_t at, const std::string& found, std::vector<std::string>& out) {
    while (at < path.size() && path[at] == '/') ++at;
    if (at >= path.size()) {
        out.push_back(found.empty() ? "." : found);
        return;
    }
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(at, end - at);
    auto join = [&](const std::string& part) { return found.empty() ? part : (found == "/" ? "/" + part : found + "/" + part); };
    std::error_code ec;
    if (name == "." || name == "..") {
        CaseVariants(path, end, join(name), out);
        return;
    }
    std::vector<std::string> names;
    if (fs::exists(join(name), ec)) names.push_back(name);
    std::vector<std::string> others;
    for (fs::directory_iterator it(found.empty() ? "." : found, ec), stop; !ec && it != stop; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry != name && EqualsNoCase(entry, name)) others.push_back(entry);
    }
    std::sort(others.begin(), others.end());
    names.insert(names.end(), others.begin(), others.end());
    for (const std::string& n : names) CaseVariants(path, end, join(n), out);
}

}  // namespace

std::vector<std::string> FindPathsNoCase(const std::string& path) {
    std::vector<std::string> found;
    if (path.empty()) return found;
    CaseVariants(path, 0, path.front() == '/' ? "/" : "", found);
    return found;
}

std::string FindPathNoCase(const std::string& path) {
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec)) return path;
    const std::vector<std::string> found = FindPathsNoCase(path);
    return found.empty() ? path : found.front();
}

std::FILE* OpenRegularFileForWriting(const std::string& path, bool append, bool* created, unsigned mode) {
    if (created) *created = false;
    struct stat before {};
    const bool existed = ::lstat(path.c_str(), &before) == 0;
    if (existed && !S_ISREG(before.st_mode)) {
        errno = S_ISLNK(before.st_mode) ? ELOOP : S_ISDIR(before.st_mode) ? EISDIR : ENXIO;
        return nullptr;
    }
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
                          static_cast<mode_t>(mode));
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = ENXIO;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, append ? "ab" : "wb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    if (created) *created = !existed;
    return f;
}

bool IsRealDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace plat
