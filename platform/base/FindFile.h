// Files found by a name pattern, as FindFirstFile / FindNextFile list them:
// the wildcards '*' (any run of characters) and '?' (one character), letters
// compared without regard to ASCII case, in the order of the names compared
// the same way, each with the time its file was made.
#pragma once

#include "platform/base/Api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct FoundFile {
    std::string name;       // the file's name, without its folder
    int64_t creationTimeNs;  // when the file was made (its birth time; its last change where the file
                             // system keeps no birth time), nanoseconds since 1970
};

// The regular files of folder whose names match pattern (a file name
// pattern, no folder part); empty when the folder cannot be read.
PLAT_API std::vector<FoundFile> FindFiles(const std::string& folder, const std::string& pattern);

// Whether name matches pattern by the rules above.
PLAT_API bool MatchesFilePattern(const std::string& name, const std::string& pattern);

}  // namespace plat
