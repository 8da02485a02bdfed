// Internal to the module layer: finding module files and reading the
// dependencies a module names.
#pragma once

#include <string>
#include <vector>

namespace plat::module_detail {

// The file in folder whose name is fileName, compared exactly first and then
// without case, as Windows file names compare; "" when there is none.
std::string FindInFolder(const std::string& folder, const std::string& fileName);

// An absolute, lexically normal form of a path (symbolic links kept).
std::string AbsolutePath(const std::string& path);

// The DT_NEEDED names of an ELF shared object; empty when the file cannot
// be read or is not a 64-bit ELF object.
std::vector<std::string> NeededLibraries(const std::string& path);

}  // namespace plat::module_detail
