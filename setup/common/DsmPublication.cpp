#include "setup/common/DsmPublication.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kvrsetup {

namespace fs = std::filesystem;

namespace {

constexpr char kPublicationFolderName[] = "korvane-scanner-driver";

bool EndsWithDs(const std::string& name) {
    return name.size() > 3 && plat::EqualsNoCase(name.substr(name.size() - 3), ".ds");
}

std::string Stem(const std::string& name) { return name.substr(0, name.rfind('.')); }

std::string Canonical(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::path(path), ec);
    return ec ? path : p.string();
}

bool SameBytes(const std::string& path, const std::string& bytes) {
    std::string old;
    return plat::config::ReadWholeFile(path, old) == 0 && old == bytes;
}

bool Remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    return !ec && !plat::config::PathEntryExists(path);
}

// Writes bytes as a regular file at path through a temporary name that
// holds no ".ds", with the given rights.
bool WriteRegular(const std::string& folder, const std::string& name, const std::string& bytes, mode_t rights) {
    const std::string path = plat::JoinPath(folder, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) == rights &&
        SameBytes(path, bytes))
        return true;
    // A fresh file of our own (never through a link left in its place).
    const std::string temp = plat::JoinPath(folder, Stem(name) + ".partial");
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (done != bytes.size() || !closed || ::chmod(temp.c_str(), rights) != 0 ||
        std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// The publication as a hard link to the file in the driver folder (which the
// manager takes for the regular file it is), made under a name without
// ".ds" and renamed into place. False when no link can be made there.
bool Linked(const std::string& folder, const std::string& name, const std::string& source, const struct stat& from) {
    const std::string path = plat::JoinPath(folder, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == from.st_dev && st.st_ino == from.st_ino)
        return true;
    const std::string temp = plat::JoinPath(folder, Stem(name) + ".partial");
    ::unlink(temp.c_str());
    // The file itself, never a symbolic link in its place.
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
    const bool placed = std::rename(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());  // left when the name held that file already
    return placed;
}

}  // namespace

std::string DsmFolder() {
    const char* folder = std::getenv("KORVANE_TWAIN_DSM_FOLDER");
    return folder && *folder ? std::string(folder) : std::string("/usr/local/lib/twain");
}

std::string PublicationFolder() { return plat::JoinPath(DsmFolder(), kPublicationFolderName); }

bool VisibleToDsm(const std::string& folder) {
    std::string dsm = Canonical(DsmFolder());
    if (!dsm.empty() && dsm.back() != '/') dsm += '/';
    return (Canonical(folder) + "/").rfind(dsm, 0) == 0;
}

bool Publish(const std::string& driverFolder, const std::string& fileName) {
    if (!EndsWithDs(fileName) || fileName.find('/') != std::string::npos) return false;
    if (VisibleToDsm(driverFolder)) return true;
    const std::string source = plat::JoinPath(driverFolder, fileName);
    struct stat from {};
    if (::stat(source.c_str(), &from) != 0 || !S_ISREG(from.st_mode)) return Unpublish(fileName);
    const std::string folder = PublicationFolder();
    if (!plat::CreateDirectories(folder)) return false;
    ::chmod(folder.c_str(), 0755);
    const std::string target = Canonical(driverFolder) + "\n";
    if (!WriteRegular(folder, Stem(fileName) + ".target", target, 0644)) return false;
    if (Linked(folder, fileName, source, from)) return true;
    // Another file system: a copy of the file.
    std::string bytes;
    if (plat::config::ReadWholeFile(source, bytes) != 0) return Unpublish(fileName);
    return WriteRegular(folder, fileName, bytes, 0755);
}

bool Unpublish(const std::string& fileName) {
    if (!EndsWithDs(fileName) || fileName.find('/') != std::string::npos) return false;
    const std::string folder = PublicationFolder();
    const bool removed = Remove(plat::JoinPath(folder, fileName)) &&
                         Remove(plat::JoinPath(folder, Stem(fileName) + ".target")) &&
                         Remove(plat::JoinPath(folder, Stem(fileName) + ".partial"));
    std::error_code ec;
    if (fs::is_directory(folder, ec) && fs::is_empty(folder, ec)) fs::remove(folder, ec);
    return removed;
}

std::vector<std::string> Published() {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(PublicationFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EndsWithDs(name)) names.push_back(name);
    }
    return names;
}

bool UnpublishAll() {
    const std::string folder = PublicationFolder();
    std::error_code ec;
    if (!fs::exists(folder, ec)) return true;
    fs::remove_all(folder, ec);
    return !plat::config::PathEntryExists(folder);
}

}  // namespace kvrsetup
