// The .kda profile archive: every file of one data source's profile folder
// behind a short header (description, driver version, data-source type), as a
// plain little-endian sequence of records. Both profile tools share these
// routines and the result codes every routine of the two tools returns.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace profiletools {

// Every routine of the profile tools answers one of these; they are also the
// tools' process exit codes.
enum ProfileToolResult : int {
    PTR_SUCCESS = 0,
    PTR_FILE_EXISTS = 1,
    PTR_PATH_TOO_LONG = 2,
    PTR_OUT_OF_MEMORY = 3,
    PTR_DISK_FULL = 4,
    PTR_ENVIRONMENT_INCORRECT = 5,
    PTR_ACCESS_DENIED = 6,
    PTR_BAD_COMMAND_PARAMETER = 7,
    PTR_INVALID_PATH = 8,
    PTR_FILE_NOT_FOUND = 9,
    PTR_NOT_AN_ARCHIVE = 10,
    PTR_ARCHIVE_NEWER = 11,
    PTR_ARCHIVE_OLDER = 12,
    PTR_NO_PERMISSION = 13,
    PTR_FILE_IN_USE = 14,
    PTR_OTHER_TOOL_RUNNING = 15,
    PTR_ARCHIVE_HOLDS_ISIS = 16,
    PTR_ARCHIVE_HOLDS_TWAIN = 17,
    PTR_BAD_NAME_CHARACTERS = 18,
    PTR_INTERNAL_ERROR = 255,
};

// The 8-byte header of every record; its data follows.
struct ProfileArchiveRecord {
    std::uint16_t kind;
    std::uint16_t id;
    std::uint16_t itemType;
    std::uint16_t count;
};
static_assert(sizeof(ProfileArchiveRecord) == 8);

// Record kinds.
inline constexpr std::uint16_t KDA_KIND_HEADER = 1;
inline constexpr std::uint16_t KDA_KIND_PROPERTY = 2;
inline constexpr std::uint16_t KDA_KIND_CONTENT = 3;
inline constexpr std::uint16_t KDA_KIND_END = 4;

// Header item ids.
inline constexpr std::uint16_t KDA_HDR_SIGNATURE = 1;
inline constexpr std::uint16_t KDA_HDR_FORMAT_VERSION = 2;
inline constexpr std::uint16_t KDA_HDR_DESCRIPTION = 3;
inline constexpr std::uint16_t KDA_HDR_DRIVER_VERSION = 4;
inline constexpr std::uint16_t KDA_HDR_DS_TYPE = 5;

// File property ids.
inline constexpr std::uint16_t KDA_FILE_NAME = 0x1004;
inline constexpr std::uint16_t KDA_FILE_SIZE = 0x1005;
inline constexpr std::uint16_t KDA_FILE_CREATION = 0x1006;
inline constexpr std::uint16_t KDA_FILE_LAST_ACCESS = 0x1007;
inline constexpr std::uint16_t KDA_FILE_LAST_WRITE = 0x1008;
inline constexpr std::uint16_t KDA_FILE_ATTRIBUTES = 0x1009;

// Item types used by the archive.
inline constexpr std::uint16_t KDA_TYPE_U64 = 5;
inline constexpr std::uint16_t KDA_TYPE_UTF16 = 9;
inline constexpr std::uint16_t KDA_TYPE_U32 = 10;

// Data-source types of the header.
inline constexpr std::uint8_t KDA_DS_ISIS = 1;
inline constexpr std::uint8_t KDA_DS_TWAIN = 2;

// Paths, names and texts are UTF-16; a path holds at most this many units
// including its terminating NUL.
inline constexpr std::size_t KDA_MAX_PATH = 260;

struct ArchiveInfo {
    std::optional<std::u16string> description;
    std::optional<std::u16string> driverVersion;
    std::uint8_t dsType = 0;  // 0 when the archive names none
};

// One file while writing or extracting; times are FILETIME ticks (100 ns
// since 1601-01-01 UTC).
struct ArchiveFileEntry {
    std::u16string name;
    std::uint64_t size = 0;
    std::uint64_t creation = 0;
    std::uint64_t lastAccess = 0;
    std::uint64_t lastWrite = 0;
    std::uint32_t attributes = 0;
};

// Size of one item of an item type; 0 for a type the archive does not know.
std::uint32_t ItemSize(std::uint16_t itemType);

// Writes the record header and, when data is given, explicitLength bytes of
// it (count x item size when explicitLength is 0).
int WriteArchiveRecord(std::FILE* file, const ProfileArchiveRecord& header, const void* data,
                       std::uint32_t explicitLength);

// Reads one record; the data length of a content record is explicitLength
// (0 there is refused with 255), of every other record count x item size.
// A record cut short by the end of the file gives PTR_NOT_AN_ARCHIVE.
int ReadArchiveRecord(std::FILE* file, ProfileArchiveRecord& header, std::vector<std::uint8_t>& data,
                      std::uint32_t explicitLength);

// Writes every regular file of profileFolder into a new archive.
int WriteProfileArchive(const std::u16string& profileFolder, const std::u16string& archivePath,
                        const ArchiveInfo& info, bool overwrite);

// Reads the header of an archive without touching its files.
int ReadArchiveInfo(const std::u16string& archivePath, ArchiveInfo& info);

// What an archive may hold, by what one profile set holds: a document of at
// most a few hundred KB for each profile id, the id map (an id a byte) and
// the names file, of at most KDA_MAX_FILE_BYTES each; the count of files
// follows the profile ids the installation allows (KDA_MAX_FILES with the
// default count of ids).
inline constexpr std::uint64_t KDA_MAX_FILE_BYTES = std::uint64_t{16} << 20;
inline constexpr std::size_t KDA_MAX_FILES = 1024;

// Recreates the archived files in targetFolder, each streamed from the
// archive to its file. The whole archive is checked before any file is made:
// one that is not whole and consistent (a header item of another form or
// after the files, a file whose six properties are not there each once with
// their types, a record of another kind, bytes after the end record, a name
// twice), with more than maxFiles files, or with a file above
// KDA_MAX_FILE_BYTES, is refused with PTR_NOT_AN_ARCHIVE and writes nothing.
// On a later failure every file this run created is removed again.
// *filesCreated (when given) gets the number of files made.
int ExtractProfileArchive(const std::u16string& archivePath, const std::u16string& targetFolder,
                          std::size_t maxFiles = KDA_MAX_FILES, std::size_t* filesCreated = nullptr);

// Win32 error to result code.
int MapWin32Error(std::uint32_t win32Error);

// The Win32 error that a failed file call of the profile tools (errno)
// stands for: EEXIST is ERROR_FILE_EXISTS, as for a file created anew.
std::uint32_t FileCallError(int errnoValue);

// The message of a result code; code 0 differs between the tools.
std::string ResultMessage(int code, bool importer);

// True when an archive path holds a colon anywhere but after a drive letter
// that a path separator follows.
bool IsBadArchivePath(const std::u16string& path);

// True when a name from an archive is a plain file name.
bool IsPlainFileName(const std::u16string& name);

}  // namespace profiletools
