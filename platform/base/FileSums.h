// Checksum lists of data files: a builder writes, beside the files it made,
// a list of their CRC-32 checksums and sizes; a reader checks a file against
// the list before it trusts the file's content (a damaged copy is refused
// instead of being read as data). The list is plain text, one line a file:
// "<crc32, 8 hex digits> <size in bytes> <file name>".
// The code uses the standard library only: the build's host programs that
// write the lists compile it too.
#pragma once

#include "platform/base/Api.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The CRC-32 (ISO-HDLC, as zlib's) of a file and its size; false when the
// file cannot be read whole.
PLAT_API bool FileCrc32(const std::string& path, uint32_t* crc, uint64_t* size);

// The CRC-32 of n bytes in memory.
PLAT_API uint32_t Crc32(const void* data, size_t n);

// Writes the list `listName` in folder for the named files of that folder;
// false when a file cannot be read or the list cannot be written.
PLAT_API bool WriteFileSums(const std::string& folder, const std::string& listName, const std::vector<std::string>& names);

enum class FileSumCheck {
    Unlisted,  // no list beside the file, or the list does not name it
    Match,     // the file has the listed size and checksum
    Mismatch,  // the file differs from the list, cannot be read, or the list is damaged
};

// Checks the file at path against the list `listName` in its own folder.
PLAT_API FileSumCheck CheckFileSum(const std::string& path, const std::string& listName);

// The same for the file's content already read whole (size bytes at data),
// so that a reader checks and parses one copy.
PLAT_API FileSumCheck CheckFileSum(const std::string& path, const std::string& listName, const void* data, uint64_t size);

}  // namespace plat
