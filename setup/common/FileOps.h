// File operations with the Windows rules the set-up helpers rely on: a
// read-only file (one without any write permission bit) can be neither
// replaced nor deleted until its attributes are made normal, whoever runs.
#pragma once

#include <string>

namespace kvrsetup {

// Whether the file is read-only in that sense.
bool IsReadOnly(const std::string& path);
// Gives the file its normal attributes (the owner may write it again).
bool SetNormalAttributes(const std::string& path);
// Makes the file read-only (no write permission bits).
bool SetReadOnly(const std::string& path);
// Copies a file: with failIfExists an existing target fails and stays
// unchanged; otherwise an existing target is replaced unless it is
// read-only. False on any failure.
bool CopyFileWin(const std::string& source, const std::string& target, bool failIfExists);
// Deletes a file unless it is read-only; false when it could not be deleted
// (also when there was none).
bool DeleteFileWin(const std::string& path);
// Moves a file, replacing an existing target that is not read-only.
bool MoveFileWin(const std::string& source, const std::string& target);

}  // namespace kvrsetup
