// Cabinet files (MS-ZIP compressed, one cabinet, one folder) in place of the
// system's cabinet library, built on libgcab.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Api.h"

namespace plat {

// Outcome of a cabinet write or read.
enum class CabStatus {
    Ok,
    SourceOpen,    // a file to be packed cannot be opened or read
    CabFile,       // the cabinet file (or a temporary) cannot be written
    TooLarge,      // the compressed data would pass the size limit
    NotFound,      // the cabinet does not exist or cannot be opened
    AccessDenied,  // opening the cabinet was refused
    NotCabinet,    // the file is no cabinet, or of an unknown version
    Corrupt,       // the cabinet's data is damaged or truncated
    TargetFile,    // an extracted file cannot be written
};

// One file to be packed: its path on disk and its name in the cabinet
// (folders separated by '\').
struct CabEntry {
    std::string sourcePath;
    std::string name;
};

// Writes the entries, in order, into one MS-ZIP cabinet at cabPath. The
// write stops with TooLarge once the cabinet passes limitBytes; a failed
// write leaves no cabinet behind. With replace false, a file already at
// cabPath is kept and the write fails with CabFile.
PLAT_API CabStatus WriteCabinet(const std::string& cabPath, const std::vector<CabEntry>& entries,
                                std::uint64_t limitBytes = 0x7FFFFFFFu, bool replace = true);

// Chooses where an entry goes: given its name in the cabinet, returns the
// target path, or an empty text to skip the entry.
using CabTargetFn = std::function<std::string(const std::string& nameInCabinet)>;

// Extracts the cabinet's entries to the paths target chooses ('\' in them
// is a folder separator), creating missing folders and replacing files of
// the same path; an entry that fails leaves the file at its path as it was
// (entries before it stay). A cabinet with an entry whose name is absolute,
// climbs out with "..", is empty or holds a control character, or whose
// file entries do not match its count, gives Corrupt before anything is
// written. With a root, every target must lie below it, and the folders
// from the root down are made or found as folders of their own: a link in
// the way gives TargetFile and nothing is written through it.
PLAT_API CabStatus ExtractCabinet(const std::string& cabPath, const CabTargetFn& target,
                                  const std::string& root = std::string());

// True when the file at path is a whole, undamaged cabinet of a known
// version (headers, stated size and block checksums).
PLAT_API bool IsCabinet(const std::string& path);

// The names in the cabinet, in stored order; status as ExtractCabinet.
PLAT_API CabStatus ListCabinet(const std::string& cabPath, std::vector<std::string>* names);

}  // namespace plat
