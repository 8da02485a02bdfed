// The import and export runs of the profile tools. An import replaces every
// profile of the tool's data-source type by the archive's: the current
// files wait in a backup folder inside the profile folder (its last folder
// name + "_tmp") until the archive is extracted completely, and go back
// when anything fails. An export writes every profile into an archive.
#pragma once

#include <cstdint>
#include <string>

namespace profiletools {

struct ExportOptions;

// Import mode, by the archive's version state: 1 same version only, 2 also
// an older archive, 3 also a newer one, 4 any. A result code.
int ImportProfiles(const std::u16string& archivePath, int mode);

// The archive path, description (or none) and overwrite flag of the
// options. A result code.
int ExportProfiles(const ExportOptions& options);

// Makes the backup folder and moves every file of the profile folder into
// it; on failure what was moved goes back and the folder is removed. 0 or
// the Win32 error (ERROR_ALREADY_EXISTS for a backup folder left behind).
std::uint32_t BackupProfileFolder(const std::u16string& profileFolder, std::u16string& backupFolder);

// Deletes every file (not the folders) directly in folder: 0 or the Win32
// error of the first failure.
std::uint32_t DeleteFolderFiles(const std::u16string& folder);

// Moves every file directly in from into to, never replacing a file there:
// 0 or the Win32 error of the first failure.
std::uint32_t MoveFolderFiles(const std::u16string& from, const std::u16string& to);

}  // namespace profiletools
