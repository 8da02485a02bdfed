#include "platform/base/Paths.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace plat {

namespace fs = std::filesystem;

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

std::string StateFolder(std::string_view relative) {
    std::string p = JoinPath(StateRoot(), relative);
    return CreateDirectories(p) ? p : std::string();
}

std::string GetSpecialFolder(SpecialFolder which) {
    switch (which) {
        case SpecialFolder::CommonAppData: return StateFolder("ProgramData");
        case SpecialFolder::RoamingAppData: return StateFolder("AppData/Roaming");
        case SpecialFolder::LocalAppData: return StateFolder("AppData/Local");
        case SpecialFolder::Temp: return StateFolder("Temp");
    }
    return {};
}

std::string GetTempPath() { return GetSpecialFolder(SpecialFolder::Temp) + "/"; }

std::string GetTempFileName(const std::string& folder, const std::string& prefix) {
    if (folder.empty()) return {};
    std::string pattern = folder;
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix + "XXXXXX.tmp";
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) return {};
    close(fd);
    return pattern;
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

}  // namespace plat
