// Where the manager looks for data sources, and which files there are ones.
#pragma once

#include <string>
#include <vector>

namespace plat::twain {

// The folders searched for sources: the ':'-separated list in the
// environment variable KORVANE_TWAIN_SOURCES when it is set and not empty,
// otherwise the folder "twain_32" beside managerFolder.
std::vector<std::string> SourceSearchFolders(const std::string& managerFolder);

// The data-source files below the given folders, in a stable order (each
// folder's files by name, then its subfolders by name). A file counts when it
// is named *.ds or *.so and exports the function DS_Entry. The search goes
// down into subfolders, except below a folder that itself holds a source:
// those subfolders are that source's own files (its helper modules may export
// DS_Entry too). Missing folders give no files.
std::vector<std::string> FindSourceFiles(const std::vector<std::string>& folders);

}  // namespace plat::twain
