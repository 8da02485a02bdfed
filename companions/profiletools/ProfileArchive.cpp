#include "companions/profiletools/ProfileArchive.h"

#include "platform/base/Errors.h"
#include "platform/base/FileErrors.h"
#include "platform/base/Text.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profiletools {

namespace {

using plat::DWORD;

constexpr char16_t kSignature[] = u"KDAR";
constexpr char16_t kFormatVersion[] = u"0.0.0";
// FILETIME ticks between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kEpochTicks = 116444736000000000ull;
constexpr std::uint32_t kAttrReadOnly = 0x01;
constexpr std::uint32_t kAttrHidden = 0x02;
constexpr std::uint32_t kAttrArchive = 0x20;

DWORD FileError(int err) { return FileCallError(err); }

}  // namespace

DWORD FileCallError(int err) {
    switch (err) {
        case EEXIST: return plat::ERROR_FILE_EXISTS;
        case ENOSPC:
        case EDQUOT: return plat::ERROR_HANDLE_DISK_FULL;
        case EROFS: return plat::ERROR_WRITE_PROTECT;
        case ENOENT: return plat::ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return plat::ERROR_PATH_NOT_FOUND;
        case ETXTBSY:
        case EBUSY: return plat::ERROR_SHARING_VIOLATION;
        case ENAMETOOLONG: return plat::ERROR_INVALID_NAME;
        default: return plat::ErrorFromErrno(err);
    }
}

namespace {

int MappedErrno() { return MapWin32Error(FileError(errno)); }

std::string Native(const std::u16string& path) { return plat::Utf16ToUtf8(path); }

std::uint64_t ToFileTime(const struct timespec& ts) {
    if (ts.tv_sec < -11644473600LL) return 0;
    return static_cast<std::uint64_t>(ts.tv_sec) * 10000000ull + kEpochTicks +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

struct timespec FromFileTime(std::uint64_t ticks) {
    struct timespec ts{};
    if (ticks < kEpochTicks) return ts;  // before 1970: the epoch
    const std::uint64_t t = ticks - kEpochTicks;
    ts.tv_sec = static_cast<time_t>(t / 10000000ull);
    ts.tv_nsec = static_cast<long>((t % 10000000ull) * 100);
    return ts;
}

// A text item as UTF-16 units: at most the record's units, ending at the
// first NUL when there is one.
std::u16string TextOf(const std::vector<std::uint8_t>& data) {
    std::u16string s;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

std::uint64_t U64Of(const std::vector<std::uint8_t>& data) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8 && i < data.size(); ++i) v |= static_cast<std::uint64_t>(data[i]) << (8 * i);
    return v;
}

std::uint32_t U32Of(const std::vector<std::uint8_t>& data) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && i < data.size(); ++i) v |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return v;
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

int WriteText(std::FILE* f, std::uint16_t kind, std::uint16_t id, const std::u16string& text) {
    if (text.size() + 1 > 0xFFFF) return PTR_BAD_COMMAND_PARAMETER;
    std::vector<std::uint8_t> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (char16_t c : text) PutU16(bytes, c);
    PutU16(bytes, 0);
    const ProfileArchiveRecord h{kind, id, KDA_TYPE_UTF16, static_cast<std::uint16_t>(text.size() + 1)};
    return WriteArchiveRecord(f, h, bytes.data(), 0);
}

int WriteU64(std::FILE* f, std::uint16_t id, std::uint64_t v) {
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return WriteArchiveRecord(f, {KDA_KIND_PROPERTY, id, KDA_TYPE_U64, 1}, b, 0);
}

int WriteU32(std::FILE* f, std::uint16_t kind, std::uint16_t id, std::uint32_t v) {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return WriteArchiveRecord(f, {kind, id, KDA_TYPE_U32, 1}, b, 0);
}

// Bytes left in the file after the current position, so that a length read
// from a damaged archive never sizes a buffer beyond what the file holds.
bool Remaining(std::FILE* f, std::uint64_t& left) {
    struct stat st{};
    const long pos = std::ftell(f);
    if (pos < 0 || fstat(fileno(f), &st) != 0) return false;
    left = static_cast<std::uint64_t>(st.st_size) > static_cast<std::uint64_t>(pos)
               ? static_cast<std::uint64_t>(st.st_size) - static_cast<std::uint64_t>(pos)
               : 0;
    return true;
}

int ReadHeader(std::FILE* f, ProfileArchiveRecord& h) {
    std::uint8_t b[8];
    if (std::fread(b, 1, 8, f) != 8) return std::ferror(f) ? MapWin32Error(plat::ERROR_READ_FAULT) : PTR_NOT_AN_ARCHIVE;
    h.kind = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    h.id = static_cast<std::uint16_t>(b[2] | (b[3] << 8));
    h.itemType = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
    h.count = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
    return PTR_SUCCESS;
}

int ReadData(std::FILE* f, std::uint32_t length, std::vector<std::uint8_t>& data) {
    data.clear();
    if (length == 0) return PTR_SUCCESS;
    std::uint64_t left = 0;
    if (!Remaining(f, left)) return MapWin32Error(plat::ERROR_READ_FAULT);
    if (length > left) return PTR_NOT_AN_ARCHIVE;  // cut short
    try {
        data.resize(length);
    } catch (const std::bad_alloc&) {
        return PTR_OUT_OF_MEMORY;
    }
    if (std::fread(data.data(), 1, length, f) != length) {
        data.clear();
        return std::ferror(f) ? MapWin32Error(plat::ERROR_READ_FAULT) : PTR_NOT_AN_ARCHIVE;
    }
    return PTR_SUCCESS;
}

std::uint32_t DataLength(const ProfileArchiveRecord& h) {
    return static_cast<std::uint32_t>(h.count) * ItemSize(h.itemType);
}

// Opens an archive for reading and checks its signature record.
int OpenArchive(const std::u16string& archivePath, std::FILE*& out) {
    out = nullptr;
    if (archivePath.empty()) return PTR_FILE_NOT_FOUND;
    if (archivePath.size() + 1 > KDA_MAX_PATH) return PTR_PATH_TOO_LONG;
    // Not blocking: a pipe or device in place of the archive must not hang
    // the reader; only a regular file is read.
    const int fd = ::open(Native(archivePath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const DWORD e = FileError(errno);
        return e == plat::ERROR_INVALID_NAME ? PTR_FILE_NOT_FOUND : MapWin32Error(e);
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? PTR_ACCESS_DENIED : PTR_NOT_AN_ARCHIVE;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return PTR_OUT_OF_MEMORY;
    }
    ProfileArchiveRecord h{};
    std::vector<std::uint8_t> data;
    int rc = ReadHeader(f, h);
    // The first record's kind and id play no part; only its text counts.
    if (rc == PTR_SUCCESS) rc = ReadData(f, h.kind == KDA_KIND_CONTENT ? 0 : DataLength(h), data);
    if (rc == PTR_SUCCESS && TextOf(data) != kSignature) rc = PTR_NOT_AN_ARCHIVE;
    if (rc != PTR_SUCCESS) {
        std::fclose(f);
        return rc == PTR_OUT_OF_MEMORY ? rc : PTR_NOT_AN_ARCHIVE;
    }
    out = f;
    return PTR_SUCCESS;
}

// Units of a UTF-16 path with its NUL.
std::size_t Units(const std::u16string& s) { return s.size() + 1; }

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
    std::u16string p = folder;
    if (!p.empty() && p.back() != u'/') p.push_back(u'/');
    return p + name;
}

struct FileTimes {
    std::uint64_t creation, lastAccess, lastWrite;
};

FileTimes TimesOf(int dirFd, const char* name, const struct stat& st) {
    FileTimes t{ToFileTime(st.st_mtim), ToFileTime(st.st_atim), ToFileTime(st.st_mtim)};
#ifdef STATX_BTIME
    struct statx sx{};
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
        struct timespec b{static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
        t.creation = ToFileTime(b);
    }
#else
    (void)dirFd;
    (void)name;
#endif
    return t;
}

std::uint32_t AttributesOf(const char* name, const struct stat& st) {
    std::uint32_t a = kAttrArchive;
    if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
    if (name[0] == '.') a |= kAttrHidden;
    return a;
}

// Writes the property records and the content of one file of the folder.
int WriteOneFile(std::FILE* out, int dirFd, const std::u16string& folder, const char* name, const struct stat& st) {
    ArchiveFileEntry e;
    e.name = plat::Utf8ToUtf16(name);
    e.size = static_cast<std::uint64_t>(st.st_size);
    const FileTimes t = TimesOf(dirFd, name, st);
    e.creation = t.creation;
    e.lastAccess = t.lastAccess;
    e.lastWrite = t.lastWrite;
    e.attributes = AttributesOf(name, st);
    // The content record's length is 32 bits wide.
    if (e.size > 0xFFFFFFFFull) return PTR_OUT_OF_MEMORY;

    int rc = WriteText(out, KDA_KIND_PROPERTY, KDA_FILE_NAME, e.name);
    if (rc == PTR_SUCCESS) rc = WriteU64(out, KDA_FILE_SIZE, e.size);
    if (rc == PTR_SUCCESS) rc = WriteU64(out, KDA_FILE_CREATION, e.creation);
    if (rc == PTR_SUCCESS) rc = WriteU64(out, KDA_FILE_LAST_WRITE, e.lastWrite);
    if (rc == PTR_SUCCESS) rc = WriteU64(out, KDA_FILE_LAST_ACCESS, e.lastAccess);
    if (rc == PTR_SUCCESS) rc = WriteU32(out, KDA_KIND_PROPERTY, KDA_FILE_ATTRIBUTES, e.attributes);
    if (rc != PTR_SUCCESS) return rc;

    if (Units(Join(folder, e.name)) > KDA_MAX_PATH) return PTR_PATH_TOO_LONG;
    const int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return MappedErrno();
    // The entry may have been swapped for something else since it was listed.
    struct stat now{};
    if (fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_size != st.st_size) {
        ::close(fd);
        return MapWin32Error(plat::ERROR_SHARING_VIOLATION);
    }
    std::vector<std::uint8_t> content;
    try {
        content.resize(static_cast<std::size_t>(e.size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return PTR_OUT_OF_MEMORY;
    }
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            return MapWin32Error(FileError(err));
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (content.empty()) return WriteArchiveRecord(out, {KDA_KIND_CONTENT, 0, 0, 0}, nullptr, 0);
    return WriteArchiveRecord(out, {KDA_KIND_CONTENT, 0, 0, 0}, content.data(),
                              static_cast<std::uint32_t>(content.size()));
}

int WriteFolder(std::FILE* out, const std::u16string& folder) {
    if (folder.size() > 257) return PTR_PATH_TOO_LONG;
    const int dirFd = ::open(Native(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return MapWin32Error(errno == ENOENT ? plat::ERROR_PATH_NOT_FOUND : FileError(errno));
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return MappedErrno();
    }
    struct stat self{};
    fstat(fileno(out), &self);
    int rc = PTR_SUCCESS;
    for (;;) {
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) {
            if (errno != 0) rc = MappedErrno();
            break;
        }
        struct stat st{};
        if (fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            rc = MappedErrno();
            break;
        }
        // Regular files only; the archive being written is not its own member.
        if (!S_ISREG(st.st_mode) || (st.st_dev == self.st_dev && st.st_ino == self.st_ino)) continue;
        rc = WriteOneFile(out, dirFd, folder, d->d_name, st);
        if (rc != PTR_SUCCESS) break;
    }
    closedir(dir);
    return rc;
}

// Creates a file for extraction in the target folder and fills it with the
// content record's `length` bytes, streamed from the archive.
// The code a name from an archive is refused with in the target folder, or
// PTR_SUCCESS: only a plain file name whose path fits.
int CheckEntryName(const std::u16string& folder, const std::u16string& name) {
    if (Units(Join(folder, name)) > KDA_MAX_PATH) return PTR_PATH_TOO_LONG;
    if (!IsPlainFileName(name)) return PTR_BAD_NAME_CHARACTERS;
    const std::string native = Native(name);
    if (native.find('/') != std::string::npos || native == "." || native == "..") return PTR_BAD_NAME_CHARACTERS;
    return PTR_SUCCESS;
}

int ExtractOneFile(int dirFd, const std::u16string& folder, const ArchiveFileEntry& e, std::FILE* archive,
                   std::uint32_t length, std::vector<std::string>& created) {
    if (const int bad = CheckEntryName(folder, e.name)) return bad;
    const std::string name = Native(e.name);
    std::uint64_t left = 0;
    if (!Remaining(archive, left)) return MapWin32Error(plat::ERROR_READ_FAULT);
    if (length > left) return PTR_NOT_AN_ARCHIVE;  // cut short
    const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return MappedErrno();
    created.push_back(name);
    std::uint8_t buffer[1 << 16];
    std::uint32_t todo = length;
    int rc = PTR_SUCCESS;
    while (rc == PTR_SUCCESS && todo > 0) {
        const std::size_t want = todo < sizeof buffer ? todo : sizeof buffer;
        if (std::fread(buffer, 1, want, archive) != want) {
            rc = std::ferror(archive) ? MapWin32Error(plat::ERROR_READ_FAULT) : PTR_NOT_AN_ARCHIVE;
            break;
        }
        todo -= static_cast<std::uint32_t>(want);
        std::size_t done = 0;
        while (done < want) {
            const ssize_t n = ::write(fd, buffer + done, want - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                rc = MapWin32Error(FileError(n < 0 ? errno : ENOSPC));
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    if (rc == PTR_SUCCESS) {
        // The creation time has no settable counterpart here; access and
        // write times are restored.
        const struct timespec times[2] = {FromFileTime(e.lastAccess), FromFileTime(e.lastWrite)};
        if (futimens(fd, times) != 0) rc = MappedErrno();
    }
    if (::close(fd) != 0 && rc == PTR_SUCCESS) rc = MappedErrno();
    return rc;
}

// A text item that ends in its NUL and holds at least `least` units before it.
bool WholeText(const ProfileArchiveRecord& h, const std::vector<std::uint8_t>& data, std::size_t least) {
    return h.itemType == KDA_TYPE_UTF16 && h.count >= least + 1 && data.size() >= 2 &&
           data[data.size() - 1] == 0 && data[data.size() - 2] == 0 && TextOf(data).size() + 1 == h.count;
}

// Reads the archive after its signature record to its end and checks that
// it is whole and consistent, before anything is made from it: the header
// items of the format (the format version "0.0.0", whole texts, a source
// type of ISIS or TWAIN) and only before the files; every file's six
// properties, each once, with their types, then its content of the size
// they give; no record of another kind or form; the end record last, with
// nothing after it; no name twice; at most maxFiles files. A byte damaged
// in any of these is found here. PTR_SUCCESS or the refusal's code.
int CheckArchiveBody(std::FILE* f, const std::u16string& folder, std::size_t maxFiles) {
    ProfileArchiveRecord h{};
    std::vector<std::uint8_t> data;
    bool inHeader = true;
    unsigned headerItems = 0;  // the header items read, one bit each
    unsigned seen = 0;         // the properties of the current file, one bit each
    std::uint64_t size = 0;
    std::u16string name;
    std::vector<std::u16string> names;
    for (;;) {
        int rc = ReadHeader(f, h);
        if (rc != PTR_SUCCESS) return rc;  // also an archive that ends before its end record
        // The header ends with the first other record: it holds the format
        // version, as every archive written has it.
        if (inHeader && h.kind != KDA_KIND_HEADER && !(headerItems & (1u << KDA_HDR_FORMAT_VERSION)))
            return PTR_NOT_AN_ARCHIVE;
        if (h.kind == KDA_KIND_END) {
            std::uint64_t left = 1;
            if (h.id || h.itemType || h.count || seen || !Remaining(f, left) || left != 0) return PTR_NOT_AN_ARCHIVE;
            return PTR_SUCCESS;
        }
        if (h.kind == KDA_KIND_CONTENT) {
            if (h.id || h.itemType || h.count || seen != 0x3F || size > KDA_MAX_FILE_BYTES || names.size() >= maxFiles)
                return PTR_NOT_AN_ARCHIVE;
            // The names as the extraction would refuse them, so that a bad
            // one refuses the archive before any file is made.
            if (const int bad = CheckEntryName(folder, name)) return bad;
            for (const std::u16string& n : names)
                if (n == name) return PTR_FILE_EXISTS;
            names.push_back(name);
            std::uint64_t left = 0;
            if (!Remaining(f, left)) return MapWin32Error(plat::ERROR_READ_FAULT);
            if (size > left || std::fseek(f, static_cast<long>(size), SEEK_CUR) != 0) return PTR_NOT_AN_ARCHIVE;
            seen = 0;
            inHeader = false;
            continue;
        }
        if (h.kind != KDA_KIND_HEADER && h.kind != KDA_KIND_PROPERTY) return PTR_NOT_AN_ARCHIVE;
        if (ItemSize(h.itemType) == 0 || h.count == 0) return PTR_NOT_AN_ARCHIVE;
        rc = ReadData(f, DataLength(h), data);
        if (rc != PTR_SUCCESS) return rc;
        if (h.kind == KDA_KIND_HEADER) {
            // Each item once, before the files.
            if (!inHeader || h.id >= 32 || (headerItems & (1u << h.id))) return PTR_NOT_AN_ARCHIVE;
            headerItems |= 1u << h.id;
            switch (h.id) {
                case KDA_HDR_FORMAT_VERSION:
                    if (!WholeText(h, data, 0) || TextOf(data) != kFormatVersion) return PTR_NOT_AN_ARCHIVE;
                    break;
                case KDA_HDR_DESCRIPTION:
                case KDA_HDR_DRIVER_VERSION:
                    if (!WholeText(h, data, 0)) return PTR_NOT_AN_ARCHIVE;
                    break;
                case KDA_HDR_DS_TYPE:
                    // ISIS, TWAIN, or 0 where the writer was given none.
                    if (h.itemType != KDA_TYPE_U32 || h.count != 1 || data[0] > KDA_DS_TWAIN || data[1] || data[2] ||
                        data[3])
                        return PTR_NOT_AN_ARCHIVE;
                    break;
                default: return PTR_NOT_AN_ARCHIVE;
            }
            continue;
        }
        inHeader = false;
        if (h.id < KDA_FILE_NAME || h.id > KDA_FILE_ATTRIBUTES) return PTR_NOT_AN_ARCHIVE;
        const unsigned bit = 1u << (h.id - KDA_FILE_NAME);
        if (seen & bit) return PTR_NOT_AN_ARCHIVE;
        seen |= bit;
        if (h.id == KDA_FILE_NAME) {
            if (!WholeText(h, data, 0)) return PTR_NOT_AN_ARCHIVE;
            name = TextOf(data);
        } else if (h.id == KDA_FILE_ATTRIBUTES) {
            if (h.itemType != KDA_TYPE_U32 || h.count != 1) return PTR_NOT_AN_ARCHIVE;
        } else {
            if (h.itemType != KDA_TYPE_U64 || h.count != 1) return PTR_NOT_AN_ARCHIVE;
            if (h.id == KDA_FILE_SIZE) size = U64Of(data);
        }
    }
}

}  // namespace

std::uint32_t ItemSize(std::uint16_t itemType) {
    switch (itemType) {
        case 1: case 8: return 1;
        case 2: case 9: return 2;
        case 3: case 4: case 6: case 10: return 4;
        case 5: case 7: return 8;
        default: return 0;
    }
}

int WriteArchiveRecord(std::FILE* file, const ProfileArchiveRecord& header, const void* data,
                       std::uint32_t explicitLength) {
    std::vector<std::uint8_t> h;
    h.reserve(8);
    PutU16(h, header.kind);
    PutU16(h, header.id);
    PutU16(h, header.itemType);
    PutU16(h, header.count);
    errno = 0;
    if (std::fwrite(h.data(), 1, h.size(), file) != h.size()) return MapWin32Error(FileError(errno ? errno : EIO));
    if (data) {
        const std::uint32_t n = explicitLength ? explicitLength : DataLength(header);
        if (n && std::fwrite(data, 1, n, file) != n) return MapWin32Error(FileError(errno ? errno : EIO));
    }
    return PTR_SUCCESS;
}

int ReadArchiveRecord(std::FILE* file, ProfileArchiveRecord& header, std::vector<std::uint8_t>& data,
                      std::uint32_t explicitLength) {
    data.clear();
    const int rc = ReadHeader(file, header);
    if (rc != PTR_SUCCESS) return rc;
    if (header.kind == KDA_KIND_CONTENT) {
        if (explicitLength == 0) return PTR_INTERNAL_ERROR;
        return ReadData(file, explicitLength, data);
    }
    return ReadData(file, DataLength(header), data);
}

int WriteProfileArchive(const std::u16string& profileFolder, const std::u16string& archivePath,
                        const ArchiveInfo& info, bool overwrite) {
    if (IsBadArchivePath(archivePath)) return PTR_BAD_NAME_CHARACTERS;
    if (archivePath.empty()) return PTR_INVALID_PATH;
    if (archivePath.size() + 1 > KDA_MAX_PATH) return PTR_PATH_TOO_LONG;
    // A text's length is a 16-bit count that holds its NUL too.
    for (const auto* t : {&info.description, &info.driverVersion})
        if (*t && (*t)->size() + 1 > 0xFFFF) return PTR_BAD_COMMAND_PARAMETER;
    const std::string target = Native(archivePath);
    struct stat existing{};
    const bool exists = lstat(target.c_str(), &existing) == 0;
    // A folder is never replaced by an archive, and only a regular file is
    // replaced at all: a symbolic link, FIFO, device or socket at the path
    // stays as it is.
    if (exists && S_ISDIR(existing.st_mode)) return MapWin32Error(plat::ERROR_ACCESS_DENIED);
    if (exists && overwrite && !S_ISREG(existing.st_mode)) return MapWin32Error(plat::ERROR_ACCESS_DENIED);
    // A new archive is created exclusively. One that replaces an existing
    // file is written beside it and moved over it only when complete, so a
    // failed run leaves the old archive as it was; it keeps the old one's
    // permissions.
    const bool replace = overwrite && exists;
    std::string writing = target;
    int fd;
    if (replace) {
        std::string tmpl = target + ".XXXXXX";
        fd = mkostemp(tmpl.data(), O_CLOEXEC);
        writing = tmpl;
        if (fd >= 0) fchmod(fd, existing.st_mode & 07777);
    } else {
        fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    if (fd < 0) return MapWin32Error(errno == ENOENT ? plat::ERROR_PATH_NOT_FOUND : FileError(errno));
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(writing.c_str());
        return PTR_OUT_OF_MEMORY;
    }
    int rc = WriteText(f, KDA_KIND_HEADER, KDA_HDR_SIGNATURE, kSignature);
    if (rc == PTR_SUCCESS) rc = WriteText(f, KDA_KIND_HEADER, KDA_HDR_FORMAT_VERSION, kFormatVersion);
    if (rc == PTR_SUCCESS && info.description) rc = WriteText(f, KDA_KIND_HEADER, KDA_HDR_DESCRIPTION, *info.description);
    if (rc == PTR_SUCCESS && info.driverVersion)
        rc = WriteText(f, KDA_KIND_HEADER, KDA_HDR_DRIVER_VERSION, *info.driverVersion);
    if (rc == PTR_SUCCESS) rc = WriteU32(f, KDA_KIND_HEADER, KDA_HDR_DS_TYPE, info.dsType);
    if (rc == PTR_SUCCESS) rc = WriteFolder(f, profileFolder);
    if (rc == PTR_SUCCESS) rc = WriteArchiveRecord(f, {KDA_KIND_END, 0, 0, 0}, nullptr, 0);
    errno = 0;
    if (std::fflush(f) != 0 && rc == PTR_SUCCESS) rc = MapWin32Error(FileError(errno ? errno : EIO));
    if (std::fclose(f) != 0 && rc == PTR_SUCCESS) rc = MapWin32Error(FileError(errno ? errno : EIO));
    if (rc == PTR_SUCCESS && replace && std::rename(writing.c_str(), target.c_str()) != 0) rc = MappedErrno();
    if (rc != PTR_SUCCESS) ::unlink(writing.c_str());
    return rc;
}

int ReadArchiveInfo(const std::u16string& archivePath, ArchiveInfo& info) {
    info = ArchiveInfo{};
    std::FILE* f = nullptr;
    int rc = OpenArchive(archivePath, f);
    if (rc != PTR_SUCCESS) return rc;
    ArchiveInfo read;
    ProfileArchiveRecord h{};
    std::vector<std::uint8_t> data;
    for (;;) {
        rc = ReadHeader(f, h);
        if (rc != PTR_SUCCESS || h.kind != KDA_KIND_HEADER) break;  // the first other record ends the header
        rc = ReadData(f, DataLength(h), data);
        if (rc != PTR_SUCCESS) break;
        if (h.id == KDA_HDR_DESCRIPTION) read.description = TextOf(data);
        else if (h.id == KDA_HDR_DRIVER_VERSION) read.driverVersion = TextOf(data);
        else if (h.id == KDA_HDR_DS_TYPE) read.dsType = data.empty() ? 0 : data[0];
    }
    std::fclose(f);
    if (rc == PTR_SUCCESS) info = std::move(read);
    return rc;
}

int ExtractProfileArchive(const std::u16string& archivePath, const std::u16string& targetFolder,
                          std::size_t maxFiles, std::size_t* filesCreated) {
    if (filesCreated) *filesCreated = 0;
    std::FILE* f = nullptr;
    int rc = OpenArchive(archivePath, f);
    if (rc != PTR_SUCCESS) return rc;
    // The whole archive is checked first: a damaged one writes nothing.
    const long body = std::ftell(f);
    rc = body < 0 ? MapWin32Error(plat::ERROR_READ_FAULT) : CheckArchiveBody(f, targetFolder, maxFiles);
    if (rc == PTR_SUCCESS && std::fseek(f, body, SEEK_SET) != 0) rc = MapWin32Error(plat::ERROR_READ_FAULT);
    if (rc != PTR_SUCCESS) {
        std::fclose(f);
        return rc;
    }
    const int dirFd = ::open(Native(targetFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        std::fclose(f);
        return MapWin32Error(errno == ENOENT ? plat::ERROR_PATH_NOT_FOUND : FileError(errno));
    }
    std::vector<std::string> created;
    ArchiveFileEntry entry;
    bool haveName = false, haveSize = false;
    ProfileArchiveRecord h{};
    std::vector<std::uint8_t> data;
    for (;;) {
        h = ProfileArchiveRecord{};
        rc = ReadHeader(f, h);
        if (rc != PTR_SUCCESS) break;  // also an archive that ends before its end record
        if (h.kind == KDA_KIND_END) break;
        if (h.kind != KDA_KIND_CONTENT) {
            rc = ReadData(f, DataLength(h), data);
            if (rc != PTR_SUCCESS) break;
        }
        if (h.kind == KDA_KIND_PROPERTY) {
            switch (h.id) {
                case KDA_FILE_NAME:
                    entry.name = TextOf(data);
                    haveName = true;
                    break;
                case KDA_FILE_SIZE:
                    entry.size = U64Of(data);
                    haveSize = true;
                    break;
                case KDA_FILE_CREATION: entry.creation = U64Of(data); break;
                case KDA_FILE_LAST_ACCESS: entry.lastAccess = U64Of(data); break;
                case KDA_FILE_LAST_WRITE: entry.lastWrite = U64Of(data); break;
                case KDA_FILE_ATTRIBUTES: entry.attributes = U32Of(data); break;  // read, not applied
                default: break;
            }
            continue;
        }
        if (h.kind != KDA_KIND_CONTENT) continue;  // header items and unknown kinds
        // Content before the file's name or size belongs to no file; a file
        // or a count of files beyond what a profile set holds is no profile
        // set.
        if (!haveName || !haveSize || entry.size > KDA_MAX_FILE_BYTES || created.size() >= maxFiles) {
            rc = PTR_NOT_AN_ARCHIVE;
            break;
        }
        // The content's length is the low 32 bits of the size announced
        // before it.
        rc = ExtractOneFile(dirFd, targetFolder, entry, f, static_cast<std::uint32_t>(entry.size), created);
        if (rc != PTR_SUCCESS) break;
        entry = ArchiveFileEntry{};
        haveName = haveSize = false;
    }
    std::fclose(f);
    // A refused archive leaves nothing behind: every file of this run goes.
    if (rc != PTR_SUCCESS) {
        for (const std::string& name : created) unlinkat(dirFd, name.c_str(), 0);
        created.clear();
    }
    ::close(dirFd);
    if (filesCreated) *filesCreated = created.size();
    return rc;
}

int MapWin32Error(std::uint32_t e) {
    switch (e) {
        case plat::ERROR_SUCCESS: return PTR_SUCCESS;
        case plat::ERROR_NOT_ENOUGH_MEMORY:
        case plat::ERROR_OUTOFMEMORY: return PTR_OUT_OF_MEMORY;
        case plat::ERROR_INVALID_PARAMETER: return PTR_BAD_COMMAND_PARAMETER;
        case plat::ERROR_ACCESS_DENIED:
        case plat::ERROR_WRITE_PROTECT: return PTR_ACCESS_DENIED;
        case plat::ERROR_FILE_NOT_FOUND: return PTR_FILE_NOT_FOUND;
        case plat::ERROR_FILE_EXISTS: return PTR_FILE_EXISTS;
        case plat::ERROR_HANDLE_DISK_FULL: return PTR_DISK_FULL;
        case plat::ERROR_PATH_NOT_FOUND: return PTR_INVALID_PATH;
        case plat::ERROR_SHARING_VIOLATION: return PTR_FILE_IN_USE;
        case plat::ERROR_INVALID_NAME: return PTR_BAD_NAME_CHARACTERS;
        default: return PTR_INTERNAL_ERROR;
    }
}

std::string ResultMessage(int code, bool importer) {
    switch (code) {
        case 0: return importer ? "Profiles have been imported." : "Profiles have been exported.";
        case 1: return "File already exists.";
        case 2: return "File path is too long.";
        case 3: return "There is not enough memory to complete the task.";
        case 4: return "There is not enough space in disk.";
        case 5: return "The environment is incorrect.";
        case 6: return "Access to folder or file was denied.";
        case 7: return "Command parameter is not correct.";
        case 8: return "Invalid file path.";
        case 9: return "File was not found.";
        case 10: return "Wrong archive file format.";
        case 11:
            return "This archive file was exported with newer driver version.\n"
                   "Some settings in profiles may be disabled.";
        case 12:
            return "This archive file was exported with older driver version.\n"
                   "Some settings in profiles may be disabled.";
        case 13: return "No permission to perform the task.";
        case 14: return "Scanner driver is currently in use.";
        case 15: return "\"Scanning Profile Exporter\" or \"Scanning Profile Importer\" is already running.";
        case 16:
            return "The specified archive file contains ISIS scanning profiles.\n"
                   "Please use \"Scanning Profile Importer (ISIS)\" to import profiles.";
        case 17:
            return "The specified archive file contains TWAIN scanning profiles.\n"
                   "Please use \"Scanning Profile Importer (TWAIN)\" to import profiles.";
        case 18: return "A file name can't contain any of the following characters:\n\\ / : * ? \" < > |";
        default: return "Internal Error.";
    }
}

bool IsBadArchivePath(const std::u16string& path) {
    const std::size_t colon = path.find(u':');
    if (colon == std::u16string::npos) return false;
    if (colon != 1) return true;
    if (path.size() <= 2) return false;
    if (path[2] != u'\\' && path[2] != u'/') return true;
    return path.find(u':', 3) != std::u16string::npos;
}

bool IsPlainFileName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find_first_of(u"\\/:*?\"<>|") == std::u16string::npos;
}

}  // namespace profiletools
