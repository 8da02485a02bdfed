// Packing a log folder into one cabinet and unpacking cabinets and .tar.gz
// archives; the cabinet and tar work is done by the platform layers.
#include "tools/fwlogtool/Packing.h"

#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/Utilities.h"

#include "platform/base/Paths.h"
#include "platform/cabinet/Cabinet.h"
#include "platform/tar32/Tar32.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fwlogtool {

namespace packing_impl {

namespace fs = std::filesystem;

constexpr std::size_t kPackMaxPath = 260;
constexpr const char* kStagingName = "fwlogtoolTemp";
constexpr std::size_t kTarOutputSize = 2048;

bool PackEndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string PackTrimTrailingSlashes(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The packing result of a cabinet layer status.
std::int32_t PackResultOf(plat::CabStatus status) {
    struct Row {
        plat::CabStatus status;
        std::int32_t result;
    };
    static constexpr Row kRows[] = {
        {plat::CabStatus::Ok, kPackDone},
        {plat::CabStatus::SourceOpen, kPackFailed},
        {plat::CabStatus::CabFile, kPackWriteFailed},
        {plat::CabStatus::TooLarge, kPackTooLarge},
        {plat::CabStatus::NotFound, kPackNotFound},
        {plat::CabStatus::AccessDenied, kPackAccessDenied},
        {plat::CabStatus::NotCabinet, kPackNotCabinet},
        {plat::CabStatus::Corrupt, kPackExtractFailed},
        {plat::CabStatus::TargetFile, kPackWriteFailed},
    };
    for (const Row& r : kRows)
        if (r.status == status) return r.result;
    return kPackNoTempFolder;
}

// The error box of a failed tar extraction: message id in buffer 2, with
// whatever buffer 1 holds as its caption.
void PackShowTarError(int id) {
    LoadMessageText2(id);
    plat::MessageBoxA(nullptr, MessageBuffer2().c_str(), MessageBuffer1().c_str(),
                      plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST | plat::MB_SETFOREGROUND);
}

std::int32_t PackExtractTar(const std::string& archivePath, const std::string& targetFolder) {
    const std::string commandLine = "-zxvf \"" + archivePath + "\" -o \"" + targetFolder + "\"";
    std::string output(kTarOutputSize, '\0');
    if (plat::Tar(nullptr, commandLine.c_str(), output.data(), static_cast<plat::DWORD>(output.size())) != 0) {
        PackShowTarError(6263);
        return kPackArchiveLibraryFailed;
    }
    return kPackDone;
}

}  // namespace packing_impl

std::string StagingFolder() {
    return packing_impl::PackTrimTrailingSlashes(plat::GetTempPath()) + "/" + packing_impl::kStagingName;
}

void CopyFolderTree(const std::string& source, const std::string& destination, std::vector<std::string>& files,
                    std::vector<std::string>& folders) {
    namespace fs = packing_impl::fs;
    std::error_code ec;
    fs::create_directory(destination, ec);
    fs::directory_iterator it(source, ec);
    if (ec) return;
    bool any = false;
    for (const fs::directory_entry& entry : it) {
        any = true;
        const std::string name = entry.path().filename().string();
        const std::string target = destination + "/" + name;
        std::error_code kind;
        if (entry.is_directory(kind)) {
            CopyFolderTree(entry.path().string(), target, files, folders);
        } else {
            std::error_code copied;
            // The copy keeps the file's last-write time, which the cabinet
            // records for it.
            if (fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, copied))
                fs::last_write_time(target, fs::last_write_time(entry.path(), copied), copied);
            files.push_back(target);
            folders.push_back(destination + "/");
        }
    }
    if (!any) {
        const std::string marker = destination + "/" + kMarkerFileName;
        std::FILE* f = std::fopen(marker.c_str(), "wb");
        if (f) std::fclose(f);
        files.push_back(marker);
        folders.push_back(destination + "/");
    }
}

void DeleteFolderTree(const std::string& folder) {
    namespace fs = packing_impl::fs;
    const std::string path = packing_impl::PackTrimTrailingSlashes(folder);
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return;
    if (fs::remove_all(path, ec) != static_cast<std::uintmax_t>(-1) && !ec) return;
    // Folders without write permission keep their files: open them up once
    // and try again.
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code perm;
        if (it->is_directory(perm)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, perm);
    }
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

void DeleteMarkerFiles(const std::string& folder) {
    namespace fs = packing_impl::fs;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::error_code kind;
        if (entry.is_directory(kind))
            DeleteMarkerFiles(entry.path().string());
        else if (entry.path().filename() == kMarkerFileName)
            fs::remove(entry.path(), kind);
    }
}

bool FileExistsInFolder(const std::string& folder, const std::string& name) {
    std::error_code ec;
    return packing_impl::fs::exists(folder + "/" + name, ec);
}

namespace packing_impl {

// Copies the listed files below source into destination, each keeping its
// path relative to source and its last-write time; destination must be
// new. Fills files and folders as CopyFolderTree does; false when a file
// could not be copied whole.
bool PackCopyListed(const std::string& source, const std::string& destination, const std::vector<std::string>& only,
                    std::vector<std::string>& files, std::vector<std::string>& folders) {
    std::error_code ec;
    if (!fs::create_directory(destination, ec) || ec) return false;
    const fs::path base = fs::absolute(source, ec).lexically_normal();
    bool whole = true;
    for (const std::string& file : only) {
        const fs::path relative = fs::path(file).lexically_relative(base);
        if (relative.empty() || !plat::IsContainedRelativePath(relative.string())) continue;
        const fs::path target = fs::path(destination) / relative;
        std::error_code copied;
        fs::create_directories(target.parent_path(), copied);
        if (!fs::is_regular_file(fs::symlink_status(file, copied)) ||
            !fs::copy_file(file, target, fs::copy_options::none, copied) || copied) {
            whole = false;
            continue;
        }
        fs::last_write_time(target, fs::last_write_time(file, copied), copied);
        files.push_back(target.string());
        folders.push_back(target.parent_path().string() + "/");
    }
    return whole && !files.empty();
}

}  // namespace packing_impl

std::int32_t CreateCabinet(const std::string& sourceFolder, const std::string& cabinetPath,
                           const std::vector<std::string>* only) {
    namespace fs = packing_impl::fs;
    if (cabinetPath.size() > packing_impl::kPackMaxPath) return kPackTooLong;
    const std::string cabinetFolder = plat::DirName(cabinetPath) + "/";
    const std::string cabinetName = plat::BaseName(cabinetPath);
    if (Settings().noPacking) {
        std::vector<std::string> files, folders;
        const std::string copy = (fs::path(cabinetPath).parent_path() / fs::path(cabinetName).stem()).string();
        if (only) return packing_impl::PackCopyListed(sourceFolder, copy, *only, files, folders) ? kPackDone : kPackWriteFailed;
        CopyFolderTree(sourceFolder, copy, files, folders);
        return kPackDone;
    }
    if (HasWildcard(sourceFolder) || HasWildcard(cabinetFolder)) return kPackWildcard;
    if (const int bad = CheckFileNameCharacters(cabinetName)) return bad;
    std::error_code ec;
    if (!fs::is_directory(plat::GetTempPath(), ec)) return kPackNoTempFolder;
    const std::string staging = StagingFolder();
    DeleteFolderTree(staging);
    if (fs::exists(fs::symlink_status(staging, ec))) return kPackFailed;
    // The staging copy goes whatever the outcome.
    struct StagingCopy {
        const std::string& path;
        ~StagingCopy() { DeleteFolderTree(path); }
    } stagingCopy{staging};
    std::vector<std::string> files, folders;
    if (only) {
        if (!packing_impl::PackCopyListed(sourceFolder, staging, *only, files, folders)) return kPackWriteFailed;
    } else {
        CopyFolderTree(sourceFolder, staging, files, folders);
    }
    // Names in the cabinet: the folder relative to the staging folder, with
    // the cabinet's '\' separators, and the file's name.
    std::vector<plat::CabEntry> entries;
    entries.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string relative = folders[i].size() > staging.size() + 1 ? folders[i].substr(staging.size() + 1) : "";
        std::replace(relative.begin(), relative.end(), '/', '\\');
        entries.push_back({files[i], relative + plat::BaseName(files[i])});
    }
    return packing_impl::PackResultOf(plat::WriteCabinet(cabinetPath, entries, 0x7FFFFFFFu, only == nullptr));
}

std::int32_t ExtractTarArchive(const std::string& archivePath, const std::string& targetFolder,
                               const std::string& nameFilter) {
    namespace fs = packing_impl::fs;
    if (packing_impl::PackEndsWith(archivePath, ".tar.gz") || fs::path(archivePath).extension() == ".tgz")
        return packing_impl::PackExtractTar(archivePath, targetFolder);
    if (nameFilter.size() > packing_impl::kPackMaxPath) return kPackTooLong;
    if (HasWildcard(archivePath) || HasWildcard(targetFolder)) return kPackWildcard;
    const std::string targetText = packing_impl::PackTrimTrailingSlashes(targetFolder) + "/";
    const plat::CabStatus status =
        plat::ExtractCabinet(archivePath, [&](const std::string& nameInCabinet) -> std::string {
            if (!nameFilter.empty()) {
                const std::size_t cut = nameInCabinet.find_last_of("\\/");
                const std::string bare = cut == std::string::npos ? nameInCabinet : nameInCabinet.substr(cut + 1);
                return bare == nameFilter ? targetText + nameFilter : std::string();
            }
            std::string relative = nameInCabinet;
            std::replace(relative.begin(), relative.end(), '\\', '/');
            return targetText + relative;
        },
        // Below the target folder no link is followed.
        packing_impl::PackTrimTrailingSlashes(targetFolder));
    if (status != plat::CabStatus::Ok) return packing_impl::PackResultOf(status);
    DeleteMarkerFiles(targetFolder);
    if (!nameFilter.empty() && !FileExistsInFolder(targetFolder, nameFilter)) return kPackNotFound;
    return kPackDone;
}

}  // namespace fwlogtool
