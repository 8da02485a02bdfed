#include "platform/tar32/Tar32.h"

#include <archive.h>
#include <archive_entry.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace plat {
namespace tar32_impl {

// Splits a command line into words; a word in double quotes may hold spaces.
std::vector<std::string> TarSplitWords(const char* line) {
    std::vector<std::string> words;
    const char* p = line;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string w;
        if (*p == '"') {
            ++p;
            while (*p && *p != '"') w += *p++;
            if (*p == '"') ++p;
        } else {
            while (*p && *p != ' ' && *p != '\t') w += *p++;
        }
        words.push_back(std::move(w));
    }
    return words;
}

struct ReadArchive {
    archive* a = archive_read_new();
    ~ReadArchive() { archive_read_free(a); }
};
struct DiskWriter {
    archive* a = archive_write_disk_new();
    ~DiskWriter() { archive_write_free(a); }
};

constexpr int kTarBlock = 1 << 16;

// A symbolic link of the archive, made after its other entries.
struct DeferredLink {
    std::string path;  // where it goes
    std::string text;  // what it points to
};

// True when path, resolved as the file system now has it, lies in root.
bool TarResolvesInside(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    const std::string r = root.string(), p = resolved.string();
    return p == r || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/');
}

// Makes the links, then checks every one as it resolves with all of them in
// place; when one leaves the target (or cannot be made), every link made
// here is removed again and false is returned.
bool MakeLinks(const std::filesystem::path& target, const std::vector<DeferredLink>& links) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(target, ec);
    if (ec) return links.empty();
    std::vector<std::string> made;
    bool ok = true;
    for (const DeferredLink& l : links) {
        const std::filesystem::path at(l.path);
        // Its folder is a folder of the target, reached through no link.
        if (!TarResolvesInside(root, at.parent_path()) ||
            std::filesystem::weakly_canonical(at.parent_path(), ec) != root / at.parent_path().lexically_relative(target)) {
            ok = false;
            break;
        }
        std::filesystem::create_directories(at.parent_path(), ec);
        if (::symlink(l.text.c_str(), l.path.c_str()) != 0) {
            ok = false;
            break;
        }
        made.push_back(l.path);
    }
    for (size_t i = 0; ok && i < made.size(); ++i) {
        const std::filesystem::path at(made[i]);
        ok = TarResolvesInside(root, at.parent_path() / links[i].text);
    }
    if (!ok)
        for (const std::string& m : made) ::unlink(m.c_str());
    return ok;
}

}  // namespace tar32_impl

int Tar(void*, const char* commandLine, char* output, DWORD outputSize) {
    using tar32_impl::TarSplitWords;
    if (output && outputSize) output[0] = '\0';
    if (!commandLine) return 1;
    const std::vector<std::string> w = TarSplitWords(commandLine);
    if (w.size() != 4 || w[0] != "-zxvf" || w[2] != "-o" || w[1].empty() || w[3].empty()) return 1;
    const std::string& archivePath = w[1];
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::absolute(w[3], ec);
    if (ec) return 1;
    std::filesystem::create_directories(target, ec);
    if (!std::filesystem::is_directory(target, ec)) return 1;

    tar32_impl::ReadArchive in;
    archive_read_support_filter_gzip(in.a);
    archive_read_support_format_tar(in.a);
    if (archive_read_open_filename(in.a, archivePath.c_str(), tar32_impl::kTarBlock) != ARCHIVE_OK) return 1;
    tar32_impl::DiskWriter out;
    archive_write_disk_set_options(out.a, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                              ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    std::string listing;
    std::vector<tar32_impl::DeferredLink> links;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(in.a, &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return 2;
        const char* name = archive_entry_pathname(entry);
        if (!name || !*name) return 2;
        const std::string rel = name;
        // Absolute names are refused here, because the writer sees the
        // path only with the target folder in front.
        const std::filesystem::path relPath(rel);
        if (relPath.is_absolute()) return 3;
        for (const auto& part : relPath)
            if (part == "..") return 3;
        const std::string full = (target / relPath).string();
        archive_entry_set_pathname(entry, full.c_str());
        // A symbolic link may point only below the target folder: its text
        // is taken from the link's own folder and must not climb above the
        // target. Links are made last, after every other entry (none is
        // written through one), and checked once more as they then resolve,
        // so that a chain of them (l3 -> l2/.., l2 -> l1/..) cannot leave
        // the target either.
        if (const char* symlink = archive_entry_symlink(entry)) {
            const std::filesystem::path linkText(symlink);
            if (linkText.is_absolute()) return 3;
            int depth = 0;
            for (const auto& part : relPath.parent_path())
                if (part != "." && !part.empty()) ++depth;
            for (const auto& part : linkText) {
                if (part == "..") {
                    if (--depth < 0) return 3;
                } else if (part != "." && !part.empty()) {
                    ++depth;
                }
            }
            if (archive_entry_filetype(entry) == AE_IFLNK) {
                links.push_back({full, symlink});
                listing += rel;
                listing += '\n';
                continue;
            }
        }
        if (const char* link = archive_entry_hardlink(entry)) {
            const std::filesystem::path linkPath(link);
            if (linkPath.is_absolute()) return 3;
            for (const auto& part : linkPath)
                if (part == "..") return 3;
            archive_entry_set_hardlink(entry, (target / linkPath).string().c_str());
        }
        if (archive_write_header(out.a, entry) != ARCHIVE_OK) return 4;
        const void* buf = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int d = archive_read_data_block(in.a, &buf, &size, &offset);
            if (d == ARCHIVE_EOF) break;
            if (d != ARCHIVE_OK) return 2;
            if (archive_write_data_block(out.a, buf, size, offset) != ARCHIVE_OK) return 4;
        }
        if (archive_write_finish_entry(out.a) != ARCHIVE_OK) return 4;
        listing += rel;
        listing += '\n';
    }
    if (!tar32_impl::MakeLinks(target, links)) return 3;
    if (output && outputSize) {
        const std::size_t n = std::min<std::size_t>(listing.size(), outputSize - 1);
        std::memcpy(output, listing.data(), n);
        output[n] = '\0';
    }
    return 0;
}

}  // namespace plat
