// Library loading and bounded formatting of the plug-in (its folders are
// SysDepFolders.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace onxdc::SysDep {

// Loads a library with the altered search path (its own folder first) and
// stores its handle: 0 (logged at level 4), or 55 after logging the file and
// the last error at level 1.
int32_t LoadLib(const char* path, void** handle);

// Size of the caller buffers FormatToBuffer writes, terminating zero
// included.
inline constexpr size_t kFormatBufferSize = 264;

// printf-style formatting into a buffer of kFormatBufferSize characters:
// the length written, or -1 when the output would not fit (the buffer then
// holds an empty text).
int32_t FormatToBuffer(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace onxdc::SysDep
