// Packing a scanner's log folder into one cabinet, unpacking cabinets and
// .tar.gz archives, and the folder utilities these use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fwlogtool {

// Packing results of CreateCabinet and ExtractTarArchive.
enum PackResult : std::int32_t {
    kPackDone = 0,
    kPackArchiveLibraryFailed = -1,
    kPackNotFound = 1002,
    kPackWildcard = 1004,
    kPackBadName = 1005,
    kPackTooLong = 1006,
    kPackWriteFailed = 1008,
    kPackNotCabinet = 1009,
    kPackFailed = 1010,
    kPackExtractFailed = 1011,
    kPackTooLarge = 1012,
    kPackOutOfMemory = 1013,
    kPackAccessDenied = 1014,
    kPackNoTempFolder = 9999,
};

// The name of the marker file put into empty folders.
inline constexpr const char* kMarkerFileName = "tmp.tmp";

// Packs sourceFolder into the cabinet file cabinetPath (MS-ZIP, one
// cabinet), from a fresh copy in the staging folder; with the no-packing
// flag on, copies the folder to cabinetPath without its extension instead.
// Returns a PackResult. With only given, just those files below
// sourceFolder are packed (or copied), and an existing cabinet or copy is
// never replaced. The staging copy is removed afterwards.
std::int32_t CreateCabinet(const std::string& sourceFolder, const std::string& cabinetPath,
                           const std::vector<std::string>* only = nullptr);

// Extracts a cabinet (whole, or only the entry named nameFilter, straight
// into targetFolder) or a .tar.gz / .tgz archive into targetFolder. Returns
// 0, -1 (tar archives: an error box was shown) or a PackResult.
std::int32_t ExtractTarArchive(const std::string& archivePath, const std::string& targetFolder,
                               const std::string& nameFilter);

// Copies a folder tree, putting a marker file into every copied folder that
// has no entries; every destination file goes into files, its folder (with a
// trailing '/') into folders, whether its copy succeeded or not.
void CopyFolderTree(const std::string& source, const std::string& destination, std::vector<std::string>& files,
                    std::vector<std::string>& folders);
// Removes the folder and everything below it, read-only files too; reports
// nothing.
void DeleteFolderTree(const std::string& folder);
// Deletes every marker file below folder; folders stay.
void DeleteMarkerFiles(const std::string& folder);
// True when folder + "/" + name exists (file or folder).
bool FileExistsInFolder(const std::string& folder, const std::string& name);

// The staging folder CreateCabinet packs from.
std::string StagingFolder();

}  // namespace fwlogtool
