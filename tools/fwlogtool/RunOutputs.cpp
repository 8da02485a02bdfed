/*
 * Keeps a register of the files a run writes and a flag for whether any write failed.
 * BeginRunOutputs empties both; opening a file through OpenRunOutput records it, and
 * CloseRunOutput settles whether its writes succeeded. The queries compare normalised absolute
 * paths, and one mutex guards the shared state. It is not recursive, so no function here calls
 * another that locks while holding it.
 */
#include "tools/fwlogtool/RunOutputs.h"

#include "platform/base/Paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fwlogtool {

namespace {

struct Record {
    std::string path;
    bool created;
};

struct RunOutputState {
    std::mutex lock;  // the worker and the dialog's thread both write
    std::vector<Record> files;
    bool failed = false;
};

RunOutputState& State() {
    static RunOutputState state;
    return state;
}

std::string Normal(const std::string& path) {
    // Purely lexical: "a/../b.txt" and "b.txt" become one path, but symbolic links are not
    // resolved, so a file reached through a link counts as another file.
    std::error_code ec;
    return std::filesystem::absolute(path, ec).lexically_normal().string();
}

std::string NormalFolder(const std::string& path) {
    std::string f = Normal(path);
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

}  // namespace

void BeginRunOutputs() {
    RunOutputState& s = State();
    const std::lock_guard<std::mutex> g(s.lock);
    s.files.clear();
    // The failure flag is cleared only here; until then one failed write marks the whole run.
    s.failed = false;
}

void NoteRunOutput(const std::string& path, bool created) {
    RunOutputState& s = State();
    const std::string p = Normal(path);
    const std::lock_guard<std::mutex> g(s.lock);
    for (Record& r : s.files)
        if (r.path == p) return;  // first write decides whether the run made it
    s.files.push_back({p, created});
}

void NoteRunWriteFailure() {
    RunOutputState& s = State();
    const std::lock_guard<std::mutex> g(s.lock);
    s.failed = true;
}

bool RunWriteFailed() {
    RunOutputState& s = State();
    const std::lock_guard<std::mutex> g(s.lock);
    return s.failed;
}

// The slash is part of the prefix, so folder "/a/out" takes "/a/out/x" but not "/a/outer/x". The
// result is a copy, usable after the lock is gone.
std::vector<std::string> RunOutputsBelow(const std::string& folder, bool createdOnly) {
    RunOutputState& s = State();
    const std::string f = NormalFolder(folder);
    std::vector<std::string> out;
    const std::lock_guard<std::mutex> g(s.lock);
    for (const Record& r : s.files)
        if ((!createdOnly || r.created) && r.path.size() > f.size() + 1 && r.path.compare(0, f.size() + 1, f + "/") == 0)
            out.push_back(r.path);
    return out;
}

bool RunCreated(const std::string& path) {
    RunOutputState& s = State();
    const std::string p = Normal(path);
    const std::lock_guard<std::mutex> g(s.lock);
    return std::any_of(s.files.begin(), s.files.end(), [&](const Record& r) { return r.path == p && r.created; });
}

bool RunWrote(const std::string& path) {
    RunOutputState& s = State();
    const std::string p = Normal(path);
    const std::lock_guard<std::mutex> g(s.lock);
    return std::any_of(s.files.begin(), s.files.end(), [&](const Record& r) { return r.path == p; });
}

std::FILE* OpenRunOutput(const std::string& path, bool append) {
    bool created = false;
    std::FILE* f = plat::OpenRegularFileForWriting(path, append, &created, 0644);
    if (!f) {
        NoteRunWriteFailure();
        return nullptr;
    }
    // Recorded once open, so a file whose later writes fail is still listed.
    NoteRunOutput(path, created);
    return f;
}

bool CloseRunOutput(std::FILE* f, bool writesOk) {
    // Closing flushes buffered data, so a full disk may show only here. The file is closed even
    // when writesOk is false, and f must not be used afterwards.
    const bool closed = std::fclose(f) == 0;
    if (!writesOk || !closed) NoteRunWriteFailure();
    return writesOk && closed;
}

bool CopyRunOutput(const std::string& from, const std::string& to, bool exclusive) {
    std::error_code ec;
    // A source that is not there (or no regular file) is nothing to copy;
    // only a failed write counts as the run's failure.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(from, ec))) return false;
    if (exclusive && std::filesystem::exists(std::filesystem::symlink_status(to, ec))) return false;
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::FILE* out = OpenRunOutput(to, false);
    if (!out) return false;
    bool ok = true;
    char buffer[1 << 16];
    while (ok && in) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and ends the stream, yet its bytes still count:
        // 100000 bytes arrive as 65536 and then 34464.
        const std::streamsize n = in.gcount();
        if (n > 0) ok = std::fwrite(buffer, 1, static_cast<size_t>(n), out) == static_cast<size_t>(n);
    }
    // Reaching the end sets only the eof and fail bits; bad means a real read error, which would
    // leave the copy cut short.
    ok = ok && !in.bad();
    return CloseRunOutput(out, ok);
}

}  // namespace fwlogtool
