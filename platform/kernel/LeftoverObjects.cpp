// Removal of named objects that processes which ended left in a run folder,
// and of mapping objects in the shared-memory folder. Every live holder of a
// named mapping or synchronisation object keeps a shared flock on its file,
// and a mapping object is published only once its creator holds that lock,
// so a file whose exclusive try-lock succeeds belongs to nobody.
// Synchronisation files are only made and removed under the namespace lock,
// which the removal takes too. A pipe server holds an exclusive flock on its
// "np.<hash>.lock" while it serves the socket "np.<hash>" and takes it under
// the namespace lock: a lock file nobody holds goes with its socket.
#include "platform/kernel/IpcSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace plat::ipc {

namespace {

bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Removes path (and first its companion, when given) if nobody holds its flock.
void RemoveIfUnheld(const std::string& path, const std::string& companion = {}) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !SameFile(fd.get(), path)) return;
    if (!companion.empty()) ::unlink(companion.c_str());
    ::unlink(path.c_str());
}

bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The creator of a mapping object not yet published ("<prefix><pid>.<n>",
// the prefix "tmp." or, of earlier builds in a run folder, "fmtmp.") has
// ended.
bool CreatorEnded(const std::string& name, size_t begin) {
    size_t end = name.find('.', begin);
    if (end == std::string::npos || end == begin || end - begin > 9) return false;
    pid_t pid = 0;
    for (size_t i = begin; i < end; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The mapping objects of this user that nobody holds, or whose creator ended
// before it published them, of every state root.
void RemoveLeftoverMappings() {
    const std::string folder(kMappingFolder);
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            // "korvane-" and the root's 16 hex digits and '-'
            if (StartsWith(n, kMappingFilePrefix) && n.size() > kMappingFilePrefix.size() + 17 &&
                n[kMappingFilePrefix.size() + 16] == '-')
                names.push_back(std::move(n));
        }
        ::closedir(d);
    }
    const uid_t me = ::geteuid();
    for (const auto& n : names) {
        const std::string path = folder + "/" + n;
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
        const size_t kind = kMappingFilePrefix.size() + 17;
        if (n.compare(kind, 3, "fm.") == 0)
            RemoveIfUnheld(path);
        else if (n.compare(kind, 4, "tmp.") == 0 && CreatorEnded(n, kind + 4))
            ::unlink(path.c_str());
    }
}

}  // namespace

void RemoveLeftoverObjects(const std::string& runDir) {
    static std::mutex lock;
    static auto* swept = new std::set<std::string>;  // lives as long as the process
    {
        std::lock_guard<std::mutex> g(lock);
        if (!swept->insert(runDir).second) return;
    }
    RemoveLeftoverMappings();
    std::vector<std::string> names;
    if (DIR* d = ::opendir(runDir.c_str())) {
        while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::vector<std::pair<std::string, std::string>> lockedFiles;
    for (const auto& n : names) {
        const std::string path = runDir + "/" + n;
        // Mapping files that earlier builds kept in the run folder.
        if (StartsWith(n, "fm."))
            RemoveIfUnheld(path);
        else if (StartsWith(n, "fmtmp.") && CreatorEnded(n, sizeof("fmtmp.") - 1))
            ::unlink(path.c_str());
        else if (StartsWith(n, "sync-"))
            lockedFiles.emplace_back(path, std::string());
        else if (StartsWith(n, "np.") && EndsWith(n, ".lock"))
            lockedFiles.emplace_back(path, path.substr(0, path.size() - 5));  // and its socket
    }
    if (lockedFiles.empty()) return;
    NamespaceLock ns(runDir);
    if (!ns.held()) return;
    for (const auto& [path, companion] : lockedFiles) RemoveIfUnheld(path, companion);
}

}  // namespace plat::ipc
