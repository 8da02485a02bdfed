// The output-file helpers of the collection: object files in the log
// folder, created empty and filled by appends. Each call opens and closes
// its file; no handle is kept between calls.
#pragma once

#include <cstdint>
#include <string>

namespace fwlogtool {

// Creates (or truncates) the file name in the folder of path, making that
// folder (one level) when it is missing; fullName receives the file's path.
// 1, or 0 when the folder or the file cannot be made.
int CreateOutputFile(const std::string& path, const std::string& name, std::string& fullName);
// The same for the path's own base name (without extension) followed by
// suffix.
int CreateSuffixedOutputFile(const std::string& path, const std::string& suffix, std::string& fullName);
// Appends count bytes to the file, creating it when missing; 1 or 0.
int AppendToFile(const std::string& fileName, const void* bytes, std::size_t count);
// Appends the characters of text; 1 or 0.
int AppendStringToFile(const std::string& fileName, const std::string& text);

// The 32-byte name header of a .bin object: the name, zero-terminated.
inline constexpr std::size_t kObjectHeaderSize = 32;
void MakeObjectHeader(const char* name, std::uint8_t (&header)[kObjectHeaderSize]);
// Creates name in the log folder with its 32-byte header; the full name in
// fullName. 1 or 0.
int CreateObjectFile(const char* headerName, const std::string& fileName, std::string& fullName);

}  // namespace fwlogtool
