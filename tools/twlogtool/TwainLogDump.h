// The TWAIN log dump container (TwainLogDumpFile): a memo block of 1280
// bytes, then one entry per dump file of the driver (a 128-byte name, a
// 64-bit little-endian length, the bytes), without header or end mark.
#pragma once

#include <cstdint>
#include <string>

namespace twlogtool {

inline constexpr std::size_t kMemoBlockBytes = 1280;
inline constexpr std::size_t kMemoMaxChars = 1000;
inline constexpr std::size_t kEntryNameBytes = 128;
inline constexpr std::uint64_t kDataLogTailBytes = 11200;  // what a "rztdt*.bin" contributes at most

// Where the dump files lie.
struct DumpSources {
    // Folders named as Windows names them: every folder of that name in any
    // case counts.
    std::string dumpFolder;      // the driver's dump folder: <Windows>/twain_32/kvrscan32/DUMP
    std::string errorLogFolder;  // where the event relay keeps rztErlog.log

    // This system's: the dump folder of the installation tree, and the
    // relay's folder (the common application-data folder's
    // Korvane/Kvrtwain/Dump on Windows versions after 5, else the dump
    // folder). The dump folder is "" when the Windows folder is unknown.
    static DumpSources OfThisSystem();
};

// Writes the container: the memo (cut at kMemoMaxChars), then "TWIS.bin",
// "EEP*.bin", "rztErlog.log" and "rztdt*.bin" (names compared without case,
// each pattern's files in name order), the last 11200 bytes of a larger
// "rztdt*.bin". A file that cannot be read is left out. Returns 1 when the
// container was written, 0 when the Windows folder is unknown or the
// container cannot be created or written (an existing file is replaced).
int WriteTwainLogDump(const std::string& containerPath, const std::string& memo);
int WriteTwainLogDump(const DumpSources& sources, const std::string& containerPath, const std::string& memo);

}  // namespace twlogtool
