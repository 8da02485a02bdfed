#include "platform/cabinet/Cabinet.h"

#include <libgcab.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <cerrno>
#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <filesystem>

namespace plat {
namespace cabinet_impl {

// RAII owner of a GObject reference.
template <typename T>
struct GRef {
    T* p = nullptr;
    GRef() = default;
    explicit GRef(T* q) : p(q) {}
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    ~GRef() {
        if (p) g_object_unref(p);
    }
    T* get() const { return p; }
};

struct GErr {
    GError* e = nullptr;
    ~GErr() {
        if (e) g_error_free(e);
    }
};

// State of one write, given to libgcab's per-file callback.
struct WriteWatch {
    GSeekable* out = nullptr;
    GCancellable* cancel = nullptr;
    std::uint64_t limit = 0;
    bool tooLarge = false;
};

gboolean CabWriteProgress(GCabFile*, gpointer data) {
    auto* w = static_cast<WriteWatch*>(data);
    if (static_cast<std::uint64_t>(g_seekable_tell(w->out)) > w->limit) {
        w->tooLarge = true;
        g_cancellable_cancel(w->cancel);
    }
    return TRUE;
}

// A name that stays inside the target folder: relative, no ".." part.
bool CabNameIsSafe(const std::string& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
    if (name.size() > 1 && name[1] == ':') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// State of one extraction, given to libgcab's per-file callback.
// Each entry is written under a work name beside its target and renamed
// once the next entry starts (or the cabinet ends), so that a damaged entry
// never replaces a file that was there before.
struct ExtractWatch {
    const CabTargetFn* target = nullptr;
    std::string root;  // the folder every target lies in, without a trailing '/' ("" when not given)
    bool unsafe = false;
    bool targetFailed = false;
    std::string pendingWork, pendingFinal;
    std::int64_t pendingTime = -1;  // the entry's time (seconds since 1970), -1 when unknown
    bool pendingReadOnly = false;   // the entry carries the read-only attribute
};

constexpr std::uint32_t kCabAttrReadOnly = 0x01;

constexpr const char* kCabWorkSuffix = ".kvpart";

void CabCommitPending(ExtractWatch* w) {
    if (w->pendingWork.empty()) return;
    std::error_code ec;
    // The file gets the time the cabinet stored for it.
    if (w->pendingTime >= 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(w->pendingTime), 0}};
        utimensat(AT_FDCWD, w->pendingWork.c_str(), times, 0);
    }
    if (w->pendingReadOnly)
        std::filesystem::permissions(w->pendingWork,
                                     std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, ec);
    std::filesystem::rename(w->pendingWork, w->pendingFinal, ec);
    if (ec) {
        std::filesystem::remove(w->pendingWork, ec);
        w->targetFailed = true;
    }
    w->pendingWork.clear();
    w->pendingFinal.clear();
}

void CabDropPending(ExtractWatch* w) {
    if (w->pendingWork.empty()) return;
    std::error_code ec;
    std::filesystem::remove(w->pendingWork, ec);
    w->pendingWork.clear();
}

// Makes the folders from root down to folder, one at a time; false when a
// part of the way is a link or no folder (or cannot be made).
bool CabMakeFoldersBelow(const std::string& root, const std::string& folder) {
    if (folder == root) return true;
    std::string at = root;
    std::size_t from = root.size() + 1;
    while (from <= folder.size()) {
        std::size_t cut = folder.find('/', from);
        if (cut == std::string::npos) cut = folder.size();
        at = folder.substr(0, cut);
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT || (::mkdir(at.c_str(), 0777) != 0 && errno != EEXIST)) return false;
            if (::lstat(at.c_str(), &st) != 0) return false;
        }
        if (!S_ISDIR(st.st_mode)) return false;  // a link, or a file, in the way
        from = cut + 1;
    }
    return true;
}

gboolean CabExtractChoose(GCabFile* file, gpointer data) {
    auto* w = static_cast<ExtractWatch*>(data);
    CabCommitPending(w);
    if (w->unsafe || w->targetFailed) return FALSE;
    const std::string name = gcab_file_get_name(file);
    if (!CabNameIsSafe(name)) {
        w->unsafe = true;
        return FALSE;
    }
    std::string path = (*w->target)(name);
    if (path.empty()) return FALSE;
    // The library reads '\\' in extract names as a folder separator.
    std::replace(path.begin(), path.end(), '\\', '/');
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) {
        w->targetFailed = true;
        return FALSE;
    }
    if (!w->root.empty()) {
        // Below the root, every folder is made or found as a folder of its
        // own: a link in the way (made before, by anyone) is never followed.
        const std::string text = full.string();
        if (text.size() <= w->root.size() + 1 || text.compare(0, w->root.size() + 1, w->root + "/") != 0 ||
            !CabMakeFoldersBelow(w->root, full.parent_path().string())) {
            w->targetFailed = true;
            return FALSE;
        }
    } else {
        std::filesystem::create_directories(full.parent_path(), ec);
    }
    if (std::filesystem::is_directory(std::filesystem::symlink_status(full, ec))) {
        w->targetFailed = true;
        return FALSE;
    }
    w->pendingFinal = full.string();
    w->pendingWork = w->pendingFinal + kCabWorkSuffix;
    // The work name is written anew, never through what lies there.
    if (::unlink(w->pendingWork.c_str()) != 0 && errno != ENOENT) {
        w->targetFailed = true;
        w->pendingWork.clear();
        return FALSE;
    }
    w->pendingTime = -1;
    w->pendingReadOnly = (gcab_file_get_attributes(file) & kCabAttrReadOnly) != 0;
    // The stored time is local time.
    if (GDateTime* when = gcab_file_get_date_time(file)) {
        tm local{};
        local.tm_year = g_date_time_get_year(when) - 1900;
        local.tm_mon = g_date_time_get_month(when) - 1;
        local.tm_mday = g_date_time_get_day_of_month(when);
        local.tm_hour = g_date_time_get_hour(when);
        local.tm_min = g_date_time_get_minute(when);
        local.tm_sec = g_date_time_get_second(when);
        local.tm_isdst = -1;
        const time_t secs = mktime(&local);
        if (secs != static_cast<time_t>(-1)) w->pendingTime = secs;
        g_date_time_unref(when);
    }
    // Extraction is rooted at "/", so the extract name is the absolute path
    // without its leading slash.
    gcab_file_set_extract_name(file, std::filesystem::path(w->pendingWork).relative_path().c_str());
    return TRUE;
}

std::uint32_t CabLe(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The cabinet format's data-block checksum: the bytes as little-endian
// 32-bit words XORed together, a short tail taken high byte first.
std::uint32_t CabChecksum(const unsigned char* p, std::size_t n, std::uint32_t seed) {
    std::uint32_t sum = seed;
    std::size_t words = n / 4;
    for (; words > 0; --words, p += 4)
        sum ^= std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    std::uint32_t tail = 0;
    switch (n % 4) {
        case 3: tail |= std::uint32_t(*p++) << 16; [[fallthrough]];
        case 2: tail |= std::uint32_t(*p++) << 8; [[fallthrough]];
        case 1: tail |= *p++; break;
        default: break;
    }
    return sum ^ tail;
}

// A name in the cabinet a file may be extracted under: 1 to 255 bytes, no
// control character, relative and without a ".." part.
bool CabEntryNameIsSound(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return CabNameIsSafe(name);
}

// Checks what the library does not, over the whole file: the header's
// reserved fields, version and stated size (a truncated copy); the folders
// and their data blocks inside the file, each block's checksum where one is
// stored, and the blocks running to the file's end; the file entries: as
// many as the header counts, lying between the folders and the first data
// block and filling that space exactly, each in an existing folder and
// within its uncompressed data, each under a sound name (the checksums
// cover only the data: a damaged name or count shows only here). False when
// any of them fails.
bool CabVerifyStructure(const std::string& cabPath) {
    std::ifstream in(cabPath, std::ios::binary);
    unsigned char h[40] = {};
    if (!in.read(reinterpret_cast<char*>(h), 36)) return false;
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(cabPath, ec);
    if (ec || CabLe(h + 8, 4) != fileSize) return false;
    if (CabLe(h + 4, 4) != 0 || CabLe(h + 12, 4) != 0 || CabLe(h + 20, 4) != 0) return false;  // reserved
    if (h[25] != 1 || h[24] != 3) return false;  // version 1.3
    const std::uint64_t filesAt = CabLe(h + 16, 4);
    const unsigned folders = CabLe(h + 26, 2), files = CabLe(h + 28, 2), flags = CabLe(h + 30, 2);
    if (flags & ~7u) return false;
    if (flags & 3) return true;  // a cabinet set: the library checks it (this layer writes none)
    unsigned folderReserve = 0, dataReserve = 0;
    std::uint64_t pos = 36;
    if (flags & 4) {
        unsigned char r[4];
        if (!in.read(reinterpret_cast<char*>(r), 4)) return false;
        folderReserve = r[2];
        dataReserve = r[3];
        pos = 40 + CabLe(r, 2);
    }
    if (folders == 0 && files != 0) return false;
    const std::uint64_t foldersEnd = pos + std::uint64_t(folders) * (8 + folderReserve);
    if (foldersEnd > filesAt || filesAt > fileSize) return false;
    // The folders: their data blocks, back to back from the first one to
    // the file's end.
    std::vector<std::uint64_t> folderBytes(folders, 0);  // uncompressed bytes of each folder
    std::uint64_t firstData = fileSize, dataEnd = 0;
    std::vector<unsigned char> block(0x10000 + 256);
    for (unsigned f = 0; f < folders; ++f) {
        unsigned char fh[8];
        in.seekg(static_cast<std::streamoff>(pos + std::uint64_t(f) * (8 + folderReserve)));
        if (!in.read(reinterpret_cast<char*>(fh), 8)) return false;
        std::uint64_t at = CabLe(fh, 4);
        const unsigned blocks = CabLe(fh + 4, 2);
        if (f == 0) firstData = at;
        if (f > 0 && at != dataEnd) return false;
        for (unsigned b = 0; b < blocks; ++b) {
            unsigned char dh[8];
            in.seekg(static_cast<std::streamoff>(at));
            if (!in.read(reinterpret_cast<char*>(dh), 8)) return false;
            const unsigned cbData = CabLe(dh + 4, 2);
            folderBytes[f] += CabLe(dh + 6, 2);
            const std::size_t rest = dataReserve + cbData;
            if (at + 8 + rest > fileSize) return false;
            // The checksummed fields after csum: sizes, reserve, then data.
            std::memcpy(block.data(), dh + 4, 4);
            if (!in.read(reinterpret_cast<char*>(block.data() + 4), static_cast<std::streamsize>(rest))) return false;
            const std::uint32_t stored = CabLe(dh, 4);
            if (stored != 0) {
                const std::uint32_t dataSum = CabChecksum(block.data() + 4 + dataReserve, cbData, 0);
                if (CabChecksum(block.data(), 4 + dataReserve, dataSum) != stored) return false;
            }
            at += 8 + rest;
        }
        dataEnd = at;
    }
    if (folders > 0 && dataEnd != fileSize) return false;
    // The file entries.
    in.clear();
    in.seekg(static_cast<std::streamoff>(filesAt));
    std::uint64_t at = filesAt;
    for (unsigned i = 0; i < files; ++i) {
        unsigned char fe[16];
        if (!in.read(reinterpret_cast<char*>(fe), 16)) return false;
        const std::uint64_t size = CabLe(fe, 4), offset = CabLe(fe + 4, 4);
        const unsigned folder = CabLe(fe + 8, 2);
        if (folder >= folders || offset + size > folderBytes[folder]) return false;
        std::string name;
        for (char c; in.get(c) && c != '\0';) {
            if (name.size() > 255) return false;
            name.push_back(c);
        }
        if (!in || !CabEntryNameIsSound(name)) return false;
        at += 16 + name.size() + 1;
    }
    return at == (folders > 0 ? firstData : fileSize) && at <= firstData;
}

// Opens and parses the cabinet's headers into cab.
CabStatus CabLoad(const std::string& cabPath, GCabCabinet* cab) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(cabPath, ec)) return CabStatus::NotFound;
    GRef<GFile> file(g_file_new_for_path(cabPath.c_str()));
    GErr err;
    GRef<GFileInputStream> in(g_file_read(file.get(), nullptr, &err.e));
    if (!in.get()) {
        if (err.e && g_error_matches(err.e, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)) return CabStatus::AccessDenied;
        return CabStatus::NotFound;
    }
    // Only the first bytes tell whether this is a cabinet at all.
    char head[4] = {};
    {
        std::ifstream probe(cabPath, std::ios::binary);
        probe.read(head, 4);
        if (probe.gcount() < 4 || std::string(head, 4) != "MSCF") return CabStatus::NotCabinet;
    }
    if (!gcab_cabinet_load(cab, G_INPUT_STREAM(in.get()), nullptr, &err.e)) {
        if (err.e && g_error_matches(err.e, GCAB_ERROR, GCAB_ERROR_NOT_SUPPORTED)) return CabStatus::NotCabinet;
        return CabStatus::Corrupt;
    }
    if (!CabVerifyStructure(cabPath)) return CabStatus::Corrupt;
    return CabStatus::Ok;
}

}  // namespace cabinet_impl

CabStatus WriteCabinet(const std::string& cabPath, const std::vector<CabEntry>& entries, std::uint64_t limitBytes,
                       bool replace) {
    using namespace cabinet_impl;
    for (const CabEntry& e : entries) {
        std::ifstream probe(e.sourcePath, std::ios::binary);
        if (!probe) return CabStatus::SourceOpen;
    }
    GRef<GCabCabinet> cab(gcab_cabinet_new());
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    if (!gcab_cabinet_add_folder(cab.get(), folder, nullptr)) {
        g_object_unref(folder);
        return CabStatus::CabFile;
    }
    g_object_unref(folder);  // the cabinet holds it now
    for (const CabEntry& e : entries) {
        GRef<GFile> src(g_file_new_for_path(e.sourcePath.c_str()));
        GRef<GCabFile> f(gcab_file_new_with_file(e.name.c_str(), src.get()));
        GErr err;
        if (!gcab_folder_add_file(folder, f.get(), FALSE, nullptr, &err.e)) return CabStatus::SourceOpen;
        // Cabinets hold the last-write time as local time.
        struct stat info {};
        if (::stat(e.sourcePath.c_str(), &info) == 0) {
            tm local{};
            const time_t secs = info.st_mtime;
            if (localtime_r(&secs, &local)) {
                GDateTime* stamp = g_date_time_new_utc(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                       local.tm_hour, local.tm_min, local.tm_sec);
                if (stamp) {
                    gcab_file_set_date_time(f.get(), stamp);
                    g_date_time_unref(stamp);
                }
            }
        }
        // A file nobody may write is stored as read-only.
        std::error_code permError;
        const auto perms = std::filesystem::status(e.sourcePath, permError).permissions();
        if (!permError && (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
            gcab_file_set_attributes(f.get(), gcab_file_get_attributes(f.get()) | kCabAttrReadOnly);
    }
    // Only a regular file or a new path is written: a link, pipe or folder
    // at the cabinet's path is left as it is. The cabinet is written to a
    // file of its own beside it, made exclusively, and renamed over the path
    // when whole, so that nothing is written through what lies there.
    struct stat existing {};
    if (::lstat(cabPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return CabStatus::CabFile;
    std::string work = cabPath + ".XXXXXX";
    const int fd = ::mkostemp(work.data(), O_CLOEXEC);
    if (fd < 0) return CabStatus::CabFile;
    ::close(fd);
    struct WorkFile {
        std::string path;
        bool keep = false;
        ~WorkFile() {
            if (!keep) std::remove(path.c_str());
        }
    } workFile{work};
    GRef<GFile> out(g_file_new_for_path(work.c_str()));
    GErr err;
    GRef<GFileOutputStream> os(g_file_replace(out.get(), nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &err.e));
    if (!os.get()) return CabStatus::CabFile;
    GRef<GCancellable> cancel(g_cancellable_new());
    WriteWatch watch{G_SEEKABLE(os.get()), cancel.get(), limitBytes, false};
    const gboolean ok = gcab_cabinet_write_simple(cab.get(), G_OUTPUT_STREAM(os.get()), CabWriteProgress, &watch,
                                                  cancel.get(), &err.e);
    const bool closed = g_output_stream_close(G_OUTPUT_STREAM(os.get()), nullptr, nullptr);
    std::error_code sizeError;
    const std::uint64_t written = std::filesystem::file_size(work, sizeError);
    CabStatus status = CabStatus::Ok;
    if (watch.tooLarge || (ok && written > limitBytes))
        status = CabStatus::TooLarge;
    else if (!ok)
        status = err.e && err.e->domain == G_IO_ERROR && err.e->code == G_IO_ERROR_NOT_FOUND ? CabStatus::SourceOpen
                                                                                            : CabStatus::CabFile;
    else if (!closed || sizeError)
        status = CabStatus::CabFile;
    if (status != CabStatus::Ok) return status;
    // The permissions a new file gets here (the work file was made 0600).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(work.c_str(), 0666 & ~mask);
    if (!replace) {
        // A link made here fails when anything has taken the path meanwhile.
        if (::link(work.c_str(), cabPath.c_str()) != 0) return CabStatus::CabFile;
        return CabStatus::Ok;  // the work file's name goes with workFile
    }
    if (std::rename(work.c_str(), cabPath.c_str()) != 0) return CabStatus::CabFile;
    workFile.keep = true;
    return CabStatus::Ok;
}

CabStatus ExtractCabinet(const std::string& cabPath, const CabTargetFn& target, const std::string& root) {
    using namespace cabinet_impl;
    GRef<GCabCabinet> cab(gcab_cabinet_new());
    const CabStatus loaded = CabLoad(cabPath, cab.get());
    if (loaded != CabStatus::Ok) return loaded;
    ExtractWatch watch{};
    watch.target = &target;
    if (!root.empty()) {
        std::error_code ec;
        watch.root = std::filesystem::absolute(root, ec).lexically_normal().string();
        while (watch.root.size() > 1 && watch.root.back() == '/') watch.root.pop_back();
        if (!ec) std::filesystem::create_directories(watch.root, ec);
        if (!std::filesystem::is_directory(watch.root, ec)) return CabStatus::TargetFile;
    }
    GRef<GFile> top(g_file_new_for_path("/"));
    GErr err;
    const gboolean ok = gcab_cabinet_extract_simple(cab.get(), top.get(), CabExtractChoose, &watch, nullptr, &err.e);
    if (ok && !watch.unsafe && !watch.targetFailed)
        CabCommitPending(&watch);
    else
        CabDropPending(&watch);
    if (watch.unsafe) return CabStatus::Corrupt;
    if (watch.targetFailed) return CabStatus::TargetFile;
    if (!ok) {
        if (err.e && err.e->domain == G_IO_ERROR &&
            (err.e->code == G_IO_ERROR_PERMISSION_DENIED || err.e->code == G_IO_ERROR_NO_SPACE ||
             err.e->code == G_IO_ERROR_IS_DIRECTORY || err.e->code == G_IO_ERROR_NOT_DIRECTORY ||
             err.e->code == G_IO_ERROR_READ_ONLY || err.e->code == G_IO_ERROR_NOT_FOUND))
            return CabStatus::TargetFile;
        return CabStatus::Corrupt;
    }
    return CabStatus::Ok;
}

bool IsCabinet(const std::string& path) {
    cabinet_impl::GRef<GCabCabinet> cab(gcab_cabinet_new());
    return cabinet_impl::CabLoad(path, cab.get()) == CabStatus::Ok;
}

CabStatus ListCabinet(const std::string& cabPath, std::vector<std::string>* names) {
    using namespace cabinet_impl;
    GRef<GCabCabinet> cab(gcab_cabinet_new());
    const CabStatus loaded = CabLoad(cabPath, cab.get());
    if (loaded != CabStatus::Ok) return loaded;
    GPtrArray* folders = gcab_cabinet_get_folders(cab.get());
    for (guint i = 0; i < folders->len; ++i) {
        GSList* files = gcab_folder_get_files(static_cast<GCabFolder*>(g_ptr_array_index(folders, i)));
        for (GSList* l = files; l; l = l->next) names->push_back(gcab_file_get_name(static_cast<GCabFile*>(l->data)));
        g_slist_free(files);
    }
    return CabStatus::Ok;
}

}  // namespace plat
