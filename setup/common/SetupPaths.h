// Paths of the set-up helpers: Windows paths ("\twain_32\Kvrvondra\...")
// under the installation's Windows folder, looked up without regard to case
// as Windows does, and the folders the helpers share.
#pragma once

#include <string>
#include <string_view>

namespace kvrsetup {

// The Windows folder: the root of the installation tree.
std::string WindowsFolder();
// The system folder: "system32" in the Windows folder.
std::string SystemFolder();
// The driver folder of the data source, "\twain_32\Kvrvondra" under the
// Windows folder (without a trailing '/').
std::string DriverFolder();

// A path below folder written the Windows way (backslashes or slashes,
// any case): each part is taken as it exists in any case (of entries that
// differ only in case, always the first in byte order); parts that do not
// exist are kept as written.
std::string ResolveBelow(const std::string& folder, std::string_view windowsPath);
// The same below the Windows folder.
std::string WindowsPath(std::string_view windowsPath);

// Whether a name is a bare file name: not empty, no '\', '/' or ':' and no "..".
bool IsBareFileName(std::string_view name);

// Whether a file name matches a pattern of '*' and '?' wildcards, without
// regard to ASCII case, as Windows matches file names.
bool MatchesNoCase(std::string_view name, std::string_view pattern);

}  // namespace kvrsetup
