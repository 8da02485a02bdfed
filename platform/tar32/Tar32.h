// Gzip-compressed tar archives in place of the outside archive library
// tar32, built on libarchive.
#pragma once

#include <string>

#include "platform/base/Api.h"
#include "platform/base/Types.h"

namespace plat {

// Runs an archive command line. Only extraction is offered:
//   -zxvf "ARCHIVE" -o "FOLDER"
// writes every entry of the gzip-compressed tar archive below FOLDER with its
// folders (created as needed). The owner window is not used. Entries with absolute paths, ".." parts or
// links that leave FOLDER are refused. The output buffer receives the names
// extracted, one a line, cut to its size. Returns 0 on success, non-zero
// when the command line is not understood, the archive cannot be read or is
// damaged, or a file cannot be written (files written before stay).
PLAT_API int Tar(void* owner, const char* commandLine, char* output, DWORD outputSize);

}  // namespace plat
